#include "TolvekContent.h"

#include "UserSettings.h"
#include "processor/PresetFolder.h"

void TolvekContent::titleButtonClicked()
{
    showAboutPanel();
}

void TolvekContent::showAboutPanel()
{
    const bool english = isEnglishHelp();
    const auto utf8 = [english] (const char* englishText, const char* spanishText)
    { return juce::String (juce::CharPointer_UTF8 (english ? englishText : spanishText)); };

    // The version is the build's (the project version), so it cannot drift.
    const auto firstLine = juce::String ("Tolvek ") + JucePlugin_VersionString
                           + juce::String (juce::CharPointer_UTF8 ("  \xc2\xb7  Vesterhollow"));
    // The folder is named whether or not it exists; the panel does not create it.
    const auto message = firstLine + "\n\n"
                         + utf8 ("Two-module compressor with seven characters and a true peak limiter.",
                                 "Compresor de dos m\xc3\xb3" "dulos con siete caracteres y limitador true peak.")
                         + "\n\n" + utf8 ("User presets in:", "Presets de usuario en:") + "\n"
                         + getPresetFolder().getFullPathName();

    // Replacing the pointer deletes a panel left from an earlier opening.
    aboutPanel = std::make_unique<juce::AlertWindow> ("Tolvek", message, juce::MessageBoxIconType::NoIcon, this);
    auto* panel = aboutPanel.get();

    // A desktop window does not inherit the content's look and feel.
    if (&panel->getLookAndFeel() != &lookAndFeel)
        panel->setLookAndFeel (&lookAndFeel);

    panel->addButton (utf8 ("Close", "Cerrar"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The content keeps ownership, so ending the modal state does not delete
    // the panel: the callback does, unless a newer opening replaced it already.
    panel->enterModalState (true,
                            juce::ModalCallbackFunction::create (
                                [content = juce::Component::SafePointer<TolvekContent> (this),
                                 closed = juce::Component::SafePointer<juce::AlertWindow> (panel)] (int)
                                {
                                    if (content != nullptr && closed != nullptr && content->aboutPanel.get() == closed.getComponent())
                                        content->aboutPanel.reset();
                                }),
                            false);
}
