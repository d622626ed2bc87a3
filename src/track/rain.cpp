/*
 * Gives a view's precipitation state its starting values, resets it at world start and builds the
 * sway rotation of windy scenery. Callers pass a view, and the rain object is reached through it;
 * a view without one is skipped, reads as outside a tunnel, or sways about the x axis. The sway
 * reads the wind from that object and its angle and size from globals shared by all views.
 */
#include "track/rain.h"

#include "base/bmath.h"
#include "base/string_hash.h"
#include "render/ematrix.h"
#include "render/engine_plat.h"
#include "render/eview.h"
#include "render/render_maths.h"
#include "render/texture.h"

#include <cmath>
#include <cstdint>

float RAINX = 0.02f;
float RAINY = 0.02f;
float RAINZ = 0.03f;
float RAINZconstant = 0.35f;
float RAINwindEffect = 0.3f;
float RAINRadiusX = 0.01f;
float RAINRadiusY = 0.45f;
float RAINRadiusZ = 0.05f;
float twkCloudsMinAmount = 0.0f;
float rainOverrideIntensity = 0.0f;
float windAng = 0.0f;
float swayMax = 1.5f;
bVector3 windAxis(1.0f, 0.0f, 0.0f);

namespace
{
constexpr int kRainPoints = 350;
constexpr float kDegreesPerTurn = 360.0f;
constexpr float kAngleUnitsPerTurn = 65536.0f;
// Drop quads: the first tenth of the texture's width at full height.
constexpr float kDropUVs[4][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {0.1f, 0.0f}, {0.0f, 0.0f}};
constexpr uint32_t kDropColours[NUMTYPES] = {0x80808080u, 0x6464641Cu}; // R, G, B, A from the top byte

// Guards the arrays indexed by type: NUMTYPES is their size, so it is itself out of range.
bool ValidType(RainType type)
{
    return type >= 0 && type < NUMTYPES;
}

// Degrees to a 16-bit angle, each step truncated toward zero before the wrap; a value too large
// for the angle arithmetic gives 0.
unsigned short ToAngle(float degrees)
{
    const float scaled = degrees * kAngleUnitsPerTurn;
    // Keeps the cast within int64_t range. A NaN fails both comparisons and so gives 0 too.
    if (!(scaled > -9.0e18f && scaled < 9.0e18f))
        return 0;
    // 90 degrees is 5898240 / 360 = 16384, a quarter turn; -1.5 gives -273, which the mask wraps
    // to 65263.
    const int64_t units = static_cast<int64_t>(scaled) / static_cast<int64_t>(kDegreesPerTurn);
    return static_cast<unsigned short>(units & 0xFFFF);
}

Rain *RainOf(eView *view)
{
    return view != nullptr ? view->Precipitation : nullptr;
}

void ResetForWorldStart(eView *view)
{
    Rain *rain = RainOf(view);
    if (rain == nullptr)
        return;
    rain->RoadDampness = 0.0f;
    rain->Init(INACTIVE, 1.0f);
}
} // namespace

Rain::Rain(eView *view, RainType type) : MyView(view), CloudIntensity(twkCloudsMinAmount)
{
    OSrain.NumOnScreen = 0;
    if (ValidType(type))
        percentPrecip[type] = 1.0f;
    for (int kind = 0; kind < NUMTYPES; ++kind)
    {
        ePoly &poly = PRECIPpoly[kind];
        for (int corner = 0; corner < 4; ++corner)
        {
            poly.UVs[corner][0] = kDropUVs[corner][0];
            poly.UVs[corner][1] = kDropUVs[corner][1];
            poly.Colours[corner] = kDropColours[kind];
        }
    }
}

void Rain::Init(RainType type, float)
{
    TempInits();
    texture_info[RAIN] = GetTextureInfo(bStringHash("RAINDROP"), 0, 0);
    NumRainPoints = kRainPoints;
    for (int kind = 0; kind < NUMTYPES; ++kind)
    {
        NumOfType[kind] = 0;
        DesiredNumOfType[kind] = 0;
    }
    NewSwapBuffer = 0;
    OldSwapBuffer = 1;
    // All 350 points go to one kind: Init(INACTIVE) leaves NumOfType[RAIN] at 0.
    if (ValidType(type))
        NumOfType[type] = kRainPoints;
    precipWindEffect[RAIN][0] = RAINwindEffect;
    precipWindEffect[RAIN][1] = RAINwindEffect * 0.5f;
    precipWindEffect[INACTIVE][0] = 1.0f;
    precipWindEffect[INACTIVE][1] = 1.0f;
    precipRadius[RAIN] = bVector3(RAINRadiusX, RAINRadiusY, RAINRadiusZ);
    precipSpeedRange[RAIN] = bVector3(RAINX, RAINY, RAINZ);
    precipZconstant[RAIN] = RAINZconstant;
    windType[RAIN] = VECTOR_WIND;
    windSpeed = bVector3(0.0f, 0.0f, 0.0f);
    windTime = 0.0f;
}

void Rain::AttachRainCurtain(float, float, float, float, float, float, float, float, float, float, float, float) {}

void SetRainBase()
{
    ResetForWorldStart(eGetView(EVIEW_PLAYER1));
    if (EnableRainIn2P)
        ResetForWorldStart(eGetView(EVIEW_PLAYER2));
}

void SetOverRideRainIntensity(float value)
{
    rainOverrideIntensity = value;
}

void CreateWindRotMatrix(eView *view, bMatrix4 *out, int phase, bMatrix4 *instance)
{
    bMatrix4 m = *instance;
    // The sine scales swayMax, in degrees, so at 1.5 the turn swings between about -273 and 273
    // angle units. The phase lets instances sway out of step.
    const float sway = bSin(ToAngle(windAng + static_cast<float>(phase))) * swayMax;
    const unsigned short angle = ToAngle(sway);
    // The global axis is set afresh on each call, so nothing carries over from the instance
    // before.
    windAxis = bVector3(1.0f, 0.0f, 0.0f);
    if (Rain *rain = RainOf(view))
        bNormalize(&windAxis, &rain->PrevailingWindSpeed);
    // For an instance turned only about z this is its inverse turn: the axis goes into its frame.
    m[0].y = -m[0].y;
    m[1].x = -m[1].x;
    // Drops the instance's position, leaving a pure turn for the axis.
    m[3] = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
    eMulVector(&windAxis, &m, &windAxis);
    eCreateAxisRotationMatrix(out, windAxis, angle);
    // The same small angle is applied a second time, about z, on top of the turn about the wind
    // axis.
    eRotateZ(out, out, angle);
}

int AmIinATunnel(eView *view, int include_overpass)
{
    Rain *rain = RainOf(view);
    if (rain == nullptr)
        return 0;
    // With overpasses included the answer is 0 or 1; otherwise the tunnel flag is returned as
    // stored.
    if (include_overpass)
        return rain->inTunnel != 0 || rain->inOverpass != 0 ? 1 : 0;
    return rain->inTunnel;
}
