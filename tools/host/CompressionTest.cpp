// Audio through the hosted plug-in: module A's DIGITAL character against the
// documented static curve, the external sidechain, and the host's bypass.
#include "HostedTolvek.h"
#include "ReferenceCurve.h"
#include "Signals.h"

#include <gtest/gtest.h>

namespace
{
using HostedTolvek::normalise;

// Plain-to-normalised mappings of the ranges these tests write.
float threshold (double dB) { return normalise (-60.0, 0.0, 1.0, dB); }
float ratio (double r) { return normalise (1.0, 20.0, HostedTolvek::centreSkew (1.0, 20.0, 4.0), r); }
float knee (double dB) { return normalise (0.0, 24.0, 1.0, dB); }

void setDigitalCurve (juce::AudioPluginInstance& instance, double t, double r, double w)
{
    HostedTolvek::set (instance, "A Digital Threshold", threshold (t));
    HostedTolvek::set (instance, "A Digital Ratio", ratio (r));
    HostedTolvek::set (instance, "A Digital Knee", knee (w));

    // The values the host shows confirm the mapping landed on the intended plain values.
    EXPECT_EQ (HostedTolvek::parameter (instance, "A Digital Threshold").getCurrentValueAsText(), juce::String (t, 1) + " dB");
    EXPECT_EQ (HostedTolvek::parameter (instance, "A Digital Ratio").getCurrentValueAsText(), juce::String (r, 1) + ":1");
    EXPECT_EQ (HostedTolvek::parameter (instance, "A Digital Knee").getCurrentValueAsText(), juce::String (w, 1) + " dB");
}

constexpr int oneSecond = 48000;
constexpr int lastTenth = oneSecond - 4800;
} // namespace

TEST (Compression, SteadyLevelFollowsTheStaticCurve)
{
    // A square wave has one instantaneous magnitude, so the detector's target
    // never moves and the envelope settles exactly on the curve: the output
    // magnitude is the input's times the curve's gain, to a hundredth of a dB.
    const struct { double levelDb, thresholdDb, ratio, kneeDb; const char* where; } cases[] {
        { -12.0, -18.0, 3.0, 6.0, "above the knee" },
        { -18.0, -18.0, 3.0, 6.0, "at the knee's centre" },
        { -20.0, -24.0, 4.0, 12.0, "inside a wide knee" },
        { -30.0, -18.0, 3.0, 6.0, "below the knee" },
        { -6.0, -40.0, 10.0, 0.0, "hard knee, heavy" },
        { -6.0, -40.0, 1.0, 0.0, "ratio 1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.where);
        auto instance = HostedTolvek::createPrepared();
        setDigitalCurve (*instance, c.thresholdDb, c.ratio, c.kneeDb);

        const float amplitude = static_cast<float> (juce::Decibels::decibelsToGain (c.levelDb));
        const auto output = HostedTolvek::process (*instance, Signals::square (2, oneSecond, amplitude, 64));
        const double expected = c.levelDb + referenceGainDb (c.levelDb, c.thresholdDb, c.ratio, c.kneeDb);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (Signals::decibels (Signals::peak (output, ch, lastTenth, 4800)), expected, 0.01) << "channel " << ch;
            EXPECT_NEAR (Signals::decibels (Signals::trough (output, ch, lastTenth, 4800)), expected, 0.01) << "channel " << ch;
        }
    }
}

TEST (Compression, FullScaleSineAtDefaultsComesOutNearTheCurvesPeakValue)
{
    // Defaults: DIGITAL, threshold -18 dB, ratio 3, knee 6 dB, attack 5 ms,
    // release 150 ms, makeup 0. At the sine's 0 dBFS crest the curve asks for
    // 0 + (-18 - 0)(1 - 1/3) = -12 dB. The peak-following envelope can never
    // go deeper than its deepest target, so the output crest is at least
    // -12 dBFS; between crests it releases toward no reduction, 30 times
    // slower than it attacks, which lifts the crest by well under 1.5 dB.
    auto instance = HostedTolvek::createPrepared();
    const auto input = Signals::sine (2, oneSecond, 1.0f, 1000.0, HostedTolvek::sampleRate);
    const auto output = HostedTolvek::process (*instance, input);

    const double crestGain = referenceGainDb (0.0, -18.0, 3.0, 6.0);
    ASSERT_DOUBLE_EQ (crestGain, -12.0);

    for (int ch = 0; ch < 2; ++ch)
    {
        const double crest = Signals::decibels (Signals::peak (output, ch, lastTenth, 4800));
        EXPECT_GE (crest, crestGain - 0.05) << "channel " << ch;
        EXPECT_LE (crest, crestGain + 1.5) << "channel " << ch;
    }
}

TEST (Compression, ExternalSidechainDrivesTheReduction)
{
    // With "A External Sidechain" on, the detector hears only the sidechain
    // bus: a loud sidechain compresses a quiet main signal by the curve's
    // value at the sidechain's level, and a silent one leaves a loud main
    // signal untouched.
    const struct { double mainDb; double sidechainDb; bool silent; const char* what; } cases[] {
        { -40.0, -12.0, false, "quiet main, sidechain at -12 dBFS" },
        { -12.0, 0.0, true, "loud main, silent sidechain" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto instance = HostedTolvek::create();

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses = { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo() };
        layout.outputBuses = { juce::AudioChannelSet::stereo() };
        ASSERT_TRUE (instance->setBusesLayout (layout));
        instance->prepareToPlay (HostedTolvek::sampleRate, HostedTolvek::blockSize);
        HostedTolvek::set (*instance, "A External Sidechain", 1.0f);

        const auto main = Signals::square (2, oneSecond, static_cast<float> (juce::Decibels::decibelsToGain (c.mainDb)), 64);
        auto sidechain = Signals::square (2, oneSecond, static_cast<float> (juce::Decibels::decibelsToGain (c.sidechainDb)), 50);

        if (c.silent)
            sidechain.clear();

        const auto output = HostedTolvek::process (*instance, main, sidechain);
        const double expected = c.mainDb + (c.silent ? 0.0 : referenceGainDb (c.sidechainDb, -18.0, 3.0, 6.0));

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (Signals::decibels (Signals::peak (output, ch, lastTenth, 4800)), expected, 0.01) << "channel " << ch;
            EXPECT_NEAR (Signals::decibels (Signals::trough (output, ch, lastTenth, 4800)), expected, 0.01) << "channel " << ch;
        }
    }
}

TEST (Compression, HostBypassPassesTheInputDelayedByTheReportedLatency)
{
    // A host's bypass switch goes to the plug-in's own bypass parameter
    // (JUCE's host would otherwise pass the audio through undelayed): the
    // output is the input, untouched by the compressor, and still latency-aligned.
    auto instance = HostedTolvek::createPrepared();
    const int latency = instance->getLatencySamples();
    ASSERT_GT (latency, 0);

    const auto input = Signals::sine (2, oneSecond, 1.0f, 997.0, HostedTolvek::sampleRate);
    const auto output = HostedTolvek::process (*instance, input, {}, true);

    EXPECT_EQ (instance->getBypassParameter()->getValue(), 1.0f);

    for (int ch = 0; ch < 2; ++ch)
    {
        double worst = 0.0;

        for (int n = 4800; n < oneSecond; ++n)
            worst = std::max (worst, (double) std::abs (output.getSample (ch, n) - input.getSample (ch, n - latency)));

        EXPECT_LT (worst, 1.0e-6) << "channel " << ch;
    }
}
