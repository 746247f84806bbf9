// A host that writes NaN into a parameter. JUCE's VST3 wrapper clamps the
// normalised value with a clamp that lets NaN pass, so the plug-in's own raw
// value becomes NaN; one such block must leave no trace in the output.
#include "HostedTolvek.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
struct NaNCase
{
    const char* parameter;
    float normalised;  // the finite value before and after the NaN block
    bool hostBypass;
};

void PrintTo (const NaNCase& c, std::ostream* os)
{
    *os << c.parameter << (c.hostBypass ? ", host bypass on" : "");
}

constexpr int blockSize = HostedTolvek::blockSize;

// Silence until 400 ms after the NaN block (20 time constants of the slowest
// glide, the compressor's 20 ms gain smoothing), then a signal.
constexpr int settleSamples = 38 * blockSize;
constexpr int signalSamples = 10 * blockSize;

// The output from the NaN block on; without `withNaN` the block keeps the
// parameter's finite value, as in an instance that never saw NaN.
juce::AudioBuffer<float> render (const NaNCase& c, bool withNaN)
{
    auto instance = HostedTolvek::createPrepared();

    // Automatic makeup makes the output gain depend on the ratio too.
    HostedTolvek::set (*instance, "A Auto Makeup", 1.0f);
    HostedTolvek::set (*instance, c.parameter, c.normalised);

    auto silence = [] (int samples)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        buffer.clear();
        return buffer;
    };

    juce::ignoreUnused (HostedTolvek::process (*instance, silence (4 * blockSize), {}, c.hostBypass));

    if (withNaN)
        HostedTolvek::set (*instance, c.parameter, std::numeric_limits<float>::quiet_NaN());

    const auto nanBlock = HostedTolvek::process (*instance, silence (blockSize), {}, c.hostBypass);
    HostedTolvek::set (*instance, c.parameter, c.normalised);

    auto input = Signals::sine (2, settleSamples + signalSamples, 0.5f, 440.0, HostedTolvek::sampleRate);
    input.clear (0, settleSamples);
    const auto after = HostedTolvek::process (*instance, input, {}, c.hostBypass);

    juce::AudioBuffer<float> output (2, blockSize + after.getNumSamples());

    for (int ch = 0; ch < 2; ++ch)
    {
        output.copyFrom (ch, 0, nanBlock, ch, 0, blockSize);
        output.copyFrom (ch, blockSize, after, ch, 0, after.getNumSamples());
    }

    return output;
}

class NaNParameter : public testing::TestWithParam<NaNCase> {};

TEST_P (NaNParameter, ForOneBlockLeavesTheOutputFiniteAndAsFromNew)
{
    const auto output = render (GetParam(), true);
    const auto expected = render (GetParam(), false);
    const int signalFrom = blockSize + settleSamples;

    for (int ch = 0; ch < 2; ++ch)
    {
        float worst = 0.0f;

        for (int n = 0; n < output.getNumSamples(); ++n)
        {
            ASSERT_TRUE (std::isfinite (output.getSample (ch, n))) << "channel " << ch << ", sample " << n;

            if (n >= signalFrom)
                worst = std::max (worst, std::abs (output.getSample (ch, n) - expected.getSample (ch, n)));
        }

        EXPECT_LE (worst, 1.0e-6f) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Representative, NaNParameter, testing::Values (
    NaNCase { "A Mix", 0.5f, false },
    NaNCase { "A Digital Makeup", 0.5f, false },
    NaNCase { "A Digital Ratio", 0.5f, false },
    NaNCase { "A Mix", 0.5f, true },
    NaNCase { "A Digital Makeup", 0.5f, true },
    NaNCase { "A Digital Ratio", 0.5f, true }));
} // namespace

//==============================================================================
// What the host shows, what a save keeps and what plays are one value: NaN is
// the parameter's default in all three. The ends a host's ±inf are clamped to
// are ordinary settings and stay as they are.
namespace
{
struct HeldValueCase
{
    const char* parameter;
    float sent;             // the host's value
    const char* text;       // what the host shows for it, before and after the restore
    float heldNormalised;   // the value that plays in its place
    std::vector<std::pair<const char*, float>> context;  // settings that make the parameter audible
};

void PrintTo (const HeldValueCase& c, std::ostream* os)
{
    *os << c.parameter << " = " << c.sent;
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Settled in the context: its glides and any reconfiguration it started are
// over, as in an instance that starts with it from a restore.
std::unique_ptr<juce::AudioPluginInstance> instanceWith (const HeldValueCase& c)
{
    auto instance = HostedTolvek::createPrepared();

    for (const auto& [name, value] : c.context)
        HostedTolvek::set (*instance, name, value);

    juce::AudioBuffer<float> silence (2, static_cast<int> (HostedTolvek::sampleRate));
    silence.clear();
    juce::ignoreUnused (HostedTolvek::process (*instance, silence));
    return instance;
}

// A hot sine (+5.1 dBFS), bursts of it in silence, so that levels, times and
// the safety limiter all show in the output.
juce::AudioBuffer<float> program()
{
    auto input = Signals::sine (2, 24 * blockSize, 1.8f, 220.0, HostedTolvek::sampleRate);

    for (int burst = 0; burst < 24; burst += 8)
        input.clear ((burst + 4) * blockSize, 4 * blockSize);

    return input;
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    float worst = 0.0f;

    for (int ch = 0; ch < a.getNumChannels(); ++ch)
        for (int n = 0; n < a.getNumSamples(); ++n)
            worst = std::max (worst, std::abs (a.getSample (ch, n) - b.getSample (ch, n)));

    return worst;
}

class HeldValue : public testing::TestWithParam<HeldValueCase> {};

TEST_P (HeldValue, IsWhatTheHostShowsWhatASaveKeepsAndWhatPlays)
{
    const auto& c = GetParam();

    auto reference = instanceWith (c);
    HostedTolvek::set (*reference, c.parameter, c.heldNormalised);
    const auto expected = HostedTolvek::process (*reference, program());

    auto sent = instanceWith (c);
    HostedTolvek::set (*sent, c.parameter, c.sent);
    EXPECT_EQ (HostedTolvek::parameter (*sent, c.parameter).getCurrentValueAsText(), juce::String (c.text));
    EXPECT_LE (largestDifference (HostedTolvek::process (*sent, program()), expected), 1.0e-6f) << "before the save";

    juce::MemoryBlock saved;
    sent->getStateInformation (saved);

    auto restored = HostedTolvek::create();
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    EXPECT_EQ (HostedTolvek::parameter (*restored, c.parameter).getCurrentValueAsText(), juce::String (c.text)) << "after the restore";
    EXPECT_NEAR (HostedTolvek::parameter (*restored, c.parameter).getValue(), c.heldNormalised, 1.0e-6f);

    restored->prepareToPlay (HostedTolvek::sampleRate, HostedTolvek::blockSize);
    EXPECT_LE (largestDifference (HostedTolvek::process (*restored, program()), expected), 1.0e-6f) << "after the restore";
}

INSTANTIATE_TEST_SUITE_P (EveryKind, HeldValue, testing::Values (
    HeldValueCase { "Safety Limiter", nan, "On", 1.0f, { { "A Mix", 0.0f } } },
    HeldValueCase { "A VCA Auto Release", nan, "On", 1.0f, { { "A Mode", HostedTolvek::choice (4, 7) } } },
    HeldValueCase { "B Mode", nan, "Limiter", 1.0f, { { "Routing", HostedTolvek::choice (1, 3) } } },
    HeldValueCase { "A Mix", nan, "100 %", 1.0f, {} },
    HeldValueCase { "A Digital Threshold", nan, "-18.0 dB", 0.7f, {} },
    HeldValueCase { "A Digital Ratio", nan, "3.0:1", HostedTolvek::normalise (1.0, 20.0, HostedTolvek::centreSkew (1.0, 20.0, 4.0), 3.0), {} },
    HeldValueCase { "Parallel Blend", nan, "A 50 : 50 B", 0.5f, { { "Routing", HostedTolvek::choice (2, 3) } } },
    HeldValueCase { "A Digital Threshold", infinity, "0.0 dB", 1.0f, {} },
    HeldValueCase { "A Digital Threshold", -infinity, "-60.0 dB", 0.0f, {} }));
} // namespace
