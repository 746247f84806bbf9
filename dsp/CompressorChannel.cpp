#include "CompressorChannel.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace
{
constexpr double pi = 3.141592653589793;
constexpr double ln2 = 0.6931471805599453;

// One-pole coefficient for a time constant in ms; zero or less is instant.
[[nodiscard]] double followerCoeff (double timeMs, double sampleRate) noexcept
{
    return timeMs > 0.0 ? 1.0 - std::exp (-1.0 / (timeMs * 0.001 * sampleRate)) : 1.0;
}

[[nodiscard]] double dbToGain (double db) noexcept
{
    return std::pow (10.0, 0.05 * db);
}
} // namespace

void CompressorChannel::prepare (double fs) noexcept
{
    sampleRate = fs;
    smoothingCoeff = 1.0 - std::exp (-50.0 / fs);
    dcCoeff = 1.0 - std::exp (-33.333333333333336 / fs);
    reset();
}

void CompressorChannel::reset() noexcept
{
    left = {};
    right = {};
    inputGain = -1.0;
    outputGain = -1.0;
    mix = -1.0;
    drive = -1.0;
}

void CompressorChannel::setParameters (const CompressorSettings& s, double highPassHz) noexcept
{
    // Switching the dual envelope on or off restarts both followers from the
    // gain being applied, so the average does not jump.
    if ((s.release2Ms > 0.0) != (settings.release2Ms > 0.0))
    {
        for (auto* st : { &left, &right })
            st->envFast = st->envSlow = st->envOut;
    }

    settings = s;

    attackCoeff = followerCoeff (settings.attackMs, sampleRate);
    releaseCoeff = followerCoeff (settings.releaseMs, sampleRate);
    slowAttackCoeff = followerCoeff (std::max (20.0 * settings.attackMs, 50.0), sampleRate);
    release2Coeff = followerCoeff (settings.release2Ms, sampleRate);

    targetInputGain = finiteOr (dbToGain (settings.inputGainDb), targetInputGain);
    targetOutputGain = finiteOr (dbToGain (settings.outputGainDb), targetOutputGain);
    targetMix = finiteOr (settings.mix, targetMix);
    targetDrive = finiteOr (settings.drive, targetDrive);

    if (inputGain < 0.0)
    {
        inputGain = targetInputGain;
        outputGain = targetOutputGain;
        mix = targetMix;
        drive = targetDrive;
    }

    // The parameter's lowest value, 20 Hz, means off.
    highPassCoeff = highPassHz > 20.5 ? 1.0 - std::exp (-2.0 * pi * highPassHz / sampleRate) : 0.0;
}

void CompressorChannel::updateEnvelope (CompressorChannelState& st, double level) noexcept
{
    // Silence is -180 dB. std::max keeps a NaN level, which the curve maps to 0.
    const double target = settings.getGainReduction (20.0 * std::log10 (std::max (level, 1e-9)));

    st.envFast += (target - st.envFast) * (target < st.envFast ? attackCoeff : releaseCoeff);
    st.envOut = st.envFast;

    if (settings.release2Ms > 0.0)
    {
        st.envSlow += (target - st.envSlow) * (target < st.envSlow ? slowAttackCoeff : release2Coeff);
        st.envOut = (st.envFast + st.envSlow) / 2.0;
    }
}

double CompressorChannel::processChannel (CompressorChannelState& st, double gained) noexcept
{
    double y = dbToGain (st.envOut) * gained;

    if (! (drive > 0.001))
    {
        st.satHasHistory = false;
        return y;
    }

    const double f = drive;
    const double a = settings.asymmetry;
    const double g = (y * a + 1.0) * y;
    const double integral = residualIntegral (g, f);

    // While the drive glides, the stored antiderivative belongs to another
    // curve; the difference quotient across the two would click.
    if (st.satHasHistory && st.satPrevDrive != f)
        st.satPrevIntegral = residualIntegral (st.satPrevInput, f);

    // Only the residual is antialiased; the linear part passes as the current g.
    if (st.satHasHistory && std::abs (g - st.satPrevInput) > 1e-5)
    {
        y = (integral - st.satPrevIntegral) / (g - st.satPrevInput) + g;
    }
    else if (st.satHasHistory)
    {
        // Too close for the difference quotient: evaluate at the midpoint.
        const double mid = (st.satPrevInput + g) / 2.0;
        y = std::tanh (f * mid) / f - mid + g;
    }
    else
    {
        y = std::tanh (f * g) / f;
    }

    st.satPrevInput = g;
    st.satPrevIntegral = integral;
    st.satPrevDrive = f;
    st.satHasHistory = true;

    // The even-order term makes DC; track it and take it out.
    st.dcState += (y - st.dcState) * dcCoeff;
    return y - st.dcState;
}

double CompressorChannel::residualIntegral (double g, double f) noexcept
{
    // Antiderivative of the residual tanh(F x)/F - x, with ln cosh written so
    // that it cannot overflow.
    const double h = std::abs (f * g);
    return (std::log1p (std::exp (-2.0 * h)) + h - ln2) / (f * f) - g * g / 2.0;
}

void CompressorChannel::clearNonFinite (CompressorChannelState& st) noexcept
{
    if (! (std::isfinite (st.envFast) && std::isfinite (st.envSlow) && std::isfinite (st.envOut)))
        st.envFast = st.envSlow = st.envOut = 0.0;

    if (! std::isfinite (st.highPassState))
        st.highPassState = 0.0;

    if (! std::isfinite (st.dcState))
        st.dcState = 0.0;

    if (! (std::isfinite (st.satPrevInput) && std::isfinite (st.satPrevIntegral)))
    {
        st.satPrevInput = st.satPrevIntegral = 0.0;
        st.satHasHistory = false;
    }
}

double CompressorChannel::processSample (double& l, double& r, double sidechainLeft, double sidechainRight) noexcept
{
    const double k = smoothingCoeff;
    inputGain += (targetInputGain - inputGain) * k;
    outputGain += (targetOutputGain - outputGain) * k;
    mix += (targetMix - mix) * k;
    drive += (targetDrive - drive) * k;

    const double dryL = l;
    const double dryR = r;
    const double gainedL = inputGain * l;
    const double gainedR = inputGain * r;

    // The external sidechain is taken raw, without the input gain.
    const double detL = settings.externalSidechain ? sidechainLeft : gainedL;
    const double detR = settings.externalSidechain ? sidechainRight : gainedR;

    // Instantaneous magnitude; all smoothing happens in the dB followers.
    const auto detectorLevel = [this] (CompressorChannelState& st, double d) noexcept
    {
        st.highPassState += (d - st.highPassState) * highPassCoeff;
        return highPassCoeff > 0.0 ? std::abs (d - st.highPassState) : std::abs (d);
    };

    const double levelL = detectorLevel (left, detL);
    const double levelR = detectorLevel (right, detR);

    const double loudest = levelR > levelL ? levelR : levelL;
    updateEnvelope (left, levelL + (loudest - levelL) * settings.link);

    if (settings.link > 0.999)
    {
        right.envFast = left.envFast;
        right.envSlow = left.envSlow;
        right.envOut = left.envOut;
    }
    else
    {
        updateEnvelope (right, levelR + (loudest - levelR) * settings.link);
    }

    const double wetL = processChannel (left, gainedL);
    const double wetR = processChannel (right, gainedR);

    l = dryL + (wetL * outputGain - dryL) * mix;
    r = dryR + (wetR * outputGain - dryR) * mix;

    clearNonFinite (left);
    clearNonFinite (right);

    return right.envOut < left.envOut ? right.envOut : left.envOut;
}
