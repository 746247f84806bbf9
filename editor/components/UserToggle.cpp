/*
 * Gives UserToggle a callback that runs after each click it handles, and builds its accessibility
 * handler. The handler reports a button role and adds checkable and checked state for toggleable
 * buttons. For those buttons it also exposes a read-only On/Off value. The press action and, when
 * toggleable, the toggle action both call triggerClick.
 */
#include "UserToggle.h"

namespace
{
// What the framework's button handler exposes (role, checked state, title,
// help and an "On"/"Off" value), with both actions going through a click.
class UserToggleAccessibilityHandler final : public juce::AccessibilityHandler
{
public:
    explicit UserToggleAccessibilityHandler (juce::Button& buttonToWrap)
        : juce::AccessibilityHandler (buttonToWrap,
                                      juce::AccessibilityRole::button,
                                      actionsFor (buttonToWrap),
                                      interfacesFor (buttonToWrap)),
          button (buttonToWrap)
    {
    }

    juce::AccessibleState getCurrentState() const override
    {
        auto state = juce::AccessibilityHandler::getCurrentState();

        if (button.isToggleable())
        {
            state = state.withCheckable();

            if (button.getToggleState())
                state = state.withChecked();
        }

        return state;
    }

    juce::String getTitle() const override
    {
        const auto title = juce::AccessibilityHandler::getTitle();
        // Falls back to the button text when no title is set.
        return title.isEmpty() ? button.getButtonText() : title;
    }

    juce::String getHelp() const override
    {
        return button.getTooltip();
    }

private:
    class StateText final : public juce::AccessibilityTextValueInterface
    {
    public:
        explicit StateText (juce::Button& b) : button (b) {}

        // Read-only, so setValueAsString ignores what it is given.
        bool isReadOnly() const override { return true; }
        juce::String getCurrentValueAsString() const override { return button.getToggleState() ? "On" : "Off"; }
        void setValueAsString (const juce::String&) override {}

    private:
        juce::Button& button;
    };

    static juce::AccessibilityActions actionsFor (juce::Button& b)
    {
        const auto click = [&b] { b.triggerClick(); };
        auto actions = juce::AccessibilityActions().addAction (juce::AccessibilityActionType::press, click);

        // Toggleability is read once, when the handler is built; only then is a toggle action
        // added.
        if (b.isToggleable())
            actions = actions.addAction (juce::AccessibilityActionType::toggle, click);

        return actions;
    }

    static Interfaces interfacesFor (juce::Button& b)
    {
        // The On/Off value interface is likewise added only for a button toggleable at that point.
        if (b.isToggleable())
            return { std::make_unique<StateText> (b) };

        return {};
    }

    juce::Button& button;
};
} // namespace

void UserToggle::internalClickCallback (const juce::ModifierKeys& modifiers)
{
    // The base click can run callbacks that delete this button. The safe pointer is then null and
    // onUserClick is skipped.
    const juce::Component::SafePointer<UserToggle> alive (this);
    juce::TextButton::internalClickCallback (modifiers);

    // Runs after the base handling, so a toggling click has already changed the toggle state.
    if (alive != nullptr && onUserClick != nullptr)
        onUserClick();
}

std::unique_ptr<juce::AccessibilityHandler> UserToggle::createAccessibilityHandler()
{
    return std::make_unique<UserToggleAccessibilityHandler> (*this);
}
