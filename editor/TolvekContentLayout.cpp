/*
 * Places every child of the content in the design space and paints the frame around them. resized
 * cuts a 12-pixel margin, takes the header, module selector row and footer off the edges, gives
 * the meters a right-hand column and splits the rest into the display and two 100-pixel knob rows.
 * It ends with updateModulePanel, which writes the heading areas that paint later reads to draw
 * the section headings and their rules.
 */
#include "TolvekContent.h"

#include "ParameterReaders.h"
#include "look/Palette.h"
#include "look/UiFont.h"
#include "resources/HelpTexts.h"

#include <cmath>

namespace
{
// One heading over a knob row; lives only while painting.
struct SectionHeading
{
    juce::Rectangle<int> area;
    juce::String text;
};

const juce::String separator = juce::String::fromUTF8 ("  \xc2\xb7  ");

juce::Rectangle<float> floatRect (int x, int y, int w, int h)
{
    return juce::Rectangle<int> (x, y, w, h).toFloat();
}
} // namespace

void TolvekContent::resized()
{
    auto r = getLocalBounds().reduced (12);

    // At design size this strip is 876 wide: title 150, bypass 80, gap 8, presets 140, routing
    // 270, gap 24 and blend 190 leave 14 pixels unused.
    auto h = r.removeFromTop (30);
    titleArea = h.removeFromLeft (150);
    titleButton.setBounds (titleArea.withWidth (134));
    bypassButton.setBounds (h.removeFromRight (80));
    h.removeFromRight (8);
    presetsButton.setBounds (h.removeFromRight (140));
    routingChoice.setBounds (h.removeFromLeft (270));
    h.removeFromLeft (24);
    blendArea = h.removeFromLeft (190);
    blendSlider.setBounds (blendArea.reduced (20, 4));

    r.removeFromTop (8);
    auto s = r.removeFromTop (28);
    selectorA.setBounds (s.removeFromLeft (44));
    s.removeFromLeft (4);
    selectorB.setBounds (s.removeFromLeft (44));
    s.removeFromLeft (12);
    // Both modules' mode choices share one place; updateModulePanel shows only the edited
    // module's.
    for (auto& choice : modeChoices)
        choice->setBounds (s);

    auto b = r.removeFromBottom (24);
    undoButton.setBounds (b.removeFromLeft (46));
    b.removeFromLeft (4);
    redoButton.setBounds (b.removeFromLeft (46));
    b.removeFromLeft (16);
    compareAButton.setBounds (b.removeFromLeft (30));
    b.removeFromLeft (4);
    compareBButton.setBounds (b.removeFromLeft (30));
    b.removeFromLeft (4);
    copyButton.setBounds (b.removeFromLeft (48));
    b.removeFromLeft (16);
    b.removeFromLeft (52);  // kept free

    // The footer's right side fills inwards from the edge and the warning label gets what remains:
    // 876 less 296 on the left and 420 on the right leaves 160, or 148 after its insets.
    hintsButton.setBounds (b.removeFromRight (30));
    b.removeFromRight (4);
    languageButton.setBounds (b.removeFromRight (40));
    b.removeFromRight (16);
    ditherChoice.setBounds (b.removeFromRight (170));
    ditherCaptionArea = b.removeFromRight (60);
    ditherCaptionArea.removeFromRight (8);
    b.removeFromRight (8);
    safetyButton.setBounds (b.removeFromRight (92));
    warningLabel.setBounds (b.reduced (6, 0));

    r.removeFromBottom (10);
    r.removeFromTop (8);

    meters.setBounds (r.removeFromRight (212));
    r.removeFromRight (8);

    // At design size what remains is 656 by 508: the two rows and their 24- and 26-pixel heading
    // gaps take 250, so the display is 258 tall.
    commonRowArea = r.removeFromBottom (100);
    r.removeFromBottom (24);
    modeRowArea = r.removeFromBottom (100);
    r.removeFromBottom (26);
    display.setBounds (r);

    // Runs last because it places the knob rows and side views inside the row areas set just
    // above.
    updateModulePanel();
}

void TolvekContent::paint (juce::Graphics& g)
{
    g.fillAll (Palette::well);

    if (logo != nullptr)
        logo->drawWithin (g, floatRect (titleArea.getX(), titleArea.getY(), 30, titleArea.getHeight()),
                          juce::RectanglePlacement::centred, 1.0f);

    g.setColour (Palette::text);
    g.setFont (uiFont (17.0f).withExtraKerningFactor (0.14f));
    // The title starts 38 pixels in, past the 30-pixel logo and an 8-pixel gap.
    g.drawText ("TOLVEK",
                floatRect (titleArea.getX() + 38, titleArea.getY(), juce::jmax (0, titleArea.getWidth() - 38), titleArea.getHeight()),
                juce::Justification::centredLeft, true);

    // The blend letters fade with the slider, which only PARALLEL enables.
    const auto letterAlpha = blendSlider.isEnabled() ? 1.0f : 0.25f;
    g.setFont (uiFont (11.0f));
    g.setColour (Palette::orange.withMultipliedAlpha (letterAlpha));
    g.drawText ("A", floatRect (blendArea.getX(), blendArea.getY(), 14, blendArea.getHeight()),
                juce::Justification::centredLeft, true);
    g.setColour (Palette::blue.withMultipliedAlpha (letterAlpha));
    g.drawText ("B", floatRect (blendArea.getRight() - 14, blendArea.getY(), 14, blendArea.getHeight()),
                juce::Justification::centredRight, true);

    g.setColour (Palette::dim);
    g.setFont (uiFont (10.0f));
    g.drawText ("DITHER", ditherCaptionArea.toFloat(), juce::Justification::centredRight, true);

    const juce::String moduleLetter = editedModule == 0 ? "A" : "B";
    // shownMode is -1 until the panel is first updated; the clamp keeps the help text index within
    // 7 to 13.
    const auto mode = juce::jlimit (0, 6, shownMode);
    auto modeText = "MODULE " + moduleLetter + separator + juce::String::fromUTF8 (helpTexts[7 + mode]);

    if (editedModule != 0 && readRouting (processor) == Routing::Single)
        modeText += separator + "OFF (ROUTING SINGLE)";

    const SectionHeading headings[] {
        { modeHeadingArea, modeText },
        { commonHeadingArea, "MODULE " + moduleLetter + separator + "DETECTOR, CHANNELS, COLOR, MIX" },
    };

    const auto headingColour = Palette::moduleColour (editedModule).withAlpha (0.85f);
    g.setFont (uiFont (9.5f));

    for (const auto& heading : headings)
    {
        const auto x = heading.area.getX();
        const auto y = heading.area.getY();
        const auto w = heading.area.getWidth();
        const auto hh = heading.area.getHeight();
        const auto tw = static_cast<int> (std::ceil (textWidth (g.getCurrentFont(), heading.text)));

        g.setColour (headingColour);
        // The text box is the row width less 6 on each side, but never narrower than the text plus
        // 2, so a heading wider than its row is not clipped.
        g.drawText (heading.text, floatRect (x + 6, y, juce::jmax (0, juce::jmax (w - 12, tw + 2)), hh),
                    juce::Justification::centredLeft, true);

        // The rule runs from just after the text to the end of the row.
        const auto x0 = x + 14 + tw;
        // Example: x = 0, w = 400 and a 200-pixel text give a one-pixel rule from 214 to 394 at
        // half height; a text that overruns the row puts x0 past x1 and no rule is drawn.
        const auto x1 = w > 12 ? x + w - 6 : x + 6;

        if (x0 < x1)
        {
            g.setColour (Palette::outline);
            g.fillRect (juce::Rectangle<float> ((float) x0, (float) (y + hh / 2), (float) (x1 - x0), 1.0f));
        }
    }
}
