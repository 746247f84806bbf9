#pragma once

#include "ParameterHandle.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

// Where the timing view draws: its plot and the x that splits the attack part
// (left) from the release part (right).
struct TimingLayout
{
    juce::Rectangle<float> plot;
    float split = 0.0f;
};

// How the edited module's gain reduction builds up (attack, or lookahead for a
// limiter, 0.01..300 ms) and dies away (release, 1..30000 ms), both on log
// axes, gain reduction drawn downwards. Dragging sideways in a part sets its
// time through the part's handle. Passive: the content writes the drawn values
// and repaints it. Message thread only.
class TimingView : public juce::Component,
                   public juce::SettableTooltipClient
{
public:
    TimingView() = default;
    ~TimingView() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    [[nodiscard]] TimingLayout getLayout() const;

    // Left of the split the attack handle, from it on (the gap included) the
    // release handle; null when that part's handle is not usable.
    [[nodiscard]] ParameterHandle* findHandle (float x);

    // The view's own short time text ("0.01 ms", "37 ms", "1.2 s").
    [[nodiscard]] static juce::String formatTime (double ms);

    // Gain reduction 0..1 at t ms after the start of the attack or release.
    [[nodiscard]] double attackCurve (double t) const;
    [[nodiscard]] double releaseCurve (double t) const;

    ParameterHandle attackHandle;   // value given: time in ms (lookahead in LIMITER mode)
    ParameterHandle releaseHandle;  // value given: time in ms
    double attackMs = 10.0;
    double releaseMs = 100.0;
    double release2Ms = 0.0;        // 0 = no second release
    bool limiterMode = false;
    int32_t moduleIndex = 0;        // 0 = A, 1 = B

private:
    [[nodiscard]] static float attackAxisX (const TimingLayout& layout, double ms);
    [[nodiscard]] static float releaseAxisX (const TimingLayout& layout, double ms);

    ParameterHandle* draggedHandle = nullptr;  // &attackHandle, &releaseHandle or null

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TimingView)
};
