#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "audio/sound_framework_fixture.h"
#include "sfx/sfxctl_accel.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_physics.h"
#include "sfx/sfxctl_shifting.h"
#include "support/nis_fake.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace sfxctl_accel_test
{
using sndfwtest::FixtureManager;
using testsupport::AttribValue;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kMetresPerSecondPerMPH = 1.0f / 2.23699f;

uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

const char *const kEngineFloats[] = {
    "MinRPM",
    "MaxRPM",
    "AccelDeltaRPMThreshold",
    "DecelDeltaRPMThreshold",
    "SORQMix_S_RPM",
    "SORQMix_L_RPM",
    "MANDOLOMix_S_RPM",
    "MANDOLOMix_L_RPM",
    "DECEL_SORQMix_S_RPM",
    "DECEL_SORQMix_L_RPM",
    "DECEL_MANDOLOMix_S_RPM",
    "DECEL_MANDOLOMix_L_RPM",
    "MANDOLO_Decel_MinRPM",
    "MANDOLO_Decel_MaxRPM",
    "MANDOLO_DECEL_FADE_IN",
    "MANDOLO_DECEL_FADE_OUT",
    "Mandolo_ACL_Neg_S_RPM",
};
const char *const kEngineInts[] = {"SORQVol", "DECEL_SORQVol", "MANDOLOAccelVol", "MandoloDecelVol",
                                   "MANDOLO_LowPassCutoff"};
const char *const kAccelFloats[] = {"AccelFromIdle_PEAK_T", "AccelFromIdle_RESUME_T", "AccelFromIdle_PEAK_RPM",
                                    "AccelFromIdle_PEAK_VOL", "AccelFromIdle_INTERUPT_T"};

// A player's car state with the five controllers that talk to each other. The transition and
// hybrid controllers are the ones under test; the physics, shift and engine controllers are
// neighbours whose public fields the tests set, as those controllers would have this frame.
class AccelTransTest : public sndfwtest::FrameworkTest
{
  protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        testsupport::ClassDesc &engineClass = schema.Class("engineaudio");
        for (const char *name : kEngineFloats)
            engineClass.Field(name, "float");
        for (const char *name : kEngineInts)
            engineClass.Field(name, "int");
        engineClass.Field("acceltrans", "Attrib::RefSpec");
        testsupport::ClassDesc &accelClass = schema.Class("acceltrans");
        for (const char *name : kAccelFloats)
            accelClass.Field(name, "float");

        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("engineaudio").ExportClass("acceltrans");
        db.Collection("acceltrans", "flare")
            .Set("AccelFromIdle_PEAK_T", 300.0f)
            .Set("AccelFromIdle_RESUME_T", 400.0f)
            .Set("AccelFromIdle_PEAK_RPM", 2500.0f)
            .Set("AccelFromIdle_PEAK_VOL", 0.6f)
            .Set("AccelFromIdle_INTERUPT_T", 150.0f);
        // The synthesiser runs 500 to 5000: scaled = (RPM - 1000) / 2 + 500.
        testsupport::CollectionDesc &hybrid = db.Collection("engineaudio", "hybrid");
        hybrid.Set("acceltrans", AttribValue::Ref("acceltrans", "flare"))
            .Set("MinRPM", 500.0f)
            .Set("MaxRPM", 5000.0f)
            .Set("AccelDeltaRPMThreshold", 40.0f)
            .Set("DecelDeltaRPMThreshold", 20.0f)
            .Set("SORQMix_S_RPM", 0.2f)
            .Set("SORQMix_L_RPM", 0.6f)
            .Set("MANDOLOMix_S_RPM", 0.8f)
            .Set("MANDOLOMix_L_RPM", 0.4f)
            .Set("DECEL_SORQMix_S_RPM", 0.9f)
            .Set("DECEL_SORQMix_L_RPM", 0.5f)
            .Set("DECEL_MANDOLOMix_S_RPM", 0.4f)
            .Set("DECEL_MANDOLOMix_L_RPM", 0.8f)
            .Set("MANDOLO_Decel_MinRPM", 2000.0f)
            .Set("MANDOLO_Decel_MaxRPM", 4000.0f)
            .Set("MANDOLO_DECEL_FADE_IN", 0.25f)
            .Set("MANDOLO_DECEL_FADE_OUT", 0.25f)
            .Set("Mandolo_ACL_Neg_S_RPM", 0.1f)
            .Set("SORQVol", 20000)
            .Set("DECEL_SORQVol", 10000)
            .Set("MANDOLOAccelVol", 30000)
            .Set("MandoloDecelVol", 16000)
            .Set("MANDOLO_LowPassCutoff", 9000);
        db.Collection("engineaudio", "narrow", "hybrid")
            .Set("MANDOLO_Decel_MinRPM", 1000.0f)
            .Set("MANDOLO_Decel_MaxRPM", 3000.0f);
        db.Collection("engineaudio", "zero", "hybrid")
            .Set("AccelDeltaRPMThreshold", 0.0f)
            .Set("DecelDeltaRPMThreshold", 0.0f);
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mLoader->Load("db"), nullptr);
        KRZMixShape::InitTables();
        Build("hybrid");
    }
    void TearDown() override
    {
        mManager.ExitWorld();
        mCar.reset();
        mLoader.reset();
        JVXCar::g_ShiftInfo = JVXCar::g_TurboInfo = nullptr;
        FrameworkTest::TearDown();
    }

    // A fresh car and state on the engine description engine (null: none), set up and attached.
    void Build(const char *engine, eMAINMAPSTATES kind = eMM_PLAYERCAR, Sound::Context context = Sound::CONTEXT_PLAYER)
    {
        mCar.reset(new ("test: car") JVX_CarState(context));
        if (engine != nullptr)
            mCar->mEngineInfo = Attrib::Instance(Attrib::FindCollection(Key("engineaudio"), Key(engine)), 0, nullptr);
        mState = mManager.AddState<JVXTunerCar>(0);
        mState->m_eStateType = kind;
        mState->Attach(mCar.get());
        mState->SetPhysicsCTLPtr(&mPhysics);
        mState->m_EngineType = eMANDOLO_ENG_SINGLE;
        mState->CurGear = FIRST_GEAR;
        mState->PhysRPM = 1000.0f;
        for (SFXCTL *c : {static_cast<SFXCTL *>(&mAccel), static_cast<SFXCTL *>(&mHybrid)})
        {
            c->SetupSFX(mState);
            for (SFXCTL *n :
                 {static_cast<SFXCTL *>(&mEngine), static_cast<SFXCTL *>(&mShift), static_cast<SFXCTL *>(&mAccel)})
                c->AttachController(n);
            c->InitSFX();
        }
        mHybrid.SetOutputsPtr(mOut);
        // The engine out of the redline: full engine level, no redline sample.
        mEngine.RedLineEngFactor.CurValue = 1.0f;
        mEngine.RedLineSampFactor.CurValue = 0.0f;
        mEngine.m_iEngineVol = 32767;
        mEngine.m_DistanceFltr = 24000;
    }
    void SetSpeedMPH(float mph) { mCar->mVel0 = bVector3(mph * kMetresPerSecondPerMPH, 0.0f, 0.0f); }

    // One frame of the transition controller: the physics publishes the throttle (0 to 100) and
    // RPM, the engine follows the transition while one runs.
    void AccelFrame(float throttle, float dt = kFrame)
    {
        mPhysics.m_OldThrottle = mState->fTrottle;
        mState->fTrottle = throttle;
        mState->bIsAccelerating = throttle > SFXCTL_Physics::kAcceleratingThrottle;
        SndBase::m_fRunningTime += dt;
        mShift.m_bNeed_AccelSnd = mShift.m_bNeed_DeccelSnd = false; // the shift's own clearing
        mAccel.UpdateParams(dt);
        mEngine.m_fEng_RPM = mAccel.IsActive() ? mAccel.GetCurRPM() : mState->PhysRPM;
    }
    // Runs frames of throttle until the transition ends or seconds pass; the seconds it took.
    float RunUntilIdle(float throttle, float seconds)
    {
        float t = 0.0f;
        while (mAccel.IsActive() && t < seconds)
        {
            AccelFrame(throttle);
            t += kFrame;
        }
        return t;
    }

    // One frame of the hybrid: the physics and engine RPM move to rpm.
    void HybridFrame(float rpm)
    {
        mState->PhysRPM = rpm;
        mEngine.m_fPrevRPM = mEngine.m_fEng_RPM;
        mEngine.m_fEng_RPM = rpm;
        SndBase::m_fRunningTime += kFrame;
        mHybrid.UpdateParams(kFrame);
        mHybrid.UpdateMixerOutputs();
    }
    void HybridFrames(int n, float rpm)
    {
        for (int i = 0; i < n; ++i)
            HybridFrame(rpm);
    }

    FixtureManager mManager;
    std::unique_ptr<testsupport::PackLoader> mLoader;
    std::unique_ptr<JVX_CarState> mCar;
    JVXTunerCar *mState = nullptr;
    SFXCTL_Physics mPhysics;
    SFXCTL_Engine mEngine;
    SFXCTL_Shifting mShift;
    SFXCTL_AccelTrans mAccel;
    SFXCTL_HybridMotor mHybrid;
    int mOut[SndBase::kBlockWords] = {};
};

// ---- dependencies and set-up ----

TEST_F(AccelTransTest, BothAskForTheirNeighboursAndKeepThemByTypeNumber)
{
    EXPECT_EQ(std::vector<int>({mAccel.GetController(0), mAccel.GetController(1), mAccel.GetController(2)}),
              std::vector<int>({SFXCTL_ENGINE, SFXCTL_SHIFT, SFXCTL_NONE}));
    EXPECT_EQ(std::vector<int>({mHybrid.GetController(0), mHybrid.GetController(1), mHybrid.GetController(2),
                                mHybrid.GetController(3)}),
              std::vector<int>({SFXCTL_ENGINE, SFXCTL_SHIFT, SFXCTL_ACCELTRANS, SFXCTL_NONE}));
    EXPECT_EQ(mAccel.m_pEngineCtl, &mEngine);
    EXPECT_EQ(mAccel.m_pShiftCtl, &mShift);
    EXPECT_EQ(mHybrid.m_pEngineCtl, &mEngine);
    EXPECT_EQ(mHybrid.m_pShiftingCtl, &mShift);
    EXPECT_EQ(mHybrid.m_pAccelTranCtl, &mAccel);
    EXPECT_EQ(mAccel.m_pAccelTransDataSet, &mState->mAccelInfo);
    EXPECT_EQ(mAccel.m_UGL, mState->GetEngineUpgradeLevel());
    EXPECT_FLOAT_EQ(mState->mAccelInfo.AccelFromIdle_PEAK_RPM(), 2500.0f) << "the engine description's transitions";
}

// ---- acceleration transitions ----

// Which transition opening the throttle starts, with the running time well past the 2-s spacing.
TEST_F(AccelTransTest, OpeningTheThrottlePicksIdleRevAttackOrNothing)
{
    const struct
    {
        const char *name;
        float mph;
        int gear;
        float rpm;
        float from; // throttle before the jump and after it
        float to;
        bool shifting;
        bool nisReving;
        bool cutScene;
        Sound::Context context;
        FX_ACCEL_STATE expected;
    } rows[] = {
        {"standstill floored", 0, FIRST_GEAR, 1000, 0, 100, false, false, false, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_IDLE_REVING},
        {"1500 RPM still idle", 14, FIRST_GEAR, 1500, 0, 100, false, false, false, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_IDLE_REVING},
        {"above 1500 RPM", 0, FIRST_GEAR, 1501, 0, 100, false, false, false, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_NONE},
        {"above 15 mph", 16, FIRST_GEAR, 1000, 0, 100, false, false, false, Sound::CONTEXT_PLAYER, FX_ACCEL_STATE_NONE},
        {"jump of 30 revs", 0, FIRST_GEAR, 1000, 1, 31, false, false, false, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_IDLE_REVING},
        {"jump of 29", 0, FIRST_GEAR, 1000, 2, 31, false, false, false, Sound::CONTEXT_PLAYER, FX_ACCEL_STATE_NONE},
        {"while shifting", 0, FIRST_GEAR, 1000, 0, 100, true, false, false, Sound::CONTEXT_PLAYER, FX_ACCEL_STATE_NONE},
        {"cut-scene revving", 0, FIRST_GEAR, 1000, 0, 100, false, true, false, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_NONE},
        {"cut-scene playing", 0, FIRST_GEAR, 1000, 0, 100, false, false, true, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_NONE},
        {"second gear at idle", 0, SECOND_GEAR, 1000, 0, 100, false, false, false, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_NONE},
        {"attack at 3000", 40, THIRD_GEAR, 3000, 0, 100, false, false, false, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_ATTACK},
        {"jump of 30 attacks", 40, THIRD_GEAR, 5000, 1, 31, false, false, false, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_ATTACK},
        {"jump of 29 does not", 40, THIRD_GEAR, 5000, 2, 31, false, false, false, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_NONE},
        {"below 3000", 40, THIRD_GEAR, 2999, 0, 100, false, false, false, Sound::CONTEXT_PLAYER, FX_ACCEL_STATE_NONE},
        {"attack while shifting", 40, THIRD_GEAR, 5000, 0, 100, true, false, false, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_NONE},
        {"first gear at speed", 40, FIRST_GEAR, 5000, 0, 100, false, false, false, Sound::CONTEXT_PLAYER,
         FX_ACCEL_STATE_NONE},
        {"an AI racer in first", 40, FIRST_GEAR, 5000, 0, 100, false, false, false, Sound::CONTEXT_AIRACER,
         FX_ACCEL_STATE_ATTACK},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.name);
        mManager.ExitWorld();
        Build("hybrid", eMM_PLAYERCAR, row.context);
        SndBase::m_fRunningTime = 10.0f;
        SetSpeedMPH(row.mph);
        mState->CurGear = row.gear;
        mState->PhysRPM = row.rpm;
        mState->PhysTRQ = 40.0f;
        mShift.eShiftState = row.shifting ? SHFT_UP_LFO : SHFT_NONE;
        mPhysics.NISRevingEnabled = row.nisReving;
        std::unique_ptr<nistest::PlayingNISFake> playing;
        if (row.cutScene)
            playing = std::make_unique<nistest::PlayingNISFake>();
        AccelFrame(row.from);
        AccelFrame(row.to);
        EXPECT_EQ(mAccel.eAccelTransFxState, row.expected);
        EXPECT_EQ(mShift.m_bNeed_AccelSnd, row.expected == FX_ACCEL_STATE_ATTACK) << "the throttle-on sweetener";
        mShift.eShiftState = SHFT_NONE;
        mPhysics.NISRevingEnabled = false;
    }
}

// The idle rev climbs by the peak RPM over the peak time, engages back to the physics over the
// resume time and ends; flooring it again at speed within 2 s of it gives no attack.
TEST_F(AccelTransTest, IdleRevRunsItsCurveAndHoldsOffAnAttackForTwoSeconds)
{
    SndBase::m_fRunningTime = 5.0f;
    mState->PhysTRQ = 20.0f;
    AccelFrame(100.0f);
    ASSERT_EQ(mAccel.eAccelTransFxState, FX_ACCEL_STATE_IDLE_REVING);
    EXPECT_NEAR(mAccel.GetCurRPM(), 1000.0f + 2500.0f * kFrame / 0.3f, 1.0f);
    EXPECT_NEAR(mAccel.GetCurVol(), 0.6f * kFrame / 0.3f, 1e-3f);
    EXPECT_FLOAT_EQ(mAccel.GetCurTorque(), 20.0f);
    float t = kFrame;
    while (mAccel.eAccelTransFxState == FX_ACCEL_STATE_IDLE_REVING && t < 1.0f)
    {
        AccelFrame(100.0f);
        t += kFrame;
    }
    EXPECT_NEAR(t, 0.3f + kFrame, 1.5f * kFrame) << "the peak time, then one frame to notice it";
    ASSERT_EQ(mAccel.eAccelTransFxState, FX_ACCEL_STATE_IDLE_ENGAGING);
    EXPECT_NEAR(mAccel.GetCurRPM(), 3500.0f, 1.0f) << "engaging starts at the peak";
    mState->PhysRPM = 2000.0f; // the car pulls away; the engage follows its end
    const float engaging = RunUntilIdle(100.0f, 1.0f);
    EXPECT_NEAR(engaging, 0.4f, 1.5f * kFrame);
    EXPECT_FALSE(mAccel.IsActive());
    EXPECT_FLOAT_EQ(mAccel.GetCurRPM(), 2000.0f);
    EXPECT_FLOAT_EQ(mAccel.GetCurVol(), 0.0f);

    // At speed in third, 1.8 s after the idle rev began: no attack; past 2 s: the attack.
    SetSpeedMPH(50.0f);
    mState->CurGear = THIRD_GEAR;
    mState->PhysRPM = 6000.0f;
    AccelFrame(0.0f);
    SndBase::m_fRunningTime = 5.0f + 1.8f - kFrame;
    AccelFrame(100.0f);
    EXPECT_EQ(mAccel.eAccelTransFxState, FX_ACCEL_STATE_NONE);
    AccelFrame(0.0f);
    SndBase::m_fRunningTime = 5.0f + 2.0f;
    AccelFrame(100.0f);
    ASSERT_EQ(mAccel.eAccelTransFxState, FX_ACCEL_STATE_ATTACK);
    EXPECT_TRUE(mShift.m_bNeed_AccelSnd);
    EXPECT_NEAR(mAccel.GetCurRPM(), 7000.0f, 15.0f) << "the attack starts 1000 RPM above the physics";
    EXPECT_NEAR(mAccel.GetCurVol(), 0.8f - 0.8f * kFrame / 0.2f, 1e-3f);
    EXPECT_NEAR(RunUntilIdle(100.0f, 2.0f), 0.5f, 1.5f * kFrame) << "the attack's 500 ms";
    EXPECT_FLOAT_EQ(mAccel.GetCurRPM(), 6000.0f);
    EXPECT_FLOAT_EQ(mAccel.GetCurTorque(), 20.0f) << "the torque settles on the physics";

    // And the next attack is again 2 s off.
    AccelFrame(0.0f);
    SndBase::m_fRunningTime += 1.0f;
    AccelFrame(100.0f);
    EXPECT_EQ(mAccel.eAccelTransFxState, FX_ACCEL_STATE_NONE);
}

// Letting go of the throttle in any transition fades it from the engine's RPM to the physics
// over the interrupt time, with the volume to 0, and then ends it.
TEST_F(AccelTransTest, ReleasingTheThrottleInterruptsAnyTransition)
{
    struct Row
    {
        const char *name;
        float mph;
        int gear;
        float rpm;
        int frames; // into the transition before letting go
        FX_ACCEL_STATE during;
    };
    for (const Row &row : {Row{"idle rev", 0, FIRST_GEAR, 1000, 6, FX_ACCEL_STATE_IDLE_REVING},
                           Row{"engaging", 0, FIRST_GEAR, 1000, 24, FX_ACCEL_STATE_IDLE_ENGAGING},
                           Row{"attack", 50, FOURTH_GEAR, 5000, 3, FX_ACCEL_STATE_ATTACK}})
    {
        SCOPED_TRACE(row.name);
        mManager.ExitWorld();
        Build("hybrid");
        SndBase::m_fRunningTime = 10.0f;
        SetSpeedMPH(row.mph);
        mState->CurGear = row.gear;
        mState->PhysRPM = row.rpm;
        for (int i = 0; i < row.frames; ++i)
            AccelFrame(100.0f);
        ASSERT_EQ(mAccel.eAccelTransFxState, row.during);
        const float engineRPM = mAccel.GetCurRPM();
        mEngine.m_fEng_RPM = engineRPM;
        const float vol = mAccel.GetCurVol();
        mState->PhysRPM = row.rpm - 200.0f;
        AccelFrame(20.0f);
        ASSERT_EQ(mAccel.eAccelTransFxState, FX_ACCEL_STATE_INTERRUPT);
        EXPECT_FLOAT_EQ(mAccel.m_InterpEngRPM.Start, engineRPM);
        EXPECT_FLOAT_EQ(mAccel.m_InterpEngRPM.Finish, row.rpm - 200.0f);
        EXPECT_FLOAT_EQ(mAccel.m_InterpEngRPM.Length, 0.15f);
        EXPECT_EQ(mAccel.m_InterpEngRPM.CurveTypes, EQ_PWR_SQ);
        EXPECT_NEAR(mAccel.m_InterpEngVol.Start, vol, 0.8f * kFrame / 0.2f + 1e-4f) << "from where it was a frame ago";
        EXPECT_FLOAT_EQ(mAccel.m_InterpEngVol.Finish, 0.0f);
        EXPECT_NEAR(RunUntilIdle(20.0f, 1.0f), 0.15f, 1.5f * kFrame);
        EXPECT_FLOAT_EQ(mAccel.GetCurRPM(), row.rpm - 200.0f);
    }
}

// The throttle-off sweetener: on letting go above 6000 RPM in a gear above first, with nothing
// playing.
TEST_F(AccelTransTest, LettingGoHighInTheRevsAsksForTheThrottleOffSweetener)
{
    const struct
    {
        float rpm;
        int gear;
        bool shifting;
        bool expected;
    } rows[] = {{6000, THIRD_GEAR, false, true},
                {5999, THIRD_GEAR, false, false},
                {8000, FIRST_GEAR, false, false},
                {8000, THIRD_GEAR, true, false}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.rpm);
        SndBase::m_fRunningTime = 0.5f; // too soon for an attack
        mState->PhysRPM = row.rpm;
        mState->CurGear = row.gear;
        SetSpeedMPH(60.0f);
        mShift.eShiftState = row.shifting ? SHFT_DOWN_DISENGAGE : SHFT_NONE;
        AccelFrame(100.0f);
        ASSERT_FALSE(mAccel.IsActive());
        AccelFrame(0.0f);
        EXPECT_EQ(mShift.m_bNeed_DeccelSnd, row.expected);
        EXPECT_EQ(mAccel.PlayEngOffSweet, row.expected);
        AccelFrame(0.0f);
        EXPECT_FALSE(mAccel.PlayEngOffSweet) << "one frame only";
    }
}

TEST_F(AccelTransTest, AIRacerAndTruckStatesNeverRunTransitions)
{
    for (eMAINMAPSTATES kind : {eMM_AIRACECAR, eMM_TRUCK})
    {
        SCOPED_TRACE(kind);
        mManager.ExitWorld();
        Build("hybrid", kind, Sound::CONTEXT_AIRACER);
        SndBase::m_fRunningTime = 10.0f;
        AccelFrame(0.0f);
        AccelFrame(100.0f);
        EXPECT_FALSE(mAccel.IsActive());
        mState->PhysRPM = 5000.0f;
        mState->CurGear = THIRD_GEAR;
        AccelFrame(0.0f);
        AccelFrame(100.0f);
        EXPECT_FALSE(mAccel.IsActive());
    }
}

// ---- hybrid motor ----

using HybridMotorTest = AccelTransTest;

// With torque at 35 or more the mix is the acceleration mix alone, at 0 the deceleration mix,
// between them in proportion. The RPM holds still: d = 10, 1/4 of the acceleration threshold and
// 1/2 of the deceleration one.
TEST_F(HybridMotorTest, TorqueChoosesBetweenTheAccelerationAndDecelerationMix)
{
    const float accelSorq = 0.2f + 0.4f * 0.25f;    // 0.3
    const float accelMandolo = 0.8f - 0.4f * 0.25f; // 0.7
    const float decelSorq = 0.9f - 0.4f * 0.5f;     // 0.7
    const float decelMandolo = 0.1f;                // Mandolo_ACL_Neg_S_RPM
    const struct
    {
        float torque;
        float t;
    } rows[] = {{0.0f, 0.0f}, {17.5f, 0.5f}, {35.0f, 1.0f}, {80.0f, 1.0f}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.torque);
        mEngine.m_fEng_Trq = row.torque;
        HybridFrames(30, 3000.0f);
        EXPECT_FLOAT_EQ(mHybrid.PercentOfAccelThreshold, 0.25f);
        EXPECT_FLOAT_EQ(mHybrid.PercentOfDecelThreshold, 0.5f);
        const float sorq = decelSorq + (accelSorq - decelSorq) * row.t;
        const float mandolo = decelMandolo + (accelMandolo - decelMandolo) * row.t;
        EXPECT_NEAR(mHybrid.m_EngineMix.Sorq, sorq, 1e-5f);
        EXPECT_NEAR(mHybrid.m_EngineMix.AccelMandolo, mandolo, 1e-5f);
        EXPECT_FLOAT_EQ(mHybrid.m_EngineMix.DecelMandolo, 0.0f);
        EXPECT_EQ(mHybrid.m_EngineMix.Cutoff, static_cast<int>(std::lround(9000 + (24000 - 9000) * row.t)));
        EXPECT_NEAR(mHybrid.m_EngVolSORQ, sorq * 20000, 1.0);
        EXPECT_NEAR(mHybrid.m_EngVolAccelMandolo, mandolo * 30000, 1.0);
        EXPECT_EQ(mHybrid.m_EngVolDecelMandolo, 0);
        EXPECT_EQ(mHybrid.m_EngVolRedLine, 0) << "no redline sample out of the redline";
        EXPECT_GT(mHybrid.m_MandoloLPFVal, 0.0f);
        EXPECT_LE(mHybrid.m_MandoloLPFVal, 25000.0f);
    }
}

// The mix and the volumes slew by at most 0.2 and 7000 a frame, except in the frame an up-shift
// engages or an attack plays, when they jump.
TEST_F(HybridMotorTest, TheMixSlewsButJumpsOnEngageAndAttack)
{
    mEngine.m_fEng_Trq = 0.0f;
    HybridFrames(30, 3000.0f);
    mEngine.m_fEng_Trq = 100.0f;
    HybridFrame(3000.0f);
    EXPECT_NEAR(mHybrid.m_EngineMix.AccelMandolo, 0.1f + 0.2f, 1e-5f);
    EXPECT_EQ(mHybrid.m_EngineMix.Cutoff, 9000 + 6000);
    EXPECT_NEAR(mHybrid.m_EngVolAccelMandolo, 0.3f * 30000, 1.0);
    HybridFrames(30, 3000.0f);
    ASSERT_NEAR(mHybrid.m_EngVolAccelMandolo, 21000, 1.0);
    mEngine.m_iEngineVol = 0;
    HybridFrame(3000.0f);
    EXPECT_NEAR(mHybrid.m_EngVolAccelMandolo, 21000 - 7000, 1.0) << "the volume steps by 7000";
    mEngine.m_iEngineVol = 32767;

    struct Row
    {
        const char *name;
        SHIFT_STAGE stage;
        FX_ACCEL_STATE accel;
    };
    for (const Row &row : {Row{"up-shift engaging", SHFT_UP_ENGAGING, FX_ACCEL_STATE_NONE},
                           Row{"attack", SHFT_NONE, FX_ACCEL_STATE_ATTACK}})
    {
        SCOPED_TRACE(row.name);
        mEngine.m_fEng_Trq = 0.0f;
        mShift.eShiftState = SHFT_NONE;
        mAccel.eAccelTransFxState = FX_ACCEL_STATE_NONE;
        HybridFrames(30, 3000.0f);
        mEngine.m_fEng_Trq = 100.0f;
        mShift.eShiftState = row.stage;
        mAccel.eAccelTransFxState = row.accel;
        HybridFrame(3000.0f);
        EXPECT_NEAR(mHybrid.m_EngineMix.AccelMandolo, 0.7f, 1e-5f);
        EXPECT_NEAR(mHybrid.m_EngVolAccelMandolo, 21000, 1.0);
    }
}

// The dual mix's deceleration sweep follows the crossfade graph over the synthesiser RPM:
// (0, 0), (2000, 0), (2500, 1), (3500, 1), (4000, 0); outside it the sampled engine takes over.
TEST_F(HybridMotorTest, TheDualMixCrossfadeFollowsItsGraph)
{
    mState->m_EngineType = eMANDOLO_ENG_DUAL;
    mEngine.m_fEng_Trq = 0.0f;
    const bVector2 points[] = {{0, 0}, {2000, 0}, {2500, 1}, {3500, 1}, {4000, 0}};
    for (int i = 0; i < SFXCTL_HybridMotor::kCrossFadePoints; ++i)
    {
        EXPECT_FLOAT_EQ(mHybrid.CrossFadesPoints[i].x, points[i].x);
        EXPECT_FLOAT_EQ(mHybrid.CrossFadesPoints[i].y, points[i].y);
    }
    const float decelSorq = 0.9f - 0.4f * 0.5f;    // 0.7
    const float decelMandolo = 0.4f + 0.4f * 0.5f; // 0.6
    const struct
    {
        float scaled; // synthesiser RPM
        float g;
    } rows[] = {{1500, 0}, {2000, 0}, {2250, 0.5f}, {3000, 1}, {3750, 0.5f}, {4000, 0}, {4800, 0}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.scaled);
        const float rpm = (row.scaled - 500.0f) * 2.0f + 1000.0f;
        HybridFrames(30, rpm);
        EXPECT_FLOAT_EQ(mHybrid.m_MandoloScaledRPM, row.scaled);
        EXPECT_NEAR(mHybrid.m_EngineMix.DecelMandolo, decelMandolo * row.g, 1e-5f);
        EXPECT_NEAR(mHybrid.m_EngineMix.Sorq, row.g * decelSorq + (1 - row.g), 1e-5f);
        EXPECT_NEAR(mHybrid.m_EngVolDecelMandolo, decelMandolo * row.g * 16000, 1.0);
        EXPECT_NEAR(mHybrid.m_EngVolSORQ, (row.g * decelSorq + (1 - row.g)) * 10000, 1.0)
            << "DECEL_SORQVol at 0 torque";
        EXPECT_FLOAT_EQ(mHybrid.m_MandoloLPFVal, 9000.0f) << "the decel cut-off under the distance filter";
        EXPECT_FALSE(mHybrid.m_bSORQLPF);
    }
    // An engine RPM past 10000 reads as 10000: the top of the synthesiser's range.
    HybridFrame(12000.0f);
    EXPECT_FLOAT_EQ(mHybrid.m_MandoloScaledRPM, 5000.0f);
}

// A state serves one car after another: at each attach the crossfade takes the new car's range.
TEST_F(HybridMotorTest, TheCrossfadeFollowsTheAttachedCar)
{
    JVX_CarState narrow(Sound::CONTEXT_PLAYER);
    narrow.mEngineInfo = Attrib::Instance(Attrib::FindCollection(Key("engineaudio"), Key("narrow")), 0, nullptr);
    mState->Detach();
    mState->Attach(&narrow);
    mHybrid.InitSFX();
    const bVector2 points[] = {{0, 0}, {1000, 0}, {1500, 1}, {2500, 1}, {3000, 0}};
    for (int i = 0; i < SFXCTL_HybridMotor::kCrossFadePoints; ++i)
    {
        EXPECT_FLOAT_EQ(mHybrid.CrossFadesPoints[i].x, points[i].x);
        EXPECT_FLOAT_EQ(mHybrid.CrossFadesPoints[i].y, points[i].y);
    }
    EXPECT_FLOAT_EQ(mHybrid.DecelCrossfadeMix.GetValue(1250.0f), 0.5f);
    mState->Detach();
}

// The redline's engine level scales the three voices and its sample level the redline voice (in
// an attack, so that the mix jumps to its target).
TEST_F(HybridMotorTest, TheRedlineFactorsScaleTheVolumes)
{
    mAccel.eAccelTransFxState = FX_ACCEL_STATE_ATTACK;
    mEngine.m_fEng_Trq = 100.0f;
    mEngine.RedLineEngFactor.CurValue = 0.5f;
    mEngine.RedLineSampFactor.CurValue = 0.85f;
    HybridFrames(30, 3000.0f);
    EXPECT_NEAR(mHybrid.m_EngVolSORQ, 0.3f * 20000 * 0.5f, 1.0);
    EXPECT_NEAR(mHybrid.m_EngVolAccelMandolo, 0.7f * 30000 * 0.5f, 1.0);
    EXPECT_EQ(mHybrid.m_EngVolRedLine, static_cast<int>(20000 * 0.85f));
}

// Word 1 follows the RPM change (40 a frame is the full level) by at most 3000 a frame, holds
// while the car is in the air or shifting, and keeps half its level through the redline.
TEST_F(HybridMotorTest, TheRPMChangeOutputHoldsWhileAirborneOrRedlining)
{
    float rpm = 2000.0f;
    for (int i = 0; i < 3; ++i)
        HybridFrame(rpm += 20.0f);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_DELTA_RPM], 9000) << "three steps of 3000";
    for (int i = 0; i < 5; ++i)
        HybridFrame(rpm += 20.0f);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_DELTA_RPM], 16383);

    for (Sound::Wheel &wheel : mCar->mWheel)
        wheel.mWheelOnGround = 0;
    for (int i = 0; i < 10; ++i)
        HybridFrame(rpm += 40.0f);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_DELTA_RPM], 16383) << "airborne: held";
    mCar->mWheel[2].mWheelOnGround = 1;
    HybridFrame(rpm += 40.0f);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_DELTA_RPM], 16383 + 3000) << "one wheel down: it moves again";

    mShift.eShiftState = SHFT_DOWN_ENGAGING_FALL;
    HybridFrames(5, rpm);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_DELTA_RPM], 19383) << "shifting: held";
    mShift.eShiftState = SHFT_NONE;

    HybridFrame(rpm += 40.0f);
    ASSERT_EQ(mOut[eCTLOUT_HYBRID_DELTA_RPM], 22383);
    mEngine.bIsRedlining = true;
    HybridFrame(rpm += 40.0f);
    EXPECT_EQ(mHybrid.mPrevDeltaRPM, 25383 / 2);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_DELTA_RPM], 25383 / 2);
    mEngine.bWasRedlining = true;
    HybridFrames(5, rpm);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_DELTA_RPM], 25383 / 2) << "redlining: held at half";
}

// Above 30 mph with the RPM steady for more than 3 s, word 0 climbs by 983 a frame and the engine
// gets compression bumps every 60 to 209 frames; off the cruise it falls by 196 a frame.
TEST_F(HybridMotorTest, SteadyCruiseRaisesItsFlagAndAsksForCompressionBumps)
{
    SetSpeedMPH(50.0f);
    mEngine.bPlayCompression = false;
    HybridFrames(3 * 60 - 5, 4000.0f);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_HIGH_VEL_STEADY], 0);
    EXPECT_FALSE(mEngine.bPlayCompression);
    HybridFrames(20, 4000.0f);
    const int rising = mOut[eCTLOUT_HYBRID_HIGH_VEL_STEADY];
    EXPECT_GT(rising, 0);
    EXPECT_EQ(rising % 983, 0);
    EXPECT_TRUE(mEngine.bPlayCompression) << "the first bump at once";
    EXPECT_GE(mHybrid.SteadyFrameCnt, 59 - 20);
    EXPECT_LE(mHybrid.SteadyFrameCnt, 208);

    int bumps = 0;
    for (int i = 0; i < 60 * 20; ++i)
    {
        mEngine.bPlayCompression = false; // the engine starts each bump it is asked for
        HybridFrame(4000.0f);
        bumps += mEngine.bPlayCompression ? 1 : 0;
    }
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_HIGH_VEL_STEADY], 32767);
    EXPECT_GE(bumps, 60 * 20 / 210);
    EXPECT_LE(bumps, 60 * 20 / 60 + 1);

    SetSpeedMPH(20.0f);
    HybridFrame(4000.0f);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_HIGH_VEL_STEADY], 32767 - 196);
    SetSpeedMPH(50.0f);
    HybridFrames(60, 4000.0f);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_HIGH_VEL_STEADY], 32767 - 61 * 196) << "the 3 s start again";
}

// A cruise counts only faster than 30 mph and with the RPM changing by less than 30 a frame: just
// below either the flag never rises.
TEST_F(HybridMotorTest, OnlyACruiseAboveThirtyMphWithTheRPMNearlyStillIsSteady)
{
    const struct
    {
        float mph;
        float rpmPerFrame;
        bool steady;
    } rows[] = {{29.5f, 0.0f, false}, {30.5f, 0.0f, true}, {50.0f, 25.0f, true}, {50.0f, 35.0f, false}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.mph << " mph, " << row.rpmPerFrame << " rpm a frame");
        SetSpeedMPH(row.mph);
        for (int i = 0; i < 3 * 60 + 20; ++i)
            HybridFrame(3000.0f + row.rpmPerFrame * static_cast<float>(i));
        EXPECT_EQ(mOut[eCTLOUT_HYBRID_HIGH_VEL_STEADY] > 0, row.steady);
    }
}

// A zero threshold in the data makes any RPM change a full one: no NaN or infinity anywhere.
TEST_F(HybridMotorTest, ZeroThresholdsGiveFullSharesNotNaN)
{
    mManager.ExitWorld();
    Build("zero");
    mEngine.m_fEng_Trq = 10.0f;
    HybridFrames(12, 3000.0f);
    EXPECT_FLOAT_EQ(mHybrid.PercentOfAccelThreshold, 1.0f);
    EXPECT_FLOAT_EQ(mHybrid.PercentOfDecelThreshold, 1.0f);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_DELTA_RPM], 0) << "no change recorded: none";
    HybridFrame(3001.0f);
    EXPECT_EQ(mOut[eCTLOUT_HYBRID_DELTA_RPM], 3000);
    for (float v : {mHybrid.m_EngineMix.Sorq, mHybrid.m_EngineMix.AccelMandolo, mHybrid.m_MandoloLPFVal})
        EXPECT_TRUE(std::isfinite(v));
}

// Without an engine description the hybrid leaves its volumes and frequency as they were.
TEST_F(HybridMotorTest, NoEngineDescriptionLeavesTheHybridAlone)
{
    mManager.ExitWorld();
    Build(nullptr);
    mHybrid.m_EngVolSORQ = 1234;
    mHybrid.m_MandoloScaledRPM = 777.0f;
    mEngine.m_fEng_Trq = 50.0f;
    HybridFrames(5, 6000.0f);
    EXPECT_EQ(mHybrid.m_EngVolSORQ, 1234);
    EXPECT_FLOAT_EQ(mHybrid.m_MandoloScaledRPM, 777.0f);
    EXPECT_FLOAT_EQ(mHybrid.PrevRPM, 0.0f);
}
} // namespace sfxctl_accel_test
