#pragma once
// SFXCTL_Wheel (type 1 of every car state): the four wheels of a car's audio state condensed for
// the tyre sounds. Per wheel the slip scaled to -1023 … 1023, the traction loss and the load on
// 0 … 1023; per side (left: wheels 0 and 3, right: 1 and 2) the summed raw slip of the wheels on
// the ground, whether a wheel touches, the surface under it (and the one of the update before);
// and two points beside the car where the tyre sounds are placed. Skid, road-noise and similar
// objects read the public fields. Made and owned by its car state; main thread only.
#include "audio/sound_utils.h"
#include "base/bvector.h"
#include "sfx/sfxctl.h"
#include "sim/sim_surface.h"

// Sideways and forward offset of the tyre points from the car, m.
inline constexpr float gfTireOffsetDist = 5.0f;
inline constexpr float gfTireFwdOffsetDist = 3.0f;
// Scale of the slip's x and y before the clamp to -1023 … 1023.
inline constexpr bVector2 gWheelSlipSensitivity = {200.0f, 81.0f};
// The loads (N) mapped by g_WheelLoadSlope onto 0 … 1023.
inline constexpr bVector2 gWheelLoadThreshold = {4000.0f, 10000.0f};
extern Slope g_WheelLoadSlope;

class SFXCTL_Wheel : public SFXCTL
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr int kNumWheels = 4;
    static constexpr float kMaxNormSlip = 1023.0f;
    // The place asked for by GetWheelPos: beside the car; anything else is the car's position.
    static constexpr int kTirePosType = 2;

    void InitSFX() override;
    void UpdateParams(float dt) override;

    // Render axes; null while the state has no car and type asks for the car's position.
    bVector3 *GetWheelPos(bool right, int type);

    void UpdateTireParams();
    void GenerateWheelPosition();
    void GenerateTerrainTypes();

    bVector2 m_NormWheelSlip[kNumWheels] = {};
    bVector2 m_bvTotalRightWheelSlip = {0.0f, 0.0f}; // wheels 1 and 2 on the ground
    bVector2 m_bvTotalLeftWheelSlip = {0.0f, 0.0f};  // wheels 0 and 3 on the ground
    float m_fWheelTractionMag[kNumWheels] = {};      // |mPercentFsFkTransfer|
    float m_fLoad[kNumWheels] = {};                  // 0 … 1023
    SimSurface LeftSideTerrain;
    SimSurface RightSideTerrain;
    SimSurface PrevLeftSideTerrain;
    SimSurface PrevRightSideTerrain;
    bVector3 v3NewPosLeft = {0.0f, 0.0f, 0.0f}; // render axes
    bVector3 v3NewPosRight = {0.0f, 0.0f, 0.0f};
    bool LeftSideTouchingGround = true;
    bool RightSideTouchingGround = true;
};
