#pragma once
// Builds shape blocks and fonts for tests and fuzz seeds, in the host's byte order as they are
// used in place. A shape is a list of elements {type, header size, fields, data}, linked in order
// with each header on a 16-byte boundary; a font is its 48-byte header, the glyph table (sorted by
// the caller), a kern table in either format and an optional shape block. Offsets of the parts
// are kept so tests can damage them.
#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport
{
struct ShapeElementSpec
{
    uint8_t type;
    uint32_t headerSize; // 16 or 32
    uint32_t fields[4];  // the words after the header of a 32-byte element
    std::vector<uint8_t> data;
};

inline void PutU32(std::vector<uint8_t> &out, size_t at, uint32_t v)
{
    memcpy(out.data() + at, &v, 4);
}

inline void PutU16(std::vector<uint8_t> &out, size_t at, uint16_t v)
{
    memcpy(out.data() + at, &v, 2);
}

inline std::vector<uint8_t> WriteShapeBlock(const std::vector<ShapeElementSpec> &elements)
{
    std::vector<uint8_t> out;
    size_t previous = 0;
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const ShapeElementSpec &e = elements[i];
        size_t at = (out.size() + 15) & ~size_t(15);
        out.resize(at + e.headerSize + e.data.size());
        if (i > 0)
            PutU32(out, previous + 4, static_cast<uint32_t>(at - previous));
        PutU32(out, at, (uint32_t{e.type} << 24) | 1u);
        PutU32(out, at + 8, e.data.empty() ? 0 : e.headerSize);
        PutU32(out, at + 12, static_cast<uint32_t>(e.data.size()));
        if (e.headerSize == 32)
            for (int f = 0; f < 4; ++f)
                PutU32(out, at + 16 + 4 * f, e.fields[f]);
        if (!e.data.empty())
            memcpy(out.data() + at + e.headerSize, e.data.data(), e.data.size());
        previous = at;
    }
    return out;
}

struct GlyphSpec
{
    uint16_t code;
    uint8_t numKern = 0;
    uint16_t kernIndex = 0;
    int16_t advanceX = 8;
    // The glyph's box in the texture and its drawing offsets.
    uint8_t width = 8;
    uint8_t height = 12;
    uint16_t u = 0;
    uint16_t v = 0;
    int8_t offsetX = 0;
    int8_t offsetY = 0;
};

struct KernSpec
{
    uint16_t second;
    int8_t amount;
    uint8_t first; // the first glyph's code in the table of pairs; unused in per-glyph lists
};

struct FontWriter
{
    bool glyphKernLists = false; // flag 0x40000
    uint32_t lineHeight = 0;     // the second state word
    std::vector<GlyphSpec> glyphs;
    std::vector<KernSpec> kerns;
    std::vector<uint8_t> shape;

    // Filled by Write.
    uint32_t glyphTable = 0, kernTable = 0, shapeOffset = 0;

    std::vector<uint8_t> Write()
    {
        std::vector<uint8_t> out(48);
        memcpy(out.data(), "FONT", 4);
        glyphTable = 48;
        out.resize(glyphTable + 16 * glyphs.size());
        for (size_t i = 0; i < glyphs.size(); ++i)
        {
            size_t g = glyphTable + 16 * i;
            PutU16(out, g, glyphs[i].code);
            out[g + 2] = glyphs[i].width;
            out[g + 3] = glyphs[i].height;
            PutU16(out, g + 4, glyphs[i].u);
            PutU16(out, g + 6, glyphs[i].v);
            out[g + 9] = static_cast<uint8_t>(glyphs[i].offsetX);
            out[g + 10] = static_cast<uint8_t>(glyphs[i].offsetY);
            out[g + 11] = glyphs[i].numKern;
            PutU16(out, g + 12, glyphs[i].kernIndex);
            PutU16(out, g + 14, static_cast<uint16_t>(glyphs[i].advanceX));
        }
        kernTable = static_cast<uint32_t>(out.size());
        out.resize(kernTable + 4 + 4 * kerns.size());
        PutU32(out, kernTable, glyphKernLists ? 0 : static_cast<uint32_t>(kerns.size()));
        for (size_t i = 0; i < kerns.size(); ++i)
        {
            size_t k = kernTable + 4 + 4 * i;
            PutU16(out, k, kerns[i].second);
            out[k + 2] = static_cast<uint8_t>(kerns[i].amount);
            out[k + 3] = kerns[i].first;
        }
        shapeOffset = 0;
        if (!shape.empty())
        {
            shapeOffset = static_cast<uint32_t>((out.size() + 15) & ~size_t(15));
            out.resize(shapeOffset + shape.size());
            memcpy(out.data() + shapeOffset, shape.data(), shape.size());
        }
        PutU32(out, 4, static_cast<uint32_t>(out.size()));
        PutU16(out, 8, 1);
        PutU16(out, 10, static_cast<uint16_t>(glyphs.size()));
        PutU32(out, 12, glyphKernLists ? 0x40000u : 0u);
        PutU32(out, 20, glyphTable);
        PutU32(out, 24, kernTable);
        PutU32(out, 28, shapeOffset);
        PutU32(out, 36, lineHeight);
        return out;
    }
};

// A small font of each kerning format with a texture-and-palette shape, for tests and seeds.
inline std::vector<uint8_t> WriteSampleFont(bool glyphKernLists)
{
    FontWriter w;
    w.glyphKernLists = glyphKernLists;
    if (glyphKernLists)
    {
        w.glyphs = {{'A', 2, 0}, {'T', 1, 2}, {'V', 0, 0}, {'o', 0, 0}};
        w.kerns = {{'V', -2, 0}, {'T', -1, 0}, {'o', -3, 0}};
    }
    else
    {
        w.glyphs = {{'A', 1}, {'T', 1}, {'V', 0}, {'o', 0}};
        w.kerns = {{'V', -2, 'A'}, {'o', -3, 'T'}, {'A', 5, 'V'}};
    }
    ShapeElementSpec texture{20, 32, {0, 0, 4, 4}, std::vector<uint8_t>(32, 0x11)};
    ShapeElementSpec clut{49, 32, {0, 0, 16, 1}, std::vector<uint8_t>(32, 0x22)};
    ShapeElementSpec comment{111, 16, {}, {'f', 'o', 'n', 't', 0}};
    w.shape = WriteShapeBlock({texture, clut, comment});
    return w.Write();
}
} // namespace testsupport
