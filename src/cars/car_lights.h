#pragma once
// Car lights: the light table that names each lamp bit and links the single lamps to the flare
// markers of the car models, the tweakables of the flares, of the cut-scene police light and of
// the split-screen headlight beam, and the flicker waves of the police light bar. The flares
// themselves belong to each CarRenderInfo (made from its models' markers at construction, freed
// with it, drawn by CarRenderInfo::RenderFlaresOnCar). The table is built by static
// initialisation and never changes. Main thread only.
#include "attrib/attrib_key.h"
#include "vehicle/vehicle_fx.h"

class UCrc32;

namespace VehicleFX
{
// One record of the light table (32 bytes): a lamp or a lamp group, its name, and the marker of
// the flare a single lamp lights (0 for the signals and the groups).
struct LightMap
{
    unsigned int mID; // VehicleFX::ID bits
    unsigned int mPad0;
    Attrib::StringKey mName;
    unsigned int mFlareMarker; // bStringHash of the marker name
    unsigned int mPad1;
};
static_assert(sizeof(LightMap) == 32, "a light table record is 32 bytes");

// 21 named records, then one with id 0 and an empty name that ends the table.
constexpr int kNumLightMaps = 22;
extern const LightMap vehicle_fx_maps[kNumLightMaps];

const LightMap *GetMaps();
// The id of the first record whose 32-bit name hash is key; 0 when none.
ID LookupID(UCrc32 key);
} // namespace VehicleFX

// Lamps lit whatever the car's state (tweakables, 0 or 1).
extern int ForceHeadlightsOn;
extern int ForceBrakelightsOn;
extern int ForceReverselightsOn;
// Police light bar: strength of the red, blue and white lamps.
extern float cpr, cpb, cpw;
// Flicker: rate (radians per second), time per flare count (s), phase of each colour (radians),
// and the white lamps' gain inside their sine.
extern float copm, copt, copoffsetr, copoffsetb, copoffsetw, copWhitemul;
// The police light cast on cut-scene characters: off unless enabled, then moved by the offset
// (render axes, m, from the car) and scaled by the intensity.
extern int gTWEAKER_NISLightEnabled;
extern float gTWEAKER_NISLightIntensity;
extern float gTWEAKER_NISLightPosX, gTWEAKER_NISLightPosY, gTWEAKER_NISLightPosZ;
extern int Lightslot; // the character rig's slot the police light takes
// The split-screen headlight beam, a quad in car space (m): centre offset ahead and across, the
// corners' half extents, and its vertex colour.
extern float hOffX, hOffY;
extern float hRad0x, hRad1x, hRad2x, hRad3x;
extern float hRad0y, hRad1y, hRad2y, hRad3y;
extern unsigned int hcL;

// cos(copm (time + copt n)): the constant flicker (time in s).
float coplightflicker(float time, int n);
// cos(24 time)^2, gated for red (0) and blue (1) by cos(8 time + their offset) > 0.2, and for
// white (2) scaled by coplightflicker(time, flarecount).
float coplightflicker2(float time, int whichColor, int flarecount);
