#pragma once
// Speech::Cache: the speech sample cache, gSpeechCache. It keeps speech samples in a memory pool
// of its own (opened over one block of the main pool by Init) so that the police radio plays
// short lines without waiting for the disc: a sample is either held in memory (its data read
// behind its 64-byte record) or streamed (only the record exists; the stream reads the data from
// the speech sample file). The index holds at most 98 % of its 100 nodes; only samples of at most
// 5529 bytes are read into memory. When the pool or the index is full, unlocked and ready samples
// are evicted by four policies in a fixed order. The cache's pool also holds the slot pool of the
// scheduled speech events. Main thread only; read completions arrive through the queued files.
#include "attrib/hash_map.h"
#include "audio/audio_memory.h"

#include <cstdint>
#include <vector>

class SlotPool;
struct SPCHType_SampleRequestData;

namespace Speech
{
class Module;
struct SpeechSampleData;

// The index's node storage: the audio pool, one node more at each rebuild, home = the low 32 bits
// of the key modulo the capacity.
struct TablePolicy_FixedAudio
{
    static void *Alloc(unsigned int bytes);
    static void Free(void *pointer, unsigned int bytes);
    static unsigned int GrowRequest(unsigned int slots) { return slots + 1; }
    static unsigned int TableSize(unsigned int entries) { return entries; }
    static unsigned int KeyIndex(uint64_t key, unsigned int size) { return static_cast<uint32_t>(key) % size; }
    static unsigned int WrapIndex(unsigned int index, unsigned int size)
    {
        return index >= size ? index - size : index;
    }
};

constexpr unsigned int kSpchSampleMapProbeLimit = 100;

class SpchSampleMap
    : public Attrib::VecHashMap<uint64_t, SpeechSampleData, TablePolicy_FixedAudio, false, kSpchSampleMapProbeLimit>,
      public AudioMemBase
{
};

class Cache : public AudioMemBase
{
  public:
    static constexpr int kIndexNodes = 100;
    static constexpr float kIndexFill = 0.98f;
    // Requests of more bytes than this are streamed.
    static constexpr float kMaxCachedSampleBytes = 5529.6f;
    static constexpr int kEventSlots = 160;
    // A speaker id the inactive-speaker policy never evicts.
    static constexpr int kAnySpeaker = 0xFFFF;

    Cache() = default;
    Cache(const Cache &) = delete;
    Cache &operator=(const Cache &) = delete;
    ~Cache() override { Dump(); }

    // Once, and only with speech on: size bytes of the main pool become the cache's pool.
    void Init(int size);
    void Dump();
    SlotPool *GetEventPool() { return mEventPool; }

    bool IsCached(SPCHType_SampleRequestData *req, bool mustBeReady);
    // The indexed sample or null; a ready one of the request's size is marked used and locked.
    SpeechSampleData *GetSample(Module *m, SPCHType_SampleRequestData *req);
    // The indexed sample, or a new header-only record whose data is streamed; null when none fits.
    SpeechSampleData *GetUncached(Module *m, SPCHType_SampleRequestData *req);
    // A new record with room for the data, whose read is queued; the indexed record when the
    // sample is already indexed; null for a request above kMaxCachedSampleBytes or when none fits.
    SpeechSampleData *LoadSample(Module *m, SPCHType_SampleRequestData *req);
    static void LoadedSampleDataCB(void *param, int error);

    // 64-byte aligned, only when the pool's largest free block holds size bytes.
    void *Alloc(int size, unsigned int key);
    void Free(void *block);
    SpeechSampleData *MakeSpaceFor(SPCHType_SampleRequestData *req, bool withData);
    // Removes an indexed, unlocked sample from the index and frees it.
    void TossSample(SpeechSampleData *s);

    void FlushUncached();
    void FlushInactiveSpeakers();
    void FlushLRU();
    void FlushAllUnlocked();

    void AddSpeaker(int id);
    void RemoveSpeaker(int id);

    void Validate() {}
    void DebugPrints() {}
    void DebugPrintAllocations();

    // Bank bit i at key bit 2i, offset bit i at key bit 2i + 1.
    static uint64_t CreateKey(int bank, int offset);

    std::vector<int> *mSpeakers = nullptr;
    void *mCache = nullptr;
    int mCacheSize = 0;
    int mInitialMemFree = 0;
    SlotPool *mEventPool = nullptr;
    SpchSampleMap mIndex;

  private:
    bool IndexHasRoom() const;
    uint64_t KeyOf(const SPCHType_SampleRequestData *req) const;
    // The sample's data offset in the module's speech file.
    static uint32_t DataOffset(Module *m, const SPCHType_SampleRequestData *req);
    // Evicts every unlocked, ready sample for which pick holds.
    template <typename Pick>
    void Flush(Pick pick);
};
} // namespace Speech

// The number of the memory pool Init opened for the cache; -1 before.
extern int SpeechMemoryPool;
// Development switches: diagnostic printing only.
extern int SPEECH_CACHE_STATS;
extern int PRINT_SPEECH_CACHE_IO;

inline Speech::Cache gSpeechCache;
