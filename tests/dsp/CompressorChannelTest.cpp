#include "CompressorChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <random>
#include <utility>
#include <vector>

namespace
{
constexpr double fs = 48000.0;
constexpr double pi = 3.141592653589793;

// Coefficients written out here from their definitions, not taken from the class.
const double smoothingK = 1.0 - std::exp (-50.0 / fs);  // 20 ms
const double dcK = 1.0 - std::exp (-1.0 / (0.030 * fs)); // 30 ms

double onePole (double ms) { return ms > 0.0 ? 1.0 - std::exp (-1.0 / (ms * 0.001 * fs)) : 1.0; }
double fromDb (double db) { return std::pow (10.0, db / 20.0); }
double toDb (double gain) { return 20.0 * std::log10 (gain); }

// The default curve (threshold 0 dB, 4:1, hard knee) as a closed form.
double defaultCurve (double levelDb) { return levelDb > 0.0 ? -0.75 * levelDb : 0.0; }

struct Frame
{
    double l, r, gain;
};

CompressorChannel makeChannel (const CompressorSettings& s, double highPassHz = 20.0)
{
    CompressorChannel c;
    c.prepare (fs);
    c.setParameters (s, highPassHz);
    return c;
}

Frame step (CompressorChannel& c, double l, double r, double sl = 0.0, double sr = 0.0)
{
    Frame f { l, r, 0.0 };
    f.gain = c.processSample (f.l, f.r, sl, sr);
    return f;
}

Frame runConstant (CompressorChannel& c, double l, double r, int samples, double sl = 0.0, double sr = 0.0)
{
    Frame last {};
    for (int i = 0; i < samples; ++i)
        last = step (c, l, r, sl, sr);
    return last;
}

//==============================================================================
struct MixZeroCase
{
    const char* what;
    std::function<void (CompressorSettings&)> tweak;
    double highPassHz;
};

void PrintTo (const MixZeroCase& c, std::ostream* os) { *os << c.what; }

class CompressorMixZero : public testing::TestWithParam<MixZeroCase> {};

TEST_P (CompressorMixZero, OutputIsTheDryInputExactly)
{
    CompressorSettings s;
    GetParam().tweak (s);
    s.mix = 0.0;
    auto c = makeChannel (s, GetParam().highPassHz);

    std::mt19937 rng (7);
    std::uniform_real_distribution<double> noise (-2.0, 2.0);

    for (int i = 0; i < 4800; ++i)
    {
        const double l = noise (rng), r = noise (rng);
        const auto out = step (c, l, r, noise (rng), noise (rng));
        ASSERT_EQ (out.l, l) << "sample " << i;
        ASSERT_EQ (out.r, r) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, CompressorMixZero, testing::Values (
    MixZeroCase { "heavy reduction with large gains",
                  [] (CompressorSettings& s) { s.inputGainDb = 24.0; s.outputGainDb = -18.0; s.thresholdDb = -40.0; s.ratio = 20.0; },
                  20.0 },
    MixZeroCase { "saturator with asymmetry",
                  [] (CompressorSettings& s) { s.inputGainDb = 12.0; s.outputGainDb = 6.0; s.drive = 4.0; s.asymmetry = 0.5; },
                  20.0 },
    MixZeroCase { "sidechain, high-pass, dual release, partial link",
                  [] (CompressorSettings& s) { s.externalSidechain = true; s.release2Ms = 400.0; s.link = 0.3; s.outputGainDb = 10.0; },
                  200.0 }));

//==============================================================================
TEST (CompressorChannel, DefaultSettingsSettleAtMinusSixDbForPlusEightDbfs)
{
    auto c = makeChannel (CompressorSettings {});
    const double in = fromDb (8.0);

    const auto out = runConstant (c, in, -in, int (fs));

    EXPECT_NEAR (out.gain, -6.0, 1e-9);
    EXPECT_NEAR (toDb (out.l), 2.0, 1e-9);
    EXPECT_NEAR (toDb (-out.r), 2.0, 1e-9);
}

TEST (CompressorChannel, GainsSnapAfterResetAndGlideAfterwards)
{
    CompressorSettings s;
    s.inputGainDb = 6.0;
    s.outputGainDb = -12.0;
    auto c = makeChannel (s);

    // 0.1 plus 6 dB stays below the threshold, so only the two gains act.
    const double in = 0.1;
    EXPECT_NEAR (step (c, in, in).l, in * fromDb (6.0) * fromDb (-12.0), 1e-15);

    s.outputGainDb = 0.0;
    c.setParameters (s, 20.0);
    const double gliding = fromDb (-12.0) + (1.0 - fromDb (-12.0)) * smoothingK;
    EXPECT_NEAR (step (c, in, in).l, in * fromDb (6.0) * gliding, 1e-15);

    // After a reset the next settings snap again instead of gliding from "unset".
    c.reset();
    s.outputGainDb = -20.0;
    c.setParameters (s, 20.0);
    EXPECT_NEAR (step (c, in, in).l, in * fromDb (6.0) * fromDb (-20.0), 1e-15);
}

//==============================================================================
struct SidechainCase
{
    const char* what;
    double input, sidechain, inputGainDb, expectedGainDb;
};

void PrintTo (const SidechainCase& c, std::ostream* os) { *os << c.what; }

class CompressorExternalSidechain : public testing::TestWithParam<SidechainCase> {};

TEST_P (CompressorExternalSidechain, DetectsOnlyTheRawSidechain)
{
    const auto& p = GetParam();
    CompressorSettings s;
    s.externalSidechain = true;
    s.inputGainDb = p.inputGainDb;
    auto c = makeChannel (s);

    const auto out = runConstant (c, p.input, p.input, int (fs), p.sidechain, p.sidechain);

    EXPECT_NEAR (out.gain, p.expectedGainDb, 1e-9);
    EXPECT_NEAR (out.l, p.input * fromDb (p.inputGainDb + p.expectedGainDb), 1e-9);
}

INSTANTIATE_TEST_SUITE_P (Cases, CompressorExternalSidechain, testing::Values (
    SidechainCase { "silent sidechain under a loud input", fromDb (12.0), 0.0, 0.0, 0.0 },
    SidechainCase { "silent sidechain with input gain", 0.5, 0.0, 20.0, 0.0 },
    SidechainCase { "loud sidechain under a quiet input", 0.01, fromDb (8.0), 0.0, -6.0 },
    SidechainCase { "input gain does not reach the sidechain", 0.01, fromDb (8.0), 20.0, -6.0 }));

//==============================================================================
struct LinkCase
{
    const char* what;
    double link, leftDb, rightDb;
};

void PrintTo (const LinkCase& c, std::ostream* os) { *os << c.what; }

class CompressorLink : public testing::TestWithParam<LinkCase> {};

// Settled gain per channel, computed from the detector mix of linear levels.
TEST_P (CompressorLink, EachChannelGetsTheGainOfItsLinkedLevel)
{
    const auto& p = GetParam();
    CompressorSettings s;
    s.link = p.link;
    auto c = makeChannel (s);

    const double l = fromDb (p.leftDb), r = fromDb (p.rightDb);
    const double m = std::max (l, r);
    const double expectedL = defaultCurve (toDb (l + (m - l) * p.link));
    // Above 0.999 the right channel takes the left's gain instead of its own.
    const double expectedR = p.link > 0.999 ? expectedL : defaultCurve (toDb (r + (m - r) * p.link));

    const auto out = runConstant (c, l, r, int (fs));

    EXPECT_NEAR (toDb (out.l / l), expectedL, 1e-9);
    EXPECT_NEAR (toDb (out.r / r), expectedR, 1e-9);
    // The meters see the more reduced channel.
    EXPECT_NEAR (out.gain, std::min (expectedL, expectedR), 1e-9);
}

INSTANTIATE_TEST_SUITE_P (Cases, CompressorLink, testing::Values (
    LinkCase { "linked, left louder", 1.0, 8.0, -20.0 },
    LinkCase { "linked, right louder", 1.0, -20.0, 8.0 },
    LinkCase { "linked, equal", 1.0, 4.0, 4.0 },
    LinkCase { "unlinked, left louder", 0.0, 8.0, -20.0 },
    LinkCase { "unlinked, right louder", 0.0, 2.0, 12.0 },
    LinkCase { "unlinked, equal", 0.0, 6.0, 6.0 },
    LinkCase { "half linked", 0.5, 3.0, 12.0 },
    LinkCase { "just below full link runs both followers", 0.999, 1.0, 12.0 },
    LinkCase { "just above full link copies the left", 0.9995, 1.0, 12.0 }));

//==============================================================================
// Switching the slow follower on or off restarts both followers from the gain
// applied at that moment, so the next sample is one follower step away.
TEST (CompressorChannel, SwitchingTheSlowFollowerDoesNotJump)
{
    struct Phase
    {
        double release2Ms, levelDb;
        int samples;
    };

    const Phase phases[] = {
        { 0.0, 8.0, 24000 },     // build up about -6 dB with one follower
        { 0.0, -20.0, 960 },     // release part way
        { 400.0, -20.0, 2400 },  // on while releasing
        { 400.0, 8.0, 24000 },   // slow follower deep again
        { 0.0, -20.0, 4800 },    // off while releasing (slow state goes stale)
        { 400.0, 14.0, 480 },    // on again toward deeper reduction, not from the stale value
        { 0.0, 14.0, 480 },      // off while attacking
        { 400.0, -20.0, 480 },
    };

    // 20 x 1 ms is below the slow follower's 50 ms minimum attack.
    CompressorSettings s;
    s.attackMs = 1.0;
    s.releaseMs = 100.0;
    auto c = makeChannel (s);

    double applied = 0.0;
    bool dual = false;

    for (const auto& ph : phases)
    {
        s.release2Ms = ph.release2Ms;
        c.setParameters (s, 20.0);

        const double in = fromDb (ph.levelDb);
        const double target = defaultCurve (ph.levelDb);
        const bool nowDual = ph.release2Ms > 0.0;

        const auto first = step (c, in, in);

        if (nowDual != dual)
        {
            const bool deeper = target < applied;
            const double fast = applied + (target - applied) * onePole (deeper ? s.attackMs : s.releaseMs);
            double expected = fast;
            if (nowDual)
            {
                const double slow = applied + (target - applied) * onePole (deeper ? std::max (20.0 * s.attackMs, 50.0) : ph.release2Ms);
                expected = (fast + slow) / 2.0;
            }
            EXPECT_NEAR (first.gain, expected, 1e-12) << "switching to release2 " << ph.release2Ms;
            EXPECT_LT (std::abs (first.gain - applied), 0.2);
        }

        dual = nowDual;
        applied = runConstant (c, in, in, ph.samples - 1).gain;
    }
}

//==============================================================================
// The saturator stage, written out from its definition, for a path whose gain
// is exactly 1 (no reduction, 0 dB gains, mix 1).
class SaturatorReference
{
public:
    explicit SaturatorReference (double initialDrive) : drive (initialDrive) {}

    struct Result
    {
        double value, tolerance;
    };

    Result process (double x, double targetDrive, double asymmetry)
    {
        drive += (targetDrive - drive) * smoothingK;

        if (! (drive > 0.001))
        {
            hasHistory = false;
            return { x, 0.0 };
        }

        const double f = drive;
        const double g = x + asymmetry * x * x;
        // Antiderivative of tanh(F v)/F - v; both ends of the difference
        // quotient use the current drive.
        const auto antiderivative = [f] (double v) { return std::log (std::cosh (f * v)) / (f * f) - v * v / 2.0; };
        const double integral = antiderivative (g);
        const double previousIntegral = antiderivative (previous);

        double y;
        double tolerance = 1e-12;

        if (! hasHistory)
        {
            y = std::tanh (f * g) / f;
        }
        else if (std::abs (g - previous) > 1e-5)
        {
            y = (integral - previousIntegral) / (g - previous) + g;
            // The difference quotient cancels: its rounding grows as 1 / (F^2 dG).
            tolerance += 1e-14 / (f * f * std::abs (g - previous));
        }
        else
        {
            const double mid = (g + previous) / 2.0;
            y = std::tanh (f * mid) / f - mid + g;
        }

        previous = g;
        hasHistory = true;
        dc += (y - dc) * dcK;
        // The DC tracker carries earlier samples' rounding along.
        dcError += (tolerance - dcError) * dcK;
        return { y - dc, tolerance + dcError };
    }

private:
    double drive;
    double previous = 0.0;
    double dc = 0.0;
    double dcError = 0.0;
    bool hasHistory = false;
};

struct SaturatorCase
{
    const char* what;
    double initialDrive, asymmetry;
    // Per sample: input and drive setting.
    std::vector<std::pair<double, double>> samples;
};

void PrintTo (const SaturatorCase& c, std::ostream* os) { *os << c.what; }

class CompressorSaturator : public testing::TestWithParam<SaturatorCase> {};

TEST_P (CompressorSaturator, FollowsTheAntialiasedCurve)
{
    const auto& p = GetParam();
    CompressorSettings s;
    s.thresholdDb = 40.0;
    s.asymmetry = p.asymmetry;
    s.drive = p.initialDrive;
    auto c = makeChannel (s);

    // The right channel gets the inverted input: with asymmetry its saturator
    // history and DC differ from the left's.
    SaturatorReference refL (p.initialDrive), refR (p.initialDrive);

    for (size_t i = 0; i < p.samples.size(); ++i)
    {
        const auto [x, driveSetting] = p.samples[i];
        if (driveSetting != s.drive)
        {
            s.drive = driveSetting;
            c.setParameters (s, 20.0);
        }

        const auto expectedL = refL.process (x, driveSetting, p.asymmetry);
        const auto expectedR = refR.process (-x, driveSetting, p.asymmetry);
        const auto out = step (c, x, -x);
        ASSERT_NEAR (out.l, expectedL.value, expectedL.tolerance) << "sample " << i;
        ASSERT_NEAR (out.r, expectedR.value, expectedR.tolerance) << "sample " << i;
    }
}

std::vector<std::pair<double, double>> fixedDrive (double drive, std::initializer_list<double> inputs)
{
    std::vector<std::pair<double, double>> v;
    for (const double x : inputs)
        v.emplace_back (x, drive);
    return v;
}

std::vector<std::pair<double, double>> sineWithDrives (std::initializer_list<std::pair<double, int>> drives)
{
    std::vector<std::pair<double, double>> v;
    for (const auto& [drive, count] : drives)
        for (int i = 0; i < count; ++i)
            v.emplace_back (0.6 * std::sin (2.0 * pi * 440.0 * double (v.size()) / fs), drive);
    return v;
}

INSTANTIATE_TEST_SUITE_P (Cases, CompressorSaturator, testing::Values (
    // First sample plain tanh; then difference quotients; 0.08 -> 0.080009 and
    // a repeat are closer than 1e-5 and take the midpoint form (a repeat would
    // be 0/0 otherwise). At drive 8 the midpoint and the quotient differ by
    // about 2e-11 there, well beyond the 1e-12 tolerance.
    SaturatorCase { "drive set before the first sample", 8.0, 0.2,
                    fixedDrive (8.0, { 0.5, 0.08, 0.080009, 0.080009, -0.4, 0.3, 0.3 + 2e-6, 0.9, -0.9 }) },
    SaturatorCase { "moderate drive, negative asymmetry", 2.0, -0.3,
                    fixedDrive (2.0, { -0.7, 0.6, 0.1, 0.1, 0.1 + 3e-6, -0.05, 0.95 }) },
    // The smoothed drive crosses 0.001 after about 1050 samples: until then the
    // input passes untouched, then the first saturated sample is plain tanh.
    SaturatorCase { "drive gliding up past the threshold", 0.0, 0.1,
                    sineWithDrives ({ { 0.0, 10 }, { 0.0015, 2000 } }) },
    // Falling below the threshold forgets the history; rising again starts over.
    SaturatorCase { "drive gliding off and on again", 2.0, 0.1,
                    sineWithDrives ({ { 2.0, 500 }, { 0.0, 9000 }, { 2.0, 500 } }) }));

// The antialiasing delays the residual by half a sample but must not change the
// curve: on a slow sine the output stays close to tanh(F G)/F of the same
// input, both seen through the same DC tracker.
TEST (CompressorChannel, SaturatorKeepsTheStaticCurveOnSlowInput)
{
    const double drive = 2.0, asymmetry = 0.1;
    CompressorSettings s;
    s.thresholdDb = 40.0;
    s.drive = drive;
    s.asymmetry = asymmetry;
    auto c = makeChannel (s);

    double dc = 0.0, maxStep = 0.0, previousG = 0.0, maxError = 0.0, maxBend = 0.0;

    for (int i = 0; i < int (fs); ++i)
    {
        const double x = 0.8 * std::sin (2.0 * pi * 20.0 * i / fs);
        const double g = x + asymmetry * x * x;
        const double curve = std::tanh (drive * g) / drive;
        dc += (curve - dc) * dcK;

        const double out = step (c, x, x).l;
        maxError = std::max (maxError, std::abs (out - (curve - dc)));
        maxBend = std::max (maxBend, std::abs (curve - g));
        if (i > 0)
            maxStep = std::max (maxStep, std::abs (g - previousG));
        previousG = g;
    }

    // Half a sample of lag on a residual of slope at most 1, and a DC tracker
    // that at most doubles it, give at most one input step of error.
    EXPECT_LT (maxError, maxStep);
    // The curve really bends, far more than the tolerance.
    EXPECT_GT (maxBend, 100.0 * maxStep);
}

// Automating the colour must not click: while the drive glides, the output
// moves no more from one sample to the next than it does at a steady drive.
TEST (CompressorChannel, DriveChangesDoNotClick)
{
    for (const double hz : { 20.0, 100.0, 440.0 })
    {
        CompressorSettings s;
        s.thresholdDb = 40.0;
        s.drive = 1.0;
        s.asymmetry = 0.1;
        auto c = makeChannel (s);

        double previous = 0.0, steadyStep = 0.0, glideStep = 0.0;
        const int half = int (fs) / 4;

        for (int i = 0; i < 2 * half; ++i)
        {
            if (i == half)
            {
                s.drive = 4.0;
                c.setParameters (s, 20.0);
            }

            const double x = 0.8 * std::sin (2.0 * pi * hz * i / fs);
            const double out = step (c, x, x).l;
            const double jump = std::abs (out - previous);
            previous = out;

            if (i > 10)
                (i < half ? steadyStep : glideStep) = std::max (i < half ? steadyStep : glideStep, jump);
        }

        // At drive 4 the curve is steeper near zero, up to four times the slope.
        EXPECT_LT (glideStep, 4.0 * steadyStep + 1e-3) << hz << " Hz";
    }
}

//==============================================================================
struct HighPassCase
{
    double hz;
    bool on;
};

void PrintTo (const HighPassCase& c, std::ostream* os) { *os << c.hz << " Hz"; }

class CompressorSidechainHighPass : public testing::TestWithParam<HighPassCase> {};

TEST_P (CompressorSidechainHighPass, TurnsOnAbove20Point5Hz)
{
    const auto& p = GetParam();
    CompressorSettings s;
    s.attackMs = 0.0; // instant, so the first sample shows the detector level
    auto c = makeChannel (s, p.hz);

    const double in = fromDb (8.0);
    const double firstLevel = p.on ? in * std::exp (-2.0 * pi * p.hz / fs) : in;
    EXPECT_NEAR (step (c, in, in).gain, defaultCurve (toDb (firstLevel)), 1e-9);

    // With the high-pass on, a DC input is no longer detected.
    const double settled = runConstant (c, in, in, 2 * int (fs)).gain;
    if (p.on)
        EXPECT_GT (settled, -1e-6);
    else
        EXPECT_NEAR (settled, -6.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P (Cases, CompressorSidechainHighPass, testing::Values (
    HighPassCase { 20.0, false },
    HighPassCase { 20.5, false },
    HighPassCase { 21.0, true },
    HighPassCase { 300.0, true }));

//==============================================================================
// A non-finite sample comes out as NaN where it reaches; the channel clears
// what it poisoned and is finite again from the next finite sample, and after
// reset it behaves exactly as a new channel.
struct BadInputCase
{
    const char* what;
    double highPassHz, drive;
    bool external;
    double left, right, sidechainLeft, sidechainRight; // the bad frame
    bool leftFinite, rightFinite;
};

void PrintTo (const BadInputCase& c, std::ostream* os) { *os << c.what; }

class CompressorBadInput : public testing::TestWithParam<BadInputCase> {};

TEST_P (CompressorBadInput, StaysUsableAndResetsToNew)
{
    const auto& p = GetParam();
    CompressorSettings s;
    s.thresholdDb = -12.0;
    s.attackMs = 5.0;
    s.releaseMs = 50.0;
    s.release2Ms = 300.0;
    s.drive = p.drive;
    s.asymmetry = 0.1;
    s.externalSidechain = p.external;

    const auto signal = [] (int i) { return 0.9 * std::sin (2.0 * pi * 330.0 * i / fs); };

    auto c = makeChannel (s, p.highPassHz);
    for (int i = 0; i < 480; ++i)
        step (c, signal (i), signal (i), signal (i), signal (i));

    const auto bad = step (c, p.left, p.right, p.sidechainLeft, p.sidechainRight);
    EXPECT_EQ (std::isfinite (bad.l), p.leftFinite);
    EXPECT_EQ (std::isfinite (bad.r), p.rightFinite);
    EXPECT_TRUE (std::isfinite (bad.gain));
    EXPECT_LE (bad.gain, 0.0);

    for (int i = 0; i < 4800; ++i)
    {
        const auto out = step (c, signal (i), signal (i), signal (i), signal (i));
        ASSERT_TRUE (std::isfinite (out.l) && std::isfinite (out.r) && std::isfinite (out.gain)) << "sample " << i;
    }

    c.reset();
    c.setParameters (s, p.highPassHz);
    auto fresh = makeChannel (s, p.highPassHz);

    for (int i = 0; i < 4800; ++i)
    {
        const auto a = step (c, signal (i), signal (i), signal (i), signal (i));
        const auto b = step (fresh, signal (i), signal (i), signal (i), signal (i));
        ASSERT_EQ (a.l, b.l) << "sample " << i;
        ASSERT_EQ (a.r, b.r) << "sample " << i;
        ASSERT_EQ (a.gain, b.gain) << "sample " << i;
    }
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Fully linked: the left follower hears eL + (max - eL). A NaN there counts as
// no reduction, and so does inf + (inf - inf); only a finite left level pulled
// up to an infinite right one gives an infinite level and a NaN gain.
INSTANTIATE_TEST_SUITE_P (Cases, CompressorBadInput, testing::Values (
    BadInputCase { "NaN left", 20.0, 0.0, false, nan, 0.25, 0.0, 0.0, false, true },
    BadInputCase { "NaN left through the high-pass", 100.0, 0.0, false, nan, 0.25, 0.0, 0.0, false, true },
    BadInputCase { "NaN left through the saturator", 20.0, 2.0, false, nan, 0.25, 0.0, 0.0, false, true },
    BadInputCase { "infinite left", 20.0, 0.0, false, inf, 0.25, 0.0, 0.0, false, true },
    BadInputCase { "infinite right", 20.0, 0.0, false, 0.25, inf, 0.0, 0.0, false, false },
    BadInputCase { "negative infinite right through the saturator", 20.0, 2.0, false, 0.25, -inf, 0.0, 0.0, false, false },
    // The high-pass turns it into inf - inf, a NaN level.
    BadInputCase { "infinite right through the high-pass", 100.0, 2.0, false, 0.25, inf, 0.0, 0.0, true, false },
    BadInputCase { "NaN sidechain", 20.0, 0.0, true, 0.5, 0.5, nan, nan, true, true },
    BadInputCase { "infinite right sidechain", 20.0, 2.0, true, 0.5, 0.5, 0.0, inf, false, false },
    // Huge but finite: deep reduction, still finite; squared by the asymmetry
    // it overflows inside the saturator.
    BadInputCase { "huge left", 20.0, 0.0, false, 1e300, 0.25, 0.0, 0.0, true, true },
    BadInputCase { "huge left through the saturator", 20.0, 2.0, false, 1e300, 0.25, 0.0, 0.0, false, true }));
} // namespace
