#pragma once

#include "LookaheadGainSmoother.h"
#include "Settings.h"
#include "TruePeakDetector.h"

#include <array>
#include <cstdint>
#include <vector>

// Stereo brickwall limiter on true peaks. The audio is delayed by the maximum
// lookahead plus the detector latency, whatever the current lookahead, so a
// lookahead change never moves the audio (it restarts the smoothers at unity
// instead). In pass-through the detectors and smoothers keep running with a
// target of unity, so the gain only releases. A NaN sample passes through as
// NaN without disturbing the gain; an infinite or huge one pulls the gain to
// almost zero (reported as the -180 dB floor) for about a window, though the
// sample itself stays non-finite or large. An input gain setting that is not
// finite leaves the gain's glide target as it was. Call prepare before
// anything else.
class TruePeakLimiter
{
public:
    TruePeakLimiter() noexcept = default;

    // Sizes everything for the rate and the largest lookahead in ms; allocates.
    void prepare (double newSampleRate, double maxLookaheadMs);

    // Clears delay lines, detectors and smoothers; the next setParameters
    // snaps the input gain instead of gliding to it.
    void reset() noexcept;

    void setParameters (const LimiterSettings& settings) noexcept;

    // Limits one stereo sample in place; returns the gain change in dB
    // (0 down to -180).
    [[nodiscard]] double processSample (double& left, double& right, bool passThrough) noexcept;

    [[nodiscard]] int32_t getLatencySamples() const noexcept
    {
        return maxLookahead + detectors[0].getLatencySamples();
    }

private:
    // Even window of at least 8 samples for a time in ms.
    [[nodiscard]] int32_t lookaheadSamples (double ms) const noexcept;

    double sampleRate = 48000.0;
    double ceiling = 1.0;
    double targetInputGain = 1.0;
    double inputGain = -1.0;
    double releaseCoeff = 1.0;
    double link = 1.0;
    int32_t lookahead = 96;
    int32_t maxLookahead = 384;
    int32_t writeIndex = 0;
    std::array<TruePeakDetector, 2> detectors {};
    std::array<LookaheadGainSmoother, 2> smoothers {};
    std::vector<double> delayLeft;
    std::vector<double> delayRight;
};
