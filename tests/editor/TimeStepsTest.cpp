/*
 * Tests snapAttackTime and snapReleaseTime as parameterised cases. Each function maps a time in
 * milliseconds to the nearest of a fixed set of steps, where "nearest" is judged by ratio rather
 * than by difference. Each SnapCase pairs one of the functions with an input and the exact step it
 * must return. The two instantiations test inputs just either side of every boundary between
 * neighbouring steps, and also inputs beyond the ends, zero and NaN.
 */
#include "editor/components/TimeSteps.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace
{
struct SnapCase
{
    const char* what;
    // The pointer type is noexcept, so a snap function fits here only if it is declared noexcept.
    double (*snap) (double) noexcept;
    double input, expected;
};

// Lets GoogleTest name a failing case by its description and input instead of printing raw bytes.
void PrintTo (const SnapCase& c, std::ostream* os) { *os << c.what << " (" << c.input << " ms)"; }

class TimeSnapping : public testing::TestWithParam<SnapCase> {};

TEST_P (TimeSnapping, PicksTheNearestStepOnALogScale)
{
    const auto& c = GetParam();
    // Doubles are compared exactly, so each function must return one of its step constants as it
    // stands, not a value computed from it.
    EXPECT_EQ (c.snap (c.input), c.expected);
}

// Neighbours meet at their geometric means: attack 0.1732, 0.5477, 1.7321,
// 5.4772, 17.3205 ms; release 173.21, 424.26, 848.53 ms.
INSTANTIATE_TEST_SUITE_P (Attack, TimeSnapping, testing::Values (
    SnapCase { "0.2 is nearer 0.3 than 0.1 in ratio", snapAttackTime, 0.2, 0.3 },
    SnapCase { "just below the 0.1/0.3 boundary", snapAttackTime, 0.17, 0.1 },
    SnapCase { "just above the 0.1/0.3 boundary", snapAttackTime, 0.174, 0.3 },
    SnapCase { "just below the 0.3/1 boundary", snapAttackTime, 0.547, 0.3 },
    SnapCase { "just above the 0.3/1 boundary", snapAttackTime, 0.548, 1.0 },
    SnapCase { "just below the 1/3 boundary", snapAttackTime, 1.732, 1.0 },
    SnapCase { "just above the 1/3 boundary", snapAttackTime, 1.7322, 3.0 },
    SnapCase { "just below the 3/10 boundary", snapAttackTime, 5.477, 3.0 },
    SnapCase { "just above the 3/10 boundary", snapAttackTime, 5.478, 10.0 },
    SnapCase { "just below the 10/30 boundary", snapAttackTime, 17.32, 10.0 },
    SnapCase { "just above the 10/30 boundary", snapAttackTime, 17.321, 30.0 },
    SnapCase { "an exact step stays", snapAttackTime, 3.0, 3.0 },
    SnapCase { "beyond the top gives the last step", snapAttackTime, 100.0, 30.0 },
    SnapCase { "below the bottom gives the first step", snapAttackTime, 0.01, 0.1 },
    SnapCase { "zero gives the first step", snapAttackTime, 0.0, 0.1 },
    SnapCase { "NaN gives the first step", snapAttackTime, std::numeric_limits<double>::quiet_NaN(), 0.1 }));

// Release steps are 100, 300, 600 and 1200 ms. For example, the 300/600 boundary lies at sqrt(300
// x 600), about 424.26, so 424 snaps down and 425 snaps up.
INSTANTIATE_TEST_SUITE_P (Release, TimeSnapping, testing::Values (
    SnapCase { "below the 300/600 boundary", snapReleaseTime, 424.0, 300.0 },
    SnapCase { "above the 300/600 boundary", snapReleaseTime, 425.0, 600.0 },
    SnapCase { "below the bottom gives the first step", snapReleaseTime, 50.0, 100.0 },
    SnapCase { "just below the 100/300 boundary", snapReleaseTime, 173.2, 100.0 },
    SnapCase { "just above the 100/300 boundary", snapReleaseTime, 173.3, 300.0 },
    SnapCase { "just below the 600/1200 boundary", snapReleaseTime, 848.5, 600.0 },
    SnapCase { "just above the 600/1200 boundary", snapReleaseTime, 848.6, 1200.0 },
    SnapCase { "beyond the top gives the last step", snapReleaseTime, 5000.0, 1200.0 }));
} // namespace
