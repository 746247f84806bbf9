/*
 * Snaps a time to the listed step nearest on a log scale.
 */
#include "TimeSteps.h"

#include <cmath>

namespace
{
template <std::size_t N>
double nearestStep (double ms, const std::array<double, N>& steps) noexcept
{
    double best = steps[0];

    for (const auto step : steps)
        if (std::abs (std::log (ms / step)) < std::abs (std::log (ms / best)))
            best = step;

    return best;
}
} // namespace

double snapAttackTime (double ms) noexcept
{
    return nearestStep (ms, attackTimeSteps);
}

double snapReleaseTime (double ms) noexcept
{
    return nearestStep (ms, releaseTimeSteps);
}
