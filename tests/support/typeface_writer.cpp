/*
 * Rasterises a range of characters with FreeType into glyph records, kerning lists and one white
 * atlas whose alpha holds the coverage. RasteriseTypeface does the work, and BodyTypeface and
 * HudTypeface each keep one result for the life of the program. TypefaceFontChunk and
 * TypefaceTexture turn such a result into the font and texture descriptions, which belong together
 * because the glyphs' u and v index that atlas. DrawWithGlyphFont replays the layout from the same
 * records in software, and StampTexture uses it to put text on a plate.
 */
#include "support/typeface_writer.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <limits>
#include <memory>
#include <stdexcept>

namespace testsupport
{
namespace
{
// Light hinting (vertical only) keeps the stems on whole pixels without the bytecode interpreter,
// whose results vary with FreeType's build options.
constexpr FT_Int32 kTypefaceLoadFlags = FT_LOAD_TARGET_LIGHT | FT_LOAD_FORCE_AUTOHINT;

// Releases FreeType on every way out of RasteriseTypeface, including the throws. The face goes
// first because closing the library also destroys the faces it still owns.
struct TypefaceLibrary
{
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~TypefaceLibrary()
    {
        if (face)
            FT_Done_Face(face);
        if (lib)
            FT_Done_FreeType(lib);
    }
};

// Converts only when the value fits T and throws otherwise, so an oversized glyph stops the build
// of the font instead of wrapping; a width of 256 fails for uint8_t.
template <class T> T NarrowGlyphField(long v, const char *what)
{
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
        throw std::runtime_error(std::string("typeface: a glyph's ") + what + " does not fit its record");
    return static_cast<T>(v);
}
} // namespace

TypefaceFont RasteriseTypeface(const TypefaceSpec &spec)
{
    TypefaceLibrary ft;
    if (FT_Init_FreeType(&ft.lib) != 0)
        throw std::runtime_error("typeface: FreeType does not start");
    if (FT_New_Face(ft.lib, spec.facePath.c_str(), 0, &ft.face) != 0)
        throw std::runtime_error("typeface: cannot load " + spec.facePath + " (fonts-dejavu-core)");
    if (FT_Set_Pixel_Sizes(ft.face, 0, static_cast<FT_UInt>(spec.pixelSize)) != 0)
        throw std::runtime_error("typeface: no size " + std::to_string(spec.pixelSize));

    TypefaceFont out;
    const FT_Size_Metrics &m = ft.face->size->metrics;
    // FreeType's metrics are in 1/64 pixel, and adding 63 before the shift rounds up: 780 gives
    // 843 >> 6 = 13. The descender is negative below the baseline, so it is negated first.
    out.ascender = static_cast<int>((m.ascender + 63) >> 6);
    out.lineHeight = static_cast<uint32_t>(out.ascender + ((-m.descender + 63) >> 6));

    struct Bitmap
    {
        int width = 0, rows = 0;
        std::vector<uint8_t> coverage;
    };
    std::vector<Bitmap> bitmaps;
    // The range includes spec.last. The 32-bit counter can pass 0xFFFF, so a 16-bit last of that
    // value still ends the loop.
    for (uint32_t c = spec.first; c <= spec.last; ++c)
    {
        if (FT_Load_Char(ft.face, c, kTypefaceLoadFlags) != 0 || FT_Render_Glyph(ft.face->glyph, FT_RENDER_MODE_NORMAL) != 0)
            throw std::runtime_error("typeface: cannot draw character " + std::to_string(c));
        const FT_GlyphSlot slot = ft.face->glyph;
        Bitmap b;
        b.width = static_cast<int>(slot->bitmap.width);
        b.rows = static_cast<int>(slot->bitmap.rows);
        // FreeType's rows are pitch bytes apart, which may be more than the width. Copying by
        // pixel leaves coverage tightly packed at width bytes a row, as the atlas copy below
        // expects.
        for (int y = 0; y < b.rows; ++y)
            for (int x = 0; x < b.width; ++x)
                b.coverage.push_back(slot->bitmap.buffer[y * slot->bitmap.pitch + x]);
        GlyphSpec g{static_cast<uint16_t>(c)};
        g.width = NarrowGlyphField<uint8_t>(b.width, "width");
        g.height = NarrowGlyphField<uint8_t>(b.rows, "height");
        g.offsetX = NarrowGlyphField<int8_t>(slot->bitmap_left, "left offset");
        // bitmap_top counts up from the baseline, while the record counts down from the line's
        // top: with an ascender of 13 and a top of 10, the glyph starts 3 pixels down.
        g.offsetY = NarrowGlyphField<int8_t>(out.ascender - slot->bitmap_top, "top offset");
        // Adding 32, half a pixel, rounds the 1/64-pixel advance to the nearest whole one: 500
        // gives 532 >> 6 = 8.
        g.advanceX = NarrowGlyphField<int16_t>((slot->advance.x + 32) >> 6, "advance");
        out.glyphs.push_back(g);
        bitmaps.push_back(std::move(b));
    }

    // Kerning: each glyph lists the characters that may stand before it.
    if (FT_HAS_KERNING(ft.face))
        for (GlyphSpec &g : out.glyphs)
        {
            // The list of this glyph starts where the shared array ends now. Its entries are
            // pushed without a break until numKern is taken, so the index and count describe one
            // contiguous run.
            g.kernIndex = static_cast<uint16_t>(out.kerns.size());
            const FT_UInt right = FT_Get_Char_Index(ft.face, g.code);
            for (uint32_t prev = spec.first; prev <= spec.last; ++prev)
            {
                FT_Vector k{};
                if (FT_Get_Kerning(ft.face, FT_Get_Char_Index(ft.face, prev), right, FT_KERNING_DEFAULT, &k) != 0)
                    continue;
                const long amount = (k.x + 32) >> 6; // rounded as the advances are
                if (amount != 0)
                    out.kerns.push_back({static_cast<uint16_t>(prev), NarrowGlyphField<int8_t>(amount, "kerning"), 0});
            }
            g.numKern = NarrowGlyphField<uint8_t>(static_cast<long>(out.kerns.size() - g.kernIndex), "kern count");
        }

    // Rows of cells with two clear texels between glyphs: the quad's texture span reaches one
    // texel past the glyph's width, and the filtered edges read one more.
    constexpr uint32_t kGap = 2;
    uint32_t x = kGap, y = kGap, rowHeight = 0;
    for (size_t i = 0; i < out.glyphs.size(); ++i)
    {
        // A cell carries its gap on the right, so a row that passes the test also keeps two clear
        // columns at the atlas edge. At x = 500 in a 512-wide atlas, a glyph 11 wide needs 13 and
        // moves to the next row.
        const uint32_t cell = static_cast<uint32_t>(bitmaps[i].width) + kGap;
        if (x + cell > spec.atlasWidth)
        {
            x = kGap;
            y += rowHeight + kGap;
            rowHeight = 0;
        }
        out.glyphs[i].u = NarrowGlyphField<uint16_t>(x, "texture column");
        out.glyphs[i].v = NarrowGlyphField<uint16_t>(y, "texture row");
        x += cell;
        rowHeight = std::max(rowHeight, static_cast<uint32_t>(bitmaps[i].rows));
    }
    const uint32_t height = spec.atlasHeight;
    // Only the last row needs testing, since y grows from row to row and earlier rows end above
    // it.
    if (y + rowHeight + kGap > height)
        throw std::runtime_error("typeface: the glyphs do not fit a " + std::to_string(spec.atlasWidth) + "x" +
                                 std::to_string(height) + " texture");
    out.atlas.width = spec.atlasWidth;
    out.atlas.height = height;
    out.atlas.pixels.assign(size_t(spec.atlasWidth) * height * 4, 0);
    // Every texel is white, even where alpha stays 0, so filtering at a glyph's edge changes the
    // alpha and brings in no dark colour.
    for (size_t p = 0; p < out.atlas.pixels.size(); p += 4)
        out.atlas.pixels[p] = out.atlas.pixels[p + 1] = out.atlas.pixels[p + 2] = 255;
    for (size_t i = 0; i < out.glyphs.size(); ++i)
        for (int row = 0; row < bitmaps[i].rows; ++row)
            for (int col = 0; col < bitmaps[i].width; ++col)
                out.atlas.pixels[((size_t(out.glyphs[i].v) + row) * spec.atlasWidth + out.glyphs[i].u + col) * 4 + 3] =
                    bitmaps[i].coverage[size_t(row) * bitmaps[i].width + col];
    return out;
}

// Rasterised on the first call and shared afterwards, so the returned reference stays valid. If
// the rasteriser throws, the static is left unset and the next call tries again.
const TypefaceFont &BodyTypeface()
{
    static const TypefaceFont face = RasteriseTypeface(TypefaceSpec{});
    return face;
}

const TypefaceFont &HudTypeface()
{
    static const TypefaceFont face = [] {
        TypefaceSpec spec;
        spec.facePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
        spec.pixelSize = 18;
        // The atlas height keeps its default, so the wider rows make the room for the larger
        // glyphs.
        spec.atlasWidth = 1024;
        return RasteriseTypeface(spec);
    }();
    return face;
}

FontChunkWriter TypefaceFontChunk(const std::string &fontName, const std::string &textureName,
                                  const TypefaceFont &face)
{
    FontChunkWriter w;
    w.fontName = fontName;
    w.textureName = textureName;
    w.font.lineHeight = face.lineHeight;
    w.font.glyphs = face.glyphs;
    w.font.kerns = face.kerns;
    // Tells the writer that kerns is cut into per-glyph runs, addressed by each glyph's kernIndex
    // and numKern.
    w.font.glyphKernLists = true;
    return w;
}

TextureDesc TypefaceTexture(const std::string &name, const TypefaceFont &face)
{
    TextureDesc t = ImageTexture(name, face.atlas, 0x3); // IA8
    t.alphaBlend = 1; // the glyphs' edges blend over what lies behind
    return t;
}

// Walks the text byte by byte, so one byte is one character code. A code the font lacks is
// skipped: the pen does not move, and the next glyph is kerned against the last one drawn.
std::vector<uint8_t> DrawWithGlyphFont(const TypefaceFont &face, const std::string &text, int width, int height)
{
    std::vector<uint8_t> out(size_t(width) * height, 0);
    int pen = 0;
    const GlyphSpec *previous = nullptr;
    for (unsigned char c : text)
    {
        auto it = std::find_if(face.glyphs.begin(), face.glyphs.end(), [c](const GlyphSpec &g) { return g.code == c; });
        if (it == face.glyphs.end())
            continue;
        int kern = 0;
        if (previous)
            for (int k = 0; k < it->numKern; ++k)
                if (face.kerns[it->kernIndex + k].second == previous->code)
                    kern = face.kerns[it->kernIndex + k].amount;
        pen += kern;
        for (int row = 0; row < it->height; ++row)
            for (int col = 0; col < it->width; ++col)
            {
                const int px = pen + it->offsetX + col, py = it->offsetY + row;
                // Pixels outside the image are clipped. Where neighbouring glyphs overlap, the
                // stronger coverage stays, so a glyph's clear texels cannot erase the one before
                // it.
                if (px >= 0 && px < width && py >= 0 && py < height)
                    out[size_t(py) * width + px] = std::max(out[size_t(py) * width + px], face.atlas.At(it->u + col, it->v + row)[3]);
            }
        pen += it->advanceX;
        previous = &*it;
    }
    return out;
}
TextureDesc StampTexture(const std::string &name, const TypefaceFont &face, const std::string &text, int width,
                         int height, const StampColours &colours)
{
    constexpr int kRim = 2;
    const std::vector<uint8_t> ink = DrawWithGlyphFont(face, text, width, height);
    int inkWidth = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ink[size_t(y) * width + x] != 0)
                inkWidth = std::max(inkWidth, x + 1);
    // Horizontal centring uses the inked width, so 61 inked columns on a 100-wide plate start at
    // 19. Vertical centring uses the line height, which gives different texts the same baseline.
    const int left = (width - inkWidth) / 2, top = (height - static_cast<int>(face.lineHeight)) / 2;
    GXRgbaImage plate{static_cast<uint32_t>(width), static_cast<uint32_t>(height), {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const bool rim = x < kRim || y < kRim || x >= width - kRim || y >= height - kRim;
            const int tx = x - left, ty = y - top;
            // Plate texels that fall outside the shifted ink image count as uncovered; ty is
            // negative above the text and also when the line is taller than the plate.
            const int cover = tx >= 0 && tx < width && ty >= 0 && ty < height ? ink[size_t(ty) * width + tx] : 0;
            uint8_t rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = rim ? colours.rim[c]
                             : static_cast<uint8_t>((colours.plate[c] * (255 - cover) + colours.ink[c] * cover) / 255);
            plate.pixels.insert(plate.pixels.end(), {rgb[0], rgb[1], rgb[2], 255});
        }
    return ImageTexture(name, plate);
}
} // namespace testsupport
