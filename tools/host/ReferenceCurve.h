#pragma once

// The documented soft-knee static curve of one compressor stage, written out
// independently of the plug-in: gain change in dB of a detector level x (dB)
// for threshold T, ratio R and knee width W. Above the knee the output level
// is x + (T - x)(1 - 1/R); inside it a quadratic joins the two lines.
[[nodiscard]] inline double referenceGainDb (double x, double threshold, double ratio, double knee)
{
    const double overshoot = x - threshold;

    if (! (overshoot > -knee))
        return 0.0;

    const double slope = 1.0 / ratio - 1.0;

    if (knee <= overshoot)
        return slope * overshoot;

    const double inside = overshoot + knee * 0.5;
    return slope * inside * inside / (2.0 * knee);
}
