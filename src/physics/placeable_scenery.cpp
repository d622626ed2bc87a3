#include "physics/placeable_scenery.h"

#include "base/string_hash.h"
#include "base/utl_limits.h"
#include "physics/collision_bounds.h"
#include "physics/smackable_trigger.h"
#include "sim/imodel.h"
#include "track/scenery_lookup.h"
#include "world/wcollision_mgr.h"

int PlaceableScenery::mCount = 0;

PlaceableScenery *PlaceableScenery::Construct(const char *name, unsigned int)
{
    if (name == nullptr || IModel::InstanceCount() >= UTL::Limits::kModels || mCount > kMaxPlaceable)
        return nullptr;
    const uint32_t renderMesh = bStringHashUpper(name);
    const CollisionGeometry::Collection *collection = CollisionGeometry::Lookup(UCrc32(name));
    const CollisionGeometry::Bounds *root = collection != nullptr ? collection->GetRoot() : nullptr;
    if (root == nullptr)
        return nullptr;
    // TODO: the renderer's model table (eModel::Init) tells whether renderMesh exists; until then
    // a prop whose hierarchy is unknown draws the fallback mesh.
    const ModelHeirarchy *heirarchy = FindSceneryHeirarchyByName(renderMesh);
    return new PlaceableScenery(heirarchy != nullptr ? renderMesh : kFallbackRenderMesh, root, heirarchy);
}

PlaceableScenery::PlaceableScenery(uint32_t renderMesh, const CollisionGeometry::Bounds *root,
                                   const ModelHeirarchy *heirarchy)
    : mRenderMesh(renderMesh), mGeoms(root), mHeirarchy(heirarchy)
{
    ++mCount;
}

PlaceableScenery::~PlaceableScenery()
{
    delete mTrigger;
    --mCount;
}

void PlaceableScenery::PickUp()
{
    if (mTrigger != nullptr)
        mTrigger->Disable();
}

void PlaceableScenery::PlaceTrigger(const UMath::Matrix4 &matrix, bool enable)
{
    UMath::Vector3 half;
    mGeoms->fHalfDimensions.Decompress(half);
    if (mTrigger == nullptr)
        mTrigger = new SmackableTrigger(nullptr, false, matrix, half, 0);
    else
    {
        mTrigger->Move(matrix, half, false);
        mTrigger->Enable();
    }
    if (!enable)
        mTrigger->Disable();
}

bool PlaceableScenery::Place(const UMath::Matrix4 &matrix, bool snap)
{
    PickUp();
    UMath::Matrix4 placed = matrix;
    if (snap)
    {
        WCollisionMgr ground(0, 3);
        float height = 0.0f;
        if (!ground.GetWorldHeightAtPointRigorous({matrix.v3.x, matrix.v3.y, matrix.v3.z}, height, nullptr))
            return false;
        UMath::Vector3 half;
        mGeoms->fHalfDimensions.Decompress(half);
        placed.v3.y = height + half.y;
    }
    PlaceTrigger(placed, false);
    // TODO: the smackable made here answers true; none can be made yet.
    PickUp();
    return false;
}
