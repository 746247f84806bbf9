// What a host sees of the parameters: count, order, names, automation ids,
// default texts, groups and the bypass flag.
#include "HostedTolvek.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

namespace
{
// One parameter as the tables write it: the string id, the display name without any module prefix,
// and the text shown for its default value.
struct ParameterEntry
{
    const char* id;
    const char* name;
    const char* defaultText;
};

// The host's indices 0 to 4 follow this array's order, so Bypass must stay first to match
// FirstParameterIsTheHostBypass.
constexpr std::array<ParameterEntry, 5> globalParameters { {
    { "bypass", "Bypass", "Off" },
    { "routing", "Routing", "Single" },
    { "blend", "Parallel Blend", "A 50 : 50 B" },
    { "dither", "Dither", "Off" },
    { "guard", "Safety Limiter", "On" },
} };

// Module A's view; module B differs only by its prefixes and its mode default.
constexpr std::array<ParameterEntry, 46> moduleParameters { {
    { "mode", "Mode", "Digital" },
    { "mix", "Mix", "100 %" },
    { "sc_hp", "Sidechain HP", "OFF" },
    { "color", "Color", "0 %" },
    { "auto_mk", "Auto Makeup", "Off" },
    { "link", "Stereo Link", "100 %" },
    { "chan", "Channels", "Stereo" },
    { "ext_sc", "External Sidechain", "Off" },
    { "dig_th", "Digital Threshold", "-18.0 dB" },
    { "dig_ratio", "Digital Ratio", "3.0:1" },
    { "dig_att", "Digital Attack", "5.0 ms" },
    { "dig_rel", "Digital Release", "150.0 ms" },
    { "dig_knee", "Digital Knee", "6.0 dB" },
    { "dig_mk", "Digital Makeup", "0.0 dB" },
    { "opto_pr", "Opto Peak Reduction", "40" },
    { "opto_gain", "Opto Gain", "0.0 dB" },
    { "opto_limit", "Opto Mode", "COMP" },
    { "opto_dual", "Opto Dual Slope", "Off" },
    { "opto_th2", "Opto 2nd Threshold", "+0.0 dB" },
    { "opto_r2", "Opto 2nd Ratio", "3.0:1" },
    { "mu_in", "Vari-Mu Input", "0.0 dB" },
    { "mu_th", "Vari-Mu Threshold", "-20.0 dB" },
    { "mu_tc", "Vari-Mu Time Constant", "2" },
    { "mu_out", "Vari-Mu Output", "0.0 dB" },
    { "fet_in", "FET Input", "6.0 dB" },
    { "fet_out", "FET Output", "0.0 dB" },
    { "fet_att", "FET Attack", "0.20 ms" },
    { "fet_rel", "FET Release", "200.0 ms" },
    { "fet_ratio", "FET Ratio", "4" },
    { "vca_th", "VCA Threshold", "-18.0 dB" },
    { "vca_ratio", "VCA Ratio", "4" },
    { "vca_att", "VCA Attack", "3.0 ms" },
    { "vca_rel", "VCA Release", "300.0 ms" },
    { "vca_free", "VCA Free Times", "Off" },
    { "vca_auto", "VCA Auto Release", "On" },
    { "vca_mk", "VCA Makeup", "0.0 dB" },
    { "pwm_th", "PWM Threshold", "-18.0 dB" },
    { "pwm_ratio", "PWM Ratio", "3.0:1" },
    // The framework snaps 1 to start + 98 intervals of 0.01 in single
    // precision, 0.99999994, which the time format shows with 2 decimals.
    { "pwm_att", "PWM Attack", "1.00 ms" },
    { "pwm_rel", "PWM Release", "150.0 ms" },
    { "pwm_mk", "PWM Makeup", "0.0 dB" },
    { "lim_gain", "Limiter Gain", "0.0 dB" },
    { "lim_ceil", "Limiter Ceiling", "-1.0 dB" },
    { "lim_rel", "Limiter Release", "20.0 ms" },
    { "lim_look", "Limiter Lookahead", "5.0 ms" },
    { "lim_link", "Limiter Stereo Link", "100 %" },
} };

// An entry after expansion. group stays empty for the globals, which matches the empty string that
// the group lookup yields for a parameter found in no subgroup.
struct Expected
{
    juce::String id, name, defaultText, group;
};

// The host's flat order: globals, module A's 46, module B's 46.
std::vector<Expected> expectedHostOrder()
{
    std::vector<Expected> all;

    for (const auto& p : globalParameters)
        all.push_back ({ p.id, p.name, p.defaultText, {} });

    for (const auto& p : moduleParameters)
        all.push_back ({ p.id, juce::String ("A ") + p.name, p.defaultText, "Module A" });

    for (const auto& p : moduleParameters)
    {
        // Module B reuses module A's table with two changes: its ids get the "b_" prefix and its
        // mode defaults to Limiter. Module A's ids stay bare. The total is 5 + 46 + 46 = 97.
        const bool isMode = juce::String (p.id) == "mode";
        all.push_back ({ juce::String ("b_") + p.id, juce::String ("B ") + p.name,
                         isMode ? "Limiter" : p.defaultText, "Module B" });
    }

    return all;
}

// The VST3 parameter id JUCE's wrapper derives from a string id (a 31-bit hash).
juce::String vst3IdOf (const juce::String& id)
{
    // Masking off the top bit keeps the value within 31 bits, so it is never negative. Its decimal
    // text is what the test compares with getParameterID.
    const auto hash = static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu;
    return juce::String (hash);
}
} // namespace

// The category only has to contain "Fx", so any other subcategory words around it do not fail the
// test.
TEST (HostView, FactoryDescribesTheVendorsEffect)
{
    const auto description = HostedTolvek::describe();

    EXPECT_EQ (description.pluginFormatName, "VST3");
    EXPECT_EQ (description.name, "Tolvek");
    EXPECT_EQ (description.manufacturerName, "Vesterhollow");
    EXPECT_EQ (description.version, "0.1.0");
    EXPECT_TRUE (description.category.contains ("Fx")) << description.category;
    EXPECT_FALSE (description.isInstrument);
}

// Every parameter must reach the test as a hosted wrapper; a failed cast stops the test before
// anything is dereferenced.
TEST (HostView, ListsAll97ParametersInOrderWithIdsNamesAndDefaultTexts)
{
    auto instance = HostedTolvek::create();
    const auto& parameters = instance->getParameters();
    const auto expected = expectedHostOrder();

    ASSERT_EQ (parameters.size(), 97);
    ASSERT_EQ (expected.size(), 97u);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& want = expected[static_cast<size_t> (i)];
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (hosted, nullptr);
        SCOPED_TRACE ("host index " + std::to_string (i) + " (" + want.id.toStdString() + ")");

        EXPECT_EQ (hosted->getName (1024), want.name);
        EXPECT_EQ (hosted->getParameterID(), vst3IdOf (want.id));
        // Formatting the default value, not the current one, checks the default text on its own.
        // The next check then ties the current value to that default exactly.
        EXPECT_EQ (hosted->getText (hosted->getDefaultValue(), 1024), want.defaultText);
        EXPECT_EQ (hosted->getValue(), hosted->getDefaultValue()) << "a new instance starts at its defaults";
        EXPECT_TRUE (hosted->isAutomatable());
        EXPECT_EQ (hosted->getLabel(), "") << "no unit label";
    }
}

// getSubgroups (true) walks nested groups as well, while getParameters (false) lists only a
// group's direct members. Together they map each parameter to its innermost group. A parameter
// missing from the map counts as having no group, as every global must.
TEST (HostView, ModuleParametersSitInTheirGroupsAndGlobalsInNone)
{
    auto instance = HostedTolvek::create();
    const auto expected = expectedHostOrder();

    std::map<const juce::AudioProcessorParameter*, juce::String> groupOf;

    for (auto* group : instance->getParameterTree().getSubgroups (true))
        for (auto* member : group->getParameters (false))
            groupOf[member] = group->getName();

    const auto& parameters = instance->getParameters();
    ASSERT_EQ (parameters.size(), 97);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto found = groupOf.find (parameters[i]);
        const juce::String group = found == groupOf.end() ? juce::String() : found->second;
        EXPECT_EQ (group, expected[static_cast<size_t> (i)].group) << "host index " << i;
    }
}

// The flagged bypass must be the same object as host index 0, not just a parameter with the same
// name.
TEST (HostView, FirstParameterIsTheHostBypass)
{
    auto instance = HostedTolvek::create();

    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr) << "no parameter carries the VST3 bypass flag";
    EXPECT_EQ (bypass, instance->getParameters()[0]);
    EXPECT_EQ (bypass->getName (1024), "Bypass");
}
