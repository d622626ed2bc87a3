#include "host/gx_backend_gl.h"
#include "host/gx_copy.h"
#include "host/gx_tex_decode.h"
#include "support/gx_draw_fixture.h"
#include "support/gx_writer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <cstdlib>
#include <vector>

namespace
{
using testsupport::GXRandomImage;
using testsupport::GXRgbaImage;

const u8 kPattern[12][2] = {{6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6},
                            {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}, {6, 6}};

// Copies from an EFB filled by the test itself: pixels written straight into the EFB's GL
// textures, so most of these tests need no draw path.
class GXCopies : public testsupport::GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        if (IsSkipped())
            return;
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR); // keeps alpha, so every channel is tested
    }

    // Writes picture into the EFB with its top-left texel at (x, y).
    static void PutEFB(int x, int y, const GXRgbaImage &picture)
    {
        const HostGLTarget *efb = HostGLEFB();
        ASSERT_NE(efb, nullptr);
        glBindTexture(GL_TEXTURE_2D, efb->colour);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, int(picture.width), int(picture.height), GL_RGBA, GL_UNSIGNED_BYTE,
                        picture.pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Fills an EFB rectangle's depth with z (24-bit).
    static void PutDepth(int x, int y, int width, int height, u32 z)
    {
        const HostGLTarget *efb = HostGLEFB();
        ASSERT_NE(efb, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, efb->framebuffer);
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, width, height);
        glDepthMask(GL_TRUE);
        glClearDepth(double(z) / kHostGXMaxZ);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }

    static std::vector<u8> ReadRect(int x, int y, int width, int height)
    {
        std::vector<u8> rgba(size_t(width) * height * 4);
        EXPECT_TRUE(HostGXReadEFB(x, y, width, height, rgba.data()));
        return rgba;
    }

    // The copy texture a texture object made on dest draws, read back as RGBA8.
    static std::vector<u8> DrawnTexture(void *dest, u16 width, u16 height, GXTexFmt format)
    {
        GXTexObj obj;
        GXInitTexObj(&obj, dest, width, height, format, GX_CLAMP, GX_CLAMP, 0);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        const HostGXCachedTexture *texture = HostGXGetMapTexture(GX_TEXMAP0);
        std::vector<u8> rgba(size_t(width) * height * 4);
        EXPECT_NE(texture, nullptr);
        if (!texture)
            return rgba;
        EXPECT_EQ(texture->pixels, nullptr) << "a copy target is not decoded from memory";
        EXPECT_NE(texture->copyTexture, 0u);
        EXPECT_TRUE(HostGXGetBackend().ReadCopyTexture(texture->copyTexture, width, height, rgba.data()));
        return rgba;
    }

    // A width x height quad at (x, y) showing map 0 texel for pixel through one replacing stage.
    static void DrawTexturedQuad(float x, float y, float width, float height)
    {
        GXSetNumChans(0);
        GXSetNumTexGens(1);
        GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, GX_FALSE, GX_PTIDENTITY);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        GXPosition3f32(x, y, -1);
        GXTexCoord2f32(0, 0);
        GXPosition3f32(x + width, y, -1);
        GXTexCoord2f32(1, 0);
        GXPosition3f32(x + width, y + height, -1);
        GXTexCoord2f32(1, 1);
        GXPosition3f32(x, y + height, -1);
        GXTexCoord2f32(0, 1);
        GXEnd();
    }
};

u8 Expand(u32 v, int bits)
{
    u32 x = v << (8 - bits);
    return u8(x | (bits >= 4 ? x >> bits : (x >> bits) | (x >> (2 * bits))));
}

// Each channel as RGB565 stores and the texture unit widens it.
void To565(u8 *c)
{
    c[0] = Expand(c[0] >> 3, 5);
    c[1] = Expand(c[1] >> 2, 6);
    c[2] = Expand(c[2] >> 3, 5);
    c[3] = 255;
}

// The copy's expected texel for each format, from the source colour c and 24-bit depth z.
void Convert(u32 format, const u8 *c, u32 z, u8 *out)
{
    u8 i = u8((77 * c[0] + 150 * c[1] + 29 * c[2] + 128) >> 8);
    auto put = [out](u32 r, u32 g, u32 b, u32 a)
    {
        out[0] = u8(r);
        out[1] = u8(g);
        out[2] = u8(b);
        out[3] = u8(a);
    };
    switch (format)
    {
        case GX_TF_I8:
            put(i, i, i, i);
            break;
        case GX_CTF_A8:
            put(c[3], c[3], c[3], c[3]);
            break;
        case GX_TF_Z8:
            put(z >> 16, z >> 16, z >> 16, z >> 16);
            break;
        case GX_TF_IA8:
            put(i, i, i, c[3]);
            break;
        case GX_TF_RGB565:
            put(c[0], c[1], c[2], c[3]);
            To565(out);
            break;
        case GX_TF_RGB5A3:
            if (c[3] >= 0xE0)
                put(Expand(c[0] >> 3, 5), Expand(c[1] >> 3, 5), Expand(c[2] >> 3, 5), 255);
            else
                put((c[0] >> 4) * 17, (c[1] >> 4) * 17, (c[2] >> 4) * 17, Expand(c[3] >> 5, 3));
            break;
        case GX_TF_Z24X8:
            put(z >> 16, (z >> 8) & 0xFF, z & 0xFF, 255);
            break;
        default:
            put(c[0], c[1], c[2], c[3]);
            break;
    }
}

TEST_F(GXCopies, HalvedRGB565CopyDrawsAsTheBoxFilteredSource)
{
    GXRgbaImage source = GXRandomImage(64, 32, 11);
    PutEFB(100, 40, source);
    GXSetTexCopySrc(100, 40, 64, 32);
    GXSetTexCopyDst(32, 16, GX_TF_RGB565, GX_TRUE);
    std::vector<u8> image(HostGXTexImageSize(GX_TF_RGB565, 32, 16, 1));
    GXCopyTex(image.data(), GX_FALSE);

    std::vector<u8> expected(32 * 16 * 4);
    for (u32 y = 0; y < 16; ++y)
    {
        for (u32 x = 0; x < 32; ++x)
        {
            u8 *e = &expected[(y * 32 + x) * 4];
            for (int ch = 0; ch < 4; ++ch)
            {
                u32 sum = source.At(2 * x, 2 * y)[ch] + source.At(2 * x + 1, 2 * y)[ch] +
                          source.At(2 * x, 2 * y + 1)[ch] + source.At(2 * x + 1, 2 * y + 1)[ch];
                e[ch] = u8(sum / 4);
            }
            To565(e);
        }
    }
    // The box filter truncates its mean and RGB565 keeps the top bits: exact, no tolerance.
    EXPECT_EQ(DrawnTexture(image.data(), 32, 16, GX_TF_RGB565), expected);

    std::vector<u8> encoded(image.size());
    ASSERT_TRUE(HostGXReadCopy(image.data(), encoded.data(), u32(encoded.size())));
    std::vector<u8> decoded(expected.size());
    ASSERT_EQ(HostGXDecodeTexture(encoded.data(), u32(encoded.size()), GX_TF_RGB565, 32, 16, 1, nullptr,
                                  decoded.data(), u32(decoded.size())),
              HOSTGX_DECODE_OK);
    EXPECT_EQ(decoded, expected);
    EXPECT_FALSE(HostGXReadCopy(image.data(), encoded.data(), u32(encoded.size() - 1))) << "too small for the image";

    // Drawn back through the draw path: a quad textured with the copy, one texel a pixel.
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetCopyClear(GXColor{0, 0, 0, 255}, kHostGXMaxZ);
    HostGXClearEFB();
    GXTexObj obj;
    GXInitTexObj(&obj, image.data(), 32, 16, GX_TF_RGB565, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    DrawTexturedQuad(200, 300, 32, 16);
    std::vector<u8> drawn = ReadRect(200, 300, 32, 16);
    size_t wrong = 0;
    for (size_t i = 0; i < drawn.size(); i += 4)
        wrong += drawn[i] != expected[i] || drawn[i + 1] != expected[i + 1] || drawn[i + 2] != expected[i + 2];
    EXPECT_EQ(wrong, 0u) << "of " << drawn.size() / 4 << " pixels";
}

// Every format a copy writes, over a size that is not whole tiles: the read-back is the layout the
// texture decoder takes, and it decodes to what the copy texture draws.
TEST_F(GXCopies, EachCopyFormatReadsBackAsTheDecoderExpects)
{
    constexpr u16 kWidth = 20;
    constexpr u16 kHeight = 12;
    GXRgbaImage source = GXRandomImage(kWidth, kHeight, 5);
    for (size_t i = 3; i < source.pixels.size(); i += 8)
        source.pixels[i] = 0xFF; // half the texels opaque: both halves of RGB5A3
    PutEFB(8, 4, source);
    const u32 depths[2] = {0x123456, 0xFEDCBA}; // left and right half
    PutDepth(8, 4, kWidth / 2, kHeight, depths[0]);
    PutDepth(8 + kWidth / 2, 4, kWidth / 2, kHeight, depths[1]);

    const GXTexFmt formats[] = {GX_TF_I8,     GX_TF_Z8,     GX_CTF_A8,   GX_TF_IA8,
                                GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_RGBA8, GX_TF_Z24X8};
    GXSetTexCopySrc(8, 4, kWidth, kHeight);
    for (GXTexFmt format : formats)
    {
        SCOPED_TRACE(testing::Message() << "format 0x" << std::hex << int(format));
        u32 size = HostGXTexImageSize(format, kWidth, kHeight, 1);
        std::vector<u8> image(size);
        GXSetTexCopyDst(kWidth, kHeight, format, GX_FALSE);
        GXCopyTex(image.data(), GX_FALSE);
        std::vector<u8> encoded(size, 0xAA);
        ASSERT_TRUE(HostGXReadCopy(image.data(), encoded.data(), size));
        std::vector<u8> decoded(size_t(kWidth) * kHeight * 4);
        ASSERT_EQ(HostGXDecodeTexture(encoded.data(), size, HostGXCopyLayoutFormat(format), kWidth, kHeight, 1,
                                      nullptr, decoded.data(), u32(decoded.size())),
                  HOSTGX_DECODE_OK);
        size_t wrong = 0;
        for (u32 y = 0; y < kHeight; ++y)
        {
            for (u32 x = 0; x < kWidth; ++x)
            {
                u8 want[4];
                Convert(format, source.At(x, y), depths[x >= kWidth / 2], want);
                const u8 *got = &decoded[(y * kWidth + x) * 4];
                bool bad = want[0] != got[0] || want[1] != got[1] || want[2] != got[2] || want[3] != got[3];
                if (format == GX_TF_Z24X8)
                {
                    // Depth reaches the copy as a float: its lowest bits may be off by a step or two.
                    auto z = [](const u8 *c) { return int(c[0]) << 16 | int(c[1]) << 8 | c[2]; };
                    bad = std::abs(z(want) - z(got)) > 2 || got[3] != 255;
                }
                wrong += bad;
            }
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(DrawnTexture(image.data(), kWidth, kHeight, format), decoded);
    }
}

// Copies that keep every pixel as it stands (RGBA8 textures, display copies unfiltered or through
// the pass-through weights) give the EFB's bytes, alpha as 255 when the EFB's format keeps none.
TEST_F(GXCopies, CopiesThatKeepEveryPixelGiveTheEFBAsItStands)
{
    struct Case
    {
        const char *name;
        GXPixelFmt format;
        bool display;
        GXBool filterOn;
        u8 weights[7];
    };
    const Case cases[] = {
        {"texture, alpha kept", GX_PF_RGBA6_Z24, false, GX_FALSE, {}},
        {"texture, alpha opaque", GX_PF_RGB8_Z24, false, GX_TRUE, {0, 0, 21, 22, 21, 0, 0}},
        {"display, filter off", GX_PF_RGBA6_Z24, true, GX_FALSE, {}},
        {"display, pass-through weights, alpha opaque", GX_PF_RGB8_Z24, true, GX_TRUE, {0, 0, 21, 22, 21, 0, 0}},
    };
    constexpr u16 kWidth = 24;
    constexpr u16 kHeight = 10;
    const GXRgbaImage source = GXRandomImage(kWidth, kHeight, 11);
    static u8 xfb[16];
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        GXSetCopyClear(GXColor{0, 0, 0, 0}, kHostGXMaxZ);
        HostGXClearEFB();
        PutEFB(6, 3, source);
        GXSetPixelFmt(c.format, GX_ZC_LINEAR);
        GXSetCopyFilter(GX_FALSE, kPattern, c.filterOn, c.weights);
        std::vector<u8> got(size_t(kWidth) * kHeight * 4);
        std::vector<u8> image(HostGXTexImageSize(GX_TF_RGBA8, kWidth, kHeight, 1));
        if (c.display)
        {
            GXSetDispCopySrc(6, 3, kWidth, kHeight);
            GXSetDispCopyDst(kWidth, kHeight);
            GXSetDispCopyYScale(1.0f);
            GXSetDispCopyGamma(GX_GM_1_0);
            GXCopyDisp(xfb, GX_FALSE);
            ASSERT_TRUE(HostGXGetBackend().ReadDisplayBuffer(xfb, kWidth, kHeight, got.data()));
        }
        else
        {
            GXSetTexCopySrc(6, 3, kWidth, kHeight);
            GXSetTexCopyDst(kWidth, kHeight, GX_TF_RGBA8, GX_FALSE);
            GXCopyTex(image.data(), GX_FALSE);
            got = DrawnTexture(image.data(), kWidth, kHeight, GX_TF_RGBA8);
        }
        std::vector<u8> want = source.pixels;
        if (c.format != GX_PF_RGBA6_Z24)
            for (size_t i = 3; i < want.size(); i += 4)
                want[i] = 255;
        EXPECT_EQ(got, want);
    }
}

// The colour copies the host works out give what the copy program gives, byte for byte.
TEST_F(GXCopies, HostCopiesMatchTheCopyProgram)
{
    const u8 kOff[7] = {};
    const u8 kSoft[7] = {8, 8, 10, 12, 10, 8, 8};
    const u8 kSmear[7] = {63, 0, 0, 63, 0, 0, 63};
    const u8 kHeavy[7] = {63, 63, 63, 63, 63, 63, 63}; // sums past what 16 bits hold
    const u8 *filters[] = {kOff, kSoft, kSmear, kHeavy};
    const GXTexFmt formats[] = {GX_TF_I8, GX_CTF_A8, GX_TF_IA8, GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_RGBA8};
    GXRgbaImage source = GXRandomImage(36, 22, 17);
    for (size_t i = 3; i < source.pixels.size(); i += 12)
        source.pixels[i] = 0xF0; // opaque texels among the rest: both halves of RGB5A3
    PutEFB(4, 6, source);
    static u8 xfb[16];
    // The copy's texture as the host and as the program give it.
    auto both = [](const std::function<std::vector<u8>()> &copy)
    {
        bool was = HostGLSetHostCopies(false);
        std::vector<u8> program = copy();
        HostGLSetHostCopies(true);
        std::vector<u8> host = copy();
        HostGLSetHostCopies(was);
        return std::make_pair(program, host);
    };
    for (GXPixelFmt pixels : {GX_PF_RGBA6_Z24, GX_PF_RGB8_Z24})
    {
        GXSetPixelFmt(pixels, GX_ZC_LINEAR);
        for (int f = 0; f < 4; ++f)
        {
            GXSetCopyFilter(GX_FALSE, kPattern, f != 0, filters[f]);
            for (GXTexFmt format : formats)
            {
                // One texel wider than the source (the edge column repeats), and as wide.
                for (int halve = 0; halve < 2; ++halve)
                    for (int wider : {1, 0})
                    {
                        SCOPED_TRACE(testing::Message()
                                     << "pixel format " << pixels << ", filter " << f << ", format 0x" << std::hex
                                     << int(format) << ", halved " << halve << ", wider " << wider);
                        const u16 w = u16((halve ? 16 : 32) + wider), h = halve ? 10 : 20;
                        GXSetTexCopySrc(5, 7, 32, 20);
                        GXSetTexCopyDst(w, h, format, GXBool(halve));
                        std::vector<u8> image(HostGXTexImageSize(format, w, h, 1));
                        auto got = both(
                            [&]
                            {
                                GXCopyTex(image.data(), GX_FALSE);
                                return DrawnTexture(image.data(), w, h, format);
                            });
                        EXPECT_EQ(got.first, got.second);
                    }
            }
            SCOPED_TRACE(testing::Message() << "display copy, pixel format " << pixels << ", filter " << f);
            // Rows stretched: 20 source rows over 23.
            GXSetDispCopySrc(5, 7, 32, 20);
            GXSetDispCopyDst(32, 23);
            GXSetDispCopyYScale(23.0f / 20.0f);
            GXSetDispCopyGamma(GX_GM_1_0);
            auto got = both(
                [&]
                {
                    GXCopyDisp(xfb, GX_FALSE);
                    std::vector<u8> shown(32 * 23 * 4);
                    EXPECT_TRUE(HostGXGetBackend().ReadDisplayBuffer(xfb, 32, 23, shown.data()));
                    return shown;
                });
            EXPECT_EQ(got.first, got.second);
        }
    }
}

TEST_F(GXCopies, CopyThatClearsFillsItsSourceOnly)
{
    GXSetCopyClear(GXColor{0, 0, 0, 0}, kHostGXMaxZ);
    HostGXClearEFB();
    GXSetCopyClear(GXColor{9, 8, 7, 6}, 0x800000);
    GXSetTexCopySrc(16, 8, 8, 4);
    GXSetTexCopyDst(8, 4, GX_TF_RGBA8, GX_FALSE);
    std::vector<u8> image(HostGXTexImageSize(GX_TF_RGBA8, 8, 4, 1));
    GXCopyTex(image.data(), GX_TRUE);
    std::vector<u8> efb = ReadRect(15, 7, 10, 6);
    for (int y = 0; y < 6; ++y)
    {
        for (int x = 0; x < 10; ++x)
        {
            bool inside = x >= 1 && x <= 8 && y >= 1 && y <= 4;
            EXPECT_EQ(efb[(y * 10 + x) * 4], inside ? 9 : 0) << x << "," << y;
            EXPECT_EQ(efb[(y * 10 + x) * 4 + 3], inside ? 6 : 0) << x << "," << y;
        }
    }
    // What was copied is the EFB before the clear.
    std::vector<u8> copied = DrawnTexture(image.data(), 8, 4, GX_TF_RGBA8);
    EXPECT_EQ(copied[0], 0);
    EXPECT_EQ(copied[3], 0);
}

// A copy target is the texture of its address only for a texture object of its size and format,
// and only until the CPU writes an image of its own there.
TEST_F(GXCopies, CopyTargetGivesWayToMemoryWrittenSince)
{
    GXSetCopyClear(GXColor{200, 40, 40, 255}, kHostGXMaxZ);
    HostGXClearEFB();
    GXSetTexCopySrc(0, 0, 8, 4);
    GXSetTexCopyDst(8, 4, GX_TF_I8, GX_FALSE);
    std::vector<u8> image(HostGXTexImageSize(GX_TF_I8, 8, 4, 1), 0x10);
    GXCopyTex(image.data(), GX_FALSE);

    GXTexObj obj;
    GXInitTexObj(&obj, image.data(), 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, 0);
    GXLoadTexObj(&obj, GX_TEXMAP1);
    GXInvalidateTexAll(); // as the capture code does after each copy: the bytes did not change
    const HostGXCachedTexture *drawn = HostGXGetMapTexture(GX_TEXMAP1);
    ASSERT_NE(drawn, nullptr);
    EXPECT_NE(drawn->copyTexture, 0u);

    GXInitTexObj(&obj, image.data(), 4, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, 0);
    GXLoadTexObj(&obj, GX_TEXMAP1);
    drawn = HostGXGetMapTexture(GX_TEXMAP1);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->copyTexture, 0u) << "another size reads memory";
    ASSERT_NE(drawn->pixels, nullptr);
    EXPECT_EQ(drawn->pixels[0], 0x10);

    image.assign(image.size(), 0x77);
    GXInvalidateTexAll();
    GXInitTexObj(&obj, image.data(), 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, 0);
    GXLoadTexObj(&obj, GX_TEXMAP1);
    drawn = HostGXGetMapTexture(GX_TEXMAP1);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->copyTexture, 0u) << "new bytes at the address win over the old copy";
    ASSERT_NE(drawn->pixels, nullptr);
    EXPECT_EQ(drawn->pixels[0], 0x77);
    u8 encoded[32];
    EXPECT_FALSE(HostGXReadCopy(image.data(), encoded, sizeof(encoded))) << "the copy is forgotten";
}

struct FilterCase
{
    const char *name;
    u8 weights[7];
    GXBool on;
    u8 top, even, odd; // expected red of display rows 0, 200 and 201 over rows of 200, 0, 200, 0, ...
};

// The display copy's vertical filter over alternating rows: the first two weights take the row
// above, the middle three the row itself, the last two the row below; rows past the source
// repeat its edge; sums are in 1/64 and clamp at 255.
TEST_F(GXCopies, DisplayCopyFiltersRowsAboveAtAndBelow)
{
    const FilterCase cases[] = {
        {"off", {0, 0, 0, 0, 0, 0, 0}, GX_FALSE, 200, 200, 0},
        {"sum 32 halves", {0, 0, 10, 12, 10, 0, 0}, GX_TRUE, 100, 100, 0},
        {"row above", {16, 16, 0, 0, 0, 0, 0}, GX_TRUE, 100, 0, 100},
        {"row below", {0, 0, 0, 0, 0, 32, 32}, GX_TRUE, 0, 0, 200},
        {"smear clamps", {63, 0, 0, 63, 0, 0, 63}, GX_TRUE, 255, 196, 255},
    };
    GXRgbaImage stripes;
    stripes.width = 640;
    stripes.height = 480;
    stripes.pixels.resize(640 * 480 * 4);
    for (u32 y = 0; y < 480; ++y)
        for (u32 x = 0; x < 640; ++x)
            for (int ch = 0; ch < 4; ++ch)
                stripes.pixels[(y * 640 + x) * 4 + ch] = ch == 3 ? 255 : y % 2 ? 0 : 200;
    PutEFB(0, 0, stripes);
    GXSetDispCopySrc(0, 0, 640, 480);
    GXSetDispCopyDst(640, 480);
    EXPECT_EQ(GXSetDispCopyYScale(1.0f), 480u);
    static u8 xfb[16];
    std::vector<u8> shown(640 * 480 * 4);
    for (const FilterCase &c : cases)
    {
        GXSetCopyFilter(GX_FALSE, kPattern, c.on, c.weights);
        GXCopyDisp(xfb, GX_FALSE);
        ASSERT_TRUE(HostGXGetBackend().ReadDisplayBuffer(xfb, 640, 480, shown.data()));
        EXPECT_EQ(shown[0], c.top) << c.name;
        EXPECT_EQ(shown[(200 * 640 + 300) * 4], c.even) << c.name;
        EXPECT_EQ(shown[(201 * 640 + 300) * 4], c.odd) << c.name;
    }

    // A uniform picture through weights summing to 32 comes out at half brightness.
    GXSetCopyClear(GXColor{200, 100, 50, 255}, kHostGXMaxZ);
    HostGXClearEFB();
    const u8 half[7] = {2, 2, 6, 8, 6, 4, 4};
    GXSetCopyFilter(GX_FALSE, kPattern, GX_TRUE, half);
    GXCopyDisp(xfb, GX_FALSE);
    ASSERT_TRUE(HostGXGetBackend().ReadDisplayBuffer(xfb, 640, 480, shown.data()));
    size_t wrong = 0;
    for (size_t i = 0; i < shown.size(); i += 4)
        wrong += shown[i] != 100 || shown[i + 1] != 50 || shown[i + 2] != 25;
    EXPECT_EQ(wrong, 0u);
}

// A display copy shows the EFB as it was at the copy, whatever the EFB holds by the time the
// buffer is read; a later copy of a smaller rectangle replaces only its part. Run on the host and
// as the program (which writes the buffer at once), the buffers read the same.
TEST_F(GXCopies, DisplayBufferShowsEachCopyAsTheEFBWasWhenCopied)
{
    const u8 kSoft[7] = {8, 8, 10, 12, 10, 8, 8};
    GXSetCopyFilter(GX_FALSE, kPattern, GX_TRUE, kSoft);
    GXSetDispCopyDst(64, 48);
    GXSetDispCopyGamma(GX_GM_1_0);
    static u8 xfbs[2][16];
    auto run = [&](void *xfb, bool host)
    {
        // The buffer starts black, drawn by the program: nothing left from an earlier run shows.
        bool was = HostGLSetHostCopies(false);
        HostGXClearEFB();
        GXSetDispCopySrc(0, 0, 64, 48);
        GXSetDispCopyYScale(1.0f);
        GXCopyDisp(xfb, GX_FALSE);
        HostGLSetHostCopies(host);
        PutEFB(0, 0, GXRandomImage(64, 48, 3));
        GXCopyDisp(xfb, GX_TRUE);
        PutEFB(0, 0, GXRandomImage(64, 48, 4));
        GXSetDispCopySrc(0, 0, 32, 20);
        GXSetDispCopyYScale(1.0f);
        GXCopyDisp(xfb, GX_FALSE);
        PutEFB(0, 0, GXRandomImage(64, 48, 5)); // drawn after the last copy: never shown
        std::vector<u8> shown(64 * 48 * 4);
        EXPECT_TRUE(HostGXGetBackend().ReadDisplayBuffer(xfb, 64, 48, shown.data()));
        HostGLSetHostCopies(was);
        return shown;
    };
    const std::vector<u8> program = run(xfbs[0], false);
    const std::vector<u8> host = run(xfbs[1], true);
    EXPECT_EQ(host, program);
    // Both copies show: the first one's pixels right of and below the second's.
    EXPECT_NE(std::vector<u8>(program.begin() + 20 * 64 * 4, program.end()), std::vector<u8>(28 * 64 * 4, 0));
    const auto row0 = program.begin();
    EXPECT_NE(std::vector<u8>(row0, row0 + 32 * 4), std::vector<u8>(row0 + 32 * 4, row0 + 64 * 4));
}

// The PAL 50 Hz picture: 480 EFB rows stretched over 520 display rows, then cleared.
TEST_F(GXCopies, DisplayCopyScalesRowsAndClearsTheEFB)
{
    GXRgbaImage bands;
    bands.width = 640;
    bands.height = 480;
    bands.pixels.resize(640 * 480 * 4);
    for (u32 y = 0; y < 480; ++y)
        for (u32 x = 0; x < 640; ++x)
            for (int ch = 0; ch < 4; ++ch)
                bands.pixels[(y * 640 + x) * 4 + ch] = u8(ch == 3 ? 255 : y / 2);
    PutEFB(0, 0, bands);
    GXSetDispCopySrc(0, 0, 640, 480);
    GXSetDispCopyDst(640, 520);
    EXPECT_EQ(GXSetDispCopyYScale(520.0f / 480.0f), 520u);
    GXSetCopyFilter(GX_FALSE, kPattern, GX_FALSE, nullptr);
    GXSetDispCopyGamma(GX_GM_1_0);
    GXSetCopyClear(GXColor{1, 2, 3, 255}, kHostGXMaxZ);
    static u8 xfb[16];
    GXCopyDisp(xfb, GX_TRUE);
    std::vector<u8> shown(640 * 520 * 4);
    ASSERT_TRUE(HostGXGetBackend().ReadDisplayBuffer(xfb, 640, 520, shown.data()));
    for (u32 row : {0u, 1u, 12u, 13u, 259u, 260u, 518u, 519u})
    {
        u32 source = row * 480 / 520;
        EXPECT_NEAR(shown[row * 640 * 4], source / 2, 1) << "display row " << row;
    }
    EXPECT_EQ(shown[519 * 640 * 4], 239) << "the last display row shows the last EFB row";
    std::vector<u8> efb = ReadRect(0, 0, 640, 480);
    size_t wrong = 0;
    for (size_t i = 0; i < efb.size(); i += 4)
        wrong += efb[i] != 1 || efb[i + 1] != 2 || efb[i + 2] != 3;
    EXPECT_EQ(wrong, 0u);

    // Gamma 2.2 lifts the dark end.
    GXSetDispCopyDst(640, 480);
    GXSetDispCopyYScale(1.0f);
    GXSetDispCopyGamma(GX_GM_2_2);
    GXSetCopyClear(GXColor{64, 64, 64, 255}, kHostGXMaxZ);
    HostGXClearEFB();
    GXCopyDisp(xfb, GX_FALSE);
    shown.resize(640 * 480 * 4);
    ASSERT_TRUE(HostGXGetBackend().ReadDisplayBuffer(xfb, 640, 480, shown.data()));
    EXPECT_NEAR(shown[0], std::lround(std::pow(64 / 255.0, 1 / 2.2) * 255), 1);
}

// Without a drawing back end copies are counted and keep nothing, so a texture on the address
// decodes memory as it stands.
class GXCopyNull : public testing::Test
{
  protected:
    void SetUp() override
    {
        previous = HostGXSetBackend(nullptr);
        HostGXResetState();
        HostGXResetTextureState();
    }
    void TearDown() override
    {
        HostGXResetTextureState();
        HostGXResetState();
        HostGXSetBackend(previous);
    }
    HostGXBackend *previous = nullptr;
};

TEST_F(GXCopyNull, CopiesAreCountedAndKeepNothing)
{
    HostGXBackend &null = HostGXGetBackend();
    HostGXBackend::CopyCounts before = null.copyCounts;
    std::vector<u8> image(HostGXTexImageSize(GX_TF_I8, 8, 4, 1), 0x42);
    GXSetTexCopySrc(0, 0, 8, 4);
    GXSetTexCopyDst(8, 4, GX_TF_I8, GX_FALSE);
    GXCopyTex(image.data(), GX_TRUE);
    GXSetTexCopyDst(8, 4, GX_TF_CMPR, GX_FALSE);
    GXCopyTex(image.data(), GX_FALSE); // not a copy format: refused before the back end
    GXSetTexCopyDst(8, 4, GX_TF_I8, GX_FALSE);
    GXSetTexCopySrc(kHostEFBWidth, 0, 8, 4);
    GXCopyTex(image.data(), GX_FALSE); // nothing of the source inside the EFB
    GXCopyDisp(image.data(), GX_FALSE);
    EXPECT_EQ(null.copyCounts.textureCopies, before.textureCopies + 1);
    EXPECT_EQ(null.copyCounts.displayCopies, before.displayCopies + 1);
    u8 encoded[32];
    EXPECT_FALSE(HostGXReadCopy(image.data(), encoded, sizeof(encoded)));

    GXTexObj obj;
    GXInitTexObj(&obj, image.data(), 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, 0);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    const HostGXCachedTexture *drawn = HostGXGetMapTexture(GX_TEXMAP0);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->copyTexture, 0u);
    ASSERT_NE(drawn->pixels, nullptr);
    EXPECT_EQ(drawn->pixels[0], 0x42);
}
} // namespace
