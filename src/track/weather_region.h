#pragma once
// Weather regions as the renderer's fog set-up queries them: the distance fog blended from the fog
// regions around a view's camera, or the base values while fog control is overridden.
// TODO: the weather-region work completes this (chunk 0x34250, the nine region lists and the
// blending over the regions in range); until then no region is listed, so a query without the
// override finds none in range and gives zeros with the colour 0x80000000. Main thread only.

class eView;
struct GenericRegion;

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
    GenericRegion *region = nullptr;

    // Fills the query for the view's camera; true when colour, power or start changed since the
    // previous call.
    bool CalculateRegionInfo(eView *view, RegionType type, int);
};
