#pragma once

#include "ParameterHandle.h"

#include "Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// A drag handle of the curve and timing views: a halo in the module colour
// when it can be dragged, always a small light dot on top.
void drawHandle (juce::Graphics& g, juce::Point<float> centre, bool active, juce::Colour colour);

// Bound to a parameter and not switched off by its enable function. Asked
// afresh at every paint and mouse event, since the bindings' rules change live.
[[nodiscard]] bool isHandleUsable (const ParameterHandle& handle);

// Where the curve and timing views draw, shared so that their plots line up:
// inside 8 px sides and 6 px top and bottom margins, a caption strip of up to
// 24 px at the bottom and the plot above it.
struct HandleViewAreas
{
    juce::Rectangle<float> plot;
    juce::Rectangle<float> caption;
};

[[nodiscard]] HandleViewAreas getHandleViewAreas (const juce::Component& view);

// A two-line caption of those views: the top line 11 px high in dim uiFont 9,
// the bottom line under it in plainUiFont 10.5 and the text colour.
void drawHandleViewCaption (juce::Graphics& g, const juce::String& topLine, const juce::String& bottomLine,
                            juce::Rectangle<float> area);

// The static transfer curve of the edited module, -54..0 dB on both axes, with
// a handle per stage at its threshold. Dragging moves the nearest active
// stage's threshold with the mouse x and scales its ratio with the vertical
// distance. Passive: the content writes settings and module and repaints it;
// values reach the host only through the handles. Message thread only.
class SlopeView : public juce::Component,
                  public juce::SettableTooltipClient
{
public:
    SlopeView() = default;
    ~SlopeView() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    [[nodiscard]] juce::Rectangle<float> getPlotArea() const;

    // Nearest active stage by horizontal distance to its threshold (ties keep
    // stage 0), at any x; -1 when no stage is active.
    [[nodiscard]] int findHandle (float x) const;

    [[nodiscard]] float dbToX (double db) const;
    [[nodiscard]] float dbToY (double db) const;

    [[nodiscard]] static juce::String formatRatio (double ratio);

    // One stage's caption: the threshold over the ratio.
    void drawCaption (juce::Graphics& g, const juce::String& topLine, const juce::String& bottomLine,
                      juce::Rectangle<float> area);

    ParameterHandle thresholdHandles[2];  // value given: threshold in dB
    ParameterHandle ratioHandles[2];      // value given: ratio (x:1)
    CompressorSettings settings;
    int32_t moduleIndex = 0;              // 0 = A, 1 = B

private:
    [[nodiscard]] int getStageCount() const noexcept;
    [[nodiscard]] bool isStageActive (int stage) const;
    [[nodiscard]] double getStageThreshold (int stage) const noexcept;
    [[nodiscard]] double getStageRatio (int stage) const noexcept;

    int32_t dragStage = -1;       // 0 or 1 while dragging
    double dragStartRatio = 4.0;  // the dragged stage's ratio at mouse down

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlopeView)
};
