// The front-end and common interface sound players over the real sound library, headless: the
// banks' interface classes published as a bank publishes them (handles unbound at first), the HUD
// object's mixer outputs set by hand, and the probe's log of the instances made and released.
#include "audio/audio_memory.h"
#include "audio/audio_settings.h"
#include "audio/dynamic_mixer.h"
#include "audio/jvx_sound.h"
#include "audio/plexo_handles.h"
#include "audio/snd8_wrapper.h"
#include "audio/sound_players.h"
#include "audio/sound_switches.h"
#include "base/message.h"
#include "base/message_system.h"
#include "base/slot_pool.h"
#include "gameplay/gmessages.h"
#include "sfx/sfxobj_main.h"
#include "support/sound_class_block.h"
#include "support/sound_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr int kAudioPoolSize = 0x11F000;

// Deliver has run the handlers by the time it returns, so a test can look at the player's radar
// straight after the call.
void SendMiscSound(int id)
{
    MMiscSound message(id);
    message.SetPort(UCrc32("Snd"));
    message.Deliver();
}

class SoundPlayersTest : public testing::Test
{
  protected:
    // The order matters. The audio pool comes first, as the later objects are built on it, and the
    // players must exist before the HUD object's InitSFX, which attaches itself to them through
    // the global sound manager.
    void SetUp() override
    {
        gAudioMemoryManager.InitMemoryPool(AUD_MAIN_MEM_POOL, kAudioPoolSize);
        ASSERT_GE(AudioMemoryPool, 0);
        mWrapper = new ("JVXSND8Wrapper") JVXSND8Wrapper;
        ASSERT_TRUE(mWrapper->Initialize());
        Vexil::System::Init();
        mSound = new ("test: JVXSound") JVXSound;
        mSound->m_pCurAudioSettings = &mSettings;
        g_pJVXSound = mSound;
        // The class handles are globals, so a binding from an earlier test would point at a block
        // that has been withdrawn.
        ResetHandles();
        Publish(mFEBlock, "FE", {"PlayCommonSample", "PlayFrontEndSample", "PlayFrontEndSample_RS"});
        Publish(mMainBlock, "MAIN", {"FX_Radar"});
        mSound->m_pCmnSnd = new JVXCommon;
        mSound->m_pFESnd = new RUDAvaziDev;
        mHud.SetObjectID(SndID::Make(eMM_MAIN, 0, SFXOBJ_FEHUD));
        mHud.SetInputsPtr(mIn);
        mHud.SetOutputsPtr(mOut);
        mHud.InitSFX(); // hands itself to both players
        // Three distinct levels tell the inputs apart in the log: 1 is the common sounds' level, 2
        // the front end's and 3 the radar's.
        SetInput(1, 20000);
        SetInput(2, 10000);
        SetInput(3, 30000);
        mProbe.WatchClass(Plexo::PlayCommonSampleId, 2);
        mProbe.WatchClass(Plexo::PlayFrontEndSampleId, 2);
        mProbe.WatchClass(Plexo::PlayFrontEndSample_RSId, 2);
        // The baseline for leak checks, taken once setup has made its own allocations. A test that
        // has let everything go must come back to this number.
        mSlots = LiveSlots();
        mProbe.ClearCalls();
    }
    // The players go first, while the library they may still hold a sound in is running. The probe
    // shuts down before the wrapper is deleted.
    void TearDown() override
    {
        g_SliderValue = -1.0f;
        delete mSound->m_pCmnSnd;
        // May already be null, as the rap sheet test deletes this player itself and clears the
        // pointer; deleting null does nothing.
        delete mSound->m_pFESnd;
        mSound->m_pCmnSnd = nullptr;
        mSound->m_pFESnd = nullptr;
        Withdraw(mFEBlock);
        Withdraw(mMainBlock);
        ResetHandles();
        g_pJVXSound = nullptr;
        // The settings are a member of the fixture and not owned by the sound manager, so its
        // pointer to them is dropped before it is deleted.
        mSound->m_pCurAudioSettings = nullptr;
        delete mSound;
        mProbe.ShutDown();
        delete mWrapper;
    }

    static void Publish(std::vector<uint8_t> &block, const char *system, std::vector<const char *> classes)
    {
        testsupport::PublishSoundClasses(block, system, classes);
    }
    static void Withdraw(std::vector<uint8_t> &block) { testsupport::WithdrawSoundClasses(block); }
    static void ResetHandles()
    {
        for (Plexo::ClassHandle *h : {&Plexo::gPlayCommonSampleHandle, &Plexo::gPlayFrontEndSampleHandle,
                                      &Plexo::gPlayFrontEndSample_RSHandle, &Plexo::gFX_RadarHandle})
            *h = Plexo::ClassHandle{};
    }
    static int LiveSlots() { return pPlexoSlotPools->NumAllocatedSlots; }
    // HUD mixer output n.
    void SetInput(int n, int value)
    {
        WriteMixHalfword(mIn, n, value);
    }
    std::vector<std::string> Log() { return mProbe.CallTexts(); }
    // The instance records logged, without the library's own calls.
    std::vector<std::string> Sounds()
    {
        // Reading also empties the log, so each call returns what happened since the last one. A
        // second call in a row gives an empty list.
        std::vector<std::string> out;
        for (const std::string &t : mProbe.CallTexts())
            if (t.rfind("create ", 0) == 0 || t.rfind("member data ", 0) == 0 || t.rfind("release ", 0) == 0)
                out.push_back(t);
        mProbe.ClearCalls();
        return out;
    }
    JVXCommon &Common() { return *mSound->m_pCmnSnd; }
    RUDAvaziDev &FrontEnd() { return *mSound->m_pFESnd; }

    testsupport::SoundProbe mProbe;
    JVXSND8Wrapper *mWrapper = nullptr;
    JVXSound *mSound = nullptr;
    AudioSettings mSettings;
    std::vector<uint8_t> mFEBlock, mMainBlock;
    SFXObj_FEHUD mHud;
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};
    int mSlots = 0;
};

// The logged values are the sample id and the volume. The first front-end trigger arrives as id 0,
// so PlayUISoundFX turns triggers into ids counted from UISND_FIRST_FE, while the front-end
// player's own Play takes such an id directly.
TEST_F(SoundPlayersTest, TheLastCommonTriggerAndTheFirstFrontEndOnePlayThroughTheirPlayers)
{
    mSound->PlayUISoundFX(UISND_MAP_ZOOM_OUT);
    EXPECT_EQ(Sounds(),
              (std::vector<std::string>{"create PlayCommonSample #1", "member data PlayCommonSample #1: 22 20000",
                                        "release PlayCommonSample #1"}));
    mSound->PlayUISoundFX(UISND_FIRST_FE);
    EXPECT_EQ(Sounds(),
              (std::vector<std::string>{"create PlayFrontEndSample #1", "member data PlayFrontEndSample #1: 0 10000",
                                        "release PlayFrontEndSample #1"}));
    EXPECT_EQ(LiveSlots(), mSlots) << "one-shots are let go at once";
    // The switch is tried at all three entries, since a caller can reach either player without
    // going through PlayUISoundFX.
    IsSoundEnabled = 0;
    mSound->PlayUISoundFX(UISND_COMMON_SELECT);
    Common().Play(UISND_COMMON_SELECT);
    FrontEnd().Play(static_cast<eMenuSoundTriggers>(5));
    IsSoundEnabled = 1;
    EXPECT_EQ(Sounds(), std::vector<std::string>{}) << "sound off";
}

TEST_F(SoundPlayersTest, NothingPlaysWithoutTheHudObject)
{
    Common().AttachSFXOBJ(nullptr, SFXOBJ_FEHUD);
    FrontEnd().AttachSFXOBJ(nullptr, SFXOBJ_FEHUD);
    Common().Play(UISND_COMMON_UP);
    FrontEnd().Play(UISND_COMMON_UP);
    PlaySampleParams params = {nullptr, 1, 32767, 4096, 0};
    // The result is -1 when a sound does play as well, so the empty log is what proves the
    // silence.
    EXPECT_EQ(Common().Play(&params), -1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
}

// The volumes fit a slider turned into a whole step of 32767 and a product shifted down by 15
// bits. For 0.5 the step is 16383 and 32767 * 16383 >> 15 is 16382; for the capped 2.0 it is 32767
// * 32767 >> 15, or 32766. The second sound has no slider left and keeps the full 32767.
TEST_F(SoundPlayersTest, ASliderScalesTheNextCommonSoundOnce)
{
    SetInput(1, 32767);
    g_SliderValue = 0.5f;
    Common().Play(UISND_COMMON_SELECT);
    Common().Play(UISND_COMMON_SELECT);
    g_SliderValue = 0.00001f; // below one step: silent
    Common().Play(UISND_COMMON_SELECT);
    g_SliderValue = 2.0f; // above full: capped at full scale
    Common().Play(UISND_COMMON_SELECT);
    // -1 means that no slider value is waiting; each Play that uses one puts it back.
    EXPECT_EQ(g_SliderValue, -1.0f);
    std::vector<std::string> volumes;
    for (const std::string &t : Sounds())
        if (t.rfind("member data", 0) == 0)
            volumes.push_back(t.substr(t.rfind(' ') + 1));
    EXPECT_EQ(volumes, (std::vector<std::string>{"16382", "32767", "0", "32766"}));
}

TEST_F(SoundPlayersTest, TheTriggerEntryDucksUntilTheNextUpdate)
{
    Common().Play(UISND_COMMON_SELECT);
    EXPECT_EQ(mOut[4], 0);
    Common().Play(UISND_ENTER_TRIGGER);
    // The trigger sets the HUD object's output 4 to full and nothing in Play lowers it again, so
    // the duck lasts until Update runs.
    EXPECT_EQ(mOut[4], 32767);
    Common().Update(nullptr);
    EXPECT_EQ(mOut[4], 0);
}

// Ids 80, 81 and 95 are kept in m_pPlayRapSheet after they start, unlike one-shots, so no release
// is logged with them. The player holds one at a time: a new one releases the old before it is
// created, and Stop acts just when its id matches the held one.
TEST_F(SoundPlayersTest, ARapSheetSoundIsHeldUntilTheNextOrItsStop)
{
    const auto login = static_cast<eMenuSoundTriggers>(80);
    const auto next = static_cast<eMenuSoundTriggers>(81);
    FrontEnd().Play(login);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"create PlayFrontEndSample_RS #1",
                                                  "member data PlayFrontEndSample_RS #1: 80 10000"}));
    FrontEnd().Play(next);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"release PlayFrontEndSample_RS #1", "create PlayFrontEndSample_RS #2",
                                                  "member data PlayFrontEndSample_RS #2: 81 10000"}));
    FrontEnd().Stop(login);
    EXPECT_EQ(Sounds(), std::vector<std::string>{}) << "not the held one";
    FrontEnd().Stop(next);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"release PlayFrontEndSample_RS #2"});
    FrontEnd().Stop(next);
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
    EXPECT_EQ(LiveSlots(), mSlots);

    // The move-bar pair and the ids beside the rap sheet's are plain one-shots.
    for (int id : {79, 87, 88, 96})
        FrontEnd().Play(static_cast<eMenuSoundTriggers>(id));
    EXPECT_EQ(FrontEnd().m_pPlayRapSheet, nullptr);
    EXPECT_EQ(LiveSlots(), mSlots);
    // The player's end lets a held one go.
    FrontEnd().Play(static_cast<eMenuSoundTriggers>(95));
    EXPECT_GT(LiveSlots(), mSlots);
    delete mSound->m_pFESnd;
    // Cleared so that TearDown doesn't delete the player a second time.
    mSound->m_pFESnd = nullptr;
    EXPECT_EQ(LiveSlots(), mSlots);
}

// The volume is the parameter's level times the mixer's, shifted down by 15 bits: 16384 * 32767 >>
// 15 is 16383. Ids are clamped to 0 through 2000 and a negative volume becomes 0.
TEST_F(SoundPlayersTest, PlayWithParametersScalesTheMixerLevelAndClamps)
{
    struct Case
    {
        PlaySampleParams params;
        const char *logged; // id volume
    };
    SetInput(1, 32767);
    const Case cases[] = {
        {{nullptr, 7, 16384, 4096, 0}, "7 16383"},
        {{nullptr, 2001, 32768, 4096, 0}, "2000 32767"}, // the product reaches 0x40000000
        {{nullptr, -3, -5, 4096, 0}, "0 0"},
    };
    for (const Case &c : cases)
    {
        PlaySampleParams p = c.params;
        EXPECT_EQ(Common().Play(&p), -1);
        std::vector<std::string> log = Sounds();
        // Create, member data and release, in that order; the next line reads entry 1, so the
        // count has to be certain first.
        ASSERT_EQ(log.size(), 3u);
        EXPECT_EQ(log[1].substr(log[1].find(':') + 2), c.logged);
    }
    PlaySampleParams fe = {nullptr, 5, 32767, 9000, 70000};
    EXPECT_EQ(FrontEnd().Play(&fe), -1);
    // 32767 * 10000 >> 15 is 9999, which shows that input 2 was used and not the common level in
    // input 1.
    EXPECT_EQ(Sounds()[1], "member data PlayFrontEndSample #1: 5 9999") << "the front end's level";
    EXPECT_EQ(Common().Play(nullptr), -1);
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
}

TEST_F(SoundPlayersTest, MiscSoundZeroPlaysTheRadarAndOthersNothing)
{
    SendMiscSound(3);
    SendMiscSound(-1);
    EXPECT_EQ(Common().m_pRadar, nullptr);
    EXPECT_EQ(LiveSlots(), mSlots);
    SendMiscSound(0);
    ASSERT_NE(Common().m_pRadar, nullptr);
    // The level comes from mixer input 3, set to 30000 in the setup.
    EXPECT_EQ(Common().m_pRadar->data.volume, 30000);
    EXPECT_EQ(Common().m_pRadar->data.iD, 0);
    EXPECT_STREQ(g_pcsPLEXOAllocString, "FE Radar");
    // A second alert replaces the first.
    SendMiscSound(0);
    // Had the first alert been kept as well, four slots would be in use here.
    EXPECT_EQ(LiveSlots(), mSlots + 2) << "one record and its instance";
    // Nobody else holds it: it has finished and the update lets it go.
    Common().Update(nullptr);
    EXPECT_EQ(Common().m_pRadar, nullptr);
    EXPECT_EQ(LiveSlots(), mSlots);
}
} // namespace
