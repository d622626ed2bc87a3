/*
 * Builds a breakable prop from a name and moves it in and out of the world. Construct turns the
 * name into a render mesh, collision bounds, attributes and a hierarchy, and gives up before
 * allocating when there are no bounds. Place first calls PickUp to end the former placement, then
 * sets the trigger and asks the simable factory for a smackable. If none is created, PickUp runs
 * again so that no trigger stays behind.
 */
#include "physics/placeable_scenery.h"

#include "base/fastmem.h"
#include "base/string_hash.h"
#include "base/utl_limits.h"
#include "physics/collision_bounds.h"
#include "physics/smackable.h"
#include "render/models.h"
#include "sim/isimable.h"
#include "track/scenery_lookup.h"
#include "world/wcollision_mgr.h"

#include <new>

namespace
{
// Whether the renderer has a model of that name: asked through an eModel of our own, kept in
// game memory for its 32-bit list links.
bool RenderModelExists(uint32_t nameHash)
{
    void *slot = gFastMem.Alloc(sizeof(eModel), "eModel");
    if (slot == nullptr)
        return false;
    eModel *probe = ::new (slot) eModel;
    probe->Init(nameHash);
    const bool found = probe->GetSolid() != nullptr;
    // The probe was built in raw memory, so it is ended by hand in this order: UnInit, destructor,
    // then Free with the size and name given to Alloc.
    probe->UnInit();
    probe->~eModel();
    gFastMem.Free(slot, sizeof(eModel), "eModel");
    return found;
}
} // namespace

IPlaceableScenery *IPlaceableScenery::CreateInstance(const char *name, unsigned int attributeKey)
{
    PlaceableScenery *prop = PlaceableScenery::Construct(name, attributeKey);
    return prop != nullptr ? static_cast<IPlaceableScenery *>(prop) : nullptr;
}

PlaceableScenery *PlaceableScenery::Construct(const char *name, unsigned int attributeKey)
{
    if (name == nullptr || IModel::InstanceCount() >= UTL::Limits::kModels || GetCount() > kMaxPlaceable)
        return nullptr;
    uint32_t renderMesh = bStringHashUpper(name);
    const CollisionGeometry::Collection *collection = CollisionGeometry::Lookup(UCrc32(name));
    const CollisionGeometry::Bounds *root = collection != nullptr ? collection->GetRoot() : nullptr;
    if (root == nullptr)
        return nullptr;
    // Looked up before a missing model swaps renderMesh for the fallback; afterwards the search
    // would use the fallback's hash.
    const ModelHeirarchy *heirarchy = FindSceneryHeirarchyByName(renderMesh);
    if (!RenderModelExists(renderMesh))
        renderMesh = kFallbackRenderMesh;
    const Attrib::Collection *attributes = Attrib::FindCollection(Attrib::Gen::smackable::ClassKey(), attributeKey);
    return new PlaceableScenery(renderMesh, root, attributes, heirarchy);
}

PlaceableScenery::PlaceableScenery(uint32_t renderMesh, const CollisionGeometry::Bounds *root,
                                   const Attrib::Collection *attributes, const ModelHeirarchy *heirarchy)
    : HeirarchyModel(renderMesh, root, UCrc32("ROOT"), nullptr, attributes, heirarchy, 0, false),
      IPlaceableScenery(this)
{
}

PlaceableScenery::~PlaceableScenery() {}

void PlaceableScenery::PickUp()
{
    ReleaseChildModels();
    StopEffects();
    EndDraw();
    EndSimulation();
    ReleaseSequencer();
    DisableTrigger();
}

bool PlaceableScenery::Place(const UMath::Matrix4 &matrix, bool snap)
{
    PickUp();
    UMath::Matrix4 placed = matrix;
    if (snap)
    {
        WCollisionMgr ground(0, 3);
        float height = 0.0f;
        // Without ground the prop stays picked up, since PickUp has already run.
        if (!ground.GetWorldHeightAtPointRigorous({matrix.v3.x, matrix.v3.y, matrix.v3.z}, height, nullptr))
            return false;
        UMath::Vector3 half;
        GetDimension(half);
        // The origin is at half height: ground at 10 and half.y of 0.5 give 10.5.
        placed.v3.y = height + half.y;
    }
    PlaceTrigger(placed, false);
    const SmackableParams params(placed, true, this, false);
    if (ISimable::CreateInstance(UCrc32("Smackable"), params) != nullptr)
        return true;
    PickUp();
    return false;
}
