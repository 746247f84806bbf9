/*
 * Limits a stereo signal on detected true peaks by delaying the audio a fixed amount while
 * detectors and smoothers compute a gain ahead of it. prepare sizes the delay lines and smoothers
 * and must come first. setParameters turns the dB and ms settings into linear values and a sample
 * window. processSample takes one sample through input gain, detection, linking, smoothing and the
 * delay.
 */
#include "TruePeakLimiter.h"

#include <algorithm>
#include <cmath>

// Half the window is rounded, floored at 4 and doubled, so the result is even and at least 8; e.g.
// 2 ms at 48 kHz gives 2 * 0.0005 * 48000 = 48, so 96.
int32_t TruePeakLimiter::lookaheadSamples (double ms) const noexcept
{
    // Clamped before rounding so huge or NaN times cannot overflow lround;
    // any value this large is capped at maxLookahead by the callers anyway.
    const double half = std::min (ms * 0.0005 * sampleRate, 1.0e8);
    const long rounded = half > 0.0 ? std::lround (half) : 0L;
    return static_cast<int32_t> (2 * std::max (4L, rounded));
}

void TruePeakLimiter::prepare (double newSampleRate, double maxLookaheadMs)
{
    sampleRate = newSampleRate;

    for (auto& d : detectors)
        d.prepare (newSampleRate);

    maxLookahead = lookaheadSamples (maxLookaheadMs);
    lookahead = std::min (lookaheadSamples (2.0), maxLookahead);  // 2 * lround (rate * 0.001) until settings arrive

    // The read slot is the one after the write slot, so a buffer of N + 1 delays by exactly N:
    // maxLookahead plus detector latency, as getLatencySamples reports.
    delayLeft.assign (static_cast<size_t> (maxLookahead + detectors[0].getLatencySamples() + 1), 0.0);
    delayRight = delayLeft;

    for (auto& s : smoothers)
        s.prepare (maxLookahead);

    reset();
}

void TruePeakLimiter::reset() noexcept
{
    std::fill (delayLeft.begin(), delayLeft.end(), 0.0);
    std::fill (delayRight.begin(), delayRight.end(), 0.0);

    for (auto& d : detectors)
        d.reset();

    for (auto& s : smoothers)
        s.reset (lookahead, maxLookahead - lookahead);

    writeIndex = 0;
    // A negative input gain marks it as unset, so the next setParameters jumps straight to the
    // target.
    inputGain = -1.0;
}

void TruePeakLimiter::setParameters (const LimiterSettings& settings) noexcept
{
    targetInputGain = finiteOr (std::pow (10.0, 0.05 * settings.inputGainDb), targetInputGain);

    if (inputGain < 0.0)
        inputGain = targetInputGain;

    ceiling = std::pow (10.0, 0.05 * settings.ceilingDb);
    // This is a one-pole release coefficient per sample; e.g. 100 ms at 48 kHz is a 4800-sample
    // time constant, and 1 - exp (-1 / 4800) ≈ 0.00021.
    releaseCoeff = 1.0 - std::exp (-1.0 / (std::max (0.1, settings.releaseMs) * 0.001 * sampleRate));

    // Comparisons written so that a NaN link ends up 0.
    link = settings.link > 0.0 ? std::min (settings.link, 1.0) : 0.0;

    const int32_t n = std::min (lookaheadSamples (settings.lookaheadMs), maxLookahead);

    if (n != lookahead)
    {
        // The delay lines and detectors keep running; only the gain restarts.
        lookahead = n;

        for (auto& s : smoothers)
            s.reset (n, maxLookahead - n);
    }
}

double TruePeakLimiter::processSample (double& left, double& right, bool passThrough) noexcept
{
    // Moves 0.2% of the remaining gap per sample, a time constant of about 500 samples, even in
    // pass-through.
    inputGain += (targetInputGain - inputGain) * 0.002;
    const double k = passThrough ? 1.0 : inputGain;
    const double inL = k * left;
    const double inR = k * right;

    float detectedL = 0.0f;
    float detectedR = 0.0f;
    TruePeakDetector::processPair (detectors[0], detectors[1], static_cast<float> (inL), static_cast<float> (inR),
                                   detectedL, detectedR);
    const double peakL = detectedL;
    const double peakR = detectedR;
    const double gainL = (! passThrough && peakL > ceiling) ? ceiling / peakL : 1.0;
    const double gainR = (! passThrough && peakR > ceiling) ? ceiling / peakR : 1.0;
    const double m = std::min (gainL, gainR);

    // link pulls each channel's gain toward the smaller one; e.g. gains 0.5 and 1.0 with link 0.5
    // leave the right at 0.75. Above 0.999 the right copies the left, and smoothers[1] is not
    // advanced.
    const double appliedL = smoothers[0].process (gainL + (m - gainL) * link, releaseCoeff);
    const double appliedR = link > 0.999 ? appliedL
                                         : smoothers[1].process (gainR + (m - gainR) * link, releaseCoeff);

    const auto size = static_cast<int32_t> (delayLeft.size());
    delayLeft[static_cast<size_t> (writeIndex)] = inL;
    delayRight[static_cast<size_t> (writeIndex)] = inR;
    const int32_t w = writeIndex + 1 == size ? 0 : writeIndex + 1;
    left = appliedL * delayLeft[static_cast<size_t> (w)];
    right = appliedR * delayRight[static_cast<size_t> (w)];
    writeIndex = w;

    // Unity is the common case and needs no logarithm (log10 (1) is exactly 0).
    const double applied = std::min (appliedL, appliedR);
    return applied == 1.0 ? 0.0 : 20.0 * std::log10 (std::max (1.0e-9, applied));
}
