/*
 * Runs the thinking of a ground police car: what it can see, whom it starts to chase, and when it
 * goes in and out of simple physics. A think first settles the physics mode, then updates the base
 * class, targeting, road navigation and the current goal. While no pursuit is on, it also scans
 * players and, if permitted, AI racers. That scan uses the same sight test as a pursuit does, so
 * the memory of a hidden perpetrator is shared between both.
 */
#include "police/ai_vehicle_cop_car.h"

#include "ai/ai_goal.h"
#include "ai/ai_target.h"
#include "ai/iperpetrator.h"
#include "attrib/attrib_classes.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "police/icop_mgr.h"
#include "police/ipursuit.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "world/wcollision_mgr.h"

#include <cmath>

namespace
{
// Registers Construct under the hashed name, which is how the behaviour factory can build this
// class without naming it.
Behavior::Prototype gAIVehicleCopCarPrototype(UCrc32("AIVehicleCopCar"), &AIVehicleCopCar::Construct);

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

UMath::Vector4 Lifted(const UMath::Vector3 &p, float lift)
{
    return {p.x, p.y + lift, p.z, 1.0f};
}

// Null when the target has no simable or the simable is no perpetrator; the sight code then uses
// its default distances.
IPerpetrator *PerpetratorOf(const AITarget &target)
{
    IPerpetrator *iperp = nullptr;
    if (ISimable *simable = target.GetSimable())
        simable->QueryInterface(&iperp);
    return iperp;
}
} // namespace

Behavior *AIVehicleCopCar::Construct(const BehaviorParams &params)
{
    return new AIVehicleCopCar(params);
}

AIVehicleCopCar::AIVehicleCopCar(const BehaviorParams &params)
    : AIVehiclePursuit(params), mLOSAngleFront(kLOSAngleFront), mPerpHiddenFromMe(false)
{
}

AIVehicleCopCar::~AIVehicleCopCar() {}

void AIVehicleCopCar::Update(float dT)
{
    // Comes before the base update, so the rest of the think already works with the physics mode
    // that fits the car's place.
    UpdateOffWorld();
    AIVehiclePursuit::Update(dT);
    mLastSpawnTime += dT;
    UpdateReverseOverride(dT);
    UpdateTargeting();
    UpdateRoadNavInfo();
    if (AIGoal *goal = GetGoal())
        goal->Update(dT);
    if (!GetInPursuit())
        WatchForPerps();
}

// Off the world the car runs on simple physics; once back, it is set on the ground before full
// physics resumes, so that it does not resume at the height simple physics left it.
void AIVehicleCopCar::UpdateOffWorld()
{
    if (mVehicle == nullptr)
        return;
    const bool simple = IsSimplePhysicsActive();
    if (mVehicle->IsOffWorld())
    {
        if (!simple)
            EnableSimplePhysics();
        return;
    }
    if (!simple || Body() == nullptr)
        return;
    UMath::Vector3 position = GetPosition();
    // GetPosition is copied and raised, so the placement starts 1.5 m above the body and not from
    // a point that may lie under the surface.
    position.y += kGroundLift;
    const UMath::Vector3 heading = GetForwardVector();
    // Kept as the system has it: after a second failed placement the car leaves simple physics
    // where it stands.
    if (!mVehicle->SetVehicleOnGround(position, heading))
        mVehicle->SetVehicleOnGround(position, heading);
    DisableSimplePhysics();
}

// ---- Sight ----

void AIVehicleCopCar::GetSightDistances(const IPerpetrator *iperp, float &front, float &rear) const
{
    front = kDefaultFrontLOS;
    rear = kDefaultRearLOS;
    if (mPursuit == nullptr || iperp == nullptr)
        return;
    const Attrib::Gen::pursuitlevels *level = iperp->GetPursuitLevelAttrib();
    // A negative front distance rejects the whole level, rear distance included, so the two values
    // always come from the same source.
    if (level == nullptr || level->frontLOSdistance() < 0.0f)
        return;
    front = level->frontLOSdistance();
    rear = level->rearLOSdistance();
}

bool AIVehicleCopCar::IsInSightRange(const AITarget &target, float front, float rear) const
{
    const UMath::Vector3 &from = GetPosition();
    const UMath::Vector3 &to = target.GetPosition();
    const UMath::Vector3 d = {to.x - from.x, to.y - from.y, to.z - from.z};
    const float distance = std::sqrt(Dot(d, d));
    // The front distance is tested first and caps everything, even a larger rear distance.
    if (distance >= front)
        return false;
    // Inside the rear distance the direction is ignored. The zero test also keeps the division
    // below from running when both stand on one point.
    if (distance < rear || distance <= 0.0f)
        return true;
    const UMath::Vector3 dir = {d.x / distance, d.y / distance, d.z / distance};
    // With the defaults, a target 100 m away directly to the side (cosine 0) is seen, since 0 is
    // above -0.3; one straight behind (-1) is not. The limit lies about 107 degrees off the nose.
    return Dot(GetForwardVector(), dir) > mLOSAngleFront;
}

bool AIVehicleCopCar::IsWorldBlocking(const UMath::Vector3 &from, const UMath::Vector3 &to) const
{
    // Both ends are raised so that the line does not graze the road surface between two cars on
    // the ground.
    const UMath::Vector4 segment[2] = {Lifted(from, kSightLift), Lifted(to, kSightLift)};
    WCollisionMgr world(0, 3);
    WCollisionMgr::WorldCollisionInfo info;
    return world.CheckHitWorld(segment, info, WCollisionMgr::kHit_Faces | WCollisionMgr::kHit_Barriers);
}

bool AIVehicleCopCar::CanSeeTarget(AITarget *target)
{
    if (target == nullptr || Body() == nullptr)
        return false;
    const IPerpetrator *iperp = PerpetratorOf(*target);
    const bool hidden = iperp != nullptr && iperp->IsHiddenFromCars();
    // Once a hiding perpetrator has been lost, this cop stays blind to it without further tests
    // until it stops hiding. One that hides in plain view remains seen as long as the tests below
    // succeed.
    if (hidden && mPerpHiddenFromMe)
        return false;
    mPerpHiddenFromMe = false;
    float front = 0.0f;
    float rear = 0.0f;
    GetSightDistances(iperp, front, rear);
    // The cheap tests first; the world segment test only for a target otherwise in sight.
    bool seen = IsInSightRange(*target, front, rear);
    // During a pursuit, the pursuit itself can veto the sighting; a patrolling cop has no such
    // condition.
    if (seen && mPursuit != nullptr && !mPursuit->PursuitMeterCanShowBusted())
        seen = false;
    if (seen && IsWorldBlocking(GetPosition(), target->GetPosition()))
        seen = false;
    if (!seen && hidden)
        mPerpHiddenFromMe = true;
    return seen;
}

// ---- Spotting ----

void AIVehicleCopCar::WatchForPerps()
{
    // Players take precedence: the first one worth chasing ends the scan before any racer is
    // looked at.
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_PLAYERS))
    {
        if (CheckForPursuit(vehicle))
            return;
    }
    ICopMgr *copMgr = ICopMgr::Get();
    if (copMgr == nullptr || !copMgr->CanPursueRacers())
        return;
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_RACERS))
    {
        const DriverClass driver = vehicle->GetDriverClass();
        // Human and remote drivers in the racer list are passed over; this loop is for AI racers.
        if (driver != DRIVER_HUMAN && driver != DRIVER_REMOTE && CheckForPursuit(vehicle))
            return;
    }
}

bool AIVehicleCopCar::CheckForPursuit(IVehicle *targetVehicle)
{
    IPerpetrator *iperp = nullptr;
    if (targetVehicle == nullptr || !targetVehicle->QueryInterface(&iperp))
        return false;
    ISimable *simable = targetVehicle->GetSimable();
    // Sight is tested through a temporary target, so the cop's own target stays unchanged unless a
    // chase is decided.
    AITarget sighting(mIOwner);
    sighting.Aquire(simable);
    if (!sighting.IsValid() || !CanSeeTarget(&sighting))
        return false;
    IVehicleAI *targetAI = targetVehicle->GetAIVehiclePtr();
    const float lastTrafficHit = iperp->GetLastTrafficHitTime();
    // Any one reason is enough. A hit time of 0 means no hit and must be excluded, or it would
    // look recent during the first second of simulation. Heat is truncated, so 3.9 counts as 3 and
    // does not exceed the limit while 4.0 does. The speed limit is about 29 m/s.
    const bool chase = (targetAI != nullptr && targetAI->GetPursuit() != nullptr) || iperp->Get911CallTime() > 0.0f ||
                       (lastTrafficHit > 0.0f && Sim::GetTime() - lastTrafficHit < kTrafficHitWindow) ||
                       static_cast<int>(iperp->GetHeat()) > kPursuitHeat || targetVehicle->GetSpeed() >= kPursuitSpeed;
    if (!chase)
        return false;
    GetTarget()->Aquire(simable);
    return true;
}

// ---- Tether ----

bool AIVehicleCopCar::IsTetheredToTarget(UTL::COM::IUnknown *object)
{
    const AITarget *target = GetTarget();
    if (target == nullptr || !target->IsValid() || !GetInPursuit())
        return false;
    // Compares object identity, since the same object can be reached through different interface
    // pointers.
    if (target->GetSimable() != nullptr && UTL::COM::ComparePtr(target->GetSimable(), object))
        return false;
    const IRigidBody *body = Body();
    if (body == nullptr || body->GetSpeedXZ() < kTetherSpeed || target->GetDistTo() > kTetherDistance)
        return false;
    // Below -0.2 the target lies more than about 101 degrees off the nose.
    return Dot(target->GetDirTo(), GetForwardVector()) < kTetherBehindDot;
}
