/*
 * Gathers the instances, triangles, barriers and objects near a body, and reuses the static ones
 * while requests still fit the region. Refresh asks GetUpdateMask which lists are stale, empties
 * those, chooses a new region when the whole type mask is stale, and has PrepareRegion fill the
 * lists through a WCollisionMgr. Create and Destroy count references and keep fWuidMap in step
 * with the live colliders that have a world id. The invalidation functions walk the table of
 * colliders and clear them, so that their next Refresh gathers again.
 */
#include "world/wcollider.h"

#include "base/fastmem.h"
#include "world/wcollision_mgr.h"
#include "world/wworld.h"

#include <cmath>

std::map<uint32_t, WCollider *> WCollider::fWuidMap;

namespace
{
const unsigned int kReserveInstances = 100;
const unsigned int kReserveTriBlocks = 8;
const unsigned int kReserveBarriers = 25;
const unsigned int kReserveBarriersGather = 21;
const unsigned int kReserveObjects = 25;
const float kRegionGrowth = 1.1f;
const float kPredictMaxMove = 5.0f;
const float kPredictLead = 2.5f;
const float kPredictMaxRadius = 25.0f;

bool WorldHasData()
{
    return WWorld::IsPresent() && WWorld::Get()->IsValid();
}
} // namespace

// Triangle blocks -----------------------------------------------------------------------------------

void *WCollisionTriBlock::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "WCollisionTriBlock");
}

void WCollisionTriBlock::operator delete(void *block, std::size_t size)
{
    gFastMem.Free(block, static_cast<unsigned>(size), "WCollisionTriBlock");
}

void WCollisionTriList::add_tri(const WCollisionTri &tri)
{
    // A block is never filled past its reservation, so it does not reallocate, and triangles
    // already added keep their addresses until clear_all.
    if (mCurrBlock == nullptr || mCurrBlock->size() == mCurrBlock->capacity())
    {
        WCollisionTriBlock *block = new WCollisionTriBlock;
        block->reserve(WCollisionTriBlock::kBlockSize);
        push_back(block);
        mCurrBlock = block;
    }
    mCurrBlock->push_back(tri);
}

unsigned int WCollisionTriList::size_total() const
{
    unsigned int total = 0;
    for (const WCollisionTriBlock *block : *this)
        total += block->size();
    return total;
}

unsigned int WCollisionTriList::capacity_total() const
{
    unsigned int total = 0;
    for (const WCollisionTriBlock *block : *this)
        total += block->capacity();
    return total;
}

void WCollisionTriList::clear_all()
{
    for (WCollisionTriBlock *block : *this)
        delete block;
    clear();
    // Without this the next add_tri would write into a deleted block.
    mCurrBlock = nullptr;
}

// Colliders -----------------------------------------------------------------------------------------

WCollider::WCollider(eColliderShape shape, uint32_t typeMask, uint32_t exclusionFlags)
    : Listable(this), fColliderShape(shape), fTypeMask(typeMask), fExclusionFlags(exclusionFlags)
{
    ReserveLists(fTypeMask);
}

WCollider::~WCollider()
{
    EmptyLists(kCheck_All);
}

// Takes a reference for the caller on both paths, to be given back by one Destroy. When the world
// id is already known, shape, typeMask and exclusionFlags are ignored and the first caller's stay
// in force. Id 0 makes an unshared collider.
WCollider *WCollider::Create(uint32_t worldId, eColliderShape shape, uint32_t typeMask, uint32_t exclusionFlags)
{
    if (worldId != 0)
    {
        auto found = fWuidMap.find(worldId);
        if (found != fWuidMap.end())
        {
            found->second->AddRef();
            return found->second;
        }
    }
    WCollider *collider = new WCollider(shape, typeMask, exclusionFlags);
    collider->AddRef();
    if (worldId != 0)
    {
        collider->fWorldID = worldId;
        fWuidMap[worldId] = collider;
    }
    return collider;
}

void WCollider::Destroy(WCollider *collider)
{
    if (collider == nullptr || collider->RemoveRef() != 0)
        return;
    // The map holds a bare pointer that adds no reference, so the entry must go with the collider,
    // or Get would return a deleted one.
    if (collider->fWorldID != 0)
        fWuidMap.erase(collider->fWorldID);
    delete collider;
}

WCollider *WCollider::Get(uint32_t worldId)
{
    if (worldId == 0)
        return nullptr;
    auto found = fWuidMap.find(worldId);
    return found != fWuidMap.end() ? found->second : nullptr;
}

bool WCollider::InRegion(const UMath::Vector3 &p, float r) const
{
    // The request's sphere must lie strictly inside the region's. With fRadius 5.5 and r 5 the
    // slack is 0.5, so the centres must be less than 0.5 m apart. A negative slack is refused
    // first, because squaring it would hide the sign.
    float slack = fRadius - r;
    if (slack < 0.0f)
        return false;
    return VU0_v3distancesquare(p, fPosition) < slack * slack;
}

uint32_t WCollider::GetUpdateMask(const UMath::Vector3 &p, float r) const
{
    uint32_t mask = fTypeMask & kCheck_Objects;
    if (!fRegionInitialized || !InRegion(p, r))
        mask |= fTypeMask & (kCheck_Barriers | kCheck_Faces);
    return mask;
}

void WCollider::Refresh(const UMath::Vector3 &p, float r, bool predictive)
{
    if (!WorldHasData())
    {
        EmptyLists(kCheck_All);
        fRegionInitialized = false;
        return;
    }
    uint32_t mask = GetUpdateMask(p, r);
    if (mask != 0)
    {
        EmptyLists(mask);
        ReserveLists(mask);
        // The region moves only when the whole type mask is gathered again. If only the objects of
        // a mixed mask are stale, they are gathered for the old region, so that all lists keep
        // describing the same place.
        if (mask == fTypeMask)
        {
            fRequestedPosition = p;
            fRequestedRadius = r;
            if (predictive)
                CalcNewRegionSizeFromRequested(fRegionInitialized, p, r, fLastRequestedPosition, fLastRequestedRadius,
                                               fLastRefreshedPosition, fPosition, fRadius);
            else
            {
                fPosition = p;
                fRadius = kRegionGrowth * r;
            }
        }
        PrepareRegion(mask);
    }
    if (predictive)
    {
        fLastRefreshedPosition = p;
        fLastRequestedPosition = p;
        fLastRequestedRadius = r;
    }
}

void CalcNewRegionSizeFromRequested(bool regionInitialized, const UMath::Vector3 &requested, float requestedRadius,
                                    const UMath::Vector3 &lastRequested, float, const UMath::Vector3 &lastRefreshed,
                                    UMath::Vector3 &outPosition, float &outRadius)
{
    float moved = std::sqrt(VU0_v3distancesquare(requested, lastRefreshed));
    // A short move is extrapolated: 4 m along x with a requested radius of 2 puts the centre 2.5 *
    // 4 = 10 m ahead and makes the radius 2 + 10 + 0.1 = 12.1, which still covers the request. A
    // first request or a jump of more than 5 m is centred on the request instead.
    if (regionInitialized && moved <= kPredictMaxMove)
    {
        UMath::Vector3 direction;
        VU0_v3sub(requested, lastRequested, direction);
        UMath::Vector3 unit = {0.0f, 0.0f, 0.0f};
        float length = std::sqrt(VU0_v3lengthsquare(direction));
        // A body that has not moved has no direction; unit then stays zero and no division by zero
        // takes place.
        if (length > 0.0f)
            VU0_v3scale(direction, 1.0f / length, unit);
        float lead = kPredictLead * moved;
        outPosition = {requested.x + unit.x * lead, requested.y + unit.y * lead, requested.z + unit.z * lead};
        float radius = requestedRadius + kPredictLead * moved + 0.1f;
        outRadius = radius > kPredictMaxRadius ? kPredictMaxRadius : radius;
        return;
    }
    outPosition = requested;
    outRadius = kRegionGrowth * requestedRadius;
}

void WCollider::PrepareRegion(uint32_t mask)
{
    WCollisionMgr mgr(fExclusionFlags, 3);
    if (mask & (kCheck_Barriers | kCheck_Faces))
    {
        // Triangles and barriers are both gathered from the instances, so this list is filled
        // first.
        mgr.GetInstanceList(fInstanceCacheList, fPosition, fRadius, false);
        if (mask & kCheck_Faces)
            mgr.GetTriList(fInstanceCacheList, fPosition, fRadius, fTriList);
    }
    if (mask & kCheck_Barriers)
    {
        fBarrierList.reserve(kReserveBarriersGather);
        mgr.GetBarrierList(fBarrierList, fInstanceCacheList, fPosition, fRadius);
    }
    if (mask & kCheck_Objects)
        mgr.GetObjectList(fObbList, fPosition, fRadius);
    fRegionInitialized = true;
}

void WCollider::ReserveLists(uint32_t mask)
{
    if (mask & kCheck_Faces)
    {
        fInstanceCacheList.reserve(kReserveInstances);
        fTriList.reserve_total(kReserveTriBlocks);
    }
    if (mask & kCheck_Barriers)
        fBarrierList.reserve(kReserveBarriers);
    if (mask & kCheck_Objects)
        fObbList.reserve(kReserveObjects);
}

void WCollider::ClearLists(uint32_t mask)
{
    if (mask & kCheck_Faces)
    {
        fInstanceCacheList.clear();
        fTriList.clear_all();
    }
    if (mask & kCheck_Barriers)
        fBarrierList.clear();
    if (mask & kCheck_Objects)
        fObbList.clear();
}

void WCollider::EmptyLists(uint32_t mask)
{
    ClearLists(mask);
    // The instance list is gathered for barriers too.
    if (mask & kCheck_Barriers)
        fInstanceCacheList.clear();
}

void WCollider::Clear()
{
    if (!fRegionInitialized)
        return;
    EmptyLists(kCheck_All);
    // fPosition and fRadius keep their old values; this flag alone makes GetUpdateMask ask for the
    // static lists again.
    fRegionInitialized = false;
}

void WCollider::InvalidateIntersectingColliders(const UMath::Vector4 &s)
{
    UMath::Vector3 centre = {s.x, s.y, s.z};
    for (WCollider *collider : GetList())
    {
        // The spheres overlap when their centres are closer than the sum of the radii; spheres
        // that just touch are left alone.
        float reach = s.w + collider->fRadius;
        if (VU0_v3distancesquare(collider->fPosition, centre) < reach * reach)
            collider->Clear();
    }
}

void WCollider::InvalidateAllCachedData()
{
    for (WCollider *collider : GetList())
        collider->Clear();
}
