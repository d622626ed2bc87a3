/*
 * Loads stitch containers built in memory, plays their stitches and checks what reaches the sound
 * library. Load hands the bytes to LoaderSoundStichs, Start wraps a listed stitch and queues its
 * samples, and the playback's Update turns queued samples into library instances. Construct,
 * called back by the library, records each instance as a Voice, and a test ends a sample by
 * calling Finish on it. The two updates do different work: samples start only in the playback's
 * Update, while a stitch drops ended samples in its own.
 */
#include "attrib/attrib_key.h"
#include "audio/audio_memory.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/sound_stitch_loader.h"
#include "audio/stitch_playback.h"
#include "base/chunk.h"
#include "base/slot_pool.h"
#include "support/plexo_writer.h"
#include "support/report_log.h"
#include "support/sound_probe.h"
#include "support/stitch_writer.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <vector>

namespace
{
using testsupport::StitchContainerDesc;
using testsupport::StitchDesc;
using testsupport::StitchSampleDesc;

// One instance of a stitch class as the sound library would hold it while it plays: its
// member-data and destructor clients each keep a reference; Finish lets go of both.
struct Voice
{
    // The library is given the addresses of both clients and of the Voice itself, so a Voice must
    // not move once it is subscribed.
    Plexo::FunctionClient member{};
    Plexo::ClassDestructorClient destructor{};
    Plexo::Class *instance = nullptr;
    int kind = -1;
    std::vector<int> created; // the member data at creation
    std::vector<int> last;    // the latest member data
    // Set by the library's destructor callback. The flag below is set on the test's side, when it
    // lets go of its references or never took any.
    bool released = false;
    bool finished = false;

    void Finish()
    {
        // Tests may call this on a voice several times, and TearDown calls it on all of them.
        // Unsubscribing twice would give up references that are no longer held.
        if (finished)
            return;
        finished = true;
        instance->UnsubscribeMemberData(&member);
        instance->UnsubscribeDestructor(&destructor);
    }
};

class StitchTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Each step rests on the one before: the slot pools are taken from this memory pool, and
        // the library gets its allocator before Init.
        gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, 0x11F000);
        ASSERT_GE(AudioMemoryPool, 0);
        pPlexoSlotPools = bNewSlotPool(nPlexoSlotPoolSizes, kPlexoSlotCount, "test: PLEXO slots", AudioMemoryPool);
        ASSERT_EQ(Plexo::System::SetAllocator(&g_PLEXOCoreAllocator), Plexo::RESULT_OK);
        ASSERT_EQ(Plexo::System::Init(), Plexo::RESULT_OK);
        // The classes are published and the constructor clients subscribed before any playback
        // exists, so no instance can be created unseen.
        PublishStitchClasses();
        mSound = new ("test: JVXSound") JVXSound;
        ASSERT_NE(mSound, nullptr);
        g_pJVXSound = mSound;
        mSound->m_pSTICH_Playback = new ("test: STICH_PlayBack") cSTICH_PlayBack;
        ASSERT_NE(mSound->m_pSTICH_Playback, nullptr);
        // A global running total, reset so that a test can compare it with an exact number of
        // bytes.
        GlobalStichSizes = 0;
    }
    void TearDown() override
    {
        // The stitch wrappers go first, while the playback and the global sound object they play
        // through still exist.
        mStitches.clear();
        delete mSound->m_pSTICH_Playback;
        mSound->m_pSTICH_Playback = nullptr;
        // Drops the references that voices still hold while the library can take the calls. Voices
        // that are already finished are passed over.
        for (Voice &v : mVoices)
            v.Finish();
        // The clients and their data are members of this fixture, so the library must stop
        // pointing at them before it is destroyed.
        for (int i = 0; i < 3; ++i)
            Plexo::Class::UnsubscribeConstructor(Handle(i), &mConstructors[i]);
        Plexo::System::Unsubscribe(mBlock.data());
        g_pJVXSound = nullptr;
        delete mSound;
    }

    // The index is the STICH_TYPE value: collision, woosh, static. The id table in
    // PublishStitchClasses has to keep the same order, or a handle would be bound to another
    // kind's class.
    static Plexo::ClassHandle *Handle(int kind)
    {
        Plexo::ClassHandle *handles[] = {&Plexo::gSORQ_StichCollisionHandle, &Plexo::gSORQ_StichWooshHandle,
                                         &Plexo::gSORQ_StichStaticHandle};
        return handles[kind];
    }

    void PublishStitchClasses()
    {
        const Plexo::InterfaceId *ids[] = {&Plexo::SORQ_StichCollisionId, &Plexo::SORQ_StichWooshId,
                                           &Plexo::SORQ_StichStaticId};
        testsupport::PlexoBlockWriter writer;
        // One block describes all three classes, so it carries a single system checksum, taken
        // from the first id.
        writer.systemCrc = static_cast<uint16_t>(ids[0]->systemCrc);
        for (const Plexo::InterfaceId *id : ids)
            writer.classes.push_back({id->pString, static_cast<uint16_t>(id->interfaceCrc)});
        std::vector<uint8_t> bytes = writer.Write();
        // Copied into 32-bit words to give the block word alignment, and kept in a member until
        // TearDown unsubscribes it.
        mBlock.assign(bytes.size() / 4, 0);
        memcpy(mBlock.data(), bytes.data(), bytes.size());
        Plexo::BlockError error;
        ASSERT_EQ(Plexo::System::Subscribe(mBlock.data(), static_cast<unsigned>(bytes.size()), &error),
                  Plexo::RESULT_OK)
            << error.mText;
        for (int i = 0; i < 3; ++i)
        {
            // Binds the handle to the class just published; subscribing a constructor client
            // through it needs that binding.
            ASSERT_EQ(Handle(i)->Set(ids[i]), Plexo::RESULT_OK);
            mConstructors[i].pClientFunc = &Construct;
            // Points at a member array element, whose address stays good for the whole test. Its
            // contents are filled in before the subscription, so a callback always finds them.
            mConstructors[i].pClientData = &mKinds[i];
            mKinds[i] = {this, i};
            Plexo::System::Lock();
            ASSERT_EQ(Plexo::Class::SubscribeConstructorFast(Handle(i), &mConstructors[i]), Plexo::RESULT_OK);
            Plexo::System::Unlock();
        }
    }

    // Reads the ten parameters as plain integers, in the order the woosh test spells out, so that
    // a whole set can be compared at once.
    static std::vector<int> Words(const Plexo::Parameter *data)
    {
        std::vector<int> words;
        for (int i = 0; i < 10; ++i)
            words.push_back(data[i].iVal);
        return words;
    }

    static void Construct(Plexo::Class *instance, Plexo::Parameter *data, void *clientData)
    {
        auto *kind = static_cast<Kind *>(clientData);
        // The container is a deque because growing it at the end leaves existing elements where
        // they are. The clients below keep the address of this one.
        Voice &v = kind->test->mVoices.emplace_back();
        v.instance = instance;
        v.kind = kind->kind;
        v.created = v.last = Words(data);
        v.member.pClientData = &v;
        // Keeps only the newest values, while the copy made at creation stays untouched. Tests can
        // therefore check a start and a later update separately.
        v.member.pClientFunc = [](Plexo::Parameter *d, void *c) { static_cast<Voice *>(c)->last = Words(d); };
        v.destructor.pClientData = &v;
        v.destructor.pClientFunc = [](Plexo::Class *, void *c) { static_cast<Voice *>(c)->released = true; };
        if (kind->test->mRefuse)
        {
            // Without this mark, TearDown would call Finish and unsubscribe clients that were
            // never subscribed.
            v.finished = true; // nothing of ours holds it
            return;
        }
        instance->SubscribeMemberDataFast(&v.member);
        instance->SubscribeDestructorFast(&v.destructor);
    }

    // Loads a container as the resource loader hands it on; the bytes stay while the test runs.
    bChunk *Load(const StitchContainerDesc &desc)
    {
        std::vector<uint8_t> bytes = testsupport::WriteStitchContainer(desc);
        // Dividing by four rounds down, so the extra word makes room for any left-over bytes. The
        // deque keeps earlier buffers in place, which matters because stitch references are read
        // straight from them.
        auto &buffer = mContainers.emplace_back(bytes.size() / 4 + 1, 0u);
        memcpy(buffer.data(), bytes.data(), bytes.size());
        auto *chunk = reinterpret_cast<bChunk *>(buffer.data());
        // A result of 1 means the chunk was taken; a chunk of another kind gives 0.
        EXPECT_EQ(LoaderSoundStichs(chunk), 1);
        return chunk;
    }

    cSTICH_PlayBack &Playback() { return *mSound->m_pSTICH_Playback; }

    // The samples are only queued on return, and no Voice appears before the next playback Update.
    // The pointer is borrowed: the fixture owns the wrapper until TearDown.
    cStichWrapper *Start(STICH_TYPE type, int index, int vol = 0x7FFF, int pitch = 0, int az = 0)
    {
        SND_Stich *stich = Playback().GetStich(type, index);
        EXPECT_NE(stich, nullptr);
        // EXPECT_NE records the failure but carries on, so the null case must be left here before
        // the dereference.
        if (stich == nullptr)
            return nullptr;
        mStitches.push_back(std::unique_ptr<cStichWrapper>(new cStichWrapper(*stich)));
        mStitches.back()->Play(vol, pitch, az);
        return mStitches.back().get();
    }

    // Numbers the samples from 0, which lets a test recognise a voice by its second created value.
    // All samples share one priority.
    static StitchDesc Stitch(int samples, uint8_t priority = 0, int8_t type = STICH_TYPE_COLLISION)
    {
        StitchDesc d;
        d.type = type;
        for (int i = 0; i < samples; ++i)
        {
            StitchSampleDesc s;
            s.sample = static_cast<uint8_t>(i);
            s.type = type;
            s.priority = priority;
            d.samples.push_back(s);
        }
        return d;
    }

    struct Kind
    {
        StitchTest *test;
        int kind;
    };

    // Being the first member, it is built before the others and destroyed after them.
    testsupport::SoundProbe mProbe; // starts the library's state afresh and closes the audio pool
    JVXSound *mSound = nullptr;
    std::vector<uint32_t> mBlock;
    Plexo::ClassConstructorClient mConstructors[3]{};
    Kind mKinds[3]{};
    std::deque<Voice> mVoices;
    // When true, Construct takes no reference to a new instance, as if the library had not kept
    // the sample.
    bool mRefuse = false;
    std::deque<std::vector<uint32_t>> mContainers;
    std::vector<std::unique_ptr<cStichWrapper>> mStitches;
};

// Each kind has its own list in container order. The two collision stitches get indexes 0 and 1
// although a woosh lies between them.
TEST_F(StitchTest, PairsLoadIntoTheirKindsListsAndTheirReferencesAreReadInPlace)
{
    StitchContainerDesc desc;
    desc.stitches = {Stitch(2), Stitch(1, 0, STICH_TYPE_WOOSH), Stitch(3)};
    desc.stitches[0].nameHash = 0x1111;
    desc.stitches[0].samples[1].volume = 1234;
    desc.stitches[2].nameHash = 0x3333;
    bChunk *container = Load(desc);

    EXPECT_EQ(Playback().GetNumStichs(STICH_TYPE_COLLISION), 2);
    EXPECT_EQ(Playback().GetNumStichs(STICH_TYPE_WOOSH), 1);
    EXPECT_EQ(Playback().GetNumStichs(STICH_TYPE_STATIC), 0);
    // 2 + 1 + 3 references at 16 bytes each, 96 in all.
    EXPECT_EQ(GlobalStichSizes, 6 * 16);
    SND_Stich *first = Playback().GetStich(STICH_TYPE_COLLISION, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->NameHash, 0x1111u);
    EXPECT_EQ(Playback().GetStich(STICH_TYPE_COLLISION, 1)->NameHash, 0x3333u);
    EXPECT_EQ(Playback().GetStich(STICH_TYPE_COLLISION, 2), nullptr);
    const SND_SampleRef *refs = first->GetSampleRefList(container);
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs[1].Volume, 1234);
    SND_Stich copy = *first;
    EXPECT_EQ(Playback().GetSampleRefList(copy), refs) << "a copy of a record finds its references";

    EXPECT_EQ(UnloaderSoundStichs(container), 1);
    EXPECT_EQ(Playback().GetNumStichs(STICH_TYPE_COLLISION), 0);
    EXPECT_EQ(Playback().GetSampleRefList(copy), nullptr);
    // The same bytes are loaded a second time, so neither loading nor unloading may leave them in
    // a state the loader cannot read again.
    ASSERT_EQ(LoaderSoundStichs(container), 1);
    ASSERT_EQ(Playback().GetNumStichs(STICH_TYPE_COLLISION), 2);
    EXPECT_EQ(memcmp(Playback().GetStich(STICH_TYPE_COLLISION, 0), &copy, sizeof(copy)), 0)
        << "a reload gives the same stitches";
    EXPECT_EQ(Playback().GetSampleRefList(copy)[1].Volume, 1234);

    bChunk other{0x8003B501, 0};
    EXPECT_EQ(LoaderSoundStichs(&other), 0);
    EXPECT_EQ(UnloaderSoundStichs(&other), 0);
}

// Each case lists the reference counts that should survive and whether a report is expected. One
// damaged stitch must not cost its healthy neighbour.
TEST_F(StitchTest, DamagedPairsAreSkippedOrCutToWhatTheContainerHolds)
{
    struct Case
    {
        const char *what;
        StitchContainerDesc desc;
        std::vector<int> counts; // of the collision stitches listed
        bool reported;
    };
    StitchContainerDesc wrongFirst;
    wrongFirst.wrongFirstChunk = true;
    wrongFirst.stitches = {Stitch(2)};
    StitchContainerDesc oversized;
    oversized.stitches = {Stitch(3)};
    oversized.stitches[0].count = 40;
    StitchContainerDesc twenty;
    twenty.stitches = {Stitch(18), Stitch(1)};
    twenty.stitches[0].count = 20;
    // The container really holds 20 references here, so the cut to 18 comes from the slot limit
    // and not from missing data.
    twenty.stitches[0].samples.resize(20);
    StitchContainerDesc shortRefs;
    shortRefs.stitches = {Stitch(4), Stitch(1)};
    // At 16 bytes a reference, 40 bytes hold two whole records and half of a third. The half is
    // dropped and the count goes from 4 to 2.
    shortRefs.stitches[0].refChunkBytes = 40;
    StitchContainerDesc missing;
    missing.stitches = {Stitch(2), Stitch(1)};
    missing.stitches[0].noRefChunk = true;
    StitchContainerDesc lastMissing;
    lastMissing.stitches = {Stitch(1), Stitch(2)};
    lastMissing.stitches[1].noRefChunk = true;
    StitchContainerDesc cut;
    cut.stitches = {Stitch(1), Stitch(2)};
    // Here the second stitch is left out altogether instead of being shortened, since its
    // reference chunk claims more than the container has.
    cut.cutTail = 8;
    const Case cases[] = {
        {"a first inner chunk that is not a stitch adds nothing", wrongFirst, {}, false},
        {"a count of 40 with 3 references present", oversized, {3}, true},
        {"a count beyond the 18 slots", twenty, {18, 1}, true},
        {"a reference chunk of two and a half records", shortRefs, {2, 1}, true},
        {"a stitch followed by a stitch has no references", missing, {1}, true},
        {"the last stitch without its references", lastMissing, {1}, true},
        {"a reference chunk running past the container", cut, {1}, true},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made before the load and renewed for each case, so it holds only that case's reports.
        testsupport::ReportLog log;
        bChunk *container = Load(c.desc);
        std::vector<int> counts;
        // Stops at the first index without a stitch, so the vector's length checks the number of
        // stitches as well as their counts.
        for (int i = 0; SND_Stich *s = Playback().GetStich(STICH_TYPE_COLLISION, i); ++i)
            counts.push_back(s->Num_SampleRefs);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(log.Text().find("Sound stitches") != std::string::npos, c.reported) << log.Text();
        // Empties the lists for the next case, which compares them from index 0.
        UnloaderSoundStichs(container);
    }

    // A count of 40 with 3 present plays 3.
    Load(oversized);
    Start(STICH_TYPE_COLLISION, 0);
    Playback().Update(1.0f / 60.0f);
    EXPECT_EQ(mVoices.size(), 3u);
}

TEST_F(StitchTest, UnloadingOneContainerKeepsTheStitchesOfAnother)
{
    StitchContainerDesc global, world;
    global.stitches = {Stitch(1), Stitch(2)};
    world.stitches = {Stitch(3)};
    Load(global);
    bChunk *second = Load(world);
    ASSERT_EQ(Playback().GetNumStichs(STICH_TYPE_COLLISION), 3);
    // Only the second container's stitch goes. Index 1 still has two references, so the first
    // container's stitches keep their places.
    UnloaderSoundStichs(second);
    ASSERT_EQ(Playback().GetNumStichs(STICH_TYPE_COLLISION), 2);
    EXPECT_EQ(Playback().GetStich(STICH_TYPE_COLLISION, 1)->Num_SampleRefs, 2);
}

// With no samples the playback's Update has nothing to start, and it does not end the stitch
// either. Only the stitch's own Update finds that nothing is left and clears the playing state.
TEST_F(StitchTest, AStitchWithoutSamplesPlaysUntilItsFirstUpdate)
{
    StitchContainerDesc desc;
    desc.stitches = {Stitch(0)};
    Load(desc);
    cStichWrapper *stitch = Start(STICH_TYPE_COLLISION, 0);
    EXPECT_TRUE(stitch->IsPlaying());
    Playback().Update(0.016f);
    EXPECT_TRUE(mVoices.empty());
    stitch->Update(nullptr);
    EXPECT_FALSE(stitch->IsPlaying());
}

TEST_F(StitchTest, SamplesStartNextFrameLastQueuedFirstWithTheirMemberData)
{
    StitchContainerDesc desc;
    desc.stitches = {Stitch(2, 0, STICH_TYPE_WOOSH)};
    // This sample makes the combining visible. Its az of 0x9000 plus the stitch's 0x8000 is
    // 0x11000, which wraps in 16 bits to 0x1000; the offset of 5000 comes out as 4000, and half
    // volume turns 20000 into 9999.
    StitchSampleDesc &second = desc.stitches[0].samples[1];
    second.sample = 7;
    second.volume = 20000;
    second.offset = 5000;
    second.az = 0x9000;
    Load(desc);
    cStichWrapper *stitch = Start(STICH_TYPE_WOOSH, 0, 16384, 0, 0x8000);
    EXPECT_TRUE(mVoices.empty()) << "queued, not started";
    EXPECT_EQ(cSTICH_PlayBack::NumQueued(STICH_TYPE_WOOSH), 2u);
    Playback().Update(0.016f);
    ASSERT_EQ(mVoices.size(), 2u);
    for (const Voice &v : mVoices)
        EXPECT_EQ(v.kind, STICH_TYPE_WOOSH);
    // type, id, vol, pitch, az, offset, dry, wet, low pass, high pass
    EXPECT_EQ(mVoices[0].created, (std::vector<int>{1, 7, 9999, 4096, 0x1000, 4000, 32767, 0, 25000, 0}))
        << "the last queued starts first";
    EXPECT_EQ(mVoices[1].created[1], 0);
    EXPECT_EQ(cSampleWarpper::Count(STICH_TYPE_WOOSH), 2u);

    // The az values now add up to 0x10000 and wrap to 0, and the 40000 comes out as 32767 in the
    // wet field. Full volume gives 19999, and the offset keeps its value from the start.
    SND_Params params{0, 0x7FFF, 0, 0x7000, 0, 40000};
    stitch->Update(&params);
    EXPECT_EQ(mVoices[0].last, (std::vector<int>{1, 7, 19999, 4096, 0, 4000, 32767, 32767, 25000, 0}));
    EXPECT_TRUE(stitch->IsPlaying());
    // Voice 0 is the sample queued last, so finishing it frees slot 1 of the stitch and leaves
    // slot 0 playing.
    mVoices[0].Finish();
    stitch->Update(nullptr);
    EXPECT_EQ(stitch->ActiveSamplesRefs[1], nullptr) << "the finished sample is gone";
    EXPECT_NE(stitch->ActiveSamplesRefs[0], nullptr);
    EXPECT_TRUE(stitch->IsPlaying());
    mVoices[1].Finish();
    stitch->Update(nullptr);
    EXPECT_FALSE(stitch->IsPlaying());
    EXPECT_EQ(cSampleWarpper::Count(STICH_TYPE_WOOSH), 0u);
}

TEST_F(StitchTest, ASampleTheLibraryDoesNotKeepEndsAtItsStitchsNextUpdate)
{
    StitchContainerDesc desc;
    desc.stitches = {Stitch(1)};
    Load(desc);
    // Set before the playback's Update, because that is when Construct runs.
    mRefuse = true;
    cStichWrapper *stitch = Start(STICH_TYPE_COLLISION, 0);
    Playback().Update(0.016f);
    ASSERT_EQ(mVoices.size(), 1u);
    // The sample is already off, yet the stitch still holds it. It is removed and no longer
    // counted only after the stitch's own Update.
    EXPECT_EQ(stitch->ActiveSamplesRefs[0]->GetStatus(), eSTITCH_PLAY_STATUS_OFF);
    stitch->Update(nullptr);
    EXPECT_FALSE(stitch->IsPlaying());
    EXPECT_EQ(stitch->ActiveSamplesRefs[0], nullptr);
    EXPECT_EQ(cSampleWarpper::Count(STICH_TYPE_COLLISION), 0u);
}

// Live and queued samples share a limit of 25 per kind. Starting a stitch makes room by dropping
// the least important, and among equals the queued go before the live.
TEST_F(StitchTest, StartingPastTwentyFiveSamplesPrunesTheLeastImportantQueuedFirst)
{
    StitchContainerDesc desc;
    desc.stitches = {Stitch(13, 0), Stitch(10, 0), Stitch(4, 5), Stitch(10, 3)};
    Load(desc);
    Start(STICH_TYPE_COLLISION, 0);
    Playback().Update(0.016f);
    ASSERT_EQ(cSampleWarpper::Count(STICH_TYPE_COLLISION), 13u);
    cStichWrapper *queued = Start(STICH_TYPE_COLLISION, 1);
    ASSERT_EQ(cSTICH_PlayBack::NumQueued(STICH_TYPE_COLLISION), 10u);

    // 13 live and 10 queued plus 4 new make 27, two over the limit. Two priority 0 samples leave
    // the queue: 14 - 2 = 12.
    Start(STICH_TYPE_COLLISION, 2); // 23 + 4
    EXPECT_EQ(cSTICH_PlayBack::NumQueued(STICH_TYPE_COLLISION), 12u);
    EXPECT_EQ(cSampleWarpper::Count(STICH_TYPE_COLLISION), 13u) << "the live ones stay";
    EXPECT_EQ(queued->ActiveSamplesRefs[0]->GetStatus(), eSTITCH_PLAY_STATUS_OFF) << "from the queue's front";
    EXPECT_EQ(queued->ActiveSamplesRefs[1]->GetStatus(), eSTITCH_PLAY_STATUS_OFF);
    EXPECT_EQ(queued->ActiveSamplesRefs[2]->GetStatus(), eSTITCH_PLAY_STATUS_QUEUED);

    // With only more important samples waiting, the live ones of priority 0 go.
    Playback().Update(0.016f);
    ASSERT_EQ(cSampleWarpper::Count(STICH_TYPE_COLLISION), 25u);
    // Ten of the 35 must go. The queued ones have priority 3 and four live ones priority 5, so ten
    // of the 21 live samples of priority 0 are ended, leaving 15.
    Start(STICH_TYPE_COLLISION, 3); // 25 live + 10 queued of priority 3
    EXPECT_EQ(cSTICH_PlayBack::NumQueued(STICH_TYPE_COLLISION), 10u);
    EXPECT_EQ(cSampleWarpper::Count(STICH_TYPE_COLLISION), 15u);
    // No voice is finished by the test here, so each release counted was brought about by the
    // pruning.
    int released = 0;
    for (const Voice &v : mVoices)
        released += v.released ? 1 : 0;
    EXPECT_EQ(released, 10);
}

TEST_F(StitchTest, ALoopRestartsItsStitchAtItsIntervalWithAtMostTwoCopies)
{
    testsupport::VaultSchema schema;
    schema.AddCommonTypes();
    schema.Class("aud_stitch_loop").Field("stitch", "int").Field("overlap", "int");
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("aud_stitch_loop");
    // The value 1 is the index of the second collision stitch loaded below. Its sample number 9
    // tells its voices apart from those of the first stitch.
    db.Collection("aud_stitch_loop", "rumble").Set("stitch", 1).Set("overlap", 500);
    testsupport::PackLoader loader(testsupport::BuildVaultPack(schema, {db}), "GLOBAL\\ATTRIBUTES.BIN");
    ASSERT_NE(loader.Load("db"), nullptr);
    StitchContainerDesc desc;
    desc.stitches = {Stitch(2), Stitch(1)};
    desc.stitches[1].samples[0].sample = 9;
    Load(desc);

    std::vector<int> starts; // ms
    {
        // The inner block ends the loop while the playback and the attribute data are still there.
        cStitchLoop loop(Attrib::StringToKey("rumble"));
        EXPECT_EQ(loop.m_tOverlap, 500);
        const SND_Params params{0, 0x7FFF, 0, 0, 0, 0};
        int maxCopies = 0;
        // 100 frames of 20 ms make 2 s, long enough for the three starts asked for below.
        for (int frame = 0; frame < 100; ++frame)
        {
            // Voices from this index on were created by this frame's Update. One start time is
            // stored for each, so starts[i] belongs to mVoices[i].
            const size_t before = mVoices.size();
            Playback().Update(0.02f);
            for (size_t i = before; i < mVoices.size(); ++i)
            {
                EXPECT_EQ(mVoices[i].created[1], 9);
                starts.push_back(frame * 20);
            }
            // Each copy sounds for 0.8 s.
            for (size_t i = 0; i < mVoices.size(); ++i)
                if (frame * 20 - starts[i] >= 800)
                    mVoices[i].Finish();
            // Runs after the playback's Update, so a copy queued here is heard one frame later at
            // the earliest.
            loop.Update(&params, 0.02f);
            maxCopies = std::max(maxCopies, loop.NumCopies());
        }
        EXPECT_EQ(maxCopies, 2);
    }
    ASSERT_GE(starts.size(), 3u);
    for (size_t i = 1; i < starts.size(); ++i)
    {
        EXPECT_GE(starts[i] - starts[i - 1], 500);
        // The two frames of slack, 40 ms, cover the 20 ms time step and the wait between queueing
        // a copy and starting it.
        EXPECT_LE(starts[i] - starts[i - 1], 540);
    }
}
} // namespace
