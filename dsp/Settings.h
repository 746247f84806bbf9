#pragma once

#include <cmath>
#include <cstdint>

// Plain settings records the processor rebuilds every block and hands to the
// engine by value, plus the static gain curve shared by the compressor
// channel, auto makeup and the editor's views. Pure data, pure functions.

enum class ModuleMode : int32_t
{
    Digital = 0,
    Opto = 1,
    VariMu = 2,
    Fet = 3,
    Vca = 4,
    Pwm = 5,
    Limiter = 6
};

enum class Routing : int32_t
{
    Single = 0,   // module A only
    Series = 1,   // A, then B
    Parallel = 2  // A and B side by side, blended
};

// The engine treats any value other than Stereo and Mid as Side.
enum class ChannelMode : int32_t
{
    Stereo = 0,
    Mid = 1,
    Side = 2
};

// `value`, or `fallback` where it is NaN or infinite. A glide toward a setting
// keeps its last finite target this way: once a smoothed value held NaN or an
// infinity it would never glide back.
[[nodiscard]] inline double finiteOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// One soft-knee stage: gain change in dB (zero or negative for ratio >= 1).
// A NaN level gives 0; a knee width of 0 is a hard knee.
[[nodiscard]] double kneeGainReduction (double x, double threshold, double ratio, double kneeWidth) noexcept;

// Everything that describes one compressor character to the compressor channel.
struct CompressorSettings
{
    CompressorSettings() noexcept = default;

    // Gain change in dB of the whole two-stage static curve at level x dB.
    // The second stage exists only while ratio2 > ratio.
    [[nodiscard]] double getGainReduction (double x) const noexcept;

    double inputGainDb = 0.0;
    double outputGainDb = 0.0;
    double thresholdDb = 0.0;
    double ratio = 4.0;
    double kneeDb = 0.0;
    double threshold2Db = 0.0;
    double ratio2 = 0.0;
    double knee2Db = 0.0;
    double attackMs = 10.0;
    double releaseMs = 100.0;
    double release2Ms = 0.0;         // > 0 turns the slow second follower on
    double mix = 1.0;                // wet fraction, 0..1
    double link = 1.0;               // detector stereo link, 0..1
    bool externalSidechain = false;  // detector listens to the sidechain input
    double drive = 0.0;              // saturator off at or below 0.001
    double asymmetry = 0.0;          // even-order term before the saturator
};

// A true-peak limiter: the LIMITER character and the safety limiter.
struct LimiterSettings
{
    LimiterSettings() noexcept = default;

    double inputGainDb = 0.0;
    double ceilingDb = -1.0;
    double releaseMs = 50.0;   // the limiter uses at least 0.1 ms
    double lookaheadMs = 5.0;
    double link = 1.0;         // clamped to 0..1 by the limiter
};

struct ModuleSettings
{
    ModuleSettings() noexcept = default;

    int32_t mode = static_cast<int32_t> (ModuleMode::Digital);
    CompressorSettings compressor;
    LimiterSettings limiter;
    double sidechainHighPassHz = 20.0;  // 20.5 Hz or below means off
    int32_t channelMode = static_cast<int32_t> (ChannelMode::Stereo);
};

struct EngineSettings
{
    EngineSettings() noexcept = default;

    int32_t routing = static_cast<int32_t> (Routing::Single);
    ModuleSettings modules[2];      // [0] module A, [1] module B
    double parallelBlend = 0.5;     // Parallel only: 0 = all A, 1 = all B
    bool bypass = false;
    int32_t ditherBits = 0;         // 0 = off, else 16 or 24
    bool safetyLimiter = true;      // false: passes through, still delayed
};
