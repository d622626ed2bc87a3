/*
 * Checks the vertex side of drawing: which descriptors and attribute formats the model and screen
 * shaders send, how colours are converted, and how the strip builder fills, splits and submits its
 * buffer. The tests call the shader and strip functions, then read the outcome from the host's GX
 * state, from the builder's globals or from drawn pixels. A strip is built by a begin call, then a
 * vertex, a colour and a UV for each point, then an end call that needs a view. Shader and strip
 * state is global, so both fixtures reset the shaders before and after each test.
 */
#include "render/vertex_shading.h"

#include "host/gx_vertex.h"
#include "render/eview.h"
#include "render/pixel_shading.h"
#include "render/render_maths.h"
#include "render/render_state.h"
#include "render/render_target.h"
#include "render/texture.h"
#include "render/texture_plat.h"
#include "support/gx_draw_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Host state and shader cache are reset together. A cache that still remembered a set after the
// host had forgotten it would skip calls that a test expects to see.
class VertexShading : public testing::Test
{
  protected:
    void SetUp() override
    {
        eMathInit();
        HostGXResetState();
        vsReset(0);
    }
    void TearDown() override
    {
        HostGXResetState();
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
    }
};

constexpr u8 N = GX_NONE, D = GX_DIRECT, I8 = GX_INDEX8, I16 = GX_INDEX16;

// One row gives the two arguments of vsModel, the attribute format it must return and the index
// width of each attribute. The return value is not always the format argument: 32 gives 3, 22
// gives 2 and 7 gives 0.
struct ModelCase
{
    int format;
    int description;
    int attributeFormat;
    u8 pos, nrm, clr0, clr1, tex0;
};

TEST_F(VertexShading, ModelDescriptorSets)
{
    const ModelCase cases[] = {
        {2, 4, 2, I8, I8, I16, I16, I8}, {32, 24, 3, I16, N, I8, N, I8},
        {22, 1, 2, I8, I8, I8, I8, I8},  {2, -1, 2, I16, I16, I16, I16, I16},
        {5, 0, 5, N, N, N, N, N},        {1, 30, 1, I16, N, I16, N, I16},
        {3, 1, 3, I16, N, I16, N, I16},  {4, 1, 4, D, D, N, N, D},
        {0, -1, 0, D, N, D, N, D},       {2, 3, 2, N, N, N, N, N}, // an odd description names no widths
        {22, 32, 2, N, N, N, N, N},      {7, 1, 0, N, N, N, N, N},
    };
    for (const ModelCase &c : cases)
    {
        // A reset for each row keeps its result independent of the set that the row before it
        // loaded.
        vsReset(0);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_TEX1, GX_DIRECT); // cleared by every model set
        EXPECT_EQ(vsModel(c.format, c.description), c.attributeFormat) << c.format << ", " << c.description;
        const u8 *desc = HostGXState().vertex.desc;
        EXPECT_EQ(desc[GX_VA_POS], c.pos) << c.format << ", " << c.description;
        EXPECT_EQ(desc[GX_VA_NRM], c.nrm) << c.format << ", " << c.description;
        EXPECT_EQ(desc[GX_VA_CLR0], c.clr0) << c.format << ", " << c.description;
        EXPECT_EQ(desc[GX_VA_CLR1], c.clr1) << c.format << ", " << c.description;
        EXPECT_EQ(desc[GX_VA_TEX0], c.tex0) << c.format << ", " << c.description;
        EXPECT_EQ(desc[GX_VA_TEX1], N) << c.format << ", " << c.description;
        EXPECT_EQ(vsCurrentShader(), eVS_MODEL);
    }
}

TEST_F(VertexShading, SameModelSetSendsNothing)
{
    vsModel(2, 4);
    // Direct TEX1 is a marker set behind the cache's back. It survives the repeated call, which
    // proves that no descriptor was cleared, and is gone once the description changes from 4 to 6.
    GXSetVtxDesc(GX_VA_TEX1, GX_DIRECT);
    EXPECT_EQ(vsModel(2, 4), 2);
    EXPECT_EQ(HostGXState().vertex.desc[GX_VA_TEX1], D);
    vsModel(2, 6);
    EXPECT_EQ(HostGXState().vertex.desc[GX_VA_TEX1], N);
}

TEST_F(VertexShading, ScreenSets)
{
    EXPECT_EQ(vsScreen(0), 0);
    EXPECT_EQ(HostGXState().vertex.desc[GX_VA_TEX0], D);
    EXPECT_EQ(vsScreen(1), 0);
    EXPECT_EQ(HostGXState().vertex.desc[GX_VA_POS], N) << "other options leave the descriptors to the caller";
    // The return value is the attribute format to draw with. Format 6 is the one whose TEX1 is
    // checked as a float pair in the next test.
    EXPECT_EQ(vsScreenMultiTexture(0), 6);
    EXPECT_EQ(vsCurrentShader(), eVS_PRIM);
    EXPECT_EQ(HostGXState().vertex.desc[GX_VA_TEX1], D);
}

TEST_F(VertexShading, AttributeFormats)
{
    vsVtxAttrFmt(0);
    const auto &f = HostGXState().vertex.format;
    EXPECT_EQ(f[0][GX_VA_TEX0].type, GX_F32);
    EXPECT_EQ(f[1][GX_VA_TEX0].type, GX_S16);
    EXPECT_EQ(f[1][GX_VA_TEX0].frac, 12);
    // With 11 fraction bits a signed 16-bit position runs from -16 to just under 16 in steps of
    // 1/2048. Format 3 has 8 bits, which widens the range to -128 to just under 128 in steps of
    // 1/256.
    EXPECT_EQ(f[2][GX_VA_POS].type, GX_S16);
    EXPECT_EQ(f[2][GX_VA_POS].frac, 11);
    EXPECT_EQ(f[2][GX_VA_NRM].type, GX_S8);
    EXPECT_EQ(f[2][GX_VA_CLR1].type, GX_RGBA8);
    EXPECT_EQ(f[3][GX_VA_POS].frac, 8);
    EXPECT_EQ(f[4][GX_VA_NRM].type, GX_F32);
    EXPECT_EQ(f[4][GX_VA_CLR0].type, GX_RGBA4);
    EXPECT_EQ(f[5][GX_VA_POS].type, GX_F32);
    EXPECT_EQ(f[6][GX_VA_TEX1].type, GX_F32);
    EXPECT_EQ(f[6][GX_VA_TEX1].count, GX_TEX_ST);
}

TEST_F(VertexShading, ColourToHalfRangeWithDoubledAlpha)
{
    // Alpha comes first in the input and last in the output, and the other bytes are reversed. In
    // the third row 31, 20 and 10 halve to 0F, 0A and 05, and alpha 255 doubles to 510, of which
    // the low byte FE remains.
    struct Case
    {
        unsigned char in[4];
        unsigned int out;
    } cases[] = {
        {{96, 128, 128, 128}, 0x404040C0u},
        {{128, 128, 128, 128}, 0x40404000u}, // alpha 128 wraps to 0, kept
        {{255, 10, 20, 31}, 0x0F0A05FEu},
        {{0, 255, 0, 1}, 0x00007F00u},
    };
    for (Case &c : cases)
        EXPECT_EQ(rgbatoargb(c.in), c.out) << int(c.in[0]);
}

TEST_F(VertexShading, EndStripWithoutAViewLeavesTheStrip)
{
    eBeginStrip(nullptr, 0, nullptr);
    for (int i = 0; i < 5; ++i)
    {
        eAddVertex(bVector3(float(i), 0.0f, 0.0f));
        eAddColour(0x60808080u);
        eAddUV(0.0f, 1.0f);
    }
    // 99 is a marker that a submitted strip would replace with its vertex count. Without a view
    // the end call returns 0 and leaves the count, the buffer and the three counters alone.
    eSTRIP.NumVerts = 99;
    EXPECT_EQ(eEndStrip(nullptr), 0);
    EXPECT_EQ(eSTRIP.NumVerts, 99);
    EXPECT_EQ(e_current_strip_vert, 5);
    EXPECT_EQ(e_current_strip_col, 5);
    EXPECT_EQ(e_current_strip_uv, 5);
    EXPECT_EQ(eSTRIP.Verts[4].x, 4.0f);
    // Colours are converted when they are added, not when the strip is sent: alpha 0x60 doubles to
    // 0xC0 and each 0x80 halves to 0x40.
    EXPECT_EQ(eSTRIP.Verts[4].colour, 0x404040C0u);
    EXPECT_EQ(exEndStrip(nullptr), 0);
}

TEST_F(VertexShading, BeginCopiesTheMatrixOrTakesTheIdentity)
{
    bMatrix4 m = eMathIdentityMatrix;
    m.v3 = bVector4(1.0f, 2.0f, 3.0f, 1.0f);
    exBeginStrip(nullptr, 0, &m);
    EXPECT_EQ(e_strip_matrix.v3.y, 2.0f);
    // Changing the source after the begin call shows that the strip holds its own copy, so a
    // caller may reuse its matrix while the strip is being built.
    m.v3.y = 7.0f;
    EXPECT_EQ(e_strip_matrix.v3.y, 2.0f);
    eBeginStrip(nullptr, 0, nullptr);
    EXPECT_EQ(e_strip_matrix.v3.y, 0.0f);
    EXPECT_EQ(e_strip_matrix.v1.y, 1.0f);
}

// A triangle strip needs the two previous vertices to form its next triangle, so a flush carries
// them to the front of the buffer. Restarting at 62, an even index, also keeps the alternating
// winding of the triangles.
TEST_F(VertexShading, SixtyFifthVertexContinuesTheStrip)
{
    eBeginStrip(nullptr, 0, nullptr);
    for (int i = 0; i < 70; ++i)
    {
        eAddVertex(bVector3(float(i), 0.0f, 0.0f));
        eAddColour(0x7F808080u);
        eAddUV(float(i), 0.0f);
    }
    // The buffer holds the last two of the first 64 and the six after them.
    EXPECT_EQ(e_current_strip_vert, 8);
    EXPECT_EQ(e_current_strip_col, 8);
    EXPECT_EQ(e_current_strip_uv, 8);
    EXPECT_EQ(eSTRIP.Verts[0].x, 62.0f);
    EXPECT_EQ(eSTRIP.Verts[7].x, 69.0f);
    EXPECT_EQ(eSTRIP.Verts[7].u, 69.0f);
}

TEST_F(VertexShading, StripBeyondItsFlushedPartsDropsTheRestInsideTheBuffer)
{
    eBeginStrip(nullptr, 0, nullptr);
    // Each flush repeats two vertices, so a refilled buffer brings only 62 new ones: 64 + 496 =
    // 560 are kept, the last with x = 559. The 40 after that must neither write past the buffer
    // nor move the counters.
    const int kept = 64 + 8 * 62; // the buffer and eight flushed strips
    for (int i = 0; i < kept + 40; ++i)
    {
        eAddVertex(bVector3(float(i), 0.0f, 0.0f));
        eAddColour(0x7F808080u);
        eAddUV(0.0f, 0.0f);
    }
    EXPECT_EQ(e_current_strip_vert, eStrip::kMaxVertices);
    EXPECT_EQ(e_current_strip_uv, eStrip::kMaxVertices);
    EXPECT_EQ(eSTRIP.Verts[63].x, float(kept - 1));
    // A new strip starts clean.
    eBeginStrip(nullptr, 0, nullptr);
    eAddVertex(bVector3(5.0f, 0.0f, 0.0f));
    EXPECT_EQ(e_current_strip_vert, 1);
    EXPECT_EQ(eSTRIP.Verts[0].x, 5.0f);
}

TEST_F(VertexShading, EndStripBindsTheTextureWithItsBlendAndTheStripMatrixInTheView)
{
    TextureInfo *texture = eCreateTextureInfo();
    texture->AlphaBlendType = TEXBLEND_ADDATIVE;
    eViewPlatInfo plat;
    eCopyMatrix(&plat.WorldViewMatrix, &eMathIdentityMatrix);
    plat.WorldViewMatrix.v3 = bVector4(0.0f, 0.0f, -50.0f, 1.0f);
    eView view;
    view.PlatInfo = &plat;
    // Neither matrix rotates, so the two translations simply add up: (10, 20, 0) + (0, 0, -50).
    // Here a translation sits in the row v3, while GX takes it in the fourth column.
    bMatrix4 local = eMathIdentityMatrix;
    local.v3 = bVector4(10.0f, 20.0f, 0.0f, 1.0f);
    // The remembered texture and render state are cleared so that the binding and blend checked
    // below come from this strip and not from an earlier one.
    pTexPrev = nullptr;
    eForgetRenderStateCache();
    eBeginStrip(texture, 0, &local);
    for (int i = 0; i < 3; ++i)
    {
        eAddVertex(bVector3(float(i), float(i & 1), 0.0f));
        eAddColour(0x7F808080u);
        eAddUV(0.0f, 0.0f);
    }
    EXPECT_EQ(eEndStrip(&view), 1);
    EXPECT_EQ(eSTRIP.NumVerts, 3);
    EXPECT_EQ(pTexPrev, texture);
    EXPECT_EQ(HostGXState().raster.blendMode, GX_BM_BLEND);
    EXPECT_EQ(HostGXState().raster.blendDst, GX_BL_ONE);
    EXPECT_EQ(HostGXState().raster.depthUpdate, 0);
    // Position matrix 0 in column form: translation (10, 20, -50).
    EXPECT_EQ(HostGXState().matrices.pos[0][0][3], 10.0f);
    EXPECT_EQ(HostGXState().matrices.pos[0][1][3], 20.0f);
    EXPECT_EQ(HostGXState().matrices.pos[0][2][3], -50.0f);
    EXPECT_EQ(prevPShader, ePS_MAXNUM) << "the strip leaves no set-up marked as loaded";
    EXPECT_EQ(HostGXLastPrimitive().size(), 3u);
    // pTexPrev still points at this texture, so it is cleared before the texture is destroyed and
    // no later test meets a dangling pointer.
    pTexPrev = nullptr;
    eForgetRenderStateCache();
    eDestroyTextureInfo(texture);
}

// Headless: 100 vertices in one strip against the same strip sent as 0..63 and 62..99.
class StripDraw : public testsupport::GXDrawPixels
{
  protected:
    void SetUp() override
    {
        testsupport::GXDrawPixels::SetUp();
        // A skip in the base SetUp only leaves that function, so it has to be tested here before
        // any drawing state is touched. TearDown still runs after a skip.
        if (IsSkipped())
            return;
        eMathInit();
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
        vsVtxAttrFmt(0);
        eCopyMatrix(&plat.WorldViewMatrix, &eMathIdentityMatrix);
        view.PlatInfo = &plat;
        // A white texture on map 0: the strip has none of its own.
        for (u8 &b : texels)
            b = 255;
        GXInitTexObj(&obj, texels, 4, 4, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
        HostGXSetTexObjImageSize(&obj, sizeof(texels));
        GXLoadTexObj(&obj, GX_TEXMAP0);
    }
    void TearDown() override
    {
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
        testsupport::GXDrawPixels::TearDown();
    }
    // A zig-zag band from x = 10 rightwards, rows 100 and 300.
    static void Add(int i)
    {
        // The integer division pairs the vertices in columns 6 apart: 62 and 63 stand at x = 196,
        // 98 and 99 at x = 304.
        eAddVertex(bVector3(10.0f + 6.0f * float(i / 2), (i & 1) ? 300.0f : 100.0f, -10.0f));
        eAddColour(0x7F808080u); // half-range grey, opaque once doubled
        eAddUV(0.5f, 0.5f);
    }
    void Strip(int first, int last)
    {
        eBeginStrip(nullptr, 0, nullptr);
        for (int i = first; i <= last; ++i)
            Add(i);
        EXPECT_EQ(eEndStrip(&view), 1);
    }

    eViewPlatInfo plat;
    eView view;
    // GX takes texture images from 32-byte aligned memory. The 64 bytes are 4 x 4 texels of 4
    // bytes, kept as a member so that they outlive the loading in SetUp.
    alignas(32) u8 texels[64];
    GXTexObj obj;
};

TEST_F(StripDraw, LongStripMatchesTheSameStripInTwoParts)
{
    Strip(0, 99);
    const std::vector<u8> whole = ReadEFB();
    // The first 64 vertices end at x = 196, so column 290 is coloured only if the continuation
    // works. Alpha 0x7F doubles to 254, hence the bound of 250. Column 320, checked last, lies
    // past the final vertices at 304.
    const u8 *tail = At(whole, 290, 200); // drawn by vertices past the 64th
    EXPECT_NEAR(tail[0], 128, 2);
    EXPECT_NEAR(tail[1], 128, 2);
    EXPECT_GE(tail[3], 250);
    EXPECT_EQ(At(whole, 320, 200)[3], 0) << "nothing beyond the strip's end";
    // The texture, shaders and formats are set up again as in SetUp, so that the split is the only
    // difference between the two pictures.
    Reset();
    GXLoadTexObj(&obj, GX_TEXMAP0);
    vsReset(0);
    psReset(RESET_OPTION_DEFAULT);
    vsVtxAttrFmt(0);
    Strip(0, 63);
    // Vertices 62 and 63 are given a second time, as the automatic split does. Without them the
    // triangles joining 63 to 64 would be missing.
    Strip(62, 99);
    const std::vector<u8> parts = ReadEFB();
    int differing = 0;
    for (size_t i = 0; i < whole.size(); ++i)
        differing += whole[i] != parts[i] ? 1 : 0;
    EXPECT_EQ(differing, 0);
}
} // namespace
