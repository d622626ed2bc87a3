#pragma once
// Lighting data of the renderer: light materials (one chunk 0x135200 each, found by name hash, the
// "DEFAULT" one standing in for any other), the light packs and flare packs of world sections
// (nested chunks 0x80135000 and 0x80135100, kept in place where they landed and listed on the
// section's user record), the per-frame pool of 50 flares with its three blink timers, the drawing
// of world, pool and car flares as camera-facing quads, and the dynamic light contexts that shaper
// light rigs give lit models. Records loaded from chunks keep their layout; every count a chunk
// gives is checked against that chunk before anything is linked. Main thread only.
#include "base/bptr32.h"
#include "base/bvector.h"
#include "render/solids.h"

#include <cstdint>

class eView;
struct bChunk;
struct TextureInfo;
struct vAABBTree;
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

// The platform half of a material (lights_plat.cpp): its record of the platform record pool.
struct eLightMaterialPlatInterface
{
    bPtr32<eLightMaterialPlatInfo> PlatInfo; // run time

    // Takes a cleared record from the pool; 0 when none could be had.
    int CreatePlatInfo();
    // Gives the record back (the material is unloaded).
    void DestroyPlatInfo();
    // Recomputes the record from the material's data.
    void UpdatePlatInfo();
};
static_assert(sizeof(eLightMaterialPlatInterface) == 4, "the platform pointer opens a material");

// One light material, the data of its chunk.
struct eLightMaterial : eLightMaterialPlatInterface
{
    eNode32 Node; // on LightMaterialList, run time
    uint32_t NameHash;
    uint32_t Version; // only 3 is used
    char Name[28];
    eLightMaterialData feData;

    static constexpr uint32_t kVersion = 3;

    void BuildData() { UpdatePlatInfo(); }
    static eLightMaterial *FromNode(eNode32 *node)
    {
        return reinterpret_cast<eLightMaterial *>(reinterpret_cast<unsigned char *>(node) -
                                                  sizeof(eLightMaterialPlatInterface));
    }
};
static_assert(sizeof(eLightMaterial) == 168, "eLightMaterial lives in loaded chunk data");

extern eList32 LightMaterialList;
// The loaded "DEFAULT" material, else DefaultLightMaterialData (all zeros).
extern eLightMaterial *DefaultLightMaterial;
extern eLightMaterial DefaultLightMaterialData;

// Zeroes the default material, makes the platform record pool and starts the flare pool.
void elInit();
void elBeginFrame();
void SetSelectCarLighting(int, float, int);
// The first loaded material of that name hash, else the default material.
eLightMaterial *elGetLightMaterial(unsigned int hash);
eLightMaterial *elGetDefaultLightMaterial();

// One point light of a light pack (96 bytes).
struct eLight
{
    uint32_t NameHash;
    unsigned char Type, AttenuationType, Shape, State;
    uint32_t ExcludeNameHash;
    uint32_t Colour; // kept in the data's byte order
    float PositionX, PositionY, PositionZ;
    float Size;
    float DirectionX, DirectionY, DirectionZ;
    float Intensity;
    float FarStart, FarEnd, Falloff;
    int16_t ScenerySectionNumber;
    char Name[34];
};
static_assert(sizeof(eLight) == 96, "eLight lives in loaded chunk data");

// The point lights of one section, with the box tree over them (32 bytes).
struct eLightPack
{
    eNode32 Node; // on LightPackList
    int16_t Version; // only 4 is used
    signed char EndianSwapped;
    signed char Pad;
    int32_t ScenerySectionNumber;
    bPtr32<vAABBTree> LightTree;
    int32_t NumTreeNodes;
    bPtr32<eLight> LightArray;
    int32_t NumLights;

    static constexpr int16_t kVersion = 4;
};
static_assert(sizeof(eLightPack) == 32, "eLightPack lives in loaded chunk data");

extern eList32 LightPackList;

enum eLightFlareType
{
    ELF_CAR_HEADLIGHT = 0,
    ELF_CAR_BRAKELIGHT = 1,
    ELF_CAR_TRAFFIC_BRAKELIGHT = 2,
    ELF_CAR_REVERSELIGHT = 3,
    ELF_CAR_FOGLIGHT = 4,
    ELF_CAR_COPLIGHTRED = 5,
    ELF_CAR_COPLIGHTBLUE = 6,
    ELF_CAR_COPLIGHTWHITE = 7,
    ELF_CAR_COPHEADLIGHTRIGHT = 8,
    ELF_CAR_COPHEADLIGHTLEFT = 9,
    ELF_CAR_COPLIGHTBRIGHTRED = 10,
    ELF_CAR_COPLIGHTBRIGHTBLUE = 11,
    ELF_CAR_COPLIGHTORANGE = 12,
    ELF_LAMPPOST = 13,
    ELF_CATSEYE_ORANGE = 14,
    ELF_CATSEYE_RED = 15,
    ELF_CATSEYE_BLUE = 16,
    ELF_BLINKING_AMBER = 17,
    ELF_BLINKING_RED = 18,
    ELF_BLINKING_GREEN = 19,
    ELF_HAND_FLARE = 20,
    ELF_SUN_FLARE = 21,
    NUM_LIGHT_FLARE_TYPES = 22,
};

enum eLightFlareFlags
{
    ELF_BIDIRECTIONAL = 1,
    ELF_N_DIRECTIONAL = 2,
    ELF_UNI_DIRECTIONAL = 4,
};

// How a flare is drawn.
enum flareType
{
    FLARE_NORM = 0,
    FLARE_ENV = 1,     // into an environment map or the mirror
    FLARE_REFLECT = 2, // its reflection on the road
    FLARE_CAT_P1 = 3,  // lit by player 1's headlights
    FLARE_CAT_P2 = 4,  // lit by player 2's headlights
};

enum eLightReflexionType
{
    REF_NONE = 0,
    REF_TOPO = 1, // mirrored about the ground under the flare
    REF_FAST = 2,
};

// A glowing sprite: a world flare of a flare pack, or one of the pool's (48 bytes).
struct eLightFlare
{
    eNode32 Node; // on its pack's LightFlareList
    uint32_t NameHash;
    uint32_t ColourTint;                   // platform colour order once loaded
    float PositionX, PositionY, PositionZ; // world
    float ReflectPosZ;                     // height of the mirror image; 999.0 not yet computed
    float DirectionX, DirectionY, DirectionZ;
    signed char Type;  // eLightFlareType
    signed char Flags; // eLightFlareFlags
    int16_t ScenerySectionNumber;
};
static_assert(sizeof(eLightFlare) == 48, "eLightFlare lives in loaded chunk data");

// The flares of one section (96 bytes).
struct eLightFlarePackHeader
{
    eNode32 Node; // on LightFlarePackList
    uint32_t Version; // only 3 is used
    uint32_t NameHash;
    char Name[32];
    bVector3 BBoxMin, BBoxMax; // world
    uint16_t NumLightFlares;
    signed char EndianSwapped;
    signed char Pad;
    uint32_t ScenerySectionNumber;
    eList32 LightFlareList;

    static constexpr uint32_t kVersion = 3;
};
static_assert(sizeof(eLightFlarePackHeader) == 96, "eLightFlarePackHeader lives in loaded chunk data");

extern eList32 LightFlarePackList;

// --- Flare parameters

enum eSingleLightFlares
{
    ESLF_HEADLIGHT_INNER = 0,
    ESLF_HEADLIGHT_OUTER = 1,
    ESLF_BRAKELIGHT_INNER = 2,
    ESLF_BRAKELIGHT_TRAFFIC_INNER = 3,
    ESLF_REVERSELIGHT_INNER = 4,
    ESLF_FOGLIGHT_INNER = 5,
    ESLF_COPLIGHTRED_INNER = 6,
    ESLF_COPLIGHTBLUE_INNER = 7,
    ESLF_COPLIGHTWHITE_INNER = 8,
    ESLF_COPLIGHTBRIGHTRED = 9,
    ESLF_COPLIGHTBRIGHTBLUE = 10,
    ESLF_COPLIGHTORANGE = 11,
    ESLF_LAMPPOST_INNER = 12,
    ESLF_LAMPPOST_OUTER = 13,
    ESLF_CATSEYE_ORANGE = 14,
    ESLF_CATSEYE_RED = 15,
    ESLF_CATSEYE_BLUE = 16,
    ESLF_TRAFFIC_LIGHT_AMBER = 17,
    ESLF_TRAFFIC_LIGHT_RED = 18,
    ESLF_GREEN_FLARE = 19,
    ESLF_HAND_FLARE_RED = 20,
    ESLF_SUN_FLARE = 21,
    NUM_SINGLE_LIGHT_FLARES = 22,
};

enum eLightFlareTextures
{
    ESLF_TEX_HEADLIGHT_INNER = 0,
    ESLF_TEX_HEADLIGHT_OUTER = 1,
    ESLF_TEX_HEADLIGHT_GLOW = 2,
    NUM_LIGHT_FLARE_TEXTURES = 3,
};

// One set of flare drawing parameters (44 bytes).
struct eLightFlareParams
{
    float MinSize, MaxSize; // world units before the scale
    float MaxColour[4];     // red, green, blue, alpha, 0 to 255
    float Power;            // facing falloff of uni-directional flares
    float ZBias;            // world units toward the camera
    float MinScale, MaxScale;
    int TextureID; // eLightFlareTextures
};
static_assert(sizeof(eLightFlareParams) == 44, "eLightFlareParams is 44 bytes");

extern eLightFlareParams SingleLightFlareParameters[NUM_SINGLE_LIGHT_FLARES];
// Each flare type's parameter sets, drawn in order; -1 for none.
extern const signed char LightFlareParameterIndicies[NUM_LIGHT_FLARE_TYPES][2];
extern const unsigned int eLightFlareTextureNameHashes[NUM_LIGHT_FLARE_TEXTURES];
extern TextureInfo *eLightFlareTextureInfos[NUM_LIGHT_FLARE_TEXTURES];

extern int DrawLightFlares;
extern float MINreflectionStretch;
extern float MAXreflectionStretch;
extern float reflectionStretch; // of the reflection drawn last
extern float LightFlareEnvmapExpandSize;
extern float RainInTheHeadlights; // cosine below which headlight-lit flares stay dark
extern float FlareSweep;          // degrees across the screen width
extern int LightFlareParametersNeedUpdating;

// Once, on the first frame with an attribute database: sets 0 to 20 from the "light_flares"
// attributes.
void UpdateLightFlareParameters();
// Resolves the three flare textures again (after texture packs came or went).
void eLightUpdateTextures();

// --- The flare pool

constexpr int kNumPoolLightFlares = 50;
extern eLightFlare PoolLightFlareList[kNumPoolLightFlares];
extern unsigned int PoolOfFlaresXcludeView[kNumPoolLightFlares]; // view-id bits not to draw in
extern int ActivePoolIndex;                                       // flares in use this frame

// Blink words of the red, amber and green blinking lights: 0 (off) or all ones (on).
extern unsigned int blink[3];
// Seconds of world time since each blink word last changed.
extern float blinkTimers[3];

// Start values of every pool flare: not yet mirrored, no flags, pointing down.
void eInitLightFlarePool();
// The next free flare of this frame's pool for the caller to fill, its exclusion mask stored;
// null when all 50 are in use.
eLightFlare *eGetNextLightFlareInPool(unsigned int exclude_views);
// Once a frame, after drawing: advances the blink timers by this frame's world time (each restarts
// past its period and inverts its word) and empties the flare pool.
void eResestLightFlarePool();

// --- Drawing flares

void eRenderLightFlarePool(eView *view);
// The flares of the sections visible from the drivable section under the view's camera.
void eRenderWorldLightFlares(eView *view, flareType type);
// One flare placed by matrix, as quads of its type's parameter sets: 0 when it was rejected, else
// 1 (even when no set drew anything). colour: 0, or RGB that replaces the parameters' colour.
int eRenderLightFlare(eView *view, eLightFlare *flare, bMatrix4 *matrix, float intensity,
                      eLightReflexionType reflexion, flareType type, float reflection_height, unsigned int colour,
                      float size_scale);

// --- Dynamic light contexts

// What the platform lighting reads of a light context; Type 0 is an eDynamicLightContext.
struct eLightContext
{
    int Type;
};

struct eDynamicLightContext : eLightContext
{
    bMatrix4 LocalColourMatrix;    // rows 0 to 2: the colours of lights 1 to 3
    bMatrix4 LocalDirectionMatrix; // columns 0 to 2: unit directions of lights 1 to 3, object space
    bMatrix4 LocalLightPositions;
    bVector4 LocalEyePosition; // object space, w 1
    int NumLights;
    float SunlightIntensity;
    bMatrix4 EnvMapMatrix;
};

enum ESHAPER_LIGHT_MODE
{
    LIGHT_INVALID = -1,
    LIGHT_WORLD_SPACE = 0,
    LIGHT_CAMERA_SPACE = 1,
    LIGHT_SUN_DIRECTION = 2,
    LIGHT_OPPOSITE_SUN_DIRECTION = 3,
    LIGHT_WORLD_POSITION = 4,
};

struct eShaperLight
{
    int CameraSpace;  // ESHAPER_LIGHT_MODE
    float Theta, Phi; // degrees
    float Red, Green, Blue;
    float Scale;
};
static_assert(sizeof(eShaperLight) == 28, "eShaperLight is 28 bytes");

// Up to three lights (slots 1 to 3; slot 0 is never used) that light a model.
struct eShaperLightRig
{
    uint32_t NameHash;
    eShaperLight Lights[4];
    bVector3 position; // world, of LIGHT_WORLD_POSITION lights
    int NumOverideSlots; // bit (slot - 2) for each slot AddQuickDynamicLight overrode
};
static_assert(sizeof(eShaperLightRig) == 136, "eShaperLightRig is 136 bytes");

extern eShaperLightRig ShaperLightsCarsInGame;
extern eShaperLightRig ShaperLightsSafehouse;
extern eShaperLightRig ShaperLightsCShop;
extern eShaperLightRig ShaperLightsBackRoom;
extern eShaperLightRig ShaperLightsQRace;
extern eShaperLightRig ShaperLightsCarLot;
extern eShaperLightRig ShaperLightsCharacters;
extern eShaperLightRig ShaperLightsCharactersBackup;

void elResetLightContext(eDynamicLightContext *ctx);
// 0 with ctx, rig or matrix null; else the environment and the lights set up, 1.
int elSetupLightContext(eDynamicLightContext *ctx, eShaperLightRig *rig, bMatrix4 *matrix, bMatrix4 *view_matrix,
                        bVector3 *eye, eView *view);
// -1 with ctx null, else 1. position: the lit object's, world; matrix: its placement, or null for
// world-space directions.
int elSetupLights(eDynamicLightContext *ctx, eShaperLightRig *rig, const bVector3 *position, const bMatrix4 *matrix,
                  const bMatrix4 *camera_matrix, eView *view);
// eye: the camera in world space; without it nothing is written.
int elSetupEnvMap(eDynamicLightContext *ctx, const bMatrix4 *matrix, const bMatrix4 *view_matrix,
                  const bVector3 *eye);
void elRotateLightContext(eDynamicLightContext *dst, const eDynamicLightContext *src, const bMatrix4 *matrix);
int elCloneLightContext(eDynamicLightContext *ctx, const bMatrix4 *matrix, const bMatrix4 *view_matrix,
                        const bVector3 *eye, eView *view, const eDynamicLightContext *src);
// The light context of a model placed by local_world, lit by the rig as the car drawing sets it up
// (eye: the camera, world space), taken from frame memory; null when frame memory is exhausted.
eLightContext *elSetupCarLightContext(const eShaperLightRig &rig, const bMatrix4 *local_world, const bVector3 *eye,
                                      eView *view);

void AddQuickDynamicLight(eShaperLightRig *rig, int slot, float red, float green, float blue, float scale,
                          const bVector3 *position);
void AdjustQuickDynamicLight(eShaperLightRig *rig, const bVector3 *position);
void RestoreShaperRig(eShaperLightRig *dst, int slot, const eShaperLightRig *src);

// Degrees in; (r cos t sin p, r sin t sin p, r cos p).
void SphericalToCartesian(bVector3 *out, float theta, float phi, float r);
// (angle about z, angle from +z, length), the angles in 1/65536 turns.
void CartesianToSpherical(bVector3 *out, float x, float y, float z);
