/*
 * Tests the about panel that the editor content opens from its title button: its text in each help
 * language, its single button, its modality, the ways to close it and when it is deleted. Each
 * test builds a processor and a TolvekContent in the fixture, opens the panel by calling
 * titleButton.onClick, and reads it back through content->aboutPanel. The helpers read the message
 * from the panel's accessible description, collect its TextButton children, and record how many
 * editors the processor counts as open at the moment a component is deleted. TearDown deletes the
 * content before pumping the message loop, so any pending messages run with the editor already
 * gone.
 */
#include "editor/TolvekContent.h"
#include "PresetsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace
{
// The message as the panel holds it: its accessible description is the
// window title, ". " and the message.
juce::StringArray messageLines (juce::AlertWindow& panel)
{
    const auto description = panel.getDescription();
    const juce::String prefix = "Tolvek. ";
    // An EXPECT rather than an ASSERT, because gtest's ASSERT macros cannot be used in a function
    // that returns a value; the comparison in the calling test fails as well on a mismatch.
    EXPECT_TRUE (description.startsWith (prefix)) << description;
    // fromLines splits at the line breaks, so the blank lines of the message become empty entries
    // that the tests compare one by one.
    return juce::StringArray::fromLines (description.substring (prefix.length()));
}

// Through Component, where keyPressed is public; the panel's override runs.
void pressEscape (juce::Component& panel)
{
    panel.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
}

// Only direct children that are TextButtons are collected, so a panel with one button yields a
// vector of size one.
std::vector<juce::TextButton*> buttonsOf (juce::AlertWindow& panel)
{
    std::vector<juce::TextButton*> buttons;

    for (auto* child : panel.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.push_back (button);

    return buttons;
}

// Records the open-editor count at the moment a component is deleted.
class DeletionWatcher : public juce::ComponentListener
{
public:
    // The listener is removed only in componentBeingDeleted, so the watched component has to be
    // deleted while the watcher is still in scope, as the last test does.
    DeletionWatcher (juce::Component& c, const TolvekAudioProcessor& p) : processor (p) { c.addComponentListener (this); }

    void componentBeingDeleted (juce::Component& c) override
    {
        // The count is read during the deletion itself, which shows whether the panel went before
        // or after the editor's count dropped.
        countAtDeletion = processor.openEditorCount.load();
        c.removeComponentListener (this);
    }

    const TolvekAudioProcessor& processor;
    // Stays empty until the watched component is deleted, so has_value tells the test that the
    // deletion happened at all.
    std::optional<int> countAtDeletion;
};

class AboutPanelTest : public testing::Test
{
protected:
    // A folder that does not exist yet: the panel must name it all the same.
    ScopedPresetFolder presets { false };
    TolvekAudioProcessor processor;
    std::unique_ptr<TolvekContent> content = std::make_unique<TolvekContent> (processor);

    // Opens the panel as a click would; the returned reference is valid only until the panel is
    // closed or replaced by a later opening.
    juce::AlertWindow& open()
    {
        content->titleButton.onClick();
        EXPECT_NE (content->aboutPanel, nullptr);
        return *content->aboutPanel;
    }

    void TearDown() override
    {
        // The content goes first, so the panel and the editor are deleted before the pending
        // messages are pumped.
        content.reset();
        pumpMessageLoop();
    }
};

TEST_F (AboutPanelTest, TitleButtonOpensAModalPanelInTheHelpLanguage)
{
    struct Case
    {
        bool english;
        const char* description;
        const char* presetsLabel;
        const char* button;
    };

    // Each case pairs a help language with the panel's expected description, presets label and
    // button text; the non-ASCII text is written as UTF-8 bytes.
    const Case cases[] = {
        { true, "Two-module compressor with seven characters and a true peak limiter.", "User presets in:", "Close" },
        { false, "Compresor de dos m\xc3\xb3" "dulos con siete caracteres y limitador true peak.", "Presets de usuario en:", "Cerrar" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.button);
        const ScopedHelpLanguage language (c.english);
        auto& panel = open();

        EXPECT_EQ (panel.getName(), "Tolvek");

        // Six lines are expected: the version line, a blank line, the description, a blank line,
        // the presets label, and the full path of the presets folder.
        const juce::StringArray expected {
            "Tolvek " + juce::String (JucePlugin_VersionString) + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  Vesterhollow")),
            "",
            juce::String (juce::CharPointer_UTF8 (c.description)),
            "",
            juce::String (juce::CharPointer_UTF8 (c.presetsLabel)),
            presets.folder.getFullPathName(),
        };
        EXPECT_EQ (messageLines (panel), expected);
        EXPECT_FALSE (presets.folder.exists()) << "opening the panel must not create the folder";

        const auto buttons = buttonsOf (panel);
        ASSERT_EQ (buttons.size(), 1u);
        EXPECT_EQ (buttons[0]->getButtonText(), c.button);
        // Checked in both languages, because every opening builds a new button.
        EXPECT_TRUE (buttons[0]->isRegisteredForShortcut (juce::KeyPress (juce::KeyPress::escapeKey)));

        EXPECT_EQ (panel.getAlertType(), juce::MessageBoxIconType::NoIcon);
        EXPECT_EQ (&panel.getLookAndFeel(), &content->lookAndFeel);
        EXPECT_TRUE (panel.isCurrentlyModal());

        // Closes with result 0 and pumps the loop, so this panel is deleted before the next case
        // opens another one.
        panel.exitModalState (0);
        pumpMessageLoop();
    }
}

TEST_F (AboutPanelTest, EscapeAndTheButtonBothCloseThePanel)
{
    struct Case
    {
        const char* name;
        std::function<void (juce::AlertWindow&)> close;
    };

    const Case cases[] = {
        { "Escape", [] (juce::AlertWindow& panel) { pressEscape (panel); } },
        { "button", [] (juce::AlertWindow& panel) { buttonsOf (panel).at (0)->triggerClick(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto& panel = open();
        // The SafePointer turns null when the panel is deleted, so the check below accepts both a
        // deleted panel and one that is only hidden.
        juce::Component::SafePointer<juce::Component> watched (&panel);
        // -1 means the callback never ran; either way of closing must report 0.
        int result = -1;
        juce::ModalComponentManager::getInstance()->attachCallback (&panel, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));

        c.close (panel);
        // Modal callbacks are delivered through the message loop, so the result stays -1 until it
        // is pumped.
        pumpMessageLoop();

        EXPECT_EQ (result, 0);
        EXPECT_TRUE (watched == nullptr || ! watched->isVisible()) << "the panel must leave the screen";
        // No modal component may remain after either way of closing.
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
    }
}

TEST_F (AboutPanelTest, EveryOpeningBuildsANewPanelInTheCurrentLanguage)
{
    // Held in an optional so that reset ends the English scope before the Spanish one begins,
    // instead of nesting the two.
    std::optional<ScopedHelpLanguage> language;
    language.emplace (true);
    juce::Component::SafePointer<juce::AlertWindow> first (&open());
    pressEscape (*first);
    pumpMessageLoop();

    language.reset();
    language.emplace (false);
    auto& second = open();
    // The first panel was closed and the loop pumped, so its SafePointer must be null by the time
    // the second opening has run.
    EXPECT_EQ (first, nullptr) << "the panel from the earlier opening must be gone";
    EXPECT_TRUE (messageLines (second).contains ("Presets de usuario en:"));

    // Opened again while still open: the older panel is deleted, one stays modal.
    juce::Component::SafePointer<juce::AlertWindow> previous (&second);
    auto& third = open();
    EXPECT_EQ (previous, nullptr);
    EXPECT_TRUE (third.isCurrentlyModal());
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1);

    // A close of the replaced panel reported late must not take the new one.
    pumpMessageLoop();
    // After the pump, aboutPanel still points at the third panel.
    EXPECT_EQ (content->aboutPanel.get(), &third);
}

TEST_F (AboutPanelTest, ClosingTheEditorDeletesAnOpenPanelBeforeTheEditorCountDrops)
{
    // The content made by the fixture is the only open editor.
    ASSERT_EQ (processor.openEditorCount.load(), 1);
    DeletionWatcher watcher (open(), processor);

    // Deleting the content deletes the open panel, and the watcher records the count during that
    // deletion.
    content.reset();

    ASSERT_TRUE (watcher.countAtDeletion.has_value()) << "the open panel was not deleted with the editor";
    // A count of 1 during the deletion and 0 afterwards means the panel went before the editor
    // count dropped.
    EXPECT_EQ (*watcher.countAtDeletion, 1);
    EXPECT_EQ (processor.openEditorCount.load(), 0);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
}
} // namespace
