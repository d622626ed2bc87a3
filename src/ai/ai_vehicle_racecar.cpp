/*
 * Takes a car through a race: PrepareForRace clears its goal and places it, StartRace sets the
 * racer goal, frees the car and leads the drive navigator out ahead, and QuitRace takes the
 * navigator off the race route. Between these calls Update picks the physics mode and runs the
 * current goal, if there is one. The navigator and target come from the base class, and either may
 * be absent.
 */
#include "ai/ai_vehicle_racecar.h"

#include "ai/ai_goal.h"
#include "ai/ai_target.h"
#include "gameplay/iplayer.h"
#include "physics/irbvehicle.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/rb_vehicle.h"
#include "sim/isimable.h"
#include "vehicle/idamageable.h"
#include "vehicle/iengine.h"
#include "vehicle/iinput_player.h"
#include "world/road_nav.h"
#include "world/road_network.h"

#include <algorithm>

namespace
{
Behavior::Prototype gAIVehicleRacecarPrototype(UCrc32("AIVehicleRacecar"), &AIVehicleRacecar::Construct);

constexpr float kMinRaceHeat = 1.0f;
constexpr float kFullNOS = 1.0f;
} // namespace

Behavior *AIVehicleRacecar::Construct(const BehaviorParams &params)
{
    return new AIVehicleRacecar(params);
}

AIVehicleRacecar::AIVehicleRacecar(const BehaviorParams &params) : AIPerpVehicle(params), IRacer(params.fowner)
{
    // Gives the car a goal from the start, before gameplay prepares or starts a race.
    SetGoal(UCrc32("AIGoalRacer"));
}

AIVehicleRacecar::~AIVehicleRacecar() {}

void AIVehicleRacecar::Update(float dT)
{
    UpdatePhysicsMode();
    AIPerpVehicle::Update(dT);
    mLastSpawnTime += dT;
    UpdateReverseOverride(dT);
    UpdateTargeting();
    // Runs last, so the goal works from this step's reverse override and drivability to the
    // target. The check matters because PrepareForRace clears the goal.
    if (mCurrentGoal != nullptr)
        mCurrentGoal->Update(dT);
}

// Emulated physics only for a racer off the world that nobody drives or animates.
void AIVehicleRacecar::UpdatePhysicsMode()
{
    if (mVehicle == nullptr || mIOwner == nullptr)
        return;
    const bool simple =
        !mVehicle->IsAnimating() && !mVehicle->IsStaging() && !mIOwner->IsPlayer() && mVehicle->IsOffWorld();
    // Switches only on a change, so neither call below is repeated every step.
    if (simple == IsSimplePhysicsActive())
        return;
    if (simple)
        EnableSimplePhysics();
    else
        DisableSimplePhysics();
}

void AIVehicleRacecar::PrepareForRace(const RacePreparationInfo &info)
{
    // The car stays without a goal from here until StartRace sets one.
    ClearGoal();
    ComputeSkill();
    if (mVehicle != nullptr)
    {
        mVehicle->Activate();
        mVehicle->SetVehicleOnGround(info.Position, info.Direction);
    }
    ClearReverseOverride();
    if (mVehicle != nullptr)
    {
        mVehicle->SetSpeed(info.Speed);
        mVehicle->ForceStopOff(mVehicle->GetForceStop());
    }
    // A requested heat of 0 is raised to 1, while 3 stays 3.
    SetHeat(std::max(info.HeatLevel, kMinRaceHeat));
    if ((info.Flags & RacePreparationInfo::RESET_DAMAGE) != 0)
        if (IDamageable *damage = mOwner->Find<IDamageable>())
            damage->ResetDamage();
    if (mIEngine != nullptr)
        mIEngine->ChargeNOS(kFullNOS);
    if (IPlayer *player = mIOwner != nullptr ? mIOwner->GetPlayer() : nullptr)
        player->ResetGameBreaker(true);
}

// Called from both StartRace and QuitRace, so a car taken out before its start is freed too.
// Interfaces the owner lacks are skipped.
void AIVehicleRacecar::ReleaseCar()
{
    if (IInputPlayer *input = mOwner->Find<IInputPlayer>())
        input->BlockInput(false);
    if (IRBVehicle *body = mOwner->Find<IRBVehicle>())
    {
        body->SetInvulnerability(INVULNERABLE_NONE, 0.0f);
        body->EnableObjectCollisions(true);
    }
}

void AIVehicleRacecar::StartRace(DriverStyle style)
{
    ClearGoal();
    if (mVehicle != nullptr)
        mVehicle->SetDriverStyle(style);
    SetGoal(UCrc32("AIGoalRacer"));
    ReleaseCar();
    if (mDriveToNav != nullptr)
        StartRaceNav(style);
}

// The race lanes, the race route when the network has one, and the navigator led out ahead.
void AIVehicleRacecar::StartRaceNav(DriverStyle style)
{
    const bool drag = style == STYLE_DRAG;
    // Lane type and race filter are set before ResetDriveToNav, which places the navigator and
    // snaps it to a lane.
    mDriveToNav->SetLaneType(drag ? WRoadNav::kLaneDrag : WRoadNav::kLaneRacing);
    mDriveToNav->SetRaceFilter(WRoadNetwork::IsRaceFilterValid());
    mDriveToNav->CancelPathFinding();
    mDriveToNav->SetNavType(WRoadNav::kTypeDirection);
    ResetDriveToNav(SELECT_VALID_LANE);
    if (!mDriveToNav->IsValid())
        return;
    // Path finding has to follow the reset, because ResetDriveToNav cancels any path. Without a
    // valid target the navigator still gets its lead below.
    if (mTarget != nullptr && mTarget->IsValid())
    {
        const UMath::Vector3 direction = mTarget->GetDirection();
        mDriveToNav->FindPath(mTarget->GetPosition(), &direction, nullptr);
    }
    mDriveToNav->IncNavPosition(drag ? kDragStartAdvance : kRaceStartAdvance, GetForwardVector(), 0.0f);
    mDriveToNav->UpdateOccludedPosition(true);
}

void AIVehicleRacecar::QuitRace()
{
    if (mVehicle != nullptr)
        mVehicle->SetDriverStyle(STYLE_RACING);
    if (IInputPlayer *input = mOwner->Find<IInputPlayer>())
        input->BlockInput(false);
    if (mTarget != nullptr)
        mTarget->Clear();
    ReleaseCar();
    if (mDriveToNav == nullptr)
        return;
    mDriveToNav->SetNavType(WRoadNav::kTypeDirection);
    // The race filter comes off before the reset, so the navigator is placed without it. Setting
    // the racing lanes also undoes a drag start's lane type.
    mDriveToNav->SetRaceFilter(false);
    mDriveToNav->SetLaneType(WRoadNav::kLaneRacing);
    mDriveToNav->CancelPathFinding();
    ResetDriveToNav(SELECT_VALID_LANE);
}
