/*
 * Tests how the help language is chosen. languageMeansEnglish treats a name as Spanish only when
 * it starts with "es" in any letter case, and every other name, the empty one included, as
 * English. languageFromLocaleVariables asks a lookup callback for LC_ALL, LC_MESSAGES and LANG in
 * that order and returns the language part of the first usable value. On Linux and BSD,
 * queryUserLanguage is also checked against the process locale.
 */
#include "editor/UserLanguage.h"

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

#if JUCE_LINUX || JUCE_BSD
 #include "ScopedLocale.h"
#endif

namespace
{
// One name and the answer languageMeansEnglish must give for it.
struct RuleCase
{
    const char* language;
    bool english;
};

// Makes a failing case print as its quoted name instead of raw struct bytes.
void PrintTo (const RuleCase& c, std::ostream* os) { *os << '"' << c.language << '"'; }

class LanguageRule : public testing::TestWithParam<RuleCase> {};

TEST_P (LanguageRule, SpanishOnlyForNamesStartingWithEs)
{
    EXPECT_EQ (languageMeansEnglish (GetParam().language), GetParam().english);
}

// "e" is too short to start with "es", and "spa" starts with "sp", so both count as English;
// "es_MX" still counts as Spanish because only the prefix matters.
INSTANTIATE_TEST_SUITE_P (Cases, LanguageRule, testing::Values (
    RuleCase { "es", false }, RuleCase { "ES", false }, RuleCase { "Es", false }, RuleCase { "es_MX", false },
    RuleCase { "en", true }, RuleCase { "de", true }, RuleCase { "e", true }, RuleCase { "", true },
    RuleCase { "pt", true }, RuleCase { "spa", true }));

//==============================================================================
struct LocaleCase
{
    const char* what;
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

void PrintTo (const LocaleCase& c, std::ostream* os) { *os << c.what; }

class LocaleVariables : public testing::TestWithParam<LocaleCase> {};

TEST_P (LocaleVariables, TakeTheFirstUsableVariable)
{
    const auto& c = GetParam();
    // Holds all three names, with null standing for an unset variable. at() throws for any other
    // name, so the test also fails if the function asks for a fourth variable.
    const std::map<std::string, const char*> environment { { "LC_ALL", c.lcAll }, { "LC_MESSAGES", c.lcMessages }, { "LANG", c.lang } };
    const auto language = languageFromLocaleVariables ([&environment] (const char* name) { return environment.at (name); });
    EXPECT_EQ (language, juce::String (c.expected));
}

// The territory and codeset are cut off, so "es_ES.UTF-8" gives "es", and the modifier is cut off,
// so "ca@valencia" gives "ca". Empty values, "C", "POSIX" and "C.UTF-8" are passed over. A later
// value keeps its case, so "ES" stays "ES".
INSTANTIATE_TEST_SUITE_P (Cases, LocaleVariables, testing::Values (
    LocaleCase { "LANG alone", nullptr, nullptr, "es_ES.UTF-8", "es" },
    LocaleCase { "LC_ALL beats the others", "de_DE.UTF-8", "fr_FR", "es_ES", "de" },
    LocaleCase { "LC_MESSAGES beats LANG", nullptr, "es_AR", "en_US.UTF-8", "es" },
    LocaleCase { "empty values are skipped", "", "", "es_CL", "es" },
    LocaleCase { "C and POSIX name no language", "C", "POSIX", "es_ES", "es" },
    LocaleCase { "C with a codeset names no language", "C.UTF-8", nullptr, "ES", "ES" },
    LocaleCase { "modifier without territory", "ca@valencia", nullptr, nullptr, "ca" },
    LocaleCase { "nothing set", nullptr, nullptr, nullptr, "" },
    LocaleCase { "only unusable values", "C", "", "POSIX", "" }));

#if JUCE_LINUX || JUCE_BSD
// The second block shows that queryUserLanguage answers "en" when no variable is usable, where
// languageFromLocaleVariables would return an empty string.
TEST (UserLanguage, ReadsTheProcessLocaleAndFallsBackToEnglish)
{
    {
        const ScopedLocale locale (nullptr, nullptr, "es_ES.UTF-8");
        EXPECT_EQ (queryUserLanguage(), juce::String ("es"));
    }
    {
        const ScopedLocale locale ("C", nullptr, nullptr);
        EXPECT_EQ (queryUserLanguage(), juce::String ("en")) << "no usable variable counts as a failed query";
    }
}
#endif
} // namespace
