#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "audio/sound_framework.h"
#include "audio/sound_framework_fixture.h"
#include "base/bmath.h"
#include "base/message.h"
#include "base/message_system.h"
#include "camera/camera_anchor.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/race_parameters.h"
#include "sfx/sfx_controllers.h"
#include "sfx/sfxctl_accel.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_physics.h"
#include "sfx/sfxctl_shifting.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace sfxctl_engine_test
{
constexpr float kFrame = 1.0f / 60.0f;
HSIMABLE__ *const kRacer = reinterpret_cast<HSIMABLE__ *>(0x4000);

std::vector<MGamePlayMoment> gMoments;
void OnMoment(const MGamePlayMoment &m)
{
    gMoments.push_back(m);
}

// A player-car state whose engine controller and its neighbours are made as the state's objects
// would ask for them; the neighbours' results are set by hand, and only the engine runs. The car
// has an engine description with Master_Vol 20000.
class EngineControllerTest : public sndfwtest::FrameworkTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        KRZMixShape::InitTables(); // the distance filter's curve, as the sound start-up makes it
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        Vexil::System::Init();
        gMoments.clear();
        mMomentHandler = Vexil::Handler(&OnMoment)._AddToPort(UCrc32("MomentStrm"));
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        schema.Class("engineaudio").LayoutSize(Attrib::Gen::engineaudio::GetLayoutSize()).Field("Master_Vol", "int");
        testsupport::VaultDesc db("db");
        db.ExportDatabase();
        db.ExportClass("engineaudio");
        db.Collection("engineaudio", "loud").Set("Master_Vol", 20000);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);

        mPlayers.reset(new ("test: manager") CSTATEMGR_PlayerCar);
        mPlayers->Initialize(eMM_PLAYERCAR);
        mPlayers->EnterWorld(SND_FREEROAM);
        mState = static_cast<JVXTunerCar *>(mPlayers->GetStateObj(0));
        ASSERT_NE(mState, nullptr);
        mEngine = dynamic_cast<SFXCTL_Engine *>(mState->NewSFXCtrl(SFXCTL_ENGINE));
        ASSERT_NE(mEngine, nullptr);
        mState->CreateSFXCtrls(); // the engine's own needs
        mEngine->SetOutputsPtr(mOut);
        ASSERT_NE(mEngine->m_pShiftCtl, nullptr);
        ASSERT_NE(mEngine->m_pAccelTransitionCtl, nullptr);
        ASSERT_NE(mEngine->m_pPhysicsCtl, nullptr);
        ASSERT_NE(mEngine->m_p3DCarPosCtl, nullptr);
        mEngine->m_p3DCarPosCtl->SetOutputsPtr(mPosOut);
    }
    void TearDown() override
    {
        mPlayers->ExitWorld();
        mPlayers.reset();
        mLoader.reset();
        Vexil::Handler::Destroy(mMomentHandler);
        gMoments.clear();
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        FrameworkTest::TearDown();
    }

    // Attaches the state to a car of that context with the "loud" engine; the start-up bump is
    // left out unless asked for.
    void Attach(Sound::Context context = Sound::CONTEXT_PLAYER, bool compression = false)
    {
        mCar.emplace(nullptr, context, 0x100u, kRacer);
        mCar->mEngineInfo = Attrib::Instance(
            Attrib::FindCollection(Attrib::StringToKey("engineaudio"), Attrib::StringToKey("loud")), 0, nullptr);
        mState->Attach(&*mCar);
        mEngine->bPlayCompression = compression;
        mShift().eShiftState = SHFT_NONE;
        mAccel().eAccelTransFxState = FX_ACCEL_STATE_NONE;
    }
    // One engine frame with the physics at rpm.
    void Frame(float rpm, int frames = 1)
    {
        mState->PhysRPM = rpm;
        for (int i = 0; i < frames; ++i)
            mEngine->UpdateParams(kFrame);
    }
    SFXCTL_Shifting &mShift() { return *mEngine->m_pShiftCtl; }
    SFXCTL_AccelTrans &mAccel() { return *mEngine->m_pAccelTransitionCtl; }

    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::unique_ptr<CSTATEMGR_PlayerCar> mPlayers;
    JVXTunerCar *mState = nullptr;
    SFXCTL_Engine *mEngine = nullptr;
    std::optional<JVX_CarState> mCar;
    int mOut[SndBase::kBlockWords] = {};
    int mPosOut[SndBase::kBlockWords] = {};
    Vexil::_h_HHANDLER__ *mMomentHandler = nullptr;
};

TEST_F(EngineControllerTest, AsksForShiftTransitionPhysicsAndCarPosition)
{
    const int expected[] = {SFXCTL_SHIFT, SFXCTL_ACCELTRANS, SFXCTL_PHYSICS, SFXCTL_3DCARPOS, SFXCTL_NONE};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(mEngine->GetController(i), expected[i]);
    EXPECT_EQ(mEngine->GetController(-1), SFXCTL_NONE);
    // Another class under a kept number is not taken.
    SFXCTL_Wheel wheel;
    SFXCTL_Shifting *kept = mEngine->m_pShiftCtl;
    mEngine->AttachController(&wheel);
    mEngine->AttachController(nullptr);
    EXPECT_EQ(mEngine->m_pShiftCtl, kept);
}

// Word 0 by the engine upgrade level; word 2 the description's Master_Vol; the engine sound sits
// ahead of the car on its forward axis, further with the hood camera; the 3-D position follows it.
TEST_F(EngineControllerTest, OutputsAndEnginePosition)
{
    const struct
    {
        eSorqUpgradeLevel level;
        int word;
    } levels[] = {
        {SORQ_LEVEL0, 0}, {SORQ_LEVEL1, 10922}, {SORQ_LEVEL2, 21844}, {SORQ_LEVEL3, 32767}, {SORQ_MAX_LEVEL, 0}};
    for (const auto &row : levels)
    {
        mState->m_EngUGL = row.level;
        Attach();
        EXPECT_EQ(mOut[eCTLOUT_ENGINE_UPGRADELVL], row.word) << row.level;
    }
    mCar->mMatrix.v0 = bVector4(0.0f, 2.0f, 0.0f, 0.0f); // facing +y, not unit length
    mCar->mMatrix.v3 = bVector4(10.0f, 20.0f, 1.0f, 1.0f);
    mState->m_PovType = POV_OUTSIDE_FAR;
    Frame(3000.0f);
    EXPECT_EQ(mOut[eCTLOUT_ENGINE_VOLUME_SCL], 20000);
    EXPECT_FLOAT_EQ(mEngine->vCarPos.x, 10.0f);
    EXPECT_FLOAT_EQ(mEngine->vCarPos.y, 20.2f);
    EXPECT_FLOAT_EQ(mEngine->vCarPos.z, 1.0f);
    SFXCTL_3DObjPos &pos = *mEngine->m_p3DCarPosCtl;
    EXPECT_EQ(pos.m_pV3ObjPos, &mEngine->vCarPos);
    EXPECT_EQ(pos.m_pV3ObjVel, &mCar->mVel0);
    EXPECT_EQ(pos.m_pV3ObjDir, reinterpret_cast<const bVector3 *>(&mCar->mMatrix.v0));
    mState->m_PovType = POV_HOOD;
    Frame(3000.0f);
    EXPECT_FLOAT_EQ(mEngine->vCarPos.y, 22.0f);
}

// With the clutch slewing (a player car at or below 2500 RPM, no transition) the engine climbs 999
// and falls 60 RPM a frame; above 2500, for other cars and during a transition it follows at once.
TEST_F(EngineControllerTest, ClutchSlewRisesBy999AndFallsBy60)
{
    Attach();
    Frame(1000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 999.0f) << "from 0: the rise is capped at 999";
    Frame(1000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 1000.0f);
    Frame(8000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 1999.0f);
    Frame(8000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 2998.0f);
    Frame(8000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 8000.0f) << "above 2500 the clutch is in";
    Frame(2400.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 2400.0f);
    Frame(1000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 2340.0f);
    Frame(1000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 2280.0f);
    EXPECT_TRUE(mEngine->bClutchStateOn);

    // A transition running: no slew, its RPM is the source.
    mAccel().eAccelTransFxState = FX_ACCEL_STATE_IDLE_REVING;
    mAccel().m_InterpEngRPM.CurValue = 4000.0f;
    Frame(1000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 4000.0f);
    EXPECT_FALSE(mEngine->bClutchStateOn);

    Attach(Sound::CONTEXT_AIRACER);
    Frame(1000.0f);
    Frame(2000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 2000.0f) << "an AI racer has no clutch slew";
}

// The clutch slews from 2500 RPM down: an engine at 2500 falls by 60, one at 2550 drops to the
// physics at once.
TEST_F(EngineControllerTest, TheClutchSlewsFrom2500RPMDown)
{
    const struct
    {
        float from, next;
    } rows[] = {{2500.0f, 2440.0f}, {2550.0f, 1000.0f}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.from);
        Attach();
        Frame(8000.0f, 3);
        Frame(row.from);
        ASSERT_FLOAT_EQ(mEngine->GetEngRPM(), row.from);
        Frame(1000.0f);
        EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), row.next);
    }
}

// The smoothed RPM and torque take 5 % of each frame's value.
TEST_F(EngineControllerTest, TheSmoothedValuesTakeFivePercentAFrame)
{
    Attach(Sound::CONTEXT_AIRACER);
    mState->PhysTRQ = 80.0f;
    Frame(6000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetSmoothedEngRPM(), 0.05f * 6000.0f);
    const float torque = mEngine->GetSmoothedEngTorque();
    EXPECT_FLOAT_EQ(torque, 0.05f * mEngine->GetEngTorque());
    Frame(6000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetSmoothedEngRPM(), 0.95f * 300.0f + 0.05f * 6000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetSmoothedEngTorque(), 0.95f * torque + 0.05f * mEngine->GetEngTorque());
}

// While an up-shift disengages and engages, the tachometer shows the shift's own falling needle,
// not the RPM the engine sound plays.
TEST_F(EngineControllerTest, TheTachometerDropsWithTheUpShift)
{
    Attach(Sound::CONTEXT_AIRACER);
    SFXCTL_Shifting &shift = mShift();
    for (SHIFT_STAGE stage : {SHFT_UP_DISENGAGE, SHFT_UP_ENGAGING})
    {
        SCOPED_TRACE(stage);
        shift.eShiftState = stage;
        shift.m_InterpShiftRPM.CurValue = 6500.0f;
        shift.m_VisualRPM.CurValue = 5500.0f;
        Frame(7000.0f, 2);
        EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 6500.0f);
        EXPECT_FLOAT_EQ(mState->m_fAudioRPM, 0.5f) << "(5500 - 1000) / 9000";
    }
}

// Shift over transition over physics; the RPM LFO counts twice, the torque and volume LFOs once.
TEST_F(EngineControllerTest, SourcePriorityAndShiftLFOs)
{
    Attach();
    Frame(6000.0f);
    mAccel().eAccelTransFxState = FX_ACCEL_STATE_ATTACK;
    mAccel().m_InterpEngRPM.CurValue = 4500.0f;
    mAccel().m_InterpEngTorque.CurValue = 100.0f;
    Frame(6000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 4500.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngTorque(), 100.0f);

    SFXCTL_Shifting &shift = mShift();
    shift.eShiftState = SHFT_DOWN_DISENGAGE;
    shift.m_InterpShiftRPM.CurValue = 4000.0f;
    shift.m_InterpShiftTorque.CurValue = 20.0f;
    shift.m_InterpShiftVol.CurValue = -0.5f;
    shift.m_RPM_LFO_AMP = 100;
    shift.m_RPM_LFO_FRQ = 1000;
    shift.m_TRQ_LFO_AMP = 10;
    shift.m_TRQ_LFO_FRQ = 0; // clamped to 1 ms
    shift.m_VOL_LFO_AMP = 1000;
    shift.m_VOL_LFO_FRQ = 500;
    // The LFO phases left at their rest value by the frames without a shift.
    const auto phase = [](int period)
    { return static_cast<unsigned short>(16535 + static_cast<int>(kFrame / (period * 0.001f) * 65535.0f)); };
    Frame(6000.0f);
    const float rpmLFO = 100.0f * bSin(phase(1000));
    EXPECT_EQ(mEngine->m_aglRPM_LFO, phase(1000));
    EXPECT_FLOAT_EQ(mEngine->m_RPM_LFO, rpmLFO);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 4000.0f + 2.0f * rpmLFO);
    EXPECT_FLOAT_EQ(mEngine->GetEngTorque(), 20.0f + 10.0f * bSin(phase(1)));
    EXPECT_EQ(mEngine->m_iEngineVol, 32767 - 16383 + static_cast<int>(1000.0f * bSin(phase(500))));

    // Shift over: the LFOs rest.
    shift.eShiftState = SHFT_NONE;
    mAccel().eAccelTransFxState = FX_ACCEL_STATE_NONE;
    Frame(6000.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 6000.0f);
    EXPECT_EQ(mEngine->m_aglRPM_LFO, 16535);
    EXPECT_EQ(mEngine->m_iEngineVol, 32767);
}

// The start-up bump: word 1 for one frame, a rise of 25 to 125 RPM that is gone within 250 ms.
TEST_F(EngineControllerTest, CompressionBumpOnTheFirstFrame)
{
    Attach(Sound::CONTEXT_PLAYER, true);
    mEngine->m_fEng_RPM = 5000.0f; // no clutch slew
    Frame(5000.0f);
    EXPECT_EQ(mOut[eCTLOUT_ENGINE_COMPRESS_TRIG], 32767);
    EXPECT_FALSE(mEngine->bPlayCompression);
    float peak = 0.0f;
    for (int i = 0; i < 15; ++i)
    {
        Frame(5000.0f);
        EXPECT_EQ(mOut[eCTLOUT_ENGINE_COMPRESS_TRIG], 0);
        peak = std::max(peak, mEngine->GetEngRPM() - 5000.0f);
    }
    EXPECT_GT(peak, 0.0f);
    EXPECT_LE(peak, 125.0f);
    EXPECT_FLOAT_EQ(mEngine->GetEngRPM(), 5000.0f);
}

// A standing start: the player's tachometer reads the physics until MCountdownDone, then blends
// to the engine's over 0.7 s; AI cars read the engine's throughout.
TEST_F(EngineControllerTest, StandingStartTachometerBlendsAfterTheCountdown)
{
    GRaceParameters race(GRace::kRaceType_Circuit);
    auto status = std::make_unique<GRaceStatus>(&race);
    ASSERT_FALSE(race.GetIsRollingStart());
    Attach();
    EXPECT_TRUE(mEngine->bPreRace);
    mCar->mEngine.mRPMPct = 0.3f;
    EXPECT_FALSE(mCar->mVisualRPMPlayed);
    Frame(5500.0f, 40); // the engine's own tachometer value: (5500 - 1000) / 9000 = 0.5
    EXPECT_FLOAT_EQ(mState->m_fAudioRPM, 0.3f);
    EXPECT_FLOAT_EQ(mCar->mVisualRPM, 0.3f);
    EXPECT_TRUE(mCar->mVisualRPMPlayed);

    MCountdownDone done;
    done.SetPort(UCrc32("Gameplay"));
    done.Deliver();
    EXPECT_FALSE(mEngine->bPreRace);
    EXPECT_FLOAT_EQ(mEngine->tMergeWithPhysicsOffStart, 0.7f);
    Frame(5500.0f, 21); // half-way
    EXPECT_NEAR(mState->m_fAudioRPM, 0.4f, 1e-4f);
    Frame(5500.0f, 21);
    EXPECT_NEAR(mState->m_fAudioRPM, 0.5f, 1e-4f);
    EXPECT_NEAR(mEngine->tMergeWithPhysicsOffStart, 0.0f, 1e-5f);
    Frame(5500.0f);
    EXPECT_FLOAT_EQ(mState->m_fAudioRPM, 0.5f);

    Attach(Sound::CONTEXT_AIRACER);
    EXPECT_TRUE(mEngine->bPreRace);
    mCar->mEngine.mRPMPct = 0.3f;
    Frame(5500.0f, 3);
    EXPECT_FLOAT_EQ(mState->m_fAudioRPM, 0.5f);

    status.reset();
    Attach();
    EXPECT_FALSE(mEngine->bPreRace) << "no race";
    mCar->mEngine.mRPMPct = 0.3f;
    Frame(5500.0f, 40);
    EXPECT_FLOAT_EQ(mState->m_fAudioRPM, 0.5f);
}

// Redlining starts above 9800 with no shift and ends below 9800 or when a shift starts; the
// engine level falls to 0.15 and the redline sample rises to 0.85, and back. Outside it the
// engine plays full and the redline sample is silent from the start.
TEST_F(EngineControllerTest, RedlineEntersAbove9800AndLeavesBelow)
{
    Attach();
    mState->CurGear = G_FIRST + 2; // third: the fade takes 4 times its base
    EXPECT_FLOAT_EQ(mEngine->RedLineEngFactor.CurValue, 1.0f);
    EXPECT_FLOAT_EQ(mEngine->RedLineSampFactor.CurValue, 0.0f);
    mEngine->m_fEng_RPM = 9000.0f;
    Frame(9800.0f, 5);
    EXPECT_FALSE(mEngine->bIsRedlining) << "9800 is not above the redline";
    Frame(9801.0f);
    EXPECT_TRUE(mEngine->bIsRedlining);
    EXPECT_FALSE(mEngine->bWasRedlining);
    EXPECT_FLOAT_EQ(mEngine->RedLineEngFactor.Length, 1.8f);   // 450 x 1 x 4 ms
    EXPECT_FLOAT_EQ(mEngine->RedLineSampFactor.Length, 0.48f); // 120 x (1 - 0) x 4 ms
    // The tachometer bounces 50 RPM a frame between 0 and 200 below the engine.
    const float bounce[] = {50, 100, 150, 200, 150, 100, 50, 0, 50};
    for (float offset : bounce)
    {
        Frame(9801.0f);
        EXPECT_FLOAT_EQ(mEngine->RedlineingVisualOffset, offset);
    }
    Frame(9800.0f, 120);
    EXPECT_TRUE(mEngine->bIsRedlining) << "9800 is not below the redline";
    EXPECT_FLOAT_EQ(mEngine->RedLineEngFactor.CurValue, 0.15f);
    EXPECT_FLOAT_EQ(mEngine->RedLineSampFactor.CurValue, 0.85f);
    Frame(9799.0f);
    EXPECT_FALSE(mEngine->bIsRedlining);
    EXPECT_TRUE(mEngine->bWasRedlining);
    Frame(9799.0f, 3); // 50 x 0.85 ms
    EXPECT_FLOAT_EQ(mEngine->RedLineEngFactor.CurValue, 1.0f);
    EXPECT_FLOAT_EQ(mEngine->RedLineSampFactor.CurValue, 0.0f);

    // A shift blocks the entry and ends a redline.
    mShift().eShiftState = SHFT_UP_LFO;
    mShift().m_InterpShiftRPM.CurValue = 9900.0f;
    Frame(9900.0f, 2);
    EXPECT_FALSE(mEngine->bIsRedlining);
    mShift().eShiftState = SHFT_NONE;
    Frame(9900.0f);
    EXPECT_TRUE(mEngine->bIsRedlining);
    mShift().eShiftState = SHFT_UP_LFO;
    Frame(9900.0f);
    EXPECT_FALSE(mEngine->bIsRedlining);

    // The AI-car manager's states never redline.
    mShift().eShiftState = SHFT_NONE;
    mState->m_eStateType = eMM_AIRACECAR;
    Frame(9900.0f, 3);
    mState->m_eStateType = eMM_PLAYERCAR;
    EXPECT_FALSE(mEngine->bIsRedlining);
}

// The distance filter: about 24000 near the car, 725 from about 50 m on.
TEST_F(EngineControllerTest, DistanceFilterFollowsTheCarPositionDistance)
{
    Attach();
    EXPECT_EQ(mEngine->m_DistanceFltr, 24000);
    const struct
    {
        int distance; // the 3-D position's word 1
        int filter;
    } rows[] = {{0, 24000}, {650, 24000}, {5050, 725}, {90000, 725}};
    for (const auto &row : rows)
    {
        mPosOut[1] = row.distance;
        Frame(3000.0f);
        // The curve's first entry sits a little under full.
        EXPECT_NEAR(mEngine->m_DistanceFltr, row.filter, 100) << row.distance;
    }
    mPosOut[1] = 2850;
    Frame(3000.0f);
    EXPECT_GT(mEngine->m_DistanceFltr, 725);
    EXPECT_LT(mEngine->m_DistanceFltr, 24000);
}

// Each moment once, with its key: blown engine (flag 1) or breakdown (flag 2) once per
// attachment; "totalled" for the player's own car only.
TEST_F(EngineControllerTest, MomentsArePostedOnceWithTheirKeys)
{
    Attach();
    Frame(3000.0f, 2);
    EXPECT_TRUE(gMoments.empty());
    mCar->mEngine.mBlownFlag = 1;
    Frame(3000.0f, 5);
    ASSERT_EQ(gMoments.size(), 1u);
    EXPECT_EQ(gMoments[0].GetAttribKey(), 0xBC2DFA2Fu);
    EXPECT_EQ(gMoments[0].GethSimable(), 0u);
    EXPECT_FLOAT_EQ(gMoments[0].GetPosition().x, 0.0f);
    mCar->mEngine.mBlownFlag = 2;
    Frame(3000.0f, 5);
    EXPECT_EQ(gMoments.size(), 1u) << "once per attachment";

    Attach();
    mCar->mEngine.mBlownFlag = 2;
    Frame(3000.0f, 3);
    ASSERT_EQ(gMoments.size(), 2u);
    EXPECT_EQ(gMoments[1].GetAttribKey(), 0xBAE41D1Bu);

    gMoments.clear();
    mCar->mMatrix.v3 = bVector4(1.0f, 2.0f, 3.0f, 1.0f);
    MNotifyVehicleDestroyed other(reinterpret_cast<HSIMABLE__ *>(0x5000));
    other.SetPort(UCrc32("Gameplay"));
    other.Deliver();
    EXPECT_TRUE(gMoments.empty()) << "another racer";
    MNotifyVehicleDestroyed mine(kRacer);
    mine.SetPort(UCrc32("Gameplay"));
    mine.Deliver();
    ASSERT_EQ(gMoments.size(), 1u);
    EXPECT_EQ(gMoments[0].GetAttribKey(), 0xC565AC30u);
    EXPECT_FLOAT_EQ(gMoments[0].GetPosition().x, -2.0f); // simulation axes
    EXPECT_FLOAT_EQ(gMoments[0].GetPosition().y, 3.0f);
    EXPECT_FLOAT_EQ(gMoments[0].GetPosition().z, 1.0f);

    Attach(Sound::CONTEXT_COP);
    mine.Deliver();
    EXPECT_EQ(gMoments.size(), 1u) << "only the player's car is totalled";
}
} // namespace sfxctl_engine_test
