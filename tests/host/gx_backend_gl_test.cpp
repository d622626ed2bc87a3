// The GL back end's draw runs: consecutive primitives drawn from the same inputs go to GL as one
// draw, in their order; a change of any input between them, or a primitive left short, keeps
// them apart.
#include "host/gx_backend_gl.h"
#include "host/mtx.h"
#include "support/gx_draw_fixture.h"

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
} // namespace
