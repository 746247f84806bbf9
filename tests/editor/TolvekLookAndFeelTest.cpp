/*
 * Checks TolvekLookAndFeel by rendering into images and probing pixels: the palette's exact
 * colours, the rotary knob's track, arc and disabled fade, text button faces and their on bar, the
 * button and text-box fonts, the presets button's menu mark, labels, the linear slider, and
 * tooltip drawing, wrapping and placement. Colours expected for faded parts are built with over
 * from the backdrop and the colour at the fade's alpha, so they match what the drawing leaves on
 * the black or clear background the image starts with.
 */
#include "editor/look/TolvekLookAndFeel.h"
#include "editor/look/Palette.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

namespace
{
// Opaque black backdrop for pixels compared by colour.
const juce::Colour black { 0xff000000u };
// Fully transparent backdrop, so alpha 0 afterwards shows nothing was drawn there.
const juce::Colour clear { 0x00000000u };

// Alpha bytes of the disabled fades: 0.3 x 255, 0.5 x 255, 0.25 x 255.
constexpr juce::uint8 knobFade = 76;
constexpr juce::uint8 buttonFade = 128;
constexpr juce::uint8 sliderFade = 64;

//==============================================================================
// The palette's values written out: the drawing tests compare pixels with the
// palette's own colours, so a wrong value there shows only here.
TEST (Palette, HoldsTheElevenColours)
{
    // Each row holds a printed name, the palette colour and its expected ARGB value.
    const struct
    {
        const char* name;
        juce::Colour colour;
        juce::uint32 argb;
    } cases[] = {
        { "background", Palette::background, 0xff13161bu },
        { "well", Palette::well, 0xff0b0d10u },
        { "panel", Palette::panel, 0xff1e232au },
        { "outline", Palette::outline, 0xff2a313au },
        { "grey", Palette::grey, 0xff566270u },
        { "text", Palette::text, 0xffe8ecf1u },
        { "dim", Palette::dim, 0xff7f8996u },
        { "orange", Palette::orange, 0xffff7a33u },
        { "blue", Palette::blue, 0xff6fb7e0u },
        { "red", Palette::red, 0xffe5484du },
        { "white", Palette::white, 0xffffffffu },
    };

    // The failure message shows the colour's actual value next to its name.
    for (const auto& c : cases)
        EXPECT_EQ (c.colour.getARGB(), c.argb) << c.name << " is " << c.colour.toString();
}

//==============================================================================
// A 100 x 100 knob from -2.5 to +2.5 rad: centre (50, 50), arcs of radius 45,
// body diameter 78. (4, 50) lies on the arcs at the left, (95, 50) at the right.
struct KnobCase
{
    const char* what;
    double minimum, maximum, value;
    bool enabled;
    // Expected colours at (4, 50) on the left and (95, 50) on the right.
    juce::Colour left, right;
};

void PrintTo (const KnobCase& c, std::ostream* os) { *os << c.what; }

class RotaryKnob : public testing::TestWithParam<KnobCase>
{
protected:
    // The slider's range and enabled state are set first because the look and feel reads them from
    // the slider argument. setValue sends no notification.
    juce::Image draw (double minimum, double maximum, double value, bool enabled)
    {
        slider.setRange (minimum, maximum);
        slider.setValue (value, juce::dontSendNotification);
        slider.setEnabled (enabled);
        // The proportion along the range: for -12..12 and value 0 it is 0.5, the point the bipolar
        // cases fill from.
        const auto position = (float) slider.valueToProportionOfLength (value);
        return renderImage (100, 100, black, [&] (juce::Graphics& g)
                            { lnf.drawRotarySlider (g, 0, 0, 100, 100, position, -2.5f, 2.5f, slider); });
    }

    // Declared before the slider, so it is destroyed after it.
    TolvekLookAndFeel lnf;
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };

    // TearDown detaches the look and feel again before the fixture's members are destroyed.
    void SetUp() override { slider.setLookAndFeel (&lnf); }
    void TearDown() override { slider.setLookAndFeel (nullptr); }
};

TEST_P (RotaryKnob, DrawsTrackAndValueArc)
{
    const auto& c = GetParam();
    const auto image = draw (c.minimum, c.maximum, c.value, c.enabled);
    EXPECT_TRUE (pixelIs (image, 4, 50, c.left)) << "left of the arc";
    EXPECT_TRUE (pixelIs (image, 95, 50, c.right)) << "right of the arc";
}

INSTANTIATE_TEST_SUITE_P (Cases, RotaryKnob, testing::Values (
    KnobCase { "unipolar at mid fills from the start", 0.0, 1.0, 0.5, true, Palette::orange, Palette::panel },
    KnobCase { "range starting at zero fills from the start", 0.0, 24.0, 12.0, true, Palette::orange, Palette::panel },
    KnobCase { "bipolar at zero shows no arc", -12.0, 12.0, 0.0, true, Palette::panel, Palette::panel },
    KnobCase { "bipolar above zero fills from zero upwards", -12.0, 12.0, 12.0, true, Palette::panel, Palette::orange },
    KnobCase { "bipolar below zero fills from zero downwards", -12.0, 12.0, -12.0, true, Palette::orange, Palette::panel },
    KnobCase { "disabled fades the arc but not the track", 0.0, 1.0, 0.5, false,
               over (Palette::panel, Palette::orange.withAlpha (knobFade)), Palette::panel }));

// Disabled, the body is compared with its colour at the knob fade over black, and the pointer with
// the text colour at that fade over the faded body.
TEST_F (RotaryKnob, DisabledBodyAndPointerFadeToThirtyPercent)
{
    // Value at mid points straight up: the pointer covers x 49..50 from y 14 to 30.
    const juce::Colour body { 0xff20252cu };

    const auto enabled = draw (0.0, 1.0, 0.5, true);
    EXPECT_TRUE (pixelIs (enabled, 30, 50, body));
    // (50, 25) lies on the pointer, which points straight up at mid value.
    EXPECT_TRUE (pixelIs (enabled, 50, 25, Palette::text));

    const auto disabled = draw (0.0, 1.0, 0.5, false);
    const auto fadedBody = over (black, body.withAlpha (knobFade));
    EXPECT_TRUE (pixelIs (disabled, 30, 50, fadedBody));
    EXPECT_TRUE (pixelIs (disabled, 50, 25, over (fadedBody, Palette::text.withAlpha (knobFade))));
}

//==============================================================================
struct ButtonCase
{
    const char* what;
    bool on, enabled, highlighted, down;
    // Expected colour of the face at y 8 and of the bottom row at y 23.
    juce::Colour face, bottomRow;
};

void PrintTo (const ButtonCase& c, std::ostream* os) { *os << c.what; }

class TextButtonFace : public testing::TestWithParam<ButtonCase> {};

TEST_P (TextButtonFace, FillsFaceAndOnBar)
{
    const auto& c = GetParam();
    TolvekLookAndFeel lnf;
    juce::TextButton button;
    // 60 x 24: the face is probed at rows 8 and 21 and the on bar at row 23, the last row.
    button.setSize (60, 24);
    button.setToggleState (c.on, juce::dontSendNotification);
    button.setEnabled (c.enabled);
    // The bar is expected in this on colour, not in any palette default.
    button.setColour (juce::TextButton::buttonOnColourId, Palette::blue);

    // The colour argument is ignored: red would show if it were used.
    const auto image = renderImage (60, 24, black, [&] (juce::Graphics& g)
                                    { lnf.drawButtonBackground (g, button, Palette::red, c.highlighted, c.down); });

    EXPECT_TRUE (pixelIs (image, 30, 8, c.face)) << "face";
    EXPECT_TRUE (pixelIs (image, 30, 23, c.bottomRow)) << "bottom row";
    // Row 21 must still be face, so the bar covers at most the last two rows.
    EXPECT_TRUE (pixelIs (image, 30, 21, c.face)) << "above the bar";
}

// The face colour while on and idle. Disabled, it is faded to half alpha while the bar stays
// opaque blue.
const juce::Colour onFace { 0xff32373du };

INSTANTIATE_TEST_SUITE_P (Cases, TextButtonFace, testing::Values (
    ButtonCase { "off", false, true, false, false, Palette::panel, Palette::panel },
    ButtonCase { "off hovered", false, true, true, false, juce::Colour (0xff2a2f36u), juce::Colour (0xff2a2f36u) },
    ButtonCase { "off pressed wins over hovered", false, true, true, true, juce::Colour (0xff363a40u), juce::Colour (0xff363a40u) },
    ButtonCase { "on", true, true, false, false, onFace, Palette::blue },
    ButtonCase { "on pressed", true, true, false, true, juce::Colour (0xff474c51u), Palette::blue },
    ButtonCase { "off disabled at half alpha", false, false, false, false,
                 over (black, Palette::panel.withAlpha (buttonFade)), over (black, Palette::panel.withAlpha (buttonFade)) },
    ButtonCase { "on disabled keeps its bar opaque", true, false, false, false,
                 over (black, onFace.withAlpha (buttonFade)), Palette::blue }));

TEST (TextButtonFont, IsBoldAtFiftyTwoPercentOfTheHeightUpTo11_5)
{
    TolvekLookAndFeel lnf;
    juce::TextButton button;

    // 52% of the height, capped at 11.5: 22 gives 11.44, 20 gives 10.4 and 10 gives 5.2, while 23
    // (11.96) and 24 (12.48) are cut to 11.5.
    for (const auto& [height, expected] : { std::pair { 24, 11.5f }, { 23, 11.5f }, { 22, 11.44f }, { 20, 10.4f }, { 10, 5.2f } })
    {
        const auto font = lnf.getTextButtonFont (button, height);
        EXPECT_NEAR (font.getHeight(), expected, 1e-4f) << "button height " << height;
        EXPECT_TRUE (font.isBold()) << "button height " << height;
    }
}

//==============================================================================
// The presets button's "Init  \u25be" at its size, 140 x 30: the text stays where
// the framework lays it out, and the mark is a triangle in the text colour,
// whether or not the font has the glyph (without it, a box would show).
class MenuMarkButton : public testing::Test
{
protected:
    MenuMarkButton()
    {
        button.setLookAndFeel (&lnf);
        button.setSize (140, 30);
        button.setButtonText (text);

        // The framework's own layout of the text: 7 px indents, 4 px above and below.
        glyphs.addFittedText (font, text, 7.0f, 4.0f, 126.0f, 22.0f, juce::Justification::centred, 2);
    }

    // Detaches the look and feel before the members are destroyed.
    ~MenuMarkButton() override { button.setLookAndFeel (nullptr); }

    // How much of the text colour covers a pixel over the button face, 0..1.
    static float coverage (const juce::Image& image, int x, int y)
    {
        // The green channel scales linearly from the panel's green (0) to the dim text colour's
        // green (1).
        return (image.getPixelAt (x, y).getFloatGreen() - Palette::panel.getFloatGreen())
               / (Palette::dim.getFloatGreen() - Palette::panel.getFloatGreen());
    }

    // "Init", two spaces and the character 0x25be checked below.
    const juce::String text { juce::CharPointer_UTF8 ("Init  \xe2\x96\xbe") };
    TolvekLookAndFeel lnf;
    juce::TextButton button;
    // Initialised after lnf and button, which are declared above it.
    const juce::Font font { lnf.getTextButtonFont (button, 30) };
    juce::GlyphArrangement glyphs;
};

TEST_F (MenuMarkButton, DrawsTheMarkAsATrianglePointingDown)
{
    // Seven glyphs: the four letters, two spaces, then the mark at index 6.
    ASSERT_EQ (glyphs.getNumGlyphs(), 7);
    const auto& mark = glyphs.getGlyph (6);
    ASSERT_EQ (mark.getCharacter(), (juce::juce_wchar) 0x25be);

    const auto image = renderComponent (button, black);
    const float h = font.getHeight();
    const float centreX = mark.getBounds().getCentreX();
    const float baseline = mark.getBaselineY();
    // Columns one font height wide, centred on the mark, so a row's summed coverage takes in the
    // whole triangle.
    const int left = (int) std::floor (centreX - 0.5f * h);
    const int right = (int) std::ceil (centreX + 0.5f * h);

    // Summed over a pixel row, the coverage is the triangle's width there:
    // 0.5 h at 0.45 h above the baseline, narrowing to the tip at 0.1 h.
    const auto rowWidth = [&] (int y)
    {
        float sum = 0.0f;
        for (int x = left; x <= right; ++x)
            sum += coverage (image, x, y);
        return sum;
    };

    // With h 11.5 the triangle spans rows from about 5.2 px to 1.2 px above the baseline.
    const int top = (int) std::ceil (baseline - 0.45f * h);
    const int tip = (int) std::floor (baseline - 0.1f * h);
    // At least a few rows must lie between the top and the tip for the width check to mean
    // anything.
    ASSERT_LT (top + 2, tip);

    for (int y = top; y < tip; ++y)
    {
        // Measured from the pixel row's centre. The width falls linearly from 0.5 h at 0.45 h
        // above the baseline to 0 at 0.1 h, within 0.35 px.
        const float above = baseline - ((float) y + 0.5f);
        EXPECT_NEAR (rowWidth (y), 0.5f * h * (above - 0.1f * h) / (0.35f * h), 0.35f) << "row " << y;
    }

    EXPECT_TRUE (pixelIs (image, (int) centreX, (int) (baseline - 0.3f * h), Palette::dim)) << "inside the triangle";

    // A box glyph would stand on the baseline and reach up to the capitals.
    for (int y = tip + 1; y <= (int) baseline + 2; ++y)
        EXPECT_NEAR (rowWidth (y), 0.0f, 0.05f) << "below the tip, row " << y;

    // From the height of the capitals down to just above the triangle, no coverage.
    for (int y = (int) (baseline - 0.75f * h); y < top - 1; ++y)
        EXPECT_NEAR (rowWidth (y), 0.0f, 0.05f) << "above the triangle, row " << y;
}

TEST_F (MenuMarkButton, LeavesTheRestOfTheTextWhereTheFrameworkDrawsIt)
{
    const auto image = renderComponent (button, black);

    const auto expected = renderImage (140, 30, black, [&] (juce::Graphics& g)
    {
        // The reference image: the same background, then plain fitted text in the dim colour with
        // the same font and margins.
        lnf.drawButtonBackground (g, button, {}, false, false);
        g.setColour (Palette::dim);
        g.setFont (font);
        g.drawFittedText (text, 7, 4, 126, 22, juce::Justification::centred, 2);
    });

    // Up to the end of the "t"; the two spaces and the mark follow.
    const int end = (int) std::ceil (glyphs.getGlyph (3).getBounds().getRight());

    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < end; ++x)
            ASSERT_TRUE (pixelIs (image, x, y, expected.getPixelAt (x, y), 0)) << "\"Init\" and the face";
}

//==============================================================================
TEST (SliderTextBox, IsAPanelStripInsetFourPixelsWithPlainText)
{
    TolvekLookAndFeel lnf;
    juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox };
    slider.setLookAndFeel (&lnf);

    // The caller owns the returned label.
    std::unique_ptr<juce::Label> box (lnf.createSliderTextBox (slider));
    box->setLookAndFeel (&lnf);
    box->setSize (60, 20);

    // Unlike the button font, the text box uses 11.5 px regular text.
    EXPECT_FLOAT_EQ (box->getFont().getHeight(), 11.5f);
    EXPECT_FALSE (box->getFont().isBold());

    const auto image = renderComponent (*box, clear);
    // On the 60 px box, x 1 and x 58 stay transparent while x 10 is panel: the strip is inset on
    // both sides.
    EXPECT_EQ (image.getPixelAt (1, 10).getAlpha(), 0) << "left inset";
    EXPECT_TRUE (pixelIs (image, 10, 10, Palette::panel));
    EXPECT_EQ (image.getPixelAt (58, 10).getAlpha(), 0) << "right inset";

    // Both are detached before lnf, declared first, is destroyed last.
    box->setLookAndFeel (nullptr);
    slider.setLookAndFeel (nullptr);
}

TEST (LabelDrawing, TransparentLabelDrawsOnlyTheInsetOutlineWhileEdited)
{
    TolvekLookAndFeel lnf;
    juce::Label label;
    label.setLookAndFeel (&lnf);
    label.setSize (60, 20);
    // Red marks the outline, so it cannot be confused with any fill.
    label.setColour (juce::Label::outlineWhenEditingColourId, Palette::red);
    label.setEditable (true);

    const auto draw = [&] { return renderImage (60, 20, clear, [&] (juce::Graphics& g) { lnf.drawLabel (g, label); }); };

    // The outline is drawn only while the editor is open.
    label.showEditor();
    ASSERT_TRUE (label.isBeingEdited());
    const auto editing = draw();
    // The top edge sits on row 0, while x 1 stays empty, so the inset applies only at the sides.
    EXPECT_TRUE (pixelIs (editing, 30, 0, Palette::red)) << "top edge of the outline";
    EXPECT_EQ (editing.getPixelAt (30, 10).getAlpha(), 0) << "no fill inside";
    EXPECT_EQ (editing.getPixelAt (1, 10).getAlpha(), 0) << "nothing left of the inset";

    label.hideEditor (true);
    const auto idle = draw();
    // When not editing, a transparent label draws nothing at the top edge.
    EXPECT_EQ (idle.getPixelAt (30, 0).getAlpha(), 0) << "no outline when not edited";

    label.setLookAndFeel (nullptr);
}

//==============================================================================
TEST (LinearSlider, DrawsGradientTrackAndThumbFadingWhenDisabled)
{
    TolvekLookAndFeel lnf;
    juce::Slider slider { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };

    for (const bool enabled : { true, false })
    {
        // The same slider is redrawn once enabled and once disabled.
        slider.setEnabled (enabled);
        const auto image = renderImage (200, 20, black, [&] (juce::Graphics& g)
                                        { lnf.drawLinearSlider (g, 0, 0, 200, 20, 100.0f, 0.0f, 200.0f,
                                                                juce::Slider::LinearHorizontal, slider); });
        // Disabled, each colour is expected at the slider fade over black.
        const auto faded = [enabled] (juce::Colour c) { return enabled ? c : over (black, c.withAlpha (sliderFade)); };

        SCOPED_TRACE (enabled ? "enabled" : "disabled");
        // A tolerance of 3 allows for the gradient from orange at the left to blue at the right.
        EXPECT_TRUE (pixelIs (image, 1, 10, faded (Palette::orange), 3)) << "left end of the track";
        EXPECT_TRUE (pixelIs (image, 198, 10, faded (Palette::blue), 3)) << "right end of the track";
        // The thumb is at the given position x 100 and reaches above the track at row 4.
        EXPECT_TRUE (pixelIs (image, 100, 4, faded (Palette::text))) << "thumb above the track";
        // Row 4 away from the thumb keeps the black backdrop.
        EXPECT_TRUE (pixelIs (image, 60, 4, black)) << "nothing above the track beside the thumb";
    }
}

//==============================================================================
TEST (TooltipDrawing, FillsFaceAndBorder)
{
    TolvekLookAndFeel lnf;
    const auto image = renderImage (200, 40, black, [&] (juce::Graphics& g) { lnf.drawTooltip (g, "Tip", 200, 40); });

    // Row 4 lies inside the face and rows 0 and column 199 on the border.
    EXPECT_TRUE (pixelIs (image, 5, 4, juce::Colour (0xff2e3339u))) << "face";
    EXPECT_TRUE (pixelIs (image, 100, 0, juce::Colour (0xff4d535au))) << "top border";
    EXPECT_TRUE (pixelIs (image, 199, 20, juce::Colour (0xff4d535au))) << "right border";
}

TEST (TooltipLayout, WrapsLongTextWithin320Pixels)
{
    // Static: the layout can be measured without a look and feel.
    const auto shortLayout = TolvekLookAndFeel::layoutTooltipText ("Threshold");
    EXPECT_EQ (shortLayout.getNumLines(), 1);

    const auto longLayout = TolvekLookAndFeel::layoutTooltipText (
        "The level above which the compressor starts to reduce the gain of the signal, in decibels "
        "relative to full scale, measured after the input gain.");
    EXPECT_GT (longLayout.getNumLines(), 1);
    // Long text wraps onto more lines instead of growing wider than 320 px.
    EXPECT_LE (longLayout.getWidth(), 320.0f);
}

struct TipCase
{
    const char* what;
    juce::Rectangle<int> area;
    juce::Point<int> mouse;
    // Whether the tip is expected right of and below the mouse.
    bool opensRight, opensBelow;
};

void PrintTo (const TipCase& c, std::ostream* os) { *os << c.what; }

class TooltipBounds : public testing::TestWithParam<TipCase> {};

TEST_P (TooltipBounds, OpensAwayFromTheAreaCentre)
{
    const auto& c = GetParam();
    TolvekLookAndFeel lnf;
    const juce::String tip ("Threshold");

    const auto layout = TolvekLookAndFeel::layoutTooltipText (tip);
    // The layout size plus 20 px of horizontal and 14 px of vertical padding.
    const int w = (int) std::ceil (layout.getWidth()) + 20;
    const int h = (int) std::ceil (layout.getHeight()) + 14;

    const auto bounds = lnf.getTooltipBounds (tip, c.mouse, c.area);
    EXPECT_EQ (bounds.getWidth(), w);
    EXPECT_EQ (bounds.getHeight(), h);
    // To the right the tip starts 24 px past the mouse. To the left it ends 12 px before it.
    // Vertically the gap is 6 px either way.
    EXPECT_EQ (bounds.getX(), c.opensRight ? c.mouse.x + 24 : c.mouse.x - w - 12);
    EXPECT_EQ (bounds.getY(), c.opensBelow ? c.mouse.y + 6 : c.mouse.y - h - 6);
}

// On the 1000 x 800 area the centre is (500, 400), which counts as left and above. In the offset
// area the centre is (1400, 500), so (1300, 600) opens right and above.
INSTANTIATE_TEST_SUITE_P (Cases, TooltipBounds, testing::Values (
    TipCase { "left of and above the centre", { 0, 0, 1000, 800 }, { 100, 100 }, true, true },
    TipCase { "right of and below the centre", { 0, 0, 1000, 800 }, { 900, 700 }, false, false },
    TipCase { "on the centre counts as left and above", { 0, 0, 1000, 800 }, { 500, 400 }, true, true },
    TipCase { "one past the centre", { 0, 0, 1000, 800 }, { 501, 401 }, false, false },
    TipCase { "centre of an offset area", { 1000, 200, 800, 600 }, { 1300, 600 }, true, false }));

TEST (TooltipBoundsCut, ATipLargerThanTheAreaFillsItFromTheTopLeft)
{
    TolvekLookAndFeel lnf;
    const juce::Rectangle<int> area (50, 30, 200, 40);
    const auto tip = juce::String::repeatedString ("A long tooltip that needs several lines of text. ", 8);

    // A tip larger than the area gets the whole area, whatever the mouse position.
    EXPECT_EQ (lnf.getTooltipBounds (tip, { 240, 60 }, area), area);
    EXPECT_EQ (lnf.getTooltipBounds (tip, { 60, 35 }, area), area);
}
} // namespace
