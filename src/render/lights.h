#pragma once
// Lights and light flares as the renderer's start-up and frame reach them: start-up, the frame's
// light set-up, drawing the world's flares and the per-frame flare pool, and the pool's reset,
// which also runs the three blink timers of blinking lights.
// TODO: the lights work completes this (light packs and flare packs, the 50-entry flare pool and
// its drawing, the dynamic light contexts, the flare textures); until then no light or flare is
// loaded or drawn and only the blink timers run.

#include "base/bptr32.h"

#include <cstdint>

class eView;
struct eLightMaterialPlatInfo;

// How a surface responds to light, as the material chunks hold it.
struct eLightMaterialData
{
    float DiffuseMinScale, DiffuseMinR, DiffuseMinG, DiffuseMinB;
    float DiffuseMaxScale, DiffuseMaxR, DiffuseMaxG, DiffuseMaxB;
    float DiffuseMinA, DiffuseMaxA;
    float SpecularPower;
    float SpecularMinScale, SpecularMinR, SpecularMinG, SpecularMinB;
    float SpecularMaxScale, SpecularMaxR, SpecularMaxG, SpecularMaxB;
    float EnvmapPower;
    float EnvmapMinScale, EnvmapMinR, EnvmapMinG, EnvmapMinB;
    float EnvmapMaxScale, EnvmapMaxR, EnvmapMaxG, EnvmapMaxB;
    float MetallicScale, SpecularHotSpot;
};
static_assert(sizeof(eLightMaterialData) == 120, "eLightMaterialData is 30 floats");

// One light material, the data of its chunk; the platform record is attached at run time.
struct eLightMaterial
{
    bPtr32<eLightMaterialPlatInfo> PlatInfo;
    bPtr32<eLightMaterial> Next; // list node, run time
    bPtr32<eLightMaterial> Prev;
    uint32_t NameHash;
    uint32_t Version;
    char Name[28];
    eLightMaterialData feData;
};
static_assert(sizeof(eLightMaterial) == 168, "eLightMaterial lives in loaded chunk data");

enum eFlareRenderPass
{
    FLARE_NORM = 0,
    FLARE_ENV = 1,
    FLARE_REFLECT = 2,
};

inline void elInit() {}
// The light material of that name hash, null when none is loaded.
// TODO: the lights work completes this with the light-material packs; until then none is loaded.
inline eLightMaterial *elGetLightMaterial(unsigned int) { return nullptr; }
inline void elBeginFrame() {}
inline void UpdateLightFlareParameters() {}
inline void eRenderWorldLightFlares(eView *, eFlareRenderPass) {}
inline void eRenderLightFlarePool(eView *) {}

enum eLightFlareType
{
    ELF_CATSEYE_ORANGE = 14,
    ELF_SUN_FLARE = 21,
};

enum eLightFlareFlags
{
    ELF_BIDIRECTIONAL = 1,
    ELF_N_DIRECTIONAL = 2,
    ELF_UNI_DIRECTIONAL = 4,
};

// A glowing sprite: a world flare of a flare pack, or one of the pool's (48 bytes).
struct eLightFlare
{
    bPtr32<eLightFlare> Next; // list node
    bPtr32<eLightFlare> Prev;
    uint32_t NameHash;
    uint32_t ColourTint;
    float PositionX, PositionY, PositionZ; // world
    float ReflectPosZ;                     // height of the mirror image; 999.0 not yet computed
    float DirectionX, DirectionY, DirectionZ;
    signed char Type;  // eLightFlareType
    signed char Flags; // eLightFlareFlags
    int16_t ScenerySectionNumber;
};
static_assert(sizeof(eLightFlare) == 48, "eLightFlare lives in loaded chunk data");

constexpr int kNumPoolLightFlares = 50;
extern eLightFlare PoolLightFlareList[kNumPoolLightFlares];
extern unsigned int PoolOfFlaresXcludeView[kNumPoolLightFlares]; // view-id bits not to draw in
extern int ActivePoolIndex;                                       // flares in use this frame

// The next free flare of this frame's pool for the caller to fill, its exclusion mask stored;
// null when all 50 are in use.
// TODO: the lights work completes the pool with its start-up values (eInitLightFlarePool) and its
// drawing (eRenderLightFlarePool); until then pool flares are collected and never drawn.
eLightFlare *eGetNextLightFlareInPool(unsigned int exclude_views);

// Blink words of the red, amber and green blinking lights: 0 (off) or all ones (on).
extern unsigned int blink[3];
// Seconds of world time since each blink word last changed.
extern float blinkTimers[3];

// Once a frame, after drawing: advances the blink timers by this frame's world time (each restarts
// past its period and inverts its word) and empties the flare pool.
void eResestLightFlarePool();

// The light material of meshes whose strips name none.
// TODO: the lights work completes this with the default material of the light-material packs; until
// then there is none and lit drawing runs without a material.
inline eLightMaterial *elGetDefaultLightMaterial()
{
    return nullptr;
}

struct bMatrix4;
struct bVector3;
struct eLightContext;

// The shaper light rigs that light cars, chosen by where the game is.
enum eShaperLightRig
{
    ShaperLightsQRace = 0,
    ShaperLightsSafehouse = 1,
    ShaperLightsCShop = 2,
    ShaperLightsBackRoom = 3,
    ShaperLightsCarLot = 4,
    ShaperLightsCarsInGame = 5,
};

// The light context of a model placed by local_world, lit by the rig as seen from eye; null when
// there is none.
// TODO: the lights work completes this (elResetLightContext, elSetupLights from the rig and
// elCloneLightContext into frame memory); until then no rig is loaded and cars draw unlit.
inline eLightContext *elSetupCarLightContext(eShaperLightRig, const bMatrix4 *, const bVector3 *, eView *)
{
    return nullptr;
}
