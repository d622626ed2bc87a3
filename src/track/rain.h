#pragma once
// A player view's precipitation: the weather state that other parts read (rain and cloud
// intensity, road dampness, the tunnel flags, the rain-curtain status, the prevailing wind, whose
// direction sways windy scenery). No drops are simulated or drawn on this platform: the drop
// fields get their defaults and nothing reads them further. Made by the view set-up for player 1
// (and player 2 when rain is enabled in split screen) and shared with the player's specular view;
// it lives as long as the views and allocates nothing. Main thread only.
#include "base/bvector.h"
#include "render/view_render.h"

class eView;
struct GenericRegion;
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

class OnScreenRain
{
  public:
    OnScreenRain() {} // sets nothing: the owner's construction clears it
    int GetNumOnScreen() const { return NumOnScreen; }
    int NumOnScreen; // drops on the screen
};

// Rain settings (tuning): drop speed range, fall constant, wind effect and drop size, the least
// cloud cover, and the cut-scene override (stored only).
extern float RAINX, RAINY, RAINZ;
extern float RAINZconstant;
extern float RAINwindEffect;
extern float RAINRadiusX, RAINRadiusY, RAINRadiusZ;
extern float twkCloudsMinAmount;
extern float rainOverrideIntensity;
// Sway: degrees added to every phase, and the largest sway angle in degrees.
extern float windAng;
extern float swayMax;
// The axis of the last sway matrix built (in the instance's own frame).
extern bVector3 windAxis;

class Rain
{
  public:
    // Cleared, no points yet (NumRainPoints -1), all of the type's share, the two drop quads.
    Rain(eView *view, RainType type);

    // The reset of the drop settings for the type; the intensity argument is not read.
    void Init(RainType type, float intensity);
    void TempInits() {}
    // Takes a curtain quad at a tunnel mouth (four corners of x, y, z); no effect on this platform.
    void AttachRainCurtain(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2,
                           float x3, float y3, float z3);

    float GetRainIntensity() const { return intensity; }
    float GetCloudIntensity() const { return CloudIntensity; }
    float GetRoadDampness() const { return RoadDampness; }
    void SetRoadDampness(float dampness) { RoadDampness = dampness; }
    void GetPrecipFogColour(unsigned int *r, unsigned int *g, unsigned int *b) const
    {
        *r = fogR;
        *g = fogG;
        *b = fogB;
    }
    void SetPrecipFogColour(unsigned int r, unsigned int g, unsigned int b)
    {
        fogR = r;
        fogG = g;
        fogB = b;
    }
    // The share of precipitation of the kind (0 to 1).
    float GetAmount(RainType type) const { return percentPrecip[type]; }
    const bVector3 &GetWind() const { return windSpeed; }

    OnScreenRain OSrain;
    int NoRain = 0;      // no rain falls at the camera
    int NoRainAhead = 0; // nor ahead of it
    int inTunnel = 0;
    int inOverpass = 0;
    GenericRegion *the_zone = nullptr; // the weather region the camera is in
    bVector3 outvex = bVector3(0.0f, 0.0f, 0.0f);
    bVector2 twoDpos = bVector2(0.0f, 0.0f);
    bVector3 CamVelLOCAL = bVector3(0.0f, 0.0f, 0.0f); // camera velocity in the rain's frame
    CurtainStatus IsValidRainCurtainPos = CT_INACTIVE;
    int renderCount = 0;
    eView *MyView;
    float intensity = 0.0f;      // 0 is no rain; above 0 reads as raining
    float CloudIntensity = 0.0f; // 0 clear to 1 fully overcast
    unsigned int DesiredActive = 0;
    unsigned int NewSwapBuffer = 0; // the two halves of the double-buffered drop list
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
    unsigned int fogR = 0, fogG = 0, fogB = 0; // the precipitation fog colour, 0 to 255
    bVector2 aabbMax = bVector2(0.0f, 0.0f);
    bVector2 aabbMin = bVector2(0.0f, 0.0f);
    ePoly PRECIPpoly[NUMTYPES]; // the textured quad of a drop per kind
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

// The world-start reset: the player views' rain (player 2's only with rain in split screen) gets
// a dry road and Init(INACTIVE).
void SetRainBase();
// Stored in rainOverrideIntensity; nothing in this renderer reads it.
void SetOverRideRainIntensity(float value);
// The sway rotation of a windy scenery instance (world matrix instance) at phase degrees, about
// the view's prevailing wind (the x axis without rain), which the scenery drawing multiplies into
// the instance's matrix.
void CreateWindRotMatrix(eView *view, bMatrix4 *out, int phase, bMatrix4 *instance);
// 0 without rain; with include_overpass 0 the stored inTunnel itself, else 1 when in a tunnel or
// under an overpass, 0 otherwise.
int AmIinATunnel(eView *view, int include_overpass);
