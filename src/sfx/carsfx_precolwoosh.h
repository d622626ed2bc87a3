#pragma once
// CARSFX_PreColWoosh: a rushing woosh while a barrier lies just ahead of the player car, so that
// an imminent crash is heard coming. The world test reports the barrier on "FRONT_BARRIER" every
// frame it is seen; the collision sound object reports the hit on "FRONT_BARRIER_HIT". Idle, then
// armed by a report (once the reset time has run out), then fading once the reports stop, 0.4 s
// have passed or the barrier is hit, with 0.4 s before it may arm again. The woosh is a stitch
// of the top audio object's stitch player. Main thread only.
#include "audio/sound_utils.h"
#include "sfx/carsfx.h"

class cStichWrapper;
class MAudioReflection;
namespace Vexil
{
struct _h_HHANDLER__;
}

// The mixer inputs and output words of the pre-collision woosh.
enum eVOL_PRE_COL_WOOSH
{
    eAZI_PRE_COL_WOOSH = 0, // DMX_AZIM
    eVOL_PRE_COL_WOOSH_VOL = 1,
    eVOL_PRE_COL_WOOSH_TRIG = 2, // output word: 32767 while armed
    eVOL_PRE_COL_WOOSH_REVERB = 3,
};

class CARSFX_PreColWoosh : public CARSFX
{
    SND_DECLARE_TYPE_INFO()
  public:
    static constexpr float kMaxArmedTime = 0.4f; // s
    static constexpr float kResetTime = 0.4f;    // s idle after a fade before arming again
    static constexpr int kFadeMs = 130;
    static constexpr float kSilentFade = 0.01f;

    CARSFX_PreColWoosh();
    ~CARSFX_PreColWoosh() override;
    CARSFX_PreColWoosh(const CARSFX_PreColWoosh &) = delete;
    CARSFX_PreColWoosh &operator=(const CARSFX_PreColWoosh &) = delete;

    void InitSFX() override;
    void UpdateParams(float dt) override;
    void ProcessUpdate() override;

    void MsgBarrier(const MAudioReflection &message);
    void MsgBarrierHit(const MAudioReflection &message);
    void BailOnWoosh();

    bool bBarrierDetected = false;
    bool bGoingToCollide = false;
    bool bBailOnAll = false;
    float mDurationActive = 0.0f;
    float mResetTime = 0.0f;
    cInterpLine WooshFadeOut;
    cStichWrapper *m_pWoosh = nullptr;
    Vexil::_h_HHANDLER__ *mMsgBarrier = nullptr;
    Vexil::_h_HHANDLER__ *mMsgBarrierHit = nullptr;

    // The rotating choice among the woosh block's variants.
    static int s_WooshCounter;
};
