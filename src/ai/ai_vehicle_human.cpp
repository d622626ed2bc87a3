#include "ai/ai_vehicle_human.h"

#include "ai/ai_goal.h"
#include "ai/ai_tables.h"
#include "ai/ai_target.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/iplayer.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "police/ipursuit.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "world/road_network.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
Behavior::Prototype gAIVehicleEmptyPrototype(UCrc32("AIVehicleEmpty"), &AIVehicleEmpty::Construct);
Behavior::Prototype gAIVehicleHumanPrototype(UCrc32("AIVehicleHuman"), &AIVehicleHuman::Construct);

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    const UMath::Vector3 d = {a.x - b.x, a.y - b.y, a.z - b.z};
    return std::sqrt(Dot(d, d));
}

// The segment the navigator stands on, or null when it stands on none the network has.
const WRoadSegment *SegmentOf(const WRoadNav &nav)
{
    const int i = nav.GetSegmentInd();
    if (!WRoadNetwork::Exists() || i < 0 || static_cast<unsigned int>(i) >= WRoadNetwork::GetNumSegments())
        return nullptr;
    return &WRoadNetwork::GetSegment(static_cast<unsigned int>(i));
}

bool IsRacingNow(const GRaceStatus *race)
{
    return race != nullptr && race->mPlayMode == GRaceStatus::kPlayMode_Racing && race->mActivelyRacing;
}
} // namespace

Behavior *AIVehicleEmpty::Construct(const BehaviorParams &params)
{
    return new AIVehicleEmpty(params);
}

AIVehicleEmpty::AIVehicleEmpty(const BehaviorParams &params) : AIVehicle(params, 1.0f, 0.0f, Sim::TASK_FRAME_VARIABLE)
{
}

Behavior *AIVehicleHuman::Construct(const BehaviorParams &params)
{
    return new AIVehicleHuman(params);
}

AIVehicleHuman::AIVehicleHuman(const BehaviorParams &params)
    : AIVehicleRacecar(params), IHumanAI(params.fowner),
      bAiControl(false), vMomentPosition{0.0f, 0.0f, 0.0f}, fMomentRadius(0.0f), mWrongWay(false)
{
}

AIVehicleHuman::~AIVehicleHuman()
{
    StoreCareerHeat();
}

// In a career game the car keeps its heat (capped) in the career record of the profile's current car.
void AIVehicleHuman::StoreCareerHeat() const
{
    if (FEDatabase == nullptr || !FEDatabase->IsCareerMode())
        return;
    UserProfile *profile = FEDatabase->GetUserProfile(0);
    FECarRecord *car = profile->PlayersCarStable.GetCarRecordByHandle(profile->TheCareerSettings.CurrentCar);
    if (car == nullptr)
        return;
    FECareerRecord *record = profile->PlayersCarStable.GetCareerRecordByHandle(car->CareerHandle);
    if (record != nullptr)
        record->SetVehicleHeat(std::min(GetHeat(), kMaxStoredHeat));
}

void AIVehicleHuman::SetAiControl(bool aiControl)
{
    if (bAiControl == aiControl)
        return;
    ClearGoal();
    SetGoal(UCrc32("AIGoalRacer"));
    bAiControl = aiControl;
    const unsigned int handle =
        mIOwner != nullptr ? static_cast<unsigned int>(reinterpret_cast<uintptr_t>(mIOwner->GetInstanceHandle())) : 0;
    const float speed = mVehicle != nullptr ? mVehicle->GetSpeed() : 0.0f;
    new EEnableAIPhysics(handle, speed, aiControl ? 1u : 0u);
}

bool AIVehicleHuman::ChangeDragLanes(bool left)
{
    if (!IsDragSteering() || mDriveToNav == nullptr)
        return false;
    mDriveToNav->ChangeDragLanes(left ? -1 : 1);
    return true;
}

void AIVehicleHuman::SetWorldMoment(const UMath::Vector3 &position, float radius)
{
    vMomentPosition = position;
    fMomentRadius = radius;
}

bool AIVehicleHuman::IsDragRacing() const
{
    return mVehicle != nullptr && mVehicle->GetDriverStyle() == STYLE_DRAG;
}

bool AIVehicleHuman::IsDragSteering() const
{
    if (!IsDragRacing() || mVehicle->GetSpeed() < kDragSteeringSpeed || mWrongWay)
        return false;
    const IPlayer *player = mIOwner != nullptr ? mIOwner->GetPlayer() : nullptr;
    return player == nullptr || !player->InGameBreaker();
}

const Table &AIVehicleHuman::LookAheadTable() const
{
    return IsDragRacing() ? HumanDragNavLookAheadTable : HumanNavLookAheadTable;
}

void AIVehicleHuman::UpdateWrongWay()
{
    mWrongWay = false;
    if (mVehicle == nullptr || mVehicle->GetPhysicsMode() != PHYSICS_MODE_SIMULATED || mVehicle->IsAnimating() ||
        mVehicle->IsStaging())
        return;
    if (!IsRacingNow(GRaceStatus::Get()) || mDriveToNav == nullptr)
        return;
    UMath::Vector3 heading;
    mVehicle->ComputeHeading(&heading);
    WRoadNav nav;
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.SetPathType(WRoadNav::kPathPlayer);
    nav.SetLaneType(WRoadNav::kLaneRacing);
    nav.SetRaceFilter(WRoadNetwork::IsRaceFilterValid());
    nav.SetTrafficFilter(false);
    nav.SetDecisionFilter(false);
    nav.InitAtPoint(GetPosition(), heading, false, 1.0f);
    const WRoadSegment *segment = nav.IsValid() ? SegmentOf(nav) : nullptr;
    if (segment != nullptr && segment->IsInRace())
        mWrongWay = Dot(nav.GetForwardVector(), heading) < 0.0f;
}

void AIVehicleHuman::Update(float dT)
{
    UpdateWrongWay();
    if (bAiControl)
    {
        AIVehicleRacecar::Update(dT);
        return;
    }
    // The player drives: heat, hiding and zones; no catch-up for a player's car.
    AIPerpVehicle::Update(dT);
    UpdateDriveNav();
    UpdateRoute();
    UpdateDragSteering();
    UpdateOffRoad();
}

// Keeps the drive navigator a look-ahead in front of the car; re-seats it when it falls more than
// kNavResetDistance behind or the car has clearly left its road for a better one.
void AIVehicleHuman::UpdateDriveNav()
{
    const IRigidBody *body = Body();
    if (mDriveToNav == nullptr || mVehicle == nullptr || body == nullptr)
        return;
    UMath::Vector3 heading;
    mVehicle->ComputeHeading(&heading);
    const float v = body->GetSpeed();
    const Table &table = LookAheadTable();
    bool reset = false;
    if (mDriveToNav->GetNavType() == WRoadNav::kTypeNone)
        reset = true;
    else
    {
        const float look = table.GetValue(v);
        const float dist = Distance(mDriveToNav->GetPosition(), body->GetPosition());
        if (dist < look && !mDriveToNav->IsDeadEnd())
            mDriveToNav->IncNavPosition(look - dist, heading, look);
        else if (dist >= look && dist > kNavResetDistance)
            reset = true;
        mDriveToNav->UpdateOccludedPosition(!IsDragRacing());
    }
    if (!reset && mDriveToNav->GetOutOfBounds() > kOutOfBoundsLimit)
        reset = NeedsBetterRoad(heading);
    if (!reset)
        return;
    ResetDriveToNav(SELECT_VALID_LANE);
    mDriveToNav->SetNavType(WRoadNav::kTypeDirection);
    mDriveToNav->IncNavPosition(table.GetValue(v), heading, 0.0f);
    mDriveToNav->UpdateOccludedPosition(true);
}

// True when a navigator placed at the car finds a road off the drive navigator's trail and path
// that the car sits better on.
bool AIVehicleHuman::NeedsBetterRoad(const UMath::Vector3 &heading) const
{
    WRoadNav nav;
    nav.SetCookieTrail(true);
    nav.SetNavType(WRoadNav::kTypeDirection);
    nav.SetPathType(mDriveToNav->GetPathType());
    nav.SetLaneType(mDriveToNav->GetLaneType());
    nav.SetRaceFilter(mDriveToNav->GetRaceFilter() && WRoadNetwork::IsRaceFilterValid());
    nav.SetTrafficFilter(mDriveToNav->GetTrafficFilter());
    nav.SetDecisionFilter(mDriveToNav->GetDecisionFilter());
    nav.InitAtPoint(GetPosition(), heading, false, 1.0f);
    const WRoadSegment *segment = nav.IsValid() ? SegmentOf(nav) : nullptr;
    if (segment == nullptr || segment->IsDecision())
        return false;
    const int i = nav.GetSegmentInd();
    if (mDriveToNav->IsSegmentInCookieTrail(i, false) || mDriveToNav->IsSegmentInPath(static_cast<unsigned int>(i)))
        return false;
    nav.UpdateOccludedPosition(false);
    return nav.GetOutOfBounds() < mDriveToNav->GetOutOfBounds();
}

// While roaming or racing the navigator follows the route to the car's target.
void AIVehicleHuman::UpdateRoute()
{
    const GRaceStatus *race = GRaceStatus::Get();
    if (race == nullptr || mDriveToNav == nullptr || mTarget == nullptr)
        return;
    if (race->mPlayMode != GRaceStatus::kPlayMode_Roaming && !race->mActivelyRacing)
        return;
    if (mDriveToNav->GetNavType() == WRoadNav::kTypePath || mDriveToNav->FindingPath() || !mDriveToNav->IsValid() ||
        !mTarget->IsValid())
        return;
    // A route starts on the navigator's segment, and one from inside a junction can take none of
    // its turns (it goes round a block to come back): a look-ahead run on into a junction is put
    // back at the car first. Not in a drag, where the navigator is the steering's mark in the lane
    // and the strip runs straight on through its crossings.
    if (!IsDragRacing() &&
        WRoadNetwork::GetSegment(static_cast<unsigned int>(mDriveToNav->GetSegmentInd())).IsDecision())
        ResetDriveToNav(SELECT_VALID_LANE);
    const UMath::Vector3 direction = mTarget->GetDirection();
    mDriveToNav->FindPath(mTarget->GetPosition(), &direction, nullptr);
}

void AIVehicleHuman::UpdateDragSteering()
{
    if (mDriveToNav == nullptr)
        return;
    if (!IsDragRacing())
    {
        mDriveToNav->SetLaneType(WRoadNav::kLaneRacing);
        return;
    }
    mDriveToNav->SetLaneType(WRoadNav::kLaneDrag);
    if (IsDragSteering())
    {
        DoSteering();
        SetDriveTarget(mDriveToNav->GetPosition());
    }
    else
        mDriveToNav->ChangeDragLanes(0);
}

// A cop of the player's pursuit close by sees the car leave the legal road.
void AIVehicleHuman::UpdateOffRoad()
{
    if (mPursuit != nullptr && !GetFutureRoad()->IsOnLegalRoad())
        ReportWitnessedInfraction(GInfractionManager::kInfraction_OffRoad);
}
