/*
 * Encodes RGBA8 pictures into the console's tiled texture formats and palettes, and writes command
 * lists byte by byte. GXEncodeLevel and GXEncodeIndices choose a texel writer by format and hand
 * it to Tiled, which walks the tiles in storage order; CMPR has a block encoder of its own.
 * GXEncodeIndexedImage packs texels with PackEntry, numbers the distinct results and passes the
 * numbers to GXEncodeIndices. The display list methods append to one buffer and return the writer,
 * so calls chain in stream order.
 */
#include "support/gx_writer.h"

#include "host/gx_tex_decode.h"
#include "host/gx_texture.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

namespace testsupport
{
namespace
{
uint32_t Quantise(uint32_t v, uint32_t bits)
{
    // Adding 127, about half of 255, makes the division round to nearest. For v = 128 in 5 bits:
    // (128 * 31 + 127) / 255 = 16; 0 gives 0 and 255 gives 31.
    uint32_t top = (1u << bits) - 1;
    return (v * top + 127) / 255;
}

uint8_t Intensity(const uint8_t *p)
{
    // The weights add up to 256, so the shift undoes them and white stays 255; the 128 rounds.
    return static_cast<uint8_t>((p[0] * 77u + p[1] * 150u + p[2] * 29u + 128u) >> 8);
}

void PutBe16(uint8_t *dst, uint32_t v)
{
    dst[0] = static_cast<uint8_t>(v >> 8);
    dst[1] = static_cast<uint8_t>(v);
}

HostGXTileShape Shape(uint32_t format)
{
    HostGXTileShape shape{};
    HostGXGetTileShape(format, &shape);
    return shape;
}

// Calls put(tile bytes, texel index in the tile, x, y) for every texel inside the picture.
template <typename Put>
std::vector<uint8_t> Tiled(uint32_t format, uint32_t width, uint32_t height, Put put)
{
    HostGXTileShape tile = Shape(format);
    // Zero-filled because the 4-bit writers OR their halves into a byte, and because texels past
    // the picture's edge are skipped and must read as zero.
    std::vector<uint8_t> out(HostGXTexImageSize(format, width, height, 1), 0);
    uint8_t *dst = out.data();
    for (uint32_t ty = 0; ty < height; ty += tile.height)
    {
        for (uint32_t tx = 0; tx < width; tx += tile.width, dst += tile.bytes)
        {
            // Clips to the picture, while dst still moves by whole tiles and the index counts with
            // the full tile width. With 8-wide tiles a picture 10 wide fills just columns 0 and 1
            // of its second tile.
            for (uint32_t y = 0; y < tile.height && ty + y < height; ++y)
            {
                for (uint32_t x = 0; x < tile.width && tx + x < width; ++x)
                    put(dst, y * tile.width + x, tx + x, ty + y);
            }
        }
    }
    return out;
}

// End colours and palette of one CMPR block as the graphics processor derives them.
void BlockColours(uint32_t c0, uint32_t c1, int colours[4][4])
{
    auto unpack = [](uint32_t c, int *rgb)
    {
        // The top bits are repeated in the low ones, so full scale stays full: 31 becomes 248 | 7
        // = 255. Green does the same from 6 bits.
        rgb[0] = static_cast<int>(((c >> 11) << 3) | ((c >> 11) >> 2));
        rgb[1] = static_cast<int>((((c >> 5) & 0x3F) << 2) | (((c >> 5) & 0x3F) >> 4));
        rgb[2] = static_cast<int>(((c & 0x1F) << 3) | ((c & 0x1F) >> 2));
    };
    unpack(c0, colours[0]);
    unpack(c1, colours[1]);
    for (int ch = 0; ch < 3; ++ch)
    {
        int a = colours[0][ch];
        int b = colours[1][ch];
        // With c0 > c1 the two extra colours lie 3/8 and 5/8 of the way from the first to the
        // second: 255 and 0 give 159 and 95. Otherwise both hold the midpoint, 127, and index 3 is
        // left to mean transparent. The fourth channel is not filled in.
        colours[2][ch] = c0 > c1 ? (5 * a + 3 * b) / 8 : (a + b) / 2;
        colours[3][ch] = c0 > c1 ? (3 * a + 5 * b) / 8 : (a + b) / 2;
    }
}

// Works in two passes: the first finds the end colours among the opaque texels, the second gives
// each texel the index of its nearest colour. Writes 8 bytes: two end colours, then one byte of
// indices a row.
void EncodeCmprBlock(const GXRgbaImage &image, uint32_t bx, uint32_t by, uint8_t *dst)
{
    bool transparent = false;
    uint32_t lo = 0, hi = 0;
    // Starting values beyond any luma, so the first opaque texel sets both ends. A block without
    // one keeps both colours at 0.
    int loLuma = 1 << 30, hiLuma = -1;
    for (uint32_t y = by; y < by + 4 && y < image.height; ++y)
    {
        for (uint32_t x = bx; x < bx + 4 && x < image.width; ++x)
        {
            const uint8_t *p = image.At(x, y);
            if (p[3] < 128)
            {
                transparent = true;
                continue;
            }
            int luma = Intensity(p);
            uint32_t c = GXPackRGB565(p[0], p[1], p[2]);
            if (luma < loLuma)
                loLuma = luma, lo = c;
            if (luma > hiLuma)
                hiLuma = luma, hi = c;
        }
    }
    // Ordered by packed value, not by brightness, since the comparison of the two is what selects
    // the block's mode.
    uint32_t c0 = std::max(lo, hi), c1 = std::min(lo, hi);
    if (transparent)
        std::swap(c0, c1); // c0 <= c1 chooses the mode with a transparent entry
    PutBe16(dst, c0);
    PutBe16(dst + 2, c1);
    int colours[4][4];
    BlockColours(c0, c1, colours);
    // Equal end colours, as in an opaque block of one colour, also give 3 choices; index 3 would
    // make an opaque texel transparent.
    int choices = c0 > c1 ? 4 : 3;
    for (uint32_t y = 0; y < 4; ++y)
    {
        uint8_t bits = 0;
        for (uint32_t x = 0; x < 4; ++x)
        {
            // Texels beyond the picture's edge keep index 0.
            int best = 0;
            if (bx + x < image.width && by + y < image.height)
            {
                const uint8_t *p = image.At(bx + x, by + y);
                if (transparent && p[3] < 128)
                    best = 3;
                else
                {
                    int bestDistance = 1 << 30;
                    for (int i = 0; i < choices; ++i)
                    {
                        int d = 0;
                        for (int ch = 0; ch < 3; ++ch)
                            d += (p[ch] - colours[i][ch]) * (p[ch] - colours[i][ch]);
                        // The strict comparison keeps the lowest index on a tie, so the output is
                        // the same from run to run.
                        if (d < bestDistance)
                            bestDistance = d, best = i;
                    }
                }
            }
            // The leftmost texel takes the top two bits: indices 0, 1, 2, 3 make 0x1B.
            bits = static_cast<uint8_t>(bits | (best << (6 - 2 * x)));
        }
        dst[4 + y] = bits;
    }
}

std::vector<uint8_t> EncodeCmpr(const GXRgbaImage &image)
{
    std::vector<uint8_t> out(HostGXTexImageSize(GX_TF_CMPR, image.width, image.height, 1), 0);
    uint8_t *dst = out.data();
    for (uint32_t ty = 0; ty < image.height; ty += 8)
    {
        for (uint32_t tx = 0; tx < image.width; tx += 8)
        {
            // A tile of 8 x 8 texels is four blocks: top left, top right, bottom left, bottom
            // right. A block wholly outside the picture finds no colours and comes out as eight
            // zero bytes.
            for (uint32_t sub = 0; sub < 4; ++sub, dst += 8)
                EncodeCmprBlock(image, tx + (sub & 1) * 4, ty + (sub >> 1) * 4, dst);
        }
    }
    return out;
}

uint16_t PackEntry(uint32_t tlutFormat, const uint8_t *p)
{
    if (tlutFormat == GX_TL_IA8)
        return GXPackIA8(Intensity(p), p[3]);
    if (tlutFormat == GX_TL_RGB565)
        return GXPackRGB565(p[0], p[1], p[2]);
    // Any format other than the two above is packed as RGB5A3. RGB565 drops the alpha.
    return GXPackRGB5A3(p[0], p[1], p[2], p[3]);
}
} // namespace

uint16_t GXPackRGB565(uint8_t r, uint8_t g, uint8_t b)
{
    // Mid grey 128 gives 16, 32 and 16, which pack to 0x8410.
    return static_cast<uint16_t>((Quantise(r, 5) << 11) | (Quantise(g, 6) << 5) | Quantise(b, 5));
}

uint16_t GXPackRGB5A3(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // The top bit marks an opaque entry with 5 bits a colour. Below 0xF0 the bit stays clear,
    // leaving 3 bits of alpha and 4 a colour; alpha 128 is stored as 4.
    if (a >= 0xF0)
        return static_cast<uint16_t>(0x8000 | (Quantise(r, 5) << 10) | (Quantise(g, 5) << 5) | Quantise(b, 5));
    return static_cast<uint16_t>((Quantise(a, 3) << 12) | (Quantise(r, 4) << 8) | (Quantise(g, 4) << 4) |
                                 Quantise(b, 4));
}

uint16_t GXPackIA8(uint8_t intensity, uint8_t alpha)
{
    return static_cast<uint16_t>((alpha << 8) | intensity);
}

GXRgbaImage GXRandomImage(uint32_t width, uint32_t height, uint32_t seed)
{
    std::mt19937 rng(seed);
    GXRgbaImage image{width, height, std::vector<uint8_t>(size_t(width) * height * 4)};
    // The low byte of each draw is used directly. The standard fixes this generator's sequence, so
    // a seed gives the same picture with any library. Alpha is random too, so CMPR pictures mix
    // opaque and transparent texels.
    for (uint8_t &b : image.pixels)
        b = static_cast<uint8_t>(rng());
    return image;
}

// An unlisted format returns an empty vector, which callers can tell from a level that was
// encoded.
std::vector<uint8_t> GXEncodeLevel(uint32_t format, const GXRgbaImage &image)
{
    const uint32_t w = image.width, h = image.height;
    switch (format)
    {
        case GX_TF_I4:
            return Tiled(format, w, h,
                         [&](uint8_t *t, uint32_t i, uint32_t x, uint32_t y) {
                             // Two texels share a byte, the even one in the high half.
                             t[i >> 1] = static_cast<uint8_t>(
                                 t[i >> 1] | (Quantise(Intensity(image.At(x, y)), 4) << ((i & 1) ? 0 : 4)));
                         });
        case GX_TF_I8:
            return Tiled(format, w, h,
                         [&](uint8_t *t, uint32_t i, uint32_t x, uint32_t y) { t[i] = Intensity(image.At(x, y)); });
        case GX_TF_IA4:
            return Tiled(format, w, h,
                         [&](uint8_t *t, uint32_t i, uint32_t x, uint32_t y)
                         {
                             const uint8_t *p = image.At(x, y);
                             t[i] = static_cast<uint8_t>((Quantise(p[3], 4) << 4) | Quantise(Intensity(p), 4));
                         });
        case GX_TF_IA8:
            return Tiled(format, w, h,
                         [&](uint8_t *t, uint32_t i, uint32_t x, uint32_t y)
                         {
                             const uint8_t *p = image.At(x, y);
                             PutBe16(t + 2 * i, GXPackIA8(Intensity(p), p[3]));
                         });
        case GX_TF_RGB565:
            return Tiled(format, w, h,
                         [&](uint8_t *t, uint32_t i, uint32_t x, uint32_t y)
                         {
                             const uint8_t *p = image.At(x, y);
                             PutBe16(t + 2 * i, GXPackRGB565(p[0], p[1], p[2]));
                         });
        case GX_TF_RGB5A3:
            return Tiled(format, w, h,
                         [&](uint8_t *t, uint32_t i, uint32_t x, uint32_t y)
                         {
                             const uint8_t *p = image.At(x, y);
                             PutBe16(t + 2 * i, GXPackRGB5A3(p[0], p[1], p[2], p[3]));
                         });
        case GX_TF_RGBA8:
            return Tiled(format, w, h,
                         [&](uint8_t *t, uint32_t i, uint32_t x, uint32_t y)
                         {
                             const uint8_t *p = image.At(x, y);
                             // A tile keeps alpha and red pairs in its first 32 bytes, green and
                             // blue in the next 32. Texel 5 has alpha at 10, red at 11, green at
                             // 42 and blue at 43.
                             t[2 * i] = p[3];
                             t[2 * i + 1] = p[0];
                             t[32 + 2 * i] = p[1];
                             t[32 + 2 * i + 1] = p[2];
                         });
        case GX_TF_CMPR:
            return EncodeCmpr(image);
        default:
            return {};
    }
}

std::vector<uint8_t> GXEncodeChain(uint32_t format, const std::vector<GXRgbaImage> &levels)
{
    std::vector<uint8_t> out;
    for (const GXRgbaImage &level : levels)
    {
        // Each level is encoded at its own size; nothing here scales a picture or checks that
        // sizes halve.
        std::vector<uint8_t> bytes = GXEncodeLevel(format, level);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

std::vector<uint8_t> GXEncodeIndices(uint32_t format, uint32_t width, uint32_t height,
                                     const std::vector<uint16_t> &indices)
{
    // indices must hold width * height values. Those too large for the format lose their high
    // bits: 17 in C4 is stored as 1.
    auto index = [&](uint32_t x, uint32_t y) { return indices[size_t(y) * width + x]; };
    switch (format)
    {
        case GX_TF_C4:
            return Tiled(format, width, height,
                         [&](uint8_t *t, uint32_t i, uint32_t x, uint32_t y)
                         { t[i >> 1] = static_cast<uint8_t>(t[i >> 1] | ((index(x, y) & 0xF) << ((i & 1) ? 0 : 4))); });
        case GX_TF_C8:
            return Tiled(format, width, height,
                         [&](uint8_t *t, uint32_t i, uint32_t x, uint32_t y)
                         { t[i] = static_cast<uint8_t>(index(x, y)); });
        case GX_TF_C14X2:
            return Tiled(format, width, height,
                         [&](uint8_t *t, uint32_t i, uint32_t x, uint32_t y)
                         { PutBe16(t + 2 * i, index(x, y) & 0x3FFFu); });
        default:
            return {};
    }
}

std::vector<uint8_t> GXEncodePalette(uint32_t tlutFormat, const std::vector<uint8_t> &colours)
{
    // Four bytes in, two out, so colours must hold whole groups of four.
    std::vector<uint8_t> out(colours.size() / 2);
    for (size_t i = 0; i * 4 < colours.size(); ++i)
        PutBe16(&out[2 * i], PackEntry(tlutFormat, &colours[4 * i]));
    return out;
}

bool GXEncodeIndexedImage(uint32_t format, uint32_t tlutFormat, const GXRgbaImage &picture, GXIndexedImage *out)
{
    uint32_t limit = format == GX_TF_C4 ? 16 : format == GX_TF_C8 ? 256 : 16384;
    std::map<uint16_t, uint16_t> slots; // packed entry -> index
    std::vector<uint16_t> indices(size_t(picture.width) * picture.height);
    std::vector<uint8_t> palette;
    for (uint32_t y = 0; y < picture.height; ++y)
    {
        for (uint32_t x = 0; x < picture.width; ++x)
        {
            // Compared after packing, so source colours that round to the same entry share one
            // index: in RGB565, reds 0 and 4 both become 0.
            uint16_t entry = PackEntry(tlutFormat, picture.At(x, y));
            auto found = slots.find(entry);
            if (found == slots.end())
            {
                // Checked before adding: in C4 the sixteenth colour gets index 15 and a
                // seventeenth fails. out is not written until the whole picture has fitted.
                if (slots.size() == limit)
                    return false;
                // The size before insertion is the new index, and the entry's two bytes are
                // appended right after, so index k is found at palette byte 2k.
                found = slots.emplace(entry, static_cast<uint16_t>(slots.size())).first;
                palette.push_back(static_cast<uint8_t>(entry >> 8));
                palette.push_back(static_cast<uint8_t>(entry));
            }
            indices[size_t(y) * picture.width + x] = found->second;
        }
    }
    out->image = GXEncodeIndices(format, picture.width, picture.height, indices);
    out->palette = std::move(palette);
    out->entries = static_cast<uint32_t>(slots.size());
    return true;
}
} // namespace testsupport

namespace testsupport
{
GXDisplayListWriter &GXDisplayListWriter::Nop(size_t count)
{
    mOut.Zeros(count);
    return *this;
}

GXDisplayListWriter &GXDisplayListWriter::LoadCP(uint8_t reg, uint32_t value)
{
    mOut.U8(0x08).U8(reg).U32(value);
    return *this;
}

GXDisplayListWriter &GXDisplayListWriter::LoadXF(uint16_t address, const std::vector<uint32_t> &words)
{
    // The count is stored less one, so 16 words are written as 15; words must hold at least one.
    mOut.U8(0x10).U16(static_cast<uint32_t>(words.size() - 1)).U16(address);
    for (uint32_t w : words)
        mOut.U32(w);
    return *this;
}

GXDisplayListWriter &GXDisplayListWriter::InvalidateVertexCache()
{
    mOut.U8(0x48);
    return *this;
}

GXDisplayListWriter &GXDisplayListWriter::Begin(uint8_t primitive, uint8_t vtxfmt, uint16_t count)
{
    // The mask keeps the vertex format in the low three bits, clear of the opcode: 0x80 with
    // format 1 gives 0x81. count is not checked against the vertex data that follows.
    mOut.U8(primitive | (vtxfmt & 7)).U16(count);
    return *this;
}

GXDisplayListWriter &GXDisplayListWriter::U8(uint32_t value)
{
    mOut.U8(value);
    return *this;
}

GXDisplayListWriter &GXDisplayListWriter::U16(uint32_t value)
{
    mOut.U16(value);
    return *this;
}

GXDisplayListWriter &GXDisplayListWriter::U32(uint32_t value)
{
    mOut.U32(value);
    return *this;
}

GXDisplayListWriter &GXDisplayListWriter::F32(float value)
{
    mOut.Float(value);
    return *this;
}

GXDisplayListWriter &GXDisplayListWriter::Pad()
{
    // Zero is the no-op opcode. A list of 35 bytes gains 29; one already at a multiple of 32 gains
    // none.
    while (mOut.Size() % 32)
        mOut.U8(0);
    return *this;
}
} // namespace testsupport
