#include "TolvekAudioProcessorEditor.h"

#include <cmath>

namespace
{
constexpr double minimumScale = 0.75;
constexpr double maximumScale = 2.0;
} // namespace

TolvekAudioProcessorEditor::TolvekAudioProcessorEditor (TolvekAudioProcessor& processorToEdit)
    : juce::AudioProcessorEditor (processorToEdit),
      audioProcessor (processorToEdit),
      content (processorToEdit)
{
    // Read once: every resize below writes it back. A restored chunk may
    // hold any text here; what is not a finite number opens at 1.
    const auto stored = static_cast<double> (audioProcessor.parameters.state.getProperty ("uiScale", 1.0));
    const auto scale = juce::jlimit (minimumScale, maximumScale, std::isfinite (stored) ? stored : 1.0);

    addAndMakeVisible (content);

    setResizable (true, true);
    getConstrainer()->setFixedAspectRatio (static_cast<double> (TolvekContent::designWidth) / TolvekContent::designHeight);
    setResizeLimits (juce::roundToInt (TolvekContent::designWidth * minimumScale),
                     juce::roundToInt (TolvekContent::designHeight * minimumScale),
                     juce::roundToInt (TolvekContent::designWidth * maximumScale),
                     juce::roundToInt (TolvekContent::designHeight * maximumScale));
    setSize (juce::roundToInt (TolvekContent::designWidth * scale),
             juce::roundToInt (TolvekContent::designHeight * scale));
}

TolvekAudioProcessorEditor::~TolvekAudioProcessorEditor() = default;

void TolvekAudioProcessorEditor::resized()
{
    // Only the width decides: the constrainer keeps the aspect ratio.
    const auto s = static_cast<float> (getWidth()) * (1.0f / static_cast<float> (TolvekContent::designWidth));

    content.setTransform (juce::AffineTransform::scale (s));
    content.setBounds (0, 0, TolvekContent::designWidth, TolvekContent::designHeight);

    // Not through the undo manager: resizing is no edit.
    audioProcessor.setStateProperty ("uiScale", static_cast<double> (s));
}
