// The latency the host is told, and whether the audio really is that late.
#include "HostedTolvek.h"
#include "Signals.h"

#include <gtest/gtest.h>

namespace
{
enum Mode { digital = 0, opto = 1, vca = 4, limiter = 6 };
enum Routing { single = 0, series = 1, parallel = 2 };

// Feeds silence until any fade has ended, then an impulse small enough to pass
// every module untouched; returns the sample at which it comes out.
int measuredDelay (juce::AudioPluginInstance& instance, int latency)
{
    juce::ignoreUnused (HostedTolvek::process (instance, Signals::impulse (2, 9600, 0.0f)));
    const auto output = HostedTolvek::process (instance, Signals::impulse (2, latency + 2048, 0.1f));

    EXPECT_EQ (Signals::peakIndex (output, 1), Signals::peakIndex (output, 0)) << "channels disagree";
    EXPECT_GT (Signals::peak (output, 0, 0, output.getNumSamples()), 0.05f) << "the impulse got lost";
    return Signals::peakIndex (output, 0);
}

void configure (juce::AudioPluginInstance& instance, int routing, int modeA, int modeB)
{
    HostedTolvek::set (instance, "Routing", HostedTolvek::choice (routing, 3));
    HostedTolvek::set (instance, "A Mode", HostedTolvek::choice (modeA, 7));
    HostedTolvek::set (instance, "B Mode", HostedTolvek::choice (modeB, 7));
}
} // namespace

TEST (Latency, FreshInstanceReports203At48kHz)
{
    auto instance = HostedTolvek::createPrepared();
    EXPECT_EQ (instance->getLatencySamples(), 203);
    EXPECT_EQ (measuredDelay (*instance, 203), 203);
}

TEST (Latency, ReportFollowsRoutingAndLimiterPlacementWhileRunning)
{
    // Each module in LIMITER mode in the signal path adds its 8 ms maximum
    // lookahead (515 samples at 48 kHz) to the safety limiter's 203; in
    // PARALLEL the two paths are aligned to the longer one.
    const struct { int routing, modeA, modeB, latency; const char* what; } cases[] {
        { single, limiter, limiter, 718, "A limiting alone" },
        { single, digital, limiter, 203, "B limiting but not routed" },
        { series, digital, limiter, 718, "B limiting after A" },
        { series, limiter, limiter, 1233, "both limiting in series" },
        { series, opto, vca, 203, "two compressors in series" },
        { parallel, limiter, limiter, 718, "both limiting in parallel" },
        { parallel, digital, limiter, 718, "B limiting beside A" },
        { parallel, digital, digital, 203, "two compressors in parallel" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto instance = HostedTolvek::createPrepared();
        ASSERT_EQ (instance->getLatencySamples(), 203);

        configure (*instance, c.routing, c.modeA, c.modeB);
        EXPECT_EQ (HostedTolvek::waitForLatency (*instance, c.latency), c.latency);
        EXPECT_EQ (measuredDelay (*instance, c.latency), c.latency);
    }
}

TEST (Latency, ModuleAToLimiterAndBackRaisesAndRestoresTheReport)
{
    auto instance = HostedTolvek::createPrepared();
    ASSERT_EQ (instance->getLatencySamples(), 203);

    HostedTolvek::set (*instance, "A Mode", HostedTolvek::choice (limiter, 7));
    EXPECT_EQ (HostedTolvek::waitForLatency (*instance, 718), 718);
    EXPECT_EQ (measuredDelay (*instance, 718), 718);

    HostedTolvek::set (*instance, "A Mode", HostedTolvek::choice (digital, 7));
    EXPECT_EQ (HostedTolvek::waitForLatency (*instance, 203), 203);
    EXPECT_EQ (measuredDelay (*instance, 203), 203);
}

TEST (Latency, PrepareReportsTheLatencyOfTheSettingsItFinds)
{
    // No audio is processed: the report comes from the activation itself.
    auto instance = HostedTolvek::create();
    configure (*instance, series, limiter, limiter);

    instance->prepareToPlay (HostedTolvek::sampleRate, HostedTolvek::blockSize);
    EXPECT_EQ (HostedTolvek::waitForLatencyReport (*instance, 1233), 1233);
    EXPECT_EQ (measuredDelay (*instance, 1233), 1233);
}
