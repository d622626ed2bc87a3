#pragma once
// The disc's fonts drawn from a real typeface: DejaVu Sans rasterised with FreeType into one RGBA
// atlas (white IA8 texels, the glyph's coverage as alpha) and the glyph font's records and kern lists
// that index it. The face, the pixel size and the hinting are pinned, so the bytes are the same on
// every machine with the same typeface and FreeType.
#include "support/font_chunk_writer.h"
#include "support/gx_writer.h"
#include "support/render_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct TypefaceSpec
{
    std::string facePath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    int pixelSize = 13;
    uint16_t first = 0x20, last = 0x7E; // every character the disc's texts use
    uint32_t atlasWidth = 512, atlasHeight = 64; // IA8 texels: the glyphs' coverage as alpha
};

struct TypefaceFont
{
    std::vector<GlyphSpec> glyphs;
    std::vector<KernSpec> kerns; // per-glyph lists: each glyph's entries name the character before it
    uint32_t lineHeight = 0;
    int ascender = 0; // pixels from the line's top to its baseline
    GXRgbaImage atlas;
};

// Throws std::runtime_error when the face cannot be loaded or a glyph does not fit the records.
TypefaceFont RasteriseTypeface(const TypefaceSpec &spec);
const TypefaceFont &BodyTypeface();    // the front end's text
const TypefaceFont &HudTypeface();     // the race HUD's, bold and larger

FontChunkWriter TypefaceFontChunk(const std::string &fontName, const std::string &textureName,
                                  const TypefaceFont &face);
TextureDesc TypefaceTexture(const std::string &name, const TypefaceFont &face);

// Coverage (0..255) of text laid out as the glyph font places it from the atlas (pen from x = 0,
// the line's top at y = 0, kerning added), in a width x height image.
std::vector<uint8_t> DrawWithGlyphFont(const TypefaceFont &face, const std::string &text, int width, int height);

// A rubber stamp's picture: text in ink, centred on a plate of width x height texels in its colour,
// framed by a rim two texels wide (RGBA8, opaque).
struct StampColours
{
    uint8_t plate[3], ink[3], rim[3];
};
TextureDesc StampTexture(const std::string &name, const TypefaceFont &face, const std::string &text, int width,
                         int height, const StampColours &colours);
} // namespace testsupport
