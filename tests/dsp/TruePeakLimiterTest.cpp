#include "TruePeakLimiter.h"

#include "dsp/TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <vector>

namespace
{
using testsignals::toDb;

struct Stereo
{
    std::vector<double> left, right;
};

struct Result
{
    Stereo out;
    std::vector<double> gainDb;
};

// Runs the limiter from its current state; `passThroughFrom` switches
// pass-through on from that sample on.
Result process (TruePeakLimiter& limiter, const Stereo& in, size_t passThroughFrom = SIZE_MAX)
{
    Result r { in, std::vector<double> (in.left.size()) };

    for (size_t n = 0; n < in.left.size(); ++n)
        r.gainDb[n] = limiter.processSample (r.out.left[n], r.out.right[n], n >= passThroughFrom);

    return r;
}

LimiterSettings settingsWith (double lookaheadMs, double ceilingDb = -1.0, double inputGainDb = 0.0,
                              double releaseMs = 50.0, double link = 1.0)
{
    LimiterSettings s;
    s.lookaheadMs = lookaheadMs;
    s.ceilingDb = ceilingDb;
    s.inputGainDb = inputGainDb;
    s.releaseMs = releaseMs;
    s.link = link;
    return s;
}

void prepare (TruePeakLimiter& limiter, double rate, double maxMs, const LimiterSettings& s)
{
    limiter.prepare (rate, maxMs);
    limiter.setParameters (s);
}

double dbToGain (double db)
{
    return std::pow (10.0, 0.05 * db);
}

Stereo impulse (size_t length, double height = 1.0)
{
    Stereo s { std::vector<double> (length, 0.0), std::vector<double> (length, 0.0) };
    s.left[0] = height;
    return s;
}

size_t firstReduction (const std::vector<double>& gainDb)
{
    return static_cast<size_t> (std::find_if (gainDb.begin(), gainDb.end(), [] (double g) { return g < 0.0; })
                                - gainDb.begin());
}

bool identical (const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), [] (double x, double y) {
               return x == y || (std::isnan (x) && std::isnan (y));
           });
}

//==============================================================================
struct LatencyCase
{
    double sampleRate;
    double maxLookaheadMs;
    int32_t latency;
};

void PrintTo (const LatencyCase& c, std::ostream* os) { *os << c.maxLookaheadMs << " ms at " << c.sampleRate << " Hz"; }

class LimiterLatency : public testing::TestWithParam<LatencyCase> {};

INSTANTIATE_TEST_SUITE_P (ModuleAndSafety, LimiterLatency, testing::Values (
    LatencyCase { 44100.0, 8.0, 483 }, LatencyCase { 44100.0, 1.5, 197 },
    LatencyCase { 48000.0, 8.0, 515 }, LatencyCase { 48000.0, 1.5, 203 },
    LatencyCase { 96000.0, 8.0, 803 }, LatencyCase { 96000.0, 1.5, 179 },
    LatencyCase { 192000.0, 8.0, 1543 }, LatencyCase { 192000.0, 1.5, 295 }));

// Below the ceiling the limiter is a pure delay (times the input gain), for
// every lookahead and input gain: the gain path must stay at exactly 1.
TEST_P (LimiterLatency, BelowTheCeilingItIsAnExactDelay)
{
    const auto [rate, maxMs, latency] = GetParam();
    const auto length = static_cast<size_t> (latency) + 4000;
    Stereo in { testsignals::sine (static_cast<int32_t> (length), 997.0, rate, 0.5),
                testsignals::noiseWithTransients (static_cast<int32_t> (length), rate, 15000.0, 5) };
    const double noisePeak = testsignals::referenceTruePeak (in.right);

    for (auto& x : in.right)
        x *= 0.5 / noisePeak;

    for (const auto& s : { settingsWith (5.0, -1.0, 0.0), settingsWith (0.5, -1.0, 3.0), settingsWith (20.0, -0.1, -6.0) })
    {
        TruePeakLimiter limiter;
        prepare (limiter, rate, maxMs, s);
        ASSERT_EQ (limiter.getLatencySamples(), latency);

        const double k = dbToGain (s.inputGainDb);
        const auto r = process (limiter, in);

        for (size_t n = 0; n < length; ++n)
        {
            const bool early = n < static_cast<size_t> (latency);
            ASSERT_EQ (r.out.left[n], early ? 0.0 : k * in.left[n - static_cast<size_t> (latency)]) << n;
            ASSERT_EQ (r.out.right[n], early ? 0.0 : k * in.right[n - static_cast<size_t> (latency)]) << n;
            ASSERT_EQ (r.gainDb[n], 0.0) << n;
        }
    }
}

//==============================================================================
// A lone 1.0 into a -1 dB ceiling at 48 kHz (module limiter, 8 ms maximum):
// it leaves at the ceiling after the full latency, and the gain starts to fall
// one window earlier. The window is twice the rounded half-window, at least 8
// samples and at most the maximum lookahead.
struct WindowCase
{
    double lookaheadMs;
    size_t window;
};

void PrintTo (const WindowCase& c, std::ostream* os) { *os << c.lookaheadMs << " ms"; }

class LimiterWindow : public testing::TestWithParam<WindowCase> {};

INSTANTIATE_TEST_SUITE_P (Rounding, LimiterWindow, testing::Values (
    WindowCase { 5.0, 240 }, WindowCase { 0.5, 24 }, WindowCase { 8.0, 384 }, WindowCase { 12.0, 384 },
    WindowCase { 0.51, 24 }, WindowCase { 0.53, 26 }, WindowCase { 1.5, 72 }, WindowCase { 0.01, 8 },
    WindowCase { -3.0, 8 }, WindowCase { std::numeric_limits<double>::quiet_NaN(), 8 },
    WindowCase { 1.0e300, 384 }));

TEST_P (LimiterWindow, ImpulseLeavesAtTheCeilingOneWindowAfterTheGainStartsFalling)
{
    const auto [lookaheadMs, window] = GetParam();
    TruePeakLimiter limiter;
    prepare (limiter, 48000.0, 8.0, settingsWith (lookaheadMs));
    const auto r = process (limiter, impulse (2000));

    const double ceiling = std::pow (10.0, -1.0 / 20.0);
    const auto peakAt = static_cast<size_t> (std::max_element (r.out.left.begin(), r.out.left.end(),
                                                               [] (double a, double b) { return std::abs (a) < std::abs (b); })
                                             - r.out.left.begin());
    EXPECT_EQ (peakAt, 515u);
    EXPECT_NEAR (r.out.left[515], ceiling, 1.0e-6);
    EXPECT_LE (r.out.left[515], ceiling * (1.0 + 1.0e-12));
    EXPECT_EQ (firstReduction (r.gainDb), 515 - window);
}

//==============================================================================
// One target dip of one sample into the smoother, released instantly: the
// sliding minimum holds it for `window` samples, the two half-window boxcars
// turn that into a ramp down over window - 1 samples, two samples at the dip's
// value and a ramp back up, all `extraDelay` samples late.
struct DipCase
{
    int32_t window, extraDelay;
    double dip;
};

void PrintTo (const DipCase& c, std::ostream* os) { *os << "window " << c.window << ", extra delay " << c.extraDelay; }

class SmootherDip : public testing::TestWithParam<DipCase> {};

INSTANTIATE_TEST_SUITE_P (Windows, SmootherDip, testing::Values (
    DipCase { 240, 144, 0.5 }, DipCase { 8, 0, 0.25 }, DipCase { 24, 360, 0.891 }, DipCase { 384, 0, 0.1 }));

TEST_P (SmootherDip, HoldsRampsAndDelaysTheMinimum)
{
    const auto [w, e, dip] = GetParam();
    LookaheadGainSmoother smoother;
    smoother.prepare (w + e);
    smoother.reset (w, e);

    const size_t t0 = 1000;
    std::vector<double> out (t0 + 3 * static_cast<size_t> (w + e) + 10);

    for (size_t t = 0; t < out.size(); ++t)
        out[t] = smoother.process (t == t0 ? dip : 1.0, 1.0);

    const size_t start = t0 + static_cast<size_t> (e);
    const size_t lowFrom = start + static_cast<size_t> (w) - 2;
    const size_t backAt = start + 2 * static_cast<size_t> (w) - 2;

    for (size_t t = 0; t < start; ++t)
        ASSERT_EQ (out[t], 1.0) << t;

    EXPECT_LT (out[start], 1.0);
    EXPECT_GT (out[lowFrom - 1], dip + 1.0e-6);
    EXPECT_NEAR (out[lowFrom], dip, 1.0e-12);
    EXPECT_NEAR (out[lowFrom + 1], dip, 1.0e-12);
    EXPECT_GT (out[lowFrom + 2], dip + 1.0e-6);
    EXPECT_LT (out[backAt - 1], 1.0 - 1.0e-6);

    for (size_t t = backAt; t < out.size(); ++t)
        ASSERT_NEAR (out[t], 1.0, 1.0e-12) << t;
}

//==============================================================================
// After the hold, the gain recovers exponentially with the release time:
// 1 - gain shrinks by exp(-1 / (release * rate)) per sample.
struct ReleaseCase
{
    double sampleRate, releaseMs;
};

void PrintTo (const ReleaseCase& c, std::ostream* os) { *os << c.releaseMs << " ms at " << c.sampleRate << " Hz"; }

class LimiterRelease : public testing::TestWithParam<ReleaseCase> {};

INSTANTIATE_TEST_SUITE_P (Times, LimiterRelease, testing::Values (
    ReleaseCase { 48000.0, 1.0 }, ReleaseCase { 48000.0, 10.0 }, ReleaseCase { 44100.0, 100.0 }, ReleaseCase { 96000.0, 3.0 }));

TEST_P (LimiterRelease, RecoversWithTheReleaseTime)
{
    const auto [rate, releaseMs] = GetParam();
    TruePeakLimiter limiter;
    prepare (limiter, rate, 8.0, settingsWith (2.0, -6.0, 0.0, releaseMs));
    const auto window = static_cast<size_t> (2 * std::lround (0.001 * rate));
    const auto r = process (limiter, impulse (static_cast<size_t> (0.5 * rate)));

    const double expected = std::exp (-1.0 / (releaseMs * 0.001 * rate));
    const size_t from = static_cast<size_t> (limiter.getLatencySamples()) + 2 * window + 10;
    int checked = 0;

    for (size_t n = from; n + 1 < r.gainDb.size(); ++n)
    {
        const double reduction = 1.0 - dbToGain (r.gainDb[n]);

        if (reduction < 1.0e-7)
            break;

        ASSERT_NEAR ((1.0 - dbToGain (r.gainDb[n + 1])) / reduction, expected, 1.0e-6) << n;
        ++checked;
    }

    EXPECT_GT (checked, 100);
}

//==============================================================================
// Settings that must behave exactly like another one.
struct EquivalentCase
{
    const char* what;
    LimiterSettings given, same, different;
};

void PrintTo (const EquivalentCase& c, std::ostream* os) { *os << c.what; }

class LimiterClamping : public testing::TestWithParam<EquivalentCase> {};

INSTANTIATE_TEST_SUITE_P (Settings, LimiterClamping, testing::Values (
    EquivalentCase { "release 0 acts as 0.1 ms", settingsWith (2.0, -3.0, 6.0, 0.0), settingsWith (2.0, -3.0, 6.0, 0.1),
                     settingsWith (2.0, -3.0, 6.0, 0.2) },
    EquivalentCase { "release 0.05 ms acts as 0.1 ms", settingsWith (2.0, -3.0, 6.0, 0.05), settingsWith (2.0, -3.0, 6.0, 0.1),
                     settingsWith (2.0, -3.0, 6.0, 0.2) },
    EquivalentCase { "negative release acts as 0.1 ms", settingsWith (2.0, -3.0, 6.0, -5.0), settingsWith (2.0, -3.0, 6.0, 0.1),
                     settingsWith (2.0, -3.0, 6.0, 0.2) },
    EquivalentCase { "link 1.5 acts as 1", settingsWith (2.0, -3.0, 6.0, 20.0, 1.5), settingsWith (2.0, -3.0, 6.0, 20.0, 1.0),
                     settingsWith (2.0, -3.0, 6.0, 20.0, 0.5) },
    EquivalentCase { "link -0.5 acts as 0", settingsWith (2.0, -3.0, 6.0, 20.0, -0.5), settingsWith (2.0, -3.0, 6.0, 20.0, 0.0),
                     settingsWith (2.0, -3.0, 6.0, 20.0, 0.5) },
    EquivalentCase { "NaN link acts as 0", settingsWith (2.0, -3.0, 6.0, 20.0, std::numeric_limits<double>::quiet_NaN()),
                     settingsWith (2.0, -3.0, 6.0, 20.0, 0.0), settingsWith (2.0, -3.0, 6.0, 20.0, 0.5) }));

TEST_P (LimiterClamping, ActsExactlyLikeItsClampedValue)
{
    const auto& c = GetParam();
    const Stereo in { testsignals::noiseWithTransients (9600, 48000.0, 18000.0, 21),
                      testsignals::noiseWithTransients (9600, 48000.0, 18000.0, 22) };

    const auto run = [&in] (const LimiterSettings& s) {
        TruePeakLimiter limiter;
        prepare (limiter, 48000.0, 8.0, s);
        return process (limiter, in);
    };

    const auto given = run (c.given);
    const auto same = run (c.same);
    const auto different = run (c.different);

    EXPECT_TRUE (identical (given.out.left, same.out.left));
    EXPECT_TRUE (identical (given.out.right, same.out.right));
    EXPECT_TRUE (identical (given.gainDb, same.gainDb));
    EXPECT_FALSE (identical (given.out.left, different.out.left) && identical (given.out.right, different.out.right))
        << "the comparison setting should make a difference";
}

//==============================================================================
// Left far over the ceiling, right well under it: linked, the right channel
// takes the left's gain; unlinked, it passes untouched.
TEST (TruePeakLimiter, LinkDecidesWhetherTheQuietChannelFollows)
{
    const auto length = 9600;
    const Stereo in { testsignals::sine (length, 440.0, 48000.0, 2.0), testsignals::sine (length, 660.0, 48000.0, 0.25) };

    for (const double link : { 1.0, 0.0 })
    {
        SCOPED_TRACE (link);
        TruePeakLimiter limiter;
        prepare (limiter, 48000.0, 8.0, settingsWith (5.0, -1.0, 0.0, 50.0, link));
        const auto r = process (limiter, in);

        for (size_t n = 2000; n < static_cast<size_t> (length); ++n)
        {
            const double expectedGain = link > 0.5 ? r.out.left[n] / in.left[n - 515] : 1.0;

            if (std::abs (in.right[n - 515]) > 1.0e-3 && std::abs (in.left[n - 515]) > 1.0e-3)
            {
                ASSERT_NEAR (r.out.right[n] / in.right[n - 515], expectedGain, 1.0e-9) << n;
            }
        }

        EXPECT_LT (*std::min_element (r.gainDb.begin() + 2000, r.gainDb.end()), -6.0);
    }
}

//==============================================================================
// A DC step keeps the required gain constant, so once pass-through is on any
// later fall of the gain would be pass-through's own doing.
TEST (TruePeakLimiter, PassThroughOnlyReleases)
{
    const size_t length = 48000;
    const size_t switchAt = 9600;
    Stereo in { std::vector<double> (length, 2.0), std::vector<double> (length, 2.0) };

    for (size_t n = switchAt + 4800; n < length; ++n)
        in.left[n] = in.right[n] = 4.0;  // louder still, after the switch

    TruePeakLimiter limiter;
    prepare (limiter, 48000.0, 8.0, settingsWith (5.0, -1.0, 3.0, 20.0));
    const auto r = process (limiter, in, switchAt);

    EXPECT_LT (r.gainDb[switchAt - 1], -9.0);

    for (size_t n = switchAt + 1; n < length; ++n)
        ASSERT_GE (r.gainDb[n], r.gainDb[n - 1]) << n;

    EXPECT_GT (r.gainDb.back(), -1.0e-6);

    // Pass-through ignores the input gain but keeps the full delay.
    for (size_t n = switchAt + 515; n < length; ++n)
        ASSERT_NEAR (r.out.left[n], in.left[n - 515] * dbToGain (r.gainDb[n]), 1.0e-9) << n;
}

//==============================================================================
// A new input gain is reached by a glide that covers 0.002 of the remaining
// way each sample, at any sample rate: n samples after the change the step
// is 1 - 0.998^n complete.
TEST (TruePeakLimiter, InputGainGlidesAFixedShareOfTheWayEachSample)
{
    const double level = 0.25;  // well below the ceiling, before and after the change
    const double from = 1.0;
    const double to = dbToGain (-12.0);
    const size_t length = 4000;
    const Stereo in { std::vector<double> (length, level), std::vector<double> (length, level) };

    for (const double rate : { 44100.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        TruePeakLimiter limiter;
        prepare (limiter, rate, 8.0, settingsWith (5.0, -1.0, 0.0));
        const auto latency = static_cast<size_t> (limiter.getLatencySamples());
        process (limiter, in);

        limiter.setParameters (settingsWith (5.0, -1.0, -12.0));
        const auto r = process (limiter, in);

        // Input sample n leaves `latency` samples later, scaled by the gain
        // after n + 1 steps of the glide.
        for (size_t n = 0; n + latency < length; ++n)
        {
            const double expected = to + (from - to) * std::pow (0.998, static_cast<double> (n + 1));
            ASSERT_NEAR (r.out.left[n + latency], level * expected, 1.0e-12) << n;
            ASSERT_EQ (r.out.right[n + latency], r.out.left[n + latency]) << n;
        }
    }
}

//==============================================================================
TEST (TruePeakLimiter, LookaheadChangeWhileLimitingRestartsTheGainAndKeepsTheDelay)
{
    const size_t length = 24000;
    const size_t changeAt = 9600;
    const Stereo in { testsignals::sine (static_cast<int32_t> (length), 1000.0, 48000.0, 2.0),
                      testsignals::sine (static_cast<int32_t> (length), 1000.0, 48000.0, 2.0) };

    TruePeakLimiter limiter;
    prepare (limiter, 48000.0, 8.0, settingsWith (5.0));
    const int32_t latency = limiter.getLatencySamples();

    Stereo first { { in.left.begin(), in.left.begin() + changeAt }, { in.right.begin(), in.right.begin() + changeAt } };
    Stereo second { { in.left.begin() + changeAt, in.left.end() }, { in.right.begin() + changeAt, in.right.end() } };
    const auto before = process (limiter, first);
    limiter.setParameters (settingsWith (2.0));
    const auto after = process (limiter, second);

    EXPECT_EQ (limiter.getLatencySamples(), latency);
    EXPECT_LT (before.gainDb.back(), -6.0);
    EXPECT_EQ (after.gainDb.front(), 0.0);  // the smoothers start again at unity
    EXPECT_LT (*std::min_element (after.gainDb.begin() + 2000, after.gainDb.end()), -6.0);

    // Every sample is the input from exactly `latency` samples ago times the reported gain.
    for (size_t i = 0; i < second.left.size(); ++i)
    {
        const size_t n = changeAt + i;
        ASSERT_NEAR (after.out.left[i], in.left[n - static_cast<size_t> (latency)] * dbToGain (after.gainDb[i]), 1.0e-9) << n;
    }
}

//==============================================================================
// The limiter's promise: driven 12 dB into the ceiling by band-limited noise
// with transients, the output's true peak (32x oversampled reference) stays
// within 0.1 dB of the ceiling.
struct DriveCase
{
    double sampleRate;
    double maxLookaheadMs;
    LimiterSettings settings;
};

void PrintTo (const DriveCase& c, std::ostream* os)
{
    *os << c.sampleRate << " Hz, " << c.settings.lookaheadMs << " ms, release " << c.settings.releaseMs << " ms, link "
        << c.settings.link << ", ceiling " << c.settings.ceilingDb << " dB";
}

class LimiterPromise : public testing::TestWithParam<DriveCase> {};

INSTANTIATE_TEST_SUITE_P (Drive12dB, LimiterPromise, testing::Values (
    DriveCase { 44100.0, 8.0, settingsWith (5.0, -1.0, 12.0, 50.0, 1.0) },
    DriveCase { 48000.0, 8.0, settingsWith (5.0, -1.0, 12.0, 50.0, 1.0) },
    DriveCase { 48000.0, 8.0, settingsWith (1.0, -1.0, 12.0, 5.0, 0.0) },
    DriveCase { 48000.0, 8.0, settingsWith (0.2, -1.0, 12.0, 1.0, 0.5) },
    DriveCase { 48000.0, 1.5, settingsWith (1.5, 0.0, 12.0, 100.0, 1.0) },
    DriveCase { 96000.0, 8.0, settingsWith (3.0, -1.0, 12.0, 30.0, 1.0) },
    DriveCase { 192000.0, 8.0, settingsWith (2.0, -1.0, 12.0, 30.0, 1.0) }));

TEST_P (LimiterPromise, OutputTruePeakStaysAtTheCeiling)
{
    const auto& c = GetParam();
    const auto length = static_cast<int32_t> (0.5 * c.sampleRate);
    const double ceiling = dbToGain (c.settings.ceilingDb);
    double largestOvershootDb = -100.0;

    for (uint32_t seed = 1; seed <= 3; ++seed)
    {
        // Each channel's sample peak set to the ceiling before the 12 dB drive.
        Stereo in { testsignals::noiseWithTransients (length, c.sampleRate, 18000.0, 100 + seed),
                    testsignals::noiseWithTransients (length, c.sampleRate, 18000.0, 200 + seed) };

        for (auto* channel : { &in.left, &in.right })
        {
            const double samplePeak = std::abs (*std::max_element (channel->begin(), channel->end(), [] (double a, double b) {
                return std::abs (a) < std::abs (b);
            }));
            const double scale = ceiling / samplePeak;

            for (auto& x : *channel)
                x *= scale;
        }

        TruePeakLimiter limiter;
        prepare (limiter, c.sampleRate, c.maxLookaheadMs, c.settings);
        const auto r = process (limiter, in);

        for (const auto* channel : { &r.out.left, &r.out.right })
        {
            const double overshootDb = toDb (testsignals::referenceTruePeak (*channel) / ceiling);
            largestOvershootDb = std::max (largestOvershootDb, overshootDb);
            EXPECT_LE (overshootDb, 0.1) << "seed " << seed;
        }
    }

    std::printf ("    largest true-peak overshoot: %+.4f dB\n", largestOvershootDb);
}

//==============================================================================
struct BadSampleCase
{
    const char* what;
    double value;
};

void PrintTo (const BadSampleCase& c, std::ostream* os) { *os << c.what; }

class LimiterBadInput : public testing::TestWithParam<BadSampleCase> {};

INSTANTIATE_TEST_SUITE_P (Values, LimiterBadInput, testing::Values (
    BadSampleCase { "NaN", std::numeric_limits<double>::quiet_NaN() },
    BadSampleCase { "+infinity", std::numeric_limits<double>::infinity() },
    BadSampleCase { "-infinity", -std::numeric_limits<double>::infinity() },
    BadSampleCase { "1e300 (infinite as float)", 1.0e300 },
    BadSampleCase { "1e30", 1.0e30 }));

// What comes out: a NaN sample leaves as NaN at its own delayed position and
// leaves the gain alone. An infinite or huge sample pulls the gain to almost
// nothing (about 1e-15, what the running sums leave; reported as the -180 dB
// floor) for about a window, so its neighbours come out far below the
// ceiling while the sample itself stays non-finite or large (1e300 leaves as
// about 4e285). The gain report stays a number between -180 and 0
// throughout, and after reset the limiter behaves exactly like a new one.
TEST_P (LimiterBadInput, NeverCrashesAndResetRestoresNormalWork)
{
    const auto& c = GetParam();

    for (const double rate : { 48000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        const auto length = static_cast<int32_t> (0.1 * rate);
        Stereo in { testsignals::noiseWithTransients (length, rate, 15000.0, 31),
                    testsignals::noiseWithTransients (length, rate, 15000.0, 32) };

        for (auto* ch : { &in.left, &in.right })
            for (auto& x : *ch)
                x *= 0.5;

        const size_t badAt = 2000;
        in.left[badAt] = c.value;

        TruePeakLimiter limiter;
        prepare (limiter, rate, 8.0, settingsWith (5.0, -1.0));
        const auto latency = static_cast<size_t> (limiter.getLatencySamples());
        const auto r = process (limiter, in);

        for (size_t n = 0; n < r.gainDb.size(); ++n)
        {
            ASSERT_GE (r.gainDb[n], -180.0) << n;
            ASSERT_LE (r.gainDb[n], 0.0) << n;
            ASSERT_TRUE (std::isfinite (r.out.right[n])) << n;

            if (n != badAt + latency)
            {
                ASSERT_TRUE (std::isfinite (r.out.left[n])) << n;
            }
        }

        if (std::isnan (c.value))
            EXPECT_TRUE (std::isnan (r.out.left[badAt + latency]));
        else
            EXPECT_LT (r.gainDb[badAt + latency], -60.0);

        // Reset while the bad sample is still in the delay line and the detector.
        TruePeakLimiter fresh;
        prepare (fresh, rate, 8.0, settingsWith (5.0, -1.0));
        const Stereo probe { testsignals::noiseWithTransients (4000, rate, 15000.0, 33),
                             testsignals::noiseWithTransients (4000, rate, 15000.0, 34) };
        const auto expected = process (fresh, probe);

        Stereo upToBad { { in.left.begin(), in.left.begin() + static_cast<long> (badAt) + 10 },
                         { in.right.begin(), in.right.begin() + static_cast<long> (badAt) + 10 } };
        limiter.reset();
        limiter.setParameters (settingsWith (5.0, -1.0));
        process (limiter, upToBad);
        limiter.reset();
        limiter.setParameters (settingsWith (5.0, -1.0));
        const auto afterReset = process (limiter, probe);

        EXPECT_TRUE (identical (afterReset.out.left, expected.out.left));
        EXPECT_TRUE (identical (afterReset.out.right, expected.out.right));
        EXPECT_TRUE (identical (afterReset.gainDb, expected.gainDb));
    }
}
} // namespace
