// The disc's fonts as drawn from DejaVu Sans: the glyph records place each glyph where FreeType
// itself draws it, and the written bytes are pinned.
#include "support/typeface_writer.h"

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
using testsupport::TypefaceFont;

// FreeType's own drawing of a string: pen from 0, baseline at the face's ascender, kerned.
std::vector<uint8_t> FreeTypeDrawnString(const std::string &path, int pixelSize, const std::string &text, int width,
                                    int height)
{
    // One coverage byte per pixel, row by row. The blank buffer is also what a caller gets when
    // the face can't be loaded.
    std::vector<uint8_t> out(size_t(width) * height, 0);
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    // The calls depend on each other in this order, and the chain stops at the first that fails.
    // The failure is added without leaving the function, since a fatal assertion needs a void one.
    if (FT_Init_FreeType(&lib) != 0 || FT_New_Face(lib, path.c_str(), 0, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0)
    {
        ADD_FAILURE() << "cannot load " << path;
        return out;
    }
    // FreeType's metrics are in 64ths of a pixel. Adding 63 before the shift rounds up, so 769
    // gives 13 and 768 gives 12.
    const int ascender = static_cast<int>((face->size->metrics.ascender + 63) >> 6);
    long pen = 0;
    FT_UInt previous = 0;
    for (unsigned char c : text)
    {
        const FT_UInt index = FT_Get_Char_Index(face, c);
        // Kerning belongs to a pair, so the first character has none; 0 stands for no previous
        // glyph.
        if (previous != 0)
        {
            FT_Vector k{};
            FT_Get_Kerning(face, previous, index, FT_KERNING_DEFAULT, &k);
            pen += (k.x + 32) >> 6;
        }
        // The comparison is exact, so hinting matters: another mode would change both the bitmaps
        // and the advances.
        FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_FORCE_AUTOHINT | FT_LOAD_RENDER);
        const FT_GlyphSlot slot = face->glyph;
        for (unsigned row = 0; row < slot->bitmap.rows; ++row)
            for (unsigned col = 0; col < slot->bitmap.width; ++col)
            {
                // The bitmap's top is measured upwards from the baseline while rows count down.
                // With an ascender of 13 and a top of 10, the first row lands on y = 3.
                const long x = pen + slot->bitmap_left + col, y = ascender - slot->bitmap_top + row;
                // Pixels outside the buffer are dropped. Where two glyphs share a pixel the
                // greater coverage stays, so a later glyph's blank margin can't erase an earlier
                // one.
                if (x >= 0 && x < width && y >= 0 && y < height) // kerned neighbours overlap
                    out[size_t(y) * width + x] =
                        std::max(out[size_t(y) * width + x], slot->bitmap.buffer[row * slot->bitmap.pitch + col]);
            }
        // Adding 32 rounds to the nearest whole pixel: an advance of 475 gives 507 >> 6 = 7.
        pen += (slot->advance.x + 32) >> 6;
        previous = index;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return out;
}

// 32-bit FNV-1a; the product wraps modulo 2^32 by design.
uint32_t TypefaceFnv1a(const std::vector<uint8_t> &bytes, uint32_t h = 2166136261u)
{
    for (uint8_t b : bytes)
        h = (h ^ b) * 16777619u;
    return h;
}

// Shows zero coverage as a dot, 1 to 127 as a plus and 128 upwards as a hash, with a line break
// after each row. The width must not be 0.
std::string CoveragePicture(const std::vector<uint8_t> &coverage, int width)
{
    std::string s;
    for (size_t i = 0; i < coverage.size(); ++i)
        s += std::string(coverage[i] == 0 ? "." : coverage[i] < 128 ? "+" : "#") + ((i + 1) % width ? "" : "\n");
    return s;
}

// The face is a function, so the font is fetched when a test runs and not while the table is
// built. Path and size go to FreeType alone and must match what that function draws.
struct TypefaceCase
{
    const char *name;
    const TypefaceFont &(*face)();
    const char *path;
    int pixelSize;
};

class TypefaceFontTest : public ::testing::TestWithParam<TypefaceCase>
{
};

TEST_P(TypefaceFontTest, GlyphRecordsDrawTheStringAsFreeTypeDoes)
{
    const TypefaceCase &c = GetParam();
    const TypefaceFont &face = c.face();
    // The second string brings in kerned pairs such as AV, along with digits and punctuation.
    for (const std::string text : {"Aa0", "AVATAR 1/2:30.5"})
    {
        const int width = 16 * static_cast<int>(text.size()), height = static_cast<int>(face.lineHeight) + 4;
        const std::vector<uint8_t> fromFont = testsupport::DrawWithGlyphFont(face, text, width, height);
        const std::vector<uint8_t> fromFreeType = FreeTypeDrawnString(c.path, c.pixelSize, text, width, height);
        int lit = 0;
        for (uint8_t v : fromFreeType)
            lit += v > 0;
        // Guards against an empty success, as two blank drawings would also be equal.
        EXPECT_GT(lit, 20) << text;
        // The picture makes a mismatch readable, but it shows 1 and 127 alike, so the bytes are
        // compared as well.
        EXPECT_EQ(CoveragePicture(fromFont, width), CoveragePicture(fromFreeType, width)) << text;
        EXPECT_EQ(fromFont, fromFreeType) << text;
    }
}

TEST_P(TypefaceFontTest, EveryPrintableCharacterHasAGlyphInsideTheAtlas)
{
    const TypefaceFont &face = GetParam().face();
    // The 95 characters from the space to the tilde. It is fatal because the checks below rely on
    // the records' order.
    ASSERT_EQ(face.glyphs.size(), size_t(0x7E - 0x20 + 1));
    for (size_t i = 0; i < face.glyphs.size(); ++i)
    {
        const auto &g = face.glyphs[i];
        EXPECT_EQ(g.code, 0x20 + i); // the engine indexes the records from the space
        // Holds for the space too, which must move the pen though it draws nothing.
        EXPECT_GT(g.advanceX, 0) << g.code;
        // The quad's texture span reaches one texel past the glyph, its filtered edges one more.
        EXPECT_GE(g.u, 2u) << g.code;
        EXPECT_LE(g.u + g.width + 2u, face.atlas.width) << g.code;
        EXPECT_LE(g.v + g.height, face.atlas.height) << g.code;
        EXPECT_LE(g.offsetY + g.height, static_cast<int>(face.lineHeight) + 1) << g.code;
        // Neighbouring records with the same v share an atlas row. A glyph at u = 2 and 7 wide
        // keeps the next one at 11 or beyond.
        if (i > 0 && face.glyphs[i - 1].v == g.v)
            EXPECT_GE(g.u, face.glyphs[i - 1].u + face.glyphs[i - 1].width + 2u) << g.code; // clear columns between
    }
}

INSTANTIATE_TEST_SUITE_P(DiscFonts, TypefaceFontTest,
                         ::testing::Values(TypefaceCase{"Body", &testsupport::BodyTypeface,
                                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 13},
                                           TypefaceCase{"Hud", &testsupport::HudTypeface,
                                                    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 18}),
                         [](const auto &info) { return std::string(info.param.name); });

// The written chunks and atlases are the same bytes on every machine with the pinned typeface.
TEST(TypefaceFontBytes, WrittenFontsHoldTheirChecksums)
{
    const TypefaceFont &body = testsupport::BodyTypeface();
    const TypefaceFont &hud = testsupport::HudTypeface();
    // Chunk and pixels are hashed separately for each font, so a failure tells which of them
    // changed.
    EXPECT_EQ(TypefaceFnv1a(testsupport::TypefaceFontChunk("FONT", "FONT_TEX", body).Chunk()), 2301609297u);
    EXPECT_EQ(TypefaceFnv1a(body.atlas.pixels), 1960016477u);
    EXPECT_EQ(TypefaceFnv1a(testsupport::TypefaceFontChunk("FONT", "FONT_TEX", hud).Chunk()), 1842586006u);
    EXPECT_EQ(TypefaceFnv1a(hud.atlas.pixels), 4093897152u);
}

TEST(TypefaceFontBytes, MissingFaceIsAClearError)
{
    // Only the path is changed, and the error has to name it. An exception of another type isn't
    // caught here and fails the test.
    testsupport::TypefaceSpec spec;
    spec.facePath = "/nonexistent/face.ttf";
    try
    {
        testsupport::RasteriseTypeface(spec);
        ADD_FAILURE() << "no error";
    }
    catch (const std::runtime_error &e)
    {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/face.ttf"), std::string::npos);
    }
}
} // namespace
