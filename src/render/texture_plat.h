#pragma once
// The platform record of a texture: the graphics processor's palette and texture objects, built
// from the TextureInfo when its data arrives. 60 bytes, stored beside the TextureInfo records in
// pack header chunks and at the end of streamed entries, never byte-swapped: Format stays in the
// console's (big-endian) order and is read through GetFormat. Main thread only.
#include "base/bptr32.h"
#include "host/gx_texture.h"

#include <cstddef>
#include <cstdint>

struct TextureInfo;

struct TextureInfoPlatInfo
{
    static constexpr uint32_t kFormatMask = 0x7FFFFFFF;
    static constexpr uint32_t kFormatTlutIA8 = 0x80000000; // palette formats: IA8, else RGB5A3

    bPtr32<void> Next; // list node, run time
    bPtr32<void> Prev;
    GXTlutObj objClut; // built at run time
    GXTexObj obj;
    bPtr32<void> pActiveBucket; // mesh submission, run time
    unsigned char FormatBE[4];

    uint32_t GetFormat() const
    {
        return uint32_t(FormatBE[0]) << 24 | uint32_t(FormatBE[1]) << 16 | uint32_t(FormatBE[2]) << 8 | FormatBE[3];
    }
    void SetFormat(uint32_t format)
    {
        for (int i = 0; i < 4; ++i)
            FormatBE[i] = static_cast<unsigned char>(format >> (24 - 8 * i));
    }
    // Colour-indexed: C4, C8 or C14X2 (the palette-format bit ignored).
    bool HasClut() const;

    // 0 when the texture has no platform record.
    static int SetImage(TextureInfo *texture);
    int SetImage(int width, int height, int mip_levels, uint32_t format, void *image, void *palette, int alpha_usage,
                 int tilable);
};
static_assert(sizeof(TextureInfoPlatInfo) == 60, "TextureInfoPlatInfo lives in loaded pack data");
static_assert(offsetof(TextureInfoPlatInfo, objClut) == 8 && offsetof(TextureInfoPlatInfo, obj) == 20 &&
                  offsetof(TextureInfoPlatInfo, FormatBE) == 56,
              "TextureInfoPlatInfo keeps its disc layout");

// One frame of a texture animation, a slot of eAnimTextureSlotPool.
struct TextureAnimFrameData
{
    bPtr32<unsigned char> ImageData;
    bPtr32<unsigned char> PaletteData;
};
static_assert(sizeof(TextureAnimFrameData) == 8, "animation frames are 8-byte slots");

// Palette entries between the console's RGB5A3 (big-endian 16 bits) and 32-bit colours (alpha
// in bits 24-31, blue 16-23, green 8-15, red 0-7).
uint32_t eRGB5A3ToColour(uint16_t entry);
uint16_t eColourToRGB5A3(uint32_t colour);

// Palettes need no reordering on this platform.
inline void eSwizzle8bitPalette(unsigned int *) {}
inline void eUnSwizzle8bitPalette(unsigned int *) {}
