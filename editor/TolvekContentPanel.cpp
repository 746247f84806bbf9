// The module knob panel: every control of both modules is built once; an
// update only shows, places, enables and rebinds.

#include "TolvekContent.h"

#include "Bilingual.h"
#include "ParameterReaders.h"
#include "components/TimeSteps.h"
#include "look/Palette.h"
#include "look/UiFont.h"
#include "processor/ParameterLayout.h"
#include "resources/HelpTexts.h"

#include <algorithm>

namespace
{
// Height of the caption strip at the top of each column; a 100-pixel row area leaves 86 for the
// control.
constexpr int captionHeight = 14;
constexpr int stackOffset = 15;  // a pair's controls sit this far above and below the centre

// Module B's parameter ids carry a b_ prefix, module A's none.
juce::String modulePrefix (int module)
{
    return module == 1 ? "b_" : "";
}

// The index is not range-checked here; getModuleParameter checks it before calling.
juce::String moduleParameterId (int module, int parameterIndex)
{
    return modulePrefix (module) + moduleParameterIds[static_cast<size_t> (parameterIndex)];
}

// Slots 2 and above reuse the column opened by the entry before them instead of opening their own.
bool isStacked (const ModuleKnob& entry)
{
    return entry.slot >= 2;
}
} // namespace

// Builds the seven mode rows of one module, in ModuleMode order, and its common row, then wires
// the VCA switches to the time knobs. Each call appends entries, so it is run once per module;
// updateModulePanel does nothing until both common rows exist.
void TolvekContent::buildModulePanel (int module)
{
    using namespace ModuleParameter;

    // These match the kind values makeKnobRow tests; any other kind becomes a rotary knob.
    constexpr int choice = 1;
    constexpr int toggle = 2;

    auto& rows = knobRows[static_cast<size_t> (module)];

    makeKnobRow (rows[0], module, { { digThreshold, "THRESHOLD" },
                                    { digRatio, "RATIO" },
                                    { digAttack, "ATTACK" },
                                    { digRelease, "RELEASE" },
                                    { digKnee, "KNEE" },
                                    { digMakeup, "MAKEUP" } });

    // MODE opens a 120-pixel column at slot 1 and the DUAL toggle stacks below it at slot 2, so
    // the pair costs one column.
    makeKnobRow (rows[1], module, { { optoPeakReduction, "REDUCTION" },
                                    { optoGain, "GAIN" },
                                    { optoLimit, "MODE", choice, 1, 120 },
                                    { optoDual, "DUAL", toggle, 2 },
                                    { optoThreshold2, "2ND THRESH" },
                                    { optoRatio2, "2ND RATIO" } });

    makeKnobRow (rows[2], module, { { muInput, "INPUT" },
                                    { muThreshold, "THRESHOLD" },
                                    { muTimeConstant, "TIME CONST" },
                                    { muOutput, "OUTPUT" } });

    makeKnobRow (rows[3], module, { { fetInput, "INPUT" },
                                    { fetOutput, "OUTPUT" },
                                    { fetAttack, "ATTACK" },
                                    { fetRelease, "RELEASE" },
                                    { fetRatio, "RATIO", choice } });

    // FREE opens a narrow 64-pixel column and AUTO stacks under it.
    makeKnobRow (rows[4], module, { { vcaThreshold, "THRESHOLD" },
                                    { vcaRatio, "RATIO", choice },
                                    { vcaAttack, "ATTACK" },
                                    { vcaRelease, "RELEASE" },
                                    { vcaFreeTimes, "FREE", toggle, 1, 64 },
                                    { vcaAutoRelease, "AUTO", toggle, 2 },
                                    { vcaMakeup, "MAKEUP" } });

    makeKnobRow (rows[5], module, { { pwmThreshold, "THRESHOLD" },
                                    { pwmRatio, "RATIO" },
                                    { pwmAttack, "ATTACK" },
                                    { pwmRelease, "RELEASE" },
                                    { pwmMakeup, "MAKEUP" } });

    makeKnobRow (rows[6], module, { { limGain, "GAIN" },
                                    { limCeiling, "CEILING" },
                                    { limRelease, "RELEASE" },
                                    { limLookahead, "LOOKAHEAD" },
                                    { limLink, "LINK" } });

    // CHANNELS opens a 170-pixel column; EXT SC and AUTO MAKEUP share the space below it side by
    // side as slots 3 and 4.
    makeKnobRow (commonRows[static_cast<size_t> (module)], module, { { scHighPass, "SC HP" },
                                                                     { stereoLink, "LINK" },
                                                                     { color, "COLOR" },
                                                                     { mix, "MIX" },
                                                                     { channels, "CHANNELS", choice, 1, 170 },
                                                                     { externalSidechain, "EXT SC", toggle, 3 },
                                                                     { autoMakeup, "AUTO MAKEUP", toggle, 4 } });

    // The VCA rules tie the FREE and AUTO switches to the time knobs.
    const auto& vcaRow = rows[static_cast<size_t> (ModuleMode::Vca)];
    auto* attackKnob = &findKnob (vcaRow, vcaAttack).knob;
    auto* releaseKnob = &findKnob (vcaRow, vcaRelease).knob;
    // The toggle pointers are null unless the spec made those entries toggles, hence the checks
    // below.
    auto* freeToggle = findKnob (vcaRow, vcaFreeTimes).toggle.get();
    auto* autoToggle = findKnob (vcaRow, vcaAutoRelease).toggle.get();

    // The snaps read FREE each time they run, so switching FREE changes them without rebinding.
    attackKnob->snap = [this, module] (double ms) { return snapVcaAttack (module, ms); };
    releaseKnob->snap = [this, module] (double ms) { return snapVcaRelease (module, ms); };

    // Only the user's own clicks: a change from the host, undo, a preset or a
    // settings slot reaches the toggles too, and must change nothing else.
    if (freeToggle != nullptr)
        freeToggle->onUserClick = [this, module, freeToggle, attackKnob, releaseKnob]
        { onVcaFreeClicked (module, *freeToggle, *attackKnob, *releaseKnob); };

    if (autoToggle != nullptr)
        autoToggle->onUserClick = [this, module, autoToggle, attackKnob, releaseKnob]
        { onVcaAutoClicked (module, *autoToggle, *attackKnob, *releaseKnob); };
}

// Appends one entry per spec to row, each hidden until layoutKnobRow shows it, bound to the
// module's parameter by id, coloured for the module and given a two-language tooltip from the pair
// of help texts at the parameter's index.
void TolvekContent::makeKnobRow (ModuleKnobRow& row, int module, std::initializer_list<ModuleKnobSpec> specs)
{
    const auto colour = Palette::moduleColour (module);

    for (const auto& spec : specs)
    {
        const auto id = moduleParameterId (module, spec.parameterIndex);
        const auto hint = helpTextIndexOfParameter (spec.parameterIndex);
        const auto tooltip = bilingual (helpTexts[hint], helpTexts[hint + 1]);

        auto entry = std::make_unique<ModuleKnob>();
        entry->parameterIndex = spec.parameterIndex;
        entry->slot = spec.slot;
        // Default column width, replaced below by the choice's own width or the spec's width.
        entry->width = 84;

        entry->caption.setText (spec.caption, juce::dontSendNotification);
        entry->caption.setJustificationType (juce::Justification::centred);
        entry->caption.setFont (uiFont (11.0f));
        entry->caption.setColour (juce::Label::textColourId, Palette::dim);
        addChildComponent (entry->caption);

        // A toggle's caption label is hidden by layoutKnobRow; the toggle shows its own text
        // instead.
        if (spec.kind == 2)
        {
            entry->toggle = std::make_unique<UserToggle> (spec.caption);
            entry->toggle->setClickingTogglesState (true);
            entry->toggle->setColour (juce::TextButton::buttonOnColourId, colour);
            entry->toggle->setColour (juce::TextButton::textColourOnId, colour);
            entry->toggle->setTooltip (tooltip);
            addChildComponent (*entry->toggle);
            entry->buttonAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
                processor.parameters, id, *entry->toggle);
        }
        else if (spec.kind == 1)
        {
            // The choice writes its parameter itself: no attachment.
            entry->choice = std::make_unique<SegmentedChoice> (processor.parameters, id, colour);
            entry->choice->setTooltip (tooltip);
            // A choice sizes its column to fit its segments unless the spec gives a width.
            entry->width = getChoiceColumnWidth (*entry->choice);
            addChildComponent (*entry->choice);
        }
        else
        {
            auto& knob = entry->knob;
            // Added first: setTextBoxStyle builds the value box with the look
            // and feel the knob has then, which is the content's only once the
            // knob is its child.
            addChildComponent (knob);
            knob.setRepaintsOnMouseActivity (true);  // the rotary drawing has a hover colour
            knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 76, 16);
            knob.setColour (juce::Slider::rotarySliderFillColourId, colour);
            knob.setTooltip (tooltip);
            entry->sliderAttachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (
                processor.parameters, id, knob);
        }

        if (spec.width > 0)
            entry->width = spec.width;

        // Stacked entries add nothing to getRowWidth, since they sit inside the column before
        // them.
        if (isStacked (*entry))
            entry->width = 0;

        row.push_back (std::move (entry));
    }
}

// Places each entry from the left of area, consuming area as columns open; visible shows or hides
// every control and caption together, so a hidden row is still laid out.
void TolvekContent::layoutKnobRow (const ModuleKnobRow& row, juce::Rectangle<int>& area, bool visible)
{
    // The column of the last entry that opened one, below its caption strip.
    juce::Rectangle<int> column;

    for (const auto& entry : row)
    {
        const bool stacked = isStacked (*entry);

        if (! stacked)
        {
            // A column never exceeds what is left, so a too-narrow area squeezes the last columns
            // down to zero.
            const int w = std::min (area.getWidth(), entry->width);
            column = area.removeFromLeft (w);
            const int strip = std::min (column.getHeight(), captionHeight);
            entry->caption.setBounds (column.removeFromTop (strip));
        }

        entry->caption.setVisible (visible && ! stacked && entry->toggle == nullptr);

        const int x = column.getX();
        const int y = column.getY();
        const int w = column.getWidth();
        const int h = column.getHeight();

        const int ch = entry->choice != nullptr ? 24 : 22;
        // The control is centred in the column below the caption, and a pair splits 15 pixels
        // above and below. In an 86-pixel column a slot-1 choice, 24 high, sits at 16 and a
        // stacked toggle, 22 high, at 47.
        int cy = y + (h - ch) / 2;

        if (entry->slot == 1)
            cy -= stackOffset;
        else if (stacked)
            cy += stackOffset;

        int cx = x + 6;
        int cw = w - 12;
        // g splits the column for slots 3 and 4: in a 170-pixel column g is 63, so slot 3 spans
        // x+6 to x+67 and slot 4 spans x+71 to x+164, ending 6 pixels from the edge like a
        // full-width control.
        const int g = (2 * w - 24) / 5;

        if (entry->slot == 3)
        {
            cw = std::max (0, g - 2);
        }
        else if (entry->slot == 4)
        {
            cx = x + g + 8;
            cw = std::max (0, w - g - 14);
        }

        if (entry->toggle != nullptr)
        {
            entry->toggle->setBounds (cx, cy, cw, ch);
            entry->toggle->setVisible (visible);
        }
        else if (entry->choice != nullptr)
        {
            entry->choice->setBounds (cx, cy, cw, ch);
            entry->choice->setVisible (visible);
        }
        else
        {
            // A knob fills its whole column, value box included.
            entry->knob.setBounds (column);
            entry->knob.setVisible (visible);
        }
    }
}

// Sums column widths with stacked entries counting 0, giving the horizontal space the row takes;
// six plain knobs give 504.
int TolvekContent::getRowWidth (const ModuleKnobRow& row) const
{
    int total = 0;

    for (const auto& entry : row)
        total += entry->width;

    return total;
}

// Brings the panel in line with the edited module and its current mode: it lays out every row of
// both modules but shows only the edited module's current mode row and common row, enables the
// common controls, sizes the headings and side views, and rebinds the view handles.
void TolvekContent::updateModulePanel()
{
    using namespace ModuleParameter;

    const int m = editedModule;
    const auto mu = static_cast<size_t> (m);

    // Before buildModulePanel there is nothing to lay out.
    if (commonRows[0].empty() || commonRows[1].empty())
        return;

    // Recorded as the state the panel was built for; paint uses shownMode for the mode heading.
    const auto shown = readModuleMode (processor, m);
    shownMode = static_cast<int> (shown);
    shownRouting = static_cast<int> (readRouting (processor));

    for (int i = 0; i < 2; ++i)
    {
        const auto iu = static_cast<size_t> (i);

        if (modeChoices[iu] != nullptr)
            modeChoices[iu]->setVisible (i == m);

        for (int rowMode = 0; rowMode <= static_cast<int> (ModuleMode::Limiter); ++rowMode)
        {
            auto area = modeRowArea;
            // Each row gets a fresh copy of the area, so all rows start at its left edge and
            // overlap; only the visible one is seen.
            layoutKnobRow (knobRows[iu][static_cast<size_t> (rowMode)], area, i == m && rowMode == shownMode);
        }

        auto area = commonRowArea;
        layoutKnobRow (commonRows[iu], area, i == m);
    }

    const auto& commonRow = commonRows[mu];
    // COLOR's caption names the current mode, taken from the first seven help texts.
    findKnob (commonRow, color).caption.setText (helpTexts[shownMode], juce::dontSendNotification);

    for (const auto& entry : commonRow)
    {
        // Every common control is greyed out in LIMITER mode, and COLOR also in DIGITAL.
        const bool enabled = shown != ModuleMode::Limiter && ! (entry->parameterIndex == color && shown == ModuleMode::Digital);

        entry->knob.setEnabled (enabled);
        entry->caption.setEnabled (enabled);

        if (entry->toggle != nullptr)
            entry->toggle->setEnabled (enabled);

        if (entry->choice != nullptr)
            entry->choice->setEnabled (enabled);
    }

    // The routing and, below, the mode are read again, as the live values.
    blendSlider.setEnabled (readRouting (processor) == Routing::Parallel);

    // Example at design size: a six-knob DIGITAL row is 504 wide, leaving 656 - 504 - 12 = 140 for
    // the slope view, enough for its 120 minimum.
    const int wMode = getRowWidth (knobRows[mu][static_cast<size_t> (shownMode)]);
    const int wCommon = getRowWidth (commonRow);

    // Headings sit 18 pixels above their rows, 14 high, as wide as the columns actually used.
    modeHeadingArea = { modeRowArea.getX(), modeRowArea.getY() - 18, std::max (0, wMode), 14 };
    commonHeadingArea = { commonRowArea.getX(), commonRowArea.getY() - 18, std::max (0, wCommon), 14 };

    const int free = std::max (0, modeRowArea.getWidth() - wMode - 12);
    slopeView.setBounds (modeRowArea.getX() + wMode + 12, modeRowArea.getY() + 2, free,
                         std::max (0, modeRowArea.getHeight() - 4));
    slopeView.setVisible (shown != ModuleMode::Limiter && free >= 120);

    timingView.setBounds (commonRowArea.getX() + wCommon + 12, commonRowArea.getY() + 2,
                          std::max (0, commonRowArea.getWidth() - wCommon - 12),
                          std::max (0, commonRowArea.getHeight() - 4));

    // Every handle is cleared first, so a handle the new mode does not bind keeps nothing from the
    // previous mode.
    for (auto& handle : slopeView.thresholdHandles)
        handle = ParameterHandle {};

    for (auto& handle : slopeView.ratioHandles)
        handle = ParameterHandle {};

    timingView.attackHandle = ParameterHandle {};
    timingView.releaseHandle = ParameterHandle {};

    // A handle whose parameter does not exist stays cleared.
    const auto bind = [this] (ParameterHandle& handle, int parameterIndex,
                              std::function<float (double)> toParam = {}, std::function<bool()> isEnabled = {})
    {
        // getModuleParameter reads editedModule, so the handles target the module on screen.
        ParameterHandle bound;
        bound.parameter = getModuleParameter (parameterIndex);

        if (bound.parameter == nullptr)
            return;

        bound.toParam = std::move (toParam);
        bound.isEnabled = std::move (isEnabled);
        handle = std::move (bound);
    };

    auto& threshold1 = slopeView.thresholdHandles[0];
    auto& threshold2 = slopeView.thresholdHandles[1];
    auto& ratio1 = slopeView.ratioHandles[0];
    auto& ratio2 = slopeView.ratioHandles[1];
    auto& attack = timingView.attackHandle;
    auto& release = timingView.releaseHandle;

    switch (readModuleMode (processor, m))
    {
        case ModuleMode::Digital:
            bind (threshold1, digThreshold);
            bind (ratio1, digRatio);
            bind (attack, digAttack);
            bind (release, digRelease);
            break;

        case ModuleMode::Opto:
            // OPTO's first threshold drives the reduction amount: dragging it to -6 dB writes 12;
            // with that reduction, dragging the second threshold to -3 dB writes 3, its height
            // above the first.
            bind (threshold1, optoPeakReduction, [this, m] (double db) { return optoThresholdToParam (m, db); });
            bind (threshold2, optoThreshold2, [this, m] (double db) { return optoSecondThresholdToParam (m, db); });
            bind (ratio2, optoRatio2);
            break;

        case ModuleMode::VariMu:
            bind (threshold1, muThreshold);
            break;

        case ModuleMode::Fet:
            bind (attack, fetAttack);
            bind (release, fetRelease);
            break;

        case ModuleMode::Vca:
            bind (threshold1, vcaThreshold);
            bind (attack, vcaAttack, [this, m] (double ms) { return vcaAttackToParam (m, ms); });
            // The release handle is draggable only while AUTO is off.
            bind (release, vcaRelease, [this, m] (double ms) { return vcaReleaseToParam (m, ms); },
                  [this, m] { return isVcaReleaseDraggable (m); });
            break;

        case ModuleMode::Pwm:
            bind (threshold1, pwmThreshold);
            bind (ratio1, pwmRatio);
            bind (attack, pwmAttack);
            bind (release, pwmRelease);
            break;

        // LIMITER shows lookahead on the attack handle and binds no threshold or ratio.
        case ModuleMode::Limiter:
            bind (attack, limLookahead);
            bind (release, limRelease);
            break;
    }

    slopeView.repaint();
    timingView.repaint();
    repaint();
}

void TolvekContent::setEditedModule (int module)
{
    editedModule = module;
    updateModulePanel();
}

// Null for an index outside the module parameter table or an id the state does not hold.
juce::RangedAudioParameter* TolvekContent::getModuleParameter (int parameterIndex) const
{
    if (parameterIndex < 0 || parameterIndex >= numModuleParameters)
        return nullptr;

    return processor.parameters.getParameter (moduleParameterId (editedModule, parameterIndex));
}

// Sets a parameter to its legal value nearest 0, telling the host; an unknown id does nothing.
void TolvekContent::switchParameterOff (const juce::String& id)
{
    auto* parameter = processor.parameters.getParameter (id);

    if (parameter == nullptr)
        return;

    // A whole gesture, also when already off, so the host records the click.
    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (0.0f)));
    parameter->endChangeGesture();
}

bool TolvekContent::isVcaFree (int module) const
{
    return isModuleSwitchOn (processor, module, ModuleParameter::vcaFreeTimes);
}

// With FREE off the time goes through snapAttackTime; with FREE on any value passes unchanged.
double TolvekContent::snapVcaAttack (int module, double ms) const
{
    return isVcaFree (module) ? ms : snapAttackTime (ms);
}

double TolvekContent::snapVcaRelease (int module, double ms) const
{
    return isVcaFree (module) ? ms : snapReleaseTime (ms);
}

// A click's own notifications have already written the toggle's new state
// through its attachment, so the snapping sees the new FREE state.
void TolvekContent::onVcaFreeClicked (int module, juce::Button& freeToggle, SnapSlider& attackKnob,
                                      SnapSlider& releaseKnob)
{
    // FREE on forces AUTO off; FREE off re-snaps both time knobs.
    if (freeToggle.getToggleState())
        switchParameterOff (modulePrefix (module) + "vca_auto");
    else
        snapTimeKnobs (attackKnob, releaseKnob);
}

void TolvekContent::onVcaAutoClicked (int module, juce::Button& autoToggle, SnapSlider& attackKnob,
                                      SnapSlider& releaseKnob)
{
    // Turning AUTO off changes nothing; turning it on forces FREE off and re-snaps the time knobs,
    // so clicks on these toggles never leave FREE and AUTO on together.
    if (! autoToggle.getToggleState())
        return;

    switchParameterOff (modulePrefix (module) + "vca_free");
    snapTimeKnobs (attackKnob, releaseKnob);
}

float TolvekContent::optoThresholdToParam (int, double thresholdDb) const
{
    // The OPTO reduction amount r puts the first threshold at -r / 2 dB.
    return static_cast<float> (-2.0 * thresholdDb);
}

float TolvekContent::optoSecondThresholdToParam (int module, double thresholdDb) const
{
    // The second threshold is stored in dB above the first one (-r / 2).
    const float reduction = readModuleValue (processor, module, ModuleParameter::optoPeakReduction);
    const float half = 0.5f * reduction;
    return static_cast<float> (thresholdDb + static_cast<double> (half));
}

float TolvekContent::vcaAttackToParam (int module, double ms) const
{
    return static_cast<float> (snapVcaAttack (module, ms));
}

// The same snap as the release knob's, so a drag on the timing view lands where a knob drag would.
float TolvekContent::vcaReleaseToParam (int module, double ms) const
{
    return static_cast<float> (snapVcaRelease (module, ms));
}

bool TolvekContent::isVcaReleaseDraggable (int module) const
{
    return ! isModuleSwitchOn (processor, module, ModuleParameter::vcaAutoRelease);
}
