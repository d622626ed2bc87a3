// The bank loader over the real sound library (through the probe), the queued files and the memory
// file device: requests and waiters, banks and plain files, slots, the completion and the handles
// it resolves, failures, unloading and replays.
#include "attrib/attrib_classes.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/snd_base.h"
#include "audio/sorq_manager.h"
#include "audio/sound_switches.h"
#include "base/memory_pool.h"
#include "core/threads.h"
#include "data/file_fixture.h"
#include "data/queued_file.h"
#include "input/joylog.h"
#include "sound/snd_sorq.h"
#include "support/abk_writer.h"
#include "support/audio_data_writer.h"
#include "support/audio_scenario.h"
#include "support/plexo_writer.h"
#include "support/sound_probe.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

namespace sorq_manager_test
{
// An object that asks for assets and counts its initialisations.
class Asker : public SndBase
{
  public:
    void InitSFX() override { ++mInits; }
    stSndAssetQueue *Ask(const char *asset, eSNDDATATYPE type = SDT_GENERIC_DATA,
                         eBANK_SLOT_TYPE slot = eBANK_SLOT_NONE, eSNDDATAPATH path = SNDPATH_FXEDIT)
    {
        stSndAssetQueue q;
        q.Asset.eDataType = type;
        q.Asset.FileName = Attrib::StringKey(asset);
        q.Asset.DataPath = path;
        q.pThis = this;
        return gSORQMgr.QueueFileLoad(q, slot);
    }
    int mInits = 0;
};

std::vector<uint8_t> Pattern(size_t n, int seed)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>(i * 7 + static_cast<size_t>(seed));
    return b;
}

// A bank of one module of a class; extra static bytes make its resident part larger.
std::vector<uint8_t> BankFile(const char *className, size_t staticBytes = 0)
{
    testsupport::AbkWriter w;
    w.modules.push_back(testsupport::AbkMinimalModule(className, 0x1234, 0x0042));
    if (staticBytes > 0)
        w.AddStatic(std::vector<uint8_t>(staticBytes, 0x5A));
    return w.Bytes();
}

int gCallbacks = 0;
int gCallbackParam = -1;
bool gHandlesBoundAtCallback = false;
bool gBufferFreedAtCallback = false;

// Every registry handle the loader resolves, with the id it resolves by.
struct HandleEntry
{
    const Plexo::InterfaceId *id;
    Plexo::InterfaceHandleData *handle;
    bool function;
};
std::vector<HandleEntry> AllHandles()
{
    using namespace Plexo;
    return {
        {&FX_NITROUSId, &gFX_NITROUSHandle, false},
        {&FX_PURGEId, &gFX_PURGEHandle, false},
        {&FX_SHIFTING_01Id, &gFX_SHIFTING_01Handle, false},
        {&FX_SPARKCHATTERId, &gFX_SPARKCHATTERHandle, false},
        {&FX_SKIDId, &gFX_SKIDHandle, false},
        {&FX_HydraulicId, &gFX_HydraulicHandle, false},
        {&FX_HelicopterId, &gFX_HelicopterHandle, false},
        {&FX_Hydr_BounceId, &gFX_Hydr_BounceHandle, false},
        {&FX_WeatherId, &gFX_WeatherHandle, false},
        {&FX_CameraId, &gFX_CameraHandle, false},
        {&FX_UVESId, &gFX_UVESHandle, false},
        {&FX_RadarId, &gFX_RadarHandle, false},
        {&FX_ScrapeId, &gFX_ScrapeHandle, false},
        {&Sputter_MessageId, &gSputter_MessageHandle, true},
        {&CARId, &gCARHandle, false},
        {&CAR_SWTNId, &gCAR_SWTNHandle, false},
        {&CAR_WHINEId, &gCAR_WHINEHandle, false},
        {&CAR_TRANNYId, &gCAR_TRANNYHandle, false},
        {&CAR_SputterId, &gCAR_SputterHandle, false},
        {&CAR_SputOutputId, &gCAR_SputOutputHandle, false},
        {&FX_ROADNOISEId, &gFX_ROADNOISEHandle, false},
        {&FX_ROADNOISE_TRANSId, &gFX_ROADNOISE_TRANSHandle, false},
        {&ENV_STATICId, &gENV_STATICHandle, false},
        {&FX_MAIN_MEMId, &gFX_MAIN_MEMHandle, false},
        {&FX_WINDId, &gFX_WINDHandle, false},
        {&FX_WIND_WeatherId, &gFX_WIND_WeatherHandle, false},
        {&FX_TRAFFICId, &gFX_TRAFFICHandle, false},
        {&FX_TRUCK_FXId, &gFX_TRUCK_FXHandle, false},
        {&FX_TURBO_01Id, &gFX_TURBO_01Handle, false},
        {&PlayCommonSampleId, &gPlayCommonSampleHandle, false},
        {&PlayFrontEndSampleId, &gPlayFrontEndSampleHandle, false},
        {&PlayFrontEndSample_RSId, &gPlayFrontEndSample_RSHandle, false},
        {&FEDriveOnId, &gFEDriveOnHandle, false},
        {&SIRENId, &gSIRENHandle, false},
        {&SIREN_BEDId, &gSIREN_BEDHandle, false},
        {&SORQ_StichCollisionId, &gSORQ_StichCollisionHandle, false},
        {&SORQ_StichWooshId, &gSORQ_StichWooshHandle, false},
        {&SORQ_StichStaticId, &gSORQ_StichStaticHandle, false},
    };
}

int BoundHandles()
{
    int n = 0;
    for (const HandleEntry &e : AllHandles())
        n += e.handle->Valid() == Plexo::RESULT_OK;
    return n;
}

void LoadDone(int param)
{
    ++gCallbacks;
    gCallbackParam = param;
    gHandlesBoundAtCallback = BoundHandles() == 38;
    gBufferFreedAtCallback = gSORQMgr.m_pAsyncBuff == nullptr;
}

class SorqManagerTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        InitQueuedFiles();
        IsSoundEnabled = IsAudioStreamingEnabled = IsSpeechEnabled = IsNISAudioEnabled = 1;
        gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, 0x11F000);
        ASSERT_GE(AudioMemoryPool, 0);
        mSound = new ("AUD:JVXSound") JVXSound;
        g_pJVXSound = mSound;
        mSound->InitializeDriver();
        ASSERT_EQ(IsSoundEnabled, 1);
        testsupport::ReleaseBankLoader();
        gCallbacks = 0;
        gCallbackParam = -1;
        gHandlesBoundAtCallback = gBufferFreedAtCallback = false;
        for (const HandleEntry &e : AllHandles())
            *e.handle = Plexo::InterfaceHandleData{};
    }
    void TearDown() override
    {
        mem.Ungate();
        BlockWhileQueuedFileBusy();
        ServiceQueuedFiles();
        for (Asker *a : mAskers)
            delete a;
        mAskers.clear();
        for (const HandleEntry &e : AllHandles())
            *e.handle = Plexo::InterfaceHandleData{};
        for (unsigned char *block : mBlocks)
        {
            Plexo::System::Unsubscribe(block);
            operator delete[](block, std::align_val_t(16));
        }
        mBlocks.clear();
        testsupport::DestroySoundManager(mSound, mProbe);
        g_pJVXSound = nullptr;
        JVXSorqManager::DISABLE_SLOT_LOADING = 0;
        for (int &n : JVXSorqManager::m_RequiredSlots)
            n = 0;
        FileLayerTest::TearDown();
    }

    Asker &Make()
    {
        mAskers.push_back(new ("test: asker") Asker);
        return *mAskers.back();
    }
    // A file under a data folder, as the loader names it.
    void Put(eSNDDATAPATH path, const std::string &name, const std::vector<uint8_t> &bytes)
    {
        std::string file = std::string(g_DataPaths[path]) + name;
        for (char &c : file)
            if (c == '\\')
                c = '/';
        mem.Put(file, bytes);
    }
    // One frame of the game as far as loading goes.
    void Frame()
    {
        ServiceQueuedFiles();
        SNDSYS_service();
        gSORQMgr.Update();
        ++mFrame;
    }
    // Frames (with a little real time for the device) until nothing is pending; the frames run.
    int RunUntilIdle(int most = 4000)
    {
        int frames = 0;
        while (frames < most && (gSORQMgr.AreResourceLoadsPending() || gSORQMgr.m_ExternalLoadCallback != nullptr))
        {
            Frame();
            ++frames;
            if (gSORQMgr.AreResourceLoadsPending())
                THREAD_yield(1);
        }
        return frames;
    }
    static const stSndDataLoadParams *Record(const char *name)
    {
        int i = gSORQMgr.IsAssetInList(Attrib::StringKey(name));
        return i >= 0 ? &g_SndAssetList[i] : nullptr;
    }
    static bool Loaded(const char *name) { return gSORQMgr.IsAssetLoaded(Attrib::StringKey(name)) >= 0; }
    // Publishes every class and function the loader resolves, one block per event system.
    void PublishAllHandles()
    {
        std::map<uint16_t, testsupport::PlexoBlockWriter> systems;
        for (const HandleEntry &e : AllHandles())
        {
            testsupport::PlexoBlockWriter &w = systems[static_cast<uint16_t>(e.id->systemCrc)];
            w.systemCrc = static_cast<uint16_t>(e.id->systemCrc);
            (e.function ? w.functions : w.classes)
                .push_back({e.id->pString, static_cast<uint16_t>(e.id->interfaceCrc)});
        }
        for (auto &[crc, w] : systems)
        {
            std::vector<uint8_t> b = w.Write();
            auto *block = new (std::align_val_t(16)) unsigned char[b.size()];
            memcpy(block, b.data(), b.size());
            mBlocks.push_back(block);
            Plexo::BlockError error;
            ASSERT_EQ(Plexo::System::Subscribe(block, static_cast<unsigned>(b.size()), &error), Plexo::RESULT_OK)
                << error.mText;
        }
    }

    testsupport::SoundProbe mProbe;
    JVXSound *mSound = nullptr;
    std::vector<Asker *> mAskers;
    std::vector<unsigned char *> mBlocks;
    int mFrame = 0;
};

// One record per asset however often it is asked for; each object is initialised once, by the
// update that finds its last asset in; a later request for a loaded asset on the next update.
TEST_F(SorqManagerTest, WaitersAreInitialisedOnceAfterTheirLastAsset)
{
    Put(SNDPATH_FXEDIT, "a.fx", Pattern(300, 1));
    Put(SNDPATH_FXEDIT, "b.fx", Pattern(200, 2));
    Put(SNDPATH_FXEDIT, "c.fx", Pattern(100, 3));
    Asker &x = Make(), &y = Make(), &z = Make();
    EXPECT_FALSE(gSORQMgr.AreResourceLoadsPending());
    ASSERT_NE(x.Ask("a.fx"), nullptr);
    EXPECT_TRUE(gSORQMgr.AreResourceLoadsPending());
    ASSERT_NE(y.Ask("a.fx"), nullptr);
    EXPECT_EQ(gSORQMgr.m_nEndOfList, 1);
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Count(), 2);
    for (const char *name : {"a.fx", "b.fx", "c.fx"})
        z.Ask(name);
    EXPECT_EQ(gSORQMgr.m_nEndOfList, 3);

    for (int i = 0; i < 4000 && z.mInits == 0; ++i)
    {
        Frame();
        if (!Loaded("c.fx"))
        {
            EXPECT_EQ(z.mInits, 0) << "initialised before its third asset";
        }
        THREAD_yield(1);
    }
    RunUntilIdle();
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_EQ(x.mInits, 1);
    EXPECT_EQ(y.mInits, 1);
    EXPECT_EQ(z.mInits, 1);
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Count(), 0);
    const stSndDataLoadParams *a = Record("a.fx");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->nSize, 300);
    ASSERT_NE(a->pmem, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t *>(a->pmem), static_cast<uint8_t *>(a->pmem) + 300),
              Pattern(300, 1));

    Asker &late = Make();
    late.Ask("b.fx");
    EXPECT_EQ(late.mInits, 0);
    gSORQMgr.Update();
    EXPECT_EQ(late.mInits, 1);
    EXPECT_EQ(gSORQMgr.m_nEndOfList, 3);
}

// Banks go one at a time through the buffer (main pool while its largest block is large); when
// the last has been confirmed the handles are resolved and the callback runs once, on the next
// frame, with the buffer already gone. A slotted bank's resident part lies in its slot's block.
TEST_F(SorqManagerTest, CompletionResolvesTheHandlesAndCallsBackOnceOnTheNextFrame)
{
    PublishAllHandles();
    Put(SNDPATH_INGAME, "one.abk", BankFile("ONE"));
    Put(SNDPATH_ENGINE, "ai.abk", BankFile("AIENG"));
    JVXSorqManager::m_RequiredSlots[eBANK_SLOT_AI_SORQ_ENGINE] = 1;
    gSORQMgr.InitializeSlots(false);
    stBankSlot *slot = gSORQMgr.mBankSlots.First();
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->BANKmemLocation, gSORQMgr.m_SPU_UpperAddress - 0x26548);
    EXPECT_EQ(gSORQMgr.m_SPUMainAllocsEnd, slot->BANKmemLocation);
    EXPECT_EQ(slot->MAINmemSize, 0x3C00);

    g_LoadSndAsset(Attrib::StringKey("one.abk"), SNDPATH_INGAME, SDT_SORQ_ASYNCSPUMEM);
    Asker &engine = Make();
    ASSERT_NE(engine.Ask("ai.abk", SDT_SORQ_AUDIOMEM, eBANK_SLOT_AI_SORQ_ENGINE, SNDPATH_ENGINE), nullptr);
    EXPECT_EQ(slot->pAssetParams, Record("ai.abk"));
    gSORQMgr.m_ExternalLoadCallback = LoadDone;
    gSORQMgr.m_ExternalLoadCallbackParam = 9;

    int confirmedAt = -1, calledAt = -1;
    bool sawMainBuffer = false;
    for (int i = 0; i < 4000 && calledAt < 0; ++i)
    {
        Frame();
        sawMainBuffer |= gSORQMgr.m_pAsyncBuff != nullptr && gSORQMgr.m_AsyncBuffLocation == TMP_ALLOC_MAIN;
        if (confirmedAt < 0 && Loaded("ai.abk"))
            confirmedAt = mFrame;
        if (gCallbacks > 0)
            calledAt = mFrame;
        else
        {
            EXPECT_LT(BoundHandles(), 38) << "handles resolved before the queue finished";
        }
        THREAD_yield(1);
    }
    EXPECT_TRUE(sawMainBuffer);
    EXPECT_EQ(gCallbacks, 1);
    EXPECT_EQ(gCallbackParam, 9);
    EXPECT_EQ(calledAt, confirmedAt + 1);
    EXPECT_TRUE(gHandlesBoundAtCallback);
    EXPECT_TRUE(gBufferFreedAtCallback);
    EXPECT_EQ(gSORQMgr.m_ExternalLoadCallback, nullptr);
    EXPECT_EQ(engine.mInits, 1);
    Frame();
    EXPECT_EQ(gCallbacks, 1);

    const stSndDataLoadParams *one = Record("one.abk"), *ai = Record("ai.abk");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(ai, nullptr);
    EXPECT_EQ(one->AssetDescription.eDataType, SDT_SORQ_ASYNCSPU);
    EXPECT_EQ(one->NumResAllocs, 1);
    SNDSORQBANK *bank = SNDSORQI_findbank(ai->Handle);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(ai->NumResAllocs, 0);
    auto *base = static_cast<uint8_t *>(slot->MAINmemLocation);
    EXPECT_GE(bank->base, base);
    EXPECT_LE(bank->base + bank->residentsize, base + slot->MAINmemSize);
    EXPECT_NE(SNDSORQI_findbank(one->Handle), nullptr);
}

// With the main pool's largest block at 0x20000 or less the buffer is the track streamer's loan.
TEST_F(SorqManagerTest, TheBufferIsLentByTheTrackStreamerWhenTheMainPoolIsTight)
{
    Put(SNDPATH_INGAME, "one.abk", BankFile("ONE"));
    g_LoadSndAsset(Attrib::StringKey("one.abk"), SNDPATH_INGAME, SDT_SORQ_ASYNCSPU);
    // The pool is emptied but for one block that holds the buffer and stays far enough below the
    // threshold that no block freed meanwhile (the loads' own) can grow it past it.
    constexpr int kRoom = JVXSorqManager::kAsyncBuffSize + 0x8000;
    static_assert(kRoom < JVXSorqManager::kMainPoolBuffThreshold - 0x4000);
    void *room = bMalloc(kRoom, MAIN_MEMORY_POOL);
    ASSERT_NE(room, nullptr);
    std::vector<void *> held;
    // Each block is taken but for 1 KB: the file and sound threads allocate small blocks from the
    // main pool meanwhile, and a block that shrank between the look and the request would stop the
    // program for want of memory. What is left is far too small to hold the buffer.
    constexpr int kSlack = 1024;
    for (int largest = bLargestMalloc(MAIN_MEMORY_POOL); largest >= 4 * kSlack;
         largest = bLargestMalloc(MAIN_MEMORY_POOL))
    {
        void *p = bMalloc(largest - kSlack, MAIN_MEMORY_POOL);
        ASSERT_NE(p, nullptr);
        held.push_back(p);
    }
    bFree(room);
    ASSERT_GT(bLargestMalloc(MAIN_MEMORY_POOL), JVXSorqManager::kAsyncBuffSize);
    ASSERT_LT(bLargestMalloc(MAIN_MEMORY_POOL), JVXSorqManager::kMainPoolBuffThreshold);
    Frame();
    const eTEMPALLOCLOCATION location = gSORQMgr.m_AsyncBuffLocation;
    const bool lent = gSORQMgr.m_pAsyncBuff != nullptr;
    for (void *p : held)
        bFree(p);
    EXPECT_TRUE(lent);
    EXPECT_EQ(location, TMP_ALLOC_TRACKSTREAMER);
    RunUntilIdle();
    Frame();
    EXPECT_TRUE(Loaded("one.abk"));
    EXPECT_EQ(gSORQMgr.m_pAsyncBuff, nullptr) << "given back once the list is done";
}

// A missing file fails its record and withdraws every request of each object that asked for it;
// loading goes on with the next record.
TEST_F(SorqManagerTest, AMissingFileDropsItsObjectsOtherWaiters)
{
    Put(SNDPATH_FXEDIT, "a.fx", Pattern(64, 1));
    Asker &x = Make(), &y = Make();
    x.Ask("missing.fx");
    x.Ask("a.fx");
    y.Ask("a.fx");
    RunUntilIdle();
    Frame();
    EXPECT_EQ(Record("missing.fx"), nullptr);
    EXPECT_TRUE(Loaded("a.fx"));
    EXPECT_EQ(x.mInits, 0);
    EXPECT_EQ(y.mInits, 1);
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Count(), 0);
    EXPECT_EQ(gSORQMgr.m_nEndOfList, 1);
}

// A plain file in a slot goes into the slot's block; a second asset for the only slot of its type
// is refused at once and takes the object's other requests with it.
TEST_F(SorqManagerTest, AFullMusicSlotRefusesAndDropsTheWaiters)
{
    Put(SNDPATH_WAYLOOM, "m1.mpf", Pattern(0x400, 4));
    Put(SNDPATH_FXEDIT, "a.fx", Pattern(64, 1));
    JVXSorqManager::m_RequiredSlots[eBANK_SLOT_WAYLOOM] = 1;
    gSORQMgr.InitializeSlots(true);
    Asker &x = Make(), &y = Make();
    ASSERT_NE(x.Ask("m1.mpf", SDT_GENERIC_DATA, eBANK_SLOT_WAYLOOM, SNDPATH_WAYLOOM), nullptr);
    y.Ask("a.fx");
    EXPECT_EQ(y.Ask("m2.mpf", SDT_GENERIC_DATA, eBANK_SLOT_WAYLOOM, SNDPATH_WAYLOOM), nullptr);
    EXPECT_EQ(Record("m2.mpf"), nullptr);
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Count(), 1) << "only x's request is left";
    RunUntilIdle();
    Frame();
    EXPECT_EQ(x.mInits, 1);
    EXPECT_EQ(y.mInits, 0);
    const stSndDataLoadParams *m1 = Record("m1.mpf");
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m1->mBankSlot, nullptr);
    EXPECT_EQ(m1->pmem, nullptr);
    auto *data = static_cast<uint8_t *>(m1->mBankSlot->MAINmemLocation);
    EXPECT_EQ(std::vector<uint8_t>(data, data + 0x400), Pattern(0x400, 4));
}

// The 49th distinct asset is refused and reported; the object's requests are withdrawn.
TEST_F(SorqManagerTest, AFortyNinthAssetIsRefused)
{
    static std::deque<std::string> names;
    for (int i = 0; i < JVXSorqManager::kMaxAssets; ++i)
    {
        names.push_back("n" + std::to_string(i) + ".fx");
        g_LoadSndAsset(Attrib::StringKey(names.back().c_str()), SNDPATH_FXEDIT, SDT_GENERIC_DATA);
    }
    ASSERT_EQ(gSORQMgr.m_nEndOfList, 48);
    Asker &x = Make();
    ASSERT_NE(x.Ask("n3.fx"), nullptr) << "a listed asset still takes requests";
    const stSndDataLoadParams before = g_SndAssetList[47];
    EXPECT_EQ(x.Ask("extra.fx"), nullptr);
    EXPECT_EQ(gSORQMgr.m_nEndOfList, 48);
    EXPECT_EQ(Record("extra.fx"), nullptr);
    EXPECT_EQ(g_SndAssetList[47].AssetDescription.FileName, before.AssetDescription.FileName);
    for (int i = 0; i < gSORQMgr.mWaitForResolve.Count(); ++i)
        EXPECT_NE(gSORQMgr.mWaitForResolve.Get(i)->pThis, &x);
    gSORQMgr.FailPendingLoads();
}

// Any number of objects waiting for a record that fails lose all their requests.
TEST_F(SorqManagerTest, AFailedRecordWithdrawsTheRequestsOfEveryObjectThatAskedForIt)
{
    Put(SNDPATH_FXEDIT, "a.fx", Pattern(64, 1));
    Asker &other = Make();
    other.Ask("a.fx");
    std::vector<Asker *> many;
    for (int i = 0; i < 40; ++i)
    {
        many.push_back(&Make());
        many.back()->Ask("a.fx");
        many.back()->Ask("missing.fx");
    }
    ASSERT_EQ(gSORQMgr.mWaitForResolve.Count(), 81);
    RunUntilIdle();
    Frame();
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Count(), 0);
    for (Asker *a : many)
        EXPECT_EQ(a->mInits, 0);
    EXPECT_EQ(other.mInits, 1);
}

// A read that completes with an error fails its record as a missing file does; the failed
// record's memory goes back to the audio pool.
TEST_F(SorqManagerTest, AFailedReadFailsItsRecord)
{
    Put(SNDPATH_FXEDIT, "bad.fx", Pattern(4096, 5));
    mem.failReads.insert("sound/FXEdit/bad.fx");
    Asker &x = Make();
    const int freeBefore = bCountFreeMemory(AudioMemoryPool);
    x.Ask("bad.fx");
    RunUntilIdle();
    Frame();
    EXPECT_EQ(Record("bad.fx"), nullptr);
    EXPECT_EQ(x.mInits, 0);
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Count(), 0);
    EXPECT_EQ(bCountFreeMemory(AudioMemoryPool), freeBefore);
}

// A slotted bank whose resident part would pass the slot's 0x3C00 bytes fails its load; the slot
// is free again and nothing was placed past it.
TEST_F(SorqManagerTest, ABankTooLargeForItsSlotFails)
{
    Put(SNDPATH_ENGINE, "big.abk", BankFile("BIGENG", 0x4000));
    Put(SNDPATH_ENGINE, "ai.abk", BankFile("AIENG"));
    JVXSorqManager::m_RequiredSlots[eBANK_SLOT_AI_SORQ_ENGINE] = 1;
    gSORQMgr.InitializeSlots(false);
    stBankSlot *slot = gSORQMgr.mBankSlots.First();
    ASSERT_NE(slot, nullptr);
    Asker &x = Make();
    x.Ask("big.abk", SDT_SORQ_ASYNCSPU, eBANK_SLOT_AI_SORQ_ENGINE, SNDPATH_ENGINE);
    RunUntilIdle();
    Frame();
    EXPECT_EQ(Record("big.abk"), nullptr);
    EXPECT_EQ(x.mInits, 0);
    EXPECT_EQ(slot->pAssetParams, nullptr);
    EXPECT_EQ(slot->pLastAlloc, slot->MAINmemLocation);
    EXPECT_EQ(sndsorq.modulebank.phead, nullptr) << "no bank registered";
    EXPECT_FALSE(sndsorq.asyncloading);

    // The slot takes the next engine.
    Asker &y = Make();
    ASSERT_NE(y.Ask("ai.abk", SDT_SORQ_ASYNCSPU, eBANK_SLOT_AI_SORQ_ENGINE, SNDPATH_ENGINE), nullptr);
    RunUntilIdle();
    Frame();
    EXPECT_EQ(y.mInits, 1);
}

// A name that does not fit the file-name buffer with its folder fails the load: nothing opened.
TEST_F(SorqManagerTest, AFileNameTooLongFailsTheLoad)
{
    const std::string longName = std::string(JVXSorqManager::kFileNameSize, 'x') + ".fx";
    const std::string fits = std::string(JVXSorqManager::kFileNameSize - 1 - 13 - 3, 'y') + ".fx";
    Put(SNDPATH_FXEDIT, fits, Pattern(16, 6));
    Asker &x = Make(), &y = Make();
    x.Ask(longName.c_str());
    y.Ask(fits.c_str());
    RunUntilIdle();
    Frame();
    EXPECT_EQ(Record(longName.c_str()), nullptr);
    EXPECT_EQ(x.mInits, 0);
    EXPECT_EQ(y.mInits, 1) << "a name of 127 characters with its folder fits";
    for (const std::string &opened : mem.opened)
    {
        EXPECT_EQ(opened.find("xxxx"), std::string::npos);
    }
}

// An unload waits a bounded number of updates; a read still in flight is given up, its memory kept
// for the disc, and its late completion changes nothing.
TEST_F(SorqManagerTest, AnUnloadWaitIsBoundedAndALateReadIsIgnored)
{
    Put(SNDPATH_FXEDIT, "slow.fx", Pattern(1024, 7));
    Put(SNDPATH_FXEDIT, "a.fx", Pattern(64, 1));
    mem.Gate();
    Asker &x = Make();
    x.Ask("slow.fx");
    Frame();
    Frame();
    ASSERT_TRUE(gSORQMgr.m_IsWaitingForFileCB);
    mSound->WaitForPendingLoads();
    EXPECT_FALSE(gSORQMgr.AreResourceLoadsPending());
    EXPECT_EQ(Record("slow.fx"), nullptr);
    EXPECT_EQ(gSORQMgr.mWaitForResolve.Count(), 0);

    Asker &y = Make();
    y.Ask("a.fx");
    mem.Ungate();
    RunUntilIdle();
    Frame();
    EXPECT_EQ(x.mInits, 0);
    EXPECT_EQ(y.mInits, 1);
    const stSndDataLoadParams *a = Record("a.fx");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t *>(a->pmem), static_cast<uint8_t *>(a->pmem) + 64),
              Pattern(64, 1));
}

// A bank load given up while the library still runs it keeps its buffer and parts; the bank the
// library finishes is removed again, and the next bank loads once the library is free.
TEST_F(SorqManagerTest, AGivenUpBankLoadIsRemovedWhenTheLibraryEndsIt)
{
    Put(SNDPATH_INGAME, "slow.abk", BankFile("SLOW"));
    Put(SNDPATH_INGAME, "one.abk", BankFile("ONE"));
    mem.Gate();
    g_LoadSndAsset(Attrib::StringKey("slow.abk"), SNDPATH_INGAME, SDT_SORQ_ASYNCSPU);
    Frame();
    ASSERT_TRUE(sndsorq.asyncloading);
    mSound->WaitForPendingLoads();
    EXPECT_FALSE(gSORQMgr.AreResourceLoadsPending());
    EXPECT_EQ(Record("slow.abk"), nullptr);
    EXPECT_TRUE(sndsorq.asyncloading) << "the library still has it";

    Asker &x = Make();
    x.Ask("one.abk", SDT_SORQ_ASYNCSPU, eBANK_SLOT_NONE, SNDPATH_INGAME);
    Frame();
    EXPECT_EQ(Record("one.abk")->Handle, -1) << "not started while the library is busy";
    mem.Ungate();
    RunUntilIdle();
    Frame();
    EXPECT_EQ(x.mInits, 1);
    const stSndDataLoadParams *one = Record("one.abk");
    ASSERT_NE(one, nullptr);
    SNDSORQBANK *bank = SNDSORQI_findbank(one->Handle);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(sndsorq.modulebank.phead, &bank->ln) << "the given-up bank is not left registered";
    EXPECT_EQ(bank->ln.pnext, nullptr);
}

// Unloading record 0 of 5 leaves 4 in order, one place lower, and the slots follow their records.
TEST_F(SorqManagerTest, UnloadingTheFirstOfFiveRecordsMovesTheOthersUp)
{
    JVXSorqManager::m_RequiredSlots[eBANK_SLOT_WAYLOOM] = 1;
    gSORQMgr.InitializeSlots(true);
    const char *names[] = {"r0.fx", "r1.fx", "r2.mpf", "r3.fx", "r4.fx"};
    for (int i = 0; i < 5; ++i)
        Put(i == 2 ? SNDPATH_WAYLOOM : SNDPATH_FXEDIT, names[i], Pattern(32, i));
    Asker &x = Make();
    for (int i = 0; i < 5; ++i)
        if (i == 2)
            x.Ask(names[i], SDT_GENERIC_DATA, eBANK_SLOT_WAYLOOM, SNDPATH_WAYLOOM);
        else
            g_LoadSndAsset(Attrib::StringKey(names[i]), SNDPATH_FXEDIT, SDT_GENERIC_DATA);
    RunUntilIdle();
    ASSERT_EQ(gSORQMgr.m_nEndOfList, 5);
    ASSERT_EQ(gSORQMgr.m_nCurLoadedBankIndex, 4);
    const int freeBefore = bCountFreeMemory(AudioMemoryPool);
    gSORQMgr.UnloadSndData(0);
    EXPECT_EQ(gSORQMgr.m_nEndOfList, 4);
    EXPECT_EQ(gSORQMgr.m_nCurLoadedBankIndex, 3);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(gSORQMgr.IsAssetInList(Attrib::StringKey(names[i])), i - 1);
    EXPECT_EQ(Record("r0.fx"), nullptr);
    EXPECT_GT(bCountFreeMemory(AudioMemoryPool), freeBefore);
    ASSERT_NE(g_SndAssetList[1].mBankSlot, nullptr);
    EXPECT_EQ(g_SndAssetList[1].mBankSlot->pAssetParams, &g_SndAssetList[1]);
    EXPECT_EQ(g_SndAssetList[4].AssetDescription.eDataType, SDT_NONE) << "the vacated place is cleared";

    // Unloading the slotted record frees and zeroes its slot.
    stBankSlot *slot = g_SndAssetList[1].mBankSlot;
    gSORQMgr.UnloadSndData(1);
    EXPECT_EQ(slot->pAssetParams, nullptr);
    EXPECT_EQ(static_cast<uint8_t *>(slot->MAINmemLocation)[1], 0);
    EXPECT_EQ(gSORQMgr.m_nEndOfList, 3);
}

// The boot reads the event systems the "EvtSys" attribute names and publishes each; one whose
// read fails publishes nothing.
TEST_F(SorqManagerTest, BootPublishesTheEventSystemsThatWereRead)
{
    testsupport::VaultSchema schema;
    testsupport::AddAudioSystemClass(schema);
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("audiosystem");
    testsupport::AudioSystemDesc sys;
    sys.evtSys = {"main.ebb", "fe.ebb"};
    sys.feBanks = {"FE.abk", "GLOBAL.abk"};
    sys.envBanks = {"ENV.abk"};
    sys.miscBanks = {"M0", "M1", "M2", "M3", "M4", "M5", "M6", "M7"};
    sys.rnBanks = {"RN.abk"};
    sys.stitchBanks = {"S0", "S1", "S2"};
    testsupport::AddAudioSystemCollection(db, sys);
    testsupport::PackLoader loader(testsupport::BuildVaultPack(schema, {db}));
    ASSERT_NE(loader.Load("db"), nullptr);
    const Plexo::InterfaceId &skid = Plexo::FX_SKIDId, &common = Plexo::PlayCommonSampleId;
    Put(SNDPATH_EVTSYS, "main.ebb",
        testsupport::WriteEventSystemFile(static_cast<uint16_t>(skid.systemCrc),
                                          {{skid.pString, static_cast<uint16_t>(skid.interfaceCrc)}}));
    Put(SNDPATH_EVTSYS, "fe.ebb",
        testsupport::WriteEventSystemFile(static_cast<uint16_t>(common.systemCrc),
                                          {{common.pString, static_cast<uint16_t>(common.interfaceCrc)}}));
    mem.failReads.insert("sound/evt_sys/fe.ebb");
    mSound->mAttributes = new Attrib::Gen::audiosystem(Attrib::StringToKey("kestrune"));

    gSORQMgr.Init();
    EXPECT_EQ(gSORQMgr.mNumEvtSys, 2);
    EXPECT_EQ(gSORQMgr.m_NumEvtSysLoaded, 2) << "the five unnamed systems are not read";
    for (int i = 0; i < 4000 && IsQueuedFileBusy(); ++i)
    {
        ServiceQueuedFiles();
        THREAD_yield(1);
    }
    ServiceQueuedFiles();
    Plexo::ClassHandle skidHandle, commonHandle;
    EXPECT_EQ(skidHandle.Set(&skid), Plexo::RESULT_OK);
    EXPECT_NE(commonHandle.Set(&common), Plexo::RESULT_OK);
    EXPECT_NE(gSORQMgr.m_pEvtSystems[EVTSYS_MAIN], nullptr);
    EXPECT_EQ(gSORQMgr.m_pEvtSystems[EVTSYS_FE], nullptr);

    // The common in-game assets in their order, each from its folder; a missing attribute gives the
    // empty name, and the repeated presets add nothing.
    gSORQMgr.LoadCommonIngameFiles();
    std::vector<std::string> listed;
    for (int i = 0; i < gSORQMgr.m_nEndOfList; ++i)
    {
        const stAssetDescription &asset = g_SndAssetList[i].AssetDescription;
        const char *text = asset.FileName.GetString();
        listed.push_back(std::string(g_DataPaths[asset.DataPath]) + (text ? text : ""));
    }
    const std::string global = "sound\\Global\\", ingame = "sound\\IG_Global\\", engine = "sound\\Engine\\",
                      fx = "sound\\FXEdit\\";
    EXPECT_EQ(listed, (std::vector<std::string>{global + "GLOBAL.abk",
                                                ingame + "ENV.abk",
                                                ingame + "M5",
                                                ingame + "M4",
                                                ingame + "M3",
                                                ingame + "M1",
                                                ingame + "RN.abk",
                                                ingame + "SIREN_MB.abk",
                                                ingame + "S0",
                                                ingame + "S2",
                                                ingame + "S1",
                                                ingame + "M2",
                                                ingame,
                                                engine + "M6",
                                                engine + "M7",
                                                fx + "City_Dense.fx",
                                                fx + "Alley.fx",
                                                fx + "City_Open.fx",
                                                fx + "Garage.fx",
                                                fx + "Garage_sml.fx",
                                                fx + "Simple_Tunnel.fx",
                                                fx + "Simple_Tunnel_Sml.fx",
                                                fx + "Hills_Close.fx",
                                                fx + "Hills.fx"}));
    EXPECT_EQ(g_SndAssetList[0].AssetDescription.eDataType, SDT_SORQ_ASYNCSPUMEM);
    EXPECT_EQ(g_SndAssetList[15].AssetDescription.eDataType, SDT_GENERIC_DATA);
    gSORQMgr.FailPendingLoads();
}

// A replay confirms each load on the frame the recording did, though the files now arrive at once.
TEST_F(SorqManagerTest, AReplayCompletesEachLoadOnTheRecordedFrame)
{
    Put(SNDPATH_INGAME, "one.abk", BankFile("ONE"));
    Put(SNDPATH_INGAME, "two.abk", BankFile("TWO"));
    EnableJoylog = 1;
    auto run = [&](bool gated)
    {
        testsupport::ReleaseBankLoader();
        std::vector<int> frames;
        g_LoadSndAsset(Attrib::StringKey("one.abk"), SNDPATH_INGAME, SDT_SORQ_ASYNCSPU);
        g_LoadSndAsset(Attrib::StringKey("two.abk"), SNDPATH_INGAME, SDT_SORQ_ASYNCSPU);
        if (gated)
            mem.Gate();
        bool seen[2] = {};
        // The gated capture lets the device run 20 ms every sixth frame until both loads are
        // seen, however many windows a loaded machine needs.
        for (int frame = 0; frame < 1200 && frames.size() < 2; ++frame)
        {
            if (gated && frame % 6 == 5)
            {
                mem.Ungate();
                THREAD_yield(20);
                mem.Gate();
            }
            SNDSYS_service();
            gSORQMgr.Update();
            for (int i = 0; i < 2; ++i)
                if (!seen[i] && Loaded(i == 0 ? "one.abk" : "two.abk"))
                {
                    seen[i] = true;
                    frames.push_back(frame);
                }
        }
        mem.Ungate();
        return frames;
    };
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsCapturing());
    const std::vector<int> captured = run(true);
    ASSERT_EQ(captured.size(), 2u);
    Joylog::Shutdown();
    bFileFlushCachedFiles();
    mem.Put(JOYLOG_REPLAY_FILENAME, mem.Get(JOYLOG_CAPTURE_FILENAME));
    Joylog::Init();
    ASSERT_TRUE(Joylog::IsReplaying());
    EXPECT_EQ(run(false), captured);
    ShutdownJoylog();
    EnableJoylog = 0;
}
} // namespace sorq_manager_test
