#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/snd_camera.h"
#include "audio/snd_camera_fixture.h"
#include "audio/sound_framework.h"
#include "audio/sound_framework_fixture.h"
#include "camera/camera.h"
#include "sfx/sfx_controllers.h"
#include "sfx/sfxctl_position.h"

#include <gtest/gtest.h>

#include <memory>

namespace sfxctl_position_test
{
constexpr float kFrame = 1.0f / 60.0f;

// A position controller on its own, its block read as the mixer reads it; player 0's car at the
// origin facing +x with its camera on it, as the sound cameras would hold them; the sound manager
// in the single-player mix.
class PositionTest : public sndfwtest::FrameworkTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        sndcamtest::ResetSndCamera();
        mSavedSound = g_pJVXSound;
        g_pJVXSound = &mSound;
        for (int p = 0; p < SndCamera::kMaxPlayers; ++p)
        {
            SndCamera::m_NormCarDir[p] = SndCamera::m_AvergeCamDir[p] = SndCamera::m_NormCamDir[p] =
                bVector2(1.0f, 0.0f);
        }
        SndCamera::m_pCams[0] = &mCamera;
        mPos.reset(new ("test: position") SFXCTL_3DObjPos);
        mPos->SetOutputsPtr(mOut);
        mPos->AssignPositionVector(&mSource);
        mPos->AssignVelocityVector(&mVelocity);
    }
    void TearDown() override
    {
        mPos.reset();
        g_pJVXSound = mSavedSound;
        sndcamtest::ResetSndCamera();
        POSMIXTYPE = 0;
        FrameworkTest::TearDown();
    }
    unsigned int Flags() const { return static_cast<unsigned int>(mOut[RELATIVE_PARMS]); }
    // One update with the source at x on the car's axis; the mixer then takes the flip bits.
    unsigned int PassStep(float x)
    {
        mSource = bVector3(x, 0.0f, 0.0f);
        mPos->UpdateParams(kFrame);
        const unsigned int flags = Flags();
        mOut[RELATIVE_PARMS] &= ~static_cast<int>(kRelParmsCarFlip | kRelParmsCameraFlip);
        return flags;
    }

    JVXSound mSound;
    JVXSound *mSavedSound = nullptr;
    Camera mCamera;
    std::unique_ptr<SFXCTL_3DObjPos> mPos;
    bVector3 mSource = {0.0f, 0.0f, 0.0f};
    bVector3 mVelocity = {0.0f, 0.0f, 0.0f};
    int mOut[SndBase::kBlockWords] = {};
};

// Azimuths around the car's and the camera's heading; distances in the x-y plane, x 100.
TEST_F(PositionTest, AzimuthsAndDistancesAroundTheReference)
{
    const struct
    {
        const char *where;
        bVector3 source;
        int azimuth;
        int distance;
    } rows[] = {
        {"ahead", {10.0f, 0.0f, 0.0f}, 0, 1000},
        {"behind", {-10.0f, 0.0f, 0.0f}, 0x8000, 1000},
        {"right", {0.0f, -10.0f, 0.0f}, 0x4000, 1000},
        {"left", {0.0f, 10.0f, 0.0f}, 0xBFFF, 1000},
        {"ahead, high up: height does not count", {12.345f, 0.0f, 40.0f}, 0, 1234},
    };
    for (const auto &row : rows)
    {
        mSource = row.source;
        mPos->UpdateParams(kFrame);
        EXPECT_EQ(mOut[AZIM_TO_PLYR_CAR], row.azimuth) << row.where;
        EXPECT_EQ(mOut[AZIM_TO_PLYR_CAM], row.azimuth) << row.where;
        EXPECT_EQ(mOut[DIST_TO_PLYR_CAR], row.distance) << row.where;
        EXPECT_EQ(mOut[DIST_TO_PLYR_CAM], row.distance) << row.where;
        EXPECT_EQ(Flags() & kRelParmsValid, kRelParmsValid) << row.where;
        EXPECT_EQ(POSMIXTYPE, 0);
    }
    // The camera has its own point and heading: 10 m behind the car, looking along +y.
    SndCamera::m_WorldCamPos[0] = bVector2(-10.0f, 0.0f);
    SndCamera::m_AvergeCamDir[0] = bVector2(0.0f, 1.0f);
    mSource = bVector3(-10.0f, 20.0f, 0.0f);
    mPos->UpdateParams(kFrame);
    EXPECT_EQ(mOut[AZIM_TO_PLYR_CAM], 0);
    EXPECT_EQ(mOut[DIST_TO_PLYR_CAM], 2000);
    EXPECT_EQ(mOut[DIST_TO_PLYR_CAR], 2236);
}

// Without a source, or without a camera to refer to, the source is placed nowhere; a detached
// controller keeps its velocity and needs a new position.
TEST_F(PositionTest, NoSourceOrNoCameraPlacesNothing)
{
    mSource = bVector3(5.0f, 5.0f, 0.0f);
    mOut[AZIM_CAR_TO_OBJ] = mOut[ROT_TO_CAMERA] = 77;
    mPos->UpdateParams(kFrame);
    EXPECT_EQ(mOut[AZIM_CAR_TO_OBJ], 0) << "no direction vector";
    EXPECT_EQ(mOut[ROT_TO_CAMERA], 0);

    SndCamera::m_pCams[0] = nullptr;
    mPos->UpdateParams(kFrame);
    EXPECT_EQ(mOut[DIST_TO_PLYR_CAR], -1);
    EXPECT_EQ(mOut[DIST_TO_PLYR_CAM], -1);
    EXPECT_EQ(mOut[AZIM_TO_PLYR_CAR], 0);
    EXPECT_EQ(Flags() & kRelParmsValid, kRelParmsValid) << "the source is there, only the camera is not";

    SndCamera::m_pCams[0] = &mCamera;
    mPos->UpdateParams(kFrame);
    EXPECT_EQ(mOut[DIST_TO_PLYR_CAR], 707);
    mPos->Detach();
    EXPECT_EQ(mPos->m_pV3ObjPos, nullptr);
    EXPECT_EQ(mPos->m_pV3ObjVel, &mVelocity);
    mOut[VEL_DELTA_CAR] = 55;
    mPos->UpdateParams(kFrame);
    EXPECT_EQ(mOut[DIST_TO_PLYR_CAR], -1);
    EXPECT_EQ(mOut[DIST_TO_PLYR_CAM], -1);
    EXPECT_EQ(mOut[AZIM_TO_PLYR_CAM], 0);
    EXPECT_EQ(Flags() & kRelParmsValid, 0u);
    EXPECT_EQ(mOut[VEL_DELTA_CAR], 55) << "nothing else is touched";
}

// A source driving past the car at 10 m/s: approaching reads negative, receding positive, and the
// sign change is flagged once, for the car (bit 31) and for the camera (bit 30).
TEST_F(PositionTest, APassingSourceFlipsTheDopplerSignOnce)
{
    mVelocity = bVector3(10.0f, 0.0f, 0.0f);
    SndCamera::m_CurCamPos[0] = bVector3(0.0f, 3.0f, 1.0f);
    // The first update has no earlier distance and reads as receding; the second settles.
    PassStep(-40.0f);
    PassStep(-30.0f);
    EXPECT_EQ(mOut[VEL_DELTA_CAR], -1000);
    EXPECT_EQ(mOut[VEL_DELTA_CAM], -1000);
    unsigned int seen = 0;
    int flipsCar = 0;
    int flipsCam = 0;
    for (float x : {-20.0f, -10.0f, -0.5f, 9.5f, 19.5f, 29.5f})
    {
        seen = PassStep(x);
        flipsCar += (seen & kRelParmsCarFlip) != 0u;
        flipsCam += (seen & kRelParmsCameraFlip) != 0u;
        if (x == 9.5f)
        {
            EXPECT_NE(seen & kRelParmsCarFlip, 0u) << "flagged on the update the source passes";
            EXPECT_NE(seen & kRelParmsCameraFlip, 0u);
        }
    }
    EXPECT_EQ(flipsCar, 1);
    EXPECT_EQ(flipsCam, 1);
    EXPECT_EQ(mOut[VEL_DELTA_CAR], 1000);
    EXPECT_EQ(seen & kRelParmsValid, kRelParmsValid);

    // The mixer's bit stays until the mixer takes it.
    PassStep(-30.0f);
    PassStep(-20.0f);
    mSource = bVector3(-10.0f, 0.0f, 0.0f);
    mOut[RELATIVE_PARMS] |= static_cast<int>(kRelParmsCarFlip);
    mPos->UpdateParams(kFrame);
    EXPECT_NE(Flags() & kRelParmsCarFlip, 0u);
}

// A relative speed of exactly 0 between approaching and receding is neither sign: no flip.
TEST_F(PositionTest, AZeroRelativeSpeedOnOneSideSetsNoFlip)
{
    SndCamera::m_v3WorldCarVel[0] = SndCamera::m_v3WorldCamVel[0] = bVector3(5.0f, 0.0f, 0.0f);
    mVelocity = bVector3(15.0f, 0.0f, 0.0f);
    PassStep(-40.0f);
    PassStep(-30.0f);
    EXPECT_EQ(mOut[VEL_DELTA_CAR], -1000) << "relative to the moving car";
    mVelocity = SndCamera::m_v3WorldCarVel[0];
    EXPECT_EQ(PassStep(5.0f) & (kRelParmsCarFlip | kRelParmsCameraFlip), 0u);
    EXPECT_EQ(mOut[VEL_DELTA_CAR], 0);
    mVelocity = bVector3(15.0f, 0.0f, 0.0f);
    EXPECT_EQ(PassStep(15.0f) & (kRelParmsCarFlip | kRelParmsCameraFlip), 0u);
    EXPECT_EQ(mOut[VEL_DELTA_CAR], 1000);
}

// While the sound is paused the speeds hold; without a velocity there is no Doppler at all.
TEST_F(PositionTest, PausedOrWithoutVelocityTheSpeedsHold)
{
    mVelocity = bVector3(0.0f, 8.0f, 0.0f);
    PassStep(10.0f);
    EXPECT_EQ(mOut[VEL_DELTA_CAR], 800);
    SetSoundControlState(true, SNDSTATE_PAUSE, "test");
    ASSERT_TRUE(g_JVXIsPaused());
    mVelocity = bVector3(0.0f, 20.0f, 0.0f);
    PassStep(10.0f);
    EXPECT_EQ(mOut[VEL_DELTA_CAR], 800);
    SetSoundControlState(false, SNDSTATE_PAUSE, "test");
    mPos->AssignVelocityVector(nullptr);
    PassStep(10.0f);
    EXPECT_EQ(mOut[VEL_DELTA_CAR], 800);
}

// In the two-player mix the nearer car is the reference, a tie going to player 1; the camera set
// is the averaged one; word 11 reports the reference of the update before.
TEST_F(PositionTest, TwoPlayerMixRefersToTheNearerCarAndATieToPlayerOne)
{
    mSound.m_ePlayerMixMode = JVXS3D_TWO_PLAYER_MIX;
    SndCamera::m_WorldCarPos[1] = bVector2(20.0f, 0.0f);
    SndCamera::m_AveragedCamPos[1] = bVector2(20.0f, 10.0f);
    SndCamera::m_WorldCamPos[1] = bVector2(500.0f, 500.0f); // the single-player set, unused here
    mSource = bVector3(10.0f, 5.0f, 0.0f);
    mPos->UpdateParams(kFrame);
    EXPECT_EQ(POSMIXTYPE, 1);
    EXPECT_EQ(mPos->m_PlayerRef, 1) << "equally far from both cars";
    EXPECT_EQ(mOut[PLAYER_CAR_REF], 0);
    EXPECT_EQ(mOut[DIST_TO_PLYR_CAR], 1118);
    EXPECT_EQ(mOut[DIST_TO_PLYR_CAM], 1118);
    // Behind car 1 and to its left: 90 + asin(0.894) degrees the left way round.
    EXPECT_NEAR(mOut[AZIM_TO_PLYR_CAR], 0xFFFF - (0x4000 + 11547), 4);
    mPos->UpdateParams(kFrame);
    EXPECT_EQ(mOut[PLAYER_CAR_REF], 1);
    mSource = bVector3(9.99f, 5.0f, 0.0f);
    mPos->UpdateParams(kFrame);
    EXPECT_EQ(mPos->m_PlayerRef, 0);

    mSound.m_ePlayerMixMode = JVXS3D_SINGLE_PLAYER_MIX;
    mSource = bVector3(19.0f, 0.0f, 0.0f);
    mPos->UpdateParams(kFrame);
    EXPECT_EQ(mPos->m_PlayerRef, 0) << "the single-player mix always refers to player 0";
    EXPECT_EQ(POSMIXTYPE, 0);
}

// A helicopter state with its controller and the controller's 3-D position; player 0's car (a
// state made by hand) is the closest player car.
class HelicopterTest : public sndfwtest::FrameworkTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        sndcamtest::ResetSndCamera();
        mHelis.reset(new ("test: manager") CSTATEMGR_Helicopter);
        mHelis->Initialize(eMM_HELICOPTER);
        mHelis->EnterWorld(SND_FREEROAM);
        mState = mHelis->GetStateObj(0);
        ASSERT_NE(mState, nullptr);
        mHeli = dynamic_cast<SFXCTL_Helicopter *>(mState->NewSFXCtrl(SFXCTL_HELICOPTER));
        ASSERT_NE(mHeli, nullptr);
        mState->CreateSFXCtrls();
        ASSERT_NE(mHeli->m_p3DHeliPosCtl, nullptr);
        mPlayerState = mPlayers.AddState<JVXTunerCar>(0);
        mPlayerState->m_pCar = &mPlayer;
        SndCamera::m_PLayerCars[0] = mPlayerState;
        mBody.mMatrix.v0 = bVector4(1.0f, 0.0f, 0.0f, 0.0f); // heading +x
        mBody.mMatrix.v3 = bVector4(0.0f, 0.0f, 40.0f, 1.0f);
        mState->Attach(&mBody);
    }
    void TearDown() override
    {
        SndCamera::m_PLayerCars[0] = nullptr;
        mPlayerState->m_pCar = nullptr;
        mPlayers.ExitWorld();
        mHelis->ExitWorld();
        mHelis.reset();
        sndcamtest::ResetSndCamera();
        FrameworkTest::TearDown();
    }
    void PlaceCar(const bVector3 &at)
    {
        mPlayer.mMatrix.v3 = bVector4(at.x, at.y, at.z, 1.0f);
        SndCamera::m_v3WorldCarPos[0] = at;
    }

    std::unique_ptr<CSTATEMGR_Helicopter> mHelis;
    CSTATE_Base *mState = nullptr;
    SFXCTL_Helicopter *mHeli = nullptr;
    sndfwtest::FixtureManager mPlayers;
    JVXTunerCar *mPlayerState = nullptr;
    JVX_CarState mPlayer{Sound::CONTEXT_PLAYER};
    JVX_HeliState mBody;
};

// The 3-D controller follows the helicopter's own copies of its vectors from the attach on.
TEST_F(HelicopterTest, ThePositionControllerFollowsTheHelicopter)
{
    EXPECT_EQ(mHeli->m_pHeliState, &mBody);
    SFXCTL_3DHeliPos &pos = *mHeli->m_p3DHeliPosCtl;
    EXPECT_EQ(pos.m_pV3ObjPos, &mHeli->vHeliPos);
    EXPECT_EQ(pos.m_pV3ObjDir, &mHeli->vHeliFwd);
    EXPECT_EQ(pos.m_pV3ObjVel, &mHeli->vHeliVel);
    mBody.mVel0 = bVector3(3.0f, 4.0f, 0.0f);
    PlaceCar({100.0f, 0.0f, 40.0f});
    mHeli->UpdateParams(kFrame);
    EXPECT_FLOAT_EQ(mHeli->vHeliPos.z, 40.0f);
    EXPECT_FLOAT_EQ(mHeli->vHeliFwd.x, 1.0f);
    EXPECT_FLOAT_EQ(mHeli->vHeliVel.y, 4.0f);
    EXPECT_FLOAT_EQ(mHeli->m_fdist, 100.0f);

    mState->Detach();
    EXPECT_EQ(mHeli->m_pHeliState, nullptr);
    EXPECT_EQ(pos.m_pV3ObjPos, nullptr);
    mHeli->UpdateParams(kFrame); // detached: nothing to follow
    mState->Attach(&mBody);
    EXPECT_EQ(pos.m_pV3ObjPos, &mHeli->vHeliPos);
}

// Speed from the forward speed, a slow helicopter at half; rotation 0 heading at the car, 512 away.
TEST_F(HelicopterTest, SpeedAndRotationTowardsTheClosestCar)
{
    const struct
    {
        float fwSpeed; // m/s
        float speed;
    } speeds[] = {{0.0f, 511.5f},   {100.0f, 511.5f},  {124.0f, 511.5f},
                  {300.0f, 613.8f}, {500.0f, 1023.0f}, {900.0f, 1023.0f}};
    PlaceCar({50.0f, 0.0f, 40.0f});
    for (const auto &row : speeds)
    {
        mBody.mFWSpeed = row.fwSpeed;
        mHeli->UpdateParams(kFrame);
        EXPECT_NEAR(mHeli->m_fspeed, row.speed, 0.01f) << row.fwSpeed;
    }
    const struct
    {
        bVector3 car;
        int rotation;
    } rotations[] = {{{50.0f, 0.0f, 40.0f}, 0}, {{-50.0f, 0.0f, 40.0f}, 512}, {{0.0f, 50.0f, 40.0f}, 256}};
    for (const auto &row : rotations)
    {
        PlaceCar(row.car);
        mHeli->UpdateParams(kFrame);
        EXPECT_EQ(mHeli->m_Rotation, row.rotation) << row.car.x << "," << row.car.y;
    }

    // Not simulated: nothing moves; no player car: the values hold.
    mBody.mSimUpdating = false;
    mBody.mMatrix.v3 = bVector4(7.0f, 0.0f, 40.0f, 1.0f);
    mHeli->UpdateParams(kFrame);
    EXPECT_FLOAT_EQ(mHeli->vHeliPos.x, 0.0f);
    mBody.mSimUpdating = true;
    SndCamera::m_PLayerCars[0] = nullptr;
    mHeli->UpdateParams(kFrame);
    EXPECT_FLOAT_EQ(mHeli->vHeliPos.x, 7.0f);
    EXPECT_EQ(mHeli->m_Rotation, 256);
}
} // namespace sfxctl_position_test
