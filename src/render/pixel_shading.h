#pragma once
// Pixel shading: the one owner of the combiner (TEV), the colour channels and the texture-coordinate
// generators. Every draw first asks for one named set-up; the set-up loaded last is remembered in
// prevPShader so that a repeated request sends nothing and returns -1 (0 when it programmed).
// Code that touches combiner state behind this layer calls psReset so the next request reprograms.
// Colours reach the combiner in half range (128 is 1.0), so set-ups that multiply by the
// rasterised colour double it first. Main thread only.
#include "host/gx_state.h"

struct eLightMaterial;

enum eShaderMode
{
    ePS_LINE = 0,
    ePS_GOURAUD = 1,
    ePS_REPLACE = 2,
    ePS_REPLACE_NOALPHA = 3,
    ePS_MODULATE = 4,
    ePS_MODULATE_NORMAL_AS_STQ = 5,
    ePS_MOTIONBLUR = 6,
    ePS_GLOWBLOOM = 7,
    ePS_DEPTH_TEXTURE = 8,
    ePS_DEPTH_OF_FIELD = 9,
    ePS_INTENSITY_REPLACEMENT = 10,
    ePS_INTENSITY_ACCUMULATE = 11,
    ePS_TINT = 12,
    ePS_HORIZON_FOG = 13,
    ePS_SCREEN_CONTRAST = 14,
    ePS_MINIMAP_ALPHA_MASK = 15,
    ePS_NOS_GAUGE_ALPHA_MASK = 16,
    ePS_RVM = 17,
    ePS_MODEL = 18,
    ePS_MAXNUM = 19, // no set-up loaded
};

enum eModelPixelShaderId
{
    EPSHADER_NONE = -1,
    EPSHADER_WORLD = 0,
    EPSHADER_WORLDREFLECT = 1,
    EPSHADER_CARLIGHT_HARMONICS = 2,
    EPSHADER_DYNAMICLIGHT = 3,
    EPSHADER_LAYERED_SKY = 4,
    EPSHADER_PARTICLE = 5,
    EPSHADER_SHADOWMODULATE = 6,
    EPSHADER_NUM = 7,
};

enum PS_ResetOptions
{
    RESET_OPTION_DEFAULT = 0,
    RESET_OPTION_MODULATE = 1, // also leaves psModulate loaded
};

enum ePixelShaderLightingMode
{
    LM_ERROR = -1,
    LM_SINGLECHANNEL_NO_LIGHT = 0,
    LM_SINGLECHANNEL_ONE_LIGHT = 1,
    LM_SINGLECHANNEL_TWO_LIGHTS = 2,
    LM_SINGLECHANNEL_THREE_LIGHTS = 3,
    LM_SINGLECHANNEL_FOUR_LIGHTS = 4,
    LM_SINGLECHANNEL_NO_LIGHT_FROMVERT = 5,
    LM_SINGLECHANNEL_ONE_LIGHT_FROMVERT = 6,
    LM_SINGLECHANNEL_TWO_LIGHTS_FROMVERT = 7,
    LM_SINGLECHANNEL_THREE_LIGHTS_FROMVERT = 8,
    LM_SINGLECHANNEL_FOUR_LIGHTS_FROMVERT = 9,
    LM_DOUBLECHANNEL_NO_LIGHT_AND2VERT = 10,
    NUM_LIGHTING_MODES = 11,
};

// The set-up loaded last (eShaderMode), ePS_MAXNUM at start.
extern int prevPShader;
// The channel set-up loaded last (ePixelShaderLightingMode), LM_ERROR at start.
extern int CurrentLightingMode;
// While set, psModulate and psFEMultiTexture reprogram even when already loaded.
extern bool ForceFERenderStates;
// Hardware light masks by number of lights (lights 0 to 3).
extern const unsigned int _lightMasks[5];

// Konstant colours the set-ups read (tweakable; the display frame and visual treatment rewrite some).
extern GXColor KColorOne;
extern GXColor KColorGrey;
extern GXColor KColorWorldSpecular; // the display frame writes its alpha
extern GXColor GlowBloomEnhanceColor;
extern GXColor ZEPHPulseBrightness; // the three ZEPH colours are rewritten every frame
extern GXColor ZEPHDesaturation;
extern GXColor ZEPHColourTint;
extern GXColor TweakKColorSky;
extern GXColor KShadowRGBA; // the display frame writes its alpha
// The display frame's name for the sky konstant.
inline GXColor &KColorSky = TweakKColorSky;

// Indirect matrices of the screen contrast (2 x 3, row major, applied doubled).
extern float TEV2_BlackBloomIndirectMtx[2][3];
extern float TEV3_ColourBloomIndirectMtx[2][3];

// Each returns 0 after programming, -1 when its set-up was loaded already (nothing sent).
int psReset(PS_ResetOptions option);
int psGouraud();
int psReplaceNoAlpha();
int psModulate();
int psMotionBlur();
int psGlowBloom(unsigned char threshold); // always programs
int psDepthTexture();
int psDepthOfField(unsigned char threshold); // always programs
// While loaded, a request with another colour is ignored (the first colour stays).
int psIntensityReplacement(GXColor colour);
int psIntensityAccumulate(GXColor colour);
int psTint();
int psFEMultiTexture();
int psZEPHScreenContrast();
int psRVM();

// The model set-ups (always program, prevPShader = ePS_MODEL). material feeds the car light
// harmonics' konstants when use_material is set and the material has its platform record.
int ps_Model(eModelPixelShaderId id, eLightMaterial *material, int use_material);

// Colour channels only; none changes prevPShader. The option arguments are not read.
int ps_Lighting(int lights, int material_from_vertex, int option);
int ps_Lighting2VertexChannels(int option);
int ps_NoLighting(int material_from_vertex, int option);
