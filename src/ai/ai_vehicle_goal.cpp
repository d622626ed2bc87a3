// AIVehicle's goal, its membership of pursuits and road blocks, and spawning.
#include "ai/ai_goal.h"
#include "ai/ai_vehicle.h"
#include "main/event_sequencer.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/irbvehicle.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "police/ai_vehicle_helicopter.h"
#include "police/iai_helicopter.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "sim/iattachable.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "vehicle/idamageable.h"

namespace
{
constexpr float kRespawnAfterAsked = 8.0f; // s after a spawn once a respawn was wanted unavailable
constexpr float kRespawnAvailable = 10.0f; // s after a spawn while a respawn is available
} // namespace

// ---- Goals ----

void AIVehicle::SetGoal(const UCrc32 &name)
{
    if (mGoalName == name)
        return;
    delete mCurrentGoal;
    mGoalName = name;
    mCurrentGoal = AIGoal::CreateInstance(name, mIOwner);
    ApplyPlayerCollisions();
}

void AIVehicle::ClearGoal()
{
    delete mCurrentGoal;
    mCurrentGoal = nullptr;
    mGoalName = UCrc32();
}

// Each goal may change how the car takes collisions with the player: the goal's own record of
// PlayerCollisions, else PlayerCollisionsDefault.
void AIVehicle::ApplyPlayerCollisions()
{
    if (mVehicle == nullptr)
        return;
    const DriverClass driver = mVehicle->GetDriverClass();
    if (driver != DRIVER_TRAFFIC && driver != DRIVER_COP && driver != DRIVER_RACER)
        return;
    IRBVehicle *body = mOwner->Find<IRBVehicle>();
    if (body == nullptr)
        return;
    const Attrib::RefSpec *reaction = &mAttributes.PlayerCollisionsDefault();
    for (unsigned int i = 0; i < mAttributes.Num_PlayerCollisions(); ++i)
    {
        const AICollisionReactionRecord &record = mAttributes.PlayerCollisions(i);
        if (record.Goal == mGoalName.GetValue())
        {
            reaction = &record.Reaction;
            break;
        }
    }
    body->SetPlayerReactions(Attrib::Gen::collisionreactions(*reaction));
}

bool AIVehicle::IsCurrentAction(const UCrc32 &name) const
{
    return mCurrentGoal != nullptr && mCurrentGoal->IsCurrentAction(name);
}

UCrc32 AIVehicle::GetActionName() const
{
    return mCurrentGoal != nullptr ? mCurrentGoal->GetActionName() : UCrc32();
}

// ---- Attachments ----

void AIVehicle::OnOwnerAttached(IAttachable *other)
{
    if (other == nullptr)
        return;
    if (mPursuit == nullptr)
        other->QueryInterface(&mPursuit);
    if (mRoadBlock == nullptr)
        other->QueryInterface(&mRoadBlock);
}

void AIVehicle::OnOwnerDetached(IAttachable *other)
{
    if (other == nullptr)
        return;
    if (mPursuit != nullptr && UTL::COM::ComparePtr(mPursuit, other))
        mPursuit = nullptr;
    if (mRoadBlock != nullptr && UTL::COM::ComparePtr(mRoadBlock, other))
        mRoadBlock = nullptr;
}

// ---- Spawning ----

void AIVehicle::SetSpawned()
{
    ResetInternals();
    if (IDamageable *damage = mOwner->Find<IDamageable>())
        damage->ResetDamage();
    if (mIOwner != nullptr)
        if (EventSequencer::IEngine *sequencer = mIOwner->GetEventSequencer())
            sequencer->Reset(Sim::GetTime());
    if (IArticulatedVehicle *articulated = mOwner->Find<IArticulatedVehicle>())
    {
        IVehicleAI *trailerAI = nullptr;
        if (IVehicle *trailer = articulated->GetTrailer(); trailer != nullptr && trailer->QueryInterface(&trailerAI))
            trailerAI->SetSpawned();
    }
    if (IAIHelicopter *helicopter = mOwner->Find<IAIHelicopter>())
        helicopter->SetFuelFull();
    mCanRespawn = false;
}

void AIVehicle::UnSpawn()
{
    // A helicopter that leaves gives up its registration, so that a later one can be sent; a
    // second helicopter leaving must not unregister the one that flies.
    if (gHeliVehicle != nullptr && static_cast<AIVehicle *>(gHeliVehicle) == this)
        gHeliVehicle = nullptr;
    if (IsSimplePhysicsActive())
        DisableSimplePhysics();
    ClearGoal();
    if (mVehicle != nullptr)
        mVehicle->Deactivate();
    if (IPursuitAI *pursuitAI = mOwner->Find<IPursuitAI>())
        pursuitAI->SetSupportGoal(UCrc32());
}

bool AIVehicle::CanRespawn(bool respawnAvailable)
{
    if (!respawnAvailable)
        mCanRespawn = true;
    return (mCanRespawn && mLastSpawnTime > kRespawnAfterAsked) ||
           (respawnAvailable && mLastSpawnTime > kRespawnAvailable);
}
