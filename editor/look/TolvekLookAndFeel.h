#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look: LookAndFeel_V4's dark scheme with the palette's colours,
// flat button faces, a thin track-and-arc knob, a gradient blend slider and
// word-wrapped tooltips. Custom components paint with the palette directly.
// A text button's trailing menu mark (U+25BE) is drawn as a path, since the
// default fonts may lack the glyph and JUCE 7 has no font fallback.
class TolvekLookAndFeel : public juce::LookAndFeel_V4
{
public:
    TolvekLookAndFeel();

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float minSliderPos, float maxSliderPos,
                           juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height,
                           float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                           juce::Rectangle<int> parentArea) override;
    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // The tooltip text as both tooltip operations measure and draw it:
    // plain 13 px, wrapped at word boundaries within 320 px.
    [[nodiscard]] static juce::TextLayout layoutTooltipText (const juce::String& text);

    // The menu mark a button text may end with, and the triangle drawn in its
    // place: pointing down, half the font height wide, centred on the glyph's
    // cell, its top edge 0.45 and its tip 0.1 font heights above the baseline.
    static constexpr juce::juce_wchar menuMark = 0x25be;
    [[nodiscard]] static juce::Path menuMarkTriangle (juce::Rectangle<float> glyphCell, float baselineY, float fontHeight);
};
