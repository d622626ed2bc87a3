#include "sfx/sfxctl_wheel.h"

#include "attrib/attrib_key.h"
#include "audio/car_state.h"
#include "vehicle/ispikeable.h"

#include <algorithm>
#include <cmath>

Slope g_WheelLoadSlope(0.0f, 1023.0f, gWheelLoadThreshold.x, gWheelLoadThreshold.y);

namespace
{
// Wheels as the car state numbers them: the left side holds 0 and 3, the right side 1 and 2.
constexpr int kLeftWheels[2] = {0, 3};
constexpr int kRightWheels[2] = {1, 2};

bool IsRightWheel(int i)
{
    return i == kRightWheels[0] || i == kRightWheels[1];
}

float ClampSlip(float value)
{
    // NaN from a damaged packet lands on the low end.
    if (!(value >= -SFXCTL_Wheel::kMaxNormSlip))
        return -SFXCTL_Wheel::kMaxNormSlip;
    return std::min(value, SFXCTL_Wheel::kMaxNormSlip);
}

// The side's new surface: the pair's when both wheels stand on the same one, else the side's.
SimSurface SideSurface(const JVX_CarState &car, const int (&pair)[2], const SimSurface &current)
{
    const SimSurface &a = car.mWheel[pair[0]].mTerrainType;
    return a == car.mWheel[pair[1]].mTerrainType ? a : current;
}

bool SideBlown(const JVX_CarState &car, const int (&pair)[2])
{
    return car.mWheel[pair[0]].mBlownState == TIRE_DAMAGE_BLOWN || car.mWheel[pair[1]].mBlownState == TIRE_DAMAGE_BLOWN;
}

bool SideOnGround(const JVX_CarState &car, const int (&pair)[2])
{
    return car.mWheel[pair[0]].mWheelOnGround != 0 || car.mWheel[pair[1]].mWheelOnGround != 0;
}
} // namespace

void SFXCTL_Wheel::InitSFX()
{
    SFXCTL::InitSFX();
    LeftSideTerrain = RightSideTerrain = PrevLeftSideTerrain = PrevRightSideTerrain = SimSurface();
}

void SFXCTL_Wheel::UpdateParams(float dt)
{
    SFXCTL::UpdateParams(dt);
    UpdateTireParams();
}

bVector3 *SFXCTL_Wheel::GetWheelPos(bool right, int type)
{
    if (type == kTirePosType)
        return right ? &v3NewPosRight : &v3NewPosLeft;
    JVX_CarState *car = GetPhysCar();
    // The body matrix's translation row; its first three floats are the position.
    return car != nullptr ? reinterpret_cast<bVector3 *>(&car->mMatrix.v3) : nullptr;
}

void SFXCTL_Wheel::GenerateWheelPosition()
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr || car->mContext == Sound::CONTEXT_TRAFFIC)
        return;
    const bVector4 &p = car->mMatrix.v3;
    const bVector4 &left = car->mMatrix.v1;
    const bVector4 &forward = car->mMatrix.v0;
    const auto at = [&](float side)
    {
        return bVector3(p.x + side * left.x + gfTireFwdOffsetDist * forward.x,
                        p.y + side * left.y + gfTireFwdOffsetDist * forward.y,
                        p.z + side * left.z + gfTireFwdOffsetDist * forward.z);
    };
    v3NewPosRight = at(-gfTireOffsetDist);
    v3NewPosLeft = at(gfTireOffsetDist);
}

void SFXCTL_Wheel::GenerateTerrainTypes()
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    const SimSurface right = SideSurface(*car, kRightWheels, RightSideTerrain);
    const SimSurface left = SideSurface(*car, kLeftWheels, LeftSideTerrain);
    PrevRightSideTerrain = RightSideTerrain;
    PrevLeftSideTerrain = LeftSideTerrain;
    // A blown tyre rolls on its rim whatever the road: the side sounds the rim.
    const bool rightBlown = SideBlown(*car, kRightWheels);
    const bool leftBlown = SideBlown(*car, kLeftWheels);
    if (rightBlown || leftBlown)
    {
        const SimSurface rim(Attrib::StringToKey("blown_tire"));
        RightSideTerrain = rightBlown ? rim : right;
        LeftSideTerrain = leftBlown ? rim : left;
        return;
    }
    RightSideTerrain = right;
    LeftSideTerrain = left;
}

void SFXCTL_Wheel::UpdateTireParams()
{
    const JVX_CarState *car = GetPhysCar();
    if (car == nullptr)
        return;
    GenerateWheelPosition();
    GenerateTerrainTypes();
    LeftSideTouchingGround = SideOnGround(*car, kLeftWheels);
    RightSideTouchingGround = SideOnGround(*car, kRightWheels);
    m_bvTotalRightWheelSlip = m_bvTotalLeftWheelSlip = bVector2(0.0f, 0.0f);
    for (int i = 0; i < kNumWheels; ++i)
    {
        const Sound::Wheel &wheel = car->mWheel[i];
        m_fWheelTractionMag[i] = std::fabs(wheel.mPercentFsFkTransfer);
        m_fLoad[i] = g_WheelLoadSlope.GetValue(wheel.mLoad);
        if (wheel.mWheelOnGround != 0)
        {
            bVector2 &total = IsRightWheel(i) ? m_bvTotalRightWheelSlip : m_bvTotalLeftWheelSlip;
            total = total + wheel.mWheelSlip;
        }
        // A wheel in the air still turns: its own slip is kept current.
        m_NormWheelSlip[i] = bVector2(ClampSlip(wheel.mWheelSlip.x * gWheelSlipSensitivity.x),
                                      ClampSlip(wheel.mWheelSlip.y * gWheelSlipSensitivity.y));
    }
}
