#pragma once

#include "components/SegmentedChoice.h"
#include "components/SnapSlider.h"
#include "components/UserToggle.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

// One entry of a knob row's description.
struct ModuleKnobSpec
{
    int parameterIndex = 0;       // per-module parameter index, moduleParameterIds order
    const char* caption = "";     // ASCII, upper case
    int kind = 0;                 // 0 rotary knob, 1 segmented choice, 2 toggle; anything else is a knob
    int slot = 0;                 // 0 own column; 1 own column, raised; 2 under the previous one;
                                  // 3 / 4 left / right half of a split line under the previous one
    int width = 0;                // column width in design pixels; 0 = automatic
};

// One control of a module knob row with its caption and its attachment.
// Declaration order matters: attachments are destroyed before the controls
// they are attached to.
struct ModuleKnob
{
    ModuleKnob() = default;

    int parameterIndex = 0;
    juce::Label caption;
    SnapSlider knob;  // always present; shown only for a knob entry
    std::unique_ptr<SegmentedChoice> choice;
    std::unique_ptr<UserToggle> toggle;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> sliderAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> buttonAttachment;
    int width = 84;   // 0 for stacked entries, which add no column
    int slot = 0;

    JUCE_DECLARE_NON_COPYABLE (ModuleKnob)
};

using ModuleKnobRow = std::vector<std::unique_ptr<ModuleKnob>>;

// The first control of the row with that parameter index, else the row's
// first control (rows are never empty).
[[nodiscard]] ModuleKnob& findKnob (const ModuleKnobRow& row, int parameterIndex);

// Re-snaps a VCA row's ATTACK and RELEASE knobs to their fixed steps; the
// knobs' attachments then write the snapped times (asynchronously).
void snapTimeKnobs (juce::Slider& attackKnob, juce::Slider& releaseKnob);

// Segmented-choice column width: the choice's ideal width plus a 6 px margin
// on each side.
[[nodiscard]] int getChoiceColumnWidth (const SegmentedChoice& choice);
