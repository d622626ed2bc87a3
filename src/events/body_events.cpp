// The work of the events that physics bodies answer.
#include "events/body_events.h"

#include "events/event_catalogue.h"
#include "physics/explosion.h"
#include "physics/iexplosion.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim.h"

#include <cstdint>

namespace BodyEvents
{
bool CanSpawnExplosion(float speed, float radius, float startRadius, float timeStep)
{
    if (!(speed > 0.0f) || !(radius > 0.0f))
        return false;
    const float duration = radius / speed;
    return duration <= kMaxExplosionDuration && duration >= 2.0f * timeStep && radius > startRadius;
}

unsigned int ExplosionTargetsOf(bool includePlayers, bool excludeVehicles, bool excludeSmackables)
{
    unsigned int targets = EXPLOSION_TARGET_SMACKABLES | EXPLOSION_TARGET_VEHICLES;
    if (includePlayers)
        targets |= EXPLOSION_TARGET_PLAYERS;
    if (excludeVehicles)
        targets &= ~static_cast<unsigned int>(EXPLOSION_TARGET_VEHICLES);
    if (excludeSmackables)
        targets &= ~static_cast<unsigned int>(EXPLOSION_TARGET_SMACKABLES);
    return targets;
}
} // namespace BodyEvents

void ESpawnExplosion::ActAtDrain()
{
    HMODEL__ *handle = reinterpret_cast<HMODEL__ *>(static_cast<uintptr_t>(fhModel));
    IModel *model = IModel::FindInstance(handle);
    if (model == nullptr || !BodyEvents::CanSpawnExplosion(fSpeed, fRadius, fStartRadius, Sim::GetTimeStep()))
        return;
    // TODO: the car, pursuit, world-object and effect events work places the explosion at the
    // model's marker named fPosition; until then it starts at the model's own position.
    UMath::Matrix4 transform;
    model->GetTransform(transform);
    const UMath::Vector3 position = {transform.v3.x, transform.v3.y, transform.v3.z};
    const ExplosionParams params(
        position, fSpeed, fRadius, fStartRadius, handle, fEffectThis != 0, fDoesDamage != 0,
        BodyEvents::ExplosionTargetsOf(fIncludePlayers != 0, fExcludeVehicles != 0, fExcludeSmackables != 0));
    ISimable::CreateInstance(UCrc32("Explosion"), params);
}
