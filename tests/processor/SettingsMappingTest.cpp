/*
 * Checks how the processor turns plain parameter values into the compressor, limiter and engine
 * records that the DSP receives. Most tests build a fresh processor, set a few parameters with
 * setPlain and compare the built record field by field with an expected one. For compressor cases,
 * the expected record is a default CompressorSettings edited by a lambda. Auto makeup is checked
 * against a soft-knee curve computed here. The last two tests write raw parameter atomics directly
 * to cover non-finite and out-of-range values.
 */
#include "ProcessorTestHelpers.h"

#include <functional>
#include <limits>
#include <utility>

using testhelpers::setPlain;

namespace
{
using ParameterValues = std::vector<std::pair<const char*, float>>;

// Textbook soft-knee compressor curve, kept apart from the DSP's own.
double softKneeGain (double x, double threshold, double ratio, double knee)
{
    // Returns the gain change in dB for input level x: none below the knee, the full ratio slope
    // above it, and a quadratic blend within knee/2 of the threshold. For x = -8, threshold -18,
    // ratio 3, knee 6: over = 10 and 20 >= 6, so the gain is 10 × (1/3 − 1) ≈ −6.667 dB.
    const double over = x - threshold;
    // With knee 0 and over 0 this test already returns 0, so the division below is never reached
    // with a zero knee.
    if (2.0 * over <= -knee)
        return 0.0;
    if (2.0 * over >= knee)
        return over * (1.0 / ratio - 1.0);
    // Inside the knee, for example with threshold -10: over = 2, y = 5, and the gain is (−2/3) ×
    // 25 / 12 ≈ −1.389 dB.
    const double y = over + knee / 2.0;
    return (1.0 / ratio - 1.0) * y * y / (2.0 * knee);
}

void expectSameSettings (const CompressorSettings& actual, const CompressorSettings& expected)
{
    // One absolute tolerance covers every numeric field; externalSidechain is a flag and is
    // compared exactly.
    constexpr double tolerance = 1.0e-5;
    EXPECT_NEAR (actual.inputGainDb, expected.inputGainDb, tolerance) << "inputGainDb";
    EXPECT_NEAR (actual.outputGainDb, expected.outputGainDb, tolerance) << "outputGainDb";
    EXPECT_NEAR (actual.thresholdDb, expected.thresholdDb, tolerance) << "thresholdDb";
    EXPECT_NEAR (actual.ratio, expected.ratio, tolerance) << "ratio";
    EXPECT_NEAR (actual.kneeDb, expected.kneeDb, tolerance) << "kneeDb";
    EXPECT_NEAR (actual.threshold2Db, expected.threshold2Db, tolerance) << "threshold2Db";
    EXPECT_NEAR (actual.ratio2, expected.ratio2, tolerance) << "ratio2";
    EXPECT_NEAR (actual.knee2Db, expected.knee2Db, tolerance) << "knee2Db";
    EXPECT_NEAR (actual.attackMs, expected.attackMs, tolerance) << "attackMs";
    EXPECT_NEAR (actual.releaseMs, expected.releaseMs, tolerance) << "releaseMs";
    EXPECT_NEAR (actual.release2Ms, expected.release2Ms, tolerance) << "release2Ms";
    EXPECT_NEAR (actual.mix, expected.mix, tolerance) << "mix";
    EXPECT_NEAR (actual.link, expected.link, tolerance) << "link";
    EXPECT_EQ (actual.externalSidechain, expected.externalSidechain) << "externalSidechain";
    EXPECT_NEAR (actual.drive, expected.drive, tolerance) << "drive";
    EXPECT_NEAR (actual.asymmetry, expected.asymmetry, tolerance) << "asymmetry";
}

void expectSameEngineSettings (const EngineSettings& actual, const EngineSettings& expected)
{
    // Engine-level fields come first, then each module's compressor and limiter records under a
    // trace naming the module.
    EXPECT_EQ (actual.routing, expected.routing) << "routing";
    EXPECT_DOUBLE_EQ (actual.parallelBlend, expected.parallelBlend) << "parallelBlend";
    EXPECT_EQ (actual.bypass, expected.bypass) << "bypass";
    EXPECT_EQ (actual.ditherBits, expected.ditherBits) << "ditherBits";
    EXPECT_EQ (actual.safetyLimiter, expected.safetyLimiter) << "safetyLimiter";

    for (int m = 0; m < 2; ++m)
    {
        SCOPED_TRACE (m == 0 ? "module A" : "module B");
        const auto& a = actual.modules[m];
        const auto& e = expected.modules[m];
        EXPECT_EQ (a.mode, e.mode) << "mode";
        EXPECT_EQ (a.channelMode, e.channelMode) << "channelMode";
        EXPECT_DOUBLE_EQ (a.sidechainHighPassHz, e.sidechainHighPassHz) << "sidechainHighPassHz";
        expectSameSettings (a.compressor, e.compressor);
        EXPECT_DOUBLE_EQ (a.limiter.inputGainDb, e.limiter.inputGainDb) << "limiter inputGainDb";
        EXPECT_DOUBLE_EQ (a.limiter.ceilingDb, e.limiter.ceilingDb) << "limiter ceilingDb";
        EXPECT_DOUBLE_EQ (a.limiter.releaseMs, e.limiter.releaseMs) << "limiter releaseMs";
        EXPECT_DOUBLE_EQ (a.limiter.lookaheadMs, e.limiter.lookaheadMs) << "limiter lookaheadMs";
        EXPECT_DOUBLE_EQ (a.limiter.link, e.limiter.link) << "limiter link";
    }
}

struct CompressorCase
{
    // what names the case in test output through PrintTo; module is 0 for A and 1 for B, whose ids
    // carry the b_ prefix.
    const char* what;
    int module;
    ParameterValues parameters;  // plain values; ids with "b_" for module B
    std::function<void (CompressorSettings&)> expected;  // edits a default record
};

void PrintTo (const CompressorCase& c, std::ostream* os) { *os << c.what; }

class CompressorMapping : public testing::TestWithParam<CompressorCase> {};

TEST_P (CompressorMapping, BuildsTheCharactersRecord)
{
    const auto& c = GetParam();
    // A fresh processor per case, so every parameter not listed stays at its default.
    TolvekAudioProcessor processor;

    for (const auto& [id, value] : c.parameters)
        setPlain (processor, id, value);

    CompressorSettings expected;
    // Fields the lambda leaves alone keep CompressorSettings' own defaults, so each case lists
    // only what the mapping sets.
    c.expected (expected);
    expectSameSettings (processor.makeCompressorSettings (c.module), expected);
}

// Each character's record at its parameters' defaults (colour 0, so no drive).
const CompressorCase characterDefaults[] {
    { "Digital", 0, {}, [] (auto& s) {
        // With no parameters, module A starts in Digital, as EngineSettingsAtDefaults also checks.
        s.thresholdDb = -18; s.ratio = 3; s.kneeDb = 6; s.attackMs = 5; s.releaseMs = 150; } },
    { "Opto", 0, { { "mode", 1 } }, [] (auto& s) {
        s.thresholdDb = -20; s.ratio = 3; s.kneeDb = 12; s.attackMs = 10; s.releaseMs = 60; s.release2Ms = 2500;
        s.asymmetry = 0.2; } },
    { "Vari-Mu", 0, { { "mode", 2 } }, [] (auto& s) {
        s.thresholdDb = -20; s.ratio = 6; s.kneeDb = 24; s.attackMs = 0.2; s.releaseMs = 800; s.asymmetry = 0.3; } },
    { "FET", 0, { { "mode", 3 } }, [] (auto& s) {
        s.inputGainDb = 6; s.thresholdDb = -18; s.ratio = 4; s.kneeDb = 6; s.attackMs = 0.2; s.releaseMs = 200;
        s.asymmetry = 0.05; } },
    { "VCA", 0, { { "mode", 4 } }, [] (auto& s) {
        s.thresholdDb = -18; s.ratio = 4; s.kneeDb = 3; s.attackMs = 3; s.releaseMs = 150; s.release2Ms = 1500; } },
    { "PWM", 0, { { "mode", 5 } }, [] (auto& s) {
        s.thresholdDb = -18; s.ratio = 3; s.kneeDb = 2; s.attackMs = 1; s.releaseMs = 150; } },
    { "Limiter (module B's default)", 1, {}, [] (auto& s) {
        // Module B starts as Limiter, so its record takes the limiter form: threshold at the
        // default ceiling of -1 dB and ratio 1000.
        s.thresholdDb = -1; s.ratio = 1000; } },
};

INSTANTIATE_TEST_SUITE_P (Defaults, CompressorMapping, testing::ValuesIn (characterDefaults));

// Each case sets a character's own controls, often alongside other characters' controls, which
// must leave the record unchanged.
const CompressorCase characterParameters[] {
    { "Digital takes its own controls", 0,
      { { "dig_th", -30 }, { "dig_ratio", 8 }, { "dig_knee", 0 }, { "dig_att", 0.5f }, { "dig_rel", 900 }, { "dig_mk", 3 },
        { "opto_pr", 80 }, { "fet_in", 20 }, { "pwm_th", -50 } },
      [] (auto& s) { s.thresholdDb = -30; s.ratio = 8; s.attackMs = 0.5; s.releaseMs = 900; s.outputGainDb = 3; } },
    { "Opto LIMIT raises the ratio to 10", 0, { { "mode", 1 }, { "opto_limit", 1 }, { "opto_gain", -4 } },
      [] (auto& s) {
          // opto_limit switches the ratio from 3 to 10, and opto_gain becomes the output gain.
          s.outputGainDb = -4; s.thresholdDb = -20; s.ratio = 10; s.kneeDb = 12; s.attackMs = 10; s.releaseMs = 60;
          s.release2Ms = 2500; s.asymmetry = 0.2; } },
    { "Opto dual slope sits above the first threshold", 0,
      { { "mode", 1 }, { "opto_dual", 1 }, { "opto_th2", 6 } },
      [] (auto& s) {
          // The second threshold is the first plus opto_th2: -20 + 6 = -14. With opto_r2
          // untouched, the second ratio is 3 and the second knee is 2.
          s.thresholdDb = -20; s.ratio = 3; s.kneeDb = 12; s.threshold2Db = -14; s.ratio2 = 3; s.knee2Db = 2;
          s.attackMs = 10; s.releaseMs = 60; s.release2Ms = 2500; s.asymmetry = 0.2; } },
    { "Opto dual slope with a steeper second ratio", 0,
      { { "mode", 1 }, { "opto_dual", 1 }, { "opto_pr", 30 }, { "opto_th2", 10 }, { "opto_r2", 12 } },
      [] (auto& s) {
          // opto_pr 30 moves the first threshold to -15, and -15 + 10 puts the second threshold at
          // -5.
          s.thresholdDb = -15; s.ratio = 3; s.kneeDb = 12; s.threshold2Db = -5; s.ratio2 = 12; s.knee2Db = 2;
          s.attackMs = 10; s.releaseMs = 60; s.release2Ms = 2500; s.asymmetry = 0.2; } },
    { "Opto ignores the second stage while dual slope is off", 0,
      { { "mode", 1 }, { "opto_th2", 10 }, { "opto_r2", 12 } },
      [] (auto& s) {
          // No second-stage fields are set here, so threshold2Db, ratio2 and knee2Db keep their
          // defaults.
          s.thresholdDb = -20; s.ratio = 3; s.kneeDb = 12; s.attackMs = 10; s.releaseMs = 60; s.release2Ms = 2500;
          s.asymmetry = 0.2; } },
    { "Vari-Mu time constant 5 is a dual envelope", 0,
      { { "mode", 2 }, { "mu_tc", 4 }, { "mu_in", 3 }, { "mu_th", -30 }, { "mu_out", -2 } },
      [] (auto& s) {
          // mu_tc is zero-based, so index 4 is time constant 5: a 0.2 ms attack with a 2000 ms
          // first release and a 10000 ms second release. mu_in, mu_th and mu_out become the input
          // gain, threshold and output gain.
          s.inputGainDb = 3; s.outputGainDb = -2; s.thresholdDb = -30; s.ratio = 6; s.kneeDb = 24;
          s.attackMs = 0.2; s.releaseMs = 2000; s.release2Ms = 10000; s.asymmetry = 0.3; } },
    { "Vari-Mu time constant 6", 0, { { "mode", 2 }, { "mu_tc", 5 } },
      [] (auto& s) {
          // Index 5, the last time constant, gives 0.4 ms, 300 ms and a 15000 ms second release.
          s.thresholdDb = -20; s.ratio = 6; s.kneeDb = 24; s.attackMs = 0.4; s.releaseMs = 300; s.release2Ms = 15000;
          s.asymmetry = 0.3; } },
    { "Vari-Mu time constant 1", 0, { { "mode", 2 }, { "mu_tc", 0 } },
      [] (auto& s) {
          // Index 0 gives a single 300 ms release.
          s.thresholdDb = -20; s.ratio = 6; s.kneeDb = 24; s.attackMs = 0.2; s.releaseMs = 300; s.asymmetry = 0.3; } },
    { "Vari-Mu time constant 3", 0, { { "mode", 2 }, { "mu_tc", 2 } },
      [] (auto& s) {
          s.thresholdDb = -20; s.ratio = 6; s.kneeDb = 24; s.attackMs = 0.4; s.releaseMs = 2000; s.asymmetry = 0.3; } },
    { "Vari-Mu time constant 4", 0, { { "mode", 2 }, { "mu_tc", 3 } },
      [] (auto& s) {
          // Index 3 gives a 0.8 ms attack and a 5000 ms release.
          s.thresholdDb = -20; s.ratio = 6; s.kneeDb = 24; s.attackMs = 0.8; s.releaseMs = 5000; s.asymmetry = 0.3; } },
    { "FET ratio ALL", 0, { { "mode", 3 }, { "fet_ratio", 4 }, { "fet_out", -6 }, { "fet_att", 0.8f }, { "fet_rel", 1100 } },
      [] (auto& s) {
          // fet_ratio index 4 gives ratio 40 with a hard knee; the default 6 dB input gain stays
          // although no input control is set.
          s.inputGainDb = 6; s.outputGainDb = -6; s.thresholdDb = -18; s.ratio = 40; s.kneeDb = 0; s.attackMs = 0.8;
          s.releaseMs = 1100; s.asymmetry = 0.05; } },
    { "FET ratio 12", 0, { { "mode", 3 }, { "fet_ratio", 2 } },
      [] (auto& s) {
          // Index 2 gives ratio 12 with a 3 dB knee, against the default ratio 4 with a 6 dB knee.
          s.inputGainDb = 6; s.thresholdDb = -18; s.ratio = 12; s.kneeDb = 3; s.attackMs = 0.2; s.releaseMs = 200;
          s.asymmetry = 0.05; } },
    { "VCA auto release ignores its release control", 0, { { "mode", 4 }, { "vca_rel", 900 }, { "vca_ratio", 0 } },
      [] (auto& s) {
          // With auto release at its default, the releases stay at 150 and 1500 ms whatever
          // vca_rel says. vca_ratio 0 gives ratio 2 with a 6 dB knee.
          s.thresholdDb = -18; s.ratio = 2; s.kneeDb = 6; s.attackMs = 3; s.releaseMs = 150; s.release2Ms = 1500; } },
    { "VCA manual release", 0,
      { { "mode", 4 }, { "vca_auto", 0 }, { "vca_rel", 900 }, { "vca_ratio", 2 }, { "vca_th", -30 }, { "vca_mk", 5 },
        { "vca_free", 1 } },
      [] (auto& s) {
          // vca_auto 0 makes vca_rel the single release and drops the second one. vca_ratio 2
          // gives ratio 10 with a hard knee, and vca_mk becomes the output gain.
          s.thresholdDb = -30; s.outputGainDb = 5; s.ratio = 10; s.kneeDb = 0; s.attackMs = 3; s.releaseMs = 900; } },
    { "PWM takes its own controls", 0,
      { { "mode", 5 }, { "pwm_th", -40 }, { "pwm_ratio", 10 }, { "pwm_att", 0.02f }, { "pwm_rel", 2000 }, { "pwm_mk", 7 } },
      [] (auto& s) {
          // PWM keeps its 2 dB knee, and pwm_mk becomes the output gain.
          s.thresholdDb = -40; s.ratio = 10; s.kneeDb = 2; s.attackMs = 0.02; s.releaseMs = 2000; s.outputGainDb = 7; } },
    { "Limiter record ignores makeup, mix, colour, link and sidechain", 0,
      { { "mode", 6 }, { "lim_gain", 9 }, { "lim_ceil", -3 }, { "auto_mk", 1 }, { "mix", 50 }, { "color", 100 },
        { "link", 0 }, { "ext_sc", 1 } },
      [] (auto& s) { s.inputGainDb = 9; s.thresholdDb = -3; s.ratio = 1000; } },
    { "Mix, link and external sidechain reach a compressor record", 0,
      { { "mix", 25 }, { "link", 40 }, { "ext_sc", 1 }, { "sc_hp", 200 }, { "chan", 1 } },
      [] (auto& s) {
          // mix and link are percentages scaled to 0..1 (25 → 0.25, 40 → 0.4). sc_hp and chan
          // belong to the engine record and leave this one unchanged.
          s.thresholdDb = -18; s.ratio = 3; s.kneeDb = 6; s.attackMs = 5; s.releaseMs = 150; s.mix = 0.25; s.link = 0.4;
          s.externalSidechain = true; } },
    { "Module B reads only its own parameters", 1,
      { { "b_mode", 0 }, { "b_dig_th", -33 }, { "dig_th", -5 }, { "b_mix", 60 }, { "mix", 10 } },
      [] (auto& s) {
          // Module B's record reads b_dig_th and b_mix (60 → 0.6) and ignores module A's dig_th
          // and mix.
          s.thresholdDb = -33; s.ratio = 3; s.kneeDb = 6; s.attackMs = 5; s.releaseMs = 150; s.mix = 0.6; } },
};

INSTANTIATE_TEST_SUITE_P (Characters, CompressorMapping, testing::ValuesIn (characterParameters));

//==============================================================================
// Colour scales each character's full drive; Digital never saturates.
TEST (SettingsMapping, ColourScalesTheCharactersDrive)
{
    // The expected drive is colour / 100 × the character's full drive. FET's 3.0 at 50 gives 1.5,
    // and Vari-Mu's 2.0 at 25 gives 0.5; Digital and Limiter stay at 0.
    struct DriveCase { int mode; float colour; double drive; };
    const std::vector<DriveCase> cases {
        { 0, 100, 0.0 }, { 1, 100, 1.5 }, { 2, 100, 2.0 }, { 3, 100, 3.0 }, { 4, 100, 1.5 }, { 5, 100, 1.0 },
        { 3, 50, 1.5 }, { 2, 25, 0.5 }, { 1, 0, 0.0 }, { 3, 0, 0.0 }, { 6, 100, 0.0 },
    };

    // One processor serves all cases; mode and colour are both set in every case, so nothing
    // carries over from the case before.
    TolvekAudioProcessor processor;
    for (const auto& c : cases)
    {
        setPlain (processor, "mode", (float) c.mode);
        setPlain (processor, "color", c.colour);
        EXPECT_NEAR (processor.makeCompressorSettings (0).drive, c.drive, 1.0e-9) << "mode " << c.mode << ", colour " << c.colour;
    }
}

// Makeup cancels the input gain and gives back 60 % of the reduction at -8 dB
// before the input gain.
TEST (SettingsMapping, AutoMakeupRestoresSixtyPercentOfTheReductionAtMinusEight)
{
    struct MakeupCase
    {
        const char* what;
        ParameterValues parameters;
        double expectedOutputGainDb;
    };

    // Each expectation is manual makeup − (0.6 × gain at (−8 + input gain) + input gain). In the
    // FET case, the 6 dB input gain puts the level at −2, so over = 16 and the gain is 16 × (1/4 −
    // 1) = −12, giving 0 − (0.6 × −12 + 6) = 1.2 dB.
    const std::vector<MakeupCase> cases {
        { "Digital at its defaults", {}, 0.0 - 0.6 * softKneeGain (-8, -18, 3, 6) },
        { "Digital keeps its own makeup", { { "dig_mk", 2 } }, 2.0 - 0.6 * softKneeGain (-8, -18, 3, 6) },
        { "Digital inside the knee", { { "dig_th", -10 } }, 0.0 - 0.6 * softKneeGain (-8, -10, 3, 6) },
        { "Digital below the knee", { { "dig_th", -2 } }, 0.0 },
        { "FET at its defaults", { { "mode", 3 } }, 0.0 - (0.6 * softKneeGain (-2, -18, 4, 6) + 6.0) },
        { "Vari-Mu with input gain", { { "mode", 2 }, { "mu_in", 6 } }, 0.0 - (0.6 * softKneeGain (-2, -20, 6, 24) + 6.0) },
        { "VCA ratio 10", { { "mode", 4 }, { "vca_ratio", 2 }, { "vca_mk", 1 } }, 1.0 - 0.6 * softKneeGain (-8, -18, 10, 0) },
    };

    // The published figures for the first and the FET case.
    EXPECT_NEAR (cases[0].expectedOutputGainDb, 4.0, 1.0e-9);
    EXPECT_NEAR (cases[4].expectedOutputGainDb, 1.2, 1.0e-9);

    for (const auto& c : cases)
    {
        TolvekAudioProcessor processor;
        for (const auto& [id, value] : c.parameters)
            setPlain (processor, id, value);

        // The output gain with auto makeup off, used to show that switching it back off restores
        // exactly the manual value.
        const double without = processor.makeCompressorSettings (0).outputGainDb;
        // Auto makeup adds to the character's own makeup rather than replacing it, as the dig_mk 2
        // case shows.
        setPlain (processor, "auto_mk", 1);
        EXPECT_NEAR (processor.makeCompressorSettings (0).outputGainDb, c.expectedOutputGainDb, 1.0e-6) << c.what;

        setPlain (processor, "auto_mk", 0);
        EXPECT_DOUBLE_EQ (processor.makeCompressorSettings (0).outputGainDb, without) << c.what;
    }
}

TEST (SettingsMapping, LimiterRecordComesFromTheLimiterControlsInEveryMode)
{
    // Each limiter control gets a non-default value, so a mapping taken from the wrong control
    // would show.
    TolvekAudioProcessor processor;
    setPlain (processor, "lim_gain", 6);
    setPlain (processor, "lim_ceil", -3);
    setPlain (processor, "lim_rel", 200);
    setPlain (processor, "lim_look", 2);
    setPlain (processor, "lim_link", 50);
    setPlain (processor, "b_lim_gain", 12);

    // Digital, FET and Limiter are tried: the limiter record does not depend on the character.
    for (float mode : { 0.0f, 3.0f, 6.0f })
    {
        setPlain (processor, "mode", mode);
        const auto a = processor.makeLimiterSettings (0);
        EXPECT_DOUBLE_EQ (a.inputGainDb, 6);
        EXPECT_DOUBLE_EQ (a.ceilingDb, -3);
        EXPECT_DOUBLE_EQ (a.releaseMs, 200);
        EXPECT_NEAR (a.lookaheadMs, 2, 1.0e-6);
        // lim_link is a percentage, so 50 → 0.5.
        EXPECT_DOUBLE_EQ (a.link, 0.5);
    }

    // Only b_lim_gain was set for module B; its other fields sit at defaults that differ from A's
    // edited values, so module B cannot be reading A's controls.
    const auto b = processor.makeLimiterSettings (1);
    EXPECT_DOUBLE_EQ (b.inputGainDb, 12);
    EXPECT_DOUBLE_EQ (b.ceilingDb, -1);
    EXPECT_DOUBLE_EQ (b.releaseMs, 20);
    EXPECT_DOUBLE_EQ (b.lookaheadMs, 5);
    EXPECT_DOUBLE_EQ (b.link, 1);
}

TEST (SettingsMapping, EngineSettingsAtDefaults)
{
    TolvekAudioProcessor processor;
    const auto s = processor.makeEngineSettings();

    EXPECT_EQ (s.routing, (int) Routing::Single);
    EXPECT_DOUBLE_EQ (s.parallelBlend, 0.5);
    EXPECT_FALSE (s.bypass);
    EXPECT_TRUE (s.safetyLimiter);
    EXPECT_EQ (s.ditherBits, 0);
    EXPECT_EQ (s.modules[0].mode, (int) ModuleMode::Digital);
    EXPECT_EQ (s.modules[1].mode, (int) ModuleMode::Limiter);

    for (int m = 0; m < 2; ++m)
    {
        EXPECT_DOUBLE_EQ (s.modules[m].sidechainHighPassHz, 20);
        EXPECT_EQ (s.modules[m].channelMode, (int) ChannelMode::Stereo);
        // The engine record's per-module compressor and limiter fields must equal what the
        // separate builders return for that module.
        expectSameSettings (s.modules[m].compressor, processor.makeCompressorSettings (m));
        EXPECT_DOUBLE_EQ (s.modules[m].limiter.releaseMs, processor.makeLimiterSettings (m).releaseMs);
    }
}

TEST (SettingsMapping, EngineSettingsFollowTheGlobalAndModuleControls)
{
    struct EngineCase
    {
        const char* what;
        ParameterValues parameters;
        std::function<void (const EngineSettings&)> check;
    };

    // Index parameters map through tables: dither 1 → 16 bits and 2 → 24; routing 1 → Series and 2
    // → Parallel; chan 1 → Mid and 2 → Side. blend is a percentage.
    const std::vector<EngineCase> cases {
        { "dither 16 bit", { { "dither", 1 } }, [] (auto& s) { EXPECT_EQ (s.ditherBits, 16); } },
        { "dither 24 bit", { { "dither", 2 } }, [] (auto& s) { EXPECT_EQ (s.ditherBits, 24); } },
        { "blend 30", { { "blend", 30 } }, [] (auto& s) { EXPECT_DOUBLE_EQ (s.parallelBlend, 0.3); } },
        { "routing parallel", { { "routing", 2 } }, [] (auto& s) { EXPECT_EQ (s.routing, (int) Routing::Parallel); } },
        { "routing series", { { "routing", 1 } }, [] (auto& s) { EXPECT_EQ (s.routing, (int) Routing::Series); } },
        { "bypass on, safety off", { { "bypass", 1 }, { "guard", 0 } },
          [] (auto& s) { EXPECT_TRUE (s.bypass); EXPECT_FALSE (s.safetyLimiter); } },
        { "module controls", { { "mode", 4 }, { "b_mode", 1 }, { "sc_hp", 120 }, { "b_chan", 2 }, { "chan", 1 } },
          [] (auto& s) {
              EXPECT_EQ (s.modules[0].mode, (int) ModuleMode::Vca);
              EXPECT_EQ (s.modules[1].mode, (int) ModuleMode::Opto);
              // sc_hp reaches module A only; B keeps its default of 20 Hz.
              EXPECT_DOUBLE_EQ (s.modules[0].sidechainHighPassHz, 120);
              EXPECT_DOUBLE_EQ (s.modules[1].sidechainHighPassHz, 20);
              EXPECT_EQ (s.modules[0].channelMode, (int) ChannelMode::Mid);
              EXPECT_EQ (s.modules[1].channelMode, (int) ChannelMode::Side);
              // Module B switched to Opto gets the Opto ratio of 3 rather than the Limiter's 1000.
              EXPECT_DOUBLE_EQ (s.modules[1].compressor.ratio, 3);
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // A fresh processor per case, so parameters from earlier cases do not leak.
        TolvekAudioProcessor processor;
        for (const auto& [id, value] : c.parameters)
            setPlain (processor, id, value);
        c.check (processor.makeEngineSettings());
    }
}

// A host can set NaN (JUCE's VST3 wrapper lets it through) and the raw atomics
// are plain floats: a value that is not finite maps exactly as the parameter's
// default, with the parameter put to work so that its value counts.
TEST (SettingsMapping, NonFiniteRawValuesMapAsTheDefault)
{
    // This processor is never changed, so its raw atomics hold each parameter's default value.
    const TolvekAudioProcessor fresh;

    for (size_t entry = 0; entry < numParameters; ++entry)
    {
        const auto id = testhelpers::parameterIdAt (entry);
        SCOPED_TRACE (id);
        TolvekAudioProcessor processor;
        testhelpers::putToWork (processor, id);
        auto& raw = *processor.parameterValues[entry];
        // After putToWork, the parameter's own raw value is put back to the fresh default; the
        // engine record built then is what each non-finite value has to reproduce.
        raw.store (fresh.parameterValues[entry]->load());
        const auto expected = processor.makeEngineSettings();

        // NaN and both infinities are each written straight into the raw atomic that the builders
        // read.
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity() })
        {
            raw.store (bad);
            // The whole engine record is compared, so a non-finite value that leaks into any field
            // of either module fails the test.
            expectSameEngineSettings (processor.makeEngineSettings(), expected);
        }
    }
}

// The parameters never hold such values, but the raw atomics are plain floats:
// indices are truncated toward zero and clamped into their tables.
TEST (SettingsMapping, RawIndicesOutsideTheirRangeAreClamped)
{
    TolvekAudioProcessor processor;
    // Writes the raw atomic directly, bypassing the parameter's range.
    auto store = [&] (int entry, float value) { processor.parameterValues[(size_t) entry]->store (value); };

    // 9.7 truncates to 9 and clamps to the last mode, Limiter, whose record has ratio 1000; −3
    // clamps to Digital, with ratio 3.
    store (ModuleParameter::mode, 9.7f);
    EXPECT_EQ (processor.makeEngineSettings().modules[0].mode, (int) ModuleMode::Limiter);
    EXPECT_DOUBLE_EQ (processor.makeCompressorSettings (0).ratio, 1000);

    store (ModuleParameter::mode, -3.0f);
    EXPECT_EQ (processor.makeEngineSettings().modules[0].mode, (int) ModuleMode::Digital);
    EXPECT_DOUBLE_EQ (processor.makeCompressorSettings (0).ratio, 3);

    store (ModuleParameter::mode, 2.9f);  // truncated: Vari-Mu
    // Time-constant index 11 clamps to the last entry, index 5, whose second release is 15000 ms.
    store (ModuleParameter::muTimeConstant, 11.0f);
    EXPECT_DOUBLE_EQ (processor.makeCompressorSettings (0).release2Ms, 15000);

    store (ModuleParameter::mode, 3.0f);
    // fetRatio 8 clamps to index 4, which is ratio 40.
    store (ModuleParameter::fetRatio, 8.0f);
    EXPECT_DOUBLE_EQ (processor.makeCompressorSettings (0).ratio, 40);

    // 46 plus a module field reaches module B, so the build for module 1 sees it; vcaRatio −2
    // clamps to index 0, which is ratio 2.
    store (46 + ModuleParameter::mode, 4.0f);
    store (46 + ModuleParameter::vcaRatio, -2.0f);
    EXPECT_DOUBLE_EQ (processor.makeCompressorSettings (1).ratio, 2);

    store (46 + ModuleParameter::channels, 5.0f);
    // routing 7 clamps to Parallel and channels 5 to Side; dither 3 is expected to give 0 bits,
    // not 24.
    store (92 + GlobalParameter::routing, 7.0f);
    store (92 + GlobalParameter::dither, 3.0f);
    const auto s = processor.makeEngineSettings();
    EXPECT_EQ (s.modules[1].channelMode, (int) ChannelMode::Side);
    EXPECT_EQ (s.routing, (int) Routing::Parallel);
    EXPECT_EQ (s.ditherBits, 0);
}
}
