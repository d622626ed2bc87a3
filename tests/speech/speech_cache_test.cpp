// The speech sample cache: the sample key, the index's fill rule, samples held in memory or
// streamed, the four eviction policies and what they spare, reads in flight, and deferred
// requests issued in file order and shared when they name one sample.
#include "speech/speech_cache.h"

#include "audio/audio_memory.h"
#include "base/memory_pool.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "speech/speech_clump_index.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"
#include "speech/speech_types.h"
#include "support/file_writers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using Speech::SpeechSampleData;

constexpr int kBank = 5;             // the library's handle of the test bank
// Request offsets count from the start of the bank, so a sample at offset 0x40 is read from 0x1000
// + 0x40 = 0x1040 in the file.
constexpr int kBankOffset = 0x1000;  // where its samples lie in the speech file
constexpr int kCacheBytes = 0x1B000; // as the sound manager sizes the cache
constexpr int kFileBytes = 0x40000;

// The cache, the queued file layer and the speech manager's lists are global, so each test sets
// the cache up anew and TearDown must empty what the test left behind. The module has a single
// bank, and its file is a byte pattern held in memory.
class SpeechCacheTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        mFile = testsupport::PatternBytes(kFileBytes);
        mem.Put("speech.big", mFile);
        gSpeechCache.Init(kCacheBytes);
        ASSERT_NE(gSpeechCache.GetEventPool(), nullptr);
        auto *banks =
            static_cast<SPEECH_BANK *>(gAudioMemoryManager.AllocateMemory(sizeof(SPEECH_BANK), "test", false));
        banks[0] = {nullptr, kBank, kBankOffset};
        mModule.m_speechBanks = banks;
        mModule.m_numBanks = 1;
        // Must name the file put into the memory file system above, or the loads would not find
        // the pattern that the tests compare against.
        mModule.m_filename = Attrib::StringKey("speech.big");
    }
    void TearDown() override
    {
        // The order matters: the gate opens first so that held reads can finish, and the cache is
        // dumped only after that, because a read in flight still writes into its sample's memory.
        mem.Ungate();
        BlockWhileQueuedFileBusy();
        ServiceQueuedFiles();
        // The request list is static and its entries point at events owned by a test, so none may
        // carry over into the next test.
        Speech::Manager::mSampleRequests.clear();
        gSpeechCache.Dump();
        FileLayerTest::TearDown();
    }
    static SPCHType_SampleRequestData Request(int offset, int bytes, int speaker = 3, int bank = kBank)
    {
        SPCHType_SampleRequestData req = {};
        req.bankNum = bank;
        req.sampleOffset = offset;
        req.numBytes = bytes;
        req.subID = speaker;
        return req;
    }
    // Every read queued so far, completed.
    void FinishReads()
    {
        BlockWhileQueuedFileBusy();
        ServiceQueuedFiles();
    }
    // Loads a sample and waits for its read, so a non-null result is ready and still locked. Tests
    // that want it evictable clear the lock themselves. Null means that the cache refused the
    // sample, for its size or for lack of room.
    SpeechSampleData *Cached(int offset, int bytes, int speaker = 3)
    {
        SPCHType_SampleRequestData req = Request(offset, bytes, speaker);
        SpeechSampleData *s = gSpeechCache.LoadSample(&mModule, &req);
        FinishReads();
        return s;
    }
    // No wait is needed here: a streamed record is ready as soon as it is handed out, since its
    // bytes are not read into the cache.
    SpeechSampleData *Streamed(int offset, int bytes = 100)
    {
        SPCHType_SampleRequestData req = Request(offset, bytes);
        return gSpeechCache.GetUncached(&mModule, &req);
    }
    // Samples of the largest cached size at 0x2000 apart, read into memory until the pool is full
    // (at most 40); each stays locked.
    std::vector<SpeechSampleData *> FillThePool()
    {
        std::vector<SpeechSampleData *> held;
        for (int i = 0; i < 40; ++i)
        {
            // Each sample keeps its lock, so a later load cannot evict an earlier one to make room
            // and the first null really means that the pool is full.
            SpeechSampleData *s = Cached(i * 0x2000, 5529);
            if (s == nullptr)
                break;
            held.push_back(s);
        }
        return held;
    }
    // The byte count of 1 is arbitrary: the key is built from bank and offset alone, so a sample
    // is found whatever its size or speaker.
    static bool Indexed(int offset, bool mustBeReady = false)
    {
        SPCHType_SampleRequestData req = Request(offset, 1);
        return gSpeechCache.IsCached(&req, mustBeReady);
    }

    std::vector<uint8_t> mFile;
    Speech::GameSpeech mModule;
};

// Bit n of the bank goes to bit 2n of the key and bit n of the offset to bit 2n + 1, so two
// different pairs cannot share a key.
TEST(SpeechCacheKey, InterleavesBankBitsEvenAndOffsetBitsOdd)
{
    struct Row
    {
        int bank;
        int offset;
        uint64_t key;
    } rows[] = {
        {1, 0, 0x1},
        {0, 1, 0x2},
        {3, 0, 0x5},
        {0, 3, 0xA},
        {5, 6, 0x31 | 0x28},
        {-1, 0, 0x5555555555555555ull},
        {0, static_cast<int>(0x80000000u), 0x8000000000000000ull},
    };
    for (const Row &row : rows)
        EXPECT_EQ(Speech::Cache::CreateKey(row.bank, row.offset), row.key) << row.bank << ", " << row.offset;
}

TEST_F(SpeechCacheTest, AStreamedSampleIsAReadyUnlockedRecordAtItsFileOffset)
{
    // 9000 bytes is above the limit for samples held in memory, which does not apply to streamed
    // ones.
    SpeechSampleData *s = Streamed(0x40, 9000);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->cached);
    EXPECT_TRUE(s->ready);
    EXPECT_FALSE(s->lock);
    EXPECT_EQ(s->dataoffset, static_cast<uint32_t>(kBankOffset + 0x40));
    EXPECT_EQ(Streamed(0x40, 9000), s) << "the indexed record is handed out again";
    EXPECT_EQ(gSpeechCache.mIndex.Size(), 1u);
}

TEST_F(SpeechCacheTest, OnlySamplesOfAtMost5529BytesAreReadIntoMemory)
{
    // One byte over the limit: the load is refused and must leave no entry in the index.
    SPCHType_SampleRequestData big = Request(0, 5530);
    EXPECT_EQ(gSpeechCache.LoadSample(&mModule, &big), nullptr);
    EXPECT_FALSE(Indexed(0));

    SpeechSampleData *s = Cached(0x100, 5529);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->cached);
    EXPECT_TRUE(s->ready);
    EXPECT_EQ(s->age, 1);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(s) % 64, 0u);
    EXPECT_EQ(memcmp(s->GetData(), mFile.data() + kBankOffset + 0x100, 5529), 0);
}

TEST_F(SpeechCacheTest, ASampleWhoseReadIsInFlightIsIndexedButNotReady)
{
    // The gate holds the read back, so the sample stays in the state between request and
    // completion until Ungate.
    mem.Gate();
    SPCHType_SampleRequestData req = Request(0x200, 1000);
    SpeechSampleData *s = gSpeechCache.LoadSample(&mModule, &req);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(gSpeechCache.IsCached(&req, false));
    EXPECT_FALSE(gSpeechCache.IsCached(&req, true));
    EXPECT_TRUE(s->lock) << "no policy may evict it meanwhile";
    gSpeechCache.FlushAllUnlocked();
    EXPECT_TRUE(gSpeechCache.IsCached(&req, false));
    // A line dropped meanwhile unlocks it: the read still lands in it, so it stays.
    s->lock = false;
    gSpeechCache.FlushLRU();
    gSpeechCache.FlushAllUnlocked();
    EXPECT_TRUE(gSpeechCache.IsCached(&req, false));
    mem.Ungate();
    FinishReads();
    EXPECT_TRUE(gSpeechCache.IsCached(&req, true));
}

TEST_F(SpeechCacheTest, KeyZeroIsNeverReportedCached)
{
    // Bank 0 with offset 0 is the one pair whose key is 0. The record is created all the same, but
    // a lookup takes key 0 as not cached. Offset 0 of the test bank is unaffected, since bank 5
    // gives key 0x11.
    SPCHType_SampleRequestData req = Request(0, 100, 3, 0);
    ASSERT_NE(gSpeechCache.GetUncached(&mModule, &req), nullptr);
    EXPECT_FALSE(gSpeechCache.IsCached(&req, false));
}

// GetSample only looks up and never starts a load. A use locks the sample and raises its age,
// which is what later protects it from FlushLRU.
TEST_F(SpeechCacheTest, GetSampleMarksAReadySampleOfTheRequestedSizeUsed)
{
    SpeechSampleData *s = Cached(0x300, 400);
    ASSERT_NE(s, nullptr);
    s->lock = false;
    // The key ignores size, so a request for 401 bytes finds the 400-byte record and gets it back,
    // but with lock and age untouched.
    SPCHType_SampleRequestData other = Request(0x300, 401);
    EXPECT_EQ(gSpeechCache.GetSample(&mModule, &other), s);
    EXPECT_FALSE(s->lock) << "another size is not a use";
    EXPECT_EQ(s->age, 1);
    SPCHType_SampleRequestData same = Request(0x300, 400);
    EXPECT_EQ(gSpeechCache.GetSample(&mModule, &same), s);
    EXPECT_TRUE(s->lock);
    EXPECT_EQ(s->age, 2);
    SPCHType_SampleRequestData absent = Request(0x999, 400);
    EXPECT_EQ(gSpeechCache.GetSample(&mModule, &absent), nullptr);
}

TEST_F(SpeechCacheTest, TheHundredthSampleFlushesTheStreamedOnesFirst)
{
    SpeechSampleData *kept = Cached(0, 200);
    ASSERT_NE(kept, nullptr);
    // Unlocked, so that it survives the flush for being in memory and not for being locked.
    kept->lock = false;
    // Adds 98 streamed samples at 0x10 to 0x620, which with the kept one makes 99 entries, the
    // most the index takes before it flushes.
    for (int i = 1; i < 99; ++i)
        ASSERT_NE(Streamed(i * 0x10), nullptr) << i;
    EXPECT_EQ(gSpeechCache.mIndex.Size(), 99u) << "98 % of 100 nodes";
    ASSERT_NE(Streamed(0x5000), nullptr);
    // The 98 streamed records are gone, leaving the kept sample and the new one. The index makes
    // room by evicting and does not grow.
    EXPECT_EQ(gSpeechCache.mIndex.Size(), 2u);
    EXPECT_TRUE(Indexed(0)) << "a sample in memory outlasts the streamed ones";
    EXPECT_FALSE(Indexed(0x10));
    EXPECT_TRUE(Indexed(0x5000));
    EXPECT_EQ(gSpeechCache.mIndex.Capacity(), 100u);
}

// Each policy over one sample of every kind: which of them it evicts.
TEST_F(SpeechCacheTest, EachPolicyEvictsItsOwnKindAndSparesLockedSamples)
{
    using Policy = void (Speech::Cache::*)();
    struct Row
    {
        const char *name;
        Policy policy;
        const char *evicted; // of: s streamed, a active speaker, i inactive speaker, w any speaker, r reused
    } rows[] = {
        {"FlushUncached", &Speech::Cache::FlushUncached, "s"},
        {"FlushInactiveSpeakers", &Speech::Cache::FlushInactiveSpeakers, "i"},
        {"FlushLRU", &Speech::Cache::FlushLRU, "aiw"},
        {"FlushAllUnlocked", &Speech::Cache::FlushAllUnlocked, "aiwr"},
    };
    struct Sample
    {
        char name;
        // The evicted letters are collected in this order, so the strings in the rows above must
        // list them the same way. L is locked and has an inactive speaker, and no row may name it.
        int offset;
    } samples[] = {{'s', 0x10}, {'a', 0x20}, {'i', 0x30}, {'w', 0x40}, {'r', 0x50}, {'L', 0x60}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.name);
        // Starts every row from an empty cache, as the policy before it has already evicted some
        // of the samples.
        gSpeechCache.Dump();
        gSpeechCache.Init(kCacheBytes);
        gSpeechCache.AddSpeaker(3);
        ASSERT_NE(Streamed(0x10), nullptr);
        Cached(0x20, 100, 3)->lock = false;
        Cached(0x30, 100, 4)->lock = false;
        // Speaker 0xFFFF was never added, yet FlushInactiveSpeakers must not treat it as inactive.
        Cached(0x40, 100, 0xFFFF)->lock = false; // any speaker
        SpeechSampleData *reused = Cached(0x50, 100, 3);
        reused->lock = false;
        // A fresh load has age 1 and one later use makes it 2, which is enough for FlushLRU to
        // spare it.
        reused->age = 2;
        SpeechSampleData *locked = Cached(0x60, 100, 4);
        ASSERT_TRUE(locked->lock);
        (gSpeechCache.*row.policy)();
        std::string evicted;
        for (const Sample &s : samples)
            if (!Indexed(s.offset))
                evicted += s.name;
        EXPECT_EQ(evicted, row.evicted);
    }
}

TEST_F(SpeechCacheTest, WhenThePoolIsFullOnlyUnlockedSamplesMakeRoom)
{
    const std::vector<SpeechSampleData *> held = FillThePool();
    ASSERT_GT(held.size(), 5u);
    ASSERT_LT(held.size(), 40u) << "the pool runs full";
    const unsigned indexed = gSpeechCache.mIndex.Size();
    // The offset lies beyond those FillThePool can use, at most 39 * 0x2000 = 0x4E000, so this is
    // a new sample and not a hit on a held one.
    EXPECT_EQ(Cached(0x70000, 5529), nullptr) << "every sample is locked: all four policies free nothing";
    EXPECT_EQ(gSpeechCache.mIndex.Size(), indexed);

    // Two neighbours: the pool refuses rather than fills a block to its last byte.
    held[2]->lock = false;
    held[3]->lock = false;
    SpeechSampleData *fresh = Cached(0x70000, 5529);
    ASSERT_NE(fresh, nullptr);
    EXPECT_FALSE(Indexed(2 * 0x2000));
    EXPECT_FALSE(Indexed(3 * 0x2000));
    EXPECT_TRUE(Indexed(4 * 0x2000));
}

// A full pool of unlocked samples, every speaker active: the samples loaded and never reused go
// first, and the one reused stays while that makes room.
TEST_F(SpeechCacheTest, AReusedSampleOutlastsTheOnesNeverReused)
{
    // Requests carry speaker 3 by default. With it listed, the inactive-speaker policy spares them
    // all and age decides who goes.
    gSpeechCache.AddSpeaker(3);
    const std::vector<SpeechSampleData *> held = FillThePool();
    ASSERT_GT(held.size(), 5u);
    ASSERT_LT(held.size(), 40u) << "the pool runs full";
    for (SpeechSampleData *s : held)
        s->lock = false;
    held[1]->age = 2;
    ASSERT_NE(Cached(0x70000, 5529), nullptr);
    EXPECT_TRUE(Indexed(1 * 0x2000)) << "the reused sample";
    EXPECT_FALSE(Indexed(0));
    EXPECT_FALSE(Indexed(2 * 0x2000));
}

TEST_F(SpeechCacheTest, TossingFreesOnlyAnUnlockedIndexedSample)
{
    SpeechSampleData *s = Streamed(0x10);
    // Streamed records come unlocked, so the lock is set by hand to see the toss refused.
    s->lock = true;
    gSpeechCache.TossSample(s);
    EXPECT_TRUE(Indexed(0x10));
    s->lock = false;
    gSpeechCache.TossSample(s);
    EXPECT_FALSE(Indexed(0x10));
}

// The stream unlocks a sample once it has played it, while its line still holds it: no flush
// nor toss frees it until the line is gone, wherever the line is (queued, the library's current
// one, on the cop speech stream).
TEST_F(SpeechCacheTest, ASampleALiveLineHoldsIsFreedOnlyOnceTheLineIsGone)
{
    using Speech::Manager;
    using Speech::ScheduledSpeechEvent;
    enum Place
    {
        kQueued,
        kLibraryCurrent,
        kOnStream
    };
    for (Place place : {kQueued, kLibraryCurrent, kOnStream})
    {
        SCOPED_TRACE(place);
        SpeechSampleData *s = Streamed(0x10);
        ASSERT_NE(s, nullptr);
        auto *ev = new (0u) ScheduledSpeechEvent;
        ASSERT_NE(ev, nullptr);
        ev->AddSample(s, 255);
        // Cleared after AddSample, so that the event's hold on the sample is the only thing that
        // can keep it.
        s->lock = false;
        switch (place)
        {
            case kQueued:
                Manager::mEvents[Speech::kPlayback].push_back(ev);
                break;
            case kLibraryCurrent:
                Manager::mCurrentEvent = ev;
                break;
            case kOnStream:
                Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = &mModule;
                mModule.m_currEvent = ev;
                break;
        }
        // FlushUncached is the policy that would take an unlocked streamed record, so this is the
        // call that puts the hold to the test.
        gSpeechCache.FlushUncached();
        gSpeechCache.FlushAllUnlocked();
        ASSERT_TRUE(Indexed(0x10)) << "a flush freed a sample its line holds";
        gSpeechCache.TossSample(s);
        EXPECT_TRUE(Indexed(0x10));

        // The event is taken out of the queue and the module before it is deleted, so neither
        // keeps a dangling pointer. The static module table must also let go of mModule, which
        // dies with the fixture.
        Manager::mEvents[Speech::kPlayback].clear();
        mModule.m_currEvent = nullptr;
        Manager::m_SpeechModule[Speech::COPSPEECH_MODULE] = nullptr;
        delete ev;
        // The test does not reset mCurrentEvent itself, so in the kLibraryCurrent round this holds
        // only because deleting the event clears it.
        EXPECT_EQ(Manager::mCurrentEvent, nullptr);
        gSpeechCache.FlushUncached();
        // The same flush now frees the record, which shows that the line alone had kept it. It
        // also leaves 0x10 free for the next round.
        EXPECT_FALSE(Indexed(0x10));
    }
}

TEST_F(SpeechCacheTest, SpeakersAreListedOnce)
{
    gSpeechCache.AddSpeaker(4);
    gSpeechCache.AddSpeaker(4);
    gSpeechCache.AddSpeaker(6);
    EXPECT_EQ(*gSpeechCache.mSpeakers, (std::vector<int>{4, 6}));
    // One removal is enough after two additions: speakers are not reference counted.
    gSpeechCache.RemoveSpeaker(4);
    EXPECT_EQ(*gSpeechCache.mSpeakers, (std::vector<int>{6}));
}

TEST_F(SpeechCacheTest, DeferredRequestsAreReadInFileOrderAndShareOneRecordPerSample)
{
    Speech::ScheduledSpeechEvent *first = new (0u) Speech::ScheduledSpeechEvent;
    Speech::ScheduledSpeechEvent *second = new (0u) Speech::ScheduledSpeechEvent;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Queues a request the way a line does: data holds the offset within the bank, request.offset
    // the position in the file, and sample_index the slot of the owner that the callback fills in
    // later.
    auto defer = [](Speech::ScheduledSpeechEvent *owner, int offset)
    {
        Speech::SPCHSampleRequest request = {};
        request.data = Request(offset, 300);
        request.owner = owner;
        request.offset = static_cast<uint32_t>(kBankOffset + offset);
        request.sample_index = owner->ReserveSample();
        Speech::Manager::mSampleRequests.push_back(request);
    };
    defer(first, 0x3000);
    defer(first, 0x1000);
    defer(second, 0x2000);
    defer(second, 0x1000);
    // Keeps the reads in flight, so the second request for 0x1000 has to share a record that is
    // not ready yet.
    mem.Gate();
    mModule.SampleRequestCallback(nullptr);
    EXPECT_TRUE(Speech::Manager::mSampleRequests.empty());
    EXPECT_EQ(gSpeechCache.mIndex.Size(), 3u) << "one record for the sample both events ask for";
    // Both events reserved slot 1 for offset 0x1000, so both slots must hold the same pointer.
    EXPECT_EQ(first->assoc_samples[1], second->assoc_samples[1]);
    // Records are taken from the pool one after another as the reads are issued: in offset order
    // their addresses run one way (in the order deferred, 0x3000 would come first).
    SpeechSampleData *at1 = first->assoc_samples[1], *at2 = second->assoc_samples[0], *at3 = first->assoc_samples[0];
    // Accepts rising or falling addresses, as the pool may hand out blocks from either end. Issued
    // as deferred, with rising addresses, the order would be at3, at1, at2: the first comparison
    // is true, the second false, and the check fails.
    EXPECT_EQ(at1 < at2, at2 < at3);
    mem.Ungate();
    FinishReads();
    EXPECT_TRUE(first->assoc_samples[1]->ready);
    // The events hold their samples, so they go before TearDown dumps the cache.
    delete first;
    delete second;
}
} // namespace
