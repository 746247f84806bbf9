/*
 * Tests a true-peak detector that takes one float sample at a time and returns a reading, by
 * pushing test signals through helpers that collect every output. Per sample rate, it checks the
 * reported latency and impulse timing, steady and inter-sample peaks, agreement with a 32x
 * oversampled reference on noise, and bit-for-bit recovery after reset or silence. It also checks
 * that the paired path equals two single channels, and that NaN, infinite and huge inputs never
 * give NaN and wash out. Every detector is prepared with a rate before its first sample.
 */
#include "TruePeakDetector.h"

#include "dsp/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <vector>

namespace
{
using testsignals::toDb;

// Feeds the input from the detector's current state, narrowing each double to float, and keeps one
// reading per sample, so output index n lines up with input index n.
std::vector<float> run (TruePeakDetector& detector, const std::vector<double>& input)
{
    std::vector<float> out;
    out.reserve (input.size());

    for (const double x : input)
        out.push_back (detector.processSample (static_cast<float> (x)));

    return out;
}

// A new detector prepared at the rate, so its output is what a detector that never saw earlier
// samples reads.
std::vector<float> runFresh (double sampleRate, const std::vector<double>& input)
{
    TruePeakDetector detector;
    detector.prepare (sampleRate);
    return run (detector, input);
}

float maxFrom (const std::vector<float>& v, size_t first)
{
    // Starts at 0, so an empty range or a start past the end gives 0; std::max(m, NaN) keeps m, so
    // NaN readings never win.
    float m = 0.0f;

    for (size_t i = first; i < v.size(); ++i)
        m = std::max (m, v[i]);

    return m;
}

bool sameBits (float a, float b)
{
    // Compares bit patterns rather than values: two NaNs with equal bits match, and +0 and -0 do
    // not, so the tests demand identical output, not close output.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

// Raised-cosine fades at both ends, so neither the onset nor the stop adds
// any overshoot of its own: the true peak is the amplitude.
std::vector<double> fadedSine (int32_t length, double frequency, double sampleRate, double amplitude, double phase,
                               int32_t fadeLength)
{
    auto v = testsignals::sine (length, frequency, sampleRate, amplitude, phase);

    for (int32_t n = 0; n < fadeLength; ++n)
    {
        // Rises from 0 at n = 0 towards 1; with fadeLength 4 the gains are 0, 0.146, 0.5 and
        // 0.854.
        const double g = 0.5 - 0.5 * std::cos (testsignals::pi * n / fadeLength);
        v[static_cast<size_t> (n)] *= g;
        // The same gain mirrored onto the tail, so the last sample is 0 like the first.
        v[v.size() - 1 - static_cast<size_t> (n)] *= g;
    }

    return v;
}

//==============================================================================
struct RateCase
{
    double sampleRate;
    // The value getLatencySamples must report at this rate.
    int32_t latency;
};

void PrintTo (const RateCase& c, std::ostream* os) { *os << c.sampleRate << " Hz"; }

class DetectorAtRate : public testing::TestWithParam<RateCase> {};

INSTANTIATE_TEST_SUITE_P (Rates, DetectorAtRate, testing::Values (
    RateCase { 44100.0, 131 },
    RateCase { 48000.0, 131 },
    RateCase { 96000.0, 35 },
    RateCase { 192000.0, 7 }));

TEST_P (DetectorAtRate, ImpulseComesOutWholeOneSampleAfterTheLatency)
{
    const auto [rate, latency] = GetParam();
    TruePeakDetector detector;
    detector.prepare (rate);
    EXPECT_EQ (detector.getLatencySamples(), latency);

    // The negative impulse checks that readings are magnitudes, hence the std::abs in the expected
    // value.
    for (const double magnitude : { 1.0, -0.5 })
    {
        // Clears the state left by the previous impulse so each pass starts clean.
        detector.reset();
        std::vector<double> input (static_cast<size_t> (latency + 64), 0.0);
        input[0] = magnitude;
        const auto out = run (detector, input);

        const auto peakAt = static_cast<size_t> (std::max_element (out.begin(), out.end()) - out.begin());
        // The peak lands one sample after the reported latency, e.g. at index 132 for 48 kHz with
        // latency 131.
        EXPECT_EQ (peakAt, static_cast<size_t> (latency + 1)) << magnitude;
        EXPECT_NEAR (out[peakAt], std::abs (magnitude), 1.0e-5 * std::abs (magnitude)) << magnitude;
    }
}

TEST_P (DetectorAtRate, ConstantInputReadsItsOwnMagnitude)
{
    for (const double c : { 0.5, -0.8, 1.0e-3 })
    {
        const auto out = runFresh (GetParam().sampleRate, std::vector<double> (2000, c));

        // Skips the first 600 readings, more than any latency in the table, so only the settled
        // part is checked.
        for (size_t n = 600; n < out.size(); ++n)
            ASSERT_NEAR (out[n], std::abs (c), 1.0e-5 * std::abs (c)) << "c " << c << " at " << n;
    }
}

TEST_P (DetectorAtRate, QuarterRateSineBetweenItsSamplesReadsFullScale)
{
    // Samples at +-0.7071: the peaks of 1.0 lie halfway between them.
    const auto rate = GetParam().sampleRate;
    const auto input = testsignals::sine (4000, rate / 4.0, rate, 1.0, testsignals::pi / 4.0);
    const float peak = maxFrom (runFresh (rate, input), 1000);

    // A plain sample peak would read about -3.01 dB here; 0 dB within 0.01 shows the detector sees
    // between the samples.
    EXPECT_NEAR (toDb (peak), 0.0, 0.01);
}

TEST_P (DetectorAtRate, ResetIsLikeAFreshStartAfterSilence)
{
    const auto rate = GetParam().sampleRate;
    const auto noise = testsignals::noiseWithTransients (3000, rate, 15000.0, 7);
    const auto probe = testsignals::noiseWithTransients (1000, rate, 15000.0, 8);
    const auto fresh = runFresh (rate, probe);

    TruePeakDetector afterReset;
    afterReset.prepare (rate);
    run (afterReset, noise);
    // Reset straight after the noise, with its history still full.
    afterReset.reset();

    // Enough silence to flush every history, whatever the phase of the rings.
    TruePeakDetector afterSilence;
    afterSilence.prepare (rate);
    run (afterSilence, noise);
    // 300 zeros, more than twice the largest latency of 131.
    run (afterSilence, std::vector<double> (300, 0.0));

    const auto a = run (afterReset, probe);
    const auto b = run (afterSilence, probe);

    for (size_t n = 0; n < probe.size(); ++n)
    {
        // Both detectors must equal the fresh one bit for bit from the first probe sample.
        ASSERT_TRUE (sameBits (a[n], fresh[n])) << "after reset, sample " << n;
        ASSERT_TRUE (sameBits (b[n], fresh[n])) << "after silence, sample " << n;
    }
}

TEST_P (DetectorAtRate, PairGivesExactlyWhatTwoSingleChannelsGive)
{
    const auto rate = GetParam().sampleRate;
    auto left = testsignals::noiseWithTransients (6000, rate, 18000.0, 11);
    auto right = testsignals::noiseWithTransients (6000, rate, 18000.0, 12);

    // Bad values too: the paths must agree on those as well.
    left[3000] = std::numeric_limits<double>::quiet_NaN();
    // Bad values go at different positions in each channel, so each channel of the pair meets its
    // own.
    right[3500] = std::numeric_limits<double>::infinity();
    left[4500] = 1.0e30;

    TruePeakDetector singleA, singleB, pairA, pairB;

    for (auto* d : { &singleA, &singleB, &pairA, &pairB })
        d->prepare (rate);

    for (size_t n = 0; n < left.size(); ++n)
    {
        const auto l = static_cast<float> (left[n]);
        const auto r = static_cast<float> (right[n]);
        float pl = 0.0f, pr = 0.0f;
        // The pair writes its two readings through pl and pr, which are compared against the
        // single detectors fed the same floats.
        TruePeakDetector::processPair (pairA, pairB, l, r, pl, pr);
        ASSERT_TRUE (sameBits (pl, singleA.processSample (l))) << "left, sample " << n;
        ASSERT_TRUE (sameBits (pr, singleB.processSample (r))) << "right, sample " << n;
    }
}

// Band-limited noise with bursts, its true peak measured by 32x oversampling.
TEST_P (DetectorAtRate, NoisePeaksMatchAnOversampledReference)
{
    const auto rate = GetParam().sampleRate;

    for (uint32_t seed = 1; seed <= 6; ++seed)
    {
        const auto input = testsignals::noiseWithTransients (static_cast<int32_t> (0.25 * rate), rate, 18000.0, seed);
        auto padded = input;
        // 200 trailing zeros exceed every latency, so the last peaks of the input still come out.
        padded.resize (input.size() + 200, 0.0);

        const double reference = testsignals::referenceTruePeak (input);
        // Reads from index 0, since the noise starts at once and has no fade to skip.
        const float detected = maxFrom (runFresh (rate, padded), 0);
        EXPECT_NEAR (toDb (detected), toDb (reference), 0.1) << "seed " << seed;
    }
}

//==============================================================================
struct SineCase
{
    double sampleRate;
    double frequency;
};

void PrintTo (const SineCase& c, std::ostream* os) { *os << c.frequency << " Hz at " << c.sampleRate << " Hz"; }

class DetectorOnSines : public testing::TestWithParam<SineCase> {};

// Two rates times nine frequencies gives 18 cases, the highest at 20 kHz.
INSTANTIATE_TEST_SUITE_P (UpTo20kHz, DetectorOnSines, testing::ValuesIn ([] {
    std::vector<SineCase> cases;

    for (const double rate : { 44100.0, 48000.0 })
        for (const double f : { 50.0, 997.0, 5000.0, 9000.0, 11025.0, 14000.0, 17000.0, 19000.0, 20000.0 })
            cases.push_back ({ rate, f });

    return cases;
}()));

// The true peak of a steady sine is its amplitude, whatever the sampling phase.
TEST_P (DetectorOnSines, ReadsTheAmplitudeWithinATenthOfADecibel)
{
    const auto [rate, frequency] = GetParam();
    // A 10 ms fade; at 48 kHz it is 480 samples, so readings count from 880, past the onset fade
    // plus headroom for the latency.
    const auto fade = static_cast<int32_t> (0.01 * rate);
    const auto start = static_cast<size_t> (fade + 400);
    const double amplitude = 0.5;

    for (const double phase : { 0.0, 0.4, 1.3, 2.2, 3.0 })
    {
        // 0.1 s of sine, so each phase starts with a fresh detector.
        const auto input = fadedSine (static_cast<int32_t> (0.1 * rate), frequency, rate, amplitude, phase, fade);
        const float detected = maxFrom (runFresh (rate, input), start);
        EXPECT_NEAR (toDb (detected), toDb (amplitude), 0.1) << "phase " << phase;
    }
}

// The reference used for noise and for the limiter, checked on the same sines.
TEST_P (DetectorOnSines, OversampledReferenceReadsTheAmplitude)
{
    const auto [rate, frequency] = GetParam();
    const auto input = fadedSine (static_cast<int32_t> (0.05 * rate), frequency, rate, 0.5, 0.4,
                                  static_cast<int32_t> (0.01 * rate));
    // A tolerance of 0.01 dB, ten times tighter than the detector's, since the reference is what
    // the noise test trusts.
    EXPECT_NEAR (toDb (testsignals::referenceTruePeak (input)), toDb (0.5), 0.01);
}

//==============================================================================
struct BadValueCase
{
    const char* what;
    float value;
    float minimumReading;  // the largest candidate is at least this
};

void PrintTo (const BadValueCase& c, std::ostream* os) { *os << c.what; }

class DetectorBadInput : public testing::TestWithParam<BadValueCase> {};

// NaN's minimum is 0, since its readings only need to be finite; the other cases must read at
// least their own magnitude.
INSTANTIATE_TEST_SUITE_P (Values, DetectorBadInput, testing::Values (
    BadValueCase { "NaN", std::numeric_limits<float>::quiet_NaN(), 0.0f },
    BadValueCase { "+infinity", std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity() },
    BadValueCase { "-infinity", -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity() },
    BadValueCase { "largest float", std::numeric_limits<float>::max(), std::numeric_limits<float>::max() },
    BadValueCase { "1e30", 1.0e30f, 1.0e30f }));

// NaN points are skipped, so a NaN input never gives a NaN candidate (the
// detector reads only the clean points around it); infinities read as
// infinite, and huge samples read at least as large (the parabola may
// overflow to infinity). The bad values then leave the histories by
// themselves, and reset clears them at once.
TEST_P (DetectorBadInput, NeverReadsNaNAndRecovers)
{
    const auto& c = GetParam();

    for (const double rate : { 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        auto input = testsignals::noiseWithTransients (2000, rate, 15000.0, 3);
        const auto clean = input;

        // Five bad samples in a row, at indices 1000 to 1004.
        for (size_t n = 1000; n < 1005; ++n)
            input[n] = static_cast<double> (c.value);

        TruePeakDetector detector;
        detector.prepare (rate);
        const auto out = run (detector, input);

        for (const float p : out)
        {
            ASSERT_FALSE (std::isnan (p));

            if (std::isnan (c.value))
            {
                // Only a NaN input demands finite readings; infinite inputs may read as infinite.
                ASSERT_TRUE (std::isfinite (p));
            }
        }

        // maxFrom skips no index here, and std::max lets an infinite reading through.
        EXPECT_GE (maxFrom (out, 0), c.minimumReading);

        // 700 clean samples later it agrees with a detector that never saw them.
        const auto expected = runFresh (rate, clean);

        // The reference runs on the unaltered copy, so any trace of the bad run would break bit
        // equality.
        for (size_t n = 1700; n < out.size(); ++n)
            ASSERT_TRUE (sameBits (out[n], expected[n])) << "sample " << n;

        // Reset while the bad values are still inside every history.
        detector.reset();
        // Feeds input up to index 1004, so the last bad sample is the final one in.
        run (detector, std::vector<double> (input.begin(), input.begin() + 1005));
        // Reset with all five bad samples still inside the histories.
        detector.reset();
        const auto probe = testsignals::noiseWithTransients (1000, rate, 15000.0, 4);
        const auto afterReset = run (detector, probe);
        const auto fresh = runFresh (rate, probe);

        for (size_t n = 0; n < probe.size(); ++n)
            ASSERT_TRUE (sameBits (afterReset[n], fresh[n])) << "after reset, sample " << n;
    }
}
} // namespace
