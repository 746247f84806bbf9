/*
 * Tests the settings file behind readBoolSetting and writeBoolSetting. The fixture points the
 * settings folder at a fresh temporary folder with setSettingsFolderOverride and restores the
 * previous override afterwards. Values sit in VALUE elements under PROPERTIES. Each is read into a
 * std::atomic<int> cache in which -1 means not yet read, 0 means false and 1 means true. The tests
 * cover missing, unreadable and stored files, the cache, writes only on change, and failed writes.
 * The process-wide hint and help-language switches are then tested with their caches emptied.
 */
#include "UniqueFolder.h"
#include "editor/UserLanguage.h"
#include "editor/UserSettings.h"

#include <gtest/gtest.h>

#include <ostream>

#if JUCE_LINUX || JUCE_BSD
 #include "ScopedLocale.h"
#endif

namespace
{
// Each test keeps its settings file in a folder of its own.
class UserSettingsTest : public testing::Test
{
protected:
    // The earlier override is saved before it is replaced, so TearDown can put back whatever
    // another test or the real program had set.
    void SetUp() override
    {
        previousFolder = getSettingsFolderOverride();
        // A unique folder per test keeps one test's file from being read by another.
        folder = testhelpers::createUniqueFolder (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                  "tolvek-settings-test");
        setSettingsFolderOverride (folder);
    }

    void TearDown() override
    {
        // The override is restored before the folder is deleted, so the settings functions never
        // point at a folder that is gone.
        setSettingsFolderOverride (previousFolder);
        folder.deleteRecursively();
    }

    // The path the settings code is expected to use; the first test checks that getSettingsFile
    // returns exactly this.
    juce::File file() const { return folder.getChildFile ("Tolvek.settings"); }

    // Writes the file directly, without going through writeBoolSetting, and replaces the whole
    // file, so only this one key remains. key and text are inserted without XML escaping, so they
    // must not contain quotes or angle brackets.
    void store (const char* key, const char* text) const
    {
        ASSERT_TRUE (file().replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n  <VALUE name=\"")
                                             + key + "\" val=\"" + text + "\"/>\n</PROPERTIES>\n"));
    }

    // The stored text of key, read as plain XML; "absent" when missing.
    juce::String storedText (const char* key) const
    {
        // parse yields null for a missing or malformed file. That is reported as "unreadable",
        // which keeps it apart from a readable file that lacks the key.
        const auto xml = juce::XmlDocument::parse (file());

        if (xml == nullptr || ! xml->hasTagName ("PROPERTIES"))
            return "unreadable";

        // The first VALUE whose name matches wins.
        for (const auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getStringAttribute ("val");

        return "absent";
    }

    // previousFolder may be an empty File when no override was set before the test.
    juce::File folder, previousFolder;
};

// Clearing the override shows the real location: a file named Tolvek.settings inside a folder
// named after the maker. The test override is set again so the rest of the fixture keeps working
// in the temporary folder.
TEST_F (UserSettingsTest, TheFileIsTolvekSettingsInTheMakersFolder)
{
    EXPECT_EQ (getSettingsFile(), file());

    setSettingsFolderOverride ({});
    const auto userFile = getSettingsFile();
    EXPECT_EQ (userFile.getFileName(), juce::String ("Tolvek.settings"));
    EXPECT_EQ (userFile.getParentDirectory().getFileName(), juce::String ("Vesterhollow"));
    setSettingsFolderOverride (folder);
}

// With no file, each cache is filled from its fallback (1 and 0), and reading never creates the
// file.
TEST_F (UserSettingsTest, MissingFileReadsAsDefaultsAndIsNotCreated)
{
    std::atomic<int> tips { -1 }, lang { -1 };
    EXPECT_TRUE (readBoolSetting (tips, "tips", true));
    EXPECT_FALSE (readBoolSetting (lang, "lang", false));
    EXPECT_EQ (tips.load(), 1);
    EXPECT_EQ (lang.load(), 0);
    EXPECT_FALSE (file().exists());
}

TEST_F (UserSettingsTest, UnreadableFileReadsAsDefaults)
{
    // Covers two kinds of unreadable file: a directory at the file's path, and XML cut off before
    // the VALUE tag closes. The text mentions tips=0, yet the fallback must still win.
    for (const bool asFolder : { false, true })
    {
        SCOPED_TRACE (asFolder ? "a folder in place of the file" : "garbage content");
        file().deleteRecursively();

        if (asFolder)
            ASSERT_TRUE (file().createDirectory());
        else
            ASSERT_TRUE (file().replaceWithText ("<PROPERTIES><VALUE name=\"tips\" val=\"0\"/"));

        // Both fallbacks are tried so that a result cannot match the expected value by chance.
        for (const bool fallback : { true, false })
        {
            // Each read gets a fresh cache, because a filled cache would skip the file.
            std::atomic<int> cache { -1 };
            EXPECT_EQ (readBoolSetting (cache, "tips", fallback), fallback);
        }
    }
}

struct StoredCase
{
    const char* text;
    bool fallback, expected;
};

void PrintTo (const StoredCase& c, std::ostream* os) { *os << '"' << c.text << "\" over default " << c.fallback; }

class StoredSetting : public UserSettingsTest,
                      public testing::WithParamInterface<StoredCase> {};

TEST_P (StoredSetting, BeatsTheDefault)
{
    const auto& c = GetParam();
    store ("lang", c.text);

    std::atomic<int> cache { -1 };
    EXPECT_EQ (readBoolSetting (cache, "lang", c.fallback), c.expected);
    EXPECT_EQ (cache.load(), c.expected ? 1 : 0);
}

// "yes" is not an integer, so it reads as 0 and gives false even over a default of true; a stored
// value that fails to parse does not fall back.
INSTANTIATE_TEST_SUITE_P (Cases, StoredSetting, testing::Values (
    StoredCase { "0", true, false },
    StoredCase { "1", false, true },
    StoredCase { "2", false, true },      // any non-zero integer is true
    StoredCase { "yes", true, false }));  // not an integer: reads as 0

// The file is changed after the first read, but the cache already holds 0, so the file is read
// only while the cache is -1.
TEST_F (UserSettingsTest, AFilledCacheIsNotReadAgain)
{
    store ("tips", "0");
    std::atomic<int> cache { -1 };
    ASSERT_FALSE (readBoolSetting (cache, "tips", true));

    store ("tips", "1");
    EXPECT_FALSE (readBoolSetting (cache, "tips", true));
}

// A write updates both the cache and the file, and writing "lang" keeps the earlier "tips" entry.
// A fresh cache then reads the written value back from disk.
TEST_F (UserSettingsTest, WritesOneOrZeroAndKeepsOtherKeys)
{
    std::atomic<int> tips { -1 }, lang { -1 };

    writeBoolSetting (tips, "tips", false);
    EXPECT_EQ (tips.load(), 0);
    EXPECT_EQ (storedText ("tips"), juce::String ("0"));

    writeBoolSetting (lang, "lang", true);
    EXPECT_EQ (lang.load(), 1);
    EXPECT_EQ (storedText ("lang"), juce::String ("1"));
    EXPECT_EQ (storedText ("tips"), juce::String ("0"));

    std::atomic<int> fresh { -1 };
    EXPECT_FALSE (readBoolSetting (fresh, "tips", true)) << "a later run reads what was written";
}

// After the modification time is pushed into the past, writing the value already stored changes
// nothing, whether the cache is fresh (-1) or filled. Only a different value rewrites the file and
// moves the time.
TEST_F (UserSettingsTest, WritingTheStoredValueAgainLeavesTheFileAlone)
{
    std::atomic<int> cache { -1 };
    writeBoolSetting (cache, "tips", true);
    ASSERT_TRUE (file().existsAsFile());

    const juce::Time longAgo (2001, 0, 1, 12, 0);
    ASSERT_TRUE (file().setLastModificationTime (longAgo));

    std::atomic<int> fresh { -1 };
    writeBoolSetting (fresh, "tips", true);
    writeBoolSetting (cache, "tips", true);
    EXPECT_EQ (file().getLastModificationTime(), longAgo);

    writeBoolSetting (cache, "tips", false);
    EXPECT_NE (file().getLastModificationTime(), longAgo) << "a change is written";
}

// Because "blocker" is a regular file, the settings folder beneath it cannot be created. The write
// still sets the cache to 0, so the read returns false over a default of true, and no file
// appears.
TEST_F (UserSettingsTest, AFailedWriteStillHoldsInTheCache)
{
    // A plain file where the folder should be: nothing can be saved.
    const auto blocker = folder.getChildFile ("blocker");
    ASSERT_TRUE (blocker.replaceWithText ("x"));
    setSettingsFolderOverride (blocker.getChildFile ("Vesterhollow"));

    std::atomic<int> cache { -1 };
    writeBoolSetting (cache, "tips", false);
    EXPECT_FALSE (readBoolSetting (cache, "tips", true));
    EXPECT_FALSE (getSettingsFile().exists());
}

//==============================================================================
// The process-wide functions, with their caches emptied for the test and
// restored afterwards (other editor tests share them).
class SharedSettingsTest : public UserSettingsTest
{
protected:
    // The base SetUp runs first so that the override is in place before the caches are set to -1.
    // The next query must then read the test's file.
    void SetUp() override
    {
        UserSettingsTest::SetUp();
        savedHints = hintsShownCache.exchange (-1);
        savedEnglish = englishHelpCache.exchange (-1);
    }

    void TearDown() override
    {
        // The shared caches are put back before the base TearDown restores the folder, so other
        // editor tests see the state they had.
        hintsShownCache.exchange (savedHints);
        englishHelpCache.exchange (savedEnglish);
        UserSettingsTest::TearDown();
    }

    int savedHints = -1, savedEnglish = -1;
};

// With no file, hints default to shown, and each switch is saved under "tips" as "0" or "1".
TEST_F (SharedSettingsTest, HintsAreShownByDefaultAndRememberTheSwitch)
{
    EXPECT_TRUE (areHintsShown());

    setHintsShown (false);
    EXPECT_FALSE (areHintsShown());
    EXPECT_EQ (storedText ("tips"), juce::String ("0"));

    setHintsShown (true);
    EXPECT_TRUE (areHintsShown());
    EXPECT_EQ (storedText ("tips"), juce::String ("1"));
}

// "lang" stores 1 for English. Each toggle flips the setting and writes it again, so clicking
// twice saves "1" and then "0".
TEST_F (SharedSettingsTest, LanguageClickedTwiceRestoresTheLanguageAndWritesTwice)
{
    store ("lang", "0");
    ASSERT_FALSE (isEnglishHelp());

    setEnglishHelp (! isEnglishHelp());
    EXPECT_TRUE (isEnglishHelp());
    EXPECT_EQ (storedText ("lang"), juce::String ("1"));

    setEnglishHelp (! isEnglishHelp());
    EXPECT_FALSE (isEnglishHelp());
    EXPECT_EQ (storedText ("lang"), juce::String ("0"));
}

#if JUCE_LINUX || JUCE_BSD
// The stored field is null when no settings file should exist, which leaves the locale to decide.
struct LocaleDefaultCase
{
    const char* what;
    const char* lang;
    const char* stored;  // null: no file
    bool english;
};

void PrintTo (const LocaleDefaultCase& c, std::ostream* os) { *os << c.what; }

class HelpLanguage : public SharedSettingsTest,
                     public testing::WithParamInterface<LocaleDefaultCase> {};

// Each case sets LANG alone. A stored "lang" value takes priority over the locale; without one,
// isEnglishHelp follows the locale.
TEST_P (HelpLanguage, FollowsTheLocaleUnlessStored)
{
    const auto& c = GetParam();
    const ScopedLocale locale (nullptr, nullptr, c.lang);

    if (c.stored != nullptr)
        store ("lang", c.stored);

    EXPECT_EQ (isEnglishHelp(), c.english);
}

INSTANTIATE_TEST_SUITE_P (Cases, HelpLanguage, testing::Values (
    LocaleDefaultCase { "Spanish locale gives Spanish", "es_ES.UTF-8", nullptr, false },
    LocaleDefaultCase { "upper-case ES gives Spanish", "ES", nullptr, false },
    LocaleDefaultCase { "English locale gives English", "en_GB.UTF-8", nullptr, true },
    LocaleDefaultCase { "other languages give English", "de_DE.UTF-8", nullptr, true },
    LocaleDefaultCase { "no locale gives English", nullptr, nullptr, true },
    LocaleDefaultCase { "stored Spanish beats an English locale", "en_US.UTF-8", "0", false },
    LocaleDefaultCase { "stored English beats a Spanish locale", "es_ES.UTF-8", "1", true }));
#endif
} // namespace
