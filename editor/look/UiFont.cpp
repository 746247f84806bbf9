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
