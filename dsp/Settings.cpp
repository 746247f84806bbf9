#include "Settings.h"

double kneeGainReduction (double x, double threshold, double ratio, double kneeWidth) noexcept
{
    const double e = 2.0 * (x - threshold);

    // Written so that a NaN level falls out here too.
    if (! (e > -kneeWidth))
        return 0.0;

    const double line = x / ratio - x - (threshold / ratio - threshold);

    if (kneeWidth <= e)
        return line;

    return (kneeWidth / (2.0 * ratio) - kneeWidth / 2.0 + line)
         * (x - threshold + kneeWidth / 2.0) * (0.5 / kneeWidth);
}

double CompressorSettings::getGainReduction (double x) const noexcept
{
    const double first = kneeGainReduction (x, thresholdDb, ratio, kneeDb);

    if (ratio2 > ratio)
    {
        // Chosen so the slopes add up to 1/ratio2 - 1 above both thresholds.
        const double effectiveRatio2 = 1.0 / (1.0 / ratio2 + 1.0 - 1.0 / ratio);
        return kneeGainReduction (x, threshold2Db, effectiveRatio2, knee2Db) + first;
    }

    return first;
}
