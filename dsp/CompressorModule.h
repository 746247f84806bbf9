#pragma once

#include "CompressorChannel.h"
#include "TruePeakLimiter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// One module of the engine: a compressor channel for the six compressor
// characters and a true-peak limiter for the LIMITER character, side by side
// so switching character never allocates. The alignment lines delay the
// module's output in parallel routing so both paths meet with equal latency;
// they hold one module limiter's latency, the largest delay they are asked for.
class CompressorModule
{
public:
    CompressorModule() = default;

    // Prepares both parts (the limiter for an 8 ms maximum lookahead) and
    // sizes the alignment lines. The only place that allocates.
    void prepare (double sampleRate);

    // Clears the channel, the limiter and the alignment lines; settings stay.
    void reset() noexcept;

    // Delay of the audio through the limiter, in samples.
    [[nodiscard]] int32_t getLimiterLatencySamples() const noexcept;

    // Pushes one stereo sample into the alignment lines and replaces it by the
    // one written `delay` samples ago (0 returns it unchanged). The delay must
    // lie within 0..getLimiterLatencySamples().
    void align (double& left, double& right, int32_t delay) noexcept;

    CompressorChannel channel;
    TruePeakLimiter limiter;

private:
    std::vector<double> alignLeft;
    std::vector<double> alignRight;
    std::size_t alignIndex = 0;
};
