/*
 * Tests the static gain-reduction curve. kneeGainReduction is checked directly against
 * table-driven cases, and CompressorSettings::getGainReduction is checked for its defaults, NaN
 * input and a second stage with its own threshold and ratio. Levels, thresholds and knee widths
 * are in dB, and results are dB of reduction, zero or negative.
 */
#include "Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace
{
struct KneeCase
{
    const char* what;
    double x, threshold, ratio, knee, expected;
};

// Lets googletest name a failing parameter by its description instead of dumping the struct's
// bytes.
void PrintTo (const KneeCase& c, std::ostream* os) { *os << c.what; }

class KneeGainReduction : public testing::TestWithParam<KneeCase> {};

TEST_P (KneeGainReduction, MatchesTheStaticCurve)
{
    const auto& c = GetParam();
    EXPECT_NEAR (kneeGainReduction (c.x, c.threshold, c.ratio, c.knee), c.expected, 1e-12) << c.what;
}

// Above the threshold the reduction is (1/ratio − 1) times the overshoot, so 8 dB over at 4:1
// gives −0.75·8 = −6. Inside a 12 dB knee centred on −20 it is that factor times (x − threshold +
// 6)² / 24. This gives −1.125 at the midpoint and −4.5 at −14, where it meets the straight line.
INSTANTIATE_TEST_SUITE_P (Cases, KneeGainReduction, testing::Values (
    KneeCase { "hard knee below threshold", -10.0, 0.0, 4.0, 0.0, 0.0 },
    KneeCase { "hard knee at threshold", 0.0, 0.0, 4.0, 0.0, 0.0 },
    KneeCase { "hard knee above threshold", 8.0, 0.0, 4.0, 0.0, -6.0 },
    KneeCase { "lower knee edge is still zero", -26.0, -20.0, 4.0, 12.0, 0.0 },
    KneeCase { "upper knee edge joins the line", -14.0, -20.0, 4.0, 12.0, -4.5 },
    KneeCase { "knee midpoint", -20.0, -20.0, 4.0, 12.0, -1.125 },
    KneeCase { "inside the knee is quadratic", -23.0, -20.0, 4.0, 12.0, -0.75 * 9.0 / 24.0 },
    KneeCase { "ratio 1 never reduces", 30.0, -20.0, 1.0, 6.0, 0.0 }));

TEST (GainCurve, DefaultsAreAHardFourToOneKneeAtZero)
{
    const CompressorSettings s;
    EXPECT_EQ (s.getGainReduction (-10.0), 0.0);
    EXPECT_EQ (s.getGainReduction (0.0), 0.0);
    EXPECT_DOUBLE_EQ (s.getGainReduction (8.0), -6.0);
}

TEST (GainCurve, NanLevelGivesNoReduction)
{
    CompressorSettings s;
    s.kneeDb = 6.0;
    s.ratio2 = 10.0;
    // Even with a soft knee and a second stage set, a NaN level must give exactly zero, not NaN.
    EXPECT_EQ (s.getGainReduction (std::numeric_limits<double>::quiet_NaN()), 0.0);
}

TEST (GainCurve, SecondStageOnlyWhenItsRatioIsHigher)
{
    CompressorSettings s;
    s.thresholdDb = -20.0;
    s.ratio = 3.0;
    s.threshold2Db = -10.0;

    for (const double ratio2 : { 0.0, 2.0, 3.0 })
    {
        s.ratio2 = ratio2;
        // None of the ratios 0, 2 and 3 exceeds the first ratio of 3. So the result must equal the
        // single-stage hard knee, (1/3 − 1)·20 ≈ −13.33 dB at 0 dB.
        EXPECT_DOUBLE_EQ (s.getGainReduction (0.0), kneeGainReduction (0.0, -20.0, 3.0, 0.0)) << ratio2;
    }
}

TEST (GainCurve, OutputSlopeAboveBothThresholdsIsOneOverRatio2)
{
    CompressorSettings s;
    s.thresholdDb = -20.0;
    s.ratio = 3.0;
    s.threshold2Db = -10.0;
    s.ratio2 = 10.0;

    const auto outputLevel = [&] (double x) { return x + s.getGainReduction (x); };

    // Between the thresholds the first stage alone sets the slope.
    EXPECT_NEAR (outputLevel (-12.0) - outputLevel (-18.0), 6.0 / 3.0, 1e-12);
    // Ten dB more input above −10 dB gives one dB more output, so the 10:1 second stage has
    // replaced the first.
    EXPECT_NEAR (outputLevel (10.0) - outputLevel (0.0), 10.0 / 10.0, 1e-12);
    // The curve is continuous at the second threshold.
    EXPECT_NEAR (outputLevel (-10.0 + 1e-9), outputLevel (-10.0 - 1e-9), 1e-8);
}
} // namespace
