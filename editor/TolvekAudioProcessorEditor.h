#pragma once

#include "TolvekContent.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The plug-in window. It keeps the 900:640 aspect ratio and scales its one
// child, the content, with a transform, so the content always lays out in
// its design size. The scale is stored in the state tree as "uiScale".
class TolvekAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    explicit TolvekAudioProcessorEditor (TolvekAudioProcessor& processorToEdit);
    ~TolvekAudioProcessorEditor() override;

    void resized() override;

    TolvekAudioProcessor& audioProcessor;
    TolvekContent content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TolvekAudioProcessorEditor)
};
