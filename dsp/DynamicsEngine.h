#pragma once

#include "CompressorModule.h"
#include "Settings.h"
#include "TruePeakLimiter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The whole stereo chain: modules A and B routed single, in series or in
// parallel, the 0 dBTP safety limiter, a reconfiguration fade, a bypass
// crossfade against a latency-aligned dry copy of the input, and TPDF dither.
//
// A change of routing, or a module entering or leaving LIMITER where it is in
// the signal path, fades the output out over 5 ms, resets the modules into the
// new structure, holds silence for the new latency and fades back in over 5 ms;
// going back to the running structure during the fade-out cancels it without
// a reset. Every other change applies at once.
//
// Until prepare() and then applySettings() have run, processSample() outputs
// silence. Non-finite input leaves the engine's own delay lines once it has
// passed through them; state it left inside the modules is cleared by the next
// structural change or prepare(). A NaN or infinite setting spoils at most the
// samples made with it: every glide keeps its last finite target.
class DynamicsEngine
{
public:
    DynamicsEngine() = default;

    // Sizes every buffer for the worst case at this rate; the only allocation.
    // Must be followed by applySettings() before processing.
    void prepare (double sampleRate);

    // Takes one block's settings. Settings given before prepare() are only stored.
    void applySettings (const EngineSettings& newSettings) noexcept;

    // Processes one stereo sample in place; the sidechain is 0 when absent.
    void processSample (double& left, double& right, double sidechainLeft, double sidechainRight) noexcept;

    // Latency of the running structure in samples, the safety limiter included.
    [[nodiscard]] int32_t getLatencySamples() const noexcept;

    // Gain changes in dB of the last sample; 0 for a module that did not run.
    double lastGainReductionA = 0.0;
    double lastGainReductionB = 0.0;
    double lastSafetyGainReduction = 0.0;

private:
    void reset() noexcept;
    void updateModules() noexcept;
    [[nodiscard]] double processModule (int module, double& left, double& right,
                                        double sidechainLeft, double sidechainRight) noexcept;
    [[nodiscard]] double dither (double x) noexcept;
    [[nodiscard]] bool isLimiting (int module) const noexcept;

    CompressorModule modules[2];
    TruePeakLimiter safetyLimiter;
    EngineSettings settings;
    int32_t activeRouting = static_cast<int32_t> (Routing::Single);
    int32_t activeModes[2] = { 0, 0 };
    std::vector<double> dryDelayLeft;
    std::vector<double> dryDelayRight;
    std::size_t dryDelayIndex = 0;
    uint32_t ditherState = 0x9E3779B9u;
    int32_t moduleLatency = 0;
    int32_t fadeHoldSamples = 0;
    double fadeGain = 1.0;
    double fadeStep = 1.0;
    double bypassMix = 0.0;
    bool initialised = false;
    bool structuralChangePending = false;
    bool prepared = false;
};
