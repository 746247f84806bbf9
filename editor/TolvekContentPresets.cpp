/*
 * Builds and answers the presets menu and the save dialog. findPresetFiles lists the preset files
 * of the folder, buildPresetsMenu turns that list into a menu whose ids map back to it, and
 * showPresetsMenu hands the same list and folder to the menu's callback. This lets
 * presetsMenuItemChosen resolve a file id against the list the user saw. Saving goes through a
 * FileChooser held in fileChooser. presetFileForResult forces the dialog's result to the preset
 * extension before processor.savePreset writes it.
 */
#include "TolvekContentPresets.h"

#include "TolvekContent.h"
#include "UserSettings.h"
#include "processor/PresetFolder.h"

namespace
{
const char* const presetWildcard = "*.tpreset";
const char* const presetExtension = ".tpreset";

juce::String text (bool english, const char* englishText, const char* spanishUtf8)
{
    // Spanish text is passed as UTF-8 bytes and read as such; English is read as plain characters.
    return english ? juce::String (englishText) : juce::String (juce::CharPointer_UTF8 (spanishUtf8));
}
} // namespace

juce::Array<juce::File> findPresetFiles (const juce::File& folder)
{
    if (! folder.isDirectory())
        return {};

    // Matched here without case on every system, as the framework's own
    // wildcard match does only on Windows.
    juce::Array<juce::File> files;

    // Subfolders are not searched (false). Every file is listed with "*" and then filtered below.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        if (file.getFileName().matchesWildcard (presetWildcard, true))
            files.add (file);

    // Upper-cased full paths, so that "bass" and "Bass 2" sort as written in
    // capitals, and the extension takes part ("Mix 2.tpreset" before "Mix.tpreset").
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
               { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    return files;
}

juce::PopupMenu buildPresetsMenu (const juce::Array<juce::File>& files, bool english)
{
    juce::PopupMenu menu;
    // Init always heads the menu, so it can be chosen even when no presets exist.
    menu.addItem (PresetsMenuId::init, text (english, "Init (default settings)", "Init (valores por defecto)"), true, false);
    menu.addSeparator();
    menu.addSectionHeader (text (english, "My presets", "Mis presets"));

    if (files.isEmpty())
        menu.addItem (PresetsMenuId::none, text (english, "(none yet)", "(todav\xc3\xad" "a no hay ninguno)"), false, false);

    for (int i = 0; i < files.size(); ++i)
        menu.addItem (PresetsMenuId::firstFile + i, files.getReference (i).getFileNameWithoutExtension(), true, false);

    menu.addSeparator();
    menu.addItem (PresetsMenuId::save, text (english, "Save preset...", "Guardar preset..."), true, false);
    menu.addItem (PresetsMenuId::openFolder, text (english, "Open the presets folder", "Abrir la carpeta de presets"), true, false);
    return menu;
}

juce::File proposedPresetFile (const juce::File& folder, const juce::String& presetName)
{
    // An empty name proposes "Preset.tpreset" inside folder.
    const auto name = presetName.isEmpty() ? juce::String ("Preset") : presetName;
    return folder.getChildFile (name + presetExtension);
}

juce::File presetFileForResult (const juce::File& chosen)
{
    // A cancelled dialog's empty File returns unchanged, and savePresetChosen then takes it as
    // nothing to save.
    if (chosen == juce::File() || chosen.hasFileExtension (presetExtension))
        return chosen;

    // "Mix.wav" becomes "Mix.tpreset", and "Mix" also becomes "Mix.tpreset".
    return chosen.withFileExtension (presetExtension);
}

bool preparePresetFolder (const juce::File& folder)
{
    // The result is not looked at: what counts is whether the folder exists now.
    [[maybe_unused]] const auto result = folder.createDirectory();
    // True also when the folder already existed and creating it did nothing.
    return folder.isDirectory();
}

void TolvekContent::presetsButtonClicked()
{
    showPresetsMenu();
}

void TolvekContent::showPresetsMenu()
{
    const auto folder = getPresetFolder();
    const auto files = findPresetFiles (folder);
    auto menu = buildPresetsMenu (files, isEnglishHelp());

    // Ids refer to the list as it is now; a safe pointer, since the menu may
    // still report a result after the editor has closed.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&presetsButton),
                        [content = juce::Component::SafePointer<TolvekContent> (this), files, folder] (int result)
                        {
                            if (content != nullptr)
                                content->presetsMenuItemChosen (result, files, folder);
                        });
}

void TolvekContent::presetsMenuItemChosen (int result, const juce::Array<juce::File>& files, const juce::File& folder)
{
    if (result == PresetsMenuId::init)
    {
        processor.resetToDefaults();
        return;
    }

    if (result == PresetsMenuId::save)
    {
        // The folder is made before the dialog proposes a file inside it; the dialog opens whether
        // or not this succeeds.
        preparePresetFolder (folder);

        // Replacing the chooser destroys the previous one and its callback.
        fileChooser = std::make_unique<juce::FileChooser> (text (isEnglishHelp(), "Save preset", "Guardar preset"),
                                                           proposedPresetFile (folder, processor.getPresetName()),
                                                           presetWildcard, true, false, nullptr);
        // The callback captures this directly and lives in the chooser that fileChooser holds.
        fileChooser->launchAsync (presetSaveDialogFlags, [this] (const juce::FileChooser& chooser) { savePresetChosen (chooser); });
        return;
    }

    if (result == PresetsMenuId::openFolder)
    {
        // Nothing opens when the folder cannot be made.
        if (preparePresetFolder (folder))
            folder.startAsProcess();

        return;
    }

    // Negative for every id below firstFile.
    const int index = result - PresetsMenuId::firstFile;

    // Both tests matter. A dismissed menu returns 0, giving index -1000, which the first test
    // rejects. An id past the end of the list is rejected by the second.
    if (result >= PresetsMenuId::firstFile && index < files.size())
        processor.loadPreset (files.getReference (index));
}

void TolvekContent::savePresetChosen (const juce::FileChooser& chooser)
{
    const auto file = presetFileForResult (chooser.getResult());

    if (file == juce::File())
        return;

    processor.savePreset (file);
}
