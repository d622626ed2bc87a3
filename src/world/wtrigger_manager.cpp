/*
 * Tests bodies against nearby world triggers and fires the events of those they overlap. Update
 * first walks the body list, where ProcessRB and ProcessSRB search the grid, filter by flags, run
 * the shape test and hand hits to SubmitForFire. It then goes through the pending pairs and fires
 * those whose body is no longer inside. Both passes share the CheckCollide functions, so entering
 * and leaving are judged by the same geometry. A search must advance fIterCount before it calls
 * ForEachNearTrigger, which uses that value to skip triggers it has already visited.
 */
#include "world/wtrigger_manager.h"

#include "base/fastmem.h"
#include "physics/collision_geometry.h"
#include "physics/irigidbody.h"
#include "sim/isimable.h"
#include "world/wcollision_assets.h"
#include "world/wgrid.h"

#include <algorithm>
#include <cstdint>

WTriggerManager *WTriggerManager::fgTriggerManager = nullptr;

namespace
{
constexpr float kMinSimpleSearchRadius = 1.5f; // m
constexpr unsigned int kNodeReserve = 64;

class NodeList : public UTL::FastVector<uint32_t, 16>
{
};

// Pointers are compared as integers because the built-in < on unrelated pointers has no guaranteed
// order, and the set needs a strict one.
uintptr_t Key(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Where the body will be after dT at its present velocity; the shape tests use this point, not the
// current position.
UMath::Vector3 Ahead(const IRigidBody *body, float dT)
{
    const UMath::Vector3 &pos = body->GetPosition();
    const UMath::Vector3 &vel = body->GetLinearVelocity();
    return {pos.x + vel.x * dT, pos.y + vel.y * dT, pos.z + vel.z * dT};
}

// Upper bound on the centre distance at which the two can touch: the step's travel plus both
// radii. At 20 m/s, a step of 0.02 s, a body radius of 2 m and a trigger radius of 5 m it is 0.4 +
// 2 + 5 = 7.4 m.
float Reach(const IRigidBody *body, const WTrigger *trigger, float dT)
{
    return body->GetSpeed() * dT + body->GetRadius() + trigger->fPosRadius.w;
}

float DistSq(const WTrigger *trigger, const UMath::Vector3 &p)
{
    float dx = trigger->fPosRadius.x - p.x, dy = trigger->fPosRadius.y - p.y, dz = trigger->fPosRadius.z - p.z;
    return dx * dx + dy * dy + dz * dz;
}

float DistSqXZ(const WTrigger *trigger, const UMath::Vector3 &p)
{
    float dx = trigger->fPosRadius.x - p.x, dz = trigger->fPosRadius.z - p.z;
    return dx * dx + dz * dz;
}

// Without kTriggerFlag_UseEntry every direction passes. With it the velocity must not point
// against the trigger's local Z; a body at rest gives a dot product of 0 and passes.
bool DirectionOK(const WTrigger *trigger, const IRigidBody *body)
{
    return (trigger->Flags() & kTriggerFlag_UseEntry) == 0 || trigger->TestDirection(body->GetLinearVelocity());
}

// The lower bound is inclusive and the upper one is not. For a trigger centred at y 10 with height
// 4 (8 to 12) and a body radius of 1, p.y = 7 passes since 8 <= 8, while p.y = 13 fails since 12 <
// 12 is false.
bool InHeight(const WTrigger *trigger, const UMath::Vector3 &p, float radius)
{
    float half = trigger->fHeight * 0.5f;
    return trigger->fPosRadius.y - half <= p.y + radius && p.y - radius < trigger->fPosRadius.y + half;
}

// The body as a primitive at p (a box of its dimensions, or a sphere of its radius) against the
// trigger's box.
bool HitsBox(const IRigidBody *body, const WTrigger *trigger, const UMath::Vector3 &p, float dT, bool sphere)
{
    UMath::Matrix4 orientation;
    body->GetMatrix4(orientation);
    const UMath::Vector3 &vel = body->GetLinearVelocity();
    UMath::Vector3 delta = {vel.x * dT, vel.y * dT, vel.z * dT};
    float r = body->GetRadius();
    UMath::Vector3 dims = sphere ? UMath::Vector3{r, r, r} : body->GetDimension();
    using Dynamics::Collision::Geometry;
    Geometry bodyBox(orientation, p, dims, sphere ? Geometry::SPHERE : Geometry::BOX, delta);
    UMath::Matrix4 m;
    trigger->MakeMatrix(m);
    UMath::Vector3 centre = {m.v3.x, m.v3.y, m.v3.z};
    // The trigger does not move, so its displacement is zero. The contact details in result are
    // not used, just the yes or no.
    Geometry triggerBox(m, centre, trigger->HalfDims(), Geometry::BOX, UMath::Vector3{0.0f, 0.0f, 0.0f});
    Geometry result;
    return Geometry::FindIntersection(&bodyBox, &triggerBox, &result);
}
} // namespace

bool WTriggerManager::FireOnExitLess::operator()(const FireOnExitRec &a, const FireOnExitRec &b) const
{
    // The handle decides first, so all pending pairs of one simable lie next to each other in the
    // set; the trigger address separates them.
    if (Key(a.mhSimable) != Key(b.mhSimable))
        return Key(a.mhSimable) < Key(b.mhSimable);
    return Key(a.mTrigger) < Key(b.mTrigger);
}

void WTriggerManager::Init()
{
    if (fgTriggerManager == nullptr)
        fgTriggerManager = new WTriggerManager;
    // Runs for an existing manager too, so a repeated Init drops pending exits and turns
    // silencable triggers back on.
    fgTriggerManager->Restart();
    // The world collision assets' static trigger list (whose path-animated entries would stop being
    // silencable here) is never filled, so there is nothing more to set up.
}

void WTriggerManager::Shutdown()
{
    delete fgTriggerManager;
    fgTriggerManager = nullptr;
}

WTriggerManager::WTriggerManager() : fgFireOnExitList(new FireOnExitList) {}

WTriggerManager::~WTriggerManager()
{
    delete fgFireOnExitList;
}

void *WTriggerManager::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "WTriggerManager");
}

void WTriggerManager::operator delete(void *manager, std::size_t size)
{
    gFastMem.Free(manager, static_cast<unsigned>(size), "WTriggerManager");
}

void WTriggerManager::Restart()
{
    fgFireOnExitList->clear();
    fSilencableEnabled = true;
}

void WTriggerManager::Update(float dT)
{
    fProcessingStimulus = 1;
    for (IRigidBody *body : IRigidBody::GetList())
    {
        if (!body->IsSimple())
            ProcessRB(body, dT);
        else
            ProcessSRB(body, dT);
    }
    fProcessingStimulus = 2;
    for (FireOnExitList::iterator it = fgFireOnExitList->begin(); it != fgFireOnExitList->end();)
    {
        // The iterator moves on before the record can be erased, since erasing from a set
        // invalidates just the erased element's iterator.
        FireOnExitList::iterator rec = it++;
        // A pair whose simable is gone, or has no rigid body any more, falls through to the erase
        // at the bottom and its events do not fire.
        ISimable *simable = rec->mhSimable != nullptr ? ISimable::FindInstance(rec->mhSimable) : nullptr;
        const IRigidBody *body = simable != nullptr ? simable->GetRigidBody() : nullptr;
        if (body != nullptr)
        {
            // This includes the direction test, so a body that turns round within a
            // kTriggerFlag_UseEntry trigger counts as having left. Accepts is not asked again: a
            // trigger disabled meanwhile still reaches FireEvents on exit.
            bool inside =
                body->IsSimple() ? CheckCollideSRB(body, rec->mTrigger, dT) : CheckCollideRB(body, rec->mTrigger, dT);
            if (inside)
                continue;
            // Both values are copied out because erase frees the record that holds them. Erasing
            // before firing also means the events find this pair already gone from the set.
            WTrigger *trigger = rec->mTrigger;
            HSIMABLE__ *handle = rec->mhSimable;
            fgFireOnExitList->erase(rec);
            trigger->FireEvents(handle);
            // The events may have destroyed triggers and so erased records; start again behind this pair.
            it = fgFireOnExitList->upper_bound(FireOnExitRec{trigger, handle});
            continue;
        }
        fgFireOnExitList->erase(rec);
    }
}

template <typename Visit>
void WTriggerManager::ForEachNearTrigger(const UMath::Vector3 &point, float radius, Visit visit)
{
    const WGrid *grid = WGrid::Get();
    // Without a grid or the collision assets there is nothing to look up, and the visitor is not
    // called.
    if (grid == nullptr || !WCollisionAssets::Exists())
        return;
    NodeList nodes;
    nodes.reserve(kNodeReserve);
    grid->FindNodes(point, radius, nodes);
    for (uint32_t ind : nodes)
    {
        const WGridNode *node = grid->GetNode(ind);
        if (node == nullptr)
            continue;
        for (WGridNode::iterator it(node, WGrid_kTrigger); it.Valid(); ++it)
        {
            // Grid elements hold ids, which the collision assets turn into triggers; an id that
            // yields none is skipped. The stamp comparison drops a trigger met again in another
            // node of the same search.
            WTrigger *trigger = WCollisionAssets::Get().Trigger(*it);
            if (trigger == nullptr || trigger->fIterStamp == fIterCount)
                continue;
            trigger->fIterStamp = fIterCount;
            visit(*trigger);
        }
    }
}

bool WTriggerManager::Accepts(const WTrigger &trigger, unsigned int mask) const
{
    // Needs the enabled bit, then at least one activation bit shared with the body. Flags 0x5
    // (enabled, player) against mask 0x4 give 0x4 and pass; against mask 0x8 they give 0 and fail.
    unsigned int flags = trigger.Flags();
    if ((flags & kTriggerFlag_Enabled) == 0)
        return false;
    // One manager-wide switch mutes the triggers that carry kTriggerFlag_Silencable without
    // touching their own enabled bit.
    if ((flags & kTriggerFlag_Silencable) && !fSilencableEnabled)
        return false;
    return (flags & mask) != 0;
}

void WTriggerManager::ProcessRB(IRigidBody *body, float dT)
{
    // Starts a new pass, so triggers stamped while the previous body was tested can be visited
    // again for this one.
    ++fIterCount;
    unsigned int mask = body->GetTriggerFlags();
    if (mask == 0)
        return;
    ForEachNearTrigger(body->GetPosition(), body->GetRadius(),
                       [&](WTrigger &trigger)
                       {
                           if (Accepts(trigger, mask) && CheckCollideRB(body, &trigger, dT))
                               SubmitForFire(trigger, body->GetOwner()->GetInstanceHandle());
                       });
}

void WTriggerManager::ProcessSRB(IRigidBody *body, float dT)
{
    ++fIterCount;
    unsigned int mask = body->GetTriggerFlags();
    if (mask == 0)
        return;
    // Widens the grid search alone: a body of radius 0.3 m searches 1.5 m around itself, but
    // CheckCollideSRB still uses 0.3 m.
    float radius = std::max(body->GetRadius(), kMinSimpleSearchRadius);
    ForEachNearTrigger(body->GetPosition(), radius,
                       [&](WTrigger &trigger)
                       {
                           if (!Accepts(trigger, mask))
                               return;
                           // A trigger with this flag ignores simple bodies not owned by a player,
                           // even if another activation bit matched. ProcessRB has no such
                           // condition.
                           if ((trigger.Flags() & kTriggerFlag_TimeActivated) && !body->GetOwner()->IsOwnedByPlayer())
                               return;
                           if (CheckCollideSRB(body, &trigger, dT))
                               SubmitForFire(trigger, body->GetOwner()->GetInstanceHandle());
                       });
}

bool WTriggerManager::CheckCollideRB(const IRigidBody *body, const WTrigger *trigger, float dT) const
{
    UMath::Vector3 p = Ahead(body, dT);
    float reach = Reach(body, trigger, dT);
    if (trigger->Shape() == kTriggerShape_Sphere)
        return DistSq(trigger, p) <= reach * reach && DirectionOK(trigger, body);
    // Cheap rejection in the ground plane before the height or box test. Height is left out
    // because the bounding circle says nothing about it for these two shapes.
    if (DistSqXZ(trigger, p) > reach * reach || !DirectionOK(trigger, body))
        return false;
    switch (trigger->Shape())
    {
        case kTriggerShape_Cylinder:
            return InHeight(trigger, p, body->GetRadius());
        case kTriggerShape_Box:
            return HitsBox(body, trigger, p, dT, false);
        default:
            return false;
    }
}

bool WTriggerManager::CheckCollideSRB(const IRigidBody *body, const WTrigger *trigger, float dT) const
{
    UMath::Vector3 p = Ahead(body, dT);
    float reach = Reach(body, trigger, dT);
    switch (trigger->Shape())
    {
        case kTriggerShape_Box:
            // The simple body is tested as a sphere of its radius, whereas CheckCollideRB uses a
            // box of its dimensions.
            return DirectionOK(trigger, body) && HitsBox(body, trigger, p, dT, true);
        case kTriggerShape_Sphere:
            return DistSq(trigger, p) < reach * reach && DirectionOK(trigger, body);
        case kTriggerShape_Cylinder:
            return DistSqXZ(trigger, p) < reach * reach && DirectionOK(trigger, body) &&
                   InHeight(trigger, p, body->GetRadius());
        default:
            return false;
    }
}

void WTriggerManager::SubmitForFire(WTrigger &trigger, HSIMABLE__ *hSimable)
{
    unsigned int flags = trigger.Flags();
    if (flags & kTriggerFlag_FireOnExit)
    {
        // A live simable is needed to notice the exit later, so without one the events fire at
        // once. The body is submitted again on each step it stays inside; the set ignores the
        // duplicate pair.
        if (hSimable != nullptr && ISimable::FindInstance(hSimable) != nullptr)
            fgFireOnExitList->insert(FireOnExitRec{&trigger, hSimable});
        else
            trigger.FireEvents(hSimable);
    }
    if (flags & kTriggerFlag_FireOnEntry)
        trigger.FireEvents(hSimable);
    // With neither flag the events fire on every submission, that is, on each step the overlap
    // lasts.
    if ((flags & (kTriggerFlag_FireOnExit | kTriggerFlag_FireOnEntry)) == 0)
        trigger.FireEvents(hSimable);
}

void WTriggerManager::GetIntersectingTriggers(const UMath::Vector3 &point, float radius, WTriggerList *out)
{
    ++fIterCount;
    ForEachNearTrigger(point, radius,
                       [&](WTrigger &trigger)
                       {
                           // Flags are not checked, so disabled and silenced triggers are returned
                           // as well.
                           float reach = radius + trigger.fPosRadius.w;
                           if (DistSqXZ(&trigger, point) < reach * reach)
                               out->push_back(&trigger);
                       });
}

// Must run before a trigger's memory goes, because the exit pass dereferences mTrigger. Its pairs
// are dropped without firing. The whole set is walked since it is sorted by handle first.
void WTriggerManager::DeleteRefs(const WTrigger *trigger)
{
    for (FireOnExitList::iterator it = fgFireOnExitList->begin(); it != fgFireOnExitList->end();)
    {
        if (it->mTrigger == trigger)
            it = fgFireOnExitList->erase(it);
        else
            ++it;
    }
}

// Forgets the pending pairs without firing them and, unlike Restart, leaves the silencable switch
// alone.
void WTriggerManager::ClearAllFireOnExit()
{
    fgFireOnExitList->clear();
}
