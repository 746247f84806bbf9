#include "TruePeakDetector.h"

#include <algorithm>

namespace
{
constexpr double pi = 3.14159265358979323846;

// Scales the taps to unit sum (so DC passes unchanged) and stores them as
// floats, reversed when asked so a dot product with a window whose newest
// sample is last applies them in time order.
void normaliseTaps (const double* h, float* out, int32_t count, bool reverse) noexcept
{
    double sum = 0.0;

    for (int32_t i = 0; i < count; ++i)
        sum += h[i];

    const double scale = 1.0 / sum;

    for (int32_t i = 0; i < count; ++i)
        out[reverse ? count - 1 - i : i] = static_cast<float> (h[i] * scale);
}
} // namespace

void TruePeakDetector::prepare (double sampleRate) noexcept
{
    preStage = sampleRate <= 100000.0;
    phases = sampleRate <= 100000.0 ? 4 : 2;
    taps = sampleRate <= 50000.0 ? 256 : 64;
    const int32_t half = taps / 2;

    // Half-sample interpolator: a Hann-windowed sinc centred between taps
    // half - 1 and half, so it never hits the sinc's 0/0 point.
    std::array<double, 256> h {};

    for (int32_t i = 0; i < taps; ++i)
    {
        const double a = static_cast<double> (i - half) * pi + pi / 2.0;
        h[static_cast<size_t> (i)] = (0.5 + 0.5 * std::cos (a / half)) * std::sin (a) / a;
    }

    firCoeffs.fill (0.0f);
    normaliseTaps (h.data(), firCoeffs.data(), taps, false);

    // Row p interpolates p/phases of the way from window point 7 to 8, with a
    // raised-cosine window that reaches zero at |t| = 9.
    for (auto& row : phaseCoeffs)
        row.fill (0.0f);

    for (int32_t p = 1; p < phases; ++p)
    {
        std::array<double, ringSize> c {};

        for (int32_t j = 0; j < ringSize; ++j)
        {
            const double t = static_cast<double> (j - 8) + static_cast<double> (p) / phases;
            c[static_cast<size_t> (j)] = (0.5 + 0.5 * std::cos (t * pi / 9.0)) * std::sin (pi * t) / (pi * t);
        }

        normaliseTaps (c.data(), phaseCoeffs[static_cast<size_t> (p)].data(), ringSize, true);
    }

    reset();
}

void TruePeakDetector::reset() noexcept
{
    firHistory.fill (0.0f);
    ring.fill (0.0f);
    prev = 0.0f;
    prevPrev = 0.0f;
    firIndex = 0;
    ringIndex = 0;
}
