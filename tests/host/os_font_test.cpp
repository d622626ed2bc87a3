/*
 * Builds the built-in font in a buffer, decodes its texture sheet and compares single glyphs with
 * rows of text. The fixture repeats the build for each test, and the tests then look characters up
 * through the font's own lookup call. Glyph shapes, baseline, accents, widths and the fallback for
 * unknown characters are all read from those cells.
 */
#include "host/gx_tex_decode.h"
#include "host/gx_texture.h"
#include "host/os_font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The font built into memory of the ANSI size, its sheet decoded to RGBA.
class RomFont : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The buffer has the ANSI size, so another encoding must stop the test before the font is
        // built into it.
        ASSERT_EQ(OSGetFontEncode(), OS_FONT_ENCODE_ANSI);
        ASSERT_TRUE(OSInitFont(Header()));
        const OSFontHeader &h = *Header();
        const u8 *base = mMemory.data();
        mSheet.resize(h.sheetWidth * h.sheetHeight * 4);
        // sheetImage is a byte offset from the start of the font's memory, not a pointer, so the
        // base has to be added.
        ASSERT_EQ(HostGXDecodeTexture(base + h.sheetImage, h.sheetSize, h.sheetFormat, h.sheetWidth, h.sheetHeight, 1,
                                      nullptr, mSheet.data(), static_cast<u32>(mSheet.size())),
                  HOSTGX_DECODE_OK);
    }
    OSFontHeader *Header() { return reinterpret_cast<OSFontHeader *>(mMemory.data()); }

    // The character's cell as rows of '#' (lit) and '.', and its width.
    std::vector<std::string> Cell(unsigned char c, s32 *width = nullptr)
    {
        const OSFontHeader &h = *Header();
        char text[2] = {static_cast<char>(c), 0};
        void *image = nullptr;
        s32 x = 0, y = 0, w = 0;
        // The returned pointer must have moved on by exactly one byte, the length of one character
        // in this encoding.
        EXPECT_EQ(OSGetFontTexture(text, &image, &x, &y, &w), text + 1);
        EXPECT_EQ(image, mMemory.data() + h.sheetImage);
        if (width)
            *width = w;
        std::vector<std::string> rows;
        for (int r = 0; r < h.cellHeight; ++r)
        {
            std::string row;
            // Four bytes make a pixel, and the first one decides whether it is lit. In a sheet 512
            // wide, the pixel at x 15, y 24 starts at (24 x 512 + 15) x 4 = 49212.
            for (int col = 0; col < h.cellWidth; ++col)
                row += mSheet[((y + r) * h.sheetWidth + x + col) * 4] > 128 ? '#' : '.';
            rows.push_back(row);
        }
        return rows;
    }

    // Parentheses give a buffer of that many zero bytes, where braces would be read as a list of
    // elements.
    std::vector<u8> mMemory = std::vector<u8>(OS_FONT_SIZE_ANSI);
    std::vector<u8> mSheet;
};

TEST_F(RomFont, HeaderDescribesOneLatin1SheetOfCells)
{
    const OSFontHeader &h = *Header();
    EXPECT_EQ(h.firstChar, 0x20);
    EXPECT_EQ(h.lastChar, 0xFF);
    EXPECT_EQ(h.cellWidth, 12);
    EXPECT_EQ(h.cellHeight, 24);
    EXPECT_EQ(h.ascent + h.descent, h.cellHeight);
    EXPECT_EQ(h.sheetFormat, GX_TF_I4);
    // The range 0x20 to 0xFF needs 224 cells.
    EXPECT_GE(h.sheetColumn * h.sheetRow, h.lastChar - h.firstChar + 1);
    EXPECT_EQ(h.sheetImage % 32, 0u);
    EXPECT_LE(h.sheetImage + h.sheetSize, OS_FONT_SIZE_ANSI);
    EXPECT_FALSE(OSInitFont(nullptr));
}

TEST_F(RomFont, LettersSitOnTheBaselineWithDescendersBelow)
{
    const OSFontHeader &h = *Header();
    s32 width = 0;
    std::vector<std::string> a = Cell('A', &width);
    EXPECT_EQ(a[4], "..######....");  // the top bar, below the two mark rows
    EXPECT_EQ(a[h.ascent - 1], "##......##..");
    EXPECT_EQ(a[h.ascent], "............");
    EXPECT_EQ(width, 12);

    std::vector<std::string> g = Cell('g');
    EXPECT_EQ(g[h.ascent + 3], "..######....");  // the tail's bottom, below the baseline
}

TEST_F(RomFont, AccentedLettersCarryTheirMarksAboveTheLetter)
{
    std::vector<std::string> aUmlaut = Cell(0xE4);
    std::vector<std::string> a = Cell('a');
    EXPECT_EQ(aUmlaut[4], "..##..##....");  // the dots where a capital's top would be
    // Only the rows from 8 down are compared, because the mark occupies rows above them.
    for (int r = 8; r < 24; ++r)
        EXPECT_EQ(aUmlaut[r], a[r]) << r;

    std::vector<std::string> eAcute = Cell(0xE9);
    EXPECT_EQ(eAcute[4], "......##....");
    std::vector<std::string> capitalAUmlaut = Cell(0xC4);
    EXPECT_EQ(capitalAUmlaut[0], "..##..##....");  // above a capital, in the cell's top rows
}

TEST_F(RomFont, WidthsFollowTheLetterAndUnknownCharactersDrawAsTheInvalidOne)
{
    s32 i = 0, m = 0, space = 0;
    Cell('i', &i);
    Cell('m', &m);
    Cell(' ', &space);
    EXPECT_LT(i, m);
    EXPECT_GT(space, 0);

    s32 question = 0, unknown = 0;
    std::vector<std::string> invalid = Cell(Header()->invalChar, &question);
    // 0x80 lies inside the header's range and 0x1F just below it, yet both must fall back to the
    // same glyph.
    EXPECT_EQ(Cell(0x80, &unknown), invalid);
    EXPECT_EQ(Cell(0x1F), invalid);
    EXPECT_EQ(unknown, question);
}
} // namespace
