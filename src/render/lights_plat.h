#pragma once
// The platform form of light materials and the hardware light registers of lit drawing: each
// loaded material gets a minimum-plus-range record (a slot of a 160-slot pool that grows when
// full, made by elInitPlat) with its environment colours packed, after the fixed per-material
// tweaks of glass, window tints and paints. Main thread only.
#include "base/bvector.h"
#include "host/gx_combiner.h"
#include "host/gx_state.h"

#include <cstdint>

// Colours are half range for the combiner: 128 is 1.0.
struct eLightMaterialPlatInfo
{
    float DiffuseMinR, DiffuseMinG, DiffuseMinB, DiffuseMinA; // at no light
    float DiffuseRngR, DiffuseRngG, DiffuseRngB, DiffuseRngA; // added at full light
    float SpecularMinR, SpecularMinG, SpecularMinB;
    float SpecularRngR, SpecularRngG, SpecularRngB;
    float SpecularPower, EnvmapPower;
    // (1 - power) x the bits of 1.0 read as an integer: the added term of the exponent-bit power.
    float SpecularPowerBias, EnvmapPowerBias;
    uint32_t EnvmapMinRGB; // packed (R, G, B, 0), red in the top byte, 128 is 1.0
    uint32_t EnvmapMaxRGB;
    void *pLightMaterialScaleTextureInfo;
    void *pLightMaterialScalePixels;
};

constexpr unsigned int eLightMaterialHash(const char *name)
{
    unsigned int h = 0xFFFFFFFFu;
    for (; *name; ++name)
        h = h * 33u + static_cast<unsigned char>(*name);
    return h;
}

// Light materials by the name hash of their name.
enum eLightMaterialID : unsigned int
{
    ELMID_DEFAULT = eLightMaterialHash("DEFAULT"),
    ELMID_CLEARPLASTIC = eLightMaterialHash("CLEARPLASTIC"),
    ELMID_HEADLIGHTGLASS = eLightMaterialHash("HEADLIGHTGLASS"),
    ELMID_MOLDINGS = eLightMaterialHash("MOLDINGS"),
    ELMID_WINDOWMASK = eLightMaterialHash("WINDOWMASK"),
    ELMID_WINDSHIELD = eLightMaterialHash("WINDSHIELD"),
    ELMID_WINDSHIELD_TINT_L1_BLACK = eLightMaterialHash("WINDSHIELD_TINT_L1_BLACK"),
    ELMID_WINDSHIELD_TINT_L1_GREEN = eLightMaterialHash("WINDSHIELD_TINT_L1_GREEN"),
    ELMID_WINDSHIELD_TINT_L1_MBLACK = eLightMaterialHash("WINDSHIELD_TINT_L1_MBLACK"),
    ELMID_WINDSHIELD_TINT_L1_MBLUE = eLightMaterialHash("WINDSHIELD_TINT_L1_MBLUE"),
    ELMID_WINDSHIELD_TINT_L1_MGREEN = eLightMaterialHash("WINDSHIELD_TINT_L1_MGREEN"),
    ELMID_WINDSHIELD_TINT_L1_MRED = eLightMaterialHash("WINDSHIELD_TINT_L1_MRED"),
    ELMID_WINDSHIELD_TINT_L2_AQUA = eLightMaterialHash("WINDSHIELD_TINT_L2_AQUA"),
    ELMID_WINDSHIELD_TINT_L2_BLACK = eLightMaterialHash("WINDSHIELD_TINT_L2_BLACK"),
    ELMID_WINDSHIELD_TINT_L2_BLUE = eLightMaterialHash("WINDSHIELD_TINT_L2_BLUE"),
    ELMID_WINDSHIELD_TINT_L2_GOLD = eLightMaterialHash("WINDSHIELD_TINT_L2_GOLD"),
    ELMID_WINDSHIELD_TINT_L2_GRAPE = eLightMaterialHash("WINDSHIELD_TINT_L2_GRAPE"),
    ELMID_WINDSHIELD_TINT_L2_GREEN = eLightMaterialHash("WINDSHIELD_TINT_L2_GREEN"),
    ELMID_WINDSHIELD_TINT_L2_LAVENDER = eLightMaterialHash("WINDSHIELD_TINT_L2_LAVENDER"),
    ELMID_WINDSHIELD_TINT_L2_LIME = eLightMaterialHash("WINDSHIELD_TINT_L2_LIME"),
    ELMID_WINDSHIELD_TINT_L2_ORANGE = eLightMaterialHash("WINDSHIELD_TINT_L2_ORANGE"),
    ELMID_WINDSHIELD_TINT_L2_PINK = eLightMaterialHash("WINDSHIELD_TINT_L2_PINK"),
    ELMID_WINDSHIELD_TINT_L2_RED = eLightMaterialHash("WINDSHIELD_TINT_L2_RED"),
    ELMID_WINDSHIELD_TINT_L2_YELLOW = eLightMaterialHash("WINDSHIELD_TINT_L2_YELLOW"),
    ELMID_WINDSHIELD_TINT_L3_AQUA = eLightMaterialHash("WINDSHIELD_TINT_L3_AQUA"),
    ELMID_WINDSHIELD_TINT_L3_BLACK = eLightMaterialHash("WINDSHIELD_TINT_L3_BLACK"),
    ELMID_WINDSHIELD_TINT_L3_BLUE = eLightMaterialHash("WINDSHIELD_TINT_L3_BLUE"),
    ELMID_WINDSHIELD_TINT_L3_GOLD = eLightMaterialHash("WINDSHIELD_TINT_L3_GOLD"),
    ELMID_WINDSHIELD_TINT_L3_GRAPE = eLightMaterialHash("WINDSHIELD_TINT_L3_GRAPE"),
    ELMID_WINDSHIELD_TINT_L3_GREEN = eLightMaterialHash("WINDSHIELD_TINT_L3_GREEN"),
    ELMID_WINDSHIELD_TINT_L3_LAVENDER = eLightMaterialHash("WINDSHIELD_TINT_L3_LAVENDER"),
    ELMID_WINDSHIELD_TINT_L3_LIME = eLightMaterialHash("WINDSHIELD_TINT_L3_LIME"),
    ELMID_WINDSHIELD_TINT_L3_ORANGE = eLightMaterialHash("WINDSHIELD_TINT_L3_ORANGE"),
    ELMID_WINDSHIELD_TINT_L3_PINK = eLightMaterialHash("WINDSHIELD_TINT_L3_PINK"),
    ELMID_WINDSHIELD_TINT_L3_RED = eLightMaterialHash("WINDSHIELD_TINT_L3_RED"),
    ELMID_WINDSHIELD_TINT_L3_YELLOW = eLightMaterialHash("WINDSHIELD_TINT_L3_YELLOW"),
    ELMID_CUSTOMPAINT_11 = eLightMaterialHash("CUSTOMPAINT_11"),
    ELMID_METPAINTSILVER = eLightMaterialHash("METPAINTSILVER"),
    ELMID_REGPAINTWHITE = eLightMaterialHash("REGPAINTWHITE"),
};
static_assert(ELMID_DEFAULT == 0x2C420D64u, "material ids are bStringHash of the names");

// Tuning of the platform records and the lighting of car strips.
extern float hack_LightColourScale;
extern float hack_SpecScale;        // outside racing
extern float hack_SpecScale_InGame; // while racing
extern float arn_AlphaMin, arn_AlphaMax;
extern int arn_HackAlpha; // arn_AlphaMin and arn_AlphaMax replace every material's alpha
extern float arnMinA, arnMaxA, arnEnvMax;
extern int arn_EnableDiffuse, arn_EnableAlpha, arn_EnableSpec, arn_EnableEnv;

// Ambient colour of lit drawing, components 0 to 255.
extern bVector4 eLamb;

// Makes the pool of platform records once.
void elInitPlat();
// The records in use (for the pool's tests).
int elCountPlatInfos();

// c with its four bytes reversed: data colours are stored little-endian.
unsigned int PlatConvertColor(unsigned int c);
// The hardware light of index 0 to 7 (1 << i); 0 for any other index.
GXLightID GetLightID(int i);
// (x, y, z) truncated and clamped to 0..255, alpha 255.
GXColor gx_LightColour(const bVector4 &c);
// The ambient register of COLOR0A0: gx_LightColour(eLamb) when lit, else opaque black.
void gx_LightAmbient(int lit);
