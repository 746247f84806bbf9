#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A slider whose user-made values (drag, wheel, typing) pass through snap.
// Values set from outside (attachments, the host) are not snapped.
class SnapSlider : public juce::Slider
{
public:
    using juce::Slider::Slider;

    double snapValue (double attemptedValue, DragMode) override;

    // Empty: the slider behaves as a plain slider.
    std::function<double (double)> snap;
};
