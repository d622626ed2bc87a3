#pragma once
// Weather regions: spheres of nine kinds (rain, fog, snow, wind, clear, tunnel, horizon colour,
// fog volume, bloom) from the track's weather chunk (0x34250, version 2), used in place and kept
// on one list per kind. Answers the renderer's two questions: the distance fog blended from the
// fog regions around a view's camera (or the base values while fog control is overridden), and
// the nearest bloom region in front of the camera. The records belong to their chunk; the lists
// own nothing. A bad chunk is refused with the chunk and offset named and nothing of it is
// listed. Main thread only.
#include "base/bvector.h"
#include "render/solids.h"

#include <cstdint>

class eView;
struct bChunk;

enum RegionType
{
    NULL_REGION = -1,
    REGION_RAIN = 0,
    REGION_FOG = 1,
    REGION_SNOW = 2,
    REGION_WIND = 3,
    REGION_CLEAR = 4,
    REGION_TUNNEL = 5,
    REGION_HORIZON_COLOUR = 6,
    REGION_FOG_VOLUME = 7,
    REGION_BLOOM = 8,
    NUM_REGION_TYPES = 9,
    ALL_REGIONS = 10,
};

// One region as it lies in the chunk (little-endian on disc); positions and distances are world
// units, render axes.
struct GenericRegion : eNode32 // links written at load
{
    char Name[32];
    char GroupName[32];
    int Type;               // RegionType
    unsigned int FogColour; // red in bits 0 to 7, green 8 to 15, blue 16 to 23
    float FogStart;
    float Parameter1;
    float PositionX, PositionY, PositionZ;
    float Radius;          // no effect at or beyond this horizontal distance
    float Intensity;       // the fog power
    float FarFalloffStart; // full effect inside this horizontal distance
    float FogFalloff, FogFalloffX, FogFalloffY;
    float ScreenPosX, ScreenPosY; // not swapped
    unsigned int NameHash, GroupNameHash;
    int Shape, Blend;
    float modifier;       // weight of the region's effect before normalisation
    unsigned int inFlags; // run time: 1 fully inside, 2 in the falloff, 4 outside
    float effect;         // run time: the region's share of the last fog query
    int dynamic;

    void EndianSwap();
    bVector3 GetPosition() const { return bVector3(PositionX, PositionY, PositionZ); }
};
static_assert(sizeof(GenericRegion) == 164, "GenericRegion is 164 bytes");

// The head of the chunk's data (at its first 16-byte boundary); the regions follow it.
struct WeatherManHeader
{
    int Reserved[2]; // not read
    int Version;     // only kWeatherManVersion is loaded
    int NumRegions;
};
static_assert(sizeof(WeatherManHeader) == 16, "the regions start 16 bytes into the data");
constexpr int kWeatherManVersion = 2;

extern eList32 RegionLists[NUM_REGION_TYPES];
// Regions listed per kind since start-up: unloading does not lower them.
extern int RegionCount[NUM_REGION_TYPES];
// The camera position of the last query (render axes).
extern bVector3 cPos;

// Base values used while FogControlOverRide is set (tuning).
extern float BaseFogFalloff;
extern float BaseFogFalloffX;
extern float BaseFogFalloffY;
extern float BaseWeatherFogStart;
extern float BaseWeatherFog; // the fog power
extern int BaseWeatherFogColourR;
extern int BaseWeatherFogColourG;
extern int BaseWeatherFogColourB;
extern int FogControlOverRide;

struct RegionQuery
{
    float FogFalloff = 0.0f;
    float FogFalloffX = 0.0f;
    float FogFalloffY = 0.0f;
    float DistFogStart = 0.0f;
    float DistFogPower = 0.0f;
    unsigned int DistFogColour = 0; // 0x80000000 | blue << 16 | green << 8 | red
    GenericRegion *region = nullptr; // the region of the greatest weight, null when none is in range

    // Fills the query for the view's camera from the type's regions; true when colour, power or
    // start changed since the previous call. The third argument is not read.
    bool CalculateRegionInfo(eView *view, RegionType type, int);
};

// A rain region without intensity is listed as a tunnel; a region of no known kind is not listed.
void AddRegion(GenericRegion *region);
// Unlinks a listed region; nothing for one that is not listed.
void RemoveRegion(GenericRegion *region);
// The sort order of the bloom list: true when a is not farther from cPos than b.
bool DepthRegion(GenericRegion *a, GenericRegion *b);
// The nearest bloom region in front of the view's camera, its position and the cosine of its
// angle from the view direction; null (outputs untouched) when none is in front or the view's
// mover has no target.
GenericRegion *GetClosestRegionInView(eView *view, bVector3 *position, float *facing);

// Chunk 0x34250, entry 14 of the older loader table (declared in track/track_chunk_loaders.h).
int LoaderWeatherMan(bChunk *chunk);
int UnloaderWeatherMan(bChunk *chunk);
