#pragma once
// The world as the simulation queries it, for the world targets: grid searches, ground heights, a
// collider and a probe on a coarse lattice of points over the loaded area. Reads every pack the
// world has open, wherever its chunk lies now.
#include "base/chunk.h"
#include "fuzz_check.h"
#include "world/wcollider.h"
#include "world/wcollision_assets.h"
#include "world/wcollision_mgr.h"
#include "world/wgrid.h"
#include "world/world_pos.h"
#include "world/wworld.h"

#include <cstdint>
#include <vector>

namespace fuzz
{
constexpr unsigned int kWorldChunk = 0x3B800u;
constexpr unsigned int kPackChunk = 0x3B801u;

// Every world chunk and collision pack goes to the loader the registry has for its id.
inline void LoadWorldChunks(const std::vector<bChunk *> &chunks)
{
    for (bChunk *chunk : chunks)
        if (chunk->GetID() == kWorldChunk || chunk->GetID() == kPackChunk)
            bChunkLoader::FindLoader(chunk->GetID())->GetLoaderFunction()(chunk);
}

// The resource loader unloads every chunk of a file it loaded, packs before the world; then no
// assets, grid, open world or collider may stay behind.
inline void UnloadWorldChunks(const std::vector<bChunk *> &chunks, const char *target)
{
    for (size_t i = chunks.size(); i-- > 0;)
        if (chunks[i]->GetID() == kPackChunk)
            bChunkLoader::FindLoader(kPackChunk)->GetUnloaderFunction()(chunks[i]);
    for (size_t i = chunks.size(); i-- > 0;)
        if (chunks[i]->GetID() == kWorldChunk)
            bChunkLoader::FindLoader(kWorldChunk)->GetUnloaderFunction()(chunks[i]);
    Check(!WCollisionAssets::Exists(), target, "collision assets left behind");
    Check(WGrid::Get() == nullptr, target, "grid left behind");
    Check(!WWorld::Get()->IsValid(), target, "world left open");
    Check(WCollider::Count() == 0, target, "collider left behind");
}

class WorldCellList : public UTL::FastVector<uint32_t, 16>
{
};

inline void QueryWorld()
{
    WGrid *grid = WGrid::Get();
    if (grid == nullptr)
        return;
    WCollider *collider = WCollider::Create(0, WCollider::kColliderShape_Sphere, WCollider::kCheck_All, 0);
    WWorldPos probe;
    const float step = 7.5f;
    for (float x = -30.0f; x <= 30.0f; x += step)
    {
        for (float z = -30.0f; z <= 30.0f; z += step)
        {
            UMath::Vector3 p = {x, 5.0f, z};
            WorldCellList cells;
            grid->FindNodes(p, 3.0f, cells);
            UMath::Vector4 seg[2] = {{x, 5.0f, z, 1.0f}, {-x, 0.0f, z + 40.0f, 1.0f}};
            grid->FindNodes(seg, cells);
            WCollisionMgr mgr;
            float height;
            UMath::Vector3 normal;
            mgr.GetWorldHeightAtPointRigorous(p, height, &normal);
            collider->Refresh(p, 4.0f, true);
            UMath::Vector4 n;
            probe.Update(p, n, true, collider, true);
        }
    }
    WGridManagedDynamicElem::UpdateElems();
    WCollider::Destroy(collider);
}
} // namespace fuzz
