/*
 * Paints only a hover or press highlight: a faint rounded fill, stronger when pressed, with a 2 px
 * underline inset 4 px at each side.
 */
#include "TitleButton.h"

#include "../look/Palette.h"

TitleButton::TitleButton (const juce::String& name)
    : juce::Button (name)
{
}

void TitleButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Idle, it draws nothing, so what lies beneath shows through.
    if (! shouldDrawButtonAsHighlighted && ! shouldDrawButtonAsDown)
        return;

    const auto bounds = getLocalBounds().toFloat();

    g.setColour (Palette::white.withAlpha (shouldDrawButtonAsDown ? 0.08f : 0.04f));
    g.fillRoundedRectangle (bounds, 3.0f);

    g.setColour (Palette::text.withAlpha (0.6f));
    g.fillRect (juce::Rectangle<float> (bounds.getX() + 4.0f, bounds.getBottom() - 2.0f,
                                        juce::jmax (0.0f, bounds.getWidth() - 8.0f), 2.0f));
}
