/*
 * Checks how a texture record's size, format, mip levels and alpha use turn into GX texture and
 * palette objects, and how those are bound. A free-standing record over the test's own bytes goes
 * through SetImage, and the filled object is read back from its platform record. Binding is
 * watched through the headless GX load counters, which like pTexPrev are global, so the fixture
 * resets both around its tests. The last test goes from a pack chunk through look-up and
 * eSetTexture to pixels in the EFB.
 */
#include "render/texture_plat.h"

#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "render/engine_plat.h"
#include "render/texture.h"
#include "support/gx_draw_fixture.h"
#include "support/render_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using namespace testsupport;

// A free-standing texture record with its own platform record, over image and palette bytes
// that the test keeps.
struct FreeTexture
{
    // Two bytes per pixel cover the top level of the formats used here. No palette is attached:
    // tests with a palette format set PaletteData and PaletteSize themselves.
    FreeTexture(int width, int height, uint32_t format, int mips, int alpha, int tilable)
        : texture(eCreateTextureInfo()), image(static_cast<size_t>(width) * height * 2, 0)
    {
        texture->Width = static_cast<int16_t>(width);
        texture->Height = static_cast<int16_t>(height);
        texture->NumMipMapLevels = static_cast<int8_t>(mips);
        texture->AlphaUsageType = static_cast<int8_t>(alpha);
        texture->TilableUV = static_cast<int8_t>(tilable);
        texture->ImageSize = static_cast<int32_t>(image.size());
        texture->ImageData = image.data();
        texture->PlatInfo->SetFormat(format);
    }
    // The body runs before the members are destroyed, so the record goes before the image bytes it
    // points to.
    ~FreeTexture() { eDestroyTextureInfo(texture); }
    TextureInfoPlatInfo *plat() { return texture->PlatInfo; }

    TextureInfo *texture;
    std::vector<unsigned char> image;
};

class TexturePlatform : public testing::Test
{
  protected:
    void SetUp() override
    {
        HostGXResetTextureState();
        // eSetTexture skips a bind that repeats the last one, so a pointer left by an earlier test
        // could match a new record at the same address and hide a load.
        pTexPrev = nullptr;
    }
    void TearDown() override
    {
        HostGXResetTextureState();
        pTexPrev = nullptr;
    }
};

// TilableUV bit 0 asks for repeat in S and bit 1 in T, and each direction also needs its own side
// to be a power of two. So 96 x 64 with both bits set clamps S but still repeats T.
TEST_F(TexturePlatform, WrapRepeatsOnlyWherePowerOfTwoAndTilable)
{
    struct Case
    {
        int width, height, tilable;
        int wrapS, wrapT;
    };
    const Case cases[] = {
        {256, 64, 3, GX_REPEAT, GX_REPEAT}, {96, 64, 3, GX_CLAMP, GX_REPEAT}, {256, 48, 3, GX_REPEAT, GX_CLAMP},
        {256, 64, 1, GX_REPEAT, GX_CLAMP},  {256, 64, 2, GX_CLAMP, GX_REPEAT}, {256, 64, 0, GX_CLAMP, GX_CLAMP},
    };
    for (const Case &c : cases)
    {
        FreeTexture t(c.width, c.height, GX_TF_RGB5A3, 0, TEXUSAGE_NONE, c.tilable);
        EXPECT_EQ(TextureInfoPlatInfo::SetImage(t.texture), 1);
        EXPECT_EQ(t.plat()->obj.wrapS, c.wrapS) << c.width << " x " << c.height << " tilable " << c.tilable;
        EXPECT_EQ(t.plat()->obj.wrapT, c.wrapT) << c.width << " x " << c.height << " tilable " << c.tilable;
    }
}

// Five levels are numbered 0 to 4, so without alpha use the limit is 4.0, while modulated and
// punch-through alpha stop one level sooner. Two levels with alpha still keep 1.0. The object
// stores the limit in 1/256 steps: 3.0 is 768.
TEST_F(TexturePlatform, MaxLodFollowsMipLevelsAndAlpha)
{
    struct Case
    {
        int mips, alpha;
        float maxLod;
        int minFilter;
    };
    const Case cases[] = {
        {5, TEXUSAGE_NONE, 4.0f, GX_LIN_MIP_LIN},     {5, TEXUSAGE_MODULATED, 3.0f, GX_LIN_MIP_LIN},
        {5, TEXUSAGE_PUNCHTHRU, 3.0f, GX_LIN_MIP_LIN}, {2, TEXUSAGE_MODULATED, 1.0f, GX_LIN_MIP_LIN},
        {0, TEXUSAGE_MODULATED, 0.0f, GX_LINEAR},
    };
    for (const Case &c : cases)
    {
        FreeTexture t(64, 64, GX_TF_RGB5A3, c.mips, c.alpha, 0);
        TextureInfoPlatInfo::SetImage(t.texture);
        const GXTexObj &obj = t.plat()->obj;
        EXPECT_EQ(obj.maxLod, static_cast<u16>(c.maxLod * 256)) << c.mips << " levels, alpha " << c.alpha;
        EXPECT_EQ(obj.minFilter, c.minFilter);
        EXPECT_EQ(obj.magFilter, GX_LINEAR);
        EXPECT_EQ((obj.flags & kHostGXTexMipmap) != 0, c.mips != 0);
    }
}

// The format alone decides whether there is a palette object: the RGB565 row gets a palette
// pointer too, yet must not come out colour-indexed. Entries take two bytes, so 16 of them make a
// PaletteSize of 32.
TEST_F(TexturePlatform, PaletteFormatsGetTheirPaletteObjects)
{
    struct Case
    {
        uint32_t format;
        bool clut;
        int entries, tlutFormat;
    };
    const Case cases[] = {
        {GX_TF_C4, true, 16, GX_TL_RGB5A3},
        {GX_TF_C8, true, 256, GX_TL_RGB5A3},
        {GX_TF_C8 | TextureInfoPlatInfo::kFormatTlutIA8, true, 256, GX_TL_IA8},
        {GX_TF_C14X2, true, 256, GX_TL_RGB5A3},
        {GX_TF_RGB565, false, 0, 0},
    };
    std::vector<unsigned char> palette(512, 0);
    for (const Case &c : cases)
    {
        FreeTexture t(8, 8, c.format, 0, TEXUSAGE_NONE, 0);
        t.texture->PaletteData = palette.data();
        t.texture->PaletteSize = c.entries * 2;
        EXPECT_EQ(t.plat()->HasClut(), c.clut) << c.format;
        TextureInfoPlatInfo::SetImage(t.texture);
        EXPECT_EQ((t.plat()->obj.flags & kHostGXTexColourIndexed) != 0, c.clut);
        EXPECT_EQ(t.plat()->obj.format, c.format & TextureInfoPlatInfo::kFormatMask);
        if (!c.clut)
            continue;
        EXPECT_EQ(t.plat()->objClut.numEntries, c.entries);
        EXPECT_EQ(t.plat()->objClut.format, c.tlutFormat);
        EXPECT_EQ(t.plat()->objClut.lut.Get(), palette.data());
    }
}

// FormatBE[0] is the most significant byte whatever the host's order. The extra high bit must not
// hide the palette format in the last byte from HasClut.
TEST_F(TexturePlatform, FormatIsReadInTheConsolesByteOrder)
{
    TextureInfoPlatInfo plat{};
    plat.FormatBE[3] = GX_TF_C8;
    plat.FormatBE[0] = 0x80;
    EXPECT_EQ(plat.GetFormat(), 0x80000009u);
    EXPECT_TRUE(plat.HasClut());
}

// An entry with its top bit set is opaque with five bits per channel; otherwise it has three bits
// of alpha and four per channel. The colour keeps alpha in the top byte and red in the lowest.
// Widening fills the low bits with zeros, so 31 becomes 0xF8 and narrowing gets it back.
// Translucent alpha reaches 0xE0 at most, below the 0xF0 limit, so the round trip picks the right
// form.
TEST(TexturePalette, EntriesConvertBothWays)
{
    // Exact values of both entry forms.
    EXPECT_EQ(eRGB5A3ToColour(0xFFFF), 0xFFF8F8F8u);
    EXPECT_EQ(eRGB5A3ToColour(0xFC00), 0xFF0000F8u);
    EXPECT_EQ(eRGB5A3ToColour(0x7F00), 0xE00000F0u);
    EXPECT_EQ(eRGB5A3ToColour(0x000F), 0x00F00000u);
    EXPECT_EQ(eColourToRGB5A3(0xFF0000F8u), 0xFC00);
    EXPECT_EQ(eColourToRGB5A3(0xEFFFFFFFu), 0x7FFF) << "alpha below 0xF0 is translucent";
    EXPECT_EQ(eColourToRGB5A3(0xF0000000u), 0x8000) << "alpha 0xF0 is opaque";
    // Every entry comes back as it was.
    for (uint32_t c = 0; c <= 0xFFFF; ++c)
        ASSERT_EQ(eColourToRGB5A3(eRGB5A3ToColour(static_cast<uint16_t>(c))), c);
}

TEST_F(TexturePlatform, LockedPaletteUnlockedUnchangedLeavesEveryEntry)
{
    for (int entries : {16, 256})
    {
        FreeTexture t(8, 8, entries == 16 ? GX_TF_C4 : GX_TF_C8, 0, TEXUSAGE_NONE, 0);
        EXPECT_EQ(t.texture->LockPalette(TEXLOCK_READ), nullptr) << "no palette data";
        // Exactly the palette's bytes, so a conversion of 256 entries over 16 would be caught.
        std::vector<unsigned char> palette(static_cast<size_t>(entries) * 2);
        for (int i = 0; i < entries; ++i)
        {
            // The cast wraps at 16 bits, which mixes both entry forms: entry 0 is 0x4321,
            // translucent, and entry 4 is 0x8BF1, opaque.
            uint16_t e = static_cast<uint16_t>(i * 0x1234 + 0x4321);
            palette[2 * i] = static_cast<unsigned char>(e >> 8);
            palette[2 * i + 1] = static_cast<unsigned char>(e);
        }
        std::vector<unsigned char> before = palette;
        t.texture->PaletteData = palette.data();
        t.texture->PaletteSize = static_cast<int32_t>(palette.size());
        uint32_t *colours = static_cast<uint32_t *>(t.texture->LockPalette(TEXLOCK_READWRITE));
        ASSERT_NE(colours, nullptr);
        uint16_t first = static_cast<uint16_t>(before[0] << 8 | before[1]);
        EXPECT_EQ(colours[0], eRGB5A3ToColour(first));
        t.texture->UnlockPalette(colours);
        EXPECT_EQ(palette, before) << entries << " entries";
        t.texture->UnlockPalette(nullptr);
    }
}

// eSetTexture returns 1 when it loads and 0 when texture and stage equal the last bind. So a on
// stage 0 is one load, its repeat none, a on stage 1 the second and b on stage 1 the third. Only a
// has a palette, so palette loads stop at two.
TEST_F(TexturePlatform, SetTextureBindsOnceForTheSameTextureAndStage)
{
    FreeTexture a(8, 8, GX_TF_C4, 0, TEXUSAGE_NONE, 0);
    FreeTexture b(8, 8, GX_TF_RGB565, 0, TEXUSAGE_NONE, 0);
    std::vector<unsigned char> palette(32, 0x80);
    a.texture->PaletteData = palette.data();
    a.texture->PaletteSize = 32;
    a.texture->Init();
    b.texture->Init();
    const HostGXTextureState &state = HostGXGetTextureState();
    u32 loads = state.texLoads, tluts = state.tlutLoads;
    EXPECT_EQ(eSetTexture(a.texture, 0), 1);
    EXPECT_EQ(eSetTexture(a.texture, 0), 0);
    EXPECT_EQ(state.texLoads, loads + 1);
    EXPECT_EQ(state.tlutLoads, tluts + 1) << "a palette texture loads its palette into slot 0";
    EXPECT_EQ(eSetTexture(a.texture, 1), 1) << "another stage binds";
    EXPECT_EQ(eSetTexture(b.texture, 1), 1);
    EXPECT_EQ(state.tlutLoads, tluts + 2);
    EXPECT_EQ(state.texLoads, loads + 3);
    pTexPrev = nullptr;
    EXPECT_EQ(eSetTexture(b.texture, 1), 1) << "a forgotten bind loads again";
}

// The record and its GX object each hold an image pointer, and setting a frame must change both,
// or the two would name different images.
TEST_F(TexturePlatform, AnimationFrameSlotsSwapImageAndPalette)
{
    SlotPool *saved = eAnimTextureSlotPool;
    // CreateAnimData takes its frame from this global pool, so the test puts in one of its own.
    // The frame has to be given back before the pool is deleted.
    eAnimTextureSlotPool = bNewSlotPool(8, 4, "test anim frames", 0);
    FreeTexture a(8, 8, GX_TF_RGB565, 0, TEXUSAGE_NONE, 0);
    FreeTexture b(8, 8, GX_TF_RGB565, 0, TEXUSAGE_NONE, 0);
    void *frameB = b.texture->CreateAnimData();
    ASSERT_NE(frameB, nullptr);
    a.texture->SetAnimData(frameB);
    EXPECT_EQ(a.texture->ImageData.Get(), b.image.data());
    EXPECT_EQ(a.plat()->obj.image.Get(), b.image.data());
    b.texture->ReleaseAnimData(frameB);
    bDeleteSlotPool(eAnimTextureSlotPool);
    eAnimTextureSlotPool = saved;
}

// A texture of a loaded pack, bound through eSetTexture and drawn headless, shows its texels.
class TexturePackDrawn : public GXDrawPixels
{
};

TEST_F(TexturePackDrawn, BoundPackTextureShowsItsPixels)
{
    eInitTextures();
    TexturePackDesc desc;
    desc.textures = {SolidTexture("RED", 8, 248, 0, 0), SolidTexture("BLUE", 8, 0, 0, 248)};
    LoadedChunks chunks(TexturePackChunk(desc));
    pTexPrev = nullptr;
    struct Case
    {
        const char *name;
        u8 r, b;
    };
    for (const Case &c : {Case{"RED", 248, 0}, Case{"BLUE", 0, 248}})
    {
        TextureInfo *t = GetTextureInfo(bStringHash(c.name), 0, 0);
        ASSERT_NE(t, nullptr) << c.name;
        EXPECT_EQ(eSetTexture(t, GX_TEXMAP0), 1);
        GXSetNumChans(0);
        GXSetNumTexGens(1);
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        // Replace passes the texel through unchanged, so no colour channel is needed.
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(10, 10, -1);
        GXTexCoord2f32(0, 0);
        GXPosition3f32(42, 10, -1);
        GXTexCoord2f32(1, 0);
        GXPosition3f32(42, 42, -1);
        GXTexCoord2f32(1, 1);
        GXPosition3f32(10, 42, -1);
        GXTexCoord2f32(0, 1);
        GXEnd();
        std::vector<u8> efb = ReadEFB();
        const u8 *inside = At(efb, 26, 26);
        EXPECT_NEAR(inside[0], c.r, 8) << c.name;
        EXPECT_NEAR(inside[1], 0, 8) << c.name;
        EXPECT_NEAR(inside[2], c.b, 8) << c.name;
        EXPECT_EQ(At(efb, 60, 60)[3], 0) << "outside the quad stays clear";
    }
    // The pack is unloaded when chunks leaves scope, and the remembered pointer would then refer
    // to a record that is gone.
    pTexPrev = nullptr;
}
} // namespace
