/*
 * Checks the presets menu in three ways: the items built from the files found in the preset
 * folder, in either help language; what each chosen item id does when passed to
 * TolvekContent::presetsMenuItemChosen; and the file-name and folder rules around saving. Every
 * test points the preset folder at a scratch folder through ScopedPresetFolder, so lookups, saves
 * and loads touch only that folder. describe flattens a menu into one string per item, so a whole
 * menu can be compared with one EXPECT_EQ and printed readably when it differs.
 */
#include "editor/TolvekContent.h"
#include "editor/TolvekContentPresets.h"
#include "PresetsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// One line per menu item: "---" for a separator, "[text]" for a section
// header, else the id and text, with " (disabled)" or " (ticked)" appended.
std::vector<juce::String> describe (const juce::PopupMenu& menu)
{
    std::vector<juce::String> lines;

    // Walks the items in menu order, so the returned lines keep the order the menu shows.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            lines.push_back ("---");
        else if (item.isSectionHeader)
            lines.push_back ("[" + item.text + "]");
        else
            lines.push_back (juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (disabled)")
                             + (item.isTicked ? " (ticked)" : ""));
    }

    return lines;
}

// Reads the bytes as UTF-8, so expected lines with non-ASCII characters compare equal to the
// menu's own text.
juce::String utf8 (const char* text)
{
    return juce::CharPointer_UTF8 (text);
}

TEST (PresetsMenu, EmptyOrMissingFolderOffersInitSaveAndOpenInTheHelpLanguage)
{
    // One language and folder state, with the full menu it must produce; ids 1 to 4 are the fixed
    // items.
    struct Case
    {
        bool createFolder;
        bool english;
        std::vector<juce::String> expected;
    };

    const std::vector<juce::String> english { "1 Init (default settings)", "---", "[My presets]", "2 (none yet) (disabled)",
                                              "---", "3 Save preset...", "4 Open the presets folder" };
    // The second string is split after its escapes because a following 'a' would otherwise be read
    // as one more hex digit of the last escape.
    const std::vector<juce::String> spanish { "1 Init (valores por defecto)", "---", "[Mis presets]",
                                              utf8 ("2 (todav\xc3\xad" "a no hay ninguno) (disabled)"), "---", "3 Guardar preset...",
                                              "4 Abrir la carpeta de presets" };

    const Case cases[] = { { true, true, english }, { false, true, english }, { true, false, spanish } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "folder " << c.createFolder << ", English " << c.english);
        // Each case gets a fresh scratch folder, which is restored and deleted at the end of the
        // iteration, so no case sees another's folder.
        const ScopedPresetFolder presets (c.createFolder);

        // getPresetFolder() resolves to the scratch folder here, so this is the same lookup the
        // editor makes.
        EXPECT_EQ (describe (buildPresetsMenu (findPresetFiles (getPresetFolder()), c.english)), c.expected);
        EXPECT_EQ (presets.folder.exists(), c.createFolder) << "building the menu must not create the folder";
    }
}

// Only direct children ending in .tpreset, in any case, become items; they get ids from 1000
// upward and show the name without its extension. The expected orders match comparing whole file
// names while ignoring case: a space sorts before a dot, so "Mix 2.tpreset" precedes
// "Mix.tpreset", and a leading dot puts ".hidden" first.
TEST (PresetsMenu, ListsPresetFilesOfTheFolderSortedWithoutCase)
{
    struct Case
    {
        std::vector<const char*> files;  // below the preset folder
        std::vector<juce::String> expected;
    };

    // The fourth case drops a text file, a name with no extension, a file in a subfolder and a
    // name whose last extension is .bak; the fifth shows that hidden files still count.
    const Case cases[] = {
        { { "Mix.tpreset", "Mix 2.tpreset" }, { "1000 Mix 2", "1001 Mix" } },
        { { "bass.tpreset", "Bass 2.tpreset" }, { "1000 Bass 2", "1001 bass" } },
        { { "Beta.tpreset", "alpha.tpreset", "Gamma.tpreset" }, { "1000 alpha", "1001 Beta", "1002 Gamma" } },
        { { "Live.TPRESET", "notes.txt", "tpreset", "Sub/Deep.tpreset", "Old.tpreset.bak" }, { "1000 Live" } },
        { { ".hidden.tpreset", "Vocal Bus.tpreset", "a.b.tpreset" }, { "1000 .hidden", "1001 a.b", "1002 Vocal Bus" } },
    };

    for (const auto& c : cases)
    {
        const ScopedPresetFolder presets (true);

        for (const auto* name : c.files)
            presets.addFile (name);

        // A folder named like a preset file is not a preset.
        presets.folder.getChildFile ("Folder.tpreset").createDirectory();

        const auto lines = describe (buildPresetsMenu (findPresetFiles (presets.folder), true));
        // Strips the fixed frame (Init, separator and header at the start; separator, Save and
        // Open at the end), leaving only the file items.
        const std::vector<juce::String> presetLines (lines.begin() + 3, lines.end() - 3);
        EXPECT_EQ (presetLines, c.expected) << "files: " << juce::StringArray (c.files.data(), (int) c.files.size()).joinIntoString (", ");
        EXPECT_EQ (lines[2], "[My presets]");
        // File ids start at 1000, so the Save item keeps id 3 however many presets are listed.
        EXPECT_EQ (lines[lines.size() - 2], "3 Save preset...");
    }
}

// presetFileForResult keeps a .tpreset extension in any case and otherwise replaces only the last
// extension: "Kick take 1.2" loses ".2", and "Kick.tpreset.xml" loses only ".xml".
TEST (PresetsMenu, SaveNameRules)
{
    const ScopedPresetFolder presets (true);

    struct Case
    {
        const char* chosen;
        const char* saved;
    };

    const Case cases[] = {
        { "Kick", "Kick.tpreset" },
        { "Kick.TPRESET", "Kick.TPRESET" },
        { "Kick.tpreset", "Kick.tpreset" },
        { "Kick.xml", "Kick.tpreset" },
        { "Kick take 1.2", "Kick take 1.tpreset" },
        { "Kick.tpreset.xml", "Kick.tpreset.tpreset" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presetFileForResult (presets.root.getChildFile (c.chosen)), presets.root.getChildFile (c.saved)) << c.chosen;

    EXPECT_EQ (presetFileForResult (juce::File()), juce::File()) << "a cancelled dialog gives no file";
}

// Members are built in declaration order, so the folder override is in place before the processor
// and content exist, and it outlives both on destruction.
class PresetsMenuResultTest : public testing::Test
{
protected:
    ScopedPresetFolder presets { true };
    TolvekAudioProcessor processor;
    std::unique_ptr<TolvekContent> content = std::make_unique<TolvekContent> (processor);

    void set (const juce::String& id, float value) { setPlainValue (processor, id, value); }
    float get (const juce::String& id) const { return plainValue (processor, id); }

    // Parameter changes enter the undo history when the state is next written.
    void flushToHistory() { [[maybe_unused]] const auto copy = processor.parameters.copyState(); }

    // Converts the normalised default back to plain units so it compares directly with get(); the
    // id must name an existing parameter.
    float defaultOf (const juce::String& id) const
    {
        auto* parameter = processor.parameters.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }

    // Saving also names the preset after the file, which later checks read through
    // getPresetName(). A failed save is reported, but the file is still returned.
    juce::File savePresetWithThreshold (const juce::String& name, float threshold)
    {
        set ("dig_th", threshold);
        const auto file = presets.folder.getChildFile (name + ".tpreset");
        EXPECT_TRUE (processor.savePreset (file));
        return file;
    }
};

// Init must reset the sound parameters to their defaults and clear the preset name, leave bypass,
// guard and dither as they were, and undo as one step.
TEST_F (PresetsMenuResultTest, InitResetsInOneUndoStepAndLeavesBypassSafetyAndDither)
{
    set ("routing", 2.0f);
    set ("dig_th", -30.0f);
    set ("b_mix", 40.0f);
    set ("bypass", 1.0f);
    set ("guard", 0.0f);
    set ("dither", 1.0f);
    // Commits the set-up values to history first, so the transaction begun below holds only what
    // Init changes.
    flushToHistory();
    savePresetWithThreshold ("Drums", -30.0f);
    ASSERT_EQ (processor.getPresetName(), "Drums");

    processor.undoManager.beginNewTransaction();
    content->presetsMenuItemChosen (PresetsMenuId::init, {}, presets.folder);
    flushToHistory();

    for (const auto* id : { "routing", "dig_th", "b_mix" })
        EXPECT_EQ (get (id), defaultOf (id)) << id;
    EXPECT_EQ (get ("bypass"), 1.0f);
    EXPECT_EQ (get ("guard"), 0.0f);
    EXPECT_EQ (get ("dither"), 1.0f);
    EXPECT_EQ (processor.getPresetName(), "");

    // One undo brings back all three values, which shows that Init's changes formed a single
    // transaction.
    processor.undoManager.undo();
    EXPECT_EQ (get ("routing"), 2.0f);
    EXPECT_EQ (get ("dig_th"), -30.0f);
    EXPECT_EQ (get ("b_mix"), 40.0f);
}

// A file item is resolved by its offset from firstFile into the array captured when the menu was
// built; the folder is not read again.
TEST_F (PresetsMenuResultTest, FileItemsLoadTheFileTheyStoodForWhenTheMenuWasBuilt)
{
    savePresetWithThreshold ("Bright", -10.0f);
    savePresetWithThreshold ("Dark", -20.0f);
    set ("dig_th", -40.0f);

    const auto files = findPresetFiles (presets.folder);
    // Once sorted, files[0] is Bright and files[1] is Dark, and the offsets below rely on that.
    ASSERT_EQ (files.size(), 2);

    content->presetsMenuItemChosen (PresetsMenuId::firstFile + 1, files, presets.folder);
    EXPECT_EQ (get ("dig_th"), -20.0f);
    EXPECT_EQ (processor.getPresetName(), "Dark");

    content->presetsMenuItemChosen (PresetsMenuId::firstFile, files, presets.folder);
    EXPECT_EQ (get ("dig_th"), -10.0f);
    EXPECT_EQ (processor.getPresetName(), "Bright");

    // Removed after the menu opened: its item loads nothing and changes nothing.
    set ("dig_th", -40.0f);
    // files still holds the deleted path, so the id resolves to a file that no longer exists.
    ASSERT_TRUE (files[1].deleteFile());
    content->presetsMenuItemChosen (PresetsMenuId::firstFile + 1, files, presets.folder);
    EXPECT_EQ (get ("dig_th"), -40.0f);
    EXPECT_EQ (processor.getPresetName(), "Bright");
}

// A dismissal (0), the none id, ids past the one-file array or below firstFile, and unused small
// or negative numbers must not load anything, add an undo step or open a save dialog.
TEST_F (PresetsMenuResultTest, OtherResultsDoNothing)
{
    const auto file = savePresetWithThreshold ("Only", -10.0f);
    set ("dig_th", -40.0f);
    flushToHistory();
    // With the history empty, any step a result adds shows up in canUndo().
    processor.undoManager.clearUndoHistory();

    const juce::Array<juce::File> files { file };

    for (const int result : { 0, (int) PresetsMenuId::none, PresetsMenuId::firstFile + 1, PresetsMenuId::firstFile - 1, 5, -1 })
    {
        content->presetsMenuItemChosen (result, files, presets.folder);
        flushToHistory();
        EXPECT_EQ (get ("dig_th"), -40.0f) << result;
        EXPECT_EQ (processor.getPresetName(), "Only") << result;
        EXPECT_FALSE (processor.undoManager.canUndo()) << result;
        EXPECT_EQ (content->fileChooser, nullptr) << result;
    }
}

// The proposal is the current preset name plus .tpreset in the preset folder: Preset.tpreset after
// a reset, Drums.tpreset after loading Drums.
TEST_F (PresetsMenuResultTest, SaveDialogProposesThePresetNameInThePresetFolder)
{
    processor.resetToDefaults();
    EXPECT_EQ (proposedPresetFile (getPresetFolder(), processor.getPresetName()), presets.folder.getChildFile ("Preset.tpreset"));

    const auto drums = savePresetWithThreshold ("Drums", -12.0f);
    processor.resetToDefaults();
    ASSERT_TRUE (processor.loadPreset (drums));
    EXPECT_EQ (proposedPresetFile (getPresetFolder(), processor.getPresetName()), presets.folder.getChildFile ("Drums.tpreset"));
}

TEST_F (PresetsMenuResultTest, CancelledSaveDialogWritesNothing)
{
    // Counts every file and folder below the preset folder, recursively, so any write shows up as
    // a difference.
    const auto before = presets.folder.findChildFiles (juce::File::findFilesAndDirectories, true).size();
    // A chooser that was never shown has no result, the same as after a cancel.
    const juce::FileChooser neverChosen ("Save preset", presets.folder, "*.tpreset", false);

    content->savePresetChosen (neverChosen);

    EXPECT_EQ (presets.folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), before);
    EXPECT_EQ (processor.getPresetName(), "");
}

// preparePresetFolder creates missing parents, succeeds again on an existing folder, and fails
// where a plain file sits in the path.
TEST (PresetsMenu, PreparingTheFolderCreatesItWithItsParents)
{
    const ScopedPresetFolder presets (false);
    ASSERT_FALSE (presets.root.exists());

    EXPECT_TRUE (preparePresetFolder (presets.folder));
    EXPECT_TRUE (presets.folder.isDirectory());
    EXPECT_TRUE (preparePresetFolder (presets.folder)) << "an existing folder is fine";

    // A file where the folder should be: nothing to open.
    const auto blocked = presets.root.getChildFile ("blocked");
    ASSERT_TRUE (blocked.replaceWithText ("x"));
    EXPECT_FALSE (preparePresetFolder (blocked.getChildFile ("Presets")));
}

// The button must open the menu without blocking, and the 0 result of a dismissed menu must change
// no parameter and start no save dialog.
TEST_F (PresetsMenuResultTest, PresetsButtonOpensTheMenuAtOnceAndAnEmptyResultDoesNothing)
{
    set ("dig_th", -40.0f);
    content->presetsButton.onClick();

    // Asynchronous: the click returns with the menu open; dismissing it reports 0.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    // Delivers the dismissal callback before the checks; without this they would run before the
    // result is handled.
    pumpMessageLoop();
    EXPECT_EQ (get ("dig_th"), -40.0f);
    EXPECT_EQ (content->fileChooser, nullptr);
}
} // namespace
