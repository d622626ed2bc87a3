/*
 * Programs the GX texture combiner, coordinate generation and colour channels for the drawing
 * passes. The ps functions each load a whole combiner program and note its id in prevPShader;
 * those that go through Cached return -1 without touching the hardware when their program is
 * already loaded. ps_Model and the threshold passes reload on every call because their inputs can
 * change. The lighting functions set the colour channels and CurrentLightingMode, and programs
 * that do not set the channels themselves draw with whatever these left. Code that changes the
 * combiner by other means must call psReset, or the cache would skip a needed load.
 */
#include "render/pixel_shading.h"

#include "host/gx_combiner.h"
#include "render/lights.h"
#include "render/lights_plat.h"

// ePS_MAXNUM stands for no known program, so the first request for any program loads it.
int prevPShader = ePS_MAXNUM;
int CurrentLightingMode = LM_ERROR;
bool ForceFERenderStates = false;
// Entry n has its lowest n bits set, one bit per light: 3 lights give 7, which is lights 0, 1 and
// 2.
const unsigned int _lightMasks[5] = {0, 1, 3, 7, 15};

GXColor KColorOne = {255, 255, 255, 255};
GXColor KColorGrey = {128, 128, 128, 255};
// Only the alpha is used, as the strength of the world reflection: 127 of 255 adds about half of
// it.
GXColor KColorWorldSpecular = {0, 0, 0, 127};
GXColor GlowBloomEnhanceColor = {255, 255, 255, 64};
GXColor ZEPHPulseBrightness = {0, 0, 0, 255};
GXColor ZEPHDesaturation = {0, 4, 32, 255};
GXColor ZEPHColourTint = {0, 4, 32, 255};
GXColor TweakKColorSky = {255, 255, 255, 255};
GXColor KShadowRGBA = {128, 128, 128, 255};

// Row 0 gives the s offset and row 1 the t offset. Each matrix uses one element, so the first
// moves the lookup along t and the second along s, both by the second indirect component.
float TEV2_BlackBloomIndirectMtx[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.2f, 0.0f}};
float TEV3_ColourBloomIndirectMtx[2][3] = {{0.0f, 0.1f, 0.0f}, {0.0f, 0.0f, 0.0f}};

namespace
{
constexpr int kProgrammed = 0;
constexpr int kAlreadyLoaded = -1;

GXTevStageID St(int n)
{
    return static_cast<GXTevStageID>(n);
}

// One stage's sources: coordinate and map (-1 none) and channel.
void Order(int stage, int coord, int map, GXChannelID chan)
{
    GXSetTevOrder(St(stage), coord < 0 ? GX_TEXCOORD_NULL : static_cast<GXTexCoordID>(coord),
                  map < 0 ? u32(GX_TEXMAP_NULL) : u32(map), chan);
}

// out = scale (d + (1 - c) a + c b), or d minus the blend for subtract; bias zero.
void Colour(int stage, GXTevColorArg a, GXTevColorArg b, GXTevColorArg c, GXTevColorArg d,
            GXTevScale scale = GX_CS_SCALE_1, GXTevRegID out = GX_TEVPREV, GXTevOp op = GX_TEV_ADD,
            GXBool clamp = GX_TRUE)
{
    GXSetTevColorIn(St(stage), a, b, c, d);
    GXSetTevColorOp(St(stage), op, GX_TB_ZERO, scale, clamp, out);
}

// The same blend as Colour for the alpha half, with its result clamped in each case.
void Alpha(int stage, GXTevAlphaArg a, GXTevAlphaArg b, GXTevAlphaArg c, GXTevAlphaArg d,
           GXTevScale scale = GX_CS_SCALE_1, GXTevRegID out = GX_TEVPREV, GXTevOp op = GX_TEV_ADD)
{
    GXSetTevAlphaIn(St(stage), a, b, c, d);
    GXSetTevAlphaOp(St(stage), op, GX_TB_ZERO, scale, GX_TRUE, out);
}

// Coordinate n from vertex coordinate src through mtx (2 x 4, no normalisation).
void TexGen(int n, int src, u32 mtx = GX_IDENTITY)
{
    GXSetTexCoordGen2(static_cast<GXTexCoordID>(n), GX_TG_MTX2x4, static_cast<GXTexGenSrc>(GX_TG_TEX0 + src), mtx,
                      GX_FALSE, GX_PTIDENTITY);
}

// Counts of channels (-1 leaves them), coordinates and stages; no indirect stage.
void Counts(int chans, int texgens, int stages)
{
    if (chans >= 0)
        GXSetNumChans(static_cast<u8>(chans));
    GXSetNumTexGens(static_cast<u8>(texgens));
    GXSetNumTevStages(static_cast<u8>(stages));
    GXSetNumIndStages(0);
    // Needed because psZEPHScreenContrast leaves stages 2 and 3 with indirect offsets; a later
    // program using those stages would otherwise shift its texture lookups.
    for (int i = 0; i < stages; ++i)
        GXSetTevDirect(St(i));
}

// Channel 0 unlit, ambient and material from the vertex.
void VertexColourChannel()
{
    GXSetNumChans(1);
    // With lighting disabled the channel passes on its material colour, here the vertex colour,
    // unchanged.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_VTX, GX_SRC_VTX, 0, GX_DF_CLAMP, GX_AF_NONE);
}

// True when id is loaded (nothing to send); otherwise records it.
bool Cached(int id)
{
    if (prevPShader == id)
        return true;
    // The id is recorded before anything is sent, so a caller that gets false must go on to load
    // the whole program.
    prevPShader = id;
    return false;
}

// The compare stage of glow and depth of field: T1a where T1a > K0 red, else 0.
void ThresholdStage(int stage)
{
    // The texture to test must be bound as map 1, though it is read through coordinate 0. With a
    // threshold of 100 a texel alpha of 120 passes as 120 and one of 90 becomes 0. Colour and
    // alpha carry the same value, as GX_CC_TEXA repeats the alpha in red, green and blue.
    Order(stage, 0, 1, GX_COLOR_NULL);
    GXSetTevKColorSel(St(stage), GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(St(stage), GX_TEV_KASEL_K0_R);
    Colour(stage, GX_CC_TEXA, GX_CC_KONST, GX_CC_TEXA, GX_CC_ZERO, GX_CS_SCALE_1, GX_TEVPREV, GX_TEV_COMP_R8_GT);
    Alpha(stage, GX_CA_TEXA, GX_CA_KONST, GX_CA_TEXA, GX_CA_ZERO, GX_CS_SCALE_1, GX_TEVPREV, GX_TEV_COMP_R8_GT);
}
} // namespace

int psReset(PS_ResetOptions option)
{
    // Forgetting the id makes the next program load in full; with the modulate option that load
    // happens at once.
    prevPShader = ePS_MAXNUM;
    if (option == RESET_OPTION_MODULATE)
        psModulate();
    return kProgrammed;
}

int psGouraud()
{
    if (Cached(ePS_GOURAUD))
        return kAlreadyLoaded;
    VertexColourChannel();
    Counts(-1, 0, 1);
    GXSetTevKColor(GX_KCOLOR0, KColorOne);
    Order(0, -1, -1, GX_COLOR0A0);
    GXSetTevKAlphaSel(St(0), GX_TEV_KASEL_K0_A);
    Colour(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC);
    // Konstant alpha is 255, so the vertex alpha passes through unchanged.
    Alpha(0, GX_CA_ZERO, GX_CA_RASA, GX_CA_KONST, GX_CA_ZERO);
    return kProgrammed;
}

int psReplaceNoAlpha()
{
    if (Cached(ePS_REPLACE_NOALPHA))
        return kAlreadyLoaded;
    // No colour channel is generated from here on. Programs that pass -1 to Counts keep that, so
    // one that reads a vertex colour needs its channel set again first.
    Counts(0, 1, 1);
    TexGen(0, 0);
    GXSetTevKColor(GX_KCOLOR0, GXColor{0, 0, 0, 255});
    Order(0, 0, 0, GX_COLOR_NULL);
    GXSetTevKAlphaSel(St(0), GX_TEV_KASEL_K0_A);
    // The texel is halved, 200 to 100, and the alpha is the constant 255 whatever the texture
    // holds.
    Colour(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_CS_DIVIDE_2);
    Alpha(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
    return kProgrammed;
}

int psModulate()
{
    // The force flag reloads the program even when the id matches. The channel, coordinate and
    // stage setup is then sent again on every call.
    if (Cached(ePS_MODULATE) && !ForceFERenderStates)
        return kAlreadyLoaded;
    prevPShader = ePS_MODULATE;
    VertexColourChannel();
    Counts(-1, 1, 2);
    TexGen(0, 0);
    // The vertex colour doubled out of half range, then times the texel.
    Order(0, -1, -1, GX_COLOR0A0);
    Colour(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_CS_SCALE_2, GX_TEVREG0);
    Alpha(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA, GX_CS_SCALE_2, GX_TEVREG0);
    Order(1, 0, 0, GX_COLOR_NULL);
    // Register 0 holds the doubled vertex colour: 64 becomes 128, so a texel of 200 draws at about
    // 100. A vertex colour of 128 or more saturates at 255 and leaves the texel as it is.
    Colour(1, GX_CC_ZERO, GX_CC_C0, GX_CC_TEXC, GX_CC_ZERO);
    Alpha(1, GX_CA_ZERO, GX_CA_A0, GX_CA_TEXA, GX_CA_ZERO);
    return kProgrammed;
}

int psMotionBlur()
{
    if (Cached(ePS_MOTIONBLUR))
        return kAlreadyLoaded;
    VertexColourChannel();
    Counts(-1, 1, 1);
    TexGen(0, 0);
    Order(0, 0, 0, GX_COLOR0A0);
    Colour(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
    // The blend alpha comes from the vertex alone; the texture's alpha is not used.
    Alpha(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    return kProgrammed;
}

int psGlowBloom(unsigned char threshold)
{
    // The id is noted without asking Cached, because the threshold can differ from call to call
    // and has to be sent each time.
    prevPShader = ePS_GLOWBLOOM;
    Counts(-1, 1, 2);
    TexGen(0, 0);
    GXSetTevKColor(GX_KCOLOR0, GXColor{threshold, 0, 0, 0});
    GXSetTevKColor(GX_KCOLOR1, GlowBloomEnhanceColor);
    ThresholdStage(0);
    Order(1, 0, 0, GX_COLOR_NULL);
    GXSetTevKColorSel(St(1), GX_TEV_KCSEL_K1);
    GXSetTevKAlphaSel(St(1), GX_TEV_KASEL_K1_A);
    // The result is texel + texel x konstant. With the konstant at 255 that doubles the colour,
    // 100 to 200, and the clamp stops it at 255.
    Colour(1, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_TEXC);
    // The thresholded alpha times 64 of 255: a value of 200 that passed the first stage leaves as
    // about 50.
    Alpha(1, GX_CA_ZERO, GX_CA_APREV, GX_CA_KONST, GX_CA_ZERO);
    return kProgrammed;
}

int psDepthTexture()
{
    if (Cached(ePS_DEPTH_TEXTURE))
        return kAlreadyLoaded;
    Counts(-1, 1, 1);
    TexGen(0, 0);
    Order(0, 0, 0, GX_COLOR_NULL);
    // All inputs are zero, so the output is zero colour and zero alpha whatever map 0 holds.
    Colour(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO);
    Alpha(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO);
    return kProgrammed;
}

int psDepthOfField(unsigned char threshold)
{
    // Loaded on every call for the same reason as psGlowBloom: the threshold is a parameter.
    prevPShader = ePS_DEPTH_OF_FIELD;
    Counts(-1, 1, 2);
    TexGen(0, 0);
    GXSetTevKColor(GX_KCOLOR0, GXColor{threshold, 0, 0, 255});
    ThresholdStage(0);
    // The stage shares coordinate 0 with the first.
    Order(1, 0, 0, GX_COLOR_NULL);
    // The scene colour is multiplied by the alpha that passed the threshold, which also becomes
    // the output alpha. With a threshold of 50, a map 1 alpha of 128 gives about half the colour,
    // and one of 40 gives black with alpha 0.
    Colour(1, GX_CC_ZERO, GX_CC_TEXC, GX_CC_APREV, GX_CC_ZERO);
    Alpha(1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    return kProgrammed;
}

namespace
{
// One map-0 stage against konstant colour 0 (the intensity passes).
void IntensityStage(GXColor colour, bool subtract)
{
    Counts(-1, 1, 1);
    TexGen(0, 0);
    GXSetTevKColor(GX_KCOLOR0, colour);
    Order(0, 0, 0, GX_COLOR_NULL);
    GXSetTevKColorSel(St(0), GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(St(0), GX_TEV_KASEL_K0_A);
    // Subtracting gives texel - konstant, clamped at zero: with a konstant of 30, a texel of 100
    // becomes 70 and one of 20 becomes 0. The other branch multiplies, so a konstant of 128 halves
    // the texel. In both the output alpha is the konstant's.
    if (subtract)
        Colour(0, GX_CC_KONST, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_CS_SCALE_1, GX_TEVPREV, GX_TEV_SUB);
    else
        Colour(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_ZERO);
    Alpha(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_KONST);
}
} // namespace

int psIntensityReplacement(GXColor colour)
{
    if (Cached(ePS_INTENSITY_REPLACEMENT))
        return kAlreadyLoaded; // the colour loaded first stays, as the passes rely on
    IntensityStage(colour, true);
    return kProgrammed;
}

int psIntensityAccumulate(GXColor colour)
{
    // As with the replacement pass, a call with a different colour keeps the loaded one until
    // another program or psReset comes between.
    if (Cached(ePS_INTENSITY_ACCUMULATE))
        return kAlreadyLoaded;
    IntensityStage(colour, false);
    return kProgrammed;
}

int psTint()
{
    if (Cached(ePS_TINT))
        return kAlreadyLoaded;
    VertexColourChannel();
    Counts(-1, 1, 1);
    TexGen(0, 0);
    Order(0, 0, 0, GX_COLOR0A0);
    // The same product as in psMotionBlur with the factors exchanged; the separate id means that
    // switching between the two reloads the program.
    Colour(0, GX_CC_ZERO, GX_CC_RASC, GX_CC_TEXC, GX_CC_ZERO);
    Alpha(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA);
    return kProgrammed;
}

int psFEMultiTexture()
{
    if (Cached(ePS_MINIMAP_ALPHA_MASK) && !ForceFERenderStates)
        return kAlreadyLoaded;
    prevPShader = ePS_MINIMAP_ALPHA_MASK;
    // The channel setup is left alone although stage 0 reads vertex colour, so channel 0 must have
    // been set up by an earlier call.
    Counts(-1, 2, 3);
    TexGen(0, 0);
    TexGen(1, 1);
    Order(0, 0, 0, GX_COLOR0A0);
    // The half-range vertex colour taken undoubled: a masked image draws at half its colour.
    Colour(0, GX_CC_ZERO, GX_CC_RASC, GX_CC_TEXC, GX_CC_ZERO);
    Alpha(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    Order(1, 1, 1, GX_COLOR_NULL);
    // Takes the mask's colour away, to zero at the lowest, so that the next stage can add it back
    // without brightening the image.
    Colour(1, GX_CC_TEXC, GX_CC_ZERO, GX_CC_ZERO, GX_CC_CPREV, GX_CS_SCALE_1, GX_TEVPREV, GX_TEV_SUB);
    Alpha(1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    Order(2, 1, 1, GX_COLOR_NULL);
    // The remainder times the mask's alpha, plus the mask's colour. An image value of 100 under a
    // mask colour of 30 is 70 here: at mask alpha 255 it returns to 100, at alpha 0 only the
    // mask's 30 shows.
    Colour(2, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXA, GX_CC_TEXC);
    Alpha(2, GX_CA_ZERO, GX_CA_APREV, GX_CA_TEXA, GX_CA_ZERO);
    return kProgrammed;
}

int psRVM()
{
    if (Cached(ePS_RVM))
        return kAlreadyLoaded;
    Counts(-1, 2, 2);
    TexGen(0, 0);
    // Both maps use vertex coordinate 0, so the mask in map 1 covers the same area as the image.
    TexGen(1, 0);
    Order(0, 0, 0, GX_COLOR_NULL);
    Colour(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC);
    Alpha(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    Order(1, 1, 1, GX_COLOR_NULL);
    // The image is scaled by the alpha of map 1, and that alpha, not the image's own, is the
    // output alpha.
    Colour(1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_TEXA, GX_CC_ZERO);
    Alpha(1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_TEXA);
    return kProgrammed;
}

namespace
{
// The two indirect stages of the screen contrast: both read map 2 through coordinate 1; combiner
// stages 2 and 3 look the ramp up at the offsets they give.
void ContrastIndirect()
{
    // Must follow Counts, which sets the number of indirect stages to zero and all combiner stages
    // to direct.
    GXSetNumIndStages(2);
    // The exponent 1 doubles the matrix, so its 0.2 acts as 0.4: an indirect component of 100
    // moves the lookup by about 40 texels in t. The second matrix likewise gives about 20 in s.
    GXSetIndTexMtx(GX_ITM_0, TEV2_BlackBloomIndirectMtx, 1);
    GXSetIndTexMtx(GX_ITM_1, TEV3_ColourBloomIndirectMtx, 1);
    GXSetIndTexOrder(GX_INDTEXSTAGE0, GX_TEXCOORD1, GX_TEXMAP2);
    GXSetIndTexOrder(GX_INDTEXSTAGE1, GX_TEXCOORD1, GX_TEXMAP2);
    GXSetIndTexCoordScale(GX_INDTEXSTAGE0, GX_ITS_1, GX_ITS_1);
    GXSetIndTexCoordScale(GX_INDTEXSTAGE1, GX_ITS_1, GX_ITS_1);
    // GX_ITW_0 drops the stage's regular coordinate, so the offset alone picks the ramp texel:
    // stage 2 reads along t at s 0, and stage 3 along s at t 0. Without a bias the 8-bit
    // components give offsets from zero upwards.
    GXSetTevIndirect(St(2), GX_INDTEXSTAGE0, GX_ITF_8, GX_ITB_NONE, GX_ITM_0, GX_ITW_0, GX_ITW_0, GX_FALSE, GX_FALSE,
                     GX_ITBA_OFF);
    GXSetTevIndirect(St(3), GX_INDTEXSTAGE1, GX_ITF_8, GX_ITB_NONE, GX_ITM_1, GX_ITW_0, GX_ITW_0, GX_FALSE, GX_FALSE,
                     GX_ITBA_OFF);
}
} // namespace

int psZEPHScreenContrast()
{
    if (Cached(ePS_SCREEN_CONTRAST))
        return kAlreadyLoaded;
    Counts(-1, 2, 5);
    TexGen(0, 0);
    TexGen(1, 0);
    ContrastIndirect();
    // The konstants are sent only when the program loads, so a change to these globals shows after
    // the next load and not on a cached call.
    GXSetTevKColor(GX_KCOLOR0, ZEPHPulseBrightness);
    GXSetTevKColor(GX_KCOLOR1, ZEPHDesaturation);
    GXSetTevKColor(GX_KCOLOR3, ZEPHColourTint);
    // Luminance, with the pulse in alpha.
    Order(0, 1, 2, GX_COLOR_NULL);
    GXSetTevKAlphaSel(St(0), GX_TEV_KASEL_K0_A);
    Colour(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_TEXC, GX_CS_SCALE_1, GX_TEVREG0);
    // Map 2's alpha times the pulse, doubled: with the pulse at 255, an alpha of 100 becomes 200,
    // and 128 or more saturates. Register A0 carries this through to the final alpha.
    Alpha(0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_ZERO, GX_CS_SCALE_2, GX_TEVREG0);
    // Desaturation between luminance and the scene.
    Order(1, 1, 0, GX_COLOR_NULL);
    GXSetTevKColorSel(St(1), GX_TEV_KCSEL_K1);
    // The konstant is the share of the scene in each channel, the rest being luminance. With (0,
    // 4, 32) red is pure luminance and blue takes about an eighth of the scene.
    Colour(1, GX_CC_C0, GX_CC_TEXC, GX_CC_KONST, GX_CC_ZERO, GX_CS_SCALE_1, GX_TEVREG1);
    Alpha(1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0, GX_CS_SCALE_1, GX_TEVREG1);
    // The ramp's curve, then its tint.
    Order(2, 0, 1, GX_COLOR_NULL);
    Colour(2, GX_CC_ZERO, GX_CC_C1, GX_CC_TEXC, GX_CC_ZERO);
    Alpha(2, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0);
    Order(3, 0, 1, GX_COLOR_NULL);
    GXSetTevKColorSel(St(3), GX_TEV_KCSEL_K3);
    // Adds a mix of the pulse and the tint to stage 2's result: where the ramp is black the pulse
    // is added, where it is white the tint. The output goes to register 2 so that stage 2's colour
    // stays in the previous register for stage 4.
    Colour(3, GX_CC_A0, GX_CC_KONST, GX_CC_TEXC, GX_CC_CPREV, GX_CS_SCALE_1, GX_TEVREG2);
    Alpha(3, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0, GX_CS_SCALE_1, GX_TEVREG2);
    // Mixed back by the scene.
    Order(4, 1, 0, GX_COLOR_NULL);
    // The scene colour picks between the two results in each channel: dark pixels keep stage 2's
    // colour, bright ones move towards the tinted one of stage 3.
    Colour(4, GX_CC_CPREV, GX_CC_C2, GX_CC_TEXC, GX_CC_ZERO);
    Alpha(4, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0);
    return kProgrammed;
}

namespace
{
// Texture coordinate 0 through the texture's scroll matrix.
void ScrolledCoord()
{
    TexGen(0, 0, GX_TEXMTX0);
}

// colour = 2 T0 RAS; alpha = T0a times RASa, or K0a when konst_alpha.
void LitTextureStage(bool konst_alpha)
{
    Order(0, 0, 0, GX_COLOR0A0);
    // The doubling makes a vertex colour of 128 neutral: a texel of 100 stays at about 100, and
    // with a vertex colour of 64 it drops to about 50.
    Colour(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO, GX_CS_SCALE_2);
    if (konst_alpha)
    {
        GXSetTevKAlphaSel(St(0), GX_TEV_KASEL_K0_A);
        Alpha(0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_ZERO);
    }
    else
    {
        Alpha(0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
    }
}

void ModelWorld()
{
    Counts(-1, 1, 1);
    ScrolledCoord();
    // LitTextureStage reads konstant 0 for alpha, so it has to be set here; at 255 the texture's
    // alpha is kept and the vertex alpha plays no part.
    GXSetTevKColor(GX_KCOLOR0, KColorOne);
    LitTextureStage(true);
}

void ModelWorldReflect()
{
    Counts(-1, 2, 4);
    TexGen(0, 0);
    // The reflection coordinate is made from the vertex position, not from a vertex coordinate, so
    // the draw needs its projection in GX_TEXMTX2.
    GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX3x4, GX_TG_POS, GX_TEXMTX2, GX_FALSE, GX_PTIDENTITY);
    GXSetTevKColor(GX_KCOLOR0, KColorWorldSpecular);
    Order(0, -1, -1, GX_COLOR0A0);
    Colour(0, GX_CC_ZERO, GX_CC_ZERO, GX_CC_ZERO, GX_CC_RASC, GX_CS_SCALE_2, GX_TEVREG0);
    Alpha(0, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_RASA, GX_CS_SCALE_2, GX_TEVREG0);
    Order(1, 0, 0, GX_COLOR_NULL);
    Colour(1, GX_CC_ZERO, GX_CC_TEXC, GX_CC_C0, GX_CC_ZERO, GX_CS_SCALE_1, GX_TEVREG0);
    Alpha(1, GX_CA_ZERO, GX_CA_TEXA, GX_CA_A0, GX_CA_ZERO, GX_CS_SCALE_1, GX_TEVREG0);
    // The reflection, weighted by the specular konstant's alpha.
    Order(2, 1, 1, GX_COLOR_NULL);
    GXSetTevKColorSel(St(2), GX_TEV_KCSEL_K0_A);
    Colour(2, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_C0, GX_CS_SCALE_1, GX_TEVREG1);
    Alpha(2, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0, GX_CS_SCALE_1, GX_TEVREG1);
    Order(3, -1, -1, GX_COLOR_NULL);
    // Blends the plain colour and the reflecting one by the surface alpha, which is the texel's
    // alpha times the doubled vertex alpha. At alpha 0 no reflection shows; at 255 the full
    // weighted reflection is added.
    Colour(3, GX_CC_C0, GX_CC_C1, GX_CC_A0, GX_CC_ZERO);
    Alpha(3, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0);
}

// The packed (R, G, B, 0) environment colour as a konstant.
GXColor PackedColour(uint32_t rgb0)
{
    // Red is in the top byte: 0x40608000 gives (64, 96, 128, 0).
    return GXColor{static_cast<u8>(rgb0 >> 24), static_cast<u8>(rgb0 >> 16), static_cast<u8>(rgb0 >> 8),
                   static_cast<u8>(rgb0)};
}

void CarHarmonicsKonsts(eLightMaterial *material, int use_material)
{
    // Zero colours stand in when no material applies; the tint is then black, and the environment
    // map adds nothing in stage 5.
    GXColor k0 = {0, 0, 0, 0};
    GXColor k1 = {0, 0, 0, 0};
    if (use_material && material && material->PlatInfo)
    {
        k0 = PackedColour(material->PlatInfo->EnvmapMinRGB);
        k1 = PackedColour(material->PlatInfo->EnvmapMaxRGB);
    }
    GXSetTevKColor(GX_KCOLOR0, k0);
    GXSetTevKColor(GX_KCOLOR1, k1);
}

// Alpha register 0 kept through a stage that works on colour only.
void KeepA0(int stage)
{
    // A combiner stage has no way to leave alpha out, and stale settings from another program
    // could overwrite the register. Writing A0 back to itself keeps the surface alpha for stage 5.
    Alpha(stage, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0, GX_CS_SCALE_1, GX_TEVREG0);
}

void ModelCarLightHarmonics(eLightMaterial *material, int use_material)
{
    Counts(-1, 2, 6);
    TexGen(0, 0);
    // The coordinate comes from the normal, is normalised after GX_TEXMTX1 and then goes through
    // GX_PTTEXMTX1, so the draw must load both matrices.
    GXSetTexCoordGen2(GX_TEXCOORD1, GX_TG_MTX3x4, GX_TG_NRM, GX_TEXMTX1, GX_TRUE, GX_PTTEXMTX1);
    CarHarmonicsKonsts(material, use_material);
    // Diffuse from the first vertex colour, the highlight from the second.
    Order(0, 0, 0, GX_COLOR0A0);
    // Halved here and multiplied by 4 in stage 5, which makes 2 x texel x vertex colour in the
    // end: 200 and 128 give about 50 here and 200 on screen. The clamp is off so that register 1
    // can exceed 255; it is read only as input d, the one that accepts the wider range.
    Colour(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO, GX_CS_DIVIDE_2, GX_TEVREG0, GX_TEV_ADD, GX_FALSE);
    Alpha(0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO, GX_CS_SCALE_1, GX_TEVREG0);
    Order(1, -1, -1, GX_COLOR1A1);
    Colour(1, GX_CC_ZERO, GX_CC_RASC, GX_CC_A0, GX_CC_C0, GX_CS_SCALE_1, GX_TEVREG1, GX_TEV_ADD, GX_FALSE);
    KeepA0(1);
    // The environment tint between the material's two colours by the second vertex alpha.
    Order(2, -1, -1, GX_COLOR1A1);
    GXSetTevKColorSel(St(2), GX_TEV_KCSEL_K0);
    Colour(2, GX_CC_ZERO, GX_CC_KONST, GX_CC_RASA, GX_CC_ZERO, GX_CS_SCALE_1, GX_TEVREG2);
    KeepA0(2);
    Order(3, -1, -1, GX_COLOR1A1);
    GXSetTevKColorSel(St(3), GX_TEV_KCSEL_K1);
    // Together with stage 2 this gives alpha x konstant 0 + (1 - alpha) x konstant 1: a second
    // vertex alpha of 255 selects EnvmapMinRGB, 0 selects EnvmapMaxRGB, and values between blend
    // them.
    Colour(3, GX_CC_KONST, GX_CC_ZERO, GX_CC_RASA, GX_CC_C2, GX_CS_SCALE_1, GX_TEVREG2);
    KeepA0(3);
    Order(4, 1, 1, GX_COLOR_NULL);
    Colour(4, GX_CC_ZERO, GX_CC_TEXC, GX_CC_C2, GX_CC_ZERO, GX_CS_SCALE_1, GX_TEVREG2);
    KeepA0(4);
    Order(5, -1, -1, GX_COLOR_NULL);
    // The tinted environment is weighted by the surface alpha and added to diffuse and highlight
    // before the scale of 4 applies to the sum.
    Colour(5, GX_CC_ZERO, GX_CC_C2, GX_CC_A0, GX_CC_C1, GX_CS_SCALE_4);
    // Doubled because the vertex alpha is in half range: 128 with an opaque texel ends at 255.
    Alpha(5, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_A0, GX_CS_SCALE_2);
}

void ModelDynamicLight()
{
    Counts(-1, 1, 1);
    TexGen(0, 0);
    LitTextureStage(false);
}

void ModelLayeredSky()
{
    Counts(-1, 1, 1);
    ScrolledCoord();
    GXSetTevKColor(GX_KCOLOR0, TweakKColorSky);
    Order(0, 0, 0, GX_COLOR0A0);
    GXSetTevKColorSel(St(0), GX_TEV_KCSEL_K0);
    GXSetTevKAlphaSel(St(0), GX_TEV_KASEL_K0_A);
    // The vertex colour is not used and nothing is doubled; with the white sky konstant the texel
    // appears unchanged.
    Colour(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_ZERO);
    Alpha(0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_KONST, GX_CA_ZERO);
}

void ModelParticle()
{
    Counts(-1, 1, 1);
    ScrolledCoord();
    LitTextureStage(false);
}

void ModelShadowModulate()
{
    Counts(-1, 1, 2);
    ScrolledCoord();
    GXSetTevKColor(GX_KCOLOR0, KShadowRGBA);
    for (int stage = 0; stage < 2; ++stage)
    {
        Order(stage, 0, 0, GX_COLOR0A0);
        GXSetTevKColorSel(St(stage), GX_TEV_KCSEL_K0);
        GXSetTevKAlphaSel(St(stage), GX_TEV_KASEL_K0_A);
    }
    Colour(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_KONST, GX_CC_ZERO);
    Alpha(0, GX_CA_ZERO, GX_CA_TEXA, GX_CA_RASA, GX_CA_ZERO);
    // The second stage applies the konstant again, so 128 darkens twice: a texel of 200 goes to
    // about 100 and then about 50. The alpha konstant of 255 leaves the alpha at texel times
    // vertex.
    Colour(1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO);
    Alpha(1, GX_CA_ZERO, GX_CA_APREV, GX_CA_KONST, GX_CA_ZERO);
}
} // namespace

int ps_Model(eModelPixelShaderId id, eLightMaterial *material, int use_material)
{
    // Set without a comparison, so the program and the material's colours are sent on each call,
    // and a cached program requested afterwards sees a different id and reloads.
    prevPShader = ePS_MODEL;
    switch (id)
    {
        case EPSHADER_WORLD:
            ModelWorld();
            break;
        case EPSHADER_WORLDREFLECT:
            ModelWorldReflect();
            break;
        case EPSHADER_CARLIGHT_HARMONICS:
            ModelCarLightHarmonics(material, use_material);
            break;
        case EPSHADER_DYNAMICLIGHT:
            ModelDynamicLight();
            break;
        case EPSHADER_LAYERED_SKY:
            ModelLayeredSky();
            break;
        case EPSHADER_PARTICLE:
            ModelParticle();
            break;
        case EPSHADER_SHADOWMODULATE:
            ModelShadowModulate();
            break;
        default:
            // No program of that id: the combiner stays as it was.
            break;
    }
    return kProgrammed;
}

int ps_Lighting(int lights, int material_from_vertex, int)
{
    // Lights beyond the four hardware lights the masks name use all four.
    const int n = lights < 0 ? 0 : (lights > 4 ? 4 : lights);
    // Modes 0..4 count the lights with the material from the register, and 5..9 the same with the
    // material from the vertex: 3 lights with vertex material give 8.
    CurrentLightingMode = n + (material_from_vertex ? 5 : 0);
    gx_LightAmbient(1);
    const GXColorSrc material = material_from_vertex ? GX_SRC_VTX : GX_SRC_REG;
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0, GX_TRUE, GX_SRC_REG, material, _lightMasks[n], GX_DF_CLAMP, GX_AF_NONE);
    // Alpha is not lit, so it comes straight from the chosen material source and the light mask
    // has no effect on it.
    GXSetChanCtrl(GX_ALPHA0, GX_FALSE, GX_SRC_REG, material, _lightMasks[n], GX_DF_NONE, GX_AF_NONE);
    return kProgrammed;
}

// Supplies the two unlit vertex colours that the car harmonics program reads as GX_COLOR0A0 and
// GX_COLOR1A1; that program leaves the channel count alone, so this setup must be in force when it
// draws. As lighting is off and the material comes from the vertex, the grey registers do not
// reach the output.
int ps_Lighting2VertexChannels(int)
{
    GXSetNumChans(2);
    GXSetChanAmbColor(GX_COLOR0A0, KColorGrey);
    GXSetChanMatColor(GX_COLOR0A0, KColorGrey);
    GXSetChanAmbColor(GX_COLOR1A1, KColorGrey);
    GXSetChanMatColor(GX_COLOR1A1, KColorGrey);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    GXSetChanCtrl(GX_COLOR1A1, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    CurrentLightingMode = LM_DOUBLECHANNEL_NO_LIGHT_AND2VERT;
    return kProgrammed;
}

int ps_NoLighting(int material_from_vertex, int)
{
    gx_LightAmbient(0);
    GXSetNumChans(1);
    // With lighting off the channel outputs the material itself, either the vertex colour or the
    // material register set elsewhere.
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, material_from_vertex ? GX_SRC_VTX : GX_SRC_REG, 0, GX_DF_NONE,
                  GX_AF_NONE);
    CurrentLightingMode = material_from_vertex ? LM_SINGLECHANNEL_NO_LIGHT_FROMVERT : LM_SINGLECHANNEL_NO_LIGHT;
    return kProgrammed;
}
