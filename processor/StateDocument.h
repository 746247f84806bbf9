#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Host chunks and preset files come from outside and are parsed by the
// framework's XML parser, which recurses once per nesting level, expands DTD
// entities without a bound, loops forever on a processing instruction that
// text follows inside an element, and reads past the end of the text after a
// truncated character reference or a malformed UTF-8 sequence. So a text
// reaches that parser only after a flat, non-recursive check, which accepts
// everything the framework's own writer produces.

// Deeper documents are refused: ours are two levels deep.
inline constexpr int maxStateDocumentDepth = 64;

// An element with more attributes is refused: ours have at most a handful,
// and the framework's tree writer takes time growing with the square of the count.
inline constexpr int maxAttributesPerElement = 1000;

// True when text is valid UTF-8 and, up to the end of its outer element, a
// document of elements, quoted attributes, character data, comments and CDATA
// sections (processing instructions only before the outer element), with
// every '&' starting a predefined or numeric reference, no DTD, at most
// maxDepth nested elements and at most maxAttributesPerElement attributes on
// each. What follows the outer element is never parsed, so it is not looked at.
[[nodiscard]] bool isSafeXmlText (const juce::String& text, int maxDepth = maxStateDocumentDepth);

// True when, in element and all below it, no two attributes of one element
// become the same tree property and no binary attribute ("base64:" name)
// declares more bytes than its data holds. The framework's writer never makes
// either. A tree keeps both of two equal names, reads the first and writes the
// last, so the next save would hold another value than the one in use; and
// the tree reader allocates a declared size up front, gigabytes if asked.
[[nodiscard]] bool hasSoundAttributes (const juce::XmlElement& element);

// The outer element of text when it passes both checks and parses; else null.
[[nodiscard]] std::unique_ptr<juce::XmlElement> parseStateDocument (const juce::String& text);
