#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A left-button event on `component` at `position`, as the main mouse source
// would deliver it, the button having gone down at `downAt`. Tests call a
// component's mouse handlers with it directly, without any window.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position, juce::Point<float> downAt)
{
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY, &component, &component, now, downAt, now, 1, false };
}

// The same with the button gone down where the event is.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position)
{
    return mouseEventAt (component, position, position);
}
