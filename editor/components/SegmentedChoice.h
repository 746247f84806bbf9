#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A row of equal segments bound to a choice parameter; a press selects the
// segment under it. It keeps no listener: it shows the parameter's value
// whenever it is painted, so its owner repaints it on a timer.
class SegmentedChoice : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    // parameterId must name a choice parameter of state.
    SegmentedChoice (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, juce::Colour accent);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // Wide enough for the longest label in every segment, at least 108 px.
    [[nodiscard]] int getIdealWidth() const;

private:
    juce::RangedAudioParameter* parameter;
    juce::StringArray labels;
    juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentedChoice)
};
