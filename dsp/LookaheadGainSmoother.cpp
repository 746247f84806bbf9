#include "LookaheadGainSmoother.h"

#include <algorithm>

namespace
{
// i mod m for 0 <= i < 2m, without a division on the audio path.
[[nodiscard]] inline int32_t wrap (int32_t i, int32_t m) noexcept
{
    return i >= m ? i - m : i;
}
} // namespace

void LookaheadGainSmoother::prepare (int32_t maxLookahead)
{
    const auto maxWindow = static_cast<size_t> (maxLookahead);
    windowValues.assign (maxWindow + 1, 1.0);
    windowTimes.assign (maxWindow + 1, 0);
    average1.assign (maxWindow / 2, 1.0);
    average2 = average1;
    gainDelay.assign (maxWindow, 1.0);
}

void LookaheadGainSmoother::reset (int32_t newWindow, int32_t newExtraDelay) noexcept
{
    window = newWindow;
    extraDelay = newExtraDelay;
    std::fill (average1.begin(), average1.end(), 1.0);
    std::fill (gainDelay.begin(), gainDelay.end(), 1.0);
    std::copy (average1.begin(), average1.end(), average2.begin());
    sampleTime = 0;
    averageIndex = 0;
    delayIndex = 0;
    head = 0;
    count = 0;
    heldGain = 1.0;
    sum1 = static_cast<double> (window / 2);
    sum2 = sum1;
}

double LookaheadGainSmoother::process (double target, double releaseCoeff) noexcept
{
    // Sliding minimum: drop every newer entry that is not below the target
    // (NaN included), so the head always holds the window's minimum.
    const int32_t modulus = window + 1;

    while (count > 0 && ! (windowValues[static_cast<size_t> (wrap (head + count - 1, modulus))] < target))
        --count;

    const auto tail = static_cast<size_t> (wrap (head + count, modulus));
    windowValues[tail] = target;
    windowTimes[tail] = sampleTime;
    ++count;

    if (windowTimes[static_cast<size_t> (head)] <= sampleTime - window)
    {
        head = wrap (head + 1, modulus);
        --count;
    }

    ++sampleTime;
    double h = windowValues[static_cast<size_t> (head)];

    // Instant attack, one-pole release toward a higher minimum.
    if (h >= heldGain)
        h = heldGain + (h - heldGain) * releaseCoeff;

    heldGain = h;

    // Two boxcars of window/2 spread a step over window - 1 samples, so the
    // gain arrives at the minimum just as the sample that needs it does.
    const int32_t n = window / 2;
    const auto ai = static_cast<size_t> (averageIndex);
    sum1 = (h - average1[ai]) + sum1;
    average1[ai] = h;
    const double a = sum1 / n;
    sum2 = (a - average2[ai]) + sum2;
    average2[ai] = a;
    averageIndex = wrap (averageIndex + 1, n);

    const auto size = static_cast<int32_t> (gainDelay.size());
    gainDelay[static_cast<size_t> (delayIndex)] = std::min (sum2 / n, 1.0);
    const double result = gainDelay[static_cast<size_t> (wrap (delayIndex - extraDelay + size, size))];
    delayIndex = wrap (delayIndex + 1, size);
    return result;
}
