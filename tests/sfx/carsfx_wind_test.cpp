/*
 * Runs the player car's wind sounds without the game, from controller hookup to the numbers a
 * sound instance receives. The fixture builds a car, a camera and two position controllers around
 * one wind object; a test then sets a speed, lets UpdateParams turn it into source positions and
 * weights, and lets ProcessUpdate combine those with the mixer words in mIn. A probe records what
 * reaches the instance, and the tests compare that record with worked values. InitSFX has to come
 * before the updates, and the view's camera, the sound switch and the class handles are globals
 * put back after each test.
 */
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "audio/sound_switches.h"
#include "base/bmath.h"
#include "camera/camera.h"
#include "carsfx_fixture.h"
#include "carsfx_probe_log.h"
#include "render/eview.h"
#include "sfx/carsfx_wind.h"
#include "sfx/sfxctl_position.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
using carsfxtest::CountCalls;
using carsfxtest::LastMemberData;

// The wind objects of a player car standing at (100, 200, 3) heading along y, with both wind
// position controllers, the first player's view holding a camera, and the banks' FX_WIND and
// FX_WIND_Weather published.
class WindTest : public carsfxtest::CarSfxTest
{
  protected:
    void SetUp() override
    {
        CarSfxTest::SetUp();
        KRZMixShape::InitTables();
        Publish(mEnviroBlock, "ENVIRO", {"FX_WIND", "FX_WIND_Weather"});
        // The counts are the numbers of member words recorded per instance, which the tests rely
        // on when they index into LastMemberData.
        mProbe.WatchClass(Plexo::FX_WINDId, 14);
        mProbe.WatchClass(Plexo::FX_WIND_WeatherId, 4);
        mSavedCamera = eGetView(EVIEW_PLAYER1)->pCamera;
        eGetView(EVIEW_PLAYER1)->pCamera = &mCamera;
        mState.reset(new ("test: state") JVXTunerCar);
        mState->m_eStateType = eMM_PLAYERCAR;
        mCar.emplace(Sound::CONTEXT_PLAYER);
        // Row v0 is the forward axis and v1 the car's left, so left of the car means x below 100.
        mCar->mMatrix.v0 = {0.0f, 1.0f, 0.0f, 0.0f};
        mCar->mMatrix.v1 = {-1.0f, 0.0f, 0.0f, 0.0f};
        mCar->mMatrix.v3 = {100.0f, 200.0f, 3.0f, 1.0f};
        // The state holds a plain pointer into the optional, so mCar must not be emplaced again
        // while the state uses it.
        mState->m_pCar = &*mCar;
        mLeft.reset(new ("test: left") SFXCTL_3DLeftWindPos);
        mRight.reset(new ("test: right") SFXCTL_3DRightWindPos);
        mWind.reset(new ("test: wind") CARSFX_WindNoise);
        mWind->SetupSFX(mState.get());
        // GetController answers with a negative number once the indices run out, which ends the
        // loop; each id it names gets the matching controller.
        for (int i = 0; mWind->GetController(i) >= 0; ++i)
            mWind->AttachController(mWind->GetController(i) == SFXCTL_3DLEFTWIND ? static_cast<SFXCTL *>(mLeft.get())
                                                                                 : static_cast<SFXCTL *>(mRight.get()));
        mWind->SetInputsPtr(mIn);
        // Drops whatever the set-up itself recorded, so a test sees its own calls alone.
        mProbe.ClearCalls();
    }
    void TearDown() override
    {
        // The sound objects go first because they hold plain pointers to the controllers and to
        // the state released below.
        mWind.reset();
        mWeather.reset();
        mLeft.reset();
        mRight.reset();
        // The car belongs to mCar, so the state lets go of it before being deleted.
        mState->m_pCar = nullptr;
        mState.reset();
        eGetView(EVIEW_PLAYER1)->pCamera = mSavedCamera;
        IsSoundEnabled = 1;
        Withdraw(mEnviroBlock);
        // The handles are static and would otherwise outlive the bank block withdrawn above.
        Plexo::gFX_WINDHandle = Plexo::gFX_WIND_WeatherHandle = Plexo::ClassHandle{};
        CarSfxTest::TearDown();
    }
    // Runs one 60 Hz frame of UpdateParams at a speed in m/s along the heading. Nothing is sent to
    // the instance until a test also calls ProcessUpdate.
    void Drive(float speed)
    {
        mCar->mVel0 = {0.0f, speed, 0.0f};
        mWind->UpdateParams(1.0f / 60.0f);
    }
    // Where a source at that angle and distance from the heading (y) lies.
    bVector2 Expected(unsigned short angle, float r) const
    {
        // Turns the heading (0, 1) counterclockwise, so a positive angle lowers x. At 20 m/s,
        // angle 7424 (about 40.8 degrees) and radius 32.5 give roughly (78.8, 224.6).
        return {mCar->mMatrix.v3.x + r * (bCos(angle) * 0.0f - bSin(angle) * 1.0f),
                mCar->mMatrix.v3.y + r * (bSin(angle) * 0.0f + bCos(angle) * 1.0f)};
    }

    std::vector<uint8_t> mEnviroBlock;
    Camera mCamera;
    Camera *mSavedCamera = nullptr;
    std::unique_ptr<JVXTunerCar> mState;
    std::optional<JVX_CarState> mCar;
    std::unique_ptr<SFXCTL_3DLeftWindPos> mLeft;
    std::unique_ptr<SFXCTL_3DRightWindPos> mRight;
    std::unique_ptr<CARSFX_WindNoise> mWind;
    std::unique_ptr<CARSFX_WindWeather> mWeather;
    // Stands in for the mixer's words: tests write levels here, and InitSFX raises the connected
    // word in it.
    int mIn[SndBase::kBlockWords] = {};
};

TEST_F(WindTest, AsksForBothWindControllersAndPointsThemAtItsSources)
{
    EXPECT_EQ(mWind->GetController(0), SFXCTL_3DRIGHTWIND);
    EXPECT_EQ(mWind->GetController(1), SFXCTL_3DLEFTWIND);
    EXPECT_EQ(mWind->GetController(2), -1);
    EXPECT_EQ(mWind->m_p3DLeftWindPos, mLeft.get());
    EXPECT_EQ(mWind->m_p3DRightWindPos, mRight.get());
    EXPECT_EQ(mWind->m_stWindParams[0].nCurrentChannel, 0);
    EXPECT_EQ(mWind->m_stWindParams[1].nCurrentChannel, 1);

    mWind->InitSFX();
    EXPECT_TRUE(mWind->IsEnabled());
    EXPECT_EQ(mIn[SndBase::kConnectedWord], 1);
    // The controllers are given the addresses of the wind object's own positions, so later updates
    // reach them without another call.
    EXPECT_EQ(mLeft->m_pV3ObjPos, &mWind->m_v3CarBaseLeftPos);
    EXPECT_EQ(mRight->m_pV3ObjPos, &mWind->m_v3CarBaseRightPos);
    EXPECT_EQ(mLeft->m_pV3ObjDir, nullptr);
    ASSERT_NE(mWind->m_pPlexoWind, nullptr);
    EXPECT_EQ(LastMemberData(mProbe, "FX_WIND"),
              (std::vector<int>{4096, 0, 0, 0, 0, 0, 0, 0, 0, 25000, 0, 32767, 0, 15}));
}

TEST_F(WindTest, SpeedSetsIntensityAngleWeightAndRadius)
{
    mWind->InitSFX();
    // The rows fit straight lines in the speed v, cut to whole numbers: intensity 26v, angle 1280
    // + 307.2v, weight 32767v/40, and radius 65(1 - v/40). For 20 m/s that is 520, 7424, 16383 and
    // 32.5; for 39.95 m/s the intensity is 1038.7, cut to 1038.
    const struct
    {
        float speed; // m/s
        int intensity;
        unsigned short angle;
        int weight;
        float radius;
    } rows[] = {
        {0.0f, 52, 1894, 1638, 61.75f}, // at rest reads as 2 m/s
        {2.0f, 52, 1894, 1638, 61.75f},    {20.0f, 520, 7424, 16383, 32.5f},
        {40.0f, 1040, 13568, 32767, 0.0f}, {55.0f, 1038, 13552, 32726, 0.08125f}, // above 40 reads as 39.95
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.speed);
        Drive(row.speed);
        EXPECT_EQ(mWind->m_stWindParams[0].nCrossFadeWeight, row.intensity);
        EXPECT_EQ(mWind->m_nVelocityWeightedVolume, row.weight);
        EXPECT_NEAR(mWind->m_fcurwindradius, row.radius, 1e-4f);
        const bVector2 left = Expected(row.angle, mWind->m_fcurwindradius);
        // Angles wrap at 65536, so 0xFFFF less the angle is its mirror image to within one step.
        const bVector2 right = Expected(static_cast<unsigned short>(0xFFFF - row.angle), mWind->m_fcurwindradius);
        EXPECT_FLOAT_EQ(mWind->m_v3CarBaseLeftPos.x, left.x);
        EXPECT_FLOAT_EQ(mWind->m_v3CarBaseLeftPos.y, left.y);
        EXPECT_FLOAT_EQ(mWind->m_v3CarBaseRightPos.x, right.x);
        EXPECT_FLOAT_EQ(mWind->m_v3CarBaseRightPos.y, right.y);
        EXPECT_FLOAT_EQ(mWind->m_v3CarBaseLeftPos.z, 3.0f) << "the sources stay at the car's height";
    }
    // The left source lies to the car's left of the heading, the right one mirrored.
    Drive(20.0f);
    EXPECT_LT(mWind->m_v3CarBaseLeftPos.x, 100.0f);
    EXPECT_GT(mWind->m_v3CarBaseRightPos.x, 100.0f);
}

TEST_F(WindTest, TheSourcesComeNoNearerThanTheCarsSoundSphere)
{
    mWind->InitSFX();
    mState->m_fSphereRadius = 4.0f;
    Drive(40.0f);
    // The speed alone would give radius 0 here, so the lower limit decides: 4.0 x 1.01 = 4.04.
    EXPECT_FLOAT_EQ(mWind->m_fcurwindradius, 4.04f);
    Drive(0.0f);
    EXPECT_FLOAT_EQ(mWind->m_fcurwindradius, 61.75f) << "further out than the sphere";
}

TEST_F(WindTest, WithoutAPlayerCameraTheSourcesAndWeightsStay)
{
    mWind->InitSFX();
    Drive(20.0f);
    const bVector3 left = mWind->m_v3CarBaseLeftPos;
    eGetView(EVIEW_PLAYER1)->pCamera = nullptr;
    Drive(40.0f);
    // These are still the 20 m/s values; an update at 40 m/s would have given 32767 and 1040.
    EXPECT_EQ(mWind->m_nVelocityWeightedVolume, 16383);
    EXPECT_EQ(mWind->m_stWindParams[0].nCrossFadeWeight, 520);
    EXPECT_FLOAT_EQ(mWind->m_v3CarBaseLeftPos.x, left.x);
    EXPECT_FLOAT_EQ(mWind->m_v3CarBaseLeftPos.y, left.y);
}

TEST_F(WindTest, TheMixersLevelsAreWeightedBySpeedAndEveryValueSentIsInRange)
{
    mWind->InitSFX();
    // Standing still gives weight 1638, the factor applied to the levels below.
    Drive(0.0f);
    SetInput(mIn, eVOL_WINDNOISE_LEFT_VOL, 32767);
    SetInput(mIn, eVOL_WINDNOISE_RIGHT_VOL, 16384);
    SetInput(mIn, eVOL_WINDNOISE_RUMBLE, 0);
    SetInput(mIn, eAZI_WINDNOISE_LEFT_AZI, 0xFFFF);
    SetInput(mIn, eAZI_WINDNOISE_RIGHT_AZI, 0x4000);
    SetInput(mIn, ePCH_WINDNOISE_PITCH, 0);
    mWind->ProcessUpdate();
    std::vector<int> sent = LastMemberData(mProbe, "FX_WIND");
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_EQ(sent[1], 1637); // 32767 x 1638 >> 15
    EXPECT_EQ(sent[2], (16384 * 1638) >> 15);
    EXPECT_EQ(sent[8], 0);
    // Azimuths pass through unweighted, up to the full 16-bit value.
    EXPECT_EQ(sent[3], 0xFFFF);
    EXPECT_EQ(sent[4], 0x4000);
    EXPECT_EQ(sent[0], KRZMixShape::GetIntPitchMultFromCents(0));
    EXPECT_EQ(sent[5], 52);
    EXPECT_EQ(sent[11], 32767);

    // The highest pitch the mixer can give is held to the instance's range.
    SetInput(mIn, ePCH_WINDNOISE_PITCH, 0x7FFF);
    // Full speed lifts the weight to 32767, so the left level loses just one step to the shift.
    Drive(40.0f);
    mWind->ProcessUpdate();
    sent = LastMemberData(mProbe, "FX_WIND");
    EXPECT_EQ(sent[0], 16384);
    EXPECT_EQ(sent[1], 32766); // 32767 x 32767 >> 15
    EXPECT_EQ(sent[5], 1040);
}

TEST_F(WindTest, WithSoundOffNothingIsMadeAndDestroyReleasesTheInstance)
{
    IsSoundEnabled = 0;
    mWind->InitSFX();
    EXPECT_FALSE(mWind->IsEnabled());
    EXPECT_EQ(mWind->m_pPlexoWind, nullptr);
    Drive(20.0f);
    EXPECT_EQ(mWind->m_nVelocityWeightedVolume, 0);
    IsSoundEnabled = 1;

    // Counted with sound back on and before any instance exists, so it serves as the baseline both
    // after the repeated start and after Destroy.
    const int before = LiveSlots();
    mWind->InitSFX();
    mWind->InitSFX();
    EXPECT_EQ(LiveSlots(), before + 2) << "one instance and its record, however often started";
    mWind->Destroy();
    EXPECT_EQ(mWind->m_pPlexoWind, nullptr);
    EXPECT_EQ(LiveSlots(), before);
}

TEST_F(WindTest, WeatherWindStartsOnItsFirstUpdateAndFadesWithSpeed)
{
    mWeather.reset(new ("test: weather") CARSFX_WindWeather);
    mWeather->SetupSFX(mState.get());
    mWeather->SetInputsPtr(mIn);
    mWeather->InitSFX();
    // The wind object shares mIn but is not started in this test, so this word reflects the
    // weather object's InitSFX.
    EXPECT_EQ(mIn[SndBase::kConnectedWord], 1);
    EXPECT_EQ(mWeather->m_pPlexoWind, nullptr) << "nothing before the first update";
    SetInput(mIn, eVOL_WINDWEATHER_MAIN, 32000);
    // The scale falls linearly from 1 to 0.25 at 70 mph and stays there: 1 - 0.75 x 35/70 = 0.625,
    // and 32000 x 0.625 = 20000.
    const struct
    {
        float mph;
        float scale;
        int volume;
    } rows[] = {{0.0f, 1.0f, 32000}, {35.0f, 0.625f, 20000}, {70.0f, 0.25f, 8000}, {120.0f, 0.25f, 8000}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.mph);
        // The table is in mph and the car's velocity in m/s, so 35 mph becomes about 15.65; the
        // volume check allows one step for the rounding this brings.
        mCar->mVel0 = {0.0f, row.mph / 2.23699f, 0.0f};
        mWeather->UpdateParams(1.0f / 60.0f);
        mWeather->ProcessUpdate();
        EXPECT_NEAR(mWeather->WeatherSpeedScale, row.scale, 1e-5f);
        const std::vector<int> sent = LastMemberData(mProbe, "FX_WIND_Weather");
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_NEAR(sent[0], row.volume, 1);
        EXPECT_EQ(sent[1], 0);
        EXPECT_EQ(sent[2], 4000);
        EXPECT_EQ(sent[3], 0);
    }
    EXPECT_EQ(CountCalls(mProbe, "create FX_WIND_Weather"), 1) << "one bed for the object's life";
    EXPECT_EQ(mWeather->refCnt, 3) << "the game's reference and the probe's two clients";
    mWeather.reset();
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // last recorded call begins with the release.
    EXPECT_EQ(mProbe.CallTexts().back().rfind("release FX_WIND_Weather", 0), 0u);
}
} // namespace
