#include "StateDocument.h"

#include <cstring>
#include <set>
#include <vector>

namespace
{
using Char = juce::juce_wchar;

// The parser's own name characters: its table below 160, letters and digits above.
bool isNameChar (Char c) noexcept
{
    static constexpr juce::uint32 legalChars[] = { 0, 0x7ff6000, 0x87fffffe, 0x7fffffe, 0 };

    const auto code = static_cast<juce::uint32> (c);

    if (code < 160)
        return (legalChars[code >> 5] & (1u << (code & 31))) != 0;

    return juce::CharacterFunctions::isLetterOrDigit (c);
}

// Walks decoded text that ends with a 0, in step with the framework's parser.
class Scanner
{
public:
    explicit Scanner (const Char* textToScan) noexcept : p (textToScan) {}

    bool document (int maxDepth) noexcept
    {
        if (! skipMisc())
            return false;

        if (*p != '<' || ! isNameChar (p[1]))
            return false;

        int depth = 0;

        for (;;)
        {
            // p is at the '<' of a start tag.
            ++p;
            skipName();

            bool selfClosing = false;

            if (! attributes (selfClosing))
                return false;

            if (! selfClosing && ++depth > maxDepth)
                return false;

            if (depth == 0)
                return true;  // the outer element was empty

            // Content until the next start tag, or until the outer element closes.
            for (;;)
            {
                if (! content())
                    return false;

                if (p[1] == '/')
                {
                    if (! endTag())
                        return false;

                    if (--depth == 0)
                        return true;

                    continue;
                }

                break;  // a start tag
            }
        }
    }

private:
    const Char* p;

    static bool isSpace (Char c) noexcept { return c != 0 && juce::CharacterFunctions::isWhitespace (c); }

    void skipSpace() noexcept
    {
        while (isSpace (*p))
            ++p;
    }

    void skipName() noexcept
    {
        while (isNameChar (*p))
            ++p;
    }

    bool startsWith (const char* ascii) const noexcept
    {
        for (int i = 0; ascii[i] != 0; ++i)
            if (p[i] != static_cast<Char> (ascii[i]))
                return false;

        return true;
    }

    // Moves past the first `terminator` at or after `from` characters on.
    bool skipPast (int from, const char* terminator) noexcept
    {
        for (int i = 0; i < from; ++i)
            if (p[i] == 0)
                return false;

        p += from;

        while (*p != 0)
        {
            if (startsWith (terminator))
            {
                p += static_cast<int> (std::strlen (terminator));
                return true;
            }

            ++p;
        }

        return false;
    }

    // Whitespace, comments and processing instructions (the XML declaration
    // among them) before the outer element.
    bool skipMisc() noexcept
    {
        for (;;)
        {
            skipSpace();

            if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                if (! skipPast (2, "?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    // p is at '&'. Only what the parser reads without a DTD and without
    // running off the end: the five predefined names (any letter case, as the
    // parser compares them), up to 8 hex digits or up to 12 decimal digits.
    bool reference() noexcept
    {
        ++p;

        for (const char* name : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            int i = 0;

            while (name[i] != 0 && juce::CharacterFunctions::toLowerCase (p[i]) == static_cast<Char> (name[i]))
                ++i;

            if (name[i] == 0)
            {
                p += i;
                return true;
            }
        }

        if (*p != '#')
            return false;

        ++p;
        const bool hex = *p == 'x' || *p == 'X';
        const int maxDigits = hex ? 8 : 12;

        if (hex)
            ++p;

        int digits = 0;

        while (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9'))
        {
            if (++digits > maxDigits)
                return false;

            ++p;
        }

        if (digits == 0 || *p != ';')
            return false;

        ++p;
        return true;
    }

    // After the name of a start tag: attributes, then '>' or "/>".
    bool attributes (bool& selfClosing) noexcept
    {
        for (int count = 0;; ++count)
        {
            if (count > maxAttributesPerElement)
                return false;

            skipSpace();

            if (p[0] == '/' && p[1] == '>')
            {
                p += 2;
                selfClosing = true;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                return true;
            }

            if (! isNameChar (*p))
                return false;

            skipName();
            skipSpace();

            if (*p != '=')
                return false;

            ++p;
            skipSpace();

            const Char quote = *p;

            if (quote != '"' && quote != '\'')
                return false;

            ++p;

            while (*p != quote)
            {
                if (*p == 0)
                    return false;

                if (*p == '&')
                {
                    if (! reference())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            ++p;
        }
    }

    // Character data, comments and CDATA sections, up to the '<' of a start
    // or end tag. A processing instruction here is refused: followed by
    // text, it sends the parser round in a loop without end.
    bool content() noexcept
    {
        for (;;)
        {
            if (*p == 0)
                return false;

            if (*p == '&')
            {
                if (! reference())
                    return false;

                continue;
            }

            if (*p != '<')
            {
                ++p;
                continue;
            }

            if (startsWith ("<!--"))
            {
                if (! skipPast (4, "-->"))
                    return false;
            }
            else if (startsWith ("<![CDATA["))
            {
                if (! skipPast (9, "]]>"))
                    return false;
            }
            else if (p[1] == '/' || isNameChar (p[1]))
            {
                return true;
            }
            else
            {
                return false;  // "<!DOCTYPE", "<?", "< x" and the like
            }
        }
    }

    // p is at "</": a name, optional whitespace, '>'. The parser does not
    // compare the name with the open element's, so neither does this.
    bool endTag() noexcept
    {
        p += 2;

        if (! isNameChar (*p))
            return false;

        skipName();
        skipSpace();

        if (*p != '>')
            return false;

        ++p;
        return true;
    }
};
} // namespace

bool isSafeXmlText (const juce::String& text, int maxDepth)
{
    // On malformed UTF-8 the parser's way of stepping over a character can
    // skip the terminating zero, and the framework's own conversions
    // miscount; text read from a host chunk may be anything.
    const auto* utf8 = text.toRawUTF8();

    if (! juce::CharPointer_UTF8::isValidString (utf8, static_cast<int> (text.getNumBytesAsUTF8())))
        return false;

    // The characters as the parser decodes them, ending with a 0.
    std::vector<Char> chars;
    chars.reserve (text.getNumBytesAsUTF8() + 1);

    for (auto p = text.getCharPointer();;)
    {
        const auto c = p.getAndAdvance();
        chars.push_back (c);

        if (c == 0)
            break;
    }

    return Scanner (chars.data()).document (maxDepth);
}

bool hasSoundAttributes (const juce::XmlElement& element)
{
    std::set<juce::String> propertyNames;

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        auto name = element.getAttributeName (i);
        const auto& value = element.getAttributeValue (i);
        const int dot = value.indexOfChar ('.');

        // The framework reads "base64:" attributes with a dot as binary data:
        // the byte count, the dot, six bits per character.
        if (name.startsWith ("base64:") && dot >= 0)
        {
            const auto declared = value.substring (0, dot).getLargeIntValue();
            const auto characters = static_cast<juce::int64> (value.substring (dot + 1).length());

            if (declared < 0 || declared > (characters * 6 + 7) / 8)
                return false;

            name = name.substring (7);
        }

        if (! propertyNames.insert (name).second)
            return false;
    }

    // Depth is bounded by isSafeXmlText.
    for (const auto* child : element.getChildIterator())
        if (! hasSoundAttributes (*child))
            return false;

    return true;
}

std::unique_ptr<juce::XmlElement> parseStateDocument (const juce::String& text)
{
    if (! isSafeXmlText (text))
        return {};

    auto xml = juce::XmlDocument::parse (text);

    if (xml == nullptr || ! hasSoundAttributes (*xml))
        return {};

    return xml;
}
