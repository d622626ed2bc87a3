/*
 * Runs a simulated object from construction to destruction. LoadBehavior enters each new behaviour
 * in an owning container, a map by mechanic and a priority list; OnTask steps the object and then
 * that list, and ReleaseBehavior undoes the entries. Both changes are announced through
 * OnBehaviorChange, which refreshes the cached rigid body and opens the world service that
 * OnService feeds. Calls to the whole list go through ForEachBehavior, which relies on
 * mBehaviorChanges being raised with each change of the list.
 */
#include "physics/physics_object.h"

#include "attrib/database.h"
#include "base/fastmem.h"
#include "base/umath.h"
#include "gameplay/iplayer.h"
#include "main/event_sequencer.h"
#include "physics/behavior.h"
#include "physics/irigidbody.h"
#include "physics/world_conn_body.h"
#include "sim/ientity.h"
#include "sim/imodel.h"
#include "sim/sim.h"
#include "sim/sim_attachments.h"
#include "sim/sim_collision.h"
#include "world/world_pos.h"

#include <vector>

namespace
{
// GetPosition returns a reference to this when there is no body, so it has to be an object that
// outlives the call and not a temporary.
const UMath::Vector3 kZero{0.0f, 0.0f, 0.0f};
// Interfaces every physics object adds to its base's: ISimable, IBody, IAttachable.
constexpr unsigned int kOwnInterfaces = 3;
// Interface room of an object made by name (explosions).
constexpr unsigned int kNamedObjectInterfaces = 13;
// Behaviours walked without allocating; an object rarely has more than its ten mechanics.
constexpr unsigned int kInlineWalk = 16;

// Runs while the arguments of a delegating constructor are evaluated, before the object has any
// members, hence a free function.
const Attrib::Collection *NamedCollection(const char *attributeClass, const char *collectionName)
{
    return Attrib::FindCollectionWithDefault(Attrib::StringToKey(attributeClass), Attrib::StringToKey(collectionName));
}
} // namespace

void PhysicsObject::Behaviors::Add(Behavior *behavior)
{
    const int priority = behavior->GetPriority();
    iterator it = begin();
    // Passing over equal priorities puts the newcomer behind them: adding 3 to 1, 3, 5 inserts it
    // in front of the 5.
    while (it != end() && (*it)->GetPriority() <= priority)
        ++it;
    insert(it, behavior);
}

void PhysicsObject::Behaviors::Remove(Behavior *behavior)
{
    for (iterator it = begin(); it != end(); ++it)
        if (*it == behavior)
        {
            // Erasing invalidates the iterator, so the loop must not go on from here.
            erase(it);
            return;
        }
}

void *PhysicsObject::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "PhysicsObject");
}

// The destructor is virtual, so size is that of the most derived class, the same figure operator
// new was given.
void PhysicsObject::operator delete(void *object, std::size_t size)
{
    gFastMem.Free(object, static_cast<unsigned>(size), "PhysicsObject");
}

PhysicsObject::PhysicsObject(unsigned int numInterfaces, SimableType type, HSIMABLE__ *owner,
                             const Attrib::Collection *collection, unsigned int worldID)
    : Sim::Object(numInterfaces), ISimable(this), IBody(this),
      IAttachable(this), UTL::Collections::GarbageNode<PhysicsObject, UTL::Limits::kPhysicsObjects>(this),
      mWPos(nullptr), mObjType(type), mOwner(owner), mAttributes(collection, 0, nullptr), mRigidBody(nullptr),
      mSimulateTask(nullptr), mEntity(nullptr), mPlayer(nullptr), mBodyService(nullptr), mWorldID(0),
      mAttachments(nullptr), mBehaviorChanges(0)
{
    mWPos = new WWorldPos(WWorldPos::kDefaultTolerance);
    // A handle of 0x12 gives 0x01000012; a nonzero worldID replaces the whole value below.
    mWorldID = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle())) | kWorldIDFlag;
    mAttachments = new Sim::Attachments(this);
    if (worldID != 0)
        mWorldID = worldID;
    // The returned handle is kept because OnTask recognises its own calls by it and the destructor
    // removes the task with it.
    mSimulateTask = AddTask(UCrc32("Physics"), 1.0f, 0.0f, Sim::TASK_FRAME_FIXED);
}

// The three own interfaces are added to the caller's count, so a derived class with 5 of its own
// passes 5 and gets room for 8.
PhysicsObject::PhysicsObject(const Attrib::Instance &attributes, SimableType type, unsigned int worldID,
                             unsigned int numInterfaces)
    : PhysicsObject(numInterfaces + kOwnInterfaces, type, nullptr, attributes.GetConstCollection(), worldID)
{
    Sim::ProfileTask(mSimulateTask, "Physics");
    Sim::Collision::AddParticipant(GetInstanceHandle());
}

// Here 13 is the total and nothing is added: the three own interfaces leave room for 10 more.
PhysicsObject::PhysicsObject(const char *attributeClass, const char *collectionName, SimableType type,
                             HSIMABLE__ *owner, unsigned int worldID)
    : PhysicsObject(kNamedObjectInterfaces, type, owner, NamedCollection(attributeClass, collectionName), worldID)
{
    Sim::Collision::AddParticipant(GetInstanceHandle());
}

PhysicsObject::~PhysicsObject()
{
    // The derived part is already gone, so the announcements made here reach this class's
    // OnBehaviorChange and not an override. A derived class whose override must see the releases
    // has to release the behaviours in its own destructor.
    ReleaseBehaviors();
    RemoveTask(mSimulateTask);
    mSimulateTask = nullptr;
    DetachEntity();
    delete mAttachments;
    mAttachments = nullptr;
    CloseBodyService();
    delete mWPos;
    mWPos = nullptr;
    Sim::Collision::RemoveParticipant(GetInstanceHandle());
    mBehaviors.clear();
    mMechanics.clear();
    mAttributes.Change(static_cast<const Attrib::Collection *>(nullptr));
    // Destroys whatever the release walk left behind. The map and the list are already empty, so
    // FindBehavior gives null meanwhile and nothing is announced.
    while (!mContainer.empty())
    {
        Behavior *behavior = mContainer.front();
        mContainer.pop_front();
        delete behavior;
    }
}

// Defined here and not in the header, so it can be instantiated only from this file.
template <typename Fn>
void PhysicsObject::ForEachBehavior(Fn fn)
{
    Behavior *inlineList[kInlineWalk];
    std::vector<Behavior *> longList;
    Behavior **list = inlineList;
    const unsigned int count = static_cast<unsigned int>(mBehaviors.size());
    // Sixteen behaviours still fit the array on the stack; with 17 the whole list goes to the
    // vector.
    if (count > kInlineWalk)
    {
        longList.assign(mBehaviors.begin(), mBehaviors.end());
        list = longList.data();
    }
    else
    {
        unsigned int i = 0;
        for (Behavior *behavior : mBehaviors)
            inlineList[i++] = behavior;
    }
    // While the counter stays the same, no call has changed the list and the membership scan below
    // is skipped.
    const unsigned int changes = mBehaviorChanges;
    for (unsigned int i = 0; i < count; ++i)
    {
        Behavior *behavior = list[i];
        // A behaviour released by an earlier call is gone; one never listed is never called.
        if (mBehaviorChanges != changes)
        {
            // Compares addresses only, since the copied pointer may refer to a destroyed behaviour
            // and must not be followed until it is found listed.
            bool listed = false;
            for (Behavior *live : mBehaviors)
                listed = listed || live == behavior;
            if (!listed)
                continue;
        }
        fn(behavior);
    }
}

bool PhysicsObject::OnTask(HSIMTASK__ *task, float dT)
{
    // False tells the caller that the task is not this object's; its own task gets true even when
    // a killed object does no work.
    if (task == nullptr || task != mSimulateTask)
        return false;
    // Read once per step, so if the object is killed during the step, the remaining behaviours
    // still finish it.
    if (!IsDirty())
    {
        OnTaskSimulate(dT);
        ForEachBehavior(
            [dT](Behavior *behavior)
            {
                // Checked when the behaviour's turn comes, so one that is paused by an earlier
                // behaviour is already skipped in this step.
                if (!behavior->IsPaused())
                    behavior->OnTaskSimulate(dT);
            });
    }
    return true;
}

void PhysicsObject::Reset()
{
    ForEachBehavior([](Behavior *behavior) { behavior->Reset(); });
}

Behavior *PhysicsObject::LoadBehavior(const UCrc32 &mechanic, const UCrc32 &signature, Sim::Param params)
{
    // Copies: the caller's keys may belong to the behaviour about to be released.
    const UCrc32 mech = mechanic;
    const UCrc32 sig = signature;
    if (IsDirty())
        return nullptr;
    Behavior *current = FindBehavior(mech);
    // The same signature keeps the running instance, and params is then ignored.
    if (current != nullptr && current->GetSignature() == sig)
        return current;
    // The old behaviour goes before the new one is created, so a null signature amounts to a plain
    // release, and a signature that creates nothing also leaves the mechanic empty.
    ReleaseBehavior(mech);
    if (sig == UCrc32())
        return nullptr;
    BehaviorParams behaviorParams(params, this, sig, mech);
    Behavior *behavior = Behavior::CreateInstance(sig, behaviorParams);
    if (behavior == nullptr)
        return nullptr;
    // All three containers and the counter are updated before the announcement, because listeners
    // may look the mechanic up and the announcement walk includes the new behaviour itself.
    mContainer.push_back(behavior);
    mMechanics[mech.GetValue()] = behavior;
    mBehaviors.Add(behavior);
    ++mBehaviorChanges;
    OnBehaviorChange(mech);
    // Looked up again because a listener may have replaced or released the behaviour during the
    // announcement.
    return FindBehavior(mech);
}

void PhysicsObject::Destroy(Behavior *behavior)
{
    for (auto it = mContainer.begin(); it != mContainer.end(); ++it)
        if (*it == behavior)
        {
            // Taken out before the delete, so that the destructor's final loop cannot delete it a
            // second time.
            mContainer.erase(it);
            break;
        }
    delete behavior;
}

void PhysicsObject::ReleaseBehavior(const UCrc32 &mechanic)
{
    // Copied because the reference may point into the behaviour that Destroy deletes, while the
    // announcement afterwards still needs the key.
    const UCrc32 mech = mechanic;
    Mechanics::iterator it = mMechanics.find(mech.GetValue());
    if (it == mMechanics.end() || it->second == nullptr)
        return;
    Behavior *behavior = it->second;
    // Emptied first, so that nothing finds the behaviour while it is destroyed.
    it->second = nullptr;
    // Leaves the list and raises the counter before destruction, so a ForEachBehavior already
    // under way skips it.
    mBehaviors.Remove(behavior);
    ++mBehaviorChanges;
    Destroy(behavior);
    // Announced after destruction, so that the new search for IRigidBody runs with the old body
    // gone.
    OnBehaviorChange(mech);
}

// ReleaseBehavior sets the map entry to null and does not erase it, which keeps the iterator valid
// through the release.
void PhysicsObject::ReleaseBehaviors()
{
    // Map iterators survive the insertions an announcement may make.
    for (Mechanics::iterator it = mMechanics.begin(); it != mMechanics.end(); ++it)
        if (it->second != nullptr)
            ReleaseBehavior(UCrc32(it->first));
}

Behavior *PhysicsObject::FindBehavior(const UCrc32 &mechanic) const
{
    // Uses find and not operator[], so asking for a mechanic adds no key. Null covers both a
    // mechanic never loaded and one released.
    Mechanics::const_iterator it = mMechanics.find(mechanic.GetValue());
    return it != mMechanics.end() ? it->second : nullptr;
}

bool PhysicsObject::IsBehaviorActive(const UCrc32 &mechanic) const
{
    const Behavior *behavior = FindBehavior(mechanic);
    return behavior != nullptr && !behavior->IsPaused();
}

void PhysicsObject::PauseBehavior(const UCrc32 &mechanic, bool pause)
{
    if (Behavior *behavior = FindBehavior(mechanic))
        behavior->Pause(pause);
}

bool PhysicsObject::ResetBehavior(const UCrc32 &mechanic)
{
    Behavior *behavior = FindBehavior(mechanic);
    if (behavior == nullptr)
        return false;
    behavior->Reset();
    return true;
}

void PhysicsObject::OnBehaviorChange(const UCrc32 &mechanic)
{
    const UCrc32 mech = mechanic;
    if (mech == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
    {
        // Refreshed before the behaviours are told, so they see the new body, or null after a
        // release. A later body needs no new service, because OnService reads this pointer on each
        // call.
        mRigidBody = Find<IRigidBody>();
        if (mBodyService == nullptr && mRigidBody != nullptr)
            OpenBodyService();
    }
    ForEachBehavior([&mech](Behavior *behavior) { behavior->OnBehaviorChange(mech); });
}

namespace
{
// The body's matrix with its position in row 3.
void BodyMatrix(const IRigidBody &body, UMath::Matrix4 &matrix)
{
    body.GetMatrix4(matrix);
    const UMath::Vector3 &position = body.GetPosition();
    matrix.v3.x = position.x;
    matrix.v3.y = position.y;
    matrix.v3.z = position.z;
}
} // namespace

// Needs a rigid body and no open service; OnBehaviorChange checks both before calling.
void PhysicsObject::OpenBodyService()
{
    UMath::Matrix4 matrix;
    BodyMatrix(*mRigidBody, matrix);
    WorldConn::Pkt_Body_Open open(matrix, mWorldID);
    mBodyService = OpenService(UCrc32(kWorldService), &open);
}

void PhysicsObject::CloseBodyService()
{
    // Kill and the destructor both come here, and the null handle makes the second call do
    // nothing.
    if (mBodyService == nullptr)
        return;
    CloseService(mBodyService);
    mBodyService = nullptr;
}

bool PhysicsObject::OnService(HSIMSERVICE__ *service, Sim::Packet *packet)
{
    if (service == nullptr || service != mBodyService || packet == nullptr)
        return false;
    // The cast rests on the handle test above: only a packet for the body service is taken to be
    // of this type.
    WorldConn::Pkt_Body_Service *state = static_cast<WorldConn::Pkt_Body_Service *>(packet);
    // The service outlives a released rigid body: the body then reads as at rest at the origin.
    if (mRigidBody != nullptr)
    {
        BodyMatrix(*mRigidBody, state->mMatrix);
        state->mVelocity = mRigidBody->GetLinearVelocity();
    }
    else
    {
        state->mMatrix = UMath::Matrix4::kIdentity;
        state->mVelocity = kZero;
    }
    return true;
}

void PhysicsObject::Kill()
{
    // Only queues the object: behaviours and attachments stay until the destructor runs, while the
    // service closes at once.
    ReleaseGC();
    CloseBodyService();
}

bool PhysicsObject::Attach(UTL::COM::IUnknown *object)
{
    if (mAttachments == nullptr || object == nullptr)
        return false;
    // Attaching the current entity again is refused before the code below could detach it.
    if (UTL::COM::ComparePtr(object, mEntity))
        return false;
    Sim::IEntity *entity = nullptr;
    if (object->QueryInterface(&entity))
    {
        // One entity drives the object at a time, so the previous one is detached first. The new
        // one is set before the link is made, and code run by the link already sees it.
        if (mEntity != nullptr)
            Detach(mEntity);
        mEntity = entity;
        entity->QueryInterface(&mPlayer);
    }
    if (mAttachments->Attach(object))
        return true;
    // An entity whose side refused the link does not drive this object.
    if (entity != nullptr && mEntity == entity)
    {
        mEntity = nullptr;
        mPlayer = nullptr;
    }
    return false;
}

bool PhysicsObject::Detach(UTL::COM::IUnknown *object)
{
    if (mAttachments == nullptr)
        return false;
    if (object != nullptr && UTL::COM::ComparePtr(object, mEntity))
    {
        // Cleared before the link is cut, so code that runs during the detach finds no entity or
        // player.
        mEntity = nullptr;
        mPlayer = nullptr;
    }
    return mAttachments->Detach(object);
}

bool PhysicsObject::IsAttached(const UTL::COM::IUnknown *object) const
{
    return mAttachments != nullptr && mAttachments->IsAttached(object);
}

void PhysicsObject::OnAttached(IAttachable *other)
{
    ForEachBehavior([other](Behavior *behavior) { behavior->OnOwnerAttached(other); });
}

void PhysicsObject::OnDetached(IAttachable *other)
{
    ForEachBehavior([other](Behavior *behavior) { behavior->OnOwnerDetached(other); });
}

void PhysicsObject::AttachEntity(Sim::IEntity *entity)
{
    if (entity == nullptr)
        DetachEntity();
    else
        Attach(entity);
}

void PhysicsObject::DetachEntity()
{
    if (mEntity == nullptr)
        return;
    Detach(mEntity);
    // Detach returns early, without clearing these, when the attachment list is gone, so they are
    // cleared here as well.
    mEntity = nullptr;
    mPlayer = nullptr;
}

void PhysicsObject::DetachAll()
{
    // Must precede the delete, since Detach works through the list. Afterwards Attach, Detach and
    // IsAttached return false.
    DetachEntity();
    delete mAttachments;
    mAttachments = nullptr;
}

// Owner chains are walked at most once round the live simables, so that a cycle of owners ends
// the walk instead of looping.
bool PhysicsObject::IsOwnedByPlayer() const
{
    // Starts at the owner, so the object's own player does not count. With 5 live simables the
    // walk makes at most 5 steps, enough for a chain without a cycle.
    const ISimable *simable = ISimable::FindInstance(mOwner);
    for (unsigned int steps = ISimable::InstanceCount(); simable != nullptr && steps != 0; --steps)
    {
        if (simable->IsPlayer())
            return true;
        HSIMABLE__ *next = simable->GetOwnerHandle();
        if (next == nullptr || next == simable->GetInstanceHandle())
            return false;
        const ISimable *owner = ISimable::FindInstance(next);
        if (owner == simable)
            return false;
        simable = owner;
    }
    return false;
}

// Indirect owners count too: if A is owned by B and B by C, A is owned by both. Handles are
// compared, not pointers.
bool PhysicsObject::IsOwnedBy(ISimable *other) const
{
    if (other == nullptr || mOwner == nullptr)
        return false;
    HSIMABLE__ *target = other->GetInstanceHandle();
    const ISimable *simable = ISimable::FindInstance(mOwner);
    for (unsigned int steps = ISimable::InstanceCount(); simable != nullptr && steps != 0; --steps)
    {
        if (simable->GetInstanceHandle() == target)
            return true;
        HSIMABLE__ *next = simable->GetOwnerHandle();
        if (next == nullptr || next == simable->GetInstanceHandle())
            return false;
        simable = ISimable::FindInstance(next);
    }
    return false;
}

ISimable *PhysicsObject::GetOwner() const
{
    // Only the handle is stored and it is looked up on each call, so no pointer is held that could
    // outlive the owner.
    return ISimable::FindInstance(mOwner);
}

void PhysicsObject::SetOwnerObject(ISimable *owner)
{
    mOwner = owner != nullptr ? owner->GetInstanceHandle() : nullptr;
}

void PhysicsObject::DebugObject()
{
    if (mRigidBody != nullptr)
        mRigidBody->Debug();
}

bool PhysicsObject::IsRigidBodySimple() const
{
    // False without a body, so IsRigidBodyComplex, its negation, is then true; test GetRigidBody
    // before relying on that.
    return mRigidBody != nullptr && mRigidBody->IsSimple();
}

const UMath::Vector3 &PhysicsObject::GetPosition() const
{
    // The reference may lead into the body, so do not keep it across a release of the rigid body.
    return mRigidBody != nullptr ? mRigidBody->GetPosition() : kZero;
}

void PhysicsObject::GetTransform(UMath::Matrix4 &transform) const
{
    if (mRigidBody == nullptr)
    {
        transform = UMath::Matrix4::kIdentity;
        return;
    }
    BodyMatrix(*mRigidBody, transform);
    // BodyMatrix fills only x, y and z of row 3; w must be 1 for the row to act as a translation.
    transform.v3.w = 1.0f;
}

void PhysicsObject::GetLinearVelocity(UMath::Vector3 &velocity) const
{
    velocity = mRigidBody != nullptr ? mRigidBody->GetLinearVelocity() : kZero;
}

void PhysicsObject::GetAngularVelocity(UMath::Vector3 &velocity) const
{
    velocity = mRigidBody != nullptr ? mRigidBody->GetAngularVelocity() : kZero;
}

void PhysicsObject::GetDimension(UMath::Vector3 &dimension) const
{
    if (mRigidBody != nullptr)
        mRigidBody->GetDimension(dimension);
    else
        dimension = kZero;
}

void PhysicsObject::ProcessStimulus(unsigned int stimulus)
{
    // GetEventSequencer returns null in this class, so a stimulus is dropped unless a derived
    // class overrides it.
    if (EventSequencer::IEngine *sequencer = GetEventSequencer())
        sequencer->ProcessStimulus(stimulus, Sim::GetTime(), nullptr, EventSequencer::QUEUE_ALLOW);
}

void PhysicsObject::SetCausality(HCAUSE__ *cause, float time)
{
    // The cause is stored on the model: without one it is dropped, and the getters below answer
    // null and 0.
    if (IModel *model = GetModel())
        model->SetCausality(cause, time);
}

HCAUSE__ *PhysicsObject::GetCausality() const
{
    const IModel *model = GetModel();
    return model != nullptr ? model->GetCausality() : nullptr;
}

float PhysicsObject::GetCausalityTime() const
{
    const IModel *model = GetModel();
    return model != nullptr ? model->GetCausalityTime() : 0.0f;
}
