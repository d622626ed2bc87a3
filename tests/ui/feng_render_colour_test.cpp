/*
 * Checks the two steps a front-end colour takes: modulation by a group's colour, then clamping,
 * halving and packing into one word, red in the top byte and alpha in the lowest.
 */
#include "ui/feng_render_colour.h"

#include <gtest/gtest.h>

namespace feng_render_colour_test
{
FEColor Rgba(int r, int g, int b, int a)
{
    FEColor c;
    c.r = r;
    c.g = g;
    c.b = b;
    c.a = a;
    return c;
}

TEST(FEngRenderColour, PackedAtHalfIntensity)
{
    EXPECT_EQ(FEngColorToEpolyColor(Rgba(255, 255, 255, 255)), 0x7F7F7F7Fu);
    EXPECT_EQ(FEngColorToEpolyColor(Rgba(0x20, 0x40, 0x60, 0x80)), 0x10203040u);
    // 256 is held to 255 before it is halved to 0x7F; 3 halves down to 1.
    EXPECT_EQ(FEngColorToEpolyColor(Rgba(1, 0, 3, 256)), 0x0000017Fu);
    EXPECT_EQ(FEngColorToEpolyColor(Rgba(-5, 300, 0, 0)), 0x007F0000u);
}

TEST(FEngRenderColour, GroupColourModulatesWithRounding)
{
    const FEColor half = Rgba(128, 128, 128, 128);
    EXPECT_EQ(FEngModulateColor(Rgba(255, 200, 1, 0), half), Rgba(128, 100, 1, 0));
    // A full 255 is not neutral: (255 x 255 + 128) >> 8 is 254.
    EXPECT_EQ(FEngModulateColor(Rgba(255, 200, 1, 0), Rgba(255, 255, 255, 255)), Rgba(254, 199, 1, 0));
    EXPECT_EQ(FEngModulateColor(Rgba(255, 200, 1, 0), Rgba(0, 0, 0, 0)), Rgba(0, 0, 0, 0));
    EXPECT_EQ(FEngModulateColor(Rgba(100, 100, 100, 100), Rgba(64, 32, 192, 255)), Rgba(25, 13, 75, 100));
}
} // namespace feng_render_colour_test
