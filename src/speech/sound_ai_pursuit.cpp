// The sound AI's per-"Speech" steps: following the player's pursuit and the player, running the
// flow in focus, filling dead air, and ending or resetting a pursuit's speech.
#include "speech/sound_ai.h"

#include "ai/iperpetrator.h"
#include "audio/sound_switches.h"
#include "base/bmath.h"
#include "gameplay/g_race_status.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "police/icop_mgr.h"
#include "police/ipursuit.h"
#include "sim/iactivity.h"
#include "sim/isimable.h"
#include "speech/jvx_air_support.h"
#include "speech/jvx_cop.h"
#include "speech/jvx_dispatch.h"
#include "speech/misc_speech.h"
#include "speech/music_flow.h"
#include "speech/pursuit_flow.h"
#include "speech/roadblock_flow.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "speech/speech_observer.h"
#include "speech/strategy_flow.h"
#include "track/parameter_map.h"
#include "vehicle/irenderable.h"

#include <cmath>

using Speech::Coin;
using Speech::InCoolDown;
using Speech::SecondsSince;

namespace
{
// The inverse of 0.44703, so 20 m/s is 44.7 mph.
constexpr float kMetresPerSecondToMph = 2.23699f;
constexpr float kHeatJumpMinDuration = 5.0f;    // s of pursuit before a heat jump is announced
constexpr float kPursuitUpdateDuration = 60.0f; // s of pursuit before the periodic updates
constexpr float kLockoutReportTime = 20.0f;     // s of lock-out left under which a 911 report comes

template <typename T>
T LevelValue(const Attrib::Gen::pursuitlevels &levels, const char *name)
{
    return levels.Get(Attrib::StringToKey(name)).Get<T>();
}

// Null outside a race; both callers test for it and then treat the race questions as answered with
// no.
const GRaceParameters *RaceParameters()
{
    return GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
}

bool IsDDayRace()
{
    const GRaceParameters *race = RaceParameters();
    return race != nullptr && race->GetIsDDayRace();
}

// The pursuit is gone, or cooling down with time left.
bool GoneOrCoolingDown(const IPursuit *pursuit)
{
    // Exactly zero seconds left does not count as cooling down. LostChatter depends on that to
    // stop the chatter and move on to the expiry.
    return pursuit == nullptr || (InCoolDown(pursuit) && pursuit->GetCoolDownTimeRemaining() > 0.0f);
}

// Pass null for the perpetrator if it isn't wanted. When the car lacks that interface the output
// is set to null, but if no vehicle is found it is left as it was, so callers should start it at
// null.
IVehicle *PlayerVehicle(IPerpetrator **perp)
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    IVehicle *vehicle = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&vehicle))
        return nullptr;
    if (perp != nullptr && !simable->QueryInterface(perp))
        *perp = nullptr;
    return vehicle;
}

// Looks at all AI cop vehicles, whether or not they have a voice in mActors.
bool AnyCopCarInView()
{
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_AICOPS))
    {
        IRenderable *renderable = nullptr;
        if (vehicle->QueryInterface(&renderable) && renderable != nullptr && renderable->InView())
            return true;
    }
    return false;
}
} // namespace

// Works out the pursuit state first, then the time without sight, and then moves the focus by
// both. The pursuit pointers are refreshed at the start because the steps after it read them.
void SoundAI::SyncPursuit()
{
    // Tried again on each step until one slot holds a player pursuit and the other a pursuit of
    // somebody else.
    if (mPursuit == nullptr || !mPursuit->IsPlayerPursuit() || mAIPursuit == nullptr || mAIPursuit->IsPlayerPursuit())
        AttemptReattachPursuit();

    const PursuitState before = mPursuitState;
    if (mPursuit == nullptr)
    {
        if (mPursuitState == kActive || mPursuitState == kSearching)
        {
            if (mAIPursuit != nullptr && mRacerCount > 0)
                mPursuitState = kOtherTarget;
            else
            {
                mPursuitState = kInactive;
                mT_sinceLastPursuit = WorldTimer;
            }
        }
    }
    else
    {
        // Any one of these makes the suspect lost, even if a cop or the helicopter has a line of
        // sight.
        const bool lost = mPursuit->AttemptingToReAquire() || !mPursuit->IsPerpInSight() || InCoolDown(mPursuit);
        // The helicopter's sight replaces that of the cars when their count is zero.
        const bool heliSees = mHeli != nullptr && mHeli->IsActive() && mHeli->HasLOS();
        if (lost || (mLOSCount == 0 && !heliSees))
            mPursuitState = kSearching;
        else if (mLOSCount > 0 || heliSees || GetRoadblock() != nullptr)
        {
            mPursuitState = kActive;
            // Measured on entering the active state only, and before mT_sinceLastPursuit is set to
            // now below; after that the gap since the last chase would always read as zero.
            if (before != kActive)
                mTimeSinceLastChase = SecondsSince(mT_sinceLastPursuit);
        }
    }
    // A running pursuit makes the earlier havoc irrelevant, so the 911 tallies start again from
    // zero afterwards.
    if (mPursuitState == kActive || mPursuitState == kSearching)
        mTrafficHits911 = mCTS911 = 0;

    // Read before the timer is moved below. While the pursuit is active mT_noLOS follows the
    // clock, so once it stops, t is the time since the suspect was last chased in sight.
    const float t = SecondsSince(mT_noLOS);
    if (mPursuitState == kActive)
        mT_noLOS = mT_sinceLastPursuit = WorldTimer;
    else
        mT_LOS = WorldTimer;

    const float lostTime = mTune.TimeConsideredLostNoLOS();
    // Both limits include the time after which a suspect counts as lost. With 10 s for that and
    // timers of 20 and 60, a is 30 s and b is 70 s.
    const float a = mTune.PursuitInactivityTimer(0) + lostTime;
    const float b = mTune.PursuitInactivityTimer(1) + lostTime;
    const bool searching = mPursuitState == kSearching || mPursuitState == kInactive;

    // The suspect was found again soon enough to continue the same chase, so the opening flow is
    // re-entered through Reacquire instead of a full reset.
    if (mFocus == kLost && mPursuitState == kActive && mTimeSinceLastChase < b)
    {
        mFocus = kPursuitFlow;
        mQuadrantState = kReset;
        // Dropping both flags lets the resumed pursuit restart its setup after a ram and announce
        // its expiry again.
        mFlags &= ~static_cast<uint32_t>(SETUP_RESTARTED | PURSUIT_EXPIRED);
        Speech::Manager::ClearPlayback();
        mPursuitFlow->Reacquire();
        mMusicFlow->Reacquire();
    }
    // The strategy flow gives up after a seconds. The chatter sits in the other branch, so its
    // first line can't come before the next step.
    if (mFocus == kStrategyFlow && searching && t > a && GoneOrCoolingDown(mPursuit))
        TerminatePursuit(kOutrunBail);
    else if (mFocus == kLost && searching)
        LostChatter(t, a, b);

    // Comes after the state was worked out and overrides it, so a bailed-out pursuit stays
    // inactive until the focus changes.
    if (mFocus == kTerminal)
        mPursuitState = kInactive;
    const bool chased = mPursuit != nullptr && (mPursuitState == kActive || mPursuitState == kSearching);
    // Outside a chase the value is -1, which fails every "longer than" test on the duration.
    mPursuitDuration = chased ? SecondsSince(mT_pursuitStart) : -1.0f;
    // The helicopter's introduction waits here until the strategy flow has the focus, and clearing
    // the flag makes it a single announcement.
    if ((mFlags & HELI_INTRO_REQ) != 0 && mHeli != nullptr && mFocus == kStrategyFlow && mPursuitState != kInactive)
    {
        mHeli->BackupArrives();
        mFlags &= ~static_cast<uint32_t>(HELI_INTRO_REQ);
    }
}

// The lost-suspect chatter between A and B seconds without sight, then the expiry and the reset.
void SoundAI::LostChatter(float t, float a, float b)
{
    // Takes at most one step of the chatter per call and waits while cops are speaking, so the
    // lines don't pile up.
    if (a < t && t < b && !Speech::Manager::IsCopSpeechBusy() && GoneOrCoolingDown(mPursuit))
    {
        // Runs from kInitial to kForming, then to one of two stories, then to kExpired. The first
        // story ends without another line; the second needs its false lead withdrawn first.
        switch (mQuadrantState)
        {
            case kInitial:
                MiscSpeech::QuadrantForming();
                mQuadrantState = kForming;
                break;
            case kForming:
                if (bRandom(1.0f) <= 0.5f)
                {
                    mQuadrantState = kFiction1;
                    switch (bRandom(3))
                    {
                        case 0:
                            MiscSpeech::SuspectPossiblyGone();
                            break;
                        case 1:
                            MiscSpeech::QuadrantMoving();
                            break;
                        default:
                            MiscSpeech::OtherLead();
                            break;
                    }
                }
                else
                {
                    mQuadrantState = kFiction2;
                    MiscSpeech::PossibleSuspect();
                }
                break;
            case kFiction2:
                MiscSpeech::WrongSuspect();
                mQuadrantState = kExpired;
                break;
            // Also catches kFiction1 and kReset, which move to kExpired in silence.
            default:
                mQuadrantState = kExpired;
                break;
        }
        // Keeps the expiry out of the time window even if kExpired was reached just now.
        return;
    }
    // A cool-down with exactly nothing left is over: no chatter, only the expiry and the reset.
    if (mPursuit != nullptr && !(InCoolDown(mPursuit) && mPursuit->GetCoolDownTimeRemaining() == 0.0f))
        return;
    // The dispatcher announces the expiry once, guarded by PURSUIT_EXPIRED. The state then leaves
    // kExpired, so later steps get to the time test and reset the pursuit after b seconds. That
    // reset clears the flag and leaves the music flow alone.
    if (mQuadrantState == kExpired && (mPursuit == nullptr || mPursuit->GetPursuitStatus() == PS_EVADED) &&
        (mFlags & PURSUIT_EXPIRED) == 0)
    {
        Speech::Manager::ClearPlayback();
        mDispatch->TimeExpired();
        mQuadrantState = kReset;
        mFlags |= PURSUIT_EXPIRED;
    }
    else if (t > b)
        ResetPursuit(false);
}

// Fills two slots, one for the player's pursuit and one for somebody else's, and clears a slot
// that has neither a fitting pursuit nor a new one. Listener registration follows the slots: the
// old pursuit is detached and the new one attached.
void SoundAI::AttemptReattachPursuit()
{
    const bool playerOk = mPursuit != nullptr && mPursuit->IsPlayerPursuit();
    // A pursuit in this slot that has become the player's no longer fits it.
    const bool aiOk = mAIPursuit != nullptr && !mAIPursuit->IsPlayerPursuit();
    bool tookPlayer = false;
    bool tookAI = false;
    if (!IPursuit::GetList().empty() && !playerOk)
    {
        for (IPursuit *pursuit : IPursuit::GetList())
        {
            if (pursuit->IsPlayerPursuit())
            {
                // The first player pursuit in the list wins; further ones are skipped.
                if (tookPlayer)
                    continue;
                tookPlayer = true;
                if (pursuit == mPursuit)
                    continue;
                ++mPursuitCount;
                // When another pursuit is replaced the start time is kept, so the duration runs
                // on. The clock starts afresh only if the slot was empty.
                if (mPursuit != nullptr)
                {
                    if (IsAttached(mPursuit))
                        Detach(mPursuit);
                }
                else
                    mT_pursuitStart = WorldTimer;
                mPursuit = pursuit;
                mPursuitObject = pursuit->GetCOMObject();
                // Tested first so that a pursuit already being listened to is not attached twice.
                if (!IsAttached(pursuit))
                    Attach(pursuit);
            }
            else if (!aiOk && !tookAI)
            {
                tookAI = true;
                if (pursuit == mAIPursuit)
                    continue;
                if (mAIPursuit != nullptr && IsAttached(mAIPursuit))
                    Detach(mAIPursuit);
                mAIPursuit = pursuit;
                mAIPursuitObject = pursuit->GetCOMObject();
                if (!IsAttached(pursuit))
                    Attach(pursuit);
            }
        }
    }
    // Kept as the system has it: this also ends a kOtherTarget left by a detached player pursuit.
    if (!playerOk && !tookPlayer)
    {
        mPursuit = nullptr;
        mPursuitObject = nullptr;
        mPursuitState = kInactive;
        // Moves along with the clock while there is no player pursuit.
        mT_pursuitStart = WorldTimer;
    }
    if (!aiOk && !tookAI)
    {
        mAIPursuit = nullptr;
        mAIPursuitObject = nullptr;
        if (mPursuit == nullptr && mPursuitState == kOtherTarget)
            mPursuitState = kInactive;
    }
}

// The order counts: the heading needs just the car, the rest needs a perpetrator. The pursuit
// level is synced before the 911 report, which reads its limits from it.
void SoundAI::SyncPlayers()
{
    IPerpetrator *perp = nullptr;
    IVehicle *car = PlayerVehicle(&perp);
    if (car == nullptr)
        return;
    SyncHeading(car);
    if (perp == nullptr)
        return;
    mPVehicle = car->GetVehicleAttributes();
    // Asked for again on each step while the colour is still zero, then kept.
    if (mPlayerCarCustom == nullptr || mPlayerCarCustom->color == 0)
    {
        GetCustomized(car, mPlayerCarCustomData);
        mPlayerCarCustom = &mPlayerCarCustomData;
    }

    mPlayerSpeed = car->GetSpeed() * kMetresPerSecondToMph;
    // mT_reallylowspeed marks the moment the car became slow. The flag keeps that mark in place
    // while it stays slow; at normal speed the mark moves with the clock.
    if (mPlayerSpeed < mTune.MinSpeedConsideredStopped())
    {
        if ((mFlags & LOWSPEEDTIMER) == 0)
        {
            mFlags |= LOWSPEEDTIMER;
            mT_reallylowspeed = WorldTimer;
        }
    }
    else
    {
        mFlags &= ~static_cast<uint32_t>(LOWSPEEDTIMER);
        mT_reallylowspeed = WorldTimer;
    }

    mPlayerPos = car->GetPosition();
    if (SPAMAccessorSpeech.GetLayer() != nullptr)
    {
        // The map is addressed by world z and negated world x. The capture has to come before the
        // read of the value at this position.
        SPAMAccessorSpeech.CaptureData(mPlayerPos.z, -mPlayerPos.x);
        mPlayerOffroadID = SPAMAccessorSpeech.GetDataInt(1);
    }

    // The stored heat drops the fraction, so 3.9 is kept as 3. The announcement below gets the
    // full value.
    mPlayerHeat = static_cast<int32_t>(perp->GetHeat());
    AnnounceHeatJump(perp->GetHeat());
    SyncPursuitLevel(*perp);
    Report911IfDue();

    const ISimable *simable = car->GetSimable();
    const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
    if (body != nullptr)
    {
        UMath::Vector3 v = body->GetLinearVelocity();
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // A standing car has no direction; the test avoids dividing by zero and leaves the vector
        // at zero.
        if (len > 0.0f)
            v = {v.x / len, v.y / len, v.z / len};
        // A running average that takes a tenth of the new direction each step. After a turn from
        // (1, 0, 0) to (0, 0, 1) the first step gives (0.9, 0, 0.1), and after ten steps about 35
        // percent of the old direction is left. It is not a unit vector and shrinks while the car
        // stands.
        mSmoothedFWRoad = {0.9f * mSmoothedFWRoad.x + 0.1f * v.x, 0.9f * mSmoothedFWRoad.y + 0.1f * v.y,
                           0.9f * mSmoothedFWRoad.z + 0.1f * v.z};
        // The ahead test of the voices needs the car's own heading.
        body->GetForwardVector(mPlayerFW);
    }
}

// Step 1 of SyncPlayers: the heading and road, and the direction-change line.
void SoundAI::SyncHeading(IVehicle *car)
{
    const ISimable *simable = car->GetSimable();
    // Slot 0 is the current reading and slot 1 the last valid one. Without a simulated object the
    // road is MAX_ROADNAMES.
    mPlayerCurrent[0] = {static_cast<uint32_t>(CalcPlayerDirection(false)),
                         simable != nullptr ? Speech::GetCarRoad(simable->GetOwnerHandle()) : MAX_ROADNAMES};
    if (!IsHeadingValid())
        return;
    // Has to be worked out before slot 1 is overwritten on the next line.
    const bool roadChanged = mPlayerCurrent[0].roadID != mPlayerCurrent[1].roadID;
    mPlayerCurrent[1] = mPlayerCurrent[0];
    // A turn is news only if the road changed as well and the suspect is in sight.
    if (mPlayerCurrent[0].direction == mLastKnown.direction || mPursuit == nullptr || !mPursuit->IsPerpInSight() ||
        !roadChanged)
        return;
    if (mPursuitState == kActive && mFocus != kPursuitFlow)
        if (JVXCop *cop = FindClosestCop(true, true))
            cop->DirectionChange();
    // Stored even when nobody spoke, so a change that went unsaid is not announced late.
    mLastKnown = mPlayerCurrent[0];
}

// Step 5 of SyncPlayers: each heat cutoff crossed upwards is announced once per pursuit.
void SoundAI::AnnounceHeatJump(float heat)
{
    // A duration of -1, meaning no chase, fails the time test too.
    if (mFocus == kPursuitFlow || !(mPursuitDuration > kHeatJumpMinDuration) || !(heat > mPrevHeat))
        return;
    // Starts at the last row and stops at the first cutoff crossed, so one call announces at most
    // one level even if the heat passed several.
    for (int i = 3; i >= 0; --i)
    {
        const HeatCutoffs &row = heat_cutoffs[i];
        if (!(mPrevHeat < row.value && row.value <= heat))
            continue;
        // Remembered whether or not a line follows. Later calls need a higher heat than this, so a
        // drop and a return to the same heat stay quiet.
        mPrevHeat = heat;
        if (mPursuitState == kActive || mPursuitState == kSearching)
            SayHeatJump(row.heat_level, heat);
        return;
    }
}

// One coin chooses the dispatcher or a unit in the field. For a unit, a second coin gives the line
// to the helicopter if there is one, otherwise a random cop says it, and without a cop nothing is
// said.
void SoundAI::SayHeatJump(Type_heat_level level, float heat)
{
    if (Coin())
        mDispatch->HeatJump(level);
    else
    {
        JVXCop *cop = GetRandomActiveCop(1, false);
        if (mHeli != nullptr && Coin())
            mHeli->HeatJump(level);
        else if (cop != nullptr)
            cop->HeatJump(level);
    }
    // A separate draw, so the jurisdiction line can follow any speaker. Heat 3.5 gives state and
    // 5.0 gives federal, while 4.2 gives no line.
    if (Coin())
    {
        if (heat >= 3.0f && heat < 4.0f)
            mDispatch->JurisShift(Type_jurisdiction_state);
        else if (heat >= 5.0f)
            mDispatch->JurisShift(Type_jurisdiction_federal);
    }
}

// Step 6 of SyncPlayers: the level's road-block permissions and backup wave.
void SoundAI::SyncPursuitLevel(const IPerpetrator &perp)
{
    // The attributes are copied only when the perpetrator has moved to another level.
    if (const Attrib::Gen::pursuitlevels *levels = perp.GetPursuitLevelAttrib())
        if (levels->GetCollection() != mPursuitLevel.GetCollection())
            mPursuitLevel = *levels;
    // Without a valid level the flags and the wave size keep their former values.
    if (!mPursuitLevel.IsValid())
        return;
    // Sets or clears a single bit, so a permission granted by one level is withdrawn by the next
    // if its chance is zero.
    const auto setFlag = [this](uint32_t flag, bool on) { mFlags = on ? mFlags | flag : mFlags & ~flag; };
    setFlag(RB_ENABLED, mPursuitLevel.roadblockprobability() > 0.0f);
    setFlag(HELIRB_ENABLED, LevelValue<float>(mPursuitLevel, "roadblockhelichance") > 0.0f);
    setFlag(SPIKES_ENABLED, LevelValue<float>(mPursuitLevel, "roadblockspikechance") > 0.0f);
    mNumCopsInWave = mPursuitLevel.NumCopsToTriggerBackup();
}

// Step 7 of SyncPlayers: the dispatcher's 911 report, out of a pursuit.
void SoundAI::Report911IfDue()
{
    ICopMgr *cops = ICopMgr::Get();
    // The report is for the time outside a pursuit, and not while one is already marked as active
    // or cops are disabled.
    if (mPursuitState != kInactive || (mFlags & DISP911_ACTIVE) != 0 || cops == nullptr || ICopMgr::mDisableCops)
        return;
    const bool roaming = IsFreeRoaming();
    const float lockout = cops->GetLockoutTimeRemaining();
    const GRaceParameters *race = RaceParameters();
    const bool pursuitRace = race != nullptr && race->GetIsPursuitRace();
    // Either tally is enough: the cost of smashed props or the number of civilian cars hit.
    const bool havoc = mCTS911 >= LevelValue<int>(mPursuitLevel, "CTSFor911") ||
                       mTrafficHits911 >= LevelValue<signed char>(mPursuitLevel, "NumCiviHitsFor911");
    const bool report =
        (roaming && havoc) || (lockout > 0.0f && lockout < kLockoutReportTime && !pursuitRace && !roaming);
    if (!IsDDayRace() && report)
        mDispatch->Report911(IsHighIntensity() ? Type_pursuit_type_Possible_Wanted : Type_pursuit_type_Generic_Speeder);
}

void SoundAI::UpdateStateMachines()
{
    // Being busted or having speech turned off stops the speech flows, but the music flow at the
    // end still runs.
    if (IsSpeechEnabled != 0 && (mFlags & BUSTED) == 0)
    {
        switch (mFocus)
        {
            case kPursuitFlow:
                mPursuitFlow->Update();
                // Tested after the update, so the focus changes in the same step, while the
                // strategy flow gets its first update in the next one.
                if (mPursuitFlow->IsTransitionable())
                {
                    mFocus = kStrategyFlow;
                    mStrategyFlow->ChangeStateTo(Speech::StrategyFlow::kCullCheck);
                }
                break;
            case kStrategyFlow:
            // The strategy flow keeps running under the road block focus too.
            case kRoadblockFlow:
                if (mStrategyFlow->IsTransitionable())
                    mStrategyFlow->ChangeStateTo(Speech::StrategyFlow::kWaiting);
                mStrategyFlow->Update();
                break;
            case kLost:
                // Without a pursuit that is still searching, the lines of this phase come from
                // LostChatter alone.
                if (mPursuit != nullptr && mPursuitState == kSearching)
                {
                    // Changes state once on entry; repeating the change each step would enter the
                    // state anew every time.
                    if (mStrategyFlow->GetState() != Speech::StrategyFlow::kLost)
                        mStrategyFlow->ChangeStateTo(Speech::StrategyFlow::kLost);
                    mStrategyFlow->Update();
                }
                break;
            default:
                break;
        }
    }
    mMusicFlow->Update();
}

// The leader's location report, or its pursuit update when the heading or area is unknown.
void SoundAI::SayLocationOrUpdate(JVXCop *cop)
{
    // The coin is tossed last, so a report that lacks a valid heading or area goes straight to the
    // update reply.
    if (IsHeadingValid() && mPlayerOffroadID >= 0 && Coin())
        cop->LocationReport();
    else
        cop->PursuitUpdateReply();
}

void SoundAI::DealWithDeadAir()
{
    // Filler needs an active pursuit with a leader to speak, and the opening flow has lines of its
    // own.
    if (mPursuitState != kActive || mLeader == nullptr || mFocus == kPursuitFlow)
        return;
    // The queue test keeps a second update from being added while one is still waiting.
    if (!Speech::Manager::IsQueued(kSPCH1_EventID_DispPursuitUpdate, Speech::MAX_SPCHEVT_TYPES) &&
        mPursuitDuration > kPursuitUpdateDuration)
        mDispatch->PursuitUpdate(mLeader);
    const float t = SecondsSince(mT_noLOS);
    if (t >= mTune.NoLOSCommentaryTime())
    {
        if (mHeli == nullptr)
            mLeader->LostVisual();
        else if (mHeli->HasLOS())
            SayLocationOrUpdate(mHeli);
        else
            mHeli->LostVisual();
    }
    else if (!Speech::Manager::IsQueued(kSPCH1_EventID_PursuitUpdateRep, Speech::MAX_SPCHEVT_TYPES) &&
             !Speech::Manager::IsQueued(kSPCH1_EventID_LocationReport, Speech::MAX_SPCHEVT_TYPES) &&
             mPursuitDuration > kPursuitUpdateDuration)
        SayLocationOrUpdate(mLeader);
    // Lets the leader answer the dispatcher's update after it was said, even though a location
    // report is waiting.
    if (Speech::Manager::IsQueued(kSPCH1_EventID_LocationReport, Speech::MAX_SPCHEVT_TYPES) &&
        Speech::Manager::HasBeenSaid(kSPCH1_EventID_DispPursuitUpdate))
        mLeader->PursuitUpdateReply();
}

// A forced bail ends in kTerminal, where SyncPursuit holds the pursuit inactive. Any other type
// goes to kLost, from where the suspect can be reacquired or the chatter runs out into a reset.
void SoundAI::TerminatePursuit(BailoutType type)
{
    if (type == kForcedBail)
    {
        mMusicFlow->ChangeStateTo(Speech::MusicFlow::kTerminal);
        // In a D-Day race the speech already playing or queued is left alone.
        if (!IsDDayRace())
        {
            if (Speech::Module *module = Speech::Manager::GetSpeechModule(Speech::COPSPEECH_MODULE))
                module->ReleaseResource();
            Speech::Manager::ClearPlayback();
        }
        const JVXCop *cop = GetRandomActiveCop(0, false);
        // Speaker 0 stands in when there is no active cop to say the bailout.
        MiscSpeech::Bailout(cop != nullptr ? cop->GetSpeakerID() : 0);
        mFocus = kTerminal;
        return;
    }
    const bool inView = AnyCopCarInView();
    Speech::Manager::ClearPlayback();
    // The line about a lost suspect would be out of place with a cop car on screen, so it is said
    // only when none is in view.
    if (!inView)
        MiscSpeech::LostSuspect(Speech::Manager::mLastSpeakerID);
    mDispatch->BreakAway();
    mFocus = kLost;
    // Puts LostChatter at the start of its sequence.
    mQuadrantState = kInitial;
    mFlags &= ~static_cast<uint32_t>(SETUP_RESTARTED);
}

// Returns the speech to the state before a pursuit. The flows are reset first and the actors
// removed next, and then the pointers to cops and pursuits are dropped so that nothing refers to
// them. The music flow is reset only on request.
void SoundAI::ResetPursuit(bool all)
{
    mPursuitFlow->Reset();
    mStrategyFlow->Reset();
    mRoadblockFlow->Reset();
    mObserver->Reset();
    if (all)
        mMusicFlow->Reset();
    Speech::Manager::ResetGlobalHistory();
    mFocus = kPursuitFlow;
    mQuadrantState = kReset;
    mRacerCount = 0;
    // Relies on RemoveCop taking the entry out of mActors; the front is read anew each round
    // because the list shrinks.
    while (!mActors.empty())
        RemoveCop(mActors.front().hsimable);
    mLeader = nullptr;
    mCopsInFormation.clear();
    mPursuit = mAIPursuit = nullptr;
    mPursuitObject = mAIPursuitObject = nullptr;
    mLastCopInFormation = mLatestCop = nullptr;
    mHavoc = 0;
    mT_pursuitStart = WorldTimer;
    mPursuitState = kInactive;
    mPursuitDist = 0.0f;
    mT_lastCopNailed = mT_lastCrashed = mT_noLOS = mT_reallylowspeed = mT_outofFormation = mT_LOS = Timer();
    mCopsInView = 0;
    mInfraction = 0;
    // Clears the one-time marks such as SETUP_RESTARTED and PURSUIT_EXPIRED together with the road
    // block permissions, which SyncPursuitLevel sets again from a valid level.
    mFlags = 0;
    mTrafficHits911 = mCTS911 = 0;
    // The next pursuit announces its heat jumps and names its heading afresh.
    mPrevHeat = 1.0f;
    mLastDirection = 0;
    mT_directionChanged = WorldTimer;
}
