/*
 * Makes room in the "Cars" pool by freeing and by sliding blocks down. MakeSpaceInCarMemoryPool
 * calls RemoveSomethingFromCarMemoryPool until the request fits; that tries whole cars first, then
 * one compaction, then permanent skins outside the front end. DefragmentPool borrows copy buffers
 * from other pools, waits for rendering, and lets MoveBlocks pick a lower address for each block.
 * DefragmentAllocation then finds the owner, which unhooks the block, has MoveDefragmentAllocation
 * move it and hooks it in again. DefragmentParams, ChunkMovementOffset and gDefragFixer carry the
 * state of the move between these steps, so none of this can be re-entered.
 */
#include "cars/car_loader_defrag.h"
#include "cars/car_loader_entry.h"

#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "cars/car_info.h"
#include "cars/vehicle_render_conn.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "host/os_cache.h"
#include "main/timer.h"
#include "render/defrag_fixer.h"
#include "render/draw_sync.h"
#include "render/models.h"
#include "render/stream_pack.h"

#include <cstdint>
#include <cstring>

_DefragmentParams DefragmentParams;

namespace
{
// Added to the pool number in bLargestMalloc as well as in bMalloc, so that the size check answers
// for the same kind of allocation that follows it.
constexpr int kAligned128 = 0x2000;
constexpr int kProbeSize = 128;                 // bytes
constexpr int kFragmentationSlack = 256;        // bytes
constexpr float kMemoryUsagePeriod = 5.0f;      // s between two gatherings
constexpr int kMaxDefragmentPlugs = kMaxDefragmentAllocations;
constexpr int kHoleHeaderRoom = 256; // bytes: a block's header and alignment gap, with slack
const char *const kDefragmentLenderPools[] = {"Main Pool", "Track Streaming", "Audio Memory Pool",
                                              "Speech Cache Memory Pool", "FEngMemoryPool"};

// The streaming loader that claimed the last block, asked first for the next.
eStreamPackLoader *gLastDefragmentLoader = nullptr;

uintptr_t Addr(const void *p)
{
    return reinterpret_cast<uintptr_t>(p);
}

void CopyName(char *out, int size, const char *name)
{
    bSNPrintf(out, size, "%s", name ? name : "");
}

// The lowest buffer of a streamed entry lying in [low, high); 0 when none.
uintptr_t LowestEntryIn(eStreamPackLoader &loader, uintptr_t low, uintptr_t high, uintptr_t lowest)
{
    for (eStreamingPack *p = loader.LoadedStreamingPackList.GetHead(); !loader.LoadedStreamingPackList.EndOfList(p);
         p = p->GetNext())
        for (int i = 0; i < p->StreamingEntryNumEntries; ++i)
        {
            const uintptr_t data = p->StreamingEntryTable[i].ChunkData;
            if (data >= low && data < high && (lowest == 0 || data < lowest))
                lowest = data;
        }
    return lowest;
}

// The pool's blocks listed at a stop, and the stop itself.
[[noreturn]] void FailMove(int pool, const void *expected, const void *got)
{
    // The name comes from DefragmentParams because the block itself may already have been freed.
    bReleasePrintf("MoveDefragmentAllocation: block \"%s\" expected at %p, allocated at %p\n",
                   DefragmentParams.AllocationName, expected, got);
    bMemoryPrintAllocationsByAddress(pool, 0, 0x7FFFFFFF);
    bBreak();
}

// The block allocated where the move expects it, or the stop.
void AllocateAtDestination(int pool, int size, void *destination)
{
    // A request that cannot fit counts as null and so ends in FailMove too. Going on with another
    // address is not possible: the owner and the fixer have been given the offset to this one.
    void *got = bLargestMalloc(pool | kAligned128) >= size ? bMalloc(size, pool | kAligned128) : nullptr;
    if (got != destination)
        FailMove(pool, destination, got);
}
// Whether the hole at destination holds the block: free up to the block itself, or up to the
// first block that stays in between (one no owner claimed) with room for the block and a header.
bool HoleHoldsBlock(const uintptr_t *finalAddresses, int processed, uintptr_t destination, uintptr_t block, int size)
{
    uintptr_t limit = block;
    for (int j = 0; j < processed; ++j)
        if (finalAddresses[j] > destination && finalAddresses[j] < limit)
            limit = finalAddresses[j];
    return limit == block || limit - destination >= static_cast<uintptr_t>(size) + kHoleHeaderRoom;
}
} // namespace

// --- Space ---

bool CarLoader::MakeSpaceInCarMemoryPool(int size, int wantedFree, bool fragmentationCheck)
{
    const int pool = CarLoaderMemoryPoolNumber;
    if (pool < 0)
        return false;
    const int wanted = wantedFree != 0 ? wantedFree : size;
    // Both tests are needed: enough bytes in total can still be split into holes that are each too
    // small for size.
    auto fits = [&] { return bCountFreeMemory(pool) >= wanted && bLargestMalloc(pool | kAligned128) >= size; };
    // This ends even though a compaction counts as something freed: DefragmentPool clears
    // MayNeedDefragmentation and then refuses until it is set again.
    while (!fits())
        if (!RemoveSomethingFromCarMemoryPool(true))
            break;
    if (!fits())
        return false;
    if (!fragmentationCheck)
        return true;
    const uintptr_t low = Addr(MemoryPoolMem), high = low + static_cast<uintptr_t>(MemoryPoolSize);
    uintptr_t d = LowestEntryIn(StreamingSolidPackLoader, low, high, 0);
    d = LowestEntryIn(StreamingTexturePackLoader, low, high, d);
    // A trial allocation from the top shows where a block of size would land; it is freed at once
    // and only its address is used.
    void *probe = bMalloc(size, pool | kAligned128 | ALLOC_FLAG_TOP);
    bFree(probe);
    // Distance from the end of the trial block to the lowest streamed entry. With size 0x1000, the
    // probe at 0x10000 and the entry at 0x11000 the gap is 0 and nothing moves; with the entry at
    // 0x12000 it is -0x1000, beyond the slack, and the pool is compacted.
    const int64_t gap = static_cast<int64_t>(size) + static_cast<int64_t>(Addr(probe)) - static_cast<int64_t>(d);
    if (d != 0 && probe && (gap > kFragmentationSlack || gap < -kFragmentationSlack))
        DefragmentPool();
    return true;
}

bool CarLoader::MakeSpaceInPool(int size)
{
    WaitForLoadingToFinish();
    return MakeSpaceInCarMemoryPool(size, 0, false);
}

// Stops when fewer than keep unused cars remain, or earlier when no record can be freed. The call
// is not drastic, so compaction and permanent skins are left out of it.
void CarLoader::UnloadUnallocatedRideInfos(int keep)
{
    while (NumLoadedRideInfos - NumAllocatedRideInfos >= keep && RemoveSomethingFromCarMemoryPool(false))
    {
    }
}

// Takes the permanent textures of one record, the least recently used that qualifies. True is
// returned only when something was really unloaded, since the callers loop on it.
bool CarLoader::GiveUpPermanentSkins(bool skipHighPriority)
{
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
    {
        if ((skipHighPriority && r->HighPriority) || r->TheLoadedSkin.LoadStatePerm != CARLOADSTATE_LOADED)
            continue;
        const int unloaded = UnloadSkinPerms(&r->TheLoadedSkin);
        // Read again when the record is next serviced.
        r->LoadState = CARLOADSTATE_QUEUED;
        if (unloaded > 0)
        {
            // Textures that the tables and the render infos of this car type may still refer to
            // are gone, so both are brought up to date before returning.
            eFixupReplacementTextureTables();
            VehicleRenderConn::RefreshAllRenderInfo(r->TheLoadedCar.Type);
            return true;
        }
    }
    return false;
}

// The steps go from cheapest to most visible, and each call stops at the first that succeeds, so
// the caller can test its request again before more is given up. In the last step, high-priority
// cars lose their skins only when no other car has any to give.
bool CarLoader::RemoveSomethingFromCarMemoryPool(bool drastic)
{
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
        if (UnloadRideInfo(r, false))
            return true;
    if (!drastic)
        return false;
    if (DefragmentPool())
        return true;
    // The front end keeps the permanent skins of its cars.
    if (LoadingMode != MODE_FRONT_END && (GiveUpPermanentSkins(true) || GiveUpPermanentSkins(false)))
        return true;
    PrintMemoryUsage(false);
    bReleasePrintf("CarLoader: nothing more can be freed in the \"Cars\" pool (%d cars loaded, %d in use)\n",
                   NumLoadedRideInfos, NumAllocatedRideInfos);
    return false;
}

// --- Memory usage ---

int CarLoader::GetMemoryEntries(LoadedRideInfo *record, void **out, int max)
{
    // Each group is added whole or skipped when it might overrun max, so a full array gives a
    // shorter list, not an error. Packs shared by several cars are listed for each of them.
    int n = 0;
    auto room = [&](int more) { return n + more <= max; };
    LoadedSolidPack *solids = record->TheLoadedCar.pLoadedSolidPack;
    if (solids && solids->pStreamingPack && room(2))
        n = solids->pStreamingPack->GetHeaderMemoryEntries(out, n);
    if (solids && solids->pResourceFile && solids->pResourceFile->pFirstChunk && room(1))
        out[n++] = solids->pResourceFile->pFirstChunk;
    LoadedTexturePack *textures = record->TheLoadedSkin.pLoadedTexturesPack;
    if (textures && textures->pStreamingPack && room(2))
        n = textures->pStreamingPack->GetHeaderMemoryEntries(out, n);
    unsigned int hashes[kMaxCarModelHashes];
    int count = 0;
    for (int i = 0; i < record->TheLoadedSkin.NumLoadedSkinLayersPerm; ++i)
        hashes[count++] = record->TheLoadedSkin.LoadedSkinLayersPerm[i]->NameHash;
    for (LoadedSkinLayer *layer : record->TheLoadedWheel.LoadedSkinLayersPerm)
        if (layer)
            hashes[count++] = layer->NameHash;
    if (room(count))
        n = StreamingTexturePackLoader.GetMemoryEntries(hashes, count, out, n);
    if (room(CARPART_LOD_NUM))
        n = StreamingSolidPackLoader.GetMemoryEntries(record->TheLoadedWheel.ModelNameHashes, CARPART_LOD_NUM, out, n);
    count = record->TheLoadedCar.GetModelHashes(hashes, kMaxCarModelHashes);
    if (room(count))
        n = StreamingSolidPackLoader.GetMemoryEntries(hashes, count, out, n);
    return n;
}

void CarLoader::PrintMemoryUsage(bool force)
{
    // The far negative start lets the first call through whatever the clock reads.
    static float sLastTime = -1.0e9f;
    const float now = GetDebugRealTime();
    if (!force && now - sLastTime < kMemoryUsagePeriod)
        return;
    sLastTime = now;
    // Each car's blocks against its resource cost; kept for a debugger, nothing is printed.
    static void *blocks[kMaxDefragmentAllocations];
    for (LoadedRideInfo *r = LoadedRideInfoList.GetHead(); !LoadedRideInfoList.EndOfList(r); r = r->GetNext())
    {
        const int n = GetMemoryEntries(r, blocks, kMaxDefragmentAllocations);
        int bytes = 0;
        for (int i = 0; i < n; ++i)
            bytes += bGetMallocSize(blocks[i]);
        const unsigned int cost = CarInfo_GetResourceCost(r->TheLoadedCar.Type, r->IsPlayerCar != 0, TwoPlayerFlag != 0);
        (void)cost;
        (void)bytes;
    }
}

// --- Defragmentation ---

bool CarLoader::AllocateDefragmentStorage()
{
    // Needs LargestAllocationSize set beforehand. Each turn takes the largest free block among the
    // lender pools, cut to what is still missing: for 900 bytes with 600 and 400 free, the buffers
    // are 600 and 300. On false the buffers taken so far are still held, and the caller must free
    // them.
    _DefragmentParams &d = DefragmentParams;
    int held = 0;
    while (held < d.LargestAllocationSize && d.NumCopyStorage < kMaxDefragmentCopyStorage)
    {
        int bestPool = -1, bestSize = 0;
        for (const char *name : kDefragmentLenderPools)
        {
            const int pool = bGetMemoryPoolNum(name);
            const int largest = pool >= 0 ? bLargestMalloc(pool) : 0;
            if (largest > bestSize)
            {
                bestPool = pool;
                bestSize = largest;
            }
        }
        if (bestPool < 0)
            break;
        const int size = bestSize < d.LargestAllocationSize - held ? bestSize : d.LargestAllocationSize - held;
        d.CopyStorageMem[d.NumCopyStorage] = bMalloc(size, bestPool);
        d.CopyStorageSize[d.NumCopyStorage] = size;
        d.NumCopyStorage++;
        held += size;
    }
    return held >= d.LargestAllocationSize;
}

void CarLoader::FreeDefragmentStorage()
{
    // Must run before DefragmentParams is cleared, or the buffer pointers are lost.
    _DefragmentParams &d = DefragmentParams;
    for (int i = 0; i < d.NumCopyStorage; ++i)
        bFree(d.CopyStorageMem[i]);
    d.NumCopyStorage = 0;
}

bool CarLoader::DefragmentAllocation(void *block)
{
    for (LoadedSolidPack *p = LoadedSolidPackList.GetHead(); !LoadedSolidPackList.EndOfList(p); p = p->GetNext())
    {
        ResourceFile *file = p->pResourceFile;
        if (!file || file->pFirstChunk != block)
            continue;
        // The file lets go of its chunks while they are still at the old address, then is hooked
        // in at whatever address the move returns.
        file->ManualUnload();
        file->ManualReload(static_cast<bChunk *>(MoveDefragmentAllocation(block)));
        return true;
    }
    // The last loader to claim a block only decides who is asked first; the other is still asked.
    // False means no owner is known, and the block must stay.
    eStreamPackLoader *first = gLastDefragmentLoader ? gLastDefragmentLoader : &StreamingSolidPackLoader;
    eStreamPackLoader *second = first == &StreamingSolidPackLoader ? &StreamingTexturePackLoader : &StreamingSolidPackLoader;
    for (eStreamPackLoader *loader : {first, second})
        if (loader->DefragmentAllocation(block))
        {
            gLastDefragmentLoader = loader;
            return true;
        }
    return false;
}

// Relies on blocks being in ascending address order: HoleHoldsBlock knows only the blocks already
// handled, so a later one lying in the hole would be missed. Blocks below the probe stay, and with
// a probe of 0 every block does.
void CarLoader::MoveBlocks(void **blocks, int count, uintptr_t probe)
{
    static void *plugs[kMaxDefragmentPlugs];
    static uintptr_t finalAddresses[kMaxDefragmentAllocations];
    int numPlugs = 0;
    const int pool = CarLoaderMemoryPoolNumber;
    const uintptr_t mark = probe - kProbeSize;
    for (int i = 0; i < count; ++i)
    {
        void *b = blocks[i];
        // Read before the move, because afterwards the old block no longer exists; from then on b
        // serves only as a number.
        const int size = bGetMallocSize(b);
        int offset = 0;
        // The fixer must keep room for this block's range and a last unmoved one.
        if (probe != 0 && Addr(b) > probe && gDefragFixer.NumRanges < DefragFixer::kMaxRanges - 2)
        {
            DefragmentParams.pAllocation = b;
            CopyName(DefragmentParams.AllocationName, sizeof(DefragmentParams.AllocationName), bGetMallocName(b));
            // Plug every hole below the mark; the first place at or above it is the destination.
            void *t = nullptr;
            while (numPlugs < kMaxDefragmentPlugs && bLargestMalloc(pool | kAligned128) > 0)
            {
                void *plug = bMalloc(1, pool | kAligned128);
                if (Addr(plug) < mark)
                {
                    // Plugs are held until all blocks are done. They keep the real allocation from
                    // landing in a lower hole than the chosen one, which would stop the program.
                    plugs[numPlugs++] = plug;
                    continue;
                }
                bFree(plug);
                t = plug;
                break;
            }
            // A hole cut short by a block that stayed would not take this one where the probe
            // says; the block stays rather than the move stopping the program.
            if (t && Addr(t) < Addr(b) && HoleHoldsBlock(finalAddresses, i, Addr(t), Addr(b), size))
            {
                DefragmentParams.pNewAllocation = t;
                // Negative for a move down: from 0x9000 to 0x8000 it is -0x1000. It is nonzero
                // only while the owner handles the block.
                ChunkMovementOffset = static_cast<int>(Addr(t) - Addr(b));
                if (DefragmentAllocation(b))
                    offset = ChunkMovementOffset;
                ChunkMovementOffset = 0;
            }
        }
        // Unmoved blocks are recorded too, with offset 0.
        gDefragFixer.Add(b, size, offset);
        finalAddresses[i] = Addr(b) + static_cast<uintptr_t>(static_cast<intptr_t>(offset));
    }
    for (int i = 0; i < numPlugs; ++i)
        bFree(plugs[i]);
}

bool CarLoader::DefragmentPool()
{
    const int pool = CarLoaderMemoryPoolNumber;
    if (!MayNeedDefragmentation || pool < 0)
        return false;
    static void *blocks[kMaxDefragmentAllocations];
    const int count = bMemoryGetAllocations(pool, blocks, kMaxDefragmentAllocations);
    DefragmentParams = _DefragmentParams{};
    for (int i = 0; i < count; ++i)
        if (bGetMallocSize(blocks[i]) > DefragmentParams.LargestAllocationSize)
        {
            DefragmentParams.LargestAllocationSize = bGetMallocSize(blocks[i]);
            CopyName(DefragmentParams.LargestAllocationName, sizeof(DefragmentParams.LargestAllocationName),
                     bGetMallocName(blocks[i]));
        }
    // The buffers must hold the largest block, as any block may have to pass through them. On
    // failure nothing has moved and MayNeedDefragmentation stays set, so a later call can try
    // again.
    if (!AllocateDefragmentStorage())
    {
        FreeDefragmentStorage();
        DefragmentParams = _DefragmentParams{};
        return false;
    }
    // The graphics processor must not read the pool while its blocks move.
    eWaitUntilRenderingDone();
    gDefragFixer.Init();
    gLastDefragmentLoader = nullptr;
    // Finds the first place that takes a small block; MoveBlocks only considers blocks above it.
    void *probe = bLargestMalloc(pool | kAligned128) >= kProbeSize ? bMalloc(kProbeSize, pool | kAligned128) : nullptr;
    bFree(probe);
    MoveBlocks(blocks, count, Addr(probe));
    FreeDefragmentStorage();
    DefragmentParams = _DefragmentParams{};
    // Addresses held by the texture tables and render infos may now be old; they are refreshed
    // before the fixer's ranges are dropped.
    eFixupReplacementTextureTables();
    VehicleRenderConn::RefreshAllRenderInfo(CARTYPE_NONE);
    gDefragFixer.Init();
    MayNeedDefragmentation = 0;
    return true;
}

void *MoveDefragmentAllocation(void *block)
{
    _DefragmentParams &d = DefragmentParams;
    const int size = bGetMallocSize(block);
    const int pool = bGetMallocPool(block);
    unsigned char *source = static_cast<unsigned char *>(block);
    unsigned char *destination = static_cast<unsigned char *>(d.pNewAllocation);
    if (size > d.LargestAllocationSize || !destination)
        return block;
    // Far enough apart, old and new blocks can exist together, so one copy is enough: a block of
    // 4096 bytes needs a distance of at least 5248. The subtraction is unsigned and expects the
    // destination below the source, which MoveBlocks ensures.
    if (Addr(source) - Addr(destination) >= static_cast<uintptr_t>(size) + kDefragmentDirectMoveSlack)
    {
        AllocateAtDestination(pool, size, destination);
        memmove(destination, source, static_cast<size_t>(size));
        bFree(block);
    }
    else
    {
        // Too close for both to exist at once: the contents go out to the buffers, the block is
        // freed, and the new one may then overlap its old range. A block of 700 bytes with buffers
        // of 600 and 300 is split into 600 and 100, and the second loop repeats the same split to
        // restore it.
        int copied = 0;
        for (int i = 0; i < d.NumCopyStorage && copied < size; ++i)
        {
            const int part = size - copied < d.CopyStorageSize[i] ? size - copied : d.CopyStorageSize[i];
            memmove(d.CopyStorageMem[i], source + copied, static_cast<size_t>(part));
            copied += part;
        }
        bFree(block);
        d.pAllocation = nullptr;
        AllocateAtDestination(pool, size, destination);
        copied = 0;
        for (int i = 0; i < d.NumCopyStorage && copied < size; ++i)
        {
            const int part = size - copied < d.CopyStorageSize[i] ? size - copied : d.CopyStorageSize[i];
            memmove(destination + copied, d.CopyStorageMem[i], static_cast<size_t>(part));
            copied += part;
        }
    }
    // Writes the moved bytes from the data cache to main memory, where the graphics processor
    // reads them.
    DCStoreRange(destination, static_cast<unsigned int>(size));
    return destination;
}
