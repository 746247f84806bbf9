/*
 * Refreshes the editor once per timer tick from the processor's shared state. It drains the
 * processor's peak and reduction atomics and passes them to the meters and, through a snapshot, to
 * the display. It compares the edited module's mode, timing, curve, slot and preset name with what
 * is on screen, so views repaint and the module panel rebuilds only on a change.
 * needsLimiterWarning drives both the warning label here and the display's banner. Most steps read
 * only the module chosen by editedModule.
 */
#include "TolvekContent.h"

#include "ParameterReaders.h"
#include "UserSettings.h"
#include "look/Palette.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace
{
// The tick sets these texts every 33 ms: made once, so setting an unchanged
// text neither allocates nor repaints.
struct TickTexts
{
    const juce::String safetyOn { "SAFETY" };
    const juce::String safetyOff { "SAFETY OFF" };
    const juce::String warningEnglish { "LIMITER CEILING NOT GUARANTEED" };
    const juce::String warningSpanish { juce::CharPointer_UTF8 ("TECHO DEL LIMITER SIN GARANT\xc3\x8d" "A") };
    const juce::String copyFromA { "A > B" };
    const juce::String copyFromB { "B > A" };
    const juce::String english { "EN" };
    const juce::String spanish { "ES" };
    const juce::String initName { "Init" };
    // The mark follows the preset name on the presets button; step 13 relies on its exact length
    // of three characters.
    const juce::String menuMark { "  " + juce::String::charToString (TolvekLookAndFeel::menuMark) };
};

const TickTexts& tickTexts()
{
    // Built on the first call and kept for the rest of the process.
    static const TickTexts texts;
    return texts;
}
} // namespace

// Warns when the limiter is not the last thing heard. In parallel, any limiter is mixed with the
// other module. In series, only A as a limiter is followed by B. Series with B a limiter, or with
// both, has a limiter last and returns false, as do Single and any other routing.
bool needsLimiterWarning (const TolvekAudioProcessor& processor)
{
    const bool limiterA = readModuleMode (processor, 0) == ModuleMode::Limiter;
    const bool limiterB = readModuleMode (processor, 1) == ModuleMode::Limiter;
    const auto routing = readRouting (processor);

    if (routing == Routing::Parallel)
        return limiterA || limiterB;

    if (routing == Routing::Series)
        return limiterA && ! limiterB;

    return false;
}

void TolvekContent::timerCallback()
{
    const auto& texts = tickTexts();

    // 1. Every reading is the extreme since the previous take, by any editor.
    const float inputL = processor.inputPeak[0].exchange (0.0f);
    const float inputR = processor.inputPeak[1].exchange (0.0f);
    const float outputL = processor.outputPeak[0].exchange (0.0f);
    const float outputR = processor.outputPeak[1].exchange (0.0f);
    const float reductionA = processor.gainReductionA.exchange (0.0f);
    const float reductionB = processor.gainReductionB.exchange (0.0f);
    const float safetyReduction = processor.safetyGainReduction.exchange (0.0f);
    const float truePeak = processor.outputTruePeak.exchange (0.0f);
    const auto routing = readRouting (processor);
    // Module B counts as active in every routing but Single; A always does.
    const bool moduleBActive = routing != Routing::Single;
    const bool safetyOn = safetyButton.getToggleState();
    const bool warning = needsLimiterWarning (processor);

    // 2.
    MeterValues meterValues;
    meterValues.inputPeakL = inputL;
    meterValues.inputPeakR = inputR;
    meterValues.outputPeakL = outputL;
    meterValues.outputPeakR = outputR;
    meterValues.gainReductionA = reductionA;
    meterValues.gainReductionB = reductionB;
    meterValues.moduleActiveA = true;
    meterValues.moduleActiveB = moduleBActive;
    meterValues.outputTruePeak = truePeak;
    // Loudness values are only read, not reset.
    meterValues.loudnessMomentary = processor.loudnessMomentary.load();
    meterValues.loudnessShortTerm = processor.loudnessShortTerm.load();
    meterValues.loudnessIntegrated = processor.loudnessIntegrated.load();
    // Same -0.05 threshold as the display's pill, so the meters and the pill agree.
    meterValues.safetyLimiterActing = safetyReduction < -0.05f;
    meters.update (meterValues);

    // 3.
    DisplaySnapshot snapshot;
    snapshot.settings = processor.makeCompressorSettings (editedModule);
    snapshot.editedModule = editedModule;
    snapshot.moduleActiveA = true;
    snapshot.moduleActiveB = moduleBActive;
    // The louder channel, in dB.
    snapshot.inputLevelDb = Meters::levelToDecibels (std::max (inputL, inputR));
    snapshot.gainReductionA = reductionA;
    snapshot.gainReductionB = reductionB;
    snapshot.safetyGainReduction = safetyReduction;
    snapshot.safetyOn = safetyOn;
    snapshot.limiterWarning = warning;
    display.update (snapshot);

    // 4. A change made elsewhere (host, undo, preset, A/B) rebuilds the panel once.
    const auto mode = readModuleMode (processor, editedModule);

    // A mismatch in either the edited module's mode or the routing against shownMode and
    // shownRouting rebuilds the panel.
    if (static_cast<int> (mode) != shownMode || static_cast<int> (routing) != shownRouting)
        updateModulePanel();

    // 5.
    const bool isLimiter = mode == ModuleMode::Limiter;
    double attackMs = snapshot.settings.attackMs;
    double releaseMs = snapshot.settings.releaseMs;
    double release2Ms = snapshot.settings.release2Ms;

    // A limiter shows its lookahead where the attack goes, its own release, and no second release.
    if (isLimiter)
    {
        const auto limiter = processor.makeLimiterSettings (editedModule);
        attackMs = limiter.lookaheadMs;
        releaseMs = limiter.releaseMs;
        release2Ms = 0.0;
    }

    // Compared as tuples, exactly: any change repaints (and -Wfloat-equal stays quiet).
    if (std::make_tuple (attackMs, releaseMs, release2Ms, isLimiter, editedModule)
        != std::make_tuple (timingView.attackMs, timingView.releaseMs, timingView.release2Ms,
                            timingView.limiterMode, timingView.moduleIndex))
    {
        timingView.attackMs = attackMs;
        timingView.releaseMs = releaseMs;
        timingView.release2Ms = release2Ms;
        timingView.limiterMode = isLimiter;
        timingView.moduleIndex = editedModule;
        timingView.repaint();
    }

    // 6.
    const auto slopeShape = [] (const CompressorSettings& s, int module)
    {
        // Only the static curve's values and the module are compared. Other setting changes leave
        // slopeView.settings as they were until one of these changes.
        return std::make_tuple (s.thresholdDb, s.ratio, s.kneeDb, s.threshold2Db, s.ratio2, module);
    };

    if (slopeShape (snapshot.settings, editedModule) != slopeShape (slopeView.settings, slopeView.moduleIndex))
    {
        slopeView.settings = snapshot.settings;
        slopeView.moduleIndex = editedModule;
        slopeView.repaint();
    }

    // 7.
    safetyButton.setButtonText (safetyOn ? texts.safetyOn : texts.safetyOff);
    // Dim text when safety is on, red when it is off.
    safetyButton.setColour (juce::TextButton::textColourOffId, safetyOn ? Palette::dim : Palette::red);

    // 8. The pulse runs whether or not the label shows.
    const bool english = isEnglishHelp();
    warningLabel.setVisible (warning);
    ++pulseTick;
    // The alpha swings between 0.56 and 1.0 with a period of 2π/0.2, about 31 ticks, or about one
    // second at 33 ms a tick.
    const auto alpha = juce::jlimit (0.0, 1.0, 0.78 + 0.22 * std::sin (0.2 * pulseTick));
    warningLabel.setColour (juce::Label::backgroundColourId, Palette::red.withAlpha (static_cast<float> (alpha)));
    warningLabel.setText (english ? texts.warningEnglish : texts.warningSpanish, juce::dontSendNotification);

    // 9. Enablement inside the edited module's mode row.
    if (mode == ModuleMode::Opto)
    {
        // The second threshold and ratio knobs take effect only in dual mode, so they are disabled
        // otherwise.
        const bool dual = isModuleSwitchOn (processor, editedModule, ModuleParameter::optoDual);
        const auto& row = knobRows[(size_t) editedModule][(size_t) ModuleMode::Opto];

        for (const int index : { (int) ModuleParameter::optoThreshold2, (int) ModuleParameter::optoRatio2 })
        {
            auto& entry = findKnob (row, index);
            entry.caption.setEnabled (dual);
            entry.knob.setEnabled (dual);
        }
    }
    else if (mode == ModuleMode::Vca)
    {
        // The switch is read as a float. Below 0.5 means auto release is off, and only then is the
        // manual release knob enabled.
        const bool autoOff = readModuleValue (processor, editedModule, ModuleParameter::vcaAutoRelease) < 0.5f;
        findKnob (knobRows[(size_t) editedModule][(size_t) ModuleMode::Vca], ModuleParameter::vcaRelease).knob.setEnabled (autoOff);
    }

    // 10.
    const int slot = processor.currentSlot;
    // dontSendNotification keeps these updates from firing the buttons' listeners.
    compareAButton.setToggleState (slot == 0, juce::dontSendNotification);
    compareBButton.setToggleState (slot == 1, juce::dontSendNotification);
    // The copy text names the direction from the current slot: slot 0 copies A to B.
    copyButton.setButtonText (slot == 0 ? texts.copyFromA : texts.copyFromB);

    // 11.
    undoButton.setEnabled (processor.undoManager.canUndo());
    redoButton.setEnabled (processor.undoManager.canRedo());

    // 12.
    languageButton.setButtonText (english ? texts.english : texts.spanish);

    // 13. Compared before building the new text, so an unchanged name costs nothing.
    const auto presetName = processor.getPresetName();
    // name refers either to the shared Init text or to the local copy; both outlive its use here.
    const auto& name = presetName.isEmpty() ? texts.initName : presetName;
    const auto& current = presetsButton.getButtonText();

    // Equal length, the name at the start and the mark at the end together mean the text is
    // exactly name plus mark. For "Init", the text must be seven characters long.
    if (! (current.length() == name.length() + texts.menuMark.length() && current.startsWith (name)
           && current.endsWith (texts.menuMark)))
        presetsButton.setButtonText (name + texts.menuMark);

    // 14. The choices draw their parameter's current value when painted.
    routingChoice.repaint();
    ditherChoice.repaint();

    // Only the edited module's mode choice is repainted, and only when there is one.
    if (auto& modeChoice = modeChoices[(size_t) editedModule])
        modeChoice->repaint();

    const auto repaintChoices = [] (const ModuleKnobRow& row)
    {
        for (const auto& entry : row)
            if (entry->choice != nullptr)
                entry->choice->repaint();
    };

    // knobRows is indexed by shownMode only when it lies within Digital to Limiter.
    if (shownMode >= static_cast<int> (ModuleMode::Digital) && shownMode <= static_cast<int> (ModuleMode::Limiter))
        repaintChoices (knobRows[(size_t) editedModule][(size_t) shownMode]);

    // The edited module's common rows are repainted in every mode.
    repaintChoices (commonRows[(size_t) editedModule]);
}
