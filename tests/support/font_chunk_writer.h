#pragma once
// Builds the UI font chunk 0x30201: the font name and the texture name in 256-byte fields, then
// the glyph font written by FontWriter. Chunk() wraps it so that the glyph font is 16-byte aligned
// in the buffer (as a resource file aligns its chunks); the bytes can be damaged afterwards.
#include "support/chunk_writer.h"
#include "support/shape_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
struct FontChunkWriter
{
    static constexpr uint32_t kFontChunkId = 0x00030201u;
    static constexpr size_t kNameField = 256;

    std::string fontName = "BODY";
    std::string textureName = "FONT_BODY";
    FontWriter font;
    bool unterminatedFontName = false; // fill the whole field with the name repeated

    // The chunk's data: the names, then the glyph font.
    std::vector<uint8_t> Data()
    {
        ChunkWriter w;
        if (unterminatedFontName)
        {
            std::string filled;
            while (filled.size() < kNameField)
                filled += fontName;
            w.Bytes(filled.data(), kNameField);
        }
        else
            w.String(fontName, kNameField);
        w.String(textureName, kNameField);
        std::vector<uint8_t> glyphs = font.Write();
        w.Bytes(glyphs.data(), glyphs.size());
        return w.Bytes();
    }
    // The chunk, its ID at byte 8 of the buffer (after a padding chunk).
    std::vector<uint8_t> Chunk()
    {
        ChunkWriter w;
        w.Align(16).Data(kFontChunkId, Data());
        return w.Bytes();
    }
};

// Glyphs from first to last, each a filled box of width x height advancing by advance, laid out in
// one texture row.
inline std::vector<GlyphSpec> BoxGlyphs(uint16_t first, uint16_t last, uint8_t width, uint8_t height, int16_t advance)
{
    std::vector<GlyphSpec> glyphs;
    for (uint32_t c = first; c <= last; ++c)
    {
        GlyphSpec g{static_cast<uint16_t>(c)};
        g.advanceX = advance;
        g.width = width;
        g.height = height;
        g.u = static_cast<uint16_t>((c - first) * (width + 1u));
        glyphs.push_back(g);
    }
    return glyphs;
}
} // namespace testsupport
