/*
 * Keeps each AI driver's aim up to date. The Aquire overloads choose a simable or a fixed point,
 * and TrackInternal then derives position, heading, direction and distance from the owner. The
 * static functions walk the shared list of live records, which the constructor joins and the
 * destructor leaves. A simable must be registered before it can be acquired and unregistered
 * before it dies, since records hold plain pointers to it.
 */
#include "ai/ai_target.h"

#include "base/bprintf.h"
#include "base/fastmem.h"
#include "physics/irigidbody.h"
#include "sim/isimable.h"

#include <cmath>

bTList<AITarget> AITarget::TheAITargets;
UTL::FixedVector<ISimable *, AITarget::kMaxValidTargets, 16> AITarget::TheValidTargets;

namespace
{
// GetLinearVelocity returns a reference to this, so it has to outlive the call.
const UMath::Vector3 kZeroVector = {0.0f, 0.0f, 0.0f};
// Point targets closer than this are the same target (metres).
const float kSamePointDistance = 0.1f;

float Distance(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    float dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
} // namespace

void *AITarget::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned int>(size), "AITarget");
}

void AITarget::operator delete(void *ptr, std::size_t size)
{
    gFastMem.Free(ptr, static_cast<unsigned int>(size), "AITarget");
}

AITarget::AITarget(ISimable *owner)
    : mOwner(owner), mTargetPosition(kZeroVector), mTargetSimable(nullptr), mTargetDirection(kZeroVector),
      mValid(false), mDirTo(kZeroVector), mDistTo(0.0f)
{
    TheAITargets.AddTail(this);
}

AITarget::~AITarget() { Remove(); }

bool AITarget::Register(ISimable *simable)
{
    if (!TheValidTargets.push_back(simable))
    {
        // More simables than vehicles may exist: this one can never be acquired.
        bReleasePrintf("AITarget: registry full (%u), simable %p not registered\n", kMaxValidTargets,
                       static_cast<void *>(simable));
        return false;
    }
    return true;
}

// The simable must not be null: point targets hold a null simable, so all of them would be
// cleared.
void AITarget::UnRegister(ISimable *simable)
{
    TheValidTargets.remove(simable);
    // Walk the untyped nodes: the list head is no record.
    for (bNode *n = TheAITargets.HeadNode.Next; n != &TheAITargets.HeadNode; n = n->Next)
    {
        AITarget *t = static_cast<AITarget *>(n);
        if (t->mTargetSimable == simable)
            t->Clear();
    }
}

bool AITarget::CanAquire(ISimable *simable)
{
    for (ISimable *s : TheValidTargets)
    {
        if (s == simable)
            return true;
    }
    return false;
}

void AITarget::TrackAll()
{
    for (bNode *n = TheAITargets.HeadNode.Next; n != &TheAITargets.HeadNode; n = n->Next)
        static_cast<AITarget *>(n)->TrackInternal();
}

// The owner is matched too, because direction and distance change when either end moves.
void AITarget::Track(ISimable *simable)
{
    // Walk the untyped nodes: the list head is no record.
    for (bNode *n = TheAITargets.HeadNode.Next; n != &TheAITargets.HeadNode; n = n->Next)
    {
        AITarget *t = static_cast<AITarget *>(n);
        if (t->mTargetSimable == simable || t->mOwner == simable)
            t->TrackInternal();
    }
}

void AITarget::Clear()
{
    mTargetSimable = nullptr;
    mValid = false;
    mTargetPosition = kZeroVector;
    mTargetDirection = kZeroVector;
    mDirTo = kZeroVector;
    mDistTo = 0.0f;
}

// A simable that is not registered, or null in place of a followed one, leaves the record cleared
// and invalid; the old target is not kept.
void AITarget::Aquire(ISimable *target)
{
    // A null simable on a point target counts as already targeted.
    if (target == mTargetSimable)
        return;
    Clear();
    if (CanAquire(target))
    {
        mTargetSimable = target;
        mValid = true;
        TrackInternal();
    }
}

void AITarget::Aquire(const UMath::Vector3 &position) { Aquire(position, kZeroVector); }

void AITarget::Aquire(const UMath::Vector3 &position, const UMath::Vector3 &direction)
{
    UMath::Vector3 p = position; // the arguments may live in this record
    UMath::Vector3 d = direction;
    Clear();
    mTargetSimable = nullptr;
    mTargetPosition = p;
    mTargetDirection = d;
    mValid = true;
    TrackInternal();
}

// An invalid source leaves this record as it was. From a point target only the position is taken
// over, and the heading becomes zero.
void AITarget::Aquire(const AITarget *other)
{
    if (other == this || other == nullptr || !other->mValid)
        return;
    if (other->mTargetSimable != nullptr)
        Aquire(other->mTargetSimable);
    else
        Aquire(other->mTargetPosition);
}

// Not symmetric. If other is a point, a followed simable within 0.1 m of it matches; if other
// follows a simable, this record must follow the same one.
bool AITarget::IsTarget(const AITarget *other) const
{
    if (other == nullptr || !mValid || !other->mValid)
        return false;
    if (other->mTargetSimable != nullptr)
        return other->mTargetSimable == mTargetSimable;
    return Distance(mTargetPosition, other->mTargetPosition) < kSamePointDistance;
}

float AITarget::GetSpeed() const
{
    if (mTargetSimable == nullptr)
        return 0.0f;
    const IRigidBody *body = mTargetSimable->GetRigidBody();
    return body ? body->GetSpeedXZ() : 0.0f;
}

const UMath::Vector3 &AITarget::GetLinearVelocity() const
{
    if (mTargetSimable == nullptr)
        return kZeroVector;
    const IRigidBody *body = mTargetSimable->GetRigidBody();
    return body ? body->GetLinearVelocity() : kZeroVector;
}

// Without a body the last heading stays. An offset of (3, 0, 4) gives distance 5 and direction
// (0.6, 0, 0.8); at distance 0 the direction is zero, which avoids a division by zero. Without an
// owner both keep the zeros set by Clear.
void AITarget::TrackInternal()
{
    if (!mValid)
        return;
    if (mTargetSimable != nullptr)
    {
        mTargetPosition = mTargetSimable->GetPosition();
        const IRigidBody *body = mTargetSimable->GetRigidBody();
        if (body)
            body->GetForwardVector(mTargetDirection);
    }
    if (mOwner != nullptr)
    {
        const UMath::Vector3 &from = mOwner->GetPosition();
        UMath::Vector3 d = {mTargetPosition.x - from.x, mTargetPosition.y - from.y, mTargetPosition.z - from.z};
        float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        float inv = len > 0.0f ? 1.0f / len : 0.0f;
        mDistTo = len;
        mDirTo = {d.x * inv, d.y * inv, d.z * inv};
    }
}
