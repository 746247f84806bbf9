/*
 * Tests a stereo DynamicsEngine from the outside, driving it as a host would: prepare with a
 * sample rate, applySettings at each block start, then processSample once per frame, reading back
 * the three last-gain-reduction fields after each sample. Helpers build test signals and settings,
 * run the engine over index ranges into one shared Output, and compare the result with the input
 * delayed by a latency that is worked out here without using the engine's own arithmetic.
 * Parameterised suites then cover latency per routing and mode, bypass and its crossfade,
 * reconfiguration fades and reverts, parallel blend, mid/side and sidechain channel modes, the
 * safety limiter, dither, determinism, and recovery from non-finite input and settings.
 */
#include "DynamicsEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;
// Every settings field and test table here uses int32_t values, so each enumerator is cast once
// and the case tables below stay short.
constexpr int32_t digital = static_cast<int32_t> (ModuleMode::Digital);
constexpr int32_t opto = static_cast<int32_t> (ModuleMode::Opto);
constexpr int32_t limiter = static_cast<int32_t> (ModuleMode::Limiter);
constexpr int32_t single = static_cast<int32_t> (Routing::Single);
constexpr int32_t series = static_cast<int32_t> (Routing::Series);
constexpr int32_t parallel = static_cast<int32_t> (Routing::Parallel);

// Latency figures worked out from the detector's filter lengths and the
// lookahead rounding rule, independently of the engine's own arithmetic.
int32_t detectorLatency (double fs)
{
    // Up to 50 kHz the detector delay is 256 / 2 + 3 = 131 samples, which covers 44.1 and 48 kHz.
    // Up to 100 kHz it is 64 / 2 + 3 = 35. Above that it is a fixed 7.
    if (fs <= 50000.0)
        return 256 / 2 + 3;
    if (fs <= 100000.0)
        return 64 / 2 + 3;
    return 7;
}

int32_t lookaheadWindow (double fs, double ms)
{
    // Half the lookahead in samples is rounded to nearest, floored at 4, then doubled. For 8 ms at
    // 48 kHz: lround(192) = 192, so the window is 384. For 1.5 ms at 400 Hz: lround(0.3) = 0,
    // raised to 4, so the window is 8. The literal is 4L so that std::max gets two longs to match
    // lround.
    return 2 * static_cast<int32_t> (std::max (4L, std::lround (ms * 0.0005 * fs)));
}

// Module limiters use 8 ms of lookahead and the safety limiter 1.5 ms. At 48 kHz these give 384 +
// 131 = 515 and 72 + 131 = 203 samples.
int32_t moduleLimiterLatency (double fs) { return lookaheadWindow (fs, 8.0) + detectorLatency (fs); }
int32_t safetyLimiterLatency (double fs) { return lookaheadWindow (fs, 1.5) + detectorLatency (fs); }

int32_t expectedLatency (double fs, int32_t routing, int32_t modeA, int32_t modeB)
{
    // Only a limiting module adds delay, and module B counts only outside Single routing.
    const int32_t a = modeA == limiter ? moduleLimiterLatency (fs) : 0;
    const int32_t b = (routing != single && modeB == limiter) ? moduleLimiterLatency (fs) : 0;
    // Series pays both delays, while Parallel pays only the larger because both paths must meet
    // aligned. The safety limiter is added in every structure, so series with both modules
    // limiting at 48 kHz is 515 + 515 + 203 = 1233.
    const int32_t modules = routing == series ? a + b : std::max (a, b);
    return modules + safetyLimiterLatency (fs);
}

// Defaults pass audio below 0 dBFS untouched: the compressors' threshold is
// 0 dB and the limiters' ceiling -1 dB, above every test signal's true peak.
EngineSettings transparentSettings (int32_t routing = single, int32_t modeA = digital, int32_t modeB = digital)
{
    EngineSettings s;
    s.routing = routing;
    // modules[0] is A and modules[1] is B. B's mode is set even under Single, where it must not
    // affect latency or sound.
    s.modules[0].mode = modeA;
    s.modules[1].mode = modeB;
    return s;
}

// A compressor that works hard on the test signals, saturator included.
CompressorSettings heavyCompressor()
{
    CompressorSettings c;
    // A 0.5-amplitude sine peaks about 30 dB above this threshold, so ratio 10 gives deep
    // reduction. The drive and asymmetry engage the saturator, and the 6 dB makeup keeps the
    // processed path well away from dry.
    c.thresholdDb = -36.0;
    c.ratio = 10.0;
    c.kneeDb = 6.0;
    c.attackMs = 1.0;
    c.releaseMs = 80.0;
    c.outputGainDb = 6.0;
    c.drive = 2.0;
    c.asymmetry = 0.2;
    return c;
}

struct Stereo
{
    // Both channels always have the same length, and every helper here sizes its work from left.
    std::vector<double> left, right;
};

// A sum of sines whose true peak can never exceed the sum of their amplitudes.
Stereo multiSine (double fs, std::size_t length, double totalAmplitude)
{
    // Five partials at one fifth of the amplitude each, all below 22.05 kHz, so they stay under
    // Nyquist at every rate this file uses them at.
    const double freqs[] = { 97.0, 431.0, 1873.0, 5021.0, 11113.0 };
    const double share = totalAmplitude / 5.0;
    Stereo s { std::vector<double> (length), std::vector<double> (length) };

    for (std::size_t n = 0; n < length; ++n)
    {
        double l = 0.0, r = 0.0;
        for (int k = 0; k < 5; ++k)
        {
            const double phase = 2.0 * pi * freqs[k] * static_cast<double> (n) / fs;
            // Left and right get different phase offsets, so a swapped or summed channel would
            // show up in the delay comparisons.
            l += share * std::sin (phase + 0.3 * k);
            r += share * std::sin (phase + 1.1 * k + 0.5);
        }
        s.left[n] = l;
        s.right[n] = r;
    }
    return s;
}

Stereo constant (std::size_t length, double value)
{
    // DC in both channels, used where an output level is read off directly against a fade or
    // crossfade formula.
    return { std::vector<double> (length, value), std::vector<double> (length, value) };
}

Stereo sine (double fs, std::size_t length, double freq, double amplitude)
{
    Stereo s { std::vector<double> (length), std::vector<double> (length) };
    for (std::size_t n = 0; n < length; ++n)
        s.left[n] = s.right[n] = amplitude * std::sin (2.0 * pi * freq * static_cast<double> (n) / fs);
    return s;
}

struct Output
{
    Stereo audio;
    // Per-sample copies of the engine's three last-reduction fields, indexed like audio.
    std::vector<double> reductionA, reductionB, reductionSafety;
};

// Runs [from, to) of the input through the engine in place of a host: settings
// once per block, then every sample. The sidechain is silent.
void run (DynamicsEngine& engine, const EngineSettings& settings, const Stereo& input,
          std::size_t from, std::size_t to, Output& out, std::size_t blockSize = 64)
{
    // resize keeps the samples already written, so successive run calls over adjacent ranges fill
    // one Output. Every buffer is sized from the whole input, not from [from, to).
    out.audio.left.resize (input.left.size());
    out.audio.right.resize (input.left.size());
    out.reductionA.resize (input.left.size());
    out.reductionB.resize (input.left.size());
    out.reductionSafety.resize (input.left.size());

    // Blocks are counted from `from`, so a call that starts mid-stream begins a fresh block and
    // its settings take effect at exactly that sample. The last block may be short, and an empty
    // range writes nothing.
    for (std::size_t start = from; start < to; start += blockSize)
    {
        engine.applySettings (settings);

        for (std::size_t n = start; n < std::min (to, start + blockSize); ++n)
        {
            double l = input.left[n], r = input.right[n];
            // The frame is processed in place. The last two arguments are the sidechain pair,
            // which is silent here.
            engine.processSample (l, r, 0.0, 0.0);
            out.audio.left[n] = l;
            out.audio.right[n] = r;
            out.reductionA[n] = engine.lastGainReductionA;
            out.reductionB[n] = engine.lastGainReductionB;
            out.reductionSafety[n] = engine.lastSafetyGainReduction;
        }
    }
}

Output runAll (DynamicsEngine& engine, const EngineSettings& settings, const Stereo& input, std::size_t blockSize = 64)
{
    Output out;
    run (engine, settings, input, 0, input.left.size(), out, blockSize);
    return out;
}

// Largest deviation of the output from the input delayed by `delay` (zeros
// before the input started), scaled by `gain`, over [from, to).
double maxDelayError (const Output& out, const Stereo& in, int32_t delay, std::size_t from, std::size_t to, double gain = 1.0)
{
    double worst = 0.0;
    for (std::size_t n = from; n < to; ++n)
    {
        // Before `delay` samples the chain can only have emitted silence, so the expected value
        // there is 0 and no index is taken below zero.
        const bool filled = n >= static_cast<std::size_t> (delay);
        const double l = filled ? in.left[n - static_cast<std::size_t> (delay)] * gain : 0.0;
        const double r = filled ? in.right[n - static_cast<std::size_t> (delay)] * gain : 0.0;
        worst = std::max ({ worst, std::fabs (out.audio.left[n] - l), std::fabs (out.audio.right[n] - r) });
    }
    return worst;
}

// Truncates toward zero: 0.0013 s at 48 kHz is 62.4, which gives 62 samples.
std::size_t samplesFor (double fs, double seconds) { return static_cast<std::size_t> (fs * seconds); }

// Used only for printing. Any routing other than Single or Series prints as Parallel, and any mode
// other than Limiter or Opto prints as Dig.
const char* routingName (int32_t r) { return r == single ? "Single" : r == series ? "Series" : "Parallel"; }
const char* modeName (int32_t m) { return m == limiter ? "Lim" : m == opto ? "Opto" : "Dig"; }

// ---------------------------------------------------------------------------

TEST (DynamicsEngineLatency, ReferenceFiguresAt48k)
{
    // Guards the derivation the other tests rely on.
    EXPECT_EQ (expectedLatency (48000.0, single, digital, limiter), 203);
    // Module A limiting gives 515 + 203 = 718. In parallel, two limiting modules still cost only
    // the larger delay, so that is also 718.
    EXPECT_EQ (expectedLatency (48000.0, single, limiter, digital), 718);
    EXPECT_EQ (expectedLatency (48000.0, parallel, limiter, limiter), 718);
    // Series with both modules limiting pays 515 twice: 1030 + 203 = 1233.
    EXPECT_EQ (expectedLatency (48000.0, series, limiter, limiter), 1233);
}

struct LatencyCase
{
    double fs;
    int32_t routing, modeA, modeB;
};

// gtest calls this overload to describe the parameter in test names and failure messages, instead
// of dumping raw bytes.
void PrintTo (const LatencyCase& c, std::ostream* os)
{
    *os << c.fs << " Hz " << routingName (c.routing) << " A=" << modeName (c.modeA) << " B=" << modeName (c.modeB);
}

class DynamicsEngineLatency : public testing::TestWithParam<LatencyCase> {};

TEST_P (DynamicsEngineLatency, ReportedLatencyIsTheDelayAnImpulseTakes)
{
    const auto& c = GetParam();
    const int32_t expected = expectedLatency (c.fs, c.routing, c.modeA, c.modeB);

    DynamicsEngine engine;
    engine.prepare (c.fs);
    engine.applySettings (transparentSettings (c.routing, c.modeA, c.modeB));
    // Latency is read straight after applySettings, before any audio, so the engine must know it
    // from the settings alone.
    ASSERT_EQ (engine.getLatencySamples(), expected);

    // Any misaligned path would split the impulse in two.
    Stereo impulse = constant (static_cast<std::size_t> (expected) + 200, 0.0);
    // The impulse sits at sample 10 with opposite signs per channel. With length expected + 200,
    // its delayed copy lands at 10 + expected, well inside the buffer.
    impulse.left[10] = 0.25;
    impulse.right[10] = -0.25;
    const auto out = runAll (engine, transparentSettings (c.routing, c.modeA, c.modeB), impulse);

    // Checking the whole buffer needs silence everywhere except exactly ±0.25 at the delayed
    // position. An extra path at another delay would leave a second spike.
    EXPECT_LT (maxDelayError (out, impulse, expected, 0, impulse.left.size()), 1e-12);
    EXPECT_EQ (engine.getLatencySamples(), expected);
}

std::vector<LatencyCase> allLatencyCases()
{
    std::vector<LatencyCase> cases;
    // 4 rates × 3 routings × 2 A modes × 2 B modes gives 48 cases. A is Digital or Limiter and B
    // is Opto or Limiter, so every routing meets zero, one and two limiting modules.
    for (const double fs : { 44100.0, 48000.0, 96000.0, 192000.0 })
        for (const int32_t routing : { single, series, parallel })
            for (const int32_t a : { digital, limiter })
                for (const int32_t b : { opto, limiter })
                    cases.push_back ({ fs, routing, a, b });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (EveryRoutingAndMode, DynamicsEngineLatency, testing::ValuesIn (allLatencyCases()));

// ---------------------------------------------------------------------------

TEST (DynamicsEngineGuard, ProcessingBeforePrepareOrSettingsIsSilent)
{
    DynamicsEngine engine;
    double l = 0.5, r = -0.5;
    // Even a nonzero sidechain cannot make an unprepared engine pass audio.
    engine.processSample (l, r, 0.1, 0.1);
    EXPECT_EQ (l, 0.0);
    EXPECT_EQ (r, 0.0);

    // Settings before prepare are only kept; prepare still wants fresh ones.
    engine.applySettings (transparentSettings());
    l = 0.5;
    engine.processSample (l, r, 0.0, 0.0);
    EXPECT_EQ (l, 0.0);

    // prepare alone, without settings applied after it, still leaves the output silent and the
    // reduction reading at 0.
    engine.prepare (48000.0);
    l = 0.5;
    engine.processSample (l, r, 0.0, 0.0);
    EXPECT_EQ (l, 0.0);
    EXPECT_EQ (engine.lastGainReductionA, 0.0);
}

// ---------------------------------------------------------------------------

struct StructureCase
{
    const char* name;
    int32_t routing, modeA, modeB;
};

void PrintTo (const StructureCase& c, std::ostream* os) { *os << c.name; }

// Across all three routings these give zero, one and two limiting modules. Under Single, B's
// limiter does not count.
const StructureCase structures[] = {
    { "SingleDigital", single, digital, limiter },
    { "SingleLimiter", single, limiter, digital },
    { "SeriesBothLimiting", series, limiter, limiter },
    { "ParallelBLimiting", parallel, opto, limiter },
};

class DynamicsEngineBypass : public testing::TestWithParam<StructureCase> {};

TEST_P (DynamicsEngineBypass, SettledBypassIsTheDryInputDelayedWithoutDither)
{
    const auto& c = GetParam();
    const double fs = 48000.0;
    const int32_t latency = expectedLatency (fs, c.routing, c.modeA, c.modeB);

    auto settings = transparentSettings (c.routing, c.modeA, c.modeB);
    // Heavy compression, 18 dB into the limiters and 16-bit dither make the processed output far
    // from dry. A 1e-12 match while bypassed therefore means neither processing nor dither reached
    // the output.
    for (auto& m : settings.modules)
    {
        m.compressor = heavyCompressor();
        m.limiter.inputGainDb = 18.0;
    }
    settings.ditherBits = 16;
    settings.bypass = true;

    const auto input = multiSine (fs, samplesFor (fs, 0.6), 0.9);
    // At 48 kHz, n1 is 9600, n2 is 19200 and settle is 2400. After 2400 samples a crossfade with
    // coefficient 800/48000 = 1/60 leaves a residue of (59/60)^2400, about e^-40.
    const std::size_t n1 = samplesFor (fs, 0.2), n2 = samplesFor (fs, 0.4), settle = samplesFor (fs, 0.05);

    DynamicsEngine engine;
    engine.prepare (fs);
    Output out;
    run (engine, settings, input, 0, n1, out);          // bypassed from the first block: no crossfade
    settings.bypass = false;
    run (engine, settings, input, n1, n2, out);
    settings.bypass = true;
    run (engine, settings, input, n2, input.left.size(), out);

    // A dither step is 3e-5, so any dither or processed residue would show.
    EXPECT_LT (maxDelayError (out, input, latency, 0, n1), 1e-12);
    EXPECT_LT (maxDelayError (out, input, latency, n2 + settle, input.left.size()), 1e-12);
    // This stretch lies after the crossfade into processing has settled, so it must show the
    // processed path.
    EXPECT_GT (maxDelayError (out, input, latency, n1 + settle, n2), 0.05) << "the processed path should differ";
    EXPECT_EQ (engine.getLatencySamples(), latency);
}

TEST_P (DynamicsEngineBypass, TogglingBypassKeepsDryAndProcessedPathsAligned)
{
    const auto& c = GetParam();
    const double fs = 48000.0;
    const int32_t latency = expectedLatency (fs, c.routing, c.modeA, c.modeB);
    // At 0.3 amplitude every structure is transparent, so the processed output equals the delayed
    // dry input and any misalignment between the two would show.
    const auto input = multiSine (fs, samplesFor (fs, 0.5), 0.3);

    DynamicsEngine engine;
    engine.prepare (fs);
    auto settings = transparentSettings (c.routing, c.modeA, c.modeB);
    Output out;

    // Mid-crossfade toggles too: an aligned dry path makes every mix the same signal.
    const std::size_t step = samplesFor (fs, 0.0013);
    for (std::size_t n = 0; n < input.left.size(); n += step)
    {
        settings.bypass = ((n / step) % 3) == 1;
        run (engine, settings, input, n, std::min (n + step, input.left.size()), out);
        // Bypass must never change the reported latency.
        ASSERT_EQ (engine.getLatencySamples(), latency);
    }

    EXPECT_LT (maxDelayError (out, input, latency, 0, input.left.size()), 1e-12);
}

INSTANTIATE_TEST_SUITE_P (Structures, DynamicsEngineBypass, testing::ValuesIn (structures));

class DynamicsEngineBypassCrossfade : public testing::TestWithParam<double> {};

TEST_P (DynamicsEngineBypassCrossfade, GlidesWithCoefficient800OverTheRate)
{
    const double fs = GetParam();
    // At 48 kHz the coefficient is 1/60. At 400 Hz it is 800/400 = 2, which is clamped to 1.
    const double coeff = std::min (800.0 / fs, 1.0);

    // The processed path is silenced (-400 dB makeup), so the output is the dry DC times the mix.
    auto settings = transparentSettings();
    // -400 dB is 1e-20 linear, far below the 1e-9 tolerance, so only the dry path counts.
    settings.modules[0].compressor.outputGainDb = -400.0;
    const double dc = 0.5;
    // 50-sample blocks put both switches, at 1000 and 1400, exactly on block boundaries.
    const std::size_t onAt = 1000, offAt = 1400, length = 1800;
    const auto input = constant (length, dc);

    DynamicsEngine engine;
    engine.prepare (fs);
    Output out;
    run (engine, settings, input, 0, onAt, out, 50);
    settings.bypass = true;
    run (engine, settings, input, onAt, offAt, out, 50);
    settings.bypass = false;
    run (engine, settings, input, offAt, length, out, 50);

    for (std::size_t k = 0; k < offAt - onAt; ++k)
    {
        // The mix moves toward 1 by the coefficient each sample, starting with the first bypassed
        // one. After k + 1 samples it is 1 - (1 - c)^(k+1), so at 48 kHz the first bypassed output
        // is 0.5 × 1/60 ≈ 0.0083.
        const double mix = 1.0 - std::pow (1.0 - coeff, static_cast<double> (k + 1));
        ASSERT_NEAR (out.audio.left[onAt + k], dc * mix, 1e-9) << "sample " << k << " after bypass on";
    }

    // After 400 bypassed samples the mix stands at 1 - (1 - c)^400 and decays from there by a
    // factor of (1 - c) per sample. With c = 1 it jumps straight to 1 and back to 0. The right
    // channel is checked here because, with identical DC, it must match the left.
    const double reached = 1.0 - std::pow (1.0 - coeff, static_cast<double> (offAt - onAt));
    for (std::size_t k = 0; k < length - offAt; ++k)
    {
        const double mix = reached * std::pow (1.0 - coeff, static_cast<double> (k + 1));
        ASSERT_NEAR (out.audio.right[offAt + k], dc * mix, 1e-9) << "sample " << k << " after bypass off";
    }
}

// 400 Hz is low enough for the coefficient to reach 1 (an instant switch).
INSTANTIATE_TEST_SUITE_P (Rates, DynamicsEngineBypassCrossfade, testing::Values (400.0, 44100.0, 48000.0, 96000.0, 192000.0));

// ---------------------------------------------------------------------------

struct FadeCase
{
    const char* name;
    double fs;
    int32_t routingBefore, modeABefore, modeBBefore;
    int32_t routingAfter, modeAAfter, modeBAfter;
    double makeupAfterDb;  // module A's makeup changes with the structure
    bool bypass;           // the fade must silence the dry path too
};

void PrintTo (const FadeCase& c, std::ostream* os) { *os << c.name << " at " << c.fs << " Hz"; }

class DynamicsEngineReconfiguration : public testing::TestWithParam<FadeCase> {};

TEST_P (DynamicsEngineReconfiguration, FadesOutHoldsSilentForTheNewLatencyAndFadesIn)
{
    const auto& c = GetParam();
    // Fades move by 200/fs per sample, so a full fade lasts fs/200 samples: 240 at 48 kHz and
    // 220.5 at 44.1 kHz.
    const double step = 200.0 / c.fs;
    const double fadeLength = c.fs / 200.0;
    const int32_t oldLatency = expectedLatency (c.fs, c.routingBefore, c.modeABefore, c.modeBBefore);
    const int32_t newLatency = expectedLatency (c.fs, c.routingAfter, c.modeAAfter, c.modeBAfter);

    const double dc = 0.25;
    const std::size_t changeAt = samplesFor (c.fs, 0.1);
    // The input covers the fade-out, the silent new latency and another 50 ms, which is enough for
    // the 5 ms fade-in to finish and settle.
    const auto input = constant (changeAt + static_cast<std::size_t> (newLatency) + samplesFor (c.fs, 0.05), dc);

    DynamicsEngine engine;
    engine.prepare (c.fs);
    Output out;
    auto before = transparentSettings (c.routingBefore, c.modeABefore, c.modeBBefore);
    before.bypass = c.bypass;
    run (engine, before, input, 0, changeAt, out);
    ASSERT_EQ (engine.getLatencySamples(), oldLatency);
    // Up to the change, DC has passed the transparent chain at unity.
    ASSERT_NEAR (out.audio.left[changeAt - 1], dc, 1e-15);

    // Parameters wait for the new structure: the fade-out still runs at the old level.
    auto after = transparentSettings (c.routingAfter, c.modeAAfter, c.modeBAfter);
    after.modules[0].compressor.outputGainDb = c.makeupAfterDb;
    after.bypass = c.bypass;
    // A limiting module A ignores the compressor makeup and bypass passes dry, so only a
    // compressing A shows makeupAfterDb. For -3 dB that is 0.25 × 0.708 ≈ 0.177.
    const double levelAfter = dc * (c.modeAAfter == limiter || c.bypass ? 1.0 : std::pow (10.0, 0.05 * c.makeupAfterDb));
    run (engine, after, input, changeAt, input.left.size(), out);
    EXPECT_EQ (engine.getLatencySamples(), newLatency);

    const auto& y = out.audio.left;
    std::size_t firstZero = changeAt;
    // The first exact zero ends the fade-out. Its last sample may be exactly zero or a rounding
    // residue, which is why one sample of slack is allowed below.
    while (firstZero < y.size() && y[firstZero] != 0.0)
        ++firstZero;

    // Fade-out: a straight line to zero over 5 ms (rounding may add a sample).
    const auto fadeOutSamples = static_cast<double> (firstZero - changeAt);
    EXPECT_GE (fadeOutSamples, fadeLength - 1.0);
    EXPECT_LE (fadeOutSamples, fadeLength);
    for (std::size_t n = changeAt; n < firstZero; ++n)
        ASSERT_NEAR (y[n], dc * std::max (0.0, 1.0 - static_cast<double> (n - changeAt + 1) * step), 1e-9) << "fade-out sample " << n - changeAt;

    // The reset sample and then the new latency in silence.
    std::size_t zeros = 0;
    while (firstZero + zeros < y.size() && y[firstZero + zeros] == 0.0)
        ++zeros;
    // Going to Single with module A limiting at 48 kHz, this is 718 + 1 = 719 zeros.
    EXPECT_EQ (zeros, static_cast<std::size_t> (newLatency) + 1);

    // Fade-in: back up in 5 ms, then steady.
    const std::size_t fadeInStart = firstZero + zeros;
    for (std::size_t n = fadeInStart; n < y.size(); ++n)
    {
        // The fade-in mirrors the fade-out from zero and is clamped at unity after fs/200 samples.
        // With identical DC in both channels, the channels must stay equal.
        const double gain = std::min (1.0, static_cast<double> (n - fadeInStart + 1) * step);
        ASSERT_NEAR (y[n], levelAfter * gain, 1e-9) << "fade-in sample " << n - fadeInStart;
        ASSERT_EQ (y[n], out.audio.right[n]);
    }
    EXPECT_NEAR (y.back(), levelAfter, 1e-15);
}

INSTANTIATE_TEST_SUITE_P (Changes, DynamicsEngineReconfiguration, testing::Values (
    FadeCase { "SingleADigitalToLimiter", 48000.0, single, digital, digital, single, limiter, digital, 0.0, false },
    FadeCase { "SingleALimiterToDigital", 48000.0, single, limiter, digital, single, digital, digital, -3.0, false },
    FadeCase { "SeriesADigitalToLimiter", 44100.0, series, digital, digital, series, limiter, digital, 0.0, false },
    FadeCase { "SeriesBJoinsLimiting", 96000.0, series, limiter, opto, series, limiter, limiter, 0.0, false },
    FadeCase { "ParallelAJoinsLimitingSameLatency", 48000.0, parallel, digital, limiter, parallel, limiter, limiter, 0.0, false },
    FadeCase { "RoutingSingleToSeriesWithBLimiting", 192000.0, single, digital, limiter, series, digital, limiter, -6.0, false },
    FadeCase { "BypassedSeriesBJoinsLimiting", 48000.0, series, opto, digital, series, opto, limiter, -6.0, true }));

TEST (DynamicsEngineReconfiguration, ModuleBModeUnderSingleNeverFades)
{
    const double fs = 48000.0;
    const auto input = multiSine (fs, samplesFor (fs, 0.3), 0.3);

    DynamicsEngine engine;
    engine.prepare (fs);
    Output out;

    const std::size_t block = 480;
    for (std::size_t n = 0, k = 0; n < input.left.size(); n += block, ++k)
    {
        // Every mode, LIMITER included, in and out.
        const auto modeB = static_cast<int32_t> ((k * 5) % 7);
        run (engine, transparentSettings (single, digital, modeB), input, n, std::min (n + block, input.left.size()), out);
        // Under Single, B's mode never counts, so latency stays at 203 whatever B is set to.
        ASSERT_EQ (engine.getLatencySamples(), expectedLatency (fs, single, digital, digital));
    }

    // An exact delayed copy over the whole run means no reconfiguration fade ever started.
    EXPECT_LT (maxDelayError (out, input, expectedLatency (fs, single, digital, digital), 0, input.left.size()), 1e-12);
}

// Settles the module A compressor into a few dB of reduction on a sine.
struct CompressingRun
{
    double fs = 48000.0;
    // Members initialise in declaration order, so fs is set before input is built from it.
    Stereo input = sine (fs, samplesFor (fs, 0.6), 997.0, 0.5);
    EngineSettings settings;

    CompressingRun()
    {
        settings = transparentSettings (single, digital, limiter);
        settings.modules[0].compressor = heavyCompressor();
        // A 400 ms release lets the settled reduction change only slowly, so any jump at the
        // switch point stands out.
        settings.modules[0].compressor.releaseMs = 400.0;
    }
};

TEST (DynamicsEngineReconfiguration, CharacterSwitchAppliesAtOnceAndKeepsTheEnvelope)
{
    CompressingRun r;
    const std::size_t switchAt = samplesFor (r.fs, 0.3);

    DynamicsEngine reference, switched;
    reference.prepare (r.fs);
    switched.prepare (r.fs);
    // The reference engine runs the whole input without any switch.
    const auto expected = runAll (reference, r.settings, r.input);

    // Same curve under another character: nothing at all may change.
    Output out;
    run (switched, r.settings, r.input, 0, switchAt, out);
    auto optoSame = r.settings;
    optoSame.modules[0].mode = opto;
    // Changing only the character, with an identical curve, must give output equal bit for bit to
    // the engine that never switched.
    run (switched, optoSame, r.input, switchAt, r.input.left.size(), out);

    for (std::size_t n = 0; n < r.input.left.size(); ++n)
        ASSERT_EQ (out.audio.left[n], expected.audio.left[n]) << "sample " << n;

    // Another curve: the reduction continues from where it was instead of
    // restarting from 0 dB as a reset would.
    DynamicsEngine changed;
    changed.prepare (r.fs);
    Output out2;
    run (changed, r.settings, r.input, 0, switchAt, out2);
    auto optoOther = r.settings;
    optoOther.modules[0].mode = opto;
    // A different threshold, ratio, knee and second release make a curve that would reset the
    // reduction if the engine treated it as structural.
    optoOther.modules[0].compressor.thresholdDb = -20.0;
    optoOther.modules[0].compressor.ratio = 3.0;
    optoOther.modules[0].compressor.kneeDb = 12.0;
    optoOther.modules[0].compressor.release2Ms = 2500.0;
    run (changed, optoOther, r.input, switchAt, r.input.left.size(), out2);

    const double before = out2.reductionA[switchAt - 1];
    ASSERT_LT (before, -10.0);
    // The first sample under the new curve must be within 0.5 dB of a reduction deeper than 10 dB,
    // so the envelope carried over instead of restarting at 0.
    EXPECT_NEAR (out2.reductionA[switchAt], before, 0.5);
    // No fade and no latency change: character and curve are not structure.
    EXPECT_EQ (changed.getLatencySamples(), expectedLatency (r.fs, single, digital, digital));
}

struct RevertCase
{
    const char* name;
    int32_t routingAway, modeAAway, modeBAway;
    std::size_t secondChangeAfter;  // 0: no second change on the way
    int32_t routingAway2, modeAAway2, modeBAway2;
    int32_t routingBack, modeABack, modeBBack;
    std::size_t revertAfter;
};

void PrintTo (const RevertCase& c, std::ostream* os) { *os << c.name; }

class DynamicsEngineRevert : public testing::TestWithParam<RevertCase> {};

TEST_P (DynamicsEngineRevert, ChangeTakenBackWithinTheFadeOutNeverResets)
{
    const auto& c = GetParam();
    CompressingRun r;
    const std::size_t changeAt = samplesFor (r.fs, 0.3), backAt = changeAt + c.revertAfter;
    // One fade step per sample is 1/240 at 48 kHz.
    const double step = 200.0 / r.fs;

    DynamicsEngine reference, engine;
    reference.prepare (r.fs);
    engine.prepare (r.fs);
    // Both engines use 50-sample blocks, so settings reach them at the same samples.
    const auto expected = runAll (reference, r.settings, r.input, 50);

    const auto withStructure = [&] (int32_t routing, int32_t modeA, int32_t modeB)
    {
        auto s = r.settings;
        s.routing = routing;
        s.modules[0].mode = modeA;
        s.modules[1].mode = modeB;
        return s;
    };
    // With no second change, secondAt equals backAt and the middle run below covers an empty
    // range.
    const std::size_t secondAt = changeAt + (c.secondChangeAfter > 0 ? c.secondChangeAfter : c.revertAfter);

    Output out;
    run (engine, r.settings, r.input, 0, changeAt, out, 50);
    run (engine, withStructure (c.routingAway, c.modeAAway, c.modeBAway), r.input, changeAt, secondAt, out, 50);
    run (engine, withStructure (c.routingAway2, c.modeAAway2, c.modeBAway2), r.input, secondAt, backAt, out, 50);
    run (engine, withStructure (c.routingBack, c.modeABack, c.modeBBack), r.input, backAt, r.input.left.size(), out, 50);

    // The output is the untouched run times a fade that turns round where the
    // change was taken back: no silence, no restarted envelope.
    double gain = 1.0;
    for (std::size_t n = 0; n < r.input.left.size(); ++n)
    {
        // This mirrors the engine's fade: down one step per sample while the change stands, then
        // up one step per sample until unity. With revertAfter 200 the gain bottoms at 1 - 200/240
        // ≈ 0.167 and recovers over 200 more samples.
        if (n >= changeAt && n < backAt)
            gain -= step;
        else if (n >= backAt)
            gain = std::min (gain + step, 1.0);

        ASSERT_NEAR (out.audio.left[n], expected.audio.left[n] * gain, 1e-12) << "sample " << n;
        // Exact equality of reduction with the reference shows the compressor never saw the fade
        // or a reset.
        ASSERT_EQ (out.reductionA[n], expected.reductionA[n]) << "sample " << n;
    }
    EXPECT_GT (1.0 - static_cast<double> (c.revertAfter) * step, 0.0) << "the revert must fall inside the fade-out";
    // Every case ends at Single with A Digital or Opto, which is 203 samples.
    EXPECT_EQ (engine.getLatencySamples(), expectedLatency (r.fs, single, digital, digital));
}

// In ALimiterThenOptoWithTheSameCurve, module A comes back as Opto yet still matches the Digital
// reference, since a change of character alone leaves output unchanged.
INSTANTIATE_TEST_SUITE_P (Changes, DynamicsEngineRevert, testing::Values (
    RevertCase { "ALimiterAndBack", single, limiter, limiter, 0, single, limiter, limiter, single, digital, limiter, 100 },
    RevertCase { "SeriesWithBLimiterAndBack", series, digital, limiter, 0, series, digital, limiter, single, digital, limiter, 150 },
    RevertCase { "ALimiterThenOptoWithTheSameCurve", single, limiter, limiter, 0, single, limiter, limiter, single, opto, limiter, 200 },
    RevertCase { "TwoChangesThenBack", parallel, limiter, limiter, 100, series, digital, limiter, single, digital, limiter, 200 }));

// ---------------------------------------------------------------------------

struct ParallelCase
{
    const char* name;
    int32_t modeA, modeB;
    double blend;
    double gainADb;  // makeup of module A when it compresses, to tell the paths apart
};

void PrintTo (const ParallelCase& c, std::ostream* os) { *os << c.name; }

class DynamicsEngineParallel : public testing::TestWithParam<ParallelCase> {};

TEST_P (DynamicsEngineParallel, PathsMeetAlignedAndBlendFromAToB)
{
    const auto& c = GetParam();
    const double fs = 48000.0;
    const int32_t latency = expectedLatency (fs, parallel, c.modeA, c.modeB);
    const auto input = multiSine (fs, samplesFor (fs, 0.2), 0.3);

    auto settings = transparentSettings (parallel, c.modeA, c.modeB);
    settings.parallelBlend = c.blend;
    settings.modules[0].compressor.outputGainDb = c.gainADb;

    DynamicsEngine engine;
    engine.prepare (fs);
    const auto out = runAll (engine, settings, input);

    // A limiting A ignores makeup. The output is A × (1 - blend) + B × blend, with B at unity. For
    // blend 0.25 and -6 dB: 0.501 × 0.75 + 0.25 ≈ 0.626.
    const double gainA = c.modeA == limiter ? 1.0 : std::pow (10.0, 0.05 * c.gainADb);
    const double gain = gainA * (1.0 - c.blend) + c.blend;
    // One delayed-and-scaled comparison can only pass if both paths arrive with the same latency.
    EXPECT_LT (maxDelayError (out, input, latency, 0, input.left.size(), gain), 1e-12);
}

INSTANTIATE_TEST_SUITE_P (Cases, DynamicsEngineParallel, testing::Values (
    ParallelCase { "OnlyALimitingHalfBlend", limiter, digital, 0.5, 0.0 },
    ParallelCase { "OnlyBLimitingHalfBlend", opto, limiter, 0.5, 0.0 },
    ParallelCase { "BothLimiting", limiter, limiter, 0.5, 0.0 },
    ParallelCase { "NoneLimiting", digital, opto, 0.5, 0.0 },
    ParallelCase { "BlendZeroIsAllA", digital, limiter, 0.0, -6.0 },
    ParallelCase { "BlendOneIsAllB", digital, limiter, 1.0, -6.0 },
    ParallelCase { "QuarterBlendAgainstDelayedB", digital, limiter, 0.25, -6.0 }));

// ---------------------------------------------------------------------------

struct ChannelModeCase
{
    const char* name;
    int32_t channelMode;
    bool processesMid;
};

void PrintTo (const ChannelModeCase& c, std::ostream* os) { *os << c.name; }

class DynamicsEngineChannelMode : public testing::TestWithParam<ChannelModeCase> {};

TEST_P (DynamicsEngineChannelMode, ProcessesOneOfMidAndSideAndPassesTheOther)
{
    const auto& c = GetParam();
    const double fs = 48000.0;
    const std::size_t length = samplesFor (fs, 0.3);

    Stereo input { std::vector<double> (length), std::vector<double> (length) };
    for (std::size_t n = 0; n < length; ++n)
    {
        const double t = static_cast<double> (n) / fs;
        // Mid is 0.45 at 440 Hz and side is 0.3 at 1310 Hz, so L = M + S and R = M - S.
        const double mid = 0.45 * std::sin (2.0 * pi * 440.0 * t);
        const double side = 0.3 * std::sin (2.0 * pi * 1310.0 * t + 0.4);
        input.left[n] = mid + side;
        input.right[n] = mid - side;
    }

    auto settings = transparentSettings();
    settings.modules[0].compressor = heavyCompressor();
    // With no makeup, the passed component must come through at exactly unity.
    settings.modules[0].compressor.outputGainDb = 0.0;
    settings.modules[0].channelMode = c.channelMode;

    DynamicsEngine engine;
    engine.prepare (fs);
    const auto out = runAll (engine, settings, input);

    const auto latency = static_cast<std::size_t> (expectedLatency (fs, single, digital, digital));
    double passedError = 0.0, processedChange = 0.0;
    // Starting at the latency skips the leading silence, so input index n - latency is always
    // valid.
    for (std::size_t n = latency; n < length; ++n)
    {
        // (L + R) / 2 and (L - R) / 2 recover the M and S used to build the input.
        const double inMid = (input.left[n - latency] + input.right[n - latency]) * 0.5;
        const double inSide = (input.left[n - latency] - input.right[n - latency]) * 0.5;
        const double outMid = (out.audio.left[n] + out.audio.right[n]) * 0.5;
        const double outSide = (out.audio.left[n] - out.audio.right[n]) * 0.5;
        const double passed = c.processesMid ? outSide - inSide : outMid - inMid;
        const double processed = c.processesMid ? outMid - inMid : outSide - inSide;
        passedError = std::max (passedError, std::fabs (passed));
        processedChange = std::max (processedChange, std::fabs (processed));
    }

    EXPECT_LT (passedError, 1e-12);
    // The processed component must move by more than 0.1, so the compressor really acted on it.
    EXPECT_GT (processedChange, 0.1);
}

// Any value other than Stereo and Mid is Side.
INSTANTIATE_TEST_SUITE_P (Modes, DynamicsEngineChannelMode, testing::Values (
    ChannelModeCase { "Mid", static_cast<int32_t> (ChannelMode::Mid), true },
    ChannelModeCase { "Side", static_cast<int32_t> (ChannelMode::Side), false },
    ChannelModeCase { "OutOfRangeActsAsSide", 7, false }));

struct SidechainCase
{
    const char* name;
    int32_t channelMode;
    double rightSign;  // sidechain right = rightSign * sidechain left
    bool reduces;
};

void PrintTo (const SidechainCase& c, std::ostream* os) { *os << c.name; }

class DynamicsEngineSidechain : public testing::TestWithParam<SidechainCase> {};

TEST_P (DynamicsEngineSidechain, DetectorHearsTheSidechainOfItsChannelMode)
{
    const auto& c = GetParam();
    const double fs = 48000.0;
    // The key is a 0.7-amplitude sine at 300 Hz for 0.1 s.
    const auto key = sine (fs, samplesFor (fs, 0.1), 300.0, 0.7);

    auto settings = transparentSettings();
    settings.modules[0].compressor = heavyCompressor();
    settings.modules[0].compressor.externalSidechain = true;
    settings.modules[0].channelMode = c.channelMode;

    DynamicsEngine engine;
    engine.prepare (fs);
    // Settings are applied once. The loop below calls processSample directly, so no later block
    // boundary re-sends them.
    engine.applySettings (settings);

    double deepest = 0.0;
    for (std::size_t n = 0; n < key.left.size(); ++n)
    {
        // Quiet programme, loud key: only the key can cause reduction.
        double l = 0.001, r = -0.001;
        // rightSign -1 makes the key pure side (L + R = 0), and +1 makes it pure mid (L - R = 0).
        // A mid or side detector therefore hears the key either fully or not at all.
        engine.processSample (l, r, key.left[n], c.rightSign * key.left[n]);
        // Reduction readings are 0 or below, so the minimum is the deepest reduction seen.
        deepest = std::min (deepest, engine.lastGainReductionA);
    }

    if (c.reduces)
        EXPECT_LT (deepest, -10.0);
    else
        EXPECT_EQ (deepest, 0.0);
}

INSTANTIATE_TEST_SUITE_P (Modes, DynamicsEngineSidechain, testing::Values (
    SidechainCase { "StereoHearsEitherSide", static_cast<int32_t> (ChannelMode::Stereo), -1.0, true },
    SidechainCase { "MidHearsTheSum", static_cast<int32_t> (ChannelMode::Mid), 1.0, true },
    SidechainCase { "MidIgnoresAnOutOfPhaseKey", static_cast<int32_t> (ChannelMode::Mid), -1.0, false },
    SidechainCase { "SideHearsTheDifference", static_cast<int32_t> (ChannelMode::Side), -1.0, true },
    SidechainCase { "SideIgnoresAnInPhaseKey", static_cast<int32_t> (ChannelMode::Side), 1.0, false }));

TEST (DynamicsEngineChannelModeMono, MidEqualsStereoOnAMonoSource)
{
    const double fs = 48000.0;
    const auto mono = sine (fs, samplesFor (fs, 0.3), 220.0, 0.8);

    // Each variant moves link, detector high-pass or drive away from the others, so each
    // state-keeping part is compared on its own.
    struct Variant { const char* name; double link; double highPassHz; double drive; };
    for (const auto& v : { Variant { "linked", 1.0, 20.0, 0.0 },
                           Variant { "unlinked with high-pass", 0.3, 150.0, 0.0 },
                           Variant { "saturated", 0.0, 20.0, 3.0 } })
    {
        auto settings = transparentSettings();
        settings.modules[0].compressor = heavyCompressor();
        settings.modules[0].compressor.link = v.link;
        settings.modules[0].compressor.drive = v.drive;
        settings.modules[0].sidechainHighPassHz = v.highPassHz;

        DynamicsEngine stereo, mid;
        stereo.prepare (fs);
        mid.prepare (fs);
        const auto a = runAll (stereo, settings, mono);
        // Only channelMode differs between the two engines. On identical channels side is zero, so
        // mid-only processing must match stereo bit for bit.
        settings.modules[0].channelMode = static_cast<int32_t> (ChannelMode::Mid);
        const auto b = runAll (mid, settings, mono);

        for (std::size_t n = 0; n < mono.left.size(); ++n)
        {
            ASSERT_EQ (a.audio.left[n], b.audio.left[n]) << v.name << ", sample " << n;
            ASSERT_EQ (a.audio.right[n], b.audio.right[n]) << v.name << ", sample " << n;
        }
    }
}

// ---------------------------------------------------------------------------

class DynamicsEngineSafety : public testing::TestWithParam<double> {};

TEST_P (DynamicsEngineSafety, SwitchedOffItStillDelaysAndLetsPeaksThrough)
{
    const double fs = GetParam();
    const int32_t latency = expectedLatency (fs, single, digital, digital);
    // A sum of amplitudes of 4.0 can reach about 12 dB above full scale.
    const auto input = multiSine (fs, samplesFor (fs, 0.2), 4.0);

    // Ratio 1: module A passes any level.
    auto settings = transparentSettings();
    settings.modules[0].compressor.ratio = 1.0;

    DynamicsEngine off, on;
    off.prepare (fs);
    on.prepare (fs);
    settings.safetyLimiter = false;
    const auto passed = runAll (off, settings, input);
    settings.safetyLimiter = true;
    const auto limited = runAll (on, settings, input);

    // Switching the safety limiter off keeps its delay: latency stays 203.
    EXPECT_EQ (off.getLatencySamples(), latency);
    EXPECT_LT (maxDelayError (passed, input, latency, 0, input.left.size()), 1e-12);

    double peak = 0.0;
    for (const double v : limited.audio.left)
        peak = std::max (peak, std::fabs (v));
    EXPECT_LE (peak, 1.0 + 1e-6);  // the detector works in single precision
    // The peak must stay above 0.9, so the limiter holds full scale without crushing the signal.
    EXPECT_GT (peak, 0.9);
}

TEST_P (DynamicsEngineSafety, SwitchedOffWhileLimitingItReleasesAt100ms)
{
    const double fs = GetParam();
    // A 2.0-amplitude sine needs 20·log10(2) ≈ 6.02 dB to reach unity, and that is checked just
    // before switch-off.
    const auto input = sine (fs, samplesFor (fs, 1.0), 1000.0, 2.0);
    const std::size_t offAt = samplesFor (fs, 0.4);

    auto settings = transparentSettings();
    settings.modules[0].compressor.ratio = 1.0;

    DynamicsEngine engine;
    engine.prepare (fs);
    Output out;
    run (engine, settings, input, 0, offAt, out);
    settings.safetyLimiter = false;
    run (engine, settings, input, offAt, input.left.size(), out);

    ASSERT_NEAR (out.reductionSafety[offAt - 1], -6.02, 0.1);

    // Past the window's hold the shortfall from unity decays by 1/e per 100 ms.
    const auto shortfall = [&] (std::size_t n) { return 1.0 - std::pow (10.0, 0.05 * out.reductionSafety[n]); };
    // t1 is 20 ms after switch-off and t2 is 100 ms later.
    const std::size_t t1 = offAt + samplesFor (fs, 0.02), t2 = t1 + samplesFor (fs, 0.1);
    // A shortfall ratio of e^-1 ≈ 0.368 over 100 ms is a one-pole release with a 100 ms time
    // constant.
    EXPECT_NEAR (shortfall (t2) / shortfall (t1), std::exp (-1.0), 1e-3);

    for (std::size_t n = t1; n + 1 < input.left.size(); ++n)
        ASSERT_GE (out.reductionSafety[n + 1], out.reductionSafety[n]) << "no further reduction once off";
}

INSTANTIATE_TEST_SUITE_P (Rates, DynamicsEngineSafety, testing::Values (44100.0, 48000.0, 96000.0, 192000.0));

// ---------------------------------------------------------------------------

uint32_t xorshift32 (uint32_t s)
{
    // Three shift-and-xor steps on 32 bits. A zero state stays zero, so the generator must start
    // from a nonzero seed.
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
}

class DynamicsEngineDither : public testing::TestWithParam<int32_t> {};

TEST_P (DynamicsEngineDither, QuantisesWithTriangularNoiseFromTheSeed)
{
    const int32_t bits = GetParam();
    const double fs = 48000.0;
    // q = 2^(bits - 1) is the number of steps per unit amplitude: 32768 for 16 bits and 8388608
    // for 24.
    const double q = std::pow (2.0, bits - 1);
    const int32_t latency = expectedLatency (fs, single, digital, digital);
    // 2000 samples is well past the 203-sample latency, so both leading silence and signal are
    // checked.
    const auto input = multiSine (fs, 2000, 0.3);

    auto settings = transparentSettings();
    settings.ditherBits = bits;

    DynamicsEngine engine;  // a new engine starts from the seed
    engine.prepare (fs);
    const auto out = runAll (engine, settings, input);

    // Noise: two xorshift32 steps per sample value, left before right. The
    // chain's first `latency` outputs are silence, so those carry the noise alone.
    uint32_t state = 0x9E3779B9u;
    for (std::size_t n = 0; n < input.left.size(); ++n)
    {
        const double x[2] = { n >= static_cast<std::size_t> (latency) ? input.left[n - latency] : 0.0,
                              n >= static_cast<std::size_t> (latency) ? input.right[n - latency] : 0.0 };
        const double y[2] = { out.audio.left[n], out.audio.right[n] };

        for (int ch = 0; ch < 2; ++ch)
        {
            // Each channel sample takes two draws, and the state moves past both before the next
            // channel.
            const uint32_t r1 = xorshift32 (state);
            const uint32_t r2 = xorshift32 (r1);
            state = r2;
            const double unit = 1.0 / 4294967296.0;
            // Each draw scaled by 2^-32 lies in [0, 1), so r1 - r2 is triangular noise in (-1, 1)
            // step. It is added before floor(x + 0.5) rounds to nearest, so in silence the output
            // is -1, 0 or +1 step.
            const double expected = std::floor (q * x[ch] + 0.5 + static_cast<double> (r1) * unit - static_cast<double> (r2) * unit) / q;

            ASSERT_EQ (y[ch], expected) << "sample " << n << " channel " << ch;
            // y × q must be an integer, so the output lies on the grid of the word length.
            ASSERT_EQ (y[ch] * q, std::round (y[ch] * q)) << "not on the word's grid at sample " << n;
            // Rounding adds at most half a step and the noise less than one, which gives the 1.5/q
            // bound.
            ASSERT_LE (std::fabs (y[ch] - x[ch]), 1.5 / q);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (WordLengths, DynamicsEngineDither, testing::Values (16, 24));

// ---------------------------------------------------------------------------

TEST (DynamicsEngineDeterminism, BlockSizeAndRepreparingDoNotChangeTheOutput)
{
    const double fs = 48000.0;
    // 1.6 total amplitude drives the Opto-then-limiter series chain into reduction. The assertion
    // below requires A to go past -6 dB, so the gain is changing during the comparison.
    const auto input = multiSine (fs, samplesFor (fs, 0.3), 1.6);
    auto settings = transparentSettings (series, opto, limiter);
    settings.modules[0].compressor = heavyCompressor();
    settings.modules[1].limiter.inputGainDb = 6.0;
    settings.modules[1].limiter.lookaheadMs = 3.0;

    DynamicsEngine engine;
    engine.prepare (fs);
    const auto reference = runAll (engine, settings, input, 512);
    ASSERT_LT (*std::min_element (reference.reductionA.begin(), reference.reductionA.end()), -6.0);

    // Block size 1, block size 7 (which divides neither 512 nor the 14400-sample length) and block
    // size 512 must all reproduce the first run bit for bit.
    for (const std::size_t block : { std::size_t { 1 }, std::size_t { 7 }, std::size_t { 512 } })
    {
        engine.prepare (fs);  // a second prepare must start over as from new
        const auto out = runAll (engine, settings, input, block);
        for (std::size_t n = 0; n < input.left.size(); ++n)
        {
            ASSERT_EQ (out.audio.left[n], reference.audio.left[n]) << "block " << block << ", sample " << n;
            ASSERT_EQ (out.audio.right[n], reference.audio.right[n]) << "block " << block << ", sample " << n;
        }
    }
}

// ---------------------------------------------------------------------------

enum class Recovery { StructuralChange, Prepare };

struct BadInputCase
{
    const char* name;
    double value;
    bool inSidechain;
    int32_t routing, modeA, modeB;
    Recovery recovery;
};

void PrintTo (const BadInputCase& c, std::ostream* os)
{
    *os << c.name << (c.inSidechain ? " in sidechain, " : " in main input, ") << routingName (c.routing)
        << " A=" << modeName (c.modeA) << " B=" << modeName (c.modeB)
        << (c.recovery == Recovery::Prepare ? ", prepare" : ", structural change");
}

class DynamicsEngineBadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P (DynamicsEngineBadInput, OutputIsFiniteAgainOnceTheChainIsReset)
{
    const auto& c = GetParam();
    const double fs = 48000.0;
    const auto input = multiSine (fs, samplesFor (fs, 0.7), 0.9);

    // Everything that keeps state: high-pass, external sidechain, saturator, dual release.
    auto settings = transparentSettings (c.routing, c.modeA, c.modeB);
    for (auto& m : settings.modules)
    {
        m.compressor = heavyCompressor();
        m.compressor.externalSidechain = c.inSidechain;
        m.compressor.release2Ms = 1500.0;
        m.sidechainHighPassHz = 120.0;
        m.limiter.inputGainDb = 12.0;
    }
    // B runs in Mid mode, so a bad left sample also enters its detector through the sum L + R.
    settings.modules[1].channelMode = static_cast<int32_t> (ChannelMode::Mid);

    DynamicsEngine engine;
    engine.prepare (fs);

    // Five bad samples at 0.1 s, from 4800 to 4804.
    const std::size_t badFrom = samplesFor (fs, 0.1), badTo = badFrom + 5;
    // Recovery is at 0.2 s (9600) and checks start at 0.35 s (16800). That leaves 150 ms for the
    // reset, the new latency and the fade-in to pass.
    const std::size_t recoverAt = samplesFor (fs, 0.2), checkFrom = samplesFor (fs, 0.35);
    auto changed = settings;
    // Single becomes Series and every other routing becomes Single, with B limiting. Routing
    // always changes, which forces a fade and a reset.
    changed.routing = c.routing == single ? series : single;
    changed.modules[1].mode = limiter;

    for (std::size_t n = 0; n < input.left.size(); ++n)
    {
        // Settings go in every 64 samples, as run does, and again at the recovery sample. This way
        // a prepare is followed at once by fresh settings, without which the engine stays silent.
        if (n % 64 == 0 || n == recoverAt)
        {
            if (n == recoverAt && c.recovery == Recovery::Prepare)
                engine.prepare (fs);
            engine.applySettings (n >= recoverAt && c.recovery == Recovery::StructuralChange ? changed : settings);
        }

        const bool bad = n >= badFrom && n < badTo;
        double l = input.left[n], r = input.right[n];
        // The sidechain carries the opposite channel at half level, so with an external sidechain
        // the detector reads something other than the programme.
        double sl = 0.5 * input.right[n], sr = 0.5 * input.left[n];
        if (bad)
        {
            if (c.inSidechain)
                sl = c.value;
            else
                l = c.value;
        }

        engine.processSample (l, r, sl, sr);

        if (n >= checkFrom)
        {
            // From 0.35 s on, both outputs and all three reduction readings must be finite.
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r)) << "sample " << n;
            ASSERT_TRUE (std::isfinite (engine.lastGainReductionA) && std::isfinite (engine.lastGainReductionB)
                         && std::isfinite (engine.lastSafetyGainReduction)) << "sample " << n;
        }
    }
}

std::vector<BadInputCase> badInputCases()
{
    struct Value { const char* name; double value; };
    // 1e300 is finite but large enough that squaring it overflows a double.
    const Value values[] = { { "NaN", std::numeric_limits<double>::quiet_NaN() },
                             { "+inf", std::numeric_limits<double>::infinity() },
                             { "-inf", -std::numeric_limits<double>::infinity() },
                             { "1e300", 1e300 } };
    struct Structure { int32_t routing, a, b; };
    const Structure structuresUnderTest[] = { { single, digital, digital },
                                              { single, limiter, digital },
                                              { parallel, opto, limiter },
                                              { series, opto, opto } };

    // 4 values × 2 inputs × 4 structures × 2 recoveries gives 64 cases.
    std::vector<BadInputCase> cases;
    for (const auto& v : values)
        for (const bool sidechain : { false, true })
            for (const auto& s : structuresUnderTest)
                for (const auto recovery : { Recovery::StructuralChange, Recovery::Prepare })
                    cases.push_back ({ v.name, v.value, sidechain, s.routing, s.a, s.b, recovery });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (Cases, DynamicsEngineBadInput, testing::ValuesIn (badInputCases()));


// A host may prepare again in the middle of a reconfiguration fade: the new
// stream starts as from new, with no leftover fade-out or fade-in.
TEST (DynamicsEngineReconfiguration, PrepareDuringAFadeStartsAfresh)
{
    const double fs = 48000.0;
    const auto input = sine (fs, samplesFor (fs, 0.2), 440.0, 0.25);

    DynamicsEngine fresh;
    fresh.prepare (fs);
    // The reference is a fresh engine running Single with A limiting from its first sample.
    const auto expected = runAll (fresh, transparentSettings (single, limiter), input);

    DynamicsEngine engine;
    engine.prepare (fs);
    Output ignored;
    // 2048 samples under the default structure let the engine settle before the change.
    run (engine, transparentSettings(), input, 0, 2048, ignored);
    // Halfway through the fade-out towards a limiting module A.
    run (engine, transparentSettings (single, limiter), input, 0, 128, ignored);

    // prepare lands 128 samples into a 240-sample fade-out and must drop it, the pending structure
    // included. From here on the output must match the fresh engine exactly.
    engine.prepare (fs);
    const auto out = runAll (engine, transparentSettings (single, limiter), input);

    EXPECT_EQ (out.audio.left, expected.audio.left);
    EXPECT_EQ (out.audio.right, expected.audio.right);
}

//==============================================================================
// Every number the engine takes from its settings. Compressor fields are module
// A's, which compresses; limiter fields module B's, which limits.
struct SettingsField
{
    const char* name;
    // A function pointer that returns a reference into the settings, so one table can both name
    // each field and overwrite it. Captureless lambdas convert to it.
    double& (*in) (EngineSettings&);
};

// 22 fields: 16 that drive module A's compressor and detector, 5 for module B's limiter, and the
// parallel blend.
const SettingsField settingsFields[] {
    { "inputGainDb", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.inputGainDb; } },
    { "outputGainDb", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.outputGainDb; } },
    { "thresholdDb", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.thresholdDb; } },
    { "ratio", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.ratio; } },
    { "kneeDb", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.kneeDb; } },
    { "threshold2Db", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.threshold2Db; } },
    { "ratio2", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.ratio2; } },
    { "knee2Db", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.knee2Db; } },
    { "attackMs", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.attackMs; } },
    { "releaseMs", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.releaseMs; } },
    { "release2Ms", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.release2Ms; } },
    { "mix", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.mix; } },
    { "link", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.link; } },
    { "drive", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.drive; } },
    { "asymmetry", [] (EngineSettings& s) -> double& { return s.modules[0].compressor.asymmetry; } },
    { "sidechainHighPassHz", [] (EngineSettings& s) -> double& { return s.modules[0].sidechainHighPassHz; } },
    { "limiterInputGainDb", [] (EngineSettings& s) -> double& { return s.modules[1].limiter.inputGainDb; } },
    { "limiterCeilingDb", [] (EngineSettings& s) -> double& { return s.modules[1].limiter.ceilingDb; } },
    { "limiterReleaseMs", [] (EngineSettings& s) -> double& { return s.modules[1].limiter.releaseMs; } },
    { "limiterLookaheadMs", [] (EngineSettings& s) -> double& { return s.modules[1].limiter.lookaheadMs; } },
    { "limiterLink", [] (EngineSettings& s) -> double& { return s.modules[1].limiter.link; } },
    { "parallelBlend", [] (EngineSettings& s) -> double& { return s.parallelBlend; } },
};

// A compresses with everything that glides or keeps state (gains, mix, drive,
// both stages, dual release, detector high-pass), B limits, and both run in
// parallel so that the blend counts too.
EngineSettings busySettings()
{
    auto s = transparentSettings (parallel, digital, limiter);
    auto& c = s.modules[0].compressor;
    c = heavyCompressor();
    // Nonzero input gain, a partial mix, partial link and a second stage make each of these fields
    // affect the audio, so a bad value in any of them has an effect to leave behind.
    c.inputGainDb = 3.0;
    c.mix = 0.7;
    c.link = 0.5;
    c.threshold2Db = -20.0;
    c.ratio2 = 20.0;
    c.knee2Db = 3.0;
    c.release2Ms = 1500.0;
    s.modules[0].sidechainHighPassHz = 120.0;
    s.modules[1].limiter.inputGainDb = 12.0;
    s.parallelBlend = 0.3;
    return s;
}

// Where the bad settings arrive: in the middle of a stream, or as the first
// after a prepare or after a reconfiguration's reset, when the engine snaps
// its glides to them instead of gliding.
enum class BadMoment
{
    midStream,
    firstAfterPrepare,
    firstAfterReconfiguration
};

const char* nameOf (BadMoment moment)
{
    switch (moment)
    {
        case BadMoment::midStream: return "MidStream";
        case BadMoment::firstAfterPrepare: return "FirstAfterPrepare";
        case BadMoment::firstAfterReconfiguration: return "FirstAfterReconfiguration";
    }

    // Reached only for a value outside the three enumerators.
    return "";
}

struct BadSettingCase
{
    const SettingsField* field;
    const char* valueName;
    double value;
    BadMoment moment;
};

std::string badSettingName (const BadSettingCase& c)
{
    // Field, value and moment joined by underscores, for example ratio_NaN_MidStream.
    return std::string (c.field->name) + "_" + c.valueName + "_" + nameOf (c.moment);
}

void PrintTo (const BadSettingCase& c, std::ostream* os) { *os << badSettingName (c); }

// gtest allows only letters, digits and underscores in parameterised test names, which is why the
// values here are named PlusInfinity and MinusInfinity rather than +inf and -inf.
std::string badSettingTestName (const testing::TestParamInfo<BadSettingCase>& badSetting)
{
    return badSettingName (badSetting.param);
}

class DynamicsEngineBadSettings : public testing::TestWithParam<BadSettingCase>
{
protected:
    static constexpr double fs = 48000.0;
    static constexpr std::size_t blockSize = 256;
    // badFrom is 1024 and badTo is 1280, so the bad settings fill exactly the fifth block and are
    // applied once, at its start.
    static constexpr std::size_t badFrom = 4 * blockSize, badTo = badFrom + blockSize;

    // Silence until every glide has had 25 time constants (the compressor's
    // 20 ms gain smoothing is the slowest) after the bad block, then a signal.
    static constexpr std::size_t signalFrom = badTo + 24000;
    // 25 × 20 ms = 0.5 s = 24000 samples at 48 kHz, so signalFrom is 25280. 4800 samples (100 ms)
    // of signal follow.
    static constexpr std::size_t length = signalFrom + 4800;

    // `bad` for one block at `moment`, busySettings() everywhere else. Before
    // a reconfiguration A and B run in series; the bad block's parallel
    // routing fades that out and resets the chain (5 ms, within the block).
    static Output runWithOneBadBlock (const Stereo& input, const EngineSettings& bad, BadMoment moment)
    {
        auto before = busySettings();

        // A series-to-parallel change at the bad block makes it a structural change.
        if (moment == BadMoment::firstAfterReconfiguration)
            before.routing = series;

        DynamicsEngine engine;
        engine.prepare (fs);
        Output out;
        run (engine, before, input, 0, badFrom, out, blockSize);

        // Preparing just before the bad block makes the bad settings the first that the
        // re-prepared engine sees.
        if (moment == BadMoment::firstAfterPrepare)
            engine.prepare (fs);

        run (engine, bad, input, badFrom, badTo, out, blockSize);
        // From the next block on, good settings return for the rest of the run.
        run (engine, busySettings(), input, badTo, length, out, blockSize);
        return out;
    }

    // Samples made from the bad settings may be NaN; they are out of the chain
    // once its latency has passed.
    static void expectFiniteFrom (const Output& out, std::size_t from)
    {
        for (std::size_t n = from; n < length; ++n)
            ASSERT_TRUE (std::isfinite (out.audio.left[n]) && std::isfinite (out.audio.right[n])) << "sample " << n;
    }
};

TEST_P (DynamicsEngineBadSettings, OneBlockOfThemIsForgottenOnceThroughTheChain)
{
    const auto& c = GetParam();
    auto bad = busySettings();
    // Overwrites one field of busySettings through the table's reference.
    c.field->in (bad) = c.value;

    // Parallel with B limiting costs 515 + 203 = 718 samples, so output must be finite from sample
    // 1998.
    const auto finiteFrom = badTo + static_cast<std::size_t> (expectedLatency (fs, parallel, digital, limiter));

    // In silence nothing but the bad settings can leave a trace, so once
    // settled the engine runs as one that never had them.
    Stereo silenceThenSignal = multiSine (fs, length, 0.9);
    // Silence up to signalFrom, so before the signal nothing but the bad block can disturb the
    // engine's state.
    std::fill_n (silenceThenSignal.left.begin(), signalFrom, 0.0);
    std::fill_n (silenceThenSignal.right.begin(), signalFrom, 0.0);

    const auto out = runWithOneBadBlock (silenceThenSignal, bad, c.moment);
    // The reference goes through the same moment, with its prepare or reconfiguration, but with
    // good settings, so only the bad value differs between the two runs.
    const auto expected = runWithOneBadBlock (silenceThenSignal, busySettings(), c.moment);
    expectFiniteFrom (out, finiteFrom);

    double worst = 0.0;
    for (std::size_t n = signalFrom; n < length; ++n)
        worst = std::max ({ worst, std::fabs (out.audio.left[n] - expected.audio.left[n]),
                            std::fabs (out.audio.right[n] - expected.audio.right[n]) });
    // The two runs may differ by at most 1e-9 once the signal starts.
    EXPECT_LE (worst, 1.0e-9);

    // While compressing, the envelopes and limiter gains remember the block
    // for as long as they take to release, but nothing stays non-finite.
    expectFiniteFrom (runWithOneBadBlock (multiSine (fs, length, 0.9), bad, c.moment), finiteFrom);
}

std::vector<BadSettingCase> badSettingCases()
{
    const struct { const char* name; double value; } values[] = {
        { "NaN", std::numeric_limits<double>::quiet_NaN() },
        { "PlusInfinity", std::numeric_limits<double>::infinity() },
        { "MinusInfinity", -std::numeric_limits<double>::infinity() },
    };

    // 3 moments × 22 fields × 3 values gives 198 cases.
    std::vector<BadSettingCase> cases;
    for (const auto moment : { BadMoment::midStream, BadMoment::firstAfterPrepare, BadMoment::firstAfterReconfiguration })
        for (const auto& field : settingsFields)
            for (const auto& v : values)
                cases.push_back ({ &field, v.name, v.value, moment });
    return cases;
}

INSTANTIATE_TEST_SUITE_P (EveryField, DynamicsEngineBadSettings, testing::ValuesIn (badSettingCases()), badSettingTestName);

} // namespace
