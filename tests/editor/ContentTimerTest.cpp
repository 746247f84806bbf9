/*
 * Calls TolvekContent's timer callback by hand against a real processor and checks what one tick
 * carries from the processor's parameters and meter atomics into the content's labels, buttons,
 * knobs and meters and into the display snapshot. The fixture sets parameters by plain value and
 * looks up knobs in the row of the edited module and a given mode. Meter values are taken by
 * exchange, so each tick sees only what was measured since the previous one. Derived states such
 * as the limiter warning, the shown mode and the enabled knobs must settle within a single tick.
 */
#include "editor/TolvekContent.h"
#include "editor/look/Palette.h"
#include "processor/ParameterLayout.h"
#include "PresetsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
// Mode indices as the mode parameters take them; values 2 and 5 are not used by these tests.
constexpr int digital = 0, opto = 1, fet = 3, vca = 4, limiter = 6;
// Values of the routing parameter.
constexpr int single = 0, series = 1, parallel = 2;

class ContentTimerTest : public testing::Test
{
protected:
    TolvekAudioProcessor processor;
    std::unique_ptr<TolvekContent> content = std::make_unique<TolvekContent> (processor);

    void set (const juce::String& id, float value) { setPlainValue (processor, id, value); }
    // Calling the callback directly lets a test run without a live timer and decide how many ticks
    // pass.
    void tick() { content->timerCallback(); }

    // knobRows is indexed first by edited module and then by mode, so knob (limiter, i) reads the
    // limiter row of whichever module is being edited.
    ModuleKnob& knob (int mode, int parameterIndex)
    {
        return findKnob (content->knobRows[(size_t) content->editedModule][(size_t) mode], parameterIndex);
    }
};

TEST_F (ContentTimerTest, WarningLabelShowsExactlyWhenTheLimiterCeilingCanBeExceeded)
{
    struct Case
    {
        int routing, modeA, modeB;
        bool warns;
    };

    // A warning is expected in parallel whenever either module is a limiter, and in series only
    // when A is a limiter and B is not. It is never expected in single routing or without a
    // limiter.
    const Case cases[] = {
        { parallel, fet, limiter, true },
        { parallel, limiter, fet, true },
        { parallel, limiter, limiter, true },
        { series, limiter, fet, true },
        { series, fet, limiter, false },
        { series, limiter, limiter, false },
        { single, limiter, fet, false },
        { single, limiter, limiter, false },
        { parallel, fet, vca, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "routing " << c.routing << ", A " << c.modeA << ", B " << c.modeB);
        set ("routing", (float) c.routing);
        set ("mode", (float) c.modeA);
        set ("b_mode", (float) c.modeB);
        tick();

        // The same condition is checked three ways: the processor's function, the label's
        // visibility, and the flag handed to the display.
        EXPECT_EQ (needsLimiterWarning (processor), c.warns);
        EXPECT_EQ (content->warningLabel.isVisible(), c.warns);
        EXPECT_EQ (content->display.snapshot.limiterWarning, c.warns);
    }
}

TEST_F (ContentTimerTest, WarningLabelPulsesEvenWhileHiddenAndFollowsTheHelpLanguage)
{
    // Setting pulseTick one below n lets the next tick advance it to exactly n, so the alpha at
    // any tick number can be read without running n ticks.
    const auto alphaAfterTickNumber = [this] (int n)
    {
        content->pulseTick = n - 1;
        tick();
        EXPECT_EQ (content->pulseTick, n);
        return (int) content->warningLabel.findColour (juce::Label::backgroundColourId).getAlpha();
    };

    ASSERT_FALSE (content->warningLabel.isVisible());
    EXPECT_EQ (alphaAfterTickNumber (1), 210);
    EXPECT_EQ (alphaAfterTickNumber (8), 255);
    EXPECT_EQ (alphaAfterTickNumber (24), 143);
    // Only the alpha changes; the colour itself stays the palette red.
    EXPECT_EQ (content->warningLabel.findColour (juce::Label::backgroundColourId).withAlpha (1.0f), Palette::red);

    {
        const ScopedHelpLanguage language (true);
        // One tick is enough for both the warning label and the language button to follow the new
        // language.
        tick();
        EXPECT_EQ (content->warningLabel.getText(), "LIMITER CEILING NOT GUARANTEED");
        EXPECT_EQ (content->languageButton.getButtonText(), "EN");
    }
    {
        const ScopedHelpLanguage language (false);
        tick();
        EXPECT_EQ (content->warningLabel.getText(), juce::String (juce::CharPointer_UTF8 ("TECHO DEL LIMITER SIN GARANT\xc3\x8d" "A")));
        EXPECT_EQ (content->languageButton.getButtonText(), "ES");
    }
}

TEST_F (ContentTimerTest, MeterValuesAreTakenOncePerTick)
{
    set ("routing", (float) single);
    // The values are exact binary fractions, so the meter fields can be compared with EXPECT_EQ.
    processor.inputPeak[0] = 0.25f;
    processor.inputPeak[1] = 0.5f;
    processor.outputPeak[0] = 0.125f;
    processor.outputPeak[1] = 0.0625f;
    // B's reduction is set even though routing is single, to show which outputs pass it on and
    // which do not.
    processor.gainReductionA = -6.0f;
    processor.gainReductionB = -3.0f;
    processor.outputTruePeak = 0.75f;
    processor.loudnessShortTerm = -14.0f;
    tick();

    // Taken by exchange: the next interval starts from 0; loudness stays.
    for (auto* taken : { &processor.inputPeak[0], &processor.inputPeak[1], &processor.outputPeak[0], &processor.outputPeak[1],
                         &processor.gainReductionA, &processor.gainReductionB, &processor.outputTruePeak })
        EXPECT_EQ (taken->load(), 0.0f);
    EXPECT_EQ (processor.loudnessShortTerm.load(), -14.0f);

    const auto& meters = content->meters;
    // inputLevelR comes from inputPeak[1], the second channel.
    EXPECT_EQ (meters.inputLevelR, 0.5f);
    EXPECT_EQ (meters.outputLevelL, 0.125f);
    EXPECT_EQ (meters.gainReductionA, -6.0f);
    EXPECT_FALSE (meters.moduleActiveB);
    EXPECT_EQ (meters.gainReductionB, 0.0f) << "SINGLE shows no reduction for B on the meters";
    EXPECT_EQ (meters.outputTruePeakMax, 0.75f);
    EXPECT_EQ (meters.loudness[1], -14.0f);

    // The display still gets B's reduction as taken, flagged inactive.
    const auto& snapshot = content->display.snapshot;
    EXPECT_EQ (snapshot.gainReductionB, -3.0f);
    EXPECT_FALSE (snapshot.moduleActiveB);
    EXPECT_TRUE (snapshot.moduleActiveA);
    // Matches the 0.5 peak in decibels: 20 * log10(0.5) is about -6.0206.
    EXPECT_NEAR (snapshot.inputLevelDb, -6.0206f, 1.0e-3f);

    tick();
    // The exchanged peaks are now 0, which the display shows as its -100 dB floor.
    EXPECT_EQ (content->display.snapshot.inputLevelDb, -100.0f) << "nothing measured since the last take";
    EXPECT_EQ (content->display.snapshot.gainReductionB, 0.0f);

    // In series B is in the signal path, so its reduction reaches the meters again.
    set ("routing", (float) series);
    processor.gainReductionB = -3.0f;
    tick();
    EXPECT_TRUE (content->meters.moduleActiveB);
    EXPECT_EQ (content->meters.gainReductionB, -3.0f);
}

TEST_F (ContentTimerTest, SafetyLimiterActsBeyondFiveHundredthsOfADecibel)
{
    struct Case
    {
        float reduction;
        bool acting;
    };

    for (const auto& c : { Case { -0.06f, true }, Case { -0.05f, false }, Case { 0.0f, false } })
    {
        SCOPED_TRACE (c.reduction);
        // A fresh content for each case, so a clip hold from an earlier case cannot carry over.
        content = std::make_unique<TolvekContent> (processor);
        processor.safetyGainReduction = c.reduction;
        tick();

        EXPECT_EQ (content->meters.clipHold > 0, c.acting) << "the OUT TP readout turns red only while the limiter acts";
        EXPECT_EQ (content->display.snapshot.safetyGainReduction, c.reduction);
        // The safety reduction is taken by exchange as well.
        EXPECT_EQ (processor.safetyGainReduction.load(), 0.0f);
    }
}

TEST_F (ContentTimerTest, SafetyButtonTextAndColourFollowItsToggle)
{
    struct Case
    {
        float guard;
        const char* text;
        juce::Colour colour;
    };

    // A guard value above 0.5 counts as on, which is also what the display's safetyOn reports.
    for (const auto& c : { Case { 0.0f, "SAFETY OFF", Palette::red }, Case { 1.0f, "SAFETY", Palette::dim } })
    {
        set ("guard", c.guard);
        tick();
        EXPECT_EQ (content->safetyButton.getButtonText(), c.text);
        EXPECT_EQ (content->safetyButton.findColour (juce::TextButton::textColourOffId), c.colour);
        EXPECT_EQ (content->display.snapshot.safetyOn, c.guard > 0.5f);
    }
}

TEST_F (ContentTimerTest, PresetsButtonShowsThePresetNameOrInit)
{
    const ScopedPresetFolder presets (true);
    // The mark appended to the preset name on the button, built from UTF-8 bytes.
    const juce::String mark = juce::CharPointer_UTF8 ("  \xe2\x96\xbe");

    tick();
    EXPECT_EQ (content->presetsButton.getButtonText(), "Init" + mark);

    // After saving, the processor holds a preset name taken from the file name without its
    // extension, and the next tick shows it.
    ASSERT_TRUE (processor.savePreset (presets.folder.getChildFile ("Drums.tpreset")));
    tick();
    EXPECT_EQ (content->presetsButton.getButtonText(), "Drums" + mark);

    // Resetting to defaults clears the name, so the button goes back to Init.
    processor.resetToDefaults();
    tick();
    EXPECT_EQ (content->presetsButton.getButtonText(), "Init" + mark);
}

TEST_F (ContentTimerTest, CompareButtonsAndCopyTextFollowTheCurrentSlot)
{
    tick();
    EXPECT_TRUE (content->compareAButton.getToggleState());
    EXPECT_FALSE (content->compareBButton.getToggleState());
    // The copy text runs from the current slot to the other one.
    EXPECT_EQ (content->copyButton.getButtonText(), "A > B");

    processor.switchSettingsSlot (1);
    tick();
    EXPECT_FALSE (content->compareAButton.getToggleState());
    EXPECT_TRUE (content->compareBButton.getToggleState());
    EXPECT_EQ (content->copyButton.getButtonText(), "B > A");
}

TEST_F (ContentTimerTest, UndoAndRedoAreEnabledOnlyWhenThereIsSomethingToDo)
{
    tick();
    EXPECT_FALSE (content->undoButton.isEnabled());
    EXPECT_FALSE (content->redoButton.isEnabled());

    // Opens a transaction so that the parameter change becomes one undoable step.
    processor.undoManager.beginNewTransaction();
    set ("dig_th", -30.0f);
    [[maybe_unused]] const auto flushed = processor.parameters.copyState();  // records the change in the history
    tick();
    EXPECT_TRUE (content->undoButton.isEnabled());
    EXPECT_FALSE (content->redoButton.isEnabled());

    // After the undo there is nothing left to undo and one step to redo.
    processor.undoManager.undo();
    tick();
    EXPECT_FALSE (content->undoButton.isEnabled());
    EXPECT_TRUE (content->redoButton.isEnabled());
}

TEST_F (ContentTimerTest, AModeChangeMadeElsewhereRebuildsThePanelWithinOneTick)
{
    tick();
    ASSERT_EQ (content->shownMode, digital);
    // The default mode is digital, so the timing view starts outside limiter mode.
    EXPECT_FALSE (content->timingView.limiterMode);

    set ("mode", (float) limiter);
    tick();
    EXPECT_EQ (content->shownMode, limiter);
    // After the rebuild only the knobs of the current mode are visible.
    EXPECT_TRUE (knob (limiter, ModuleParameter::limLookahead).knob.isVisible());
    EXPECT_FALSE (knob (digital, ModuleParameter::digThreshold).knob.isVisible());

    const auto limiterSettings = processor.makeLimiterSettings (0);
    EXPECT_TRUE (content->timingView.limiterMode);
    // In limiter mode the timing view shows the lookahead in the attack slot and no second
    // release.
    EXPECT_EQ (content->timingView.attackMs, limiterSettings.lookaheadMs);
    EXPECT_EQ (content->timingView.releaseMs, limiterSettings.releaseMs);
    EXPECT_EQ (content->timingView.release2Ms, 0.0);

    // A new routing rebuilds too; the other module's mode does not concern the panel.
    set ("routing", (float) parallel);
    // B's mode changes too, but shownMode stays with A, the module being edited.
    set ("b_mode", (float) fet);
    tick();
    EXPECT_EQ (content->shownRouting, parallel);
    EXPECT_EQ (content->shownMode, limiter);
    // Blend is enabled in parallel routing.
    EXPECT_TRUE (content->blendSlider.isEnabled());
}

TEST_F (ContentTimerTest, ViewsFollowTheEditedModuleSettings)
{
    set ("mode", (float) digital);
    set ("dig_th", -30.0f);
    set ("dig_att", 20.0f);
    tick();

    const auto expected = processor.makeCompressorSettings (0);
    EXPECT_EQ (content->slopeView.settings.thresholdDb, expected.thresholdDb);
    EXPECT_EQ (content->slopeView.moduleIndex, 0);
    EXPECT_EQ (content->timingView.attackMs, expected.attackMs);
    EXPECT_EQ (content->timingView.releaseMs, expected.releaseMs);
    EXPECT_EQ (content->display.snapshot.settings.thresholdDb, expected.thresholdDb);

    // sendNotificationSync runs the selector's handler at once, so editedModule is already 1
    // before the tick.
    content->selectorB.setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (content->editedModule, 1);
    tick();
    EXPECT_EQ (content->slopeView.moduleIndex, 1);
    EXPECT_EQ (content->timingView.moduleIndex, 1);
    EXPECT_EQ (content->display.snapshot.editedModule, 1);
    EXPECT_EQ (content->slopeView.settings.thresholdDb, processor.makeCompressorSettings (1).thresholdDb);
}

TEST_F (ContentTimerTest, OptoDualEnablesTheSecondStageKnobsWithinOneTick)
{
    set ("mode", (float) opto);
    set ("opto_dual", 0.0f);
    tick();

    // The second-stage threshold and ratio follow opto_dual, knob and caption alike.
    for (const int index : { (int) ModuleParameter::optoThreshold2, (int) ModuleParameter::optoRatio2 })
    {
        EXPECT_FALSE (knob (opto, index).knob.isEnabled()) << index;
        EXPECT_FALSE (knob (opto, index).caption.isEnabled()) << index;
    }

    set ("opto_dual", 1.0f);
    tick();

    for (const int index : { (int) ModuleParameter::optoThreshold2, (int) ModuleParameter::optoRatio2 })
    {
        EXPECT_TRUE (knob (opto, index).knob.isEnabled()) << index;
        EXPECT_TRUE (knob (opto, index).caption.isEnabled()) << index;
    }
}

TEST_F (ContentTimerTest, VcaReleaseKnobIsDisabledWhileAutoIsOn)
{
    set ("mode", (float) vca);

    // Runs on, off, on, so the knob is checked both being enabled again and being disabled again.
    for (const float autoRelease : { 1.0f, 0.0f, 1.0f })
    {
        set ("vca_auto", autoRelease);
        tick();
        // A vca_auto value below 0.5 counts as off.
        EXPECT_EQ (knob (vca, ModuleParameter::vcaRelease).knob.isEnabled(), autoRelease < 0.5f);
        EXPECT_TRUE (knob (vca, ModuleParameter::vcaRelease).caption.isEnabled()) << "the caption stays as it is";
        EXPECT_TRUE (knob (vca, ModuleParameter::vcaAttack).knob.isEnabled());
    }
}
} // namespace
