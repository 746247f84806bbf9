#pragma once

// Test signals and an independent true-peak reference for the DSP tests.
// Header-only; everything in namespace testsignals.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace testsignals
{
constexpr double pi = 3.14159265358979323846;

// Modified Bessel function of the first kind, order 0 (power series).
inline double besselI0 (double x)
{
    double sum = 1.0;
    double term = 1.0;
    const double q = 0.25 * x * x;

    for (int k = 1; k < 200 && term > 1.0e-17 * sum; ++k)
    {
        term *= q / (static_cast<double> (k) * k);
        sum += term;
    }

    return sum;
}

// Kaiser window at position t in -1..1 (0 outside).
inline double kaiser (double t, double beta)
{
    if (std::abs (t) >= 1.0)
        return 0.0;

    return besselI0 (beta * std::sqrt (1.0 - t * t)) / besselI0 (beta);
}

inline double sinc (double x)
{
    return x == 0.0 ? 1.0 : std::sin (pi * x) / (pi * x);
}

inline std::vector<double> sine (int32_t length, double frequency, double sampleRate, double amplitude,
                                 double phaseRadians = 0.0)
{
    std::vector<double> v (static_cast<size_t> (length));

    for (size_t n = 0; n < v.size(); ++n)
        v[n] = amplitude * std::sin (2.0 * pi * frequency / sampleRate * static_cast<double> (n) + phaseRadians);

    return v;
}

// Linear-phase low-pass FIR (Kaiser-windowed sinc, ~100 dB stop band) applied
// to x; the output has x's length and is aligned with it.
inline std::vector<double> lowPass (const std::vector<double>& x, double cutoffHz, double sampleRate,
                                    int32_t halfLength = 127)
{
    const double fc = cutoffHz / sampleRate;
    std::vector<double> h (static_cast<size_t> (2 * halfLength + 1));

    for (int32_t k = -halfLength; k <= halfLength; ++k)
        h[static_cast<size_t> (k + halfLength)] = 2.0 * fc * sinc (2.0 * fc * k) * kaiser (static_cast<double> (k) / (halfLength + 1), 10.0);

    std::vector<double> y (x.size(), 0.0);
    const auto n = static_cast<int64_t> (x.size());

    for (int64_t i = 0; i < n; ++i)
    {
        double acc = 0.0;

        for (int32_t k = -halfLength; k <= halfLength; ++k)
            if (const int64_t m = i - k; m >= 0 && m < n)
                acc += h[static_cast<size_t> (k + halfLength)] * x[static_cast<size_t> (m)];

        y[static_cast<size_t> (i)] = acc;
    }

    return y;
}

// Gaussian noise with bursts (instant 12 dB rise, ~20 ms decay) every 50 to
// 250 ms, then band-limited to cutoffHz.
inline std::vector<double> noiseWithTransients (int32_t length, double sampleRate, double cutoffHz, uint32_t seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<double> gauss (0.0, 1.0);
    std::uniform_int_distribution<int32_t> gap (static_cast<int32_t> (0.05 * sampleRate),
                                                static_cast<int32_t> (0.25 * sampleRate));
    const double decay = std::exp (-1.0 / (0.02 * sampleRate));
    std::vector<double> x (static_cast<size_t> (length));
    double burst = 0.0;
    int32_t nextBurst = gap (rng);

    for (int32_t n = 0; n < length; ++n)
    {
        if (n == nextBurst)
        {
            burst = 3.0;
            nextBurst += gap (rng);
        }

        x[static_cast<size_t> (n)] = gauss (rng) * (1.0 + burst);
        burst *= decay;
    }

    return lowPass (x, cutoffHz, sampleRate);
}

// Reference true peak (linear) of x, taken as a band-limited signal with
// silence before and after it: windowed-sinc interpolation at `oversampling`
// points per sample (Kaiser, beta 10, +-halfLength samples, so the pass band
// reaches about 0.475 of the sample rate), in double precision.
inline double referenceTruePeak (const std::vector<double>& x, int32_t oversampling = 32, int32_t halfLength = 64)
{
    // table[k][j]: weight of sample n + 1 - halfLength + j for the point n + k/oversampling.
    const auto taps = static_cast<size_t> (2 * halfLength);
    std::vector<std::vector<double>> table (static_cast<size_t> (oversampling), std::vector<double> (taps));

    for (int32_t k = 0; k < oversampling; ++k)
        for (size_t j = 0; j < taps; ++j)
        {
            const double t = static_cast<double> (k) / oversampling + static_cast<double> (halfLength - 1) - static_cast<double> (j);
            table[static_cast<size_t> (k)][j] = sinc (t) * kaiser (t / halfLength, 10.0);
        }

    const auto n = static_cast<int64_t> (x.size());
    std::vector<double> padded (static_cast<size_t> (n + 2 * halfLength + 2), 0.0);
    std::copy (x.begin(), x.end(), padded.begin() + halfLength);

    double peak = 0.0;

    // Points from halfLength samples before the first sample to as many after the last.
    for (int64_t i = 0; i + static_cast<int64_t> (taps) <= static_cast<int64_t> (padded.size()); ++i)
    {
        const double* w = padded.data() + i;

        for (const auto& row : table)
        {
            double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;

            for (size_t j = 0; j < taps; j += 4)
            {
                s0 += row[j] * w[j];
                s1 += row[j + 1] * w[j + 1];
                s2 += row[j + 2] * w[j + 2];
                s3 += row[j + 3] * w[j + 3];
            }

            peak = std::max (peak, std::abs ((s0 + s1) + (s2 + s3)));
        }
    }

    return peak;
}

inline double toDb (double linear)
{
    return 20.0 * std::log10 (linear);
}
} // namespace testsignals
