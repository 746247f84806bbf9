/*
 * Tests the Display component on its own. Each test feeds it DisplaySnapshot values through
 * update, one call per simulated timer tick, then either reads its counters and holds or renders
 * it to an image and probes pixels. The fixture sizes it to 656 by 258, so the pixel positions
 * used below follow from getLayout. Banner and pill timers, the level dot, the gain-reduction
 * readout and the 260-slot history ring all advance only on update, so every tick count in the
 * cases is a count of update calls. The last test checks that update makes no heap allocation
 * while a RealtimeGuard is active.
 */
#include "editor/components/Display.h"
#include "editor/look/Palette.h"
#include "processor/RealtimeGuard.h"
#include "PixelProbe.h"
#include "ScopedHelpLanguage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

namespace
{
// Opaque black behind the rendered component, so any pixel the display leaves unpainted shows up
// as black.
const juce::Colour black { 0xff000000u };

// The content's size for the display->
class DisplayTest : public testing::Test
{
protected:
    // Built through restart, so a test can also rebuild a fresh display partway through, with
    // every timer and hold back at its starting value.
    DisplayTest() { restart(); }

    // A display as the content creates it.
    void restart()
    {
        display = std::make_unique<Display>();
        display->setSize (656, 258);
    }

    // Each call is one tick, so feeding the same snapshot n times holds a condition for n ticks.
    void feed (const DisplaySnapshot& s, int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i)
            display->update (s);
    }

    juce::Image render() { return renderComponent (*display, black); }

    std::unique_ptr<Display> display;
};

// Sets only the two reductions, the edited module and whether B is active; every other field keeps
// its default.
DisplaySnapshot withGainReduction (float a, float b, int editedModule = 0, bool activeB = false)
{
    DisplaySnapshot s;
    s.gainReductionA = a;
    s.gainReductionB = b;
    s.editedModule = editedModule;
    s.moduleActiveB = activeB;
    return s;
}

// The pulse the tests expect after n updates, sin(0.35 n), which lies between -1 and 1.
float pulse (int tickCount) { return (float) std::sin (0.35 * tickCount); }

// Reddish: the banner and pill faces over the dark wells.
bool isRed (juce::Colour c) { return c.getRed() > 150 && c.getGreen() < 110 && c.getBlue() < 110; }

//==============================================================================
// Both banners are the same small state machine: condition = SAFETY off for
// the safety banner, the limiter warning for the other.
struct BannerCase
{
    const char* what;
    std::vector<std::pair<bool, int>> condition;  // (condition holds, for this many ticks)
    int expectedTicks;
};

void PrintTo (const BannerCase& c, std::ostream* os) { *os << c.what; }

class DisplayBannerTimer : public DisplayTest,
                           public testing::WithParamInterface<std::tuple<BannerCase, bool>> {};

TEST_P (DisplayBannerTimer, ShowsFor150TicksOnlyWhenItsConditionStarts)
{
    // warning true runs the case against the limiter warning banner, false against the safety
    // banner.
    const auto& [c, warning] = GetParam();

    for (const auto& [holds, ticks] : c.condition)
    {
        DisplaySnapshot s;
        (warning ? s.limiterWarning : s.safetyOn) = warning ? holds : ! holds;
        feed (s, ticks);
    }

    EXPECT_EQ (warning ? display->warningBannerTicks : display->safetyBannerTicks, c.expectedTicks);
    EXPECT_EQ (warning ? display->safetyBannerTicks : display->warningBannerTicks, 0) << "the other banner stays hidden";
}

// Combine runs every sequence against both banners. The counter is set to 150 on the tick the
// condition starts and drops by one on each later tick it holds: 136 holding ticks leave 150 - 135
// = 15, and 150 ticks leave 1.
INSTANTIATE_TEST_SUITE_P (Sequences, DisplayBannerTimer, testing::Combine (testing::Values (
    BannerCase { "condition absent from the start", { { false, 5 } }, 0 },
    BannerCase { "condition already holds at the first update", { { true, 1 } }, 150 },
    BannerCase { "condition starts after a tick without it", { { false, 3 }, { true, 1 } }, 150 },
    BannerCase { "counts down once per tick", { { false, 1 }, { true, 136 } }, 15 },
    BannerCase { "last tick shown", { { false, 1 }, { true, 150 } }, 1 },
    BannerCase { "hidden after 150 ticks", { { false, 1 }, { true, 151 } }, 0 },
    BannerCase { "stays hidden while the condition persists", { { true, 400 } }, 0 },
    BannerCase { "vanishes at once when the condition ends", { { true, 10 }, { false, 1 } }, 0 },
    BannerCase { "a new start shows it again", { { true, 300 }, { false, 1 }, { true, 2 } }, 149 }),
    testing::Bool()));

TEST_F (DisplayTest, BannerIsOpaqueUntilItsLast15TicksThenFades)
{
    DisplaySnapshot off;
    off.safetyOn = false;
    const juce::Point<int> face { 52, 30 };  // left part of the top banner, over the curve square's well

    // Update counts paired with the ticks left: 1 update leaves 150, 136 leave 15, 140 leave 11,
    // and 146 leave 5.
    for (const auto& [updates, bannerTicks] : { std::pair { 1, 150 }, std::pair { 136, 15 }, std::pair { 140, 11 }, std::pair { 146, 5 } })
    {
        restart();
        feed (off, updates);
        ASSERT_EQ (display->safetyBannerTicks, bannerTicks);

        // Full opacity while more than 15 ticks are left, then a linear fade: 5 ticks left gives n
        // = 1/3.
        const float n = std::min (1.0f, (float) bannerTicks / 15.0f);
        // The pulse factor 0.85 + 0.15 * pulse stays between 0.7 and 1. It is taken at the update
        // count, because the display's pulse advances once per update.
        const auto expected = over (Palette::well, Palette::red.withAlpha (n * (0.85f + 0.15f * pulse (updates))));
        EXPECT_TRUE (pixelIs (render(), face.x, face.y, expected)) << bannerTicks << " ticks left";
    }
}

//==============================================================================
struct BannerPlacementCase
{
    const char* what;
    std::vector<std::pair<bool, bool>> ticks;  // (safety on, limiter warning) per update
    bool topShown;                             // box centred at y 44
    bool bottomShown;                          // box centred at y 96
};

void PrintTo (const BannerPlacementCase& c, std::ostream* os) { *os << c.what; }

class DisplayBannerPlacement : public DisplayTest,
                               public testing::WithParamInterface<BannerPlacementCase> {};

TEST_P (DisplayBannerPlacement, StacksSafetyAboveWarning)
{
    for (const auto& [safetyOn, warning] : GetParam().ticks)
    {
        DisplaySnapshot s;
        s.safetyOn = safetyOn;
        s.limiterWarning = warning;
        feed (s);
    }

    const auto image = render();

    // Banners are 560 x 44 centred on x 328: x 48 to 608, y 22 to 66 and 74 to 118.
    EXPECT_EQ (isRed (image.getPixelAt (49, 23)), GetParam().topShown) << "top banner, top left";
    EXPECT_EQ (isRed (image.getPixelAt (606, 65)), GetParam().topShown) << "top banner, bottom right";
    EXPECT_EQ (isRed (image.getPixelAt (52, 75)), GetParam().bottomShown) << "bottom banner, top";
    EXPECT_EQ (isRed (image.getPixelAt (52, 117)), GetParam().bottomShown) << "bottom banner, bottom";

    // Points just outside the banners: x 46 and 610 beyond the sides, y 18 above, y 70 in the gap
    // between the two banners, and y 125 below. Shadows there must match the well.
    for (const auto& [x, y] : { std::pair { 46, 44 }, std::pair { 610, 60 }, std::pair { 52, 18 }, std::pair { 52, 70 }, std::pair { 52, 125 } })
        EXPECT_TRUE (pixelIs (image, x, y, Palette::well)) << "around the banners and their shadows at (" << x << ", " << y << ")";
}

// When the safety banner is absent, the warning banner takes the top slot.
INSTANTIATE_TEST_SUITE_P (Cases, DisplayBannerPlacement, testing::Values (
    BannerPlacementCase { "none", { { true, false } }, false, false },
    BannerPlacementCase { "safety banner alone", { { false, false } }, true, false },
    BannerPlacementCase { "warning banner alone", { { true, true } }, true, false },
    BannerPlacementCase { "both", { { false, true } }, true, true },
    BannerPlacementCase { "warning moves up when SAFETY goes back on", { { false, true }, { true, true } }, true, false }));

//==============================================================================
TEST_F (DisplayTest, SafetyPillHoldsFor75TicksAfterTheLimiterActs)
{
    struct Case
    {
        float safetyGainReduction;
        int expectedTicks;
    };

    // -0.05 dB does not start the pill; -0.06 dB and anything deeper set the counter to 75.
    for (const auto& c : { Case { -0.06f, 75 }, Case { -0.05f, 0 }, Case { 0.0f, 0 }, Case { -6.0f, 75 } })
    {
        restart();
        DisplaySnapshot s;
        s.safetyGainReduction = c.safetyGainReduction;
        feed (s);
        EXPECT_EQ (display->safetyActiveTicks, c.expectedTicks) << c.safetyGainReduction << " dB";
    }

    restart();
    DisplaySnapshot acting, quiet;
    acting.safetyGainReduction = -2.0f;

    feed (acting);
    // 1 acting tick then 74 quiet ones: 75 - 74 = 1.
    feed (quiet, 74);
    EXPECT_EQ (display->safetyActiveTicks, 1) << "one tick of action shows the pill for 75 ticks";
    feed (acting);
    EXPECT_EQ (display->safetyActiveTicks, 75) << "every acting tick re-arms it";
    feed (quiet, 75);
    EXPECT_EQ (display->safetyActiveTicks, 0);
    feed (quiet);
    EXPECT_EQ (display->safetyActiveTicks, 0) << "never below 0";
}

TEST_F (DisplayTest, PillValueRecoversBy5PercentPerTick)
{
    ScopedHelpLanguage english (true);
    DisplaySnapshot acting, quiet;
    acting.safetyGainReduction = -2.0f;

    // The hold jumps to -2 at once, then each quiet tick multiplies it by 0.95: -2 * 0.95^6 is
    // about -1.47, shown as -1.5.
    feed (acting);
    EXPECT_FLOAT_EQ (display->safetyGainReductionHold, -2.0f);
    feed (quiet, 6);
    EXPECT_NEAR (display->safetyGainReductionHold, -2.0f * std::pow (0.95f, 6.0f), 1e-5f);
    EXPECT_EQ (display->pillText(), "SAFETY LIMITER ACTIVE   -1.5 dB");

    acting.safetyGainReduction = -1.0f;
    feed (acting);
    // -2 * 0.95^7 is about -1.40, still deeper than -1.0, so the hold only decays one more step
    // and the Spanish text below shows -1.4.
    EXPECT_NEAR (display->safetyGainReductionHold, -2.0f * std::pow (0.95f, 7.0f), 1e-5f) << "a shallower value does not take over";

    ScopedHelpLanguage spanish (false);
    EXPECT_EQ (display->pillText(), "LIMITADOR DE SEGURIDAD ACTUANDO   -1.4 dB");
}

TEST_F (DisplayTest, PillIsDrawnCentredNearTheBottomAndFades)
{
    DisplaySnapshot acting, quiet;
    acting.safetyGainReduction = -2.0f;
    feed (acting);

    // 330 x 26 centred on (328, 228): x 163 to 493, y 215 to 241.
    auto image = render();
    // After one update the pill face uses alpha 0.82 + 0.18 * pulse (1); the probes allow a
    // tolerance of 3.
    const auto face = over (Palette::well, Palette::red.withAlpha (0.82f + 0.18f * pulse (1)));

    for (const auto& [x, y] : { std::pair { 163, 228 }, std::pair { 492, 228 }, std::pair { 170, 215 }, std::pair { 170, 240 } })
        EXPECT_TRUE (pixelIs (image, x, y, face, 3)) << "inside the pill at (" << x << ", " << y << ")";

    // The shadow, 3 px around the pill, is the well colour: invisible over the wells.
    for (const auto& [x, y] : { std::pair { 162, 228 }, std::pair { 493, 228 }, std::pair { 170, 214 }, std::pair { 170, 241 } })
        EXPECT_TRUE (pixelIs (image, x, y, Palette::well)) << "outside the pill at (" << x << ", " << y << ")";

    feed (quiet, 70);  // 5 ticks left
    ASSERT_EQ (display->safetyActiveTicks, 5);
    image = render();
    // 5 of the 15 fading ticks are left, so n = 1/3; the pulse is taken at update 71, that is 1 +
    // 70.
    const float n = 5.0f / 15.0f;
    EXPECT_TRUE (pixelIs (image, 166, 228, over (Palette::well, Palette::red.withAlpha (n * (0.82f + 0.18f * pulse (71)))), 3));

    feed (quiet, 5);
    // After 76 updates the 75-tick hold has run out.
    EXPECT_TRUE (pixelIs (render(), 166, 228, Palette::well)) << "gone after 75 ticks";
}

//==============================================================================
struct LevelDotCase
{
    const char* what;
    std::vector<float> inputs;  // dB, one per tick
    float expectedDb;
};

void PrintTo (const LevelDotCase& c, std::ostream* os) { *os << c.what; }

class DisplayLevelDot : public DisplayTest,
                        public testing::WithParamInterface<LevelDotCase> {};

TEST_P (DisplayLevelDot, RisesAtOnceAndFallsAtMost1Point5DbPerTick)
{
    for (const auto input : GetParam().inputs)
    {
        DisplaySnapshot s;
        s.inputLevelDb = input;
        feed (s);
    }

    EXPECT_FLOAT_EQ (display->levelDotDb, GetParam().expectedDb);
}

// One tick at the given level, then silentTicks ticks at the -100 dB floor.
std::vector<float> levelThenSilence (float level, int silentTicks)
{
    std::vector<float> inputs (1, level);
    inputs.resize ((size_t) silentTicks + 1, -100.0f);
    return inputs;
}

// Traces: -20 dB falling for 10 silent ticks gives -20 - 15 = -35. -10 dB needs 60 ticks to reach
// -100 and then stays there. -21 dB lies above -21.5, where a 1.5 dB fall from -20 would be, so it
// takes over.
INSTANTIATE_TEST_SUITE_P (Cases, DisplayLevelDot, testing::Values (
    LevelDotCase { "starts at -100 dB", { -100.0f }, -100.0f },
    LevelDotCase { "follows a rising level at once", { -30.0f, -5.0f }, -5.0f },
    LevelDotCase { "falls 1.5 dB per silent tick", levelThenSilence (-20.0f, 10), -35.0f },
    LevelDotCase { "a level above the fall takes over", { -20.0f, -21.0f }, -21.0f },
    LevelDotCase { "reaches the floor", levelThenSilence (-10.0f, 60), -100.0f },
    LevelDotCase { "stays at the floor", levelThenSilence (-10.0f, 70), -100.0f }));

TEST_F (DisplayTest, LevelDotSitsOnTheCurveAndIsHiddenAtMinus60)
{
    const auto renderAt = [this] (float inputDb)
    {
        restart();
        DisplaySnapshot s;
        s.inputLevelDb = inputDb;
        feed (s);
        return render();
    };

    // Default settings: the curve is the unity line; -20 dB lies at (168, 90).
    auto image = renderAt (-20.0f);
    EXPECT_TRUE (pixelIs (image, 168, 90, Palette::text)) << "inner dot";
    EXPECT_TRUE (pixelIs (image, 174, 90, over (Palette::well, Palette::orange.withAlpha ((juce::uint8) 64)))) << "halo";
    EXPECT_TRUE (pixelIs (image, 180, 90, Palette::well)) << "beyond the halo";

    // Above 0 dB it is drawn at 0 dB, the square's top right corner, clipped to the square.
    image = renderAt (6.0f);
    EXPECT_TRUE (pixelIs (image, 244, 13, Palette::text));
    EXPECT_TRUE (pixelIs (image, 246, 13, Palette::background)) << "nothing outside the square";

    // -59 dB lies at (15.9, 242.1).
    EXPECT_TRUE (pixelIs (renderAt (-59.0f), 15, 242, Palette::text));
    // With a tolerance of 40, even a faint dot near the text colour would fail this check.
    EXPECT_FALSE (pixelIs (renderAt (-60.0f), 15, 242, Palette::text, 40)) << "not drawn at -60 dB";
}

TEST_F (DisplayTest, DotFollowsTheEditedModulesTransferCurve)
{
    DisplaySnapshot s;
    s.settings.inputGainDb = 6.0;
    s.settings.thresholdDb = -20.0;
    s.settings.ratio = 4.0;
    s.settings.kneeDb = 0.0;
    s.settings.outputGainDb = -3.0;
    s.inputLevelDb = -10.0f;
    feed (s);

    EXPECT_NEAR (display->transferDb (-10.0), -19.0, 1e-9) << "-4 dB after the input gain, 16 dB over at 4:1, then -3 dB";
    // -30 + 6 - 3 = -27 dB.
    EXPECT_NEAR (display->transferDb (-30.0), -27.0, 1e-9) << "below the threshold only the gains apply";

    const auto square = display->getLayout().square;
    const auto x = (int) Display::levelToX (-10.0, square);  // 207
    const auto y = (int) Display::levelToY (-19.0, square);  // 86.1
    EXPECT_TRUE (pixelIs (render(), x, y, Palette::text));
}

TEST_F (DisplayTest, CurveIsDrawnFromTheSettingsInTheEditedModulesColour)
{
    for (const int edited : { 0, 1 })
    {
        restart();

        // A limiter-like record: almost flat at -30 dB output above -30 dB input, y 129.
        DisplaySnapshot s;
        s.editedModule = edited;
        s.settings.thresholdDb = -30.0;
        s.settings.ratio = 1000.0;
        feed (s);
        const auto image = render();
        const auto colour = edited == 0 ? Palette::orange : Palette::blue;

        EXPECT_TRUE (pixelIs (image, 220, 128, colour)) << "module " << edited;
        EXPECT_TRUE (pixelIs (image, 220, 126, Palette::well)) << "the stroke is 2 px";
        EXPECT_TRUE (pixelIs (image, 220, 131, Palette::well)) << "the stroke is 2 px";
        // The unity line is drawn in dim at alpha 102 and checked at the same x with a tolerance
        // of 8.
        EXPECT_TRUE (pixelIs (image, 220, 37, over (Palette::well, Palette::dim.withAlpha ((juce::uint8) 102)), 8))
            << "the unity line stays above the curve";
    }
}

//==============================================================================
struct ReadoutCase
{
    const char* what;
    int editedModule;
    std::vector<std::pair<float, float>> gainReductions;  // (A, B) per tick
    float expectedHold;
};

void PrintTo (const ReadoutCase& c, std::ostream* os) { *os << c.what; }

class DisplayReadout : public DisplayTest,
                       public testing::WithParamInterface<ReadoutCase> {};

TEST_P (DisplayReadout, TakesDeeperValuesAtOnceAndRecovers10PercentPerTick)
{
    for (const auto& [a, b] : GetParam().gainReductions)
        feed (withGainReduction (a, b, GetParam().editedModule, true));

    EXPECT_NEAR (display->gainReductionHold, GetParam().expectedHold, 1e-5f);
}

// Traces: -6 recovers to -6 * 0.9 = -5.4. A later -3 is shallower than the next recovery step,
// -5.4 * 0.9 = -4.86, so -4.86 stays.
INSTANTIATE_TEST_SUITE_P (Cases, DisplayReadout, testing::Values (
    ReadoutCase { "starts at 0", 0, { { 0.0f, 0.0f } }, 0.0f },
    ReadoutCase { "a reduction shows at once", 0, { { -6.0f, 0.0f } }, -6.0f },
    ReadoutCase { "recovers by 10 % per tick", 0, { { -6.0f, 0.0f }, { 0.0f, 0.0f } }, -5.4f },
    ReadoutCase { "a shallower value does not take over", 0, { { -6.0f, 0.0f }, { 0.0f, 0.0f }, { -3.0f, 0.0f } }, -4.86f },
    ReadoutCase { "a deeper value takes over", 0, { { -3.0f, 0.0f }, { -6.0f, 0.0f } }, -6.0f },
    ReadoutCase { "edited B follows B only", 1, { { -10.0f, -6.0f } }, -6.0f }));

// Holds recover towards 0 from below and stay a hair under it for a while.
TEST_F (DisplayTest, HoldsThatRoundToZeroReadZeroWithoutASign)
{
    ScopedHelpLanguage english (true);
    // -0.04 rounds to 0.0 and is shown without a minus sign; -0.05 rounds away from zero to -0.1.
    const struct { float hold; const char* number; } cases[] = {
        { -1.0e-30f, "0.0" }, { -0.04f, "0.0" }, { 0.0f, "0.0" }, { -0.05f, "-0.1" }, { -4.2f, "-4.2" },
    };

    for (const auto& c : cases)
    {
        display->gainReductionHold = c.hold;
        display->safetyGainReductionHold = c.hold;
        EXPECT_EQ (display->readoutText(), juce::String (c.number) + " dB") << c.hold;
        EXPECT_EQ (display->pillText(), "SAFETY LIMITER ACTIVE   " + juce::String (c.number) + " dB") << c.hold;
    }
}

TEST_F (DisplayTest, ReadoutAndHeadingNameTheEditedModule)
{
    feed (withGainReduction (-10.0f, -6.0f, 1, false));
    feed (withGainReduction (0.0f, 0.0f, 1, false));

    // Edited B at -6, then one quiet tick: -6 * 0.9 = -5.4.
    EXPECT_EQ (display->readoutText(), "-5.4 dB") << "inactive B still drives the readout when edited";

    for (const bool english : { true, false })
    {
        ScopedHelpLanguage language (english);
        EXPECT_EQ (display->headingText(), "GAIN REDUCTION  B") << "the same in both languages";
    }
}

//==============================================================================
TEST_F (DisplayTest, HistoryRingKeeps260TicksAndZeroesInactiveModules)
{
    // Tick i writes -i for A; B is active only from tick 201 on.
    for (int i = 1; i <= 261; ++i)
        feed (withGainReduction ((float) -i, -0.5f, 0, i > 200));

    // 261 writes into 260 slots wrap once: tick 1 went to slot 0, tick 260 to slot 259, and tick
    // 261 back to slot 0, leaving the write index at 1.
    EXPECT_EQ (display->historyIndex, 1);
    EXPECT_FLOAT_EQ (display->history[0][0], -261.0f) << "the 261st tick overwrote the oldest slot";
    EXPECT_FLOAT_EQ (display->history[0][1], -2.0f) << "the next slot is the oldest entry";
    EXPECT_FLOAT_EQ (display->history[0][259], -260.0f);
    EXPECT_FLOAT_EQ (display->history[1][199], 0.0f) << "B written as 0 while inactive";
    EXPECT_FLOAT_EQ (display->history[1][200], -0.5f) << "B recorded once active (tick 201)";
}

//==============================================================================
TEST_F (DisplayTest, LayoutOfThe656By258Panel)
{
    const auto layout = display->getLayout();

    // A 12 px margin, a 234 px square, a 14 px gap, then the 384 px history column, split into a
    // 30 px heading, a 4 px gap and a 200 px graph.
    EXPECT_EQ (layout.square, juce::Rectangle<float> (12.0f, 12.0f, 234.0f, 234.0f));
    EXPECT_EQ (layout.history, juce::Rectangle<float> (260.0f, 12.0f, 384.0f, 234.0f));
    EXPECT_EQ (layout.heading, juce::Rectangle<float> (260.0f, 12.0f, 384.0f, 30.0f));
    EXPECT_EQ (layout.graph, juce::Rectangle<float> (260.0f, 46.0f, 384.0f, 200.0f));

    const auto& s = layout.square;
    // Levels map linearly from -60 dB at the square's left and bottom edges to 0 dB at its right
    // and top edges, 234 px for 60 dB, or 3.9 px per dB.
    EXPECT_FLOAT_EQ (Display::levelToX (-60.0, s), 12.0f);
    EXPECT_FLOAT_EQ (Display::levelToX (0.0, s), 246.0f);
    EXPECT_FLOAT_EQ (Display::levelToY (-60.0, s), 246.0f);
    EXPECT_FLOAT_EQ (Display::levelToY (0.0, s), 12.0f);

    const auto& g = layout.graph;
    // The graph spans 0 to -24 dB over 200 px, so -6 dB lands 50 px below the top; values outside
    // that range are clamped.
    EXPECT_FLOAT_EQ (Display::gainReductionToY (0.0f, g), 46.0f);
    EXPECT_FLOAT_EQ (Display::gainReductionToY (-6.0f, g), 96.0f);
    EXPECT_FLOAT_EQ (Display::gainReductionToY (-24.0f, g), 246.0f);
    EXPECT_FLOAT_EQ (Display::gainReductionToY (-40.0f, g), 246.0f) << "deeper stays at the bottom";
    EXPECT_FLOAT_EQ (Display::gainReductionToY (3.0f, g), 46.0f) << "a gain stays at the top";
}

TEST_F (DisplayTest, PaintsTheWellsAndGridsWhereTheLayoutPutsThem)
{
    const auto image = render();

    EXPECT_TRUE (pixelIs (image, 12, 12, Palette::well)) << "curve square, top left";
    EXPECT_TRUE (pixelIs (image, 245, 245, Palette::well)) << "curve square, bottom right";
    EXPECT_TRUE (pixelIs (image, 11, 100, Palette::background)) << "left of the square";
    EXPECT_TRUE (pixelIs (image, 246, 100, Palette::background)) << "gap, first column";
    EXPECT_TRUE (pixelIs (image, 259, 100, Palette::background)) << "gap, last column";
    EXPECT_TRUE (pixelIs (image, 260, 100, Palette::well)) << "graph, left edge";
    EXPECT_TRUE (pixelIs (image, 643, 245, Palette::well)) << "graph, bottom right";
    EXPECT_TRUE (pixelIs (image, 644, 100, Palette::background)) << "right of the graph";
    EXPECT_TRUE (pixelIs (image, 300, 44, Palette::background)) << "between heading and graph";
    EXPECT_TRUE (pixelIs (image, 300, 246, Palette::background)) << "below the graph";

    // Curve grid at -24 dB: x = 152.4, so two columns share the line.
    EXPECT_TRUE (pixelIs (image, 152, 30, Palette::well.interpolatedWith (Palette::outline, 0.6f), 4));
    EXPECT_TRUE (pixelIs (image, 153, 30, Palette::well.interpolatedWith (Palette::outline, 0.4f), 4));

    // Graph grid lines every 6 dB: -6, -12 and -18 dB at y 96, 146 and 196.
    for (const int y : { 96, 146, 196 })
        EXPECT_TRUE (pixelIs (image, 600, y, Palette::outline)) << "graph grid at y " << y;
}

//==============================================================================
// Gain reductions of -10.14 and -14.94 dB put the traces at y 130.5 and 170.5,
// so each 1.3 px stroke covers one pixel row completely, away from the grid
// rows 96, 146 and 196.
constexpr float traceA = -10.14f;
constexpr float traceB = -14.94f;

struct TraceCase
{
    const char* what;
    int editedModule;
    bool activeB;
    juce::Colour at110, at130, at170, at220;
};

void PrintTo (const TraceCase& c, std::ostream* os) { *os << c.what; }

juce::Colour fillAt (juce::Colour below, juce::Colour module, float y)
{
    // Vertical gradient from alpha 26 at y 46 to 115 at y 246, sampled at the pixel centre.
    const auto alpha = 26.0f + 89.0f * (y + 0.5f - 46.0f) / 200.0f;
    return over (below, module.withAlpha ((juce::uint8) juce::roundToInt (alpha)));
}

// A faint stroke is the module colour at alpha 153 over the well.
juce::Colour faint (juce::Colour module) { return over (Palette::well, module.withAlpha ((juce::uint8) 153)); }

class DisplayTraces : public DisplayTest,
                      public testing::WithParamInterface<TraceCase> {};

TEST_P (DisplayTraces, FillOnlyTheEditedModuleAndDrawOnlyActiveOnes)
{
    const auto& c = GetParam();
    // historyLength ticks fill the whole ring, so each trace runs across the full width of the
    // graph.
    feed (withGainReduction (traceA, traceB, c.editedModule, c.activeB), Display::historyLength);
    const auto image = render();

    EXPECT_TRUE (pixelIs (image, 400, 110, c.at110, 3)) << "between 0 dB and the A trace";
    EXPECT_TRUE (pixelIs (image, 400, 130, c.at130, 3)) << "A trace";
    EXPECT_TRUE (pixelIs (image, 400, 170, c.at170, 3)) << "B trace";
    EXPECT_TRUE (pixelIs (image, 400, 220, c.at220, 3)) << "below both traces";
}

// The probes sit at y 110 above both traces, 130 on A's trace, 170 on B's trace and 220 below
// both; the fill runs only between 0 dB and the edited module's trace.
INSTANTIATE_TEST_SUITE_P (Cases, DisplayTraces, testing::Values (
    TraceCase { "A edited, B inactive", 0, false,
                fillAt (Palette::well, Palette::orange, 110.0f), Palette::orange, Palette::well, Palette::well },
    TraceCase { "B edited but inactive: A stroked faintly, nothing filled", 1, false,
                Palette::well, faint (Palette::orange), Palette::well, Palette::well },
    TraceCase { "B edited and active: B filled over A's faint stroke", 1, true,
                fillAt (Palette::well, Palette::blue, 110.0f), fillAt (faint (Palette::orange), Palette::blue, 130.0f),
                Palette::blue, Palette::well },
    TraceCase { "A edited, B active: B stroked faintly", 0, true,
                fillAt (Palette::well, Palette::orange, 110.0f), Palette::orange, faint (Palette::blue), Palette::well }));

TEST_F (DisplayTest, ModuleLeavingTheSignalPathIsNotDrawnAnyMore)
{
    // B at -14.94 dB draws its trace at y 170.5.
    feed (withGainReduction (0.0f, traceB, 0, true), Display::historyLength);
    EXPECT_TRUE (pixelIs (render(), 400, 170, faint (Palette::blue))) << "B stroked while active";

    // Routing back to SINGLE: most of B's ring still holds the old reduction.
    feed (withGainReduction (0.0f, traceB, 0, false), 10);
    // Whether B is drawn depends on moduleActiveB, not on what its history ring still holds.
    EXPECT_TRUE (pixelIs (render(), 400, 170, Palette::well));
}

TEST_F (DisplayTest, HistoryRunsFromOldestOnTheLeftToNewestOnTheRight)
{
    // 130 ticks at traceA followed by 130 at 0 dB fill the 260-slot ring, so the older reduced
    // half lies on the left.
    feed (withGainReduction (traceA, 0.0f), 130);
    feed (withGainReduction (0.0f, 0.0f), 130);
    const auto image = render();

    EXPECT_TRUE (pixelIs (image, 300, 130, Palette::orange)) << "older half reduced";
    EXPECT_TRUE (pixelIs (image, 300, 150, Palette::well));
    EXPECT_TRUE (pixelIs (image, 600, 110, Palette::well)) << "newer half at 0 dB";
    EXPECT_TRUE (pixelIs (image, 600, 130, Palette::well));
}

//==============================================================================
TEST_F (DisplayTest, BannerTextsFollowTheHelpLanguage)
{
    // The text functions take the language as a flag, true for English, and return a record whose
    // title is checked here.
    EXPECT_STREQ (Display::safetyBannerText (true).title, "SAFETY LIMITER OFF");
    EXPECT_EQ (juce::String (juce::CharPointer_UTF8 (Display::warningBannerText (false).title)),
               juce::String (juce::CharPointer_UTF8 ("EL TECHO DEL LIMITER NO EST\xc3\x81 GARANTIZADO")));

    DisplaySnapshot s;
    s.safetyOn = false;
    feed (s);

    const auto renderIn = [this] (bool english)
    {
        // render runs inside this scope, so painting happens in the chosen language; the image is
        // returned after the scope ends.
        ScopedHelpLanguage language (english);
        return render();
    };

    const auto englishImage = renderIn (true);
    const auto spanishImage = renderIn (false);
    bool differs = false;

    // Compares only the top banner's rectangle and stops at the first differing pixel.
    for (int y = 22; y < 66 && ! differs; ++y)
        for (int x = 48; x < 608 && ! differs; ++x)
            differs = englishImage.getPixelAt (x, y) != spanishImage.getPixelAt (x, y);

    EXPECT_TRUE (differs) << "the banner is drawn in the current language";
}

//==============================================================================
TEST_F (DisplayTest, UpdateNeverAllocates)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "allocator not replaceable in this build";

    DisplaySnapshot s;
    s.moduleActiveB = true;
    long allocations = 0;

    {
        RealtimeGuard guard;

        // Inputs vary on every tick: levels from -90 to -1 dB, both reductions, safety action
        // every 50th tick, and safetyOn and limiterWarning flipping every 200 and 300 ticks, so
        // banners start and stop during the run.
        for (int i = 0; i < 1000; ++i)
        {
            s.inputLevelDb = (float) (i % 90) - 90.0f;
            s.gainReductionA = -(float) (i % 13);
            s.gainReductionB = -(float) (i % 7);
            s.safetyGainReduction = i % 50 == 0 ? -1.0f : 0.0f;
            s.safetyOn = (i / 200) % 2 == 0;
            s.limiterWarning = (i / 300) % 2 == 0;
            display->update (s);
        }

        // Read while the guard is still alive.
        allocations = guard.allocations();
    }

    EXPECT_EQ (allocations, 0);
}
} // namespace
