// The pursuit's two tasks: heat, engagement and the wave, busting, evading and the pursuit meter,
// and the statistics they count.
#include "police/ai_pursuit.h"

#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "gameplay/g_race_status.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/inis.h"
#include "gameplay/race_parameters.h"
#include "main/config_item.h"
#include "physics/irbvehicle.h"
#include "physics/ivehicle.h"
#include "physics/rb_vehicle.h"
#include "police/icop_mgr.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "speech/sound_ai.h"
#include "vehicle/vehicle_fx.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
const float kKphToMps = 0.277777791f;
const float kMphToMps = 0.447027266f;
const float kDefaultEngagementRadius = 150.0f; // m without pursuit levels
const float kDefaultHiddenZoneMultiplier = 3.0f;
const float kBustHeight = 1.5f;        // m of height difference within which a cop can bust
const float kBustDistance = 15.0f;     // m
const float kManualResetBustDistance = 90.0f; // m
// With a step of 0.1 s the busted timer gains 0.025 while the driver is held and loses 0.05 while
// he escapes, so it drains twice as fast as it fills.
const float kBustingRate = 0.25f;      // of dT, added every simulation step
const float kManualResetBustingRate = 1.0f;
const float kEscapingRate = -0.5f;
const float kRoadBlockSightDistance = 60.0f; // m
const float kSpeechSetupTime = 15.0f;        // s
const float kGlimpseTime = 0.29f;            // s unseen before the meter leans to evading
const float kMeterFallRate = 0.0714285746f;  // per s unseen: -0.5 to -1 over the sight time
const float kMeterBustedFloorDistance = 15.0f; // m
const float kMeterFastSpeed = 70.0f * kMphToMps;
const float kMeterSlowSpeed = 100.0f * kKphToMps;
const float kEvadeFloor = 0.05f;
const float kEvadeDecay = 0.93f;
const float kRepPointsPeriod = 0.1f; // 1 / the 10 s of chase between reputation hand-outs
const int kMaxBin = 14;
const float kMeterBustedScale = 0.2f; // per s of busted timer

float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return std::sqrt(VU0_v3distancesquare(a, b));
}

// num / den within [0, 1]; a zero den gives the limit the division tends to.
float ClampedRatio(float num, float den)
{
    // Two data distances or speeds that are equal make den 0. A negative ratio clamps to 0, which
    // lets callers pass a num that has gone past its limit.
    if (den == 0.0f)
        return num > 0.0f ? 1.0f : 0.0f;
    return std::clamp(num / den, 0.0f, 1.0f);
}

// Gives null for a vehicle without a pursuit AI, so callers test the result. The vehicle itself
// must not be null, as it is dereferenced at once.
IPursuitAI *PursuitAIOf(IVehicle *vehicle)
{
    IPursuitAI *pursuitAI = nullptr;
    return vehicle->QueryInterface(&pursuitAI) ? pursuitAI : nullptr;
}

bool IsLiveCop(const IVehicle *vehicle)
{
    return vehicle->IsActive() && !vehicle->IsDestroyed();
}

// Null both without a race status and without race parameters, so one test covers free roaming
// too.
const GRaceParameters *CurrentRace()
{
    const GRaceStatus *status = GRaceStatus::Get();
    return status != nullptr ? status->GetRaceParameters() : nullptr;
}

bool IsPursuitRace()
{
    const GRaceParameters *race = CurrentRace();
    return race != nullptr && race->GetIsPursuitRace();
}

// The career bin that scales heat escalation, or -1 without a profile.
int EscalationBucket()
{
    // The missing profile is tested first, so it gives -1 even in a challenge race. Otherwise a
    // challenge uses bin 14 whatever the career says, and the career bin is clamped to 0..14
    // because UpdateHeat uses it as an index.
    if (FEDatabase == nullptr)
        return -1;
    const GRaceParameters *race = CurrentRace();
    if (race != nullptr && race->GetRaceType() == GRace::kRaceType_Challenge)
        return kMaxBin;
    return std::clamp(static_cast<int>(FEDatabase->GetUserProfile(0)->TheCareerSettings.CurrentBin), 0, kMaxBin);
}
} // namespace

// Routes by task handle. The timer task runs without asking whether the target is valid, while the
// simulation step is skipped for an invalid one, since its helpers read the target's position and
// speed.
bool AIPursuit::OnTask(HSIMTASK__ *task, float dT)
{
    if (task == mBustedTimerTask)
        UpdateBustedTimer();
    else if (task == mSimulateTask && mTarget->IsValid())
        OnSimulate(dT);
    return true;
}

// Applies the signed step that UpdateBustedIncrement last stored. The floor at 0 keeps a long
// escape from building up credit against a later bust.
void AIPursuit::UpdateBustedTimer()
{
    mBustedTimer = std::max(mBustedTimer + mBustedIncrement, 0.0f);
}

void AIPursuit::OnSimulate(float dT)
{
    const GRaceStatus *status = GRaceStatus::Get();
    // Statistics stop only in the racing play mode outside a pursuit race. The flag is set first
    // because UpdateHeat reads it in this same step.
    mAllowStatsToAccumulate = !(status != nullptr && status->mPlayMode == GRaceStatus::kPlayMode_Racing && !IsPursuitRace());
    UpdateJerk(dT);
    UpdateFormation(dT);
    // Taken before UpdateHeat advances the total. UpdateBustedIncrement compares the two times to
    // notice a 10 s boundary, which it would miss if this were read later.
    const float oldTime = mTotalPursuitTime;
    IPerpetrator *perp = GetPerpetrator();
    if (perp != nullptr)
        UpdateHeat(dT, oldTime, perp);
    const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
    UpdateTimers(dT);
    if (FormationChoiceAllowed(levels))
        ChooseFormation();
    RemoveUnwantedVehicles();
    // FLT_MAX stands for no cop found. It fails the bust distance test, and in ChaseMeter it
    // counts as far away. UpdateEngagement lowers both values first, then UpdateRoadBlockDistance.
    float minDistance = FLT_MAX;
    float minFlatDistance = FLT_MAX;
    UpdateEngagement(dT, minDistance, minFlatDistance);
    UpdateWave();
    // In an epic pursuit race the target counts as seen in every step. This has to follow
    // UpdateEngagement, which ages the unseen time, and precede UpdateSight, which reads it.
    const GRaceParameters *race = CurrentRace();
    if (race != nullptr && race->GetIsEpicPursuitRace())
        mTimeSinceAnyCopSawPerp = 0.0f;
    UpdateRoadBlockDistance(dT, perp, minDistance, minFlatDistance);
    mMinDistanceToTarget = minDistance;
    UpdateBustedIncrement(dT, oldTime, minFlatDistance, perp);
    UpdateBust(dT);
    if (mIsPursuitBailed)
        FleeAllCops();
    // The branch below tests the plain unseen time, whereas evading and the cool-down use this
    // larger value with the hiding credit. Hiding therefore shortens the cool-down but does not
    // start it sooner.
    const float unseen = UpdateSight(dT, perp);
    if (mTimeSinceAnyCopSawPerp > kSightTime)
        UpdateEvading(unseen);
    else
        UpdateChasing(minDistance);
    // With 30 s required and 12 s of effective unseen time, 18 s remain. The result is held
    // between 0 and what GetCoolDownTimeRequired returns.
    mCoolDownTimeRemaining = std::min(std::max(mCoolDownTimeRequired - unseen, 0.0f), GetCoolDownTimeRequired());
    if (mIsPerpBusted || mIsPursuitBailed)
        mEvadeLevel = 0.0f;
}

// A driver who is fast but makes little headway is circling.
void AIPursuit::UpdateJerk(float dT)
{
    // The lag point closes a tenth of its gap per second, so on a straight run at a steady 30 m/s
    // it trails by about 300 m and the ratio below tends to 10 * 30 / 300 = 1. Circling at the
    // same speed with a gap of 100 m gives 3.
    const float k = 0.1f * dT;
    const UMath::Vector3 &position = mTarget->GetPosition();
    UMath::Vector3 toTarget;
    VU0_v3sub(position, mJerkLagPosition, toTarget);
    VU0_v3scaleadd(toTarget, k, mJerkLagPosition, mJerkLagPosition);
    mJerkLagDistance += (Distance(position, mJerkLagPosition) - mJerkLagDistance) * k;
    mJerkLagSpeed += (mTarget->GetSpeed() - mJerkLagSpeed) * 0.5f * k;
    const float ratio = mJerkLagDistance > 0.01f ? 10.0f * mJerkLagSpeed / mJerkLagDistance : 0.0f;
    // Between 1.75 and 3 the flag keeps its value, so a ratio that wavers near one limit does not
    // toggle it.
    if (ratio >= 3.0f)
        mIsAJerk = true;
    else if (ratio <= 1.75f)
        mIsAJerk = false;
}

void AIPursuit::UpdateHeat(float dT, float oldTime, IPerpetrator *perp)
{
    // Loads the wave figures before UpdateWave works on them later in the step.
    if (mNumCopsRequiredToEvade == 0)
        LockInPursuitAttribs();
    // Cool-down freezes the total time as well as the heat. With the old and new totals equal, no
    // length message and no 10 s reputation hand-out follows either.
    if (mPursuitStatus == PS_COOL_DOWN)
        return;
    if (mAllowStatsToAccumulate)
    {
        mTotalPursuitTime += dT;
        if (GManager *manager = GManager::Get())
            manager->TrackValue("pursuit_length", mTotalPursuitTime);
        // Posts once per whole second crossed: 4.98 to 5.01 truncates to 4 and 5 and posts, 5.01
        // to 5.04 does not.
        if (std::trunc(mTotalPursuitTime) != std::trunc(oldTime))
        {
            ISimable *simable = GetTargetSimable();
            MNotifyPursuitLength(simable != nullptr ? simable->GetOwnerHandle() : nullptr, mTotalPursuitTime)
                .Post(UCrc32("Gameplay"));
        }
    }
    float heat = perp->GetHeat();
    if (const Attrib::Gen::pursuitlevels *levels = perp->GetPursuitLevelAttrib())
    {
        mCoolDownTimeRequired = levels->evadetimeout();
        float perLevel = levels->TimePerHeatLevel();
        const int bucket = EscalationBucket();
        // The scale stretches or shrinks the time per level: 60 s scaled by 1.5 becomes 90 s, so 9
        // s of chase add 0.1 heat.
        if (bucket >= 0)
            perLevel *= levels->ScaleEscalationPerBucket(static_cast<unsigned int>(bucket));
        // Data without a time per level (or a bucket scale, which reads 0) does not escalate,
        // rather than divide by 0: the maximum at once, and a NaN heat in a step of dT 0.
        if (perLevel != 0.0f)
            heat += dT / perLevel;
    }
    // The base heat is applied first and the maximum last, so the maximum wins if the two ever
    // conflict.
    perp->SetHeat(std::min(std::max(heat, mBaseHeat), mMaximumHeat));
    // The level is the whole part of the heat, read back after SetHeat. Going from 2.99 to 3.01
    // enters level 3, while growth within a level leaves through the return below.
    const int level = static_cast<int>(perp->GetHeat());
    if (level == mCurrentPursuitLevel)
        return;
    mCurrentPursuitLevel = level;
    // Ends the current formation's time so that FormationChoiceAllowed can pass in this same step
    // and the choice suits the new level.
    mActiveFormationTime = 0.0f;
    mSupportPriorityCheckDone = false;
    const Attrib::Gen::pursuitlevels *levels = perp->GetPursuitLevelAttrib();
    mRepPointsPerMinute = levels != nullptr ? levels->RepPointsPerMinute() : 0;
}

// The countdowns run on below 0 rather than stopping there, so readers must test the sign and not
// equality. The meter mode timer counts up instead and is compared with kMeterModeTime.
void AIPursuit::UpdateTimers(float dT)
{
    mRoadBlockTimer -= dT;
    mActiveFormationTime -= dT;
    mSpawnCopTimer -= dT;
    mSpawnHeliTimer -= dT;
    mSupportCheckTimer -= dT;
    mCopDestroyedBonusTimer -= dT;
    mPursuitMeterModeTimer += dT;
    mGroundSupportRequest.Update(dT);
}

// The speech holds formation changes back while it sets up a call.
bool AIPursuit::FormationChoiceAllowed(const Attrib::Gen::pursuitlevels *levels)
{
    const SoundAI *speech = SoundAI::Get();
    // Each step with this focus stamps the time anew, so the 15 s wait runs from the last such
    // step.
    if (speech != nullptr && speech->mFocus == 1)
        mTimeSinceSetupSpeech = WorldTimer;
    // Pursuit races and disabled speech pass without the wait.
    const bool speechGate = IsPursuitRace() || IsSpeechEnabled == 0 ||
                            (WorldTimer - mTimeSinceSetupSpeech).GetSeconds() > kSpeechSetupTime;
    return mActiveFormationTime <= 0.0f && levels != nullptr && !IsFinisherActive() && !mIsPerpBusted &&
           !mIsPursuitBailed && speechGate;
}

void AIPursuit::UpdateEngagement(float dT, float &minDistance, float &minFlatDistance)
{
    // Ages the unseen time, then the loop lowers it to the best report of a live cop: 2.0 s
    // becomes 2.1 s, and cops reporting 5.0 s and 0.4 s bring it to 0.4 s. Without a report it
    // simply grows.
    mTimeSinceAnyCopSawPerp += dT;
    const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
    const float radius = levels != nullptr ? levels->FullEngagementRadius() : kDefaultEngagementRadius;
    const UMath::Vector3 &target = mTarget->GetPosition();
    int engaged = 0;
    for (IVehicle *cop : mIVehicleList)
    {
        if (!IsLiveCop(cop))
            continue;
        IPursuitAI *pursuitAI = PursuitAIOf(cop);
        if (pursuitAI != nullptr)
            mTimeSinceAnyCopSawPerp = std::min(mTimeSinceAnyCopSawPerp, pursuitAI->GetTimeSinceTargetSeen());
        const UMath::Vector3 &position = cop->GetPosition();
        const float distance = Distance(position, target);
        // The flat distance feeds the bust test, so a cop on a bridge above the driver must not
        // count, however near he is on the map.
        if (std::fabs(position.y - target.y) < kBustHeight)
            minFlatDistance = std::min(minFlatDistance, std::sqrt(VU0_v3distancesquarexz(position, target)));
        minDistance = std::min(minDistance, distance);
        // Sight and distances are already counted here, because cops beyond the radius still see
        // the target and still move the meter.
        if (distance >= radius)
            continue;
        // Support vehicles are told they are within the radius but do not use up the wave.
        if (!IsSupportVehicle(cop))
            ++engaged;
        if (pursuitAI != nullptr && mPursuitStatus != PS_COOL_DOWN)
            pursuitAI->SetWithinEngagementRadius();
    }
    mNumCopsFullyEngaged = engaged;
}

void AIPursuit::UpdateWave()
{
    // If 5 are required and 5 evaded, the required count rises to 6 so that one cop is still left
    // to evade.
    int remaining = mNumCopsRequiredToEvade - mNumFullyEngagedCopsEvaded;
    if (remaining <= 0)
    {
        ++mNumCopsRequiredToEvade;
        ++remaining;
    }
    // With 4 cops engaged and 1 remaining, the required count grows by 3, so the wave covers all
    // the engaged. The backup test below still uses the count from before this raise.
    if (mNumCopsFullyEngaged > remaining)
        mNumCopsRequiredToEvade += mNumCopsFullyEngaged - remaining;
    // Only an initial chase can call for backup, so the countdown is not restarted while a call is
    // pending. UpdateBustedIncrement runs it down; without level data it starts at 0 and ends at
    // the first countdown step.
    if (mNumCopsRequiredToEvade != 0 && mPursuitStatus == PS_INITIAL_CHASE && remaining <= mNumCopsToTriggerBackupTime)
    {
        const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
        mPursuitStatus = PS_BACKUP_REQUESTED;
        mBackupCountdownTimer = levels != nullptr ? levels->BackupCallTimer() : 0.0f;
    }
}

void AIPursuit::UpdateRoadBlockDistance(float dT, IPerpetrator *perp, float &minDistance, float &minFlatDistance)
{
    if (mRoadBlock == nullptr)
    {
        // Drops the pointer with the road block, so that nobody keeps a cop of a block that is
        // gone.
        mNearestCopInRoadblock = nullptr;
        mDistanceToNearestCopInRoadblock = 0.0f;
        return;
    }
    // A driver hidden from cars is not measured by the block. The stored nearest cop and distance
    // keep their last values, and the block's loiter clock stands still because its query is not
    // made.
    if (perp == nullptr || !perp->IsHiddenFromCars())
    {
        // Must start at FLT_MAX, because the query returns without writing it when the block has
        // no valid target.
        float flat = FLT_MAX;
        const float distance = mRoadBlock->GetMinDistanceToTarget(dT, flat, &mNearestCopInRoadblock);
        if (distance < minDistance)
        {
            minDistance = distance;
            // A block cop gives sight only when he is nearer than all the chasing cops and within
            // 60 m. The flag set here serves UpdateBustedIncrement; UpdateSight works it out again
            // from the zeroed time.
            if (distance < kRoadBlockSightDistance)
            {
                mIsPerpInSight = true;
                mTimeSinceAnyCopSawPerp = 0.0f;
            }
        }
        minFlatDistance = std::min(minFlatDistance, flat);
        mDistanceToNearestCopInRoadblock = distance;
    }
    // A target loitering at the block draws its nearest cop into the chase. The added count stops
    // a second one from following until it is 0 again, and the wave grows by one to match.
    if (mRoadBlock->IsPerpCheating() && mNumRBCopsAdded == 0 && mNearestCopInRoadblock != nullptr &&
        mRoadBlock->GetNumCops() > 0)
    {
        AddVehicle(mNearestCopInRoadblock);
        ++mNumCopsRequiredToEvade;
        ++mNumRBCopsAdded;
    }
}

void AIPursuit::UpdateBustedIncrement(float dT, float oldTime, float minFlatDistance, IPerpetrator *perp)
{
    // After the bust the step stays positive, so the timer does not sink back while the arrest
    // plays out.
    if (mIsPerpBusted)
    {
        mBustedIncrement = kBustingRate * dT;
        return;
    }
    // This return also passes over the backup countdown and the reputation hand-out, so both need
    // a target in sight.
    if (!mIsPerpInSight || mIsPursuitBailed)
    {
        mBustedIncrement = kEscapingRate * dT;
        return;
    }
    const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
    // Without level data the bust speed is 0. No speed is below that, which leaves a manual reset
    // as the only way to be busted.
    const float bustSpeed = levels != nullptr ? levels->BustSpeed() * kKphToMps : 0.0f;
    ISimable *simable = GetTargetSimable();
    IRBVehicle *body = nullptr;
    // After a manual reset the speed is not tested, the reach grows from 15 m to 90 m and the
    // timer fills four times as fast.
    const bool manual = simable != nullptr && simable->QueryInterface(&body) &&
                        body->GetInvulnerability() == INVULNERABLE_FROM_MANUAL_RESET;
    const float limit = manual ? kManualResetBustDistance : kBustDistance;
    if ((manual || mTarget->GetSpeed() < bustSpeed) && minFlatDistance < limit)
        mBustedIncrement = (manual ? kManualResetBustingRate : kBustingRate) * dT;
    else
        mBustedIncrement = kEscapingRate * dT;
    const INIS *nis = INIS::Get();
    // A world moment holds the timer where it is, whichever way it was about to move.
    if (nis != nullptr && nis->IsWorldMomement())
        mBustedIncrement = 0.0f;

    if (perp != nullptr &&
        std::trunc(oldTime * kRepPointsPeriod) != std::trunc(mTotalPursuitTime * kRepPointsPeriod))
        perp->AddToPendingRepPointsNormal(mRepPointsPerMinute);
    if (mPursuitStatus != PS_BACKUP_REQUESTED)
        return;
    mBackupCountdownTimer -= dT;
    // Backup has arrived, so the wave is loaded afresh and its count of evaded cops starts again
    // at 0.
    if (mBackupCountdownTimer < 0.0f)
    {
        mPursuitStatus = PS_INITIAL_CHASE;
        LockInPursuitAttribs();
    }
}

void AIPursuit::UpdateBust(float dT)
{
    // The timer itself is advanced by the other task. The busted flag set here closes this branch,
    // so BustPerpetrator runs once per bust.
    if (!mIsPerpBusted && !mIsPursuitBailed && mBustedTimer > kBustedTime)
    {
        mIsPerpBusted = true;
        mPursuitStatus = PS_BUSTED;
        BustPerpetrator();
        return;
    }
    if (!mIsPerpBusted || !IsPlayerPursuit())
        return;
    const float before = mBustedHUDTime;
    mBustedHUDTime += dT;
    // True just in the step that crosses kBustedHUDTime, so the scene message goes out once
    // although the time keeps growing.
    if (before <= kBustedHUDTime && mBustedHUDTime > kBustedHUDTime)
    {
        // The arrest scene.
        MPerpBusted message(GetTargetSimable()->GetOwnerHandle());
        message.SetPort(UCrc32("NIS"));
        message.Deliver();
    }
}

// A player's cops stop where they are and the pursuit stays up for the arrest scene that
// UpdateBust starts later. For an AI racer the pursuit is bailed at once and his race is ended.
// The message port tells listeners which case it was.
void AIPursuit::BustPerpetrator()
{
    ISimable *simable = GetTargetSimable();
    MPerpBusted message(simable != nullptr ? simable->GetOwnerHandle() : nullptr);
    if (IsPlayerPursuit())
    {
        for (IVehicle *cop : mIVehicleList)
            if (IPursuitAI *pursuitAI = PursuitAIOf(cop); pursuitAI != nullptr && IsLiveCop(cop))
            {
                cop->GlareOff(VehicleFX::LIGHT_COPS);
                pursuitAI->SetInPositionGoal(UCrc32("AIGoalStopShort"));
                pursuitAI->DoInPositionGoal();
            }
        message.SetPort(UCrc32("Gameplay"));
        message.Deliver();
        return;
    }
    BailPursuit();
    // Outside a race there is no racer info, and just the message below is sent.
    GRacerInfo *racer =
        simable != nullptr && GRaceStatus::Exists() ? GRaceStatus::Get()->GetRacerInfo(simable) : nullptr;
    if (racer != nullptr)
    {
        racer->Busted();
        racer->ForceStop();
    }
    message.SetPort(UCrc32("AIRacerBusted"));
    message.Deliver();
}

void AIPursuit::FleeAllCops()
{
    for (IVehicle *cop : mIVehicleList)
        if (IPursuitAI *pursuitAI = PursuitAIOf(cop); pursuitAI != nullptr && IsLiveCop(cop))
            pursuitAI->StartFlee();
}

// The effective unseen time: unseen time plus what hiding zones earned.
float AIPursuit::UpdateSight(float dT, IPerpetrator *perp)
{
    mIsPerpInSight = mTimeSinceAnyCopSawPerp < kSightTime;
    if (perp != nullptr)
    {
        // Hiding counts only once sight is lost. With the default multiplier, 10 s hidden earn 30
        // s on top of the 10 s unseen, so the cool-down runs four times as fast.
        if ((perp->IsHiddenFromCars() || perp->IsHiddenFromHelicopters()) && !mIsPerpInSight)
        {
            const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
            mHiddenZoneTime +=
                dT * (levels != nullptr ? levels->HiddenZoneTimeMultiplier() : kDefaultHiddenZoneMultiplier);
        }
        // One sighting wipes out the hiding credit. The last known location then stays frozen from
        // the step in which sight is lost.
        if (mIsPerpInSight)
        {
            mHiddenZoneTime = 0.0f;
            mLastKnownLocation = mTarget->GetPosition();
        }
    }
    return mTimeSinceAnyCopSawPerp + mHiddenZoneTime;
}

void AIPursuit::UpdateEvading(float unseen)
{
    mPursuitMeter = -1.0f;
    // Data without a cool-down time evades at once, as the division tends to.
    mEvadeLevel = mCoolDownTimeRequired > 0.0f ? unseen / mCoolDownTimeRequired : 1.0f;
    // The switch to cool-down waits until the present mode has lasted longer than kMeterModeTime,
    // which keeps the display from flickering. Until then the evade level is held at 0.
    if (!mCoolDownMeterDisplayed)
    {
        mEvadeLevel = 0.0f;
        if (mPursuitMeterModeTimer <= kMeterModeTime)
            return;
        mPursuitStatus = PS_COOL_DOWN;
        mPursuitMeterModeTimer = 0.0f;
        mCoolDownMeterDisplayed = true;
        mBackupCountdownTimer = 0.0f;
        mDoTestForHeliSearch = true;
        if (const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib())
            mSpawnCopTimer = std::min(mSpawnCopTimer, levels->TimeBetweenCopSpawn());
        GInfractionManager *infractions = GInfractionManager::Get();
        if (IsPlayerPursuit() && infractions != nullptr)
            infractions->ReportInfraction(GInfractionManager::kInfraction_Resist);
        return;
    }
    // TimeUntilBusted takes a level at or above this floor as evading, so the floor holds the
    // meter there from the start of the cool-down.
    mEvadeLevel = std::max(mEvadeLevel, kEvadeFloor);
    if (mEvadeLevel < 1.0f)
        return;
    mPursuitStatus = PS_EVADED;
    mEvadeLevel = 1.0f;
    ICopMgr *manager = ICopMgr::Get();
    if (IsPlayerPursuit() && manager != nullptr)
        manager->LockoutCops(true);
}

void AIPursuit::UpdateChasing(float minDistance)
{
    if (mTimeSinceAnyCopSawPerp > kGlimpseTime)
        mPursuitMeter = std::clamp(-0.5f - mTimeSinceAnyCopSawPerp * kMeterFallRate, -1.0f, -0.5f);
    else if (GetPursuitLevelAttrib() != nullptr)
        mPursuitMeter = ChaseMeter(minDistance);
    if (!mCoolDownMeterDisplayed)
    {
        mEvadeLevel = 0.0f;
        return;
    }
    // Once seen again the evade level shrinks by 7% per step, 0.5 to 0.465 and so on, instead of
    // dropping at once. The shrinking depends on the number of steps, not on dT.
    mEvadeLevel = std::max(mEvadeLevel * kEvadeDecay, kEvadeFloor);
    if (mPursuitMeterModeTimer <= kMeterModeTime)
        return;
    mDoTestForHeliSearch = false;
    mPursuitMeterModeTimer = 0.0f;
    mCoolDownMeterDisplayed = false;
    mPursuitStatus = PS_INITIAL_CHASE;
}

// Near and slow leans to busted, far leans to evading.
float AIPursuit::ChaseMeter(float distance) const
{
    // The result lies between -0.5 and 0.5; stronger readings come from UpdateChasing,
    // UpdateEvading and TimeUntilBusted. The level data must exist.
    const Attrib::Gen::pursuitlevels &levels = *GetPursuitLevelAttrib();
    const float bustedDistance = levels.MeterDeadZoneBustedDistance();
    const float evadeDistance = levels.MeterDeadZoneEvadeDist();
    float meter = 0.0f;
    if (distance > evadeDistance)
        meter = -0.1f - 0.4f * ClampedRatio(distance - evadeDistance, levels.frontLOSdistance() - evadeDistance);
    if (distance < bustedDistance)
    {
        const float speed = mTarget->GetSpeed();
        if (speed > kMeterFastSpeed)
            return 0.0f;
        const float bustSpeed = levels.BustSpeed() * kKphToMps;
        const float a = ClampedRatio(bustedDistance - distance, bustedDistance - kMeterBustedFloorDistance);
        const float v = ClampedRatio(kMeterSlowSpeed - speed, kMeterSlowSpeed - bustSpeed);
        // Speed weighs more than nearness. With a busted distance of 35 m, a cop at 25 m gives a =
        // 0.5; at 60 km/h with a bust speed of 20 km/h, v = 0.5, so the meter reads 0.3.
        meter = 0.1f + 0.4f * (0.3f * a + 0.7f * v);
    }
    return meter;
}

// The wave and the meter.

void AIPursuit::LockInPursuitAttribs()
{
    // Starts a new wave, for UpdateHeat at first and again when backup arrives. Without level data
    // the old wave is left untouched.
    const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib();
    if (levels == nullptr)
        return;
    mNumCopsRequiredToEvade = levels->FullEngagementCopCount();
    mNumCopsToTriggerBackupTime = levels->NumCopsToTriggerBackup();
    mNumFullyEngagedCopsEvaded = 0;
    mCoolDownTimeRequired = levels->evadetimeout();
}

int AIPursuit::GetNumCopsRemainingInWave() const
{
    const int remaining = mNumCopsRequiredToEvade - mNumFullyEngagedCopsEvaded;
    // Never answers 0, in line with UpdateWave, which keeps raising a wave that is used up.
    return remaining > 0 ? remaining : 1;
}

float AIPursuit::TimeUntilBusted() const
{
    if (mBustedTimer > 0.03f)
        return mPursuitMeter + (1.0f - mPursuitMeter) * std::min(kMeterBustedScale * mBustedTimer, 1.0f);
    return mEvadeLevel >= kEvadeFloor ? -1.0f : mPursuitMeter;
}

bool AIPursuit::PursuitMeterCanShowBusted() const
{
    // During cool-down this turns true at the moment when UpdateChasing may switch the display
    // back.
    return !mCoolDownMeterDisplayed || mPursuitMeterModeTimer > kMeterModeTime;
}

// Statistics.

void AIPursuit::IncNumCopsDestroyed(IVehicle *cop)
{
    // The cop must not be null here, whereas NotifyCopDamaged accepts null and still counts the
    // damage.
    if (!mAllowStatsToAccumulate)
        return;
    int points = 0;
    if (IVehicleAI *ai = cop->GetAIVehiclePtr())
    {
        points = ai->GetAttributes().RepPointsForDestroying(static_cast<unsigned int>(mCurrentPursuitLevel));
        mMostRecentCopDestroyedRepPoints = points;
        mMostRecentCopDestroyedType = UCrc32(cop->GetVehicleName());
    }
    // Cops destroyed before the bonus time runs out multiply the points by 1, 2, 3 and then 3
    // again, so three cops of 100 points give 100, 200 and 300. Each one restarts the time.
    if (mCopDestroyedBonusTimer > 0.0f)
        mCopDestroyedBonusMultiplier = std::min(mCopDestroyedBonusMultiplier + 1, 3);
    else
    {
        mCopDestroyedBonusTimer = 0.0f;
        mCopDestroyedBonusMultiplier = 1;
    }
    if (const Attrib::Gen::pursuitlevels *levels = GetPursuitLevelAttrib())
        mCopDestroyedBonusTimer = levels->DestroyCopBonusTime();
    if (IPerpetrator *perp = GetPerpetrator())
        perp->AddToPendingRepPointsFromCopDestruction(points * mCopDestroyedBonusMultiplier);
    ISimable *simable = cop->GetSimable();
    // The block gets credit only for its own cops, matched by owner handle.
    if (mRoadBlock != nullptr && simable != nullptr && mRoadBlock->IsComprisedOf(simable->GetOwnerHandle()) != nullptr)
        mRoadBlock->IncNumCopsDestroyed();
    ++mCopsDestroyed;
    if (GManager *manager = GManager::Get())
        manager->TrackValue("cops_destroyed_in_pursuit", static_cast<float>(mCopsDestroyed));
}

void AIPursuit::NotifyCopDamaged(IVehicle *cop)
{
    if (!mAllowStatsToAccumulate)
        return;
    ++mNumCopsDamaged;
    ISimable *simable = cop != nullptr ? cop->GetSimable() : nullptr;
    if (mRoadBlock != nullptr && simable != nullptr && mRoadBlock->IsComprisedOf(simable->GetOwnerHandle()) != nullptr)
        mRoadBlock->IncNumCopsDamaged();
    if (GManager *manager = GManager::Get())
        manager->IncValue("cops_damaged");
}

void AIPursuit::NotifyPropertyDamaged(int value)
{
    // Added whether or not statistics may accumulate.
    mPropertyDamageValue += value;
    ++mPropertyDamageCount;
}

int AIPursuit::CalcTotalCostToState() const
{
    // Two cops destroyed, one road block, three cops damaged and 1200 of property cost 10000 + 500
    // + 750 + 1200 = 12450.
    return 5000 * mCopsDestroyed + 2000 * mNumHeliSpawns + 500 * mNumRoadblocksDeployed + 250 * mNumCopsDamaged +
           500 * mNumTrafficCarsHit + 250 * mNumSpikeStripsDeployed + 225 * mNumHeliSpikeStripsDeployed +
           250 * mNumCopCarsDeployed + 450 * mNumSupportVehiclesDeployed + mPropertyDamageValue;
}
