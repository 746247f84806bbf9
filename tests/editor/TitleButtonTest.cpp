/*
 * Checks how TitleButton paints for each combination of hover and press. Idle must leave every
 * pixel transparent. Otherwise the button draws a white face at alpha 10 when hovered or 20 when
 * pressed, with pressed winning, plus a text-coloured bar on the bottom row inset from the sides.
 */
#include "editor/components/TitleButton.h"
#include "editor/look/Palette.h"
#include "PixelProbe.h"

#include <gtest/gtest.h>

#include <ostream>

namespace
{
const juce::Colour clear { 0x00000000u };

struct TitleCase
{
    const char* what;
    bool highlighted, down;
    juce::uint8 faceAlpha;  // 0: nothing drawn
};

void PrintTo (const TitleCase& c, std::ostream* os) { *os << c.what; }

class TitleButtonPaint : public testing::TestWithParam<TitleCase> {};

TEST_P (TitleButtonPaint, DrawsOnlyAHoverOrPressHighlight)
{
    const auto& c = GetParam();
    TitleButton button;
    button.setSize (120, 30);

    // The image starts fully transparent, so any drawn pixel shows up as non-zero alpha.
    const auto image = renderImage (120, 30, clear, [&] (juce::Graphics& g) { button.paintButton (g, c.highlighted, c.down); });

    if (c.faceAlpha == 0)
    {
        // ASSERT stops the test at the first painted pixel instead of reporting thousands.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 120; ++x)
                ASSERT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << "pixel (" << x << ", " << y << ")";

        return;
    }

    const auto face = Palette::white.withAlpha (c.faceAlpha);
    EXPECT_TRUE (pixelIs (image, 60, 10, face)) << "face";
    // The bottom row, y 29, must show the text colour at alpha 153 over the face. At x 2 only the
    // face shows.
    EXPECT_TRUE (pixelIs (image, 60, 29, over (face, Palette::text.withAlpha ((juce::uint8) 153)))) << "bar";
    EXPECT_TRUE (pixelIs (image, 2, 29, face)) << "the bar is inset 4 px";
}

INSTANTIATE_TEST_SUITE_P (Cases, TitleButtonPaint, testing::Values (
    TitleCase { "idle paints nothing", false, false, 0 },
    TitleCase { "hovered", true, false, 10 },
    TitleCase { "pressed", false, true, 20 },
    TitleCase { "pressed wins over hovered", true, true, 20 }));
} // namespace
