/*
 * Manages the lifetime of queued speech events and their samples, and keeps the lookup tables the
 * speech engine searches by event id or simulation handle. An event takes a slot of the cache's
 * event pool, gathers samples that stay locked while attached, and releases those locks when
 * destroyed; the sample memory itself belongs to the cache. The tables insert at the upper bound
 * of their key, and the lookups by event id rely on that order for binary search.
 * EventHistory::Init has to run before anything can be recorded, because Touch updates existing
 * entries and creates none.
 */
#include "speech/speech_types.h"

#include "attrib/attrib_classes.h"
#include "attrib/database.h"
#include "base/bmath.h"
#include "base/slot_pool.h"
#include "speech/speech_cache.h"
#include "speech/speech_manager.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

namespace Speech
{
// ---- ScheduledSpeechEvent ----

ScheduledSpeechEvent::ScheduledSpeechEvent()
    : entry_time(WorldTimer), playback_time(WorldTimer), frameindex(Manager::m_frameindex++)
{
}

ScheduledSpeechEvent::~ScheduledSpeechEvent()
{
    for (SpeechSampleData *&sample : assoc_samples)
    {
        // Clearing the lock doesn't free the sample; it only lets the cache flush it again.
        if (sample != nullptr && sample->lock)
            sample->lock = false;
        sample = nullptr;
    }
    curndx = 0;
    assoc_samples_prep = 0;
    // The library's current event must not outlive it: its sample requests would attach to a
    // freed slot.
    if (Manager::mCurrentEvent == this)
        Manager::mCurrentEvent = nullptr;
    SampleReqList &requests = Manager::mSampleRequests;
    // remove_if moves the requests of other events to the front in their existing order, and the
    // loop then pops the leftover tail until the end meets owned.
    auto owned = std::remove_if(requests.begin(), requests.end(),
                                [this](const SPCHSampleRequest &r) { return r.owner == this; });
    while (requests.end() != owned)
        requests.pop_back();
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so callers must test what they get.
void *ScheduledSpeechEvent::operator new(std::size_t size, unsigned payloadSize) noexcept
{
    SlotPool *pool = gSpeechCache.GetEventPool();
    // A payload past the slot would run into the next event's record.
    if (pool == nullptr || payloadSize > kMaxSpeechPayload || size > sizeof(ScheduledSpeechEvent) ||
        pool->SlotSize < kSpeechEventSlotSize || pool->IsFull())
        return nullptr;
    return pool->Malloc();
}

void ScheduledSpeechEvent::operator delete(void *mem)
{
    SlotPool *pool = gSpeechCache.GetEventPool();
    if (mem != nullptr && pool != nullptr)
        pool->Free(mem);
}

// The language calls this form only when a constructor throws after the matching operator new; an
// ordinary delete uses the one above.
void ScheduledSpeechEvent::operator delete(void *mem, unsigned)
{
    operator delete(mem);
}

void *ScheduledSpeechEvent::GetData(unsigned *size)
{
    // Reports the full capacity, not the payload size that was passed to operator new.
    if (size != nullptr)
        *size = kMaxSpeechPayload;
    return reinterpret_cast<unsigned char *>(this) + sizeof(ScheduledSpeechEvent);
}

const void *ScheduledSpeechEvent::GetData() const
{
    return reinterpret_cast<const unsigned char *>(this) + sizeof(ScheduledSpeechEvent);
}

unsigned char ScheduledSpeechEvent::ReserveSample()
{
    return curndx++;
}

void ScheduledSpeechEvent::AddSample(SpeechSampleData *s, unsigned char index)
{
    // An explicit index comes from ReserveSample, which has already advanced curndx. With curndx
    // 0, reserving returns 0 and leaves 1; a sample added with 255 then takes slot 1, and the
    // reserved one can still arrive later in slot 0.
    unsigned slot = index == 255 ? curndx : index;
    // A sentence longer than the slots, or a sample the cache could not make, attaches nothing:
    // the event then never becomes ready and expires.
    if (s == nullptr || slot >= static_cast<unsigned>(kMaxEventSamples))
        return;
    s->lock = true;
    assoc_samples[slot] = s;
    if (index == 255)
        ++curndx;
}

bool ScheduledSpeechEvent::sort_nested_priority(const ScheduledSpeechEvent *a, const ScheduledSpeechEvent *b)
{
    // Events equal in all three keys compare false both ways, as a sort predicate must.
    if (a->priority != b->priority)
        return a->priority > b->priority;
    if (a->entry_time.mStart != b->entry_time.mStart)
        return a->entry_time.mStart < b->entry_time.mStart;
    return a->frameindex < b->frameindex;
}

// ---- SpeechSampleData ----

SpeechSampleData *SpeechSampleData::Construct(SPCHType_SampleRequestData *req, unsigned key, bool withData)
{
    // A negative numBytes would turn into a huge value in the unsigned sum below.
    if (req == nullptr || req->numBytes < 0)
        return nullptr;
    // Summed in 64 bits so the header can't overflow the total before the range check. For 1000
    // bytes the record takes 1064 with data and 64 without.
    uint64_t bytes = kHeaderSize + (withData ? static_cast<uint64_t>(req->numBytes) : 0);
    if (bytes > INT32_MAX)
        return nullptr;
    void *mem = gSpeechCache.Alloc(static_cast<int>(bytes), key);
    if (mem == nullptr)
        return nullptr;
    // This form of new leaves the plain fields without a value, so every one is assigned below.
    SpeechSampleData *s = new (mem) SpeechSampleData;
    // Holds the sample's length even when no data is kept in memory.
    s->size = static_cast<uint32_t>(req->numBytes);
    s->ready = false;
    s->age = 0;
    s->speakerID = req->subID;
    s->eventID = static_cast<SPCHType_1_EventID>(req->eventSpec.eventID);
    s->HSTRM = -1;
    s->lock = true;
    s->cached = withData;
    s->t_req = WorldTimer;
    s->t_load = Timer(0);
    s->t_play = Timer(0);
    s->dataoffset = 0;
    return s;
}

void SpeechSampleData::Destruct(SpeechSampleData *s)
{
    if (s != nullptr)
        gSpeechCache.Free(s);
}

// ---- EventHistory ----

void EventHistory::Init()
{
    clear();
    if (Attrib::Class *speechClass = Attrib::Gen::speech::GetClass())
    {
        // A key of 0 ends the walk over the collections.
        for (uint32_t key = speechClass->GetFirstCollection(); key != 0; key = speechClass->GetNextCollection(key))
        {
            Attrib::Gen::speech speech(key);
            Insert(HistoryPair{static_cast<SPCHType_1_EventID>(speech.SpeechID()), History{}});
        }
    }
    Reset();
}

bool EventHistory::Insert(const HistoryPair &pair)
{
    iterator at = std::upper_bound(begin(), end(), pair.id,
                                   [](SPCHType_1_EventID id, const HistoryPair &p) { return id < p.id; });
    return insert(at, pair);
}

History *EventHistory::Find(SPCHType_1_EventID id)
{
    // lower_bound lands on the first entry not below id, so with duplicate ids the earliest
    // inserted one is found, and the equality test rejects a mere neighbour.
    iterator at =
        std::lower_bound(begin(), end(), id, [](const HistoryPair &p, SPCHType_1_EventID key) { return p.id < key; });
    return at != end() && at->id == id ? &at->history : nullptr;
}

int EventHistory::GetCount(SPCHType_1_EventID id)
{
    const History *h = Find(id);
    // A known event that was never said gives 0, which keeps it distinct from an unknown one.
    return h != nullptr ? h->count : -1;
}

Timer EventHistory::GetTime(SPCHType_1_EventID id)
{
    const History *h = Find(id);
    return h != nullptr ? h->time : Timer(0);
}

History *EventHistory::Touch(SPCHType_1_EventID id, unsigned short speaker)
{
    History *h = Find(id);
    if (h == nullptr)
        return nullptr;
    h->time = WorldTimer;
    ++h->count;
    // Speakers 2 and 5 give 4 | 32 = 36; a repeat by either raises count but leaves the bits
    // unchanged.
    if (speaker <= 9)
        h->speakers = static_cast<uint16_t>(h->speakers | (1u << speaker));
    return h;
}

void EventHistory::Reset()
{
    // Clears the histories but keeps the ids, so Find and Touch work on without another Init.
    for (HistoryPair &pair : *this)
        pair.history = History{};
}

// ---- SpeechHashIDMap ----

bool SpeechHashIDMap::Add(unsigned hash, SPCHType_1_EventID id)
{
    // upper_bound passes the key first and the element second, the reverse of lower_bound, hence
    // the swapped lambda parameters in GetHash.
    iterator at = std::upper_bound(begin(), end(), id,
                                   [](SPCHType_1_EventID key, const SpeechEventPair &p) { return key < p.id; });
    return insert(at, SpeechEventPair{hash, id});
}

SPCHType_1_EventID SpeechHashIDMap::GetID(unsigned hash) const
{
    // The pairs are ordered by id, not by hash, so this has to be a linear scan.
    for (const SpeechEventPair &pair : *this)
        if (pair.hash == hash)
            return pair.id;
    return kSPCH1_EventID_MaxEventID;
}

unsigned SpeechHashIDMap::GetHash(SPCHType_1_EventID id) const
{
    const_iterator at = std::lower_bound(begin(), end(), id,
                                         [](const SpeechEventPair &p, SPCHType_1_EventID key) { return p.id < key; });
    return at != end() && at->id == id ? at->hash : 0;
}

// ---- copMap ----

namespace
{
uintptr_t HandleOrder(const HSIMABLE__ *h)
{
    // Comparing unrelated pointers with < has no specified result; the integer value gives a
    // consistent order.
    return reinterpret_cast<uintptr_t>(h);
}
} // namespace

void copMap::Add(HSIMABLE__ *h, JVXCop *cop)
{
    iterator at = std::upper_bound(begin(), end(), HandleOrder(h),
                                   [](uintptr_t key, const copPair &p) { return key < HandleOrder(p.hsimable); });
    insert(at, copPair{h, cop});
}

JVXCop *copMap::Remove(HSIMABLE__ *h)
{
    for (iterator it = begin(); it != end(); ++it)
    {
        if (it->hsimable == h)
        {
            // Copied out before erase, which invalidates the iterator. The voice isn't deleted
            // here.
            JVXCop *cop = it->cop;
            erase(it);
            return cop;
        }
    }
    return nullptr;
}

void copMap::ModifyHandle(HSIMABLE__ *from, HSIMABLE__ *to)
{
    // Taking the pair out and adding it again under its new handle keeps the map sorted.
    for (iterator it = begin(); it != end(); ++it)
    {
        if (it->hsimable == from)
        {
            JVXCop *cop = it->cop;
            erase(it);
            Add(to, cop);
            // Must leave at once, since erase and Add have both changed the vector being walked.
            return;
        }
    }
}

JVXCop *copMap::Find(HSIMABLE__ *h) const
{
    for (const copPair &pair : *this)
        if (pair.hsimable == h)
            return pair.cop;
    return nullptr;
}
// ---- VoiceList ----

void VoiceList::Shuffle()
{
    const int n = static_cast<int>(size());
    // An empty list never reaches bRandom. The drawn index has to lie below n, and an element may
    // be swapped with itself.
    for (int i = 0; i < n; ++i)
        std::swap((*this)[i], (*this)[bRandom(n)]);
}
} // namespace Speech
