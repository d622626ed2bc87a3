/*
 * Turns a material's authored minimum and maximum colours into a record of minimum plus range, so
 * lighting can evaluate min + range x weight per vertex. UpdatePlatInfo drives the path:
 * ScaledValues multiplies in the scales, ApplyTweaks alters the result for particular name hashes,
 * and Store writes the floats, power biases and packed environment colours. CreatePlatInfo has to
 * succeed first, because an update without a record does nothing. Records come from one shared
 * pool made on first use. The functions at the end convert colours and light indices to the forms
 * the GX calls take.
 */
#include "render/lights_plat.h"

#include "base/slot_pool.h"
#include "render/lights.h"

#include <cstddef>

// Multiplies the light colours in Prepare, so diffuse and specular both follow it.
float hack_LightColourScale = 0.8f;
float hack_SpecScale = 18.0f;
float hack_SpecScale_InGame = 1.0f;
float arn_AlphaMin = 0.0f;
float arn_AlphaMax = 1.0f;
// With the default limits 0 and 1 above, switching this on makes alpha equal to the facing term
// itself.
int arn_HackAlpha = 0;
// These three are read when a record is built, so a change shows only after UpdatePlatInfo runs
// again on the headlight glass.
float arnMinA = 0.2f;
float arnMaxA = 0.6f;
float arnEnvMax = 0.5f;
// The four switches are tested per vertex after the full calculation: 0 blanks a channel but saves
// no work.
int arn_EnableDiffuse = 1;
int arn_EnableAlpha = 1;
int arn_EnableSpec = 1;
int arn_EnableEnv = 1;

bVector4 eLamb = bVector4(0.0f, 0.0f, 0.0f, 0.0f);

namespace
{
constexpr int kNumPlatInfoSlots = 160;
constexpr float kOneBits = 1065353216.0f; // the bits of 1.0f read as an integer

// Null until the first elInitPlat; counting and destroying test for that, so both may run before
// the pool exists.
SlotPool *eLightMaterialPlatInfoSlotPool = nullptr;

u8 LightByte(float v)
{
    // The negated test also sends NaN to 0, which would otherwise reach the cast, where an
    // unrepresentable value is undefined.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<u8>(v);
}

struct Rgb
{
    float r, g, b;
};

Rgb Scaled(float scale, float r, float g, float b)
{
    return Rgb{scale * r, scale * g, scale * b};
}

// The result is not clamped: a negative range is valid and makes a colour fall as the weight
// rises.
Rgb Minus(const Rgb &a, const Rgb &b)
{
    return Rgb{a.r - b.r, a.g - b.g, a.b - b.b};
}

// Each component x 128 (128 is 1.0), clamped to a byte; red in the top byte, the low byte 0.
uint32_t PackEnvColour(const Rgb &c)
{
    // The casts come before the shifts because a byte promotes to signed int, where 128 << 24
    // would overflow. Grey 0.5 gives 64 per component, so 0x40404000.
    return static_cast<uint32_t>(LightByte(c.r * 128.0f)) << 24 | static_cast<uint32_t>(LightByte(c.g * 128.0f)) << 16 |
           static_cast<uint32_t>(LightByte(c.b * 128.0f)) << 8;
}

// The platform values before they are stored.
struct PlatValues
{
    // Diffuse, specular and alpha are held as minimum and range, but the environment as two end
    // colours. Changing a minimum alone therefore also moves the far end of the first three.
    Rgb diffuseMin, diffuseRng, specularMin, specularRng, envMin, envMax;
    float alphaMin, alphaRng;
    float envmapPower;
};

PlatValues ScaledValues(const eLightMaterialData &d)
{
    PlatValues v;
    v.diffuseMin = Scaled(d.DiffuseMinScale, d.DiffuseMinR, d.DiffuseMinG, d.DiffuseMinB);
    // The range is taken between the scaled ends. A minimum of 0.5 x 0.4 = 0.2 and a maximum of
    // 1.0 x 0.9 = 0.9 give a range of 0.7. Alpha has no scale.
    v.diffuseRng = Minus(Scaled(d.DiffuseMaxScale, d.DiffuseMaxR, d.DiffuseMaxG, d.DiffuseMaxB), v.diffuseMin);
    v.alphaMin = d.DiffuseMinA;
    v.alphaRng = d.DiffuseMaxA - d.DiffuseMinA;
    v.specularMin = Scaled(d.SpecularMinScale, d.SpecularMinR, d.SpecularMinG, d.SpecularMinB);
    v.specularRng = Minus(Scaled(d.SpecularMaxScale, d.SpecularMaxR, d.SpecularMaxG, d.SpecularMaxB), v.specularMin);
    v.envMin = Scaled(d.EnvmapMinScale, d.EnvmapMinR, d.EnvmapMinG, d.EnvmapMinB);
    v.envMax = Scaled(d.EnvmapMaxScale, d.EnvmapMaxR, d.EnvmapMaxG, d.EnvmapMaxB);
    v.envmapPower = d.EnvmapPower;
    return v;
}

// The table length is deduced from the argument, so adding an id to a table needs no other change.
template <size_t N>
bool IsAnyOf(unsigned int hash, const eLightMaterialID (&ids)[N])
{
    for (eLightMaterialID id : ids)
        if (hash == id)
            return true;
    return false;
}

constexpr eLightMaterialID kTintsL1[] = {ELMID_WINDSHIELD, ELMID_WINDSHIELD_TINT_L1_BLACK,
                                                              ELMID_WINDSHIELD_TINT_L1_GREEN};
constexpr eLightMaterialID kTintsL1Mirrored[] = {
    ELMID_WINDSHIELD_TINT_L1_MBLACK, ELMID_WINDSHIELD_TINT_L1_MBLUE, ELMID_WINDSHIELD_TINT_L1_MGREEN,
    ELMID_WINDSHIELD_TINT_L1_MRED};
constexpr eLightMaterialID kTintsL2[] = {
    ELMID_WINDSHIELD_TINT_L2_AQUA,   ELMID_WINDSHIELD_TINT_L2_BLACK,    ELMID_WINDSHIELD_TINT_L2_BLUE,
    ELMID_WINDSHIELD_TINT_L2_GOLD,   ELMID_WINDSHIELD_TINT_L2_GRAPE,    ELMID_WINDSHIELD_TINT_L2_GREEN,
    ELMID_WINDSHIELD_TINT_L2_LAVENDER, ELMID_WINDSHIELD_TINT_L2_LIME,   ELMID_WINDSHIELD_TINT_L2_ORANGE,
    ELMID_WINDSHIELD_TINT_L2_PINK,   ELMID_WINDSHIELD_TINT_L2_RED,      ELMID_WINDSHIELD_TINT_L2_YELLOW};
constexpr eLightMaterialID kTintsL3[] = {
    ELMID_WINDSHIELD_TINT_L3_AQUA,   ELMID_WINDSHIELD_TINT_L3_BLACK,    ELMID_WINDSHIELD_TINT_L3_BLUE,
    ELMID_WINDSHIELD_TINT_L3_GOLD,   ELMID_WINDSHIELD_TINT_L3_GRAPE,    ELMID_WINDSHIELD_TINT_L3_GREEN,
    ELMID_WINDSHIELD_TINT_L3_LAVENDER, ELMID_WINDSHIELD_TINT_L3_LIME,   ELMID_WINDSHIELD_TINT_L3_ORANGE,
    ELMID_WINDSHIELD_TINT_L3_PINK,   ELMID_WINDSHIELD_TINT_L3_RED,      ELMID_WINDSHIELD_TINT_L3_YELLOW};

// Windshields of the first tint level: less alpha at grazing view, more when faced.
void TintL1(PlatValues &v, const eLightMaterialData &d, float envmap_power)
{
    // Quartered before the range is derived from it, so the faced end stays at 1.18 x the maximum.
    // Alpha 0.4 to 0.5 becomes minimum 0.1, range 0.49, reaching 0.59.
    v.alphaMin *= 0.25f;
    v.envmapPower = envmap_power;
    v.alphaRng = d.DiffuseMaxA * 1.18f - v.alphaMin;
}

void TintL2(PlatValues &v)
{
    // These constants replace the material's own alpha and environment power. Alpha reaches 1.08
    // when faced, which still fits the half-range byte as 138.
    v.envmapPower = 6.0f;
    v.alphaMin = 0.22f;
    v.alphaRng = 0.86f;
}

void TintL3(PlatValues &v, const eLightMaterialData &d, unsigned int hash)
{
    TintL2(v);
    const float f = hash == ELMID_WINDSHIELD_TINT_L3_BLACK ? 0.0f : 0.3f;
    // Saved before diffuseMin is overwritten, as it becomes the faced end. With maximum 0.8 and
    // scaled minimum 0.1, a non-black tint starts at 0.24 with range -0.14.
    const Rgb scaledMin = v.diffuseMin;
    v.diffuseMin = Rgb{f * d.DiffuseMaxR, f * d.DiffuseMaxG, f * d.DiffuseMaxB};
    v.diffuseRng = Minus(scaledMin, v.diffuseMin);
}

// The first match wins and the branches exclude each other. A material that matches none lands in
// the last branch, so giving it a branch of its own also lifts the cut to its environment.
void ApplyTweaks(PlatValues &v, const eLightMaterialData &d, unsigned int hash)
{
    if (hash == ELMID_CLEARPLASTIC)
        v.alphaMin *= 0.25f;
    else if (hash == ELMID_HEADLIGHTGLASS)
    {
        v.alphaMin = arnMinA;
        v.alphaRng = arnMaxA - arnMinA;
        v.envMax = Rgb{arnEnvMax, arnEnvMax, arnEnvMax};
    }
    else if (hash == ELMID_MOLDINGS || hash == ELMID_WINDOWMASK)
    {
        v.envMin = Rgb{0.4f, 0.4f, 0.4f};
        v.alphaMin *= 0.25f;
    }
    else if (IsAnyOf(hash, kTintsL1))
        TintL1(v, d, 2.0f);
    else if (IsAnyOf(hash, kTintsL1Mirrored))
        TintL1(v, d, 8.0f);
    else if (IsAnyOf(hash, kTintsL2))
        TintL2(v);
    else if (IsAnyOf(hash, kTintsL3))
        TintL3(v, d, hash);
    else if (hash == ELMID_CUSTOMPAINT_11)
    {
        // Swaps the diffuse ends: minimum 0.2 with range 0.7 becomes minimum 0.9 with range -0.7.
        // The range has to be computed while diffuseMin still holds the old value.
        const Rgb scaledMax = Rgb{v.diffuseMin.r + v.diffuseRng.r, v.diffuseMin.g + v.diffuseRng.g,
                                  v.diffuseMin.b + v.diffuseRng.b};
        v.diffuseRng = Minus(v.diffuseMin, scaledMax);
        v.diffuseMin = scaledMax;
    }
    else
    {
        v.envMin = Scaled(0.1f, v.envMin.r, v.envMin.g, v.envMin.b);
        v.envMax = Scaled(0.1f, v.envMax.r, v.envMax.g, v.envMax.b);
    }
}

void Store(eLightMaterialPlatInfo &p, const PlatValues &v, const eLightMaterialData &d)
{
    p.DiffuseMinR = v.diffuseMin.r, p.DiffuseMinG = v.diffuseMin.g, p.DiffuseMinB = v.diffuseMin.b;
    p.DiffuseMinA = v.alphaMin;
    p.DiffuseRngR = v.diffuseRng.r, p.DiffuseRngG = v.diffuseRng.g, p.DiffuseRngB = v.diffuseRng.b;
    p.DiffuseRngA = v.alphaRng;
    p.SpecularMinR = v.specularMin.r, p.SpecularMinG = v.specularMin.g, p.SpecularMinB = v.specularMin.b;
    p.SpecularRngR = v.specularRng.r, p.SpecularRngG = v.specularRng.g, p.SpecularRngB = v.specularRng.b;
    p.SpecularPower = d.SpecularPower;
    p.EnvmapPower = v.envmapPower;
    // The biases come from the data's powers, before the tweaks.
    p.SpecularPowerBias = (1.0f - d.SpecularPower) * kOneBits;
    // Power 1 gives a bias of 0 and power 2 gives minus kOneBits. With the same power as
    // multiplier, an input of 1.0 maps back to 1.0.
    p.EnvmapPowerBias = (1.0f - d.EnvmapPower) * kOneBits;
    p.EnvmapMinRGB = PackEnvColour(v.envMin);
    p.EnvmapMaxRGB = PackEnvColour(v.envMax);
}
} // namespace

void elInitPlat()
{
    // Keeps the first pool, since live records belong to it; this lets CreatePlatInfo call here
    // every time.
    if (eLightMaterialPlatInfoSlotPool)
        return;
    eLightMaterialPlatInfoSlotPool = bNewSlotPool(sizeof(eLightMaterialPlatInfo), kNumPlatInfoSlots,
                                                  "eLightMaterialPlatInfoSlotPool", 0);
    eLightMaterialPlatInfoSlotPool->SetFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
    eLightMaterialPlatInfoSlotPool->SetFlag(SLOTPOOL_FLAG_ZERO_ALLOCATED_MEMORY);
}

int elCountPlatInfos()
{
    return eLightMaterialPlatInfoSlotPool ? eLightMaterialPlatInfoSlotPool->CountAllocatedSlots() : 0;
}

int eLightMaterialPlatInterface::CreatePlatInfo()
{
    elInitPlat();
    eLightMaterialPlatInfo *plat = static_cast<eLightMaterialPlatInfo *>(eLightMaterialPlatInfoSlotPool->Malloc());
    // Assigned before the test, so a failed allocation leaves PlatInfo null and later updates do
    // nothing. The colours wait for UpdatePlatInfo.
    PlatInfo = plat;
    if (!plat)
        return 0;
    plat->pLightMaterialScaleTextureInfo = nullptr;
    plat->pLightMaterialScalePixels = nullptr;
    return 1;
}

void eLightMaterialPlatInterface::DestroyPlatInfo()
{
    if (PlatInfo && eLightMaterialPlatInfoSlotPool)
        bFree(eLightMaterialPlatInfoSlotPool, PlatInfo.Get());
    // Cleared so that a second call frees nothing.
    PlatInfo = nullptr;
}

void eLightMaterialPlatInterface::UpdatePlatInfo()
{
    eLightMaterialPlatInfo *plat = PlatInfo;
    if (!plat)
        return;
    // The downcast holds only when this interface is the base part of an eLightMaterial. Values
    // are rebuilt from feData on each call, so repeated updates do not compound the tweaks.
    const eLightMaterial *material = static_cast<const eLightMaterial *>(this);
    const eLightMaterialData &d = material->feData;
    PlatValues v = ScaledValues(d);
    ApplyTweaks(v, d, material->NameHash);
    Store(*plat, v, d);
}

unsigned int PlatConvertColor(unsigned int c)
{
    // 0x11223344 becomes 0x44332211; applying it twice restores the input.
    return (c >> 24) | ((c >> 8) & 0xFF00u) | ((c << 8) & 0xFF0000u) | (c << 24);
}

GXLightID GetLightID(int i)
{
    if (i < 0 || i > 7)
        return GX_LIGHT_NULL;
    // GX light ids are single bits so they can be combined into a mask: index 3 gives 8.
    return static_cast<GXLightID>(1 << i);
}

GXColor gx_LightColour(const bVector4 &c)
{
    return GXColor{LightByte(c.x), LightByte(c.y), LightByte(c.z), 255};
}

void gx_LightAmbient(int lit)
{
    // Alpha is 255 either way; lit changes only the colour.
    GXSetChanAmbColor(GX_COLOR0A0, lit ? gx_LightColour(eLamb) : GXColor{0, 0, 0, 255});
}
