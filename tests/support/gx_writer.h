#pragma once
// Builds texture and palette images as the console's graphics processor reads them, from plain
// RGBA8 pictures: tiled, big-endian, each level padded to whole tiles with zero bytes, mip levels
// one after another. Colours are rounded to the nearest value the format holds. CMPR blocks take
// their end colours from the block's darkest and brightest opaque texels and use the transparent
// mode when any texel's alpha is below 128. The colour-indexed encoder builds its palette from the
// picture's distinct colours (after rounding to the palette format).
// GXDisplayListWriter builds display lists as the command processor reads them: opcodes and
// big-endian operands, primitives as opcode | vertex format, a 16-bit count and the vertex bytes.
#include "support/be_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport
{
struct GXRgbaImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels; // rows top to bottom, 4 bytes (red, green, blue, alpha) a texel

    const uint8_t *At(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * 4]; }
};

// A width x height picture of seeded random texels.
GXRgbaImage GXRandomImage(uint32_t width, uint32_t height, uint32_t seed);

// One level in a direct format (I4, I8, IA4, IA8, RGB565, RGB5A3, RGBA8, CMPR).
std::vector<uint8_t> GXEncodeLevel(uint32_t format, const GXRgbaImage &image);
// Levels one after another.
std::vector<uint8_t> GXEncodeChain(uint32_t format, const std::vector<GXRgbaImage> &levels);

// One level of palette indices (C4, C8, C14X2), indices in rows top to bottom.
std::vector<uint8_t> GXEncodeIndices(uint32_t format, uint32_t width, uint32_t height,
                                     const std::vector<uint16_t> &indices);
// Palette entries in a GXTlutFmt from RGBA8 colours (4 bytes each).
std::vector<uint8_t> GXEncodePalette(uint32_t tlutFormat, const std::vector<uint8_t> &colours);

struct GXIndexedImage
{
    std::vector<uint8_t> image;
    std::vector<uint8_t> palette;
    uint32_t entries = 0;
};
// A picture as indices and a palette; false when it has more distinct colours than the format
// can index.
bool GXEncodeIndexedImage(uint32_t format, uint32_t tlutFormat, const GXRgbaImage &picture, GXIndexedImage *out);

// Single texel and palette entry packings, big-endian 16-bit values.
uint16_t GXPackRGB565(uint8_t r, uint8_t g, uint8_t b);
uint16_t GXPackRGB5A3(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
uint16_t GXPackIA8(uint8_t intensity, uint8_t alpha);

class GXDisplayListWriter
{
  public:
    GXDisplayListWriter &Nop(size_t count = 1);
    // A command-processor register load (0x08 reg value).
    GXDisplayListWriter &LoadCP(uint8_t reg, uint32_t value);
    // A transform-unit load of words from address (0x10 count-1 address words).
    GXDisplayListWriter &LoadXF(uint16_t address, const std::vector<uint32_t> &words);
    GXDisplayListWriter &InvalidateVertexCache();
    // A primitive header (primitive opcode | vtxfmt, count); its vertex bytes follow through the
    // value writers below, in the order the descriptor lays them out.
    GXDisplayListWriter &Begin(uint8_t primitive, uint8_t vtxfmt, uint16_t count);
    GXDisplayListWriter &U8(uint32_t value);
    GXDisplayListWriter &U16(uint32_t value);
    GXDisplayListWriter &U32(uint32_t value);
    GXDisplayListWriter &F32(float value);
    // Pads with no-ops to a multiple of 32 bytes, as lists are stored.
    GXDisplayListWriter &Pad();
    std::vector<uint8_t> Bytes() const { return mOut.Data(); }
    size_t Size() const { return mOut.Size(); }

  private:
    BeWriter mOut;
};
} // namespace testsupport
