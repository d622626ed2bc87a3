/*
 * Checks which combiner, texture coordinate and lighting channel state the pixel shading set-ups
 * leave behind, and what some of them look like when drawn. The state tests call a set-up and read
 * the host's copy of the GX registers, together with the globals that remember the last shader and
 * lighting mode. Those globals decide whether a repeated request is sent or dropped, so both
 * fixtures reset the shader cache around each test. The drawing tests load a one-colour texture,
 * choose a set-up, draw a quad and compare its centre pixel.
 */
#include "render/pixel_shading.h"

#include "host/gx_combiner.h"
#include "render/lights.h"
#include "render/lights_plat.h"
#include "support/gx_draw_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// The shading caches at their start values, before and after.
class PixelShading : public testing::Test
{
  protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        HostGXResetState();
        psReset(RESET_OPTION_DEFAULT);
        CurrentLightingMode = LM_ERROR;
        ForceFERenderStates = false;
    }
};

// A set-up returns 0 when it programs the hardware and -1 when its shader is already loaded and
// nothing is sent.
TEST_F(PixelShading, RepeatedRequestProgramsOnce)
{
    EXPECT_EQ(psTint(), 0);
    EXPECT_EQ(prevPShader, ePS_TINT);
    HostGXState().tev.stages = 9; // anything sent now would overwrite this
    EXPECT_EQ(psTint(), -1);
    EXPECT_EQ(HostGXState().tev.stages, 9);
    EXPECT_EQ(psRVM(), 0);
    EXPECT_EQ(HostGXState().tev.stages, 2);
}

// A repeat is recognised by the shader id, not by the colour, so a new colour is ignored until
// another set-up has replaced this one.
TEST_F(PixelShading, IntensityReplacementKeepsTheFirstColourWhileLoaded)
{
    EXPECT_EQ(psIntensityReplacement(GXColor{10, 20, 30, 40}), 0);
    EXPECT_EQ(psIntensityReplacement(GXColor{50, 60, 70, 80}), -1);
    EXPECT_EQ(HostGXState().tev.konst[0].r, 10);
    EXPECT_EQ(HostGXState().tev.stage[0].colorOp, GX_TEV_SUB);
    // After another set-up the new colour is taken.
    psTint();
    EXPECT_EQ(psIntensityReplacement(GXColor{50, 60, 70, 80}), 0);
    EXPECT_EQ(HostGXState().tev.konst[0].r, 50);
}

TEST_F(PixelShading, AlwaysProgrammingSetUps)
{
    EXPECT_EQ(psGlowBloom(40), 0);
    // The repeat must go through because the argument ends up in a konst colour: a dropped second
    // call would leave 40 there instead of 50.
    EXPECT_EQ(psGlowBloom(50), 0);
    EXPECT_EQ(prevPShader, ePS_GLOWBLOOM);
    EXPECT_EQ(HostGXState().tev.konst[0].r, 50);
    EXPECT_EQ(HostGXState().tev.stage[0].colorOp, GX_TEV_COMP_R8_GT);
    EXPECT_EQ(psDepthOfField(40), 0);
    EXPECT_EQ(prevPShader, ePS_DEPTH_OF_FIELD);
    EXPECT_EQ(ps_Model(EPSHADER_WORLD, nullptr, 0), 0);
    EXPECT_EQ(ps_Model(EPSHADER_WORLD, nullptr, 0), 0);
    EXPECT_EQ(prevPShader, ePS_MODEL);
}

TEST_F(PixelShading, ResetOptions)
{
    psModulate();
    EXPECT_EQ(psReset(RESET_OPTION_DEFAULT), 0);
    // ePS_MAXNUM matches no set-up, so the next request is sent. The modulate option instead
    // leaves modulate loaded, which is why psModulate then returns -1, until ForceFERenderStates
    // overrides the check.
    EXPECT_EQ(prevPShader, ePS_MAXNUM);
    EXPECT_EQ(psModulate(), 0);
    psReset(RESET_OPTION_MODULATE);
    EXPECT_EQ(prevPShader, ePS_MODULATE);
    EXPECT_EQ(psModulate(), -1);
    ForceFERenderStates = true;
    EXPECT_EQ(psModulate(), 0);
    EXPECT_EQ(psFEMultiTexture(), 0);
    EXPECT_EQ(psFEMultiTexture(), 0);
}

TEST_F(PixelShading, CarLightHarmonicsKonstsFromTheMaterialOnlyWhenAsked)
{
    // Game memory, as the platform records live in.
    eLightMaterialPlatInfo *plat = new eLightMaterialPlatInfo();
    // The colours are packed with red in the top byte and alpha in the lowest: 0x0C gives 12 and
    // 0x40 gives 64 per channel, both with alpha 0.
    plat->EnvmapMinRGB = 0x0C0C0C00;
    plat->EnvmapMaxRGB = 0x40404000;
    eLightMaterial material{};
    material.PlatInfo = plat;
    // Nonzero start values show that the call really writes black when the material is not asked
    // for.
    HostGXState().tev.konst[0] = GXColor{1, 2, 3, 4};
    HostGXState().tev.konst[1] = GXColor{1, 2, 3, 4};
    ps_Model(EPSHADER_CARLIGHT_HARMONICS, &material, 0);
    // A reference to the live state, so the checks after the later ps_Model calls see the new
    // values through it.
    const GXState::Tev &tev = HostGXState().tev;
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_EQ(tev.konst[k].r, 0);
        EXPECT_EQ(tev.konst[k].g, 0);
        EXPECT_EQ(tev.konst[k].b, 0);
        EXPECT_EQ(tev.konst[k].a, 0);
    }
    EXPECT_EQ(tev.stages, 6);
    EXPECT_EQ(HostGXState().texGens.gen[1].src, GX_TG_NRM);
    EXPECT_EQ(HostGXState().texGens.gen[1].postMtx, GX_PTTEXMTX1);
    ps_Model(EPSHADER_CARLIGHT_HARMONICS, &material, 1);
    EXPECT_EQ(tev.konst[0].r, 12);
    EXPECT_EQ(tev.konst[1].b, 64);
    EXPECT_EQ(tev.konst[1].a, 0);
    // Cleared before the record is deleted, so that the material does not keep a dangling pointer
    // into the next call.
    material.PlatInfo = nullptr;
    delete plat;
    ps_Model(EPSHADER_CARLIGHT_HARMONICS, &material, 1);
    EXPECT_EQ(tev.konst[1].b, 0) << "a material without its platform record gives black";
}

struct ModelShape
{
    eModelPixelShaderId id;
    int stages;
    int texGens;
    u32 coord0Matrix;
};

TEST_F(PixelShading, ModelSetUpShapes)
{
    const ModelShape cases[] = {
        {EPSHADER_WORLD, 1, 1, GX_TEXMTX0},
        {EPSHADER_WORLDREFLECT, 4, 2, GX_IDENTITY},
        {EPSHADER_CARLIGHT_HARMONICS, 6, 2, GX_IDENTITY},
        {EPSHADER_DYNAMICLIGHT, 1, 1, GX_IDENTITY},
        {EPSHADER_LAYERED_SKY, 1, 1, GX_TEXMTX0},
        {EPSHADER_PARTICLE, 1, 1, GX_TEXMTX0},
        {EPSHADER_SHADOWMODULATE, 2, 1, GX_TEXMTX0},
    };
    for (const ModelShape &c : cases)
    {
        // Each row starts from the reset state; otherwise a value left by the row before could
        // satisfy this one.
        Reset();
        ps_Model(c.id, nullptr, 0);
        EXPECT_EQ(HostGXState().tev.stages, c.stages) << "model shader " << c.id;
        EXPECT_EQ(HostGXState().texGens.count, c.texGens) << "model shader " << c.id;
        EXPECT_EQ(HostGXState().matrices.currentTexMtx[0], c.coord0Matrix) << "model shader " << c.id;
    }
}

TEST_F(PixelShading, LightingModesAndMasks)
{
    ps_Lighting(4, 1, 123);
    EXPECT_EQ(CurrentLightingMode, LM_SINGLECHANNEL_FOUR_LIGHTS_FROMVERT);
    const GXState::Channels &ch = HostGXState().channels;
    // The mask has one bit per light from bit 0: four lights give binary 1111 = 15, and two give 3
    // below. The second argument picks the material source, 1 for the vertex colour and 0 for the
    // register.
    EXPECT_EQ(ch.ctrl[GX_COLOR0].lightMask, 15);
    EXPECT_EQ(ch.ctrl[GX_COLOR0].enable, 1);
    EXPECT_EQ(ch.ctrl[GX_COLOR0].matSrc, GX_SRC_VTX);
    EXPECT_EQ(ch.ctrl[GX_COLOR0].diffFn, GX_DF_CLAMP);
    EXPECT_EQ(ch.ctrl[GX_ALPHA0].enable, 0);
    ps_Lighting(2, 0, 0);
    EXPECT_EQ(CurrentLightingMode, LM_SINGLECHANNEL_TWO_LIGHTS);
    EXPECT_EQ(ch.ctrl[GX_COLOR0].lightMask, 3);
    EXPECT_EQ(ch.ctrl[GX_COLOR0].matSrc, GX_SRC_REG);
    ps_Lighting2VertexChannels(0);
    EXPECT_EQ(CurrentLightingMode, LM_DOUBLECHANNEL_NO_LIGHT_AND2VERT);
    EXPECT_EQ(ch.count, 2);
    EXPECT_EQ(ch.amb[1].r, 128);
    ps_NoLighting(1, 0);
    EXPECT_EQ(CurrentLightingMode, LM_SINGLECHANNEL_NO_LIGHT_FROMVERT);
    EXPECT_EQ(ch.amb[0].a, 255);
    EXPECT_EQ(ch.ctrl[GX_COLOR0].enable, 0);
    ps_NoLighting(0, 0);
    EXPECT_EQ(CurrentLightingMode, LM_SINGLECHANNEL_NO_LIGHT);
    EXPECT_EQ(prevPShader, ePS_MAXNUM) << "the channel set-ups leave the shader id alone";
}

TEST_F(PixelShading, ScreenContrastHasTwoIndirectStages)
{
    psZEPHScreenContrast();
    const GXState &s = HostGXState();
    EXPECT_EQ(s.tev.stages, 5);
    EXPECT_EQ(s.indirect.stages, 2);
    EXPECT_EQ(s.indirect.order[0].map, GX_TEXMAP2);
    EXPECT_EQ(s.indirect.order[1].coord, GX_TEXCOORD1);
    // Stages 2 and 3 each apply their own indirect matrix. Stage 4 must have its matrix off, or
    // its lookup would be displaced as well.
    EXPECT_EQ(s.tev.stage[2].indMtx, GX_ITM_0);
    EXPECT_EQ(s.tev.stage[3].indMtx, GX_ITM_1);
    EXPECT_EQ(s.tev.stage[3].indWrapS, GX_ITW_0);
    EXPECT_EQ(s.tev.stage[4].indMtx, GX_ITM_OFF);
    EXPECT_FLOAT_EQ(s.indirect.mtx[0][1][1], 0.2f);
    EXPECT_FLOAT_EQ(s.indirect.mtx[1][0][1], 0.1f);
    EXPECT_EQ(s.indirect.mtxScale[0], 1);
    EXPECT_EQ(s.tev.konst[1].b, 32);
}

// Headless: a 4 x 4 RGBA8 texture of one colour drawn under a set-up with a vertex colour.
class PixelShadingDraw : public testsupport::GXDrawPixels
{
  protected:
    void SetUp() override
    {
        testsupport::GXDrawPixels::SetUp();
        if (IsSkipped())
            return;
        psReset(RESET_OPTION_DEFAULT);
    }
    void TearDown() override
    {
        psReset(RESET_OPTION_DEFAULT);
        CurrentLightingMode = LM_ERROR;
        testsupport::GXDrawPixels::TearDown();
    }
    void LoadTexel(GXColor c)
    {
        // One tile: 16 alpha-red pairs, then 16 green-blue pairs.
        for (int i = 0; i < 16; ++i)
        {
            // Texel i is split over the two halves of the tile: texel 3 has alpha and red at bytes
            // 6 and 7, green and blue at 38 and 39.
            texels[i * 2] = c.a;
            texels[i * 2 + 1] = c.r;
            texels[32 + i * 2] = c.g;
            texels[32 + i * 2 + 1] = c.b;
        }
        GXInitTexObj(&obj, texels, 4, 4, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE);
        HostGXSetTexObjImageSize(&obj, sizeof(texels));
        GXLoadTexObj(&obj, GX_TEXMAP0);
    }
    // A textured quad with one vertex colour over (100, 100) .. (200, 200); the centre pixel.
    std::vector<u8> DrawQuad(GXColor vertex)
    {
        // Tests draw several quads over the same spot, so the probed pixel must not keep anything
        // from the draw before.
        HostGXClearEFB();
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
        // Only the texture coordinate's format is set here; position and colour rely on what
        // format 0 already holds.
        GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        const float corners[4][2] = {{100, 100}, {200, 100}, {200, 200}, {100, 200}};
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (const auto &p : corners)
        {
            // GX reads vertex data as a plain stream, so these calls must match the enabled
            // attributes in GX's order: position, colour, texture coordinate.
            GXPosition3f32(p[0], p[1], -10.0f);
            GXColor4u8(vertex.r, vertex.g, vertex.b, vertex.a);
            GXTexCoord2f32(0.5f, 0.5f);
        }
        GXEnd();
        const std::vector<u8> efb = ReadEFB();
        const u8 *px = At(efb, 150, 150);
        return {px[0], px[1], px[2], px[3]};
    }
    alignas(32) u8 texels[64] = {};
    GXTexObj obj;
};

TEST_F(PixelShadingDraw, ModulateDoublesTheHalfRangeVertexColour)
{
    LoadTexel(GXColor{200, 100, 50, 255});
    psModulate();
    // The vertex colour 128 counts as about one: 200 x 128/255 x 2 is about 201. At 64 the same
    // sum gives about 100, half the texel.
    std::vector<u8> full = DrawQuad(GXColor{128, 128, 128, 128});
    EXPECT_NEAR(full[0], 200, 2);
    EXPECT_NEAR(full[1], 100, 2);
    EXPECT_NEAR(full[2], 50, 2);
    std::vector<u8> half = DrawQuad(GXColor{64, 64, 64, 128});
    EXPECT_NEAR(half[0], 100, 2);
    EXPECT_NEAR(half[1], 50, 2);
}

TEST_F(PixelShadingDraw, LitAndUnlitWorldModel)
{
    LoadTexel(GXColor{200, 100, 50, 255});
    ps_Model(EPSHADER_WORLD, nullptr, 0);
    // Unlit: the vertex colour is the material, doubled from half range.
    ps_NoLighting(1, 0);
    std::vector<u8> unlit = DrawQuad(GXColor{64, 64, 64, 255});
    EXPECT_NEAR(unlit[0], 100, 2);
    EXPECT_NEAR(unlit[2], 25, 2);
    // Lit with no lights: the ambient register alone, here black.
    eLamb = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
    ps_Lighting(0, 1, 0);
    std::vector<u8> dark = DrawQuad(GXColor{64, 64, 64, 255});
    EXPECT_LE(dark[0], 2);
    eLamb = bVector4(64.0f, 64.0f, 64.0f, 0.0f);
    // Called again after eLamb changes so that the new ambient reaches the channel. Red is then
    // 200 x 64/255 x 2, about 100.
    ps_Lighting(0, 1, 0);
    std::vector<u8> ambient = DrawQuad(GXColor{255, 255, 255, 255});
    EXPECT_NEAR(ambient[0], 100, 3) << "ambient 64 x the white material, doubled";
    // eLamb is a global that the fixture's TearDown does not reset, so it goes back to zero here.
    eLamb = bVector4(0.0f, 0.0f, 0.0f, 0.0f);
}
} // namespace
