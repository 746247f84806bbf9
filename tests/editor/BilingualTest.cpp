/*
 * Tests bilingual, which joins a Spanish and an English text around the 0x1f separator into one
 * juce::String, and bilingualHalf, which splits such a tip and returns one half: false picks the
 * Spanish half, true the English one. A null half counts as empty, a tip with no separator is
 * shown whole, and only the first separator splits.
 */
#include "editor/Bilingual.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
TEST (Bilingual, JoinsSpanishAndEnglishAroundTheSeparator)
{
    const auto tip = bilingual (u8"Umbral de compresi\u00f3n", "Compression threshold");
    EXPECT_EQ (tip, juce::String::fromUTF8 (u8"Umbral de compresi\u00f3n\x1f" "Compression threshold"));
    // The Spanish half is 20 characters but one byte longer in UTF-8, so the expected length
    // detects a byte-by-byte copy.
    EXPECT_EQ (tip.length(), 20 + 1 + 21) << "UTF-8 is decoded, not copied byte by byte";

    EXPECT_EQ (bilingual (nullptr, "English"), juce::String ("\x1f" "English"));
    EXPECT_EQ (bilingual ("Espa", nullptr), juce::String ("Espa\x1f"));
}

struct HalfCase
{
    const char* what;
    const char* tip;
    const char* spanish;
    const char* english;
};

// Lets gtest name each parameter by its what field instead of dumping its bytes.
void PrintTo (const HalfCase& c, std::ostream* os) { *os << c.what; }

class BilingualHalf : public testing::TestWithParam<HalfCase> {};

TEST_P (BilingualHalf, ShowsTheHalfOfTheHelpLanguage)
{
    const auto& c = GetParam();
    EXPECT_EQ (bilingualHalf (c.tip, false), juce::String (c.spanish));
    EXPECT_EQ (bilingualHalf (c.tip, true), juce::String (c.english));
}

INSTANTIATE_TEST_SUITE_P (Cases, BilingualHalf, testing::Values (
    HalfCase { "both halves", "Umbral\x1fThreshold", "Umbral", "Threshold" },
    HalfCase { "no separator shows whole", "Ratio", "Ratio", "Ratio" },
    HalfCase { "separator first: nothing in Spanish", "\x1fThreshold", "", "Threshold" },
    HalfCase { "separator last: nothing in English", "Umbral\x1f", "Umbral", "" },
    HalfCase { "only the first separator splits", "a\x1f" "b\x1f" "c", "a", "b\x1f" "c" },
    HalfCase { "empty tip", "", "", "" }));
} // namespace
