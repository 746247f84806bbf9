#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A text button whose onUserClick runs only when the user clicks it (mouse,
// Return key, shortcut or a triggerClick). onClick also runs when code sets
// the toggle state with a notification, as a parameter attachment does for
// every change from the host, undo, presets or state restore.
class UserToggle : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    // Runs after the click's own notifications (listeners, then onClick), so
    // an attachment has already written the new state to its parameter.
    std::function<void()> onUserClick;

protected:
    void internalClickCallback (const juce::ModifierKeys& modifiers) override;
};
