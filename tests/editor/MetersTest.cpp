/*
 * Tests the Meters component through its public state, its helpers and rendered pixels. update
 * takes one MeterValues per tick; the tests check how bars, holds, maxima, gain reduction and clip
 * hold rise and decay under that. The static helpers for text, decibel conversion, state
 * properties and tick tables are checked on their own, as are the dB-to-y mapping and the layout
 * of the 212 by 508 column. Painted images are probed pixel by pixel. Clicks on the SCALE and LUFS
 * boxes set range or loudness mode, and clicks anywhere else reset the maxima. The click areas
 * exist only after a paint, so tests that click render first. A final test checks that update
 * never allocates.
 */
#include "editor/components/Meters.h"
#include "editor/look/Palette.h"
#include "processor/RealtimeGuard.h"
#include "MouseEvents.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <vector>

namespace
{
// Passed to renderComponent as the colour underneath the component.
const juce::Colour black { 0xff000000u };
// The expected fill of a selected SCALE or LUFS box, next to the Palette::panel fill of unselected
// ones.
const juce::Colour selectedBox { 0xff32373du };

// The content's size for the meters: bar area (34, 52, 168, 364).
class MetersTest : public testing::Test
{
protected:
    // With this size the bar area comes out as (34, 52, 168, 364); the pixel coordinates in the
    // tests below depend on it.
    MetersTest() { meters.setSize (212, 508); }

    juce::Image render() { return renderComponent (meters, black); }

    juce::MouseEvent eventAt (float x, float y) { return mouseEventAt (meters, { x, y }); }

    Meters meters;
};

// Walks only a's dimensions, so both images should be clipped from the same rectangle.
bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

// Each builder sets only the fields it names and leaves every other field of MeterValues at its
// default.
MeterValues peaks (float inL, float inR, float outL, float outR)
{
    MeterValues v;
    v.inputPeakL = inL;
    v.inputPeakR = inR;
    v.outputPeakL = outL;
    v.outputPeakR = outR;
    return v;
}

MeterValues reductions (float a, float b, bool activeB)
{
    MeterValues v;
    v.gainReductionA = a;
    v.gainReductionB = b;
    v.moduleActiveB = activeB;
    return v;
}

MeterValues truePeak (float peak, bool safetyActing = false)
{
    MeterValues v;
    v.outputTruePeak = peak;
    v.safetyLimiterActing = safetyActing;
    return v;
}

//==============================================================================
struct BallisticsCase
{
    const char* what;
    std::vector<MeterValues> ticks;
    // A pointer to member lets one parameterised test read any float field of Meters.
    float Meters::*member;
    float expected;
};

void PrintTo (const BallisticsCase& c, std::ostream* os) { *os << c.what; }

class MetersBallistics : public MetersTest,
                         public testing::WithParamInterface<BallisticsCase> {};

TEST_P (MetersBallistics, FollowTheTableOfFactors)
{
    // Ticks are applied in order, one update call each, as the component would receive them.
    for (const auto& v : GetParam().ticks)
        meters.update (v);

    EXPECT_NEAR (meters.*(GetParam().member), GetParam().expected, 1e-5f);
}

// Returns the first tick followed by silentTicks default ticks; 10 gives 11 entries in all.
std::vector<MeterValues> thenSilence (MeterValues first, int silentTicks)
{
    std::vector<MeterValues> ticks (1, first);
    ticks.resize ((size_t) silentTicks + 1, MeterValues {});
    return ticks;
}

// After a peak of 1 and 10 silent ticks the bar should read 0.82^10 ≈ 0.137 and the hold 0.985^10
// ≈ 0.860.
const float bar10 = std::pow (0.82f, 10.0f);
const float hold10 = std::pow (0.985f, 10.0f);

// A worked example for the gain-reduction rows: -10 followed by 0 recovers to -10 × 0.82 = -8.2,
// while the hold recovers to -9.4. A module at -9.5 is recovering more slowly than that, so the
// hold follows it instead.
INSTANTIATE_TEST_SUITE_P (Cases, MetersBallistics, testing::Values (
    BallisticsCase { "input bar falls by 0.82 per tick", thenSilence (peaks (1, 0, 0, 0), 10), &Meters::inputLevelL, bar10 },
    BallisticsCase { "input hold falls by 0.985 per tick", thenSilence (peaks (1, 0, 0, 0), 10), &Meters::inputHoldL, hold10 },
    BallisticsCase { "right input bar", thenSilence (peaks (0, 1, 0, 0), 10), &Meters::inputLevelR, bar10 },
    BallisticsCase { "right input hold", thenSilence (peaks (0, 1, 0, 0), 10), &Meters::inputHoldR, hold10 },
    BallisticsCase { "output bar, left", thenSilence (peaks (0, 0, 1, 0), 10), &Meters::outputLevelL, bar10 },
    BallisticsCase { "output hold, right", thenSilence (peaks (0, 0, 0, 1), 10), &Meters::outputHoldR, hold10 },
    BallisticsCase { "a higher peak takes over at once", { peaks (0.2f, 0, 0, 0), peaks (0.9f, 0, 0, 0) }, &Meters::inputLevelL, 0.9f },
    BallisticsCase { "a lower peak does not", { peaks (0.9f, 0, 0, 0), peaks (0.5f, 0, 0, 0) }, &Meters::inputLevelL, 0.9f * 0.82f },
    BallisticsCase { "input maximum of both channels, no decay", thenSilence (peaks (0.3f, 0.6f, 0, 0), 50), &Meters::inputMax, 0.6f },
    BallisticsCase { "true-peak maximum only grows", { truePeak (0.8f), truePeak (0.5f) }, &Meters::outputTruePeakMax, 0.8f },
    BallisticsCase { "reduction recovers by 0.82 per tick", { reductions (-10, 0, false), reductions (0, 0, false) }, &Meters::gainReductionA, -8.2f },
    BallisticsCase { "a deeper reduction takes over", { reductions (-10, 0, false), reductions (-12, 0, false) }, &Meters::gainReductionA, -12.0f },
    BallisticsCase { "B shows nothing while inactive", { reductions (0, -6, false) }, &Meters::gainReductionB, 0.0f },
    BallisticsCase { "B shows its reduction when active", { reductions (0, -6, true) }, &Meters::gainReductionB, -6.0f },
    BallisticsCase { "B drops to 0 when it leaves the path", { reductions (0, -6, true), reductions (0, -6, false) }, &Meters::gainReductionB, 0.0f },
    BallisticsCase { "GR hold takes the deeper module", { reductions (-3, -7, true) }, &Meters::gainReductionHold, -7.0f },
    BallisticsCase { "GR hold recovers by 0.94 per tick", { reductions (-10, 0, false), reductions (0, 0, false) }, &Meters::gainReductionHold, -9.4f },
    BallisticsCase { "GR hold follows a module recovering slower", { reductions (-10, 0, false), reductions (-9.5f, 0, false) }, &Meters::gainReductionHold, -9.5f }));

TEST_F (MetersTest, LoudnessAndModuleFlagsAreTakenAsGiven)
{
    MeterValues v;
    v.loudnessMomentary = -12.5f;
    v.loudnessShortTerm = -14.0f;
    v.loudnessIntegrated = -23.04f;
    v.moduleActiveA = false;
    v.moduleActiveB = true;
    meters.update (v);

    // Loudness is stored in the order momentary, short-term, integrated, with no smoothing
    // applied.
    EXPECT_EQ (meters.loudness, (std::array<float, 3> { -12.5f, -14.0f, -23.04f }));
    EXPECT_FALSE (meters.moduleActiveA);
    EXPECT_TRUE (meters.moduleActiveB);
}

//==============================================================================
TEST_F (MetersTest, ClipHoldShowsRedFor44TicksIncludingTheTrigger)
{
    struct Case
    {
        const char* what;
        MeterValues tick;
        int expected;
    };

    // Clipping requires a true peak strictly above 1.0001, or an acting safety limiter whatever
    // the peak.
    for (const auto& c : { Case { "true peak 1.0002", truePeak (1.0002f), 44 },
                           Case { "true peak exactly 1.0001", truePeak (1.0001f), 0 },
                           Case { "full scale", truePeak (1.0f), 0 },
                           Case { "safety limiter acting", truePeak (0.5f, true), 44 } })
    {
        // Each case uses a fresh component, so a clip hold left by an earlier case cannot carry
        // over.
        Meters fresh;
        fresh.update (c.tick);
        EXPECT_EQ (fresh.clipHold, c.expected) << c.what;
    }

    meters.update (truePeak (1.0002f));

    // The triggering tick counts as the first of the 44, so after 43 silent ticks 1 is left and
    // the 44th silent tick clears it.
    for (int i = 0; i < 43; ++i)
        meters.update ({});

    EXPECT_EQ (meters.clipHold, 1) << "still red on the 44th tick";
    meters.update ({});
    EXPECT_EQ (meters.clipHold, 0);

    for (int i = 0; i < 10; ++i)
        meters.update (truePeak (2.0f));

    EXPECT_EQ (meters.clipHold, 44) << "re-armed on every clipping tick";
}

TEST_F (MetersTest, ClipStripAndReadoutTurnRedWhileClipHoldIsOn)
{
    // OUT TP bars at x 157.5 and 175.5; the strip is (157.5, 48, 33, 3).
    const auto readoutHasRed = [] (const juce::Image& image)
    {
        // Scans the header region above the OUT TP bars for strongly red pixels, which only a red
        // readout produces.
        for (int y = 23; y < 48; ++y)
            for (int x = 146; x < 202; ++x)
                if (const auto c = image.getPixelAt (x, y); c.getRed() > 180 && c.getGreen() < 110)
                    return true;

        return false;
    };

    meters.update (truePeak (0.5f));
    auto image = render();
    // With no clip the strip is still drawn, as red at alpha 38 over the background.
    EXPECT_TRUE (pixelIs (image, 160, 49, over (Palette::background, Palette::red.withAlpha ((juce::uint8) 38))));
    EXPECT_TRUE (pixelIs (image, 160, 47, Palette::background)) << "strip is 3 px high";
    EXPECT_FALSE (readoutHasRed (image));

    meters.update (truePeak (1.0002f));
    image = render();
    EXPECT_TRUE (pixelIs (image, 160, 48, Palette::red));
    EXPECT_TRUE (pixelIs (image, 189, 50, Palette::red)) << "across both bars";
    // Row 51 stays background, so the red strip covers rows 48 to 50.
    EXPECT_TRUE (pixelIs (image, 160, 51, Palette::background)) << "stops above the 0 dB line";
    EXPECT_TRUE (readoutHasRed (image));
}

//==============================================================================
struct TextCase
{
    float dB;
    const char* expected;
};

TEST (MetersText, DecibelReadoutsShowOneDecimalOrMinusInf)
{
    // Values from -90 dB upwards get one decimal, and anything below -90 reads "-inf". A small
    // negative value such as -0.04 rounds to "0.0", never "-0.0".
    for (const auto& c : { TextCase { 0.0f, "0.0" }, TextCase { -3.5f, "-3.5" }, TextCase { -23.04f, "-23.0" },
                           TextCase { -90.0f, "-90.0" }, TextCase { -90.01f, "-inf" }, TextCase { -100.0f, "-inf" },
                           TextCase { 0.43f, "0.4" }, TextCase { -0.04f, "0.0" } })
        EXPECT_EQ (Meters::formatDecibels (c.dB), juce::String (c.expected)) << c.dB;
}

TEST (MetersText, GainReductionReadoutIsANumberWithoutMinusZero)
{
    Meters meters;

    // A tiny negative value such as -1e-30 has to print as "0.0" too, without a minus sign.
    for (const auto& c : { TextCase { 0.0f, "0.0" }, TextCase { -1.0e-30f, "0.0" }, TextCase { -0.04f, "0.0" },
                           TextCase { -4.2f, "-4.2" }, TextCase { -100.0f, "-100.0" } })
    {
        meters.gainReductionHold = c.dB;
        EXPECT_EQ (meters.gainReductionText(), juce::String (c.expected)) << c.dB;
    }
}

TEST (MetersText, LevelsBecomeDecibelsFlooredAtMinus100)
{
    struct Case
    {
        float level;
        float dB;
    };

    // Conversion is 20·log10, so 0.5 gives -6.0206. The result is floored at -100: 1e-6 would be
    // -120 dB, and zero and negative levels have no logarithm.
    for (const auto& c : { Case { 1.0f, 0.0f }, Case { 0.5f, -6.0206f }, Case { 2.0f, 6.0206f }, Case { 1e-6f, -100.0f },
                           Case { 0.0f, -100.0f }, Case { -0.5f, -100.0f } })
        EXPECT_NEAR (Meters::levelToDecibels (c.level), c.dB, 1e-4f) << c.level;

    // -100 lies below the -90 cutoff, so silence reads "-inf".
    EXPECT_EQ (Meters::formatDecibels (Meters::levelToDecibels (0.0f)), "-inf") << "silence reads -inf";
}

TEST (MetersState, StatePropertiesAreClampedWithDefaults)
{
    struct Case
    {
        juce::var value;
        int range;
        int lufsMode;
    };

    // For range, void defaults to 24 and values are clamped to 12..48 (5 → 12, 100 → 48). 30 is
    // kept, numeric strings are parsed, and 24.9 truncates to 24. For loudness mode, void defaults
    // to 1 and values are clamped to 0..2.
    for (const auto& c : { Case { juce::var(), 24, 1 }, Case { 5, 12, 2 }, Case { 100, 48, 2 }, Case { 30, 30, 2 },
                           Case { -1, 12, 0 }, Case { "30", 30, 2 }, Case { "0", 12, 0 }, Case { 24.9, 24, 2 } })
    {
        EXPECT_EQ (Meters::rangeFromProperty (c.value), c.range) << c.value.toString();
        EXPECT_EQ (Meters::lufsModeFromProperty (c.value), c.lufsMode) << c.value.toString();
    }
}

//==============================================================================
struct AxisCase
{
    int range;
    float dB;
    float y;
};

TEST_F (MetersTest, LevelAxisReaches1Point125TimesTheRange)
{
    const juce::Rectangle<float> bars (34.0f, 52.0f, 168.0f, 364.0f);

    // The axis spans 1.125 × range dB over the 364 px from y 52. Range 24 gives 27 dB, so -13.5 dB
    // lies halfway at 52 + 182 = 234. Levels above 0 dB or below the bottom are clamped to 52 and
    // 416.
    for (const auto& c : { AxisCase { 24, 0.0f, 52.0f }, AxisCase { 24, -27.0f, 416.0f }, AxisCase { 24, -13.5f, 234.0f },
                           AxisCase { 24, 3.0f, 52.0f }, AxisCase { 24, -40.0f, 416.0f }, AxisCase { 24, -100.0f, 416.0f },
                           AxisCase { 12, -13.5f, 416.0f }, AxisCase { 12, -6.75f, 234.0f },
                           AxisCase { 48, -54.0f, 416.0f }, AxisCase { 30, -33.75f, 416.0f } })
    {
        meters.range = c.range;
        EXPECT_NEAR (meters.levelToY (c.dB, bars), c.y, 1e-3f) << "range " << c.range << ", " << c.dB << " dB";
    }
}

struct TickTableCase
{
    int range;
    std::vector<int> levelMarks;
    std::vector<int> gainReductionMarks;
};

TEST (MetersScale, TickTablesByRange)
{
    // Any range other than 12 or 24, such as 30 or 13, falls back to the 48 tables.
    const std::vector<int> level48 { 0, -6, -12, -18, -24, -36, -48 };
    const std::vector<int> gr48 { 6, 12, 18 };

    for (const auto& c : { TickTableCase { 12, { 0, -2, -4, -6, -8, -10, -12 }, { 1, 2, 3, 4, 5 } },
                           TickTableCase { 24, { 0, -3, -6, -9, -12, -18, -24 }, { 3, 6, 9 } },
                           TickTableCase { 48, level48, gr48 },
                           TickTableCase { 30, level48, gr48 },
                           TickTableCase { 13, level48, gr48 } })
    {
        EXPECT_EQ (Meters::tickTablesFor (c.range).levelMarks, c.levelMarks) << "range " << c.range;
        EXPECT_EQ (Meters::tickTablesFor (c.range).gainReductionMarks, c.gainReductionMarks) << "range " << c.range;
    }

    // The same address on every call shows that the tables are built once and returned by
    // reference.
    EXPECT_EQ (&Meters::tickTablesFor (24), &Meters::tickTablesFor (24)) << "built once";
}

//==============================================================================
TEST_F (MetersTest, LayoutOfThe212By508Column)
{
    const auto layout = meters.getLayout();

    EXPECT_EQ (layout.lufsBlock, juce::Rectangle<float> (10.0f, 464.0f, 192.0f, 34.0f));
    EXPECT_EQ (layout.scaleRow, juce::Rectangle<float> (10.0f, 440.0f, 192.0f, 18.0f));
    EXPECT_EQ (layout.scaleColumn, juce::Rectangle<float> (10.0f, 52.0f, 24.0f, 364.0f));
    EXPECT_EQ (layout.headerBand, juce::Rectangle<float> (34.0f, 10.0f, 168.0f, 38.0f));
    EXPECT_EQ (layout.barArea, juce::Rectangle<float> (34.0f, 52.0f, 168.0f, 364.0f));
    EXPECT_EQ (layout.letterBand, juce::Rectangle<float> (34.0f, 420.0f, 168.0f, 14.0f));
    EXPECT_FLOAT_EQ (layout.columnWidth, 56.0f);

    // The click areas are filled in only by paint, which is why clicks before the first paint
    // cannot hit a box.
    EXPECT_TRUE (meters.scaleArea.isEmpty()) << "empty until the first paint";
    render();
    // The boxes start at x 54 inside the scale row, to the right of the word SCALE.
    EXPECT_EQ (meters.scaleArea, juce::Rectangle<float> (54.0f, 440.0f, 96.0f, 18.0f));
    EXPECT_EQ (meters.lufsArea, juce::Rectangle<float> (54.0f, 464.0f, 66.0f, 16.0f));
}

TEST_F (MetersTest, TooSmallForTheLayoutGivesEmptyRectangles)
{
    meters.setSize (30, 40);
    const auto layout = meters.getLayout();

    // A column too small for the margins must clamp every rectangle to a non-negative size rather
    // than invert it.
    for (const auto& r : { layout.lufsBlock, layout.scaleRow, layout.headerBand, layout.barArea, layout.letterBand })
    {
        EXPECT_GE (r.getWidth(), 0.0f);
        EXPECT_GE (r.getHeight(), 0.0f);
    }

    EXPECT_EQ (layout.barArea.getHeight(), 0.0f);
}

//==============================================================================
struct ClickCase
{
    const char* what;
    float x, y;
    int range;         // after the click; starts at 30
    int lufsMode;      // after the click; starts at 1
    int rangeCall;     // value passed to onRangeChange, -1 = not called
    int lufsCall;      // value passed to onLufsModeChange, -1 = not called
    bool reset;
};

void PrintTo (const ClickCase& c, std::ostream* os) { *os << c.what; }

class MetersClick : public MetersTest,
                    public testing::WithParamInterface<ClickCase> {};

TEST_P (MetersClick, PicksTheScaleOrTheReadingOrResets)
{
    const auto& c = GetParam();
    // -1 marks a callback that was never invoked.
    int rangeCall = -1, lufsCall = -1, resets = 0;
    meters.onRangeChange = [&] (int r) { rangeCall = r; };
    meters.onLufsModeChange = [&] (int m) { lufsCall = m; };
    meters.onReset = [&] { ++resets; };
    // A range of 30 matches no box value directly; it stays until a box is clicked.
    meters.range = 30;
    meters.lufsMode = 1;
    // Sets inputMax to 0.7 and the true-peak maximum to 1.2, so a reset shows up as both returning
    // to 0.
    meters.update (peaks (0.7f, 0, 0, 0));
    meters.update (truePeak (1.2f));
    // Renders first so that paint sets the click areas.
    render();

    // The SCALE area is 96 wide, or 32 per third: x 85.5 is 31.5 in and still picks 12, while 100
    // is 46 in and picks 24. The right edge 150 and bottom edge 458 are exclusive. The LUFS area
    // is 66 wide, or 22 per third, so x 80 is 26 in and picks mode 1. A click on the mode already
    // selected still calls back.
    meters.mouseDown (eventAt (c.x, c.y));

    EXPECT_EQ (meters.range, c.range);
    EXPECT_EQ (meters.lufsMode, c.lufsMode);
    EXPECT_EQ (rangeCall, c.rangeCall);
    EXPECT_EQ (lufsCall, c.lufsCall);
    EXPECT_EQ (resets, c.reset ? 1 : 0);
    EXPECT_FLOAT_EQ (meters.inputMax, c.reset ? 0.0f : 0.7f);
    EXPECT_FLOAT_EQ (meters.outputTruePeakMax, c.reset ? 0.0f : 1.2f);
}

// SCALE boxes' area (54, 440, 96, 18), LUFS boxes' area (54, 464, 66, 16).
INSTANTIATE_TEST_SUITE_P (Cases, MetersClick, testing::Values (
    ClickCase { "middle third of SCALE stores 24", 100.0f, 449.0f, 24, 1, 24, -1, false },
    ClickCase { "left edge of SCALE stores 12", 54.0f, 449.0f, 12, 1, 12, -1, false },
    ClickCase { "end of the first third stores 12", 85.5f, 449.0f, 12, 1, 12, -1, false },
    ClickCase { "last SCALE box stores 48", 130.0f, 440.0f, 48, 1, 48, -1, false },
    ClickCase { "the gap after the last box counts as the last box", 149.5f, 457.5f, 48, 1, 48, -1, false },
    ClickCase { "right edge of the SCALE area is outside", 150.0f, 449.0f, 30, 1, -1, -1, true },
    ClickCase { "bottom edge of the SCALE area is outside", 100.0f, 458.0f, 30, 1, -1, -1, true },
    ClickCase { "the word SCALE resets", 20.0f, 449.0f, 30, 1, -1, -1, true },
    ClickCase { "M", 55.0f, 470.0f, 30, 0, -1, 0, false },
    ClickCase { "S again still calls back", 80.0f, 470.0f, 30, 1, -1, 1, false },
    ClickCase { "gap after I", 119.5f, 479.5f, 30, 2, -1, 2, false },
    ClickCase { "below the letters resets", 60.0f, 480.0f, 30, 1, -1, -1, true },
    ClickCase { "the bars reset", 100.0f, 200.0f, 30, 1, -1, -1, true }));

// No paint has happened, so the click on the SCALE row resets, and range stays at its default of
// 24.
TEST_F (MetersTest, ClicksBeforeTheFirstPaintAlwaysReset)
{
    int resets = 0;
    meters.onReset = [&] { ++resets; };
    meters.update (peaks (0.7f, 0, 0, 0));

    meters.mouseDown (eventAt (100.0f, 449.0f));

    EXPECT_EQ (resets, 1);
    EXPECT_EQ (meters.range, 24);
    EXPECT_EQ (meters.inputMax, 0.0f);
}

// With no callbacks set, x 60 is 6 into SCALE (range 12) and x 110 is 56 into LUFS (2.5 thirds, so
// mode 2). The click on the bars still clears the maxima.
TEST_F (MetersTest, ClicksWithoutCallbacksStillChangeTheComponent)
{
    render();
    meters.update (peaks (0.7f, 0, 0, 0));

    meters.mouseDown (eventAt (60.0f, 449.0f));
    meters.mouseDown (eventAt (110.0f, 470.0f));
    meters.mouseDown (eventAt (100.0f, 200.0f));

    EXPECT_EQ (meters.range, 12);
    EXPECT_EQ (meters.lufsMode, 2);
    EXPECT_EQ (meters.inputMax, 0.0f);
}

//==============================================================================
juce::Colour barGradientAt (float y)
{
    // Red at the top, orange at -3 dB (1/9 of the 27 dB axis), the brighter
    // grey at -18 dB (2/3), grey at the bottom; sampled at the pixel centre.
    juce::ColourGradient gradient (Palette::red, 0.0f, 52.0f, Palette::grey, 0.0f, 416.0f, false);
    // On the 27 dB axis, -3 dB lies at 3/27 = 1/9 from the top and -18 dB at 18/27 = 2/3.
    gradient.addColour (1.0 / 9.0, Palette::orange);
    gradient.addColour (2.0 / 3.0, juce::Colour (0xff8e969fu));
    // Converts a pixel row to a 0..1 position along the 364 px bar, measured at the pixel's
    // centre.
    return gradient.getColourAtPosition ((y + 0.5 - 52.0) / 364.0);
}

TEST_F (MetersTest, LevelBarsFillFromTheLevelDownWithTheGradientAndMarkTheHold)
{
    // 0.5 is -6.02 dB, which on the 27 dB axis gives y = 52 + 364 × 6.02 / 27 ≈ 133.2, so the hold
    // mark falls on row 133.
    meters.update (peaks (0.5f, 0.0f, 0.0f, 0.0f));  // -6.02 dB: y 133.2 on the 24 dB scale
    const auto image = render();

    // IN L covers x 45.5 to 60.5.
    EXPECT_TRUE (pixelIs (image, 52, 120, Palette::well)) << "above the level";
    EXPECT_TRUE (pixelIs (image, 52, 133, Palette::text)) << "hold mark";
    EXPECT_TRUE (pixelIs (image, 52, 160, barGradientAt (160.0f), 4)) << "orange part";
    EXPECT_TRUE (pixelIs (image, 52, 300, barGradientAt (300.0f), 4)) << "grey part";
    EXPECT_TRUE (pixelIs (image, 52, 415, barGradientAt (415.0f), 4)) << "bottom";
    EXPECT_TRUE (pixelIs (image, 52, 416, Palette::background)) << "below the bar area";

    // IN R (x 63.5 to 78.5) is silent: its hold mark lies on the bottom edge.
    EXPECT_TRUE (pixelIs (image, 64, 300, Palette::well));
    EXPECT_TRUE (pixelIs (image, 79, 300, Palette::background)) << "right of IN R";
    // A silent channel's hold sits on the last row of the bar area, 415, with the well directly
    // above it.
    EXPECT_TRUE (pixelIs (image, 70, 415, Palette::text));
    EXPECT_TRUE (pixelIs (image, 70, 414, Palette::well));

    EXPECT_TRUE (pixelIs (image, 5, 5, Palette::background));
    EXPECT_TRUE (pixelIs (image, 61, 200, Palette::background)) << "gap between the pair";
}

struct ScaleLineCase
{
    int range;
    int mark;
};

TEST_F (MetersTest, LevelScaleLinesShowOnlyBetweenTheBars)
{
    for (const auto& c : { ScaleLineCase { 24, 0 }, ScaleLineCase { 24, -3 }, ScaleLineCase { 12, -2 }, ScaleLineCase { 48, -36 },
                           ScaleLineCase { 30, -24 } })
    {
        meters.range = c.range;
        const auto image = render();

        // A 1 px line at y spreads over the two rows it overlaps; probe the more covered one.
        const float y = 52.0f + 364.0f * (float) -c.mark / (1.125f * (float) c.range);
        const float top = std::floor (y);
        const bool firstRow = top + 1.0f - y >= 0.5f;
        const int row = (int) top + (firstRow ? 0 : 1);
        const float coverage = firstRow ? top + 1.0f - y : y - top;

        // Probes the line left of the first column, in the gap between the column groups, and near
        // the right end.
        for (const int x : { 32, 90, 200 })
            EXPECT_TRUE (pixelIs (image, x, row, Palette::background.interpolatedWith (Palette::outline, coverage), 4))
                << "range " << c.range << ", mark " << c.mark << ", x " << x;

        EXPECT_TRUE (pixelIs (image, 31, row, Palette::background)) << "starts 2 px left of the columns";
        EXPECT_TRUE (pixelIs (image, 52, row, Palette::well)) << "hidden by the bar's well";
    }
}

TEST_F (MetersTest, GainReductionBarsHangFromTheTopWithMarks)
{
    // With the default range of 24 the gain-reduction axis spans 12 dB, about 30.3 px per dB. A
    // full 12 dB reduction therefore fills the bar to 416, and 6 dB ends at 234.
    meters.update (reductions (-12.0f, -6.0f, true));  // A the whole 12 dB axis, B half
    auto image = render();

    // A at x 101.5 to 116.5, B at 119.5 to 134.5; marks 3, 6, 9 at y 143, 234, 325.
    EXPECT_TRUE (pixelIs (image, 108, 100, Palette::orange));
    EXPECT_TRUE (pixelIs (image, 108, 415, Palette::orange));
    EXPECT_TRUE (pixelIs (image, 126, 100, Palette::blue));
    EXPECT_TRUE (pixelIs (image, 126, 233, Palette::blue));
    EXPECT_TRUE (pixelIs (image, 126, 240, Palette::well)) << "B ends at 6 dB";

    for (const int y : { 143, 234, 325 })
    {
        EXPECT_TRUE (pixelIs (image, 108, y, Palette::well)) << "mark across A at y " << y;
        EXPECT_TRUE (pixelIs (image, 118, y, Palette::well)) << "mark across the gap at y " << y;
    }

    // The rows just past a mark are bar colour again, so each mark is 1 px high.
    EXPECT_TRUE (pixelIs (image, 108, 144, Palette::orange)) << "marks are 1 px high";

    meters.update (reductions (-12.0f, -6.0f, false));
    image = render();
    // When B is out of the signal path its reduction is treated as 0, so its bar is empty.
    EXPECT_TRUE (pixelIs (image, 126, 100, Palette::well)) << "B empty while out of the signal path";
}

struct SelectionCase
{
    const char* what;
    int range;
    int lufsMode;
    int scaleBoxX;  // left edge of the selected SCALE box
    int lufsBoxX;   // left edge of the selected LUFS box
};

void PrintTo (const SelectionCase& c, std::ostream* os) { *os << c.what; }

class MetersSelection : public MetersTest,
                        public testing::WithParamInterface<SelectionCase> {};

TEST_P (MetersSelection, SelectedBoxesAreBrighterWithABar)
{
    const auto& c = GetParam();
    meters.range = c.range;
    meters.lufsMode = c.lufsMode;
    const auto image = render();

    // SCALE boxes 30 wide at x 54, 86, 118 (y 440 to 458); LUFS boxes 20 wide at x 54, 76, 98 (y 464 to 480).
    for (const int x : { 54, 86, 118 })
    {
        // A selected box gets the brighter fill plus a 2 px text-coloured bar along its bottom
        // edge; unselected boxes are plain panel.
        const bool selected = x == c.scaleBoxX;
        EXPECT_TRUE (pixelIs (image, x + 3, 442, selected ? selectedBox : Palette::panel)) << "SCALE box at " << x;
        EXPECT_TRUE (pixelIs (image, x + 3, 457, selected ? Palette::text : Palette::panel)) << "SCALE bar at " << x;
        EXPECT_TRUE (pixelIs (image, x + 3, 455, selected ? selectedBox : Palette::panel)) << "bar is 2 px high";
    }

    for (const int x : { 54, 76, 98 })
    {
        const bool selected = x == c.lufsBoxX;
        EXPECT_TRUE (pixelIs (image, x + 3, 467, selected ? selectedBox : Palette::panel)) << "LUFS box at " << x;
        EXPECT_TRUE (pixelIs (image, x + 3, 479, selected ? Palette::text : Palette::panel)) << "LUFS bar at " << x;
    }

    EXPECT_TRUE (pixelIs (image, 85, 442, Palette::background)) << "2 px between boxes";
    EXPECT_TRUE (pixelIs (image, 149, 442, Palette::background)) << "after the last box";
}

// A state range of 30 highlights the 48 box, which matches the fallback to the 48 tick tables.
INSTANTIATE_TEST_SUITE_P (Cases, MetersSelection, testing::Values (
    SelectionCase { "12, momentary", 12, 0, 54, 54 },
    SelectionCase { "24, short term", 24, 1, 86, 76 },
    SelectionCase { "48, integrated", 48, 2, 118, 98 },
    SelectionCase { "a state range of 30 selects 48", 30, 1, 118, 76 }));

TEST_F (MetersTest, LoudnessReadoutShowsTheChosenReading)
{
    // The big readout: (120, 464, 82, 34).
    const auto readout = [this] (float momentary, float shortTerm, float integrated)
    {
        MeterValues v;
        v.loudnessMomentary = momentary;
        v.loudnessShortTerm = shortTerm;
        v.loudnessIntegrated = integrated;
        meters.update (v);
        // The image is clipped to the big LUFS readout so that changes elsewhere in the column
        // cannot affect the comparison.
        return render().getClippedImage ({ 120, 464, 82, 34 });
    };

    meters.lufsMode = 2;
    const auto reference = readout (-10.0f, -20.0f, -30.0f);
    // In mode 2 only the integrated reading is drawn, so changing the other two leaves the readout
    // pixels unchanged.
    EXPECT_TRUE (sameImage (reference, readout (-11.0f, -21.0f, -30.0f))) << "the other readings are not shown";
    EXPECT_FALSE (sameImage (reference, readout (-10.0f, -20.0f, -31.0f))) << "the integrated reading is";

    meters.lufsMode = 0;
    EXPECT_FALSE (sameImage (readout (-10.0f, -20.0f, -30.0f), readout (-12.0f, -20.0f, -30.0f))) << "momentary";
}

// What paint draws for a reading that rounds to zero is what it draws for
// zero: "0.0", never "-0.0".
TEST_F (MetersTest, ReadoutsThatRoundToZeroDrawAsZero)
{
    const struct
    {
        const char* what;
        juce::Rectangle<int> readout;
        void (*set) (Meters&, bool justBelowZero);
    } cases[] = {
        { "IN", { 34, 10, 56, 38 }, [] (Meters& m, bool below) { m.inputMax = below ? 0.9999f : 1.0f; } },
        { "GR", { 90, 10, 56, 38 }, [] (Meters& m, bool below) { m.gainReductionHold = below ? -0.04f : 0.0f; } },
        { "OUT TP", { 146, 10, 56, 38 }, [] (Meters& m, bool below) { m.outputTruePeakMax = below ? 0.9999f : 1.0f; } },
        { "LUFS", { 120, 464, 82, 34 }, [] (Meters& m, bool below) { m.loudness[1] = below ? -0.04f : 0.0f; } },
    };

    for (const auto& c : cases)
    {
        // Renders the exact-zero value first, then a value that rounds to zero; the two readout
        // images must match pixel for pixel.
        c.set (meters, false);
        const auto zero = render().getClippedImage (c.readout);
        c.set (meters, true);
        EXPECT_TRUE (sameImage (render().getClippedImage (c.readout), zero)) << c.what;
    }
}

//==============================================================================
TEST_F (MetersTest, UpdateNeverAllocates)
{
    // Allocations can only be counted when RealtimeGuard can hook the allocator.
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "allocator not replaceable in this build";

    MeterValues v;
    long allocations = 0;

    {
        RealtimeGuard guard;

        // The inputs vary every tick so that update passes through rising and falling levels,
        // clipping ticks, and B entering and leaving the path.
        for (int i = 0; i < 1000; ++i)
        {
            v.inputPeakL = (float) (i % 17) / 16.0f;
            v.outputPeakR = (float) (i % 11) / 10.0f;
            v.gainReductionA = -(float) (i % 9);
            v.gainReductionB = -(float) (i % 5);
            v.moduleActiveB = i % 3 != 0;
            v.outputTruePeak = i % 100 == 0 ? 1.1f : 0.9f;
            v.loudnessShortTerm = -(float) (i % 40);
            meters.update (v);
        }

        // The count is read while the guard is still in scope, before its destructor runs.
        allocations = guard.allocations();
    }

    EXPECT_EQ (allocations, 0);
}
} // namespace
