#include "LoudnessMeter.h"

#include <algorithm>
#include <cmath>

double energyToLoudness (double energy) noexcept
{
    // Written so that NaN falls out to -100 as well.
    if (energy > 1e-12)
        return 10.0 * std::log10 (energy) - 0.691;

    return -100.0;
}

void LoudnessMeter::prepare (double sampleRate) noexcept
{
    // The BS.1770 pre-filter re-designed for any rate by the bilinear transform;
    // at 48 kHz it gives the published coefficients.
    {
        const double k = std::tan (5284.078578647628 / sampleRate);
        const double a0 = k * k + 1.414076664088621 * k + 1.0;
        stage1[0] = (k * k + 1.7799278940417869 * k + 1.5848647011308556) / a0;
        stage1[1] = (2.0 * k * k - 3.1697294022617113) / a0;
        stage1[2] = (1.5848647011308556 - 1.7799278940417869 * k + k * k) / a0;
        stage1[3] = (2.0 * k * k - 2.0) / a0;
        stage1[4] = (1.0 - 1.414076664088621 * k + k * k) / a0;
    }
    {
        const double k = std::tan (119.8061151453059 / sampleRate);
        const double a0 = k * k + 1.9986927057725021 * k + 1.0;
        // The numerator stays unnormalised, as in the published filter.
        stage2[0] = 1.0;
        stage2[1] = -2.0;
        stage2[2] = 1.0;
        stage2[3] = (2.0 * k * k - 2.0) / a0;
        stage2[4] = (1.0 - 1.9986927057725021 * k + k * k) / a0;
    }

    // A nonsensical rate must not leave a block length of zero or less.
    const double samplesPerBlock = std::round (0.1 * sampleRate);
    blockLength = (samplesPerBlock >= 1.0 && samplesPerBlock <= 1.0e9) ? static_cast<int32_t> (samplesPerBlock) : 1;

    reset();
}

void LoudnessMeter::reset() noexcept
{
    filterState.fill (0.0);
    blockEnergies.fill (0.0);
    histogram.fill (0);
    blockIndex = 0;
    blockCount = 0;
    sampleCounter = 0;
    energy = 0.0;
    momentary = -100.0;
    shortTerm = -100.0;
    integrated = -100.0;
}

namespace
{
// Transposed direct form II; z points at the stage's z1, z2.
inline double runBiquad (const std::array<double, 5>& c, double* z, double x) noexcept
{
    const double y = c[0] * x + z[0];
    z[0] = c[1] * x - c[3] * y + z[1];
    z[1] = c[2] * x - c[4] * y;
    return y;
}
} // namespace

double LoudnessMeter::weightedEnergy (double y, double* channelState) noexcept
{
    if (std::isfinite (y))
        return y * y;

    // A non-finite sample would leave NaN in this channel's filters for good:
    // it counts as nothing and the filters start afresh.
    std::fill (channelState, channelState + 4, 0.0);
    return 0.0;
}

void LoudnessMeter::processSample (double left, double right) noexcept
{
    const double yL = runBiquad (stage2, &filterState[2], runBiquad (stage1, &filterState[0], left));
    const double yR = runBiquad (stage2, &filterState[6], runBiquad (stage1, &filterState[4], right));

    energy += weightedEnergy (yL, &filterState[0]);
    energy += weightedEnergy (yR, &filterState[4]);

    if (++sampleCounter >= blockLength)
        completeBlock();
}

void LoudnessMeter::completeBlock() noexcept
{
    blockEnergies[static_cast<size_t> (blockIndex)] = energy / blockLength;
    blockIndex = (blockIndex + 1) % maxBlocks;
    blockCount = std::min (blockCount + 1, maxBlocks);
    energy = 0.0;
    sampleCounter = 0;

    shortTerm = energyToLoudness (getMeanBlockEnergy (std::min (blockCount, maxBlocks)));

    if (blockCount < momentaryBlocks)
        return;

    momentary = energyToLoudness (getMeanBlockEnergy (momentaryBlocks));

    if (momentary > -70.0)
    {
        // Clamped as a double first: +inf from an overflowing block lands in the top bin.
        const double bin = std::min (std::trunc (10.0 * momentary + 700.0), static_cast<double> (histogramBins - 1));
        ++histogram[static_cast<size_t> (bin)];
    }

    const double ungated = energyToLoudness (getGatedMeanEnergy (0));

    auto relativeGateBin = static_cast<int32_t> (std::ceil (10.0 * (ungated - 10.0) + 700.0));
    if (relativeGateBin < 1)
        relativeGateBin = 0;

    integrated = energyToLoudness (getGatedMeanEnergy (relativeGateBin));
}

double LoudnessMeter::getMeanBlockEnergy (int32_t blockCountToAverage) const noexcept
{
    const int32_t n = std::clamp (blockCountToAverage, 0, maxBlocks);

    if (n == 0)
        return 0.0;

    double sum = 0.0;

    for (int32_t i = 1; i <= n; ++i)
        sum += blockEnergies[static_cast<size_t> ((blockIndex - i + maxBlocks) % maxBlocks)];

    return sum / n;
}

double LoudnessMeter::getGatedMeanEnergy (int32_t firstBin) const noexcept
{
    double sum = 0.0;
    int64_t count = 0;

    for (int32_t i = std::max (firstBin, 0); i < histogramBins; ++i)
    {
        const int64_t entries = histogram[static_cast<size_t> (i)];

        if (entries == 0)
            continue;

        // The energy whose loudness is the bin's centre, -69.95 + 0.1 i LUFS.
        sum += static_cast<double> (entries) * std::pow (10.0, 0.01 * i - 6.9259);
        count += entries;
    }

    return count > 0 ? sum / static_cast<double> (count) : 0.0;
}
