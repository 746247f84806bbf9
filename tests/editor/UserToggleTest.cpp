// What a screen reader sees of a user toggle: the framework's button view,
// with both of its actions going through the user's click.
#include "editor/components/UserToggle.h"

#include <gtest/gtest.h>

// In both states the handler reports a button whose title is the constructor text and whose help
// is the tooltip. It is checkable, it is checked only when on, its value reads "On" or "Off", and
// it offers both press and toggle.
TEST (UserToggle, ScreenReadersSeeACheckableButtonWithItsTextHintAndState)
{
    UserToggle toggle ("FREE");
    toggle.setClickingTogglesState (true);
    toggle.setTooltip ("Free times");

    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on ? "on" : "off");
        // dontSendNotification changes the state without firing click callbacks, so only the
        // accessibility view is tested.
        toggle.setToggleState (on, juce::dontSendNotification);
        // A new handler is made for each state, so the state it reports is the one just set.
        const auto handler = toggle.createAccessibilityHandler();

        EXPECT_EQ (handler->getRole(), juce::AccessibilityRole::button);
        EXPECT_EQ (handler->getTitle(), "FREE");
        EXPECT_EQ (handler->getHelp(), "Free times");
        EXPECT_TRUE (handler->getCurrentState().isCheckable());
        EXPECT_EQ (handler->getCurrentState().isChecked(), on);
        ASSERT_NE (handler->getValueInterface(), nullptr);
        EXPECT_EQ (handler->getValueInterface()->getCurrentValueAsString(), on ? "On" : "Off");
        EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press));
        EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::toggle));
    }
}

// Without setClickingTogglesState, the handler is not checkable, has no value interface, and
// offers press but not toggle.
TEST (UserToggle, AButtonThatDoesNotToggleOffersOnlyPress)
{
    UserToggle button ("RESET");
    const auto handler = button.createAccessibilityHandler();

    EXPECT_FALSE (handler->getCurrentState().isCheckable());
    EXPECT_EQ (handler->getValueInterface(), nullptr);
    EXPECT_TRUE (handler->getActions().contains (juce::AccessibilityActionType::press));
    EXPECT_FALSE (handler->getActions().contains (juce::AccessibilityActionType::toggle));
}
