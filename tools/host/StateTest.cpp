// The host's save and restore: the state blob a DAW stores in its project.
#include "HostedTolvek.h"
#include "Signals.h"

#include <gtest/gtest.h>

namespace
{
// A parameter named as the host shows it, the normalised value sent to it, and the text it must
// display afterwards.
struct Setting
{
    const char* name;
    float normalised;
    const char* text;  // what the host shows once it is set
};

// Non-default values across kinds (bool, choice, linear and skewed floats)
// and both modules.
std::vector<Setting> nonDefaults()
{
    using HostedTolvek::normalise;
    using HostedTolvek::centreSkew;
    using HostedTolvek::choice;

    // Routing Series with A as Limiter and B as VCA puts exactly one limiting module in the path.
    // That gives 203 + 515 = 718 samples of latency, which the first test checks after the
    // restore.
    return {
        { "Routing", choice (1, 3), "Series" },
        { "Parallel Blend", normalise (0.0, 100.0, 1.0, 30.0), "A 70 : 30 B" },
        { "Dither", choice (1, 3), "16 bit" },
        { "Safety Limiter", 0.0f, "Off" },
        { "A Mode", choice (6, 7), "Limiter" },
        { "A Digital Threshold", normalise (-60.0, 0.0, 1.0, -32.5), "-32.5 dB" },
        { "A Digital Release", normalise (10.0, 2000.0, centreSkew (10.0, 2000.0, 150.0), 1500.0), "1.50 s" },
        { "A Auto Makeup", 1.0f, "On" },
        { "A Channels", choice (1, 3), "Mid" },
        { "A Sidechain HP", normalise (20.0, 500.0, 0.4, 120.0), "120 Hz" },
        { "B Mode", choice (4, 7), "VCA" },
        { "B Vari-Mu Time Constant", choice (4, 6), "5" },
        { "B Limiter Ceiling", normalise (-12.0, 0.0, 1.0, -3.0), "-3.0 dB" },
        { "B Limiter Stereo Link", normalise (0.0, 100.0, 1.0, 40.0), "40 %" },
    };
}

juce::MemoryBlock stateOf (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return state;
}

// Parameters are compared by host index, so both instances must list them in the same order. Each
// value must agree within 1e-6, and a mismatch is reported under the parameter's name.
void expectSameValues (juce::AudioPluginInstance& actual, juce::AudioPluginInstance& wanted)
{
    const auto& a = actual.getParameters();
    const auto& w = wanted.getParameters();
    ASSERT_EQ (a.size(), w.size());

    for (int i = 0; i < a.size(); ++i)
    {
        const auto& mine = *a.getUnchecked (i);
        const auto& theirs = *w.getUnchecked (i);
        EXPECT_NEAR (mine.getValue(), theirs.getValue(), 1.0e-6f) << mine.getName (1024);
    }
}
} // namespace

TEST (State, FreshInstanceRestoresEveryParameterOfASavedOne)
{
    auto original = HostedTolvek::createPrepared();

    for (const auto& s : nonDefaults())
    {
        HostedTolvek::set (*original, s.name, s.normalised);
        EXPECT_EQ (HostedTolvek::parameter (*original, s.name).getCurrentValueAsText(), s.text) << s.name;
    }

    // A host processes between edits and saving.
    juce::ignoreUnused (HostedTolvek::process (*original, Signals::impulse (2, 2048, 0.0f)));
    const auto saved = stateOf (*original);
    ASSERT_GT (saved.getSize(), 0u);

    // The restored instance is created unprepared and has processed nothing, so every value it
    // shows can only come from the blob.
    auto restored = HostedTolvek::create();
    restored->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));

    expectSameValues (*restored, *original);

    for (const auto& s : nonDefaults())
        EXPECT_EQ (HostedTolvek::parameter (*restored, s.name).getCurrentValueAsText(), s.text) << s.name;

    // The restored chain is what plays: A limiting in series before B's VCA.
    restored->prepareToPlay (HostedTolvek::sampleRate, HostedTolvek::blockSize);
    // Preparing reports the latency of the restored settings: the one series limiter adds 515 to
    // the safety limiter's 203.
    EXPECT_EQ (HostedTolvek::waitForLatencyReport (*restored, 718), 718);
}

TEST (State, RestoringADefaultStateUndoesEveryChange)
{
    // Saved from an untouched instance, this blob holds every parameter at its default.
    auto pristine = HostedTolvek::create();
    const auto defaults = stateOf (*pristine);

    auto edited = HostedTolvek::createPrepared();

    for (const auto& s : nonDefaults())
        HostedTolvek::set (*edited, s.name, s.normalised);

    juce::ignoreUnused (HostedTolvek::process (*edited, Signals::impulse (2, 2048, 0.0f)));
    // The defaults go onto an instance that is already prepared and has processed audio with the
    // edits in place. Its report must drop from the edits' 718 back to 203 without a new prepare.
    edited->setStateInformation (defaults.getData(), static_cast<int> (defaults.getSize()));

    expectSameValues (*edited, *pristine);
    EXPECT_EQ (HostedTolvek::waitForLatency (*edited, 203), 203);
}
