#include "DynamicsEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int32_t limiterMode = static_cast<int32_t> (ModuleMode::Limiter);
constexpr int32_t singleRouting = static_cast<int32_t> (Routing::Single);
constexpr int32_t seriesRouting = static_cast<int32_t> (Routing::Series);
constexpr int32_t parallelRouting = static_cast<int32_t> (Routing::Parallel);

// Equal keys mean equal latency and equal delay structure. Module B only
// counts where it is in the signal path. Wide arithmetic so that no routing
// value can overflow.
[[nodiscard]] int64_t structuralKey (int32_t routing, int32_t modeA, int32_t modeB) noexcept
{
    return (modeA == limiterMode ? 2 : 0)
         + 4 * static_cast<int64_t> (routing)
         + (routing != singleRouting && modeB == limiterMode ? 1 : 0);
}

[[nodiscard]] uint32_t xorshift32 (uint32_t s) noexcept
{
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

LimiterSettings makeSafetyLimiterSettings() noexcept
{
    LimiterSettings s;
    s.inputGainDb = 0.0;
    s.ceilingDb = 0.0;
    s.releaseMs = 100.0;
    s.lookaheadMs = 1.5;
    s.link = 1.0;
    return s;
}
} // namespace

void DynamicsEngine::prepare (double sampleRate)
{
    for (auto& m : modules)
        m.prepare (sampleRate);

    moduleLatency = modules[0].getLimiterLatencySamples();

    safetyLimiter.prepare (sampleRate, 1.5);
    safetyLimiter.setParameters (makeSafetyLimiterSettings());

    // Room for the longest chain: both modules limiting in series.
    dryDelayLeft.assign (static_cast<std::size_t> (safetyLimiter.getLatencySamples())
                             + 2 * static_cast<std::size_t> (moduleLatency) + 1,
                         0.0);
    dryDelayRight = dryDelayLeft;
    dryDelayIndex = 0;

    // A fade that was running belongs to the old stream: start afresh.
    initialised = false;
    structuralChangePending = false;
    fadeGain = 1.0;
    fadeStep = 200.0 / sampleRate;
    prepared = true;
}

void DynamicsEngine::applySettings (const EngineSettings& newSettings) noexcept
{
    settings = newSettings;

    if (! prepared)
        return;

    if (! initialised)
    {
        reset();
        initialised = true;
        // The first settings after a prepare never crossfade.
        bypassMix = newSettings.bypass ? 1.0 : 0.0;
    }
    else if (structuralKey (newSettings.routing, newSettings.modules[0].mode, newSettings.modules[1].mode)
             != structuralKey (activeRouting, activeModes[0], activeModes[1]))
    {
        // The running structure stays until the fade-out ends.
        structuralChangePending = true;
    }
    else
    {
        // Also cancels a fade-out whose change was taken back.
        structuralChangePending = false;
        activeModes[0] = newSettings.modules[0].mode;
        activeModes[1] = newSettings.modules[1].mode;
    }

    if (! structuralChangePending)
        updateModules();
}

void DynamicsEngine::reset() noexcept
{
    activeRouting = settings.routing;
    activeModes[0] = settings.modules[0].mode;
    activeModes[1] = settings.modules[1].mode;

    for (auto& m : modules)
        m.reset();

    fadeHoldSamples = getLatencySamples();
    updateModules();
}

void DynamicsEngine::updateModules() noexcept
{
    for (int i = 0; i < 2; ++i)
    {
        const auto& s = settings.modules[i];

        // The part not in use keeps its old settings.
        if (isLimiting (i))
            modules[i].limiter.setParameters (s.limiter);
        else
            modules[i].channel.setParameters (s.compressor, s.sidechainHighPassHz);
    }
}

bool DynamicsEngine::isLimiting (int module) const noexcept
{
    return activeModes[module] == limiterMode;
}

int32_t DynamicsEngine::getLatencySamples() const noexcept
{
    int32_t latency = isLimiting (0) ? moduleLatency : 0;

    if (isLimiting (1) && activeRouting != singleRouting)
        latency = activeRouting == seriesRouting ? latency + moduleLatency
                                                 : std::max (latency, moduleLatency);

    return latency + safetyLimiter.getLatencySamples();
}

double DynamicsEngine::processModule (int module, double& left, double& right,
                                      double sidechainLeft, double sidechainRight) noexcept
{
    auto& m = modules[module];

    // A limiter ignores the sidechain and the channel mode.
    if (isLimiting (module))
        return m.limiter.processSample (left, right, false);

    const int32_t channelMode = settings.modules[module].channelMode;

    if (channelMode == static_cast<int32_t> (ChannelMode::Stereo))
        return m.channel.processSample (left, right, sidechainLeft, sidechainRight);

    double mid = (left + right) * 0.5;
    double side = (left - right) * 0.5;
    double result = 0.0;

    // The channel runs on the one signal twice; the copy's output is discarded.
    if (channelMode == static_cast<int32_t> (ChannelMode::Mid))
    {
        double copy = mid;
        const double sidechain = (sidechainLeft + sidechainRight) * 0.5;
        result = m.channel.processSample (mid, copy, sidechain, sidechain);
    }
    else
    {
        double copy = side;
        const double sidechain = (sidechainLeft - sidechainRight) * 0.5;
        result = m.channel.processSample (side, copy, sidechain, sidechain);
    }

    left = side + mid;
    right = mid - side;
    return result;
}

void DynamicsEngine::processSample (double& left, double& right,
                                    double sidechainLeft, double sidechainRight) noexcept
{
    if (! initialised)
    {
        // Not prepared or no settings yet: nothing to run, so stay silent.
        left = right = 0.0;
        lastGainReductionA = lastGainReductionB = lastSafetyGainReduction = 0.0;
        return;
    }

    const auto latency = static_cast<std::size_t> (getLatencySamples());

    // Dry path, delayed by exactly the running chain's latency.
    const std::size_t dryLength = dryDelayLeft.size();
    const std::size_t write = dryDelayIndex;
    const std::size_t read = (write + dryLength - latency) % dryLength;
    dryDelayLeft[write] = left;
    dryDelayRight[write] = right;
    const double dryLeft = dryDelayLeft[read];
    const double dryRight = dryDelayRight[read];
    dryDelayIndex = (write + 1) % dryLength;

    lastGainReductionA = lastGainReductionB = 0.0;

    if (activeRouting == parallelRouting)
    {
        const int32_t latencyA = isLimiting (0) ? moduleLatency : 0;
        const int32_t latencyB = isLimiting (1) ? moduleLatency : 0;
        const int32_t longest = std::max (latencyA, latencyB);

        double leftB = left;
        double rightB = right;
        lastGainReductionA = processModule (0, left, right, sidechainLeft, sidechainRight);
        lastGainReductionB = processModule (1, leftB, rightB, sidechainLeft, sidechainRight);

        // Both paths meet with the longer path's latency.
        modules[0].align (left, right, longest - latencyA);
        modules[1].align (leftB, rightB, longest - latencyB);

        const double blend = settings.parallelBlend;
        left = left + (leftB - left) * blend;
        right = right + (rightB - right) * blend;
    }
    else if (activeRouting == seriesRouting)
    {
        lastGainReductionA = processModule (0, left, right, sidechainLeft, sidechainRight);
        lastGainReductionB = processModule (1, left, right, sidechainLeft, sidechainRight);
    }
    else
    {
        lastGainReductionA = processModule (0, left, right, sidechainLeft, sidechainRight);
    }

    // Switched off, the safety limiter still delays, so the latency never changes.
    lastSafetyGainReduction = safetyLimiter.processSample (left, right, ! settings.safetyLimiter);

    if (structuralChangePending)
    {
        fadeGain -= fadeStep;

        if (! (fadeGain > 0.0))
        {
            fadeGain = 0.0;
            structuralChangePending = false;
            reset();
        }
    }
    else if (fadeHoldSamples > 0)
    {
        // Silence while the new structure fills its delay lines.
        --fadeHoldSamples;
    }
    else if (fadeGain < 1.0)
    {
        fadeGain = std::min (fadeGain + fadeStep, 1.0);
    }

    const double bypassTarget = settings.bypass ? 1.0 : 0.0;
    bypassMix += (bypassTarget - bypassMix) * std::min (4.0 * fadeStep, 1.0);

    // The fade scales the dry signal too, so bypass cannot leak through a reconfiguration.
    double outLeft = ((dryLeft - left) * bypassMix + left) * fadeGain;
    double outRight = ((dryRight - right) * bypassMix + right) * fadeGain;

    // Dither stops as soon as bypass is set, before the crossfade ends.
    if (settings.ditherBits > 0 && ! settings.bypass)
    {
        outLeft = dither (outLeft);
        outRight = dither (outRight);
    }

    left = outLeft;
    right = outRight;
}

double DynamicsEngine::dither (double x) noexcept
{
    // Word lengths beyond a double's mantissa would only overflow the scale.
    const int bits = std::min (settings.ditherBits, 53);
    const double scale = std::ldexp (1.0, bits - 1);
    constexpr double unit = 1.0 / 4294967296.0;

    const uint32_t r1 = xorshift32 (ditherState);
    const uint32_t r2 = xorshift32 (r1);
    ditherState = r2;

    // Triangular noise of one step either way; the floor rounds to the nearest
    // step, halves upward. Non-finite or huge values pass unchanged.
    const double y = scale * x + 0.5 + static_cast<double> (r1) * unit - static_cast<double> (r2) * unit;
    return std::floor (y) / scale;
}
