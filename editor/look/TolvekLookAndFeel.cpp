/*
 * Skins LookAndFeel_V4 with the palette so stock JUCE widgets match the editor's custom-painted
 * parts. The constructor sets colour ids that components fall back to when they set none of their
 * own. The draw overrides read some of those colours back through findColour, so a per-component
 * colour still wins. Button text that ends in the menu mark goes through its own layout, which
 * swaps the mark's glyph for menuMarkTriangle. Tooltips are sized in getTooltipBounds and painted
 * in drawTooltip from the same layoutTooltipText result, so the box fits the text it later draws.
 */
#include "TolvekLookAndFeel.h"

#include "Palette.h"
#include "UiFont.h"

#include <cmath>

TolvekLookAndFeel::TolvekLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, Palette::text);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::rotarySliderFillColourId, Palette::orange);
    setColour (juce::Label::textColourId, Palette::text);
    // buttonOnColourId is not a face fill here: drawButtonBackground reads it for the 2-px bar
    // under a toggled-on button.
    setColour (juce::TextButton::buttonOnColourId, Palette::text);
    setColour (juce::TextButton::textColourOnId, Palette::text);
    setColour (juce::TextButton::textColourOffId, Palette::dim);
    setColour (juce::TextEditor::backgroundColourId, Palette::panel);
    setColour (juce::TextEditor::textColourId, Palette::text);
    setColour (juce::TextEditor::outlineColourId, Palette::outline);
    // Half-alpha text, the same colour a slider value box uses for its editing outline.
    setColour (juce::TextEditor::focusedOutlineColourId, Palette::text.withAlpha (0.5f));
    setColour (juce::AlertWindow::backgroundColourId, Palette::background);
    setColour (juce::PopupMenu::backgroundColourId, Palette::background);
    setColour (juce::PopupMenu::textColourId, Palette::text);
    setColour (juce::PopupMenu::headerTextColourId, Palette::dim);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::panel.brighter (0.15f));
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::text);
    setColour (juce::AlertWindow::textColourId, Palette::text);
    setColour (juce::AlertWindow::outlineColourId, Palette::outline);
}

//==============================================================================
void TolvekLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                              bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const bool on = button.getToggleState();
    // Brightening compounds: an on button being pressed is panel.brighter (0.1f).brighter (0.12f).
    // Pressed takes precedence over hover, so the two are never added together.
    auto face = on ? Palette::panel.brighter (0.1f) : Palette::panel;

    if (shouldDrawButtonAsDown)
        face = face.brighter (0.12f);
    else if (shouldDrawButtonAsHighlighted)
        face = face.brighter (0.06f);

    // A disabled button keeps its shape and shows its face at half alpha.
    face = face.withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f);

    const auto bounds = button.getLocalBounds().toFloat();
    g.setColour (face);
    g.fillRoundedRectangle (bounds, 2.0f);

    // The on bar keeps full alpha so a disabled on-state stays readable.
    if (on)
    {
        g.setColour (button.findColour (juce::TextButton::buttonOnColourId));
        // The bar covers the bottom 2 px across the full width, drawn square over the face's
        // rounded corners.
        g.fillRect (bounds.withTop (bounds.getBottom() - 2.0f));
    }
}

juce::Font TolvekLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The font is 52% of the button height, capped at 11.5: a 20-px button gets 10.4 and a 24-px
    // button gets 11.5 rather than 12.48.
    return uiFont (juce::jmin (0.52f * (float) buttonHeight, 11.5f));
}

void TolvekLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                        bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto& text = button.getButtonText();

    // Only text whose last character is the menu mark takes the custom path. Any other text is
    // drawn exactly as the base class draws it.
    if (text.getLastCharacter() != menuMark)
    {
        LookAndFeel_V4::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    // The text is laid out as LookAndFeel_V2::drawButtonText lays it out, so
    // it sits where it always would; only the mark's glyph becomes a path.
    const auto font = getTextButtonFont (button, button.getHeight());
    // Worked through for a 100×24 button with neither side connected: yIndent = min (4, 7) = 4,
    // cornerSize = 12, fontHeight = round (6.9) = 7, both indents = min (7, 8) = 7, and textWidth
    // = 86.
    const int yIndent = juce::jmin (4, button.proportionOfHeight (0.3f));
    const int cornerSize = juce::jmin (button.getHeight(), button.getWidth()) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = button.getWidth() - leftIndent - rightIndent;

    // A button too narrow for any text draws no text at all, mark included.
    if (textWidth <= 0)
        return;

    juce::GlyphArrangement glyphs;
    // The text is fitted into at most two lines, centred inside the indents computed above.
    glyphs.addFittedText (font, text, (float) leftIndent, (float) yIndent, (float) textWidth,
                          (float) (button.getHeight() - yIndent * 2), juce::Justification::centred, 2);

    // Text takes the on or off colour by toggle state, at half alpha when disabled, as the face
    // does. The triangle is filled in this same colour.
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId)
                     .withMultipliedAlpha (button.isEnabled() ? 1.0f : 0.5f));

    // A text cut short to fit ends in an ellipsis instead: drawn as laid out.
    const int last = glyphs.getNumGlyphs() - 1;

    // last is -1 when nothing was laid out. The character test fails when fitting replaced the
    // mark, and the glyphs are then drawn unchanged.
    if (last >= 0 && glyphs.getGlyph (last).getCharacter() == menuMark)
    {
        const auto& mark = glyphs.getGlyph (last);
        // The triangle is built before the glyph is removed, because mark refers into the
        // arrangement that removeRangeOfGlyphs alters.
        const auto triangle = menuMarkTriangle (mark.getBounds(), mark.getBaselineY(), font.getHeight());
        glyphs.removeRangeOfGlyphs (last, 1);
        g.fillPath (triangle);
    }

    glyphs.draw (g);
}

//==============================================================================
void TolvekLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const auto bounds = label.getLocalBounds().toFloat();
    const auto background = label.findColour (juce::Label::backgroundColourId);

    // A transparent background skips the fill entirely, which is the case for ordinary labels.
    if (! background.isTransparent())
    {
        g.setColour (background);
        // The strip is inset 4 px on each side, with its width clamped at zero so a label under 8
        // px wide gets an empty rectangle rather than a negative one.
        g.fillRoundedRectangle ({ bounds.getX() + 4.0f, bounds.getY(),
                                  juce::jmax (0.0f, bounds.getWidth() - 8.0f), bounds.getHeight() },
                                2.0f);
    }

    if (label.isBeingEdited())
    {
        // The text editor shows the text; only mark the editing area.
        g.setColour (label.findColour (juce::Label::outlineWhenEditingColourId));
        // The 0.5-px offset and 1-px height cut keep the 1-px stroke inside the label. It uses the
        // same 4-px side inset as the fill, so the outline frames the strip.
        g.drawRoundedRectangle ({ bounds.getX() + 4.0f, bounds.getY() + 0.5f,
                                  juce::jmax (0.0f, bounds.getWidth() - 8.0f),
                                  juce::jmax (0.0f, bounds.getHeight() - 1.0f) },
                                2.0f, 1.0f);
        // While editing, no text is drawn, so the editor's text is not doubled by the label's own.
        return;
    }

    // Disabled labels drop to 40% alpha, against 50% for buttons.
    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (label.isEnabled() ? 1.0f : 0.4f));
    g.setFont (getLabelFont (label));
    // The text is drawn in one line inside the label's border, with no horizontal squeezing
    // allowed.
    g.drawFittedText (label.getText(), label.getBorderSize().subtractedFrom (label.getLocalBounds()),
                      label.getJustificationType(), 1, 1.0f);
}

//==============================================================================
void TolvekLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float, float, juce::Slider::SliderStyle,
                                          juce::Slider& slider)
{
    // A disabled slider draws its track and thumb at a quarter of their alpha.
    const float m = slider.isEnabled() ? 1.0f : 0.25f;
    const float centreY = (float) y + (float) height / 2.0f;

    const juce::Rectangle<float> track ((float) x, centreY - 1.5f, (float) width, 3.0f);
    // The 3-px track runs the full width, blending from orange on the left to blue on the right.
    // These are the palette's colours for modules A and B.
    g.setGradientFill (juce::ColourGradient (Palette::orange.withMultipliedAlpha (m), track.getX(), track.getCentreY(),
                                             Palette::blue.withMultipliedAlpha (m), track.getRight(), track.getCentreY(),
                                             false));
    g.fillRect (track);

    g.setColour (Palette::text.withMultipliedAlpha (m));
    // The thumb is a 6×16 bar centred on sliderPos and on the track.
    g.fillRoundedRectangle ({ sliderPos - 3.0f, centreY - 8.0f, 6.0f, 16.0f }, 1.5f);
}

void TolvekLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                          float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                          juce::Slider& slider)
{
    const auto r = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height).reduced (3.0f);
    // Using the smaller side keeps the knob round in bounds that are not square.
    const float s = juce::jmin (r.getWidth(), r.getHeight());
    const auto c = r.getCentre();
    const float radius = s / 2.0f;

    // The value's angle is linear in sliderPos. With a start of -2.4, an end of 2.4 and a position
    // of 0.5, it is 0, which pointAt maps straight up.
    const float to = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    const bool enabled = slider.isEnabled();
    const float m = enabled ? 1.0f : 0.3f;
    // Hover has no effect on a disabled knob.
    const bool hovered = enabled && slider.isMouseOverOrDragging();
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId).withMultipliedAlpha (m);

    const juce::PathStrokeType stroke (3.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt);
    const auto strokeArc = [&] (float fromAngle, float toAngle, juce::Colour colour)
    {
        juce::Path arc;
        // The arc sits 2 px inside the radius, so the 3-px butt stroke stays within the reduced
        // bounds.
        arc.addCentredArc (c.x, c.y, radius - 2.0f, radius - 2.0f, 0.0f, fromAngle, toAngle, true);
        g.setColour (colour);
        g.strokePath (arc, stroke);
    };

    // The track stays at full alpha: a disabled knob still shows its travel.
    strokeArc (rotaryStartAngle, rotaryEndAngle, Palette::panel);

    // A bipolar knob fills from its zero point.
    float from = rotaryStartAngle;
    const auto range = slider.getRange();

    // The fill starts from zero only when the range strictly spans it. For -1..1 with no skew,
    // zero maps to proportion 0.5, the middle angle; a range starting at 0 fills from the start
    // angle.
    if (range.getStart() < 0.0 && range.getEnd() > 0.0)
        from = rotaryStartAngle + (float) slider.valueToProportionOfLength (0.0) * (rotaryEndAngle - rotaryStartAngle);

    // Arcs shorter than 0.01 radian are skipped. jmin and jmax order the angles because a value
    // below the zero point gives to < from.
    if (std::abs (to - from) > 0.01f)
        strokeArc (juce::jmin (from, to), juce::jmax (from, to), fill);

    // The body is 16 px narrower than the knob, leaving an 8-px ring for the arc: s = 60 gives d =
    // 44.
    const float d = s - 16.0f;
    const auto body = juce::Rectangle<float> (d, d).withCentre (c);
    // Hover lightens the body fill. Both body colours, like the outline's, fade with m when
    // disabled.
    g.setColour (juce::Colour (hovered ? 0xff2a3039u : 0xff20252cu).withMultipliedAlpha (m));
    g.fillEllipse (body);

    g.setColour (juce::Colour (0xff363e49u).withMultipliedAlpha (m));
    g.drawEllipse (body.reduced (0.5f), 1.0f);

    const auto pointAt = [&] (float distance)
    {
        return juce::Point<float> (c.x + distance * std::sin (to), c.y - distance * std::cos (to));
    };

    // While hovered, the pointer takes the fill colour; otherwise it is drawn in text colour.
    g.setColour (hovered ? fill : Palette::text.withMultipliedAlpha (m));
    // The pointer runs from 0.25 d to 0.46 d from the centre, inside the body's 0.5 d radius: for
    // d = 44, from 11 to 20.24 px.
    g.drawLine ({ pointAt (0.25f * d), pointAt (0.46f * d) }, 2.6f);
}

namespace
{
// The text editor a value box opens takes the box's colours, which would give
// it an opaque black fill and a 2-px outline of its own over the box. Made
// clear, it shows the text over the box's strip and 1-px editing outline.
// Stateless, so one object serves every box.
struct ClearValueBoxEditor final : juce::Label::Listener
{
    // The listener interface requires this. Nothing here reacts to text changes.
    void labelTextChanged (juce::Label*) override {}

    void editorShown (juce::Label*, juce::TextEditor& editor) override
    {
        // Set on the editor itself, so these override the colours it took from the box.
        editor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        editor.setColour (juce::TextEditor::outlineColourId, juce::Colours::transparentBlack);
        editor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::transparentBlack);
    }
};
} // namespace

juce::Label* TolvekLookAndFeel::createSliderTextBox (juce::Slider& slider)
{
    // A single function-local static, created on first use and added to every box this look
    // creates.
    static ClearValueBoxEditor clearEditor;
    auto* label = juce::LookAndFeel_V4::createSliderTextBox (slider);

    // Colours are set on the label itself, so they take precedence over the look's defaults.
    label->setColour (juce::Label::outlineColourId, juce::Colours::transparentBlack);
    // drawLabel strokes this colour around the strip while the box is being edited.
    label->setColour (juce::Label::outlineWhenEditingColourId, Palette::text.withAlpha (0.5f));
    label->setColour (juce::Label::backgroundColourId, Palette::panel);
    label->setColour (juce::Label::textColourId, Palette::text);
    // Plain 11.5 px, the same cap as the bold button font.
    label->setFont (plainUiFont (11.5f));
    label->addListener (&clearEditor);
    return label;
}

//==============================================================================
juce::TextLayout TolvekLookAndFeel::layoutTooltipText (const juce::String& text)
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::centredLeft);
    attributed.append (text, plainUiFont (13.0f), Palette::text);

    juce::TextLayout layout;
    // The text wraps at 320 px. Shorter text lays out narrower, so the tooltip shrinks to fit it.
    layout.createLayout (attributed, 320.0f);
    return layout;
}

// For a font height of 11.5 on baseline 20 with the cell centred at x 50, the top edge spans x
// 47.125 to 52.875 at y 14.825, and the tip is at y 18.85.
juce::Path TolvekLookAndFeel::menuMarkTriangle (juce::Rectangle<float> glyphCell, float baselineY, float fontHeight)
{
    const float halfWidth = 0.25f * fontHeight;
    const float centreX = glyphCell.getCentreX();

    juce::Path triangle;
    triangle.addTriangle (centreX - halfWidth, baselineY - 0.45f * fontHeight,
                          centreX + halfWidth, baselineY - 0.45f * fontHeight,
                          centreX, baselineY - 0.1f * fontHeight);
    return triangle;
}

juce::Rectangle<int> TolvekLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos,
                                                          juce::Rectangle<int> parentArea)
{
    const auto layout = layoutTooltipText (tipText);
    // The padding of 20 and 14 matches the 10-px and 7-px insets drawTooltip lays the text into.
    const int w = (int) std::ceil (layout.getWidth()) + 20;
    const int h = (int) std::ceil (layout.getHeight()) + 14;

    // Open away from the area's centre so the tip stays clear of the pointer.
    const int x = screenPos.x > parentArea.getCentreX() ? screenPos.x - w - 12 : screenPos.x + 24;
    const int y = screenPos.y > parentArea.getCentreY() ? screenPos.y - h - 6 : screenPos.y + 6;

    // Constraining may pull a large tip back over the pointer near the area's edges.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void TolvekLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;

    g.setColour (Palette::panel.brighter (0.08f));
    g.fillRoundedRectangle ({ 0.0f, 0.0f, w, h }, 3.0f);

    g.setColour (Palette::outline.brighter (0.2f));
    // The half-pixel inset and 1-px cut keep the 1-px outline within the component. Widths are
    // clamped at zero for tiny sizes.
    g.drawRoundedRectangle ({ 0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) }, 3.0f, 1.0f);

    // The layout is rebuilt from the text on every paint, with the same wrap width the bounds were
    // measured with.
    layoutTooltipText (text).draw (g, { 10.0f, 7.0f, juce::jmax (0.0f, w - 20.0f), juce::jmax (0.0f, h - 14.0f) });
}
