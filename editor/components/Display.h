#pragma once

#include "dsp/Settings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>

// What the content timer hands the display once per tick. Plain value record.
struct DisplaySnapshot
{
    DisplaySnapshot() noexcept;

    CompressorSettings settings;        // edited module as the processor would run it now
    int32_t editedModule = 0;           // 0 = A, 1 = B
    bool moduleActiveA = true;
    bool moduleActiveB = false;         // routing is not SINGLE
    float inputLevelDb = -100.0f;       // input peak of the last tick, never below -100
    float gainReductionA = 0.0f;        // deepest gain change of the last tick, dB (<= 0)
    float gainReductionB = 0.0f;
    float safetyGainReduction = 0.0f;
    bool safetyOn = true;               // the SAFETY button
    bool limiterWarning = false;        // the LIMITER's ceiling can be exceeded
};

// The gain-reduction panel: the edited module's static curve with a level
// dot, the gain-reduction history of both modules, and the red banners and
// pill of the safety limiter and the limiter-ceiling warning. update keeps
// the state (message thread, once per tick, never allocates); paint only
// reads it. Every hold and timer counts ticks.
class Display : public juce::Component,
                public juce::SettableTooltipClient
{
public:
    static constexpr int historyLength = 260;

    Display() = default;
    ~Display() override;

    void update (const DisplaySnapshot& s);
    void paint (juce::Graphics&) override;

    // The rectangles paint draws into, from the local bounds.
    struct Layout
    {
        juce::Rectangle<float> bounds;   // B
        juce::Rectangle<float> square;   // S: the curve square
        juce::Rectangle<float> history;  // Q: heading and graph
        juce::Rectangle<float> heading;  // H1
        juce::Rectangle<float> graph;    // G: the history graph
    };

    [[nodiscard]] Layout getLayout() const;

    // -60..0 dB onto the curve square.
    [[nodiscard]] static float levelToX (double d, juce::Rectangle<float> square);
    [[nodiscard]] static float levelToY (double d, juce::Rectangle<float> square);
    // 0 dB at the top of the graph, 24 dB of reduction (or more) at the bottom.
    [[nodiscard]] static float gainReductionToY (float gr, juce::Rectangle<float> graph);
    // Output level for an input level, both gains included, of the snapshot's settings.
    [[nodiscard]] double transferDb (double in) const;

    // Texts as paint draws them, in the current help language.
    [[nodiscard]] juce::String headingText() const;
    [[nodiscard]] juce::String readoutText() const;
    [[nodiscard]] juce::String pillText() const;

    // UTF-8 texts.
    struct BannerText
    {
        const char* title;
        const char* message;
    };

    [[nodiscard]] static BannerText safetyBannerText (bool english);
    [[nodiscard]] static BannerText warningBannerText (bool english);

    // State kept by update; paint only reads it.
    int32_t safetyBannerTicks = 0;
    int32_t warningBannerTicks = 0;
    bool previousSafetyOn = true;
    bool previousWarning = false;
    std::array<std::array<float, historyLength>, 2> history {};  // [0] A, [1] B; dB
    int32_t historyIndex = 0;                                     // next slot = oldest entry
    int32_t safetyActiveTicks = 0;
    int32_t tickCount = 0;                                        // also the pulse phase
    DisplaySnapshot snapshot;
    float levelDotDb = -100.0f;
    float gainReductionHold = 0.0f;
    float safetyGainReductionHold = 0.0f;

private:
    void drawBanner (juce::Graphics&, int ticks, float centreY, const juce::String& title, const juce::String& message) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Display)
};
