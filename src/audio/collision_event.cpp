#include "audio/collision_event.h"

namespace Sound
{
CollisionEvent::CollisionEvent(const AudioEventParams &params, bool isImpact)
    : CollisionTime(WorldTimer), InitialContactPoint(params.mPosition), CurrentContactPoint(params.mPosition),
      CurrentVelocity(params.mVelocity), mIsImpact(isImpact), mActor(params.mObject), mActee(params.mOtherObject)
{
}

void CollisionEvent::Update(const bVector3 &position, const bVector3 &, const bVector3 &velocity, float)
{
    CollisionTime = WorldTimer;
    CurrentContactPoint = position;
    CurrentVelocity = velocity;
}

void CollisionEvent::Release()
{
    if (--mRefCount <= 0)
        delete this;
}
} // namespace Sound
