#include "PixelProbe.h"

#include "editor/look/UiFont.h"

#include <cmath>

// textWidth measures what drawText draws: a line drawn from x = 0 has its last
// inked pixel inside the measured width, at most a side bearing short of it.
TEST (TextWidth, EndsWhereTheDrawnLineEnds)
{
    const struct { const char* text; float height; } cases[] = {
        { "MODULE A", 9.5f },
        { "MODULE B  DETECTOR, CHANNELS, COLOR, MIX", 9.5f },
        { "SAFETY OFF", 11.5f },
        { "W", 24.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        const auto font = uiFont (c.height);
        const float width = textWidth (font, c.text);

        const auto image = renderImage (400, 40, juce::Colours::black, [&] (juce::Graphics& g)
        {
            g.setColour (juce::Colours::white);
            g.setFont (font);
            g.drawText (c.text, juce::Rectangle<float> (0.0f, 0.0f, 400.0f, 40.0f), juce::Justification::centredLeft, false);
        });

        int lastInk = -1;
        for (int x = 0; x < image.getWidth(); ++x)
            for (int y = 0; y < image.getHeight(); ++y)
                if (image.getPixelAt (x, y).getBrightness() > 0.1f)
                    lastInk = x;

        EXPECT_LE (lastInk, static_cast<int> (std::floor (width)));
        EXPECT_GT (static_cast<float> (lastInk), width - 0.2f * c.height);
    }

    EXPECT_EQ (textWidth (uiFont (10.0f), {}), 0.0f);
}
