#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/mix_shape.h"
#include "main/timer.h"
#include "sfx/sfxctl_engine.h"
#include "sfx/sfxctl_physics.h"
#include "sfx/sfxctl_shifting.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace sfxctl_shifting_test
{
using testsupport::AttribValue;

constexpr float kFrame = 1.0f / 60.0f;

uint32_t Key(const char *name)
{
    return Attrib::StringToKey(name);
}

// A Bezier whose control points lie evenly on the line from (0, y0) to (1, y1): it evaluates to
// (t, y0 + (y1 - y0) t), so a segment's graph is linear over its pair's Time.
AttribValue Line(float y0, float y1)
{
    UMath::Matrix4 m = {};
    for (int i = 0; i < 4; ++i)
        m[i] = {i / 3.0f, y0 + (y1 - y0) * (i / 3.0f), 0.0f, 0.0f};
    return AttribValue::Of(m);
}

AttribValue Pair(int16_t rpm, int16_t time)
{
    return AttribValue::Of(stShiftPair{rpm, time});
}

// Shift patterns: "two" disengages over 100 + 50 ms (falling 1000, then 500 RPM) and engages over
// 100 ms from 500 below the physics RPM; "one" has only the first segment; "three" a third of
// 40 ms; "lopsided" two scale pairs but one curve; "bare" no segments at all.
class ShiftPatternVault
{
  public:
    ShiftPatternVault()
    {
        testsupport::VaultSchema schema;
        schema.AddCommonTypes().Type("stShiftPair", sizeof(stShiftPair));
        testsupport::ClassDesc &c = schema.Class("shiftpattern");
        for (const char *f :
             {"Down_Shift_Sound_Delay", "Up_Engaging_Attack_Vol", "LFO_RPM_Amp", "LFO_Vol_Amp", "Down_Engaging_Rise_T",
              "Up_Engaging_Attack_T", "LFO_RPM_Decay_Time", "Down_Reattach_Scale", "Down_Engaging_Fall_T",
              "Up_Shift_Sound_Delay", "Down_Disengage_Fall_T", "LFO_Vol_Freq", "Down_Disengage_Fall_RPM",
              "Down_Engaging_Rise_RPM", "LFO_RPM_Freq", "LFO_Vol_Decay_Time"})
            c.Field(f, "float");
        c.Array("Up_DisengageFall_Curve", "UMath::Matrix4")
            .Array("Up_DisengageFall", "stShiftPair")
            .Field("Up_Engage_Curve", "UMath::Matrix4")
            .Field("Up_Engage", "stShiftPair")
            .Field("Down_Engaging_Fall_RPM", "int");
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("shiftpattern");
        db.Collection("shiftpattern", "base")
            .Set("Up_Shift_Sound_Delay", 0.05f)
            .Set("Down_Shift_Sound_Delay", 0.1f)
            .Set("Up_Engaging_Attack_Vol", 0.25f)
            .Set("Up_Engaging_Attack_T", 80.0f)
            .Set("LFO_RPM_Amp", 200.0f)
            .Set("LFO_RPM_Decay_Time", 400.0f)
            .Set("LFO_RPM_Freq", 90.0f)
            .Set("LFO_Vol_Amp", 0.1f)
            .Set("LFO_Vol_Decay_Time", 300.0f)
            .Set("LFO_Vol_Freq", 70.0f)
            .Set("Down_Disengage_Fall_RPM", 800.0f)
            .Set("Down_Disengage_Fall_T", 100.0f)
            .Set("Down_Engaging_Rise_RPM", 1200.0f)
            .Set("Down_Engaging_Rise_T", 150.0f)
            .Set("Down_Engaging_Fall_RPM", 600)
            .Set("Down_Engaging_Fall_T", 100.0f)
            .Set("Down_Reattach_Scale", 0.5f)
            .Set("Up_Engage_Curve", Line(-1.0f, 0.0f))
            .Set("Up_Engage", Pair(500, 100));
        db.Collection("shiftpattern", "two", "base")
            .SetArray("Up_DisengageFall_Curve", {Line(0.0f, -1.0f), Line(0.0f, -1.0f)})
            .SetArray("Up_DisengageFall", {Pair(1000, 100), Pair(500, 50)});
        db.Collection("shiftpattern", "one", "base")
            .SetArray("Up_DisengageFall_Curve", {Line(0.0f, -1.0f)})
            .SetArray("Up_DisengageFall", {Pair(1000, 100)});
        db.Collection("shiftpattern", "three", "base")
            .SetArray("Up_DisengageFall_Curve", {Line(0.0f, -1.0f), Line(0.0f, -1.0f), Line(0.0f, -1.0f)})
            .SetArray("Up_DisengageFall", {Pair(1000, 100), Pair(500, 50), Pair(200, 40)});
        db.Collection("shiftpattern", "lopsided", "base")
            .SetArray("Up_DisengageFall_Curve", {Line(0.0f, -1.0f)})
            .SetArray("Up_DisengageFall", {Pair(1000, 100), Pair(500, 50)});
        db.Collection("shiftpattern", "bare", "base");
        mLoader = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        mLoaded = mLoader->Load("db") != nullptr;
    }
    bool Loaded() const { return mLoaded; }
    static Attrib::Gen::shiftpattern Pattern(const char *name)
    {
        return Attrib::Gen::shiftpattern(Attrib::FindCollection(Attrib::Gen::shiftpattern::ClassKey(), Key(name)));
    }

  private:
    std::unique_ptr<testsupport::PackLoader> mLoader;
    bool mLoaded = false;
};

// A shift controller wired to an engine and a physics controller whose public fields the test
// sets, on a player car moving at 22 mph.
struct ShiftRig
{
    explicit ShiftRig(const char *patternName) : pattern(ShiftPatternVault::Pattern(patternName))
    {
        engine.m_pPhysicsCtl = &physics;
        shift.AttachController(&engine);
        state.m_eStateType = eMM_PLAYERCAR;
        state.m_pCar = &car;
        shift.SetupSFX(&state);
        shift.m_pShiftingPatternData = &pattern;
        shift.SetOutputsPtr(out);
        shift.InitSFX();
        car.mVel0 = bVector3(10.0f, 0.0f, 0.0f);
    }
    // Steady in gear at rpm: the engine has followed the physics for a while.
    void Cruise(Gear gear, float rpm)
    {
        physics.m_CurGear = physics.m_LastGear = gear;
        physics.PhysicsRPM = rpm;
        physics.PhysicsTRQ = 80.0f;
        engine.m_fEng_RPM = engine.m_fPrevRPM = engine.m_fSmoothedEng_RPM = rpm;
        engine.m_fEng_Trq = 80.0f;
    }
    // The physics reports gear at rpm; the engine already followed it for one frame, as it does
    // before the shift controller rewinds it.
    void ChangeGear(Gear gear, float rpm)
    {
        physics.m_LastGear = physics.m_CurGear;
        physics.m_CurGear = gear;
        physics.PhysicsRPM = rpm;
        engine.m_fPrevRPM = engine.m_fEng_RPM;
        engine.m_fEng_RPM = rpm;
    }
    // One frame of the shift controller; the engine then takes the shift's RPM while a shift
    // plays, else the physics RPM.
    void Frame(float dt = kFrame)
    {
        SndBase::m_fDeltaTime = dt;
        SndBase::m_fRunningTime += dt;
        shift.UpdateParams(dt);
        shift.UpdateMixerOutputs();
        physics.m_LastGear = physics.m_CurGear;
        engine.m_fPrevRPM = engine.m_fEng_RPM;
        engine.m_fEng_RPM = shift.IsShifting() ? shift.GetShiftingRPM() : physics.PhysicsRPM;
        engine.m_fEng_Trq = shift.IsShifting() ? shift.GetShiftingTRQ() : physics.PhysicsTRQ;
    }
    // Frames until the shift ends (at most 200), each followed by eachFrame(entered: the frame
    // changed the stage); the stages in the order they ran.
    std::vector<int> RunShift(const std::function<void(bool entered)> &eachFrame = [](bool) {})
    {
        std::vector<int> stages = {shift.eShiftState};
        for (int i = 0; i < 200 && shift.IsShifting(); ++i)
        {
            Frame();
            const bool entered = stages.back() != shift.eShiftState;
            if (entered)
                stages.push_back(shift.eShiftState);
            eachFrame(entered);
        }
        return stages;
    }

    SFXCTL_Physics physics;
    SFXCTL_Engine engine;
    SFXCTL_Shifting shift;
    JVXTunerCar state;
    JVX_CarState car{Sound::CONTEXT_PLAYER};
    Attrib::Gen::shiftpattern pattern;
    int out[SndBase::kBlockWords] = {};
};

class ShiftTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(mVault.Loaded());
        KRZMixShape::InitTables(); // the curves' shapes, as the sound start-up makes them
        mSavedWorldTimer = WorldTimer;
        WorldTimer.SetTime(100.0f);
        SndBase::m_fRunningTime = SndBase::m_fDeltaTime = 0.0f;
    }
    void TearDown() override
    {
        WorldTimer = mSavedWorldTimer;
        SndBase::m_fRunningTime = SndBase::m_fDeltaTime = 0.0f;
    }

    ShiftPatternVault mVault;
    Timer mSavedWorldTimer;
};

TEST_F(ShiftTest, TheControllerNeedsTheEngineAndTakesThePatternAndLevelOfItsCar)
{
    ShiftRig rig("two");
    EXPECT_EQ(rig.shift.GetController(0), SFXCTL_ENGINE);
    EXPECT_EQ(rig.shift.GetController(1), SFXCTL_NONE);
    EXPECT_EQ(rig.shift.m_pEngineCtl, &rig.engine);
    rig.shift.AttachController(&rig.physics);
    EXPECT_EQ(rig.shift.m_pEngineCtl, &rig.engine) << "a physics controller is not kept as the engine";

    rig.state.m_TransmissionUGL = SORQ_LEVEL3;
    rig.shift.SetupSFX(&rig.state);
    EXPECT_EQ(rig.shift.m_UGL, SORQ_LEVEL3);
    EXPECT_EQ(rig.shift.m_pShiftingPatternData, &rig.state.mShiftInfo);
    EXPECT_EQ(rig.shift.m_nPostShiftFXLevel, 1);
    rig.shift.InitSFX();
    EXPECT_EQ(rig.shift.m_nPostShiftFXLevel, 0) << "reset at every attach";
}

TEST_F(ShiftTest, AnUpShiftDisengagesEngagesWobblesAndEnds)
{
    ShiftRig rig("two");
    rig.Cruise(SECOND_GEAR, 7000.0f);
    rig.Frame();
    rig.ChangeGear(THIRD_GEAR, 5000.0f);
    rig.Frame();

    ASSERT_EQ(rig.shift.eShiftState, SHFT_UP_DISENGAGE);
    EXPECT_EQ(rig.shift.RPM_AtShift, 7000.0f) << "the RPM before the engine followed the gear";
    EXPECT_TRUE(rig.shift.m_bNeed_DisengageSnd);
    EXPECT_EQ(rig.out[eCTLOUT_UP_DISENGAGE_TRIG], 32767);
    EXPECT_EQ(rig.shift.ShiftType, SORQ_SHIFTING_UP);
    EXPECT_NEAR(rig.shift.GetShiftingRPM(), 7000.0f - 1000.0f * kFrame * 1000.0f / 100.0f, 1.0f)
        << "one frame along the first segment";

    // The first segment falls 1000 RPM over 100 ms, the second 500 over 50 ms from there.
    float lowest = rig.shift.GetShiftingRPM();
    int engageFrames = 0, soundFrames = 0;
    int lfoAmp = 140; // the wobble of third gear: 0.7 of LFO_RPM_Amp
    const std::vector<int> stages = rig.RunShift(
        [&](bool)
        {
            if (rig.shift.eShiftState == SHFT_UP_DISENGAGE)
                lowest = rig.shift.GetShiftingRPM();
            engageFrames += rig.out[eCTLOUT_UP_ENGAGE_ASR] == 32767;
            soundFrames += rig.shift.m_bNeed_ShiftGearSnd;
            EXPECT_FALSE(rig.shift.m_bNeed_DisengageSnd);
            if (rig.shift.eShiftState == SHFT_UP_LFO)
            {
                EXPECT_LE(rig.shift.m_RPM_LFO_AMP, lfoAmp) << "decaying";
                lfoAmp = rig.shift.m_RPM_LFO_AMP;
                EXPECT_EQ(rig.shift.m_RPM_LFO_FRQ, 90);
                EXPECT_EQ(rig.shift.m_VOL_LFO_FRQ, 70);
                EXPECT_EQ(rig.shift.m_TRQ_LFO_AMP, 0);
                EXPECT_EQ(rig.out[eCTLOUT_UP_DISENGAGE_TRIG], 0);
            }
        });
    EXPECT_EQ(stages, (std::vector<int>{SHFT_UP_DISENGAGE, SHFT_UP_ENGAGING, SHFT_UP_LFO, SHFT_NONE}));
    EXPECT_GE(lowest, 5499.0f);
    EXPECT_LT(lowest, 5900.0f) << "the second segment fell below the first one's end";
    EXPECT_LT(lfoAmp, 140);
    EXPECT_EQ(engageFrames, 1) << "the engage trigger lasts its one frame";
    EXPECT_EQ(soundFrames, 1) << "the gear-change sound is requested once";
    EXPECT_EQ(rig.shift.m_RPM_LFO_AMP, 0);
    EXPECT_EQ(rig.shift.eShift_LFO, SHIFT_LFO_NONE);
}

TEST_F(ShiftTest, TheShiftStartRewindsTheEnginesFrameOnTheNewGear)
{
    ShiftRig rig("two");
    rig.Cruise(SECOND_GEAR, 7000.0f);
    rig.engine.m_fSmoothedEng_RPM = 6000.0f;
    rig.ChangeGear(THIRD_GEAR, 5000.0f);
    SndBase::m_fRunningTime = 3.0f;
    rig.shift.UpdateParams(kFrame);
    EXPECT_EQ(rig.engine.m_fEng_RPM, 7000.0f);
    EXPECT_EQ(rig.engine.m_fPrevRPM, 5000.0f);
    EXPECT_FLOAT_EQ(rig.engine.m_fSmoothedEng_RPM, 0.95f * 6000.0f + 0.05f * 7000.0f);
    EXPECT_EQ(rig.shift.t_Last_Shift, 3.0f);
}

TEST_F(ShiftTest, ADownShiftFallsBlipsFallsAndReattaches)
{
    ShiftRig rig("two");
    rig.Cruise(FOURTH_GEAR, 4000.0f);
    rig.ChangeGear(THIRD_GEAR, 6000.0f);
    rig.Frame();
    ASSERT_EQ(rig.shift.eShiftState, SHFT_DOWN_DISENGAGE);
    EXPECT_EQ(rig.shift.ShiftType, SORQ_SHIFTING_DOWN);
    EXPECT_TRUE(rig.shift.m_bPendingNeedShiftSound);
    EXPECT_EQ(rig.shift.m_InterpShiftRPM.Finish, 3200.0f);

    float peak = 0.0f;
    int soundFrames = 0;
    const std::vector<int> stages = rig.RunShift(
        [&](bool entered)
        {
            if (entered && rig.shift.eShiftState == SHFT_DOWN_ENGAGING_RISE)
            {
                EXPECT_EQ(rig.shift.m_InterpShiftTorque.Finish, 100.0f) << "the throttle blip";
            }
            if (rig.shift.IsShifting())
            {
                EXPECT_EQ(rig.out[eCTLOUT_DOWN_TRIG], 32767);
            }
            peak = std::max(peak, rig.shift.GetShiftingRPM());
            soundFrames += rig.shift.m_bNeed_ShiftGearSnd;
        });
    EXPECT_EQ(stages, (std::vector<int>{SHFT_DOWN_DISENGAGE, SHFT_DOWN_ENGAGING_RISE, SHFT_DOWN_ENGAGING_FALL,
                                        SHFT_DOWN_ENGAGING_REATTACH, SHFT_NONE}));
    EXPECT_NEAR(peak, 7200.0f, 100.0f) << "the blip rises to the physics RPM plus the rise";
    EXPECT_EQ(soundFrames, 1);
    EXPECT_EQ(rig.out[eCTLOUT_DOWN_TRIG], 0);
}

TEST_F(ShiftTest, ShiftsThatPlayNothing)
{
    {
        SCOPED_TRACE("an up-shift below 3000 RPM");
        ShiftRig rig("two");
        rig.Cruise(SECOND_GEAR, 3500.0f);
        rig.ChangeGear(THIRD_GEAR, 2999.0f);
        rig.Frame();
        EXPECT_EQ(rig.shift.eShiftState, SHFT_NONE);
        EXPECT_FALSE(rig.shift.m_bNeed_DisengageSnd);
        EXPECT_EQ(rig.engine.m_fEng_RPM, 2999.0f) << "the engine stays on the physics RPM";
    }
    {
        SCOPED_TRACE("a down-shift into neutral");
        ShiftRig rig("two");
        rig.Cruise(SECOND_GEAR, 5000.0f);
        rig.ChangeGear(NEUTRAL, 4000.0f);
        rig.Frame();
        EXPECT_EQ(rig.shift.eShiftState, SHFT_NONE);
        EXPECT_FALSE(rig.shift.m_bPendingNeedShiftSound);
        EXPECT_EQ(rig.engine.m_fEng_RPM, 4000.0f);
    }
    {
        SCOPED_TRACE("no neighbours");
        SFXCTL_Shifting lone;
        lone.InitSFX();
        lone.UpdateParams(kFrame);
        EXPECT_EQ(lone.eShiftState, SHFT_NONE);
        EXPECT_EQ(lone.GetCurGear(), NEUTRAL);
    }
}

TEST_F(ShiftTest, ADownShiftFromBelow1500HasNoBlip)
{
    ShiftRig rig("two");
    rig.Cruise(THIRD_GEAR, 2000.0f);
    rig.ChangeGear(SECOND_GEAR, 2500.0f);
    rig.Frame();
    EXPECT_FALSE(rig.shift.m_bPendingNeedShiftSound) << "no gear-change sound at 3000 RPM or below";
    while (rig.shift.eShiftState == SHFT_DOWN_DISENGAGE)
        rig.Frame();
    ASSERT_EQ(rig.shift.eShiftState, SHFT_DOWN_ENGAGING_RISE);
    EXPECT_LT(rig.shift.m_InterpShiftRPM.Start, 1500.0f) << "fallen towards 1200 RPM";
    EXPECT_EQ(rig.shift.m_InterpShiftRPM.Finish, 2500.0f) << "the rise ends at the physics RPM";
    EXPECT_EQ(rig.shift.m_InterpShiftTorque.Finish, 0.0f);
}

// The tachometer drops over the first two segments plus the engage; the disengage plays only the
// segments that have both a curve and a scale pair. A segment ends in the first frame past its
// time and the next one starts a frame in, so each may end up to a frame early.
TEST_F(ShiftTest, TheTachometerDropIsTimedByTheSegmentsThatPlay)
{
    const struct
    {
        const char *pattern;
        float dropSeconds;
        float disengageMs;
        int segments;
    } rows[] = {
        {"one", 0.2f, 100.0f, 1},      {"two", 0.25f, 150.0f, 2}, {"three", 0.25f, 190.0f, 3},
        {"lopsided", 0.2f, 100.0f, 1}, {"bare", 0.1f, 0.0f, 0},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.pattern);
        ShiftRig rig(row.pattern);
        rig.Cruise(SECOND_GEAR, 7000.0f);
        rig.ChangeGear(THIRD_GEAR, 5000.0f);
        float disengaged = 0.0f; // ms of the frames that ended still disengaging
        for (int i = 0; i < 100; ++i)
        {
            rig.Frame();
            if (rig.shift.eShiftState != SHFT_UP_DISENGAGE)
                break;
            disengaged += kFrame * 1000.0f;
        }
        EXPECT_EQ(rig.shift.eShiftState, SHFT_UP_ENGAGING);
        EXPECT_FLOAT_EQ(rig.shift.m_VisualRPM.Length, row.dropSeconds);
        EXPECT_EQ(rig.shift.m_VisualRPM.Start, 7000.0f);
        EXPECT_LE(disengaged, row.disengageMs + 0.5f);
        EXPECT_GT(disengaged, row.disengageMs - row.segments * kFrame * 1000.0f - 0.5f);
        EXPECT_LT(rig.shift.m_VisualRPM.CurValue, 7000.0f) << "the tachometer falls towards the new gear";
    }
}

// The wobble after an up-shift is smaller in the higher gears and absent in sixth and seventh.
TEST_F(ShiftTest, ThePostShiftWobbleDecaysByGearAndSkipsSixthAndSeventh)
{
    const struct
    {
        Gear from, to;
        float rpmAmp; // 0: no wobble
    } rows[] = {
        {FIRST_GEAR, SECOND_GEAR, 200.0f * 0.85f},
        {SECOND_GEAR, THIRD_GEAR, 200.0f * 0.7f},
        {THIRD_GEAR, FOURTH_GEAR, 200.0f * 0.55f},
        {FOURTH_GEAR, FIFTH_GEAR, 200.0f * 0.3f},
        {FIFTH_GEAR, SIXTH_GEAR, 0.0f},
        {SIXTH_GEAR, SEVENTH_GEAR, 0.0f},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.to);
        ShiftRig rig("one");
        rig.Cruise(row.from, 7000.0f);
        rig.ChangeGear(row.to, 5000.0f);
        rig.Frame();
        while (rig.shift.eShiftState == SHFT_UP_DISENGAGE)
            rig.Frame();
        ASSERT_EQ(rig.shift.eShiftState, SHFT_UP_ENGAGING);
        if (row.rpmAmp > 0.0f)
        {
            EXPECT_EQ(rig.shift.eShift_LFO, SHIFT_LFO_ON);
            EXPECT_FLOAT_EQ(rig.shift.m_Shift_RPM_AMP_DECAY.Start, row.rpmAmp);
            EXPECT_FLOAT_EQ(rig.shift.m_Shift_VOL_AMP_DECAY.Start, 0.1f);
            EXPECT_GT(rig.shift.m_RPM_LFO_AMP, 0);
            continue;
        }
        EXPECT_EQ(rig.shift.eShift_LFO, SHIFT_LFO_NONE);
        std::vector<int> stages = rig.RunShift();
        EXPECT_EQ(stages, (std::vector<int>{SHFT_UP_ENGAGING, SHFT_UP_LFO, SHFT_NONE}));
        EXPECT_EQ(rig.shift.m_RPM_LFO_AMP, 0);
        EXPECT_EQ(rig.shift.m_VOL_LFO_AMP, 0);
    }
}

TEST_F(ShiftTest, ANewGearRestartsTheShiftFromItsFirstStage)
{
    ShiftRig rig("two");
    rig.Cruise(FOURTH_GEAR, 6000.0f);
    rig.ChangeGear(THIRD_GEAR, 7000.0f);
    rig.Frame();
    rig.Frame();
    ASSERT_TRUE(rig.shift.IsDownShifting());
    rig.ChangeGear(FOURTH_GEAR, 5000.0f);
    rig.Frame();
    EXPECT_EQ(rig.shift.eShiftState, SHFT_UP_DISENGAGE);
    EXPECT_EQ(rig.out[eCTLOUT_DOWN_TRIG], 0);
}

// A stamp on the brake: from exactly 0 to full, above 5 mph, at least a second after the last;
// it lasts until the pedal is released.
TEST_F(ShiftTest, TheBrakeStampNeedsAFullStampFromRest)
{
    ShiftRig rig("two");
    rig.Cruise(THIRD_GEAR, 5000.0f);
    auto brake = [&](float b)
    {
        rig.car.mBrake = b;
        rig.Frame();
        WorldTimer.SetTime(WorldTimer.GetSeconds() + kFrame);
        return rig.shift.m_bBrakePedalMashed;
    };
    EXPECT_FALSE(brake(0.0f));
    EXPECT_TRUE(brake(1.0f));
    EXPECT_TRUE(brake(0.4f)) << "held until released";
    EXPECT_FALSE(brake(0.0f));
    EXPECT_FALSE(brake(1.0f)) << "within a second of the last stamp";
    EXPECT_FALSE(brake(0.0f));
    WorldTimer.SetTime(WorldTimer.GetSeconds() + 1.5f);
    EXPECT_FALSE(brake(0.5f));
    EXPECT_FALSE(brake(1.0f)) << "the pedal was not at rest";
    EXPECT_FALSE(brake(0.0f));
    rig.car.mVel0 = bVector3(2.0f, 0.0f, 0.0f);
    EXPECT_FALSE(brake(1.0f)) << "at 4.5 mph";
    EXPECT_FALSE(brake(0.0f));
    rig.car.mVel0 = bVector3(10.0f, 0.0f, 0.0f);
    rig.car.mContext = Sound::CONTEXT_AIRACER;
    EXPECT_FALSE(brake(1.0f)) << "only the player's car";
}

// Two player cars: one holds its brake, the other stamps. Each controller compares with its own
// car's last brake, so the held pedal does not hide the other car's stamp.
TEST_F(ShiftTest, EachCarsBrakeStampComparesWithItsOwnLastBrake)
{
    ShiftRig holding("two");
    ShiftRig stamping("two");
    holding.Cruise(THIRD_GEAR, 5000.0f);
    stamping.Cruise(THIRD_GEAR, 5000.0f);
    holding.car.mBrake = 1.0f;
    stamping.car.mBrake = 0.0f;
    holding.Frame();
    stamping.Frame();
    stamping.car.mBrake = 1.0f;
    holding.Frame();
    stamping.Frame();
    EXPECT_TRUE(stamping.shift.m_bBrakePedalMashed);
    EXPECT_FALSE(holding.shift.m_bBrakePedalMashed) << "its first frame already had the pedal down";
}
} // namespace sfxctl_shifting_test

namespace sfxctl_shifting_test
{
// The physics RPM at which a shift starts playing: an up-shift from 3000 on, the down-shift's
// gear-change sound only above 3000.
TEST_F(ShiftTest, ShiftsPlayFrom3000PhysicsRPM)
{
    const struct
    {
        Gear from, to;
        float rpm;
        bool plays, sound;
    } rows[] = {
        {SECOND_GEAR, THIRD_GEAR, 2999.0f, false, false}, {SECOND_GEAR, THIRD_GEAR, 3000.0f, true, true},
        {FOURTH_GEAR, THIRD_GEAR, 3000.0f, true, false},  {FOURTH_GEAR, THIRD_GEAR, 3001.0f, true, true},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(testing::Message() << row.from << " to " << row.to << " at " << row.rpm);
        ShiftRig rig("two");
        rig.Cruise(row.from, 4000.0f);
        rig.ChangeGear(row.to, row.rpm);
        rig.Frame();
        EXPECT_EQ(rig.shift.IsShifting(), row.plays);
        EXPECT_EQ(rig.shift.m_bPendingNeedShiftSound, row.sound);
    }
}

// The gear-change sound is due the pattern's delay after the shift began: 0.05 s up, 0.1 s down.
TEST_F(ShiftTest, TheGearChangeSoundFollowsThePatternsDelay)
{
    const struct
    {
        Gear from, to;
        float delay;
    } rows[] = {{SECOND_GEAR, THIRD_GEAR, 0.05f}, {FOURTH_GEAR, THIRD_GEAR, 0.1f}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.to);
        ShiftRig rig("two");
        rig.Cruise(row.from, 6000.0f);
        rig.ChangeGear(row.to, 5000.0f);
        rig.Frame();
        const float began = SndBase::m_fRunningTime;
        float heard = -1.0f;
        for (int i = 0; i < 30 && heard < 0.0f; ++i)
        {
            rig.Frame();
            if (rig.shift.m_bNeed_ShiftGearSnd)
                heard = SndBase::m_fRunningTime - began;
        }
        EXPECT_GT(heard, row.delay);
        EXPECT_LE(heard, row.delay + kFrame + 1e-4f);
    }
}

// A down-shift blips the throttle unless the engine has fallen below 1500 RPM when the rise
// begins.
TEST_F(ShiftTest, TheDownShiftBlipNeeds1500EngineRPM)
{
    const struct
    {
        float engineRPM;
        bool blip;
    } rows[] = {{1499.0f, false}, {1500.0f, true}, {1900.0f, true}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.engineRPM);
        ShiftRig rig("two");
        rig.Cruise(FOURTH_GEAR, 4000.0f);
        rig.ChangeGear(THIRD_GEAR, 4500.0f);
        for (int i = 0; i < 30 && rig.shift.eShiftState != SHFT_DOWN_ENGAGING_RISE; ++i)
        {
            // The engine as the frame before the rise left it.
            rig.engine.m_fEng_RPM = row.engineRPM;
            SndBase::m_fRunningTime += kFrame;
            rig.shift.UpdateParams(kFrame);
            rig.physics.m_LastGear = rig.physics.m_CurGear;
        }
        ASSERT_EQ(rig.shift.eShiftState, SHFT_DOWN_ENGAGING_RISE);
        EXPECT_EQ(rig.shift.m_InterpShiftRPM.Start, row.engineRPM);
        EXPECT_EQ(rig.shift.m_InterpShiftRPM.Finish, row.blip ? 4500.0f + 1200.0f : 4500.0f);
        EXPECT_EQ(rig.shift.m_InterpShiftTorque.Finish, row.blip ? 100.0f : 0.0f);
    }
}

// Each stage's lines take their times: the up-shift's torque drop 100 ms; the down-shift's torque
// drop 50 ms and fall Down_Disengage_Fall_T; the blip's rise Down_Engaging_Rise_T and its fall
// Down_Engaging_Fall_T (both x 0.7 into first gear, the fall only at transmission level 1 or
// below), their torque ramps 215 ms; the reattach's torque 60 ms.
TEST_F(ShiftTest, TheStagesTakeThePatternsTimes)
{
    {
        SCOPED_TRACE("up-shift");
        ShiftRig rig("two");
        rig.Cruise(SECOND_GEAR, 7000.0f);
        rig.ChangeGear(THIRD_GEAR, 5000.0f);
        rig.shift.UpdateParams(0.0f);
        EXPECT_FLOAT_EQ(rig.shift.m_InterpShiftTorque.Length, 0.1f);
        EXPECT_EQ(rig.shift.m_InterpShiftTorque.Start, 80.0f);
    }
    const struct
    {
        Gear from, to;
        eSorqUpgradeLevel level;
        float rise, fall; // s
    } rows[] = {
        {FOURTH_GEAR, THIRD_GEAR, SORQ_LEVEL0, 0.15f, 0.1f},
        {SECOND_GEAR, FIRST_GEAR, SORQ_LEVEL1, 0.15f * 0.7f, 0.1f * 0.7f},
        {SECOND_GEAR, FIRST_GEAR, SORQ_LEVEL2, 0.15f * 0.7f, 0.1f},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(testing::Message() << "down-shift into " << row.to << " at level " << row.level);
        ShiftRig rig("two");
        rig.shift.m_UGL = row.level;
        rig.Cruise(row.from, 4000.0f);
        rig.ChangeGear(row.to, 6000.0f);
        rig.Frame();
        EXPECT_FLOAT_EQ(rig.shift.m_InterpShiftTorque.Length, 0.05f);
        EXPECT_FLOAT_EQ(rig.shift.m_InterpShiftRPM.Length, 0.1f);
        rig.RunShift(
            [&](bool entered)
            {
                if (!entered)
                    return;
                const cInterpLine &rpm = rig.shift.m_InterpShiftRPM;
                const cInterpLine &torque = rig.shift.m_InterpShiftTorque;
                switch (rig.shift.eShiftState)
                {
                    case SHFT_DOWN_ENGAGING_RISE:
                        EXPECT_FLOAT_EQ(rpm.Length, row.rise);
                        EXPECT_FLOAT_EQ(torque.Length, 0.215f);
                        break;
                    case SHFT_DOWN_ENGAGING_FALL:
                        EXPECT_FLOAT_EQ(rpm.Length, row.fall);
                        EXPECT_FLOAT_EQ(torque.Length, 0.215f);
                        break;
                    case SHFT_DOWN_ENGAGING_REATTACH:
                        EXPECT_FLOAT_EQ(torque.Length, 0.06f);
                        break;
                    default:
                        break;
                }
            });
    }
}

// The reattach glides over half the engine's distance from the physics RPM in ms (the pattern's
// scale 0.5), at most 800 ms.
TEST_F(ShiftTest, TheReattachGlideIsAtMost800Ms)
{
    const struct
    {
        float physicsAfterBlip;
        float length; // s
    } rows[] = {{6000.0f, -1.0f}, {4000.0f, 0.8f}, {3000.0f, 0.8f}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.physicsAfterBlip);
        ShiftRig rig("two");
        rig.Cruise(FOURTH_GEAR, 4000.0f);
        rig.ChangeGear(THIRD_GEAR, 6000.0f);
        rig.Frame();
        bool checked = false;
        rig.RunShift(
            [&](bool entered)
            {
                if (entered && rig.shift.eShiftState == SHFT_DOWN_ENGAGING_FALL)
                    rig.physics.PhysicsRPM = row.physicsAfterBlip;
                if (!entered || rig.shift.eShiftState != SHFT_DOWN_ENGAGING_REATTACH)
                    return;
                const cInterpLine &rpm = rig.shift.m_InterpShiftRPM;
                const float expected =
                    row.length > 0.0f ? row.length
                                      : static_cast<float>(static_cast<int>(std::fabs(rpm.Start - rpm.Finish) * 0.5f)) /
                                            1000.0f;
                EXPECT_LT(expected, 0.8f + 1e-6f);
                EXPECT_FLOAT_EQ(rpm.Length, expected);
                EXPECT_EQ(rpm.Finish, row.physicsAfterBlip);
                checked = true;
            });
        EXPECT_TRUE(checked);
    }
}

// The stamp's two limits: a car at 6 mph stamps (5 mph is the floor), and a stamp 1.1 s after
// the last one counts; a pedal already a fifth down is no stamp.
TEST_F(ShiftTest, TheBrakeStampsLimits)
{
    ShiftRig rig("two");
    rig.Cruise(THIRD_GEAR, 5000.0f);
    auto brake = [&](float b, float after = kFrame)
    {
        rig.car.mBrake = b;
        rig.Frame();
        WorldTimer.SetTime(WorldTimer.GetSeconds() + after);
        return rig.shift.m_bBrakePedalMashed;
    };
    rig.car.mVel0 = bVector3(2.7f, 0.0f, 0.0f); // 6.04 mph
    EXPECT_FALSE(brake(0.0f));
    EXPECT_TRUE(brake(1.0f));
    EXPECT_FALSE(brake(0.0f, 1.1f));
    EXPECT_TRUE(brake(1.0f)) << "1.1 s after the last stamp";
    EXPECT_FALSE(brake(0.0f, 1.5f));
    EXPECT_FALSE(brake(0.2f));
    EXPECT_FALSE(brake(1.0f)) << "from a fifth down";
}

// Once engaged, the up-shift follows the physics: the torque from the engage on, the RPM in the
// wobble; the down-shift's reattach glides to wherever the physics RPM has gone.
TEST_F(ShiftTest, TheEngagedStagesFollowThePhysics)
{
    ShiftRig rig("one");
    rig.Cruise(SECOND_GEAR, 7000.0f);
    rig.ChangeGear(THIRD_GEAR, 5000.0f);
    rig.Frame();
    int engaging = 0, wobbling = 0;
    float physicsTorque = 80.0f, physicsRPM = 5000.0f;
    rig.RunShift(
        [&](bool entered)
        {
            // A stage's first frame still ran the stage before it.
            if (!entered && rig.shift.eShiftState == SHFT_UP_ENGAGING)
            {
                ++engaging;
                EXPECT_FLOAT_EQ(rig.shift.GetShiftingTRQ(), physicsTorque) << "engaging";
            }
            if (!entered && rig.shift.eShiftState == SHFT_UP_LFO)
            {
                ++wobbling;
                EXPECT_FLOAT_EQ(rig.shift.GetShiftingRPM(), physicsRPM) << "wobbling";
                EXPECT_FLOAT_EQ(rig.shift.GetShiftingTRQ(), physicsTorque) << "wobbling";
            }
            // The physics moves on; the next frame's values follow it.
            physicsTorque += 1.0f;
            physicsRPM += 20.0f;
            rig.physics.PhysicsTRQ = physicsTorque;
            rig.physics.PhysicsRPM = physicsRPM;
        });
    EXPECT_GT(engaging, 1);
    EXPECT_GT(wobbling, 1);
}
} // namespace sfxctl_shifting_test
