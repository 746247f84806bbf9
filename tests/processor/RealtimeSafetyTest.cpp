/*
 * Checks that processBlock neither allocates nor takes a lock on the calling thread. It runs over
 * five channel layouts, a run of parameter changes and unusual block sizes, after a first test
 * shows that the RealtimeGuard does detect both.
 */
#include "ProcessorTestHelpers.h"
#include "RealtimeGuard.h"

#include <mutex>

using namespace testhelpers;

namespace
{
// Shows the guard sees what it is meant to catch, so a zero below means something.
TEST (RealtimeGuard, CountsAllocationsAndLocksOfThisThreadOnly)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    std::mutex mutex;
    RealtimeGuard guard;

    // volatile keeps the compiler from dropping the malloc/free pair and the new/delete pair
    // below.
    auto* volatile block = static_cast<char*> (std::malloc (64));
    std::free (block);
    // The vector object and its buffer of 100 ints are two allocations, which together with the
    // malloc above make at least three.
    auto* volatile values = new std::vector<int> (100);
    delete values;
    mutex.lock();
    mutex.unlock();

    EXPECT_GE (guard.allocations(), 3);
    EXPECT_GE (guard.locks(), 1);
}

struct RealtimeCase
{
    const char* what;
    int mainChannels, sidechainChannels;
    int editors;
};

void PrintTo (const RealtimeCase& c, std::ostream* os) { *os << c.what; }

class RealtimeProcessing : public testing::TestWithParam<RealtimeCase> {};

// Parameter changes between blocks that keep the chain's structure (a change
// of latency posts a message to the host, which the framework does with a lock).
TEST_P (RealtimeProcessing, ProcessBlockNeitherAllocatesNorLocks)
{
    if (! RealtimeGuard::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    const auto& c = GetParam();
    TolvekAudioProcessor processor;
    ASSERT_TRUE (setLayout (processor, c.mainChannels, c.sidechainChannels));
    processor.prepareToPlay (48000.0, 512);
    processor.openEditorCount = c.editors;

    const std::vector<std::pair<const char*, float>> changes {
        { "dig_th", -40 }, { "color", 60 }, { "mode", 1 }, { "opto_dual", 1 }, { "bypass", 1 }, { "dither", 1 },
        { "mode", 3 }, { "ext_sc", 1 }, { "chan", 1 }, { "bypass", 0 }, { "b_lim_gain", 12 }, { "blend", 20 },
        { "mode", 2 }, { "mu_tc", 4 }, { "auto_mk", 1 }, { "sc_hp", 200 }, { "chan", 2 }, { "guard", 0 },
    };

    // Sidechain inputs count as channels, so stereo with a stereo sidechain gives four.
    const int channels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    // The buffer is allocated once at the largest block size used. The setSize call below passes
    // avoidReallocating, and it runs before each guard in any case.
    juce::AudioBuffer<float> buffer (channels, 4096);
    juce::MidiBuffer midi;
    int64_t position = 0;

    // Runs 22 blocks: one parameter change in each of the first 18, then four blocks with no
    // change; block 6 also requests a loudness reset.
    for (size_t block = 0; block < changes.size() + 4; ++block)
    {
        if (block < changes.size())
            setPlain (processor, changes[block].first, changes[block].second);
        if (block == 6)
            processor.resetLoudnessRequested = true;

        // Mostly the prepared size, sometimes far larger or empty.
        const int n = block == 5 ? 4096 : (block == 9 ? 0 : 512);
        buffer.setSize (channels, n, false, false, true);
        // Each channel gets its own frequency (220, 440, 660 Hz and so on) and starts at the
        // running sample position.
        for (int ch = 0; ch < channels; ++ch)
            fillSine (buffer, ch, 0.7, 220.0 * (ch + 1), 48000.0, position);
        position += n;

        // The guard is built after the buffer is filled, so only processBlock is counted.
        RealtimeGuard guard;
        processor.processBlock (buffer, midi);
        // The counts are read into locals before the assertions, because the assertion macros run
        // while the guard is still alive.
        const long allocations = guard.allocations();
        const long locks = guard.locks();
        ASSERT_EQ (allocations, 0) << "block " << block;
        ASSERT_EQ (locks, 0) << "block " << block;
    }

    EXPECT_EQ (processor.getLatencySamples(), 203);
}

INSTANTIATE_TEST_SUITE_P (Layouts, RealtimeProcessing, testing::Values (
    RealtimeCase { "stereo, no editor", 2, 0, 0 },
    RealtimeCase { "stereo, editor open", 2, 0, 1 },
    RealtimeCase { "stereo with stereo sidechain, editor open", 2, 2, 1 },
    RealtimeCase { "mono, no editor", 1, 0, 0 },
    RealtimeCase { "mono with mono sidechain, editor open", 1, 1, 1 }));
}
