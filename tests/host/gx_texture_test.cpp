/*
 * Checks texture decoding at two levels: the decoder, which turns tiled big-endian image bytes
 * into row-major RGBA8, and the GX front end above it, which holds texture objects, maps, palette
 * memory and a cache of decoded textures. Hand-written bytes pin tile and channel layout, then
 * round trips through the test encoder cover odd sizes, mip chains and palettes within a
 * per-format tolerance. Refusal cases check the status and that the output stays untouched. The
 * front-end tests share global state, so their fixture resets it around each test; in them an
 * object is initialised over an image, loaded to a map and read back through that map.
 */
#include "host/gx_tex_decode.h"
#include "host/gx_texture.h"
#include "support/gx_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::GXEncodeChain;
using testsupport::GXEncodeIndexedImage;
using testsupport::GXEncodeLevel;
using testsupport::GXIndexedImage;
using testsupport::GXRandomImage;
using testsupport::GXRgbaImage;

using Texel = std::array<uint8_t, 4>;

// Lets a case state just the bytes its probes depend on. The copy into the image has no bounds
// check, so offset plus the number of bytes must stay within the level's size.
struct Patch
{
    uint32_t offset;
    std::vector<uint8_t> bytes;
};

// One texel to check, with x and y counted from the top left of the decoded picture, not within a
// tile.
struct Probe
{
    uint32_t x, y;
    Texel rgba;
};

// Filled by position in the table below, so a field added or moved here shifts the meaning of the
// initialisers there.
struct KnownBlock
{
    const char *name;
    uint32_t format, width, height;
    std::vector<Patch> image; // over zero bytes of the level's size
    // Zero with an empty palette for the direct formats. The test still passes a palette object
    // for those, so they must decode with one present and not used.
    uint32_t tlutFormat;
    std::vector<uint8_t> palette; // big-endian entries
    std::vector<Probe> probes;
};

// Uses EXPECT because ASSERT can't be used in a function that returns a value. After a failed
// decode the caller still gets the zero-filled buffer, so its own comparisons run and may fail
// too.
std::vector<uint8_t> Decode(uint32_t format, uint32_t width, uint32_t height, uint32_t levels,
                            const std::vector<uint8_t> &image, const HostGXPalette *palette = nullptr)
{
    std::vector<uint8_t> out(HostGXDecodedSize(width, height, levels));
    EXPECT_EQ(HostGXDecodeTexture(image.data(), static_cast<u32>(image.size()), format, width, height, levels, palette,
                                  out.data(), static_cast<u32>(out.size())),
              HOSTGX_DECODE_OK);
    return out;
}

// Decoded texels lie row by row with four bytes each and no row padding, so width must be that of
// the decoded level. With width 16, texel (9, 0) is bytes 36 to 39.
Texel At(const std::vector<uint8_t> &rgba, uint32_t width, uint32_t x, uint32_t y)
{
    const uint8_t *p = &rgba[(size_t(y) * width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Bytes written by hand, so that a tiling or channel mistake shared with the test writer still
// shows. Two tiles side by side (or a tile and a row of them) pin the tile order.
const std::vector<KnownBlock> &KnownBlocks()
{
    // Tiles take 32 bytes, or 64 for RGBA8. In the I4 case byte 0 is 0x1F, so texel 0 is nibble 1,
    // widened to 0x11, and texel 1 is nibble F, widened to 0xFF. Eight texels take four bytes, so
    // byte 4 starts the second row. Byte 32 starts the tile to the right, where 0x0C makes (8, 0)
    // zero and (9, 0) 0xCC.
    static const std::vector<KnownBlock> blocks = {
        {"I4 nibbles high first, 8x8 tiles",
         GX_TF_I4,
         16,
         8,
         {{0, {0x1F}}, {4, {0x80}}, {31, {0x03}}, {32, {0x0C}}},
         0,
         {},
         {{0, 0, {0x11, 0x11, 0x11, 0x11}},
          {1, 0, {0xFF, 0xFF, 0xFF, 0xFF}},
          {0, 1, {0x88, 0x88, 0x88, 0x88}},
          {7, 7, {0x33, 0x33, 0x33, 0x33}},
          {8, 0, {0, 0, 0, 0}},
          {9, 0, {0xCC, 0xCC, 0xCC, 0xCC}}}},
        {"I8 8x4 tiles",
         GX_TF_I8,
         16,
         4,
         {{0, {0x12}}, {8, {0x34}}, {31, {0x56}}, {32, {0x78}}},
         0,
         {},
         {{0, 0, {0x12, 0x12, 0x12, 0x12}},
          {0, 1, {0x34, 0x34, 0x34, 0x34}},
          {7, 3, {0x56, 0x56, 0x56, 0x56}},
          {8, 0, {0x78, 0x78, 0x78, 0x78}}}},
        {"IA4 alpha high nibble",
         GX_TF_IA4,
         16,
         4,
         {{0, {0x3C}}, {33, {0xF0}}},
         0,
         {},
         {{0, 0, {0xCC, 0xCC, 0xCC, 0x33}}, {9, 0, {0, 0, 0, 0xFF}}}},
        {"IA8 alpha byte first, 4x4 tiles",
         GX_TF_IA8,
         8,
         4,
         {{0, {0x80, 0x40}}, {8, {0x01, 0x02}}, {32, {0xFF, 0x10}}},
         0,
         {},
         {{0, 0, {0x40, 0x40, 0x40, 0x80}}, {0, 1, {0x02, 0x02, 0x02, 0x01}}, {4, 0, {0x10, 0x10, 0x10, 0xFF}}}},
        {"RGB565",
         GX_TF_RGB565,
         8,
         4,
         {{0, {0xF8, 0x00}}, {2, {0x07, 0xE0}}, {6, {0x84, 0x10}}, {32, {0x00, 0x1F}}},
         0,
         {},
         {{0, 0, {0xFF, 0, 0, 0xFF}},
          {1, 0, {0, 0xFF, 0, 0xFF}},
          {3, 0, {0x84, 0x82, 0x84, 0xFF}},
          {4, 0, {0, 0, 0xFF, 0xFF}}}},
        {"RGB5A3 opaque and translucent halves",
         GX_TF_RGB5A3,
         4,
         4,
         {{0, {0xFC, 0x00}}, {2, {0x84, 0x21}}, {4, {0x3A, 0x5C}}, {6, {0x70, 0x00}}},
         0,
         {},
         {{0, 0, {0xFF, 0, 0, 0xFF}},
          {1, 0, {0x08, 0x08, 0x08, 0xFF}},
          {2, 0, {0xAA, 0x55, 0xCC, 0x6D}},
          {3, 0, {0, 0, 0, 0xFF}}}},
        {"RGBA8 alpha-red then green-blue",
         GX_TF_RGBA8,
         8,
         4,
         {{0, {0x11, 0x22}},
          {32, {0x33, 0x44}},
          {10, {0x55, 0x66}},
          {42, {0x77, 0x88}},
          {64, {0x99, 0xAA}},
          {96, {0xBB, 0xCC}}},
         0,
         {},
         {{0, 0, {0x22, 0x33, 0x44, 0x11}}, {1, 1, {0x66, 0x77, 0x88, 0x55}}, {4, 0, {0xAA, 0xBB, 0xCC, 0x99}}}},
        // Sub-blocks top-left, top-right, bottom-left, bottom-right; 2-bit indices, leftmost in the top bits.
        {"CMPR c0 > c1: four colours",
         GX_TF_CMPR,
         16,
         8,
         {{0, {0xF8, 0x00, 0x00, 0x1F, 0x1B, 0, 0, 0x40}},
          {16, {0x07, 0xE0, 0, 0, 0, 0, 0, 0}},
          {32, {0x00, 0x1F, 0x00, 0x00, 0x00, 0, 0, 0}}},
         0,
         {},
         {{0, 0, {0xFF, 0, 0, 0xFF}},
          {1, 0, {0, 0, 0xFF, 0xFF}},
          {2, 0, {159, 0, 95, 0xFF}}, // 5/8 and 3/8 of the ends, not thirds
          {3, 0, {95, 0, 159, 0xFF}},
          {0, 3, {0, 0, 0xFF, 0xFF}},
          {0, 4, {0, 0xFF, 0, 0xFF}},
          {8, 0, {0, 0, 0xFF, 0xFF}}}},
        {"CMPR c0 <= c1: three colours and transparent",
         GX_TF_CMPR,
         8,
         8,
         {{8, {0x00, 0x1F, 0xF8, 0x00, 0x1B, 0, 0, 0}}, {24, {0x07, 0xE0, 0x07, 0xE0, 0xC0, 0, 0, 0}}},
         0,
         {},
         {{4, 0, {0, 0, 0xFF, 0xFF}},
          {5, 0, {0xFF, 0, 0, 0xFF}},
          {6, 0, {127, 0, 127, 0xFF}},
          {7, 0, {127, 0, 127, 0}},
          {4, 4, {0, 0xFF, 0, 0}},
          {5, 4, {0, 0xFF, 0, 0xFF}}}},
        {"C4 with an RGB565 palette",
         GX_TF_C4,
         16,
         8,
         {{0, {0x1F}}, {32, {0x20}}},
         GX_TL_RGB565,
         {0, 0, 0xF8, 0x00, 0x07, 0xE0, 0, 0, 0, 0, 0, 0, 0, 0, 0,    0,
          0, 0, 0,    0,    0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x1F},
         {{0, 0, {0xFF, 0, 0, 0xFF}}, {1, 0, {0, 0, 0xFF, 0xFF}}, {8, 0, {0, 0xFF, 0, 0xFF}}, {9, 0, {0, 0, 0, 0xFF}}}},
        {"C8 with an IA8 palette; an index past the entries is transparent black",
         GX_TF_C8,
         16,
         4,
         {{0, {0x02}}, {1, {0x04}}, {32, {0x01}}},
         GX_TL_IA8,
         {0, 0, 0x80, 0x10, 0xFF, 0x60},
         {{0, 0, {0x60, 0x60, 0x60, 0xFF}}, {1, 0, {0, 0, 0, 0}}, {8, 0, {0x10, 0x10, 0x10, 0x80}}}},
        {"C14X2 with an RGB5A3 palette; top two bits ignored",
         GX_TF_C14X2,
         8,
         4,
         {{0, {0x00, 0x03}}, {2, {0xC0, 0x01}}, {32, {0x00, 0x02}}},
         GX_TL_RGB5A3,
         {0, 0, 0xFC, 0x00, 0x3A, 0x5C, 0x80, 0x1F},
         {{0, 0, {0, 0, 0xFF, 0xFF}}, {1, 0, {0xFF, 0, 0, 0xFF}}, {4, 0, {0xAA, 0x55, 0xCC, 0x6D}}}},
    };
    // In the CMPR cases the index byte 0x1B is 00 01 10 11, so one row walks through the four
    // choices. Between red and blue, 255 x 5 / 8 gives 159 and 255 x 3 / 8 gives 95 after
    // truncation. With c0 not above c1 the third choice is the half, 127, and the fourth has the
    // same colour with alpha 0.
    return blocks;
}

TEST(GXTexDecode, HandMadeBlocksDecodeToKnownTexels)
{
    for (const KnownBlock &block : KnownBlocks())
    {
        SCOPED_TRACE(block.name);
        // Zero bytes matter beyond the patches: unpatched texels must decode to zero intensity or
        // to index 0, which the probe at (8, 0) of the I4 case relies on.
        std::vector<uint8_t> image(HostGXTexImageSize(block.format, block.width, block.height, 1), 0);
        for (const Patch &patch : block.image)
            memcpy(&image[patch.offset], patch.bytes.data(), patch.bytes.size());
        // A palette entry is two bytes, hence the halved count. The C8 case has six bytes and so
        // three entries, which puts its index 4 past the end.
        HostGXPalette palette{block.palette.data(), static_cast<u32>(block.palette.size()), block.tlutFormat,
                              static_cast<u32>(block.palette.size() / 2)};
        std::vector<uint8_t> out = Decode(block.format, block.width, block.height, 1, image, &palette);
        // Expected values come from repeating a field's top bits below it. RGB565 0x8410 holds 16,
        // 32 and 16, giving 0x84, 0x82 and 0x84. RGB5A3 0x3A5C has its top bit clear, so alpha 3
        // widens to 0x6D and the nibbles A, 5 and C to 0xAA, 0x55 and 0xCC.
        for (const Probe &probe : block.probes)
            EXPECT_EQ(At(out, block.width, probe.x, probe.y), probe.rgba) << "at " << probe.x << ", " << probe.y;
    }
}

// Sizes are counted in tiles, with each side rounded up first, so a level smaller than a tile
// still costs a whole one.
TEST(GXTexDecode, ChainSizesPadEachLevelToWholeTiles)
{
    // 32 x 16 I4: 8 tiles, then 2, then one tile for each of 8x4, 4x2, 2x1 and 1x1.
    EXPECT_EQ(HostGXTexImageSize(GX_TF_I4, 32, 16, 6), (8u + 2 + 1 + 1 + 1 + 1) * 32);
    // RGBA8 tiles are 4 x 4 texels and 64 bytes: 20 x 12 is exactly 5 by 3 of them, 960 bytes.
    EXPECT_EQ(HostGXTexImageSize(GX_TF_RGBA8, 20, 12, 1), 5u * 3 * 64);
    // C8 tiles are 8 x 4 texels, so a width of 20 rounds up to 3 tiles while a height of 12 is
    // exactly 3.
    EXPECT_EQ(HostGXTexImageSize(GX_TF_C8, 20, 12, 1), 3u * 3 * 32);
    // A CMPR tile is 8 x 8, so a 4 x 4 picture fills one of its four sub-blocks and still takes
    // the full 32 bytes.
    EXPECT_EQ(HostGXTexImageSize(GX_TF_CMPR, 4, 4, 1), 32u);
    // The longer side sets the count: 32, 16, 8, 4, 2, 1 is six levels, with the shorter side held
    // at 1 for the last.
    EXPECT_EQ(HostGXTexMaxLevels(32, 16), 6u);
    // A format number that isn't a texture format gives size 0 instead of a guess.
    EXPECT_EQ(HostGXTexImageSize(7, 16, 16, 1), 0u);
}

// Pictures each format holds within tol per channel: grey for the intensity formats (alpha the
// intensity for I4 and I8), opaque for RGB565, two colours a block for CMPR.
GXRgbaImage PictureFor(uint32_t format, uint32_t width, uint32_t height, uint32_t seed)
{
    // Random texels are then bent into what the format can hold. RGB5A3 and RGBA8 match none of
    // the conditions below and keep the texels as they come.
    GXRgbaImage image = GXRandomImage(width, height, seed);
    for (uint32_t y = 0; y < height; ++y)
    {
        for (uint32_t x = 0; x < width; ++x)
        {
            uint8_t *p = &image.pixels[(size_t(y) * width + x) * 4];
            if (format == GX_TF_I4 || format == GX_TF_I8 || format == GX_TF_IA4 || format == GX_TF_IA8)
                p[1] = p[2] = p[0];
            // I4 and I8 have no alpha of their own and decode it as the intensity. IA4 and IA8
            // carry a separate alpha, so theirs stays random.
            if (format == GX_TF_I4 || format == GX_TF_I8)
                p[3] = p[0];
            if (format == GX_TF_RGB565)
                p[3] = 0xFF;
            if (format == GX_TF_CMPR)
            {
                // Exact RGB565 colours, one of two per 4x4 block, some blocks transparent in places.
                uint32_t block = (y / 4) * 16 + x / 4;
                // A checkerboard: eight texels of a 4 x 4 block take one colour and eight the
                // other.
                bool second = ((x ^ y) & 1) != 0;
                // Both shades fit a byte without wrapping: the second reaches 0x21 x 6 = 198 and
                // the first falls to 255 - 128 = 127.
                uint8_t shade = static_cast<uint8_t>(second ? 0x21 * (block % 7) : 0xFF - 0x10 * (block % 9));
                p[0] = static_cast<uint8_t>(shade & 0xF8);
                // Multiplying by three makes green differ from red; the mask keeps the top six
                // bits of the low byte. Shade 198 gives 594, or 0x252, which leaves 0x50.
                p[1] = static_cast<uint8_t>((shade * 3) & 0xFC);
                // Repeats the top three bits at the bottom, as the decoder widens a 5-bit field,
                // so the colour survives the round trip: shade 198 is cut to 0xC0 and becomes
                // 0xC6.
                p[2] = static_cast<uint8_t>(p[0] | p[0] >> 5);
                p[0] = static_cast<uint8_t>(p[0] | p[0] >> 5);
                p[1] = static_cast<uint8_t>(p[1] | p[1] >> 6);
                // In one block out of three the second colour turns transparent, which obliges the
                // encoder to use the three-colour mode; the others stay opaque.
                p[3] = (block % 3 == 0 && second) ? 0 : 0xFF;
            }
        }
    }
    return image;
}

// The bounds follow from the distance between neighbouring levels of the narrowest channel. CMPR
// falls to the default because PictureFor gives it colours that RGB565 holds exactly.
int Tolerance(uint32_t format)
{
    switch (format)
    {
        case GX_TF_I4:
        case GX_TF_IA4:
            // Nibbles widen to multiples of 17, so the nearest level is at most 8.5 away.
            return 9;
        case GX_TF_RGB565:
            return 5;
        case GX_TF_RGB5A3:
            // Its eight levels lie 36 or 37 apart, so the nearest is up to 18.5 away; the colour
            // channels stay well inside that.
            return 19; // 3-bit alpha
        default:
            return 1; // intensity from the writer's weighted sum of equal channels
    }
}

// The offset selects one level inside a decoded chain. An ASSERT here leaves just this helper, so
// the first bad texel ends this picture while the caller goes on to the next level or format.
void ExpectNear(const GXRgbaImage &want, const std::vector<uint8_t> &got, size_t offset, int tol, bool cmpr)
{
    for (uint32_t y = 0; y < want.height; ++y)
    {
        for (uint32_t x = 0; x < want.width; ++x)
        {
            const uint8_t *w = want.At(x, y);
            const uint8_t *g = &got[offset + (size_t(y) * want.width + x) * 4];
            // A transparent CMPR texel decodes to a blend of the block's two ends, not to the
            // colour it had in the source, so alpha is the one channel to compare.
            if (cmpr && w[3] == 0)
            {
                ASSERT_EQ(g[3], 0) << x << ", " << y;
                continue;
            }
            for (int ch = 0; ch < 4; ++ch)
                ASSERT_NEAR(g[ch], w[ch], tol) << "channel " << ch << " at " << x << ", " << y;
        }
    }
}

TEST(GXTexDecode, EncodedOddSizesAndMipChainsComeBack)
{
    const uint32_t formats[] = {GX_TF_I4,     GX_TF_I8,     GX_TF_IA4,   GX_TF_IA8,
                                GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_RGBA8, GX_TF_CMPR};
    for (uint32_t format : formats)
    {
        SCOPED_TRACE("format " + std::to_string(format));
        // A width of 20 leaves the last tile half used in the formats whose tiles are 8 texels
        // wide, so the padding must be skipped.
        GXRgbaImage odd = PictureFor(format, 20, 12, format);
        std::vector<uint8_t> bytes = GXEncodeLevel(format, odd);
        // Encoder and size calculation must agree before decoding, or the comparison would say
        // nothing about the decoder.
        ASSERT_EQ(bytes.size(), HostGXTexImageSize(format, 20, 12, 1));
        ExpectNear(odd, Decode(format, 20, 12, 1, bytes), 0, Tolerance(format), format == GX_TF_CMPR);

        std::vector<GXRgbaImage> levels;
        // At level 5 the height 16 >> 5 would be 0, so it is held at 1. The sizes run 32x16, 16x8,
        // 8x4, 4x2, 2x1 and 1x1.
        for (uint32_t level = 0; level < 6; ++level)
            levels.push_back(PictureFor(format, 32 >> level, level < 5 ? 16 >> level : 1, 100 + level));
        std::vector<uint8_t> chain = GXEncodeChain(format, levels);
        ASSERT_EQ(chain.size(), HostGXTexImageSize(format, 32, 16, 6));
        std::vector<uint8_t> out = Decode(format, 32, 16, 6, chain);
        size_t offset = 0;
        for (const GXRgbaImage &level : levels)
        {
            ExpectNear(level, out, offset, Tolerance(format), format == GX_TF_CMPR);
            // Decoded levels are packed without gaps or tile padding, so they start at bytes 0,
            // 2048, 2560, 2688, 2720 and 2728.
            offset += level.pixels.size();
        }
    }
}

TEST(GXTexDecode, IndexedOddSizesComeBackThroughEveryPaletteFormat)
{
    struct Case
    {
        // The colour count must not exceed what an index can name, 16 for C4 and 256 for C8.
        uint32_t format, tlutFormat, colours;
    } cases[] = {
        {GX_TF_C4, GX_TL_RGB565, 16},  {GX_TF_C8, GX_TL_IA8, 200}, {GX_TF_C14X2, GX_TL_RGB5A3, 240},
        {GX_TF_C8, GX_TL_RGB5A3, 256}, {GX_TF_C4, GX_TL_IA8, 16},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE("format " + std::to_string(c.format) + " palette " + std::to_string(c.tlutFormat));
        GXRgbaImage picture = GXRandomImage(20, 12, c.format * 7 + c.tlutFormat);
        GXRgbaImage colours = GXRandomImage(c.colours, 1, c.tlutFormat);
        for (size_t i = 0; i < picture.pixels.size(); i += 4)
        {
            uint8_t *p = &picture.pixels[i];
            // The texel's random red byte picks the colour, so the picture can't hold more than
            // c.colours different ones. With 240 colours a red of 250 picks colour 10.
            memcpy(p, colours.At(p[0] % c.colours, 0), 4);
            // Reduces the picked colour to what the palette format stores: grey with alpha for
            // IA8, opaque for RGB565.
            if (c.tlutFormat == GX_TL_IA8)
                p[1] = p[2] = p[0];
            if (c.tlutFormat == GX_TL_RGB565)
                p[3] = 0xFF;
        }
        GXIndexedImage indexed;
        ASSERT_TRUE(GXEncodeIndexedImage(c.format, c.tlutFormat, picture, &indexed));
        HostGXPalette palette{indexed.palette.data(), static_cast<u32>(indexed.palette.size()), c.tlutFormat,
                              indexed.entries};
        // Indices are exact, so any loss comes from the palette entries and the tolerance is that
        // of the palette's format, not of the image's.
        ExpectNear(picture, Decode(c.format, 20, 12, 1, indexed.image, &palette), 0,
                   c.tlutFormat == GX_TL_IA8 ? 1
                                             : Tolerance(c.tlutFormat == GX_TL_RGB565 ? GX_TF_RGB565 : GX_TF_RGB5A3),
                   false);
    }
}

// The hash that finds changed texture bytes: any one byte changed, two blocks of the image
// swapped and a longer run of the same bytes each give another value.
TEST(GXTexDecode, HashSeesEveryByteBlockOrderAndLength)
{
    // Because 37 is odd, the pattern runs through 256 different bytes before it repeats. 300 bytes
    // also leave a tail that is no whole number of 64-byte blocks.
    std::vector<u8> bytes(300);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = u8(i * 37 + 11);
    const u64 whole = HostGXHashBytes(bytes.data(), u32(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        // Flips a single bit; the second XOR below restores it, so bytes differ from the hashed
        // original in one place at a time.
        bytes[i] ^= 0x10;
        EXPECT_NE(HostGXHashBytes(bytes.data(), u32(bytes.size())), whole) << "byte " << i;
        bytes[i] ^= 0x10;
    }
    std::vector<u8> swapped(bytes);
    // Exchanges bytes 0 to 63 with 128 to 191. Bytes 128 apart differ by 128 in this pattern, so
    // the buffer does change while its set of bytes doesn't, which a plain sum would miss.
    std::swap_ranges(swapped.begin(), swapped.begin() + 64, swapped.begin() + 128);
    EXPECT_NE(HostGXHashBytes(swapped.data(), u32(swapped.size())), whole);
    std::vector<u8> zeros(256, 0);
    EXPECT_NE(HostGXHashBytes(zeros.data(), 128), HostGXHashBytes(zeros.data(), 256));
    // Confirms that the flips were undone and that equal bytes give an equal hash.
    EXPECT_EQ(HostGXHashBytes(bytes.data(), u32(bytes.size())), whole);
}

TEST(GXTexDecode, RefusesWhatDoesNotFitAndReadsNothingPast)
{
    std::vector<uint8_t> entries(32, 0x55);
    // Sixteen entries of two bytes fill the 32 bytes exactly. The next palette claims the same
    // sixteen with 30 bytes, and the third has enough bytes but a format number that is refused.
    HostGXPalette palette{entries.data(), 32, GX_TL_RGB565, 16};
    HostGXPalette shortPalette{entries.data(), 30, GX_TL_RGB565, 16};
    HostGXPalette badFormat{entries.data(), 32, 3, 16};
    struct Case
    {
        const char *name;
        // The first two image sizes are one below the need: 15 tiles of 64 bytes is 960, and the
        // six-level I4 chain is 14 tiles of 32, or 448.
        uint32_t format, width, height, levels, imageSize;
        const HostGXPalette *palette;
        // Large enough wherever a decoded size exists, except in the last case, where 8 x 8 needs
        // 256 and gets 255. Each status therefore comes from the condition its case names.
        uint32_t outSize;
        HostGXDecodeStatus want;
    } cases[] = {
        {"image one byte short", GX_TF_RGBA8, 20, 12, 1, 5 * 3 * 64 - 1, nullptr, 20 * 12 * 4,
         HOSTGX_DECODE_SHORT_IMAGE},
        {"chain short in its last level", GX_TF_I4, 32, 16, 6, 448 - 1, nullptr, 8192, HOSTGX_DECODE_SHORT_IMAGE},
        {"zero width", GX_TF_I8, 0, 4, 1, 64, nullptr, 64, HOSTGX_DECODE_BAD_SIZE},
        {"wider than the hardware takes", GX_TF_I8, 1025, 1, 1, 1 << 16, nullptr, 1 << 16, HOSTGX_DECODE_BAD_SIZE},
        {"no levels", GX_TF_I8, 8, 4, 0, 32, nullptr, 128, HOSTGX_DECODE_BAD_SIZE},
        {"format 7", 7, 8, 4, 1, 64, nullptr, 128, HOSTGX_DECODE_BAD_FORMAT},
        {"a copy format", GX_TF_Z8, 8, 4, 1, 64, nullptr, 128, HOSTGX_DECODE_BAD_FORMAT},
        {"indexed without a palette", GX_TF_C4, 8, 8, 1, 32, nullptr, 256, HOSTGX_DECODE_NO_PALETTE},
        {"palette shorter than its entries", GX_TF_C4, 8, 8, 1, 32, &shortPalette, 256, HOSTGX_DECODE_SHORT_PALETTE},
        {"unknown palette format", GX_TF_C4, 8, 8, 1, 32, &badFormat, 256, HOSTGX_DECODE_BAD_FORMAT},
        {"output too small", GX_TF_C4, 8, 8, 1, 32, &palette, 255, HOSTGX_DECODE_SHORT_OUTPUT},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Exact-size buffers: the sanitizer stops any read past the image.
        std::vector<uint8_t> image(c.imageSize, 0x5A);
        std::vector<uint8_t> out(c.outSize, 0xAB);
        EXPECT_EQ(HostGXDecodeTexture(image.data(), c.imageSize, c.format, c.width, c.height, c.levels, c.palette,
                                      out.data(), c.outSize),
                  c.want);
        // The fill value must survive everywhere, so the checks have to come before any writing.
        // In the short chain the first five levels would fit, yet none may be written.
        EXPECT_EQ(std::count(out.begin(), out.end(), 0xAB), static_cast<long>(out.size()));
    }
}

std::vector<u32> g_evicted;

// The hook is a plain function pointer with no context argument, so it records into a global,
// which the fixture clears after each test.
void RecordEvicted(u32 backendHandle)
{
    g_evicted.push_back(backendHandle);
}

// The GX front end: objects, maps, palette memory and the decoded-texture cache.
class GXTextureTest : public ::testing::Test
{
  protected:
    void SetUp() override { HostGXResetTextureState(); }
    void TearDown() override
    {
        // Unhook before the reset, so that nothing the reset does can reach the recorder.
        HostGXSetTexEvictHook(nullptr);
        HostGXResetTextureState();
        g_evicted.clear();
    }

    // A texture image in game memory, where loaded textures live.
    std::vector<uint8_t> Image(uint32_t format, const GXRgbaImage &picture) { return GXEncodeLevel(format, picture); }

    // Top-left texel of level 0. The caller must know that t and its pixels are not null.
    static Texel First(const HostGXCachedTexture *t)
    {
        return {t->pixels[0], t->pixels[1], t->pixels[2], t->pixels[3]};
    }
};

TEST_F(GXTextureTest, ChangedBytesShowOnlyAfterInvalidation)
{
    std::vector<uint8_t> image = Image(GX_TF_RGB565, PictureFor(GX_TF_RGB565, 8, 4, 1));
    // Big-endian RGB565 0xF800, written over the random first texel so the decoded colour is known
    // exactly.
    image[0] = 0xF8, image[1] = 0x00; // red
    GXTexObj obj;
    GXInitTexObj(&obj, image.data(), 8, 4, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, 0);
    GXLoadTexObj(&obj, GX_TEXMAP1);
    const HostGXCachedTexture *t = HostGXGetMapTexture(GX_TEXMAP1);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->pixels, nullptr);
    EXPECT_EQ(First(t), (Texel{0xFF, 0, 0, 0xFF}));
    // Kept by value, since the entry behind t can change when the map is read again.
    u32 version = t->version;

    image[0] = 0x00, image[1] = 0x1F; // blue, not yet invalidated: the cached texture stays
    t = HostGXGetMapTexture(GX_TEXMAP1);
    EXPECT_EQ(First(t), (Texel{0xFF, 0, 0, 0xFF}));
    EXPECT_EQ(t->version, version);

    GXInvalidateTexAll();
    t = HostGXGetMapTexture(GX_TEXMAP1);
    EXPECT_EQ(First(t), (Texel{0, 0, 0xFF, 0xFF}));
    EXPECT_NE(t->version, version);
    version = t->version;

    // Invalidated with the bytes unchanged: checked, not decoded again.
    HostGXTexCacheStats before = HostGXGetTexCacheStats();
    GXInvalidateTexAll();
    t = HostGXGetMapTexture(GX_TEXMAP1);
    EXPECT_EQ(t->version, version);
    EXPECT_EQ(HostGXGetTexCacheStats().decodes, before.decodes);
    // One invalidation followed by one read costs exactly one hash check of the image.
    EXPECT_EQ(HostGXGetTexCacheStats().rehashes, before.rehashes + 1);

    // The same image loaded again through a new object finds the same entry.
    GXTexObj again;
    GXInitTexObj(&again, image.data(), 8, 4, GX_TF_RGB565, GX_REPEAT, GX_REPEAT, 0);
    GXLoadTexObj(&again, GX_TEXMAP2);
    // The wrap modes and the map differ from the first load, yet the handle is the same, so
    // neither takes part in the cache key.
    EXPECT_EQ(again.cacheHandle, obj.cacheHandle);
    EXPECT_EQ(HostGXGetMapTexture(GX_TEXMAP2)->version, version);
    // The blue image replaced the red one in its entry and did not add a second.
    EXPECT_EQ(HostGXGetTexCacheStats().entries, 1u);
}

TEST_F(GXTextureTest, PaletteContentsAreLoadedIntoPaletteMemoryAndKeyTheCache)
{
    // With one index everywhere, palette entry 0 alone decides the colour, so each change seen
    // below comes from the palette.
    std::vector<uint8_t> image(32, 0x00); // C4 8 x 8, every texel index 0
    std::vector<uint8_t> red = {0xF8, 0x00, 0, 0};
    std::vector<uint8_t> green = {0x07, 0xE0, 0, 0};
    std::vector<uint8_t> palette = red;
    GXTlutObj tlut;
    // The object refers to the buffer of palette. The later assignments copy vectors of equal size
    // into it, which reuses that buffer and keeps the pointer good.
    GXInitTlutObj(&tlut, palette.data(), GX_TL_RGB565, 2);
    GXTexObj obj;
    GXInitTexObjCI(&obj, image.data(), 8, 8, GX_TF_C4, GX_CLAMP, GX_CLAMP, 0, GX_TLUT3);
    // The slot must be the one named in GXInitTexObjCI, here GX_TLUT3, for the texture to find its
    // colours.
    GXLoadTlut(&tlut, GX_TLUT3);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    EXPECT_EQ(First(HostGXGetMapTexture(GX_TEXMAP0)), (Texel{0xFF, 0, 0, 0xFF}));

    // Palette memory holds what was loaded: an edit shows once the palette is loaded again.
    palette = green;
    EXPECT_EQ(First(HostGXGetMapTexture(GX_TEXMAP0)), (Texel{0xFF, 0, 0, 0xFF}));
    GXLoadTlut(&tlut, GX_TLUT3);
    EXPECT_EQ(First(HostGXGetMapTexture(GX_TEXMAP0)), (Texel{0, 0xFF, 0, 0xFF}));

    // Back to the first palette: its decoded texture is still cached.
    u32 decodes = HostGXGetTexCacheStats().decodes;
    palette = red;
    GXLoadTlut(&tlut, GX_TLUT3);
    EXPECT_EQ(First(HostGXGetMapTexture(GX_TEXMAP0)), (Texel{0xFF, 0, 0, 0xFF}));
    // No new decode although the palette was loaded again, so the key follows the palette's
    // contents and not the load.
    EXPECT_EQ(HostGXGetTexCacheStats().decodes, decodes);
    // One image with two palettes makes two entries, red and green.
    EXPECT_EQ(HostGXGetTexCacheStats().entries, 2u);
}

TEST_F(GXTextureTest, ShortImagesAndPalettesDrawAsTheDefault)
{
    std::vector<uint8_t> image(64, 0xFF);
    GXTexObj obj;
    GXInitTexObj(&obj, image.data(), 8, 8, GX_TF_IA8, GX_CLAMP, GX_CLAMP, 0); // needs 128 bytes
    // Declares how many bytes are really there, before the load. IA8 at 8 x 8 is four tiles of 32
    // bytes, twice this.
    HostGXSetTexObjImageSize(&obj, 64);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    const HostGXCachedTexture *t = HostGXGetMapTexture(GX_TEXMAP0);
    ASSERT_NE(t, nullptr);
    // The map still gives an entry, but without pixels; code that draws must check for that before
    // reading them.
    EXPECT_EQ(t->pixels, nullptr);

    std::vector<uint8_t> entries(100, 0xFF);
    GXTlutObj tlut;
    // 256 entries need 512 bytes and 100 are declared, so the load marks the slot as not fitting.
    GXInitTlutObj(&tlut, entries.data(), GX_TL_RGB5A3, 256);
    HostGXSetTlutObjSize(&tlut, 100);
    GXLoadTlut(&tlut, GX_TLUT0);
    EXPECT_FALSE(HostGXGetTextureState().tluts[GX_TLUT0].fits);
    // C8 at 8 x 8 needs just the 64 bytes the image has, so the palette is the sole reason for the
    // missing pixels.
    GXInitTexObjCI(&obj, image.data(), 8, 8, GX_TF_C8, GX_CLAMP, GX_CLAMP, 0, GX_TLUT0);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    EXPECT_EQ(HostGXGetMapTexture(GX_TEXMAP0)->pixels, nullptr);
    EXPECT_EQ(HostGXGetMapTexture(GX_TEXMAP5), nullptr); // nothing loaded there
}

TEST_F(GXTextureTest, MapsHoldACopyAndLodChoosesTheLevelsDecoded)
{
    std::vector<GXRgbaImage> levels;
    for (uint32_t level = 0; level < 6; ++level)
        levels.push_back(PictureFor(GX_TF_RGBA8, 32 >> level, level < 5 ? 16 >> level : 1, level));
    std::vector<uint8_t> chain = GXEncodeChain(GX_TF_RGBA8, levels);
    GXTexObj obj;
    GXInitTexObj(&obj, chain.data(), 32, 16, GX_TF_RGBA8, GX_REPEAT, GX_CLAMP, 1);
    // The last argument of GXInitTexObj turns mipmaps on, which at first means the full chain down
    // to 1 x 1.
    EXPECT_EQ(HostGXTexObjLevels(obj), 6u);
    GXInitTexObjLOD(&obj, GX_LIN_MIP_LIN, GX_LINEAR, 0.0f, 3.0f, 0.0f, 0, 0, GX_ANISO_1);
    // A maximum LOD of 3 takes in levels 0 to 3.
    EXPECT_EQ(HostGXTexObjLevels(obj), 4u);
    GXLoadTexObj(&obj, GX_TEXMAP7);
    const HostGXCachedTexture *t = HostGXGetMapTexture(GX_TEXMAP7);
    ASSERT_NE(t->pixels, nullptr);
    EXPECT_EQ(t->levels, 4u);
    // Level 3 (4 x 2) follows levels 0 to 2.
    const uint8_t *level3 = t->pixels + (32 * 16 + 16 * 8 + 8 * 4) * 4;
    // RGBA8 loses nothing, so the level must match byte for byte. It starts at (512 + 128 + 32) x
    // 4 = 2688.
    EXPECT_EQ(memcmp(level3, levels[3].pixels.data(), levels[3].pixels.size()), 0);

    // The map keeps the object as loaded; a later change needs a new load.
    GXInitTexObjLOD(&obj, GX_LINEAR, GX_LINEAR, 0.0f, 0.0f, 0.0f, 0, 0, GX_ANISO_1);
    // A minification filter without mipmaps reduces the object to its base level, while the map
    // below still shows the loaded four.
    EXPECT_EQ(HostGXTexObjLevels(obj), 1u);
    EXPECT_EQ(HostGXGetTextureState().maps[GX_TEXMAP7].minFilter, GX_LIN_MIP_LIN);
    EXPECT_EQ(HostGXGetMapTexture(GX_TEXMAP7)->levels, 4u);
    GXLoadTexObj(&obj, GX_TEXMAP7);
    EXPECT_EQ(HostGXGetMapTexture(GX_TEXMAP7)->levels, 1u);
    EXPECT_EQ(HostGXGetTextureState().texLoads, 2u);
    EXPECT_EQ(GXGetTexObjWidth(&obj), 32);
    EXPECT_EQ(GXGetTexObjHeight(&obj), 16);
    EXPECT_EQ(GXGetTexObjFmt(&obj), GX_TF_RGBA8);
}
TEST_F(GXTextureTest, AFullCacheDropsTheLeastRecentlyDrawnTextureNotOnAMap)
{
    HostGXSetTexEvictHook(&RecordEvicted);
    // Sets the limit at 768 bytes of decoded pixels, at 256 a texture, so the fourth one needs a
    // place freed.
    HostGXSetTexCacheBudget(3 * 8 * 8 * 4); // three 8 x 8 textures
    std::vector<std::vector<uint8_t>> images;
    std::vector<GXTexObj> objs(4);
    for (uint32_t i = 0; i < 4; ++i)
    {
        // Growing images moves the inner vectors without moving their buffers, so the pointers
        // already given to objs stay good.
        images.push_back(Image(GX_TF_RGBA8, PictureFor(GX_TF_RGBA8, 8, 8, i)));
        GXInitTexObj(&objs[i], images[i].data(), 8, 8, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
    }
    auto draw = [&](uint32_t i, GXTexMapID map)
    {
        GXLoadTexObj(&objs[i], map);
        const HostGXCachedTexture *t = HostGXGetMapTexture(map);
        // Tags the entry with 100 plus its index, so the value passed to the eviction hook tells
        // which texture went.
        HostGXSetBackendHandle(t->handle, 100 + i);
    };
    draw(0, GX_TEXMAP1); // oldest, but stays on its map
    draw(1, GX_TEXMAP0);
    draw(2, GX_TEXMAP0);
    draw(1, GX_TEXMAP0);
    draw(3, GX_TEXMAP0); // no room: texture 2 is the least recently drawn off the maps
    // Texture 0 was drawn longest ago but is held by GX_TEXMAP1. Texture 1 was drawn again after
    // 2, which leaves 2, tagged 102.
    EXPECT_EQ(g_evicted, std::vector<u32>{102});
    HostGXTexCacheStats stats = HostGXGetTexCacheStats();
    EXPECT_EQ(stats.entries, 3u);
    EXPECT_EQ(stats.bytes, 3u * 8 * 8 * 4);

    draw(0, GX_TEXMAP1);
    // Drawing texture 0 again costs no decode, so it did stay cached; texture 2 below costs one,
    // so it was really dropped.
    EXPECT_EQ(HostGXGetTexCacheStats().decodes, stats.decodes);
    draw(2, GX_TEXMAP0);
    EXPECT_EQ(HostGXGetTexCacheStats().decodes, stats.decodes + 1);
}
} // namespace
