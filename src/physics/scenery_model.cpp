#include "physics/scenery_model.h"

#include "physics/collision_bounds.h"
#include "physics/rigid_body.h"
#include "physics/smokeable_spawner.h"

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
    : mSpawner(spawner), mGeoms(root)
{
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
