/*
 * Ties a presented object to the simable whose motion it shows, to its draw service and to its
 * parent and child models. Links are made through Attach and Detach, while OnAttached and
 * OnDetached keep mSimable, mParent and mChildren in line with them. BeginDraw opens the service
 * kept in mService, whose requests OnService passes to OnDraw until EndDraw closes it.
 * ReleaseModel takes down children, drawing and simulation in that order, then hands the model to
 * its collector.
 */
#include "sim/sim_model.h"

#include "attrib/instance.h"
#include "base/umath.h"
#include "events/event_dynamic_data.h"
#include "physics/collision_bounds.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "sim/sim_attachments.h"

namespace Sim
{
namespace
{
// Set in every model's world id, so that it never equals a simable's.
constexpr unsigned int kModelWorldIDBit = 0x04000000;

UMath::Vector4 ToVector4(const UMath::Vector3 &v)
{
    return UMath::Vector4{v.x, v.y, v.z, 0.0f};
}
} // namespace

Model::Model(IModel *parent, const CollisionGeometry::Bounds *geometry, UCrc32 nodeName, unsigned int extraInterfaces)
    : Sim::Object(extraInterfaces + 4), IAttachable(this),
      IModel(this), EventSequencer::IContext(this), UTL::Collections::GarbageNode<Sim::Model, UTL::Limits::kModels>(
                                                        this),
      mDistanceToView(0.0f), mInView(false), mParent(parent), mRoot(nullptr), mNodeName(nodeName), mGeometry(geometry),
      mSimable(nullptr), mAttachments(nullptr), mIsRoot(parent == nullptr), mSequencer(nullptr), mService(nullptr),
      mCausality(nullptr), mCauseTime(0.0f)
{
    if (parent == nullptr)
        return;
    // Copied once: a later SetCausality on the parent does not reach this model.
    mCausality = parent->GetCausality();
    mCauseTime = parent->GetCausalityTime();
    // mParent is set by now, as the parent's OnAttached lists a model as its child only when
    // GetParentModel names that parent.
    Attach(parent);
    // Under a parent P whose own parent is R, mRoot becomes R. A root model keeps null here, and
    // GetRootModel answers the model itself.
    IModel *root = parent;
    while (root->GetParentModel() != nullptr)
        root = root->GetParentModel();
    mRoot = root;
}

Model::~Model()
{
    // Destroyed while this model still carries IAttachable, so that each attached object is
    // detached from it and hears of it.
    delete mAttachments;
    mAttachments = nullptr;
    // Closed here and not through EndDraw, since a subclass's OnEndDraw can no longer be reached
    // from a base destructor.
    if (mService != nullptr)
    {
        CloseService(mService);
        mService = nullptr;
    }
    ReleaseSequencer();
    while (!mEffects.IsEmpty())
        delete mEffects.RemoveHead();
}

unsigned int Model::GetWorldID() const
{
    // The handle's low 32 bits with the model bit set: 0x01234560 gives 0x05234560.
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle())) | kModelWorldIDBit;
}

void Model::SetCausality(HCAUSE__ *cause, float time)
{
    mCausality = cause;
    mCauseTime = time;
}

void Model::GetLinearVelocity(UMath::Vector3 &velocity) const
{
    if (mSimable != nullptr)
        mSimable->GetLinearVelocity(velocity);
    else
        velocity = UMath::Vector3{0.0f, 0.0f, 0.0f};
}

void Model::GetAngularVelocity(UMath::Vector3 &velocity) const
{
    if (mSimable != nullptr)
        mSimable->GetAngularVelocity(velocity);
    else
        velocity = UMath::Vector3{0.0f, 0.0f, 0.0f};
}

IModel *Model::GetRootModel() const
{
    return mRoot != nullptr ? mRoot : const_cast<Model *>(this);
}

void Model::BeginDraw(UCrc32 server, Sim::Packet *openPacket)
{
    if (mService != nullptr)
        return;
    // Until OpenService returns, mService is still null, so OnService refuses a request made from
    // inside the call. A failed open leaves it null, and the next BeginDraw tries again.
    mService = OpenService(server, openPacket);
    OnBeginDraw();
}

void Model::EndDraw()
{
    if (mService == nullptr)
        return;
    CloseService(mService);
    // Cleared before the hook, so that OnEndDraw finds the model hidden and a nested EndDraw does
    // nothing.
    mService = nullptr;
    OnEndDraw();
    mInView = false;
    mDistanceToView = 0.0f;
}

bool Model::OnService(HSIMSERVICE__ *service, Sim::Packet *packet)
{
    // A released model waits for its collector and must not be drawn in the meantime.
    if (service == nullptr || service != mService || IsDirty())
        return false;
    return OnDraw(packet);
}

void Model::EndSimulation()
{
    if (mSimable == nullptr)
        return;
    Detach(mSimable);
    mSimable = nullptr;
}

void Model::HideModel()
{
    EndDraw();
    EndSimulation();
}

void Model::ReleaseModel()
{
    // Children go first, while their parent is still intact. ReleaseGC comes last, after the steps
    // that use the service and the attachments.
    ReleaseChildModels();
    EndDraw();
    EndSimulation();
    ReleaseGC();
}

void Model::ReleaseChildModels()
{
    // A child's release may detach it from this model, which edits mChildren: walk a copy.
    ChildVector children;
    children.assign(mChildren.begin(), mChildren.end());
    for (IModel *child : children)
        child->ReleaseModel();
    mChildren.clear();
}

IModel *Model::GetChildModel(UCrc32 partName) const
{
    // Refused because the null name would match the first unnamed child. Only direct children are
    // searched.
    if (partName.GetValue() == 0)
        return nullptr;
    for (IModel *child : mChildren)
        if (child->GetPartName() == partName)
            return child;
    return nullptr;
}

bool Model::EnumerateChildren(Enumerator *enumerator)
{
    // Walks the live list, so the enumerator must not attach or detach children of this model.
    for (IModel *child : mChildren)
        if (!enumerator->OnModel(child))
            return false;
    return true;
}

bool Model::Attach(UTL::COM::IUnknown *object)
{
    if (mAttachments == nullptr)
        mAttachments = new Sim::Attachments(this);
    return mAttachments->Attach(object);
}

bool Model::Detach(UTL::COM::IUnknown *object)
{
    return mAttachments != nullptr && mAttachments->Detach(object);
}

bool Model::IsAttached(const UTL::COM::IUnknown *object) const
{
    return mAttachments != nullptr && mAttachments->IsAttached(object);
}

void Model::OnAttached(IAttachable *other)
{
    ISimable *simable = nullptr;
    if (mSimable == nullptr && other->QueryInterface(&simable))
    {
        mSimable = simable;
        OnBeginSimulation();
    }
    IModel *child = nullptr;
    if (other->QueryInterface(&child) && child->GetParentModel() == static_cast<IModel *>(this))
    {
        if (mGeometry != nullptr && mChildren.capacity() < mGeometry->fNumChildren)
            mChildren.reserve(mGeometry->fNumChildren);
        mChildren.push_back(child);
    }
}

void Model::OnDetached(IAttachable *other)
{
    if (mSimable != nullptr && UTL::COM::ComparePtr(other, mSimable))
    {
        // The hook runs before the link is cleared, so that it can still read the simable's last
        // motion.
        OnEndSimulation();
        mSimable = nullptr;
    }
    if (mParent != nullptr && UTL::COM::ComparePtr(other, mParent))
    {
        // Losing the parent releases the whole branch, since ReleaseModel goes on to this model's
        // own children.
        static_cast<IModel *>(this)->ReleaseModel();
        mParent = nullptr;
    }
    for (IModel **it = mChildren.begin(); it != mChildren.end(); ++it)
        if (UTL::COM::ComparePtr(*it, other))
        {
            // Erasing disturbs the iterator, so the walk must stop here.
            mChildren.erase(it);
            break;
        }
}

void Model::StartSequencer(UCrc32 engineName)
{
    if (mSequencer == nullptr && engineName.GetValue() != 0)
        mSequencer = EventSequencer::Create(this, this, engineName, Sim::GetTime(), 1.0f);
}

void Model::ReleaseSequencer()
{
    if (mSequencer == nullptr)
        return;
    mSequencer->Release();
    mSequencer = nullptr;
}

bool Model::SetDynamicData(const EventSequencer::System *, EventDynamicData *data)
{
    UMath::Matrix4 transform;
    GetTransform(transform);
    UMath::Vector3 velocity, angular;
    GetLinearVelocity(velocity);
    GetAngularVelocity(angular);
    data->fWorldID = GetWorldID();
    data->fhModel = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle()));
    // Row 3 of the matrix is the position and row 2 the axis sent as fVector. fhSimable is written
    // only when a simable is linked; otherwise it keeps the caller's value.
    data->fPosition = transform[3];
    data->fVector = transform[2];
    data->fVelocity = ToVector4(velocity);
    data->fAngularVelocity = ToVector4(angular);
    if (mSimable != nullptr)
        data->fhSimable = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(mSimable->GetInstanceHandle()));
    return true;
}

Model::Effect *Model::FindEffect(UCrc32 id) const
{
    // Walked as plain nodes: the list's sentinel is no effect.
    for (bNode *node = mEffects.HeadNode.Next; node != &mEffects.HeadNode; node = node->Next)
    {
        Effect *e = static_cast<Effect *>(node);
        if (e->Identifire == id)
            return e;
    }
    return nullptr;
}

void Model::PlayEffect(UCrc32 id, const Attrib::Collection *effect, const UMath::Vector3 &position,
                       const UMath::Vector3 &direction, bool tracking)
{
    if (id.GetValue() == 0)
        return;
    Effect *e = FindEffect(id);
    if (e == nullptr)
    {
        e = new Effect(GetWorldID(), GetAttributes().GetConstCollection(), id);
        mEffects.AddTail(e);
    }
    e->Set(effect, position, direction, nullptr, tracking, 0);
}

void Model::StopEffect(UCrc32 id)
{
    Effect *e = FindEffect(id);
    if (e == nullptr)
        return;
    // Unlinked before the delete, as the node lives inside the effect and its neighbours would be
    // left pointing at freed memory.
    mEffects.Remove(e);
    delete e;
}

void Model::StopEffects()
{
    while (!mEffects.IsEmpty())
        delete mEffects.RemoveHead();
}
} // namespace Sim
