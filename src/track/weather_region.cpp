#include "track/weather_region.h"

float BaseFogFalloff = 0.62f;
float BaseFogFalloffX = 0.31f;
float BaseFogFalloffY = 1.3f;
float BaseWeatherFogStart = 212.0f;
float BaseWeatherFog = 0.74f;
int BaseWeatherFogColourR = 75;
int BaseWeatherFogColourG = 105;
int BaseWeatherFogColourB = 110;
int FogControlOverRide = 0;

namespace
{
constexpr unsigned int kFogColourValid = 0x80000000u;

// What the previous query answered, for the change report.
struct LastFog
{
    bool valid = false;
    unsigned int colour = 0;
    float power = 0.0f;
    float start = 0.0f;
} Last;

void FillOverride(RegionQuery &q)
{
    q.FogFalloff = BaseFogFalloff;
    q.FogFalloffX = BaseFogFalloffX;
    q.FogFalloffY = BaseFogFalloffY;
    q.DistFogStart = BaseWeatherFogStart;
    q.DistFogPower = BaseWeatherFog;
    const unsigned int rgb =
        (static_cast<unsigned int>(BaseWeatherFogColourB) << 16 |
         static_cast<unsigned int>(BaseWeatherFogColourG) << 8 | static_cast<unsigned int>(BaseWeatherFogColourR)) &
        0xFFFFFFu;
    q.DistFogColour = kFogColourValid | rgb;
}
} // namespace

bool RegionQuery::CalculateRegionInfo(eView *, RegionType, int)
{
    *this = RegionQuery();
    if (FogControlOverRide)
        FillOverride(*this);
    else
        DistFogColour = kFogColourValid; // TODO: the weather-region work blends the regions in range here
    const bool changed =
        !Last.valid || Last.colour != DistFogColour || Last.power != DistFogPower || Last.start != DistFogStart;
    Last = LastFog{true, DistFogColour, DistFogPower, DistFogStart};
    return changed;
}
