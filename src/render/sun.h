#pragma once
// The current track's sun: the table of sun descriptions of chunk 0x34202 (one per time of day,
// used in place where the chunk landed), the description chosen for the current time of day, the
// world light direction it gives dynamic lighting and car shadows, the five sun textures, and the
// sun's two flares in the flare pool. Main thread only.
#include "base/bvector.h"

#include <cstdint>

struct bChunk;
struct TextureInfo;
class eView;

constexpr uint32_t BCHUNK_SUN = 0x00034202;

enum SUN_TEXTURE
{
    SUNTEX_CENTER = 0,
    SUNTEX_HALO = 1,
    SUNTEX_MAJORRAYS = 2,
    SUNTEX_MINORRAYS = 3,
    SUNTEX_RING = 4,
    NUM_SUN_TEXTURES = 5,
};

enum SUN_ALPHA
{
    SUNALPHA_BLEND = 0,
    SUNALPHA_ADD = 1,
};

// One sprite layer of a sun description (36 bytes of track data).
struct SunLayer
{
    int32_t Texture;        // SUN_TEXTURE
    int32_t AlphaType;      // SUN_ALPHA
    float IntensityScale;   // times the sun's visibility and maximum intensity
    float Size;             // pixels
    float OffsetX, OffsetY; // pixels from the sun's screen point
    unsigned char Colour[4]; // red, green, blue, spare; bytes, never swapped
    int32_t Angle;           // low 16 bits: 16-bit angle, 65536 to a turn
    float SweepAngleAmount;  // turns as the sun crosses the screen
};
static_assert(sizeof(SunLayer) == 36, "SunLayer lives in loaded chunk data");

constexpr int kNumSunLayers = 6;

// One sun description (272 bytes of chunk 0x34202).
struct SunChunkInfo
{
    int32_t Version = 0; // only 2 describes a sun
    uint32_t NameHash = 0; // bStringHash of the time of day's name ("MIDDAY", "SUNSET")
    char Name[24] = {};
    float PositionX = 0.0f; // world units from the viewer
    float PositionY = 0.0f;
    float PositionZ = 0.0f;
    float CarShadowPositionX = 0.0f; // light position for car shadows
    float CarShadowPositionY = 0.0f;
    float CarShadowPositionZ = 0.0f;
    SunLayer SunLayers[kNumSunLayers] = {};
};
static_assert(sizeof(SunChunkInfo) == 272, "SunChunkInfo lives in loaded chunk data");

// The loaded table (null and 0 when none is loaded).
extern SunChunkInfo *SunInfoTable;
extern int NumSunInfo;
// The current description; null when there is no sun.
extern SunChunkInfo *SunInfo;
extern bVector3 SunPosition;
// Unit direction toward the sun, w 0, once a sun has been chosen.
extern bVector4 WorldLightDirectionVector;
// By SUN_TEXTURE; the default texture stands in for a missing one; null while no track is loaded.
extern TextureInfo *SunTextures[NUM_SUN_TEXTURES];

// Older-loader table entries: 0 for any other chunk id.
int LoaderSun(bChunk *chunk);
int UnloaderSun(bChunk *chunk);

// The last table record named by hash becomes current (see sun.cpp for the light direction).
void SetCurrentSunInfo(unsigned int hash);
// The record of the current time of day ("SUNSET" or "MIDDAY").
void SetCurrentSunInfo();

// At world load: the current sun and its textures. At track unload: the textures forgotten.
void SunTrackLoader();
void SunTrackUnloader();

// The current sun's position, about the view's camera when a view is given; outputs untouched
// when there is no sun.
void GetSunPos(eView *view, float *x, float *y, float *z);
// 0 to 1: 0 in a tunnel, else 1 less the view's cloud cover.
float GetSunIntensity(eView *view);
// Once a frame: the sun as two pool flares for the environment-map and mirror views.
void RenderSunAsFlare();
