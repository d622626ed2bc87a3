// The rain of the player car: the bed by intensity, inside and outside the car, the fade and the
// restart after it, and the thunder requests with their key, spacing and the moments they wait for.
#include "sfx/carsfx_rain.h"

#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "audio/snd_stream_manager.h"
#include "audio/sound_switches.h"
#include "base/message.h"
#include "camera/camera_anchor.h"
#include "cars/car_loader_entry.h"
#include "carsfx_fixture.h"
#include "carsfx_probe_log.h"
#include "gameplay/gmessages.h"
#include "render/eview.h"
#include "speech/sed_nissfx.h"
#include "speech/speech_manager.h"
#include "support/stream_writer.h"
#include "track/rain.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace carsfx_rain_test
{
using carsfxtest::CountCalls;
using carsfxtest::LastMemberData;

constexpr float kFrame = 1.0f / 60.0f;

// A player car's rain object under the first player's view with its precipitation, FX_Weather
// published, speech module 0 idle on the cut-scene stream, and a log of the thunder moments.
class RainTest : public carsfxtest::CarSfxTest
{
  protected:
    // The order matters: FX_Weather is published, the rain put on the view and the car on the
    // state before InitSFX runs, and the log is cleared last so that a test's counts start at its
    // own first update.
    void SetUp() override
    {
        CarSfxTest::SetUp();
        KRZMixShape::InitTables();
        Publish(mEnviroBlock, "ENVIRO", {"FX_Weather"});
        mProbe.WatchClass(Plexo::FX_WeatherId, 10);
        mView = eGetView(EVIEW_PLAYER1);
        // The view outlives the test, so its own precipitation is kept here and put back in
        // TearDown.
        mSavedRain = mView->Precipitation;
        mRain.emplace(mView, RAIN);
        mView->Precipitation = &*mRain;
        mState.reset(new ("test: state") JVXTunerCar);
        mState->m_eStateType = eMM_PLAYERCAR;
        mCar.emplace(Sound::CONTEXT_PLAYER);
        mState->m_pCar = &*mCar;
        mObject.reset(new ("test: rain") CARSFX_Rain);
        mObject->SetObjectID(SndID::Make(eMM_PLAYERCAR, 0, eCARSFX_RAIN));
        mObject->SetupSFX(mState.get());
        mObject->SetInputsPtr(mIn);
        mObject->SetOutputsPtr(mOut);
        mObject->InitSFX();
        mStreams = new JVXS_StreamManager;
        mStreams->InitializeStreams(SNDGM_RACE);
        mModule = new ("test: module 0") Speech::SED_NISSFX;
        mModule->m_strm = mStreams->GetStreamChannel(STYPE_NISSFX);
        Speech::Manager::m_SpeechModule[Speech::NISSFX_MODULE] = mModule;
        mHandler = Vexil::Handler(this, &RainTest::OnMoment)._AddToPort(UCrc32("MomentStrm"));
        mProbe.ClearCalls();
    }
    void TearDown() override
    {
        // The handler goes first: it is bound to this fixture, and a late moment would otherwise
        // reach OnMoment while the rest is being taken down.
        Vexil::Handler::Destroy(mHandler);
        Speech::Manager::m_SpeechModule[Speech::NISSFX_MODULE] = nullptr;
        // The channel came from mStreams, which is deleted below, so the module lets go of it
        // before its own destructor runs.
        mModule->m_strm = nullptr;
        delete mModule;
        delete mStreams;
        gpJVXS_StrmMgr = nullptr;
        TheCarLoader.LoadingInProgress = 0;
        // The object goes before the state it was set up on, and the state drops its car pointer
        // because mCar belongs to the fixture.
        mObject.reset();
        mState->m_pCar = nullptr;
        mState.reset();
        mView->Precipitation = mSavedRain;
        Withdraw(mEnviroBlock);
        Plexo::gFX_WeatherHandle = Plexo::ClassHandle{};
        CarSfxTest::TearDown();
    }

    // One audio update of the object at the intensity.
    void Update(float intensity, float dt = kFrame)
    {
        // The view's Precipitation points at mRain, so setting this one field is enough to change
        // the weather the object sees.
        mRain->intensity = intensity;
        mObject->UpdateParams(dt);
        mObject->UpdateMixerOutputs();
        mObject->ProcessUpdate();
    }
    // Updates at the intensity for seconds of game time.
    void Run(float intensity, float seconds)
    {
        for (float t = 0.0f; t < seconds; t += kFrame)
            Update(intensity);
    }
    // Speech module 0's stream holding a piece that has not played.
    void HoldAPieceOnModule0()
    {
        testsupport::StreamFileWriter w;
        w.PcmHeader(1, 32000, 3200);
        w.Data({std::vector<int16_t>(3200, 500)});
        w.End();
        // The bytes live in a member, so the pointer given to the stream stays good after this
        // helper returns; TearDown deletes the streams before the member goes.
        mPiece = w.Bytes();
        ASSERT_GE(mModule->m_strm->AddToStream(-1, mPiece.data(), static_cast<int>(mPiece.size()), 0), 0);
        ASSERT_FALSE(mModule->DonePlaying());
    }

    std::vector<unsigned> mThunder; // the keys asked for, in order
    Speech::SED_NISSFX *mModule = nullptr;
    std::vector<uint8_t> mEnviroBlock;
    std::unique_ptr<CARSFX_Rain> mObject;
    std::unique_ptr<JVXTunerCar> mState;
    std::optional<JVX_CarState> mCar;
    int mIn[SndBase::kBlockWords] = {};
    int mOut[SndBase::kBlockWords] = {};

  private:
    void OnMoment(const MGamePlayMoment &m) { mThunder.push_back(m.GetAttribKey()); }

    eView *mView = nullptr;
    Rain *mSavedRain = nullptr;
    std::optional<Rain> mRain;
    JVXS_StreamManager *mStreams = nullptr;
    Vexil::_h_HHANDLER__ *mHandler = nullptr;
    std::vector<uint8_t> mPiece;
};

TEST_F(RainTest, ABedPlaysAboveTheThresholdFollowingTheCameraInsideOrOut)
{
    EXPECT_EQ(mObject->GetController(0), SFXCTL_TUNNEL);
    EXPECT_EQ(mObject->GetController(1), -1);
    Update(0.01f);
    EXPECT_EQ(mObject->m_pPlexoRain, nullptr) << "0.01 is dry";
    Update(0.2f);
    ASSERT_NE(mObject->m_pPlexoRain, nullptr);
    EXPECT_EQ(CountCalls(mProbe, "create FX_Weather #"), 1);
    WriteMixHalfword(mIn, eVOL_RAIN_OUTSIDE, 20000);
    WriteMixHalfword(mIn, eVOL_RAIN_INSIDE, 9000);
    Update(0.2f);
    // hood, subtract, volume, width, pitch, on/off, low pass, high pass, dry, wet
    EXPECT_EQ(LastMemberData(mProbe, "FX_Weather"), (std::vector<int>{0, 0, 20000, 7000, 0, 0, 25000, 0, 32767, 0}));
    EXPECT_EQ(mOut[CARSFX_Rain::eTRG_RAINING_TRG], 32767);
    for (int pov : {POV_HOOD, POV_BUMPER})
    {
        // With the drive camera on, both of these points of view count as inside: the hood word
        // becomes 1 and the outside level of 20000 gives way to the inside level of 9000.
        mState->m_IsDriveCamera = 1;
        mState->m_PovType = pov;
        Update(0.2f);
        EXPECT_EQ(LastMemberData(mProbe, "FX_Weather"), (std::vector<int>{1, 0, 9000, 7000, 0, 0, 25000, 0, 32767, 0}));
    }
    // A minute is longer than the 44 second upper bound of the thunder delay, so the silence
    // cannot be put down to the spacing.
    Run(0.2f, 60.0f);
    EXPECT_TRUE(mThunder.empty()) << "no thunder at 0.2";
    EXPECT_EQ(CountCalls(mProbe, "create FX_Weather #"), 1) << "one bed all along";
}

TEST_F(RainTest, DryWeatherFadesTheBedOverTenSecondsBeforeItCanStartAgain)
{
    Update(0.5f);
    ASSERT_NE(mObject->m_pPlexoRain, nullptr);
    // One dry update is enough to begin the fade; from here 9.5 seconds of rain stay within its
    // ten, and 0.6 more go past them, to about 10.1.
    Update(0.0f);
    EXPECT_TRUE(mObject->bFadingOut);
    EXPECT_EQ(mOut[CARSFX_Rain::eTRG_RAINING_TRG], 0);
    // The word is 0 while the bed plays and turns to 1 once it is fading, so 1 here means off.
    EXPECT_EQ(LastMemberData(mProbe, "FX_Weather")[5], 1) << "rain_on_off";
    Run(0.5f, 9.5f);
    EXPECT_NE(mObject->m_pPlexoRain, nullptr) << "rain returning during the fade does not restart it";
    EXPECT_TRUE(mObject->bFadingOut);
    EXPECT_EQ(CountCalls(mProbe, "create FX_Weather #"), 1);
    Run(0.5f, 0.6f);
    EXPECT_FALSE(mObject->bFadingOut);
    ASSERT_NE(mObject->m_pPlexoRain, nullptr) << "the bed starts again once the old one is gone";
    EXPECT_EQ(CountCalls(mProbe, "create FX_Weather #"), 2);
    EXPECT_EQ(mOut[CARSFX_Rain::eTRG_RAINING_TRG], 32767);
}

TEST_F(RainTest, HeavyRainAsksForThunderByIntensityEveryTwentyFiveToFortyFiveSeconds)
{
    struct Row
    {
        float intensity;
        unsigned key;
    } rows[] = {{0.6f, CARSFX_Rain::kThunderCloseKey},
                {0.5f, CARSFX_Rain::kThunderCloseKey},
                {0.3f, CARSFX_Rain::kThunderDistantKey}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.intensity);
        mThunder.clear();
        // Each row starts like a fresh object: with time and delay both at 0 the first frame
        // already passes the delay, and a block count of 0 lets the request through.
        mObject->m_fThunderTime = mObject->m_fThunderDeltaTime = 0.0f;
        mObject->m_BlockStrmTest = 0;
        Update(row.intensity);
        ASSERT_EQ(mThunder, std::vector<unsigned>{row.key}) << "the first update asks at once";
        const float delay = mObject->m_fThunderDeltaTime;
        EXPECT_GE(delay, 25.0f);
        EXPECT_LE(delay, 44.0f);
        Run(row.intensity, delay - 0.5f);
        EXPECT_EQ(mThunder.size(), 1u) << "not before the delay";
        // Past the delay, 32 qualifying updates only count the block down; the 33rd asks again.
        int qualifying = 0;
        // About 30 updates use up the remaining half second and 33 more lead to the request, so
        // 120 leave room, and a request that does not come still ends the loop.
        for (int i = 0; i < 120 && mThunder.size() < 2; ++i)
        {
            // Counted before the update, because the update itself moves the timer on; the test
            // repeats the object's comparison with the coming frame added.
            qualifying += mObject->m_fThunderTime + kFrame > mObject->m_fThunderDeltaTime ? 1 : 0;
            Update(row.intensity);
        }
        EXPECT_EQ(qualifying, 33);
        ASSERT_EQ(mThunder.size(), 2u);
        EXPECT_EQ(mThunder[1], row.key);
    }
}

TEST_F(RainTest, NoThunderWhileWorldDataOrAModuleZeroStreamIsBusy)
{
    TheCarLoader.LoadingInProgress = 1;
    Run(0.6f, 1.0f);
    EXPECT_TRUE(mThunder.empty()) << "world data streaming";
    TheCarLoader.LoadingInProgress = 0;

    HoldAPieceOnModule0();
    Update(0.6f);
    EXPECT_TRUE(mThunder.empty()) << "module 0 still has a piece to play";
    EXPECT_EQ(mObject->m_BlockStrmTest, 1) << "the request was made and refused";
    mModule->m_strm->Stop();
    // A refused request still costs a new delay. The longest, 44 seconds, plus 33 updates ends at
    // 44.55, inside these 45.57 seconds; the shortest, 25, asks at 25.55 and could not ask again
    // before about 51, so one thunder is the exact count.
    Run(0.6f, 45.0f + 34 * kFrame);
    EXPECT_EQ(mThunder.size(), 1u) << "the next request, once the stream is free";

    Speech::Manager::m_SpeechModule[Speech::NISSFX_MODULE] = nullptr;
    mThunder.clear();
    // Fifty seconds outlast the longest wait of about 44.55, so a request must have fallen due in
    // this time.
    Run(0.6f, 50.0f);
    EXPECT_TRUE(mThunder.empty()) << "no module 0: nothing to play thunder on";
}
} // namespace carsfx_rain_test
