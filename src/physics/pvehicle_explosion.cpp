// The vehicle's reaction to an explosion that reaches its body.
#include "main/event_sequencer.h"
#include "physics/iexplosion.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "sim/icause.h"
#include "sim/sim.h"

namespace
{
// A body of this mass is pushed to the expansion speed; heavier ones less, lighter ones more.
constexpr float kExplosionPushMass = 800.0f; // kg
constexpr unsigned int kExplosionStimulus = 0xAB556D39;
constexpr unsigned int kExplosionDamageStimulus = 0xFFCD8A63;
} // namespace

bool PVehicle::OnExplosion(const UMath::Vector3 &normal, const UMath::Vector3 &point, float dT, IExplosion *explosion)
{
    if (explosion == nullptr)
        return false;
    const unsigned int targets = explosion->GetTargets();
    if ((targets & EXPLOSION_TARGET_VEHICLES) == 0)
        return false;
    if (IsPlayer() && (targets & EXPLOSION_TARGET_PLAYERS) == 0)
        return false;

    if (GetCausality() == nullptr && explosion->GetCausality() != nullptr)
        if (ICause *cause = ICause::FindInstance(explosion->GetCausality()))
            cause->OnCausedExplosion(explosion, this);

    // The force raises the contact point's speed along the normal to the target within one step;
    // it divides by the step, so a step of no time pushes nothing.
    IRigidBody *body = GetRigidBody();
    if (body != nullptr && dT > 0.0f && body->GetMass() > 0.0f)
    {
        const float mass = body->GetMass();
        const float target = explosion->GetExpansionSpeed() * (kExplosionPushMass / mass);
        UMath::Vector3 velocity;
        body->GetPointVelocity(point, velocity);
        const float along = velocity.x * normal.x + velocity.y * normal.y + velocity.z * normal.z;
        if (along < target)
        {
            const float k = (target - along) * (mass / dT);
            body->ResolveForce(UMath::Vector3{normal.x * k, normal.y * k, normal.z * k}, point);
        }
    }

    if (mSequencer != nullptr)
    {
        mSequencer->ProcessStimulus(kExplosionStimulus, Sim::GetTime(), nullptr, EventSequencer::QUEUE_ALLOW);
        if (explosion->HasDamage())
            mSequencer->ProcessStimulus(kExplosionDamageStimulus, Sim::GetTime(), nullptr, EventSequencer::QUEUE_ALLOW);
    }
    return true;
}
