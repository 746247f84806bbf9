// Preset files and Init: the file format, what loading applies and leaves
// alone, failed loads and saves, and one undo step per Init or load.
#include "StateTestHelpers.h"

#include "processor/StateDocument.h"

#include <functional>
#include <random>
#include <utility>
#include <vector>

using namespace statetest;

namespace
{
// Every parameter to a seeded random value.
void randomise (TolvekAudioProcessor& processor, unsigned seed)
{
    // Seeded so every run picks the same values; different seeds for saver and loader, such as 7
    // and 8, make the two processors differ almost everywhere.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> normalised (0.0f, 1.0f);

    // Covers every parameter, bypass, guard and dither included, so tests must compare those three
    // apart from the rest.
    for (auto* p : processor.getParameters())
        p->setValueNotifyingHost (normalised (random));
}

// Takes a fresh processor's full parameter state as XML, lets the caller edit it, and returns the
// text; tests write this to disk to get hand-made or damaged preset files.
juce::String presetText (const std::function<void (juce::XmlElement&)>& edit)
{
    TolvekAudioProcessor source;
    auto xml = source.parameters.copyState().createXml();
    edit (*xml);
    return xml->toString();
}

// A literal copy of the exclusion rule, so the PresetRules test can check isExcludedFromPresets
// against it id by id.
bool isPresetExcluded (const juce::String& id)
{
    return id == "bypass" || id == "guard" || id == "dither";
}

// Runs the message loop until the parameter state's own timer has written
// pending values into the tree, or two seconds pass.
void waitForTimerFlush (TolvekAudioProcessor& processor, int stepsBefore)
{
    // Stops as soon as the undo count moves off stepsBefore, that is once the timer's write has
    // added its transaction; 40 rounds of 50 ms give the two seconds. If the count never moves,
    // the caller's check on the count fails.
    for (int i = 0; i < 40 && undoSteps (processor) == stepsBefore; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}
} // namespace

TEST (PresetFile, IsTheWholeStateAsIndentedXmlWithCrlfLineEnds)
{
    TolvekAudioProcessor processor;
    // A name already set, which saving must replace with the file's name.
    processor.parameters.state.setProperty (StateProperty::presetName, "Old Name", nullptr);
    processor.parameters.state.setProperty (StateProperty::uiScale, 1.5, nullptr);
    processor.parameters.state.setProperty (StateProperty::lufsMode, 0, nullptr);
    processor.parameters.state.setProperty (StateProperty::meterRange, 12, nullptr);
    // Bypass at 1 shows that excluded parameters are still written to the file; they are only
    // skipped on load.
    testhelpers::setPlain (processor, "bypass", 1.0f);

    TemporaryFolder folder;
    const auto file = folder / "Vocal Bus.tpreset";
    ASSERT_TRUE (processor.savePreset (file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    const auto text = bytes.toString();

    // The exact head: XML declaration, one blank line, then the STATE root, every break a CRLF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<STATE ")) << text.substring (0, 80);
    EXPECT_TRUE (text.endsWith ("</STATE>\r\n"));
    EXPECT_TRUE (text.contains ("\r\n  <PARAM id="));

    // Counts line feeds with no carriage return before them; for "a\r\nb\n" the count is 1, so
    // zero means every line ends in CRLF.
    int bareLineFeeds = 0;
    for (int i = 0; i < text.length(); ++i)
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            ++bareLineFeeds;
    EXPECT_EQ (bareLineFeeds, 0);

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // The file carries version 2, yet the live tree has no stateVersion afterwards, so the stamp
    // goes only into the written copy.
    EXPECT_EQ (xml->getStringAttribute (StateProperty::stateVersion), "2");
    EXPECT_EQ (xml->getStringAttribute (StateProperty::presetName), "Vocal Bus");
    EXPECT_EQ (xml->getStringAttribute (StateProperty::uiScale), "1.5");
    EXPECT_EQ (xml->getStringAttribute (StateProperty::lufsMode), "0");
    EXPECT_EQ (xml->getStringAttribute (StateProperty::meterRange), "12");
    // One PARAM child per parameter, excluded ones included.
    EXPECT_EQ (xml->getNumChildElements(), numParameters);
    ASSERT_NE (xml->getChildByAttribute ("id", "bypass"), nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("id", "bypass")->getDoubleAttribute ("value"), 1.0);

    EXPECT_EQ (processor.getPresetName(), "Vocal Bus");
    EXPECT_FALSE (processor.parameters.state.hasProperty (StateProperty::stateVersion));
}

TEST (PresetFile, NameIsTheFileNameWithoutItsLastExtension)
{
    // Only the last extension is cut: "a.b.tpreset" keeps "a.b", and "No Dot" is written without
    // any extension added.
    const struct
    {
        const char* fileName;
        const char* presetName;
    } cases[] = {
        { "Vocal Bus.tpreset", "Vocal Bus" },
        { "a.b.tpreset", "a.b" },
        { "No Dot", "No Dot" },
        { "Drums.xml", "Drums" },
    };

    TemporaryFolder folder;

    // Each case saves with a fresh processor, then replaces the file with a preset whose name
    // attribute says "Inside".
    for (const auto& c : cases)
    {
        TolvekAudioProcessor saver;
        const auto file = folder / c.fileName;
        ASSERT_TRUE (saver.savePreset (file)) << c.fileName;
        EXPECT_TRUE (file.existsAsFile()) << "written under exactly the given name: " << c.fileName;
        EXPECT_EQ (saver.getPresetName(), c.presetName);
        EXPECT_EQ (juce::parseXML (file)->getStringAttribute (StateProperty::presetName), c.presetName);

        // The name inside the file does not count when loading.
        ASSERT_TRUE (file.replaceWithText (presetText ([] (auto& x) { x.setAttribute (StateProperty::presetName, "Inside"); })));
        // A fresh loader, so its name can only come from the file's name.
        TolvekAudioProcessor loader;
        ASSERT_TRUE (loader.loadPreset (file));
        EXPECT_EQ (loader.getPresetName(), c.presetName);
    }
}

TEST (PresetFile, LoadSetsEveryParameterButBypassGuardAndDither)
{
    // Globals set apart by hand: a random pick of a choice may coincide.
    TolvekAudioProcessor saver;
    randomise (saver, 7);
    // routing and blend get values unlike the loader's ones, and each excluded parameter gets a
    // value opposite to the loader's, so a wrong apply or skip would show.
    for (const auto& [id, value] : { std::pair { "routing", 2.0f }, { "blend", 30.0f }, { "bypass", 1.0f }, { "guard", 0.0f }, { "dither", 2.0f } })
        testhelpers::setPlain (saver, id, value);
    // allPlainValues maps each parameter id to its plain value; the test looks values up by id
    // with at.
    const auto saved = allPlainValues (saver);
    TemporaryFolder folder;
    ASSERT_TRUE (saver.savePreset (folder / "Random.tpreset"));

    TolvekAudioProcessor loader;
    randomise (loader, 8);
    for (const auto& [id, value] : { std::pair { "routing", 1.0f }, { "blend", 70.0f }, { "bypass", 0.0f }, { "guard", 1.0f }, { "dither", 1.0f } })
        testhelpers::setPlain (loader, id, value);
    const auto before = allPlainValues (loader);
    ASSERT_TRUE (loader.loadPreset (folder / "Random.tpreset"));

    // Excluded ids must match the loader's earlier values exactly; every other id must match the
    // saved value.
    for (const auto& [id, value] : allPlainValues (loader))
    {
        if (isPresetExcluded (id))
            EXPECT_EQ (value, before.at (id)) << id;
        else
            EXPECT_FLOAT_EQ (value, saved.at (id)) << id;
    }

}

TEST (PresetFile, MissingChildGivesTheDefaultAndAChildWithoutValueZeroClamped)
{
    TemporaryFolder folder;
    const auto file = folder / "Sparse.tpreset";
    ASSERT_TRUE (file.replaceWithText (presetText ([] (juce::XmlElement& x)
    {
        // fet_in loses its PARAM child entirely, so it must fall back to its default.
        x.removeChildElement (x.getChildByAttribute ("id", "fet_in"), true);
        // A PARAM child without a value reads as zero and is clamped into range: dig_ratio lands
        // on 1.0, while dig_th takes 0.0 as it is.
        x.getChildByAttribute ("id", "dig_ratio")->removeAttribute ("value");
        x.getChildByAttribute ("id", "dig_th")->removeAttribute ("value");
        // UI properties, an unknown attribute and an unknown child, none of which may reach the
        // live state.
        x.setAttribute (StateProperty::uiScale, 2.0);
        x.setAttribute (StateProperty::meterRange, 48);
        x.setAttribute ("unknown", "kept out");
        x.createNewChildElement ("PARAM")->setAttribute ("id", "not_a_parameter");
    })));

    TolvekAudioProcessor processor;
    // fet_in set away from its default, so the return to the default is visible.
    testhelpers::setPlain (processor, "fet_in", 20.0f);
    // uiScale at 1.25 must survive, although the file holds 2.0.
    processor.parameters.state.setProperty (StateProperty::uiScale, 1.25, nullptr);
    ASSERT_TRUE (processor.loadPreset (file));

    EXPECT_FLOAT_EQ (plain (processor, "fet_in"), defaultPlain (processor, "fet_in"));
    EXPECT_FLOAT_EQ (plain (processor, "dig_ratio"), 1.0f);
    EXPECT_FLOAT_EQ (plain (processor, "dig_th"), 0.0f);

    // The file's UI properties and unknown content are not applied.
    EXPECT_EQ (static_cast<double> (processor.parameters.state.getProperty (StateProperty::uiScale)), 1.25);
    // A fresh processor has no meterRange, and the file's 48 must not add one.
    EXPECT_FALSE (processor.parameters.state.hasProperty (StateProperty::meterRange));
    EXPECT_FALSE (processor.parameters.state.hasProperty ("unknown"));
    EXPECT_FALSE (processor.parameters.state.getChildWithProperty ("id", "not_a_parameter").isValid());
}

TEST (PresetFile, LoadOfAnythingButAStateDocumentChangesNothing)
{
    TemporaryFolder folder;
    // A valid preset with dig_th changed, so any part of a load that got applied would show in the
    // snapshot.
    const auto valid = presetText ([] (auto& x) { x.getChildByAttribute ("id", "dig_th")->setAttribute ("value", -3.0); });

    // STATE followed by 1000 nested, unclosed elements, for the nesting-depth case.
    juce::String deep = "<STATE>";
    for (int i = 0; i < 1000; ++i)
        deep << "<a>";

    const struct
    {
        const char* name;
        std::function<juce::File()> make;
    } cases[] = {
        { "missing file", [&] { return folder / "Missing.tpreset"; } },
        { "folder", [&] { auto f = folder / "Folder.tpreset"; f.createDirectory(); return f; } },
        { "empty file", [&] { auto f = folder / "Empty.tpreset"; f.create(); return f; } },
        { "no XML", [&] { auto f = folder / "Text.tpreset"; f.replaceWithText ("Tolvek preset"); return f; } },
        { "outer element not STATE", [&] { auto f = folder / "Other.tpreset"; f.replaceWithText (valid.replace ("STATE", "PRESET")); return f; } },
        { "cut short", [&] { auto f = folder / "Cut.tpreset"; f.replaceWithText (valid.substring (0, valid.length() / 2)); return f; } },
        { "DTD", [&] { auto f = folder / "Dtd.tpreset"; f.replaceWithText ("<!DOCTYPE s [<!ENTITY a \"&xa;\">]><STATE presetName=\"&a;\"/>"); return f; } },
        { "nested too deep", [&] { auto f = folder / "Deep.tpreset"; f.replaceWithText (deep); return f; } },
        { "binary", [&] { auto f = folder / "Binary.tpreset"; const char b[] = { '<', 'S', '\0', '\xff', '&', '#' }; f.replaceWithData (b, sizeof (b)); return f; } },
    };

    for (const auto& c : cases)
    {
        TolvekAudioProcessor processor;
        makeLived (processor);
        // The snapshot is taken before the load; expectUnchanged compares the processor against it
        // afterwards.
        const auto before = Snapshot::of (processor);

        // Each case must fail and leave the processor as it was.
        EXPECT_FALSE (processor.loadPreset (c.make())) << c.name;
        expectUnchanged (before, processor, c.name);
    }
}

TEST (PresetFile, SaveCreatesMissingFolders)
{
    TemporaryFolder folder;
    // Three folder levels that do not exist yet.
    const auto file = folder / "one/two/three/New.tpreset";
    TolvekAudioProcessor processor;

    ASSERT_TRUE (processor.savePreset (file));
    EXPECT_TRUE (file.existsAsFile());
    // The name is taken from the file even when folders had to be made.
    EXPECT_EQ (processor.getPresetName(), "New");
}

TEST (PresetFile, FailedSaveReturnsFalseAndLeavesFilesAndNameAsTheyWere)
{
    TemporaryFolder folder;
    // A regular file standing where the target's parent folder should be.
    const auto blocker = folder / "NotAFolder";
    ASSERT_TRUE (blocker.replaceWithText ("a regular file"));

    const auto occupied = folder / "Occupied.tpreset";
    // A folder with a file inside occupies the target name; that file must keep its bytes.
    ASSERT_TRUE (occupied.createDirectory());
    ASSERT_TRUE (occupied.getChildFile ("inside.txt").replaceWithText ("keep me"));

    // The framework would delete an empty folder to put the file in its place.
    const auto emptyFolder = folder / "Empty.tpreset";
    ASSERT_TRUE (emptyFolder.createDirectory());

    struct Case
    {
        const char* name;
        juce::File target;
        juce::File mustStay;  // a file whose bytes must not change, or a folder that must stay one
    };
    // The last case is a default File, which gives nothing to check afterwards.
    std::vector<Case> cases {
        { "parent is a regular file", blocker.getChildFile ("X.tpreset"), blocker },
        { "target is a folder with content", occupied, occupied.getChildFile ("inside.txt") },
        { "target is an empty folder", emptyFolder, emptyFolder },
        { "no file at all", juce::File(), juce::File() },
    };

    // A read-only file system refuses even root; the kernel's version file is one.
    if (juce::File ("/proc/version").existsAsFile())
        cases.push_back ({ "existing file on a read-only file system", juce::File ("/proc/version"), juce::File ("/proc/version") });

    // Read as a stream: files of /proc report a size of 0.
    auto bytesOf = [] (const juce::File& file)
    {
        // Reads to the end of the stream; a file that cannot be opened gives an empty block.
        juce::FileInputStream in (file);
        juce::MemoryOutputStream out;
        if (in.openedOk())
            out.writeFromInputStream (in, -1);
        return out.getMemoryBlock();
    };

    for (const auto& c : cases)
    {
        // Each mustStay is sorted into folder, file, or nothing at all, which is the default File.
        const bool mustStayFolder = c.mustStay.isDirectory();
        const bool mustStayFile = c.mustStay != juce::File() && ! mustStayFolder;
        const auto bytesBefore = mustStayFile ? bytesOf (c.mustStay) : juce::MemoryBlock();
        if (mustStayFile)
        {
            // A non-empty block is required up front, so the later byte comparison cannot pass by
            // comparing two empty blocks.
            ASSERT_FALSE (bytesBefore.isEmpty()) << c.name;
        }

        TolvekAudioProcessor processor;
        makeLived (processor);
        const auto before = Snapshot::of (processor);

        // Every case must fail without changing the processor, name included.
        EXPECT_FALSE (processor.savePreset (c.target)) << c.name;
        expectUnchanged (before, processor, c.name);

        if (mustStayFolder)
        {
            EXPECT_TRUE (c.mustStay.isDirectory()) << c.name;
        }
        else if (mustStayFile)
        {
            EXPECT_EQ (bytesOf (c.mustStay), bytesBefore) << c.name;
        }
    }

    // The folder started with NotAFolder, Occupied.tpreset and Empty.tpreset; a fourth entry would
    // be a temporary file left behind or a file written by a save.
    EXPECT_EQ (blocker.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false).size(), 3)
        << "no temporary file left behind";
}

TEST (PresetFile, FailedSaveIntoReadOnlyFolderKeepsTheExistingFile)
{
    TemporaryFolder folder;
    const auto locked = folder / "Locked";
    ASSERT_TRUE (locked.createDirectory());
    const auto existing = locked.getChildFile ("Keep.tpreset");
    ASSERT_TRUE (existing.replaceWithText ("<STATE presetName=\"Keep\"/>"));
    // Only the folder is locked; the existing file itself stays writable.
    ASSERT_TRUE (locked.setReadOnly (true));

    // Root writes anyway; then this case cannot be checked here.
    const auto probe = locked.getChildFile ("probe");
    // If a new file can still be made, the lock has no effect here and the test cannot tell
    // anything.
    if (probe.create().wasOk())
    {
        probe.deleteFile();
        // Unlocked again before skipping, so the temporary folder can be deleted.
        locked.setReadOnly (false);
        GTEST_SKIP() << "permissions are not enforced for this user";
    }

    TolvekAudioProcessor processor;
    makeLived (processor);
    const auto before = Snapshot::of (processor);

    EXPECT_FALSE (processor.savePreset (existing));
    expectUnchanged (before, processor, "read-only folder");
    // The old file must still hold exactly the text written before the lock.
    EXPECT_EQ (existing.loadFileAsString(), "<STATE presetName=\"Keep\"/>");

    // Unlocked so the temporary folder can be deleted.
    locked.setReadOnly (false);
}

TEST (PresetFile, SavedPresetLoadsBackIntoTheSameSettings)
{
    TolvekAudioProcessor processor;
    randomise (processor, 11);
    const auto saved = allPlainValues (processor);
    TemporaryFolder folder;
    ASSERT_TRUE (processor.savePreset (folder / "Back.tpreset"));

    // A second seed scrambles the values before loading them back.
    randomise (processor, 12);
    ASSERT_TRUE (processor.loadPreset (folder / "Back.tpreset"));

    for (const auto& [id, value] : allPlainValues (processor))
    {
        // Excluded ids are skipped: the second randomise changed them and a load leaves them
        // alone.
        if (! isPresetExcluded (id))
        {
            EXPECT_FLOAT_EQ (value, saved.at (id)) << id;
        }
    }
}

// Hosts list the one program by name; presets live beside it, not in it.
TEST (PresetFile, TheOneProgramKeepsItsNameThroughPresetsAndRenames)
{
    TolvekAudioProcessor processor;
    TemporaryFolder folder;
    // The host chunk of the untouched state, compared against after the rename.
    const auto fresh = saveChunk (processor);

    // The steps run in order on one processor, each checked after it runs.
    const std::vector<std::pair<const char*, std::function<void()>>> steps {
        { "fresh", [] {} },
        { "rename", [&] { processor.changeProgramName (0, "Renamed"); } },
        { "save", [&] { ASSERT_TRUE (processor.savePreset (folder / "Mine.tpreset")); } },
        { "load", [&] { ASSERT_TRUE (processor.loadPreset (folder / "Mine.tpreset")); } },
        { "init", [&] { processor.resetToDefaults(); } },
    };

    for (const auto& [name, step] : steps)
    {
        step();
        EXPECT_EQ (processor.getNumPrograms(), 1) << name;
        // The host's single program keeps the name "Default" whatever the preset name or a rename
        // says.
        EXPECT_EQ (processor.getProgramName (0), "Default") << name;

        if (juce::String (name) == "rename")
        {
            EXPECT_EQ (saveChunk (processor), fresh) << "a rename changes nothing stored";
        }
    }

    // Neither the host chunk nor the preset file stores the program name.
    EXPECT_FALSE (chunkText (saveChunk (processor)).contains ("Default"));
    EXPECT_FALSE ((folder / "Mine.tpreset").loadFileAsString().contains ("Default"));
}

TEST (Init, ResetsAllButBypassGuardAndDitherAndClearsThePresetName)
{
    TolvekAudioProcessor processor;
    randomise (processor, 3);
    // A preset name already set, which Init must clear.
    processor.parameters.state.setProperty (StateProperty::presetName, "Drums", nullptr);
    const auto before = allPlainValues (processor);

    processor.resetToDefaults();

    int reset = 0;
    for (const auto& [id, value] : allPlainValues (processor))
    {
        if (isPresetExcluded (id))
        {
            EXPECT_EQ (value, before.at (id)) << id;
        }
        else
        {
            EXPECT_FLOAT_EQ (value, defaultPlain (processor, id)) << id;
            ++reset;
        }
    }
    // Numbers of checks equal to every parameter but the three excluded ones, so no parameter
    // slipped past.
    EXPECT_EQ (reset, numParameters - 3);

    // The property stays on the tree, only emptied.
    EXPECT_TRUE (processor.parameters.state.hasProperty (StateProperty::presetName));
    EXPECT_EQ (processor.getPresetName(), "");
}

TEST (Init, InitAndPresetLoadAreOneUndoStepEach)
{
    TemporaryFolder folder;
    const auto file = folder / "Step.tpreset";
    {
        // The saver lives in its own scope; only the file it wrote is needed.
        TolvekAudioProcessor saver;
        randomise (saver, 21);
        ASSERT_TRUE (saver.savePreset (file));
    }

    // The values an operation sets reach the tree in one of two ways: flushToTree through
    // copyState, or the parameter state's own timer; each operation is tried with both.
    enum class Flush { copyState, timer };
    const struct
    {
        const char* name;
        std::function<void (TolvekAudioProcessor&)> operation;
        const char* nameAfter;
    } operations[] = {
        { "Init", [] (TolvekAudioProcessor& p) { p.resetToDefaults(); }, "" },
        { "preset load", [&] (TolvekAudioProcessor& p) { EXPECT_TRUE (p.loadPreset (file)); }, "Step" },
    };

    for (const auto& op : operations)
    {
        for (const auto flush : { Flush::copyState, Flush::timer })
        {
            const auto context = std::string (op.name) + (flush == Flush::timer ? ", written by the timer" : ", written by copyState");

            TolvekAudioProcessor processor;
            randomise (processor, 22);
            // Pending values are written and the history cleared, so the undo count starts at
            // zero.
            flushToTree (processor);
            processor.undoManager.clearUndoHistory();

            const float beforeEdit = plain (processor, "dig_th");
            // The user's edit is the first undo step.
            userEdit (processor, "dig_th", -33.0f);
            const auto beforeOperation = allPlainValues (processor);
            ASSERT_EQ (undoSteps (processor), 1) << context;

            op.operation (processor);
            if (flush == Flush::copyState)
                flushToTree (processor);
            else
                waitForTimerFlush (processor, 1);

            // The operation must add exactly one step on top of the user's edit.
            EXPECT_EQ (undoSteps (processor), 2) << context;

            // One undo takes back every parameter the operation set ...
            ASSERT_TRUE (processor.undoManager.undo()) << context;
            // Every parameter goes back to what it was before the operation.
            EXPECT_EQ (allPlainValues (processor), beforeOperation) << context;

            // ... but not the name, which is no part of the history.
            EXPECT_EQ (processor.getPresetName(), op.nameAfter) << context;

            // The next undo is the user's own edit.
            ASSERT_TRUE (processor.undoManager.undo()) << context;
            // After the second undo, dig_th is back where it was before the edit.
            EXPECT_FLOAT_EQ (plain (processor, "dig_th"), beforeEdit) << context;
        }
    }
}

TEST (PresetRules, ExactlyBypassGuardAndDitherAreExcluded)
{
    TolvekAudioProcessor processor;
    int excluded = 0;
    for (const auto& [id, value] : allPlainValues (processor))
    {
        // For each real parameter id, the library rule must agree with the literal copy.
        EXPECT_EQ (isExcludedFromPresets (id), isPresetExcluded (id)) << id;
        excluded += isExcludedFromPresets (id) ? 1 : 0;
    }
    // Exactly three of the real parameters are excluded.
    EXPECT_EQ (excluded, 3);

    // Near misses in case, prefix and spacing, plus the empty id, must not count: matching is
    // exact.
    for (const char* id : { "Bypass", "GUARD", "b_dither", "", "bypass " })
        EXPECT_FALSE (isExcludedFromPresets (id)) << id;
}

TEST (PresetRules, MigrationStampsVersionTwoAndKeepsEverythingElse)
{
    // Version absent, an int, the string "2", and a value that is no number.
    for (const juce::var& version : { juce::var(), juce::var (1), juce::var ("2"), juce::var ("old") })
    {
        juce::ValueTree tree ("STATE");
        if (! version.isVoid())
            tree.setProperty (StateProperty::stateVersion, version, nullptr);
        tree.setProperty ("other", "x", nullptr);
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", "dig_th" }, { "value", -3 } }), nullptr);
        // A deep copy of the child taken before migration, to compare against afterwards.
        const auto expectedChild = tree.getChild (0).createCopy();

        const auto migrated = migrateState (tree);
        // ValueTree equality compares identity, so this proves the tree was changed in place
        // rather than copied.
        EXPECT_EQ (migrated, tree) << "the same tree, changed in place";
        // Even the string "2" must end up stored as an int.
        EXPECT_TRUE (migrated.getProperty (StateProperty::stateVersion).isInt());
        EXPECT_EQ (static_cast<int> (migrated.getProperty (StateProperty::stateVersion)), 2);
        EXPECT_EQ (migrated.getProperty ("other").toString(), "x");
        // Only the version and "other" remain: migration adds no further properties.
        EXPECT_EQ (migrated.getNumProperties(), 2);
        ASSERT_EQ (migrated.getNumChildren(), 1);
        EXPECT_TRUE (migrated.getChild (0).isEquivalentTo (expectedChild));
    }
}
