// The check that stands before the framework's XML parser: it must pass every
// document the framework writes and refuse what makes the parser crash, hang
// or read past the text.
#include "processor/StateDocument.h"

#include <juce_data_structures/juce_data_structures.h>

#include <gtest/gtest.h>

#include <random>

namespace
{
// Each element sits directly inside the one before and is named by its index, so the tags match:
// nested (2) gives "<e0><e1></e1></e0>", and a depth of zero gives an empty string.
juce::String nested (int depth)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < depth; ++i)
        text << "<e" << i << ">";
    // Counts down from depth - 1 to 0, so the innermost element is closed first and the nesting
    // stays well formed.
    for (int i = depth; --i >= 0;)
        text << "</e" << i << ">";
    return text.toString();
}

// Property values with everything a writer has to escape or may meet in a tree.
juce::String awkwardText (std::mt19937& random)
{
    // The pool mixes XML-special characters, control characters and non-ASCII code points, so the
    // writer must escape or encode each of them for the round trip to hold.
    static const juce::juce_wchar pool[] = { 'a', 'Z', '0', ' ', '&', '<', '>', '"', '\'', ';', '#', '\t', '\r', '\n',
                                             1, 0x1f, 0x7f, 0xe9, 0x20ac, 0xfeff, 0x1f600, '/', '=', '?', '!', '-', ']' };
    std::uniform_int_distribution<size_t> pick (0, std::size (pool) - 1);
    // A length of 0 is allowed, so empty property values are covered too.
    std::uniform_int_distribution<int> length (0, 12);

    juce::String text;
    for (int i = length (random); --i >= 0;)
        text += juce::String::charToString (pool[pick (random)]);
    return text;
}

juce::ValueTree randomTree (std::mt19937& random, int depth)
{
    // Names with '.', ':' or '-' are used as element names as they stand. Property names have
    // those characters removed and the loop index appended, so "a.b-c" becomes "abc2" when i is 2.
    static const char* const names[] = { "STATE", "PARAM", "x", "Extra_1", "a.b-c", "n:s" };
    std::uniform_int_distribution<size_t> pickName (0, std::size (names) - 1);
    std::uniform_int_distribution<int> count (0, 4);

    juce::ValueTree tree (names[pickName (random)]);
    for (int i = count (random); --i >= 0;)
        tree.setProperty (juce::String (names[pickName (random)]).removeCharacters (".:-") + juce::String (i),
                          awkwardText (random), nullptr);

    // A depth of 1 always gives a leaf. Each deeper level adds 0 to 4 children, so a depth-5 tree
    // has at most 1 + 4 + 16 + 64 + 256 elements.
    if (depth > 1)
        for (int i = count (random); --i >= 0;)
            tree.appendChild (randomTree (random, depth - 1), nullptr);

    return tree;
}
} // namespace

TEST (StateDocument, PassesEveryDocumentTheFrameworkWrites)
{
    // The fixed seed makes every run build the same 300 trees, so a failing text can be
    // reproduced.
    std::mt19937 random (1234);

    for (int i = 0; i < 300; ++i)
    {
        // The depth cycles through 1 to 5, so shallow and deep trees alternate.
        const auto tree = randomTree (random, 1 + i % 5);
        const auto xml = tree.createXml();

        // Both the indented default format and the single-line format are tried, because they
        // differ in the whitespace between elements.
        for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine() })
        {
            const auto text = xml->toString (format);
            ASSERT_TRUE (isSafeXmlText (text)) << text;

            const auto parsed = parseStateDocument (text);
            ASSERT_NE (parsed, nullptr) << text;
            // Comparing with the original tree shows that parsing kept every property and child,
            // not just that the text was accepted.
            EXPECT_TRUE (juce::ValueTree::fromXml (*parsed).isEquivalentTo (tree)) << text;
        }
    }
}

TEST (StateDocument, AcceptsHandWrittenXmlOfTheUsualKinds)
{
    const char* const texts[] = {
        "<STATE/>",
        "  \r\n<STATE a='single' b = \"spaced\" >text</STATE >",
        "<?xml version=\"1.0\"?><!-- note --><?app data?>\n<STATE><!-- c -->t<![CDATA[<not> &a tag]]>t</STATE>",
        "<STATE a=\"&AMP;&Lt;&#65;&#x1F600;&#X7f;&#123456789012;\">&amp;&gt;</STATE>",
        "<STATE><PARAM id=\"x\"/></WRONGNAME>",  // the parser ignores end-tag names
        "<STATE/> whatever follows <<< &",       // never parsed
    };

    for (const auto* text : texts)
    {
        EXPECT_TRUE (isSafeXmlText (text)) << text;
        EXPECT_NE (parseStateDocument (text), nullptr) << text;
    }

    // Exactly maxStateDocumentDepth levels must pass; the refused cases below show that one more
    // level fails.
    EXPECT_TRUE (isSafeXmlText (nested (maxStateDocumentDepth)));

    juce::String manyAttributes = "<STATE";
    // This builds exactly maxAttributesPerElement attributes. Passing at that count and failing at
    // one more shows that the limit is inclusive.
    for (int i = 0; i < maxAttributesPerElement; ++i)
        manyAttributes << " a" << i << "=\"" << i << "\"";
    EXPECT_TRUE (isSafeXmlText (manyAttributes + "/>"));
    EXPECT_FALSE (isSafeXmlText (manyAttributes + " one=\"more\"/>"));
}

TEST (StateDocument, RefusesWhatThePassedParserMisreads)
{
    // Each case pairs a label for the failure message with the text to be refused.
    const struct
    {
        const char* name;
        juce::String text;
    } cases[] = {
        { "empty", "" },
        { "processing instruction then text inside an element", "<s><?pi x?>text</s>" },
        { "invalid UTF-8: a lone continuation byte", juce::String::fromUTF8 ("<s a=\"\x80\"/>", -1) },
        { "invalid UTF-8: a sequence cut by the end", juce::String::fromUTF8 ("<s a=\"\xf0", -1) },
        { "DTD with an entity that expands itself", "<!DOCTYPE s [<!ENTITY a \"&xa;\">]><s v=\"&a;\"/>" },
        { "DTD reading a file", "<!DOCTYPE s SYSTEM \"/dev/zero\"><s v=\"&a;\"/>" },
        { "DTD after the root started", "<s><!DOCTYPE t></s>" },
        { "one level too deep", nested (maxStateDocumentDepth + 1) },
        { "very deep", nested (50000) },
        { "hex reference cut at the end", "<s a=\"&#x" },
        { "decimal reference cut at the end", "<s>&#12" },
        { "named reference without semicolon", "<s a=\"&amp\"/>" },
        { "undeclared entity", "<s a=\"&nbsp;\"/>" },
        { "entity name holding tags", "<s>&<a><a><a>;</s>" },
        { "empty references", "<s a=\"&#;&#x;\"/>" },
        { "too many digits", "<s a=\"&#x123456789;\"/>" },
        { "unquoted attribute", "<s a=1/>" },
        { "attribute without value", "<s a/>" },
        { "unterminated value", "<s a=\"1/>" },
        { "unterminated comment", "<!-- <s/>" },
        { "unterminated CDATA", "<s><![CDATA[</s>" },
        { "unclosed element", "<s><t/>" },
        { "space before the name", "< s/>" },
        { "text before the root", "x<s/>" },
        { "NUL inside", juce::String::fromUTF8 ("<s>\0</s>", 8) },
    };

    for (const auto& c : cases)
    {
        // Both calls must refuse the text, which holds only if parseStateDocument itself rejects
        // everything isSafeXmlText rejects.
        EXPECT_FALSE (isSafeXmlText (c.text)) << c.name;
        EXPECT_EQ (parseStateDocument (c.text), nullptr) << c.name;
    }
}

TEST (StateDocument, BinaryPropertiesPassOnlyWhenTheirDataHoldsTheDeclaredSize)
{
    // The framework's own binary properties, of every length around a boundary.
    for (size_t size = 0; size < 20; ++size)
    {
        // Sizes 0 through 19 include the empty block. Each byte is i * 37 + 1 truncated to a char,
        // so the data varies from byte to byte.
        juce::MemoryBlock data (size);
        for (size_t i = 0; i < size; ++i)
            data[i] = static_cast<char> (i * 37 + 1);

        juce::ValueTree tree ("STATE");
        tree.setProperty ("blob", data, nullptr);
        const auto text = tree.toXmlString();

        const auto parsed = parseStateDocument (text);
        ASSERT_NE (parsed, nullptr) << text;
        EXPECT_TRUE (juce::ValueTree::fromXml (*parsed).isEquivalentTo (tree)) << text;
    }

    // Each value becomes a base64:x attribute. The number before the dot is the declared byte
    // count and the text after it is the data. "3.AA" fails because two characters carry 12 bits,
    // fewer than 3 bytes; "1.AA" fits, and a value with no dot is read as plain text.
    const struct
    {
        const char* value;
        bool passes;
    } cases[] = {
        { "2000000000.", false },  // would allocate 2 GB of zeros
        { "-1.AAAA", false },      // would ask for SIZE_MAX bytes
        { "3.AA", false },         // 12 bits hold 1 byte
        { "1.AA", true },
        { "no dot: plain text", true },
    };

    for (const auto& c : cases)
    {
        // For "1.AA" this builds <STATE><PARAM base64:x="1.AA"/></STATE>.
        const auto text = juce::String ("<STATE><PARAM base64:x=\"") + c.value + "\"/></STATE>";
        // Only acceptance is checked here: a non-null result must match the expected passes flag.
        EXPECT_EQ (parseStateDocument (text) != nullptr, c.passes) << c.value;
    }
}

TEST (StateDocument, TwoAttributesBecomingOneTreePropertyAreRefused)
{
    // A tree would read the first and write the last: the next save would
    // hold another value than the one in use.
    const struct
    {
        const char* text;
        bool passes;
    } cases[] = {
        { "<STATE><PARAM id=\"dig_th\" value=\"-3\" value=\"-9\"/></STATE>", false },
        { "<STATE a=\"1\"><X a=\"1\"/></STATE>", true },             // other elements
        { "<STATE x=\"text\" base64:x=\"1.AA\"/>", false },           // both become x
        { "<STATE x=\"text\" base64:x=\"no dot\"/>", true },          // read as text: base64:x
    };

    // A repeated attribute, or a text attribute and a base64 attribute naming the same property,
    // makes the document fail. The same name on different elements, or a base64 value without a
    // dot, passes.
    for (const auto& c : cases)
        EXPECT_EQ (parseStateDocument (c.text) != nullptr, c.passes) << c.text;
}
