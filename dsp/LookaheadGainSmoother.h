#pragma once

#include <cstdint>
#include <vector>

// Turns one channel's per-sample required gains into a smooth gain curve: a
// sliding minimum over the lookahead window (monotonic deque), instant attack
// and one-pole release, two cascaded boxcars of half a window each, then a
// delay that lines the gain up with the limiter's audio. The output never
// exceeds 1. A NaN target empties the deque and passes through as NaN, so
// callers feed finite gains.
class LookaheadGainSmoother
{
public:
    LookaheadGainSmoother() noexcept = default;

    // Sizes the buffers for the largest window; the only call that allocates.
    void prepare (int32_t maxLookahead);

    // Restarts at unity gain with a new window (even, 8..maxLookahead) and the
    // extra delay maxLookahead - window.
    void reset (int32_t newWindow, int32_t newExtraDelay) noexcept;

    // One step: takes the gain required now (rc is the release coefficient)
    // and returns the gain for the sample leaving the limiter's delay line.
    [[nodiscard]] double process (double target, double releaseCoeff) noexcept;

private:
    std::vector<double> windowValues;
    std::vector<double> average1;
    std::vector<double> average2;
    std::vector<double> gainDelay;
    std::vector<int64_t> windowTimes;
    int64_t sampleTime = 0;
    int32_t window = 96;
    int32_t extraDelay = 0;
    int32_t head = 0;
    int32_t count = 0;
    int32_t averageIndex = 0;
    int32_t delayIndex = 0;
    double heldGain = 1.0;
    double sum1 = 0.0;
    double sum2 = 0.0;
};
