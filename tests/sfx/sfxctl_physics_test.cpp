#include "attrib/attrib_classes.h"
#include "audio/car_sound_state.h"
#include "audio/car_state.h"
#include "audio/jvx_sound.h"
#include "audio/nis_rev_manager.h"
#include "base/message.h"
#include "base/message_system.h"
#include "camera/cubic_camera_mover.h"
#include "gameplay/gmessages.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "sfx/nis_rev_patterns.h"
#include "sfx/sfxctl_physics.h"
#include "sfx/sfxctl_shifting.h"
#include "support/player_fake.h"
#include "support/rev_data_writer.h"
#include "support/vault_writer.h"
#include "track/world_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using testsupport::AttribValue;
using testsupport::RevPoint;

constexpr float kMPHToMetresPerSecond = 1.0f / 2.23699f;

// One car state of a manager kind on its own audio state, with one controller set up and
// attached on it and its output block wired.
template <typename Ctl>
struct Rig
{
    Rig(eMAINMAPSTATES kind, Sound::Context context) : car(context)
    {
        state = new ("test: car state") JVXCar;
        state->m_eStateType = kind;
        state->m_pCar = &car;
        ctl.reset(new ("test: controller") Ctl);
        ctl->SetupSFX(state);
        ctl->SetOutputsPtr(block);
        ctl->InitSFX();
    }
    ~Rig()
    {
        ctl.reset();
        delete state;
    }
    int Out(int word) const { return block[word]; }

    JVX_CarState car;
    JVXCar *state = nullptr;
    std::unique_ptr<Ctl> ctl;
    int block[SndBase::kBlockWords] = {};
};

// A HUD carrying only the countdown element, showing the seconds it is given.
class CountdownHud : public UTL::COM::Object, public IHud, public ICountdown
{
  public:
    CountdownHud() : UTL::COM::Object(1), ICountdown(this) {}
    void JoyEnable() override {}
    UTL::COM::Object *GetCOMObject() const override { return const_cast<CountdownHud *>(this); }
    void BeginCountdown() override {}
    bool IsActive() const override { return mSeconds > 0.0f; }
    float GetSecondsBeforeRaceStart() const override { return mSeconds; }
    float mSeconds = 3.0f;
};

class HudPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    explicit HudPlayer(IHud *hud) : UTL::COM::Object(1), testsupport::NeutralPlayer(this, nullptr), mHud(hud) {}
    IHud *GetHud() const override { return mHud; }

  private:
    IHud *mHud;
};

class PhysicsControllerTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        SndBase::m_fDeltaTime = SndBase::m_fRunningTime = 0.0f;
        GameFlowSndState[eNIS_321GO] = 0;
        TheRaceParameters.bDriftRaceFlag = TheRaceParameters.bShortRaceFlag = false;
        g_tweakIsDriftRace = false;
        mRevs.reset(new ("test: rev manager") NIS_RevManager);
    }
    void TearDown() override
    {
        mRevs.reset();
        GameFlowSndState[eNIS_321GO] = 0;
        TheRaceParameters.bDriftRaceFlag = TheRaceParameters.bShortRaceFlag = false;
        g_tweakIsDriftRace = false;
        SndBase::m_fDeltaTime = SndBase::m_fRunningTime = 0.0f;
    }
    static void SetSpeedMPH(JVX_CarState &car, float mph) { car.mVel0 = bVector3(mph * kMPHToMetresPerSecond, 0, 0); }
    // The rev manager holds the slots' curves from an image the test keeps.
    void LoadRevData(const testsupport::RevSlots &slots)
    {
        mRevWords = testsupport::RevDataWords(testsupport::WriteRevData(slots));
        mRevs->ParseRevData(mRevWords.data(), static_cast<int>(mRevWords.size() * 4), "test");
    }
    static void Deliver(const char *port)
    {
        MAIEngineRev message(0u, 0u, nullptr, 0u);
        message.SetPort(UCrc32(port));
        message.Deliver();
    }

    std::unique_ptr<NIS_RevManager> mRevs;
    std::vector<uint32_t> mRevWords;
};

// ---- the physics as the sound hears it ----

// The RPM fraction maps onto 1000 … 10000; a player car's engine curve reshapes it first, and a
// truck's vehicle marks the truck output at attach.
TEST_F(PhysicsControllerTest, RPMFollowsTheFractionThroughThePlayersCurve)
{
    testsupport::VaultSchema schema;
    schema.AddCommonTypes().Type("bMatrix4", sizeof(bMatrix4));
    schema.Class("engineaudio").Field("#07E3C833", "bMatrix4");
    schema.Class("pvehicle").LayoutSize(Attrib::Gen::pvehicle::GetLayoutSize()).Field("#EACB7696", "int");
    testsupport::VaultDesc db("db");
    db.ExportDatabase().ExportClass("engineaudio").ExportClass("pvehicle");
    bMatrix4 curve = {};
    curve.v0.y = 0.0f; // column 1 holds the curve's control values 0, 1, 1, 1
    curve.v1.y = curve.v2.y = curve.v3.y = 1.0f;
    db.Collection("engineaudio", "curved").Set("#07E3C833", AttribValue::Of(curve));
    db.Collection("engineaudio", "plain");
    db.Collection("pvehicle", "truck").Set("#EACB7696", 1);
    testsupport::PackLoader loader(testsupport::BuildVaultPack(schema, {db}));
    ASSERT_NE(loader.Load("db"), nullptr);
    auto engine = [](const char *name) {
        return Attrib::Instance(Attrib::FindCollection(Attrib::StringToKey("engineaudio"), Attrib::StringToKey(name)),
                                0, nullptr);
    };

    const struct
    {
        eMAINMAPSTATES kind;
        const char *engine;
        float fraction;
        float rpm;
    } rows[] = {
        {eMM_PLAYERCAR, "plain", 0.0f, 1000.0f},   {eMM_PLAYERCAR, "plain", 0.5f, 5500.0f},
        {eMM_PLAYERCAR, "plain", 1.0f, 10000.0f},  {eMM_PLAYERCAR, "curved", 0.5f, 0.875f * 9000.0f + 1000.0f},
        {eMM_PLAYERCAR, "curved", 0.0f, 1000.0f},  {eMM_AIRACECAR, "curved", 0.5f, 5500.0f},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.engine);
        Rig<SFXCTL_Physics> rig(row.kind, Sound::CONTEXT_PLAYER);
        rig.car.mControlSource = CONTROL_HUMAN;
        rig.car.mEngineInfo = engine(row.engine);
        rig.car.mEngine.mRPMPct = row.fraction;
        rig.car.mEngine.mThrottle = 0.8f;
        rig.car.mDriveline.mGear = G_THIRD;
        rig.ctl->UpdateParams(0.1f);
        EXPECT_FLOAT_EQ(rig.ctl->PhysicsRPM, row.rpm);
        EXPECT_EQ(rig.ctl->mRPMCurve != nullptr, row.kind == eMM_PLAYERCAR && std::string(row.engine) == "curved");
        EXPECT_FLOAT_EQ(rig.state->PhysRPM, row.rpm);
        EXPECT_FLOAT_EQ(rig.state->fTrottle, 80.0f);
        EXPECT_FLOAT_EQ(rig.state->PhysTRQ, 80.0f) << "within one step of 100";
        EXPECT_EQ(rig.state->CurGear, G_THIRD);
        EXPECT_TRUE(rig.state->bIsAccelerating);
        EXPECT_EQ(rig.Out(eCTL_ISTRUCK), 0);
    }

    Rig<SFXCTL_Physics> truck(eMM_TRUCK, Sound::CONTEXT_TRACTOR);
    EXPECT_EQ(truck.Out(eCTL_ISTRUCK), 0);
    truck.car.mAttributes = Attrib::Instance(
        Attrib::FindCollection(Attrib::StringToKey("pvehicle"), Attrib::StringToKey("truck")), 0, nullptr);
    truck.ctl->InitSFX();
    EXPECT_EQ(truck.Out(eCTL_ISTRUCK), 32767);
}

// An AI car's throttle follows its desired speed: open while it holds or rises, and closed for
// half a second after it drops.
TEST_F(PhysicsControllerTest, AIThrottleClosesForHalfASecondAfterTheDesiredSpeedDrops)
{
    Rig<SFXCTL_Physics> rig(eMM_AIRACECAR, Sound::CONTEXT_AIRACER);
    rig.car.mControlSource = CONTROL_AI;
    rig.car.mDesiredSpeed = 0.0f;
    const float dt = 0.125f;
    for (int i = 0; i < 4; ++i)
        rig.ctl->UpdateParams(dt);
    ASSERT_FLOAT_EQ(rig.ctl->m_fThrottle, 100.0f);
    std::vector<float> throttles;
    rig.car.mDesiredSpeed = -5.0f;
    for (int i = 0; i < 8; ++i)
    {
        rig.ctl->UpdateParams(dt);
        throttles.push_back(rig.ctl->m_fThrottle);
    }
    EXPECT_EQ(throttles, (std::vector<float>{50, 0, 0, 0, 0, 0, 50, 100}));
}

// A player's throttle: accelerating only above 30 of 100 (a pedal fraction never gives exactly
// 30), and the torque follows it within the frame, at most 100 a frame.
TEST_F(PhysicsControllerTest, ThePlayersThrottleAcceleratesAbove30AndMovesTheTorqueAtOnce)
{
    Rig<SFXCTL_Physics> rig(eMM_PLAYERCAR, Sound::CONTEXT_PLAYER);
    rig.car.mControlSource = CONTROL_HUMAN;
    const struct
    {
        float throttle;
        bool accelerating;
    } rows[] = {{1.0f, true}, {0.0f, false}, {0.299f, false}, {0.31f, true}, {0.0f, false}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.throttle);
        rig.car.mEngine.mThrottle = row.throttle;
        rig.ctl->UpdateParams(1.0f / 60.0f);
        EXPECT_EQ(rig.ctl->IsAccelerating, row.accelerating);
        EXPECT_FLOAT_EQ(rig.ctl->PhysicsTRQ, row.throttle * 100.0f);
    }
}

// Outputs 0 to 3 reach full level at 30, 60, 100 and 140 mph; output 4 runs from full at 1000 RPM
// to 0 at 10000; output 5 adds a full level per wheel on the ground.
TEST_F(PhysicsControllerTest, OutputWordsFollowSpeedBandsRPMAndWheels)
{
    Rig<SFXCTL_Physics> rig(eMM_PLAYERCAR, Sound::CONTEXT_PLAYER);
    const struct
    {
        float mph;
        int words[4];
    } speeds[] = {
        {0.0f, {0, 0, 0, 0}},
        {15.0f, {16383, 8191, 4915, 3510}},
        {30.0f, {32766, 16383, 9830, 7021}},
        {140.0f, {32767, 32767, 32767, 32766}},
        {200.0f, {32767, 32767, 32767, 32767}},
    };
    for (const auto &row : speeds)
    {
        SCOPED_TRACE(row.mph);
        SetSpeedMPH(rig.car, row.mph);
        rig.ctl->UpdateMixerOutputs();
        for (int w = 0; w < 4; ++w)
            EXPECT_NEAR(rig.Out(w), row.words[w], 2) << "word " << w;
    }

    const struct
    {
        float rpm;
        int word;
    } rpms[] = {{1000.0f, 32767}, {5500.0f, 16383}, {10000.0f, 0}};
    for (const auto &row : rpms)
    {
        rig.state->PhysRPM = row.rpm;
        rig.ctl->UpdateMixerOutputs();
        EXPECT_NEAR(rig.Out(eCTL_RPM), row.word, 1) << row.rpm;
    }

    for (int down = 0; down <= 4; ++down)
    {
        for (int w = 0; w < 4; ++w)
            rig.car.mWheel[w].mWheelOnGround = w < down ? 1 : 0;
        rig.ctl->UpdateMixerOutputs();
        EXPECT_EQ(rig.Out(eCTL_WHEELS_OFF_GRND), down * 32767) << down << " wheels down";
    }
}

// The camera-view output moves at most 16383 a frame towards the level of the view.
TEST_F(PhysicsControllerTest, CameraViewOutputStepsTowardsItsView)
{
    Rig<SFXCTL_Physics> rig(eMM_PLAYERCAR, Sound::CONTEXT_PLAYER);
    std::vector<int> seen;
    for (int pov : {3, 3, 3, 1, 1, 7})
    {
        rig.state->m_PovType = pov;
        rig.ctl->UpdateMixerOutputs();
        seen.push_back(rig.Out(eCTL_CAMERA_VIEW));
    }
    EXPECT_EQ(seen, (std::vector<int>{16383, 32766, 32767, 16384, 4000, 0}));
}

// ---- trucks ----

// The RPM climb per frame: the gear's entry of the race kind's table, its factor, the factor of a
// released throttle, and the steady-velocity factor up to third gear.
TEST_F(PhysicsControllerTest, TruckRPMClimbComesFromTheRaceKindsTableByGear)
{
    Rig<SFXCTL_TruckPhysics> rig(eMM_TRUCK, Sound::CONTEXT_TRACTOR);
    SndBase::m_fDeltaTime = 0.03f;
    const float k = 33.3333f * 0.03f;
    const struct
    {
        bool drift, shortTrack, accelerating;
        Gear gear;
        float expected;
    } rows[] = {
        {false, false, true, FIFTH_GEAR, 3.6f * 3.02f * k},
        {false, false, false, FIFTH_GEAR, 3.6f * 3.02f * 2.5f * k},
        {false, false, true, SEVENTH_GEAR, 1.0f * 3.02f * k},
        {true, false, true, FOURTH_GEAR, 7.5f * 3.0f * k},
        {true, false, false, FOURTH_GEAR, 7.5f * 3.0f * 1.5f * k},
        {false, true, true, FOURTH_GEAR, 3.5f * 4.0f * k},
        {false, false, true, SECOND_GEAR, 21.0f * 3.02f * 0.5f * k},
        {false, true, false, FIRST_GEAR, 30.5f * 4.0f * 1.5f * 0.5f * k},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(static_cast<int>(row.gear));
        TheRaceParameters.bDriftRaceFlag = row.drift;
        TheRaceParameters.bShortRaceFlag = row.shortTrack;
        rig.ctl->IsAccelerating = row.accelerating;
        rig.ctl->m_CurGear = row.gear;
        rig.ctl->SteadyVelocityFactor = 0.5f;
        EXPECT_NEAR(rig.ctl->GenDeltaRPM(), row.expected, 1e-3f);
    }
}

TEST_F(PhysicsControllerTest, TruckSuggestsTheGearForItsSpeed)
{
    Rig<SFXCTL_TruckPhysics> rig(eMM_TRUCK, Sound::CONTEXT_TRACTOR);
    EXPECT_EQ(rig.ctl->m_CurGear, FIRST_GEAR) << "an AI engine starts in first";
    const struct
    {
        float metresPerSecond;
        Gear gear;
    } rows[] = {{0.0f, FIRST_GEAR},  {20.0f, FIRST_GEAR}, {35.0f, SECOND_GEAR}, {41.0f, THIRD_GEAR},
                {60.0f, FOURTH_GEAR}, {90.0f, SEVENTH_GEAR}, {200.0f, SEVENTH_GEAR}};
    for (const auto &row : rows)
    {
        rig.car.mVel0 = bVector3(0.0f, row.metresPerSecond, 0.0f);
        EXPECT_EQ(rig.ctl->SuggestGear(), row.gear) << row.metresPerSecond << " m/s";
    }
}

// Above 9300 RPM the truck shifts up to the suggested gear (third to seventh), below its gear's
// downshift RPM it shifts down; the last gear announces the shift; reverse reads as first.
TEST_F(PhysicsControllerTest, TruckShiftsByRPMAndAnnouncesTheShift)
{
    Rig<SFXCTL_TruckPhysics> rig(eMM_TRUCK, Sound::CONTEXT_TRACTOR);
    rig.car.mVel0 = bVector3(41.0f, 0.0f, 0.0f); // suggests third
    rig.car.mDriveline.mGear = G_FIRST;
    rig.ctl->m_CurGear = rig.ctl->m_LastGear = SECOND_GEAR;
    rig.ctl->PhysicsRPM = 9500.0f;
    rig.ctl->UpdateGear();
    EXPECT_EQ(rig.ctl->m_CurGear, THIRD_GEAR);
    EXPECT_EQ(rig.ctl->m_LastGear, SECOND_GEAR);
    EXPECT_GE(rig.ctl->TargetRPMOffset, 0.0f);
    EXPECT_LT(rig.ctl->TargetRPMOffset, 700.0f);

    rig.ctl->m_CurGear = rig.ctl->m_LastGear = FOURTH_GEAR;
    rig.ctl->PhysicsRPM = SND_AI_DOWNSHIFT_RPMS[FOURTH_GEAR] - 1.0f;
    rig.ctl->UpdateGear();
    EXPECT_EQ(rig.ctl->m_CurGear, THIRD_GEAR);
    EXPECT_EQ(rig.ctl->m_LastGear, FOURTH_GEAR);

    rig.ctl->PhysicsRPM = 7000.0f; // between the two: the gear holds
    rig.ctl->m_CurGear = rig.ctl->m_LastGear = THIRD_GEAR;
    rig.ctl->UpdateGear();
    EXPECT_EQ(rig.ctl->m_CurGear, THIRD_GEAR);
    EXPECT_EQ(rig.ctl->m_LastGear, THIRD_GEAR);

    rig.car.mDriveline.mGear = G_REVERSE;
    rig.ctl->UpdateGear();
    EXPECT_EQ(rig.ctl->m_CurGear, FIRST_GEAR);
}

// While an up-shift stage plays the truck's RPM drops to the shift's landing point, unless the car
// has no maximum RPM; a down-shift stage holds 8000.
TEST_F(PhysicsControllerTest, TruckWithoutMaximumRPMKeepsItsRPMThroughAnUpshift)
{
    Rig<SFXCTL_TruckPhysics> rig(eMM_TRUCK, Sound::CONTEXT_TRACTOR);
    SFXCTL_Shifting shift;
    EXPECT_EQ(rig.ctl->GetController(0), SFXCTL_SHIFT);
    EXPECT_EQ(rig.ctl->GetController(1), -1);
    rig.ctl->AttachController(&shift);
    ASSERT_EQ(rig.ctl->m_pShiftCtl, &shift);

    shift.eShiftState = SHFT_UP_DISENGAGE;
    rig.car.mMaxRPM = 0.0f;
    rig.ctl->PhysicsRPM = 7777.0f;
    rig.ctl->UpdateRPM(0.1f);
    EXPECT_FLOAT_EQ(rig.ctl->PhysicsRPM, 7777.0f);

    rig.car.mMaxRPM = 6000.0f;
    rig.ctl->TargetRPMOffset = 250.0f;
    rig.ctl->UpdateRPM(0.1f);
    EXPECT_FLOAT_EQ(rig.ctl->PhysicsRPM, 3000.0f / 6000.0f * 10000.0f + 100.0f + 250.0f);

    shift.eShiftState = SHFT_DOWN_DISENGAGE;
    rig.ctl->UpdateRPM(0.1f);
    EXPECT_FLOAT_EQ(rig.ctl->PhysicsRPM, 8000.0f);

    shift.eShiftState = SHFT_NONE;
    rig.ctl->IsAccelerating = false;
    SetSpeedMPH(rig.car, 1.0f);
    rig.ctl->UpdateRPM(0.1f);
    EXPECT_FLOAT_EQ(rig.ctl->PhysicsRPM, 7950.0f) << "a standing truck idles down 50 a frame";
}

// ---- cut-scene and countdown revving ----

// A cut-scene car follows its slot's curve on the cut-scene's clock: a jump over several points
// advances past all of them, a point's own time still uses the segment that ends there, and past
// the last point the car leaves the curve keeping its values.
TEST_F(PhysicsControllerTest, CutSceneCurveFollowsTheClockAndLeavesPastItsEnd)
{
    LoadRevData({{}, {{0.0f, 1000, 0}, {1.0f, 3000, 100}, {2.0f, 5000, 100}, {3.0f, 4000, 0}, {4.0f, 2000, 0}}});
    Rig<SFXCTL_Physics> rig(eMM_PLAYERCAR, Sound::CONTEXT_PLAYER);
    rig.car.mNISCarID = 1;
    const EngRevDataPoint *first = mRevs->GetDataSet(1).DataPoints;

    rig.ctl->UpdateNIS(0.5f, 0.0f);
    EXPECT_EQ(rig.ctl->eCurNisRevingState, NIS_PATTERN_ON);
    EXPECT_EQ(rig.ctl->CarID, 1);
    EXPECT_FLOAT_EQ(rig.state->PhysRPM, 2000.0f);
    EXPECT_FLOAT_EQ(rig.state->PhysTRQ, 50.0f);

    rig.ctl->UpdateNIS(1.0f, 0.0f);
    EXPECT_EQ(rig.ctl->pRevData, first) << "time 1 ends the first segment";
    EXPECT_EQ(rig.ctl->NumDataPoints, 4);
    EXPECT_FLOAT_EQ(rig.state->PhysRPM, 3000.0f);

    rig.ctl->UpdateNIS(3.5f, 0.0f);
    EXPECT_EQ(rig.ctl->pRevData, first + 3);
    EXPECT_EQ(rig.ctl->NumDataPoints, 1);
    EXPECT_FLOAT_EQ(rig.state->PhysRPM, 3000.0f);
    EXPECT_FLOAT_EQ(rig.state->PhysTRQ, 0.0f);

    rig.ctl->UpdateNIS(9.0f, 0.0f);
    EXPECT_EQ(rig.ctl->eCurNisRevingState, NIS_OFF);
    EXPECT_FLOAT_EQ(rig.state->PhysRPM, 3000.0f) << "the last values stay";
    EXPECT_FLOAT_EQ(rig.ctl->PhysicsRPM, 3000.0f);
}

// Curve values are clamped to 1000 … 10000 RPM and 0 … 100 torque on output; a torque of exactly
// 30 is not accelerating.
TEST_F(PhysicsControllerTest, CurveValuesAreClampedOnOutput)
{
    LoadRevData({{{0.0f, 500, -20}, {1.0f, 12000, 150}, {2.0f, 6000, 30}, {3.0f, 6000, 31}}});
    Rig<SFXCTL_Physics> rig(eMM_AIRACECAR, Sound::CONTEXT_AIRACER);
    rig.car.mNISCarID = 0;
    const struct
    {
        float time, rpm, trq;
        bool accelerating;
    } rows[] = {{0.0f, 1000, 0, false},  {1.0f, 10000, 100, true}, {2.0f, 6000, 30, false},
                {3.0f, 6000, 31, true},  {0.0f, 1000, 0, false}};
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.time);
        rig.ctl->eCurNisRevingState = NIS_OFF; // each frame starts the curve again
        rig.ctl->UpdateNIS(row.time, 0.0f);
        EXPECT_FLOAT_EQ(rig.state->PhysRPM, row.rpm);
        EXPECT_FLOAT_EQ(rig.state->PhysTRQ, row.trq);
        EXPECT_FLOAT_EQ(rig.state->fTrottle, row.trq);
        EXPECT_EQ(rig.state->bIsAccelerating, row.accelerating);
    }
}

// A car without a slot, a slot of one point, and no loaded data leave the car to its physics.
TEST_F(PhysicsControllerTest, CarsWithoutACurveKeepTheirPhysics)
{
    LoadRevData({{{0.0f, 5000, 100}}, {{0.0f, 5000, 100}, {1.0f, 6000, 100}}});
    Rig<SFXCTL_Physics> rig(eMM_PLAYERCAR, Sound::CONTEXT_PLAYER);
    rig.state->PhysRPM = 1234.0f;
    for (int slot : {-1, 0, 16})
    {
        rig.car.mNISCarID = slot;
        rig.ctl->UpdateNIS(0.5f, 0.0f);
        EXPECT_EQ(rig.ctl->eCurNisRevingState, NIS_OFF) << slot;
        EXPECT_FLOAT_EQ(rig.state->PhysRPM, 1234.0f) << slot;
    }
    rig.car.mNISCarID = 1;
    mRevs->CloseNIS();
    rig.ctl->UpdateNIS(0.5f, 0.0f);
    EXPECT_FLOAT_EQ(rig.state->PhysRPM, 1234.0f) << "no data after the close";
}

// "QRev" arms a random pattern 5 … 11 for AI racers only; "RevOFF" drops the curve.
TEST_F(PhysicsControllerTest, RevMessagesArmPatternsForAIRacersOnly)
{
    Rig<SFXCTL_Physics> player(eMM_PLAYERCAR, Sound::CONTEXT_PLAYER);
    Rig<SFXCTL_Physics> cop(eMM_COPCAR, Sound::CONTEXT_COP);
    Rig<SFXCTL_Physics> racer(eMM_AIRACECAR, Sound::CONTEXT_AIRACER);
    player.ctl->eCurNisRevingState = cop.ctl->eCurNisRevingState = NIS_MERGE_WITH_PHYSICS;
    std::vector<int> drawn(13, 0);
    for (int i = 0; i < 200; ++i)
    {
        Deliver("QRev");
        ASSERT_TRUE(racer.ctl->PattternPlay);
        ASSERT_GE(racer.ctl->PatternNumber, 5);
        ASSERT_LE(racer.ctl->PatternNumber, 11);
        ++drawn[racer.ctl->PatternNumber];
    }
    for (int n = 5; n <= 11; ++n)
        EXPECT_GT(drawn[n], 0) << "pattern " << n;
    EXPECT_EQ(player.ctl->eCurNisRevingState, NIS_OFF);
    EXPECT_EQ(cop.ctl->eCurNisRevingState, NIS_OFF);
    EXPECT_FALSE(player.ctl->PattternPlay);
    EXPECT_FALSE(cop.ctl->PattternPlay);

    racer.ctl->pRevData = RevPat7.data();
    racer.ctl->eCurNisRevingState = NIS_PATTERN_ON;
    Deliver("RevOFF");
    EXPECT_EQ(racer.ctl->pRevData, nullptr);
    EXPECT_EQ(racer.ctl->eCurNisRevingState, NIS_OFF);
}

// During the countdown an AI racer plays its pattern in real time from its first point (even after
// a long cut-scene), then in the last second merges to its physics RPM at most 500 a frame.
TEST_F(PhysicsControllerTest, CountdownPatternMergesIntoThePhysicsAtMost500AFrame)
{
    CountdownHud hud;
    HudPlayer player(&hud);
    LoadRevData({{{0.0f, 1000, 0}, {100.0f, 9000, 100}}});
    Rig<SFXCTL_Physics> racer(eMM_AIRACECAR, Sound::CONTEXT_AIRACER);
    Rig<SFXCTL_Physics> human(eMM_PLAYERCAR, Sound::CONTEXT_PLAYER);
    for (auto *rig : {&racer, &human})
    {
        rig->car.mControlSource = CONTROL_HUMAN;
        rig->car.mEngine.mRPMPct = 1.0f; // the physics says 10000
        rig->car.mNISCarID = 0;
        rig->ctl->UpdateNIS(60.0f, 0.0f); // a long cut-scene on slot 0
        ASSERT_EQ(rig->ctl->eCurNisRevingState, NIS_PATTERN_ON);
    }
    mRevs->Start321Reving();
    GameFlowSndState[eNIS_321GO] = kGameFlowSndStateOn;
    const RevPattern pattern = GetRevPattern(racer.ctl->PatternNumber);

    const float dt = 0.1f;
    racer.ctl->UpdateParams(dt);
    human.ctl->UpdateParams(dt);
    EXPECT_EQ(racer.ctl->pRevData, pattern.points);
    EXPECT_FLOAT_EQ(racer.ctl->TimeIntoRev, dt);
    const EngRevDataPoint &a = pattern.points[0];
    const EngRevDataPoint &b = pattern.points[1];
    const float expected = a.RPM + (b.RPM - a.RPM) * (dt - a.time) / (b.time - a.time);
    EXPECT_NEAR(racer.state->PhysRPM, std::max(expected, 1000.0f), 0.5f);
    EXPECT_FLOAT_EQ(human.state->PhysRPM, 10000.0f) << "only AI racers rev to the countdown";

    hud.mSeconds = 0.5f;
    racer.ctl->UpdateParams(dt);
    EXPECT_EQ(racer.ctl->eCurNisRevingState, NIS_MERGE_WITH_PHYSICS);
    float last = racer.state->PhysRPM;
    ASSERT_LT(last, 9000.0f);
    for (int frame = 0; frame < 40 && last < 10000.0f; ++frame)
    {
        racer.ctl->UpdateParams(dt);
        const float now = racer.state->PhysRPM;
        EXPECT_LE(now - last, 500.01f);
        EXPECT_FLOAT_EQ(racer.state->PhysTRQ, 100.0f) << "pulling up to the physics";
        if (now < 10000.0f)
        {
            EXPECT_NEAR(now - last, 500.0f, 0.01f);
        }
        last = now;
    }
    EXPECT_FLOAT_EQ(last, 10000.0f);
    racer.ctl->UpdateParams(dt);
    EXPECT_FLOAT_EQ(racer.state->PhysTRQ, 0.0f) << "level with the physics";
    EXPECT_FLOAT_EQ(racer.state->PhysRPM, 10000.0f);
}
} // namespace
