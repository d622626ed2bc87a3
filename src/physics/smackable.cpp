#include "physics/smackable.h"

#include "base/bprintf.h"
#include "physics/articulation.h"
#include "sim/isimable.h"

namespace
{
Behavior::Prototype gRBSmackablePrototype(UCrc32("RBSmackable"), &RBSmackable::Construct);

float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
} // namespace

const Attrib::StringKey Smackable::CYLINDER("CYLINDER");
const Attrib::StringKey Smackable::TUBE("TUBE");
const Attrib::StringKey Smackable::CONE("CONE");
const Attrib::StringKey Smackable::SPHERE("SPHERE");

// TODO: the props work builds the prop here; the caller re-enables the trigger on null.
ISimable *Smackable::Construct(Sim::Param)
{
    return nullptr;
}

// The prop's rules

float Smackable::GetDropTimer(float dropTime, float dropSpeed)
{
    return dropTime > 0.0f && dropSpeed > 0.0f ? dropTime : 0.0f;
}

UMath::Vector3 Smackable::HalfDimensions(const int16_t extentsMm[3])
{
    float half[3];
    for (int i = 0; i < 3; ++i)
    {
        const float m = static_cast<float>(extentsMm[i]) * 0.001f;
        half[i] = m < kMinHalfExtent ? kMinHalfExtent : m;
    }
    return {half[0], half[1], half[2]};
}

UMath::Vector3 Smackable::BoxInertia(const UMath::Vector3 &half, float mass, const UMath::Vector3 &moment)
{
    const float x = 2.0f * half.x;
    const float y = 2.0f * half.y;
    const float z = 2.0f * half.z;
    const float k = mass * 2.0f / 12.0f;
    UMath::Vector3 inertia = {(y * y + z * z) * k, (x * x + z * z) * k, (x * x + y * y) * k};
    if (moment.x > 0.0f)
        inertia.x *= moment.x;
    if (moment.y > 0.0f)
        inertia.y *= moment.y;
    if (moment.z > 0.0f)
        inertia.z *= moment.z;
    return inertia;
}

float Smackable::SimplificationWeight(float cameraDistance, float canSimplify, bool inView, float radius)
{
    const float c = inView ? canSimplify : canSimplify * 2.0f;
    return (cameraDistance + c) / radius;
}

bool Smackable::SimplifyBefore(float weightA, const HSIMABLE__ *handleA, float weightB, const HSIMABLE__ *handleB)
{
    if (weightA != weightB)
        return weightA > weightB;
    return handleA < handleB;
}

int Smackable::ChooseImpacts(Sim::Collision::Info::CollisionType type, float impulse, float closingSpeed,
                             const OtherBody &other, ImpactStimulus out[3])
{
    if (closingSpeed < kMinImpactSpeed)
        return 0;
    int n = 0;
    switch (type)
    {
        case Sim::Collision::Info::WORLD:
            out[n++] = {kSystem_World, closingSpeed / kImpactFullScale};
            break;
        case Sim::Collision::Info::OBJECT:
            if (other.known)
                out[n++] = {kSystem_Object, impulse / kImpactFullScale};
            if (other.player)
                out[n++] = {kSystem_Player, impulse / kImpactFullScale};
            if (other.vehicle)
                out[n++] = {kSystem_Vehicle, impulse / kImpactFullScale};
            break;
        case Sim::Collision::Info::GROUND:
            out[n++] = {kSystem_Ground, closingSpeed * kGroundImpactScale};
            break;
        default:
            break;
    }
    return n;
}

int Smackable::TopImpactLevel(float level)
{
    const float clamped = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    return static_cast<int>(clamped * static_cast<float>(kImpactLevels));
}

bool Smackable::ExplosionForce(const UMath::Vector3 &velocity, const UMath::Vector3 &normal, float targetSpeed,
                               float mass, float dT, UMath::Vector3 &force)
{
    // A step without length would divide by zero; such a step pushes nothing.
    if (!(dT > 0.0f))
        return false;
    const float along = Dot(velocity, normal);
    if (!(along < targetSpeed))
        return false;
    const float k = (targetSpeed - along) * mass / dT;
    force = {normal.x * k, normal.y * k, normal.z * k};
    return true;
}

// The full body

int RBSmackable::sRigidCount = 0;

Behavior *RBSmackable::Construct(const BehaviorParams &params)
{
    const RBComplexParams *rb = FetchParams<RBComplexParams>(params.fparams);
    if (rb == nullptr)
        return nullptr;
    if (params.fowner == nullptr)
    {
        bReleasePrintf("RBSmackable: no owner to publish the body in\n");
        return nullptr;
    }
    if (AssignSlot() >= kMaxBodies)
    {
        bReleasePrintf("RBSmackable: all %u slots are taken\n", kMaxBodies);
        return nullptr;
    }
    return new RBSmackable(params, *rb);
}

RBSmackable::RBSmackable(const BehaviorParams &params, const RBComplexParams &rb)
    : RigidBody(params, rb), mSpecs(), mFrame(0)
{
    mSpecs = RigidBodySpecs::Resolve(mIOwner->GetAttributes());
    ++sRigidCount;
}

RBSmackable::~RBSmackable()
{
    --sRigidCount;
}

bool RBSmackable::WorldTestDue(float speedSquared, unsigned int frame)
{
    if (speedSquared < kSlowSpeedSquared)
        return (frame & 3u) == 0;
    if (speedSquared < kFastSpeedSquared)
        return (frame & 1u) == 0;
    return true;
}

void RBSmackable::OnTaskSimulate(float dT)
{
    RigidBody::OnTaskSimulate(dT);
    ++mFrame;
}

bool RBSmackable::ShouldSleep() const
{
    if (Dynamics::Articulation::IsJoined(this))
        return false;
    return RigidBody::ShouldSleep();
}

bool RBSmackable::CanCollideWith(const RigidBody &other) const
{
    if (Dynamics::Articulation::IsJoined(this, &other))
        return false;
    return RigidBody::CanCollideWith(other);
}

bool RBSmackable::CanCollideWithWorld() const
{
    if (IsAttachedToWorld())
        return false;
    if (!HasHadCollision())
    {
        const UMath::Vector3 &v = RigidBody::GetLinearVelocity();
        if (!WorldTestDue(Dot(v, v), mFrame))
            return false;
    }
    return RigidBody::CanCollideWithWorld();
}

bool RBSmackable::CanCollideWithGround() const
{
    if (IsAttachedToWorld())
        return false;
    return RigidBody::CanCollideWithGround();
}
