/*
 * Checks how a car's skin and rims are composited into their target textures, first from hand-made
 * parameters and then from whole rides. The first group wraps plain arrays in FreeTexture and
 * Layer, runs the compositor and reads the indices and palette back. The second loads a small car
 * database and texture pack, fills the part slots of a RideInfo and lets the code find the pieces
 * itself. The palette CompositeSkin builds from a layer holds the paint at 0, the swatches at 1 to
 * 4, the vinyl's colours from 5, then the blends, which stay below 255. The swatch lists and the
 * parameter cache are globals that outlive a call, so the fixtures clear them around their tests.
 */
#include "cars/skin_composite.h"

#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/ride_info.h"
#include "render/texture.h"
#include "render/texture_plat.h"
#include "support/car_writer.h"
#include "support/gx_draw_fixture.h"
#include "support/gx_writer.h"
#include "support/render_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

using testsupport::CarPartDesc;
using testsupport::CarPartPackDesc;
using testsupport::ChunkWriter;
using testsupport::PartAttr;
using testsupport::PartStringAttr;

namespace skin_composite_test
{
// What a palette colour reads back as after a trip through the 16-bit palette format.
unsigned int Stored(unsigned int c)
{
    // The 16-bit format keeps at most five bits a channel, so a blend such as 0xFEF60001 cannot
    // come back unchanged. Expected palette colours take the same trip, or the comparison would
    // fail where the compositing is right.
    return eRGB5A3ToColour(eColourToRGB5A3(c));
}

// A free-standing texture over bytes the test keeps: 8-bit (256-entry palette) or 32-bit.
struct FreeTexture
{
    // Image bytes start at zero, one a texel for 8-bit and four for 32-bit, so 8 x 8 takes 64 or
    // 256 bytes. The 512 palette bytes are 256 entries of two bytes, and a 32-bit texture gets
    // none.
    FreeTexture(int w, int h, int compression, unsigned int name = 0)
        : texture(eCreateTextureInfo()), image(size_t(w) * h * (compression == TEXCOMP_32BIT ? 4 : 1), 0),
          palette(compression == TEXCOMP_32BIT ? 0 : 512, 0)
    {
        texture->Width = static_cast<int16_t>(w);
        texture->Height = static_cast<int16_t>(h);
        texture->ImageCompressionType = static_cast<uint8_t>(compression);
        texture->NameHash = name;
        // The texture borrows the vectors' buffers, so neither vector may be resized while the
        // texture is in use. In return, a test that writes to image changes what the compositor
        // reads, and the result appears there without a copy.
        texture->ImageData = image.data();
        texture->ImageSize = static_cast<int32_t>(image.size());
        if (!palette.empty())
        {
            texture->PaletteData = palette.data();
            texture->PaletteSize = 512;
        }
    }
    // The body runs before the members are destroyed, so the texture goes while the bytes it
    // points to still exist.
    ~FreeTexture() { eDestroyTextureInfo(texture); }
    std::vector<unsigned int> Palette()
    {
        // A read lock hands back an array of unpacked colours that the caller must free, hence the
        // copy into a vector and the delete[]. The loop-free copy takes 256 entries, so this is
        // for the 8-bit kind.
        unsigned int *c = static_cast<unsigned int *>(texture->LockPalette(TEXLOCK_READ));
        std::vector<unsigned int> out(c, c + 256);
        delete[] c;
        return out;
    }
    void SetPalette(int i, unsigned int colour)
    {
        // Palette entries are stored high byte first, whatever the byte order of the machine
        // running the test. Entry 9 fills bytes 18 and 19.
        const uint16_t e = eColourToRGB5A3(colour);
        palette[size_t(i) * 2] = static_cast<unsigned char>(e >> 8);
        palette[size_t(i) * 2 + 1] = static_cast<unsigned char>(e);
    }
    unsigned int Texel(int off) const
    {
        // The offset counts texels, so texel 5 begins at byte 20. Byte 0 lands in bits 24-31, the
        // same numbering the colour functions use, which lets a texel be compared directly with
        // their results.
        const unsigned char *p = &image[size_t(off) * 4];
        return unsigned(p[0]) << 24 | unsigned(p[1]) << 16 | unsigned(p[2]) << 8 | p[3];
    }
    void SetTexel(int off, unsigned int v)
    {
        // The shifts run 24, 16, 8, 0, the exact reverse of Texel, so a value written here reads
        // back unchanged.
        for (int k = 0; k < 4; ++k)
            image[size_t(off) * 4 + k] = static_cast<unsigned char>(v >> (24 - 8 * k));
    }
    TextureInfo *texture;
    std::vector<unsigned char> image;
    std::vector<unsigned char> palette;
};

// A layer over plain arrays: vinyl indices and palette, mask indices and a palette whose
// bits 16-23 are the mask value of each index.
struct Layer
{
    explicit Layer(int n) : image(size_t(n), 0), mask(size_t(n), 0), colours(256, 0), masks(256, 0)
    {
        // With value m stored at index m, a test can write the mask strength straight into mask:
        // 127 there means a mask value of 127. Untouched pixels keep index 0 and so mask 0, which
        // leaves the paint.
        for (int m = 0; m < 256; ++m)
            masks[size_t(m)] = unsigned(m) << 16;
    }
    // Lends the arrays to the parameters rather than copying them, so the Layer must stay alive
    // until CompositeSkin has returned. The palette has 256 entries whatever numColours says; that
    // count is what decides where the blended colours begin.
    void Into(SkinCompositeParams &p, int numColours)
    {
        VinylLayerInfo &l = p.VinylLayerInfos;
        l.m_LayerHash = 0x1234;
        l.m_LayerImageData = image.data();
        l.m_LayerImagePaletteData = colours.data();
        l.m_LayerMaskData = mask.data();
        l.m_LayerMaskPaletteData = masks.data();
        l.m_NumColours = numColours;
        p.NumLayers = 1;
    }
    std::vector<unsigned char> image, mask;
    std::vector<unsigned int> colours, masks;
};

// Gives each test the global state of a fresh start. Without the reset, swatch offsets found in
// one test's target would be marked in the next one's, and cached parameters could still hold a
// pointer to a destroyed texture.
class SkinCompositeState : public testing::Test
{
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        swatch_offset_cache = SwatchOffsetCache{};
        for (SkinCompositeParams &p : SkinCompositeParameterCache)
            p = SkinCompositeParams();
    }
};

// ScaleColours multiplies matching bytes as fractions of 255: 0xFF by 0x80 gives 0x80, 0x40 by
// 0x00 gives 0 and 0x20 by 0xFF stays 0x20.
TEST(SkinColours, ByteOperations)
{
    // Byte 0 is bits 24-31: scaling and blending work byte by byte in that order.
    EXPECT_EQ(ScaleColours(0xFF804020, 0x80FF00FF), 0x80800020u);
    unsigned int two[2] = {0x10203040, 0xF0E0D0C0};
    float half[2] = {0.5f, 0.5f};
    EXPECT_EQ(GetBlendColour(two, half, 2, false), 0x80808080u);
    // These weights tell the two orders of rounding apart. For byte 1, 32 * 0.33 is 10.56 and 224
    // * 0.33 is 73.92; cut first they give 10 + 73 = 83 (0x53), while cutting the sum 84.48 would
    // give 84.
    float third[2] = {0.33f, 0.33f};
    EXPECT_EQ(GetBlendColour(two, third, 2, false), 0x54535354u) << "each term truncated, then summed";
    float heavy[2] = {1.0f, 1.0f};
    EXPECT_EQ(GetBlendColour(two, heavy, 2, false), 0xFFFFFFFFu) << "clamped to 255";
    // The last argument changes byte 3 alone: it takes the larger of the weighted values, 0x40 and
    // 0xC0, instead of their clamped sum. Bytes 0 to 2 are still summed and clamped.
    EXPECT_EQ(GetBlendColour(two, heavy, 2, true), 0xFFFFFFC0u) << "byte 3 the larger";
    float tiny[2] = {1.0f / 255.0f, 1.0f};
    EXPECT_EQ(GetBlendColour(two, tiny, 2, false), 0xF0E0D0C0u) << "a weight of 1/255 is skipped";
}

TEST(SkinColours, RemapWeighsOneColourPerChannel)
{
    // Entry 0 answers to bits 0-7 of the colour, entry 1 to bits 8-15 and entry 2 to bits 16-23.
    // Entry 3 is set to 0xFF000000 so that it would show in the result if the 0xAA in the first
    // colour counted.
    unsigned int remap[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};
    // Pure channels pick the colours; bits 24-31 of the colour play no part.
    EXPECT_EQ(RemapColour(0xAA0000FF, remap), 0x000000FFu);
    EXPECT_EQ(RemapColour(0x0000FF00, remap), 0x0000FF00u);
    EXPECT_EQ(RemapColour(0x00FF0000, remap), 0x00FF0000u);
    // Bits 0-7 and 8-15 are both full, so entries 0 and 1 come in at full weight: 0x40 + 0x20
    // gives 0x60 in byte 0, and the larger of 0x10 and 0x30 gives 0x30 in byte 3.
    unsigned int two[4] = {0x40000010, 0x20000030, 0, 0};
    EXPECT_EQ(RemapColour(0x0000FFFF, two), 0x60000030u) << "byte 3 the larger, the others summed";
}

// Pins the two ends of the mask scale: weights are taken out of 128, so 127 is the strongest blend
// and values from 128 up use the vinyl's index directly, without spending a palette entry.
TEST_F(SkinCompositeState, Mask127Blends128ReplacesZeroKeepsPaint)
{
    FreeTexture target(8, 8, TEXCOMP_8BIT, kDummySkin1TextureHash);
    SkinCompositeParams p;
    p.DestTexture = target.texture;
    p.BaseColour = 0xFF0000F8;
    for (unsigned int &s : p.SwatchColours)
        s = p.BaseColour;
    Layer layer(64);
    layer.colours[0] = 0xFFF80000;
    layer.Into(p, 1);
    layer.mask[1] = 127;
    layer.mask[2] = 128;
    layer.mask[3] = 255;
    ASSERT_EQ(CompositeSkin(&p), 1);
    const std::vector<unsigned int> pal = target.Palette();
    // Works out the expected blend on its own: the vinyl weighs 127/128 and the paint 1/128. Byte
    // 1 is 248 * 127/128 = 246 and byte 3 is 248/128 cut to 1, giving 0xFEF60001.
    const unsigned int blend127 = [&]
    {
        unsigned int c[2] = {0xFFF80000, 0xFF0000F8};
        float w[2] = {127.0f / 128.0f, 1.0f - 127.0f / 128.0f};
        return GetBlendColour(c, w, 2, false);
    }();
    EXPECT_EQ(target.image[0], 0) << "mask 0: the paint";
    EXPECT_EQ(pal[target.image[1]], Stored(blend127)) << "mask 127 blends";
    EXPECT_EQ(target.image[1], 6) << "the one blended colour takes the first entry after the vinyl's";
    EXPECT_EQ(target.image[2], 5) << "mask 128 is the vinyl's own index";
    EXPECT_EQ(target.image[3], 5);
    EXPECT_EQ(pal[0], Stored(0xFF0000F8));
    EXPECT_EQ(pal[5], Stored(0xFFF80000));
}

// Runs the same scene on both sides of the palette's capacity. With 64 vinyl colours the vinyl
// takes entries 5 to 68, leaving 69 to 254 for blends, which is 186 entries: enough for 40 blended
// pixels but not for 250.
TEST_F(SkinCompositeState, FewBlendsGetExactEntriesManyAreQuantised)
{
    for (int blends : {40, 250})
    {
        // Both rounds share one test body, so the globals must be cleared here too; SetUp runs
        // once for the pair.
        Reset();
        FreeTexture target(16, 16, TEXCOMP_8BIT);
        SkinCompositeParams p;
        p.DestTexture = target.texture;
        p.BaseColour = 0xFF000000;
        Layer layer(256);
        for (int i = 0; i < 64; ++i)
            layer.colours[size_t(i)] = 0xFF000000u | unsigned(i * 4) << 8 | unsigned(255 - i * 4);
        for (int off = 0; off < blends; ++off)
        {
            layer.image[size_t(off)] = static_cast<unsigned char>(off % 64);
            // Integer division steps the mask up by 30 after every 64 pixels: 1, 31, 61, then 91.
            // The values stay between 1 and 127, so each of these pixels has to blend, and no pair
            // of image index and mask value repeats within the 250.
            layer.mask[size_t(off)] = static_cast<unsigned char>(1 + off / 64 * 30);
        }
        layer.Into(p, 64);
        ASSERT_EQ(CompositeSkin(&p), 1);
        const std::vector<unsigned int> pal = target.Palette();
        std::set<int> indices;
        for (int off = 0; off < blends; ++off)
        {
            const int index = target.image[size_t(off)];
            indices.insert(index);
            EXPECT_GE(index, 5 + 64) << off;
            EXPECT_LT(index, 255) << off;
        }
        // An entry belongs to a pixel, not to a colour. Pixels 0 to 31 all blend to the same
        // colour at mask 1, because the vinyl's small share is cut to the same whole number, yet
        // their indices still run from 69 to 100.
        if (blends == 40)
        {
            // Fewer than the 186 free entries: one exact entry each, in order.
            for (int off = 0; off < blends; ++off)
                EXPECT_EQ(target.image[size_t(off)], 69 + off);
            // Pixel 3 has vinyl colour 3 and mask 1, so its weights are 1/128 and 127/128, and its
            // entry is 69 + 3 = 72.
            unsigned int c[2] = {layer.colours[3], 0xFF000000};
            float w[2] = {1.0f / 128.0f, 1.0f - 1.0f / 128.0f};
            EXPECT_EQ(pal[72], Stored(GetBlendColour(c, w, 2, false)));
        }
        else
        {
            EXPECT_LE(indices.size(), 186u) << "reduced to the free entries, none left at 255";
        }
    }
}

// Every pixel of a 256 x 256 skin blends: those past the 49,152th are skipped and take the
// heavier colour, the vinyl's for mask 100 and the paint's for mask 30.
TEST_F(SkinCompositeState, BlendedPixelsPastTheListsAreSkipped)
{
    // The skin has 65,536 pixels against a limit of 49,152, so the last quarter does not fit. The
    // limit is counted in blended pixels, and since every pixel here blends, it is also the offset
    // of the first one skipped.
    constexpr int kSide = 256, kLimit = 49152;
    FreeTexture target(kSide, kSide, TEXCOMP_8BIT);
    SkinCompositeParams p;
    p.DestTexture = target.texture;
    p.BaseColour = 0xFF000000;
    Layer layer(kSide * kSide);
    layer.colours[0] = 0xFFF8F8F8;
    for (int off = 0; off < kSide * kSide; ++off)
        layer.mask[size_t(off)] = static_cast<unsigned char>(off % 2 ? 100 : 30);
    layer.Into(p, 1);
    ASSERT_EQ(CompositeSkin(&p), 1);
    // Inside the limit a pixel uses an entry from 6 to 254, as one vinyl colour fills entry 5. The
    // three offsets cover both masks and the last pixel that still fits.
    for (int off : {0, 1, kLimit - 1})
    {
        EXPECT_GE(target.image[size_t(off)], 6) << off;
        EXPECT_LT(target.image[size_t(off)], 255) << off;
    }
    // kLimit is even and so has mask 30, a vinyl share of 30/128; the next offset has 100/128. The
    // skipped pixels therefore fall to opposite sides, and 65,535, being odd, goes to the vinyl.
    EXPECT_EQ(target.image[kLimit], 0) << "mask 30: the paint";
    EXPECT_EQ(target.image[kLimit + 1], 5) << "mask 100: the vinyl";
    EXPECT_EQ(target.image[size_t(kSide * kSide - 1)], 5);
}

// Swatch places are marked in the target's own starting image, by pixels whose palette colour is
// one of the marker colours. The index is free: here 9 and 12 stand for swatches 1 and 4.
// Compositing overwrites that image and palette, so the offsets are gathered first and kept.
TEST_F(SkinCompositeState, SwatchMarkersFoundOnceAndCappedAt16)
{
    FreeTexture target(8, 8, TEXCOMP_8BIT);
    target.SetPalette(9, 0xA00000F0);  // swatch 1
    target.SetPalette(12, 0xA0F000F0); // swatch 4
    // Twenty pixels carry the marker for swatch 1, four more than its list holds. Offsets 0 to 15
    // are kept, and 16 to 19 end up as paint like pixel 41, whose palette colour is no marker.
    for (int off = 0; off < 20; ++off)
        target.image[size_t(off)] = 9;
    target.image[40] = 12;
    target.image[41] = 3;
    SkinCompositeParams p;
    p.DestTexture = target.texture;
    p.BaseColour = 0xFF101010;
    const unsigned int swatches[4] = {0xFF0000F8, 0xFF00F800, 0xFFF80000, 0xFFF8F8F8};
    memcpy(p.SwatchColours, swatches, sizeof(swatches));
    ASSERT_EQ(CompositeSkin(&p), 1);
    EXPECT_TRUE(swatch_offset_cache.Built);
    EXPECT_EQ(swatch_offset_cache.Counts[0], 16);
    EXPECT_EQ(swatch_offset_cache.Counts[3], 1);
    for (int off = 0; off < 16; ++off)
        EXPECT_EQ(target.image[size_t(off)], 1) << off;
    for (int off : {16, 19, 41})
        EXPECT_EQ(target.image[size_t(off)], 0) << "plain paint: " << off;
    // The swatch number is also the palette index, so swatch 4 shows SwatchColours[3] through
    // entry 4.
    EXPECT_EQ(target.image[40], 4);
    EXPECT_EQ(target.Palette()[4], Stored(0xFFF8F8F8));
    // A second target of another size: the lists serve it, offsets past its end skipped.
    FreeTexture small(4, 4, TEXCOMP_8BIT);
    // This texture has a blank palette and so no markers of its own. The 1s that replace its 7s
    // can come only from the lists built for the first target, while offset 40 of swatch 4 lies
    // beyond its 16 pixels.
    std::memset(small.image.data(), 7, small.image.size());
    p.DestTexture = small.texture;
    ASSERT_EQ(CompositeSkin(&p), 1);
    for (int off = 0; off < 16; ++off)
        EXPECT_EQ(small.image[size_t(off)], 1) << off;
}

// The limit follows from the palette layout: 249 colours from entry 5 end at 253, which leaves 254
// for blends. The count is checked before the target is touched, so a refused call leaves the old
// image in place.
TEST_F(SkinCompositeState, VinylBeyond249ColoursIsRefused)
{
    FreeTexture target(8, 8, TEXCOMP_8BIT);
    std::memset(target.image.data(), 3, target.image.size());
    SkinCompositeParams p;
    p.DestTexture = target.texture;
    Layer layer(64);
    layer.Into(p, 300);
    EXPECT_EQ(CompositeSkin(&p), 0);
    EXPECT_EQ(target.image[0], 3) << "nothing written";
    layer.Into(p, 249);
    EXPECT_EQ(CompositeSkin(&p), 1);
}

// Both functions report 0 for no target and for a target of the other pixel format, so neither
// reads bytes in the wrong layout.
TEST_F(SkinCompositeState, WrongKindOrMissingTargetReportsFailure)
{
    FreeTexture eight(8, 8, TEXCOMP_8BIT), thirtyTwo(8, 8, TEXCOMP_32BIT);
    SkinCompositeParams p;
    EXPECT_EQ(CompositeSkin(&p), 0);
    EXPECT_EQ(CompositeSkin32(&p), 0);
    p.DestTexture = thirtyTwo.texture;
    EXPECT_EQ(CompositeSkin(&p), 0);
    p.DestTexture = eight.texture;
    EXPECT_EQ(CompositeSkin32(&p), 0);
    // An 8 x 8 image needs 64 bytes. Lowering the stated size by one while the buffer stays whole
    // shows that the size field is what gets compared with width times height.
    eight.texture->ImageSize = 63;
    EXPECT_EQ(CompositeSkin(&p), 0) << "an image short of its size";
}

// The 32-bit path has no palette: the layer supplies colours directly, and the mask strength is
// read from byte 2 of the mask texel, hence the shifts by 8. The scale is the same as for 8-bit,
// with 128 as full strength.
TEST_F(SkinCompositeState, ThirtyTwoBitFillsBlendsAndMarksSwatches)
{
    FreeTexture target(4, 4, TEXCOMP_32BIT), vinyl(4, 4, TEXCOMP_32BIT), mask(4, 4, TEXCOMP_32BIT);
    target.SetTexel(5, 0xBF00FF00); // swatch 2
    vinyl.SetTexel(1, 0x11223344);
    vinyl.SetTexel(2, 0x11223344);
    mask.SetTexel(1, 128u << 8);
    mask.SetTexel(2, 64u << 8);
    SkinCompositeParams p;
    p.DestTexture = target.texture;
    p.BaseColour = 0x80402010;
    for (unsigned int &s : p.SwatchColours)
        s = 0xCAFEF00D;
    VinylLayerInfo &l = p.VinylLayerInfos;
    l.m_LayerHash = 1;
    l.m_LayerImageData = vinyl.image.data();
    l.m_LayerMaskData = mask.image.data();
    p.NumLayers = 1;
    ASSERT_EQ(CompositeSkin32(&p), 1);
    // 0x80402010 has bytes 80 40 20 10, and the exchange gives 20 40 80 10. The vinyl and swatch
    // colours below arrive without such an exchange, so the blend has to be worked out against the
    // exchanged base.
    EXPECT_EQ(target.Texel(0), 0x20408010u) << "the base colour, bytes 0 and 2 exchanged";
    EXPECT_EQ(target.Texel(1), 0x11223344u) << "mask 128 replaces";
    unsigned int c[2] = {0x11223344, 0x20408010};
    // Mask 64 is 64/128, half of each colour. Byte 0 is 8 + 16 = 0x18, with 8.5 cut to 8 before
    // the sum.
    float w[2] = {0.5f, 0.5f};
    EXPECT_EQ(target.Texel(2), GetBlendColour(c, w, 2, false));
    EXPECT_EQ(target.Texel(5), 0xCAFEF00Du);
}

// The cached targets are found by name hash, at kDummySkin1TextureHash plus 0 to 3. Offset 2 is
// one of them; name 99 and offset 4 are not, so an update for the former records nothing and a
// lookup of the latter gives null.
TEST_F(SkinCompositeState, CacheRecordsTheFourTargetsOnly)
{
    FreeTexture skin3(8, 8, TEXCOMP_8BIT, kDummySkin1TextureHash + 2), other(8, 8, TEXCOMP_8BIT, 99);
    SkinCompositeParams p;
    p.DestTexture = skin3.texture;
    p.BaseColour = 5;
    EXPECT_FALSE(IsInSkinCompositeCache(&p));
    UpdateSkinCompositeCache(&p);
    EXPECT_TRUE(IsInSkinCompositeCache(&p));
    p.NumLayers = 1;
    EXPECT_TRUE(IsInSkinCompositeCache(&p)) << "the layer count is not compared";
    p.VinylLayerInfos.m_RemapColours[3] = 1;
    EXPECT_FALSE(IsInSkinCompositeCache(&p));
    // Puts the parameters back to a state that matches the cache, so that the next miss can be due
    // only to the flush.
    p.VinylLayerInfos.m_RemapColours[3] = 0;
    FlushFromSkinCompositeCache(skin3.texture->NameHash);
    EXPECT_FALSE(IsInSkinCompositeCache(&p));
    p.DestTexture = other.texture;
    UpdateSkinCompositeCache(&p);
    EXPECT_FALSE(IsInSkinCompositeCache(&p));
    EXPECT_EQ(GetSkinCompositeParams(kDummySkin1TextureHash + 4), nullptr);
}

// The 256 entries are used as 16 rows of 16: the high four bits of an index are the tint row from
// the mask, the low four the source's index. Mask byte 0xF0 gives row 15, and with source index 2
// that makes 0xF2.
TEST_F(SkinCompositeState, RimTintRowsFollowTheMask)
{
    FreeTexture target(8, 8, TEXCOMP_8BIT), source(8, 8, TEXCOMP_8BIT), mask(8, 8, TEXCOMP_8BIT);
    source.SetPalette(2, 0xFFF8F8F8);
    mask.SetPalette(1, 0xFF0000F0); // row 15: full tint
    source.image[0] = 2;
    mask.image[0] = 1;
    source.image[1] = 2; // mask index 0: row 0, untinted
    ASSERT_EQ(CompositeWheel8(target.texture, source.texture, mask.texture, 0xFF0000F8), 1);
    EXPECT_EQ(target.image[0], 0xF2);
    EXPECT_EQ(target.image[1], 0x02);
    const std::vector<unsigned int> pal = target.Palette();
    EXPECT_EQ(pal[0x02], Stored(0xFFF8F8F8));
    EXPECT_EQ(pal[0xF2], Stored((ScaleColours(0xFFF8F8F8, 0xFF0000F8) & 0x00FFFFFF) | 0xFF000000));
}

// There are no rows here; the tint is worked out per texel from mask byte 2. At 0xFF byte 1
// becomes 0xC0 * 0x80 / 255 = 0x60 and bytes 2 and 3 become 0. Byte 0 stays the source's 0x7F,
// although the tint's is 0.
TEST_F(SkinCompositeState, Rim32TintsByMaskByte2)
{
    FreeTexture target(2, 2, TEXCOMP_32BIT), source(2, 2, TEXCOMP_32BIT), mask(2, 2, TEXCOMP_32BIT);
    for (int off = 0; off < 4; ++off)
        source.SetTexel(off, 0x7FC0C0C0);
    mask.SetTexel(1, 0xFFu << 8);
    ASSERT_EQ(CompositeWheel32(target.texture, source.texture, mask.texture, 0x00800000), 1);
    EXPECT_EQ(target.Texel(0), 0x7FC0C0C0u) << "no mask, no tint";
    EXPECT_EQ(target.Texel(1), (ScaleColours(0x7FC0C0C0, 0x00800000) & 0x00FFFFFF) | 0x7F000000u);
}

// --- Rides: the texture pack and car database the loader would have loaded ---

unsigned int H(const std::string &name)
{
    return bStringHash(name.c_str());
}

CarPartDesc Part(const std::string &name, int partId, std::vector<testsupport::CarPartAttribDesc> attributes)
{
    CarPartDesc p("RACER00", name, partId);
    p.attributes = std::move(attributes);
    return p;
}

std::vector<testsupport::CarPartAttribDesc> Colour(int r, int g, int b, int gloss)
{
    return {PartAttr("RED", uint32_t(r)), PartAttr("GREEN", uint32_t(g)), PartAttr("BLUE", uint32_t(b)),
            PartAttr("GLOSS", uint32_t(gloss))};
}

// Builds a square 8-bit texture for the pack. Colours missing from the short list are stored as 0,
// so the palette is a full 256 entries, written high byte first.
testsupport::TextureDesc Indexed(const std::string &name, int size, const std::vector<uint16_t> &indices,
                                 const std::vector<unsigned int> &colours)
{
    testsupport::TextureDesc t;
    t.name = name;
    t.format = GX_TF_C8;
    t.width = t.height = static_cast<uint16_t>(size);
    t.compression = TEXCOMP_8BIT;
    t.image = testsupport::GXEncodeIndices(GX_TF_C8, t.width, t.height, indices);
    for (int i = 0; i < 256; ++i)
    {
        const uint16_t e = eColourToRGB5A3(size_t(i) < colours.size() ? colours[size_t(i)] : 0);
        t.palette.push_back(static_cast<uint8_t>(e >> 8));
        t.palette.push_back(static_cast<uint8_t>(e));
    }
    return t;
}

// RACER00 (skinnable) with paint, the vinyl "STRIPES" (three colours, remapped or not), vinyl
// colours, the wheel "WHEEL_5" and a rim paint; DUMMY_SKIN1 and the vinyl's textures, 8 x 8,
// and the rim's, 8 x 8 with a 4 x 4 mask for "WHEEL_6".
class SkinCompositeRide : public SkinCompositeState
{
  protected:
    static constexpr unsigned int kPaint = 0xFF1020F0; // RED F0, GREEN 20, BLUE 10
    static constexpr unsigned int kVinyl[3] = {0xFF0000F8, 0xFF00F800, 0xFFF80000};

    // Builds the data from the bottom up: car types, slots and parts first, then the textures, and
    // last the lookup of the target, which needs the pack in place.
    void SetUp() override
    {
        SkinCompositeState::SetUp();
        std::vector<CarTypeInfo> types = testsupport::DefaultCarTypes();
        types[CARTYPE_RACER00].Skinnable = 1;
        CarPartPackDesc pack;
        pack.parts.push_back(Part("PAINT", CARPARTID_PAINT, Colour(0xF0, 0x20, 0x10, 0xFF)));
        auto vinyl = [](int remap)
        {
            std::vector<testsupport::CarPartAttribDesc> a = {PartStringAttr("TEXTURE", "STRIPES"),
                                                             PartAttr("NUMCOLOURS", 3)};
            // The plain vinyl leaves the attribute out instead of giving it as 0, so STRIPES also
            // covers a vinyl that has no REMAP at all.
            if (remap)
                a.push_back(PartAttr("REMAP", uint32_t(remap)));
            return a;
        };
        pack.parts.push_back(Part("STRIPES", CARPARTID_VINYL, vinyl(0)));
        pack.parts.push_back(Part("STRIPES_REMAP", CARPARTID_VINYL, vinyl(1)));
        pack.parts.push_back(Part("BARE", CARPARTID_VINYL, {PartStringAttr("TEXTURE", "STRIPES")}));
        pack.parts.push_back(Part("VCOL", CARPARTID_VINYL_PAINT, Colour(0x08, 0x80, 0x40, 0xFF)));
        pack.parts.push_back(Part("RIMGOLD", CARPARTID_RIM_PAINT, Colour(0xF8, 0xC0, 0x00, 0xFF)));
        pack.parts.push_back(Part("WHEEL_5", CARPARTID_WHEEL, {{kCarPartAttribTextureName, H("RIM5"), {}}}));
        pack.parts.push_back(Part("WHEEL_6", CARPARTID_WHEEL, {{kCarPartAttribTextureName, H("RIM6"), {}}}));
        ChunkWriter w;
        testsupport::WriteCarTypeChunk(w, types);
        testsupport::WriteSlotTypeChunk(w);
        testsupport::WriteCarPartPack(w, pack);
        mData = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
        ASSERT_NE(CarTypeInfoArray, nullptr);

        // Vinyl: left half index 0, 1, 2 by row; mask: columns 0-3 full, 4-7 none.
        std::vector<uint16_t> vinylIndices(64), maskIndices(64), rimIndices(64, 1);
        // The row number modulo 3 picks the vinyl colour, so offset 9 is row 1, column 1 and has
        // index 1. Mask index 1 is a bright colour, well above 128, so the left half is replaced
        // and not blended.
        for (int off = 0; off < 64; ++off)
        {
            vinylIndices[size_t(off)] = static_cast<uint16_t>((off / 8) % 3);
            maskIndices[size_t(off)] = off % 8 < 4 ? 1 : 0;
        }
        testsupport::TexturePackDesc textures;
        // The names matter, since the ride code looks textures up by them: car and vinyl name,
        // with _MASK or PRECOM added, and the wheel's texture name with _WHEEL or
        // _WHEEL_INNER_MASK. The precomposited palette is in reverse order so that its result
        // cannot be mistaken for the normal one.
        textures.textures = {
            Indexed("DUMMY_SKIN1", 8, std::vector<uint16_t>(64, 0), {}),
            Indexed("RACER00_STRIPES", 8, vinylIndices, {kVinyl[0], kVinyl[1], kVinyl[2]}),
            Indexed("RACER00_STRIPES_MASK", 8, maskIndices, {0xFF000000, 0xFFF8F8F8}),
            Indexed("RACER00_PRECOM_STRIPES", 8, vinylIndices, {kVinyl[2], kVinyl[1], kVinyl[0]}),
            Indexed("DUMMY_WHEEL1", 8, std::vector<uint16_t>(64, 0), {}),
            Indexed("RIM5_WHEEL", 8, rimIndices, {0, 0xFFF8F8F8}),
            Indexed("RIM5_WHEEL_INNER_MASK", 8, std::vector<uint16_t>(64, 1), {0, 0xFF0000F0}),
            Indexed("RIM6_WHEEL", 8, rimIndices, {0, 0xFFF8F8F8}),
            Indexed("RIM6_WHEEL_INNER_MASK", 4, std::vector<uint16_t>(16, 1), {0, 0xFF0000F0}),
        };
        eInitTextures();
        mTextures = std::make_unique<testsupport::LoadedChunks>(testsupport::TexturePackChunk(textures));
        mSkin = GetTextureInfo(H("DUMMY_SKIN1"), 0, 0);
        ASSERT_NE(mSkin, nullptr);
    }
    // Undoes SetUp in reverse order. The base class comes last and clears the cached parameters,
    // which may still point at a texture of the pack.
    void TearDown() override
    {
        mTextures.reset();
        mData.reset();
        SkinCompositeState::TearDown();
    }

    // Walks the database by index and compares name hashes. An unknown name gives null, which a
    // ride would take as an empty slot, so a misspelt name shows up as missing paint or vinyl
    // rather than as a crash here.
    static CarPart *Find(const char *name)
    {
        for (int i = 0; i < CarPartDB.NumParts; ++i)
            if (CarPart *part = CarPartDB.GetCarPartByIndex(i); part && part->GetPartNameHash() == H(name))
                return part;
        return nullptr;
    }
    // Writes the part slots directly after Init, so the ride holds just the paint and the vinyl a
    // test asks for. A null name leaves the vinyl layer empty.
    static RideInfo Ride(const char *vinyl)
    {
        RideInfo ride;
        ride.Init(CARTYPE_RACER00, CarRenderUsage_Player, 0, 0);
        ride.SkinType = SKIN_COMPOSITE;
        ride.SetCompositeSkinNameHash(kDummySkin1TextureHash);
        ride.mPartsTable[CARSLOTID_BASE_PAINT] = Find("PAINT");
        ride.mPartsTable[CARSLOTID_VINYL_LAYER0] = vinyl ? Find(vinyl) : nullptr;
        return ride;
    }
    std::vector<unsigned int> Palette(TextureInfo *t)
    {
        unsigned int *c = static_cast<unsigned int *>(t->LockPalette(TEXLOCK_READ));
        std::vector<unsigned int> out(c, c + 256);
        delete[] c;
        return out;
    }
    // A GX_TF_C8 tile is 8 texels wide and 4 high, so in these 8 x 8 textures tiled order and row
    // order are the same, and off is simply y * 8 + x.
    unsigned char Pixel(TextureInfo *t, int off) { return t->ImageData[off]; }

    std::unique_ptr<testsupport::CarDataChunks> mData;
    std::unique_ptr<testsupport::LoadedChunks> mTextures;
    TextureInfo *mSkin = nullptr;
};

TEST_F(SkinCompositeRide, PaintAndVinylThroughTheMask)
{
    RideInfo ride = Ride("STRIPES");
    ASSERT_EQ(CompositeSkin(&ride), 1);
    const std::vector<unsigned int> pal = Palette(mSkin);
    EXPECT_EQ(pal[0], Stored(kPaint));
    // Vinyl index k moves to entry 5 + k, so the pixel in row 2, whose vinyl index is 2, is
    // expected as 7.
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(pal[size_t(5 + k)], Stored(kVinyl[k]));
    EXPECT_EQ(Pixel(mSkin, 0), 5) << "row 0, masked column: vinyl colour 0";
    EXPECT_EQ(Pixel(mSkin, 8 + 1), 6);
    EXPECT_EQ(Pixel(mSkin, 16 + 3), 7);
    EXPECT_EQ(Pixel(mSkin, 4), 0) << "unmasked: paint";
}

TEST_F(SkinCompositeRide, SameRideTwiceSkippedUntilFlushed)
{
    RideInfo ride = Ride("STRIPES");
    ASSERT_EQ(CompositeSkin(&ride), 1);
    // 77 is an index that this composite does not produce, so finding it after the second call
    // proves that the image was not rewritten.
    mSkin->ImageData[0] = 77;
    ASSERT_EQ(CompositeSkin(&ride), 1);
    EXPECT_EQ(Pixel(mSkin, 0), 77) << "the cache skipped the work";
    FlushFromSkinCompositeCache(mSkin->NameHash);
    ASSERT_EQ(CompositeSkin(&ride), 1);
    EXPECT_EQ(Pixel(mSkin, 0), 5);
}

// An empty colour slot k gets 0xFF shifted by 8 * k, which hands channel k through as it was. The
// red stripe therefore turns into the chosen colour, while the green one, whose slot is empty,
// stays green.
TEST_F(SkinCompositeRide, EmptyVinylColourSlotsRemapToPureChannels)
{
    RideInfo ride = Ride("STRIPES_REMAP");
    ride.mPartsTable[CARSLOTID_VINYL_COLOUR0_0] = Find("VCOL");
    ASSERT_EQ(CompositeSkin(&ride), 1);
    const SkinCompositeParams *cached = GetSkinCompositeParams(kDummySkin1TextureHash);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->VinylLayerInfos.m_RemapPalette, 1);
    EXPECT_EQ(cached->VinylLayerInfos.m_RemapColours[0], 0xFF408008u);
    for (int k = 1; k < 4; ++k)
        EXPECT_EQ(cached->VinylLayerInfos.m_RemapColours[k], 0xFFu << (8 * k)) << k;
    unsigned int remap[4] = {0xFF408008u, 0xFF00, 0xFF0000, 0xFF000000};
    const std::vector<unsigned int> pal = Palette(mSkin);
    // Vinyl colour 0 is a pure red channel: it shows the chosen colour.
    EXPECT_EQ(pal[5], Stored(RemapColour(Stored(kVinyl[0]), remap)));
    EXPECT_EQ(pal[6], Stored(RemapColour(Stored(kVinyl[1]), remap)));
}

TEST_F(SkinCompositeRide, MissingPiecesAndBadVinyls)
{
    RideInfo none = Ride(nullptr);
    none.mPartsTable[CARSLOTID_BASE_PAINT] = nullptr;
    EXPECT_EQ(CompositeSkin(&none), 1) << "no paint: nothing to do";
    // With paint but no vinyl the skin is plain index 0. The image was zero to begin with, so the
    // check on palette entry 0, which started at 0, is what shows that the work was done.
    RideInfo plain = Ride(nullptr);
    EXPECT_EQ(CompositeSkin(&plain), 1);
    EXPECT_EQ(Pixel(mSkin, 0), 0);
    EXPECT_EQ(Palette(mSkin)[0], Stored(kPaint));
}

TEST_F(SkinCompositeRide, VinylWithoutColourCountFails)
{
    RideInfo ride = Ride("BARE");
    EXPECT_EQ(CompositeSkin(&ride), 0);
    // The cache slot exists from the start, so the lookup is not null; its target is still null
    // because a failed composite records nothing.
    EXPECT_EQ(GetSkinCompositeParams(kDummySkin1TextureHash)->DestTexture, nullptr) << "nothing composited";
}

TEST_F(SkinCompositeRide, PrecompositedVinylIsCopiedIn)
{
    RideInfo ride = Ride("STRIPES");
    ride.SkinType = SKIN_PRECOMPOSITE;
    ASSERT_EQ(CompositeSkin(&ride), 1);
    TextureInfo *pre = GetTextureInfo(H("RACER00_PRECOM_STRIPES"), 0, 0);
    ASSERT_NE(pre, nullptr);
    // The image bytes are copied as they are, so the vinyl's colours sit at entries 0 to 2 and are
    // not moved up to 5 as in a normal composite.
    EXPECT_EQ(memcmp(mSkin->ImageData, pre->ImageData, 64), 0);
    const std::vector<unsigned int> pal = Palette(mSkin);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(pal[size_t(k)], Stored(kVinyl[2 - k]));
    EXPECT_EQ(GetSkinCompositeParams(kDummySkin1TextureHash)->DestTexture, nullptr) << "the cache is not used";
}

TEST_F(SkinCompositeRide, RimOfAnotherSizeNotTinted)
{
    RideInfo ride = Ride(nullptr);
    ride.SetCompositeWheelNameHash(H("DUMMY_WHEEL1"));
    ride.mPartsTable[CARSLOTID_PAINT_RIM] = Find("RIMGOLD");
    TextureInfo *wheel = GetTextureInfo(H("DUMMY_WHEEL1"), 0, 0);
    ASSERT_NE(wheel, nullptr);
    // The refused wheel goes first, while the target is still blank, so that a 0 in its image
    // shows the failure wrote nothing there.
    ride.mPartsTable[CARSLOTID_FRONT_WHEEL] = Find("WHEEL_6");
    EXPECT_EQ(CompositeRim(&ride), 0) << "a 4 x 4 mask";
    EXPECT_EQ(Pixel(wheel, 0), 0);
    ride.mPartsTable[CARSLOTID_FRONT_WHEEL] = Find("WHEEL_5");
    EXPECT_EQ(CompositeRim(&ride), 1);
    EXPECT_EQ(Pixel(wheel, 0), 0xF1) << "mask row 15, source column 1";
    // A missing target counts as success, as a ride without paint does, whereas a mask of the
    // wrong size is reported as a failure.
    ride.SetCompositeWheelNameHash(H("NO_SUCH_WHEEL"));
    EXPECT_EQ(CompositeRim(&ride), 1) << "no target: nothing to do";
}

// The composited skin, bound and drawn headless, shows the vinyl's colours where the mask is.
class SkinCompositeDrawn : public testsupport::GXDrawPixels
{
};

TEST_F(SkinCompositeDrawn, CompositedEightBitSkinShowsItsPalette)
{
    // Reuses the ride fixture's data through a nested fixture object.
    struct Data : SkinCompositeRide
    {
        void TestBody() override {}
        using SkinCompositeRide::mSkin;
        using SkinCompositeRide::Ride;
        using SkinCompositeRide::SetUp;
        using SkinCompositeRide::TearDown;
    } fixture;
    fixture.SetUp();
    ASSERT_NE(fixture.mSkin, nullptr);
    RideInfo ride = Data::Ride("STRIPES");
    ASSERT_EQ(CompositeSkin(&ride), 1);
    fixture.mSkin->Init();
    pTexPrev = nullptr;
    ASSERT_EQ(eSetTexture(fixture.mSkin, GX_TEXMAP0), 1);
    // With no colour channel and GX_REPLACE in the one stage, a pixel is the texture's colour and
    // nothing else.
    GXSetNumChans(0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    // 8 texels over 64 pixels: each texel 8 x 8 pixels.
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    // Position comes before texture coordinate for each vertex, as GX expects for direct
    // attributes, and the four pairs must match the count given to GXBegin.
    GXPosition3f32(0, 0, -1);
    GXTexCoord2f32(0, 0);
    GXPosition3f32(64, 0, -1);
    GXTexCoord2f32(1, 0);
    GXPosition3f32(64, 64, -1);
    GXTexCoord2f32(1, 1);
    GXPosition3f32(0, 64, -1);
    GXTexCoord2f32(0, 1);
    GXEnd();
    std::vector<u8> efb = ReadEFB();
    struct Case
    {
        int x, y;
        u8 r, g, b;
    };
    // Texel centres: row 0 masked red, row 1 masked green, row 2 masked blue, unmasked paint.
    const Case cases[] = {{12, 4, 248, 0, 0}, {12, 12, 0, 248, 0}, {12, 20, 0, 0, 248}, {52, 4, 0xF0, 0x20, 0x10}};
    // Pixel (12, 4) lies in texel (1, 0), as 12 / 8 is 1, and pixel (52, 4) in column 6, outside
    // the mask. A sixteenth of 248 is 15.5, which the tolerance of 20 covers together with the
    // palette's rounding.
    for (const Case &c : cases)
    {
        const u8 *p = At(efb, c.x, c.y);
        // Sampled half a pixel off the texel centre: a sixteenth of the neighbour shows.
        EXPECT_NEAR(p[0], c.r, 20) << c.x << "," << c.y;
        EXPECT_NEAR(p[1], c.g, 20) << c.x << "," << c.y;
        EXPECT_NEAR(p[2], c.b, 20) << c.x << "," << c.y;
    }
    // Cleared before the texture pack goes, so that the global does not keep pointing at a skin
    // that no longer exists.
    pTexPrev = nullptr;
    fixture.TearDown();
}
} // namespace skin_composite_test
