#include "UiFont.h"

juce::Font uiFont (float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (height).withStyle ("Bold"));
#else
    // An unnamed font is the default sans-serif; the bold flag selects style "Bold".
    return juce::Font (height, juce::Font::bold);
#endif
}

juce::Font plainUiFont (float height)
{
#if JUCE_MAJOR_VERSION >= 8
    return juce::Font (juce::FontOptions (juce::String(), height, juce::Font::plain));
#else
    return juce::Font (height, juce::Font::plain);
#endif
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    // Laid out as drawText lays it out. JUCE 8 deprecates the font's own measure;
    // JUCE 7 lacks the static GlyphArrangement::getStringWidth that does this.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    return glyphs.getBoundingBox (0, glyphs.getNumGlyphs(), true).getWidth();
}
