#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The transparent button over the header's logo and title: it draws only a
// hover or press highlight, the content paints what lies beneath.
class TitleButton : public juce::Button
{
public:
    explicit TitleButton (const juce::String& name = {});

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
};
