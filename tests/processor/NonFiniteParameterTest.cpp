// A host can hand a parameter NaN (JUCE's VST3 wrapper clamps normalised
// values with a clamp that lets NaN pass), and the raw values are plain
// floats. Whatever a raw value holds for one block, the output must stay
// finite and, once settled, be what a fresh instance with the same values gives.
#include "ProcessorTestHelpers.h"

#include <limits>
#include <vector>

using namespace testhelpers;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

// To compare with a fresh instance the input is silent up to the end of the
// settling time, so that no envelope or delay line remembers the bad block;
// then comes a signal that drives every character, both limiters and the
// saturator. Settled means 20 time constants of the slowest glide (the
// compressor's 20 ms gain smoothing) after the bad block; a reconfiguration
// the bad block caused (5 ms fade-out, a hold for at most 1233 samples, 5 ms
// fade-in) is over long before.
enum class Input
{
    silenceUntilSettled,
    signalThroughout
};

constexpr int badBlock = 4;
constexpr int signalBlock = badBlock + 1 + 38;  // 405 ms after the bad block
constexpr int numBlocks = signalBlock + 8;
constexpr float tolerance = 1.0e-6f;

struct BadValue
{
    const char* name;
    float value;
};

constexpr BadValue badValues[] {
    { "NaN", std::numeric_limits<float>::quiet_NaN() },
    { "+inf", std::numeric_limits<float>::infinity() },
    { "-inf", -std::numeric_limits<float>::infinity() },
};

using Blocks = std::vector<juce::AudioBuffer<float>>;

// Output of every block of the timeline for parameter `entry` put to work;
// with `bad`, its raw value holds bad->value during badBlock only.
Blocks render (size_t entry, const BadValue* bad, Input input)
{
    TolvekAudioProcessor processor;
    putToWork (processor, parameterIdAt (entry));
    processor.prepareToPlay (rate, blockSize);

    auto& raw = *processor.parameterValues[entry];
    const float finite = raw.load();
    Blocks blocks;
    juce::MidiBuffer midi;

    for (int block = 0; block < numBlocks; ++block)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        buffer.clear();

        if (input == Input::signalThroughout || block >= signalBlock)
        {
            fillSine (buffer, 0, 0.5, 440.0, rate, block * blockSize);
            fillSine (buffer, 1, 0.3, 620.0, rate, block * blockSize);
        }

        if (bad != nullptr && block == badBlock)
            raw.store (bad->value);

        processor.processBlock (buffer, midi);
        raw.store (finite);
        blocks.push_back (buffer);
    }

    return blocks;
}

testing::AssertionResult finiteFromTheBadBlockOn (const Blocks& blocks)
{
    for (int block = badBlock; block < numBlocks; ++block)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                if (const float x = blocks[static_cast<size_t> (block)].getSample (c, i); ! std::isfinite (x))
                    return testing::AssertionFailure() << "block " << block << ", channel " << c << ", sample " << i << " is " << x;

    return testing::AssertionSuccess();
}

float largestDifferenceOnceSettled (const Blocks& blocks, const Blocks& fresh)
{
    float worst = 0.0f;

    for (int block = signalBlock; block < numBlocks; ++block)
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                worst = std::max (worst, std::abs (blocks[static_cast<size_t> (block)].getSample (c, i)
                                                   - fresh[static_cast<size_t> (block)].getSample (c, i)));

    return worst;
}

class NonFiniteParameter : public testing::TestWithParam<size_t> {};

TEST_P (NonFiniteParameter, ForOneBlockLeavesTheOutputFiniteAndAsFromNew)
{
    const auto entry = GetParam();
    const auto fresh = render (entry, nullptr, Input::silenceUntilSettled);

    for (const auto& bad : badValues)
    {
        SCOPED_TRACE (bad.name);
        const auto blocks = render (entry, &bad, Input::silenceUntilSettled);
        ASSERT_TRUE (finiteFromTheBadBlockOn (blocks));
        EXPECT_LE (largestDifferenceOnceSettled (blocks, fresh), tolerance) << "differs from a fresh instance once settled";

        // With audio running, the bad block itself is as finite as every other.
        EXPECT_TRUE (finiteFromTheBadBlockOn (render (entry, &bad, Input::signalThroughout))) << "with audio running";
    }
}

std::string caseName (const testing::TestParamInfo<size_t>& parameterCase)
{
    return parameterIdAt (parameterCase.param).toStdString();
}

INSTANTIATE_TEST_SUITE_P (EveryParameter, NonFiniteParameter, testing::Range<size_t> (0, numParameters), caseName);
}
