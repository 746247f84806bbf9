/*
 * Measures the true-peak detector alone and in pairs, the stereo true-peak limiter, and three FIR
 * dot-product kernels, at sample rates from 44.1 to 192 kHz. Inputs are fixed-seed uniform noise
 * blocks of 4096 samples. setRates turns the iteration count into items per second and an
 * xRealtime rate. The BM_Dot instances share one harness, so the vectorised firDotProduct, an
 * eight-sum loop with vectorisation off and a single-sum loop are timed on identical data.
 */
#include "TruePeakDetector.h"
#include "TruePeakLimiter.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace
{
constexpr int32_t blockSize = 4096;

std::vector<double> makeNoise (uint32_t seed, double amplitude)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> dist (-amplitude, amplitude);
    std::vector<double> v (static_cast<size_t> (blockSize));

    for (auto& x : v)
        x = dist (rng);

    return v;
}

void setRates (benchmark::State& state, double sampleRate, int64_t samplesPerIteration)
{
    const auto samples = static_cast<int64_t> (state.iterations()) * samplesPerIteration;
    state.SetItemsProcessed (samples);
    // xRealtime is seconds of audio per second of wall time. The pair benchmark passes 2 ×
    // blockSize, so its figure counts channels rather than stereo samples.
    state.counters["xRealtime"] = benchmark::Counter (static_cast<double> (samples) / sampleRate,
                                                      benchmark::Counter::kIsRate);
}

void BM_TruePeakDetector (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    TruePeakDetector detector;
    detector.prepare (sampleRate);

    std::vector<float> input (static_cast<size_t> (blockSize));
    const auto noise = makeNoise (1, 0.9);

    for (size_t i = 0; i < input.size(); ++i)
        input[i] = static_cast<float> (noise[i]);

    for (auto _ : state)
    {
        float peak = 0.0f;

        for (const float x : input)
        {
            const float p = detector.processSample (x);
            // The running maximum uses every result, so the detector calls cannot be optimised
            // away.
            peak = p > peak ? p : peak;
        }

        benchmark::DoNotOptimize (peak);
    }

    setRates (state, sampleRate, blockSize);
}

// Both channels through processPair, as the limiter runs them; counted per
// channel so the figures compare with BM_TruePeakDetector.
void BM_TruePeakDetectorPairPerChannel (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    TruePeakDetector left, right;
    left.prepare (sampleRate);
    right.prepare (sampleRate);

    const auto a = makeNoise (1, 0.9);
    // A different seed, so the two detectors see unequal signals.
    const auto b = makeNoise (6, 0.9);
    std::vector<float> inL (a.begin(), a.end());
    std::vector<float> inR (b.begin(), b.end());

    for (auto _ : state)
    {
        float peak = 0.0f;

        for (size_t i = 0; i < inL.size(); ++i)
        {
            float pl = 0.0f, pr = 0.0f;
            TruePeakDetector::processPair (left, right, inL[i], inR[i], pl, pr);
            peak = pl > peak ? pl : peak;
            peak = pr > peak ? pr : peak;
        }

        benchmark::DoNotOptimize (peak);
    }

    setRates (state, sampleRate, 2 * blockSize);
}

// A module limiter (8 ms maximum, 5 ms window) driven 6 dB into its ceiling,
// so the gain path does real work.
void BM_TruePeakLimiterStereo (benchmark::State& state)
{
    const auto sampleRate = static_cast<double> (state.range (0));
    TruePeakLimiter limiter;
    // 8.0 is the maximum lookahead in ms, the same value CompressorModule prepares its limiter
    // with.
    limiter.prepare (sampleRate, 8.0);

    LimiterSettings settings;
    // Lifts noise peaking near 0.8 (about -1.9 dBFS) to about 1.6, roughly +4.1 dBFS.
    settings.inputGainDb = 6.0;
    limiter.setParameters (settings);

    const auto left = makeNoise (2, 0.8);
    const auto right = makeNoise (3, 0.8);

    for (auto _ : state)
    {
        double gr = 0.0;

        for (size_t i = 0; i < left.size(); ++i)
        {
            double l = left[i];
            double r = right[i];
            // false keeps the limiter working; the engine passes true when its safety limiter is
            // switched off. Summing the returned gain reduction keeps every call live.
            gr += limiter.processSample (l, r, false);
            benchmark::DoNotOptimize (l);
            benchmark::DoNotOptimize (r);
        }

        benchmark::DoNotOptimize (gr);
    }

    setRates (state, sampleRate, blockSize);
}

// The same eight partial sums with the vectoriser switched off, and a plain
// single-sum loop (which cannot be vectorised without reordering additions):
// the gap to BM_Dot<vectorised> shows whether the vectoriser did its job.
#if defined(__GNUC__) && ! defined(__clang__)
__attribute__ ((optimize ("no-tree-vectorize", "no-tree-slp-vectorize")))
#endif
float scalarEightSums (const float* coeffs, const float* window, int32_t count) noexcept
{
    float s[8] = {};

    // Steps through the taps in groups of eight, so count is taken to be a multiple of 8, as 16,
    // 64 and 256 are.
    for (int32_t i = 0; i < count; i += 8)
        for (int32_t j = 0; j < 8; ++j)
            s[j] += coeffs[i + j] * window[i + j];

    // Combines the eight partial sums pairwise, joining lanes four apart first, in a fixed order.
    return ((s[0] + s[4]) + (s[2] + s[6])) + ((s[1] + s[5]) + (s[3] + s[7]));
}

float singleSum (const float* coeffs, const float* window, int32_t count) noexcept
{
    float s = 0.0f;

    // Each addition depends on the one before, so without reordering the loop is a single serial
    // chain.
    for (int32_t i = 0; i < count; ++i)
        s += coeffs[i] * window[i];

    return s;
}

template <float (*Dot) (const float*, const float*, int32_t) noexcept>
void BM_Dot (benchmark::State& state)
{
    const auto taps = static_cast<int32_t> (state.range (0));
    const auto a = makeNoise (4, 1.0);
    const auto b = makeNoise (5, 1.0);
    std::vector<float> coeffs (a.begin(), a.begin() + taps);
    // The window is 64 samples longer than the taps, so every offset from 0 to 63 reads within
    // range. Taps of at most 256 also stay within the 4096 noise samples.
    std::vector<float> window (b.begin(), b.begin() + taps + 64);
    int32_t offset = 0;

    for (auto _ : state)
    {
        // Sliding offsets, as the detector's windows slide through its history.
        benchmark::DoNotOptimize (Dot (coeffs.data(), window.data() + offset, taps));
        // Masking with 63 wraps the offset 0, 1, …, 63, 0.
        offset = (offset + 1) & 63;
    }

    // Items are multiply-adds, one per tap per call, so rates compare across tap counts.
    state.SetItemsProcessed (static_cast<int64_t> (state.iterations()) * taps);
}

// Wraps firDotProduct in the noexcept function-pointer signature that BM_Dot takes as its template
// argument.
float vectorised (const float* c, const float* w, int32_t n) noexcept { return firDotProduct (c, w, n); }
} // namespace

BENCHMARK (BM_TruePeakDetector)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000);
BENCHMARK (BM_TruePeakDetectorPairPerChannel)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000);
BENCHMARK (BM_TruePeakLimiterStereo)->Arg (44100)->Arg (48000)->Arg (96000)->Arg (192000);
BENCHMARK_TEMPLATE (BM_Dot, vectorised)->Arg (16)->Arg (64)->Arg (256);
BENCHMARK_TEMPLATE (BM_Dot, scalarEightSums)->Arg (16)->Arg (64)->Arg (256);
BENCHMARK_TEMPLATE (BM_Dot, singleSum)->Arg (16)->Arg (64)->Arg (256);
