#include "audio/mix_master.h"
#include "audio/snd_base.h"

#include "audio_fixture.h"
#include "data/file_fixture.h"
#include "mixer_fixture.h"
#include "support/file_writers.h"
#include "support/mix_map_writer.h"
#include "support/sound_probe.h"

#include <cstring>

namespace mix_master_test
{

using namespace testsupport;
using audiotest::FakeMixFramework;

namespace
{
constexpr int kPlayer = 2;
const int kSink = SfxID(kPlayer, 0, 0);

// A map whose player-car state writes its sound object's first halfword with a fixed level.
MixMapWriter LevelMap(int mapID)
{
    MixMapWriter w;
    w.mapID = mapID;
    w.State(kPlayer).masterMix.push_back({kPlayer, -602, kSink, {}, DMX_PITCH, {{0}}});
    w.State(kPlayer).events.push_back({DMENV_ASR, -600, SfxCtlID(kPlayer, 1, 0), 0, 8, 0, 0, 8, {}});
    return w;
}

// The mix master over the file layer, the audio pool and the fake sound framework.
class MixMasterTest : public FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, audiotest::kAudioPoolSize);
        ASSERT_GE(AudioMemoryPool, 0);
        KRZMixShape::InitTables();
        mFramework.Install();
        mMaster = new ("test: KRZMixMaster") KRZMixMaster;
        mMaster->AssignSFXCallbacks(FakeMixFramework::GetPointer, FakeMixFramework::SetOut, FakeMixFramework::SetInput,
                                    FakeMixFramework::StateCount, FakeMixFramework::Ready);
        audiotest::gMixStateCounts[kPlayer] = 1;
        FakeMixFramework::Object(kSink);
        FakeMixFramework::Object(SfxCtlID(kPlayer, 1, 0));
    }
    void TearDown() override
    {
        delete mMaster;
        mFramework.Restore();
        FileLayerTest::TearDown();
    }
    void AddMap(eRACETYPE type, const std::vector<uint8_t> &bytes)
    {
        ASSERT_TRUE(AddImage(MemoryFileImageWriter().Add(szMixMapFiles[type], bytes).Image()));
    }
    int *Sink() { return audiotest::FindMixObject(kSink)->in; }
    bool ImageIs(const std::vector<uint8_t> &bytes) const
    {
        return mMaster->m_pMainMixMapData != nullptr && mMaster->m_nMainMixMapSize == static_cast<int>(bytes.size()) &&
               memcmp(mMaster->m_pMainMixMapData, bytes.data(), bytes.size()) == 0;
    }

    testsupport::SoundProbe mProbe; // closes the audio pool again
    FakeMixFramework mFramework;
    KRZMixMaster *mMaster = nullptr;
};
} // namespace

TEST_F(MixMasterTest, EachRaceKindReadsItsFileIntoTheAudioPoolAndBuildsIt)
{
    for (eRACETYPE t : {eRACE_CIRCUIT, eRACE_DRAG, eRACE_TWOCIRC, eRACE_TWODRG})
        AddMap(t, LevelMap(10 + t).Bytes());
    for (eRACETYPE t : {eRACE_DRAG, eRACE_TWODRG, eRACE_CIRCUIT, eRACE_TWOCIRC})
    {
        SCOPED_TRACE(t);
        audiotest::gMixReady = 0;
        mMaster->CreateMainMainMap(t);
        EXPECT_FALSE(mMaster->m_bMapReady);
        EXPECT_EQ(mMaster->m_LoadMapID, MMTYPE_MAIN);
        EXPECT_TRUE(ImageIs(LevelMap(10 + t).Bytes()));
        mMaster->InitMixMap(0);
        ASSERT_TRUE(mMaster->m_bMapReady);
        EXPECT_EQ(audiotest::gMixReady, 1);
        EXPECT_EQ(mMaster->m_pMainMixMap->m_MapType, 10 + t);
        EXPECT_EQ(mMaster->m_StateRefCount[kPlayer], 1);
        mMaster->ProcessMixMap(1.0f / 60.0f, DMIX_DEFAULT_CAM);
        EXPECT_EQ(static_cast<int16_t>(Sink()[0] & 0xFFFF), -602);
        mMaster->DestroyMainMainMap();
        EXPECT_EQ(mMaster->m_pMainMixMap, nullptr);
        EXPECT_EQ(mMaster->m_pMainMixMapData, nullptr);
    }
}

TEST_F(MixMasterTest, NothingIsProcessedWhileNotReady)
{
    AddMap(eRACE_CIRCUIT, LevelMap(0).Bytes());
    mMaster->ProcessMixMap(0.1f, DMIX_DEFAULT_CAM); // no map at all
    mMaster->CreateMainMainMap(eRACE_CIRCUIT);
    mMaster->ProcessMixMap(0.1f, DMIX_DEFAULT_CAM); // loaded, not built
    EXPECT_EQ(Sink(), nullptr);
    mMaster->InitMixMap(0);
    ASSERT_TRUE(mMaster->m_bMapReady);
    mMaster->ProcessMixMap(0.05f, DMIX_KRZ_INCAR_CAM);
    EXPECT_FLOAT_EQ(mMaster->m_pMainMixMap->m_msDeltaTime, 50.0f);
    mMaster->DestroyMap();
    EXPECT_FALSE(mMaster->m_bMapReady);
    mMaster->ProcessMixMap(0.1f, DMIX_KRZ_BUMPER_CAM);
    EXPECT_FLOAT_EQ(mMaster->m_pMainMixMap->m_msDeltaTime, 50.0f) << "no pass ran";
    EXPECT_EQ(mMaster->m_pMainMixMap->m_CurCamState, DMIX_KRZ_INCAR_CAM);
    mMaster->DestroyMainMainMap();
    mMaster->ProcessMixMap(0.1f, DMIX_DEFAULT_CAM);
}

// A race restart: DestroyMap keeps the image, InitMixMap builds from it again with the counts the
// managers have now; the image stays as read.
TEST_F(MixMasterTest, DestroyMapThenInitMixMapRebuildsFromTheSameImage)
{
    const std::vector<uint8_t> file = LevelMap(0).Bytes();
    AddMap(eRACE_CIRCUIT, file);
    mMaster->CreateMainMainMap(eRACE_CIRCUIT);
    mMaster->InitMixMap(0);
    ASSERT_TRUE(mMaster->m_bMapReady);
    mMaster->DestroyMap();
    audiotest::gMixStateCounts[kPlayer] = 2;
    FakeMixFramework::Object(MixID::WithInstance(kSink, 1));
    mMaster->InitMixMap(0);
    ASSERT_TRUE(mMaster->m_bMapReady);
    EXPECT_EQ(mMaster->m_StateRefCount[kPlayer], 2);
    EXPECT_TRUE(ImageIs(file)) << "the write-backs went to the copy";
    mMaster->ProcessMixMap(1.0f / 60.0f, DMIX_DEFAULT_CAM);
    EXPECT_EQ(static_cast<int16_t>(audiotest::FindMixObject(MixID::WithInstance(kSink, 1))->in[0] & 0xFFFF), -602);
}

TEST_F(MixMasterTest, AMapThatFailsItsCheckOrCannotBeReadLeavesTheMasterNotReady)
{
    const std::vector<uint8_t> damaged = LevelMap(0).Bytes(MixMapDamage::CountPastSection);
    AddMap(eRACE_DRAG, damaged);
    mMaster->CreateMainMainMap(eRACE_DRAG);
    mMaster->InitMixMap(0);
    EXPECT_FALSE(mMaster->m_bMapReady);
    EXPECT_EQ(audiotest::gMixReady, 0);
    EXPECT_TRUE(ImageIs(damaged));
    EXPECT_STREQ(mMaster->m_pMainMixMap->m_Fault.file, szMixMapFiles[eRACE_DRAG]);
    EXPECT_EQ(Sink(), nullptr) << "nothing was built";
    mMaster->DestroyMainMainMap();

    mMaster->CreateMainMainMap(eRACE_TWOCIRC); // no such file
    EXPECT_EQ(mMaster->m_pMainMixMapData, nullptr);
    mMaster->InitMixMap(0);
    EXPECT_FALSE(mMaster->m_bMapReady);
}

TEST_F(MixMasterTest, DestroyMainMainMapTwiceIsHarmless)
{
    AddMap(eRACE_CIRCUIT, LevelMap(0).Bytes());
    mMaster->CreateMainMainMap(eRACE_CIRCUIT);
    mMaster->InitMixMap(0);
    ASSERT_TRUE(mMaster->m_bMapReady);
    mMaster->DestroyMainMainMap();
    mMaster->DestroyMainMainMap();
    EXPECT_FALSE(mMaster->m_bMapReady);
    EXPECT_EQ(mMaster->m_pMainMixMap, nullptr);
    mMaster->InitMixMap(0);
    EXPECT_FALSE(mMaster->m_bMapReady) << "no image, no map";
}

} // namespace mix_master_test
