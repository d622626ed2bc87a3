/*
 * Exercises the steering wheel device from both ends: scripted pads feed it wheel input, and a
 * fake car decides how hard it pushes back. The fixture puts a wheel on port 0 and passes a local
 * player to UpdateForces; speed, skid, contact and surface reach the device through the fakes
 * attached to that player's car. Port changes show up after Poll and car changes after Update, and
 * the results are read back from the shared library's record of the forces. That library and the
 * world clock outlive a test, so SetUp and TearDown bring them to a known state.
 */
#include "input/steering_wheel_device.h"

#include "attrib/attrib_key.h"
#include "gameplay/g_race_status.h"
#include "gameplay/igame_state.h"
#include "host/lg_wheels.h"
#include "main/timer.h"
#include "profile/player_settings.h"
#include "sim/istate_manager.h"
#include "sim/sim_surface.h"
#include "vehicle/isuspension.h"

#include "sim/sim_fakes.h"
#include "support/ai_fixture.h"
#include "support/own_process.h"
#include "support/scripted_pads.h"
#include "support/sim_fixture.h"
#include "support/suspension_fake.h"

#include <gtest/gtest.h>

#include <cstdlib>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
using testsupport::ScriptedPads;

// Built on the car, which is how the device finds its speed; negative values mean reversing.
class TestVehicle final : public aitest::TestVehicle
{
  public:
    explicit TestVehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    float GetSpeed() const override { return speed; }
    float speed = 0.0f; // m/s
};

// The front wheels' skid, contact and surface; nothing else is read.
class TestSuspension final : public testsupport::AbortingSuspension
{
  public:
    explicit TestSuspension(UTL::COM::Object *owner) : AbortingSuspension(owner) {}
    float GetWheelSkid(unsigned int wheel) const override { return skid[wheel]; }
    bool IsWheelOnGround(unsigned int wheel) const override { return onGround[wheel]; }
    const SimSurface &GetWheelRoadSurface(unsigned int wheel) const override { return surface[wheel]; }

    // Wheels 0 and 1 are the front pair and 2 and 3 the rear. The sign of a skid carries through
    // to the sign of the pull.
    float skid[4] = {};
    bool onGround[4] = {true, true, true, true};
    SimSurface surface[4];
};

// Left out of the fixture on purpose: a car without any input is a case of its own, so the
// transmission test attaches this part way through.
class TestInput final : public simtest::FakeIInput
{
  public:
    explicit TestInput(UTL::COM::Object *owner) : simtest::FakeIInput(owner) {}
    bool IsAutomaticShift() const override { return automatic; }
    bool automatic = true;
};

// The COM object is the first base because the player interface takes it as its owner, and bases
// are constructed in the order listed.
class TestPlayer final : public UTL::COM::Object, public simtest::FakeIPlayer
{
  public:
    TestPlayer() : UTL::COM::Object(1), simtest::FakeIPlayer(this) { AddToList(PLAYER_LOCAL); }
    ISimable *GetSimable() const override { return simable; }
    // The getter is const but must return a mutable pointer. Casting is well defined here because
    // the fixture's player is not a const object.
    PlayerSettings *GetSettings() const override { return const_cast<PlayerSettings *>(&settings); }
    bool InGameBreaker() const override { return gameBreaker; }

    ISimable *simable = nullptr;
    PlayerSettings settings;
    bool gameBreaker = false;
};

// Nothing passes this object to the device; existing is enough for its pause flag to be noticed.
// Its own game breaker answer stays false, so the halved pull in the skid test comes from the
// player's flag.
class TestGameState final : public UTL::COM::Object, public IGameState, public Sim::IStateManager
{
  public:
    TestGameState() : UTL::COM::Object(2), IGameState(this), Sim::IStateManager(this) {}
    bool InGameBreaker() const override { return false; }
    void RaceReset() override {}
    Sim::State OnManageState(Sim::State current) override { return current; }
    bool ShouldPauseInput() override { return pauseInput; }
    bool pauseInput = false;
};

// A wheel on port 0 of live pads, the shared wheel library reading it, and a local player whose
// car the test drives. The world clock is put back afterwards.
class SteeringWheel : public testing::Test
{
  public:
    void SetUp() override
    {
        // Saved before the assertion below: TearDown runs even when SetUp fails, and would
        // otherwise put back a timer that was never filled in.
        savedWorldTimer = WorldTimer;
        pads.Plug(0, HostPadKind::Wheel);
        Poll();
        player.simable = &car;
        ASSERT_TRUE(device.IsConnected());
        // Start from a known last speed and jolt time (both are kept per port across devices).
        SetWorldTime(0.0f);
        // Dropping from 30 to 0 and then repeating 0 leaves 0 as the remembered speed, so the
        // first Update of a test counts as a gain or no change, not as a collision.
        Update(30.0f);
        Update(0.0f);
        Update(0.0f);
    }
    // Clears every port, not just port 0, because some tests plug in more wheels.
    void TearDown() override
    {
        // The shared wheel library keeps what it last read: it must see the wheels go, or the
        // next test's pads would still be wheels to it.
        for (int port = 0; port < PAD_MAX_CONTROLLERS; ++port)
            pads.Unplug(port);
        Poll();
        WorldTimer = savedWorldTimer;
    }

    // The order matters: the ports are sampled first, and the library has to exist before the
    // wheels are polled. InitWheelSupport may be called each time because later calls keep the
    // library made by the first.
    void Poll()
    {
        pads.Sample();
        SteeringWheelDevice::InitWheelSupport();
        SteeringWheelDevice::PollWheels();
    }
    // One force step. The device compares this speed with the one from the previous call, so two
    // calls in a row describe a change of speed.
    void Update(float speed)
    {
        vehicle.speed = speed;
        device.UpdateForces(&player);
    }
    static void SetWorldTime(float seconds) { WorldTimer.SetTime(seconds); }
    // Returns a copy, so a result kept in a local does not follow later Updates; call again after
    // each one.
    static LGWheelForces Forces(int port = 0) { return SteeringWheelDevice::GetWheels()->GetForces(port); }
    // The state the device falls back to when it cannot or may not play driving forces: a strong
    // spring towards the centre, whatever the speed, and everything else stopped.
    void ExpectOnlyCentringSpring()
    {
        LGWheelForces f = Forces();
        EXPECT_TRUE(f.springPlaying);
        EXPECT_EQ(f.springSaturation, 187);
        EXPECT_EQ(f.springCoefficient, 187);
        EXPECT_FALSE(f.constantPlaying);
        EXPECT_FALSE(f.damperPlaying);
        EXPECT_FALSE(f.surfacePlaying);
        EXPECT_FALSE(f.airbornePlaying);
    }

    // Public because the lambdas in the missing pieces test reach these through a SteeringWheel
    // reference, which protected access from the derived test class would not allow. Declaration
    // order counts too: the car comes before the vehicle and suspension built on it, and is
    // destroyed after them.
    ScriptedPads pads;
    SteeringWheelDevice device{0};
    aitest::TestCar car;
    TestVehicle vehicle{car};
    TestSuspension suspension{&car};
    TestPlayer player;
    TestGameState gameState;
    Timer savedWorldTimer;
};

// Spring and damper share out the same 85 by speed. At 10 m/s each gets half, 42.5 cut to 42; at
// rest the damper has it all, and at 25 m/s in either direction the spring does.
TEST_F(SteeringWheel, SpringAndDamperFollowTheSpeed)
{
    Update(10.0f);
    LGWheelForces f = Forces();
    EXPECT_TRUE(f.springPlaying);
    EXPECT_EQ(f.springOffset, 0);
    EXPECT_EQ(f.springSaturation, 42) << "integer(85 x 0.5)";
    EXPECT_EQ(f.springCoefficient, 85);
    EXPECT_TRUE(f.damperPlaying);
    EXPECT_EQ(f.damperCoefficient, 42);

    Update(-25.0f); // reversing fast: full centring, no damping
    EXPECT_EQ(Forces().springSaturation, 85);
    EXPECT_EQ(Forces().damperCoefficient, 0);
    Update(0.0f);
    EXPECT_EQ(Forces().springSaturation, 0);
    EXPECT_EQ(Forces().damperCoefficient, 85);
    EXPECT_EQ(device.GetSteeringType(), ISteeringWheel::kWheelSpeedSensitive);
}

// The front skids are added and scaled by 100: 0.5 + 0.3 gives 80, and 0.85 of that is 68. With
// -4.0 the sum is -3.7, or -370, which is limited to -255 and becomes -216.75, cut to -216.
TEST_F(SteeringWheel, SkidPullsTheWheel)
{
    suspension.skid[0] = 0.5f;
    suspension.skid[1] = 0.3f;
    suspension.skid[2] = 9.0f; // rear wheels do not count
    Update(10.0f);
    EXPECT_TRUE(Forces().constantPlaying);
    EXPECT_EQ(Forces().constantMagnitude, 68) << "0.85 x 80";
    EXPECT_EQ(Forces().constantDirection, 270);

    suspension.skid[0] = -4.0f;
    Update(10.0f);
    EXPECT_EQ(Forces().constantMagnitude, -216) << "clamped to -255 before scaling";

    player.gameBreaker = true;
    Update(10.0f);
    EXPECT_EQ(Forces().constantMagnitude, -108) << "half in the game breaker";
    player.gameBreaker = false;

    Update(0.5f);
    EXPECT_EQ(Forces().constantMagnitude, 0) << "no pull at walking pace";
}

// Uses the same skid that pulls the wheel in other races, so the missing constant force is due to
// the race type. The race status is not passed on either; it only has to be alive during the
// Update.
TEST_F(SteeringWheel, DragRaceHoldsTheWheelStraightWithoutSkidPull)
{
    GRaceParameters parameters(GRace::kRaceType_Drag);
    GRaceStatus race(&parameters);
    suspension.skid[0] = 0.5f;
    Update(10.0f);
    EXPECT_EQ(Forces().springSaturation, 187);
    EXPECT_EQ(Forces().springCoefficient, 187);
    EXPECT_FALSE(Forces().constantPlaying);
}

TEST_F(SteeringWheel, MissingPiecesLeaveOnlyTheCentringSpring)
{
    struct Case
    {
        // The lambdas capture nothing, so they convert to plain function pointers and take the
        // fixture as an argument instead.
        const char *what;
        void (*spoil)(SteeringWheel &);
        void (*mend)(SteeringWheel &);
    } cases[] = {
        {"rumble off", [](SteeringWheel &t) { t.player.settings.Rumble = false; },
         [](SteeringWheel &t) { t.player.settings.Rumble = true; }},
        {"input paused", [](SteeringWheel &t) { t.gameState.pauseInput = true; },
         [](SteeringWheel &t) { t.gameState.pauseInput = false; }},
        {"no car", [](SteeringWheel &t) { t.player.simable = nullptr; },
         [](SteeringWheel &t) { t.player.simable = &t.car; }},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each round first proves that the pull is playing. Without that, forces left stopped by
        // the previous case would let this one pass for nothing.
        suspension.skid[0] = 0.5f;
        Update(10.0f);
        ASSERT_TRUE(Forces().constantPlaying);
        c.spoil(*this);
        Update(10.0f);
        ExpectOnlyCentringSpring();
        c.mend(*this);
    }
    device.UpdateForces(nullptr);
    ExpectOnlyCentringSpring();
}

// A jolt needs a loss above 4 m/s and a pause since the last jolt. Its strength is (loss - 4) / 15
// of full: 19 m/s lost gives 15 / 15, or 216, and 12 m/s lost gives 8 / 15 of 216.75, which is
// 115.
TEST_F(SteeringWheel, JoltsOnlyOnASuddenLossOfSpeed)
{
    SetWorldTime(10.0f);
    Update(20.0f);
    // Counted from here because the library's tally carries over from SetUp and earlier tests.
    u32 jolts = Forces().frontalCollisions;
    Update(1.0f); // 19 m/s lost
    EXPECT_EQ(Forces().frontalCollisions, jolts + 1);
    EXPECT_EQ(Forces().lastFrontalMagnitude, 216) << "full strength";

    SetWorldTime(11.0f);
    Update(20.0f); // a gain of 19 m/s is no collision
    EXPECT_EQ(Forces().frontalCollisions, jolts + 1);
    SetWorldTime(11.05f);
    Update(5.0f); // 15 lost
    EXPECT_EQ(Forces().frontalCollisions, jolts + 2);
    SetWorldTime(11.1f);
    Update(20.0f);
    Update(5.0f); // 15 lost again, within 0.15 s of the last jolt
    EXPECT_EQ(Forces().frontalCollisions, jolts + 2);

    SetWorldTime(12.0f);
    Update(12.0f);
    Update(0.0f); // 12 lost: (12 - 4) / 15 of full
    EXPECT_EQ(Forces().frontalCollisions, jolts + 3);
    EXPECT_EQ(Forces().lastFrontalMagnitude, 115);
    Update(20.0f);
    // A full second after the last jolt, so only the small loss can be what prevents another.
    SetWorldTime(13.0f);
    Update(16.5f); // 3.5 lost: below the threshold
    EXPECT_EQ(Forces().frontalCollisions, jolts + 3);
}

// The rear wheels stay on the ground throughout, which shows that they do not keep the effect from
// starting.
TEST_F(SteeringWheel, AirborneWhileNoFrontWheelTouches)
{
    suspension.onGround[0] = false;
    Update(10.0f);
    EXPECT_FALSE(Forces().airbornePlaying) << "one front wheel still on the ground";
    suspension.onGround[1] = false;
    Update(10.0f);
    EXPECT_TRUE(Forces().airbornePlaying);
    suspension.onGround[0] = true;
    Update(10.0f);
    EXPECT_FALSE(Forces().airbornePlaying);
}

// The shift mode is picked up during UpdateForces, so each change needs an Update before it is
// checked.
TEST_F(SteeringWheel, ManualTransmissionFollowsTheCarsShifting)
{
    Update(10.0f);
    EXPECT_FALSE(device.IsManualTransmission()) << "no input on the car";
    TestInput input(&car);
    input.automatic = false;
    Update(10.0f);
    EXPECT_TRUE(device.IsManualTransmission());
    input.automatic = true;
    Update(10.0f);
    EXPECT_FALSE(device.IsManualTransmission());
}

// The "null" and "unknown" surfaces set no fields, so they add nothing to a mean. The class has to
// be described and exported before collections are made from it.
void AddSurfaces(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    schema.Class("simsurface")
        .Field("WheelEffectFrequency", "unsigned short")
        .Field("WheelEffectIntensity", "unsigned char")
        .Field("WheelSurfaceEffect", "int");
    db.ExportClass("simsurface");
    db.Collection("simsurface", "null");
    db.Collection("simsurface", "unknown");
    db.Collection("simsurface", "cobbles")
        .Set("WheelEffectFrequency", testsupport::AttribValue::Of<uint16_t>(30))
        .Set("WheelEffectIntensity", testsupport::AttribValue::Of<uint8_t>(100))
        .Set("WheelSurfaceEffect", testsupport::AttribValue::Of<int32_t>(kSquare));
    db.Collection("simsurface", "gravel")
        .Set("WheelEffectFrequency", testsupport::AttribValue::Of<uint16_t>(51))
        .Set("WheelEffectIntensity", testsupport::AttribValue::Of<uint8_t>(41))
        .Set("WheelSurfaceEffect", testsupport::AttribValue::Of<int32_t>(kTriangle));
}

TEST_F(SteeringWheel, FrontSurfacesVibrateTheWheel)
{
    testsupport::SimHarness vault({}, {}, &AddSurfaces);
    // Stops before InitSystem if loading failed, so no shutdown is owed on that path.
    ASSERT_TRUE(vault.IsLoaded());
    SimSurface::InitSystem();
    suspension.surface[0] = SimSurface(Attrib::StringToKey("cobbles"));
    suspension.surface[1] = SimSurface(Attrib::StringToKey("gravel"));
    // A rear wheel on gravel: counting it would raise the mean period from 40 to 44.
    suspension.surface[2] = SimSurface(Attrib::StringToKey("gravel"));

    Update(10.0f);
    LGWheelForces f = Forces();
    EXPECT_TRUE(f.surfacePlaying);
    EXPECT_EQ(f.surfaceType, 3) << "the square wave of wheel 0's surface";
    EXPECT_EQ(f.surfacePeriod, 40) << "mean of 30 and 51";
    EXPECT_EQ(f.surfaceMagnitude, 29) << "0.85 x 70.5 x 0.5";

    suspension.onGround[0] = false; // wheel 0 reads the null surface
    Update(20.0f);
    EXPECT_EQ(Forces().surfaceType, 2);
    EXPECT_EQ(Forces().surfacePeriod, 25);
    EXPECT_EQ(Forces().surfaceMagnitude, 17);
    // The suspension belongs to the fixture and outlives the local vault, so its surfaces are
    // reset while the vault and the surface system are still there.
    suspension.surface[0] = suspension.surface[1] = suspension.surface[2] = SimSurface();
    SimSurface::ShutdownSystem();
}

TEST_F(SteeringWheel, ReadsTheWheelIntoItsScalars)
{
    enum
    {
        // The order is the layout ReadInput writes, so an entry moved here would make the checks
        // look at the wrong slot.
        DOWN,
        UP,
        LEFT_PAD,
        RIGHT_PAD,
        TRIGGER_L,
        TRIGGER_R,
        X,
        Y,
        A,
        B,
        Z,
        W_LEFT,
        W_RIGHT,
        START,
        X_ALT,
        Y_ALT
    };
    float v[SteeringWheelDevice::kNumWheelScalars];
    // Deactivated first, so that being active afterwards can only come from ReadInput.
    device.Deactivated();
    device.ReadInput(v);
    EXPECT_TRUE(device.IsActivated());
    EXPECT_EQ(v[W_LEFT], 0.0f) << "centred";
    EXPECT_EQ(v[W_RIGHT], 0.0f);

    HostPadPort &port = pads.Port(0);
    port.status.button = PAD_BUTTON_DOWN | PAD_BUTTON_A | PAD_BUTTON_START | PAD_TRIGGER_Z;
    // Rotation is signed with right positive, and each side has its own scalar that stays 0 while
    // the wheel is turned the other way. Paddles and pedals run from 0 to 255, so 51 reads as 0.2
    // and 102 as 0.4.
    port.wheel.rotation = 127;
    port.wheel.paddle[0] = 51;
    port.wheel.paddle[1] = 255;
    port.wheel.pedal[0] = 102;
    port.wheel.pedal[1] = 204;
    Poll();
    device.ReadInput(v);
    EXPECT_EQ(v[DOWN], 1.0f);
    EXPECT_EQ(v[UP], 0.0f);
    EXPECT_EQ(v[A], 1.0f);
    EXPECT_EQ(v[B], 0.0f);
    EXPECT_EQ(v[Z], 1.0f);
    EXPECT_EQ(v[START], 1.0f);
    EXPECT_FLOAT_EQ(v[TRIGGER_L], 0.2f);
    EXPECT_EQ(v[TRIGGER_R], 1.0f);
    EXPECT_EQ(v[W_RIGHT], 1.0f) << "full right";
    EXPECT_EQ(v[W_LEFT], 0.0f);
    // The paddles are crossed here: paddle 1 feeds X_ALT and paddle 0 feeds Y_ALT. The pedal
    // values set above are ignored until separatePedals is on, and then pedal 0 feeds X_ALT and
    // pedal 1 feeds Y_ALT.
    EXPECT_EQ(v[X_ALT], 1.0f) << "the paddles stand in for pedals";
    EXPECT_FLOAT_EQ(v[Y_ALT], 0.2f);

    // One step further from zero than the right end, yet it must still read exactly 1.
    port.wheel.rotation = -128;
    port.wheel.separatePedals = true;
    Poll();
    device.ReadInput(v);
    EXPECT_EQ(v[W_LEFT], 1.0f) << "full left";
    EXPECT_EQ(v[W_RIGHT], 0.0f);
    EXPECT_FLOAT_EQ(v[X_ALT], 0.4f);
    EXPECT_FLOAT_EQ(v[Y_ALT], 0.8f);

    port.wheel.rotation = 64;
    Poll();
    device.ReadInput(v);
    float x = 64.0f / 127.0f;
    // The response is softer around the centre and still reaches 1 at full lock: x = 0.504 gives
    // about 0.429.
    EXPECT_FLOAT_EQ(v[W_RIGHT], 0.8f * x + 0.2f * x * x * x);

    pads.Unplug(0);
    Poll();
    // Filled with a value the device would not produce, so the zeros below must have been written
    // by ReadInput.
    for (float &value : v)
        value = 7.0f;
    device.ReadInput(v);
    for (float value : v)
        EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(device.GetSteeringType(), ISteeringWheel::kGamePad);
    Update(10.0f); // no wheel: nothing happens
}

// Ports 1 and 2 lie on either side of the limit. Both get a damper first so that stopping, or not
// stopping, can be seen.
TEST_F(SteeringWheel, FrontEndStopsTheFirstTwoWheels)
{
    pads.Plug(1, HostPadKind::Wheel);
    pads.Plug(2, HostPadKind::Wheel);
    Poll();
    SteeringWheelDevice::GetWheels()->PlayDamperForce(1, 50);
    SteeringWheelDevice::GetWheels()->PlayDamperForce(2, 50);
    SteeringWheels_StopAllForces();
    EXPECT_FALSE(Forces(1).damperPlaying);
    EXPECT_EQ(Forces(1).springSaturation, 200);
    EXPECT_EQ(Forces(1).springCoefficient, 200);
    EXPECT_TRUE(Forces(2).damperPlaying) << "port 2 is left alone";
}

// The library lasts as long as the process, so its absence can only be checked where no other test
// has created it. PollWheels is not called, which shows that InitWheelSupport itself finds the
// wheel and sets its spring to 180.
TEST(SteeringWheelOwnProcessTest, WheelSupportStartsOnceAndCentresConnectedWheels)
{
    SKIP_IN_A_SHARED_PROCESS();
    ScriptedPads pads;
    SteeringWheelDevice device(3);
    EXPECT_FALSE(device.IsConnected()) << "no library yet";
    pads.Plug(3, HostPadKind::Wheel);
    pads.Sample();
    SteeringWheelDevice::InitWheelSupport();
    LGWheels *wheels = SteeringWheelDevice::GetWheels();
    ASSERT_NE(wheels, nullptr);
    EXPECT_TRUE(device.IsConnected());
    EXPECT_EQ(wheels->GetForces(3).springSaturation, 180);
    EXPECT_EQ(wheels->GetForces(3).springCoefficient, 180);
    SteeringWheelDevice::InitWheelSupport();
    EXPECT_EQ(SteeringWheelDevice::GetWheels(), wheels);
}
} // namespace

#pragma GCC diagnostic pop
