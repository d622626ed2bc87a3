/*
 * Runs a small state machine from two barrier messages. MsgBarrier arms it, UpdateParams starts
 * the woosh and decides when to give up, BailOnWoosh begins the fade, and ProcessUpdate sets the
 * level and drops a woosh that has ended. bBarrierDetected lasts one frame: a message sets it,
 * UpdateParams reads it and ProcessUpdate clears it, so they must run in that order.
 */
#include "sfx/carsfx_precolwoosh.h"

#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/sound_state.h"
#include "audio/stitch_playback.h"
#include "base/bmath.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "gameplay/gmessages.h"
#include "sfx/carsfx_engine.h"
#include "sfx/sfxobj_woosh.h"

#include <algorithm>

using EngineLevels::ClampToInt;
using EngineLevels::kAzimuthMax;
using EngineLevels::kQ15Full;

int CARSFX_PreColWoosh::s_WooshCounter = 0;

namespace
{
constexpr int kUnchangedPitch = 4096;
} // namespace

SndBase::TypeInfo CARSFX_PreColWoosh::s_TypeInfo = {SndID::Type(eMM_PLAYERCAR, eCARSFX_PRECOLWOOSH),
                                                    "CARSFX_PreColWoosh", &SFX_Base::s_TypeInfo,
                                                    &SndCreate<CARSFX_PreColWoosh>};

CARSFX_PreColWoosh::CARSFX_PreColWoosh()
{
    mMsgBarrier =
        Vexil::Handler(this, &CARSFX_PreColWoosh::MsgBarrier)._AddToPort(UCrc32(stringhash32("FRONT_BARRIER")));
    mMsgBarrierHit =
        Vexil::Handler(this, &CARSFX_PreColWoosh::MsgBarrierHit)._AddToPort(UCrc32(stringhash32("FRONT_BARRIER_HIT")));
}

CARSFX_PreColWoosh::~CARSFX_PreColWoosh()
{
    // The handlers are bound to this object, so they must go with it, or a later message would
    // call into freed memory.
    Vexil::Handler::Destroy(mMsgBarrier);
    Vexil::Handler::Destroy(mMsgBarrierHit);
    delete m_pWoosh;
    m_pWoosh = nullptr;
}

void CARSFX_PreColWoosh::InitSFX()
{
    CARSFX::InitSFX();
    bBarrierDetected = false;
    bGoingToCollide = false;
    bBailOnAll = false;
    WooshFadeOut.Initialize(1.0f, 1.0f, 1, LINEAR);
}

void CARSFX_PreColWoosh::MsgBarrier(const MAudioReflection &message)
{
    if (m_pStateBase == nullptr || message.GetPlayerNum() != m_pStateBase->m_InstNum)
        return;
    bBarrierDetected = true;
    // Armed only once the reset time has fully run out.
    if (!bGoingToCollide && !bBailOnAll && mResetTime == 0.0f)
    {
        bGoingToCollide = true;
        mDurationActive = 0.0f;
        WooshFadeOut.Initialize(1.0f, 1.0f, 1, LINEAR);
    }
}

void CARSFX_PreColWoosh::MsgBarrierHit(const MAudioReflection &message)
{
    const JVX_CarState *car = GetPhysCar();
    if (car != nullptr && static_cast<unsigned int>(message.GetPlayerNum()) == car->mWorldID)
        BailOnWoosh();
}

void CARSFX_PreColWoosh::BailOnWoosh()
{
    bGoingToCollide = false;
    bBailOnAll = true;
    WooshFadeOut.Initialize(WooshFadeOut.CurValue, 0.0f, kFadeMs, LINEAR);
    // The reset time runs alongside the fade, not after it: of its 0.4 s about 0.27 s are left
    // when the 130 ms fade ends. A hit while idle sets it too, which delays the next arming.
    mResetTime = kResetTime;
}

void CARSFX_PreColWoosh::UpdateParams(float dt)
{
    WooshFadeOut.Update(dt);
    // Clamping to exactly zero is what lets MsgBarrier compare the reset time with 0.0f.
    mResetTime = std::max(mResetTime - dt, 0.0f);
    SetOutputValue(eVOL_PRE_COL_WOOSH_TRIG, 0);
    if (bGoingToCollide)
    {
        SetOutputValue(eVOL_PRE_COL_WOOSH_TRIG, kQ15Full);
        mDurationActive += dt;
        // Also true when a stitch has played out while still armed, in which case another is
        // started.
        if (m_pWoosh == nullptr)
        {
            const JVX_CarState *car = GetPhysCar();
            const float speed = car != nullptr ? bLength(&car->mVel0) : 0.0f;
            const float intensity = Woosh::Intensity(g_WooshVol_vs_Vel.GetValue(speed));
            const int index = Woosh::StitchIndex(DRIVE_BY_PRE_COL, intensity, s_WooshCounter);
            // Starts at volume 0; ProcessUpdate sets the first real level.
            m_pWoosh = Woosh::Start(Woosh::Find(index), SND_Params{0, 0, 0, 0, 0, 0});
        }
        // With updates of 0.03 s, the 13th brings the time to 0.39 s and the 14th to 0.42 s, which
        // ends the armed state even if the barrier is still reported.
        if (!bBarrierDetected || mDurationActive > kMaxArmedTime)
            BailOnWoosh();
    }
    if (bBailOnAll && WooshFadeOut.CurValue < kSilentFade)
    {
        delete m_pWoosh;
        m_pWoosh = nullptr;
        bBailOnAll = false;
    }
}

void CARSFX_PreColWoosh::ProcessUpdate()
{
    if (m_pWoosh != nullptr)
    {
        // A mix level of 20000 with the fade at 0.5 gives 10000.
        const int volume = ClampToInt(
            static_cast<double>(GetDMixOutput(eVOL_PRE_COL_WOOSH_VOL, DMX_VOL)) * WooshFadeOut.CurValue, 0, kQ15Full);
        const SND_Params params = {
            0, volume, kUnchangedPitch, std::clamp(GetDMixOutput(eAZI_PRE_COL_WOOSH, DMX_AZIM), 0, kAzimuthMax), 0, 0};
        m_pWoosh->Update(&params);
        if (!m_pWoosh->IsPlaying())
        {
            delete m_pWoosh;
            m_pWoosh = nullptr;
        }
    }
    bBarrierDetected = false;
}
