#pragma once

#include <array>

// The time steps the module knobs snap to, in milliseconds, ascending.
inline constexpr std::array<double, 6> attackTimeSteps { 0.1, 0.3, 1.0, 3.0, 10.0, 30.0 };
inline constexpr std::array<double, 4> releaseTimeSteps { 100.0, 300.0, 600.0, 1200.0 };

// The nearest step on a logarithmic scale: neighbours meet at their geometric
// mean, a tie keeps the smaller step, and inputs beyond either end give that
// end. A zero, negative or NaN input gives the first step.
[[nodiscard]] double snapAttackTime (double ms) noexcept;
[[nodiscard]] double snapReleaseTime (double ms) noexcept;
