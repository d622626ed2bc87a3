#include "gameplay/local_player.h"

#include "ai/ihuman_ai.h"
#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "gameplay/igame_state.h"
#include "hud/fe_eng_hud.h"
#include "input/ifeedback.h"
#include "input/isteering_wheel.h"
#include "main/event_queue.h"
#include "profile/fe_database_entry.h"
#include "sim/iactivity.h"
#include "sim/istate_manager.h"
#include "sim/sim_attachments.h"
#include "sim/sim_collision.h"
#include "sim/sim_fakes.h"
#include "sim/sim_surface.h"
#include "support/ai_fixture.h"
#include "support/input_fixture.h"
#include "support/sim_fixture.h"
#include "support/suspension_fake.h"
#include "vehicle/iengine.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/input_controls.h"
#include "vehicle/ispikeable.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace local_player_test
{

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
using Log = std::vector<std::string>;

// Gives four wheels the same road and the same negative slip and skid. The log is expected to hold
// 0.5 and 0.25, so the readings of -0.5 and -0.25 also check that the player hands on positive
// amounts.
class Suspension final : public testsupport::AbortingSuspension
{
  public:
    explicit Suspension(UTL::COM::Object *owner) : AbortingSuspension(owner) {}
    unsigned int GetNumWheels() const override { return 4; }
    bool IsWheelOnGround(unsigned int wheel) const override { return onGround[wheel]; }
    const SimSurface &GetWheelRoadSurface(unsigned int wheel) const override { return road; }
    float GetWheelSlip(unsigned int wheel) const override { return -0.5f; }
    float GetWheelSkid(unsigned int wheel) const override { return -0.25f; }

    // A test clears an entry to lift that wheel; slip and skid stay the same, so a change in the
    // logged surface comes from ground contact alone.
    bool onGround[4] = {true, true, true, true};
    SimSurface road;
};

// Serves as engine and gearbox in one object. The readings are picked to give a round result: revs
// of 4000 between a minimum of 1000 and a redline of 7000 are (4000 - 1000) / (7000 - 1000) = 0.5,
// the figure expected in the "rpm" line. HasNOS is false while the other NOS queries abort, so the
// player must not ask for capacity or engagement on a car without it.
class Engine final : public IEngine, public ITransmission
{
  public:
    explicit Engine(UTL::COM::Object *owner) : IEngine(owner), ITransmission(owner) {}
    float GetRPM() const override { return rpm; }
    float GetRedline() const override { return 7000.0f; }
    float GetMinRPM() const override { return 1000.0f; }
    bool HasNOS() const override { return false; }
    bool IsGearChanging() const override { return true; }
    ShiftPotential GetShiftPotential() const override { return SHIFT_POTENTIAL_UP; }
    float rpm = 4000.0f;

    float GetMaxRPM() const override { std::abort(); }
    float GetPeakTorqueRPM() const override { std::abort(); }
    void MatchSpeed(float speed) override { std::abort(); }
    float GetNOSCapacity() const override { std::abort(); }
    bool IsNOSEngaged() const override { std::abort(); }
    float GetNOSFlowRate() const override { std::abort(); }
    float GetNOSBoost() const override { std::abort(); }
    void ChargeNOS(float amount) override { std::abort(); }
    float GetMaxHorsePower() const override { std::abort(); }
    float GetMinHorsePower() const override { std::abort(); }
    float GetHorsePower() const override { std::abort(); }
    GearID GetGear() const override { std::abort(); }
    GearID GetTopGear() const override { std::abort(); }
    bool Shift(GearID gear) override { std::abort(); }
    bool IsReversing() const override { std::abort(); }
    float GetSpeedometer() const override { std::abort(); }
    float GetMaxSpeedometer() const override { std::abort(); }
    float GetDriveTorque() const override { std::abort(); }
    float GetShiftPoint(GearID from, GearID to) const override { std::abort(); }
    ShiftStatus GetShiftStatus() const override { std::abort(); }
};

// Holds the throttle at 0.75, which comes back as the second number of the "rpm" line. The member
// initializer clears the controls first and the constructor body then sets the gas, so the other
// controls stay at their defaults.
class Input final : public simtest::FakeIInput
{
  public:
    explicit Input(UTL::COM::Object *owner) : simtest::FakeIInput(owner) { controls.fGas = 0.75f; }
    const InputControls &GetControls() const override { return controls; }
    InputControls controls{};
};

// Answers that the AI is not in control; this is the one question a tick may put to it, as the
// rest abort.
class HumanAI final : public IHumanAI
{
  public:
    explicit HumanAI(UTL::COM::Object *owner) : IHumanAI(owner) {}
    bool GetAiControl() const override { return false; }
    bool ChangeDragLanes(bool left) override { std::abort(); }
    bool IsPlayerSteering() override { std::abort(); }
    void SetAiControl(bool aiControl) override { std::abort(); }
    void SetWorldMoment(const UMath::Vector3 &position, float radius) override { std::abort(); }
    const UMath::Vector3 &GetWorldMomentPosition() const override { std::abort(); }
    float GetWorldMomentRadius() const override { std::abort(); }
    void ClearWorldMoment() override { std::abort(); }
    bool IsFacingWrongWay() const override { std::abort(); }
};

// Marks wheel 1 as blown and the others as whole, so a single wheel in the feedback log should
// change its surface to dirt.
class Spikes final : public ISpikeable
{
  public:
    explicit Spikes(UTL::COM::Object *owner) : ISpikeable(owner) {}
    eTireDamage GetTireDamage(unsigned int wheel) const override
    {
        return wheel == 1 ? TIRE_DAMAGE_BLOWN : TIRE_DAMAGE_NONE;
    }
    unsigned int GetNumBlowouts() const override { std::abort(); }
    void Puncture(unsigned int wheel) override { std::abort(); }
};

// Sabotaged but not blown. The test still expects "blown 1", so either condition alone has to be
// enough for the player to report a dead engine.
class EngineDamage final : public IEngineDamage
{
  public:
    explicit EngineDamage(UTL::COM::Object *owner) : IEngineDamage(owner) {}
    bool IsBlown() const override { return false; }
    bool IsSabotaged() const override { return true; }
    void Blow() override { std::abort(); }
    void Sabotage(float time) override { std::abort(); }
    void Repair() override { std::abort(); }
};

// The speedometer and speed a test sets.
class CarVehicle final : public aitest::TestVehicle
{
  public:
    explicit CarVehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    // The three speed readings share one field, so a test cannot set the speedometer and the real
    // speed apart.
    float GetSpeedometer() const override { return speedometer; }
    float GetSpeed() const override { return speedometer; }
    float GetAbsoluteSpeed() const override { return speedometer; }
    float speedometer = 0.0f; // m/s
};

// A car a player can drive: attachable, with the interfaces force feedback reads.
class Car final : public aitest::TestCar, public IAttachable
{
  public:
    // The parts are built with the car as their owner, while mAttachments is still to be set; the
    // attachment list is created in the body, after they exist. Attach, Detach and IsAttached use
    // it without a check, so they may be called only once construction is done.
    Car() : IAttachable(this), vehicle(*this), suspension(this), engine(this), input(this), human(this)
    {
        mAttachments = new Sim::Attachments(this);
    }
    ~Car() override { delete mAttachments; }

    bool Attach(UTL::COM::IUnknown *object) override { return mAttachments->Attach(object); }
    bool Detach(UTL::COM::IUnknown *object) override { return mAttachments->Detach(object); }
    bool IsAttached(const UTL::COM::IUnknown *object) const override { return mAttachments->IsAttached(object); }
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    Sim::Attachments *GetAttachments() const override { return mAttachments; }

    CarVehicle vehicle;
    Suspension suspension;
    Engine engine;
    Input input;
    HumanAI human;
    // Spikes and engine damage start out null. A test creates one with the car as owner to give
    // the car that interface partway through, which lets the same test compare reports with and
    // without it.
    std::unique_ptr<Spikes> spikes;
    std::unique_ptr<EngineDamage> damage;

  private:
    Sim::Attachments *mAttachments = nullptr;
};

// Turns a surface into a word for the log by comparing collection keys. A surface that is neither
// dirt nor asphalt reads as "null", the "unknown" collection included.
std::string SurfaceName(const SimSurface &surface)
{
    if (surface.GetCollection() == Attrib::StringToKey("dirt"))
        return "dirt";
    if (surface.GetCollection() == Attrib::StringToKey("asphalt"))
        return "asphalt";
    return "null";
}

// Records calls as text in a log it does not own, so the log must outlive it. Some arguments are
// left out of the lines: road noise drops the axle flag and speed, the rpm line drops its middle
// value, and NOS drops both. A wrong value there would not fail a test.
class Feedback final : public UTL::COM::Object, public IFeedback
{
  public:
    explicit Feedback(Log &log) : UTL::COM::Object(1), IFeedback(this), mLog(log) {}
    void PauseEffects() override { mLog.push_back("pause"); }
    void ResumeEffects() override { mLog.push_back("resume"); }
    void ResetEffects() override { mLog.push_back("reset"); }
    void BeginUpdate() override { mLog.push_back("begin"); }
    void EndUpdate() override { mLog.push_back("end"); }
    void UpdateRoadNoise(bool front, const SimSurface &surface, float speed) override
    {
        mLog.push_back("noise " + SurfaceName(surface));
    }
    void UpdateTireSkid(bool front, const SimSurface &surface, float amount) override
    {
        mLog.push_back("skid " + std::to_string(front) + " " + SurfaceName(surface) + " " + std::to_string(amount));
    }
    void UpdateTireSlip(bool front, const SimSurface &surface, float amount) override
    {
        mLog.push_back("slip " + std::to_string(front) + " " + SurfaceName(surface) + " " + std::to_string(amount));
    }
    void UpdateRPM(float rpm, float value, float throttle) override
    {
        mLog.push_back("rpm " + std::to_string(rpm) + " " + std::to_string(throttle));
    }
    void UpdateShiftPotential(ShiftPotential potential) override
    {
        mLog.push_back("potential " + std::to_string(potential));
    }
    void UpdateNOS(bool engaged, float capacity) override { mLog.push_back("nos"); }
    void UpdateEngineBlown(bool blown) override { mLog.push_back("blown " + std::to_string(blown)); }
    void UpdateShifting(bool shifting) override { mLog.push_back("shifting " + std::to_string(shifting)); }
    void ReportCollision(const Sim::Collision::Info &info, bool objectIsB) override
    {
        mLog.push_back("collision " + std::to_string(objectIsB));
    }

  private:
    Log &mLog;
};

// Starts disconnected, so the pad's effects are what a tick reports until a test sets the flag. It
// logs a null player differently, which makes the "forces" line also prove that a player was
// passed.
class Wheel final : public UTL::COM::Object, public ISteeringWheel
{
  public:
    explicit Wheel(Log &log) : UTL::COM::Object(1), ISteeringWheel(this), mLog(log) {}
    void UpdateForces(IPlayer *player) override { mLog.push_back(player != nullptr ? "forces" : "forces null"); }
    void ReadInput(float *values) override { std::abort(); }
    bool IsConnected() const override { return connected; }
    SteeringType GetSteeringType() const override { return kWheelSpeedSensitive; }
    bool connected = false;

  private:
    Log &mLog;
};

// A pad with force feedback and a wheel behind it.
class Pad final : public testsupport::TestInputDevice
{
  public:
    explicit Pad(Log &log) : testsupport::TestInputDevice(0, {"A"}), feedback(log), wheel(log) {}
    UTL::COM::Object *GetInterfaces() override { return &feedback; }
    UTL::COM::Object *GetSecondaryDevice() override { return &wheel; }
    Feedback feedback;
    Wheel wheel;
};

// Never asks for an input pause, reports no breaker and keeps whatever state it is given, so it
// adds no change of its own to the feedback tests.
class GameState final : public UTL::COM::Object, public IGameState, public Sim::IStateManager
{
  public:
    GameState() : UTL::COM::Object(2), IGameState(this), Sim::IStateManager(this) {}
    bool InGameBreaker() const override { return false; }
    void RaceReset() override {}
    Sim::State OnManageState(Sim::State current) override { return current; }
    bool ShouldPauseInput() override { return false; }
};

// Passed to the harness as a callback to add the surface data. The names must match the strings
// hashed in SurfaceName and in the fixture's SetUp, or those keys would name no collection here.
void AddSurfaces(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    schema.Class("simsurface").Field("WheelEffectFrequency", "unsigned short");
    db.ExportClass("simsurface");
    db.Collection("simsurface", "null");
    db.Collection("simsurface", "unknown");
    db.Collection("simsurface", "dirt");
    db.Collection("simsurface", "asphalt");
}

// The speedometer reading (m/s) whose mph product is exactly mph, as the breaker computes it.
float MpsFor(float mph)
{
    // Dividing and multiplying back can land a rounding step away from mph, enough to put a limit
    // test on the wrong side. The first loop climbs until the product is at least mph and the
    // second walks down until it is no more than mph, so the result never reads above the wanted
    // speed. Both loops move one float at a time and expect a positive speed below 1000 m/s.
    float mps = mph / LocalPlayer::kMpsToMph;
    while (mps * LocalPlayer::kMpsToMph < mph)
        mps = std::nextafter(mps, 1000.0f);
    while (mps * LocalPlayer::kMpsToMph > mph)
        mps = std::nextafter(mps, 0.0f);
    return mps;
}

class LocalPlayerTest : public ::testing::Test
{
  protected:
    // The order matters: the simulation, events, surfaces and front-end database are in place
    // before the player is created, and the surface system is up before the car's road is looked
    // up by key. A failed assertion here skips the test body, yet TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
        EventManager::Init();
        SimSurface::InitSystem();
        FEDatabase = &database;
        Sim::IEntity *entity = Sim::IEntity::CreateInstance(UCrc32("LocalPlayer"), Sim::Param());
        // The factory returns the entity interface, and the cast recovers the concrete class the
        // tests call. A null result stays null through the cast, so the next assertion catches it.
        player = static_cast<LocalPlayer *>(entity);
        ASSERT_NE(player, nullptr);
        car.suspension.road = SimSurface(Attrib::StringToKey("asphalt"));
    }
    // Undoes SetUp with the player first, while the services around it still exist. The car is a
    // fixture member and outlives this method, so its road surface is replaced by an empty one
    // before the surface system shuts down. Queued events are run before the simulation goes.
    // Deleting a null player is harmless, which a test that destroys its own player relies on.
    void TearDown() override
    {
        delete player;
        car.suspension.road = SimSurface();
        FEDatabase = nullptr;
        EventManager::RunEvents();
        SimSurface::ShutdownSystem();
        sim.Shutdown();
    }

    // Can be called again to change speed: the car is attached only if the player has none, so
    // later calls just move the speedometer and cause no new attach.
    void Drive(float mps)
    {
        car.vehicle.speedometer = mps;
        if (player->GetSimable() == nullptr)
            player->Attach(static_cast<ISimable *>(&car));
    }
    // OnTask returns true for the player's own HUD task. A failed assertion leaves this helper but
    // not the calling test, so a loop of ticks carries on.
    void Tick(float dT) { ASSERT_TRUE(player->OnTask(player->GetHudTask(), dT)); }
    // The time scale the next steps run at.
    void Scale(float speed)
    {
        sim.Kernel()->mSpeed = speed;
        sim.Step();
    }
    // True when an EPursuitBreaker (or any event) was made since the last drain.
    static bool EventMade()
    {
        // The queue must be read before it is drained. Draining makes each answer cover only the
        // time since the last drain, so a caller runs the events first if earlier steps may have
        // queued some.
        const bool made = EventManager::EventsQueued();
        EventManager::RunEvents();
        return made;
    }

    // Declared ahead of the car and database, so it is built before them and destroyed after them.
    testsupport::SimHarness sim{testsupport::SimTaskOrder(), testsupport::SimSubSystemNames(), &AddSurfaces};
    cFrontendDatabase database;
    Car car;
    LocalPlayer *player = nullptr;
};

// Follows one player from creation to deletion: it must join the entity and player lists, own an
// attached speech object, link to the car while driving and leave the player lists when destroyed.
// Before setup it has port -1, no settings and a full charge.
TEST_F(LocalPlayerTest, TheFactoryMakesAListedPlayerWithItsSpeechAndTask)
{
    EXPECT_EQ(IPlayer::First(PLAYER_LOCAL), static_cast<IPlayer *>(player));
    EXPECT_EQ(IPlayer::First(PLAYER_ALL), static_cast<IPlayer *>(player));
    EXPECT_EQ(Sim::IEntity::First(Sim::ENTITY_PLAYERS), static_cast<Sim::IEntity *>(player));
    ASSERT_NE(player->GetSpeech(), nullptr);
    EXPECT_TRUE(player->IsAttached(player->GetSpeech()));
    EXPECT_NE(player->GetHudTask(), nullptr);
    EXPECT_FALSE(player->OnTask(nullptr, 0.1f));
    EXPECT_TRUE(player->IsLocal());
    EXPECT_EQ(player->GetControllerPort(), -1);
    EXPECT_EQ(player->GetSettings(), nullptr);
    EXPECT_FLOAT_EQ(player->GetGameBreakerCharge(), 1.0f);

    // The car's collisions reach the player once it is attached, and its speech follows the car.
    Drive(MpsFor(40.0f));
    EXPECT_EQ(player->GetSimable(), static_cast<ISimable *>(&car));
    // The breaker is switched on here so that the detach below has something to end.
    ASSERT_TRUE(player->ToggleGameBreaker());
    EXPECT_TRUE(Sim::Collision::IsListening(player, car.GetInstanceHandle()));
    EXPECT_TRUE(player->GetSpeech()->GetAttachments()->IsAttached(&car.vehicle));
    player->Detach(static_cast<ISimable *>(&car));
    EXPECT_FALSE(Sim::Collision::IsListening(player, car.GetInstanceHandle()));
    EXPECT_FALSE(player->InGameBreaker()) << "the car's detach ends the breaker";
    EXPECT_EQ(player->GetSimable(), nullptr);

    delete player;
    // Cleared so that TearDown does not delete the same player twice.
    player = nullptr;
    EXPECT_EQ(IPlayer::First(PLAYER_LOCAL), nullptr);
    EXPECT_EQ(IPlayer::First(PLAYER_ALL), nullptr);
}

// Pins the speed limit as inclusive: 29.9 mph is refused and 30.0 is accepted. Switching on and
// switching off must each queue an event, while a refused toggle or a reset of a breaker already
// off must queue none.
TEST_F(LocalPlayerTest, TheBreakerNeedsThirtyMphAndEveryChangeMakesOneEvent)
{
    struct Case
    {
        float mph;
        bool allowed;
    } cases[] = {{29.9f, false}, {30.0f, true}, {80.0f, true}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.mph);
        Drive(MpsFor(c.mph));
        // Drops anything queued by attaching the car, so the check after the toggle sees the
        // toggle's event alone.
        EventManager::RunEvents();
        EXPECT_EQ(player->ToggleGameBreaker(), c.allowed);
        EXPECT_EQ(player->InGameBreaker(), c.allowed);
        EXPECT_EQ(EventMade(), c.allowed);
        EXPECT_EQ(player->CanRechargeNOS(), !c.allowed);
        // Besides ending the breaker, passing true refills the charge, so each case starts full.
        // Passing false, as further down, leaves it at 0.
        player->ResetGameBreaker(true);
        EXPECT_FALSE(player->InGameBreaker());
        EXPECT_EQ(EventMade(), c.allowed); // off again; nothing when it was already off
    }

    // Falling below 30 mph while on: the next tick turns it off.
    Drive(MpsFor(40.0f));
    ASSERT_TRUE(player->ToggleGameBreaker());
    // The speed drops without a tick, so the breaker is still on until the next call notices it.
    Drive(MpsFor(29.9f));
    Tick(1.0f / 60.0f);
    EXPECT_FALSE(player->InGameBreaker());

    // A charge of 0 cannot switch it on.
    Drive(MpsFor(40.0f));
    player->ResetGameBreaker(false);
    EXPECT_FALSE(player->ToggleGameBreaker());
}

// The drain must follow real time even though a tick receives simulated time. At scale 0.25 the
// 594 ticks add up to only 2.475 simulated seconds but still stand for 9.9 real ones, so the
// charge left must be 1 - 9.9 / 10 = 0.01 at both scales.
TEST_F(LocalPlayerTest, AFullChargeDrainsInTenSecondsOfRealTimeAtAnyTimeScale)
{
    for (float scale : {1.0f, 0.25f})
    {
        SCOPED_TRACE(scale);
        // Has to match the factor used for dT below, since the player is expected to turn
        // simulated time back into real time with the scale in force.
        Scale(scale);
        Drive(MpsFor(60.0f));
        player->ResetGameBreaker(true);
        ASSERT_TRUE(player->ToggleGameBreaker());
        const float dT = testsupport::SimHarness::StepTime() * scale; // simulated seconds per real 1/60 s
        for (int i = 0; i < 594; ++i)
            Tick(dT);
        EXPECT_TRUE(player->InGameBreaker()) << "off before 9.9 s";
        EXPECT_NEAR(player->GetGameBreakerCharge(), 0.01f, 1e-4f);
        int ticks = 594;
        // The cap of 700 keeps a breaker that never ends from hanging the test. The limit of 601
        // below leaves one tick past the ideal 600 for rounding in the running sum.
        while (player->InGameBreaker() && ticks < 700)
        {
            Tick(dT);
            ++ticks;
        }
        EXPECT_LE(ticks, 601);
        EXPECT_EQ(player->GetGameBreakerCharge(), 0.0f);
    }
}

// The recharge limit is exclusive: ten seconds at exactly 100 mph must add nothing, while 1500
// ticks of 1/60 s at 100.1 mph, 25 seconds, must fill an empty charge. The final comparison is
// exact, so the sum has to have reached its cap of 1.
TEST_F(LocalPlayerTest, DrivingAboveOneHundredMphRechargesInTwentyFiveSeconds)
{
    Drive(MpsFor(100.0f));
    player->ResetGameBreaker(false);
    for (int i = 0; i < 600; ++i)
        Tick(testsupport::SimHarness::StepTime());
    EXPECT_EQ(player->GetGameBreakerCharge(), 0.0f) << "exactly 100 mph recharges nothing";

    Drive(MpsFor(100.1f));
    for (int i = 0; i < 1500; ++i)
        Tick(testsupport::SimHarness::StepTime());
    EXPECT_EQ(player->GetGameBreakerCharge(), 1.0f);
}

// Adding 5 to a full charge stays at 1 and taking 5 away stops at 0. Emptying the charge does not
// itself end the breaker; the tick does, so code that reads both between the two can see an active
// breaker with no charge.
TEST_F(LocalPlayerTest, ChargingClampsAndAnEmptyChargeEndsTheBreakerOnTheNextTick)
{
    player->ChargeGameBreaker(5.0f);
    EXPECT_EQ(player->GetGameBreakerCharge(), 1.0f);
    Drive(MpsFor(50.0f));
    ASSERT_TRUE(player->ToggleGameBreaker());
    player->ChargeGameBreaker(-5.0f);
    EXPECT_EQ(player->GetGameBreakerCharge(), 0.0f);
    EXPECT_TRUE(player->InGameBreaker());
    Tick(1.0f / 60.0f);
    EXPECT_FALSE(player->InGameBreaker());
}

// Adds an installed pad, settings slot 0 and a car moving at 10 m/s. It leaves the controller port
// unset, so a test chooses when the player picks up the pad and then clears the resulting "reset"
// from the log.
class LocalPlayerFeedback : public LocalPlayerTest
{
  protected:
    void SetUp() override
    {
        LocalPlayerTest::SetUp();
        player->SetSettings(0);
        devices = std::make_unique<testsupport::InstalledDevices>(std::vector<InputDevice *>{&pad});
        Drive(10.0f);
    }
    void TearDown() override
    {
        // The player is deleted while the pad is still installed, since it may hold pointers to
        // the pad's feedback and wheel.
        LocalPlayerTest::TearDown();
        devices.reset();
    }

    // Must stay above the pad, which keeps a reference to it: members are built in this order and
    // destroyed in reverse.
    Log log;
    Pad pad{log};
    GameState game;
    std::unique_ptr<testsupport::InstalledDevices> devices;
};

// Taking up a device resets its effects once, and leaving it resets them again. Setting the same
// port does nothing, and a port with no device gives null interfaces without an error.
TEST_F(LocalPlayerFeedback, TheControllerPortFindsTheDevicesInterfaces)
{
    player->SetControllerPort(0);
    EXPECT_EQ(player->GetFFB(), static_cast<IFeedback *>(&pad.feedback));
    EXPECT_EQ(player->GetSteeringDevice(), static_cast<ISteeringWheel *>(&pad.wheel));
    EXPECT_EQ(log, Log{"reset"});
    log.clear();
    player->SetControllerPort(0);
    EXPECT_TRUE(log.empty()) << "the same port changes nothing";
    player->SetControllerPort(-1);
    EXPECT_EQ(player->GetFFB(), nullptr);
    EXPECT_EQ(player->GetSteeringDevice(), nullptr);
    EXPECT_EQ(log, Log{"reset"});
    log.clear();
    player->SetControllerPort(1); // no device there
    EXPECT_EQ(player->GetFFB(), nullptr);
    EXPECT_TRUE(log.empty());
}

TEST_F(LocalPlayerFeedback, AConnectedWheelGetsOnlyItsForces)
{
    player->SetControllerPort(0);
    // Set after the port was chosen, so the player has to ask about the connection during the tick
    // and not just when it finds the device.
    pad.wheel.connected = true;
    log.clear();
    Tick(1.0f / 60.0f);
    EXPECT_EQ(log, Log{"forces"});

    // Feedback switched off in the settings pauses the pad's effects, wheel or not.
    database.CurrentUserProfiles[0].TheOptionsSettings.ThePlayerSettings[0].Rumble = false;
    log.clear();
    Tick(1.0f / 60.0f);
    EXPECT_EQ(log, Log{"pause"});
}

// Wheels are reported in index order, 0 and 1 with the front flag set and 2 and 3 without, each as
// slip, skid and noise. Wheel 1 is blown and wheel 3 is off the ground, so four wheels on one
// asphalt road give asphalt, dirt, asphalt and null.
TEST_F(LocalPlayerFeedback, EachTickReportsTheCarBetweenBeginAndEnd)
{
    player->SetControllerPort(0);
    car.suspension.onGround[3] = false;
    car.spikes = std::make_unique<Spikes>(&car); // wheel 1 blown
    log.clear();
    Tick(1.0f / 60.0f);
    const Log expected = {
        "resume",
        "begin",
        "slip 1 asphalt 0.500000",
        "skid 1 asphalt 0.250000",
        "noise asphalt",
        "slip 1 dirt 0.500000", // the damaged tyre on the ground
        "skid 1 dirt 0.250000",
        "noise dirt",
        "slip 0 asphalt 0.500000",
        "skid 0 asphalt 0.250000",
        "noise asphalt",
        "slip 0 null 0.500000", // in the air
        "skid 0 null 0.250000",
        "noise null",
        "rpm 0.500000 0.750000",
        "potential 2",
        "shifting 1",
        "end",
    };
    EXPECT_EQ(log, expected);

    // With engine damage the car reports its engine instead of its shifting.
    car.damage = std::make_unique<EngineDamage>(&car);
    log.clear();
    Tick(1.0f / 60.0f);
    // Guards the index below, where an unsigned size under 2 would wrap around.
    ASSERT_GE(log.size(), 2u);
    // The entry before the closing "end" is the last report, the place "shifting 1" held without
    // damage.
    EXPECT_EQ(log[log.size() - 2], "blown 1");
    for (const std::string &line : log)
        EXPECT_EQ(line.rfind("shifting", 0), std::string::npos);
}

// Calls the handler directly, once with the player's car as object A and once as object B. The car
// attached in SetUp is what the handles are matched against.
TEST_F(LocalPlayerFeedback, TheCarsCollisionsReachThePad)
{
    player->SetControllerPort(0);
    log.clear();
    aitest::TestCar other;
    Sim::Collision::Info info{};
    info.objA = car.GetInstanceHandle();
    info.objB = other.GetInstanceHandle();
    player->OnCollision(info);
    info.objA = other.GetInstanceHandle();
    info.objB = car.GetInstanceHandle();
    player->OnCollision(info);
    // The flag tells the pad whether the player's car is object B.
    EXPECT_EQ(log, (Log{"collision 0", "collision 1"}));
}

// A HUD needs a settings index: without one the request leaves the player with no HUD. With index
// 1 the type selects the package, and the HUD carries both its player and that index.
TEST_F(LocalPlayerTest, TheHudIsBuiltForItsTypeOnceASettingsIndexIsSet)
{
    player->SetHud(PHT_DRAG);
    EXPECT_EQ(player->GetHud(), nullptr) << "no settings index";
    player->SetSettings(1);
    player->SetHud(PHT_DRAG);
    auto *hud = static_cast<FEngHud *>(player->GetHud());
    ASSERT_NE(hud, nullptr);
    EXPECT_STREQ(hud->GetPackageName(), "HUD_Drag.fng");
    EXPECT_EQ(hud->GetPlayer(), static_cast<IPlayer *>(player));
    EXPECT_EQ(hud->GetSettingsIndex(), 1);
    player->SetHud(PHT_SPLIT2);
    // Fetched again because changing the type replaces the HUD, and the earlier pointer must not
    // be used after that.
    hud = static_cast<FEngHud *>(player->GetHud());
    EXPECT_STREQ(hud->GetPackageName(), "HUD_Player2.fng");
    player->SetHud(PHT_NONE);
    EXPECT_EQ(player->GetHud(), nullptr);
}
} // namespace

#pragma GCC diagnostic pop

} // namespace local_player_test
