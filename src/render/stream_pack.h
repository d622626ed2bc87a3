#pragma once
// Streaming packs: files whose header lists many independently loadable entries (one solid or
// one texture each) by name hash with their byte ranges in the file. An eStreamPackLoader keeps
// the packs of one kind (StreamingSolidPackLoader, StreamingTexturePackLoader): it reads a pack's
// header once, then reads entries on demand in file order, decompresses them, hands them to the
// kind's callbacks and frees them at their last reference. The 64 load tables are shared by both
// loaders; a request that finds them all locked waits for one to free. Packs are slots of
// eStreamingPackSlotPool; the header and entry buffers come from the caller's pool when it has
// room, else the main pool. Main thread only; reads complete through the queued-file service.
#include "base/blist.h"
#include "render/texture_scan.h"

#include <cstdint>

struct bChunk;
struct eSolidListHeader;
struct TexturePackHeader;
class ResourceFile;

// 24 bytes, in a pack header's stream entry table sorted by ascending unsigned NameHash.
struct eStreamingEntry
{
    uint32_t NameHash;
    uint32_t ChunkByteOffset; // position in the file
    int32_t ChunkByteSize;    // bytes read
    int32_t UncompressedSize;
    uint8_t UserFlags;
    uint8_t Flags; // kStreamingEntry* bits
    uint16_t RefCount;
    uint32_t ChunkData; // run-time address of the allocated buffer

    unsigned char *GetChunkData() const
    {
        return reinterpret_cast<unsigned char *>(static_cast<uintptr_t>(ChunkData));
    }
    void SetChunkData(void *data) { ChunkData = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data)); }
};
static_assert(sizeof(eStreamingEntry) == 24, "eStreamingEntry lives in loaded data");

constexpr uint8_t kStreamingEntryCompressed = 0x01;
constexpr uint8_t kStreamingEntryReading = 0x10;
constexpr uint8_t kStreamingEntryUnloadOnArrival = 0x20;
// The last read of the entry failed; it holds no data.
constexpr uint8_t kStreamingEntryFailed = 0x40;

constexpr int kStreamingPackMinFileSize = 65;
constexpr int kStreamingPackFirstRead = 0x8000;
constexpr int kNumStreamingPackLoadTables = 64;

class eStreamingPack;
class eStreamPackLoader;
using eStreamingPackCallback = void (*)(void *param);

struct eStreamingPackHeaderLoadingInfo
{
    int HeaderChunksSize; // bytes of the first read
    int HeaderChunksMemCopied;
    eStreamingPackCallback LoadingDoneCallback;
    void *LoadingDoneCallbackParam;
};

struct eStreamingPackHeaderLoadingInfoPhase1
{
    const char *Filename;
    unsigned char *TempHeaderChunks; // the first read
    int TempHeaderChunksSize;
    int NextLoadPosition; // filled by the callback
    int NextLoadAmount;
};

struct eStreamingPackHeaderLoadingInfoPhase2
{
    const char *Filename;
    unsigned char *HeaderChunks;
    int HeaderChunksSize;
    int HeaderChunksMemCopied;
    eStreamingPack *pStreamingPack;
    // Filled by the callback.
    eStreamingEntry *StreamingEntryTable;
    int StreamingEntryNumEntries;
    eSolidListHeader *SolidListHeader;
    TexturePackHeader *pTexturePackHeader;
    int LoadResourceFilePosition;
    int LoadResourceFileAmount;
};

class eStreamingPack : public bTNode<eStreamingPack>
{
  public:
    const char *Filename; // shared string
    eStreamPackLoader *Loader;
    int16_t HeaderMemoryPoolNum;
    int8_t DisabledFlag; // while set no entry of the pack can be found
    eStreamingPackHeaderLoadingInfo *LoadingInfo;
    int HeaderLoaded;
    int HeaderSize;
    unsigned char *HeaderChunks;
    ResourceFile *pResourceFile; // the permanent part, or null
    eStreamingEntry *StreamingEntryTable;
    int StreamingEntryNumEntries;
    int NumLoadsPending;
    int NumLoadedStreamingEntries;
    int NumLoadedBytes;
    int RefCount;
    eSolidListHeader *SolidListHeader;
    TexturePackHeader *pTexturePackHeader;

    int GetHeaderMemoryEntries(void **out, int index);
};

struct eStreamingPackLoadTable
{
    int8_t MemoryPoolNum;
    int8_t Locked;
    int16_t NumLoadsPending;
    eStreamingPackCallback Callback;
    void *Param;
    eStreamPackLoader *StreamPackLoader;
};
extern eStreamingPackLoadTable QueuedLoadingTables[kNumStreamingPackLoadTables];

class eStreamPackLoader
{
  public:
    using EntryCallback = void (*)(bChunk *chunk, eStreamingEntry *entry, eStreamingPack *pack);
    using Phase1Callback = bool (*)(eStreamingPackHeaderLoadingInfoPhase1 *info);
    using Phase2Callback = bool (*)(eStreamingPackHeaderLoadingInfoPhase2 *info);
    using HeaderCallback = void (*)(eStreamingPack *pack);

    eStreamPackLoader(int alignment, EntryCallback loaded, EntryCallback unloaded, Phase1Callback phase1,
                      Phase2Callback phase2, HeaderCallback unloading_header);

    // Null when the file is missing or shorter than 65 bytes; a pack of that name gains a
    // reference (and its callback is not called).
    eStreamingPack *CreateStreamingPack(const char *filename, eStreamingPackCallback callback, void *param, int pool);
    int DeleteStreamingPack(const char *filename);
    eStreamingPack *GetLoadedStreamingPack(const char *filename);
    eStreamingPack *GetLoadedStreamingPack(unsigned int hash);
    eStreamingEntry *GetStreamingEntry(unsigned int hash, eStreamingPack *pack);
    eStreamingEntry *GetStreamingEntry(unsigned int hash);
    void LoadStreamingEntry(unsigned int *hashes, int count, eStreamingPackCallback callback, void *param, int pool);
    void UnloadStreamingEntry(unsigned int hash, eStreamingPack *pack);
    void UnloadStreamingEntry(unsigned int *hashes, int count);
    void UnloadAllStreamingEntries(const char *filename);
    bool IsLoading(const char *filename);
    void WaitForLoadingToFinish(const char *filename);
    int TestLoadStreamingEntry(unsigned int *hashes, int count, int pool, bool break_if_short);
    int GetMemoryEntries(unsigned int *hashes, int count, void **out, int index);
    // Relocates the loaded entry whose buffer is block while the car pool is compacted: unloaded
    // at the old place, moved by MoveDefragmentAllocation, loaded at the new one. 1, or 0 when no
    // entry of this loader owns the block.
    int DefragmentAllocation(void *block);
    unsigned char *GetAlignedChunkDataPtr(unsigned char *data) const;

    int RequiredChunkAlignment;
    EntryCallback LoadedStreamingEntryCallback;
    EntryCallback UnloadedStreamingEntryCallback;
    Phase1Callback LoadingHeaderPhase1Callback;
    Phase2Callback LoadingHeaderPhase2Callback;
    HeaderCallback UnloadingHeaderCallback;
    bTList<eStreamingPack> LoadedStreamingPackList; // most recently used first
    int NumLoadedStreamingPacks = 0;
    int NumLoadedStreamingEntries = 0;
    int NumLoadedBytes = 0;

    // Completion paths, public for the read callbacks.
    void HeaderPhase1(eStreamingPack *pack, unsigned char *first, int error);
    void HeaderPhase2(eStreamingPack *pack, int error);
    void HeaderPhase3(eStreamingPack *pack);
    void EntryLoaded(eStreamingPack *pack, eStreamingEntry *entry, eStreamingPackLoadTable *table, int error);

  private:
    void DestroyPack(eStreamingPack *pack);
    void UnloadEntry(eStreamingPack *pack, eStreamingEntry *entry);
    void FreeEntry(eStreamingPack *pack, eStreamingEntry *entry);
    void FailHeader(eStreamingPack *pack, const char *why);
    void LoadEntry(eStreamingPack *pack, eStreamingEntry *entry, eStreamingPackLoadTable *table);
};

extern eStreamPackLoader StreamingSolidPackLoader;
extern eStreamPackLoader StreamingTexturePackLoader;
// The pool in which compressed texture entries may be read, set by the global loading; -1: none.
extern int AllowCompressedStreamingTexturesInThisPoolNum;

// The header container of a pack's header read, its headers in the processor's order; null when
// the read cannot hold a chunk header.
bChunk *eSwapStreamingPackHeader(eStreamingPackHeaderLoadingInfoPhase2 *info);

// Clears the load tables and creates eStreamingPackSlotPool.
void InitStreamingPacks();
// Runs the requests that found every load table locked, while tables are free.
void ServiceQueuedStreamingLoads();

bool eLoadStreamingTexturePack(const char *filename, eStreamingPackCallback callback, void *param, int pool);
void eUnloadStreamingTexturePack(const char *filename);
bool eIsStreamingTexturePackLoaded(const char *filename);
void eWaitForStreamingTexturePackLoading(const char *filename);
void eUnloadAllStreamingTextures(const char *filename);
