#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

// One content-timer tick of meter readings.
struct MeterValues
{
    float inputPeakL = 0.0f;           // linear, 1.0 = full scale
    float inputPeakR = 0.0f;
    float outputPeakL = 0.0f;
    float outputPeakR = 0.0f;
    float gainReductionA = 0.0f;       // dB, 0 or negative
    float gainReductionB = 0.0f;
    bool moduleActiveA = true;
    bool moduleActiveB = false;        // routing is not SINGLE
    float outputTruePeak = 0.0f;       // linear, both channels
    float loudnessMomentary = -100.0f; // LUFS; -100 = nothing measured
    float loudnessShortTerm = -100.0f;
    float loudnessIntegrated = -100.0f;
    bool safetyLimiterActing = false;  // reduced the gain by more than 0.05 dB
};

// The level meter column: input peaks, gain reduction of both modules,
// output true peaks, the scale selector and the loudness readout. update
// applies the display ballistics once per tick (message thread, never
// allocates); clicks choose the loudness reading or the scale, or reset the
// maxima. Everything outside goes through the three callbacks.
class Meters : public juce::Component,
               public juce::SettableTooltipClient
{
public:
    Meters() = default;
    ~Meters() override;

    void update (const MeterValues& v);
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Readout text: one decimal from -90 dB up (never "-0.0"), "-inf" below.
    [[nodiscard]] static juce::String formatDecibels (float dB);
    // GR readout: the hold with one decimal, always a number.
    [[nodiscard]] juce::String gainReductionText() const;
    // Linear level to dB, -100 for zero, negative and very small levels.
    [[nodiscard]] static float levelToDecibels (float level);

    // State property values to member values: "meterRange" (default 24,
    // 12..48) and "lufsMode" (default 1, 0..2). Text from XML converts too.
    [[nodiscard]] static int rangeFromProperty (const juce::var& value);
    [[nodiscard]] static int lufsModeFromProperty (const juce::var& value);

    // The marks of the level scale and of the gain-reduction bars for a range:
    // 12 and 24 have their own, any other range uses those of 48.
    struct TickTables
    {
        std::vector<int> levelMarks;          // dB
        std::vector<int> gainReductionMarks;  // dB of reduction
    };

    [[nodiscard]] static const TickTables& tickTablesFor (int meterRange);

    // The rectangles paint draws into, from the local bounds.
    struct Layout
    {
        juce::Rectangle<float> lufsBlock;
        juce::Rectangle<float> scaleRow;
        juce::Rectangle<float> scaleColumn;
        juce::Rectangle<float> columnArea;
        juce::Rectangle<float> headerBand;
        juce::Rectangle<float> letterBand;
        juce::Rectangle<float> barArea;
        float columnWidth = 0.0f;
    };

    [[nodiscard]] Layout getLayout() const;

    // 0 dB at the top of the bar area, -1.125 x range at its bottom; pinned to both.
    [[nodiscard]] float levelToY (float dB, juce::Rectangle<float> barArea) const;

    std::function<void()> onReset;
    std::function<void (int)> onLufsModeChange;
    int lufsMode = 1;                   // 0 momentary, 1 short-term, 2 integrated
    std::function<void (int)> onRangeChange;
    int range = 24;                     // dB span of the level scale
    float inputLevelL = 0.0f, inputLevelR = 0.0f;
    float outputLevelL = 0.0f, outputLevelR = 0.0f;
    float inputHoldL = 0.0f, inputHoldR = 0.0f;
    float outputHoldL = 0.0f, outputHoldR = 0.0f;
    float gainReductionA = 0.0f, gainReductionB = 0.0f;
    bool moduleActiveA = true, moduleActiveB = false;
    float gainReductionHold = 0.0f;
    float inputMax = 0.0f;              // since the last reset, no decay
    float outputTruePeakMax = 0.0f;
    std::array<float, 3> loudness { -100.0f, -100.0f, -100.0f };
    juce::Rectangle<float> lufsArea;    // written by paint
    juce::Rectangle<float> scaleArea;   // written by paint
    int clipHold = 0;                   // ticks of red OUT TP readout and clip strip

private:
    // Returns the x of the column's pair of bars.
    float drawColumnHeader (juce::Graphics&, const Layout&, int column, const juce::String& title,
                            const juce::String& readout, juce::Colour readoutColour,
                            const char* firstLetter, const char* secondLetter) const;
    void drawBar (juce::Graphics&, const Layout&, const juce::ColourGradient&, float x, float level, float hold) const;
    // Returns the click area: the boxes with the gap after the last one.
    static juce::Rectangle<float> drawOptionRow (juce::Graphics&, juce::Rectangle<float> row,
                                                 std::initializer_list<const char*> labels,
                                                 int selected, float boxWidth);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Meters)
};
