/*
 * Tests SegmentedChoice on the fixture's three-choice "routing" parameter. It checks which segment
 * a press selects and how the press reaches the parameter, that drags and presses while disabled
 * change nothing, how the selected segment, its accent bar and its label are painted, and the
 * width the control asks for. Pixels are checked by rendering the component over black with the
 * PixelProbe helpers.
 */
#include "editor/components/SegmentedChoice.h"
#include "editor/look/Palette.h"
#include "FixtureProcessor.h"
#include "MouseEvents.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
const juce::Colour black { 0xff000000u };

// Three 50 px segments of the fixture's "routing" choice.
class SegmentedChoiceTest : public testing::Test
{
protected:
    // 150 px across three choices gives 50 px segments: x 0..49, 50..99 and 100..149.
    SegmentedChoiceTest() { choice.setSize (150, 24); }

    juce::AudioProcessorParameter& routing() { return *processor.state.getParameter ("routing"); }

    // Presses land at mid-height, so only x decides the segment.
    juce::MouseEvent eventAt (int x) { return mouseEventAt (choice, { (float) x, 12.0f }); }

    FixtureProcessor processor;
    SegmentedChoice choice { processor.state, "routing", Palette::orange };
};

//==============================================================================
struct PressCase
{
    const char* what;
    float valueBefore;
    int x;
    float valueSent;
};

void PrintTo (const PressCase& c, std::ostream* os) { *os << c.what; }

class SegmentedChoicePress : public SegmentedChoiceTest,
                             public testing::WithParamInterface<PressCase> {};

// The segment index is x / 50 clamped to 0..2 and sent as index / 2: x 149 gives 2 and 1.0, x 400
// clamps to 2 and x -5 to 0. Each press is one begin, value, end gesture, even on the segment
// already selected.
TEST_P (SegmentedChoicePress, SendsOneGestureWithTheSegmentUnderThePress)
{
    const auto& c = GetParam();
    routing().setValueNotifyingHost (c.valueBefore);

    ParameterRecorder recorder (routing());
    choice.mouseDown (eventAt (c.x));

    const std::vector<juce::String> expected { "begin", "value " + juce::String (c.valueSent), "end" };
    EXPECT_EQ (recorder.events, expected);
    EXPECT_FLOAT_EQ (routing().getValue(), c.valueSent);
}

INSTANTIATE_TEST_SUITE_P (Cases, SegmentedChoicePress, testing::Values (
    PressCase { "x = 0 selects the first segment", 1.0f, 0, 0.0f },
    PressCase { "last pixel of the first segment", 1.0f, 49, 0.0f },
    PressCase { "first pixel of the middle segment", 0.0f, 50, 0.5f },
    PressCase { "last pixel column selects the last segment", 0.0f, 149, 1.0f },
    PressCase { "beyond the right edge clamps to the last segment", 0.0f, 400, 1.0f },
    PressCase { "left of the component clamps to the first segment", 1.0f, -5, 0.0f },
    PressCase { "the selected segment still sends a gesture and a value", 0.5f, 75, 0.5f }));

TEST_F (SegmentedChoiceTest, IgnoresPressesWhenDisabledAndDrags)
{
    ParameterRecorder recorder (routing());

    choice.mouseDrag (eventAt (149));
    EXPECT_TRUE (recorder.events.empty()) << "a drag is not followed";

    choice.setEnabled (false);
    choice.mouseDown (eventAt (149));
    EXPECT_TRUE (recorder.events.empty()) << "a disabled choice ignores presses";
    // Still the parameter's starting value of 0.
    EXPECT_FLOAT_EQ (routing().getValue(), 0.0f);
}

//==============================================================================
TEST_F (SegmentedChoiceTest, PaintsTheSelectedSegmentWithItsAccentBar)
{
    // The value 0.5 selects segment 1, so x 50..99 shows the selected face.
    routing().setValueNotifyingHost (0.5f);  // three choices: segment 1
    const juce::Colour selectedFace { 0xff32373du };

    for (const bool enabled : { true, false })
    {
        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        choice.setEnabled (enabled);
        const auto image = renderComponent (choice, black);

        EXPECT_TRUE (pixelIs (image, 25, 1, Palette::panel)) << "unselected segment";
        EXPECT_TRUE (pixelIs (image, 25, 23, Palette::panel)) << "no bar under an unselected segment";
        EXPECT_TRUE (pixelIs (image, 75, 1, selectedFace)) << "selected face keeps full alpha";

        // When disabled, the bar is the accent at alpha 89 blended over the selected face; when
        // enabled, it is the plain accent.
        const auto bar = enabled ? Palette::orange : over (selectedFace, Palette::orange.withAlpha ((juce::uint8) 89));
        EXPECT_TRUE (pixelIs (image, 51, 23, bar)) << "bar, left end";
        EXPECT_TRUE (pixelIs (image, 98, 22, bar)) << "bar, right end";
        EXPECT_TRUE (pixelIs (image, 125, 1, Palette::panel)) << "unselected segment";
    }
}

TEST_F (SegmentedChoiceTest, LabelsTheSelectedSegmentInTheAccent)
{
    routing().setValueNotifyingHost (1.0f);
    const auto image = renderComponent (choice, black);

    // The accent is the only colour here with a strong red channel.
    const auto reddest = [&image] (int from, int to)
    {
        int red = 0;

        for (int y = 4; y < 20; ++y)
            for (int x = from; x < to; ++x)
                red = juce::jmax (red, (int) image.getPixelAt (x, y).getRed());

        return red;
    };

    // The value 1.0 selects the last segment, x 100..149, whose label should carry the accent's
    // strong red while the other labels stay well below it.
    EXPECT_GT (reddest (100, 150), 220);
    EXPECT_LT (reddest (0, 100), 140);
}

TEST_F (SegmentedChoiceTest, IdealWidthFitsTheLongestLabelInEverySegment)
{
    const auto idealWidth = [this] (const char* id) { return SegmentedChoice (processor.state, id, Palette::blue).getIdealWidth(); };

    // For routing this is 14 + 8 * 8 = 78 px per segment times three; the other two cases are set
    // by the per-segment and whole-row minimums instead.
    EXPECT_EQ (idealWidth ("routing"), 3 * (14 + 8 * 8)) << "\"Parallel\" sets the segment width";
    EXPECT_EQ (idealWidth ("chan"), 4 * 36) << "segments are at least 36 px";
    EXPECT_EQ (idealWidth ("dither"), 108) << "the whole row is at least 108 px";
}
} // namespace
