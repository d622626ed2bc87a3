#pragma once
// A player view's precipitation: the weather state that other parts read (rain and cloud
// intensity, road dampness, the tunnel flags, the rain-curtain status, the prevailing wind). No
// drops are simulated or drawn on this platform; the drop fields keep their defaults. Made by the
// view set-up for player 1 (and player 2 when rain is enabled in split screen) and shared with
// the player's specular view; it lives as long as the views. Main thread only.
// TODO: the rain work completes this (Init, the world-start reset, the wind sway matrix, the
// tunnel test, the drop quads); until then a rain object is its state as construction sets it.
#include "base/bvector.h"

class eView;
struct TextureInfo;

enum RainType
{
    RAIN = 0,
    INACTIVE = 1,
    NUMTYPES = 2,
};

enum RainWindType
{
    POINT_WIND = 0,
    VECTOR_WIND = 1,
};

enum CurtainStatus
{
    CT_INACTIVE = 0,
    CT_ACTIVE = 1,
    CT_TURNON = 2,
    CT_OVERIDE = 3,
};

// The rain intensity override (0 ends it); nothing on this platform reads it.
inline float OverRideRainIntensity = 0.0f;
inline void SetOverRideRainIntensity(float intensity)
{
    OverRideRainIntensity = intensity;
}

class OnScreenRain
{
  public:
    int GetNumOnScreen() const { return NumOnScreen; }
    int NumOnScreen = 0; // drops on the screen
};

// Start values of the rain settings.
inline float twkCloudsMinAmount = 0.0f;

class Rain
{
  public:
    Rain(eView *view, RainType type);

    float GetRainIntensity() const { return intensity; }
    float GetCloudIntensity() const { return CloudIntensity; }
    float GetRoadDampness() const { return RoadDampness; }
    void SetRoadDampness(float dampness) { RoadDampness = dampness; }

    OnScreenRain OSrain;
    int NoRain = 0;      // no rain falls at the camera
    int NoRainAhead = 0; // nor ahead of it
    int inTunnel = 0;
    int inOverpass = 0;
    void *the_zone = nullptr; // the weather region the camera is in
    bVector3 outvex = bVector3(0.0f, 0.0f, 0.0f);
    bVector2 twoDpos = bVector2(0.0f, 0.0f);
    bVector3 CamVelLOCAL = bVector3(0.0f, 0.0f, 0.0f); // camera velocity in the rain's frame
    CurtainStatus IsValidRainCurtainPos = CT_INACTIVE;
    int renderCount = 0;
    eView *MyView;
    float intensity = 0.0f;      // 0 is no rain; above 0 reads as raining
    float CloudIntensity = 0.0f; // 0 clear to 1 fully overcast
    unsigned int DesiredActive = 0;
    unsigned int NewSwapBuffer = 0;
    unsigned int OldSwapBuffer = 0;
    int NumRainPoints = -1; // drops per kind; -1 until Init
    unsigned int NumOfType[NUMTYPES] = {};
    unsigned int DesiredNumOfType[NUMTYPES] = {};
    float Percentages[NUMTYPES] = {};
    float precipWindEffect[NUMTYPES][2] = {};
    TextureInfo *texture_info[NUMTYPES] = {};
    bVector3 OldCarDirection = bVector3(0.0f, 0.0f, 0.0f);
    bVector3 precipRadius[NUMTYPES] = {};
    bVector3 precipSpeedRange[NUMTYPES] = {};
    float precipZconstant[NUMTYPES] = {};
    RainWindType windType[NUMTYPES] = {};
    float CameraSpeed = 0.0f;
    bVector3 windSpeed = bVector3(0.0f, 0.0f, 0.0f);
    bVector3 DesiredwindSpeed = bVector3(0.0f, 0.0f, 0.0f);
    float DesiredWindTime = 0.0f;
    float windTime = 0.0f;
    unsigned int fogR = 0, fogG = 0, fogB = 0; // the precipitation fog colour
    bVector2 aabbMax = bVector2(0.0f, 0.0f);
    bVector2 aabbMin = bVector2(0.0f, 0.0f);
    bMatrix4 local2world = {};
    bMatrix4 world2localrot = {};
    float LenModifier = 0.0f;
    float DesiredIntensity = 0.0f;
    float DesiredCloudyness = 0.0f;
    float DesiredRoadDampness = 0.0f;
    float RoadDampness = 0.0f; // 0 dry to 1 wet
    float percentPrecip[NUMTYPES] = {};
    bVector3 PrevailingWindSpeed = bVector3(0.0f, 0.0f, 0.0f); // its direction is the sway axis
    float WeatherTime = 0.0f;
    float DesiredWeatherTime = 0.0f;
    bVector3 Velocities[NUMTYPES][10] = {};
    bVector2 ent0 = bVector2(0.0f, 0.0f), ent1 = bVector2(0.0f, 0.0f); // a tunnel's entrance
    bVector2 ext0 = bVector2(0.0f, 0.0f), ext1 = bVector2(0.0f, 0.0f); // and exit
    unsigned char entFLAG = 0, extFLAG = 0;
};

inline Rain::Rain(eView *view, RainType type) : MyView(view), CloudIntensity(twkCloudsMinAmount)
{
    percentPrecip[type] = 1.0f;
}

// The sway rotation of a windy scenery instance (world matrix instance) at phase degrees, which
// the scenery drawing multiplies into the instance's matrix.
// TODO: the rain work completes this (the sway about the view's prevailing wind); until then
// windy scenery does not sway.
inline void CreateWindRotMatrix(eView *, bMatrix4 *out, int, bMatrix4 *)
{
    *out = bMatrix4();
    for (int i = 0; i < 4; ++i)
        (*out)[i][i] = 1.0f;
}
