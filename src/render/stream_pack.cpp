/*
 * Streams solids and textures from pack files: a pack's header is read once, then single entries
 * are loaded and unloaded by name hash with reference counts. CreateStreamingPack queues the first
 * read, and the completions lead through HeaderPhase1, 2 and 3. LoadStreamingEntry claims a load
 * table, LoadEntry queues the reads, and EntryLoaded counts them down and calls the requester
 * after the last one. The solid and texture loaders share the load tables, the waiting queue and
 * the slot pool, so InitStreamingPacks must run before a pack can be created.
 */
#include "render/stream_pack.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "cars/car_loader_defrag.h"
#include "core/platform.h"
#include "data/bfile.h"
#include "data/compressed_container.h"
#include "data/disc_report.h"
#include "data/queued_file.h"
#include "data/resource_file.h"
#include "render/draw_sync.h"
#include "render/solids.h"
#include "render/texture.h"

#include <algorithm>
#include <cstring>
#include <vector>

// One table serves one request while its reads are in flight; Locked marks it as taken.
eStreamingPackLoadTable QueuedLoadingTables[kNumStreamingPackLoadTables];
int AllowCompressedStreamingTexturesInThisPoolNum = -1;

namespace
{
SlotPool *eStreamingPackSlotPool = nullptr;

// The first header read and compressed entries, which are soon freed, use the high end, while
// entry data that stays uses the low end, so the short-lived blocks leave no gaps among the
// lasting ones.
constexpr int kAllocLow = 0x2000;  // aligned to 128, low end
constexpr int kAllocHigh = 0x2040; // aligned to 128, high end
constexpr int kPoolMask = 0xF;

// A request that found every load table locked; it runs once a table frees.
struct QueuedLoad
{
    eStreamPackLoader *Loader;
    // A copy, because the caller's array may be gone by the time the request runs.
    std::vector<unsigned int> Hashes;
    eStreamingPackCallback Callback;
    void *Param;
    int Pool;
};
// Created when a request first has to wait; served from the front, so requests start in the order
// they came.
std::vector<QueuedLoad> *QueuedLoads = nullptr;

// Context of one entry read, allocated by LoadEntry and freed by EntryReadDone.
struct EntryRead
{
    eStreamPackLoader *Loader;
    eStreamingPack *Pack;
    eStreamingEntry *Entry;
    eStreamingPackLoadTable *Table;
};

// Context of a pack's first read. First is the temporary buffer, which HeaderPhase1 frees on each
// of its paths.
struct HeaderRead
{
    eStreamPackLoader *Loader;
    eStreamingPack *Pack;
    unsigned char *First;
};

// The pool only when it has room for size bytes; otherwise the main pool.
int AllocFlags(int base, int pool, int size)
{
    // The low four bits of the flags carry the pool number: base 0x2000 with pool 3 gives 0x2003.
    // Pool 0 is the main pool and needs no room check here.
    pool &= kPoolMask;
    if (pool != 0 && bLargestMalloc(base | pool) > size)
        return base | pool;
    return base;
}

// Sizes from the file that a buffer with its alignment can hold.
bool SizesSound(const eStreamingEntry *entry, int alignment)
{
    // Buffers are allocated with the alignment added to the size, so the limit keeps that sum
    // within int: with 128 the largest size is 0x7FFFFF7F.
    int limit = 0x7FFFFFFF - alignment;
    if (entry->ChunkByteSize <= 0 || entry->ChunkByteSize > limit)
        return false;
    return !(entry->Flags & kStreamingEntryCompressed) || (entry->UncompressedSize > 0 && entry->UncompressedSize <= limit);
}

int EntryBytes(const eStreamingEntry *entry)
{
    // The size of the entry once it is usable in memory. Loading and unloading both count with it,
    // so NumLoadedBytes of the loader returns to where it was.
    return (entry->Flags & kStreamingEntryCompressed) ? entry->UncompressedSize : entry->ChunkByteSize;
}

void PackPhase1Done(void *param, int error, void *)
{
    HeaderRead *read = static_cast<HeaderRead *>(param);
    // Copied and freed first, as the phase may go on to run the requester's callback.
    HeaderRead copy = *read;
    delete read;
    copy.Loader->HeaderPhase1(copy.Pack, copy.First, error);
}

void PackPhase2Done(void *param, int error, void *loader)
{
    // Pack and loader fit in the two pointers the read carries, so this read needs no context
    // object.
    static_cast<eStreamPackLoader *>(loader)->HeaderPhase2(static_cast<eStreamingPack *>(param), error);
}

void PackPhase3Done(void *param)
{
    eStreamingPack *pack = static_cast<eStreamingPack *>(param);
    pack->Loader->HeaderPhase3(pack);
}

void EntryReadDone(void *param, int error, void *)
{
    EntryRead *read = static_cast<EntryRead *>(param);
    EntryRead copy = *read;
    delete read;
    copy.Loader->EntryLoaded(copy.Pack, copy.Entry, copy.Table, error);
}

eStreamingPackLoadTable *FreeLoadTable()
{
    // Finds a table but does not claim it; the caller must set Locked before anything else can ask
    // for one.
    for (eStreamingPackLoadTable &t : QueuedLoadingTables)
        if (!t.Locked)
            return &t;
    return nullptr;
}

struct FoundEntry
{
    eStreamingPack *Pack;
    eStreamingEntry *Entry;
    int PackOrder;
};

// The entries of the hashes that some pack knows, by pack and then in file order.
std::vector<FoundEntry> FindEntries(eStreamPackLoader *loader, unsigned int *hashes, int count)
{
    std::vector<FoundEntry> found;
    for (int i = 0; hashes && i < count; ++i)
    {
        if (hashes[i] == 0)
            continue;
        // This lookup moves the pack it finds to the head of the list, so the list order is still
        // changing during this loop. That is why the pack orders are worked out in a separate pass
        // afterwards.
        eStreamingPack *pack = loader->GetLoadedStreamingPack(hashes[i]);
        eStreamingEntry *entry = pack ? loader->GetStreamingEntry(hashes[i], pack) : nullptr;
        if (entry)
            found.push_back({pack, entry, 0});
    }
    for (FoundEntry &f : found)
    {
        int order = 0;
        for (eStreamingPack *p = loader->LoadedStreamingPackList.GetHead(); p != f.Pack; p = p->GetNext())
            ++order;
        f.PackOrder = order;
    }
    // Reads queued in this order go forward through one file before the next begins.
    std::stable_sort(found.begin(), found.end(), [](const FoundEntry &a, const FoundEntry &b) {
        if (a.PackOrder != b.PackOrder)
            return a.PackOrder < b.PackOrder;
        return a.Entry->ChunkByteOffset < b.Entry->ChunkByteOffset;
    });
    return found;
}

// The texture side takes the entry's bytes, their count and its pack's header.
void TextureEntryLoaded(bChunk *chunk, eStreamingEntry *entry, eStreamingPack *pack)
{
    TextureLoadedStreamingEntryCallback(reinterpret_cast<unsigned char *>(chunk), EntryBytes(entry),
                                        pack->pTexturePackHeader);
}

void TextureEntryUnloaded(bChunk *chunk, eStreamingEntry *entry, eStreamingPack *pack)
{
    TextureUnloadedStreamingEntryCallback(reinterpret_cast<unsigned char *>(chunk), EntryBytes(entry),
                                          pack->pTexturePackHeader);
}

bool TexturePhase1(eStreamingPackHeaderLoadingInfoPhase1 *info)
{
    return TextureLoadingStreamingPackPhase1(info->TempHeaderChunks, info->TempHeaderChunksSize,
                                             &info->NextLoadPosition, &info->NextLoadAmount);
}

bool TexturePhase2(eStreamingPackHeaderLoadingInfoPhase2 *info)
{
    // The chunk headers must be in native byte order before the texture code walks them.
    bChunk *header = eSwapStreamingPackHeader(info);
    return TextureLoadingStreamingPackPhase2(header, info->HeaderChunksSize, &info->StreamingEntryTable,
                                             &info->StreamingEntryNumEntries, &info->pTexturePackHeader);
}

void TextureUnloadingPack(eStreamingPack *pack)
{
    // A refused pack has neither pointer, so there is nothing to withdraw from the texture side.
    if (pack->HeaderChunks && pack->pTexturePackHeader)
        TextureUnloadingStreamingPack(reinterpret_cast<bChunk *>(pack->HeaderChunks));
}
} // namespace

bChunk *eSwapStreamingPackHeader(eStreamingPackHeaderLoadingInfoPhase2 *info)
{
    bChunk *header = reinterpret_cast<bChunk *>(info->HeaderChunks);
    if (!header || info->HeaderChunksSize < static_cast<int>(sizeof(bChunk)))
        return nullptr;
    // Phase 1 swapped the container's own header when it copied it from the first read.
    if (!info->HeaderChunksMemCopied)
        EndianSwapChunkHeader(header);
    // The 8 is the container's own header. Its children are swapped only when the whole container
    // lies within the bytes read: with 1000 bytes, a size up to 992 passes. The sum is made in 64
    // bits so that a huge size cannot wrap round the test.
    if (header->GetSize() >= 0 && int64_t(header->GetSize()) + 8 <= info->HeaderChunksSize)
        EndianSwapChunkHeadersRecursive(header->GetFirstChunk(), header->GetSize());
    return header;
}

// The first argument is the alignment of entry data. It must be a power of two, because
// GetAlignedChunkDataPtr builds a mask from it.
eStreamPackLoader StreamingSolidPackLoader(32, SolidLoadedStreamingEntryCallback, SolidUnloadedStreamingEntryCallback,
                                           SolidLoadingStreamingPackPhase1, SolidLoadingStreamingPackPhase2,
                                           SolidUnloadingStreamingPack);
eStreamPackLoader StreamingTexturePackLoader(128, TextureEntryLoaded, TextureEntryUnloaded, TexturePhase1,
                                             TexturePhase2, TextureUnloadingPack);

void InitStreamingPacks()
{
    // This unlocks all tables, so it must not run while loads are in flight; their completions
    // still point into the tables. The slot pool is made once and kept on a later call.
    memset(QueuedLoadingTables, 0, sizeof(QueuedLoadingTables));
    if (!eStreamingPackSlotPool)
        eStreamingPackSlotPool = bNewSlotPool(sizeof(eStreamingPack), 64, "eStreamingPackSlotPool", 0);
}

void ServiceQueuedStreamingLoads()
{
    // Stops when the queue is empty or all tables are locked. A request that finds nothing to read
    // gives its table back at once, so one free table can serve several requests here.
    while (QueuedLoads && !QueuedLoads->empty() && FreeLoadTable())
    {
        // Taken off the queue before it starts, because LoadStreamingEntry can call this function
        // again and would otherwise find the same request at the front.
        QueuedLoad load = QueuedLoads->front();
        QueuedLoads->erase(QueuedLoads->begin());
        load.Loader->LoadStreamingEntry(load.Hashes.data(), static_cast<int>(load.Hashes.size()), load.Callback,
                                        load.Param, load.Pool);
    }
}

int eStreamingPack::GetHeaderMemoryEntries(void **out, int index)
{
    // Appends at most two pointers and returns the next free index; out must have room for them.
    if (HeaderChunks)
        out[index++] = HeaderChunks;
    if (pResourceFile && pResourceFile->pFirstChunk)
        out[index++] = pResourceFile->pFirstChunk;
    return index;
}

eStreamPackLoader::eStreamPackLoader(int alignment, EntryCallback loaded, EntryCallback unloaded,
                                     Phase1Callback phase1, Phase2Callback phase2, HeaderCallback unloading_header)
    : RequiredChunkAlignment(alignment), LoadedStreamingEntryCallback(loaded), UnloadedStreamingEntryCallback(unloaded),
      LoadingHeaderPhase1Callback(phase1), LoadingHeaderPhase2Callback(phase2),
      UnloadingHeaderCallback(unloading_header)
{
}

unsigned char *eStreamPackLoader::GetAlignedChunkDataPtr(unsigned char *data) const
{
    // Rounds up: with alignment 32, address 0x1004 becomes 0x1020. The shift is at most alignment
    // minus 1, which the extra bytes in each entry buffer cover.
    uintptr_t a = reinterpret_cast<uintptr_t>(data);
    return reinterpret_cast<unsigned char *>((a + RequiredChunkAlignment - 1) & ~uintptr_t(RequiredChunkAlignment - 1));
}

eStreamingPack *eStreamPackLoader::CreateStreamingPack(const char *filename, eStreamingPackCallback callback,
                                                       void *param, int pool)
{
    // A file that is already listed shares its pack, and each such call adds a reference that
    // needs its own DeleteStreamingPack.
    if (eStreamingPack *pack = GetLoadedStreamingPack(filename))
    {
        pack->RefCount++;
        return pack;
    }
    bFile *file = bOpen(filename, BOPEN_MODE_READONLY, 1);
    if (!file)
        return nullptr;
    // The file is opened here just to learn its size; the reads themselves go through the queue by
    // name.
    int size = bFileSize(file);
    bClose(file);
    if (size < kStreamingPackMinFileSize)
        DiscReportFileLeftOut(filename, "too short for a streaming pack");
    // The slot pool is null until InitStreamingPacks has run, and creation then fails without
    // touching the list.
    if (size < kStreamingPackMinFileSize || !eStreamingPackSlotPool)
        return nullptr;
    eStreamingPack *pack = static_cast<eStreamingPack *>(bOMalloc(eStreamingPackSlotPool));
    if (!pack)
        return nullptr;
    // The slot is raw memory. Zeroing it gives null pointers, no entries and a HeaderLoaded of 0,
    // which the waiting code relies on.
    memset(static_cast<void *>(pack), 0, sizeof(*pack));
    pack->Filename = bAllocateSharedString(filename);
    pack->Loader = this;
    pack->HeaderMemoryPoolNum = static_cast<int16_t>(pool);
    pack->RefCount = 1;
    // Lives until HeaderPhase3, which runs the callback and deletes it.
    pack->LoadingInfo = new eStreamingPackHeaderLoadingInfo{0, 0, callback, param};
    // Listed before its header arrives, so that IsLoading sees it and a second request for the
    // file finds it. Lookups by hash pass over it because its entry count is still 0.
    LoadedStreamingPackList.AddTail(pack);
    NumLoadedStreamingPacks++;
    int first = size < kStreamingPackFirstRead ? size : kStreamingPackFirstRead;
    pack->LoadingInfo->HeaderChunksSize = first;
    unsigned char *buffer = static_cast<unsigned char *>(bMalloc(first, kAllocHigh));
    AddQueuedFile2(buffer, filename, 0, first, PackPhase1Done, new HeaderRead{this, pack, buffer}, nullptr, nullptr);
    return pack;
}

void eStreamPackLoader::FailHeader(eStreamingPack *pack, const char *why)
{
    // The pack stays, empty, so that waiting ends and its deletion still balances.
    bReleasePrintf("eStreamPackLoader: streaming pack \"%s\" refused: %s\n", pack->Filename, why);
    DiscReportFileLeftOut(pack->Filename, why);
    if (pack->HeaderChunks)
        bFree(pack->HeaderChunks);
    // With the table and count cleared, later lookups and unloads find no entries in this pack.
    pack->HeaderChunks = nullptr;
    pack->HeaderSize = 0;
    pack->StreamingEntryTable = nullptr;
    pack->StreamingEntryNumEntries = 0;
    pack->SolidListHeader = nullptr;
    pack->pTexturePackHeader = nullptr;
    // Failure ends in the same phase as success: the pack counts as loaded and the requester's
    // callback still runs, with no error passed to it.
    HeaderPhase3(pack);
}

void eStreamPackLoader::HeaderPhase1(eStreamingPack *pack, unsigned char *first, int error)
{
    eStreamingPackHeaderLoadingInfo *info = pack->LoadingInfo;
    eStreamingPackHeaderLoadingInfoPhase1 p1 = {pack->Filename, first, info->HeaderChunksSize, 0, 0};
    // The loader's callback looks at the first bytes and tells where the full header lies and how
    // long it is. A length of 0 or less is refused before it can reach the allocator.
    if (error != 0 || !LoadingHeaderPhase1Callback(&p1) || p1.NextLoadAmount <= 0)
    {
        bFree(first);
        FailHeader(pack, error ? "the first read failed" : "no header in its first bytes");
        return;
    }
    pack->HeaderSize = p1.NextLoadAmount;
    // Without a pool the header goes to the low end of the main pool; with one it goes to the high
    // end of that pool, or of the main pool if there is no room.
    int flags = pack->HeaderMemoryPoolNum ? AllocFlags(kAllocHigh, pack->HeaderMemoryPoolNum, pack->HeaderSize)
                                          : kAllocLow;
    if (!CanAllocateChunkMemory(pack->HeaderSize, flags))
    {
        bFree(first);
        FailHeader(pack, "no memory for its header");
        return;
    }
    pack->HeaderChunks = static_cast<unsigned char *>(bMalloc(pack->HeaderSize, flags));
    // A header that lies wholly in the first read is copied and needs no second one: position 128
    // and length 4000 need a first read of at least 4128 bytes. The sum is 64-bit so that it
    // cannot overflow.
    if (int64_t(p1.NextLoadPosition) + p1.NextLoadAmount <= info->HeaderChunksSize)
    {
        memcpy(pack->HeaderChunks, first + p1.NextLoadPosition, pack->HeaderSize);
        // Tells phase 2 that the container's header is already swapped; swapping it again would
        // undo that.
        info->HeaderChunksMemCopied = 1;
        bFree(first);
        HeaderPhase2(pack, 0);
        return;
    }
    bFree(first);
    AddQueuedFile2(pack->HeaderChunks, pack->Filename, p1.NextLoadPosition, pack->HeaderSize, PackPhase2Done, pack,
                   this, nullptr);
}

void eStreamPackLoader::HeaderPhase2(eStreamingPack *pack, int error)
{
    if (error != 0)
    {
        FailHeader(pack, "the header read failed");
        return;
    }
    // Zeroed so that whatever a loader's callback leaves unset reads as null or 0 below.
    eStreamingPackHeaderLoadingInfoPhase2 p2 = {};
    p2.Filename = pack->Filename;
    p2.HeaderChunks = pack->HeaderChunks;
    p2.HeaderChunksSize = pack->HeaderSize;
    p2.HeaderChunksMemCopied = pack->LoadingInfo->HeaderChunksMemCopied;
    p2.pStreamingPack = pack;
    if (!LoadingHeaderPhase2Callback(&p2))
    {
        FailHeader(pack, "an unsound header");
        return;
    }
    pack->StreamingEntryTable = p2.StreamingEntryTable;
    // The loops over entries trust this count, so a missing table forces it to 0.
    pack->StreamingEntryNumEntries = p2.StreamingEntryTable ? p2.StreamingEntryNumEntries : 0;
    pack->SolidListHeader = p2.SolidListHeader;
    pack->pTexturePackHeader = p2.pTexturePackHeader;
    for (int i = 0; i < pack->StreamingEntryNumEntries; ++i)
    {
        eStreamingEntry &e = pack->StreamingEntryTable[i];
        // Of the flags in the file only the compressed bit is kept. The others are run-time state,
        // and with the count and pointer they must start clear, or an entry could look loaded or
        // in the middle of a read.
        e.Flags &= kStreamingEntryCompressed;
        e.RefCount = 0;
        e.ChunkData = 0;
    }
    // Some headers name a further part of the file to load as a resource. Phase 3 then waits for
    // that part; if no resource file can be made, the pack finishes without it.
    if (p2.LoadResourceFileAmount > 0)
    {
        pack->pResourceFile =
            CreateResourceFile(pack->Filename, RESOURCE_FILE_CAR, 0, p2.LoadResourceFilePosition, p2.LoadResourceFileAmount);
        if (pack->pResourceFile)
        {
            char name[64];
            bSNPrintf(name, sizeof(name), "%s: StrmHdrRes", pack->Filename);
            int flags = pack->HeaderMemoryPoolNum
                            ? AllocFlags(kAllocHigh, pack->HeaderMemoryPoolNum, p2.LoadResourceFileAmount)
                            : kAllocLow;
            pack->pResourceFile->SetAllocationParams(flags, name);
            pack->pResourceFile->BeginLoading(PackPhase3Done, pack);
            return;
        }
    }
    HeaderPhase3(pack);
}

void eStreamPackLoader::HeaderPhase3(eStreamingPack *pack)
{
    // Set before the callback, so a callback that asks about the pack sees it as loaded.
    pack->HeaderLoaded = 1;
    eStreamingPackHeaderLoadingInfo *info = pack->LoadingInfo;
    // Detached first and deleted last; after the callback just the local pointer is used, not the
    // pack.
    pack->LoadingInfo = nullptr;
    if (info && info->LoadingDoneCallback)
        info->LoadingDoneCallback(info->LoadingDoneCallbackParam);
    delete info;
}

int eStreamPackLoader::DeleteStreamingPack(const char *filename)
{
    eStreamingPack *pack = GetLoadedStreamingPack(filename);
    if (!pack)
        return 0;
    // The pack is destroyed with its last reference; until then this only counts down.
    if (--pack->RefCount <= 0)
        DestroyPack(pack);
    return 1;
}

void eStreamPackLoader::DestroyPack(eStreamingPack *pack)
{
    // A header still in flight is finished first: its reads write into the pack.
    while (!pack->HeaderLoaded || pack->NumLoadsPending > 0)
        WaitForLoadingToFinish(pack->Filename);
    pack->DisabledFlag = 0;
    // Must come while the pack is still listed, since it is found again by name, and while the
    // header is in memory, since the entry table is walked. The header callback comes next for the
    // same reason, and the memory is freed last.
    UnloadAllStreamingEntries(pack->Filename);
    UnloadingHeaderCallback(pack);
    LoadedStreamingPackList.Remove(pack);
    if (pack->HeaderChunks)
        bFree(pack->HeaderChunks);
    UnloadResourceFile(pack->pResourceFile);
    bFreeSharedString(pack->Filename);
    bFree(eStreamingPackSlotPool, pack);
    NumLoadedStreamingPacks--;
}

// Moves the pack it finds to the head, so the list runs from most to least recently used. It must
// not be called while a caller is walking the list.
eStreamingPack *eStreamPackLoader::GetLoadedStreamingPack(const char *filename)
{
    for (eStreamingPack *p = LoadedStreamingPackList.GetHead(); !LoadedStreamingPackList.EndOfList(p); p = p->GetNext())
    {
        if (strcmp(p->Filename, filename) != 0)
            continue;
        LoadedStreamingPackList.Remove(p);
        LoadedStreamingPackList.AddHead(p);
        return p;
    }
    return nullptr;
}

// When several packs hold the same hash, the one nearest the head wins, which is the most recently
// used. It reorders the list just as the lookup by name does.
eStreamingPack *eStreamPackLoader::GetLoadedStreamingPack(unsigned int hash)
{
    for (eStreamingPack *p = LoadedStreamingPackList.GetHead(); !LoadedStreamingPackList.EndOfList(p); p = p->GetNext())
    {
        if (!GetStreamingEntry(hash, p))
            continue;
        LoadedStreamingPackList.Remove(p);
        LoadedStreamingPackList.AddHead(p);
        return p;
    }
    return nullptr;
}

eStreamingEntry *eStreamPackLoader::GetStreamingEntry(unsigned int hash, eStreamingPack *pack)
{
    // A disabled pack hides its entries from lookups by hash. Accepting null lets callers pass on
    // the result of a failed pack search.
    if (!pack || pack->DisabledFlag)
        return nullptr;
    return static_cast<eStreamingEntry *>(
        ScanHashTableKey32(hash, pack->StreamingEntryTable, pack->StreamingEntryNumEntries, 0, sizeof(eStreamingEntry)));
}

// Unlike the search for a pack by hash, this leaves the list order alone.
eStreamingEntry *eStreamPackLoader::GetStreamingEntry(unsigned int hash)
{
    for (eStreamingPack *p = LoadedStreamingPackList.GetHead(); !LoadedStreamingPackList.EndOfList(p); p = p->GetNext())
        if (eStreamingEntry *e = GetStreamingEntry(hash, p))
            return e;
    return nullptr;
}

void eStreamPackLoader::LoadStreamingEntry(unsigned int *hashes, int count, eStreamingPackCallback callback,
                                           void *param, int pool)
{
    eStreamingPackLoadTable *table = FreeLoadTable();
    if (!table)
    {
        // Dropping the request would leave its caller waiting for ever: it runs once a table frees.
        if (!QueuedLoads)
            QueuedLoads = new std::vector<QueuedLoad>;
        // A negative count is taken as 0, so the copied range is never reversed.
        QueuedLoads->push_back({this, std::vector<unsigned int>(hashes, hashes + (count > 0 ? count : 0)), callback,
                                param, pool});
        return;
    }
    // Claimed before the entries are looked at, so that no other request can take the same table.
    table->Locked = 1;
    table->MemoryPoolNum = static_cast<int8_t>(pool);
    table->Callback = callback;
    table->Param = param;
    table->StreamPackLoader = this;
    table->NumLoadsPending = 0;
    for (const FoundEntry &f : FindEntries(this, hashes, count))
        LoadEntry(f.Pack, f.Entry, table);
    // No read was started: the hashes were 0, unknown, already referenced or could not be loaded.
    // The table is given back here because no EntryLoaded will come to do it.
    if (table->NumLoadsPending == 0)
    {
        *table = eStreamingPackLoadTable{};
        // The callback is handed over for later, whereas EntryLoaded calls it directly.
        if (callback)
            SetDelayedResourceCallback(callback, param);
        ServiceQueuedStreamingLoads();
    }
}

void eStreamPackLoader::LoadEntry(eStreamingPack *pack, eStreamingEntry *entry, eStreamingPackLoadTable *table)
{
    // An entry that is loaded or being read for someone else just gains a reference. It adds
    // nothing to this table's pending count.
    if (entry->RefCount > 0)
    {
        entry->RefCount++;
        return;
    }
    if (entry->Flags & kStreamingEntryReading)
    {
        // An unload was asked during the read: the data is wanted again.
        entry->Flags &= ~kStreamingEntryUnloadOnArrival;
        // Takes back the reference and restores the pack counts that UnloadEntry removed; the read
        // already in flight supplies the data.
        entry->RefCount = 1;
        pack->NumLoadedStreamingEntries++;
        pack->NumLoadedBytes += entry->ChunkByteSize;
        return;
    }
    if (!SizesSound(entry, RequiredChunkAlignment))
    {
        bReleasePrintf("eStreamPackLoader: entry 0x%08X of \"%s\" has an unusable size\n", entry->NameHash,
                       pack->Filename);
        DiscReportFileLeftOut(pack->Filename, "an entry has an unusable size");
        // The entry is left out and the request goes on with the others.
        entry->Flags |= kStreamingEntryFailed;
        return;
    }
    // Room for the aligned start as well as the data; SizesSound has made sure the sum fits.
    int size = entry->ChunkByteSize + RequiredChunkAlignment;
    int flags;
    // Compressed bytes are temporary and go to the high end of the main pool, unless the request's
    // pool is the one that allows them. Plain data is what stays, so it goes straight to the low
    // end of the requested pool if that has room.
    if (entry->Flags & kStreamingEntryCompressed)
        flags = table->MemoryPoolNum == AllowCompressedStreamingTexturesInThisPoolNum
                    ? AllocFlags(kAllocHigh, table->MemoryPoolNum, size)
                    : kAllocHigh;
    else
        flags = AllocFlags(kAllocLow, table->MemoryPoolNum, size);
    if (!CanAllocateChunkMemory(size, flags))
    {
        bReleasePrintf("eStreamPackLoader: no memory for entry 0x%08X of \"%s\"\n", entry->NameHash, pack->Filename);
        entry->Flags |= kStreamingEntryFailed;
        return;
    }
    unsigned char *buffer = static_cast<unsigned char *>(bMalloc(size, flags));
    // The entry keeps the address the allocator returned, because that is the one to free; the
    // aligned address is worked out again whenever the data is used.
    entry->SetChunkData(buffer);
    entry->RefCount = 1;
    // Clearing the failed mark here lets a later request try an entry again after an earlier
    // failure.
    entry->Flags = static_cast<uint8_t>((entry->Flags | kStreamingEntryReading) & ~kStreamingEntryFailed);
    // The pack's count keeps DestroyPack and IsLoading waiting; the table's count decides when the
    // requester is called.
    pack->NumLoadsPending++;
    table->NumLoadsPending++;
    pack->NumLoadedStreamingEntries++;
    // The pack counts an entry from the start of its read and by its size in the file; the
    // loader's totals count it on arrival and by its size in memory.
    pack->NumLoadedBytes += entry->ChunkByteSize;
    AddQueuedFile2(GetAlignedChunkDataPtr(buffer), pack->Filename, static_cast<int>(entry->ChunkByteOffset),
                   entry->ChunkByteSize, EntryReadDone, new EntryRead{this, pack, entry, table}, nullptr, nullptr);
}

// Drops the buffer and the counts of a loaded entry.
void eStreamPackLoader::FreeEntry(eStreamingPack *pack, eStreamingEntry *entry)
{
    // Undoes what LoadEntry added. The loader's totals are left to the caller, because an entry
    // whose read failed never entered them.
    bFree(entry->GetChunkData());
    entry->ChunkData = 0;
    entry->RefCount = 0;
    pack->NumLoadedStreamingEntries--;
    pack->NumLoadedBytes -= entry->ChunkByteSize;
}

void eStreamPackLoader::EntryLoaded(eStreamingPack *pack, eStreamingEntry *entry, eStreamingPackLoadTable *table,
                                    int error)
{
    entry->Flags &= ~kStreamingEntryReading;
    // Remembered before the flag is cleared, as the branches below depend on it.
    bool unloadNow = (entry->Flags & kStreamingEntryUnloadOnArrival) != 0;
    entry->Flags &= ~kStreamingEntryUnloadOnArrival;
    bool failed = error != 0;
    if (!failed && !unloadNow && (entry->Flags & kStreamingEntryCompressed))
    {
        unsigned char *compressed = GetAlignedChunkDataPtr(entry->GetChunkData());
        LZHeader header;
        // The unpacked data gets its own buffer, so for a moment both copies are in memory.
        int size = entry->UncompressedSize + RequiredChunkAlignment;
        int flags = AllocFlags(kAllocLow, table->MemoryPoolNum, size);
        // The size in the compressed data must match the one in the entry table before anything is
        // allocated, since the table's size sets the size of the output buffer.
        if (!LZReadHeader(compressed, static_cast<unsigned>(entry->ChunkByteSize), &header) ||
            header.UncompressedSize != static_cast<uint32_t>(entry->UncompressedSize) ||
            !CanAllocateChunkMemory(size, flags))
        {
            failed = true;
        }
        else
        {
            unsigned char *buffer = static_cast<unsigned char *>(bMalloc(size, flags));
            int got = LZDecompress(compressed, static_cast<unsigned>(entry->ChunkByteSize),
                                   GetAlignedChunkDataPtr(buffer), static_cast<unsigned>(entry->UncompressedSize));
            // The entry takes the new buffer before the result is judged, so the failure path
            // below frees the right one and the compressed bytes are not freed twice.
            bFree(entry->GetChunkData());
            entry->SetChunkData(buffer);
            failed = got != entry->UncompressedSize;
        }
    }
    if (failed)
    {
        bReleasePrintf("eStreamPackLoader: entry 0x%08X of \"%s\" could not be read\n", entry->NameHash, pack->Filename);
        DiscReportFileLeftOut(pack->Filename, "an entry could not be read");
        // With a reference left, the pack counts still include this entry and FreeEntry takes them
        // back. Without one, UnloadEntry has already done so and just the buffer remains.
        if (entry->RefCount > 0)
            FreeEntry(pack, entry);
        else
        {
            bFree(entry->GetChunkData());
            entry->ChunkData = 0;
        }
        entry->Flags |= kStreamingEntryFailed;
    }
    else if (unloadNow)
    {
        // The loaded callback was never made for this entry, so no unloaded callback is due
        // either.
        bFree(entry->GetChunkData());
        entry->ChunkData = 0;
    }
    else
    {
        // Counted before the callback, so the totals already include the entry when the solid or
        // texture side sees it.
        NumLoadedStreamingEntries++;
        NumLoadedBytes += EntryBytes(entry);
        LoadedStreamingEntryCallback(reinterpret_cast<bChunk *>(GetAlignedChunkDataPtr(entry->GetChunkData())), entry,
                                     pack);
    }
    // Lowered after the loaded callback, so whoever waits for the pack finds the data already
    // handed over.
    pack->NumLoadsPending--;
    if (--table->NumLoadsPending > 0)
        return;
    // Copied out because the table is cleared before the call; the callback can then start a new
    // request and may get this same table.
    eStreamingPackCallback callback = table->Callback;
    void *param = table->Param;
    *table = eStreamingPackLoadTable{};
    if (callback)
        callback(param);
    // Comes after the requester's callback, which gets the first chance at the freed table.
    ServiceQueuedStreamingLoads();
}

void eStreamPackLoader::UnloadEntry(eStreamingPack *pack, eStreamingEntry *entry)
{
    // Unloading an entry that holds no reference would free data another user still has.
    if (entry->RefCount == 0)
        return;
    // Other users still hold the entry, so its data stays.
    if (--entry->RefCount > 0)
        return;
    // Frames still being drawn may use the data, so rendering must finish before it is withdrawn.
    eWaitUntilRenderingDone();
    // The read is still writing into the buffer, so it cannot be freed yet. The counts are taken
    // back now, and EntryLoaded frees the buffer when the read ends.
    if (entry->Flags & kStreamingEntryReading)
    {
        entry->Flags |= kStreamingEntryUnloadOnArrival;
        pack->NumLoadedStreamingEntries--;
        pack->NumLoadedBytes -= entry->ChunkByteSize;
        return;
    }
    // The solid or texture side must let go of the data while it is still in memory.
    UnloadedStreamingEntryCallback(reinterpret_cast<bChunk *>(GetAlignedChunkDataPtr(entry->GetChunkData())), entry,
                                   pack);
    FreeEntry(pack, entry);
    // The reverse of what EntryLoaded added. An entry still being read never reaches this, as it
    // was not yet in the totals.
    NumLoadedStreamingEntries--;
    NumLoadedBytes -= EntryBytes(entry);
}

void eStreamPackLoader::UnloadStreamingEntry(unsigned int hash, eStreamingPack *pack)
{
    if (hash == 0)
        return;
    if (!pack)
        pack = GetLoadedStreamingPack(hash);
    // Gives null when no pack knows the hash, and the call then does nothing.
    eStreamingEntry *entry = GetStreamingEntry(hash, pack);
    if (entry)
        UnloadEntry(pack, entry);
}

void eStreamPackLoader::UnloadStreamingEntry(unsigned int *hashes, int count)
{
    // Drops one reference for each occurrence of a hash, matching LoadStreamingEntry, where a hash
    // listed twice adds two.
    for (int i = 0; hashes && i < count; ++i)
        UnloadStreamingEntry(hashes[i], nullptr);
}

void eStreamPackLoader::UnloadAllStreamingEntries(const char *filename)
{
    eStreamingPack *pack = GetLoadedStreamingPack(filename);
    if (!pack)
        return;
    for (int i = 0; i < pack->StreamingEntryNumEntries; ++i)
    {
        eStreamingEntry *entry = &pack->StreamingEntryTable[i];
        if (entry->ChunkData && entry->RefCount > 0)
        {
            // Brings the count down to 1 so that the one UnloadEntry call really releases the
            // data, however many references were held. Those holders must not use the entry
            // afterwards.
            entry->RefCount = 1;
            UnloadEntry(pack, entry);
        }
    }
}

bool eStreamPackLoader::IsLoading(const char *filename)
{
    // A null name asks about all packs of this loader. Requests still waiting for a load table are
    // not counted, since they have not touched a pack yet.
    for (eStreamingPack *p = LoadedStreamingPackList.GetHead(); !LoadedStreamingPackList.EndOfList(p); p = p->GetNext())
        if ((!filename || strcmp(p->Filename, filename) == 0) && (!p->HeaderLoaded || p->NumLoadsPending > 0))
            return true;
    return false;
}

void eStreamPackLoader::WaitForLoadingToFinish(const char *filename)
{
    // The counts tested here fall in the completion callbacks, so loading is serviced on each
    // turn; a requester's callback may therefore run inside this wait.
    while (IsLoading(filename))
    {
        DVDErrorTask(nullptr, 0);
        bThreadYield(8);
        ServiceResourceLoading();
    }
}

int eStreamPackLoader::TestLoadStreamingEntry(unsigned int *hashes, int count, int pool, bool)
{
    // A trial run: it allocates the blocks a real load would need, notes what does not fit and
    // frees everything again. The result is 0 when all of it fits.
    std::vector<FoundEntry> found = FindEntries(this, hashes, count);
    std::vector<eStreamingEntry *> tried;
    for (size_t i = 0; i < found.size(); ++i)
    {
        eStreamingEntry *e = found[i].Entry;
        // Entries in memory, or on their way, need no new block. Repeats of a hash share a pack
        // and an offset, so sorting brings them together and the look at the previous entry skips
        // them.
        if ((e->Flags & kStreamingEntryReading) || e->RefCount > 0 ||
            (i > 0 && found[i - 1].Entry->NameHash == e->NameHash) || !SizesSound(e, RequiredChunkAlignment))
            continue;
        tried.push_back(e);
    }
    int64_t shortfall = 0;
    std::vector<void *> held;
    auto tryAlloc = [&](int size, int flags) -> void * {
        // Really allocating makes each test see the space left by those before it; looking at the
        // largest free block alone would count the same space several times.
        if (bLargestMalloc(flags) > size)
        {
            void *block = bMalloc(size, flags);
            held.push_back(block);
            return block;
        }
        // Adds the whole size of a block that does not fit, not the missing part: with 900 bytes
        // free, a block of 1000 adds 1000.
        shortfall += size;
        return nullptr;
    };
    // Unlike AllocFlags this does not fall back to the main pool, so the answer is about the
    // requested pool itself.
    int plainFlags = (pool & kPoolMask) ? ((pool & kPoolMask) | kAllocLow) : kAllocLow;
    std::vector<void *> firstPass(tried.size(), nullptr);
    // The first pass holds all read buffers at once, as if the reads were queued together.
    for (size_t i = 0; i < tried.size(); ++i)
    {
        bool compressed = (tried[i]->Flags & kStreamingEntryCompressed) != 0;
        firstPass[i] = tryAlloc(tried[i]->ChunkByteSize + RequiredChunkAlignment, compressed ? kAllocHigh : plainFlags);
    }
    for (size_t i = 0; i < tried.size(); ++i)
    {
        if (!(tried[i]->Flags & kStreamingEntryCompressed))
            continue;
        // The unpacked block is tried while its compressed block is still held, as in EntryLoaded,
        // and the compressed one is then given up to make room for the entries after it.
        tryAlloc(tried[i]->UncompressedSize + RequiredChunkAlignment, plainFlags);
        if (firstPass[i])
        {
            // Taken off the list first, or the final loop would free it a second time.
            held.erase(std::find(held.begin(), held.end(), firstPass[i]));
            bFree(firstPass[i]);
        }
    }
    for (void *block : held)
        bFree(block);
    // The sum is kept in 64 bits and capped, so a very large shortfall does not turn negative.
    return shortfall > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(shortfall);
}

int eStreamPackLoader::GetMemoryEntries(unsigned int *hashes, int count, void **out, int index)
{
    for (int i = 0; hashes && i < count; ++i)
    {
        if (hashes[i] == 0)
            continue;
        eStreamingEntry *e = GetStreamingEntry(hashes[i]);
        // Gives the allocator's address, not the aligned one. An entry still being read is
        // included, because its buffer is set when the read is queued.
        if (e && e->ChunkData)
            out[index++] = e->GetChunkData();
    }
    return index;
}

int eStreamPackLoader::DefragmentAllocation(void *block)
{
    for (eStreamingPack *p = LoadedStreamingPackList.GetHead(); !LoadedStreamingPackList.EndOfList(p); p = p->GetNext())
        for (int i = 0; i < p->StreamingEntryNumEntries; ++i)
        {
            eStreamingEntry *entry = &p->StreamingEntryTable[i];
            // A block with a read in flight stays where it is, because the read writes to its
            // present address.
            if (entry->ChunkData == 0 || entry->GetChunkData() != block || (entry->Flags & kStreamingEntryReading))
                continue;
            // The user of the data drops the old address before the move and gets the new one
            // after it. References and totals stay as they are, since the entry remains loaded
            // throughout.
            UnloadedStreamingEntryCallback(reinterpret_cast<bChunk *>(GetAlignedChunkDataPtr(entry->GetChunkData())),
                                           entry, p);
            entry->SetChunkData(MoveDefragmentAllocation(block));
            LoadedStreamingEntryCallback(reinterpret_cast<bChunk *>(GetAlignedChunkDataPtr(entry->GetChunkData())),
                                         entry, p);
            // Changes the list that is being walked, which works because the function returns
            // straight afterwards.
            LoadedStreamingPackList.Remove(p);
            LoadedStreamingPackList.AddHead(p);
            return 1;
        }
    // Tells the caller that the block belongs to no entry that can be moved here.
    return 0;
}

bool eLoadStreamingTexturePack(const char *filename, eStreamingPackCallback callback, void *param, int pool)
{
    // True means the pack is listed, not that its header has arrived;
    // eIsStreamingTexturePackLoaded or the callback tells that.
    return StreamingTexturePackLoader.CreateStreamingPack(filename, callback, param, pool) != nullptr;
}

namespace
{
// The texture form of the completion callback takes an int; the loader calls back with a pointer.
struct IntCallback
{
    eStreamingTextureCallback Callback;
    int Param;
};

void RunIntCallback(void *param)
{
    // The wrapper is freed before the call, so it must be run exactly once.
    IntCallback *call = static_cast<IntCallback *>(param);
    IntCallback copy = *call;
    delete call;
    copy.Callback(copy.Param);
}
} // namespace

void eLoadStreamingTexture(unsigned int *hashes, int count, eStreamingPackCallback callback, void *param, int pool)
{
    StreamingTexturePackLoader.LoadStreamingEntry(hashes, count, callback, param, pool);
}

void eLoadStreamingTexture(unsigned int *hashes, int count, eStreamingTextureCallback callback, int param, int pool)
{
    // No wrapper is made without a callback, since RunIntCallback would call through the null
    // pointer.
    if (!callback)
    {
        StreamingTexturePackLoader.LoadStreamingEntry(hashes, count, nullptr, nullptr, pool);
        return;
    }
    // Ownership of the wrapper passes to the request, and RunIntCallback frees it on completion,
    // also when nothing had to be read.
    StreamingTexturePackLoader.LoadStreamingEntry(hashes, count, RunIntCallback, new IntCallback{callback, param},
                                                  pool);
}

void eUnloadStreamingTexture(unsigned int *hashes, int count)
{
    StreamingTexturePackLoader.UnloadStreamingEntry(hashes, count);
}

void eUnloadStreamingTexturePack(const char *filename)
{
    // Drops one reference; the pack and its textures go with the last one.
    StreamingTexturePackLoader.DeleteStreamingPack(filename);
}

bool eIsStreamingTexturePackLoaded(const char *filename)
{
    eStreamingPack *pack = StreamingTexturePackLoader.GetLoadedStreamingPack(filename);
    // Also true for a pack whose header was refused; such a pack is listed but has no entries.
    return pack && pack->HeaderLoaded;
}

void eWaitForStreamingTexturePackLoading(const char *filename)
{
    StreamingTexturePackLoader.WaitForLoadingToFinish(filename);
}

void eUnloadAllStreamingTextures(const char *filename)
{
    // Releases the textures whatever their reference counts, while the pack and its header stay
    // for later loads.
    StreamingTexturePackLoader.UnloadAllStreamingEntries(filename);
}
