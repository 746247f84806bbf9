/*
 * Holds a compressor channel and a true-peak limiter side by side, and delays parallel outputs
 * through two circular alignment lines. The lines are sized in prepare from the limiter's latency,
 * and align writes each sample before reading the one that is delay slots older.
 */
#include "CompressorModule.h"

#include <algorithm>

namespace
{
constexpr double moduleMaxLookaheadMs = 8.0;
}

void CompressorModule::prepare (double sampleRate)
{
    channel.prepare (sampleRate);
    limiter.prepare (sampleRate, moduleMaxLookaheadMs);

    // One slot more than the latency, so the longest delay still reads an older slot. With latency
    // 96 there are 97 slots, and delay 96 reads slot write+1.
    alignLeft.assign (static_cast<std::size_t> (limiter.getLatencySamples()) + 1, 0.0);
    alignRight = alignLeft;
    alignIndex = 0;
}

void CompressorModule::reset() noexcept
{
    channel.reset();
    limiter.reset();
    std::fill (alignLeft.begin(), alignLeft.end(), 0.0);
    std::fill (alignRight.begin(), alignRight.end(), 0.0);
}

int32_t CompressorModule::getLimiterLatencySamples() const noexcept
{
    return limiter.getLatencySamples();
}

void CompressorModule::align (double& left, double& right, int32_t delay) noexcept
{
    const std::size_t size = alignLeft.size();
    const std::size_t write = alignIndex;
    // Adding size before subtracting keeps the unsigned index from wrapping: size 97, write 3 and
    // delay 10 read (3+97-10)%97 = 90. Delay 0 reads the slot just written, so the sample comes
    // back unchanged.
    const std::size_t read = (write + size - static_cast<std::size_t> (delay)) % size;

    alignLeft[write] = left;
    alignRight[write] = right;
    left = alignLeft[read];
    right = alignRight[read];
    alignIndex = (write + 1) % size;
}
