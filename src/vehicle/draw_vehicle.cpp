/*
 * Serves as the root model of a vehicle and builds the models of parts that break off it. Queries
 * about motion, identity and events are passed on to the owner or the vehicle. SpawnModel looks up
 * a child of the cached bounds and makes a Part from it. That part opens its own draw connection
 * when it begins to simulate, takes view reports in OnDraw and counts its time out of view in
 * OnProcessFrame. Effects sit in an intrusive list that PlayEffect fills and the stop methods
 * empty, deleting what they unlink.
 */
#include "vehicle/draw_vehicle.h"

#include "attrib/instance.h"
#include "base/fastmem.h"
#include "base/umath.h"
#include "base/utl_limits.h"
#include "cars/smackable_render_conn.h"
#include "physics/collision_bounds.h"
#include "physics/ivehicle.h"
#include "physics/physics_object.h"
#include "physics/smackable_trigger.h"
#include "physics/smokeable_spawner.h"
#include "render/render_conn.h"
#include "sim/isimable.h"
#include "sim/sim_attachments.h"

// One counter for the parts of every vehicle together, so the limit in SpawnModel is shared and
// not per vehicle.
int Vehicle_Part_Count = 0;

namespace
{
// Interfaces a part model adds to Sim::Model's.
constexpr unsigned int kPartInterfaces = 2;
// Interfaces DrawVehicle adds to its behaviour's.
constexpr unsigned int kDrawInterfaces = 3;

// Missing bounds yield a zero box, which CreateTrigger reads as "no trigger wanted".
UMath::Vector3 HalfDimensions(const CollisionGeometry::Bounds *bounds)
{
    UMath::Vector3 half = {0.0f, 0.0f, 0.0f};
    if (bounds != nullptr)
        bounds->fHalfDimensions.Decompress(half);
    return half;
}

// An exact test on all three axes: a box of 0.5, 0, 0.5 is flat but still counts as having a size.
bool IsZero(const UMath::Vector3 &v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}
} // namespace

// ---- DrawVehicle ----

DrawVehicle::DrawVehicle(const BehaviorParams &params, unsigned int numInterfaces)
    : VehicleBehavior(params, numInterfaces + kDrawInterfaces), IRenderable(params.fowner), IModel(this),
      IAttachable(this), mGeometry(nullptr), mAttachments(new Sim::Attachments(this)), mEffects(), mCausality(nullptr),
      mCausalityTime(0.0f)
{
    FindGeometry();
}

DrawVehicle::~DrawVehicle()
{
    // Destroyed while this object still carries IAttachable, so that every part hears of it and
    // releases itself.
    delete mAttachments;
    // Attach, Detach and the child lookups test this pointer, so a late call finds no list instead
    // of a deleted one.
    mAttachments = nullptr;
    StopEffects();
}

void DrawVehicle::FindGeometry()
{
    // The result is only cached, not owned. Without an owner or a boundable it becomes null, and
    // SpawnModel then refuses.
    const CollisionGeometry::IBoundable *boundable =
        mOwner != nullptr ? mOwner->Find<CollisionGeometry::IBoundable>() : nullptr;
    mGeometry = boundable != nullptr ? boundable->GetGeometryNode() : nullptr;
}

void DrawVehicle::OnBehaviorChange(const UCrc32 &mechanic)
{
    // The cached bounds are fetched again when the rigid body behaviour changes; otherwise
    // SpawnModel would go on using the bounds found earlier.
    if (mechanic == MechanicKey(BEHAVIOR_MECHANIC_RIGIDBODY))
        FindGeometry();
}

unsigned int DrawVehicle::GetName() const
{
    return mVehicle != nullptr ? mVehicle->GetVehicleAttributes().MODEL().GetHash32() : 0u;
}

unsigned int DrawVehicle::GetWorldID() const
{
    return mIOwner != nullptr ? mIOwner->GetWorldID() : 0u;
}

void DrawVehicle::SetCausality(HCAUSE__ *cause, float time)
{
    mCausality = cause;
    mCausalityTime = time;
}

EventSequencer::IEngine *DrawVehicle::GetEventSequencer()
{
    return mIOwner != nullptr ? mIOwner->GetEventSequencer() : nullptr;
}

bool DrawVehicle::IsHidden() const
{
    return mVehicle == nullptr || !mVehicle->IsActive();
}

// Hiding keeps no flag here: it deactivates the whole vehicle, and IsHidden reads that same active
// state back. Subclasses that hide only the picture must override both.
void DrawVehicle::HideModel()
{
    if (mVehicle != nullptr)
        mVehicle->Deactivate();
}

// The output is written on both paths, so a caller may pass an uninitialised vector. The same
// holds for the angular velocity and the transform.
void DrawVehicle::GetLinearVelocity(UMath::Vector3 &velocity) const
{
    if (mIOwner != nullptr)
        mIOwner->GetLinearVelocity(velocity);
    else
        velocity = UMath::Vector3{0.0f, 0.0f, 0.0f};
}

void DrawVehicle::GetAngularVelocity(UMath::Vector3 &velocity) const
{
    if (mIOwner != nullptr)
        mIOwner->GetAngularVelocity(velocity);
    else
        velocity = UMath::Vector3{0.0f, 0.0f, 0.0f};
}

void DrawVehicle::GetTransform(UMath::Matrix4 &transform) const
{
    if (mIOwner != nullptr)
        mIOwner->GetTransform(transform);
    else
        transform = UMath::Matrix4::kIdentity;
}

// Needs an owner: a reference is returned, so there is no neutral value to fall back on as in the
// queries above.
const Attrib::Instance &DrawVehicle::GetAttributes() const
{
    return mOwner->GetAttributes();
}

// ---- Child models ----

bool DrawVehicle::EnumerateChildren(Enumerator *enumerator)
{
    // A part's release may detach it mid-walk: the count is read again on every turn.
    for (unsigned int i = 0; mAttachments != nullptr && i < mAttachments->Count(); ++i)
    {
        IModel *model = nullptr;
        IAttachable *attached = mAttachments->At(i);
        // Attached objects that are no models, or whose parent is another model, are passed over.
        // False from the enumerator ends the walk and is handed on to the caller; a complete walk
        // or a missing list gives true.
        if (attached != nullptr && attached->QueryInterface(&model) &&
            model->GetParentModel() == static_cast<const IModel *>(this) && !enumerator->OnModel(model))
            return false;
    }
    return true;
}

// A zero name finds nothing, even if an attached model carries it. The first match in list order
// wins, and unlike EnumerateChildren the model's parent is not checked.
IModel *DrawVehicle::GetChildModel(UCrc32 partName) const
{
    if (partName.GetValue() == 0 || mAttachments == nullptr)
        return nullptr;
    for (unsigned int i = 0; i < mAttachments->Count(); ++i)
    {
        IModel *model = nullptr;
        IAttachable *attached = mAttachments->At(i);
        if (attached != nullptr && attached->QueryInterface(&model) && model->GetPartName() == partName)
            return model;
    }
    return nullptr;
}

// Everything that can refuse is checked before the allocation, so a refusal leaves nothing to
// undo. With 60 parts live the test 60 > 60 fails and one more is made; with 61 live the spawn is
// refused. collisionName picks the bounds and partName names the model, so the two may differ.
IModel *DrawVehicle::SpawnModel(UCrc32 partName, UCrc32 collisionName, UCrc32 attributeName)
{
    // The registry has no room past its last handle, so the model limit refuses at it.
    if (Vehicle_Part_Count > kMaxParts || IModel::InstanceCount() >= UTL::Limits::kModels || mGeometry == nullptr)
        return nullptr;
    const CollisionGeometry::Collection *collection = mGeometry->GetCollection();
    const CollisionGeometry::Bounds *bounds =
        collection != nullptr ? collection->GetChild(mGeometry, collisionName) : nullptr;
    if (bounds == nullptr)
        return nullptr;
    const Attrib::Collection *attributes = SmokeableSpawner::FindAttributes(attributeName);
    if (attributes == nullptr)
        return nullptr;
    return new Part(this, GetWorldID(), bounds, attributes, partName);
}

void DrawVehicle::ReleaseChildModels()
{
    // The new list is installed before the old one is deleted. A part that calls back into Detach
    // or GetChildModel while it goes then meets an empty list, not one being destroyed.
    Sim::Attachments *old = mAttachments;
    mAttachments = new Sim::Attachments(this);
    delete old;
}

bool DrawVehicle::Attach(UTL::COM::IUnknown *object)
{
    return mAttachments != nullptr && mAttachments->Attach(object);
}

bool DrawVehicle::Detach(UTL::COM::IUnknown *object)
{
    return mAttachments != nullptr && mAttachments->Detach(object);
}

bool DrawVehicle::IsAttached(const UTL::COM::IUnknown *object) const
{
    return mAttachments != nullptr && mAttachments->IsAttached(object);
}

// ---- Effects ----

DrawVehicle::Effect *DrawVehicle::FindEffect(UCrc32 id) const
{
    // Walked as plain nodes: the list's sentinel is no effect.
    for (bNode *node = mEffects.HeadNode.Next; node != &mEffects.HeadNode; node = node->Next)
    {
        // The cast holds because PlayEffect is the one place that adds to this list, and it adds
        // only Effect objects.
        Effect *effect = static_cast<Effect *>(node);
        if (effect->mIdentifire == id)
            return effect;
    }
    return nullptr;
}

void DrawVehicle::PlayEffect(UCrc32 id, const Attrib::Collection *effect, const UMath::Vector3 &position,
                             const UMath::Vector3 &magnitude, bool tracking)
{
    if (id.GetValue() == 0)
        return;
    // Playing an identifier again reuses its effect and only sets it anew, which keeps identifiers
    // unique in the list. A zero identifier is ignored.
    Effect *playing = FindEffect(id);
    if (playing == nullptr)
    {
        playing = new Effect(GetWorldID(), GetAttributes().GetConstCollection(), id);
        mEffects.AddTail(playing);
    }
    playing->Set(effect, position, magnitude, nullptr, tracking, 0);
}

void DrawVehicle::StopEffect(UCrc32 id)
{
    Effect *playing = FindEffect(id);
    if (playing == nullptr)
        return;
    // The list node is part of the effect itself, so it must be unlinked before the delete or its
    // neighbours would point into freed memory.
    mEffects.Remove(playing);
    delete playing;
}

void DrawVehicle::StopEffects()
{
    while (!mEffects.IsEmpty())
        delete static_cast<Effect *>(mEffects.RemoveHead());
}

// ---- DrawVehicle::Part ----

void *DrawVehicle::Part::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "DrawVehicle::Part");
}

// The allocator wants the size back, hence the sized form. The virtual destructor makes it the
// size of the object really deleted.
void DrawVehicle::Part::operator delete(void *part, std::size_t size)
{
    gFastMem.Free(part, static_cast<unsigned>(size), "DrawVehicle::Part");
}

DrawVehicle::Part::Part(IModel *parent, unsigned int vehicleID, const CollisionGeometry::Bounds *bounds,
                        const Attrib::Collection *attributes, UCrc32 name)
    : Sim::Model(parent, bounds, name, kPartInterfaces), ITriggerableModel(this), mTrigger(nullptr),
      mAttributes(attributes), mOffScreenTask(false), mOffScreenTime(0.0f), mVehicleID(vehicleID)
{
    ++Vehicle_Part_Count;
}

DrawVehicle::Part::~Part()
{
    // The trigger belongs to the part. OnEndDraw may have removed it already, which does no harm
    // because the pointer is cleared each time.
    RemoveTrigger();
    mOffScreenTask = false;
    --Vehicle_Part_Count;
}

void DrawVehicle::Part::OnBeginSimulation()
{
    // The trigger is only disabled, so that PlaceTrigger can later move and enable the same
    // object.
    if (mTrigger != nullptr)
        mTrigger->Disable();
    const CollisionGeometry::Bounds *bounds = GetCollisionGeometry();
    RenderConn::Pkt_VehicleFragment_Open open(mVehicleID, GetWorldID(), GetPartName(),
                                              bounds != nullptr ? bounds->fNameHash : UCrc32());
    BeginDraw(UCrc32(RenderConn::kRenderServer), &open);
    // The timer starts only for a positive limit. If it is already running, a second start of
    // simulation keeps the time counted so far.
    if (!mOffScreenTask && KillOffScreen() > 0.0f)
    {
        mOffScreenTime = 0.0f;
        mOffScreenTask = true;
    }
    const Attrib::StringKey &sequencer = mAttributes.EventSequencer();
    if (!sequencer.IsEmpty())
        StartSequencer(UCrc32(sequencer.GetHash32()));
}

bool DrawVehicle::Part::OnDraw(Sim::Packet *packet)
{
    // The type is checked before the cast; any other packet is refused and the last view state
    // stays.
    if (packet == nullptr || packet->Type() != RenderConn::Pkt_VehicleFragment_Service::SType())
        return false;
    const RenderConn::Pkt_VehicleFragment_Service *service =
        static_cast<const RenderConn::Pkt_VehicleFragment_Service *>(packet);
    mInView = service->mInView;
    mDistanceToView = service->mDistanceToView;
    return true;
}

void DrawVehicle::Part::OnProcessFrame(float dT)
{
    const float limit = KillOffScreen();
    if (!mOffScreenTask || !(limit > 0.0f))
        return;
    // Only unbroken time out of view counts. With a limit of 5 s, 3 s unseen followed by one frame
    // in view starts again from 0. The part goes when the time exceeds 5, not when it equals it.
    if (InView())
        mOffScreenTime = 0.0f;
    else
        mOffScreenTime += dT;
    if (mOffScreenTime > limit)
        ReleaseModel();
}

void DrawVehicle::Part::OnEndDraw()
{
    RemoveTrigger();
    mOffScreenTask = false;
    ReleaseSequencer();
    StopEffects();
}

void DrawVehicle::Part::PlaceTrigger(const UMath::Matrix4 &matrix, bool enable)
{
    CreateTrigger(matrix);
    // This must follow CreateTrigger, which enables a trigger it reuses. The null test covers
    // bounds without size, for which no trigger is left.
    if (!enable && mTrigger != nullptr)
        mTrigger->Disable();
}

void DrawVehicle::Part::CreateTrigger(const UMath::Matrix4 &matrix)
{
    const UMath::Vector3 half = HalfDimensions(GetCollisionGeometry());
    if (IsZero(half))
    {
        RemoveTrigger();
        return;
    }
    if (mTrigger == nullptr)
        mTrigger = new SmackableTrigger(GetInstanceHandle(), false, matrix, half, 0);
    else
    {
        mTrigger->Move(matrix, half, false);
        mTrigger->Enable();
    }
}

void DrawVehicle::Part::RemoveTrigger()
{
    delete mTrigger;
    mTrigger = nullptr;
}

void DrawVehicle::Part::GetTransform(UMath::Matrix4 &transform) const
{
    if (const ISimable *simable = GetSimable())
        simable->GetTransform(transform);
    else if (mTrigger != nullptr)
        mTrigger->GetObjectMatrix(transform);
    else
        transform = UMath::Matrix4::kIdentity;
}
