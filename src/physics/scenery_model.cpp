#include "physics/scenery_model.h"

#include "physics/collision_bounds.h"
#include "physics/rigid_body.h"
#include "physics/smackable_trigger.h"
#include "physics/smokeable_spawner.h"

#include <cmath>

int SceneryModel::mSceneryCount = 0;

SceneryModel *SceneryModel::Construct(SmokeableSpawner *spawner, const Attrib::Collection *attributes, bool hidden)
{
    if (mSceneryCount >= kMaxSceneryModels || spawner == nullptr || attributes == nullptr)
        return nullptr;
    const CollisionGeometry::Collection *collection = CollisionGeometry::Lookup(spawner->mCollisionName);
    const CollisionGeometry::Bounds *root = collection != nullptr ? collection->GetRoot() : nullptr;
    if (root == nullptr)
        return nullptr;
    const CollisionGeometry::_V3c &half = root->fHalfDimensions;
    if (half.x == 0 && half.y == 0 && half.z == 0)
        return nullptr;
    return new SceneryModel(spawner, root, hidden);
}

SceneryModel::SceneryModel(SmokeableSpawner *spawner, const CollisionGeometry::Bounds *root, bool hidden)
    : mSpawner(spawner), mGeoms(root), mHeirarchy(spawner->GetRenderHeirarchy())
{
    if (hidden)
        StartOverride();
    else
        InitScene();
    ++mSceneryCount;
}

SceneryModel::~SceneryModel()
{
    RemoveTrigger();
    if (mSpawner != nullptr)
    {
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
    EndOverride();
    UMath::Matrix4 transform;
    if (GetSceneryTransform(transform))
        SetTrigger(transform, true);
    else
        RemoveTrigger();
}

void SceneryModel::SetTrigger(const UMath::Matrix4 &matrix, bool virgin)
{
    UMath::Vector3 half;
    mGeoms->fHalfDimensions.Decompress(half);
    if (mTrigger == nullptr)
        mTrigger = new SmackableTrigger(mHandle, virgin, matrix, half, 0);
    else
    {
        mTrigger->Move(matrix, half, virgin);
        mTrigger->Enable();
    }
    // The half-dimension vector turned by the matrix, measured across the ground.
    const float x = half.x * matrix.v0.x + half.y * matrix.v1.x + half.z * matrix.v2.x;
    const float z = half.x * matrix.v0.z + half.y * matrix.v1.z + half.z * matrix.v2.z;
    mTriggerAvoid = {matrix.v3.x, matrix.v3.y, matrix.v3.z, std::sqrt(x * x + z * z)};
}

bool SceneryModel::OnUpdateAvoidable(UMath::Vector3 &position, float &radius) const
{
    if (mTrigger == nullptr || !mTrigger->IsEnabled() || mTriggerAvoid.w <= 0.0f)
        return false;
    position = {mTriggerAvoid.x, mTriggerAvoid.y, mTriggerAvoid.z};
    radius = mTriggerAvoid.w;
    return true;
}

void SceneryModel::RemoveTrigger()
{
    delete mTrigger;
    mTrigger = nullptr;
}

void SceneryModel::WakeUp()
{
    if (mTrigger == nullptr)
        return;
    mTrigger->Fire();
    mTrigger->Disable();
}

void SceneryModel::ReleaseModel()
{
    if (mTrigger != nullptr)
        mTrigger->Disable();
}

int ModelHeirarchy::FindChild(unsigned int node, uint32_t name) const
{
    if (node >= mNumNodes)
        return -1;
    const Node *nodes = GetNodes();
    const unsigned int first = nodes[node].mChildIndex;
    const unsigned int end = first + nodes[node].mNumChildren;
    for (unsigned int i = first; i < end && i < mNumNodes; ++i)
        if (nodes[i].mNodeName == name)
            return static_cast<int>(i);
    return -1;
}

int SceneryModel::FindHeirarchyChild(const UCrc32 &name) const
{
    return mHeirarchy != nullptr ? mHeirarchy->FindChild(mHeirarchyNode, name.GetValue()) : -1;
}

uint32_t SceneryModel::PartBit(const UCrc32 &name) const
{
    return ModelHeirarchy::PartBit(FindHeirarchyChild(name));
}

void SceneryModel::HidePart(const UCrc32 &name)
{
    mChildVisibility &= ~PartBit(name);
}

void SceneryModel::ShowPart(const UCrc32 &name)
{
    mChildVisibility |= PartBit(name);
}

bool SceneryModel::IsPartVisible(const UCrc32 &name) const
{
    uint32_t bit = PartBit(name);
    return bit != 0 && (mChildVisibility & bit) != 0;
}

void SceneryModel::ShowInstance(bool visible)
{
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
    if (mGeoms == nullptr || mSpawner == nullptr)
        return false;
    RigidBody::QuaternionToMatrix(mSpawner->mOrientation, transform);
    UMath::Vector3 pivot;
    mGeoms->fPivot.Decompress(pivot);
    const UMath::Vector4 &p = mSpawner->mPosition;
    transform.v3 = {pivot.x * transform.v0.x + pivot.y * transform.v1.x + pivot.z * transform.v2.x + p.x,
                    pivot.x * transform.v0.y + pivot.y * transform.v1.y + pivot.z * transform.v2.y + p.y,
                    pivot.x * transform.v0.z + pivot.y * transform.v1.z + pivot.z * transform.v2.z + p.z, 1.0f};
    return true;
}

bool SceneryModel::IsExcluded(unsigned int flags) const
{
    return mSpawner != nullptr && (flags & mSpawner->mExcludeFlags) != 0;
}

int SceneryModel::GetSpawnerID() const
{
    return mSpawner != nullptr ? static_cast<int>(mSpawner->mUniqueID) : -1;
}
