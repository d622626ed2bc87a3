// World chunks as the resource loader hands them on: the file's chunks are checked once with
// bVerifyChunks, then every world chunk (0x3B800) and collision pack (0x3B801) goes to the loader
// the registry has for its id. What loaded is then queried as the simulation queries it (grid
// searches, ground heights, a collider, a probe), and everything is unloaded again: no assets, grid
// or pack may stay behind.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "world/wcollider.h"
#include "world/wcollision_assets.h"
#include "world/wcollision_mgr.h"
#include "world/wgrid.h"
#include "world/world_pos.h"
#include "world/wworld.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
constexpr unsigned int kWorldChunk = 0x3B800u;
constexpr unsigned int kPackChunk = 0x3B801u;

void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "world_chunks", what);
}

class CellList : public UTL::FastVector<uint32_t, 16>
{
};

// Queries over the loaded area, on a coarse lattice of points.
void Query()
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
            CellList cells;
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
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    WWorld::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    for (bChunk *chunk : chunks)
        if (chunk->GetID() == kWorldChunk || chunk->GetID() == kPackChunk)
            bChunkLoader::FindLoader(chunk->GetID())->GetLoaderFunction()(chunk);
    Query();
    // The resource loader unloads every chunk of a file it loaded, packs before the world.
    for (size_t i = chunks.size(); i-- > 0;)
        if (chunks[i]->GetID() == kPackChunk)
            bChunkLoader::FindLoader(kPackChunk)->GetUnloaderFunction()(chunks[i]);
    for (size_t i = chunks.size(); i-- > 0;)
        if (chunks[i]->GetID() == kWorldChunk)
            bChunkLoader::FindLoader(kWorldChunk)->GetUnloaderFunction()(chunks[i]);
    Check(!WCollisionAssets::Exists(), "collision assets left behind");
    Check(WGrid::Get() == nullptr, "grid left behind");
    Check(!WWorld::Get()->IsValid(), "world left open");
    Check(WCollider::Count() == 0, "collider left behind");
    return 0;
}
