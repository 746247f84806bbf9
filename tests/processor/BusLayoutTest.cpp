/*
 * Checks which bus layouts TolvekAudioProcessor accepts and which layout it starts with. The main
 * input and output must match and be mono or stereo. A second input bus, the sidechain, may be
 * absent, disabled, mono or stereo. Each parameterised case builds a BusesLayout from two lists
 * and asks isBusesLayoutSupported.
 */
#include "ProcessorTestHelpers.h"

namespace
{
// inputs[0] is the main input and inputs[1] the sidechain; an empty list means no bus at all.
struct LayoutCase
{
    const char* what;
    std::vector<juce::AudioChannelSet> inputs, outputs;
    bool accepted;
};

void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.what; }

class BusLayouts : public testing::TestWithParam<LayoutCase> {};

TEST_P (BusLayouts, AreAcceptedOnlyWithMatchingMonoOrStereoMainsAndAMonoOrStereoSidechain)
{
    const auto& c = GetParam();
    // A new processor for each case, so no layout carries over from an earlier case.
    TolvekAudioProcessor processor;

    juce::AudioProcessor::BusesLayout layout;
    for (const auto& set : c.inputs)
        layout.inputBuses.add (set);
    for (const auto& set : c.outputs)
        layout.outputBuses.add (set);

    EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted);
}

const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();
const auto off = juce::AudioChannelSet::disabled();
const auto surround = juce::AudioChannelSet::create5point1();

// The sidechain's width does not need to match the mains; stereo mains with a mono sidechain are
// accepted. Layouts are rejected when the mains differ in width, when 5.1 appears on the mains or
// the sidechain, or when the main input or the output bus is missing or disabled.
INSTANTIATE_TEST_SUITE_P (Layouts, BusLayouts, testing::Values (
    LayoutCase { "stereo, sidechain disabled", { stereo, off }, { stereo }, true },
    LayoutCase { "stereo, no sidechain bus", { stereo }, { stereo }, true },
    LayoutCase { "mono, mono sidechain", { mono, mono }, { mono }, true },
    LayoutCase { "mono, stereo sidechain", { mono, stereo }, { mono }, true },
    LayoutCase { "stereo, stereo sidechain", { stereo, stereo }, { stereo }, true },
    LayoutCase { "stereo, mono sidechain", { stereo, mono }, { stereo }, true },
    LayoutCase { "stereo in, mono out", { stereo, off }, { mono }, false },
    LayoutCase { "mono in, stereo out", { mono, off }, { stereo }, false },
    LayoutCase { "5.1 in and out", { surround, off }, { surround }, false },
    LayoutCase { "stereo with a 5.1 sidechain", { stereo, surround }, { stereo }, false },
    LayoutCase { "no main input, stereo out", { off, off }, { stereo }, false },
    LayoutCase { "no input buses at all", {}, { stereo }, false },
    LayoutCase { "main buses both disabled", { off, off }, { off }, false },
    LayoutCase { "no output bus", { stereo, off }, {}, false }));

// The processor starts with two input buses and one output. The sidechain is disabled but has a
// stereo default layout, so enabling it gives stereo.
TEST (BusLayout, ProcessorStartsStereoWithTheSidechainDisabled)
{
    TolvekAudioProcessor processor;
    ASSERT_EQ (processor.getBusCount (true), 2);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (true, 1)->getName(), "Sidechain");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.getBus (true, 1)->isEnabled());
    EXPECT_EQ (processor.getBus (true, 1)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (processor.getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
}
}
