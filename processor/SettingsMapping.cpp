/*
 * Turns the raw parameter atomics into the engine's settings records. makeEngineSettings reads the
 * global slots, then builds both compressor and limiter settings for each of the two modules from
 * that module's slice of the parameter arrays. makeCompressorSettings maps each mode's own
 * controls, with fixed values for the controls that mode lacks. For every mode but Limiter, it
 * then applies auto makeup, mix, link, sidechain and drive. Indices that are out of range are
 * clamped.
 */
#include "TolvekAudioProcessor.h"

#include <cmath>

// Raw parameter values to the DSP's settings records. Every read is one atomic
// load (a value that is not finite reads as the default): a value is the float
// widened to double, an index the float truncated toward zero, a switch on
// above 0.5.

namespace
{
    // release2Ms is 0 in entries without a slow second release.
    struct TimeConstant
    {
        double attackMs, releaseMs, release2Ms;
    };

    struct RatioAndKnee
    {
        double ratio, kneeDb;
    };

    // Vari-Mu "mu_tc": the last two run a slow second release (dual envelope).
    constexpr std::array<TimeConstant, 6> variMuTimeConstants { {
        { 0.2, 300.0, 0.0 },
        { 0.2, 800.0, 0.0 },
        { 0.4, 2000.0, 0.0 },
        { 0.8, 5000.0, 0.0 },
        { 0.2, 2000.0, 10000.0 },
        { 0.4, 300.0, 15000.0 },
    } };

    // FET "fet_ratio": the last is "ALL", all buttons in.
    constexpr std::array<RatioAndKnee, 5> fetRatios { {
        { 4.0, 6.0 }, { 8.0, 4.0 }, { 12.0, 3.0 }, { 20.0, 2.0 }, { 40.0, 0.0 },
    } };

    // VCA "vca_ratio" choices 0..2, each with its knee.
    constexpr std::array<RatioAndKnee, 3> vcaRatios { {
        { 2.0, 6.0 }, { 4.0, 3.0 }, { 10.0, 0.0 },
    } };

    // Automatic makeup: cancel the input gain and give back 60 % of the
    // reduction a signal at -8 dB (before the input gain) would get.
    constexpr double autoMakeupLevelDb = -8.0;
    constexpr double autoMakeupAmount = 0.6;

    // Reads a table with the index clamped to its ends: for fetRatios, 7 reads entry 4 and -1
    // reads entry 0.
    template <typename Table>
    const auto& tableEntry (const Table& table, int index) noexcept
    {
        return table[static_cast<size_t> (juce::jlimit (0, static_cast<int> (table.size()) - 1, index))];
    }
}

float TolvekAudioProcessor::readParameter (size_t entry) const noexcept
{
    const float value = parameterValues[entry]->load();
    // The default is the value captured in the constructor, so a NaN or an infinity never reaches
    // the DSP.
    return std::isfinite (value) ? value : parameterDefaults[entry];
}

CompressorSettings TolvekAudioProcessor::makeCompressorSettings (int module) const noexcept
{
    using namespace ModuleParameter;

    // Module 0 uses slots 0..numModuleParameters-1 and module 1 the next block; any other module
    // number is clamped to one of these.
    const auto first = static_cast<size_t> (juce::jlimit (0, 1, module) * numModuleParameters);

    auto raw = [&] (int k) { return readParameter (first + static_cast<size_t> (k)); };
    auto readModuleValue = [&] (int k) { return static_cast<double> (raw (k)); };
    // A choice truncates toward zero, so 2.7 reads 2; a switch is on only strictly above 0.5.
    auto readModuleChoice = [&] (int k) { return static_cast<int> (raw (k)); };
    auto readModuleSwitch = [&] (int k) { return raw (k) > 0.5f; };

    CompressorSettings s;
    double characterDrive = 0.0;

    const auto modeIndex = juce::jlimit (0, static_cast<int> (ModuleMode::Limiter), readModuleChoice (mode));

    switch (static_cast<ModuleMode> (modeIndex))
    {
        case ModuleMode::Digital:
            s.outputGainDb = readModuleValue (digMakeup);
            s.thresholdDb = readModuleValue (digThreshold);
            s.ratio = readModuleValue (digRatio);
            s.kneeDb = readModuleValue (digKnee);
            s.attackMs = readModuleValue (digAttack);
            s.releaseMs = readModuleValue (digRelease);
            break;

        case ModuleMode::Opto:
        {
            // The threshold is half the peak reduction, negated: 40 gives -20 dB. Threshold 2 is
            // relative to it, so 6 more gives -14 dB.
            const double threshold = -0.5 * readModuleValue (optoPeakReduction);
            s.outputGainDb = readModuleValue (optoGain);
            s.thresholdDb = threshold;
            // Choice 1 limits at 10:1; every other index compresses at 3:1.
            s.ratio = readModuleChoice (optoLimit) == 1 ? 10.0 : 3.0;
            s.kneeDb = 12.0;

            // With the switch off, the second-stage fields keep their default-constructed values.
            if (readModuleSwitch (optoDual))
            {
                s.threshold2Db = threshold + readModuleValue (optoThreshold2);
                s.ratio2 = readModuleValue (optoRatio2);
                s.knee2Db = 2.0;
            }

            s.attackMs = 10.0;
            s.releaseMs = 60.0;
            s.release2Ms = 2500.0;
            characterDrive = 1.5;
            s.asymmetry = 0.2;
            break;
        }

        case ModuleMode::VariMu:
        {
            // For example, choice 4 gives a 0.2 ms attack, a 2000 ms release and a 10000 ms second
            // release.
            const auto& times = tableEntry (variMuTimeConstants, readModuleChoice (muTimeConstant));
            s.inputGainDb = readModuleValue (muInput);
            s.outputGainDb = readModuleValue (muOutput);
            s.thresholdDb = readModuleValue (muThreshold);
            s.ratio = 6.0;
            s.kneeDb = 24.0;
            s.attackMs = times.attackMs;
            s.releaseMs = times.releaseMs;
            s.release2Ms = times.release2Ms;
            characterDrive = 2.0;
            s.asymmetry = 0.3;
            break;
        }

        case ModuleMode::Fet:
        {
            // No threshold control: the input gain drives the signal into -18 dB.
            const auto& ratio = tableEntry (fetRatios, readModuleChoice (fetRatio));
            s.inputGainDb = readModuleValue (fetInput);
            s.outputGainDb = readModuleValue (fetOutput);
            s.thresholdDb = -18.0;
            s.ratio = ratio.ratio;
            s.kneeDb = ratio.kneeDb;
            s.attackMs = readModuleValue (fetAttack);
            s.releaseMs = readModuleValue (fetRelease);
            characterDrive = 3.0;
            s.asymmetry = 0.05;
            break;
        }

        case ModuleMode::Vca:
        {
            const auto& ratio = tableEntry (vcaRatios, readModuleChoice (vcaRatio));
            const bool autoRelease = readModuleSwitch (vcaAutoRelease);
            s.outputGainDb = readModuleValue (vcaMakeup);
            s.thresholdDb = readModuleValue (vcaThreshold);
            s.ratio = ratio.ratio;
            s.kneeDb = ratio.kneeDb;
            s.attackMs = readModuleValue (vcaAttack);
            // Auto release ignores the release knob: 150 ms, then 1500 ms as a second release.
            // Manual release sets no second release.
            s.releaseMs = autoRelease ? 150.0 : readModuleValue (vcaRelease);
            s.release2Ms = autoRelease ? 1500.0 : 0.0;
            characterDrive = 1.5;
            break;
        }

        case ModuleMode::Pwm:
            s.outputGainDb = readModuleValue (pwmMakeup);
            s.thresholdDb = readModuleValue (pwmThreshold);
            s.ratio = readModuleValue (pwmRatio);
            s.kneeDb = 2.0;
            s.attackMs = readModuleValue (pwmAttack);
            s.releaseMs = readModuleValue (pwmRelease);
            characterDrive = 1.0;
            break;

        case ModuleMode::Limiter:
            // Only for the editor's views: a limiting module runs its LimiterSettings.
            s.inputGainDb = readModuleValue (limGain);
            s.thresholdDb = readModuleValue (limCeiling);
            s.ratio = 1000.0;
            s.kneeDb = 0.0;
            return s;
    }

    if (readModuleSwitch (autoMakeup))
    {
        // Runs after the mode's own output gain is set, so it adjusts that value. If the reduction
        // at 10 dB input gain minus 8 were -6 dB, the output would fall by 10 - 3.6 = 6.4 dB.
        const double reduction = s.getGainReduction (s.inputGainDb + autoMakeupLevelDb);
        s.outputGainDb = s.outputGainDb - (autoMakeupAmount * reduction + s.inputGainDb);
    }

    // Percent to fraction: a mix of 50 gives 0.5.
    s.mix = readModuleValue (mix) * 0.01;
    s.link = readModuleValue (stereoLink) * 0.01;
    s.externalSidechain = readModuleSwitch (externalSidechain);
    // Colour is scaled by the mode's character. 100 in FET gives 3.0, while Digital keeps
    // characterDrive at 0 and so never drives.
    s.drive = readModuleValue (color) * 0.01 * characterDrive;

    return s;
}

LimiterSettings TolvekAudioProcessor::makeLimiterSettings (int module) const noexcept
{
    using namespace ModuleParameter;

    const auto first = static_cast<size_t> (juce::jlimit (0, 1, module) * numModuleParameters);
    // Uses the same module slicing as makeCompressorSettings; link is a percent and becomes a
    // fraction.
    auto readModuleValue = [&] (int k) { return static_cast<double> (readParameter (first + static_cast<size_t> (k))); };

    LimiterSettings s;
    s.inputGainDb = readModuleValue (limGain);
    s.ceilingDb = readModuleValue (limCeiling);
    s.releaseMs = readModuleValue (limRelease);
    s.lookaheadMs = readModuleValue (limLookahead);
    s.link = readModuleValue (limLink) * 0.01;
    return s;
}

EngineSettings TolvekAudioProcessor::makeEngineSettings() const noexcept
{
    auto raw = [&] (size_t entry) { return readParameter (entry); };
    // The global parameters follow both module slices, starting at slot 2 * numModuleParameters.
    auto global = [&] (GlobalParameter::Index g) { return raw (static_cast<size_t> (2 * numModuleParameters + g)); };
    auto moduleIndex = [&] (int module, ModuleParameter::Index k)
    {
        return static_cast<int> (raw (static_cast<size_t> (module * numModuleParameters + k)));
    };

    EngineSettings s;
    s.routing = juce::jlimit (0, 2, static_cast<int> (global (GlobalParameter::routing)));
    s.parallelBlend = static_cast<double> (global (GlobalParameter::blend)) * 0.01;
    s.bypass = global (GlobalParameter::bypass) > 0.5f;
    s.safetyLimiter = global (GlobalParameter::guard) > 0.5f;

    const int dither = static_cast<int> (global (GlobalParameter::dither));
    // Choice 1 gives 16 bits and 2 gives 24; any other value turns dither off with 0.
    s.ditherBits = dither == 1 ? 16 : (dither == 2 ? 24 : 0);

    for (int module = 0; module < 2; ++module)
    {
        auto& m = s.modules[module];
        m.mode = juce::jlimit (0, static_cast<int> (ModuleMode::Limiter), moduleIndex (module, ModuleParameter::mode));
        // Both records are built for every module whatever its mode, so a change of mode needs no
        // other rebuild.
        m.compressor = makeCompressorSettings (module);
        m.limiter = makeLimiterSettings (module);
        // Read unclamped; only a value that is not finite falls back to the default.
        m.sidechainHighPassHz = static_cast<double> (raw (static_cast<size_t> (module * numModuleParameters + ModuleParameter::scHighPass)));
        m.channelMode = juce::jlimit (0, 2, moduleIndex (module, ModuleParameter::channels));
    }

    return s;
}
