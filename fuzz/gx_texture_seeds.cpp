// Seeds: a small picture in every direct format (odd sizes, one with a mip chain) and in every
// colour-indexed format with each palette format, all built by the texture writer.
#include "host/gx_tex_decode.h"
#include "host/gx_texture.h"
#include "seeds.h"
#include "support/gx_writer.h"

namespace gx_texture_seeds
{
using namespace testsupport;

// Lays one input out as the texture target reads it: an 11-byte header, the palette, then the
// image. Sizes wider than 16 bits lose their high part, so a palette over 65535 bytes would be
// split from the image at the wrong place.
std::vector<uint8_t> Seed(uint32_t format, uint32_t width, uint32_t height, uint32_t levels, uint32_t tlutFormat,
                          uint32_t entries, const std::vector<uint8_t> &palette, const std::vector<uint8_t> &image)
{
    // High byte first: a width of 20 goes out as 0, 20.
    std::vector<uint8_t> out = {static_cast<uint8_t>(format),        static_cast<uint8_t>(width >> 8),
                                static_cast<uint8_t>(width),         static_cast<uint8_t>(height >> 8),
                                static_cast<uint8_t>(height),        static_cast<uint8_t>(levels),
                                static_cast<uint8_t>(tlutFormat),    static_cast<uint8_t>(entries >> 8),
                                static_cast<uint8_t>(entries),       static_cast<uint8_t>(palette.size() >> 8),
                                static_cast<uint8_t>(palette.size())};
    out.insert(out.end(), palette.begin(), palette.end());
    // The image has no length field; the target takes everything after the palette as image bytes.
    out.insert(out.end(), image.begin(), image.end());
    return out;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    // With no palette the image starts at byte 11. A 20 by 12 picture ends in part-filled tiles in
    // the formats with 8 by 8 tiles.
    for (uint32_t format :
         {GX_TF_I4, GX_TF_I8, GX_TF_IA4, GX_TF_IA8, GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_RGBA8, GX_TF_CMPR})
        seeds.push_back(Seed(format, 20, 12, 1, 0, 0, {}, GXEncodeLevel(format, GXRandomImage(20, 12, format))));
    std::vector<GXRgbaImage> chain;
    // Sides halve from 16 by 8 to 2 by 1; a fifth level would shift the height to 0.
    for (uint32_t level = 0; level < 4; ++level)
        chain.push_back(GXRandomImage(16 >> level, 8 >> level, level));
    seeds.push_back(Seed(GX_TF_RGB5A3, 16, 8, 4, 0, 0, {}, GXEncodeChain(GX_TF_RGB5A3, chain)));

    const uint32_t indexed[] = {GX_TF_C4, GX_TF_C8, GX_TF_C14X2};
    const uint32_t palettes[] = {GX_TL_IA8, GX_TL_RGB565, GX_TL_RGB5A3};
    for (uint32_t format : indexed)
    {
        for (uint32_t tlutFormat : palettes)
        {
            GXRgbaImage picture = GXRandomImage(12, 6, format + tlutFormat);
            // Every element becomes 0 or 0x80, and this must happen before the palette is built
            // from the picture.
            for (size_t i = 0; i < picture.pixels.size(); ++i)
                picture.pixels[i] &= 0x80; // few enough colours for a 16-entry palette
            GXIndexedImage encoded;
            // A pairing the encoder turns down adds no seed; the entry count is the encoder's own.
            if (GXEncodeIndexedImage(format, tlutFormat, picture, &encoded))
                seeds.push_back(Seed(format, 12, 6, 1, tlutFormat, encoded.entries, encoded.palette, encoded.image));
        }
    }
}

fuzz::SeedRegistration reg("gx_texture", &WriteSeeds);
} // namespace gx_texture_seeds
