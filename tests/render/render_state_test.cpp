/*
 * Drives the renderer's state setters with small inputs and compares the outcome with the host's
 * GX state record, its call log or the pixels it draws. Reading HostGXState() after a setter shows
 * what reached GX, not just what was asked for. The setters remember their last values in globals
 * such as fog_enable, so the fixtures put the GX record and those caches back together around a
 * test. Later cases run recorded display lists through the host to count primitives and vertices,
 * and the pixel cases draw into the EFB and check colours.
 */
#include "render/render_state.h"

#include "host/gx_backend.h"
#include "host/gx_combiner.h"
#include "host/gx_copy.h"
#include "host/gx_displaylist.h"
#include "host/gx_vertex.h"
#include "render/pixel_shading.h"
#include "render/texture.h"
#include "render/vertex_shading.h"
#include "render/video_mode.h"
#include "support/gx_draw_fixture.h"
#include "track/weather_region.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The GX state record and every cache of this layer at their start values, before and after.
class RenderState : public testing::Test
{
  protected:
    void SetUp() override
    {
        Reset();
        // Calls logged by a test before this one are not this test's.
        HostGXLogClear();
    }
    void TearDown() override
    {
        Reset();
        // Reset does not cover these fog globals, so they are put back by hand; brightness 1
        // leaves the fog colour unscaled.
        g_FogParams = eFogParams{0.0f, 0.0f, 0.0f, 0.0f, {0, 0, 0, 0}};
        FogEnableState = 0;
        FogCurrentBrightness = 1.0f;
        FogControlOverRide = 0;
        HostGXLogEnable(false);
        HostGXLogClear();
    }
    // The GX record and the caches have to go back together. With only the record reset, a cache
    // would still hold the last value sent, the setter would take the same request for a repeat,
    // and the record would keep its start value.
    static void Reset()
    {
        HostGXResetState();
        eForgetRenderStateCache();
        eSetFogEnable(0);
        // -1 equals neither 0 nor 1, so the next request to turn fog on or off cannot look like a
        // repeat.
        fog_enable = -1;
        lastTevSwapStageID = -1;
        psReset(RESET_OPTION_DEFAULT);
        vsReset(0);
    }
    // Counts log lines that begin with the given text, since rfind from position 0 can match only
    // at the start. A name that also begins a longer GX call's name would count both.
    static int Sent(const char *call)
    {
        int n = 0;
        for (const std::string &line : HostGXLogCalls())
            n += line.rfind(call, 0) == 0 ? 1 : 0;
        return n;
    }
};

struct BlendCase
{
    int alphaBlendType;
    GXBlendMode mode;
    GXBlendFactor src;
    GXBlendFactor dst;
    u8 depthWrite;
};

TEST_F(RenderState, BlendModeFromTheTexturesBlendType)
{
    // Type 0 does not blend, yet its alpha factors are still recorded, while 9 and -1 get one and
    // zero. Depth is written exactly where the mode is GX_BM_NONE: a blended surface leaves the
    // depth buffer alone, so it does not hide what is drawn behind it later.
    const BlendCase cases[] = {
        {0, GX_BM_NONE, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 1},
        {1, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0},
        {2, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_ONE, 0}, // additive
        {3, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0},
        {8, GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, 0},
        {9, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1},
        {-1, GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, 1},
    };
    for (const BlendCase &c : cases)
    {
        // Rows 3 and 8 expect the same state, as do 9 and -1; a fresh start keeps a row from
        // passing on what the row before it left.
        Reset();
        TextureInfo texture{};
        texture.AlphaBlendType = static_cast<int8_t>(c.alphaBlendType);
        eSetBlendMode(&texture, 0);
        const GXState::Raster &r = HostGXState().raster;
        EXPECT_EQ(r.blendMode, c.mode) << "blend type " << c.alphaBlendType;
        EXPECT_EQ(r.blendSrc, c.src) << "blend type " << c.alphaBlendType;
        EXPECT_EQ(r.blendDst, c.dst) << "blend type " << c.alphaBlendType;
        EXPECT_EQ(r.logicOp, GX_LO_NOOP);
        EXPECT_EQ(r.depthTest, 1);
        EXPECT_EQ(r.depthUpdate, c.depthWrite) << "blend type " << c.alphaBlendType;
    }
}

TEST_F(RenderState, PunchThroughTexturesTestAlphaAfterTexturing)
{
    TextureInfo texture{};
    texture.AlphaUsageType = TEXUSAGE_PUNCHTHRU;
    eSetBlendMode(&texture, 0);
    // Whether a texel passes the alpha test is known only after texturing. Depth written earlier
    // would let the dropped texels hide what lies behind them, so GX_GREATER goes with
    // depthBeforeTexture 0, and GX_ALWAYS can go back to 1.
    EXPECT_EQ(HostGXState().alphaCompare.comp0, GX_GREATER);
    EXPECT_EQ(HostGXState().raster.depthBeforeTexture, 0);
    texture.AlphaUsageType = TEXUSAGE_MODULATED;
    eSetBlendMode(&texture, 0);
    EXPECT_EQ(HostGXState().alphaCompare.comp0, GX_ALWAYS);
    EXPECT_EQ(HostGXState().raster.depthBeforeTexture, 1);
}

TEST_F(RenderState, SettersSendOnlyChangesAndResetsAlwaysSend)
{
    HostGXLogEnable(true);
    eSetCulling(GX_CULL_BACK);
    eSetCulling(GX_CULL_BACK);
    eSetZBuffering(1, 0);
    eSetZBuffering(1, 0);
    eSetColourUpdate(1, 0);
    eSetColourUpdate(1, 0);
    EXPECT_EQ(Sent("GXSetCullMode"), 1);
    EXPECT_EQ(Sent("GXSetZMode"), 1);
    EXPECT_EQ(Sent("GXSetColorUpdate"), 1);
    EXPECT_EQ(Sent("GXSetAlphaUpdate"), 1);
    eResetZBuffering();
    eResetZBuffering();
    eResetBlendMode();
    eResetBlendMode();
    // One send from eSetZBuffering plus two from the resets makes three: a reset sends even when
    // the cache already holds its values.
    EXPECT_EQ(Sent("GXSetZMode"), 3);
    EXPECT_EQ(Sent("GXSetBlendMode"), 2);
    // The reset is remembered: asking for its values again sends nothing.
    eSetZBuffering(1, 1);
    EXPECT_EQ(Sent("GXSetZMode"), 3);
    // Blending stays on after a reset, but source x 1 + destination x 0 writes the source
    // unchanged.
    EXPECT_EQ(HostGXState().raster.blendMode, GX_BM_BLEND);
    EXPECT_EQ(HostGXState().raster.blendSrc, GX_BL_ONE);
    EXPECT_EQ(HostGXState().raster.blendDst, GX_BL_ZERO);
}

TEST_F(RenderState, FirstRequestAfterStartUpReachesTheHardware)
{
    // The graphics library starts culling back faces; the renderer's first "no culling" must
    // not be swallowed by a cache that already believes it.
    ASSERT_EQ(HostGXState().raster.cullMode, GX_CULL_BACK);
    eSetCulling(GX_CULL_NONE);
    EXPECT_EQ(HostGXState().raster.cullMode, GX_CULL_NONE);
}

TEST_F(RenderState, SwapStagesAreRecordedAndResetDownToStageZero)
{
    eForceResetTevSwapStages();
    const GXState::Tev &tev = HostGXState().tev;
    EXPECT_EQ(tev.swapTable[2][0], GX_CH_GREEN);
    EXPECT_EQ(tev.swapTable[3][3], GX_CH_ALPHA);
    eSetTevSwapStage(2, 0, 1);
    eSetTevSwapStage(3, 0, 2);
    EXPECT_EQ(lastTevSwapStageID, 3);
    EXPECT_EQ(tev.stage[2].texSwap, 1);
    EXPECT_EQ(tev.stage[3].texSwap, 2);
    // Both stages have to return to swap table 0, not just the last one noted. A swap left on
    // stage 2 would change the colours of later draws that use that stage.
    eResetTevSwapStages();
    EXPECT_EQ(lastTevSwapStageID, -1);
    EXPECT_EQ(tev.stage[2].texSwap, 0);
    EXPECT_EQ(tev.stage[3].texSwap, 0);
}

TEST_F(RenderState, ZeroFogPowerGivesNoIntensityAndKeepsTheRange)
{
    // The third value seeds Intensity with 5, so the zero below must have been written by
    // eSetupFog, while 11, 22 and the colour must come through untouched.
    g_FogParams = eFogParams{11.0f, 22.0f, 5.0f, 0.5f, {1, 2, 3, 4}};
    eSetupFog(nullptr); // no region is in range
    EXPECT_EQ(g_FogParams.Intensity, 0.0f);
    EXPECT_EQ(g_FogParams.Start, 11.0f);
    EXPECT_EQ(g_FogParams.End, 22.0f);
    EXPECT_EQ(g_FogParams.FogColor.r, 1);
}

TEST_F(RenderState, FogFromTheOverriddenRegionValues)
{
    FogControlOverRide = 1;
    eSetupFog(nullptr);
    // The weather fog 0.74 is scaled by 1 - 0.62 = 0.38 and doubled, giving k = 0.5624. Dividing
    // by it brings the range closer as fog grows: the start is 30 / 0.5624, about 53.3, and the
    // end 200 / 0.5624, about 355.6.
    const float k = 0.74f * (1.0f - 0.62f) * 2.0f;
    EXPECT_FLOAT_EQ(g_FogParams.Start, 30.0f / k);
    EXPECT_FLOAT_EQ(g_FogParams.End, 200.0f / k);
    EXPECT_FLOAT_EQ(g_FogParams.Intensity, 128.0f * 1.5f); // the colour's valid bit
    EXPECT_FLOAT_EQ(g_FogParams.FalloffY, 1.3f);
    EXPECT_EQ(g_FogParams.FogColor.r, 75);
    EXPECT_EQ(g_FogParams.FogColor.g, 105);
    EXPECT_EQ(g_FogParams.FogColor.b, 110);

    // A faint fog is still fog: only a power of 0.00001 or less turns it off.
    const float power = BaseWeatherFog;
    // This value takes the place of 0.74, so k becomes 0.00076 and the start moves out to about
    // 39474. The global goes back right after the call, as the fixture's clean-up does not include
    // it.
    BaseWeatherFog = 0.001f;
    eSetupFog(nullptr);
    BaseWeatherFog = power;
    EXPECT_FLOAT_EQ(g_FogParams.Intensity, 128.0f * 1.5f);
    EXPECT_FLOAT_EQ(g_FogParams.Start, 30.0f / (0.001f * (1.0f - 0.62f) * 2.0f));
}

TEST_F(RenderState, FogStateByPassTextureAndBlending)
{
    g_FogParams = eFogParams{10.0f, 100.0f, 192.0f, 1.0f, {100, 50, 20, 0}};
    TextureInfo texture{};
    eSetFogState(&texture, GX_BM_NONE);
    EXPECT_EQ(HostGXState().fog.type, GX_FOG_NONE) << "fog is off while the pass has it off";

    eSetFogEnableState(1);
    // Brightness scales the colour on its way to GX: 100, 50, 20 at 0.5 becomes 50, 25, 10.
    eSetFogBrightnessConstant(0.5f);
    eSetFogState(&texture, GX_BM_NONE);
    const GXState::Fog &fog = HostGXState().fog;
    EXPECT_EQ(fog.type, GX_FOG_PERSP_LIN);
    EXPECT_EQ(fog.startZ, 10.0f);
    EXPECT_EQ(fog.endZ, 100.0f);
    EXPECT_EQ(fog.farZ, 192.0f);
    EXPECT_EQ(fog.colour.r, 50);
    EXPECT_EQ(fog.colour.g, 25);
    EXPECT_EQ(fog.colour.b, 10);

    eSetFogState(&texture, GX_BM_BLEND);
    EXPECT_EQ(fog.colour.r, 0) << "blended draws fade to black";

    texture.NameHash = 0x57A4740E;
    eSetFogState(&texture, GX_BM_NONE);
    EXPECT_EQ(fog.type, GX_FOG_NONE);

    // Fog is brought back with hash 0 first. Otherwise it would still be off from the hash before,
    // and the next check would pass without any change of state.
    texture.NameHash = 0;
    eSetFogState(&texture, GX_BM_NONE);
    ASSERT_EQ(fog.type, GX_FOG_PERSP_LIN);
    texture.NameHash = 0x67688AB0;
    eSetFogState(&texture, GX_BM_NONE);
    EXPECT_EQ(fog.type, GX_FOG_NONE) << "the other texture drawn without fog";
}

// The world pass's fog drawn over the GX layer and read back.
class RenderStateFogPixels : public testsupport::GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        eSetFogEnable(0);
        fog_enable = -1;
    }
    void TearDown() override
    {
        eSetFogEnable(0);
        fog_enable = -1;
        g_FogParams = eFogParams{0.0f, 0.0f, 0.0f, 0.0f, {0, 0, 0, 0}};
        FogEnableState = 0;
        FogCurrentBrightness = 1.0f;
        FogControlOverRide = 0;
        GXDrawPixels::TearDown();
    }
    // One frame's world pass: the region query, fog on for an unblended draw of white far away,
    // then fog off as the frame ends. The pixel drawn.
    static GXColor FogFrame(int overRide)
    {
        TextureInfo texture{};
        FogControlOverRide = overRide;
        // The fog values are worked out first, then the pass flag and brightness are set, because
        // eSetFogState uses all of them when it sends the fog.
        eSetupFog(nullptr);
        eSetFogEnableState(1);
        eSetFogBrightnessConstant(1.0f);
        eSetFogState(&texture, GX_BM_NONE);
        HostGXClearEFB();
        Rect(0, 0, 640, 480, -999, GXColor{255, 255, 255, 255});
        eSetFogEnableState(0);
        eSetFogState(&texture, GX_BM_NONE);
        std::vector<u8> efb = ReadEFB();
        const u8 *p = At(efb, 320, 240);
        return GXColor{p[0], p[1], p[2], p[3]};
    }
};

TEST_F(RenderStateFogPixels, AFrameWithoutFogAfterAFoggyOneDrawsUnfogged)
{
    // The overridden region's fog, then no region: zero power sends far 0 with the old range.
    const GXColor foggy = FogFrame(1);
    EXPECT_LT(foggy.r, 230) << "the foggy frame is fogged";
    // Both frames share the GX state and g_FogParams, so their order is the test: run alone, the
    // second would not meet a range left by the first. The limit of 254 leaves one step for
    // rounding.
    const GXColor clear = FogFrame(0);
    EXPECT_EQ(g_FogParams.Intensity, 0.0f);
    for (u8 channel : {clear.r, clear.g, clear.b})
        EXPECT_GE(channel, 254) << "got " << int(clear.r) << ", " << int(clear.g) << ", " << int(clear.b);
}

TEST_F(RenderState, ContrastGain)
{
    // The input 0.5 maps to itself, a gain of 0.5 leaves the input as it is, and 0 stays 0. At 0.2
    // inputs move away from the middle, 0.25 down and 0.75 up, which raises contrast around one
    // half.
    EXPECT_FLOAT_EQ(gain(0.5f, 0.25f), 0.5f);
    EXPECT_FLOAT_EQ(gain(0.25f, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(gain(0.0f, 0.2f), 0.0f);
    EXPECT_LT(gain(0.25f, 0.2f), 0.25f) << "a gain below one half flattens the dark end";
    EXPECT_GT(gain(0.75f, 0.2f), 0.75f);
}

TEST_F(RenderState, ContrastRampIsTiledRGBA8)
{
    eInitContrastSurface();
    ASSERT_NE(pContrastRampPixels, nullptr);
    ASSERT_NE(pContrastRampTextureInfo, nullptr);
    EXPECT_EQ(pContrastRampTextureInfo->Width, 64);
    EXPECT_EQ(pContrastRampTextureInfo->BaseImageSize, 64 * 64 * 4);
    EXPECT_EQ(g_contrast_current_gain[3], 0.25f);
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(pContrastRampPixels);
    // Texel (i, j): tile (i / 4, j / 4) of 64 bytes, alpha-red pairs then green-blue pairs.
    auto texel = [bytes](int i, int j, int channel)
    {
        // The texture is 64 texels wide, so a row holds 16 tiles. Texel (5, 32) is in tile 8 * 16
        // + 1 = 129 as pair 1, which puts its red at byte 129 * 64 + 2 + 1 = 8259.
        const int tile = (j / 4) * 16 + i / 4;
        const int pair = (j % 4) * 4 + i % 4;
        const int offsets[4] = {1, 32, 33, 0}; // red, green, blue, alpha
        return bytes[tile * 64 + pair * 2 + offsets[channel]];
    };
    // red follows the row, green the column; blue and alpha are switched off.
    EXPECT_EQ(texel(5, 32, 0), 128);
    EXPECT_EQ(texel(32, 5, 1), 128);
    EXPECT_EQ(texel(5, 32, 1), static_cast<unsigned char>(gain(5.0f / 64.0f, 0.2f) * 256.0f));
    EXPECT_EQ(texel(37, 48, 0), static_cast<unsigned char>(gain(48.0f / 64.0f, 0.2f) * 256.0f));
    EXPECT_EQ(texel(33, 48, 2), 0);
    EXPECT_EQ(texel(33, 48, 3), 0);
}

struct CaptureSize
{
    GXTexFmt format;
    int bytesPerTexel;
};

TEST_F(RenderState, CaptureBufferBytesByFormat)
{
    const CaptureSize cases[] = {{GX_TF_I8, 1},     {GX_TF_Z8, 1},     {GX_CTF_A8, 1},   {GX_TF_IA8, 2},
                                 {GX_TF_RGB565, 2}, {GX_TF_RGB5A3, 2}, {GX_TF_RGBA8, 4}, {GX_TF_Z24X8, 4},
                                 {GX_TF_I4, 0},     {GX_TF_CMPR, 0}};
    for (const CaptureSize &c : cases)
    {
        cCaptureBuffer buffer;
        buffer.Init(8, 4, 32, 16, c.format, 0);
        EXPECT_EQ(buffer.bInitialized, 1);
        ASSERT_NE(buffer.pCaptureTexture, nullptr);
        EXPECT_EQ(buffer.pCaptureTexture->BaseImageSize, 32 * 16 * c.bytesPerTexel) << "format " << c.format;
        // I4 and CMPR take half a byte per texel, which the whole-byte count does not express.
        // Their buffers still count as initialised, with a texture record of size 0 and a null
        // pixel pointer.
        EXPECT_EQ(buffer.pCapturePixels != nullptr, c.bytesPerTexel != 0) << "format " << c.format;
        EXPECT_EQ(buffer.pCaptureTexture->ImageData.Get(), buffer.pCapturePixels);
        EXPECT_EQ(buffer.xOrigin, 8);
        EXPECT_EQ(buffer.height, 16);
    }
}

TEST_F(RenderState, CaptureOfANeverInitialisedBufferDoesNothing)
{
    HostGXLogEnable(true);
    cCaptureBuffer buffer;
    buffer.SetCaptureRegion(0, 0, 32, 32);
    buffer.CaptureEFB(1, 0, GX_TF_RGBA8);
    EXPECT_TRUE(HostGXLogCalls().empty());
}

TEST_F(RenderState, HalvedCaptureReadsTwiceTheRegion)
{
    cCaptureBuffer buffer;
    buffer.Init(0, 0, 320, 240, GX_TF_RGBA8, 0);
    // The second argument asks for halving: to fill 320 x 240 texels the copy reads 640 x 480
    // pixels and turns each 2 x 2 block into one texel.
    buffer.CaptureEFB(0, 1, GX_TF_RGBA8);
    const GXState::Copy &copy = HostGXState().copy;
    EXPECT_EQ(copy.texSrc[0], 0);
    EXPECT_EQ(copy.texSrc[2], 640);
    EXPECT_EQ(copy.texSrc[3], 480);
    EXPECT_EQ(copy.texDstWidth, 320);
    EXPECT_EQ(copy.texDstHeight, 240);
    EXPECT_TRUE(copy.texHalve);
}

TEST_F(RenderState, QuarterSizeMapsAsTheStartUpMakesThem)
{
    cQuarterSizeMap i8z8, scratch;
    // Both maps are 320 x 240, a quarter of the screen's area. The first takes one byte per texel
    // for colour and for depth, 76800 each; the second takes four for colour, 307200, and leaves
    // its depth buffer uninitialised.
    i8z8.Init(1, 1, 5);
    scratch.Init(0, 6, 4);
    EXPECT_EQ(i8z8.quarterSizeBuffer.pCaptureTexture->BaseImageSize, 320 * 240);
    EXPECT_EQ(i8z8.quarterSizeDepthBuffer.pCaptureTexture->BaseImageSize, 320 * 240);
    EXPECT_EQ(scratch.quarterSizeBuffer.pCaptureTexture->BaseImageSize, 320 * 240 * 4);
    EXPECT_EQ(scratch.quarterSizeDepthBuffer.bInitialized, 0);
}

TEST_F(RenderState, SphereListRecordsTheFrontBands)
{
    unsigned char *list = nullptr;
    u32 size = 0;
    int lastBand = 0;
    const u32 bytes = genSphere(&list, &size, cSphereMap::SPHERE_MAP_TESS, 7, &lastBand);
    EXPECT_EQ(lastBand, 14);
    EXPECT_EQ(list, ENV_MAP_DISPLAY_LIST);
    EXPECT_EQ(size, bytes);
    EXPECT_GT(bytes, 0u);
    EXPECT_LE(bytes, kEnvMapDisplayListSize);
    // The pole fan and the bands 2 to 14, with the descriptor the list carries.
    GXClearVtxDesc();
    // With the descriptor cleared, the list can be read only if it sets its own. One fan plus 13
    // strips makes 14 primitives.
    const HostGXListResult run = HostGXRunDisplayList(list, size);
    EXPECT_EQ(run.status, HOSTGX_LIST_OK);
    EXPECT_EQ(run.primitives, 14u);
    // The last strip's vertices: every normal is the reflection of -z, z = cos(2 phi).
    const std::vector<HostGXVertex> &last = HostGXLastPrimitive();
    ASSERT_EQ(last.size(), 62u);
    for (const HostGXVertex &v : last)
    {
        const float z = v.pos[2];
        // Reflecting (0, 0, -1) about the unit normal n adds 2z times n, so the z part is 2z * z -
        // 1. At z = 1 that is 1, straight back; at z = 0.5 it is -0.5.
        EXPECT_NEAR(v.nrm[2], 2.0f * z * z - 1.0f, 1e-5f);
    }
}

TEST_F(RenderState, SphereMapInitOrdersTheCubeTexturesRightFrontLeftBack)
{
    cSphereMap sphere;
    // Six different sizes act as labels. The arguments come as front, right, back, left, up, down,
    // while cubeTex starts with R, F, L, B, so width 32 in slot 0 shows that the second argument
    // went there.
    sphere.Init(64, 32, 16, 8, 4, 2);
    EXPECT_EQ(sphere.bInitialized, 1);
    EXPECT_EQ(GXGetTexObjWidth(&sphere.cubeTex[0]), 32); // R
    EXPECT_EQ(GXGetTexObjWidth(&sphere.cubeTex[1]), 64); // F
    EXPECT_EQ(GXGetTexObjWidth(&sphere.cubeTex[2]), 8);  // L
    EXPECT_EQ(GXGetTexObjWidth(&sphere.cubeTex[3]), 16); // B
    EXPECT_EQ(GXGetTexObjWidth(&sphere.cubeTex[5]), 2);  // D
    EXPECT_EQ(sphere.sphereTexture->Width, 128);
    EXPECT_EQ(sphere.sphereTexture->BaseImageSize, 128 * 128 * 2);
    EXPECT_GT(sphere.DLSphereSz, 0u);
    sphere.Destroy();
    EXPECT_EQ(sphere.bInitialized, 0);
    EXPECT_EQ(sphere.cubeBuffer[0].pCaptureTexture, nullptr);
}

TEST_F(RenderState, HorizonGridIsSevenIndexedStrips)
{
    eInitHorizonFogDisplayList();
    ASSERT_EQ(DLHorizonFogGrid, HORIZON_FOG_GRID_DISPLAY_LIST);
    EXPECT_GT(DLHorizonFogGridSize, 0u);
    EXPECT_LE(DLHorizonFogGridSize, kHorizonFogDisplayListSize);
    vsVtxAttrFmt(0);
    // The strips hold indices, so the arrays must be bound before the list runs, with strides of
    // three floats, four colour bytes and two floats. GXSetArray carries no length, so the host is
    // told each array's size separately.
    GXSetArray(GX_VA_POS, HORIZON_FOG_GRID_POS_ARRAY, 12);
    HostGXSetArraySize(GX_VA_POS, sizeof(HORIZON_FOG_GRID_POS_ARRAY));
    GXSetArray(GX_VA_CLR0, HORIZON_FOG_GRID_CLR_ARRAY, 4);
    HostGXSetArraySize(GX_VA_CLR0, sizeof(HORIZON_FOG_GRID_CLR_ARRAY));
    GXSetArray(GX_VA_TEX0, HORIZON_FOG_GRID_UVS_ARRAY, 8);
    HostGXSetArraySize(GX_VA_TEX0, sizeof(HORIZON_FOG_GRID_UVS_ARRAY));
    const HostGXListResult run = HostGXRunDisplayList(DLHorizonFogGrid, DLHorizonFogGridSize);
    EXPECT_EQ(run.status, HOSTGX_LIST_OK);
    EXPECT_EQ(run.primitives, 7u);
    // The last strip ends at the screen's bottom right corner.
    const std::vector<HostGXVertex> &last = HostGXLastPrimitive();
    ASSERT_EQ(last.size(), 32u);
    EXPECT_FLOAT_EQ(last.back().pos[0], 640.0f);
    EXPECT_FLOAT_EQ(last.back().pos[1], 480.0f);
    EXPECT_FLOAT_EQ(last.back().tex[0][1], 1.0f);
}

// Headless: six faces captured from one EFB colour reflect into the sphere texture.
class SphereMapDraw : public testsupport::GXDrawPixels
{
  protected:
    void TearDown() override
    {
        eForgetRenderStateCache();
        eResetDisplaySettingCache();
        psReset(RESET_OPTION_DEFAULT);
        vsReset(0);
        testsupport::GXDrawPixels::TearDown();
    }
    // Texel (x, y) of a tiled RGB565 image 128 wide, as 8-bit red, green, blue.
    static void Texel565(const std::vector<u8> &image, int x, int y, int rgb[3])
    {
        // Sixteen texels of two bytes make a 32-byte tile, and a row holds 32 tiles. Texel (64,
        // 64) opens tile 16 * 32 + 16 = 528, at byte 16896.
        const int tile = (y / 4) * (128 / 4) + x / 4;
        const int at = tile * 32 + ((y % 4) * 4 + x % 4) * 2;
        // The high byte comes first. The 5 and 6 bit values below are only shifted up, so full red
        // reads 248, not 255; the test's tolerance of 8 covers that step.
        const int v = image[at] << 8 | image[at + 1];
        rgb[0] = (v >> 11) << 3;
        rgb[1] = ((v >> 5) & 63) << 2;
        rgb[2] = (v & 31) << 3;
    }
};

TEST_F(SphereMapDraw, FacesReflectIntoTheSphereTexture)
{
    cSphereMap sphere;
    sphere.Init(64, 64, 64, 64, 64, 64);
    // HostGXClearEFB fills with the copy clear colour, so this pair of calls paints the picture
    // the six faces capture. The colour goes to black before BuildSphereMap, or the corner would
    // show the face colour where nothing was drawn.
    GXSetCopyClear(GXColor{200, 48, 24, 255}, kHostGXMaxZ);
    HostGXClearEFB();
    for (cCaptureBuffer &face : sphere.cubeBuffer)
        face.CaptureEFB(0, 0, GX_TF_RGB5A3);
    GXSetCopyClear(GXColor{0, 0, 0, 0}, kHostGXMaxZ);
    HostGXClearEFB();
    sphere.BuildSphereMap();
    std::vector<u8> image(128 * 128 * 2);
    ASSERT_TRUE(HostGXReadCopy(sphere.sphereTexturePixels, image.data(), u32(image.size())));
    int centre[3], corner[3];
    Texel565(image, 64, 64, centre);
    Texel565(image, 1, 1, corner);
    // The front of the sphere looks the faces up; outside its disc nothing is drawn.
    EXPECT_NEAR(centre[0], 200, 8);
    EXPECT_NEAR(centre[1], 48, 8);
    EXPECT_NEAR(centre[2], 24, 8);
    EXPECT_EQ(corner[0], 0);
    EXPECT_EQ(corner[2], 0);
}
} // namespace
