/*
 * Takes a breakable prop through its states: at rest as a static scenery instance with an armed
 * trigger, then drawn and simulated as a model, then released or put back to rest. The begin and
 * end callbacks keep the trigger, off-screen timer, avoidance entries and static instance in step
 * with those states. InitScene tears the running state down and builds the resting one again, so
 * the order of its calls matters. Parts are found by name among a render node's children, and the
 * node index found selects the part's visibility bit.
 */
#include "physics/scenery_model.h"

#include "base/fastmem.h"
#include "camera/camera_ai.h"
#include "cars/smackable_render_conn.h"
#include "physics/collision_bounds.h"
#include "physics/irigidbody.h"
#include "physics/rigid_body.h"
#include "physics/smackable_trigger.h"
#include "physics/smokeable_spawner.h"
#include "sim/isimable.h"

#include <cmath>
#include <new>

// Raised in the constructor and lowered in the destructor; Construct compares it with the limit
// before making another.
int SceneryModel::mSceneryCount = 0;

namespace
{
// Interfaces of a prop model beside those of Sim::Model.
constexpr unsigned int kModelInterfaces = 6;

UMath::Vector3 HalfDimensions(const CollisionGeometry::Bounds *bounds)
{
    // Missing bounds count as a point. SetTrigger then stores a radius of 0, which
    // OnUpdateAvoidable reports as no obstacle.
    UMath::Vector3 half = {0.0f, 0.0f, 0.0f};
    if (bounds != nullptr)
        bounds->fHalfDimensions.Decompress(half);
    return half;
}

const IRigidBody *BodyOf(const ISimable *simable)
{
    return simable != nullptr ? simable->GetRigidBody() : nullptr;
}
} // namespace

// HeirarchyModel

void *HeirarchyModel::operator new(std::size_t size)
{
    return ::operator new(size);
}

void HeirarchyModel::operator delete(void *model, std::size_t)
{
    ::operator delete(model);
}

void *SmackableAvoidable::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "SmackableAvoidable");
}

// The pool's Free takes the block size as well, hence the sized form of operator delete.
void SmackableAvoidable::operator delete(void *avoidable, std::size_t size)
{
    gFastMem.Free(avoidable, static_cast<unsigned>(size), "SmackableAvoidable");
}

// Virtual calls made while this constructor runs stop at HeirarchyModel, so Draw here cannot reach
// a derived class's OnBeginDraw; SceneryModel passes draw as false. All visibility bits start set,
// so each part that owns a bit begins shown.
HeirarchyModel::HeirarchyModel(uint32_t renderMesh, const CollisionGeometry::Bounds *geoms, UCrc32 nodeName,
                               HeirarchyModel *parent, const Attrib::Collection *attributes,
                               const ModelHeirarchy *heirarchy, unsigned int node, bool draw)
    : Sim::Model(parent, geoms, nodeName, kModelInterfaces), IBody(this),
      ITriggerableModel(this), Attrib::Gen::smackable(attributes), mTriggerAvoid{0.0f, 0.0f, 0.0f, 0.0f},
      mHeirarchy(heirarchy), mRenderMesh(renderMesh), mTrigger(nullptr), mOffScreenTimer(0.0f),
      mHeirarchyNode(static_cast<uint16_t>(node)), mFlags(0), mChildVisibility(0xFFFFFFFFu), mAvoidable(nullptr)
{
    if (draw)
        Draw();
    if (AI_AVOIDABLE())
        mAvoidable = new SmackableAvoidable(this);
    if (CAMERA_AVOIDABLE())
        SetCameraAvoidable(true);
}

HeirarchyModel::~HeirarchyModel()
{
    // Simulation ends before mAvoidable is deleted, because OnEndSimulation still uses that entry.
    EndSimulation();
    RemoveTrigger();
    ReleaseChildModels();
    delete mAvoidable;
    mAvoidable = nullptr;
    // Switching off does not consult CAMERA_AVOIDABLE, so an entry that was added is removed
    // whatever the attribute says by now.
    SetCameraAvoidable(false);
}

void HeirarchyModel::Draw()
{
    // The packet lives on the stack, so its address holds only until Draw returns.
    RenderConn::Pkt_Smackable_Open open(mRenderMesh, GetWorldID(), GetCollisionGeometry(), mHeirarchy, mHeirarchyNode);
    BeginDraw(UCrc32(RenderConn::kRenderServer), &open);
}

void HeirarchyModel::StartAttributeSequencer()
{
    const Attrib::StringKey &name = EventSequencer();
    if (!name.IsEmpty())
        StartSequencer(UCrc32(name.GetHash32()));
}

void HeirarchyModel::SetTrigger(const UMath::Matrix4 &matrix, bool virgin)
{
    const UMath::Vector3 half = HalfDimensions(GetCollisionGeometry());
    if (mTrigger == nullptr)
        mTrigger = new SmackableTrigger(GetInstanceHandle(), virgin, matrix, half, 0);
    else
    {
        mTrigger->Move(matrix, half, virgin);
        mTrigger->Enable();
    }
    // The half-dimension vector turned by the matrix, measured across the ground.
    const float x = half.x * matrix.v0.x + half.y * matrix.v1.x + half.z * matrix.v2.x;
    const float z = half.x * matrix.v0.z + half.y * matrix.v1.z + half.z * matrix.v2.z;
    // With no rotation and half-dimensions of 3, 1 and 4, x is 3 and z is 4, which gives a radius
    // of 5.
    mTriggerAvoid = {matrix.v3.x, matrix.v3.y, matrix.v3.z, std::sqrt(x * x + z * z)};
}

void HeirarchyModel::PlaceTrigger(const UMath::Matrix4 &matrix, bool enable)
{
    // SetTrigger enables a trigger that already exists, so a disabled placement has to switch it
    // off afterwards.
    SetTrigger(matrix, false);
    if (!enable)
        DisableTrigger();
}

void HeirarchyModel::FireTrigger()
{
    if (mTrigger == nullptr)
        return;
    mTrigger->Fire();
    mTrigger->Disable();
}

void HeirarchyModel::DisableTrigger()
{
    if (mTrigger != nullptr)
        mTrigger->Disable();
}

void HeirarchyModel::RemoveTrigger()
{
    delete mTrigger;
    mTrigger = nullptr;
}

void HeirarchyModel::SetCameraAvoidable(bool on)
{
    if (IsCameraAvoidable() == on)
        return;
    if (on)
    {
        // A refused switch-on leaves the flag clear. A later switch-off then returns at the check
        // above and does not try to remove an entry that was never added.
        if (!CAMERA_AVOIDABLE())
            return;
        CameraAI::AddAvoidable(this);
        mFlags |= kFlag_CameraAvoidable;
    }
    else
    {
        CameraAI::RemoveAvoidable(this);
        mFlags &= static_cast<uint16_t>(~kFlag_CameraAvoidable);
    }
}

bool HeirarchyModel::OnUpdateAvoidable(UMath::Vector3 &position, float &radius)
{
    // An enabled trigger decides alone: if its radius is 0 there is no obstacle, and the body is
    // not tried instead.
    if (mTrigger != nullptr && mTrigger->IsEnabled())
    {
        if (mTriggerAvoid.w <= 0.0f)
            return false;
        position = {mTriggerAvoid.x, mTriggerAvoid.y, mTriggerAvoid.z};
        radius = mTriggerAvoid.w;
        return true;
    }
    const IRigidBody *body = BodyOf(GetSimable());
    if (body == nullptr)
        return false;
    position = body->GetPosition();
    radius = body->GetRadius();
    return true;
}

bool HeirarchyModel::OnRemoveOffScreen(float dT)
{
    // The timer counts only unseen time, and being seen refills it. With KILL_OFF_SCREEN at 2 and
    // steps of 0.75 it goes 1.25, 0.5, -0.25, so the third unseen step returns true. A
    // KILL_OFF_SCREEN of 0 leaves the timer off.
    if (mOffScreenTimer <= 0.0f)
        return false;
    if (InView())
    {
        mOffScreenTimer = KILL_OFF_SCREEN();
        return false;
    }
    mOffScreenTimer -= dT;
    // A timer that runs down to exactly 0 reads as off from then on and never releases: kept.
    if (mOffScreenTimer >= 0.0f)
        return false;
    // Back to off, so the expiry is reported once and not on each later frame.
    mOffScreenTimer = 0.0f;
    return true;
}

void HeirarchyModel::OnProcessFrame(float dT)
{
    // ReleaseModel is virtual: a SceneryModel only stops drawing, simulating and its effects
    // there, and can still be brought back by InitScene.
    if (OnRemoveOffScreen(dT))
        ReleaseModel();
}

void HeirarchyModel::OnBeginSimulation()
{
    // With the trigger off, OnUpdateAvoidable passes from the trigger's circle to the simulated
    // body.
    DisableTrigger();
    if (mAvoidable != nullptr)
        mAvoidable->SetRefrence(GetSimable());
    Draw();
}

void HeirarchyModel::OnEndSimulation()
{
    if (mAvoidable != nullptr)
        mAvoidable->SetRefrence(static_cast<IBody *>(this));
}

void HeirarchyModel::OnBeginDraw()
{
    StartAttributeSequencer();
    mOffScreenTimer = KILL_OFF_SCREEN();
}

bool HeirarchyModel::OnDraw(Sim::Packet *packet)
{
    // The cast below is valid for this packet type alone; anything else is reported as not
    // handled.
    if (packet == nullptr || packet->Type() != RenderConn::Pkt_Smackable_Service::SType())
        return false;
    RenderConn::Pkt_Smackable_Service *service = static_cast<RenderConn::Pkt_Smackable_Service *>(packet);
    mInView = service->mVisible;
    mDistanceToView = service->mDistanceToView;
    service->mChildVisibility = mChildVisibility;
    return true;
}

void HeirarchyModel::OnEndDraw()
{
    // An undrawn model must not count down, or OnProcessFrame would release it while it rests.
    mOffScreenTimer = 0.0f;
    SetCameraAvoidable(false);
}

void HeirarchyModel::GetTransform(UMath::Matrix4 &transform) const
{
    if (const ISimable *simable = GetSimable())
        simable->GetTransform(transform);
    else if (mTrigger != nullptr)
        mTrigger->GetObjectMatrix(transform);
    else
        transform = UMath::Matrix4::kIdentity;
}

void HeirarchyModel::GetLinearVelocity(UMath::Vector3 &velocity) const
{
    Sim::Model::GetLinearVelocity(velocity);
}

void HeirarchyModel::GetAngularVelocity(UMath::Vector3 &velocity) const
{
    const IRigidBody *body = BodyOf(GetSimable());
    velocity = body != nullptr ? body->GetAngularVelocity() : UMath::Vector3{0.0f, 0.0f, 0.0f};
}

void HeirarchyModel::GetDimension(UMath::Vector3 &dimension) const
{
    dimension = HalfDimensions(GetCollisionGeometry());
}

// The three names are looked up in different places: partName among the direct children of this
// model's render node, collisionName under its collision bounds, and attributeName through
// SmokeableSpawner.
IModel *HeirarchyModel::SpawnModel(UCrc32 partName, UCrc32 collisionName, UCrc32 attributeName)
{
    if (mHeirarchy == nullptr || IsDirty() || IModel::InstanceCount() >= UTL::Limits::kModels)
        return nullptr;
    const int node = FindHeirarchyChild(partName);
    const CollisionGeometry::Bounds *geoms = GetCollisionGeometry();
    const CollisionGeometry::Collection *collection = geoms != nullptr ? geoms->GetCollection() : nullptr;
    const CollisionGeometry::Bounds *child =
        collection != nullptr ? collection->GetChild(geoms, collisionName) : nullptr;
    const Attrib::Collection *attributes = SmokeableSpawner::FindAttributes(attributeName);
    const ModelHeirarchy::Node *part = node >= 0 ? &mHeirarchy->GetNodes()[node] : nullptr;
    // Nothing is allocated until the part, its render model, its bounds and its attributes are all
    // found, so a failed spawn changes nothing.
    if (part == nullptr || part->mModel == nullptr || child == nullptr || attributes == nullptr)
        return nullptr;
    // The part shares this hierarchy and keeps its own node index, so it can in turn spawn the
    // children of that node.
    return new HeirarchyModel(part->mModelHash, child, partName, this, attributes, mHeirarchy,
                              static_cast<unsigned int>(node), true);
}

int ModelHeirarchy::FindChild(unsigned int node, uint32_t name) const
{
    if (node >= mNumNodes)
        return -1;
    const Node *nodes = GetNodes();
    const unsigned int first = nodes[node].mChildIndex;
    const unsigned int end = first + nodes[node].mNumChildren;
    // With mChildIndex 3 and mNumChildren 2, nodes 3 and 4 are searched; if mNumNodes is 4, only
    // node 3 is. The first of several equal names wins.
    for (unsigned int i = first; i < end && i < mNumNodes; ++i)
        if (nodes[i].mNodeName == name)
            return static_cast<int>(i);
    return -1;
}

int HeirarchyModel::FindHeirarchyChild(const UCrc32 &name) const
{
    return mHeirarchy != nullptr ? mHeirarchy->FindChild(mHeirarchyNode, name.GetValue()) : -1;
}

uint32_t HeirarchyModel::PartBit(const UCrc32 &name) const
{
    return ModelHeirarchy::PartBit(FindHeirarchyChild(name));
}

void HeirarchyModel::HidePart(const UCrc32 &name)
{
    // Node 5 clears bit 0x20. An unknown part gives 0, whose complement leaves the mask as it was.
    mChildVisibility &= ~PartBit(name);
}

void HeirarchyModel::ShowPart(const UCrc32 &name)
{
    mChildVisibility |= PartBit(name);
}

bool HeirarchyModel::IsPartVisible(const UCrc32 &name) const
{
    const uint32_t bit = PartBit(name);
    // A part without a bit reads as not visible, although HidePart and ShowPart have no effect on
    // it.
    return bit != 0 && (mChildVisibility & bit) != 0;
}

// SceneryModel

SceneryModel *SceneryModel::Construct(SmokeableSpawner *spawner, const Attrib::Collection *attributes, bool hidden)
{
    if (mSceneryCount >= kMaxSceneryModels || spawner == nullptr || attributes == nullptr)
        return nullptr;
    const CollisionGeometry::Collection *collection = CollisionGeometry::Lookup(spawner->mCollisionName);
    const CollisionGeometry::Bounds *root = collection != nullptr ? collection->GetRoot() : nullptr;
    if (root == nullptr)
        return nullptr;
    const CollisionGeometry::_V3c &half = root->fHalfDimensions;
    // Only a root with no size at all is refused; one that is flat along one or two axes passes.
    if (half.x == 0 && half.y == 0 && half.z == 0)
        return nullptr;
    return new SceneryModel(spawner, root, attributes, hidden);
}

SceneryModel::SceneryModel(SmokeableSpawner *spawner, const CollisionGeometry::Bounds *root,
                           const Attrib::Collection *attributes, bool hidden)
    : HeirarchyModel(spawner->GetRenderMesh(), root, UCrc32("ROOT"), nullptr, attributes, spawner->GetRenderHeirarchy(),
                     0, false),
      ISceneryModel(this), mInstanceVisible(true), mSpawner(spawner)
{
    // mInstanceVisible starts true, so StartOverride gets past the equality check in ShowInstance
    // and really hides the instance. A hidden prop has no trigger armed here.
    if (hidden)
        StartOverride();
    else
        InitScene();
    ++mSceneryCount;
}

SceneryModel::~SceneryModel()
{
    if (mSpawner != nullptr)
    {
        // Calls the spawner directly, so the instance is shown whatever mInstanceVisible says.
        mSpawner->mSimModel = nullptr;
        mSpawner->ShowInstance();
    }
    --mSceneryCount;
}

// The props' memory starts afresh with every simulation.
void SceneryModel::InitSystem()
{
    TheSmokeableSections.ResetPropTimers();
}

void SceneryModel::RestoreSystem()
{
    TheSmokeableSections.ResetPropTimers();
}

void SceneryModel::InitScene()
{
    ReleaseChildModels();
    StopEffects();
    EndDraw();
    EndSimulation();
    ReleaseSequencer();
    EndOverride();
    SetCausality(nullptr, 0.0f);
    UMath::Matrix4 transform;
    if (GetSceneryTransform(transform))
        SetTrigger(transform, true);
    else
        RemoveTrigger();
    // With no_trigger the trigger is still made and only disabled, so it can go on supplying the
    // resting matrix to GetTransform. Such a prop starts its sequencer now, whether or not
    // start_sequencer is set.
    const bool noTrigger = no_trigger();
    if (noTrigger)
        DisableTrigger();
    if (noTrigger || start_sequencer())
        StartAttributeSequencer();
    // OnEndDraw switches camera avoidance off, so this has to follow EndDraw. CAMERA_AVOIDABLE
    // still decides whether it takes effect.
    SetCameraAvoidable(true);
}

void SceneryModel::WakeUp()
{
    // The base IsHidden is named on purpose: this class's own returns false while the static
    // instance shows, which is the resting state a wake-up starts from.
    if (GetTrigger() != nullptr && Sim::Model::IsHidden() && GetSimable() == nullptr)
        FireTrigger();
}

void SceneryModel::ReleaseModel()
{
    EndDraw();
    EndSimulation();
    StopEffects();
    DisableTrigger();
}

bool SceneryModel::IsHidden() const
{
    return !mInstanceVisible && Sim::Model::IsHidden();
}

void SceneryModel::HideModel()
{
    Sim::Model::HideModel();
    StartOverride();
}

void SceneryModel::OnBeginDraw()
{
    HeirarchyModel::OnBeginDraw();
    // Once the model is drawn the static instance must go, or the prop would be seen twice.
    StartOverride();
}

void SceneryModel::GetTransform(UMath::Matrix4 &transform) const
{
    if (!mInstanceVisible)
        HeirarchyModel::GetTransform(transform);
    else if (!GetSceneryTransform(transform))
        transform = UMath::Matrix4::kIdentity;
}

void SceneryModel::ShowInstance(bool visible)
{
    // The spawner hears only of changes. Without a spawner the flag stays as it is too.
    if (mSpawner == nullptr || visible == mInstanceVisible)
        return;
    if (visible)
        mSpawner->ShowInstance();
    else
        mSpawner->HideInstance();
    mInstanceVisible = visible;
}

bool SceneryModel::GetSceneryTransform(UMath::Matrix4 &transform) const
{
    const CollisionGeometry::Bounds *geoms = GetCollisionGeometry();
    if (geoms == nullptr || mSpawner == nullptr)
        return false;
    RigidBody::QuaternionToMatrix(mSpawner->mOrientation, transform);
    UMath::Vector3 pivot;
    geoms->fPivot.Decompress(pivot);
    const UMath::Vector4 &p = mSpawner->mPosition;
    // The pivot is turned by the rows just written, so the rotation must come first. With no
    // rotation, a pivot of (0, 1, 0) and a position of (10, 0, 5) give (10, 1, 5).
    transform.v3 = {pivot.x * transform.v0.x + pivot.y * transform.v1.x + pivot.z * transform.v2.x + p.x,
                    pivot.x * transform.v0.y + pivot.y * transform.v1.y + pivot.z * transform.v2.y + p.y,
                    pivot.x * transform.v0.z + pivot.y * transform.v1.z + pivot.z * transform.v2.z + p.z, 1.0f};
    return true;
}

bool SceneryModel::IsExcluded(unsigned int flags) const
{
    // One shared bit is enough: flags 6 against mExcludeFlags 4 excludes the prop.
    return mSpawner != nullptr && (flags & mSpawner->mExcludeFlags) != 0;
}

int SceneryModel::GetSpawnerID() const
{
    return mSpawner != nullptr ? static_cast<int>(mSpawner->mUniqueID) : -1;
}
