#include "UserToggle.h"

void UserToggle::internalClickCallback (const juce::ModifierKeys& modifiers)
{
    const juce::Component::SafePointer<UserToggle> alive (this);
    juce::TextButton::internalClickCallback (modifiers);

    if (alive != nullptr && onUserClick != nullptr)
        onUserClick();
}
