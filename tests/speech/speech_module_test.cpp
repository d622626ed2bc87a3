// The cop speech module: the clump index reader and its checks, the three data files loaded into
// the banks (a failed read leaving its file unloaded, an unload waiting for the reads), the volume
// per speaker, the sound objects it takes, and an event whose cached sample is no stream failing
// with its completion at once while the samples it queued stay locked.
#include "speech/speech_module.h"

#include "audio/jvx_sound.h"
#include "audio/stitch_playback.h"
#include "base/bmath.h"
#include "base/slot_pool.h"
#include "speech/speech_clump_index.h"
#include "speech/speech_interfaces.h"
#include "speech_module_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <vector>

namespace
{
using testsupport::ClumpBank;
using testsupport::ClumpFault;
using testsupport::ClumpIndexWriter;

// A header filled with one value, so a bank's bytes show which bank they came from.
std::vector<uint8_t> Header(size_t bytes, uint8_t value)
{
    return std::vector<uint8_t>(bytes, value);
}

// Type 1 with three banks: index 0 has a 40-byte header, index 1 is an item of size 0, and index 2
// has a 24-byte header for samples at 0x900. The empty item still counts as an item, but it can't
// be loaded as a bank.
ClumpIndexWriter ThreeBanks()
{
    ClumpIndexWriter w;
    w.banks = {ClumpBank{1, 0, Header(40, 1), 0x100}, ClumpBank{1, 1, {}, 0}, ClumpBank{1, 2, Header(24, 3), 0x900}};
    return w;
}

TEST(SpeechClumpIndex, ReadsTheBigEndianItemsAndFindsBanksByKey)
{
    ClumpIndexWriter w = ThreeBanks();
    std::vector<uint8_t> file = w.Write();
    CLUMP_IDX_FILEtag *idx = ReadClumpIndex(file.data(), static_cast<uint32_t>(file.size()), "test");
    ASSERT_NE(idx, nullptr);
    // The type number indexes numbanks, so banks of type 1 alone still need two types, with slot 0
    // for type 0.
    EXPECT_EQ(idx->numtypes, 2u);
    EXPECT_EQ(idx->numbanks[1], 3u);
    EXPECT_EQ(GetClumpNumBanks(*idx), 3);
    ASSERT_EQ(idx->count, 3u);

    SPEECH_BANK bank;
    int type = 1;
    int index = 2;
    ASSERT_EQ(Speech::Manager::LoadSpeechBank(idx, type, index, &bank), 0);
    // At this stage bank.bank holds the size of the header, here 24. In a loaded module the same
    // field holds the handle given by the speech library.
    EXPECT_EQ(bank.bank, 24);
    EXPECT_EQ(bank.offset, 0x900);
    // The bank points straight into the file buffer and nothing is copied, so the buffer must live
    // as long as a bank read this way.
    EXPECT_EQ(reinterpret_cast<const uint8_t *>(bank.mem), file.data() + w.headerAt[2]);
    index = 1;
    // The same SPEECH_BANK is used again on purpose: a failed lookup must overwrite what index 2
    // left there, with a null mem and a bank of -1.
    EXPECT_EQ(Speech::Manager::LoadSpeechBank(idx, type, index, &bank), -1) << "an item of size 0 is no bank";
    EXPECT_EQ(bank.mem, nullptr);
    EXPECT_EQ(bank.bank, -1);
    // One past the last index, since three banks are numbered 0 to 2.
    index = 3;
    EXPECT_EQ(Speech::Manager::LoadSpeechBank(idx, type, index, &bank), -1);
    FreeClumpIndex(idx);
}

// Each damage the writer can do: the whole index refused, or only the bad item skipped.
TEST(SpeechClumpIndex, ADamagedIndexIsRefusedAndABadItemSkipped)
{
    struct Row
    {
        ClumpFault fault;
        bool refused;
    } rows[] = {
        {ClumpFault::kNumTypes, true},
        {ClumpFault::kCount, true},
        {ClumpFault::kHeaderOffset, false},
        {ClumpFault::kHeaderSize, false},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.fault));
        ClumpIndexWriter w = ThreeBanks();
        w.fault = row.fault;
        // The header faults strike the third item, key (1, 2). The item table then shrinks from
        // three to two, which still includes the empty bank 1, and mOffset gives the place of the
        // bad item in the file.
        w.faultItem = 2;
        std::vector<uint8_t> file = w.Write();
        ClumpIndexError error;
        CLUMP_IDX_FILEtag *idx = ReadClumpIndex(file.data(), static_cast<uint32_t>(file.size()), "test", &error);
        // The error text is set for a skipped item too, so only a null result means that the index
        // was refused.
        EXPECT_NE(error.mText[0], '\0');
        if (row.refused)
        {
            EXPECT_EQ(idx, nullptr);
            continue;
        }
        ASSERT_NE(idx, nullptr);
        EXPECT_EQ(error.mSkippedItems, 1);
        EXPECT_EQ(error.mOffset, w.itemAt[2]);
        EXPECT_EQ(idx->count, 2u);
        EXPECT_EQ(FindClumpItem(*idx, ClumpIndexWriter::Key(1, 2)), nullptr);
        EXPECT_NE(FindClumpItem(*idx, ClumpIndexWriter::Key(1, 0)), nullptr);
        FreeClumpIndex(idx);
    }
}

TEST(SpeechClumpIndex, MoreBanksThanItemsOrATruncatedHeaderIsRefused)
{
    std::vector<uint8_t> file = ThreeBanks().Write();
    // The reader goes by the size it is given, not by what lies in memory after it: the same
    // undamaged bytes are refused when only 87 of them are declared.
    EXPECT_EQ(ReadClumpIndex(file.data(), 87, "test"), nullptr);
    // Counts are big-endian words after the 4-byte number of types. The count of type 1 takes
    // bytes 8 to 11, so its low byte is at 4 + 4 + 3 = 11, and writing 4 there turns three banks
    // into four.
    file[4 + 4 * 1 + 3] = 4; // type 1 claims four banks for three items
    EXPECT_EQ(ReadClumpIndex(file.data(), static_cast<uint32_t>(file.size()), "test"), nullptr);
}

// The module and its speech object alone, for what needs no stream.
class CopSpeechAlone : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Speech events are allocated from a pool that the cache creates, so the cache must be
        // ready before a test makes a ScheduledSpeechEvent.
        gSpeechCache.Init(0x1B000);
        mObject.SetObjectID(SndID::Make(eMM_MAIN, 0, SFXOBJ_SPEECH));
        mObject.SetInputsPtr(mIn);
        mModule.AttachSFXOBJ(&mObject, SFXOBJ_SPEECH);
        // Each input word holds two halfwords, hence twice kBlockWords. Halfword n gets 100 * (n +
        // 1), so a volume tells which mixer value it was read from: 1200 is halfword 11 and 1500
        // is halfword 14.
        for (int word = 0; word < 2 * SndBase::kBlockWords; ++word)
            WriteMixHalfword(mIn, word, 100 * (word + 1));
    }
    void TearDown() override
    {
        // The event has to go before Dump(), while the pool it came from still exists.
        delete mModule.m_currEvent;
        mModule.m_currEvent = nullptr;
        gSpeechCache.Dump();
    }
    Speech::GameSpeech mModule;
    SFX_Base mObject;
    int mIn[SndBase::kBlockWords] = {};
};

// Speakers 1 and 2 read halfwords 11 and 10, in that crossed order, and 3 to 8 read the halfword
// of their own number. Speakers outside 1 to 8 fall back to halfword 14: speaker 0 gives 100 * 15
// = 1500.
TEST_F(CopSpeechAlone, EachSpeakerHasItsMixerVolume)
{
    struct Row
    {
        int speaker;
        int word;
    } rows[] = {{1, 11}, {2, 10}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {0, 14}, {9, 14}, {12, 14}};
    for (const Row &row : rows)
        EXPECT_EQ(mModule.GetVolForSpeaker(row.speaker), 100 * (row.word + 1)) << row.speaker;
}

// kPanning outweighs kCommDisabled, so speaker 1 returns from 0 to its usual 1200. A missing
// speech object outweighs both, because kPanning is still set at the last check.
TEST_F(CopSpeechAlone, ARadioSwitchedOffSilencesAllButPannedLines)
{
    mModule.m_flags |= Speech::Module::kCommDisabled;
    EXPECT_EQ(mModule.GetVolForSpeaker(1), 0);
    mModule.m_flags |= Speech::Module::kPanning;
    EXPECT_EQ(mModule.GetVolForSpeaker(1), 1200);
    mModule.AttachSFXOBJ(nullptr, SFXOBJ_SPEECH);
    EXPECT_EQ(mModule.GetVolForSpeaker(1), 0) << "no speech object, no volume";
}

// The doubling needs bucket 2 and number 64 together: speaker 0 goes from 1500 to 3000, and either
// value alone leaves it at 1500. Speaker 1 stays at 1200 in each row.
TEST_F(CopSpeechAlone, OneCellCallSpeaksItsOtherVoicesTwiceAsLoud)
{
    struct Row
    {
        int bucket;
        int number;
        int volume;
    } rows[] = {{2, 64, 3000}, {2, 63, 1500}, {1, 64, 1500}};
    for (const Row &row : rows)
    {
        delete mModule.m_currEvent;
        // The size passed to new asks for room for the message data with the event, and GetData()
        // returns that room. Without it the CellCallStruct written below would have no memory of
        // its own.
        mModule.m_currEvent = new (sizeof(Plexo::CellCallStruct)) Speech::ScheduledSpeechEvent;
        ASSERT_NE(mModule.m_currEvent, nullptr);
        mModule.m_currEvent->ID = kSPCH1_EventID_CellCall;
        auto *call = static_cast<Plexo::CellCallStruct *>(mModule.m_currEvent->GetData());
        call->cell_call_bucket = static_cast<Type_cell_call_bucket>(row.bucket);
        call->cell_call_number = static_cast<Type_cell_call_number>(row.number);
        EXPECT_EQ(mModule.GetVolForSpeaker(0), row.volume) << row.bucket << " " << row.number;
        EXPECT_EQ(mModule.GetVolForSpeaker(1), 1200) << "the dispatcher keeps its volume";
    }
}

// The manager in the object's ID decides whether it is taken, not the kind passed along: the
// player car object comes with SFXOBJ_SPEECH and still doesn't replace mObject. The null attach at
// the end clears only the moment pointer, and so leaves the module no pointer to a local object.
TEST_F(CopSpeechAlone, OnlyMainObjectsAreTakenAndANullOneClearsItsKind)
{
    SFX_Base moment;
    moment.SetObjectID(SndID::Make(eMM_MAIN, 0, SFXOBJ_MOMENT_STRMS));
    SFX_Base other;
    other.SetObjectID(SndID::Make(eMM_PLAYERCAR, 0, SFXOBJ_SPEECH));
    mModule.AttachSFXOBJ(&moment, SFXOBJ_MOMENT_STRMS);
    mModule.AttachSFXOBJ(&other, SFXOBJ_SPEECH);
    EXPECT_EQ(mModule.m_pSFXOBJ_Speech, &mObject) << "another manager's object is ignored";
    EXPECT_EQ(mModule.m_pSFXOBJ_Moment, &moment);
    EXPECT_TRUE(mModule.m_enable);
    mModule.AttachSFXOBJ(nullptr, SFXOBJ_MOMENT_STRMS);
    EXPECT_EQ(mModule.m_pSFXOBJ_Moment, nullptr);
    EXPECT_EQ(mModule.m_pSFXOBJ_Speech, &mObject);
}

// Radio chirps drawn from 22 static stitches told apart by their index, with a fixed seed.
class CopSpeechChirps : public CopSpeechAlone
{
  protected:
    // Chirps are drawn from stitches up to index 21, so 22 of them, numbered 0 to 21, cover the
    // whole range.
    static constexpr int kStatics = 22;

    void SetUp() override
    {
        CopSpeechAlone::SetUp();
        // bDefaultSeed is global and drives the draws. It is saved so that TearDown() can put it
        // back and later tests don't depend on this one.
        mSavedSeed = bDefaultSeed;
        bSetRandomSeed(182, &bDefaultSeed);
        mSound.m_pSTICH_Playback = new ("test: STICH_PlayBack") cSTICH_PlayBack;
        ASSERT_NE(mSound.m_pSTICH_Playback, nullptr);
        g_pJVXSound = &mSound;
        for (int i = 0; i < kStatics; ++i)
        {
            mStitches[i] = SND_Stich{};
            mStitches[i].StichIndex = static_cast<uint16_t>(i);
            mStitches[i].eStichType = STICH_TYPE_STATIC;
            ASSERT_TRUE(mSound.m_pSTICH_Playback->AddStich(STICH_TYPE_STATIC, mStitches[i], nullptr));
        }
        mModule.m_flags |= Speech::Module::kChirp;
    }
    void TearDown() override
    {
        // A test may leave a chirp playing. It is deleted first, while the stitch playback and
        // g_pJVXSound still exist.
        delete mModule.m_Chirper;
        mModule.m_Chirper = nullptr;
        delete mSound.m_pSTICH_Playback;
        mSound.m_pSTICH_Playback = nullptr;
        g_pJVXSound = nullptr;
        bDefaultSeed = mSavedSeed;
        CopSpeechAlone::TearDown();
    }
    // How often each stitch is the chirp of that many calls.
    std::vector<int> Chirps(bool end, int calls)
    {
        std::vector<int> counts(kStatics, 0);
        for (int i = 0; i < calls; ++i)
        {
            // RadioChirp() leaves its result in m_Chirper, or null when it makes no chirp. Such a
            // call adds to no count, so the sum can be less than calls.
            mModule.RadioChirp(end);
            if (mModule.m_Chirper == nullptr)
                continue;
            ++counts[mModule.m_Chirper->StichData.StichIndex];
            // A chirp still held would block the next one, so it is deleted after each call to
            // keep the draws independent.
            delete mModule.m_Chirper;
            mModule.m_Chirper = nullptr;
        }
        return counts;
    }

    JVXSound mSound;
    SND_Stich mStitches[kStatics];
    unsigned int mSavedSeed = 0;
};

TEST_F(CopSpeechChirps, BeforeALineTheChirpIsOneOfFourToNine)
{
    // Six stitches share 600 calls, about 100 each, so a bound of 60 leaves room for chance but
    // still catches a stitch that is rarely drawn.
    const std::vector<int> counts = Chirps(false, 600);
    for (int i = 0; i < kStatics; ++i)
    {
        if (i >= 4 && i <= 9)
            EXPECT_GT(counts[i], 60) << i;
        else
            EXPECT_EQ(counts[i], 0) << i;
    }
}

// Stitches 0 to 3 make up the other third, and 4 to 6 are not used after a line. Indices 7 to 9
// belong to both kinds of chirp, before and after a line.
TEST_F(CopSpeechChirps, AfterALineTwoChirpsInThreeAreOfSevenToTwentyOne)
{
    const int calls = 3000;
    const std::vector<int> counts = Chirps(true, calls);
    int late = 0, early = 0;
    for (int i = 0; i < kStatics; ++i)
    {
        if (i >= 7)
            late += counts[i];
        else if (i <= 3)
            early += counts[i];
        else
            EXPECT_EQ(counts[i], 0) << i;
        if (i <= 3 || i >= 7)
            EXPECT_GT(counts[i], 0) << i;
    }
    // Each call must have made a chirp. The tolerance below allows 0.64 to 0.70 of them in the
    // late group, which is 1920 to 2100 of the 3000.
    EXPECT_EQ(late + early, calls);
    EXPECT_NEAR(static_cast<double>(late) / calls, 0.67, 0.03);
}

TEST_F(CopSpeechChirps, NoChirpWithoutTheFlagOrWhileOnePlays)
{
    mModule.m_flags &= ~Speech::Module::kChirp;
    EXPECT_EQ(Chirps(false, 20), std::vector<int>(kStatics, 0));
    mModule.m_flags |= Speech::Module::kChirp;
    mModule.RadioChirp(false);
    // The pointer is compared, not the stitch index: a new chirp could draw the same index and
    // hide that the playing one was replaced. TearDown() deletes the chirp left here.
    cStichWrapper *playing = mModule.m_Chirper;
    ASSERT_NE(playing, nullptr);
    mModule.RadioChirp(true);
    EXPECT_EQ(mModule.m_Chirper, playing);
}

using CopSpeech = speechtest::SpeechModuleTest;

// Speech data with a single CellCall event and one bank whose only sample is line. With cached
// set, the collection also carries cache_OnCreate, which makes Deduce() put the sample among the
// requests waiting to be read.
speechtest::SpeechData OneEvent(std::vector<uint8_t> line, bool cached)
{
    speechtest::SpeechData data;
    testsupport::SpeechAttribs call;
    call.name = "CellCall";
    call.id = kSPCH1_EventID_CellCall;
    call.expiry = 30.0f;
    call.doNotDropout = true;
    if (cached)
        call.Set("cache_OnCreate", 1);
    data.attribs = {call};
    data.events = {{"CellCall", kSPCH1_EventID_CellCall, 1}};
    data.banks = {testsupport::SpeechBankOf({std::move(line)})};
    return data;
}

TEST_F(CopSpeech, TheThreeFilesLoadIntoTheBanksOfTheIndex)
{
    speechtest::SpeechData data = OneEvent(testsupport::SpeechLine(100), false);
    // The second bank is given index 1 to match its position, as SpeechData requires of bank i.
    data.banks.push_back(testsupport::SpeechBankOf({testsupport::SpeechLine(50)}, 1));
    Load(data);
    Speech::GameSpeech *cop = Cop();
    const unsigned all = Speech::Module::kDATLoaded | Speech::Module::kIDXLoaded | Speech::Module::kPLXLoaded |
                         Speech::Module::kInitialized;
    EXPECT_EQ(cop->m_flags & all, all);
    EXPECT_TRUE(Speech::Manager::m_SPEECH_initted);
    EXPECT_TRUE(cop->mLoadState.empty());
    ASSERT_EQ(cop->GetNumBanks(), 2);
    for (int i = 0; i < 2; ++i)
    {
        const SPEECH_BANK &bank = cop->m_speechBanks[i];
        // The header size first stored in bank.bank has been replaced by the library's handle.
        // GetBankOffset() takes that handle, not the bank's position, and returns the offset in
        // the sample file, or -1 for a handle it doesn't know.
        EXPECT_GE(bank.bank, 0) << "the speech library took bank " << i;
        EXPECT_EQ(bank.offset, static_cast<int>(mFiles.bankAt[static_cast<size_t>(i)]));
        EXPECT_EQ(cop->GetBankOffset(bank.bank), bank.offset);
        const std::vector<uint8_t> &header = mFiles.index.banks[static_cast<size_t>(i)].header;
        // The index and its temporary buffer are already gone here, as the checks below show, so
        // the header must be in memory that outlives them.
        EXPECT_EQ(memcmp(bank.mem, header.data(), header.size()), 0) << "relocated header " << i;
    }
    EXPECT_EQ(cop->GetBankOffset(99), -1);
    EXPECT_EQ(Speech::GameSpeech::m_clumpIdx, nullptr) << "the index is let go once the banks are in";
    EXPECT_EQ(Speech::GameSpeech::m_tempCharPtr, nullptr);
    EXPECT_STREQ(cop->GetFilename(), "mem:speech.big");
    EXPECT_EQ(cop->m_strm, mManager->GetStreamChannel(STYPE_COPSPEECH));
}

// A refused index gives no banks at all. A skipped item still counts, because the number of banks
// comes from the per-type count and not from the items found, so one bank remains with its handle
// at -1. Code that walks m_speechBanks must expect such entries.
TEST_F(CopSpeech, EachDamagedIndexLoadsNoBadBank)
{
    struct Row
    {
        ClumpFault fault;
        int banks; // banks of the module; the bad one gets no library handle
    } rows[] = {
        {ClumpFault::kNumTypes, 0},
        {ClumpFault::kCount, 0},
        {ClumpFault::kHeaderOffset, 1},
        {ClumpFault::kHeaderSize, 1},
    };
    for (const Row &row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.fault));
        speechtest::SpeechData data = OneEvent(testsupport::SpeechLine(100), false);
        data.indexFault = row.fault;
        Load(data);
        Speech::GameSpeech *cop = Cop();
        EXPECT_TRUE(cop->IsDataLoaded()) << "the module still starts";
        ASSERT_EQ(cop->GetNumBanks(), row.banks);
        if (row.banks > 0)
        {
            EXPECT_EQ(cop->m_speechBanks[0].bank, -1);
        }
        Speech::Manager::Destroy();
        // LoadModule() services the queued files only while this flag is 0. If it stayed set, the
        // next row would skip its loop and find the module without data.
        Speech::Manager::m_SPEECH_initted = 0;
    }
}

TEST_F(CopSpeech, AnEmptyDataFileKeepsTheModuleFromStarting)
{
    Publish(OneEvent(testsupport::SpeechLine(100), false));
    // The empty file replaces the published one before Init() queues the reads. Load() can't be
    // used here, since it asserts that the module has its data.
    mem.Put("speech.plx", {});
    Speech::Manager::Init(Speech::SPEECH_GAME_MODE);
    ASSERT_NE(Cop(), nullptr);
    // A start that must not happen can't be waited for, so a fixed number of frames gives the
    // reads ample time to finish.
    for (int i = 0; i < 20; ++i)
        Frame();
    EXPECT_EQ(Cop()->m_flags & (Speech::Module::kDATLoaded | Speech::Module::kIDXLoaded),
              Speech::Module::kDATLoaded | Speech::Module::kIDXLoaded);
    EXPECT_FALSE(Cop()->IsDataLoaded());
    EXPECT_FALSE(Speech::Manager::m_SPEECH_initted);
}

TEST_F(CopSpeech, ACachedSampleThatIsNoStreamFailsItsEventAtOnce)
{
    Load(OneEvent(testsupport::SpeechLineWithoutHeader(100), true));
    Plexo::CellCallStruct call{};
    ASSERT_NE(
        Speech::Manager::ScheduleSpeechPartII(sizeof(call), &call, Plexo::CellCallId, Plexo::gCellCallHandle, nullptr),
        nullptr);
    // Deduce() is called directly, so that the request can be seen before a frame reads the
    // sample.
    Speech::Manager::Deduce();
    ASSERT_EQ(Speech::Manager::mSampleRequests.size(), 1u) << "a cacheable line's sample waits to be read";
    // RunUntil() looks at the log only between frames, so the four entries below have come within
    // one frame. The order matters: the completion overtakes the start message, which is still in
    // the queue.
    ASSERT_TRUE(RunUntil([&] { return !mLog.empty(); }, 200));
    EXPECT_EQ(mLog, (std::vector<std::string>{"start 204", "status 204", "cell complete", "cell started"}))
        << "the completion is delivered at once; the posted start follows with the queue";
    EXPECT_EQ(Cop()->m_currEvent, nullptr);
    EXPECT_TRUE(Speech::Manager::mEvents[Speech::kPlayback].empty());
    SNDSTREAMSTATUS status = {0, -1, 0};
    Cop()->m_strm->GetStatus(&status);
    EXPECT_EQ(status.outstandingrequests, 0) << "nothing went to the stream";
}
// The three files are queued in the order data, index, PLEXO block; a module unloaded before they
// arrive waits for them, so no read lands in freed memory or calls back into a freed module.
TEST_F(CopSpeech, UnloadingWaitsForTheThreeFileReads)
{
    Publish(OneEvent(testsupport::SpeechLine(100), false));
    Speech::Manager::Init(Speech::SPEECH_GAME_MODE);
    ASSERT_NE(Cop(), nullptr);
    EXPECT_EQ(Cop()->mLoadState,
              (std::deque<int>{Speech::GAMESPEECH_DAT_LOAD, Speech::GAMESPEECH_IDX_LOAD, Speech::GAMESPEECH_PLX_LOAD}));
    // Without a read in flight at this point, Destroy() would have nothing to wait for and the
    // checks after it would prove nothing.
    ASSERT_TRUE(IsQueuedFileBusy());
    Speech::Manager::Destroy();
    EXPECT_FALSE(IsQueuedFileBusy()) << "no read of the module is left in flight";
    EXPECT_FALSE(Speech::Manager::m_SPEECH_initted) << "nothing started from the late reads";
    // These pointers are static and outlive the module, so a stale one would be seen by the next
    // module loaded.
    EXPECT_EQ(Speech::GameSpeech::m_eventDat, nullptr);
    EXPECT_EQ(Speech::GameSpeech::m_tempCharPtr, nullptr);
}

// A module unloaded while the disc still holds its reads past the wait lets them go: each buffer
// stays until its read lands and then goes, and no late read writes into freed memory or calls
// back into the freed module (the pools poison what they free).
TEST_F(CopSpeech, ReadsHeldPastTheUnloadWaitLandInTheirOwnBuffers)
{
    Publish(OneEvent(testsupport::SpeechLine(100), false));
    // The gate closes before Init() so that none of the three reads can complete until Ungate().
    mem.Gate();
    Speech::Manager::Init(Speech::SPEECH_GAME_MODE);
    ASSERT_NE(Cop(), nullptr);
    ASSERT_EQ(Cop()->mLoadState.size(), 3u);
    const int wait = Speech::Module::UnloadWaitServices;
    // With the gate closed the reads can't finish, so the limit on the wait is cut to 2 to let
    // Destroy() give up soon. The old value goes back right after the call, before any check could
    // leave the test early.
    Speech::Module::UnloadWaitServices = 2;
    Speech::Manager::Destroy();
    Speech::Module::UnloadWaitServices = wait;
    EXPECT_TRUE(IsQueuedFileBusy()) << "the disc still holds the reads";
    EXPECT_EQ(Speech::GameSpeech::m_eventDat, nullptr);
    EXPECT_EQ(Speech::GameSpeech::m_tempCharPtr, nullptr);
    EXPECT_EQ(Speech::GameSpeech::m_plexoData, nullptr);
    mem.Ungate();
    // Now the reads complete with no module left. Their completion has to work from what each read
    // itself holds, and must not set the static pointers again.
    BlockWhileQueuedFileBusy();
    ServiceQueuedFiles();
    EXPECT_FALSE(IsQueuedFileBusy());
    EXPECT_FALSE(Speech::Manager::m_SPEECH_initted) << "nothing started from the late reads";
    EXPECT_EQ(Speech::GameSpeech::m_tempCharPtr, nullptr);
}

// A read that fails leaves its file unloaded, and the module with it.
TEST_F(CopSpeech, AFailedReadLeavesItsFileUnloaded)
{
    Publish(OneEvent(testsupport::SpeechLine(100), false));
    Speech::Manager::Init(Speech::SPEECH_GAME_MODE);
    ASSERT_NE(Cop(), nullptr);
    // This must come between Init(), which queued the read with the size of the full file, and the
    // first frame, which completes it.
    mem.Put("speech.evt", {1, 2, 3, 4}); // shorter than the size queued: the read runs past the end
    for (int i = 0; i < 20; ++i)
        Frame();
    // A failed read leaves the queue of load states just as a good one does, so an empty
    // mLoadState doesn't mean that the files are loaded. The flags tell that.
    EXPECT_TRUE(Cop()->mLoadState.empty());
    EXPECT_EQ(Cop()->m_flags & Speech::Module::kDATLoaded, 0u);
    EXPECT_EQ(Cop()->GetEventDat(), nullptr);
    EXPECT_EQ(Cop()->GetEventDatSize(), 0u);
    EXPECT_FALSE(Cop()->IsDataLoaded());
    EXPECT_FALSE(Speech::Manager::m_SPEECH_initted);
}

// A line that fails after queuing some of its samples on the stream lets its event go, but the
// queued samples stay locked (the stream reads them in place) until the stream is done with them.
TEST_F(CopSpeech, AFailedLineKeepsItsQueuedSamplesLockedUntilTheStreamIsDone)
{
    Load(OneEvent(testsupport::SpeechLine(100), false));
    Speech::GameSpeech *cop = Cop();
    const std::vector<uint8_t> line = testsupport::SpeechLine(4000);
    SPCHType_SampleRequestData req = {};
    // Both samples get the same size, so they differ only in content: played holds a real line,
    // while noStream is zeroed and has no stream header.
    req.numBytes = static_cast<int>(line.size());
    req.eventSpec.eventID = kSPCH1_EventID_CellCall;
    Speech::SpeechSampleData *played = Speech::SpeechSampleData::Construct(&req, 1, true);
    Speech::SpeechSampleData *noStream = Speech::SpeechSampleData::Construct(&req, 2, true);
    ASSERT_NE(played, nullptr);
    ASSERT_NE(noStream, nullptr);
    memcpy(played->GetData(), line.data(), line.size());
    memset(noStream->GetData(), 0, line.size());
    // The event is built by hand and passed straight to IssuePlayback(), without scheduling or
    // reading. It needs no message data, hence the 0.
    Speech::ScheduledSpeechEvent *ev = new (0) Speech::ScheduledSpeechEvent;
    ASSERT_NE(ev, nullptr);
    ev->ID = kSPCH1_EventID_CellCall;
    // The order makes the case: the good sample is queued first, and only then does the second one
    // fail the line. The other way round, the failure could come before anything was on the
    // stream.
    ev->AddSample(played, 255);
    ev->AddSample(noStream, 255);
    ev->assoc_samples_count = 2;
    cop->IssuePlayback(ev);
    EXPECT_EQ(cop->m_currEvent, nullptr) << "the line failed";
    EXPECT_EQ(gSpeechCache.GetEventPool()->CountAllocatedSlots(), 0) << "and its event is gone";
    EXPECT_TRUE(played->lock) << "queued on the stream";
    EXPECT_FALSE(noStream->lock);
    SNDSTREAMSTATUS status = {0, -1, 0};
    cop->m_strm->GetStatus(&status);
    // One request, for played alone, is still open although its event has gone, so the lock can't
    // depend on the event.
    EXPECT_EQ(status.outstandingrequests, 1);
    // At 1/60 second a frame, 600 frames allow ten seconds for the stream to finish.
    ASSERT_TRUE(RunUntil(
        [&]
        {
            cop->m_strm->GetStatus(&status);
            return status.outstandingrequests == 0;
        },
        600));
    // The lock is released by the module's own update, not by the stream, so two more frames let
    // the module notice that the request is done.
    Frame();
    Frame();
    EXPECT_FALSE(played->lock) << "let go once the stream is done";
    EXPECT_TRUE(cop->m_pendingList.empty());
    // The test constructed both samples and destroys them itself, and only once the stream no
    // longer reads played in place.
    Speech::SpeechSampleData::Destruct(played);
    Speech::SpeechSampleData::Destruct(noStream);
}
} // namespace
