#include "host/gx_backend.h"
#include "host/gx_backend_gl.h"
#include "host/gx_combiner.h"
#include "host/gx_context.h"
#include "host/gx_copy.h"
#include "host/gx_draw.h"
#include "host/gx_raster.h"
#include "host/gx_sync.h"
#include "host/gx_tex_decode.h"
#include "host/gx_texture.h"
#include "host/gx_vertex.h"
#include "host/mtx.h"

#include "support/gl_skip.h"
#include "support/gx_writer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr HostGXAttribMask kPosClr = (1u << kHostGXAttribPos) | (1u << kHostGXAttribClr0);
constexpr HostGXAttribMask kPosClrTex = kPosClr | (1u << kHostGXAttribTex0);

// Clears every group of the state and the program cache before and after each test.
class GXCombinerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        HostGXResetState();
        HostGXResetCombiner();
    }
    void TearDown() override
    {
        HostGXResetState();
        HostGXResetCombiner();
    }
};

// The same on the shared headless GL context; skipped on a machine without one.
class GXCombinerPixels : public GXCombinerTest
{
  protected:
    void SetUp() override
    {
        std::string why;
        HostGXBackend *backend = HostGXTestBackend(&why);
        if (!backend)
            CITYDRIVE_SKIP_WITHOUT_GL("no headless GL context: " + why);
        previous = HostGXSetBackend(backend);
        GXCombinerTest::SetUp();
        HostGXResetTextureState();
        GXSetCopyClear(GXColor{0, 0, 0, 0}, kHostGXMaxZ);
        HostGXClearEFB();
    }
    void TearDown() override
    {
        if (!previous)
            return;
        GXCombinerTest::TearDown();
        HostGXResetTextureState();
        HostGXSetBackend(previous);
    }

    // Draws a quad through the GX calls with colour c and texture coordinates 0..1 across it,
    // culling off; positions go through the current matrices.
    void Quad(const float pos[4][3], GXColor c, const float *normal = nullptr)
    {
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        if (normal)
        {
            GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
            GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
        }
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXSetCullMode(GX_CULL_NONE);
        const float st[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (int i = 0; i < 4; ++i)
        {
            GXPosition3f32(pos[i][0], pos[i][1], pos[i][2]);
            if (normal)
                GXNormal3f32(normal[0], normal[1], normal[2]);
            GXColor4u8(c.r, c.g, c.b, c.a);
            GXTexCoord2f32(st[i][0], st[i][1]);
        }
        GXEnd();
    }

    // A rectangle of EFB pixels [x, x + w) x [y, y + h) with the identity matrices, at clip depth z
    // (-1 near, 0 far) or, with eyeDistance, at that distance in front of a perspective camera.
    void Rect(int x, int y, int w, int h, GXColor c, float z = -0.5f, float eyeDistance = 0.0f,
              const float *normal = nullptr)
    {
        float x0 = -1.0f + 2.0f * x / kHostEFBWidth, x1 = -1.0f + 2.0f * (x + w) / kHostEFBWidth;
        float y0 = 1.0f - 2.0f * y / kHostEFBHeight, y1 = 1.0f - 2.0f * (y + h) / kHostEFBHeight;
        float k = eyeDistance > 0.0f ? eyeDistance : 1.0f;
        float depth = eyeDistance > 0.0f ? -eyeDistance : z;
        const float pos[4][3] = {
            {x0 * k, y0 * k, depth}, {x1 * k, y0 * k, depth}, {x1 * k, y1 * k, depth}, {x0 * k, y1 * k, depth}};
        Quad(pos, c, normal);
    }

    std::vector<u8> Read(int x, int y, int w, int h)
    {
        std::vector<u8> rgba(size_t(w) * h * 4);
        EXPECT_TRUE(HostGXReadEFB(x, y, w, h, rgba.data()));
        return rgba;
    }

    // The pixel at (x, y).
    GXColor At(int x, int y)
    {
        std::vector<u8> p = Read(x, y, 1, 1);
        return GXColor{p[0], p[1], p[2], p[3]};
    }

    HostGXBackend *previous = nullptr;
};

std::string Str(GXColor c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// Every channel within tolerance of the expected value.
testing::AssertionResult Near(GXColor got, GXColor want, int tolerance)
{
    int d[4] = {got.r - want.r, got.g - want.g, got.b - want.b, got.a - want.a};
    for (int v : d)
        if (std::abs(v) > tolerance)
            return testing::AssertionFailure()
                   << "got " << Str(got) << ", want " << Str(want) << " within " << tolerance;
    return testing::AssertionSuccess();
}

// One stage reading only its inputs: colour = op(a, b, c, d), alpha likewise.
void OneStage(GXTevStageID s, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d, GXTevOp op,
              GXTevBias bias, GXTevScale scale, GXBool clamp, GXTevRegID out)
{
    GXSetTevColorIn(s, a, b, c, d);
    GXSetTevColorOp(s, op, bias, scale, clamp, out);
}

// --- Keys and the cache (no context needed)

TEST_F(GXCombinerTest, TheSameStateTwiceHitsTheCache)
{
    ASSERT_TRUE(HostGXCombinerBind(kPosClr));
    ASSERT_TRUE(HostGXCombinerBind(kPosClr));
    HostGXCombinerStats stats = HostGXGetCombinerStats();
    EXPECT_EQ(stats.lookups, 2u);
    EXPECT_EQ(stats.misses, 1u);
    EXPECT_EQ(stats.programs, 1u);

    // Another state and back: the first program is found again, not made again.
    GXSetNumTevStages(2);
    ASSERT_TRUE(HostGXCombinerBind(kPosClr));
    GXSetNumTevStages(1);
    ASSERT_TRUE(HostGXCombinerBind(kPosClr));
    EXPECT_EQ(HostGXGetCombinerStats().programs, 2u);
}

TEST_F(GXCombinerTest, ValuesChangeNoProgram)
{
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_KONST, GX_CC_C0, GX_CC_RASC);
    GXSetAlphaCompare(GX_GREATER, 10, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetFog(GX_FOG_PERSP_LIN, 10, 50, 1, 100, GXColor{1, 2, 3, 4});
    ASSERT_TRUE(HostGXCombinerBind(kPosClr));
    const HostGXCombinerStats before = HostGXGetCombinerStats();

    GXSetTevKColor(GX_KCOLOR0, GXColor{9, 8, 7, 6});
    GXSetTevColor(GX_TEVREG0, GXColor{1, 2, 3, 4});
    GXSetChanMatColor(GX_COLOR0A0, GXColor{5, 5, 5, 5});
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{6, 6, 6, 6});
    GXSetAlphaCompare(GX_GREATER, 200, GX_AOP_AND, GX_ALWAYS, 0);
    GXSetFog(GX_FOG_PERSP_LIN, 20, 80, 2, 200, GXColor{9, 9, 9, 9});
    HostGXSetFogColor(GXColor{200, 100, 0, 0});
    const float offsets[2][3] = {{0.5f, 0, 0}, {0, 0.5f, 0}};
    GXSetIndTexMtx(GX_ITM_0, offsets, 1);
    HostGXState().matrices.pos[0][0][3] = 5.0f;
    HostGXState().matrices.projection[0][0] = 2.0f;
    ASSERT_TRUE(HostGXCombinerBind(kPosClr));

    HostGXCombinerStats after = HostGXGetCombinerStats();
    EXPECT_EQ(after.programs, before.programs);
    EXPECT_EQ(after.misses, before.misses);
}

// Each change of a setting that shapes the code makes a program of its own.
TEST_F(GXCombinerTest, SettingsThatShapeTheCodeGiveDistinctPrograms)
{
    struct Change
    {
        const char *what;
        void (*apply)();
    };
    const Change changes[] = {
        {"stage count", [] { GXSetNumTevStages(2); }},
        {"colour input", [] { GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST); }},
        {"alpha input", [] { GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST); }},
        {"colour scale", [] { GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, 1, GX_TEVPREV); }},
        {"colour compare",
         [] { GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_COMP_R8_GT, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV); }},
        {"alpha clamp", [] { GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 0, GX_TEVPREV); }},
        {"output register",
         [] { GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVREG1); }},
        {"konst selector", [] { GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K1_G); }},
        {"swap selection", [] { GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP1, GX_TEV_SWAP0); }},
        {"swap table", [] { GXSetTevSwapModeTable(GX_TEV_SWAP0, GX_CH_BLUE, GX_CH_GREEN, GX_CH_RED, GX_CH_ALPHA); }},
        {"order map", [] { GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0); }},
        {"order channel", [] { GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP_NULL, GX_COLOR_NULL); }},
        {"channel count", [] { GXSetNumChans(2); }},
        {"lit channel",
         [] { GXSetChanCtrl(GX_COLOR0A0, 1, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0, GX_DF_CLAMP, GX_AF_NONE); }},
        {"material source", [] { GXSetChanCtrl(GX_COLOR0, 0, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE); }},
        {"coordinate count", [] { GXSetNumTexGens(2); }},
        {"coordinate source", [] { GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_POS, GX_IDENTITY, 0, 125); }},
        {"coordinate type", [] { GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_TEX0, GX_IDENTITY, 0, 125); }},
        {"normalised", [] { GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY, 1, 125); }},
        {"indirect",
         []
         {
             GXSetNumIndStages(1);
             GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0, 0, 0,
                              GX_ITBA_OFF);
         }},
        {"indirect scale",
         []
         {
             GXSetNumIndStages(1);
             GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0, 0, 0,
                              GX_ITBA_OFF);
             GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_2, GX_ITS_1);
         }},
        {"alpha compare", [] { GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_ALWAYS, 0); }},
        {"fog type", [] { GXSetFog(GX_FOG_PERSP_EXP, 0, 1, 0.1f, 1, GXColor{}); }},
        {"depth texture",
         []
         {
             GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
             GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
         }},
    };
    ASSERT_TRUE(HostGXCombinerBind(kPosClr));
    u32 programs = HostGXGetCombinerStats().programs;
    for (const Change &change : changes)
    {
        HostGXResetState();
        change.apply();
        ASSERT_TRUE(HostGXCombinerBind(kPosClr));
        EXPECT_EQ(HostGXGetCombinerStats().programs, programs + 1) << change.what;
        programs = HostGXGetCombinerStats().programs;
    }
    // Attributes the batch lacks change the code too: a colour absent reads as white.
    HostGXResetState();
    ASSERT_TRUE(HostGXCombinerBind(1u << kHostGXAttribPos));
    EXPECT_EQ(HostGXGetCombinerStats().programs, programs + 1);
}

TEST_F(GXCombinerTest, AnUnknownSettingIsReportedOnceAndDrawnAsTheNearestKnownOne)
{
    ASSERT_TRUE(HostGXCombinerBind(kPosClr));
    const u32 programs = HostGXGetCombinerStats().programs;
    // Operation 5 does not exist: drawn as add, which is the program already made.
    GXSetTevColorOp(GX_TEVSTAGE0, GXTevOp(5), GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    ASSERT_TRUE(HostGXCombinerBind(kPosClr));
    ASSERT_TRUE(HostGXCombinerBind(kPosClr));
    HostGXCombinerStats stats = HostGXGetCombinerStats();
    EXPECT_EQ(stats.unknowns, 1u);
    EXPECT_EQ(stats.programs, programs);

    // Further unknowns of other kinds each report once, however often they are drawn.
    GXSetNumTevStages(0);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_BUMP0, GX_TG_TEXCOORD0, GX_IDENTITY, 0, 125);
    GXSetTevKColorSel(GX_TEVSTAGE0, GXTevKColorSel(9));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(HostGXCombinerBind(kPosClr));
    EXPECT_EQ(HostGXGetCombinerStats().unknowns, 4u);
}

TEST_F(GXCombinerTest, TevOpShorthandMatchesItsLonghand)
{
    GXSetTevOp(GX_TEVSTAGE1, GX_DECAL);
    const GXState::Tev::Stage s = HostGXState().tev.stage[1];
    EXPECT_EQ(s.colorIn[0], GX_CC_CPREV);
    EXPECT_EQ(s.colorIn[1], GX_CC_TEXC);
    EXPECT_EQ(s.colorIn[2], GX_CC_TEXA);
    EXPECT_EQ(s.colorIn[3], GX_CC_ZERO);
    EXPECT_EQ(s.alphaIn[3], GX_CA_APREV);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    EXPECT_EQ(HostGXState().tev.stage[0].colorIn[3], GX_CC_RASC);
}

// --- Pixels

// The setups the renderer asks for, each compiled and linked by the driver.
TEST_F(GXCombinerPixels, EveryGeneratedProgramCompilesAndLinks)
{
    struct Setup
    {
        const char *what;
        void (*apply)();
    };
    const Setup setups[] = {
        {"default", [] {}},
        {"modulate, two stages",
         []
         {
             GXSetNumTevStages(2);
             GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
             OneStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_TEV_ADD, GX_TB_ZERO,
                      GX_CS_SCALE_2, 1, GX_TEVPREV);
             GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
             OneStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXC, GX_CC_ZERO, GX_TEV_ADD, GX_TB_ZERO,
                      GX_CS_SCALE_1, 1, GX_TEVPREV);
         }},
        {"compare stages",
         []
         {
             GXSetNumTevStages(2);
             GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
             OneStage(GX_TEVSTAGE0, GX_CC_TEXA, GX_CC_KONST, GX_CC_TEXA, GX_CC_ZERO, GX_TEV_COMP_R8_GT, GX_TB_ZERO,
                      GX_CS_SCALE_1, 1, GX_TEVPREV);
             GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_COMP_A8_GT, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
             GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_COMP_BGR24_EQ, GX_TB_ZERO, GX_CS_SCALE_1, 0, GX_TEVREG2);
             GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_COMP_GR16_GT, GX_TB_ZERO, GX_CS_SCALE_1, 0, GX_TEVREG2);
         }},
        {"car lighting harmonics",
         []
         {
             GXSetNumChans(2);
             GXSetChanCtrl(GX_COLOR0A0, 0, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
             GXSetChanCtrl(GX_COLOR1A1, 0, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
             GXSetNumTexGens(2);
             GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX1, 1, GX_PTTEXMTX1);
             GXSetNumTevStages(6);
             for (int s = 0; s < 6; ++s)
                 GXSetTevOrder(GXTevStageID(s), s == 4 ? GX_TEXCOORD1 : GX_TEXCOORD0,
                               s == 0   ? GX_TEXMAP0
                               : s == 4 ? GX_TEXMAP1
                                        : GX_TEXMAP_NULL,
                               s == 0  ? GX_COLOR0A0
                               : s < 4 ? GX_COLOR1A1
                                       : GX_COLOR_NULL);
             GXSetTevColorOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_DIVIDE_2, 0, GX_TEVREG0);
             GXSetTevColorOp(GX_TEVSTAGE5, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_4, 1, GX_TEVPREV);
         }},
        {"lit channel with every light function",
         []
         {
             GXSetChanCtrl(GX_COLOR0, 1, GX_SRC_REG, GX_SRC_VTX, GX_LIGHT0 | GX_LIGHT1, GX_DF_CLAMP, GX_AF_SPOT);
             GXSetChanCtrl(GX_ALPHA0, 1, GX_SRC_VTX, GX_SRC_REG, GX_LIGHT2, GX_DF_SIGN, GX_AF_SPEC);
         }},
        {"screen contrast with indirect stages",
         []
         {
             GXSetNumTexGens(2);
             GXSetNumIndStages(2);
             GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP2);
             GXSetIndTexOrder(GX_INDTEXSTAGE1, GX_TEXCOORD1, GX_TEXMAP2);
             GXSetNumTevStages(5);
             GXSetTevOrder(GX_TEVSTAGE2, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
             GXSetTevIndirect(GX_TEVSTAGE2, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0, 0, 0,
                              GX_ITBA_OFF);
             GXSetTevOrder(GX_TEVSTAGE3, GX_TEXCOORD0, GX_TEXMAP1, GX_COLOR_NULL);
             GXSetTevIndirect(GX_TEVSTAGE3, GX_INDTEXSTAGE1, GX_ITF_5, GX_ITB_STU, GX_ITM_1, GX_ITW_64, GX_ITW_OFF, 1,
                              0, GX_ITBA_OFF);
         }},
        {"coordinates from colour and positions",
         []
         {
             GXSetNumTexGens(3);
             GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_SRTG, GX_TG_COLOR0, GX_IDENTITY, 0, 125);
             GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX2, 0, 125);
             GXSetTexCoordGen2(GX_TEXCOORD2, GX_TG_MTX2x4, GX_TG_TEX1, GX_TEXMTX0, 0, 125);
         }},
        {"alpha compare and every fog", [] { GXSetAlphaCompare(GX_GREATER, 10, GX_AOP_XNOR, GX_LESS, 200); }},
    };
    for (const Setup &setup : setups)
    {
        HostGXResetState();
        setup.apply();
        const HostGXAttribMask present = kPosClrTex | (1u << kHostGXAttribNrm);
        EXPECT_TRUE(HostGXCombinerBind(present))
            << setup.what << ":\n"
            << HostGXCombinerSource(present).vertex << HostGXCombinerSource(present).fragment;
    }
    const u8 fogs[] = {GX_FOG_PERSP_LIN,     GX_FOG_PERSP_EXP,    GX_FOG_PERSP_EXP2, GX_FOG_PERSP_REVEXP,
                       GX_FOG_PERSP_REVEXP2, GX_FOG_ORTHO_LIN,    GX_FOG_ORTHO_EXP,  GX_FOG_ORTHO_EXP2,
                       GX_FOG_ORTHO_REVEXP,  GX_FOG_ORTHO_REVEXP2};
    for (u8 fog : fogs)
    {
        GXSetFog(GXFogType(fog), 0, 1, 0.1f, 1, GXColor{});
        EXPECT_TRUE(HostGXCombinerBind(kPosClrTex)) << "fog " << int(fog);
    }
    EXPECT_EQ(HostGXGetCombinerStats().failures, 0u);
    EXPECT_GE(HostGXGetCombinerStats().programs, 18u);
}

TEST_F(GXCombinerPixels, DefaultStatePassesTheVertexColour)
{
    Rect(10, 10, 20, 20, GXColor{10, 100, 200, 255});
    EXPECT_TRUE(Near(At(15, 15), GXColor{10, 100, 200, 255}, 0));
    EXPECT_TRUE(Near(At(5, 5), GXColor{0, 0, 0, 0}, 0)) << "nothing drawn outside";
}

// Two stages, both fed by colour channel 0 only (no maps, so TEXC and TEXA read one).
struct TwoStageCase
{
    const char *what;
    GXColor vertex;
    GXColor konst0;
    void (*setup)();
    GXColor want;
};

void TwoStageOrders()
{
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    GXSetTevKColorSel(GX_TEVSTAGE1, GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
    GXSetTevKAlphaSel(GX_TEVSTAGE1, GX_TEV_KASEL_K0_A);
}

TEST_F(GXCombinerPixels, TwoStageSumsFollowTheIntegerArithmetic)
{
    const TwoStageCase cases[] = {
        {"konst into REG0, then 2 (C0 + RAS) clamped",
         {10, 20, 30, 255},
         {40, 80, 120, 255},
         []
         {
             OneStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST, GX_TEV_ADD, GX_TB_ZERO,
                      GX_CS_SCALE_1, 1, GX_TEVREG0);
             OneStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_RASC, GX_CC_ONE, GX_CC_C0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2,
                      1, GX_TEVPREV);
         },
         {100, 200, 255, 255}},
        {"RAS - K unclamped stays negative, then + one half",
         {10, 20, 30, 255},
         {40, 10, 100, 255},
         []
         {
             OneStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_KONST, GX_CC_ONE, GX_CC_RASC, GX_TEV_SUB, GX_TB_ZERO,
                      GX_CS_SCALE_1, 0, GX_TEVPREV);
             OneStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_HALF, GX_CC_ONE, GX_CC_CPREV, GX_TEV_ADD, GX_TB_ZERO,
                      GX_CS_SCALE_1, 1, GX_TEVPREV);
         },
         {98, 138, 58, 255}},
        {"RAS - K clamped at zero, then + one half",
         {10, 20, 30, 255},
         {40, 10, 100, 255},
         []
         {
             OneStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_KONST, GX_CC_ONE, GX_CC_RASC, GX_TEV_SUB, GX_TB_ZERO,
                      GX_CS_SCALE_1, 1, GX_TEVPREV);
             OneStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_HALF, GX_CC_ONE, GX_CC_CPREV, GX_TEV_ADD, GX_TB_ZERO,
                      GX_CS_SCALE_1, 1, GX_TEVPREV);
         },
         {128, 138, 128, 255}},
        {"(1 - c) a + c b at c = one half, then (C1 + one half) / 2",
         {200, 100, 0, 255},
         {0, 100, 200, 255},
         []
         {
             OneStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_KONST, GX_CC_HALF, GX_CC_ZERO, GX_TEV_ADD, GX_TB_ZERO,
                      GX_CS_SCALE_1, 1, GX_TEVREG1);
             OneStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_C1, GX_TEV_ADD, GX_TB_ADDHALF,
                      GX_CS_DIVIDE_2, 1, GX_TEVPREV);
         },
         {114, 114, 115, 255}},
        {"4 (RAS - one half), then passed on",
         {100, 140, 200, 255},
         {0, 0, 0, 255},
         []
         {
             OneStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_TEV_ADD, GX_TB_SUBHALF,
                      GX_CS_SCALE_4, 1, GX_TEVPREV);
             OneStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV, GX_TEV_ADD, GX_TB_ZERO,
                      GX_CS_SCALE_1, 1, GX_TEVPREV);
         },
         {0, 48, 255, 255}},
        {"alpha: RASa + Ka into PREV, then APREV - Ka; colour passes",
         {1, 2, 3, 100},
         {0, 0, 0, 60},
         []
         {
             OneStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_TEV_ADD, GX_TB_ZERO,
                      GX_CS_SCALE_1, 1, GX_TEVPREV);
             OneStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV, GX_TEV_ADD, GX_TB_ZERO,
                      GX_CS_SCALE_1, 1, GX_TEVPREV);
             GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_RASA);
             GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, 0, GX_TEVPREV);
             GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_APREV);
             GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_SUB, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
         },
         {1, 2, 3, 255}},
    };
    for (const TwoStageCase &c : cases)
    {
        HostGXResetState();
        TwoStageOrders();
        GXSetTevKColor(GX_KCOLOR0, c.konst0);
        c.setup();
        HostGXClearEFB();
        Rect(100, 100, 16, 16, c.vertex);
        // Integer arithmetic on 8-bit inputs: an exact match.
        EXPECT_TRUE(Near(At(108, 108), c.want, 0)) << c.what;
    }
}

TEST_F(GXCombinerPixels, CompareStagesAddTheirInputWhereTheComparisonHolds)
{
    struct CompareCase
    {
        GXTevOp colourOp;
        GXTevOp alphaOp;
        GXColor vertex; // a
        GXColor konst;  // b
        GXColor want;   // one half + (hit ? C0 : 0) in colour, (hit ? A0 : 0) in alpha
    };
    const GXColor none = {128, 128, 128, 0};
    const GXColor hit = {139, 150, 161, 44};
    const CompareCase cases[] = {
        {GX_TEV_COMP_R8_GT, GX_TEV_COMP_R8_GT, {100, 0, 0, 0}, {99, 200, 200, 0}, hit},
        {GX_TEV_COMP_R8_GT, GX_TEV_COMP_R8_GT, {100, 0, 0, 0}, {100, 0, 0, 0}, none},
        {GX_TEV_COMP_R8_EQ, GX_TEV_COMP_R8_EQ, {100, 0, 0, 0}, {100, 9, 9, 0}, hit},
        {GX_TEV_COMP_GR16_GT, GX_TEV_COMP_GR16_GT, {0, 2, 0, 0}, {255, 1, 0, 0}, hit},
        {GX_TEV_COMP_GR16_EQ, GX_TEV_COMP_GR16_EQ, {5, 6, 0, 0}, {5, 6, 9, 0}, hit},
        {GX_TEV_COMP_BGR24_GT, GX_TEV_COMP_BGR24_GT, {0, 0, 2, 0}, {255, 255, 1, 0}, hit},
        {GX_TEV_COMP_BGR24_EQ, GX_TEV_COMP_BGR24_EQ, {1, 2, 3, 0}, {1, 2, 4, 0}, none},
        {GX_TEV_COMP_RGB8_GT, GX_TEV_COMP_A8_GT, {100, 50, 200, 31}, {99, 50, 201, 30}, {139, 128, 128, 44}},
        {GX_TEV_COMP_RGB8_EQ, GX_TEV_COMP_A8_EQ, {100, 50, 200, 31}, {99, 50, 201, 30}, {128, 150, 128, 0}},
    };
    for (const CompareCase &c : cases)
    {
        HostGXResetState();
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColor(GX_TEVREG0, GXColor{11, 22, 33, 44});
        GXSetTevKColor(GX_KCOLOR0, c.konst);
        GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
        GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
        OneStage(GX_TEVSTAGE0, GX_CC_RASC, GX_CC_KONST, GX_CC_C0, GX_CC_HALF, c.colourOp, GX_TB_ZERO, GX_CS_SCALE_1, 1,
                 GX_TEVPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_RASA, GX_CA_KONST, GX_CA_A0, GX_CA_ZERO);
        GXSetTevAlphaOp(GX_TEVSTAGE0, c.alphaOp, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        HostGXClearEFB();
        Rect(100, 100, 16, 16, c.vertex);
        EXPECT_TRUE(Near(At(108, 108), c.want, 0)) << "operation " << int(c.colourOp) << "/" << int(c.alphaOp) << " on "
                                                   << Str(c.vertex) << " against " << Str(c.konst);
    }
}

TEST_F(GXCombinerPixels, KonstSelectorsAndSwapTablesPickTheirChannels)
{
    TwoStageOrders();
    GXSetTevKColor(GX_KCOLOR1, GXColor{10, 77, 30, 200});
    GXSetTevKColor(GX_KCOLOR2, GXColor{1, 2, 123, 4});
    // Stage 0: K1's green replicated, K2's blue as alpha.
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K1_G);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K2_B);
    OneStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1,
             GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    // Stage 1: PREV plus the channel read through swap table 2, here (blue, green, red, red).
    GXSetTevSwapModeTable(GX_TEV_SWAP2, GX_CH_BLUE, GX_CH_GREEN, GX_CH_RED, GX_CH_RED);
    GXSetTevSwapMode(GX_TEVSTAGE1, GX_TEV_SWAP2, GX_TEV_SWAP0);
    OneStage(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_RASC, GX_CC_ONE, GX_CC_CPREV, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1,
             GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_RASA, GX_CA_TEXA, GX_CA_APREV);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
    Rect(100, 100, 16, 16, GXColor{10, 20, 30, 40});
    EXPECT_TRUE(Near(At(108, 108), GXColor{77 + 30, 77 + 20, 77 + 10, 123 + 10}, 0));

    // The fixed fractions: 3/8 in colour, 1/4 in alpha.
    HostGXResetState();
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_3_8);
    GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_1_4);
    OneStage(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1,
             GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    Rect(200, 100, 16, 16, GXColor{10, 20, 30, 40});
    EXPECT_TRUE(Near(At(208, 108), GXColor{96, 96, 96, 64}, 0));
}

TEST_F(GXCombinerPixels, KonstFractionsAreTheHardwaresEighths)
{
    // 8/8 .. 1/8 in colour and alpha, each compared for equality with the console's value held in
    // register 0: a hit writes 255 (register 1), a miss 0, so even one step off shows.
    const u8 want[8] = {255, 223, 191, 159, 128, 96, 64, 32};
    for (int n = 0; n < 8; ++n)
    {
        HostGXResetState();
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColor(GX_TEVREG0, GXColor{want[n], want[n], want[n], want[n]});
        GXSetTevColor(GX_TEVREG1, GXColor{255, 255, 255, 255});
        GXSetTevKColorSel(GX_TEVSTAGE0, GXTevKColorSel(GX_TEV_KCSEL_8_8 + n));
        GXSetTevKAlphaSel(GX_TEVSTAGE0, GXTevKAlphaSel(GX_TEV_KASEL_8_8 + n));
        OneStage(GX_TEVSTAGE0, GX_CC_KONST, GX_CC_C0, GX_CC_C1, GX_CC_ZERO, GX_TEV_COMP_RGB8_EQ, GX_TB_ZERO,
                 GX_CS_SCALE_1, 1, GX_TEVPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_KONST, GX_CA_A0, GX_CA_A1, GX_CA_ZERO);
        GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_COMP_A8_EQ, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        HostGXClearEFB();
        Rect(100, 100, 16, 16, GXColor{1, 2, 3, 4});
        EXPECT_TRUE(Near(At(108, 108), GXColor{255, 255, 255, 255}, 1)) << (8 - n) << "/8 is not " << int(want[n]);
    }
}

TEST_F(GXCombinerPixels, AlphaCompareDiscardsThePixelsThatFail)
{
    struct AlphaCase
    {
        GXCompare comp0;
        u8 ref0;
        GXAlphaOp op;
        GXCompare comp1;
        u8 ref1;
        u8 alpha;
        bool passes;
    };
    const AlphaCase cases[] = {
        {GX_GREATER, 99, GX_AOP_AND, GX_ALWAYS, 0, 100, true},
        {GX_GREATER, 99, GX_AOP_AND, GX_ALWAYS, 0, 99, false},
        {GX_LESS, 50, GX_AOP_OR, GX_GREATER, 200, 30, true},
        {GX_LESS, 50, GX_AOP_OR, GX_GREATER, 200, 100, false},
        {GX_LESS, 50, GX_AOP_OR, GX_GREATER, 200, 220, true},
        {GX_GEQUAL, 100, GX_AOP_XOR, GX_LEQUAL, 150, 120, false},
        {GX_GEQUAL, 100, GX_AOP_XOR, GX_LEQUAL, 150, 160, true},
        {GX_EQUAL, 77, GX_AOP_XNOR, GX_LEQUAL, 100, 77, true},
        {GX_EQUAL, 77, GX_AOP_XNOR, GX_LEQUAL, 100, 90, false},
        {GX_EQUAL, 77, GX_AOP_XNOR, GX_LEQUAL, 100, 150, true},
        {GX_NEQUAL, 5, GX_AOP_AND, GX_NEVER, 0, 6, false},
    };
    for (const AlphaCase &c : cases)
    {
        HostGXResetState();
        GXSetAlphaCompare(c.comp0, c.ref0, c.op, c.comp1, c.ref1);
        HostGXClearEFB();
        Rect(100, 100, 16, 16, GXColor{200, 100, 50, c.alpha});
        GXColor want = c.passes ? GXColor{200, 100, 50, c.alpha} : GXColor{0, 0, 0, 0};
        EXPECT_TRUE(Near(At(108, 108), want, 0))
            << "compare " << int(c.comp0) << " " << int(c.ref0) << " op " << int(c.op) << " " << int(c.comp1) << " "
            << int(c.ref1) << " on alpha " << int(c.alpha);
    }
}

// A perspective camera with near 1 and far 100, as C_MTXPerspective lays it out.
void Perspective()
{
    const float n = 1.0f, f = 100.0f;
    Mtx44 p = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
    GXSetProjection(p, GX_PERSPECTIVE);
}

TEST_F(GXCombinerPixels, LinearFogAtKnownDepths)
{
    Perspective();
    // From 10 to 50 in front of the eye, derived from the depth with the camera's own near and far.
    GXSetFog(GX_FOG_PERSP_LIN, 10, 50, 1, 100, GXColor{0, 0, 255, 0});
    struct Depth
    {
        float distance;
        GXColor want;
    };
    const Depth depths[] = {
        {10, {255, 255, 255, 255}}, {20, {191, 191, 255, 255}}, {30, {128, 128, 255, 255}},
        {50, {0, 0, 255, 255}},     {80, {0, 0, 255, 255}},
    };
    int x = 0;
    for (const Depth &d : depths)
    {
        Rect(x, 100, 16, 16, GXColor{255, 255, 255, 255}, 0, d.distance);
        // The depth buffer's 24 bits and the 8-bit blend: within 2.
        EXPECT_TRUE(Near(At(x + 8, 108), d.want, 2)) << "at " << d.distance;
        x += 32;
    }
    // The colour alone changes through the register write; the fog keeps its range.
    HostGXSetFogColor(GXColor{255, 0, 0, 0});
    Rect(300, 100, 16, 16, GXColor{255, 255, 255, 255}, 0, 30);
    EXPECT_TRUE(Near(At(308, 108), GXColor{255, 128, 128, 255}, 2));
}

// A draw whose linear fog is below zero at every corner, inside the depth range, is drawn without
// the fog's arithmetic; one corner in the fog, past the far plane or behind the eye, or a fog that
// weighs in something at zero, keeps it.
TEST_F(GXCombinerPixels, AFogThatWeighsInNothingAtEveryCornerIsLeftOut)
{
    struct Case
    {
        const char *what;
        float distances[4]; // each corner's in front of the eye
        GXFogType type;
        bool inert;
        float cameraFar = 100.0f; // the projection's far plane (the fog's own is at 100)
    };
    const Case cases[] = {
        {"every corner nearer than the fog", {5, 5, 9, 9}, GX_FOG_PERSP_LIN, true},
        {"a corner where the fog begins", {5, 5, 10, 10}, GX_FOG_PERSP_LIN, false},
        {"a corner in the fog", {5, 5, 5, 20}, GX_FOG_PERSP_LIN, false},
        {"a corner past the far plane", {5, 5, 5, 150}, GX_FOG_PERSP_LIN, false},
        // Clipped at the far plane, where the fog is whole; at the corner its divisor turns negative.
        {"a corner past a nearer far plane", {5, 5, 5, 1000}, GX_FOG_PERSP_LIN, false, 50.0f},
        {"a corner behind the eye", {5, 5, 5, -2}, GX_FOG_PERSP_LIN, false},
        {"an exponential fog", {5, 5, 9, 9}, GX_FOG_PERSP_EXP, false},
        {"a reversed fog, which weighs in something at zero", {5, 5, 9, 9}, GX_FOG_PERSP_REVEXP, false},
    };
    for (const Case &c : cases)
    {
        HostGXResetState();
        const float n = 1.0f, f = c.cameraFar;
        Mtx44 projection = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -n / (f - n), -f * n / (f - n)}, {0, 0, -1, 0}};
        GXSetProjection(projection, GX_PERSPECTIVE);
        GXSetFog(c.type, 10, 50, 1, 100, GXColor{0, 0, 255, 0});
        HostGXVertex vertices[4] = {};
        const float corners[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
        for (int i = 0; i < 4; ++i)
        {
            vertices[i].pos[0] = 0.1f * corners[i][0] * c.distances[i];
            vertices[i].pos[1] = 0.1f * corners[i][1] * c.distances[i];
            vertices[i].pos[2] = -c.distances[i];
        }
        const HostGXBatch batch{GX_QUADS, vertices, 4, 1u << kHostGXAttribPos};
        EXPECT_EQ(HostGXFogInert(batch), c.inert) << c.what;
    }
    // A rectangle in the fog after one nearer under the same state: drawn with its fog.
    HostGXResetState();
    Perspective();
    GXSetFog(GX_FOG_PERSP_LIN, 10, 50, 1, 100, GXColor{0, 0, 255, 0});
    Rect(100, 100, 16, 16, GXColor{255, 255, 255, 255}, 0, 5);
    Rect(140, 100, 16, 16, GXColor{255, 255, 255, 255}, 0, 30);
    EXPECT_TRUE(Near(At(108, 108), GXColor{255, 255, 255, 255}, 0)) << "nearer than the fog";
    EXPECT_TRUE(Near(At(148, 108), GXColor{128, 128, 255, 255}, 2)) << "in the fog";
}

TEST_F(GXCombinerPixels, FogCurvesAndOrthographicFog)
{
    struct Curve
    {
        GXFogType type;
        u8 want; // red of white fogged towards blue, at the middle of the range
    };
    // At the middle: exp 1 - 2^-4, exp2 1 - 2^-2, reverse exp 2^-4, reverse exp2 2^-2.
    const Curve curves[] = {
        {GX_FOG_PERSP_EXP, 16}, {GX_FOG_PERSP_EXP2, 64}, {GX_FOG_PERSP_REVEXP, 239}, {GX_FOG_PERSP_REVEXP2, 191}};
    Perspective();
    int x = 0;
    for (const Curve &c : curves)
    {
        GXSetFog(c.type, 10, 50, 1, 100, GXColor{0, 0, 255, 0});
        Rect(x, 100, 16, 16, GXColor{255, 255, 255, 255}, 0, 30);
        EXPECT_TRUE(Near(At(x + 8, 108), GXColor{c.want, c.want, 255, 255}, 2)) << "fog type " << int(c.type);
        x += 32;
    }
    // Orthographic: the fog runs with the depth itself; clip z -0.75 is depth 0.25.
    HostGXResetState();
    GXSetFog(GX_FOG_ORTHO_LIN, 0, 1, 0, 1, GXColor{0, 0, 255, 0});
    Rect(200, 200, 16, 16, GXColor{255, 255, 255, 255}, -0.75f);
    EXPECT_TRUE(Near(At(208, 208), GXColor{191, 191, 255, 255}, 2));
    // A far plane of 0 makes A zero: f is -C, no fog at any depth (the game sends this when a
    // region gives no fog after a foggy one).
    Perspective();
    GXSetFog(GX_FOG_PERSP_LIN, 30, 200, 1, 0, GXColor{0, 0, 255, 0});
    Rect(300, 200, 16, 16, GXColor{255, 255, 255, 255}, 0, 5);
    Rect(350, 200, 16, 16, GXColor{255, 255, 255, 255}, 0, 90);
    EXPECT_TRUE(Near(At(308, 208), GXColor{255, 255, 255, 255}, 1));
    EXPECT_TRUE(Near(At(358, 208), GXColor{255, 255, 255, 255}, 1));
    HostGXResetState();
    // No distance between start and end: no fog, never a division by zero.
    GXSetFog(GX_FOG_PERSP_LIN, 5, 5, 1, 100, GXColor{0, 0, 255, 0});
    Rect(250, 200, 16, 16, GXColor{255, 255, 255, 255}, -0.75f);
    EXPECT_TRUE(Near(At(258, 208), GXColor{255, 255, 255, 255}, 0));
}

TEST_F(GXCombinerPixels, DepthTextureGivesTheDepthTheFogAndTheCompareSee)
{
    const GXColor white{255, 255, 255, 255};
    // A depth picture, its left half at depth 0.25 and its right half at 0.75, copied as Z24X8.
    Rect(0, 0, 8, 8, white, -0.75f);
    Rect(8, 0, 8, 8, white, -0.25f);
    GXSetTexCopySrc(0, 0, 16, 8);
    GXSetTexCopyDst(16, 8, GX_TF_Z24X8, GX_FALSE);
    std::vector<u8> image(HostGXTexImageSize(GX_TF_Z24X8, 16, 8, 1));
    GXCopyTex(image.data(), GX_FALSE);
    GXTexObj obj;
    GXInitTexObj(&obj, image.data(), 16, 8, GX_TF_Z24X8, GX_CLAMP, GX_CLAMP, 0);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, 0, 0, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);

    // The stage samples the picture but passes the white vertex colour; the fog runs with depth.
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
    GXSetFog(GX_FOG_ORTHO_LIN, 0, 1, 0, 1, GXColor{0, 0, 255, 0});
    GXSetZTexture(GX_ZT_REPLACE, GX_TF_Z24X8, 0);
    Rect(100, 100, 16, 8, white, -0.5f); // rasterised at 0.5, replaced by the texels
    EXPECT_TRUE(Near(At(104, 104), GXColor{191, 191, 255, 255}, 2)) << Str(At(104, 104));
    EXPECT_TRUE(Near(At(112, 104), GXColor{64, 64, 255, 255}, 2)) << Str(At(112, 104));

    // What was written is the texel depth: a plain draw at 0.5 passes a less-than compare only
    // over the right half.
    GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z24X8, 0);
    GXSetFog(GX_FOG_NONE, 0, 1, 0, 1, GXColor{});
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetZMode(GX_TRUE, GX_LESS, GX_FALSE);
    Rect(100, 100, 16, 8, GXColor{255, 0, 0, 255}, -0.5f);
    EXPECT_TRUE(Near(At(104, 104), GXColor{191, 191, 255, 255}, 2)) << Str(At(104, 104));
    EXPECT_TRUE(Near(At(112, 104), GXColor{255, 0, 0, 255}, 0)) << Str(At(112, 104));

    // Add: an 8-bit texel (the top byte of 0.25, 63 of 2^24) plus the bias (0.25) on the
    // rasterised 0.25 gives 0.5; taking 24 bits of the texel would give 0.75.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetFog(GX_FOG_ORTHO_LIN, 0, 1, 0, 1, GXColor{0, 0, 255, 0});
    GXSetZTexture(GX_ZT_ADD, GX_TF_Z8, 0x400000);
    Rect(200, 100, 8, 8, white, -0.75f);
    EXPECT_TRUE(Near(At(204, 104), GXColor{128, 128, 255, 255}, 2)) << Str(At(204, 104));
    GXSetZTexture(GX_ZT_DISABLE, GX_TF_Z24X8, 0);
}

// A picture every texture format holds exactly enough to tell its texels apart.
testsupport::GXRgbaImage Picture(u32 format, u32 width, u32 height)
{
    testsupport::GXRgbaImage image = testsupport::GXRandomImage(width, height, 77 + format);
    if (format == GX_TF_CMPR)
    {
        // Two end colours a 4 x 4 block, both exact in RGB565, so that every texel is an end.
        for (u32 by = 0; by < height; by += 4)
            for (u32 bx = 0; bx < width; bx += 4)
            {
                u8 ends[2][3];
                for (int e = 0; e < 2; ++e)
                {
                    u8 r5 = u8((bx * 7 + by * 3 + e * 11) & 31), g6 = u8((bx * 5 + by * 9 + e * 23) & 63),
                       b5 = u8((bx + by * 13 + e * 17) & 31);
                    ends[e][0] = u8(r5 << 3 | r5 >> 2);
                    ends[e][1] = u8(g6 << 2 | g6 >> 4);
                    ends[e][2] = u8(b5 << 3 | b5 >> 2);
                }
                for (u32 y = by; y < by + 4 && y < height; ++y)
                    for (u32 x = bx; x < bx + 4 && x < width; ++x)
                    {
                        u8 *p = &image.pixels[(size_t(y) * width + x) * 4];
                        const u8 *c = ends[(x + y) & 1];
                        p[0] = c[0];
                        p[1] = c[1];
                        p[2] = c[2];
                        p[3] = 255;
                    }
            }
    }
    return image;
}

// A picture of 12 distinct colours, for the colour-indexed formats.
testsupport::GXRgbaImage FewColours(u32 width, u32 height)
{
    static const u8 colours[12][4] = {{255, 0, 0, 255},     {0, 255, 0, 255},   {0, 0, 255, 255},
                                      {255, 255, 0, 255},   {0, 255, 255, 255}, {255, 0, 255, 255},
                                      {255, 255, 255, 255}, {0, 0, 0, 255},     {136, 68, 34, 255},
                                      {34, 136, 238, 255},  {204, 102, 0, 255}, {68, 204, 136, 255}};
    testsupport::GXRgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(size_t(width) * height * 4);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            for (int k = 0; k < 4; ++k)
                image.pixels[(size_t(y) * width + x) * 4 + k] = colours[(x * 5 + y * 7) % 12][k];
    return image;
}

// The EFB rectangle [0, w) x [0, h) holds the map's decoded texels one for one.
void ExpectTexels(const std::vector<u8> &efb, u32 w, u32 h, const char *what)
{
    const HostGXCachedTexture *t = HostGXGetMapTexture(GX_TEXMAP0);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(t->pixels, nullptr) << what << ": the texture was refused";
    size_t wrong = 0, first = 0;
    for (size_t i = 0; i < size_t(w) * h * 4; ++i)
        if (efb[i] != t->pixels[i] && wrong++ == 0)
            first = i;
    EXPECT_EQ(wrong, 0u) << what << ": first difference at texel (" << (first / 4) % w << ", " << (first / 4) / w
                         << ")";
}

// One stage replacing with map 0 over [0, w) x [0, h), texel centres on pixel centres.
void ReplaceWithMap0()
{
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
    GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
}

TEST_F(GXCombinerPixels, EachTextureFormatDrawsItsTexels)
{
    const u32 formats[] = {GX_TF_I4,     GX_TF_I8,     GX_TF_IA4,   GX_TF_IA8,
                           GX_TF_RGB565, GX_TF_RGB5A3, GX_TF_RGBA8, GX_TF_CMPR};
    const char *names[] = {"I4", "I8", "IA4", "IA8", "RGB565", "RGB5A3", "RGBA8", "CMPR"};
    // Not whole tiles of any format.
    const u32 w = 20, h = 12;
    for (size_t f = 0; f < std::size(formats); ++f)
    {
        HostGXResetState();
        ReplaceWithMap0();
        testsupport::GXRgbaImage picture = Picture(formats[f], w, h);
        std::vector<u8> image = testsupport::GXEncodeLevel(formats[f], picture);
        GXTexObj obj;
        GXInitTexObj(&obj, image.data(), u16(w), u16(h), GXTexFmt(formats[f]), GX_CLAMP, GX_CLAMP, 0);
        GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, 0, 0, GX_ANISO_1);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        HostGXClearEFB();
        Rect(0, 0, int(w), int(h), GXColor{255, 255, 255, 255});
        std::vector<u8> efb = Read(0, 0, int(w), int(h));
        ExpectTexels(efb, w, h, names[f]);
        if (formats[f] == GX_TF_RGBA8 || formats[f] == GX_TF_CMPR)
        {
            // These hold the picture exactly: it arrives unchanged, the right way up.
            EXPECT_EQ(efb, picture.pixels) << names[f];
        }
    }
}

// A rectangle of EFB pixels [x, x + w) x [y, y + h) through the identity matrices, coordinate 0
// running 0 to s across it and 0 to t down it, as the back end takes it.
HostGXBatch TexelQuad(int x, int y, int w, int h, float s, float t, HostGXVertex vertices[4])
{
    const float x0 = -1.0f + 2.0f * x / kHostEFBWidth, x1 = -1.0f + 2.0f * (x + w) / kHostEFBWidth;
    const float y0 = 1.0f - 2.0f * y / kHostEFBHeight, y1 = 1.0f - 2.0f * (y + h) / kHostEFBHeight;
    const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, s, 0}, {x1, y1, s, t}, {x0, y1, 0, t}};
    for (int i = 0; i < 4; ++i)
    {
        vertices[i] = HostGXVertex{};
        vertices[i].pos[0] = corners[i][0];
        vertices[i].pos[1] = corners[i][1];
        vertices[i].pos[2] = -0.5f;
        vertices[i].tex[0][0] = corners[i][2];
        vertices[i].tex[0][1] = corners[i][3];
    }
    return HostGXBatch{GX_QUADS, vertices, 4, (1u << kHostGXAttribPos) | (1u << kHostGXAttribTex0)};
}

// The batch's positions and first coordinates sent through the GX calls.
void Send(const HostGXBatch &batch)
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetCullMode(GX_CULL_NONE);
    GXBegin(batch.primitive, GX_VTXFMT0, u16(batch.count));
    for (u32 i = 0; i < batch.count; ++i)
    {
        const HostGXVertex &v = batch.vertices[i];
        GXPosition3f32(v.pos[0], v.pos[1], v.pos[2]);
        GXTexCoord2f32(v.tex[0][0], v.tex[0][1]);
    }
    GXEnd();
}

// Where a rectangle moves its coordinate one texel a pixel and draws only pixels over the map,
// each lookup is at its texel's centre and the program fetches that texel; anywhere else it
// samples. Fetched pixels are the map's texels, wherever the rectangle sits.
TEST_F(GXCombinerPixels, ARectangleOneTexelToAPixelFetchesItsTexels)
{
    struct Case
    {
        const char *name;
        int x, y, w, h;
        float s, t;
        std::function<void()> state;
        bool mips;
        bool fetches;
    };
    const Case cases[] = {
        {"the map's size at the top left", 0, 0, 20, 12, 1, 1, {}, false, true},
        {"the map's size elsewhere", 100, 50, 20, 12, 1, 1, {}, false, true},
        {"twice its size, the scissor keeping the pixels over the map", 300, 200, 40, 24, 2, 2,
         [] { GXSetScissor(300, 200, 20, 12); }, false, true},
        {"twice its size, pixels past the map drawn", 300, 200, 40, 24, 2, 2, {}, false, false},
        {"two pixels a texel", 0, 0, 40, 24, 1, 1, {}, false, false},
        {"half a pixel down", 0, 0, 20, 12, 1, 1, [] { GXSetViewportJitter(0, 0, 640, 480, 0, 1, 0); }, false,
         false},
        {"a map with smaller levels", 0, 0, 20, 12, 1, 1, {}, true, false},
        {"a coordinate scaled by its matrix", 0, 0, 20, 12, 1, 1,
         []
         {
             Mtx m;
             PSMTXScale(m, 0.5f, 0.5f, 1.0f);
             GXLoadTexMtxImm(m, GX_TEXMTX0, GX_MTX2x4);
             GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0);
         },
         false, false},
    };
    const u32 w = 20, h = 12;
    const testsupport::GXRgbaImage picture = Picture(GX_TF_RGBA8, w, h);
    std::vector<testsupport::GXRgbaImage> chain = {picture, testsupport::GXRandomImage(w / 2, h / 2, 5)};
    const std::vector<u8> image = testsupport::GXEncodeLevel(GX_TF_RGBA8, picture);
    const std::vector<u8> levels = testsupport::GXEncodeChain(GX_TF_RGBA8, chain);
    for (const Case &c : cases)
    {
        HostGXResetState();
        HostGXClearEFB();
        GXSetNumTexGens(1);
        GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
        ReplaceWithMap0();
        GXTexObj obj;
        GXInitTexObj(&obj, const_cast<u8 *>(c.mips ? levels.data() : image.data()), u16(w), u16(h), GX_TF_RGBA8,
                     GX_CLAMP, GX_CLAMP, c.mips ? GX_TRUE : GX_FALSE);
        GXInitTexObjLOD(&obj, c.mips ? GX_LIN_MIP_LIN : GX_LINEAR, GX_LINEAR, 0, c.mips ? 1.0f : 0.0f, 0, 0, 0,
                        GX_ANISO_1);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        if (c.state)
            c.state();
        HostGXVertex vertices[4];
        const HostGXBatch batch = TexelQuad(c.x, c.y, c.w, c.h, c.s, c.t, vertices);
        bool fetched = !c.fetches;
        ASSERT_TRUE(HostGXCombinerBind(batch.present, &batch, &fetched)) << c.name;
        EXPECT_EQ(fetched, c.fetches) << c.name;
        if (!c.fetches)
            continue;
        Send(batch);
        const std::vector<u8> efb = Read(c.x, c.y, int(w), int(h));
        EXPECT_EQ(efb, picture.pixels) << c.name << ": the map's texels one for one";
    }
}

TEST_F(GXCombinerPixels, EachPaletteFormatDrawsItsColours)
{
    const u32 formats[] = {GX_TF_C4, GX_TF_C8, GX_TF_C14X2};
    const u32 tluts[] = {GX_TL_IA8, GX_TL_RGB565, GX_TL_RGB5A3};
    const u32 w = 20, h = 12;
    testsupport::GXRgbaImage picture = FewColours(w, h);
    for (u32 format : formats)
        for (u32 tlut : tluts)
        {
            HostGXResetState();
            HostGXResetTextureState();
            ReplaceWithMap0();
            testsupport::GXIndexedImage indexed;
            ASSERT_TRUE(testsupport::GXEncodeIndexedImage(format, tlut, picture, &indexed));
            GXTlutObj lut;
            GXInitTlutObj(&lut, indexed.palette.data(), GXTlutFmt(tlut), u16(indexed.entries));
            GXLoadTlut(&lut, GX_TLUT0);
            GXTexObj obj;
            GXInitTexObjCI(&obj, indexed.image.data(), u16(w), u16(h), GXCITexFmt(format), GX_CLAMP, GX_CLAMP, 0,
                           GX_TLUT0);
            GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, 0, 0, GX_ANISO_1);
            GXLoadTexObj(&obj, GX_TEXMAP0);
            HostGXClearEFB();
            Rect(0, 0, int(w), int(h), GXColor{255, 255, 255, 255});
            std::string what = "format " + std::to_string(format) + " palette " + std::to_string(tlut);
            std::vector<u8> efb = Read(0, 0, int(w), int(h));
            ExpectTexels(efb, w, h, what.c_str());
            if (tlut == GX_TL_RGB565)
            {
                EXPECT_TRUE(Near(GXColor{efb[0], efb[1], efb[2], efb[3]},
                                 GXColor{picture.pixels[0], picture.pixels[1], picture.pixels[2], 255}, 4))
                    << what;
            }
        }
}

TEST_F(GXCombinerPixels, AlphaCompareWithBlendBlendsThePassingPixelsOnly)
{
    GXSetCopyClear(GXColor{0, 0, 200, 255}, kHostGXMaxZ);
    HostGXClearEFB();
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXSetAlphaCompare(GX_GREATER, 64, GX_AOP_AND, GX_ALWAYS, 0);
    Rect(100, 100, 16, 16, GXColor{200, 100, 0, 128});
    Rect(200, 100, 16, 16, GXColor{200, 100, 0, 50});
    // 128/255 of the source over 127/255 of the background; the blend rounds: within 1.
    GXColor blended = At(108, 108);
    blended.a = 0;
    EXPECT_TRUE(Near(blended, GXColor{100, 50, 100, 0}, 1));
    EXPECT_TRUE(Near(At(208, 108), GXColor{0, 0, 200, 255}, 0)) << "alpha 50 fails the compare: nothing written";
}

// A draw whose blend or masks leave every colour as it is keeps only its depth: its program
// computes no colour and the colour writes are masked, with the same pixels and depths as the
// full program gives. The pixel's alpha here is konstant 0's alpha.
TEST_F(GXCombinerPixels, ADrawThatLeavesTheColourWritesItsDepthAlone)
{
    struct Case
    {
        const char *name;
        u8 alpha;
        std::function<void()> state;
        bool depthOnly;
    };
    const Case cases[] = {
        {"alpha 0 over the source alpha blend", 0,
         [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); }, true},
        {"alpha 255 over the inverted blend", 255,
         [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_INVSRCALPHA, GX_BL_SRCALPHA, GX_LO_CLEAR); }, true},
        {"a source of zero and a destination of one", 90,
         [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_ZERO, GX_BL_ONE, GX_LO_CLEAR); }, true},
        {"colour and alpha writes off, no blend", 90,
         []
         {
             GXSetColorUpdate(GX_FALSE);
             GXSetAlphaUpdate(GX_FALSE);
         },
         true},
        {"alpha 0 passing every compare", 0,
         []
         {
             GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
             GXSetAlphaCompare(GX_LESS, 10, GX_AOP_AND, GX_ALWAYS, 0);
         },
         true},
        {"alpha 0 failing the compare", 0,
         []
         {
             GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
             GXSetAlphaCompare(GX_GREATER, 10, GX_AOP_AND, GX_ALWAYS, 0);
         },
         false},
        {"alpha 1 over the source alpha blend", 1,
         [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); }, false},
        {"alpha 0 with no blend", 0, [] {}, false},
        {"the vertex alpha, which may be anything", 0,
         []
         {
             GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
             GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
         },
         false},
        {"alpha 0 scaled and biased up", 0,
         []
         {
             GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
             GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ADDHALF, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
         },
         false},
    };
    const GXColor under = {200, 30, 40, 77};
    for (const Case &c : cases)
    {
        HostGXResetState();
        HostGXClearEFB();
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        Rect(100, 100, 16, 16, under, -0.3f);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
        GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
        GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 0, c.alpha});
        c.state();
        HostGXVertex vertices[4];
        const HostGXBatch batch = TexelQuad(100, 100, 16, 16, 1, 1, vertices);
        bool depthOnly = !c.depthOnly;
        ASSERT_TRUE(HostGXCombinerBind(kPosClr, &batch, nullptr, &depthOnly)) << c.name;
        EXPECT_EQ(depthOnly, c.depthOnly) << c.name;
        if (!c.depthOnly)
            continue;
        // Nearer than the first rectangle: the colour stays, the depth moves to it.
        Rect(100, 100, 16, 16, GXColor{0, 250, 0, 255}, -0.7f);
        EXPECT_TRUE(Near(At(108, 108), under, 0)) << c.name << ": the colour left as it was";
        GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
        GXSetColorUpdate(GX_TRUE);
        GXSetAlphaUpdate(GX_TRUE);
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
        GXSetAlphaCompare(GX_ALWAYS, 0, GX_AOP_AND, GX_ALWAYS, 0);
        Rect(100, 100, 16, 16, GXColor{9, 9, 9, 9}, -0.5f);
        EXPECT_TRUE(Near(At(108, 108), under, 0)) << c.name << ": behind the depth the draw wrote";
    }
}

// A blend by the source alpha over a map's alpha weighs in the colour beneath unless every texel
// of the map is opaque; the texel's own alpha only, not another component swapped in.
TEST_F(GXCombinerPixels, AMapsAlphaBlendsUnlessEveryTexelIsOpaque)
{
    struct Case
    {
        const char *name;
        u32 format;
        u8 alpha;        // every texel's
        bool redToAlpha; // the swap table puts the texel's red in its alpha
        GXColor want;
    };
    // Texels (200, 100, 40) over (0, 80, 200, 255).
    const Case cases[] = {
        {"RGBA8, opaque", GX_TF_RGBA8, 255, false, {200, 100, 40, 255}},
        {"RGB565, no alpha", GX_TF_RGB565, 255, false, {198, 101, 41, 255}},
        {"RGBA8 at alpha 128", GX_TF_RGBA8, 128, false, {100, 90, 120, 191}},
        {"opaque, the red in the alpha", GX_TF_RGBA8, 255, true, {157, 96, 75, 213}},
    };
    const GXColor under = {0, 80, 200, 255};
    for (const Case &c : cases)
    {
        HostGXResetState();
        HostGXResetTextureState(); // each case's image may take the last one's address
        HostGXClearEFB();
        Rect(0, 0, 8, 8, under);
        testsupport::GXRgbaImage picture;
        picture.width = picture.height = 8;
        for (int i = 0; i < 64; ++i)
            picture.pixels.insert(picture.pixels.end(), {200, 100, 40, c.alpha});
        std::vector<u8> image = testsupport::GXEncodeLevel(c.format, picture);
        GXTexObj obj;
        GXInitTexObj(&obj, image.data(), 8, 8, GXTexFmt(c.format), GX_CLAMP, GX_CLAMP, 0);
        GXLoadTexObj(&obj, GX_TEXMAP0);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
        GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
        GXSetTevKAlphaSel(GX_TEVSTAGE0, GX_TEV_KASEL_K0_A);
        GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 0, 255});
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_ZERO);
        if (c.redToAlpha)
        {
            GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_RED);
            GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP0, GX_TEV_SWAP1);
        }
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        Rect(0, 0, 8, 8, GXColor{255, 255, 255, 255}, -0.7f);
        EXPECT_TRUE(Near(At(4, 4), c.want, 1)) << c.name << ": " << Str(At(4, 4));
    }
}

TEST_F(GXCombinerPixels, TextureSwapTableReordersTexelChannels)
{
    ReplaceWithMap0();
    GXSetTevSwapModeTable(GX_TEV_SWAP3, GX_CH_BLUE, GX_CH_GREEN, GX_CH_RED, GX_CH_GREEN);
    GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP0, GX_TEV_SWAP3);
    const u32 w = 8, h = 4;
    testsupport::GXRgbaImage picture = testsupport::GXRandomImage(w, h, 5);
    std::vector<u8> image = testsupport::GXEncodeLevel(GX_TF_RGBA8, picture);
    GXTexObj obj;
    GXInitTexObj(&obj, image.data(), u16(w), u16(h), GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
    GXInitTexObjLOD(&obj, GX_NEAR, GX_NEAR, 0, 0, 0, 0, 0, GX_ANISO_1);
    GXLoadTexObj(&obj, GX_TEXMAP0);
    Rect(0, 0, int(w), int(h), GXColor{255, 255, 255, 255});
    std::vector<u8> efb = Read(0, 0, int(w), int(h));
    size_t wrong = 0;
    for (size_t i = 0; i < efb.size(); i += 4)
    {
        const u8 *p = &picture.pixels[i];
        wrong += efb[i] != p[2] || efb[i + 1] != p[1] || efb[i + 2] != p[0] || efb[i + 3] != p[1];
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_F(GXCombinerPixels, LitChannelAddsEachLightToTheAmbient)
{
    struct LightCase
    {
        const char *what;
        float normalZ;
        GXAttnFn attn;
        float k0; // distance attenuation k0 + k1 d + k2 d^2
        GXColor want;
    };
    // Material (200, 100, 50) from the register, ambient 20, one white light of 100 in front.
    const LightCase cases[] = {
        {"facing the light", 1, GX_AF_NONE, 1, {94, 47, 24, 255}},
        {"facing away: ambient only", -1, GX_AF_NONE, 1, {16, 8, 4, 255}},
        {"distance attenuation halved", 1, GX_AF_SPOT, 0.5f, {173, 86, 43, 255}},
    };
    for (const LightCase &c : cases)
    {
        HostGXResetState();
        GXSetChanCtrl(GX_COLOR0, 1, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_CLAMP, c.attn);
        GXSetChanCtrl(GX_ALPHA0, 0, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
        GXSetChanMatColor(GX_COLOR0A0, GXColor{200, 100, 50, 255});
        GXSetChanAmbColor(GX_COLOR0A0, GXColor{20, 20, 20, 255});
        GXLightObj light;
        GXInitLightColor(&light, GXColor{100, 100, 100, 255});
        GXInitLightPos(&light, 0, 0, 9.5f);
        GXInitLightDir(&light, 0, 0, -1);
        GXInitLightAttn(&light, 1, 0, 0, c.k0, 0, 0);
        GXLoadLightObjImm(&light, GX_LIGHT0);
        const float normal[3] = {0, 0, c.normalZ};
        Rect(100, 100, 16, 16, GXColor{255, 255, 255, 255}, -0.5f, 0.0f, normal);
        EXPECT_TRUE(Near(At(108, 108), c.want, 1)) << c.what;
    }
}

TEST_F(GXCombinerPixels, IndirectOffsetMovesTheLookup)
{
    // Map 0: a strip of four colours. Map 1: one texel whose alpha is the indirect s offset.
    const u32 w = 4, h = 1;
    testsupport::GXRgbaImage strip;
    strip.width = w;
    strip.height = h;
    strip.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    std::vector<u8> stripImage = testsupport::GXEncodeLevel(GX_TF_RGBA8, strip);
    GXTexObj stripObj;
    GXInitTexObj(&stripObj, stripImage.data(), u16(w), u16(h), GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
    GXInitTexObjLOD(&stripObj, GX_NEAR, GX_NEAR, 0, 0, 0, 0, 0, GX_ANISO_1);
    GXLoadTexObj(&stripObj, GX_TEXMAP0);

    ReplaceWithMap0();
    GXSetNumIndStages(1);
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD0, GX_TEXMAP1);
    GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_1, GX_ITS_1);
    const float half[2][3] = {{0.5f, 0, 0}, {0, 0, 0}};
    GXSetIndTexMtx(GX_ITM_0, half, 0);
    // The regular coordinate is replaced by the offset alone.
    GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0, 0, 0,
                     GX_ITBA_OFF);
    struct OffsetCase
    {
        u8 s;         // the indirect texel's alpha
        GXColor want; // strip texel floor(s / 2)
    };
    const OffsetCase cases[] = {{5, {0, 0, 255, 255}}, {7, {255, 255, 0, 255}}, {1, {255, 0, 0, 255}}};
    u32 programs = 0;
    for (const OffsetCase &c : cases)
    {
        testsupport::GXRgbaImage offset;
        offset.width = offset.height = 1;
        offset.pixels = {0, 0, 0, c.s};
        std::vector<u8> offsetImage = testsupport::GXEncodeLevel(GX_TF_RGBA8, offset);
        GXTexObj offsetObj;
        GXInitTexObj(&offsetObj, offsetImage.data(), 1, 1, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
        GXInitTexObjLOD(&offsetObj, GX_NEAR, GX_NEAR, 0, 0, 0, 0, 0, GX_ANISO_1);
        GXLoadTexObj(&offsetObj, GX_TEXMAP1);
        GXInvalidateTexAll(); // the bytes at a cached address may have changed
        HostGXClearEFB();
        Rect(100, 100, 16, 16, GXColor{255, 255, 255, 255});
        EXPECT_TRUE(Near(At(108, 108), c.want, 0)) << "offset " << int(c.s);
        if (programs)
        {
            EXPECT_EQ(HostGXGetCombinerStats().programs, programs) << "a new offset is a value, not a program";
        }
        programs = HostGXGetCombinerStats().programs;
    }
}

// The indirect lookup's coordinate is divided by its scale: at s = 0.53 across the quad the
// unscaled lookup reads the offset map's second texel, at half scale its first.
TEST_F(GXCombinerPixels, IndirectScaleDividesTheOffsetLookup)
{
    testsupport::GXRgbaImage strip;
    strip.width = 4;
    strip.height = 1;
    strip.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    std::vector<u8> stripImage = testsupport::GXEncodeLevel(GX_TF_RGBA8, strip);
    testsupport::GXRgbaImage offsets;
    offsets.width = 2;
    offsets.height = 1;
    offsets.pixels = {0, 0, 0, 1, 0, 0, 0, 5}; // offsets of half a texel and two and a half
    std::vector<u8> offsetImage = testsupport::GXEncodeLevel(GX_TF_RGBA8, offsets);
    struct ScaleCase
    {
        GXIndTexScale scaleS;
        GXColor want;
    };
    const ScaleCase cases[] = {{GX_ITS_1, {0, 0, 255, 255}}, {GX_ITS_2, {255, 0, 0, 255}}};
    for (const ScaleCase &c : cases)
    {
        HostGXResetState();
        GXTexObj stripObj, offsetObj;
        GXInitTexObj(&stripObj, stripImage.data(), 4, 1, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
        GXInitTexObjLOD(&stripObj, GX_NEAR, GX_NEAR, 0, 0, 0, 0, 0, GX_ANISO_1);
        GXLoadTexObj(&stripObj, GX_TEXMAP0);
        GXInitTexObj(&offsetObj, offsetImage.data(), 2, 1, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
        GXInitTexObjLOD(&offsetObj, GX_NEAR, GX_NEAR, 0, 0, 0, 0, 0, GX_ANISO_1);
        GXLoadTexObj(&offsetObj, GX_TEXMAP1);
        ReplaceWithMap0();
        GXSetNumIndStages(1);
        GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD0, GX_TEXMAP1);
        GXSetIndTexCoordScale(GX_INDTEXSTAGE0, c.scaleS, GX_ITS_1);
        const float half[2][3] = {{0.5f, 0, 0}, {0, 0, 0}};
        GXSetIndTexMtx(GX_ITM_0, half, 0);
        GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0, 0, 0,
                         GX_ITBA_OFF);
        HostGXClearEFB();
        Rect(100, 100, 16, 16, GXColor{255, 255, 255, 255});
        EXPECT_TRUE(Near(At(108, 108), c.want, 0)) << "scale " << int(c.scaleS);
    }
}

TEST_F(GXCombinerPixels, ReducedPixelFormatsDropTheirLowBits)
{
    struct FormatCase
    {
        GXPixelFmt format;
        GXColor want; // of (13, 100, 200, 77) written and read back
    };
    const FormatCase cases[] = {
        {GX_PF_RGB8_Z24, {13, 100, 200, 77}},
        {GX_PF_RGBA6_Z24, {12, 101, 203, 77}},
        {GX_PF_RGB565_Z16, {8, 101, 206, 77}},
    };
    for (const FormatCase &c : cases)
    {
        GXSetPixelFmt(c.format, GX_ZC_LINEAR);
        HostGXClearEFB();
        Rect(100, 100, 16, 16, GXColor{13, 100, 200, 77});
        EXPECT_TRUE(Near(At(108, 108), c.want, 0)) << "pixel format " << int(c.format);
    }
}

// Map 0: a strip of four colours (red, green, blue, yellow) sampled nearest, s repeating; the
// returned bytes back the texture object.
std::vector<u8> StripMap0(GXTexObj *obj)
{
    testsupport::GXRgbaImage strip;
    strip.width = 4;
    strip.height = 1;
    strip.pixels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 0, 255};
    std::vector<u8> image = testsupport::GXEncodeLevel(GX_TF_RGBA8, strip);
    GXInitTexObj(obj, image.data(), 4, 1, GX_TF_RGBA8, GX_REPEAT, GX_CLAMP, 0);
    GXInitTexObjLOD(obj, GX_NEAR, GX_NEAR, 0, 0, 0, 0, 0, GX_ANISO_1);
    GXLoadTexObj(obj, GX_TEXMAP0);
    return image;
}

TEST_F(GXCombinerPixels, MatricesComeFromTheStateOrFromTheVertex)
{
    // Map 0: the strip; coordinate 0 through texture matrix 0, which moves s by a half.
    GXTexObj obj;
    const std::vector<u8> image = StripMap0(&obj);
    ReplaceWithMap0();
    Mtx shift;
    PSMTXTrans(shift, 0.5f, 0, 0);
    GXLoadTexMtxImm(shift, GX_TEXMTX0, GX_MTX2x4);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_TEXMTX0, 0, GX_PTIDENTITY);
    // Position matrix 1 moves right by half the clip width (160 pixels).
    Mtx right;
    PSMTXTrans(right, 0.5f, 0, 0);
    GXLoadPosMtxImm(right, GX_PNMTX1);

    // Positions through the current matrix (0, the identity): the quad stays where it is; its
    // first texel column now shows texel 2.
    Rect(0, 0, 4, 1, GXColor{255, 255, 255, 255});
    std::vector<u8> row = Read(0, 0, 4, 1);
    const u8 want[4] = {0, 0, 255, 255};
    EXPECT_TRUE(std::equal(want, want + 4, row.begin())) << "texel 2 in column 0";
    EXPECT_TRUE(Near(At(3, 0), GXColor{0, 255, 0, 255}, 0)) << "column 3 wraps to texel 1";

    // The same quad with each vertex naming matrix 1.
    HostGXClearEFB();
    GXSetCurrentMtx(GX_PNMTX0);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_PNMTXIDX, GX_DIRECT);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXSetCullMode(GX_CULL_NONE);
    const float corners[4][4] = {{-1, 1, 0, 0}, {-0.9f, 1, 1, 0}, {-0.9f, 0.9f, 1, 1}, {-1, 0.9f, 0, 1}};
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (const auto &c : corners)
    {
        GXMatrixIndex1x8(GX_PNMTX1);
        GXPosition3f32(c[0], c[1], -0.5f);
        GXTexCoord2f32(c[2], c[3]);
    }
    GXEnd();
    EXPECT_TRUE(Near(At(5, 5), GXColor{0, 0, 0, 0}, 0)) << "nothing left at the untransformed place";
    EXPECT_TRUE(Near(At(165, 5), GXColor{0, 0, 255, 255}, 0)) << "drawn 160 pixels to the right";
}

TEST_F(GXCombinerPixels, NormalCoordinatesAreNormalisedThenPostTransformed)
{
    GXTexObj obj;
    const std::vector<u8> image = StripMap0(&obj);
    ReplaceWithMap0();
    Mtx identity;
    PSMTXIdentity(identity);
    GXLoadTexMtxImm(identity, GX_TEXMTX1, GX_MTX3x4);
    // s = x / 4 + 1/2 after normalising: the normal (2, 0, 0) gives 3/4, texel 3; unnormalised it
    // would give 1, which repeats to texel 0, as would no post-transform.
    Mtx post = {{0.25f, 0, 0, 0.5f}, {0, 0.25f, 0, 0.5f}, {0, 0, 0, 1}};
    GXLoadTexMtxImm(post, GX_PTTEXMTX1, GX_MTX3x4);
    GXSetTexCoordGen2(GX_TEXCOORD0, GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX1, 1, GX_PTTEXMTX1);
    const float normal[3] = {2, 0, 0};
    Rect(100, 100, 16, 16, GXColor{255, 255, 255, 255}, -0.5f, 0.0f, normal);
    EXPECT_TRUE(Near(At(108, 108), GXColor{255, 255, 0, 255}, 0));
}

// A coordinate is divided by its third component where that may differ from 1: a 3x4 transform's
// and a post-transformed one's; a 2x4 transform's third row is never read.
TEST_F(GXCombinerPixels, CoordinatesAreDividedByAThirdComponentThatMayDifferFromOne)
{
    GXTexObj obj;
    const std::vector<u8> image = StripMap0(&obj);
    // s = 0.625 (texel 2) at every position, a third component of 2 where a matrix gives one.
    Mtx constant = {{0, 0, 0, 0.625f}, {0, 0, 0, 0.5f}, {0, 0, 0, 2}};
    Mtx post = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 2}};
    struct Case
    {
        const char *name;
        u32 type;
        u32 post;
        GXColor want;
    };
    const Case cases[] = {
        {"3x4: s / 2 is texel 1", GX_TG_MTX3x4, GX_PTIDENTITY, {0, 255, 0, 255}},
        {"2x4 post-transformed: s / 2 is texel 1", GX_TG_MTX2x4, GX_PTTEXMTX1, {0, 255, 0, 255}},
        {"2x4: s as it stands, texel 2", GX_TG_MTX2x4, GX_PTIDENTITY, {0, 0, 255, 255}},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        HostGXResetState();
        GXLoadTexObj(&obj, GX_TEXMAP0);
        ReplaceWithMap0();
        GXLoadTexMtxImm(constant, GX_TEXMTX1, c.type == GX_TG_MTX3x4 ? GX_MTX3x4 : GX_MTX2x4);
        GXLoadTexMtxImm(post, GX_PTTEXMTX1, GX_MTX3x4);
        GXSetTexCoordGen2(GX_TEXCOORD0, GXTexGenType(c.type), GX_TG_POS, GX_TEXMTX1, 0, c.post);
        HostGXClearEFB();
        Rect(100, 100, 16, 16, GXColor{255, 255, 255, 255});
        EXPECT_TRUE(Near(At(108, 108), c.want, 0));
    }
}

// Two programs drawn in turn, each with values another draw set meanwhile: a program's values are
// the ones in force at its draw, whatever it was given before.
TEST_F(GXCombinerPixels, EachDrawTakesTheValuesInForceWhateverItsProgramHeld)
{
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevKColorSel(GX_TEVSTAGE0, GX_TEV_KCSEL_K0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_KONST);
    const GXColor first = {10, 20, 30, 255}, second = {40, 50, 60, 255};
    struct Turn
    {
        GXTevAlphaArg alpha; // the second program reads the konst alpha, the first the vertex's
        GXColor konst;
        float shift; // the quad moved right by this many pixels through the position matrix
    };
    const Turn turns[] = {{GX_CA_RASA, first, 0},
                          {GX_CA_KONST, second, 0},
                          {GX_CA_RASA, second, 0},
                          {GX_CA_RASA, first, 32},
                          {GX_CA_RASA, first, 0}};
    for (const Turn &t : turns)
    {
        GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, t.alpha);
        GXSetTevKColor(GX_KCOLOR0, t.konst);
        float mtx[3][4] = {{1, 0, 0, 2.0f * t.shift / kHostEFBWidth}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        GXLoadPosMtxImm(mtx, GX_PNMTX0);
        HostGXClearEFB();
        Rect(100, 100, 16, 16, GXColor{255, 255, 255, 255});
        const int x = 108 + int(t.shift);
        EXPECT_TRUE(Near(At(x, 108), t.konst, 0)) << "shift " << t.shift;
        EXPECT_TRUE(Near(At(x - 16, 108), GXColor{0, 0, 0, 0}, 0)) << "shift " << t.shift;
    }
}

// --- The arithmetic against a model of it

// One blend of the hardware on 8-bit a, b and c: d + (1 - c) a + c b (or d minus the blend), plus
// the bias, scaled, clamped to a byte or to the 11-bit registers.
int TevModel(int a, int b, int c, int d, bool sub, int bias, int scale, bool clampOn)
{
    a &= 255;
    b &= 255;
    c &= 255;
    c += c >> 7;
    const int lerp = a * (256 - c) + b * c;
    int v = d * 256 + (sub ? -lerp : lerp) + bias * 256;
    v = scale == 3 ? (v + 256) >> 9 : (v * (1 << scale) + 128) >> 8;
    return clampOn ? std::clamp(v, 0, 255) : std::clamp(v, -1024, 1023);
}

// Three stages of random inputs, operations, biases, scales, clamps and outputs over registers
// that start at the ends of their range: the program must give the model's bytes wherever it
// leaves a mask or a clamp out.
TEST_F(GXCombinerPixels, RandomStagesFollowTheModelAtTheEndsOfTheirRanges)
{
    const int regValues[] = {-1024, -129, -1, 0, 1, 127, 128, 255, 256, 1023};
    const u8 bytes[] = {0, 1, 127, 128, 129, 254, 255};
    const u8 colourArgs[] = {GX_CC_CPREV, GX_CC_APREV, GX_CC_C0,    GX_CC_A0,  GX_CC_C1,   GX_CC_C2,
                             GX_CC_RASC,  GX_CC_RASA,  GX_CC_KONST, GX_CC_ONE, GX_CC_HALF, GX_CC_ZERO};
    const u8 alphaArgs[] = {GX_CA_APREV, GX_CA_A0, GX_CA_A1, GX_CA_A2, GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO};
    const int biasValue[3] = {0, 128, -128};
    u32 seed = 188;
    auto next = [&seed](u32 n)
    {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 40; ++round)
    {
        HostGXResetState();
        int reg[4][4];
        for (int r = 0; r < 4; ++r)
        {
            for (int k = 0; k < 4; ++k)
                reg[r][k] = regValues[next(10)];
            GXSetTevColorS10(GXTevRegID(r), GXColorS10{s16(reg[r][0]), s16(reg[r][1]), s16(reg[r][2]), s16(reg[r][3])});
        }
        const GXColor ras = {bytes[next(7)], bytes[next(7)], bytes[next(7)], bytes[next(7)]};
        const GXColor konst = {bytes[next(7)], bytes[next(7)], bytes[next(7)], bytes[next(7)]};
        GXSetTevKColor(GX_KCOLOR0, konst);
        GXSetNumTevStages(3);
        int outC[3] = {}, outA = 0;
        for (int s = 0; s < 3; ++s)
        {
            const GXTevStageID stage = GXTevStageID(s);
            GXSetTevOrder(stage, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
            GXSetTevKColorSel(stage, GX_TEV_KCSEL_K0);
            GXSetTevKAlphaSel(stage, GX_TEV_KASEL_K0_A);
            u8 ci[4], ai[4];
            for (int i = 0; i < 4; ++i)
            {
                ci[i] = colourArgs[next(12)];
                ai[i] = alphaArgs[next(7)];
            }
            const bool csub = next(2), asub = next(2), cclamp = next(2), aclamp = next(2);
            const int cbias = int(next(3)), abias = int(next(3)), cscale = int(next(4)), ascale = int(next(4));
            const int cout = int(next(4)), aout = int(next(4));
            GXSetTevColorIn(stage, GXTevColorArg(ci[0]), GXTevColorArg(ci[1]), GXTevColorArg(ci[2]),
                            GXTevColorArg(ci[3]));
            GXSetTevAlphaIn(stage, GXTevAlphaArg(ai[0]), GXTevAlphaArg(ai[1]), GXTevAlphaArg(ai[2]),
                            GXTevAlphaArg(ai[3]));
            GXSetTevColorOp(stage, csub ? GX_TEV_SUB : GX_TEV_ADD, GXTevBias(cbias), GXTevScale(cscale), cclamp,
                            GXTevRegID(cout));
            GXSetTevAlphaOp(stage, asub ? GX_TEV_SUB : GX_TEV_ADD, GXTevBias(abias), GXTevScale(ascale), aclamp,
                            GXTevRegID(aout));
            const u8 rasBytes[4] = {ras.r, ras.g, ras.b, ras.a};
            const u8 konstBytes[4] = {konst.r, konst.g, konst.b, konst.a};
            auto colourIn = [&](u8 arg, int k)
            {
                if (arg <= GX_CC_A2)
                    return (arg & 1) ? reg[arg >> 1][3] : reg[arg >> 1][k];
                switch (arg)
                {
                    case GX_CC_RASC:
                        return int(rasBytes[k]);
                    case GX_CC_RASA:
                        return int(ras.a);
                    case GX_CC_KONST:
                        return int(konstBytes[k]);
                    case GX_CC_ONE:
                        return 255;
                    case GX_CC_HALF:
                        return 128;
                    default:
                        return 0;
                }
            };
            auto alphaIn = [&](u8 arg)
            {
                if (arg <= GX_CA_A2)
                    return reg[arg][3];
                return arg == GX_CA_RASA ? int(ras.a) : arg == GX_CA_KONST ? int(konst.a) : 0;
            };
            int c[3];
            for (int k = 0; k < 3; ++k)
                c[k] = TevModel(colourIn(ci[0], k), colourIn(ci[1], k), colourIn(ci[2], k), colourIn(ci[3], k), csub,
                                biasValue[cbias], cscale, cclamp);
            const int a = TevModel(alphaIn(ai[0]), alphaIn(ai[1]), alphaIn(ai[2]), alphaIn(ai[3]), asub,
                                   biasValue[abias], ascale, aclamp);
            for (int k = 0; k < 3; ++k)
                reg[cout][k] = outC[k] = c[k];
            reg[aout][3] = outA = a;
        }
        const GXColor want = {u8(std::clamp(outC[0], 0, 255)), u8(std::clamp(outC[1], 0, 255)),
                              u8(std::clamp(outC[2], 0, 255)), u8(std::clamp(outA, 0, 255))};
        HostGXClearEFB();
        Rect(100, 100, 8, 8, ras);
        EXPECT_TRUE(Near(At(104, 104), want, 0)) << "round " << round;
    }
}

// --- Lookups read from a table

// The ramp the lookups read, and an offset strip whose texel x holds x in every channel, drawn
// one texel a pixel over [0, 256) x [0, 1).
class GXCombinerTables : public GXCombinerPixels
{
  protected:
    void SetUp() override
    {
        GXCombinerPixels::SetUp();
        if (!previous)
            return;
        LoadRamp(testsupport::GXRandomImage(16, 16, 5), false);
        testsupport::GXRgbaImage strip;
        strip.width = 256;
        strip.height = 1;
        for (int x = 0; x < 256; ++x)
            strip.pixels.insert(strip.pixels.end(), {u8(x), u8(x), u8(x), u8(x)});
        stripImage = testsupport::GXEncodeLevel(GX_TF_RGBA8, strip);
    }

    // The ramp on map 0, filtered linearly, or with its second level when mipmapped.
    void LoadRamp(const testsupport::GXRgbaImage &ramp, bool mipmapped)
    {
        std::vector<testsupport::GXRgbaImage> levels = {ramp};
        if (mipmapped)
            levels.push_back(testsupport::GXRandomImage(ramp.width / 2, ramp.height / 2, 6));
        rampImage = testsupport::GXEncodeChain(GX_TF_RGBA8, levels);
        GXInitTexObj(&rampObj, rampImage.data(), u16(ramp.width), u16(ramp.height), GX_TF_RGBA8, GX_CLAMP, GX_CLAMP,
                     mipmapped ? 1 : 0);
        GXInitTexObjLOD(&rampObj, mipmapped ? GX_LIN_MIP_LIN : GX_LINEAR, GX_LINEAR, 0, mipmapped ? 1.0f : 0.0f, 0, 0,
                        0, GX_ANISO_1);
        GXInvalidateTexAll(); // the ramp's bytes may have changed at the same address
    }

    // Stage 0's lookup in colour and stage 1's in alpha, each at the offset of its own matrix
    // alone; the offset is the strip's value in format, biased or not.
    void SetUpStages(GXIndTexFormat format, GXIndTexBiasSel bias)
    {
        GXLoadTexObj(&rampObj, GX_TEXMAP0);
        GXTexObj stripObj;
        GXInitTexObj(&stripObj, stripImage.data(), 256, 1, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, 0);
        GXInitTexObjLOD(&stripObj, GX_NEAR, GX_NEAR, 0, 0, 0, 0, 0, GX_ANISO_1);
        GXLoadTexObj(&stripObj, GX_TEXMAP1);
        GXSetNumTevStages(2);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR_NULL);
        GXSetTevOp(GX_TEVSTAGE0, GX_REPLACE);
        GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV);
        GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
        GXSetNumIndStages(1);
        GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD0, GX_TEXMAP1);
        GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_1, GX_ITS_1);
        // Fractions of a texel apart, so that the filter's weights run through their values.
        const float first[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}};
        const float second[2][3] = {{0.0f, 0.0f, 0.137f}, {0.0f, 0.0f, 0.061f}};
        GXSetIndTexMtx(GX_ITM_0, first, -2);
        GXSetIndTexMtx(GX_ITM_1, second, -3);
        GXSetTevIndirect(GX_TEVSTAGE0, GX_INDTEXSTAGE0, format, bias, GX_ITM_0, GX_ITW_0, GX_ITW_0, 0, 0, GX_ITBA_OFF);
        GXSetTevIndirect(GX_TEVSTAGE1, GX_INDTEXSTAGE0, format, bias, GX_ITM_1, GX_ITW_0, GX_ITW_0, 0, 0, GX_ITBA_OFF);
    }

    // The row drawn with the table on or off.
    std::vector<u8> Draw(bool tables)
    {
        HostGXSetCombinerTables(tables);
        HostGXClearEFB();
        const float x1 = -1.0f + 2.0f * 256 / kHostEFBWidth, y1 = 1.0f - 2.0f / kHostEFBHeight;
        const float pos[4][3] = {{-1.0f, 1.0f, -0.5f}, {x1, 1.0f, -0.5f}, {x1, y1, -0.5f}, {-1.0f, y1, -0.5f}};
        Quad(pos, GXColor{255, 255, 255, 255});
        std::vector<u8> row = Read(0, 0, 256, 1);
        HostGXSetCombinerTables(true);
        return row;
    }

    static size_t Differences(const std::vector<u8> &a, const std::vector<u8> &b)
    {
        size_t n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i)
            n += a[i] != b[i];
        return n;
    }

    std::vector<u8> rampImage, stripImage;
    GXTexObj rampObj;
};

TEST_F(GXCombinerTables, TheTableHoldsTheSampledLookupsOfEveryOffsetByte)
{
    struct FormatCase
    {
        GXIndTexFormat format;
        GXIndTexBiasSel bias;
    };
    const FormatCase cases[] = {{GX_ITF_8, GX_ITB_NONE}, {GX_ITF_8, GX_ITB_STU}, {GX_ITF_5, GX_ITB_T}};
    for (const FormatCase &c : cases)
    {
        HostGXResetState();
        SetUpStages(c.format, c.bias);
        const std::vector<u8> sampled = Draw(false);
        const u32 rows = HostGXGetCombinerStats().tableRows;
        const std::vector<u8> tabled = Draw(true);
        EXPECT_EQ(HostGXGetCombinerStats().tableRows, rows + 2) << "a row for each of the two stages";
        EXPECT_EQ(Differences(sampled, tabled), 0u) << "format " << int(c.format) << ", bias " << int(c.bias);
        // Neighbouring offsets read different ramp values: the row is no constant.
        EXPECT_NE(std::vector<u8>(sampled.begin() + 800, sampled.begin() + 804),
                  std::vector<u8>(sampled.begin() + 840, sampled.begin() + 844));
    }
}

TEST_F(GXCombinerTables, RowsAreMadeAgainOnlyWhenTheirInputsChange)
{
    SetUpStages(GX_ITF_8, GX_ITB_NONE);
    Draw(true);
    const u32 rows = HostGXGetCombinerStats().tableRows;
    Draw(true);
    EXPECT_EQ(HostGXGetCombinerStats().tableRows, rows) << "the same inputs: the rows made already";
    // New ramp bytes at the same address: the same texture, decoded again.
    const std::vector<u8> other = testsupport::GXEncodeLevel(GX_TF_RGBA8, testsupport::GXRandomImage(16, 16, 9));
    ASSERT_EQ(other.size(), rampImage.size());
    std::copy(other.begin(), other.end(), rampImage.begin());
    GXInvalidateTexAll();
    const std::vector<u8> tabled = Draw(true);
    EXPECT_EQ(HostGXGetCombinerStats().tableRows, rows + 2);
    EXPECT_EQ(Differences(Draw(false), tabled), 0u);
    // Another matrix for the first stage: its row alone.
    const float moved[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.3f, 0.0f}};
    GXSetIndTexMtx(GX_ITM_0, moved, -2);
    const std::vector<u8> movedRow = Draw(true);
    EXPECT_EQ(HostGXGetCombinerStats().tableRows, rows + 3);
    EXPECT_EQ(Differences(Draw(false), movedRow), 0u);
}

TEST_F(GXCombinerTables, AMipmappedRampOrAMatrixOfTwoComponentsIsSampledPerFragment)
{
    LoadRamp(testsupport::GXRandomImage(16, 16, 5), true);
    SetUpStages(GX_ITF_8, GX_ITB_NONE);
    Draw(true);
    EXPECT_EQ(HostGXGetCombinerStats().tableRows, 0u) << "the level of detail picks the texels";
    LoadRamp(testsupport::GXRandomImage(16, 16, 5), false);
    SetUpStages(GX_ITF_8, GX_ITB_NONE);
    const float two[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.1f}};
    GXSetIndTexMtx(GX_ITM_0, two, -2);
    GXSetIndTexMtx(GX_ITM_1, two, -2);
    Draw(true);
    EXPECT_EQ(HostGXGetCombinerStats().tableRows, 0u) << "a lookup of two offset bytes";
}

// --- Triangles that write nothing

// A vertex at EFB pixel (x, y) with colour (r, g, b, a) and a normal along z.
HostGXVertex Corner(float x, float y, u8 r, u8 g, u8 b, u8 a, float normalZ = 1.0f)
{
    HostGXVertex v{};
    v.pos[0] = -1.0f + 2.0f * x / kHostEFBWidth;
    v.pos[1] = 1.0f - 2.0f * y / kHostEFBHeight;
    v.pos[2] = -0.5f;
    v.nrm[2] = normalZ;
    const u8 c[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
        v.clr[0][i] = c[i] / 255.0f;
    return v;
}

// The batch's positions, normals and colours sent through the GX calls, culling as given.
void SendLit(GXPrimitive primitive, const std::vector<HostGXVertex> &vertices, GXCullMode cull)
{
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetCullMode(cull);
    GXBegin(primitive, GX_VTXFMT0, u16(vertices.size()));
    for (const HostGXVertex &v : vertices)
    {
        GXPosition3f32(v.pos[0], v.pos[1], v.pos[2]);
        GXNormal3f32(v.nrm[0], v.nrm[1], v.nrm[2]);
        GXColor4u8(u8(v.clr[0][0] * 255.0f + 0.5f), u8(v.clr[0][1] * 255.0f + 0.5f), u8(v.clr[0][2] * 255.0f + 0.5f),
                   u8(v.clr[0][3] * 255.0f + 0.5f));
    }
    GXEnd();
}

// Channel 0's colour and alpha passed as the pixel's, blended by that alpha over the buffer, the
// depth compared but not written.
void PassChannelBlended()
{
    GXSetNumChans(1);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevColorIn(GX_TEVSTAGE0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_FALSE);
}

class GXCombinerCulling : public GXCombinerPixels
{
  protected:
    // The EFB rectangle the shapes cover after drawing them over a coloured ground, with the
    // triangles that write nothing left out or not; left: how many were left out.
    std::vector<u8> Drawn(const std::function<void()> &state, GXPrimitive primitive,
                          const std::vector<HostGXVertex> &vertices, GXCullMode cull, bool culling, u32 *left)
    {
        HostGXResetState();
        HostGXClearEFB();
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        Rect(60, 60, 200, 140, GXColor{60, 120, 180, 200}, -0.3f);
        state();
        HostGXSetCombinerCulling(culling);
        const u32 before = HostGXGetBackend().counts.leftOut;
        if (!vertices.empty())
            SendLit(primitive, vertices, cull);
        std::vector<u8> pixels = Read(60, 60, 200, 140);
        *left = HostGXGetBackend().counts.leftOut - before;
        HostGXSetCombinerCulling(true);
        return pixels;
    }

    // Draws the shape both ways: the same pixels; returns how many triangles were left out.
    u32 LeftOut(const char *what, const std::function<void()> &state, GXPrimitive primitive,
                const std::vector<HostGXVertex> &vertices, GXCullMode cull = GX_CULL_NONE)
    {
        u32 left = 0, whole = 0;
        const std::vector<u8> culled = Drawn(state, primitive, vertices, cull, true, &left);
        const std::vector<u8> drawn = Drawn(state, primitive, vertices, cull, false, &whole);
        EXPECT_EQ(whole, 0u) << what << ": with culling off every triangle is drawn";
        EXPECT_TRUE(culled == drawn) << what << ": the same pixels either way";
        size_t written = 0;
        const std::vector<u8> ground = Drawn([] {}, primitive, {}, cull, false, &whole);
        for (size_t i = 0; i < drawn.size(); i += 4)
            written += std::memcmp(&drawn[i], &ground[i], 4) != 0;
        EXPECT_GT(written, 0u) << what << ": the shape writes pixels";
        return left;
    }
};

// A strip, a fan, quads and triangles whose vertex alpha is zero at some corners: the triangles
// with none at any corner are left out, each kept one drawn as it was (the winding of a strip's
// triangles kept, so that culling by face sees the same faces).
TEST_F(GXCombinerCulling, TrianglesWithNoAlphaAtAnyCornerAreLeftOutAndTheRestDrawnAsTheyWere)
{
    auto vertexAlpha = []
    {
        PassChannelBlended();
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    };
    // The strip's corners with alpha: triangles 3 to 5 (a row beginning at an odd one), 10 and 11.
    const u8 stripAlpha[14] = {0, 0, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 90, 0};
    std::vector<HostGXVertex> strip;
    for (int i = 0; i < 14; ++i)
        strip.push_back(
            Corner(70 + 12.0f * (i / 2), 80 + 50.0f * (i % 2), u8(20 * i), 200, u8(250 - 15 * i), stripAlpha[i]));
    // The fan about a centre of no alpha, two rim corners with alpha among eight.
    std::vector<HostGXVertex> fan = {Corner(160, 150, 10, 250, 10, 0)};
    const u8 rimAlpha[9] = {0, 0, 255, 0, 0, 0, 0, 120, 0};
    for (int i = 0; i < 9; ++i)
    {
        const float angle = 0.35f * i;
        fan.push_back(Corner(160 + 40 * std::cos(angle), 150 + 40 * std::sin(angle), 250, u8(25 * i), 30, rimAlpha[i]));
    }
    // Three quads, the first and the last with no alpha; three triangles likewise.
    std::vector<HostGXVertex> quads, triangles;
    for (int q = 0; q < 3; ++q)
    {
        const float x = 70 + 60.0f * q;
        const u8 a = q == 1 ? 180 : 0;
        quads.push_back(Corner(x, 70, 200, 40, 40, 0));
        quads.push_back(Corner(x + 50, 70, 40, 200, 40, a));
        quads.push_back(Corner(x + 50, 120, 40, 40, 200, 0));
        quads.push_back(Corner(x, 120, 200, 200, 40, 0));
        triangles.push_back(Corner(x, 130, 200, 40, 40, 0));
        triangles.push_back(Corner(x + 50, 130, 40, 200, 40, 0));
        triangles.push_back(Corner(x + 25, 190, 40, 40, 200, a));
    }
    struct Case
    {
        const char *what;
        GXPrimitive primitive;
        const std::vector<HostGXVertex> &vertices;
        GXCullMode cull;
        u32 left;
    };
    // Of the strip's 12 triangles 0, 1 and 6 to 9 are left out, 2 drawn all the same to begin the
    // row at 3 at an even triangle (this strip's faces are all its back faces).
    const Case cases[] = {
        {"a strip", GX_TRIANGLESTRIP, strip, GX_CULL_NONE, 6},
        {"a strip culled by its front faces", GX_TRIANGLESTRIP, strip, GX_CULL_FRONT, 6},
        {"a fan", GX_TRIANGLEFAN, fan, GX_CULL_NONE, 4},
        {"a fan culled by its back faces", GX_TRIANGLEFAN, fan, GX_CULL_BACK, 4},
        {"quads", GX_QUADS, quads, GX_CULL_NONE, 4},
        {"triangles", GX_TRIANGLES, triangles, GX_CULL_NONE, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LeftOut(c.what, vertexAlpha, c.primitive, c.vertices, c.cull), c.left) << c.what;
}

// Lit by a specular light as the environment map lights its sphere: no alpha where the normal
// faces away, unless the attenuation at a zero angle or the ambient gives some.
TEST_F(GXCombinerCulling, ASpecularLightLeavesOutTheTrianglesFacingAway)
{
    auto lit = [](float a0, float k0, u8 ambientAlpha)
    {
        return [a0, k0, ambientAlpha]
        {
            PassChannelBlended();
            GXSetChanCtrl(GX_COLOR0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
            GXSetChanCtrl(GX_ALPHA0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, GX_LIGHT0, GX_DF_NONE, GX_AF_SPEC);
            GXSetChanMatColor(GX_ALPHA0, GXColor{0, 0, 0, 255});
            GXSetChanAmbColor(GX_ALPHA0, GXColor{0, 0, 0, ambientAlpha});
            GXLightObj light;
            GXInitLightColor(&light, GXColor{196, 196, 196, 196});
            GXInitLightPos(&light, 0, 0, 9.5f);
            GXInitLightDir(&light, 0, 0, -1);
            GXInitLightAttnA(&light, a0, 2, 0);
            GXInitLightAttnK(&light, k0, 1, 0);
            GXLoadLightObjImm(&light, GX_LIGHT0);
        };
    };
    // A strip of ten triangles whose corners face the light, then away from it.
    std::vector<HostGXVertex> strip;
    for (int i = 0; i < 12; ++i)
        strip.push_back(
            Corner(70 + 15.0f * (i / 2), 80 + 60.0f * (i % 2), 250, u8(20 * i), 40, 255, i < 4 ? 1.0f : -1.0f));
    EXPECT_EQ(LeftOut("facing away", lit(0, 0, 0), GX_TRIANGLESTRIP, strip), 6u);
    EXPECT_EQ(LeftOut("no distance term at a zero angle", lit(0.5f, 0, 0), GX_TRIANGLESTRIP, strip), 6u);
    EXPECT_EQ(LeftOut("a0 / k0 at a zero angle", lit(0.5f, 0.5f, 0), GX_TRIANGLESTRIP, strip), 0u);
    EXPECT_EQ(LeftOut("an ambient alpha", lit(0, 0, 1), GX_TRIANGLESTRIP, strip), 0u);
}

// Only a draw whose zero alpha keeps the buffer as it was leaves triangles out.
TEST_F(GXCombinerCulling, OnlyABlendThatKeepsTheBufferAtZeroAlphaWithNoDepthWrittenCulls)
{
    struct Case
    {
        const char *name;
        std::function<void()> state;
        bool culls;
    };
    const Case cases[] = {
        {"the source alpha blend", [] {}, true},
        {"the source alpha over one", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, GX_LO_CLEAR); },
         true},
        {"the depth written", [] { GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE); }, false},
        {"the depth written with no compare", [] { GXSetZMode(GX_FALSE, GX_LEQUAL, GX_TRUE); }, true},
        {"no blend", [] { GXSetBlendMode(GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); }, false},
        {"a source of one", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_ONE, GX_BL_INVSRCALPHA, GX_LO_CLEAR); }, false},
        {"a destination of zero", [] { GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ZERO, GX_LO_CLEAR); }, false},
        {"subtracted", [] { GXSetBlendMode(GX_BM_SUBTRACT, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR); }, false},
        {"a logic operation", [] { GXSetBlendMode(GX_BM_LOGIC, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_SET); }, false},
        {"the alpha biased up",
         [] { GXSetTevAlphaOp(GX_TEVSTAGE0, GX_TEV_ADD, GX_TB_ADDHALF, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV); }, false},
        {"the alpha a konstant", [] { GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST); },
         false},
        {"the alpha the channel's times a map's",
         []
         {
             GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
             GXSetTevAlphaIn(GX_TEVSTAGE0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
         },
         true},
        {"the channel's red swapped into its alpha",
         []
         {
             GXSetTevSwapModeTable(GX_TEV_SWAP1, GX_CH_RED, GX_CH_GREEN, GX_CH_BLUE, GX_CH_RED);
             GXSetTevSwapMode(GX_TEVSTAGE0, GX_TEV_SWAP1, GX_TEV_SWAP0);
         },
         false},
    };
    for (const Case &c : cases)
    {
        HostGXResetState();
        PassChannelBlended();
        c.state();
        HostGXVertex vertices[4];
        const HostGXBatch batch = TexelQuad(100, 100, 16, 16, 1, 1, vertices);
        bool culls = !c.culls;
        ASSERT_TRUE(
            HostGXCombinerBind(batch.present | (1u << kHostGXAttribClr0), &batch, nullptr, nullptr, nullptr, &culls))
            << c.name;
        EXPECT_EQ(culls, c.culls) << c.name;
    }
}
} // namespace
