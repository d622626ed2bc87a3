/*
 * Takes a traffic car from creation to its first drive target. A new car holds an empty goal;
 * StartDriving swaps in the traffic goal, resets damage, input and collision state, sets the speed
 * and picks a point to steer at. From then on Update runs the base behaviour first and the current
 * goal after it. The think phase is the one piece of state the cars share.
 */
#include "ai/ai_vehicle_traffic.h"

#include "ai/ai_goal.h"
#include "ai/ai_target.h"
#include "physics/irbvehicle.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/rb_vehicle.h"
#include "vehicle/idamageable.h"
#include "vehicle/iinput.h"
#include "world/road_nav.h"

namespace
{
Behavior::Prototype gAIVehicleTrafficPrototype(UCrc32("AIVehicleTraffic"), &AIVehicleTraffic::Construct);
} // namespace

float AIVehicleTraffic::mStagger = 0.0f;

Behavior *AIVehicleTraffic::Construct(const BehaviorParams &params)
{
    return new AIVehicleTraffic(params);
}

AIVehicleTraffic::AIVehicleTraffic(const BehaviorParams &params)
    : AIVehicle(params, kThinkRate, mStagger, Sim::TASK_FRAME_VARIABLE), ITrafficAI(params.fowner)
{
    SetGoal(UCrc32("AIGoalNone"));
    // The base class took the old value in the initialiser list, so this step is for the next car:
    // the first gets phase 0.0, the second 0.1.
    mStagger += kStaggerStep;
    if (mStagger >= 1.0f)
        mStagger = 0.0f;
}

AIVehicleTraffic::~AIVehicleTraffic() {}

void AIVehicleTraffic::Update(float dT)
{
    AIVehicle::Update(dT);
    mLastSpawnTime += dT;
    if (mCurrentGoal != nullptr)
        mCurrentGoal->Update(dT);
}

void AIVehicleTraffic::StartDriving(float speed)
{
    ClearGoal();
    SetGoal(UCrc32("AIGoalTraffic"));
    if (IDamageable *damage = mOwner->Find<IDamageable>())
        damage->ResetDamage();
    if (mIInput != nullptr)
        mIInput->ClearInput();
    if (IRBVehicle *body = mOwner->Find<IRBVehicle>())
    {
        body->SetInvulnerability(INVULNERABLE_NONE, 0.0f);
        body->EnableObjectCollisions(true);
    }
    // The car and its driving get the same speed, so it starts at the wanted speed instead of
    // working up to it.
    if (mVehicle != nullptr)
        mVehicle->SetSpeed(speed);
    SetDriveSpeed(speed);
    AimAtStart();
    DoDriving(kDriveSteering | kDriveGasBrake);
}

// The target, else the navigator, else a point straight ahead.
void AIVehicleTraffic::AimAtStart()
{
    if (mTarget != nullptr && mTarget->IsValid())
    {
        SetDriveTarget(mTarget->GetPosition());
        return;
    }
    if (mDriveToNav != nullptr && mDriveToNav->IsValid())
    {
        SetDriveTarget(mDriveToNav->GetPosition());
        return;
    }
    // The forward vector stands in when there is no vehicle to compute a heading. From (100, 0,
    // 50) with heading (0, 0, 1) the target is (100, 0, 60).
    UMath::Vector3 heading = GetForwardVector();
    if (mVehicle != nullptr)
        mVehicle->ComputeHeading(&heading);
    const UMath::Vector3 &p = GetPosition();
    SetDriveTarget({p.x + heading.x * kStartAheadDistance, p.y + heading.y * kStartAheadDistance,
                    p.z + heading.z * kStartAheadDistance});
}
