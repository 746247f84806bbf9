// Buses and channel layouts as the host negotiates them.
#include "HostedTolvek.h"
#include "ReferenceCurve.h"
#include "Signals.h"

#include <gtest/gtest.h>

using Set = juce::AudioChannelSet;

TEST (Buses, StereoInputOptionalSidechainStereoOutput)
{
    auto instance = HostedTolvek::create();

    ASSERT_EQ (instance->getBusCount (true), 2);
    ASSERT_EQ (instance->getBusCount (false), 1);

    const struct { bool isInput; int index; const char* name; bool enabled; } buses[] {
        { true, 0, "Input", true },
        { true, 1, "Sidechain", false },
        { false, 0, "Output", true },
    };

    for (const auto& b : buses)
    {
        SCOPED_TRACE (b.name);
        auto* bus = instance->getBus (b.isInput, b.index);
        ASSERT_NE (bus, nullptr);
        EXPECT_EQ (bus->getName(), b.name);
        EXPECT_EQ (bus->isEnabled(), b.enabled);
        EXPECT_EQ (bus->getDefaultLayout(), Set::stereo());
    }

    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
}

// Every case uses a new instance, so a layout accepted in one case cannot carry into the next. The
// table sets the rule: the main input and output must have the same width, mono or stereo, and the
// sidechain may be disabled, mono or stereo whatever the main width. A matched 5.1 pair is still
// refused.
TEST (Buses, HostCanSetOnlyMatchingMonoOrStereoMainBuses)
{
    const struct { Set in, sidechain, out; bool accepted; } cases[] {
        { Set::mono(), Set::disabled(), Set::mono(), true },
        { Set::stereo(), Set::disabled(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), Set::mono(), true },
        { Set::mono(), Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), Set::mono(), false },
        { Set::create5point1(), Set::disabled(), Set::create5point1(), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.in.getDescription() + " / " + c.sidechain.getDescription() + " -> " + c.out.getDescription());
        auto instance = HostedTolvek::create();

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { c.in, c.sidechain };
        layout.outputBuses = { c.out };

        EXPECT_EQ (instance->setBusesLayout (layout), c.accepted);

        // A refused layout is only checked for the refusal itself; there is nothing of it to read
        // back.
        if (c.accepted)
        {
            EXPECT_EQ (instance->getBusesLayout(), layout) << "the plug-in must keep what it accepted";
        }
    }
}

// Each width gets its own instance with the sidechain disabled. The window read is the last 4800
// samples (100 ms) of the one-second input, well after attack and release have settled.
TEST (Buses, MonoTrackIsCompressedLikeEachStereoChannel)
{
    // A constant-magnitude input at -12 dBFS through the default DIGITAL
    // curve (threshold -18, ratio 3, knee 6) settles 4 dB down, whatever the width.
    for (const auto& set : { Set::mono(), Set::stereo() })
    {
        SCOPED_TRACE (set.getDescription());
        auto instance = HostedTolvek::create();

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { set, Set::disabled() };
        layout.outputBuses = { set };
        ASSERT_TRUE (instance->setBusesLayout (layout));
        instance->prepareToPlay (HostedTolvek::sampleRate, HostedTolvek::blockSize);

        const float amplitude = juce::Decibels::decibelsToGain (-12.0f);
        // With halfPeriod 64 the magnitude stays at -12 dBFS throughout. Worked: the overshoot is
        // -12 - (-18) = 6, which is not below the knee of 6, so the gain is (1/3 - 1) * 6 = -4 dB
        // and the expected level is -16 dB.
        const auto output = HostedTolvek::process (*instance, Signals::square (set.size(), 48000, amplitude, 64));
        const double expected = -12.0 + referenceGainDb (-12.0, -18.0, 3.0, 6.0);

        ASSERT_EQ (output.getNumChannels(), set.size());

        for (int c = 0; c < set.size(); ++c)
        {
            // Requiring both peak and trough within 0.01 dB shows that the gain is steady across
            // the window and does not ripple at the square's sign flips.
            EXPECT_NEAR (Signals::decibels (Signals::peak (output, c, 43200, 4800)), expected, 0.01) << "channel " << c;
            EXPECT_NEAR (Signals::decibels (Signals::trough (output, c, 43200, 4800)), expected, 0.01) << "channel " << c;
        }
    }
}
