/*
 * Turns police commands into goal changes, lights and an in-pursuit flag, from which each Update
 * then works out the siren and the sight timing. Lights and siren are coupled: CopLights sets the
 * glare that UpdateSiren reads later, so outside the opening chirp and road blocks, switching the
 * lights off is enough to silence the siren. The siren runs on three world-time stamps, used by
 * either the opening chirp or the cop's own cycle. The think phase and the chirp period are shared
 * between pursuers, so creating or destroying one affects the others.
 */
#include "police/ai_vehicle_pursuit.h"

#include "ai/ai_target.h"
#include "base/bmath.h"
#include "gameplay/g_race_status.h"
#include "gameplay/race_parameters.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/vehicle_class.h"
#include "police/ipursuit.h"
#include "police/iroad_block.h"
#include "sim/isimable.h"
#include "speech/sound_ai.h"
#include "speech/speech_manager.h"
#include "vehicle/vehicle_fx.h"

float AIVehiclePursuit::mStagger = 0.0f;

namespace
{
const UMath::Vector3 kZero = {0.0f, 0.0f, 0.0f};

// The pursuit-opening chirp period, shared by every pursuer: drawn once, redrawn after each chirp.
float gSirenVariation = 0.0f; // s
// While false, gSirenVariation holds no current draw, and the next opening chirp draws one before
// comparing against it.
bool gSirenVariationDrawn = false;
// Pursuers alive; the last one gone lets the next game's opening draw its period afresh.
int gPursuers = 0;

void DrawSirenVariation(const Attrib::Gen::pursuitlevels &level)
{
    gSirenVariation = bRandom(level.SirenInitVariation()) + level.SirenInitMinPeriod();
    gSirenVariationDrawn = true;
}

// A null race status or null parameters counts as no such race, which leaves the opening chirp
// available.
bool IsDDayRace()
{
    const GRaceStatus *race = GRaceStatus::Get();
    const GRaceParameters *parameters = race != nullptr ? race->GetRaceParameters() : nullptr;
    return parameters != nullptr && parameters->GetIsDDayRace();
}

bool IsUrgentSpeechPlaying()
{
    return Speech::Manager::IsCopSpeechPlaying(kSPCH1_EventID_ReInitPursuit) ||
           Speech::Manager::IsCopSpeechPlaying(kSPCH1_EventID_Spotted) ||
           Speech::Manager::IsCopSpeechPlaying(kSPCH1_EventID_BullhornArrest) ||
           Speech::Manager::IsCopSpeechPlaying(kSPCH1_EventID_Bullhorn);
}
} // namespace

AIVehiclePursuit::AIVehiclePursuit(const BehaviorParams &params)
    : AIVehiclePid(params, kThinkRate, mStagger, Sim::TASK_FRAME_VARIABLE), IPursuitAI(params.fowner),
      mInPursuit(false), mBreaker(false), mChicken(false), mDamagedByPerp(false), mSirenState(SIREN_OFF),
      mSirenInit(false), mInFormation(false), mInPosition(false), mWithinEngagementRadius(false), mPursuitOffset(kZero),
      mInPositionOffset(kZero), mInPositionGoal(), mTimeSinceTargetSeen(99.0f), mVisibiltyTestTimer(0.0f),
      mSupportGoal()
{
    for (Timer &t : mT_siren)
        t = WorldTimer;
    // Runs after the base constructor has taken the current phase. 0.125 is exact in binary, so
    // the eighth pursuer brings the sum to exactly 1.0 and it wraps: the phases handed out are 0,
    // 0.125 and so on up to 0.875.
    mStagger += kThinkRate;
    if (mStagger >= 1.0f)
        mStagger = 0.0f;
    ++gPursuers;
}

AIVehiclePursuit::~AIVehiclePursuit()
{
    if (--gPursuers <= 0)
    {
        gPursuers = 0;
        gSirenVariationDrawn = false;
    }
}

// The in-position goal, its offset and the support goal keep their values through a reset; code
// that needs them empty has to set them itself.
void AIVehiclePursuit::ResetInternals()
{
    AIVehiclePid::ResetInternals();
    mInPursuit = false;
    mBreaker = false;
    mChicken = false;
    mDamagedByPerp = false;
    mSirenState = SIREN_OFF;
    mSirenInit = false;
    for (Timer &t : mT_siren)
        t = WorldTimer;
    mInFormation = false;
    mInPosition = false;
    mWithinEngagementRadius = false;
    mPursuitOffset = kZero;
    mTimeSinceTargetSeen = 99.0f;
    mVisibiltyTestTimer = kVisibilityInterval;
}

void AIVehiclePursuit::Update(float dT)
{
    AIVehiclePid::Update(dT);
    // Stands ahead of the early return so that a vehicle no longer in pursuit still gets its siren
    // switched off.
    UpdateSiren(dT);
    AITarget *target = GetTarget();
    if (!mInPursuit || target == nullptr || !target->IsValid())
    {
        // With nothing to chase the timer is held full, so the first chasing update tests sight at
        // once instead of 0.25 s later. The seen time is held too, so a count from an earlier
        // chase does not carry over.
        mVisibiltyTestTimer = kVisibilityInterval;
        mTimeSinceTargetSeen = kVisibilityInterval;
        return;
    }
    mVisibiltyTestTimer += dT;
    mTimeSinceTargetSeen += dT;
    if (mVisibiltyTestTimer >= kVisibilityInterval)
    {
        // Subtracting instead of zeroing keeps the overshoot: 0.24 s plus a step of 0.03 s leaves
        // 0.02 s towards the next test. However long the step, an update makes at most one test.
        mVisibiltyTestTimer -= kVisibilityInterval;
        // The negative start covers the wait for the next test. A target in steady view reads from
        // -0.25 to about 0; if the next test fails, the value goes on climbing above zero.
        if (CanSeeTarget(target))
            mTimeSinceTargetSeen = -kVisibilityInterval;
    }
}

// ---- Commands ----

bool AIVehiclePursuit::IsChopper() const
{
    return mVehicle != nullptr && mVehicle->GetVehicleClass() == VehicleClass::CHOPPER;
}

void AIVehiclePursuit::CopLights(bool on)
{
    if (mVehicle == nullptr)
        return;
    if (on)
        mVehicle->GlareOn(VehicleFX::LIGHT_COPS);
    else
        mVehicle->GlareOff(VehicleFX::LIGHT_COPS);
}

void AIVehiclePursuit::StartPatrol()
{
    SetInPursuit(false);
    GetTarget()->Clear();
    SetGoal(UCrc32("AIGoalPatrol"));
}

void AIVehiclePursuit::StartRoadBlock()
{
    CopLights(true);
    SetInPursuit(true);
    GetTarget()->Clear();
    // Kept as the system has it: no goal of that name is registered, so a helicopter told to
    // man a road block is left without a goal.
    SetGoal(UCrc32(IsChopper() ? "AIGoalHeliRoadBlock" : "AIGoalStaticRoadBlock"));
}

// A repeated call stops at the goal check, so a flight already under way is not cleared and begun
// again. Unlike EndPursuit and StartPatrol, this leaves mInPursuit as it is.
void AIVehiclePursuit::StartFlee()
{
    CopLights(false);
    const UCrc32 wanted(IsChopper() ? "AIGoalHeliExit" : "AIGoalFleePursuit");
    if (IsCurrentGoal(wanted))
        return;
    ClearGoal();
    SetGoal(wanted);
}

// A given target wins over targetSimable; with both null the target already held is kept.
// Targeting is updated after the acquisition and before the goal is set, so the goal starts on the
// new target.
void AIVehiclePursuit::StartPursuit(AITarget *target, ISimable *targetSimable)
{
    CopLights(true);
    if (target != nullptr)
        GetTarget()->Aquire(target);
    else if (targetSimable != nullptr)
        GetTarget()->Aquire(targetSimable);
    UpdateTargeting();
    SetInPursuit(true);
    SetGoal(UCrc32(IsChopper() ? "AIGoalHeliPursuit" : "AIGoalPursuit"));
}

void AIVehiclePursuit::DoInPositionGoal()
{
    SetGoal(mInPositionGoal);
}

// Leaves goal and target untouched, so another command must follow if the vehicle is to do
// something else.
void AIVehiclePursuit::EndPursuit()
{
    SetInPursuit(false);
    CopLights(false);
}

AITarget *AIVehiclePursuit::GetPursuitTarget() const
{
    AITarget *target = GetTarget();
    return target != nullptr && target->IsValid() ? target : nullptr;
}

// The hash of no name stands for "none"; the false result then leaves the current goal running.
// The stored goal is not used up, so a second call sets it again.
bool AIVehiclePursuit::StartSupportGoal()
{
    if (mSupportGoal == UCrc32())
        return false;
    SetGoal(mSupportGoal);
    return true;
}

AITarget *AIVehiclePursuit::PursuitRequest()
{
    return GetInPursuit() ? nullptr : GetPursuitTarget();
}

// ---- Siren ----

bool AIVehiclePursuit::IsInRoadBlock() const
{
    if (mIOwner == nullptr || mVehicle == nullptr)
        return false;
    for (IRoadBlock *roadBlock : IRoadBlock::GetList())
    {
        // mVehicle was checked above, so a null answer cannot pass for a match.
        if (roadBlock->IsComprisedOf(mIOwner->GetInstanceHandle()) == mVehicle)
            return true;
    }
    return false;
}

float AIVehiclePursuit::SirenAge(int i) const
{
    return (WorldTimer - mT_siren[i]).GetSeconds();
}

void AIVehiclePursuit::RestartSiren(int i)
{
    mT_siren[i] = WorldTimer;
}

// Rules in order: off without speech, pursuit or level; the pursuit-opening chirp or the
// speech's silence; off (or dying) with the lights off; the cop's own wail, yelp and scream; and
// a road-block cop always wails.
void AIVehiclePursuit::UpdateSiren(float)
{
    const bool inRoadBlock = IsInRoadBlock();
    const SoundAI *speech = SoundAI::Get();
    if (speech == nullptr || GetPursuit() == nullptr || !mInPursuit || !speech->mPursuitLevel.IsValid())
        mSirenState = SIREN_OFF;
    else if (!UpdateOpeningChirp())
    {
        // With the lights off the siren stays silent, or dies with the car; the own logic waits.
        if (mVehicle != nullptr && !mVehicle->IsGlareOn(VehicleFX::LIGHT_COPS))
            mSirenState = mVehicle->IsDestroyed() ? SIREN_DIE : SIREN_OFF;
        else
            UpdateOwnSiren();
    }
    // Comes last so that it overrides every earlier rule, even the off caused by absent speech or
    // pursuit.
    if (inRoadBlock)
        mSirenState = SIREN_WAIL;
}

// Dereferences SoundAI and the pursuit unchecked; UpdateSiren must have ruled out null for both
// before calling.
bool AIVehiclePursuit::UpdateOpeningChirp()
{
    const SoundAI &speech = *SoundAI::Get();
    IPursuit *pursuit = GetPursuit();
    if (!pursuit->IsPlayerPursuit() || IsDDayRace() || speech.mPursuitCount > 1)
        return false;
    if (speech.mFocus == kFocusPursuitOpening && speech.mPursuitDuration < kOpeningDuration)
    {
        if (!gSirenVariationDrawn)
            DrawSirenVariation(speech.mPursuitLevel);
        // Stamp 0 times the silence and stamp 1 the chirp: with a drawn period of 2 s, the siren
        // is quiet for 2 s, yelps for 0.5 s, then draws a new period.
        if (mSirenState == SIREN_OFF && SirenAge(0) > gSirenVariation)
        {
            mSirenState = SIREN_YELP;
            RestartSiren(1);
        }
        else if (mSirenState == SIREN_YELP && SirenAge(1) > kSirenChirpTime)
        {
            mSirenState = SIREN_OFF;
            DrawSirenVariation(speech.mPursuitLevel);
            RestartSiren(0);
        }
        return true;
    }
    if (speech.mFocus == kFocusSilence)
    {
        mSirenState = SIREN_OFF;
        // Restarted on every silent update, so the six-second opening in UpdateOwnSiren begins in
        // full once the silence ends.
        RestartSiren(0);
        return true;
    }
    return false;
}

void AIVehiclePursuit::UpdateOwnSiren()
{
    const SoundAI &speech = *SoundAI::Get();
    const Attrib::Gen::pursuitlevels &level = speech.mPursuitLevel;
    IPursuit *pursuit = GetPursuit();
    const float t = SirenAge(0);
    const bool highHeat = speech.IsHighIntensity();
    const bool initializing = t < kSirenInitTime;
    // True once, on the first update past the opening: mSirenInit still holds the previous
    // update's answer. The wail/yelp cycle is timed from here.
    if (!initializing && mSirenInit)
    {
        RestartSiren(1);
        mSirenState = highHeat ? SIREN_YELP : SIREN_WAIL;
    }
    mSirenInit = initializing;
    if (initializing)
    {
        mSirenState = highHeat && t < kSirenInitScreamTime ? SIREN_SCREAM : SIREN_YELP;
        return;
    }
    const bool urgent = pursuit->IsCollapseActive() || pursuit->IsFinisherActive() || IsUrgentSpeechPlaying();
    if (urgent && mInFormation)
    {
        if (!highHeat)
            mSirenState = SIREN_YELP;
        else
        {
            const float s = SirenAge(2);
            if (mSirenState != SIREN_SCREAM && s > level.SirenScreamPeriod())
            {
                mSirenState = SIREN_SCREAM;
                RestartSiren(2);
            }
            else if (s > level.SirenMaxScreamTime())
            {
                mSirenState = SIREN_YELP;
                RestartSiren(2);
            }
        }
        // Held at zero while the urgency lasts, so the wail/yelp cycle counts from its start
        // afterwards.
        RestartSiren(1);
        return;
    }
    const float c = SirenAge(1);
    // The longer limit has to be tested first, since an age beyond it also passes the shorter one.
    // With a wail period of 8 s and a yelp time of 4 s, a wail turns to a yelp after 8 s and back
    // after 12 s, where the stamp restarts.
    if (c > level.SirenWailPeriod() + level.SirenMaxYelpTime())
    {
        mSirenState = SIREN_WAIL;
        RestartSiren(1);
    }
    else if (c > level.SirenWailPeriod())
        mSirenState = SIREN_YELP;
}
