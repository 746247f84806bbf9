/*
 * Tests TimingView, a 216 x 96 plot with an attack curve and a release curve on two logarithmic
 * time axes, split at 42 percent of the plot width. The mouse tests feed synthetic events straight
 * to the view and record the values each ParameterHandle receives. They check that the press alone
 * picks the part and that later drags stay on that part. The pixel tests render the view and
 * compare wells, grid lines, handle dots, module colours and captions against expected colours or
 * a reference drawing. Two further tests drive the processor's real parameters to check snapping,
 * range clamping and that one gesture gets exactly one begin and one end.
 */
#include "editor/components/TimingView.h"
#include "editor/look/Palette.h"
#include "editor/look/UiFont.h"
#include "processor/TolvekAudioProcessor.h"
#include "FixtureProcessor.h"
#include "HandleViewTestSupport.h"
#include "MouseEvents.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

namespace
{
// Opaque backdrop passed to renderComponent by every pixel test, so blended colours do not depend
// on an empty image.
const juce::Colour black { 0xff000000u };
// Used for the exponential expectations: 1 - 1/e after one attack time and 1/e after one release
// time.
const double e = 2.718281828459045;

// 216 x 96: plot (8, 6, 200, 60), split S = 92; attack axis 8..92, release
// axis 96..208; caption strip y 66..90.
class TimingViewTest : public testing::Test
{
protected:
    // Every fixture derived from this one gets this size, which gives the layout in the comment
    // above, with the split at 8 + 0.42 x 200 = 92.
    TimingViewTest() { view.setSize (216, 96); }

    // Any parameter of the fixture state will do. The drag and pick tests only need something a
    // handle can point at.
    juce::RangedAudioParameter& anyParameter() { return *fixture.state.getParameter ("thr"); }

    FixtureProcessor fixture;
    TimingView view;
};

TEST_F (TimingViewTest, LayoutSplitsThePlotAtFortyTwoPercent)
{
    const auto layout = view.getLayout();
    EXPECT_EQ (layout.plot, juce::Rectangle<float> (8.0f, 6.0f, 200.0f, 60.0f));
    EXPECT_FLOAT_EQ (layout.split, 92.0f);
}

//==============================================================================
struct DragCase
{
    const char* what;
    float downX, dragX;
    bool attack;  // which handle receives the value
    double ms;
};

void PrintTo (const DragCase& c, std::ostream* os) { *os << c.what; }

class TimingViewDrag : public TimingViewTest,
                       public testing::WithParamInterface<DragCase> {};

TEST_P (TimingViewDrag, MapsMouseXToLogTimeOfThePressedPart)
{
    const auto& c = GetParam();
    std::vector<double> attackValues, releaseValues;
    // Both handles share one parameter but each gets its own vector, so the vector that fills up
    // shows which handle the view drove.
    view.attackHandle = recordingHandle (anyParameter(), attackValues);
    view.releaseHandle = recordingHandle (anyParameter(), releaseValues);

    const juce::Point<float> down (c.downX, 30.0f);
    view.mouseDown (mouseEventAt (view, down, down));
    // For a plain click no drag event is sent, so the recorded value must come from the press
    // alone.
    if (c.dragX != c.downX)
        view.mouseDrag (mouseEventAt (view, { c.dragX, 80.0f }, down));
    // The drag and the release happen at y 80, below the plot. The part is therefore fixed by
    // where the press landed, not by where the pointer ends.
    view.mouseUp (mouseEventAt (view, { c.dragX, 80.0f }, down));

    const auto& hit = c.attack ? attackValues : releaseValues;
    const auto& other = c.attack ? releaseValues : attackValues;
    ASSERT_FALSE (hit.empty());
    // The tolerance is relative: one millionth of the expected time.
    EXPECT_NEAR (hit.back(), c.ms, c.ms * 1.0e-6);
    EXPECT_TRUE (other.empty()) << "the other part's handle is left alone";
}

// Attack maps x 8..92 to 0.01..300 ms and release maps x 96..208 to 1..30000 ms, both as start x
// 30000^u with u the fraction across the axis. For example, x 152 gives u = 56/112 = 0.5, which is
// 173.2 ms. Positions past an axis clamp to its ends, so an attack drag to x 150 stops at 300 ms,
// and x 92 or 94 gives the release start of 1 ms.
INSTANTIATE_TEST_SUITE_P (Cases, TimingViewDrag, testing::Values (
    DragCase { "a click mid attack axis: 0.01 x 30000^0.5", 50.0f, 50.0f, true, 1.7320508075688772 },
    DragCase { "a click mid release axis: 30000^0.5", 152.0f, 152.0f, false, 173.20508075688772 },
    DragCase { "a click in the gap is the release axis start", 94.0f, 94.0f, false, 1.0 },
    DragCase { "a click at the split belongs to the release", 92.0f, 92.0f, false, 1.0 },
    DragCase { "far left clamps the attack to 0.01 ms", 50.0f, -500.0f, true, 0.01 },
    DragCase { "far right clamps the release to 30000 ms", 152.0f, 1000.0f, false, 30000.0 },
    DragCase { "an attack drag past the split stays on the attack, at 300 ms", 50.0f, 150.0f, true, 300.0 },
    DragCase { "a release drag into the attack part gives 1 ms", 152.0f, 20.0f, false, 1.0 }));

//==============================================================================
struct PickCase
{
    const char* what;
    // bound sets the handle's parameter. enabled false installs an isEnabled that always returns
    // false.
    bool attackBound, attackEnabled, releaseBound, releaseEnabled;
    float x;
    int expected;  // 0 attack, 1 release, -1 none
};

void PrintTo (const PickCase& c, std::ostream* os) { *os << c.what; }

class TimingViewPick : public TimingViewTest,
                       public testing::WithParamInterface<PickCase> {};

TEST_P (TimingViewPick, PicksThePartUnderTheMouseWithoutFallback)
{
    const auto& c = GetParam();
    auto bind = [this] (ParameterHandle& handle, bool bound, bool enabled)
    {
        if (bound)
            handle.parameter = &anyParameter();
        if (! enabled)
            handle.isEnabled = [] { return false; };
    };
    bind (view.attackHandle, c.attackBound, c.attackEnabled);
    bind (view.releaseHandle, c.releaseBound, c.releaseEnabled);

    // Encodes the expected index as the handle's address, or null when no part should react.
    const ParameterHandle* expected = c.expected == 0 ? &view.attackHandle
                                    : c.expected == 1 ? &view.releaseHandle
                                                      : nullptr;
    // findHandle must return the handle of the part under x, or null when that handle is unbound
    // or disabled. It must never fall back to the other part's handle.
    EXPECT_EQ (view.findHandle (c.x), expected);

    // The hover is at y 80, in the caption strip, so picking goes by x alone. The cursor must show
    // left-right resize exactly when a handle is picked.
    view.mouseMove (mouseEventAt (view, { c.x, 80.0f }, { c.x, 80.0f }));
    EXPECT_TRUE (view.getMouseCursor() == (expected != nullptr ? juce::MouseCursor::LeftRightResizeCursor
                                                               : juce::MouseCursor::NormalCursor));
}

// A part is chosen by x alone with 92 as the cut: 91.9 is attack, 92 is release, and -30, left of
// the plot, is still attack.
INSTANTIATE_TEST_SUITE_P (Cases, TimingViewPick, testing::Values (
    PickCase { "just left of the split", true, true, true, true, 91.9f, 0 },
    PickCase { "at the split", true, true, true, true, 92.0f, 1 },
    PickCase { "over the caption strip far left", true, true, true, true, -30.0f, 0 },
    PickCase { "attack unbound: no fallback to the release", false, true, true, true, 50.0f, -1 },
    PickCase { "release disabled: nothing in its part", true, true, true, false, 150.0f, -1 },
    PickCase { "release disabled: the attack part still works", true, true, true, false, 50.0f, 0 },
    PickCase { "unbound though enabled", true, true, false, true, 150.0f, -1 }));

//==============================================================================
TEST_F (TimingViewTest, FormatsTimes)
{
    // Times below 1 ms get two decimals, 1 to 10 ms get one decimal, 10 to 1000 ms are rounded to
    // whole ms (36.7 gives 37), and from 1000 ms on they are shown in seconds with one decimal.
    const struct { double ms; const char* text; } cases[] = {
        { 0.01, "0.01 ms" }, { 0.5, "0.50 ms" },
        { 1.0, "1.0 ms" }, { 5.0, "5.0 ms" },
        { 10.0, "10 ms" }, { 36.7, "37 ms" }, { 100.0, "100 ms" }, { 999.4, "999 ms" },
        { 1000.0, "1.0 s" }, { 1200.0, "1.2 s" }, { 30000.0, "30.0 s" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (TimingView::formatTime (c.ms), c.text) << c.ms << " ms";
}

TEST_F (TimingViewTest, CurvesFollowTheSetTimes)
{
    view.attackMs = 4.0;
    view.releaseMs = 100.0;

    // The compressor attack follows 1 - exp(-t / attackMs). In limiter mode attackMs acts as the
    // lookahead, with a smoothstep (3 - 2a) a^2 for a = t / attackMs held at 1 beyond it. For
    // example, a = 0.25 gives 2.5 x 0.0625 = 0.15625.
    const struct { const char* what; bool limiter; double t, value; } attack[] = {
        { "exponential: 1 - 1/e at the attack time", false, 4.0, 1.0 - 1.0 / e },
        { "exponential: still short of 1 at 5x", false, 20.0, 1.0 - std::exp (-5.0) },
        { "smoothstep: half way at half the lookahead", true, 2.0, 0.5 },
        { "smoothstep: (3 - 2a) a^2 at a quarter", true, 1.0, 0.15625 },
        { "smoothstep: exactly 1 at the lookahead", true, 4.0, 1.0 },
        { "smoothstep: stays at 1", true, 300.0, 1.0 },
    };

    for (const auto& c : attack)
    {
        view.limiterMode = c.limiter;
        EXPECT_NEAR (view.attackCurve (c.t), c.value, 1.0e-12) << c.what;
    }

    // Before release2Ms is set, releaseCurve is exp(-t / releaseMs), which is 1/e at t = 100. Once
    // release2Ms is set, the expected value becomes the mean of the two exponentials.
    EXPECT_NEAR (view.releaseCurve (100.0), 1.0 / e, 1.0e-12);
    view.release2Ms = 1200.0;
    EXPECT_NEAR (view.releaseCurve (100.0), 0.5 / e + 0.5 * std::exp (-100.0 / 1200.0), 1.0e-12) << "mean of both";
}

//==============================================================================
// Through the plug-in's own parameters: "dig_att" 0.05..100 ms in 0.01 ms steps.
TEST (TimingViewParameters, DragSetsTheSnappedTimeInOneGesture)
{
    // The real attack parameter snaps to 0.01 ms steps and covers 0.05..100 ms. A click at x 50
    // gives 1.732 ms, stored as 1.73. A drag past the axis start asks for 0.01 ms and is clamped
    // to 0.05.
    TolvekAudioProcessor processor;
    auto& attack = *processor.parameters.getParameter ("dig_att");
    auto& release = *processor.parameters.getParameter ("dig_rel");

    TimingView view;
    view.setSize (216, 96);
    view.attackHandle.parameter = &attack;
    view.releaseHandle.parameter = &release;

    ParameterRecorder attackEvents (attack);
    ParameterRecorder releaseEvents (release);

    const juce::Point<float> down (50.0f, 30.0f);
    view.mouseDown (mouseEventAt (view, down, down));
    // A press must open a gesture and send its value at once, giving exactly two events before any
    // drag.
    ASSERT_EQ (attackEvents.events.size(), 2u) << "begin, then the click's value";
    EXPECT_EQ (attackEvents.events[0], "begin");
    EXPECT_NEAR (attack.convertFrom0to1 (attack.getValue()), 1.73f, 1.0e-4f) << "1.732 ms snapped to 0.01";

    view.mouseDrag (mouseEventAt (view, { 30.0f, 60.0f }, down));
    view.mouseDrag (mouseEventAt (view, { -40.0f, 60.0f }, down));
    view.mouseUp (mouseEventAt (view, { -40.0f, 60.0f }, down));
    view.mouseUp (mouseEventAt (view, { -40.0f, 60.0f }, down));  // a stray second up ends nothing

    EXPECT_NEAR (attack.convertFrom0to1 (attack.getValue()), 0.05f, 1.0e-4f) << "0.01 ms clamped to the range";
    EXPECT_EQ (attackEvents.events.back(), "end");
    // One begin and one end across a press, two drags and two ups means the drags reuse the open
    // gesture.
    EXPECT_EQ (std::count (attackEvents.events.begin(), attackEvents.events.end(), juce::String ("begin")), 1);
    EXPECT_EQ (std::count (attackEvents.events.begin(), attackEvents.events.end(), juce::String ("end")), 1);
    // Only the pressed part's parameter may hear anything.
    EXPECT_TRUE (releaseEvents.events.empty());
}

TEST (TimingViewParameters, PressOnAnUnusablePartSendsNothing)
{
    TolvekAudioProcessor processor;
    auto& release = *processor.parameters.getParameter ("vca_rel");

    TimingView view;
    view.setSize (216, 96);
    view.releaseHandle.parameter = &release;
    view.releaseHandle.isEnabled = [] { return false; };  // as while VCA AUTO is on

    ParameterRecorder events (release);
    const juce::Point<float> down (150.0f, 30.0f);
    view.mouseDown (mouseEventAt (view, down, down));
    view.mouseDrag (mouseEventAt (view, { 190.0f, 30.0f }, down));
    view.mouseUp (mouseEventAt (view, { 190.0f, 30.0f }, down));

    // A disabled handle gets no begin, no value and no end, even though the drag stays within its
    // part.
    EXPECT_TRUE (events.events.empty());
}

//==============================================================================
// Sum of a line's coverage over pixels [from, to) of row y, and its centre,
// measured on the summed colour channels between `base` and `ink`.
struct LineTrace
{
    double coverage = 0.0, centre = 0.0;
};

// Each pixel's coverage is its position between base and ink on the summed RGB levels, so a pixel
// of pure ink counts 1. The centre is the coverage-weighted mean of pixel centres x + 0.5. For
// example, a line split evenly over pixels 40 and 41 gives coverage 1 and centre 41.0.
LineTrace traceRow (const juce::Image& image, int y, int from, int to, juce::Colour base, juce::Colour ink)
{
    LineTrace trace;
    double moment = 0.0;
    for (int x = from; x < to; ++x)
    {
        auto level = [] (juce::Colour colour)
        { return colour.getFloatRed() + colour.getFloatGreen() + colour.getFloatBlue(); };
        const double c = (level (image.getPixelAt (x, y)) - level (base)) / (level (ink) - level (base));
        trace.coverage += c;
        moment += c * (x + 0.5);
    }
    // A row with no ink reports centre 0 instead of dividing by zero.
    trace.centre = trace.coverage > 0.0 ? moment / trace.coverage : 0.0;
    return trace;
}

// A scene with both curves flat along the plot's bottom, so the middle rows
// hold only wells, grid and gap.
class TimingViewPixels : public TimingViewTest
{
protected:
    void flatCurves()
    {
        view.limiterMode = true;
        view.attackMs = 0.001;      // full reduction from the axis start
        view.releaseMs = 1.0e9;     // no recovery within 30 s
    }
};

TEST_F (TimingViewPixels, GridLinesSitAtTheDecadesOfBothLogAxes)
{
    flatCurves();
    // Row 40 is in the middle of the plot (y 6..66), where flatCurves leaves only wells, grid
    // lines and the gap.
    const auto image = renderComponent (view, black);
    const int row = 40;

    // Fractions of the axis widths: ln (10^k) / ln (30000) for k = 1..4.
    const struct { const char* what; float start, width; double fraction; } lines[] = {
        { "attack 0.1 ms", 8.0f, 84.0f, 0.2234 }, { "attack 1 ms", 8.0f, 84.0f, 0.4467 },
        { "attack 10 ms", 8.0f, 84.0f, 0.6701 }, { "attack 100 ms", 8.0f, 84.0f, 0.8934 },
        { "release 10 ms", 96.0f, 112.0f, 0.2234 }, { "release 100 ms", 96.0f, 112.0f, 0.4467 },
        { "release 1 s", 96.0f, 112.0f, 0.6701 }, { "release 10 s", 96.0f, 112.0f, 0.8934 },
    };

    for (const auto& l : lines)
    {
        // For example, attack 1 ms gives 8 + 84 x 0.4467 = 45.52, so pixels 42..48 are traced.
        const double x = l.start + l.width * l.fraction;
        const auto trace = traceRow (image, row, (int) x - 3, (int) x + 4, Palette::well, Palette::outline);
        // Anti-aliasing rounds each split pixel's alpha down a little.
        EXPECT_NEAR (trace.coverage, 1.0, 0.06) << l.what << ": one pixel wide, in outline";
        // An expected centre of x + 0.5 means the one-pixel line is drawn from x to x + 1.
        EXPECT_NEAR (trace.centre, x + 0.5, 0.06) << l.what;
    }

    // Every other pixel of the row is well or the gap between the wells.
    for (int x = 8; x < 208; ++x)
    {
        // Pixels within 1.5 px of a grid line are skipped, because anti-aliasing tints the
        // neighbours too.
        const bool nearLine = std::any_of (std::begin (lines), std::end (lines), [x] (const auto& l)
                                           { return std::abs (x - (l.start + l.width * l.fraction)) < 1.5; });
        if (nearLine)
            continue;

        // Columns 91..94 must be background and every other column plain well.
        const bool gap = x >= 91 && x <= 94;
        EXPECT_TRUE (pixelIs (image, x, row, gap ? Palette::background : Palette::well)) << "x " << x;
    }
}

TEST_F (TimingViewPixels, HandlesSitOnTheCurvesAtTheSetTimes)
{
    // Plot top 6, height 60, bottom 66. Attack x = 8 + 84 u, release x = 96 + 112 u.
    const struct { const char* what; bool limiter; double attackMs, releaseMs, release2Ms; int x, y; } dots[] = {
        { "attack 10 ms at 1 - 1/e: (64.29, 43.93)", false, 10.0, 100.0, 0.0, 64, 43 },
        { "lookahead 5 ms at the bottom: (58.64, 66)", true, 5.0, 100.0, 0.0, 58, 65 },
        { "attack 0.005 ms at the axis start: (8, 43.93)", false, 0.005, 100.0, 0.0, 8, 43 },
        { "release 100 ms at 1/e: (146.03, 28.07)", false, 10.0, 100.0, 0.0, 146, 28 },
        { "release 100 ms + 1.2 s at 0.5/e + 0.5 exp(-1/12): (146.03, 44.64)", false, 10.0, 100.0, 1200.0, 146, 44 },
    };

    // Each dot sits at its time on the log axis and at y = 6 + 60 x curve value at the set time.
    // For example, release 100 ms gives u = ln 100 / ln 30000 = 0.4467, x = 96 + 112 x 0.4467 =
    // 146.03 and y = 6 + 60 / e = 28.07. A time below the axis start keeps its curve height but is
    // drawn at x 8.
    for (const auto& d : dots)
    {
        view.limiterMode = d.limiter;
        view.attackMs = d.attackMs;
        view.releaseMs = d.releaseMs;
        view.release2Ms = d.release2Ms;

        const auto image = renderComponent (view, black);
        // The pixel holding the dot's centre must be exactly in the text colour.
        EXPECT_TRUE (pixelIs (image, d.x, d.y, Palette::text)) << d.what;
    }
}

class TimingViewColour : public TimingViewPixels,
                         public testing::WithParamInterface<ModuleColourCase> {};

TEST_P (TimingViewColour, CurvesAndHalosInTheModuleColour)
{
    const auto& c = GetParam();
    // The module index, together with whether the handles are bound, decides which curve and halo
    // colours the case expects.
    view.moduleIndex = c.moduleIndex;
    view.attackMs = 1.0e9;   // the attack curve stays flat along the plot's top
    view.releaseMs = 300.0;  // release handle at (157.97, 28.07)
    if (c.bound)
    {
        view.attackHandle.parameter = &anyParameter();
        view.releaseHandle.parameter = &anyParameter();
    }

    const auto image = renderComponent (view, black);

    // The 1.8 px stroke centred on y 6 covers nine tenths of row 6.
    EXPECT_TRUE (pixelIs (image, 50, 6, over (Palette::well, c.curve.withAlpha (0.9f)), 4)) << "attack curve";
    // The centre of pixel (153, 23) is 4.47 px left of and 4.57 px above the dot at (157.97,
    // 28.07), about 6.4 px away.
    EXPECT_TRUE (pixelIs (image, 153, 23, c.halo)) << "6.4 px up-left of the release handle";
}

INSTANTIATE_TEST_SUITE_P (Cases, TimingViewColour, testing::ValuesIn (moduleColourCases));

//==============================================================================
struct CaptionCase
{
    const char* what;
    bool limiter;
    double attackMs, releaseMs, release2Ms;
    const char* attackLabel;
    const char* attackText;
    const char* releaseText;
};

void PrintTo (const CaptionCase& c, std::ostream* os) { *os << c.what; }

class TimingViewCaption : public TimingViewPixels,
                          public testing::WithParamInterface<CaptionCase> {};

TEST_P (TimingViewCaption, LabelsAndTimesUnderEachPart)
{
    const auto& c = GetParam();
    view.limiterMode = c.limiter;
    view.attackMs = c.attackMs;
    view.releaseMs = c.releaseMs;
    view.release2Ms = c.release2Ms;

    const auto image = renderComponent (view, black);

    // The reference draws each part's label in an 11 px row from y 66 and its time in a 13 px row
    // from y 77, left-aligned within the part's width.
    const auto expected = renderImage (216, 96, Palette::background, [&c] (juce::Graphics& g)
    {
        g.setFont (uiFont (9.0f));
        g.setColour (Palette::dim);
        g.drawText (c.attackLabel, juce::Rectangle<float> (8.0f, 66.0f, 84.0f, 11.0f), juce::Justification::centredLeft, true);
        g.drawText ("RELEASE", juce::Rectangle<float> (96.0f, 66.0f, 112.0f, 11.0f), juce::Justification::centredLeft, true);
        g.setFont (plainUiFont (10.5f));
        g.setColour (Palette::text);
        g.drawText (c.attackText, juce::Rectangle<float> (8.0f, 77.0f, 84.0f, 13.0f), juce::Justification::centredLeft, true);
        g.drawText (c.releaseText, juce::Rectangle<float> (96.0f, 77.0f, 112.0f, 13.0f), juce::Justification::centredLeft, true);
    });

    // Row 66 holds the ends of the curves and the plot's bottom handles reach
    // into the strip: compare below them, and around the attack handle from row 70.
    const float attackHandleX = 8.0f + 84.0f * (float) (std::log (c.attackMs / 0.01) / std::log (30000.0));
    int mismatches = 0;
    for (int y = 67; y < 90; ++y)
        for (int x = 0; x < 216; ++x)
        {
            // In rows 67..69 the attack handle reaches into the strip, so columns within 4 px of
            // its x are skipped. For example, at 10 ms the handle is at x 64.29, so columns 60..67
            // are skipped.
            if (y < 70 && std::abs ((float) x + 0.5f - attackHandleX) < 4.0f)
                continue;

            // Allows one step of difference per channel to absorb rounding in text rendering.
            const auto probe = pixelIs (image, x, y, expected.getPixelAt (x, y), 1);
            // Every mismatch is counted, but only the first three are reported, to keep the output
            // readable.
            if (! probe && ++mismatches <= 3)
                ADD_FAILURE() << c.what << ": " << probe.message();
        }

    EXPECT_EQ (mismatches, 0) << c.what;
}

// With release2Ms set, both release times are shown, joined by " + ".
INSTANTIATE_TEST_SUITE_P (Cases, TimingViewCaption, testing::Values (
    CaptionCase { "compressor", false, 10.0, 100.0, 0.0, "ATTACK", "10 ms", "100 ms" },
    CaptionCase { "LIMITER shows the lookahead", true, 5.0, 50.0, 0.0, "LOOKAHEAD", "5.0 ms", "50 ms" },
    CaptionCase { "two releases", false, 0.3, 100.0, 1200.0, "ATTACK", "0.30 ms", "100 ms + 1.2 s" }));
} // namespace
