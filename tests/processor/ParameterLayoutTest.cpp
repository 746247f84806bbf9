/*
 * Checks the layout that hosts and the processor rely on. That covers the host order of 97
 * parameters: five globals, then 46 for module A, then the same 46 for module B under "b_" ids and
 * "B " names (5 + 2 × 46 = 97). It also covers the tree's two groups and the raw-value table,
 * where the modules come first (46 * m + k) and the globals follow from 92. Float parameters are
 * checked for range, step, skew and default, along with choice lists and switch defaults. Last
 * come the text formatters, both on their own and as the host reaches them through each parameter.
 */
#include "ProcessorTestHelpers.h"

#include "processor/ParameterText.h"

#include <cmath>

using testhelpers::parameter;

namespace
{
// Gives an empty string for a parameter without an ID, so a mismatch shows up as a failed
// comparison.
juce::String idOf (const juce::AudioProcessorParameter* p)
{
    const auto* withId = dynamic_cast<const juce::AudioProcessorParameterWithID*> (p);
    return withId != nullptr ? withId->paramID : juce::String();
}

TEST (ParameterLayout, HostSeesNinetySevenParametersInGlobalsThenAThenBOrder)
{
    TolvekAudioProcessor processor;
    const auto& params = processor.getParameters();
    // ASSERT rather than EXPECT, because later lines index up to 96.
    ASSERT_EQ (params.size(), 97);

    struct Probe { int index; const char* id; const char* name; };
    // Spot checks at the edges of each block: 0 and 4 are the first and last globals, 5 and 50 the
    // first and last of A, and 51 and 96 those of B.
    const std::vector<Probe> probes {
        { 0, "bypass", "Bypass" },
        { 4, "guard", "Safety Limiter" },
        { 5, "mode", "A Mode" },
        { 50, "lim_link", "A Limiter Stereo Link" },
        { 51, "b_mode", "B Mode" },
        { 96, "b_lim_link", "B Limiter Stereo Link" },
    };

    for (const auto& p : probes)
    {
        EXPECT_EQ (idOf (params[p.index]), p.id) << "host index " << p.index;
        EXPECT_EQ (params[p.index]->getName (100), p.name) << "host index " << p.index;
    }

    for (int g = 0; g < numGlobalParameters; ++g)
        EXPECT_EQ (idOf (params[g]), globalParameterIds[(size_t) g]);

    // A parameter and its B twin sit 46 places apart, and their names match once the two-character
    // "A " or "B " prefix is cut off.
    for (int k = 0; k < numModuleParameters; ++k)
    {
        const juce::String stem = moduleParameterIds[(size_t) k];
        EXPECT_EQ (idOf (params[5 + k]), stem);
        EXPECT_EQ (idOf (params[51 + k]), "b_" + stem);
        EXPECT_EQ (params[51 + k]->getName (100).substring (2), params[5 + k]->getName (100).substring (2));
        EXPECT_EQ (params[5 + k]->getName (100).substring (0, 2), "A ");
        EXPECT_EQ (params[51 + k]->getName (100).substring (0, 2), "B ");
    }

    for (auto* p : params)
    {
        const auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        // Every parameter carries version hint 1, can be automated, and has an empty label, the
        // units coming from the value texts instead.
        EXPECT_EQ (ranged->getVersionHint(), 1) << idOf (p);
        EXPECT_TRUE (p->isAutomatable()) << idOf (p);
        EXPECT_EQ (p->getLabel(), "") << idOf (p);
    }
}

TEST (ParameterLayout, ModuleParametersSitInTwoGroupsAndGlobalsInNone)
{
    TolvekAudioProcessor processor;
    const auto& tree = processor.getParameterTree();
    // With false, only direct children are counted, so the parameters outside both groups are
    // exactly the globals.
    EXPECT_EQ (tree.getParameters (false).size(), numGlobalParameters);

    const auto groups = tree.getSubgroups (false);
    ASSERT_EQ (groups.size(), 2);

    struct GroupCase { const char* id; const char* name; const char* prefix; };
    const GroupCase cases[] { { "a", "Module A", "" }, { "b", "Module B", "b_" } };

    for (int i = 0; i < 2; ++i)
    {
        const auto* group = groups[i];
        EXPECT_EQ (group->getID(), cases[i].id);
        EXPECT_EQ (group->getName(), cases[i].name);
        EXPECT_EQ (group->getSeparator(), "|");
        EXPECT_TRUE (group->getSubgroups (false).isEmpty());

        // Each group holds the module parameters in the same order as moduleParameterIds, with the
        // b_ prefix in group B.
        const auto children = group->getParameters (false);
        ASSERT_EQ (children.size(), numModuleParameters);
        for (int k = 0; k < numModuleParameters; ++k)
            EXPECT_EQ (idOf (children[k]), juce::String (cases[i].prefix) + moduleParameterIds[(size_t) k]);
    }
}

TEST (ParameterLayout, ParameterValuesHoldModulesFirstThenGlobals)
{
    TolvekAudioProcessor processor;

    for (int m = 0; m < 2; ++m)
        for (int k = 0; k < numModuleParameters; ++k)
        {
            const auto id = juce::String (m == 0 ? "" : "b_") + moduleParameterIds[(size_t) k];
            // A's entries are 0 to 45 and B's are 46 to 91. Comparing pointers shows each entry is
            // the very raw value the state hands out for that id.
            const auto* entry = processor.parameterValues[(size_t) (46 * m + k)];
            ASSERT_NE (entry, nullptr) << id;
            EXPECT_EQ (entry, processor.parameters.getRawParameterValue (id)) << id;
        }

    const char* globals[] { "bypass", "routing", "blend", "dither", "guard" };
    // The globals take the last five entries, 92 to 96, in the order listed.
    for (int g = 0; g < 5; ++g)
        EXPECT_EQ (processor.parameterValues[(size_t) (92 + g)], processor.parameters.getRawParameterValue (globals[g]))
            << globals[g];
}

// The audio thread and saved states read the raw values: from the start they
// hold each parameter's own value exactly, never a default off its range's steps.
TEST (ParameterLayout, RawValuesStartAtEachParametersOwnValue)
{
    TolvekAudioProcessor processor;
    const auto state = processor.parameters.copyState();

    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        ASSERT_NE (ranged, nullptr);
        const auto& id = ranged->paramID;
        // Floats compared as doubles: one float step apart fails, and shows every digit.
        const auto value = static_cast<double> (ranged->convertFrom0to1 (ranged->getValue()));
        EXPECT_DOUBLE_EQ (static_cast<double> (processor.parameters.getRawParameterValue (id)->load()), value) << id;
        EXPECT_DOUBLE_EQ (static_cast<double> (state.getChildWithProperty ("id", id).getProperty ("value")), value) << id;
    }
}

//==============================================================================
struct FloatCase
{
    const char* id;
    float start, end, interval, defaultValue;
    float skew;  // 1 = linear
};

// Makes GoogleTest name each case by its id in failure output.
void PrintTo (const FloatCase& c, std::ostream* os) { *os << c.id; }

class FloatParameterRanges : public testing::TestWithParam<FloatCase> {};

// The skews of centred ranges to five digits, as published for each control.
TEST_P (FloatParameterRanges, MatchRangeIntervalSkewAndDefaultInBothModules)
{
    const auto& c = GetParam();
    TolvekAudioProcessor processor;

    // blend is the only global in the table, so it is checked once without a prefix. Every other
    // id is also checked in its B copy.
    const bool isModuleParameter = juce::String (c.id) != "blend";
    for (const auto& prefix : isModuleParameter ? juce::StringArray { "", "b_" } : juce::StringArray { "" })
    {
        auto& p = parameter (processor, prefix + c.id);
        ASSERT_NE (dynamic_cast<juce::AudioParameterFloat*> (&p), nullptr);
        const auto& range = p.getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, c.start);
        EXPECT_FLOAT_EQ (range.end, c.end);
        EXPECT_FLOAT_EQ (range.interval, c.interval);
        EXPECT_NEAR (range.skew, c.skew, 1.0e-5f);
        EXPECT_FALSE (range.symmetricSkew);
        // The default is compared in plain units, after converting the normalised default back.
        EXPECT_FLOAT_EQ (p.convertFrom0to1 (p.getDefaultValue()), c.defaultValue);
    }
}

INSTANTIATE_TEST_SUITE_P (Layout, FloatParameterRanges, testing::Values (
    FloatCase { "blend", 0, 100, 1, 50, 1 },
    FloatCase { "mix", 0, 100, 0.1f, 100, 1 },
    FloatCase { "sc_hp", 20, 500, 1, 20, 0.4f },
    FloatCase { "color", 0, 100, 0.1f, 0, 1 },
    FloatCase { "link", 0, 100, 1, 100, 1 },
    FloatCase { "dig_th", -60, 0, 0.1f, -18, 1 },
    FloatCase { "dig_ratio", 1, 20, 0.1f, 3, 0.37552f },
    FloatCase { "dig_att", 0.05f, 100, 0.01f, 5, 0.23064f },
    FloatCase { "dig_rel", 10, 2000, 1, 150, 0.26115f },
    FloatCase { "dig_knee", 0, 24, 0.1f, 6, 1 },
    FloatCase { "dig_mk", 0, 24, 0.1f, 0, 1 },
    FloatCase { "opto_pr", 0, 100, 0.1f, 40, 1 },
    FloatCase { "opto_gain", -12, 24, 0.1f, 0, 1 },
    FloatCase { "opto_th2", 0, 30, 0.1f, 0, 1 },
    FloatCase { "opto_r2", 3, 30, 0.1f, 3, 0.51347f },
    FloatCase { "mu_in", -12, 24, 0.1f, 0, 1 },
    FloatCase { "mu_th", -40, 0, 0.1f, -20, 1 },
    FloatCase { "mu_out", -24, 12, 0.1f, 0, 1 },
    FloatCase { "fet_in", -12, 36, 0.1f, 6, 1 },
    FloatCase { "fet_out", -36, 12, 0.1f, 0, 1 },
    FloatCase { "fet_att", 0.02f, 0.8f, 0.01f, 0.2f, 1 },
    FloatCase { "fet_rel", 50, 1100, 1, 200, 0.41800f },
    FloatCase { "vca_th", -40, 0, 0.1f, -18, 1 },
    FloatCase { "vca_att", 0.1f, 30, 0.01f, 3, 0.29709f },
    FloatCase { "vca_rel", 100, 1200, 1, 300, 0.53348f },
    FloatCase { "vca_mk", 0, 24, 0.1f, 0, 1 },
    FloatCase { "pwm_th", -60, 0, 0.1f, -18, 1 },
    FloatCase { "pwm_ratio", 1, 20, 0.1f, 3, 0.37552f },
    FloatCase { "pwm_att", 0.02f, 30, 0.01f, 1, 0.20263f },
    FloatCase { "pwm_rel", 10, 2000, 1, 150, 0.26115f },
    FloatCase { "pwm_mk", 0, 24, 0.1f, 0, 1 },
    FloatCase { "lim_gain", 0, 24, 0.1f, 0, 1 },
    FloatCase { "lim_ceil", -12, 0, 0.1f, -1, 1 },
    FloatCase { "lim_rel", 1, 1000, 0.1f, 20, 0.22990f },
    FloatCase { "lim_look", 0.5f, 8, 0.1f, 5, 1 },
    FloatCase { "lim_link", 0, 100, 1, 100, 1 }));

TEST (ParameterLayout, CentredRangesPutTheirCentreAtTheMiddleOfTheControl)
{
    TolvekAudioProcessor processor;

    struct Centre { const char* id; float middle; };
    const std::vector<Centre> cases {
        { "dig_att", 5 }, { "lim_rel", 50 }, { "vca_rel", 400 }, { "dig_ratio", 4 }, { "dig_rel", 150 },
        { "opto_r2", 10 }, { "fet_rel", 250 }, { "vca_att", 3 }, { "pwm_ratio", 4 }, { "pwm_att", 1 },
        { "pwm_rel", 150 }, { "b_dig_att", 5 },
    };

    // A skew built from a centre maps the control's middle, 0.5, onto that centre, checked to a
    // relative 1e-4. With its plain skew of 0.4, the high-pass middle is 20 + 480 × 0.5^(1/0.4) =
    // 20 + 480 × 0.17678 ≈ 104.85 Hz.
    for (const auto& c : cases)
        EXPECT_NEAR (parameter (processor, c.id).getNormalisableRange().convertFrom0to1 (0.5f), c.middle, c.middle * 1.0e-4f)
            << c.id;

    // The high-pass has a plain skew, not a centre.
    EXPECT_NEAR (parameter (processor, "sc_hp").getNormalisableRange().convertFrom0to1 (0.5f), 104.85f, 0.01f);

    // The skew is log 0.5 / log((centre - start) / (end - start)), so 0.5^(1/skew) equals that
    // fraction. For 0.05..100 with centre 5, the fraction is 4.95 / 99.95 ≈ 0.04953 and the skew ≈
    // 0.2306, the dig_att value in the table.
    const auto range = rangeWithCentre (0.05f, 100.0f, 0.01f, 5.0f);
    EXPECT_FLOAT_EQ (range.skew, std::log (0.5f) / std::log ((5.0f - 0.05f) / (100.0f - 0.05f)));
    EXPECT_FLOAT_EQ (range.interval, 0.01f);
}

TEST (ParameterLayout, ChoicesAndSwitchesHaveTheirChoicesAndDefaults)
{
    TolvekAudioProcessor processor;

    // defaultIndex points into choices. b_mode starts on Limiter (6) while mode starts on Digital
    // (0).
    struct ChoiceCase { const char* id; juce::StringArray choices; int defaultIndex; };
    const std::vector<ChoiceCase> choices {
        { "routing", { "Single", "Series", "Parallel" }, 0 },
        { "dither", { "Off", "16 bit", "24 bit" }, 0 },
        { "mode", { "Digital", "Opto", "Vari-Mu", "FET", "VCA", "PWM", "Limiter" }, 0 },
        { "b_mode", { "Digital", "Opto", "Vari-Mu", "FET", "VCA", "PWM", "Limiter" }, 6 },
        { "chan", { "Stereo", "Mid", "Side" }, 0 },
        { "b_chan", { "Stereo", "Mid", "Side" }, 0 },
        { "opto_limit", { "COMP", "LIMIT" }, 0 },
        { "mu_tc", { "1", "2", "3", "4", "5", "6" }, 1 },
        { "b_mu_tc", { "1", "2", "3", "4", "5", "6" }, 1 },
        { "fet_ratio", { "4", "8", "12", "20", "ALL" }, 0 },
        { "vca_ratio", { "2", "4", "10" }, 1 },
        { "b_vca_ratio", { "2", "4", "10" }, 1 },
    };

    for (const auto& c : choices)
    {
        auto* p = dynamic_cast<juce::AudioParameterChoice*> (&parameter (processor, c.id));
        ASSERT_NE (p, nullptr) << c.id;
        EXPECT_EQ (p->choices, c.choices) << c.id;
        EXPECT_EQ (p->getIndex(), c.defaultIndex) << c.id;
        // The shown text is the choice name at the default index.
        EXPECT_EQ (p->getCurrentValueAsText(), c.choices[c.defaultIndex]) << c.id;
    }

    struct SwitchCase { const char* id; bool defaultValue; };
    const std::vector<SwitchCase> switches {
        { "bypass", false }, { "guard", true }, { "auto_mk", false }, { "ext_sc", false },
        { "opto_dual", false }, { "vca_free", false }, { "vca_auto", true }, { "b_vca_auto", true },
    };

    for (const auto& c : switches)
    {
        auto* p = dynamic_cast<juce::AudioParameterBool*> (&parameter (processor, c.id));
        ASSERT_NE (p, nullptr) << c.id;
        // On a fresh processor, get() returns the switch's default.
        EXPECT_EQ (p->get(), c.defaultValue) << c.id;
    }
}

//==============================================================================
using TextFunction = juce::String (*) (float, int);

// function is only the name printed for the case; format is what gets called.
struct TextCase
{
    const char* function;
    TextFunction format;
    float value;
    const char* expected;
};

void PrintTo (const TextCase& c, std::ostream* os) { *os << c.function << "(" << c.value << ")"; }

class ValueTexts : public testing::TestWithParam<TextCase> {};

TEST_P (ValueTexts, FormatTheValue)
{
    const auto& c = GetParam();
    EXPECT_EQ (c.format (c.value, 1024), c.expected);
    EXPECT_EQ (c.format (c.value, 2), c.expected);  // the length limit is not applied
}

INSTANTIATE_TEST_SUITE_P (Texts, ValueTexts, testing::Values (
    TextCase { "formatDecibels", formatDecibels, -18.0f, "-18.0 dB" },
    TextCase { "formatDecibels", formatDecibels, -0.04f, "-0.0 dB" },
    TextCase { "formatDecibels", formatDecibels, 23.96f, "24.0 dB" },
    TextCase { "formatTime", formatTime, 1500.0f, "1.50 s" },
    TextCase { "formatTime", formatTime, 1000.0f, "1.00 s" },
    TextCase { "formatTime", formatTime, 999.0f, "999.0 ms" },
    TextCase { "formatTime", formatTime, 150.0f, "150.0 ms" },
    TextCase { "formatTime", formatTime, 1.0f, "1.0 ms" },
    TextCase { "formatTime", formatTime, 0.99f, "0.99 ms" },
    TextCase { "formatTime", formatTime, 0.2f, "0.20 ms" },
    TextCase { "formatTime", formatTime, 0.05f, "0.05 ms" },
    TextCase { "formatRatio", formatRatio, 3.0f, "3.0:1" },
    TextCase { "formatPercent", formatPercent, 100.0f, "100 %" },
    TextCase { "formatPercent", formatPercent, 33.3f, "33.3 %" },
    TextCase { "formatPercent", formatPercent, 0.5f, "0.5 %" },
    TextCase { "formatNumber", formatNumber, 40.0f, "40" },
    TextCase { "formatNumber", formatNumber, 12.5f, "12.5" },
    TextCase { "formatHighPass", formatHighPass, 20.0f, "OFF" },
    TextCase { "formatHighPass", formatHighPass, 20.5f, "OFF" },
    TextCase { "formatHighPass", formatHighPass, 21.0f, "21 Hz" },
    TextCase { "formatHighPass", formatHighPass, 120.0f, "120 Hz" },
    TextCase { "formatHighPass", formatHighPass, 500.0f, "500 Hz" },
    TextCase { "formatBlend", formatBlend, 30.0f, "A 70 : 30 B" },
    TextCase { "formatBlend", formatBlend, 0.0f, "A 100 : 0 B" },
    TextCase { "formatBlend", formatBlend, 100.0f, "A 0 : 100 B" },
    TextCase { "formatBlend", formatBlend, 50.0f, "A 50 : 50 B" },
    TextCase { "formatDecibelOffset", formatDecibelOffset, 6.0f, "+6.0 dB" },
    TextCase { "formatDecibelOffset", formatDecibelOffset, 0.0f, "+0.0 dB" }));

TEST (ParameterLayout, HostTextsUseEachParametersFormatter)
{
    TolvekAudioProcessor processor;

    struct HostText { const char* id; float plain; const char* expected; };
    const std::vector<HostText> cases {
        { "dig_th", -18.0f, "-18.0 dB" },
        { "b_dig_rel", 1500.0f, "1.50 s" },
        { "fet_att", 0.2f, "0.20 ms" },
        { "dig_ratio", 3.0f, "3.0:1" },
        { "mix", 100.0f, "100 %" },
        { "opto_pr", 40.0f, "40" },
        { "sc_hp", 20.0f, "OFF" },
        { "b_sc_hp", 120.0f, "120 Hz" },
        { "blend", 30.0f, "A 70 : 30 B" },
        { "opto_th2", 6.0f, "+6.0 dB" },
        { "lim_link", 100.0f, "100 %" },
        { "routing", 2.0f, "Parallel" },
        { "b_mode", 6.0f, "Limiter" },
        { "guard", 1.0f, "On" },
    };

    for (const auto& c : cases)
    {
        auto& p = parameter (processor, c.id);
        // The text comes from getText on the normalised value, as a host asks for it, so each id
        // must be tied to the right formatter. For example, opto_pr uses formatNumber, opto_th2
        // the decibel offset, lim_link the percentage, and a switch shows "On".
        EXPECT_EQ (p.getText (p.convertTo0to1 (c.plain), 1024), c.expected) << c.id;
    }
}
}
