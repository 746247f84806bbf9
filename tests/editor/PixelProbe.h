#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

// Renders drawing code into an ARGB image over a known background, without
// any window, so tests can probe single pixels.
inline juce::Image renderImage (int width, int height, juce::Colour background,
                                const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (background);
    draw (g);
    return image;
}

inline juce::Image renderComponent (juce::Component& component, juce::Colour background)
{
    return renderImage (component.getWidth(), component.getHeight(), background,
                        [&] (juce::Graphics& g) { component.paintEntireComponent (g, false); });
}

// What a colour looks like drawn once over an opaque background.
inline juce::Colour over (juce::Colour background, juce::Colour drawn)
{
    return background.overlaidWith (drawn);
}

// Each of the four channels within tolerance (anti-aliasing, blending rounding).
inline testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected, int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    const auto near = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };

    if (near (actual.getAlpha(), expected.getAlpha()) && near (actual.getRed(), expected.getRed())
        && near (actual.getGreen(), expected.getGreen()) && near (actual.getBlue(), expected.getBlue()))
        return testing::AssertionSuccess();

    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is 0x" << actual.toDisplayString (true)
                                       << ", expected 0x" << expected.toDisplayString (true);
}
