/*
 * Tests SlopeView, which plots the level curve of up to two compression stages with a caption per
 * stage. The logic tests use recording handles on a fixture parameter to check the dB-to-pixel
 * mapping, ratio formatting, how a drag turns x into a threshold and vertical distance into a
 * ratio, and which stage a press picks. The drag tests drive the plug-in's real threshold and
 * ratio parameters to check snapping and one gesture per parameter. The pixel tests render the
 * view and compare single pixels, or the caption strip against a reference drawn with the same
 * fonts.
 */
#include "editor/components/SlopeView.h"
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
const juce::Colour black { 0xff000000u };

// 216 x 130: plot 200 px wide from x 8 (x = 8 + 200 (dB + 54) / 54), 94 px high
// from y 6 (bottom 100); caption strip y 100..124.
class SlopeViewLogic : public testing::Test
{
protected:
    // A 216 x 130 view gives the plot described above.
    SlopeViewLogic() { view.setSize (216, 130); }

    juce::RangedAudioParameter& anyParameter() { return *fixture.state.getParameter ("thr"); }

    // Every event carries the press point as its mouse-down position, so the view can measure the
    // drag distance from it.
    void drag (float downX, juce::Point<float> to)
    {
        const juce::Point<float> down (downX, 50.0f);
        view.mouseDown (mouseEventAt (view, down, down));
        view.mouseDrag (mouseEventAt (view, to, down));
        view.mouseUp (mouseEventAt (view, to, down));
    }

    FixtureProcessor fixture;
    SlopeView view;
};

TEST_F (SlopeViewLogic, MapsMinus54To0DbOntoThePlotEdges)
{
    // For example, -27 dB gives x = 8 + 200 * 27 / 54 = 108 and y = 100 - 94 * 27 / 54 = 53; 13.5
    // dB gives x 258 and y = 100 - 94 * 1.25 = -17.5.
    const struct { double db; float x, y; } cases[] = {
        { -54.0, 8.0f, 100.0f },
        { -27.0, 108.0f, 53.0f },
        { 0.0, 208.0f, 6.0f },
        { 13.5, 258.0f, -17.5f },  // outside the range maps outside the plot
    };

    EXPECT_EQ (view.getPlotArea(), juce::Rectangle<float> (8.0f, 6.0f, 200.0f, 94.0f));

    for (const auto& c : cases)
    {
        EXPECT_NEAR (view.dbToX (c.db), c.x, 1.0e-4f) << c.db << " dB";
        EXPECT_NEAR (view.dbToY (c.db), c.y, 1.0e-4f) << c.db << " dB";
    }
}

TEST_F (SlopeViewLogic, FormatsRatiosWithOneDecimal)
{
    EXPECT_EQ (SlopeView::formatRatio (4.0), "4.0:1");
    EXPECT_EQ (SlopeView::formatRatio (1.0), "1.0:1");
    EXPECT_EQ (SlopeView::formatRatio (20.0), "20.0:1");
    // 1.46 rounds to one decimal, giving 1.5.
    EXPECT_EQ (SlopeView::formatRatio (1.46), "1.5:1");
}

// The threshold is the inverse of dbToX at the current mouse x: x -92 gives (-92 - 8) * 54 / 200 -
// 54 = -81 dB, passed on unclamped.
TEST_F (SlopeViewLogic, ThresholdFollowsTheAbsoluteMouseXUnclamped)
{
    const struct { float x; double db; } cases[] = {
        { 108.0f, -27.0 }, { 8.0f, -54.0 }, { 208.0f, 0.0 },
        { 258.0f, 13.5 }, { -92.0f, -81.0 },  // the handle's parameter clamps, not the view
    };

    // At -20 dB the press lands on stage 1's threshold, the only bound handle.
    view.settings.thresholdDb = -20.0;

    for (const auto& c : cases)
    {
        std::vector<double> values;
        // A fresh handle and value list for each case, so each case counts only its own drag.
        view.thresholdHandles[0] = recordingHandle (anyParameter(), values);

        // Down on the handle, then one drag event at the case's x.
        drag (view.dbToX (-20.0), { c.x, 70.0f });

        ASSERT_EQ (values.size(), 1u) << "x " << c.x << ": mouseDown sets nothing, the drag one value";
        EXPECT_NEAR (values[0], c.db, 1.0e-4) << "x " << c.x;
    }
}

// The new ratio is the ratio at the press times exp(dy / 40), where dy is the number of pixels
// below the press: 28 px up gives 4 * exp(-0.7), about 1.99.
TEST_F (SlopeViewLogic, RatioScalesExponentiallyWithVerticalDistanceFromTheDragStart)
{
    const struct { const char* what; int stage; float dy; double expected; } cases[] = {
        { "28 px up", 0, -28.0f, 4.0 * std::exp (-0.7) },  // about 0.497 x
        { "40 px down multiplies by e", 0, 40.0f, 4.0 * 2.718281828459045 },
        { "no vertical move keeps the start ratio", 0, 0.0f, 4.0 },
        { "stage 2 starts from ratio2", 1, -28.0f, 10.0 * std::exp (-0.7) },
    };

    view.settings.thresholdDb = -40.0;
    view.settings.ratio = 4.0;
    view.settings.threshold2Db = -10.0;
    view.settings.ratio2 = 10.0;

    for (const auto& c : cases)
    {
        std::vector<double> values;
        // Only the stage under test is bound, so the press picks that stage.
        view.ratioHandles[0] = ParameterHandle();
        view.ratioHandles[1] = ParameterHandle();
        view.ratioHandles[c.stage] = recordingHandle (anyParameter(), values);

        // Sideways moves do not matter to the ratio; only y does.
        const float x = view.dbToX (c.stage == 0 ? -40.0 : -10.0);
        // Moves 13 px sideways along with the vertical offset, to show that x plays no part in the
        // ratio.
        drag (x, { x + 13.0f, 50.0f + c.dy });

        ASSERT_EQ (values.size(), 1u) << c.what;
        EXPECT_NEAR (values[0], c.expected, 1.0e-9) << c.what;
    }
}

//==============================================================================
// Handles bound for picking: bits 1 and 2 the threshold and ratio of stage 1,
// 4 and 8 those of stage 2; 16 binds stage 1's threshold but disables it.
struct PickCase
{
    const char* what;
    double threshold, ratio, threshold2, ratio2;
    int bound;
    float x;
    int expected;
};

void PrintTo (const PickCase& c, std::ostream* os) { *os << c.what; }

class SlopeViewPick : public SlopeViewLogic,
                      public testing::WithParamInterface<PickCase> {};

// Stage 1 at -40 dB sits at x 59.85, stage 2 at -10 dB at x 170.96.
TEST_P (SlopeViewPick, PicksTheHorizontallyNearestActiveStage)
{
    const auto& c = GetParam();
    view.settings.thresholdDb = c.threshold;
    view.settings.ratio = c.ratio;
    view.settings.threshold2Db = c.threshold2;
    view.settings.ratio2 = c.ratio2;

    // Binding sets only the parameter pointer; the cases show this is enough for a handle to make
    // its stage active unless isEnabled says otherwise.
    auto bind = [this] (ParameterHandle& handle) { handle.parameter = &anyParameter(); };
    if (c.bound & 1) bind (view.thresholdHandles[0]);
    if (c.bound & 2) bind (view.ratioHandles[0]);
    if (c.bound & 4) bind (view.thresholdHandles[1]);
    if (c.bound & 8) bind (view.ratioHandles[1]);
    if (c.bound & 16)
    {
        bind (view.thresholdHandles[0]);
        view.thresholdHandles[0].isEnabled = [] { return false; };
    }

    // findHandle returns the picked stage index, or -1 when no stage is active. The midpoint
    // between stage 1 at x 59.85 and stage 2 at x 170.96 is about 115.4, so x 100 picks stage 1
    // and x 130 picks stage 2.
    EXPECT_EQ (view.findHandle (c.x), c.expected);

    // A move at y 120, in the caption strip, still picks by x alone; the cursor is a dragging hand
    // exactly when a stage is picked.
    view.mouseMove (mouseEventAt (view, { c.x, 120.0f }, { c.x, 120.0f }));
    EXPECT_TRUE (view.getMouseCursor() == (c.expected >= 0 ? juce::MouseCursor::DraggingHandCursor
                                                            : juce::MouseCursor::NormalCursor));
}

// Stage 2 counts only when ratio2 is above ratio; otherwise it is ignored even when its handles
// are bound.
INSTANTIATE_TEST_SUITE_P (Cases, SlopeViewPick, testing::Values (
    PickCase { "nearer stage 1", -40, 2, -10, 8, 1 | 4, 100.0f, 0 },
    PickCase { "nearer stage 2", -40, 2, -10, 8, 1 | 4, 130.0f, 1 },
    PickCase { "equal thresholds: the tie keeps stage 1", -20, 2, -20, 8, 1 | 4, 150.0f, 0 },
    PickCase { "far left of the plot", -40, 2, -10, 8, 1 | 4, -60.0f, 0 },
    PickCase { "far right of the plot", -40, 2, -10, 8, 1 | 4, 400.0f, 1 },
    PickCase { "stage 1 unbound: any x picks stage 2", -40, 2, -10, 8, 4, 0.0f, 1 },
    PickCase { "a ratio handle alone makes a stage active", -40, 2, -10, 8, 2 | 4, 60.0f, 0 },
    PickCase { "a disabled threshold handle alone does not", -40, 2, -10, 8, 16 | 4, 60.0f, 1 },
    PickCase { "ratio2 equal to ratio: one stage, stage 2 ignored though bound", -40, 4, -10, 4, 1 | 4 | 8, 171.0f, 0 },
    PickCase { "ratio2 equal to ratio and stage 1 unbound: nothing", -40, 4, -10, 4, 4 | 8, 171.0f, -1 },
    PickCase { "ratio2 below ratio and stage 1 unbound: nothing", -40, 4, -10, 2, 4 | 8, 171.0f, -1 },
    PickCase { "nothing bound", -40, 2, -10, 8, 0, 60.0f, -1 }));

//==============================================================================
// Drags through the plug-in's own parameters: "dig_th" -60..0 dB in 0.1 dB
// steps, "dig_ratio" 1..20 in 0.1 steps; defaults -18 dB and 3:1.
class SlopeViewDrag : public testing::Test
{
protected:
    // On a fresh processor this gives -18 dB and 3:1, as the first test asserts.
    SlopeViewDrag()
    {
        view.setSize (216, 130);
        view.settings = processor.makeCompressorSettings (0);
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }
    float plain (const char* id) { return parameter (id).convertFrom0to1 (parameter (id).getValue()); }

    // One gesture per parameter means exactly one begin, which comes first, and one end, which
    // comes last, with at least one event between them.
    static void expectOneGesture (const std::vector<juce::String>& events, const char* id)
    {
        ASSERT_GE (events.size(), 3u) << id;
        EXPECT_EQ (events.front(), "begin") << id;
        EXPECT_EQ (events.back(), "end") << id;
        EXPECT_EQ (std::count (events.begin(), events.end(), juce::String ("begin")), 1) << id;
        EXPECT_EQ (std::count (events.begin(), events.end(), juce::String ("end")), 1) << id;
    }

    TolvekAudioProcessor processor;
    SlopeView view;
};

TEST_F (SlopeViewDrag, SetsSnappedThresholdAndRatioInOneGesturePerParameter)
{
    ASSERT_DOUBLE_EQ (view.settings.thresholdDb, -18.0);
    ASSERT_DOUBLE_EQ (view.settings.ratio, 3.0);

    view.thresholdHandles[0].parameter = &parameter ("dig_th");
    view.ratioHandles[0].parameter = &parameter ("dig_ratio");

    ParameterRecorder thresholdEvents (parameter ("dig_th"));
    ParameterRecorder ratioEvents (parameter ("dig_ratio"));

    const juce::Point<float> down (view.dbToX (-18.0), 60.0f);
    view.mouseDown (mouseEventAt (view, down, down));
    // The press opens both gestures at once without writing a value.
    EXPECT_EQ (thresholdEvents.events, std::vector<juce::String> { "begin" }) << "mouseDown sets no value";
    EXPECT_EQ (ratioEvents.events, std::vector<juce::String> { "begin" });

    view.mouseDrag (mouseEventAt (view, { 150.0f, 80.0f }, down));
    // Only the last position counts: x 108 is -27 dB, and y 32 is 28 px above the press at 60, so
    // the ratio is 3 * exp(-0.7) = 1.49, snapped to 1.5.
    view.mouseDrag (mouseEventAt (view, { 108.0f, 32.0f }, down));  // 28 px up
    view.mouseUp (mouseEventAt (view, { 108.0f, 32.0f }, down));
    view.mouseUp (mouseEventAt (view, { 108.0f, 32.0f }, down));    // a stray second up ends nothing

    EXPECT_NEAR (plain ("dig_th"), -27.0f, 1.0e-4f);
    EXPECT_NEAR (plain ("dig_ratio"), 1.5f, 1.0e-4f) << "3 x exp(-0.7) = 1.49, snapped to 0.1";
    expectOneGesture (thresholdEvents.events, "dig_th");
    expectOneGesture (ratioEvents.events, "dig_ratio");
}

// A stage whose threshold is unbound or disabled is still picked through its ratio handle; the
// drag then writes the ratio alone.
TEST_F (SlopeViewDrag, StageWithoutUsableThresholdDragsOnlyItsRatio)
{
    const struct { const char* what; bool bindThreshold; } cases[] = {
        { "threshold unbound", false },
        { "threshold bound but disabled", true },
    };

    for (const auto& c : cases)
    {
        view.thresholdHandles[0] = ParameterHandle();
        if (c.bindThreshold)
        {
            view.thresholdHandles[0].parameter = &parameter ("dig_th");
            view.thresholdHandles[0].isEnabled = [] { return false; };
        }
        view.ratioHandles[0] = ParameterHandle();
        view.ratioHandles[0].parameter = &parameter ("dig_ratio");
        // Resets the ratio to 3 for each case, because the first case leaves it at 8.2.
        parameter ("dig_ratio").setValueNotifyingHost (parameter ("dig_ratio").convertTo0to1 (3.0f));

        ParameterRecorder thresholdEvents (parameter ("dig_th"));
        ParameterRecorder ratioEvents (parameter ("dig_ratio"));

        // Picked at the threshold's x even though only the ratio can move.
        const juce::Point<float> down (view.dbToX (-18.0) + 30.0f, 60.0f);
        view.mouseDown (mouseEventAt (view, down, down));
        // Only the 40 px downward move counts; the jump to x 20 would change the threshold if that
        // handle were usable.
        view.mouseDrag (mouseEventAt (view, { 20.0f, 100.0f }, down));  // 40 px down
        view.mouseUp (mouseEventAt (view, { 20.0f, 100.0f }, down));

        EXPECT_TRUE (thresholdEvents.events.empty()) << c.what;
        EXPECT_NEAR (plain ("dig_th"), -18.0f, 1.0e-4f) << c.what;
        EXPECT_NEAR (plain ("dig_ratio"), 8.2f, 1.0e-4f) << c.what << ": 3 e = 8.15, snapped to 0.1";
        expectOneGesture (ratioEvents.events, c.what);
    }
}

// Whether a drag happens is decided on mouseDown, so handles bound afterwards are not used before
// the next press.
TEST_F (SlopeViewDrag, WithoutADragUnderWayMouseEventsWriteNothing)
{
    ParameterRecorder thresholdEvents (parameter ("dig_th"));

    // No active stage: the press starts no drag.
    const juce::Point<float> down (view.dbToX (-18.0), 60.0f);
    view.mouseDown (mouseEventAt (view, down, down));

    // Bound only now: the drag and release that follow still belong to no drag.
    view.thresholdHandles[0].parameter = &parameter ("dig_th");
    view.mouseDrag (mouseEventAt (view, { 20.0f, 60.0f }, down));
    view.mouseUp (mouseEventAt (view, { 20.0f, 60.0f }, down));

    EXPECT_TRUE (thresholdEvents.events.empty());
    EXPECT_NEAR (plain ("dig_th"), -18.0f, 1.0e-4f);
}

//==============================================================================
// 232 x 144: plot (8, 6, 216, 108), so x = 8 + 4 (dB + 54) and y = 114 - 2 (dB + 54);
// grid lines fall on whole pixels (32, 80, 128, 176). Caption strip y 114..138.
class SlopeViewPixels : public testing::Test
{
protected:
    SlopeViewPixels()
    {
        view.setSize (232, 144);
        // A near-flat curve above -30.25 dB: output -30.25 dB at y 66.5, the
        // handle at (103, 66.5).
        view.settings.thresholdDb = -30.25;
        // A very high ratio with no knee keeps the curve almost level above the threshold, so
        // curve pixels sit on a known row.
        view.settings.ratio = 1000.0;
        view.settings.kneeDb = 0.0;
    }

    // Binds stage 1's threshold handle to a fixture parameter.
    void bindStageOne() { view.thresholdHandles[0].parameter = fixture.state.getParameter ("thr"); }

    FixtureProcessor fixture;
    SlopeView view;
};

TEST_F (SlopeViewPixels, DrawsBackgroundWellAndVerticalGridOnly)
{
    const auto image = renderComponent (view, black);

    // The grid positions follow from the mapping: -48 dB gives 8 + 4 * 6 = 32 and -12 dB gives 8 +
    // 4 * 42 = 176. A horizontal line at -24 dB would fall on y = 114 - 2 * 30 = 54.
    const struct { const char* what; int x, y; juce::Colour colour; } probes[] = {
        { "margin left of the plot", 3, 60, Palette::background },
        { "caption strip, right end", 226, 130, Palette::background },
        { "well, top left of the plot", 12, 10, Palette::well },
        { "grid at -48 dB", 32, 20, Palette::outline },
        { "grid at -36 dB", 80, 20, Palette::outline },
        { "grid at -24 dB", 128, 20, Palette::outline },
        { "grid at -12 dB", 176, 100, Palette::outline },
        { "beside a grid line", 33, 20, Palette::well },
        { "no horizontal grid at -24 dB", 60, 54, Palette::well },
    };

    for (const auto& p : probes)
        EXPECT_TRUE (pixelIs (image, p.x, p.y, p.colour)) << p.what;
}

TEST_F (SlopeViewPixels, UnityLineIsDimAtFortyPercent)
{
    const auto image = renderComponent (view, black);

    // Column 200 crosses only the unity line (around y 17.75) above the flat
    // curve. The line is 1 px thick at slope 1/2, so 1.118 px of the column are
    // covered at alpha 0.4: the summed coverage is 0.447.
    double coverage = 0.0;
    // Each pixel's green channel is scaled between the well and the dim colour, so a fully covered
    // pixel drawn at full alpha would count 1.
    for (int y = 8; y < 40; ++y)
        coverage += (image.getPixelAt (200, y).getFloatGreen() - Palette::well.getFloatGreen())
                    / (Palette::dim.getFloatGreen() - Palette::well.getFloatGreen());

    // 0.4 * sqrt(1.25) is about 0.447.
    EXPECT_NEAR (coverage, 0.4 * std::sqrt (1.25), 0.04);
}

class SlopeViewColour : public SlopeViewPixels,
                        public testing::WithParamInterface<ModuleColourCase> {};

TEST_P (SlopeViewColour, CurveAndHandleInTheModuleColour)
{
    const auto& c = GetParam();
    view.moduleIndex = c.moduleIndex;
    if (c.bound)
        bindStageOne();

    const auto image = renderComponent (view, black);

    // x 184 is -10 dB input, on the level part of the curve at row 66.
    EXPECT_TRUE (pixelIs (image, 184, 66, c.curve)) << "flat curve at -10 dB input";
    EXPECT_TRUE (pixelIs (image, 103, 66, Palette::text)) << "the handle's dot";
    // The 5.4 px is the distance from the handle at (103, 66.5) to this pixel's centre (98.5,
    // 63.5), which is sqrt(4.5 * 4.5 + 3 * 3).
    EXPECT_TRUE (pixelIs (image, 98, 63, c.halo)) << "5.4 px from the handle's centre";
}

INSTANTIATE_TEST_SUITE_P (Cases, SlopeViewColour, testing::ValuesIn (moduleColourCases));

TEST_F (SlopeViewPixels, HandlesAreClippedToThePlot)
{
    // The handle at -54 dB sits on the plot's bottom-left corner (8, 114).
    view.settings.thresholdDb = -54.0;
    bindStageOne();

    const auto image = renderComponent (view, black);

    // Column 3 lies left of the plot edge at x 8 but within the halo's reach, so background here
    // shows the halo is clipped.
    EXPECT_TRUE (pixelIs (image, 3, 112, Palette::background)) << "halo left of the plot";
    // Inside the plot the halo blends the accent at alpha 76 over the well.
    EXPECT_TRUE (pixelIs (image, 12, 110, over (Palette::well, Palette::orange.withAlpha ((juce::uint8) 76))))
        << "halo inside the plot";
}

//==============================================================================
// Captions as they must read, drawn on their own over the background.
struct CaptionCase
{
    const char* what;
    double threshold, ratio, threshold2, ratio2;
    const char* lines[4];  // stage 1 top and bottom, then stage 2 (null: one stage)
};

void PrintTo (const CaptionCase& c, std::ostream* os) { *os << c.what; }

class SlopeViewCaption : public SlopeViewPixels,
                         public testing::WithParamInterface<CaptionCase> {};

TEST_P (SlopeViewCaption, ShowsThresholdAndRatioPerStage)
{
    const auto& c = GetParam();
    view.settings.thresholdDb = c.threshold;
    view.settings.ratio = c.ratio;
    view.settings.threshold2Db = c.threshold2;
    view.settings.ratio2 = c.ratio2;

    const auto image = renderComponent (view, black);

    // The reference draws only the captions over the background, in the layout the view should
    // use: a height 9 top line in the dim colour at y 114 and a height 10.5 bottom line in the
    // text colour at y 125. One stage spans the full 216 px plot width; two stages use 108 px
    // halves at x 8 and x 116.
    const auto expected = renderImage (232, 144, Palette::background, [&] (juce::Graphics& g)
    {
        auto drawCaption = [&g] (const char* top, const char* bottom, float x, float width)
        {
            g.setFont (uiFont (9.0f));
            g.setColour (Palette::dim);
            g.drawText (top, juce::Rectangle<float> (x, 114.0f, width, 11.0f), juce::Justification::centredLeft, true);
            g.setFont (plainUiFont (10.5f));
            g.setColour (Palette::text);
            g.drawText (bottom, juce::Rectangle<float> (x, 125.0f, width, 13.0f), juce::Justification::centredLeft, true);
        };

        if (c.lines[2] == nullptr)
            drawCaption (c.lines[0], c.lines[1], 8.0f, 216.0f);
        else
        {
            drawCaption (c.lines[0], c.lines[1], 8.0f, 108.0f);
            drawCaption (c.lines[2], c.lines[3], 116.0f, 108.0f);
        }
    });

    // Compares caption rows 114 to 137 with a tolerance of 1, reporting only the first three
    // differing pixels so a failed case stays readable.
    int mismatches = 0;
    for (int y = 114; y < 138; ++y)
        for (int x = 0; x < 232; ++x)
            if (! pixelIs (image, x, y, expected.getPixelAt (x, y), 1) && ++mismatches <= 3)
                ADD_FAILURE() << c.what << ": " << pixelIs (image, x, y, expected.getPixelAt (x, y), 1).message();

    EXPECT_EQ (mismatches, 0) << c.what;
}

// -3.26 rounds to -3.3, and -0.0 must read 0.0 dB without a minus sign.
INSTANTIATE_TEST_SUITE_P (Cases, SlopeViewCaption, testing::Values (
    CaptionCase { "two stages split the strip", -20.0, 4.0, -8.0, 10.0, { "-20.0 dB", "4.0:1", "-8.0 dB", "10.0:1" } },
    CaptionCase { "ratio2 equal to ratio: one caption", -20.0, 4.0, -8.0, 4.0, { "-20.0 dB", "4.0:1", nullptr, nullptr } },
    CaptionCase { "a ratio of 1 reads 1.0:1", -3.26, 1.0, 0.0, 0.0, { "-3.3 dB", "1.0:1", nullptr, nullptr } },
    CaptionCase { "a threshold just below 0 reads 0.0 dB", -0.0, 3.0, 0.0, 0.0, { "0.0 dB", "3.0:1", nullptr, nullptr } }));
} // namespace
