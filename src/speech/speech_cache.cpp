/*
 * Finds speech samples by a 64-bit key built from bank number and offset, and keeps their records
 * in a private pool cut from the main pool. On a miss, LoadSample queues a file read into a new
 * record, while GetUncached makes a record without room for data. Both go through MakeSpaceFor,
 * which runs the flush policies between attempts, and then add the result to mIndex. A queued read
 * ends in LoadedSampleDataCB, which sets ready; the policies pass over records that are not ready,
 * are locked or are held by Manager. Alloc returns null until Init has opened the pool.
 */
#include "speech/speech_cache.h"

#include "audio/sound_switches.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "base/message_system.h"
#include "base/slot_pool.h"
#include "data/queued_file.h"
#include "main/timer.h"
#include "sound/spch.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "speech/speech_types.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

int SpeechMemoryPool = -1;
int SPEECH_CACHE_STATS = 0;
int PRINT_SPEECH_CACHE_IO = 0;

namespace
{
// bMalloc flags: 64-byte alignment.
constexpr int kAlign64 = 64 << ALLOC_ALIGNMENT_SHIFT;

// The completion record of a sample read.
struct SampleLoad
{
    Speech::Module *module;
    Speech::SpeechSampleData *sample;
};
} // namespace

namespace Speech
{
void *TablePolicy_FixedAudio::Alloc(unsigned int bytes)
{
    return gAudioMemoryManager.AllocateMemory(static_cast<int>(bytes), "SpeechSampleMap node", false);
}

void TablePolicy_FixedAudio::Free(void *pointer, unsigned int)
{
    gAudioMemoryManager.FreeMemory(pointer);
}

// Interleaving keeps both numbers whole in one key: bank 2 gives 4, offset 3 gives 2 + 8, so the
// key is 14.
uint64_t Cache::CreateKey(int bank, int offset)
{
    // The post office keys its ports the same way: bank bits even, offset bits odd.
    return Vexil::System::CreateKey(UCrc32(static_cast<unsigned int>(bank)), UCrc32(static_cast<unsigned int>(offset)));
}

void Cache::Init(int size)
{
    // A second call does nothing while the pool is open; Dump clears mCache, after which Init can
    // run again.
    if (!IsSpeechEnabled || mCache != nullptr)
        return;
    const int pool = bGetFreeMemoryPoolNum();
    if (pool < 0)
    {
        bReleasePrintf("Speech cache: no memory pool number is free\n");
        return;
    }
    mCache = bMalloc(size, MAIN_MEMORY_POOL);
    if (mCache == nullptr)
        return;
    mCacheSize = size;
    // Published only once the block exists, so a failed Init leaves the number at -1 and mCache
    // null.
    SpeechMemoryPool = pool;
    bInitMemoryPool(SpeechMemoryPool, mCache, size, "Speech Cache Memory Pool");
    mSpeakers = new std::vector<int>;
    // The slots lie inside the cache's own pool, so this must follow bInitMemoryPool, and Dump
    // deletes them before that pool closes.
    mEventPool = bNewSlotPool(kSpeechEventSlotSize, kEventSlots, "CACHE: Speech Event slotpool", SpeechMemoryPool);
    // The events never take memory beyond their slots.
    if (mEventPool != nullptr)
        mEventPool->ClearFlag(SLOTPOOL_FLAG_OVERFLOW_IF_FULL);
    // Measured after the event slots are taken, so their share is not counted as free.
    mInitialMemFree = bCountFreeMemory(SpeechMemoryPool);
    mIndex.Reserve(kIndexNodes);
}

void Cache::Dump()
{
    if (mEventPool != nullptr)
    {
        bDeleteSlotPool(mEventPool);
        mEventPool = nullptr;
    }
    // The samples go back to the pool before the pool itself closes.
    for (unsigned int i = 0; i < mIndex.Capacity(); ++i)
    {
        if (mIndex.ValidIndex(i))
            SpeechSampleData::Destruct(mIndex.GetPtrAtIndex(i));
    }
    mIndex.Clear();
    // Ends the old index and builds an empty one in its place. The member must be a live object
    // again, because ~Cache destroys it once more after Dump returns.
    std::destroy_at(&mIndex);
    std::construct_at(&mIndex);
    if (mCache != nullptr)
    {
        // The pool is closed while its block still exists; only then does the block return to the
        // main pool.
        bCloseMemoryPool(SpeechMemoryPool);
        bFree(mCache);
        mCache = nullptr;
        mCacheSize = 0;
        SpeechMemoryPool = -1;
    }
    delete mSpeakers;
    mSpeakers = nullptr;
}

uint64_t Cache::KeyOf(const SPCHType_SampleRequestData *req) const
{
    return CreateKey(req->bankNum, req->sampleOffset);
}

// A bank at 4096 and a sample offset of 512 give 4608; without a module the bank counts as 0.
uint32_t Cache::DataOffset(Module *m, const SPCHType_SampleRequestData *req)
{
    const int bank = m != nullptr ? m->GetBankOffset(req->bankNum) : 0;
    return static_cast<uint32_t>(bank) + static_cast<uint32_t>(req->sampleOffset);
}

bool Cache::IndexHasRoom() const
{
    // With a capacity of 100 the limit is 98. The test runs before the add, so at 98 entries one
    // more still goes in, and at 99 it is refused.
    return mIndex.Size() <= static_cast<unsigned int>(static_cast<float>(mIndex.Capacity()) * kIndexFill);
}

bool Cache::IsCached(SPCHType_SampleRequestData *req, bool mustBeReady)
{
    if (!IsSpeechEnabled || req == nullptr)
        return false;
    // Kept as the system has it: key 0 (bank handle 0, offset 0) is never reported as cached.
    const uint64_t key = KeyOf(req);
    if (key == 0)
        return false;
    const SpeechSampleData *s = mIndex.Find(key);
    // With mustBeReady false, a sample whose read is still under way counts as cached too.
    return s != nullptr && (!mustBeReady || s->ready);
}

SpeechSampleData *Cache::GetSample(Module *, SPCHType_SampleRequestData *req)
{
    SpeechSampleData *s = mIndex.Find(KeyOf(req));
    // A record that fails this test is still returned, but unmarked and unlocked by this call, so
    // a non-null result does not prove that the data has arrived.
    if (s != nullptr && s->size == static_cast<uint32_t>(req->numBytes) && s->ready)
    {
        ++s->age;
        s->t_req = WorldTimer;
        s->t_play = Timer(0);
        s->lock = true;
    }
    return s;
}

SpeechSampleData *Cache::GetUncached(Module *m, SPCHType_SampleRequestData *req)
{
    const uint64_t key = KeyOf(req);
    if (SpeechSampleData *indexed = mIndex.Find(key))
        return indexed;
    SpeechSampleData *s = MakeSpaceFor(req, false);
    if (s == nullptr)
        return nullptr;
    s->cached = false;
    // There is no read to wait for, so the record is ready at once. Being uncached and unlocked,
    // it is also among the first that MakeSpaceFor gives up.
    s->ready = true;
    s->lock = false;
    s->t_req = WorldTimer;
    s->t_play = Timer(0);
    s->dataoffset = DataOffset(m, req);
    mIndex.Add(key, s);
    return s;
}

SpeechSampleData *Cache::LoadSample(Module *m, SPCHType_SampleRequestData *req)
{
    // 5529 bytes still pass; 5530 are refused.
    if (m == nullptr || static_cast<float>(req->numBytes) > kMaxCachedSampleBytes)
        return nullptr;
    const uint64_t key = KeyOf(req);
    // A second request for a sample already indexed shares its record: a second copy would lie
    // outside the index, where no policy could ever free it.
    if (SpeechSampleData *indexed = mIndex.Find(key))
        return indexed;
    SpeechSampleData *s = MakeSpaceFor(req, true);
    if (s == nullptr)
        return nullptr;
    // Added only after MakeSpaceFor, which may itself remove entries, and before the read is
    // queued, so a repeated request finds this record.
    mIndex.Add(key, s);
    s->dataoffset = DataOffset(m, req);
    // Owned by the completion callback, which deletes it.
    auto *load = new SampleLoad{m, s};
    if (PRINT_SPEECH_CACHE_IO)
        bReleasePrintf("Speech cache: reading %u bytes at %u\n", s->size, s->dataoffset);
    // The read writes straight into the record, so the record has to stay in place until the
    // callback has run.
    AddQueuedFile(s->GetData(), m->GetFilename(), static_cast<int>(s->dataoffset), static_cast<int>(s->size),
                  &Cache::LoadedSampleDataCB, load, nullptr);
    return s;
}

void Cache::LoadedSampleDataCB(void *param, int error)
{
    auto *load = static_cast<SampleLoad *>(param);
    SpeechSampleData *s = load->sample;
    // A failed read leaves no stream header behind, so that playing it fails its event cleanly
    // instead of streaming whatever the memory held.
    if (error != 0 && s->size > 0)
        s->GetData()[0] = 0;
    // Set after a failed read as well; otherwise Flush would pass over the record for good and its
    // node would stay taken.
    s->ready = true;
    // The load counts towards the age that FlushLRU tests: from 0 it makes 1, and the first
    // successful GetSample makes 2, beyond that policy's limit.
    ++s->age;
    s->t_load = WorldTimer;
    delete load;
}

void *Cache::Alloc(int size, unsigned int)
{
    // The largest single block decides, not the total: two separate free blocks of 4000 bytes
    // cannot serve a request for 5000. mCache is tested first because the pool number is -1
    // without it.
    if (mCache == nullptr || size < 0 || bLargestMalloc(SpeechMemoryPool) < size)
        return nullptr;
    return bMalloc(size, SpeechMemoryPool | kAlign64);
}

void Cache::Free(void *block)
{
    if (block != nullptr)
        bFree(block);
}

// Makes up to five attempts, one before each policy and one after the last, and stops at the first
// success so that no more is evicted than needed. A full index skips the attempt and goes straight
// to the next policy. The caller must add the returned record to the index.
SpeechSampleData *Cache::MakeSpaceFor(SPCHType_SampleRequestData *req, bool withData)
{
    static constexpr void (Cache::*kPolicies[])() = {&Cache::FlushUncached, &Cache::FlushInactiveSpeakers,
                                                     &Cache::FlushLRU, &Cache::FlushAllUnlocked};
    for (auto policy : kPolicies)
    {
        if (IndexHasRoom())
        {
            if (SpeechSampleData *s = SpeechSampleData::Construct(req, 0, withData))
                return s;
        }
        (this->*policy)();
    }
    if (!IndexHasRoom())
        return nullptr;
    return SpeechSampleData::Construct(req, 0, withData);
}

// The search goes by pointer, since the caller has no key; a record outside the index is left
// alone. The pointer must still be valid, because its lock is read before the search.
void Cache::TossSample(SpeechSampleData *s)
{
    if (s == nullptr || s->lock || Manager::HoldsSample(s))
        return;
    for (unsigned int i = 0; i < mIndex.Capacity(); ++i)
    {
        if (mIndex.ValidIndex(i) && mIndex.GetPtrAtIndex(i) == s)
        {
            mIndex.RemoveIndex(i);
            SpeechSampleData::Destruct(s);
            return;
        }
    }
}

template <typename Pick>
void Cache::Flush(Pick pick)
{
    // Removal shifts entries back, so the keys are gathered before any is removed.
    std::vector<uint64_t> keys;
    for (unsigned int i = 0; i < mIndex.Capacity(); ++i)
    {
        if (!mIndex.ValidIndex(i))
            continue;
        const SpeechSampleData *s = mIndex.GetPtrAtIndex(i);
        // The lock alone does not tell: the stream unlocks a sample it has played while its line
        // still holds it, and a sample shared by two lines is unlocked when the first one goes.
        if (!s->lock && s->ready && !Manager::HoldsSample(s) && pick(*s))
            keys.push_back(mIndex.GetKeyAtIndex(i));
    }
    for (uint64_t key : keys)
    {
        // The pointer is fetched before the removal, after which the key would no longer lead to
        // it.
        SpeechSampleData *s = mIndex.Find(key);
        mIndex.Remove(key);
        SpeechSampleData::Destruct(s);
    }
    if (SPEECH_CACHE_STATS && !keys.empty())
        bReleasePrintf("Speech cache: %u samples evicted, %u indexed\n", static_cast<unsigned>(keys.size()),
                       mIndex.Size());
}

void Cache::FlushUncached()
{
    Flush([](const SpeechSampleData &s) { return !s.cached; });
}

// With speakers 3 and 7 listed, a cached sample of speaker 5 goes and one of speaker 3 stays.
// Without a list, every speaker except kAnySpeaker counts as inactive.
void Cache::FlushInactiveSpeakers()
{
    Flush(
        [this](const SpeechSampleData &s)
        {
            if (!s.cached || s.speakerID == kAnySpeaker)
                return false;
            return mSpeakers == nullptr ||
                   std::find(mSpeakers->begin(), mSpeakers->end(), s.speakerID) == mSpeakers->end();
        });
}

// Goes by the use count in age, not by the time stamps: a sample at age 1 goes, one at age 2
// stays.
void Cache::FlushLRU()
{
    Flush([](const SpeechSampleData &s) { return s.cached && s.age <= 1; });
}

// The last resort, which takes active speakers and kAnySpeaker too. Locked, unready or held
// samples still remain, so MakeSpaceFor can fail even after it.
void Cache::FlushAllUnlocked()
{
    Flush([](const SpeechSampleData &s) { return s.cached; });
}

// An id is listed once however often it is added, so a single RemoveSpeaker drops it. Before Init
// there is no list and the call has no effect.
void Cache::AddSpeaker(int id)
{
    if (mSpeakers != nullptr && std::find(mSpeakers->begin(), mSpeakers->end(), id) == mSpeakers->end())
        mSpeakers->push_back(id);
}

void Cache::RemoveSpeaker(int id)
{
    if (mSpeakers != nullptr)
        mSpeakers->erase(std::remove(mSpeakers->begin(), mSpeakers->end(), id), mSpeakers->end());
}

void Cache::DebugPrintAllocations()
{
    if (mCache == nullptr)
        return;
    bMemoryPrintAllocationsByAddress(SpeechMemoryPool, 0, INT_MAX);
    for (unsigned int i = 0; i < mIndex.Capacity(); ++i)
    {
        if (!mIndex.ValidIndex(i))
            continue;
        const SpeechSampleData *s = mIndex.GetPtrAtIndex(i);
        // A record shown as locked, or without ready, is one that Flush passes over; a hold by
        // Manager does not appear here.
        bReleasePrintf("Speech cache: node %u: %u bytes at %u, speaker %d, age %d%s%s%s\n", i, s->size, s->dataoffset,
                       s->speakerID, s->age, s->cached ? ", cached" : "", s->ready ? ", ready" : "",
                       s->lock ? ", locked" : "");
    }
}
} // namespace Speech
