/*
 * Small helpers for module knob rows: lookup by parameter index, snapping VCA time knobs, and
 * choice column width.
 */
#include "ModuleKnob.h"

#include "components/TimeSteps.h"

ModuleKnob& findKnob (const ModuleKnobRow& row, int parameterIndex)
{
    jassert (! row.empty());

    for (const auto& entry : row)
        if (entry->parameterIndex == parameterIndex)
            return *entry;

    // The fallback returns the first entry instead of failing; jassert checks emptiness only in
    // debug builds.
    return *row.front();
}

void snapTimeKnobs (juce::Slider& attackKnob, juce::Slider& releaseKnob)
{
    attackKnob.setValue (snapAttackTime (attackKnob.getValue()), juce::sendNotificationAsync);
    releaseKnob.setValue (snapReleaseTime (releaseKnob.getValue()), juce::sendNotificationAsync);
}

int getChoiceColumnWidth (const SegmentedChoice& choice)
{
    return choice.getIdealWidth() + 12;
}
