// The GL back end's draw runs: consecutive primitives drawn from the same inputs go to GL as one
// draw, in their order; a change of any input between them, or a primitive left short, keeps
// them apart. A pass drawn again nearer inside the run before it leaves every pixel as the two
// passes drawn one after the other do.
#include "host/gx_backend_gl.h"
#include "host/mtx.h"
#include "support/gx_draw_fixture.h"
#include "support/gx_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
class GLDrawRuns : public testsupport::GXDrawPixels
{
  protected:
    static constexpr GXColor kRed = {255, 0, 0, 255};
    static constexpr GXColor kGreen = {0, 255, 0, 255};

    // The GL draws the primitives sent by send took, read once the EFB has been read back.
    static u32 DrawCallsOf(const std::function<void()> &send, std::vector<u8> *efb)
    {
        const u32 before = HostGLDrawCalls();
        send();
        *efb = ReadEFB();
        return HostGLDrawCalls() - before;
    }

    static std::string Colour(const std::vector<u8> &efb, int x, int y)
    {
        const u8 *p = At(efb, x, y);
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]) + "," +
               std::to_string(p[3]);
    }
};

TEST_F(GLDrawRuns, TwoDrawsOfOneStateGoAsOneDrawInTheirOrder)
{
    std::vector<u8> efb;
    // At the same depth the later rectangle wins where they overlap.
    const u32 calls = DrawCallsOf(
        []
        {
            Rect(100, 100, 300, 300, -10, kRed);
            Rect(200, 200, 400, 400, -10, kGreen);
        },
        &efb);
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(Colour(efb, 150, 150), "255,0,0,255");
    EXPECT_EQ(Colour(efb, 250, 250), "0,255,0,255") << "the second drawn over the first";
    EXPECT_EQ(Colour(efb, 350, 350), "0,255,0,255");
    EXPECT_EQ(Colour(efb, 50, 50), "0,0,0,0");
}

TEST_F(GLDrawRuns, AChangeOfStateBetweenDrawsKeepsThemApart)
{
    // The stage passing register 0 in place of the vertex colour.
    auto passRegister = [](GXColor c)
    {
        GXSetTevColor(GX_TEVREG0, c);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C0);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0);
    };
    // Map 0 replacing the colour, at coordinates from the position (the rectangles send none): an
    // image of one intensity reads the same everywhere.
    std::vector<u8> dark(8 * 4, 0x40), light(8 * 4, 0xC0);
    GXTexObj darkMap, lightMap;
    GXInitTexObj(&darkMap, dark.data(), 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    GXInitTexObj(&lightMap, light.data(), 8, 4, GX_TF_I8, GX_CLAMP, GX_CLAMP, GX_FALSE);
    auto replaceWithMap0 = [&]
    {
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_POS, GX_IDENTITY);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        GXLoadTexObj(&darkMap, GX_TEXMAP0);
    };
    struct Case
    {
        const char *name;
        std::function<void()> first;  // the state of both, before the first rectangle (may be empty)
        std::function<void()> change; // between the two
        const char *inFirst;          // where the first alone is drawn
        const char *overlap;          // where the second, drawn in the changed state, covers the first
    };
    const char *red = "255,0,0,255";
    const Case cases[] = {
        {"raster state: colour writes off", {}, [] { GXSetColorUpdate(GX_FALSE); }, red, red},
        {"combiner stages: a register passed", {}, [&] { passRegister(GXColor{0, 0, 255, 255}); }, red,
         "0,0,255,255"},
        {"combiner value: the register passed", [&] { passRegister(kRed); },
         [] { GXSetTevColor(GX_TEVREG0, GXColor{0, 0, 255, 255}); }, red, "0,0,255,255"},
        {"texture: another image loaded on the map", replaceWithMap0, [&] { GXLoadTexObj(&lightMap, GX_TEXMAP0); },
         "64,64,64,64", "192,192,192,192"},
        {"position matrix: 300 pixels to the right",
         {},
         []
         {
             Mtx m;
             PSMTXTrans(m, 300, 0, 0);
             GXLoadPosMtxImm(m, GX_PNMTX0);
         },
         red, red},
    };
    for (const Case &c : cases)
    {
        Reset();
        if (c.first)
            c.first();
        std::vector<u8> efb;
        const u32 calls = DrawCallsOf(
            [&c]
            {
                Rect(100, 100, 300, 300, -10, kRed);
                c.change();
                Rect(200, 200, 400, 400, -10, kGreen);
            },
            &efb);
        EXPECT_EQ(calls, 2u) << c.name;
        EXPECT_EQ(Colour(efb, 250, 250), c.overlap) << c.name;
        EXPECT_EQ(Colour(efb, 150, 150), c.inFirst) << c.name << ": the first drawn in its own state";
    }
}

TEST_F(GLDrawRuns, JoinedStripsKeepTheirOwnTriangles)
{
    // Two strips far apart: one strip through all eight vertices would fill the gap between them.
    auto strip = [](float left, GXColor c)
    {
        Send(GX_TRIANGLESTRIP, {{left, 100, -10, c}, {left + 100, 100, -10, c}, {left, 200, -10, c},
                                {left + 100, 200, -10, c}});
    };
    std::vector<u8> efb;
    const u32 calls = DrawCallsOf(
        [&]
        {
            strip(100, kRed);
            strip(400, kGreen);
        },
        &efb);
    EXPECT_EQ(calls, 1u);
    EXPECT_EQ(Colour(efb, 150, 150), "255,0,0,255");
    EXPECT_EQ(Colour(efb, 450, 150), "0,255,0,255");
    EXPECT_EQ(Colour(efb, 300, 150), "0,0,0,0") << "nothing drawn between the strips";
}

TEST_F(GLDrawRuns, APrimitiveLeftShortIsNotJoined)
{
    // A triangle list of four vertices draws one triangle; the next list's first vertex would
    // otherwise make a triangle with its spare vertex.
    std::vector<u8> efb;
    const u32 calls = DrawCallsOf(
        []
        {
            Send(GX_TRIANGLES, {{100, 100, -10, kRed}, {200, 100, -10, kRed}, {100, 200, -10, kRed},
                                {600, 400, -10, kRed}});
            Send(GX_TRIANGLES, {{400, 100, -10, kGreen}, {500, 100, -10, kGreen}, {400, 200, -10, kGreen}});
        },
        &efb);
    EXPECT_EQ(calls, 2u);
    EXPECT_EQ(Colour(efb, 120, 120), "255,0,0,255");
    EXPECT_EQ(Colour(efb, 420, 120), "0,255,0,255");
    EXPECT_EQ(Colour(efb, 550, 300), "0,0,0,0") << "the spare vertex makes no triangle";
}

TEST_F(GLDrawRuns, APassDrawnAgainNearerInsideTheLastLeavesEveryPixelAsItWas)
{
    // Two maps of random colours, opaque but where a case puts one texel at 254.
    auto picture = [](u32 seed, bool translucent)
    {
        testsupport::GXRgbaImage image = testsupport::GXRandomImage(8, 8, seed);
        for (size_t i = 3; i < image.pixels.size(); i += 4)
            image.pixels[i] = 255;
        if (translucent)
            image.pixels[4 * 9 + 3] = 254;
        return testsupport::GXEncodeLevel(GX_TF_RGBA8, image);
    };
    const std::vector<u8> outerImage = picture(3, false), innerImage = picture(4, false);
    const std::vector<u8> outerThin = picture(3, true), innerThin = picture(4, true);
    GXTexObj outerMap, innerMap, outerThinMap, innerThinMap;
    auto init = [](GXTexObj *obj, const std::vector<u8> &image)
    { GXInitTexObj(obj, const_cast<u8 *>(image.data()), 8, 8, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE); };
    init(&outerMap, outerImage);
    init(&innerMap, innerImage);
    init(&outerThinMap, outerThin);
    init(&innerThinMap, innerThin);

    // The vertex colour times konstant 0, alpha konstant 0's.
    auto konstant = []
    {
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
        GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_RASC, GX_CC_KONST, GX_CC_ZERO);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    };
    // The map's colour times the vertex colour, alpha the map's times konstant 0's, at coordinates
    // from the model position.
    auto mapped = []
    {
        Mtx scale;
        PSMTXScale(scale, 1.0f / 37, 1.0f / 29, 1);
        GXLoadTexMtxImm(scale, GX_TEXMTX0, GX_MTX2x4);
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_POS, GX_TEXMTX0);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_ZERO);
    };
    auto blend = [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); };
    auto konstantBlend = [&]
    {
        konstant();
        blend();
    };
    auto mappedBlend = [&](GXTexObj *map)
    {
        return [&, map]
        {
            mapped();
            blend();
            GXLoadTexObj(map, GX_TEXMAP0);
        };
    };
    auto loaded = [](GXTexObj *map) { return [map] { GXLoadTexObj(map, GX_TEXMAP0); }; };
    auto green = [] { GXSetTevKColor(GX_KCOLOR0, GXColor{120, 255, 90, 255}); };
    auto redInAlpha = [&]
    {
        mappedBlend (&outerMap)();
        GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_RED);
        GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP0, GX_TEV_SWAP1);
    };
    // A later fragment at the depth of an earlier one fails the compare.
    auto less = [&]
    {
        konstantBlend();
        GXSetZMode(GX_TRUE, GX_LESS, GX_TRUE);
    };
    struct Case
    {
        const char *name;
        std::function<void()> outer, inner; // each pass's own state
        float scale;                        // the inner pass's position matrix, a uniform scale
        bool innerDepthWrites;
        u32 extraDraws;     // the outer pass drawn a second time: paired, or paired and then let go
        bool third = false; // the inner pass drawn again, nearer still
    };
    const Case cases[] = {
        {"no blend", konstant, green, 0.8f, true, 1},
        {"the source alpha blend at a konstant alpha of 255", konstantBlend, green, 0.8f, true, 1},
        {"the inner pass writes no depth", konstantBlend, green, 0.8f, false, 1},
        {"opaque maps", mappedBlend(&outerMap), loaded(&innerMap), 0.8f, true, 1},
        {"a texel of the inner map at 254: the outer pass goes in whole", mappedBlend(&outerMap), loaded(&innerThinMap),
         0.8f, true, 1},
        {"a texel of the outer map at 254", mappedBlend(&outerThinMap), loaded(&innerMap), 0.8f, true, 0},
        {"alpha swapped in from red", redInAlpha, loaded(&innerMap), 0.8f, true, 0},
        {"drawn farther", konstantBlend, green, 1.25f, true, 0},
        {"a third pass nearer still", konstantBlend, green, 0.8f, true, 0, true},
        {"the outer pass compares less", less, green, 0.8f, true, 0},
    };
    // The outer pass's rectangles: the first drawn again as the inner pass, the second over it at
    // its depth, the third behind them where the inner pass does not reach, the fourth in front.
    // Then a rectangle at a depth between theirs shows which pixels lie behind it.
    auto scene = [](const Case &c, bool apart, std::vector<u8> *drawn, std::vector<u8> *probed)
    {
        Reset();
        GXSetTevKColor(GX_KCOLOR0, GXColor{255, 255, 255, 255});
        c.outer();
        const u32 before = HostGLDrawCalls();
        Rect(50, 200, 150, 300, -100, GXColor{9, 9, 200, 255});
        HostGLIssueDraws();
        Rect(100, 100, 500, 400, -800, GXColor{250, 120, 60, 255});
        Rect(100, 100, 500, 400, -800, GXColor{60, 250, 250, 255});
        Rect(400, 300, 600, 450, -900, GXColor{60, 60, 250, 255});
        Rect(300, 50, 450, 150, -700, GXColor{200, 200, 40, 255});
        if (apart)
            HostGLIssueDraws();
        c.inner();
        GXSetZMode(GX_TRUE, GX_LEQUAL, c.innerDepthWrites ? GX_TRUE : GX_FALSE);
        Mtx m;
        PSMTXScale(m, c.scale, c.scale, c.scale);
        GXLoadPosMtxImm(m, GX_PNMTX0);
        Rect(100, 100, 500, 400, -800, GXColor{250, 120, 60, 255});
        if (c.third)
        {
            GXSetTevKColor(GX_KCOLOR0, GXColor{90, 90, 255, 255});
            PSMTXScale(m, c.scale * c.scale, c.scale * c.scale, c.scale * c.scale);
            GXLoadPosMtxImm(m, GX_PNMTX0);
            Rect(100, 100, 500, 400, -800, GXColor{250, 120, 60, 255});
        }
        *drawn = ReadEFB();
        const u32 draws = HostGLDrawCalls() - before;
        PSMTXIdentity(m);
        GXLoadPosMtxImm(m, GX_PNMTX0);
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetNumTexGens(0);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
        Rect(0, 0, 640, 480, -850, GXColor{255, 255, 255, 255});
        *probed = ReadEFB();
        return draws;
    };
    for (const Case &c : cases)
    {
        std::vector<u8> drawn, probed, drawnApart, probedApart;
        const u32 draws = scene(c, false, &drawn, &probed);
        const u32 drawsApart = scene(c, true, &drawnApart, &probedApart);
        EXPECT_EQ(draws, drawsApart + c.extraDraws) << c.name;
        EXPECT_TRUE(drawn == drawnApart) << c.name << ": the colours";
        EXPECT_TRUE(probed == probedApart) << c.name << ": the depths";
        // The scene draws what it means to: the inner pass where it reaches, the outer beside it.
        if (c.scale < 1)
            EXPECT_NE(Colour(drawn, 200, 200), Colour(drawn, 480, 380)) << c.name;
    }
}
} // namespace
