#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A text button whose onUserClick runs only when the user clicks it (mouse,
// Return key, shortcut, a triggerClick, or a screen reader's "press" or
// "toggle"). onClick also runs when code sets the toggle state with a
// notification, as a parameter attachment does for every change from the
// host, undo, presets or state restore.
class UserToggle : public juce::TextButton
{
public:
    using juce::TextButton::TextButton;

    // Runs after the click's own notifications (listeners, then onClick), so
    // an attachment has already written the new state to its parameter.
    std::function<void()> onUserClick;

    // The framework's "toggle" action sets the toggle state as code does; a
    // screen reader's toggle is the user's click, so both actions click.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

protected:
    void internalClickCallback (const juce::ModifierKeys& modifiers) override;
};
