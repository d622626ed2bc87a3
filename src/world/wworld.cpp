/*
 * Opens and closes the world from chunks as they are loaded and unloaded. The free functions are
 * the chunk callbacks; they create the world on demand and pass the work to WWorld or to the
 * collision assets. Open checks the data tree before it installs anything, and the collision pack
 * needs the assets that Open creates, so the world chunk has to come first.
 */
#include "world/wworld.h"

#include "attrib/attrib_key.h"
#include "base/bprintf.h"
#include "base/brisq.h"
#include "base/chunk.h"
#include "base/udata.h"
#include "sim/sim_surface.h"
#include "world/wcollision_assets.h"
#include "world/wgrid.h"

WWorld *WWorld::fgWorld = nullptr;
unsigned int WWorld::fgRefusedChunks = 0;

namespace
{
bChunkLoader gLoaderBrisqWGrid(WWorld::kChunkId, LoaderBrisqWGrid, UnloaderBrisqWGrid);
bChunkLoader gLoaderCollisionPack(0x3B801, LoaderCollisionPack, UnloaderCollisionPack);
} // namespace

WWorld::WWorld() : fAttributes(Attrib::StringToKey("default")) {}

void WWorld::Init()
{
    // A second call keeps the existing world but still runs both surface initialisers.
    if (fgWorld == nullptr)
        fgWorld = new WWorld;
    SimSurface::InitSystem();
    WSurface::InitSystem();
}

int WWorld::Loader(bChunk *chunk)
{
    if (chunk->GetID() != kChunkId)
        return 0;
    int size = chunk->GetSize() >= 0 ? chunk->GetAlignedSize(16) : -1;
    // The cast keeps the comparison signed. Against a plain sizeof, -1 would convert to a huge
    // unsigned value and pass as large enough.
    if (size < static_cast<int>(sizeof(UGroup)))
    {
        bReleasePrintf("WWorld: world chunk 0x%x of %d bytes holds no tree\n", chunk->GetID(), chunk->GetSize());
        return 0;
    }
    void *previous = fBrisqData;
    unsigned int previousSize = fBrisqDataSize;
    // Open reads these two members, so they are set before the call and put back if it refuses the
    // data.
    fBrisqData = chunk->GetAlignedData(16);
    fBrisqDataSize = static_cast<unsigned int>(size);
    if (Open())
        return 1;
    // A refused chunk installs nothing; a world already open stays as it was.
    ++fgRefusedChunks;
    fBrisqData = previous;
    fBrisqDataSize = previousSize;
    return 0;
}

int WWorld::Unloader(bChunk *chunk)
{
    if (chunk->GetID() != kChunkId)
        return 0;
    // The world opened from this chunk goes with it, so that nothing keeps pointers into freed
    // memory whether or not the region's Close comes first.
    // Another world chunk leaves the open world alone.
    if (fBrisqData == nullptr || fBrisqData != chunk->GetAlignedData(16))
        return 1;
    Close();
    fBrisqData = nullptr;
    fBrisqDataSize = 0;
    return 1;
}

bool WWorld::Open()
{
    UGroup *root = UGroup::Deserialize(fBrisqData, fBrisqDataSize, true, 0);
    if (root == nullptr || !BRISQ::ResolveTagReferences(root, fBrisqDataSize, 0))
    {
        bReleasePrintf("WWorld: world chunk 0x3B800 refused: damaged tree at byte 0\n");
        return false;
    }
    if (!WGrid::CheckData(root))
        return false;
    // Reached after the tree, its tag references and the grid data have all passed.
    WCollisionAssets::Init(root, nullptr);
    fRootWorldGroup = root;
    return true;
}

void WWorld::Close()
{
    // The chunk pointer and size stay set, so Unloader still recognises its chunk after an earlier
    // Close and then runs Close again.
    WCollisionAssets::Shutdown();
    // The tree lives in the chunk, which goes with the region.
    fRootWorldGroup = nullptr;
}

int LoaderBrisqWGrid(bChunk *chunk)
{
    if (!WWorld::IsPresent())
        WWorld::Init();
    return WWorld::Get()->Loader(chunk);
}

int UnloaderBrisqWGrid(bChunk *chunk)
{
    // With no world there is nothing to release, so the world chunk is reported as handled and any
    // other as not ours.
    return WWorld::IsPresent() ? WWorld::Get()->Unloader(chunk) : (chunk->GetID() == WWorld::kChunkId ? 1 : 0);
}

int LoaderCollisionPack(bChunk *chunk)
{
    if (chunk->GetID() != 0x3B801)
        return 0;
    if (!WCollisionAssets::Exists())
    {
        bReleasePrintf("WCollisionAssets: collision pack refused: no world is open\n");
        return 0;
    }
    return WCollisionAssets::Get().LoadCollisionPack(chunk) ? 1 : 0;
}

int UnloaderCollisionPack(bChunk *chunk)
{
    if (chunk->GetID() != 0x3B801)
        return 0;
    if (WCollisionAssets::Exists())
        WCollisionAssets::Get().UnLoadCollisionPack(chunk);
    // Also 1 when the assets are already gone, as happens when the world is closed before the pack
    // is unloaded.
    return 1;
}
