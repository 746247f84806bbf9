// A host that writes NaN into a parameter. JUCE's VST3 wrapper clamps the
// normalised value with a clamp that lets NaN pass, so the plug-in's own raw
// value becomes NaN; one such block must leave no trace in the output.
#include "HostedTolvek.h"
#include "Signals.h"

#include <gtest/gtest.h>

#include <limits>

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
