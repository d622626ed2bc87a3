#include "audio/audio_settings.h"
#include "audio/jvx_sound.h"
#include "audio/mix_shape.h"
#include "audio/snd_camera.h"
#include "audio/snd_camera_fixture.h"
#include "audio/sound_control.h"
#include "audio/sound_framework_fixture.h"
#include "base/message.h"
#include "base/message_system.h"
#include "gameplay/gmessages.h"
#include "hud/radar_detector.h"
#include "main/event_queue.h"
#include "menus/movie_player.h"
#include "support/movie_player_rig.h"
#include "sfx/sfx_controllers.h"
#include "sfx/sfxctl_mastervol.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace sfxctl_mastervol_test
{
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kFull = 32767;

std::vector<bool> gBreakerPosts; // fStartBreaker of each delivered MPursuitBreaker
void OnBreaker(const MPursuitBreaker &m)
{
    gBreakerPosts.push_back(m.GetStartBreaker());
}

// The two main controllers on their own over a sound manager holding the profile's audio settings;
// the pursuit-breaker port listened to.
class MasterVolTest : public sndfwtest::FrameworkTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        sndcamtest::ResetSndCamera();
        KRZMixShape::InitTables();
        Vexil::System::Init();
        EventManager::Init();
        gBreakerPosts.clear();
        mHandler = Vexil::Handler(&OnBreaker)._AddToPort(UCrc32("PursuitBreaker"));
        mSavedSound = g_pJVXSound;
        g_pJVXSound = &mSound;
        mSound.m_pCurAudioSettings = &mSettings;
        mSound.m_eSndGameMode = mSound.m_prevSndGameMode = SND_FREEROAM;
        mSavedSFXStates = g_ActiveSFXStates;
        mMaster.reset(new ("test: master volume") SFXCTL_MasterVol);
        mMaster->SetOutputsPtr(mOut);
        mGame.reset(new ("test: game state") SFXCTL_GameState);
        mGame->SetOutputsPtr(mGameOut);
    }
    void TearDown() override
    {
        mMaster.reset();
        mGame.reset();
        EventManager::RunEvents();
        Vexil::Handler::Destroy(mHandler);
        gBreakerPosts.clear();
        g_ActiveSFXStates = mSavedSFXStates;
        g_pJVXSound = mSavedSound;
        gMoviePlayer = nullptr;
        RadarDetector::mStaticRange = 0.0f;
        sndcamtest::ResetSndCamera();
        FrameworkTest::TearDown();
    }
    // One update, the posted messages delivered.
    void Update()
    {
        mMaster->UpdateParams(kFrame);
        EventManager::RunEvents();
    }

    JVXSound mSound;
    JVXSound *mSavedSound = nullptr;
    AudioSettings mSettings;
    std::unique_ptr<SFXCTL_MasterVol> mMaster;
    std::unique_ptr<SFXCTL_GameState> mGame;
    int mOut[SndBase::kBlockWords] = {};
    int mGameOut[SndBase::kBlockWords] = {};
    uint32_t mSavedSFXStates = 0;
    Vexil::_h_HHANDLER__ *mHandler = nullptr;
};

// Words 0 to 5 over the settings: 0 at full volume, 32767 silenced, the master volume shaped by the
// equal-power curve (half master: 1 - 0.5 cos 45 degrees); each setting moves its own words only,
// the car volume both the tyres' and the engine's, the engine volume none.
TEST_F(MasterVolTest, VolumeWordsFollowTheirSettings)
{
    struct Row
    {
        const char *what;
        float master, feMusic, igMusic, speech, effects, car, engine;
        int words[SFXCTL_MasterVol::kNumVolumeWords];
        int tolerance;
    };
    const Row rows[] = {
        {"everything full", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, {0, 0, 0, 0, 0, 0}, 0},
        {"master 0", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, {kFull, kFull, kFull, kFull, kFull, kFull}, 0},
        {"master half", 0.5f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, {21182, 21182, 21182, 21182, 21182, 21182}, 40},
        {"music at 0.8", 1.0f, 0.8f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f, {6553, 6553, 0, 0, 0, 0}, 1},
        {"engine volume 0 alone: no word", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, {0, 0, 0, 0, 0, 0}, 0},
        {"car volume 0: tyres and engine", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, {0, 0, 0, 0, kFull, kFull}, 0},
        {"car volume 0.25, engine 0", 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.25f, 0.0f, {0, 0, 0, 0, 24575, 24575}, 1},
        {"speech off, effects half", 1.0f, 1.0f, 1.0f, 0.0f, 0.5f, 1.0f, 1.0f, {0, 0, kFull, 16384, 0, 0}, 1},
    };
    for (const Row &row : rows)
    {
        mSettings.MasterVol = row.master;
        mSettings.FEMusicVol = row.feMusic;
        mSettings.IGMusicVol = row.igMusic;
        mSettings.SpeechVol = row.speech;
        mSettings.SoundEffectsVol = row.effects;
        mSettings.CarVol = row.car;
        mSettings.EngineVol = row.engine;
        for (int &w : mOut)
            w = 77;
        mMaster->UpdateParams(kFrame);
        for (int w = 0; w < SFXCTL_MasterVol::kNumVolumeWords; ++w)
            EXPECT_NEAR(mOut[w], row.words[w], row.tolerance) << row.what << ", word " << w;
        for (int w = eCTLOUT_PAUSE; w < eCTLOUT_NUM_MASTER_VOLUME; ++w)
            EXPECT_EQ(mOut[w], 0) << row.what << ", word " << w;
        EXPECT_EQ(mOut[eCTLOUT_NUM_MASTER_VOLUME], 77) << row.what;
    }
    // Without settings the volume words hold.
    mSound.m_pCurAudioSettings = nullptr;
    mOut[eCTLOUT_ENGINE_VOL] = 123;
    mMaster->UpdateParams(kFrame);
    EXPECT_EQ(mOut[eCTLOUT_ENGINE_VOL], 123);
}

// Pause, movie, jump camera and radar static as Q15 words; building the controller clears the
// game-flow sound states.
TEST_F(MasterVolTest, GlobalStatesBecomeFlags)
{
    GameFlowSndState[eFE_PauseMenu] = kGameFlowSndStateOn;
    std::unique_ptr<SFXCTL_MasterVol> fresh(new ("test: master volume") SFXCTL_MasterVol);
    for (int word : GameFlowSndState)
        EXPECT_EQ(word, 0);

    SetSoundControlState(true, SNDSTATE_PAUSE, "test");
    ASSERT_TRUE(g_JVXIsPaused());
    testsupport::MoviePlayerRig movie; // starting up
    SndCamera::m_CurCamState[0] = DMIX_KRZ_JUMP_CAM;
    RadarDetector::mStaticRange = 0.5f;
    Update();
    EXPECT_EQ(mOut[eCTLOUT_PAUSE], kFull);
    EXPECT_EQ(mOut[eCTLOUT_MOVIE_TRIG], 0) << "starting up is not playing";
    EXPECT_EQ(mOut[eCTLOUT_JUMPCAM_TRIGGER], kFull);
    EXPECT_EQ(mOut[eCTLOUT_RADAR_INTENSITY], 16383);

    SetSoundControlState(false, SNDSTATE_PAUSE, "test");
    movie.Play();
    ASSERT_EQ(gMoviePlayer->GetStatus(), MOVIEPLAYER_PLAYING);
    SndCamera::m_CurCamState[0] = DMIX_KRZ_INCAR_CAM;
    SndCamera::m_CurCamState[1] = DMIX_KRZ_JUMP_CAM; // the mixer follows player 0 only
    RadarDetector::mStaticRange = 1.0f;
    Update();
    EXPECT_EQ(mOut[eCTLOUT_PAUSE], 0);
    EXPECT_EQ(mOut[eCTLOUT_MOVIE_TRIG], kFull);
    EXPECT_EQ(mOut[eCTLOUT_JUMPCAM_TRIGGER], 0);
    EXPECT_EQ(mOut[eCTLOUT_RADAR_INTENSITY], kFull);
    movie.ShutDown();
    Update();
    EXPECT_EQ(mOut[eCTLOUT_MOVIE_TRIG], 0);
}

// Entering the breaker mode posts a start on every update until the sound manager records the
// mode as the previous one; leaving it posts the stop the same way.
TEST_F(MasterVolTest, PursuitBreakerPostsStartAndStopUntilTheModeIsRecorded)
{
    Update();
    EXPECT_TRUE(gBreakerPosts.empty());
    mSound.m_eSndGameMode = SND_PURSUITBREAKER;
    Update();
    Update();
    EXPECT_EQ(mOut[eCTLOUT_PURSUIT_BREAKER], kFull);
    EXPECT_EQ(gBreakerPosts, (std::vector<bool>{true, true}));
    mSound.m_prevSndGameMode = SND_PURSUITBREAKER;
    Update();
    EXPECT_EQ(gBreakerPosts.size(), 2u);
    EXPECT_EQ(mOut[eCTLOUT_PURSUIT_BREAKER], kFull);

    mSound.m_eSndGameMode = SND_FREEROAM;
    Update();
    EXPECT_EQ(mOut[eCTLOUT_PURSUIT_BREAKER], 0);
    EXPECT_EQ(gBreakerPosts, (std::vector<bool>{true, true, false}));
    mSound.m_prevSndGameMode = SND_FREEROAM;
    Update();
    EXPECT_EQ(gBreakerPosts.size(), 3u);
}

// Words 0 to 13 mirror the first fourteen SFX control states; bit 14 and above reach nothing.
TEST_F(MasterVolTest, GameStateWordsMirrorTheFirstFourteenStates)
{
    mGameOut[14] = mGameOut[15] = 77;
    g_ActiveSFXStates = (1u << 0) | (1u << 3) | (1u << 13) | (1u << 14) | (1u << 15) | (1u << 31);
    mGame->UpdateMixerOutputs();
    for (int w = 0; w < SFXCTL_GameState::kNumStateWords; ++w)
        EXPECT_EQ(mGameOut[w], (w == 0 || w == 3 || w == 13) ? kFull : 0) << "word " << w;
    EXPECT_EQ(mGameOut[14], 77);
    EXPECT_EQ(mGameOut[15], 77);
    g_ActiveSFXStates = 1u << 3;
    mGame->UpdateMixerOutputs();
    EXPECT_EQ(mGameOut[0], 0);
    EXPECT_EQ(mGameOut[13], 0);
    EXPECT_EQ(mGameOut[3], kFull);
}
} // namespace sfxctl_mastervol_test
