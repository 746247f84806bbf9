#pragma once

#include <array>
#include <cmath>
#include <cstdint>

// Single-precision dot product of two float arrays; count must be a multiple
// of 8. Eight interleaved partial sums keep every lane's order fixed, so the
// compiler can vectorise it without reassociating anything.
[[nodiscard]] inline float firDotProduct (const float* coeffs, const float* window, int32_t count) noexcept
{
    float s[8] = {};

    // Fully unrolling the short 16-tap case first would hide it from the
    // vectoriser and leave it scalar.
#if defined(__GNUC__) && ! defined(__clang__)
#pragma GCC unroll 1
#endif
    for (int32_t i = 0; i < count; i += 8)
        for (int32_t j = 0; j < 8; ++j)
            s[j] += coeffs[i + j] * window[i + j];

    return ((s[0] + s[4]) + (s[2] + s[6])) + ((s[1] + s[5]) + (s[3] + s[7]));
}

// Inter-sample (true) peak estimator for one channel, in single precision.
// Oversamples 8x up to 100 kHz (2x FIR pre-stage, then a 4-phase polyphase
// interpolator) and 2x above, and refines local magnitude maxima with a
// parabola. processSample returns the largest candidate found among the
// points produced by that sample, which come from the signal around
// n - getLatencySamples(). NaN points never become candidates (they lose
// every comparison); an infinite input gives an infinite candidate. Both
// clear out of the histories by themselves, or at once with reset.
class TruePeakDetector
{
public:
    TruePeakDetector() noexcept = default;

    // Designs the filters for the rate and clears the histories.
    void prepare (double sampleRate) noexcept;

    // Clears the histories; the coefficients stay.
    void reset() noexcept;

    // Delay in input samples between a peak entering and being reported.
    [[nodiscard]] int32_t getLatencySamples() const noexcept { return preStage ? taps / 2 + 3 : 7; }

    [[nodiscard]] float processSample (float x) noexcept
    {
        float peak = 0.0f;

        if (preStage)
        {
            const int32_t o = writeHistory (x);
            const float mid = firDotProduct (firCoeffs.data(), firHistory.data() + o + 1, taps);
            pushSample (firHistory[static_cast<size_t> (o + taps - taps / 2)], peak);
            pushSample (mid, peak);
        }
        else
        {
            pushSample (x, peak);
        }

        return peak;
    }

    // Two channels at once, giving exactly a.processSample (xa) and
    // b.processSample (xb). Faster when both run the pre-stage at the same
    // rate: the two channels' chains of additions overlap, and the fresh
    // samples are never read back through wide loads, which would stall.
    static void processPair (TruePeakDetector& a, TruePeakDetector& b, float xa, float xb,
                             float& peakA, float& peakB) noexcept;

private:
    static constexpr int32_t ringSize = 16;

    // Writes x twice so the newest taps samples are contiguous; returns the
    // slot it used.
    int32_t writeHistory (float x) noexcept
    {
        const int32_t o = firIndex;
        firHistory[static_cast<size_t> (o)] = x;
        firHistory[static_cast<size_t> (o + taps)] = x;
        firIndex = (o + 1 == taps) ? 0 : o + 1;
        return o;
    }

    // Appends one stream sample and tracks the points it makes available.
    void pushSample (float v, float& peak) noexcept
    {
        const int32_t o = writeRing (v);
        const float* w = ring.data() + o + 1;
        trackPeak (w[7], peak);

        for (int32_t p = 1; p < phases; ++p)
            trackPeak (firDotProduct (phaseCoeffs[static_cast<size_t> (p)].data(), w, ringSize), peak);
    }

    int32_t writeRing (float v) noexcept
    {
        const int32_t o = ringIndex;
        ring[static_cast<size_t> (o)] = v;
        ring[static_cast<size_t> (o + ringSize)] = v;
        ringIndex = (o + 1) & (ringSize - 1);
        return o;
    }

    void trackPeak (float x, float& peak) noexcept
    {
        const float a = prevPrev;
        const float b = prev;
        const float absB = std::fabs (b);

        if (absB >= std::fabs (a) && absB >= std::fabs (x))
        {
            const float d = (a - (b + b)) + x;

            // Written so that a NaN curvature is skipped like a zero one.
            if (d < 0.0f || d > 0.0f)
            {
                const float e = x - a;
                const float vertex = std::fabs (b - e * e * (0.125f / d));
                peak = peak < vertex ? vertex : peak;
            }
        }

        const float absX = std::fabs (x);
        peak = peak < absX ? absX : peak;
        prevPrev = b;
        prev = x;
    }

#if defined(__clang__) || (defined(__GNUC__) && __GNUC__ >= 12)
    // The processPair path, in four-lane vectors (GCC 12 or later, Clang).
    typedef float Lanes __attribute__ ((vector_size (16)));
    typedef int32_t LaneMask __attribute__ ((vector_size (16)));

    void pushSampleLanes (float v, float previous, float& peak) noexcept;
#endif

    bool preStage = true;
    int32_t phases = 4;
    int32_t taps = 256;
    int32_t firIndex = 0;
    int32_t ringIndex = 0;
    alignas (16) std::array<float, 256> firCoeffs {};
    alignas (16) std::array<std::array<float, 16>, 4> phaseCoeffs {};
    alignas (16) std::array<float, 512> firHistory {};
    alignas (16) std::array<float, 32> ring {};
    float prev = 0.0f;
    float prevPrev = 0.0f;
};

#if defined(__clang__) || (defined(__GNUC__) && __GNUC__ >= 12)

inline void TruePeakDetector::pushSampleLanes (float v, float previous, float& peak) noexcept
{
    // previous is the stream sample pushed just before v; passing it in a
    // register keeps both fresh values away from the wide window loads.
    const int32_t o = writeRing (v);
    const float* w = ring.data() + o + 1;

    Lanes w0, w1, w2;
    __builtin_memcpy (&w0, w, sizeof (Lanes));
    __builtin_memcpy (&w1, w + 4, sizeof (Lanes));
    __builtin_memcpy (&w2, w + 8, sizeof (Lanes));
    const Lanes w3 = { w[12], w[13], previous, v };

    // Per phase the eight partial sums of firDotProduct, lanes 0-3 in lo and
    // 4-7 in hi; the leading 0 + is left out (it could only flip a zero's
    // sign, which no candidate can see).
    Lanes t[4];

    for (size_t p = 1; p < 4; ++p)
    {
        Lanes c0, c1, c2, c3;
        const float* c = phaseCoeffs[p].data();
        __builtin_memcpy (&c0, c, sizeof (Lanes));
        __builtin_memcpy (&c1, c + 4, sizeof (Lanes));
        __builtin_memcpy (&c2, c + 8, sizeof (Lanes));
        __builtin_memcpy (&c3, c + 12, sizeof (Lanes));
        const Lanes lo = c0 * w0 + c2 * w2;
        const Lanes hi = c1 * w1 + c3 * w3;
        t[p] = lo + hi;  // s0+s4, s1+s5, s2+s6, s3+s7
    }

    // ((s0+s4) + (s2+s6)) + ((s1+s5) + (s3+s7)) for the three phases at once,
    // after a 4x4 transpose; lane 0 is the stream sample itself.
    t[0] = Lanes {};
    const Lanes q0 = __builtin_shufflevector (t[0], t[1], 0, 4, 1, 5);
    const Lanes q1 = __builtin_shufflevector (t[2], t[3], 0, 4, 1, 5);
    const Lanes q2 = __builtin_shufflevector (t[0], t[1], 2, 6, 3, 7);
    const Lanes q3 = __builtin_shufflevector (t[2], t[3], 2, 6, 3, 7);
    const Lanes e0 = __builtin_shufflevector (q0, q1, 0, 1, 4, 5);
    const Lanes e1 = __builtin_shufflevector (q0, q1, 2, 3, 6, 7);
    const Lanes e2 = __builtin_shufflevector (q2, q3, 0, 1, 4, 5);
    const Lanes e3 = __builtin_shufflevector (q2, q3, 2, 3, 6, 7);
    Lanes x = (e0 + e2) + (e1 + e3);
    x[0] = w[7];

    // The four points' parabola steps side by side; lane i sees the two
    // points before it exactly as the scalar trackPeak would.
    const Lanes before = { 0.0f, 0.0f, prevPrev, prev };
    const Lanes b = __builtin_shufflevector (before, x, 3, 4, 5, 6);
    const Lanes a = __builtin_shufflevector (before, x, 2, 3, 4, 5);
    const LaneMask magnitudeBits = { 0x7fffffff, 0x7fffffff, 0x7fffffff, 0x7fffffff };
    const auto magnitude = [&magnitudeBits] (Lanes u) noexcept { return (Lanes) ((LaneMask) u & magnitudeBits); };
    const Lanes zero = {};
    const Lanes absX = magnitude (x);
    const Lanes absB = magnitude (b);
    const Lanes d = (a - (b + b)) + x;
    const Lanes e = x - a;
    const Lanes vertex = magnitude (b - e * e * (0.125f / d));
    const LaneMask isMaximum = (absB >= magnitude (a)) & (absB >= absX) & ((d < zero) | (d > zero));
    const Lanes refined = (Lanes) ((LaneMask) vertex & isMaximum);

    // NaN lanes (NaN points, or a NaN vertex) drop out as 0, which can never
    // raise the candidate; with no NaN left the order of the maxima is free.
    Lanes c = (Lanes) (absX < refined ? (LaneMask) refined : (LaneMask) absX);
    c = (Lanes) ((LaneMask) c & (c == c));
    c = (Lanes) (c < __builtin_shufflevector (c, c, 2, 3, 0, 1) ? (LaneMask) __builtin_shufflevector (c, c, 2, 3, 0, 1) : (LaneMask) c);
    c = (Lanes) (c < __builtin_shufflevector (c, c, 1, 0, 3, 2) ? (LaneMask) __builtin_shufflevector (c, c, 1, 0, 3, 2) : (LaneMask) c);
    peak = peak < c[0] ? c[0] : peak;

    prevPrev = x[2];
    prev = x[3];
}

inline void TruePeakDetector::processPair (TruePeakDetector& a, TruePeakDetector& b, float xa, float xb,
                                           float& peakA, float& peakB) noexcept
{
    if (! (a.preStage && b.preStage && a.taps == b.taps && a.phases == 4 && b.phases == 4))
    {
        peakA = a.processSample (xa);
        peakB = b.processSample (xb);
        return;
    }

    const int32_t n = a.taps;
    const int32_t oa = a.writeHistory (xa);
    const int32_t ob = b.writeHistory (xb);

    // The older sample's push does not need this sample's FIR; issuing it
    // first lets it run while the FIR's long chains of additions do.
    const float oldA = a.firHistory[static_cast<size_t> (oa + n - n / 2)];
    const float oldB = b.firHistory[static_cast<size_t> (ob + n - n / 2)];
    peakA = 0.0f;
    peakB = 0.0f;
    a.pushSampleLanes (oldA, a.ring[static_cast<size_t> (a.ringIndex + ringSize - 1)], peakA);
    b.pushSampleLanes (oldB, b.ring[static_cast<size_t> (b.ringIndex + ringSize - 1)], peakB);

    const float* coeffs = a.firCoeffs.data();
    const float* wa = a.firHistory.data() + oa + 1;
    const float* wb = b.firHistory.data() + ob + 1;

    // firDotProduct for both channels in one loop: lanes 0-3 in *0, 4-7 in *1.
    Lanes a0 = {}, a1 = {}, b0 = {}, b1 = {};
    int32_t i = 0;

#pragma GCC unroll 2
    for (; i < n - 8; i += 8)
    {
        Lanes c0, c1, u0, u1, v0, v1;
        __builtin_memcpy (&c0, coeffs + i, sizeof (Lanes));
        __builtin_memcpy (&c1, coeffs + i + 4, sizeof (Lanes));
        __builtin_memcpy (&u0, wa + i, sizeof (Lanes));
        __builtin_memcpy (&u1, wa + i + 4, sizeof (Lanes));
        __builtin_memcpy (&v0, wb + i, sizeof (Lanes));
        __builtin_memcpy (&v1, wb + i + 4, sizeof (Lanes));
        a0 += c0 * u0;
        a1 += c1 * u1;
        b0 += c0 * v0;
        b1 += c1 * v1;
    }

    {
        // The newest sample comes from its register, not from memory.
        Lanes c0, c1, u0, v0;
        __builtin_memcpy (&c0, coeffs + i, sizeof (Lanes));
        __builtin_memcpy (&c1, coeffs + i + 4, sizeof (Lanes));
        __builtin_memcpy (&u0, wa + i, sizeof (Lanes));
        __builtin_memcpy (&v0, wb + i, sizeof (Lanes));
        const Lanes u1 = { wa[i + 4], wa[i + 5], wa[i + 6], xa };
        const Lanes v1 = { wb[i + 4], wb[i + 5], wb[i + 6], xb };
        a0 += c0 * u0;
        a1 += c1 * u1;
        b0 += c0 * v0;
        b1 += c1 * v1;
    }

    const Lanes sa = a0 + a1;
    const Lanes sb = b0 + b1;
    const float midA = (sa[0] + sa[2]) + (sa[1] + sa[3]);
    const float midB = (sb[0] + sb[2]) + (sb[1] + sb[3]);

    a.pushSampleLanes (midA, oldA, peakA);
    b.pushSampleLanes (midB, oldB, peakB);
}

#else

inline void TruePeakDetector::processPair (TruePeakDetector& a, TruePeakDetector& b, float xa, float xb,
                                           float& peakA, float& peakB) noexcept
{
    peakA = a.processSample (xa);
    peakB = b.processSample (xb);
}

#endif
