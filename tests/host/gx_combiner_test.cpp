#include "host/gx_backend.h"
#include "host/gx_backend_gl.h"
#include "host/gx_combiner.h"
#include "host/gx_context.h"
#include "host/gx_draw.h"
#include "host/gx_sync.h"
#include "host/gx_texture.h"

#include "support/gx_writer.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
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
            GTEST_SKIP() << "no headless GL context: " << why;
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

    // Draws a triangle fan of host vertices into the EFB through the bound combiner program, with
    // depth test, blending and culling off.
    void Draw(const std::vector<HostGXVertex> &vertices, HostGXAttribMask present)
    {
        ASSERT_TRUE(HostGXCombinerBind(present));
        const HostGLTarget *efb = HostGLEFB();
        ASSERT_NE(efb, nullptr);
        GLuint vao = 0, vbo = 0;
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glGenBuffers(1, &vbo);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(HostGXVertex)), vertices.data(),
                     GL_STREAM_DRAW);
        auto attrib = [](GLuint loc, GLint n, size_t offset)
        {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(HostGXVertex),
                                  reinterpret_cast<const void *>(offset));
        };
        attrib(kHostGXAttribPos, 3, offsetof(HostGXVertex, pos));
        attrib(kHostGXAttribNrm, 3, offsetof(HostGXVertex, nrm));
        attrib(kHostGXAttribClr0, 4, offsetof(HostGXVertex, clr[0]));
        attrib(kHostGXAttribClr1, 4, offsetof(HostGXVertex, clr[1]));
        for (int t = 0; t < 2; ++t)
            attrib(kHostGXAttribTex0 + t, 2, offsetof(HostGXVertex, tex) + sizeof(float[2]) * t);
        glBindFramebuffer(GL_FRAMEBUFFER, efb->framebuffer);
        glViewport(0, 0, kHostEFBWidth, kHostEFBHeight);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_SCISSOR_TEST);
        glDrawArrays(GL_TRIANGLE_FAN, 0, GLsizei(vertices.size()));
        glBindVertexArray(0);
        glDeleteBuffers(1, &vbo);
        glDeleteVertexArrays(1, &vao);
    }

    // A rectangle of EFB pixels [x, x + w) x [y, y + h) at clip depth z, with identity matrices:
    // colour c, texture coordinates 0..1 across it.
    void Rect(int x, int y, int w, int h, GXColor c, HostGXAttribMask present = kPosClrTex, float z = -0.5f)
    {
        float x0 = -1.0f + 2.0f * x / kHostEFBWidth, x1 = -1.0f + 2.0f * (x + w) / kHostEFBWidth;
        float y0 = 1.0f - 2.0f * y / kHostEFBHeight, y1 = 1.0f - 2.0f * (y + h) / kHostEFBHeight;
        const float corners[4][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1}, {x0, y1, 0, 1}};
        std::vector<HostGXVertex> quad(4);
        for (int i = 0; i < 4; ++i)
        {
            quad[i] = HostGXVertex{};
            quad[i].pos[0] = corners[i][0];
            quad[i].pos[1] = corners[i][1];
            quad[i].pos[2] = z;
            const u8 bytes[4] = {c.r, c.g, c.b, c.a};
            for (int k = 0; k < 4; ++k)
                quad[i].clr[0][k] = quad[i].clr[1][k] = bytes[k] / 255.0f;
            for (int t = 0; t < 2; ++t)
            {
                quad[i].tex[t][0] = corners[i][2];
                quad[i].tex[t][1] = corners[i][3];
            }
        }
        Draw(quad, present);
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
    GXSetTevSwapModeTable(GX_TEV_SWAP0, GX_CH_BLUE, GX_CH_GREEN, GX_CH_RED, GX_CH_ALPHA);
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
        {"alpha compare", [] { GXSetAlphaCompare(GX_GREATER, 0, GX_AOP_AND, GX_ALWAYS, 0); }},
        {"fog type", [] { GXSetFog(GX_FOG_PERSP_EXP, 0, 1, 0.1f, 1, GXColor{}); }},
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
        EXPECT_TRUE(HostGXCombinerBind(kPosClrTex | (1u << kHostGXAttribNrm))) << setup.what;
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
} // namespace
