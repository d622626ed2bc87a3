/*
 * Exercises the speech system's small records and sorted tables one at a time: pooled events with
 * their payloads, sample records in the cache, request ordering, the per-id history, attribute
 * reads and two lookup maps. The record tests share global state (the cache, the world clock and
 * the manager's static members), so their fixture prepares it before a test and restores or
 * empties it afterwards. The history and attribute tests load a generated attribute pack first and
 * read through it. The request and map tests need no setup and work on local values.
 */
#include "speech/speech_types.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "audio/sound_switches.h"
#include "base/slot_pool.h"
#include "speech/speech_cache.h"
#include "speech/speech_manager.h"
#include "support/speech_data_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
using Speech::ScheduledSpeechEvent;
using Speech::SpeechSampleData;

SPCHType_1_EventID Id(unsigned id)
{
    return static_cast<SPCHType_1_EventID>(id);
}

// The speech cache (and with it the event pool) as the sound manager sets it up at boot.
class SpeechRecordTest : public testing::Test
{
  protected:
    // The enable flag and the clock are saved before they are touched, because TearDown must hand
    // them back to whatever runs next in the process. The frame counter starts at 0 since the
    // tests compare exact frameindex values.
    void SetUp() override
    {
        mSpeechOn = IsSpeechEnabled;
        mWorldTime = WorldTimer;
        IsSpeechEnabled = 1;
        gSpeechCache.Init(0x1B000);
        ASSERT_NE(gSpeechCache.GetEventPool(), nullptr);
        Speech::Manager::m_frameindex = 0;
        Speech::Manager::mSampleRequests.clear();
        Speech::Manager::mCurrentEvent = nullptr;
    }
    // Events go before samples: destroying an event unlocks the samples attached to it, so those
    // must still exist. Both have to be gone before Dump gives up the memory they live in.
    void TearDown() override
    {
        for (ScheduledSpeechEvent *ev : mEvents)
            delete ev;
        for (SpeechSampleData *s : mSamples)
            SpeechSampleData::Destruct(s);
        Speech::Manager::mSampleRequests.clear();
        gSpeechCache.Dump();
        IsSpeechEnabled = mSpeechOn;
        WorldTimer = mWorldTime;
    }

    // The number in the placement form is the payload size in bytes. A refused allocation yields
    // null without running the constructor, and null is not recorded, so TearDown deletes real
    // events.
    ScheduledSpeechEvent *Make(unsigned payload = 0)
    {
        ScheduledSpeechEvent *ev = new (payload) ScheduledSpeechEvent;
        if (ev != nullptr)
            mEvents.push_back(ev);
        return ev;
    }
    // The event must come from Make and still be listed, as erase needs a valid position.
    // Unlisting it first keeps TearDown from deleting it a second time.
    void Destroy(ScheduledSpeechEvent *ev)
    {
        mEvents.erase(std::find(mEvents.begin(), mEvents.end(), ev));
        delete ev;
    }
    // The subID 3 and eventID 42 are what the sample test later reads back as speakerID and
    // eventID. The result is null when the cache refuses the size.
    SpeechSampleData *Sample(int numBytes = 100, bool withData = false)
    {
        SPCHType_SampleRequestData req = {};
        req.numBytes = numBytes;
        req.subID = 3;
        req.eventSpec.eventID = 42;
        SpeechSampleData *s = SpeechSampleData::Construct(&req, 0, withData);
        if (s != nullptr)
            mSamples.push_back(s);
        return s;
    }

    int mSpeechOn = 0;
    Timer mWorldTime;
    std::vector<ScheduledSpeechEvent *> mEvents;
    std::vector<SpeechSampleData *> mSamples;
};

TEST_F(SpeechRecordTest, AnEventAndItsWholePayloadShareOneSlot)
{
    // The clock is set before the events are made, because construction stamps both entry_time and
    // playback_time from it while finish_time stays 0.
    WorldTimer = Timer(5000);
    ScheduledSpeechEvent *first = Make(Speech::kMaxSpeechPayload);
    ScheduledSpeechEvent *second = Make(Speech::kMaxSpeechPayload);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(gSpeechCache.GetEventPool()->IsInPool(first));
    EXPECT_EQ(first->ID, kSPCH1_EventID_MaxEventID);
    EXPECT_EQ(first->entry_time.GetPackedTime(), 5000);
    EXPECT_EQ(first->playback_time.GetPackedTime(), 5000);
    EXPECT_EQ(first->finish_time.GetPackedTime(), 0);
    EXPECT_EQ(first->frameindex, 0);
    EXPECT_EQ(second->frameindex, 1);
    EXPECT_EQ(Speech::Manager::m_frameindex, 2);

    unsigned size = 0;
    auto *payload = static_cast<unsigned char *>(first->GetData(&size));
    EXPECT_EQ(size, Speech::kMaxSpeechPayload);
    // The payload has no allocation of its own; it starts at the first byte after the record,
    // inside the same slot.
    EXPECT_EQ(payload, reinterpret_cast<unsigned char *>(first) + sizeof(ScheduledSpeechEvent));
    // Filling a whole payload must leave every other event's record alone, wherever it lies.
    memset(payload, 0xAB, Speech::kMaxSpeechPayload);
    memset(second->GetData(), 0xCD, Speech::kMaxSpeechPayload);
    EXPECT_EQ(first->ID, kSPCH1_EventID_MaxEventID);
    EXPECT_EQ(second->ID, kSPCH1_EventID_MaxEventID);
    EXPECT_EQ(second->frameindex, 1);
    EXPECT_EQ(first->assoc_samples[Speech::kMaxEventSamples - 1], nullptr);
    EXPECT_EQ(static_cast<unsigned char *>(second->GetData())[0], 0xCD);
    EXPECT_EQ(payload[Speech::kMaxSpeechPayload - 1], 0xAB);
}

TEST_F(SpeechRecordTest, TheFullPoolAndAnOversizedPayloadAreRefused)
{
    // One byte over the limit is refused even with the pool empty. Construction takes the next
    // frame index, so a counter still at 0 shows that the constructor did not run.
    EXPECT_EQ(Make(Speech::kMaxSpeechPayload + 1), nullptr);
    EXPECT_EQ(Speech::Manager::m_frameindex, 0) << "a refused event was constructed";
    for (int i = 0; i < Speech::kNumSpeechEventSlots; ++i)
        ASSERT_NE(Make(4), nullptr) << i;
    EXPECT_EQ(Make(4), nullptr);
    // With the pool full, the slot released here is the one the next Make has to reuse.
    Destroy(mEvents.front());
    EXPECT_NE(Make(4), nullptr) << "a freed slot is used again";

    // The events are deleted by hand while their pool still exists, and the list is cleared so
    // that TearDown does not delete them again after this early Dump.
    for (ScheduledSpeechEvent *ev : mEvents)
        delete ev;
    mEvents.clear();
    gSpeechCache.Dump();
    EXPECT_EQ(Make(4), nullptr) << "without the cache there is no pool";
}

TEST_F(SpeechRecordTest, QueueOrderIsPriorityThenEntryThenCreation)
{
    struct Row
    {
        int priority;
        int entry;
        const char *name;
    };
    // Created in this order; entry times compare as signed ticks.
    const Row rows[] = {
        {10, 0, "late in frame"}, {10, -4, "earlier entry"}, {20, 100, "higher priority"},
        {10, 0, "created last"},  {0, -100, "lowest"},
    };
    std::vector<ScheduledSpeechEvent *> queue;
    for (const Row &row : rows)
    {
        ScheduledSpeechEvent *ev = Make();
        ev->priority = static_cast<uint8_t>(row.priority);
        ev->entry_time = Timer(row.entry);
        queue.push_back(ev);
    }
    std::sort(queue.begin(), queue.end(), ScheduledSpeechEvent::sort_nested_priority);
    // Row 2 leads with priority 20 despite its late entry. Among the rows of priority 10, entry -4
    // comes before 0, and the two rows tied at 0 keep creation order, 0 then 3. Row 4 is last
    // although it entered earliest. Make appends to mEvents, so these numbers index both lists.
    const int expected[] = {2, 1, 0, 3, 4};
    for (size_t i = 0; i < queue.size(); ++i)
        EXPECT_EQ(queue[i], mEvents[expected[i]]) << "place " << i << ": " << rows[expected[i]].name;
}

TEST_F(SpeechRecordTest, SamplesAttachLockedAndOnlyIntoTheSevenSlots)
{
    ScheduledSpeechEvent *ev = Make();
    SpeechSampleData *a = Sample(), *b = Sample();
    // A new sample is already locked, so the locks are cleared to prove that AddSample sets them.
    a->lock = b->lock = false;
    // Reserving hands out index 0 and advances curndx, which is why the append with 255 lands in
    // slot 1. Filling the reserved slot by its explicit index leaves curndx at 2.
    EXPECT_EQ(ev->ReserveSample(), 0);
    ev->AddSample(a, 255); // the next free slot after the reserved one
    ev->AddSample(b, 0);   // into the reserved slot
    EXPECT_EQ(ev->assoc_samples[0], b);
    EXPECT_EQ(ev->assoc_samples[1], a);
    EXPECT_EQ(ev->curndx, 2);
    EXPECT_TRUE(a->lock && b->lock);

    for (int i = 2; i < Speech::kMaxEventSamples; ++i)
        ev->AddSample(Sample(), 255);
    SpeechSampleData *eighth = Sample();
    eighth->lock = false;
    ev->AddSample(eighth, 255);
    // An explicit index of 7 is one past the last slot and is refused just like an append to a
    // full event; in neither case is the sample locked.
    ev->AddSample(eighth, 7);
    EXPECT_FALSE(eighth->lock) << "a sample past the slots was attached";
    EXPECT_EQ(ev->curndx, Speech::kMaxEventSamples);
    ev->AddSample(nullptr, 255);
    EXPECT_EQ(ev->curndx, Speech::kMaxEventSamples) << "a missing sample took a slot";
    // The returned number is a usable slot only while it is below kMaxEventSamples, so a caller
    // has to compare it before using it.
    EXPECT_EQ(ev->ReserveSample(), Speech::kMaxEventSamples) << "reservations are counted past the slots";
}

TEST_F(SpeechRecordTest, DestroyingAnEventReleasesWhatItHeld)
{
    ScheduledSpeechEvent *gone = Make(), *kept = Make();
    SpeechSampleData *attached = Sample(), *other = Sample();
    gone->AddSample(attached, 255);
    kept->AddSample(other, 255);
    Speech::SampleReqList &requests = Speech::Manager::mSampleRequests;
    // The doomed owner appears on both sides of the kept one, so the removal must find more than
    // one match and must not skip entries as the list shrinks.
    for (ScheduledSpeechEvent *owner : {gone, kept, gone})
        requests.push_back(Speech::SPCHSampleRequest{{}, owner, 0, 0});
    Speech::Manager::mCurrentEvent = gone;

    Destroy(gone);
    EXPECT_FALSE(attached->lock);
    EXPECT_TRUE(other->lock);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].owner, kept);
    EXPECT_EQ(Speech::Manager::mCurrentEvent, nullptr);
}

TEST_F(SpeechRecordTest, ASampleRecordStartsLockedAndNotReady)
{
    WorldTimer = Timer(777);
    SpeechSampleData *streamed = Sample(3000, false);
    SpeechSampleData *cached = Sample(3000, true);
    ASSERT_TRUE(streamed && cached);
    for (SpeechSampleData *s : {streamed, cached})
    {
        // Each record starts on a 64-byte boundary, whether or not its data is cached behind it.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 64, 0u);
        EXPECT_EQ(s->size, 3000u);
        EXPECT_FALSE(s->ready);
        EXPECT_TRUE(s->lock);
        EXPECT_EQ(s->HSTRM, -1);
        EXPECT_EQ(s->speakerID, 3);
        EXPECT_EQ(s->eventID, Id(42));
        EXPECT_EQ(s->t_req.GetPackedTime(), 777);
        // Both times are joined with OR, so the result is 0 only if neither has been stamped.
        EXPECT_EQ(s->t_load.GetPackedTime() | s->t_play.GetPackedTime(), 0);
    }
    EXPECT_FALSE(streamed->cached);
    EXPECT_TRUE(cached->cached);
    // The data behind the record is the record's own: writing all of it reaches no other record.
    memset(cached->GetData(), 0x5A, cached->size);
    EXPECT_EQ(streamed->size, 3000u);

    // The request is for 1,048,576 bytes, while the fixture gave Init 0x1B000, or 110,592.
    EXPECT_EQ(Sample(0x100000, true), nullptr) << "more than the cache holds";
    EXPECT_EQ(Sample(-1, true), nullptr) << "a negative size";
}

TEST(SpeechSampleRequest, RequestsSortByOffsetAsUnsigned)
{
    std::vector<Speech::SPCHSampleRequest> list = {
        {{}, nullptr, 0x80000000u, 0}, {{}, nullptr, 16, 1}, {{}, nullptr, 0xFFFFFFF0u, 2}, {{}, nullptr, 0, 3}};
    std::sort(list.begin(), list.end());
    // The last field of each request holds its original position. Sorted unsigned, the offsets run
    // 0, 16, 0x80000000, 0xFFFFFFF0, giving positions 3, 1, 0, 2; a signed comparison would put
    // the two large ones first.
    const int order[] = {3, 1, 0, 2};
    for (size_t i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i].sample_index, order[i]);
}

// ---- histories and maps ----

class SpeechHistoryTest : public testing::Test
{
  protected:
    // The pack has to be loaded before a history is initialised, because Init takes no arguments
    // and builds its entries from the loaded collections.
    void SetUp() override
    {
        mWorldTime = WorldTimer;
        // Ids out of order and one id twice, as a database may carry them.
        std::vector<testsupport::SpeechAttribs> events(4);
        events[0].name = "Acknowledge", events[0].id = 30;
        events[1].name = "CellCall", events[1].id = 204;
        events[2].name = "Setup_Spotter", events[2].id = 5;
        events[3].name = "Setup_Bullhorn", events[3].id = 30;
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::SpeechVaultPack(events, 12.0f, 40.0f));
        ASSERT_NE(mLoader->Load("db"), nullptr);
    }
    void TearDown() override
    {
        mLoader.reset();
        WorldTimer = mWorldTime;
    }

    Timer mWorldTime;
    std::unique_ptr<testsupport::PackLoader> mLoader;
};

TEST_F(SpeechHistoryTest, AHistoryHasOneSortedEntryPerCollection)
{
    Speech::EventHistory history;
    history.Init();
    ASSERT_EQ(history.size(), 4u);
    // Neighbours may be equal: the four ids sort to 5, 30, 30, 204, so the repeated id keeps both
    // of its entries.
    for (size_t i = 1; i < history.size(); ++i)
        EXPECT_LE(history[i - 1].id, history[i].id);
    EXPECT_EQ(history[0].id, Id(5));
    EXPECT_EQ(history[3].id, kSPCH1_EventID_CellCall);

    WorldTimer = Timer(4000);
    ASSERT_NE(history.Touch(Id(30), 3), nullptr);
    history.Touch(Id(30), 9);
    history.Touch(Id(30), 12); // counted, no speaker bit
    EXPECT_EQ(history.GetCount(Id(30)), 3);
    // Speakers 3 and 9 set bits 8 and 512, making 520. Speaker 12 raises the count to 3 but leaves
    // the mask alone, so the count cannot be derived from the mask.
    EXPECT_EQ(history.Find(Id(30))->speakers, (1u << 3) | (1u << 9));
    EXPECT_EQ(history.GetTime(Id(30)).GetPackedTime(), 4000);
    EXPECT_EQ(history.GetCount(Id(5)), 0);

    EXPECT_EQ(history.Touch(Id(6), 1), nullptr);
    // Here -1 means that the id has no entry, whereas 0 means an entry that has not been touched.
    // The time does not tell them apart.
    EXPECT_EQ(history.GetCount(Id(6)), -1) << "an id without an entry";
    EXPECT_EQ(history.GetTime(Id(6)).GetPackedTime(), 0);

    // Reset clears what was recorded but keeps the entries, so the history needs no second Init.
    history.Reset();
    EXPECT_EQ(history.GetCount(Id(30)), 0);
    EXPECT_EQ(history.Find(Id(30))->speakers, 0);
    EXPECT_EQ(history.size(), 4u);
}

TEST(SpeechAttributes, TheSpeechAttributesReadAsTheDataHoldsThem)
{
    testsupport::SpeechAttribs full;
    full.name = "Interrupts_Interrupt";
    full.id = 111;
    full.backTime = 1.5f;
    full.expiry = 8.0f;
    full.cullingRange = 300.0f;
    full.interval = 20.0f;
    full.priority = 0x1234;
    full.doNotDropout = true;
    full.depFollow = {"Acknowledge"};
    full.recallList = {"CellCall", "Setup_Spotter"};
    full.Set("interrupt", 1)
        .Set("InitDelay", 0.5f)
        .Set("EnforceDeadAir", 2.0f)
        .Set("MaxPlayback", -1)
        .Set("MinHeat", testsupport::AttribValue::Of<signed char>(-2))
        .Set("Clarity", testsupport::AttribValue::Of<unsigned char>(7))
        .Set("cache_OnCreate", 1);
    testsupport::PackLoader loader(testsupport::SpeechVaultPack({full}, 12.0f, 40.0f));
    ASSERT_NE(loader.Load("db"), nullptr);

    Attrib::Gen::speech s(Attrib::StringToLowerCaseKey("Interrupts_Interrupt"));
    EXPECT_EQ(s.SpeechID(), 111u);
    EXPECT_FLOAT_EQ(s.BackTime(), 1.5f);
    EXPECT_FLOAT_EQ(s.expiry(), 8.0f);
    EXPECT_FLOAT_EQ(s.CullingRange(), 300.0f);
    EXPECT_FLOAT_EQ(s.Interval(), 20.0f);
    // The value 0x1234 needs more than eight bits, so a read that narrowed the attribute to a byte
    // would fail here.
    EXPECT_EQ(s.priority(), 0x1234);
    EXPECT_TRUE(s.DoNotDropout());
    EXPECT_EQ(s.interrupt(), 1);
    EXPECT_FLOAT_EQ(s.InitDelay(), 0.5f);
    EXPECT_FLOAT_EQ(s.EnforceDeadAir(), 2.0f);
    EXPECT_EQ(s.MaxPlayback(), -1);
    EXPECT_EQ(s.MinHeat(), -2);
    EXPECT_EQ(s.Clarity(), 7);
    EXPECT_EQ(s.cache_OnCreate(), 1);
    EXPECT_EQ(s.Pan(), 0) << "an attribute the collection lacks reads 0";
    ASSERT_EQ(s.Num_DepFollow(), 1u);
    EXPECT_EQ(s.DepFollow(0).GetCollectionKey(), Attrib::StringToLowerCaseKey("Acknowledge"));
    ASSERT_EQ(s.Num_RecallList(), 2u);
    EXPECT_EQ(s.RecallList(1).GetCollectionKey(), Attrib::StringToLowerCaseKey("Setup_Spotter"));

    // This name occurs in the pack as a dependency but has no collection of its own. A reference
    // therefore yields a key even when its target is absent, and reading that target gives zeros.
    Attrib::Gen::speech missing(Attrib::StringToLowerCaseKey("Acknowledge"));
    EXPECT_EQ(missing.SpeechID(), 0u);
    EXPECT_FALSE(missing.DoNotDropout());

    Attrib::Gen::speechtune tune(Attrib::StringToKey("default"));
    EXPECT_FLOAT_EQ(tune.SpeechDropoffRamp().x, 12.0f);
    EXPECT_FLOAT_EQ(tune.SpeechDropoffRamp().y, 40.0f);
}

TEST(SpeechHashIDMap, PairsSortByIdAndLookUpBothWays)
{
    Speech::SpeechHashIDMap map;
    EXPECT_TRUE(map.Add(0xAAAA, Id(50)));
    EXPECT_TRUE(map.Add(0xBBBB, Id(7)));
    EXPECT_TRUE(map.Add(0xCCCC, Id(50))); // after the equal id
    EXPECT_TRUE(map.Add(0xAAAA, Id(9)));  // the same key again, a lower id
    ASSERT_EQ(map.size(), 4u);
    // The pairs now stand as 7/0xBBBB, 9/0xAAAA, 50/0xAAAA, 50/0xCCCC: ordered by id, with equal
    // ids in order of insertion.
    EXPECT_EQ(map[0].id, Id(7));
    EXPECT_EQ(map[2].hash, 0xAAAAu);
    EXPECT_EQ(map[3].hash, 0xCCCCu);

    EXPECT_EQ(map.GetID(0xAAAA), Id(9)) << "the first pair in id order";
    // An unknown hash returns kSPCH1_EventID_MaxEventID, and looking that value up in turn gives
    // 0, so a failed lookup can be chained without matching a pair.
    EXPECT_EQ(map.GetID(0xDDDD), kSPCH1_EventID_MaxEventID);
    EXPECT_EQ(map.GetHash(Id(7)), 0xBBBBu);
    EXPECT_EQ(map.GetHash(Id(8)), 0u);
    EXPECT_EQ(map.GetHash(kSPCH1_EventID_MaxEventID), 0u);

    // The capacity equals kSPCH1_EventID_MaxEventID. Repeated pairs are accepted, so one pair can
    // fill the rest.
    while (map.size() < kSPCH1_EventID_MaxEventID)
        ASSERT_TRUE(map.Add(1, Id(100)));
    EXPECT_FALSE(map.Add(2, Id(1))) << "a full map takes no more";
    EXPECT_EQ(map.GetHash(Id(7)), 0xBBBBu);
}

TEST(SpeechCopMap, HandlesSortAsUnsignedNumbers)
{
    // The handles and cops are plain numbers cast to pointers; the map may compare and return them
    // but must not dereference them.
    auto H = [](uintptr_t v) { return reinterpret_cast<HSIMABLE__ *>(v); };
    auto C = [](uintptr_t v) { return reinterpret_cast<JVXCop *>(v); };
    Speech::copMap map;
    map.Add(H(0x80000000u), C(1)); // negative as a signed 32-bit number
    map.Add(H(0x10), C(2));
    map.Add(H(0x10), C(3)); // after the equal handle
    map.Add(H(0xFFFFFFF0u), C(4));
    ASSERT_EQ(map.size(), 4u);
    // Handle order is 0x10, 0x10, 0x80000000, 0xFFFFFFF0, which gives cops 2, 3, 1, 4.
    const uintptr_t cops[] = {2, 3, 1, 4};
    for (size_t i = 0; i < map.size(); ++i)
        EXPECT_EQ(map[i].cop, C(cops[i])) << i;

    EXPECT_EQ(map.Find(H(0x10)), C(2));
    EXPECT_EQ(map.Remove(H(0x20)), nullptr);
    EXPECT_EQ(map.size(), 4u) << "removing an absent handle changed the map";
    // Of two equal handles, Find and Remove both take the one added first; the other becomes
    // visible once it is gone.
    EXPECT_EQ(map.Remove(H(0x10)), C(2));
    EXPECT_EQ(map.Find(H(0x10)), C(3));

    // The new handle is larger than the others, so cop 3 moves from the front to index 2. Without
    // sorting again, later lookups would search an unordered map.
    map.ModifyHandle(H(0x10), H(0xFFFFFFFFu));
    ASSERT_EQ(map.size(), 3u);
    EXPECT_EQ(map[2].cop, C(3)) << "the map is sorted again";
    EXPECT_EQ(map.Find(H(0xFFFFFFFFu)), C(3));
    EXPECT_EQ(map.Find(H(0x10)), nullptr);
}
} // namespace
