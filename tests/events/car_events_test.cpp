// The car events: control of a car, the reports of what happened to it, and damage to its parts.
#include "attrib/attrib_classes.h"
#include "audio/sound_framework.h"
#include "base/message_system.h"
#include "cars/vehicle_render_conn.h"
#include "events/car_event_fakes.h"
#include "events/event_catalogue.h"
#include "events/event_dynamic_data.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gmessages.h"
#include "host/os_settings.h"
#include "host/vi.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "main/event_queue.h"
#include "physics/articulation.h"
#include "physics/fake_entity.h"
#include "physics/pvehicle.h"
#include "sim/ientity.h"
#include "sim/sim.h"
#include "sim/sim_connections.h"
#include "sim/sim_system.h"
#include "support/ai_scenario.h"
#include "support/event_queue.h"
#include "support/pursuit_fake.h"
#include "support/sim_fixture.h"
#include "support/vault_writer.h"
#include "support/vehicle_render_conn_fake.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"
#include "vehicle/tunings.h"
#include "world/wtrigger.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
using namespace cartest;

// The message listeners below are plain functions with no object of their own, so they write to
// the running test's log through this pointer. SetUp points it at the fixture's log and TearDown
// clears it once the handlers are destroyed; a listener must not run outside that span, because it
// dereferences the pointer unchecked.
Log *gMessages = nullptr;

// Uppercase digits without padding, so 7 gives "0x7". The longest result, "0x" with eight digits
// and the terminator, takes 11 of the 16 bytes.
std::string Hex(unsigned int v)
{
    char text[16];
    std::snprintf(text, sizeof(text), "0x%X", v);
    return text;
}

// Narrows a pointer to the 32 bits in which events and messages carry a handle. On a 64-bit build
// the upper half is lost, so compare the result with another narrowed value and do not turn it
// back into a pointer.
unsigned int Word(const void *p)
{
    return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(p));
}

void OnEngineBlown(const MNotifyEngineBlown &m)
{
    gMessages->push_back("MNotifyEngineBlown " + Hex(Word(m.GetRacer())));
}
void OnVehicleDestroyed(const MNotifyVehicleDestroyed &m)
{
    gMessages->push_back("MNotifyVehicleDestroyed " + Hex(Word(m.GetRacer())));
}
void OnEngineRev(const MAIEngineRev &m)
{
    // A message without a car state prints state 0, so a nonzero state in the log shows that the
    // car's sound object was found and attached.
    gMessages->push_back("MAIEngineRev " + Hex(m.GethSimable()) + " car " + std::to_string(m.GetCarID()) + " state " +
                         std::to_string(m.GetCarState() != nullptr ? m.GetCarState()->mWorldID : 0) + " patter " +
                         std::to_string(m.GetPatterToPlay()));
}
void OnMoment(const MGamePlayMoment &m)
{
    const UMath::Vector4 &p = m.GetPosition();
    gMessages->push_back("MGamePlayMoment " + Vec({p.x, p.y, p.z}) + " w " + Num(p.w) + " " + Hex(m.GethSimable()) +
                         " key " + std::to_string(m.GetAttribKey()));
}
void OnTrafficSpeed(const MSetTrafficSpeed &m)
{
    // The ID is logged because it tells which car the order addresses: the test that uses this
    // listener expects 7, the number its trailer was built with.
    gMessages->push_back("MSetTrafficSpeed id " + std::to_string(m.GetID()) + " " + Num(m.GetSpeedDefault()) + " " +
                         Num(m.GetSpeedHighway()) + " fix " + std::to_string(m.GetFixSpeed()));
}

// A render connection of a loaded car on the world id, noting the events it is shown.
class ReadyConn : public testsupport::VehicleRenderConnFake
{
  public:
    // The world id ties the connection to the TestCar built with the same number. The state is set
    // to loaded by hand, since no model is loaded in these tests.
    explicit ReadyConn(unsigned int worldID) : VehicleRenderConnFake(CARTYPE_RACER00)
    {
        SetWorldID(worldID);
        mState = S_Loaded;
    }
};

// A HUD with the generic-message and race-over elements.
class MessageHud : public IHud, public UTL::COM::Object, public IGenericMessage, public IRaceOverMessage
{
  public:
    // The 2 matches the two interfaces that are constructed on this COM object. Object stands
    // before them in the base list because bases are constructed in that order and both interfaces
    // are handed the object in their constructors.
    explicit MessageHud(Log &log) : UTL::COM::Object(2), IGenericMessage(this), IRaceOverMessage(this), log(log) {}
    void JoyEnable() override {}
    UTL::COM::Object *GetCOMObject() const override { return const_cast<MessageHud *>(this); }
    bool RequestGenericMessage(const char *, bool oneFrame, unsigned int script, unsigned int texture,
                               unsigned int icon, GenericMessage_Priority priority) override
    {
        // The message text is left out of the log; the script hash identifies the request instead.
        // The bool prints as 0 or 1 and the priority as its enum number, which is how the expected
        // strings spell them.
        log.push_back("hud.RequestGenericMessage " + std::to_string(oneFrame) + " " + Hex(script) + " " +
                      std::to_string(texture) + " " + std::to_string(icon) + " " + std::to_string(int(priority)));
        return true;
    }
    void RequestRaceOverMessage(IPlayer *) override { log.push_back("hud.RequestRaceOverMessage"); }
    void RequestGenericMessageZoomOut(unsigned int) override {}
    bool IsGenericMessageShowing() const override { return false; }
    GenericMessage_Priority GetCurrentGenericMessagePriority() const override { return GenericMessage_Priority_None; }
    bool ShouldShowRaceOverMessage() const override { return false; }
    void DismissRaceOverMessage() override {}
    Log &log;
};

// Tests create events with new, keep no pointer to them, and call Drain to run what is queued. The
// fakes and the message listeners write to one shared log, so a comparison with it checks the
// order of calls as well as their presence.
class CarEvents : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        EventManager::Init();
        // The dynamic event data is global, so it is cleared here to keep one test's values out of
        // the next.
        gEventDynamicData = EventDynamicData{};
        gMessages = &log;
        // The user mode is global too. It is saved for TearDown and forced to single player, so a
        // test that wants split screen has to set it itself.
        mMode = Sim::Internal::mUserMode;
        Sim::Internal::mUserMode = Sim::USER_SINGLE;
    }
    void TearDown() override
    {
        // Runs leftover events while the handlers and gMessages still work. Objects local to the
        // test body are already destroyed at this point, so an event that needs one has to be
        // drained inside the test.
        EventManager::RunEvents();
        for (Vexil::_h_HHANDLER__ *key : mHandlers)
            Vexil::Handler::Destroy(key);
        gMessages = nullptr;
        Sim::Internal::mUserMode = mMode;
        // Back to fixed values, not saved ones: the PAL test leaves its last case's settings
        // behind when it ends.
        HostVISetTvFormat(VI_NTSC);
        OSSetEuRgb60Mode(0);
    }
    static void Drain() { EventManager::RunEvents(); }
    // M is deduced from the listener's parameter, so the function alone selects the message type.
    // The port name is hashed, which means a misspelt one is simply a different port and shows up
    // as a missing log entry. The key is kept for TearDown to destroy.
    template <typename M>
    void Hear(void (*function)(const M &), const char *port)
    {
        mHandlers.push_back(Vexil::Handler(function)._AddToPort(UCrc32(port)));
    }
    // Turns off the handler's ID filter, for a message such as MSetTrafficSpeed that is sent with
    // a car's id on it.
    void HearAllIDs(Vexil::_h_HHANDLER__ *key) { Vexil::Handler::SetIDFilter(key, false); }

    Log log;
    std::vector<Vexil::_h_HHANDLER__ *> mHandlers;

  private:
    Sim::eUserMode mMode = Sim::USER_SINGLE;
};

// ---- Car control ----

// The players' car as the control events find it: driven by the first local player, with the
// interfaces that handing it to the AI and back uses.
struct PlayersCar
{
    // The car is declared before the player, and members are constructed in declaration order, so
    // the player receives a car that already exists. On destruction the player goes first.
    explicit PlayersCar(Log &log) : car(log, 7), player(&car, log)
    {
        vehicle = &car.Add<CarVehicle>(true);
        human = &car.Add<CarHumanAI>();
        car.Add<CarRBVehicle>();
        vehicle->ai = &car.Add<CarVehicleAI>();
    }
    TestCar car;
    CarPlayer player;
    CarVehicle *vehicle;
    CarHumanAI *human;
};

TEST_F(CarEvents, ThePlayersCarGoesToTheAIAndBackOnceEachWay)
{
    PlayersCar players(log);
    new EBecomePlayerCar(); // a human drives already
    Drain();
    EXPECT_TRUE(log.empty());

    // Both requests wait in the same queue. The second runs after the first has changed the
    // driver, finds the AI in control and adds nothing to the log.
    new EBecomeAiCar();
    new EBecomeAiCar();
    Drain();
    EXPECT_EQ(log, (Log{"human.SetAiControl 1", "ai.ResetDriveToNav 1", "rb.EnableObjectCollisions 0"}));

    log.clear();
    new EBecomePlayerCar();
    new EBecomePlayerCar();
    Drain();
    // Handing the car back undoes the AI control and the disabled object collisions, and in
    // addition makes a SetInvulnerability call that the way out has no counterpart for.
    EXPECT_EQ(log, (Log{"human.SetAiControl 0", "rb.EnableObjectCollisions 1", "rb.SetInvulnerability 3 1"}));
}

TEST_F(CarEvents, SplitScreenKeepsEveryCarWithItsDriver)
{
    PlayersCar players(log);
    Sim::Internal::mUserMode = Sim::USER_SPLIT_SCREEN;
    new EBecomeAiCar();
    Drain();
    // Puts the car under AI control by hand. With a human still driving, EBecomePlayerCar would do
    // nothing in single player either, and the empty log would say nothing about split screen.
    players.human->aiControl = true;
    new EBecomePlayerCar();
    Drain();
    EXPECT_TRUE(log.empty());
}

TEST_F(CarEvents, APalOnlyPushActsOnAFiftyHertzPalConsoleOnly)
{
    struct Case
    {
        u32 format;
        u32 euRgb60;
        int palOnly;
        bool pushes;
    };
    // With the PAL flag set, a push needs both the VI_PAL format and the 60 Hz setting at 0. Row
    // two fails on the setting, row three on the format, and row four passes both. The last row
    // has the flag clear, so NTSC does not stop it.
    const Case cases[] = {
        {VI_NTSC, 0, 1, false}, {VI_PAL, 1, 1, false}, {VI_EURGB60, 0, 1, false},
        {VI_PAL, 0, 1, true},   {VI_NTSC, 0, 0, true},
    };
    TestCar car(log, 3);
    for (const Case &c : cases)
    {
        log.clear();
        HostVISetTvFormat(c.format);
        OSSetEuRgb60Mode(c.euRgb60);
        // Both local flags are 0 and there is no trigger, so the push is along the world axes. The
        // 2 upwards arrives as a force of 2000, a factor of 1000 for this test car.
        new EAccelerate(0.0f, 2.0f, 0.0f, 0, 0, c.palOnly, car.Handle(), nullptr);
        Drain();
        EXPECT_EQ(log, c.pushes ? Log{"body.ResolveForce (0, 2000, 0)"} : Log{})
            << "format " << c.format << ", 60 Hz " << c.euRgb60 << ", PAL only " << c.palOnly;
    }
}

TEST_F(CarEvents, APushTurnsFromTheCarsOrTheTriggersAxesIntoTheWorld)
{
    TestCar car(log, 3);
    // The car faces world +x.
    car.transform.v0 = {0, 0, -1, 0};
    // Row v2 is the car's forward axis. A local push of (0, 0, 10) becomes 10 times this row, (10,
    // 0, 0), and so the force (10000, 0, 0).
    car.transform.v2 = {1, 0, 0, 0};
    // The trigger's local Z climbs a slope; with the flag its local Y leans back from it.
    WTrigger trigger;
    // The first three components of each row are an axis of the trigger and the fourth is its size
    // along it, which must not enter the push.
    trigger.fMatRow0Width = {1, 0, 0, 4};
    // A unit vector, as 0.36 + 0.64 = 1, so turning a push keeps its strength: 10 forward gives
    // (0, 6, 8) and the force (0, 6000, 8000).
    trigger.fMatRow2Length = {0, 0.6f, 0.8f, 4};
    WTrigger leaning;
    leaning.fMatRow0Width = trigger.fMatRow0Width;
    leaning.fMatRow2Length = trigger.fMatRow2Length;
    // With this flag the up axis is the cross product of the Z and X rows: (0, 0.6, 0.8) x (1, 0,
    // 0) = (0, 0.8, -0.6). A push of 10 up therefore gives (0, 8000, -6000), where the plain
    // trigger gives (0, 10000, 0).
    leaning.SetFlags(kTriggerFlag_NonUpYVec | kTriggerFlag_UnManaged);
    trigger.SetFlags(kTriggerFlag_UnManaged);

    struct Case
    {
        const char *name;
        UMath::Vector3 a;
        int toObject, toTrigger;
        WTrigger *trigger;
        const char *force;
    };
    // The rows also fix the precedence. The car's axes win when both flags are set, the trigger's
    // axes need the flag and a trigger, and a trigger passed without its flag is ignored.
    const Case cases[] = {
        {"both local flags: the car's axes", {0, 0, 10}, 1, 1, &trigger, "(10000, 0, 0)"},
        {"forward along the trigger", {0, 0, 10}, 0, 1, &trigger, "(0, 6000, 8000)"},
        {"forward along a leaning trigger", {0, 0, 10}, 0, 1, &leaning, "(0, 6000, 8000)"},
        {"up from the trigger is world up", {0, 10, 0}, 0, 1, &trigger, "(0, 10000, 0)"},
        {"up from a leaning trigger", {0, 10, 0}, 0, 1, &leaning, "(0, 8000, -6000)"},
        {"local to no trigger: world axes", {0, 0, 10}, 0, 1, nullptr, "(0, 0, 10000)"},
        {"world axes", {1, 2, 3}, 0, 0, &trigger, "(1000, 2000, 3000)"},
    };
    for (const Case &c : cases)
    {
        log.clear();
        new EAccelerate(c.a.x, c.a.y, c.a.z, c.toObject, c.toTrigger, 0, car.Handle(), c.trigger);
        Drain();
        EXPECT_EQ(log, Log{std::string("body.ResolveForce ") + c.force}) << c.name;
    }

    log.clear();
    // The test has a single car, so the handle one above its own names nothing here. The event
    // must drop the push quietly.
    const unsigned int gone = car.Handle() + 1;
    new EAccelerate(1, 0, 0, 0, 0, 0, gone, nullptr);
    Drain();
    EXPECT_TRUE(log.empty());
}

TEST_F(CarEvents, TheResetPointIsTheCarsPlaceOrOneAboveTheTriggerFacingAlongIt)
{
    TestCar car(log, 7);
    car.Add<CarVehicle>(true);
    car.Add<CarResetable>();
    car.transform.v2 = {0, 0, -1, 0};
    // The fourth row of the transform is the car's place, and v2 above it is the direction it
    // faces; together they form the first expected reset point.
    car.transform.v3 = {4, 0.5f, 9, 1};
    WTrigger trigger;
    trigger.SetFlags(kTriggerFlag_UnManaged);
    // The first three numbers are the centre and the fourth is the radius. The reset point is
    // raised by one, so height 2 becomes 3 and the expected place is (5, 3, 3).
    trigger.fPosRadius = {5, 2, 3, 10};
    trigger.fMatRow2Length = {1, 0, 0, 6};
    // The event takes the trigger as a BRISQ::Trigger pointer, so the WTrigger is passed under
    // that type. The expected place and direction show that its fields are read through it.
    auto *record = reinterpret_cast<BRISQ::Trigger *>(&trigger);

    // With 0 the record is ignored and the car's own place is used; with 1 the record supplies the
    // point. The third event asks for a trigger but has none, and leaves no entry, so four events
    // give three log lines.
    new ESetPlayerCarReset(0, record);
    new ESetPlayerCarReset(1, record);
    new ESetPlayerCarReset(1, nullptr);
    new EResetPlayerCar();
    Drain();
    EXPECT_EQ(log, (Log{"reset.SetResetPosition (4, 0.5, 9) (0, 0, -1)", "reset.SetResetPosition (5, 3, 3) (1, 0, 0)",
                        "reset.ResetVehicle 0"}));
}

TEST_F(CarEvents, TheSecondLocalPlayerOfOneIsTheFirst)
{
    TestCar car(log, 7);
    CarPlayer player(&car, log);
    CarVehicle &vehicle = car.Add<CarVehicle>(true);
    Physics::Tunings tunings{};
    // Index 1 asks for a second local player where there is one, and the request falls back to the
    // first. The vehicle is left with a pointer to the tunings, so they have to outlive the Drain.
    new ETuneVehicle(1, &tunings);
    Drain();
    EXPECT_EQ(vehicle.tuned, &tunings);
}

TEST_F(CarEvents, TheSimpleHandlingModelSwitchesAndTheCarKeepsItsSpeed)
{
    TestCar car(log, 7);
    car.Add<CarVehicle>();
    car.Add<CarSuspension>();
    car.Add<CarEngine>();
    TestCar bare(log, 8); // no vehicle: nothing to switch
    bare.Add<CarSuspension>();
    new EEnableAIPhysics(car.Handle(), 12.5f, 1);
    new EEnableAIPhysics(bare.Handle(), 12.5f, 1);
    new EEnableAIPhysics(car.Handle(), 3.0f, 0);
    Drain();
    // The speed is matched after the commit in both directions. The commit is what rebuilds the
    // behaviours, so a speed set before it would go to parts that are about to be replaced.
    EXPECT_EQ(log, (Log{"vehicle.SetBehaviorOverride SuspensionSimple", "vehicle.CommitBehaviorOverrides",
                        "suspension.MatchSpeed 12.5", "engine.MatchSpeed 12.5", "vehicle.RemoveBehaviorOverride",
                        "vehicle.CommitBehaviorOverrides", "suspension.MatchSpeed 3", "engine.MatchSpeed 3"}));
}

// A real car at speed: reloading its behaviours puts the engine back in first gear at idle, and
// the new suspension's tyres start from rest, so the match to the car's speed is what lets it
// drive on.
TEST_F(CarEvents, ACarAtSpeedTakesTheSimpleModelAndBackInTheGearAndWheelSpinOfItsSpeed)
{
    testsupport::AIScenario scenario(testsupport::WideRoadMap(), {testsupport::ScenarioCar(testsupport::kScenarioCar)});
    ASSERT_TRUE(scenario.IsReady());
    const int index = scenario.AddVehicle("AIVehicleEmpty", 100.0f, DRIVER_HUMAN);
    ASSERT_GE(index, 0);
    PVehicle *vehicle = scenario.Vehicle(index);
    scenario.Step(30); // settled on its wheels
    vehicle->SetSpeed(25.0f);
    scenario.Step(1);
    const GearID gear = vehicle->Find<ITransmission>()->GetGear();
    // The reload puts the engine in first gear, so a car that was in first to begin with could not
    // show whether the gear was restored.
    ASSERT_GT(gear, G_FIRST);
    const unsigned int handle =
        static_cast<unsigned int>(reinterpret_cast<uintptr_t>(vehicle->GetSimable()->GetInstanceHandle()));
    // The behaviours are looked up again on each call because switching the model replaces them; a
    // pointer kept from before the event would refer to the old suspension or transmission.
    const auto expectRolling = [&](const char *signature)
    {
        SCOPED_TRACE(signature);
        const Behavior *suspension = vehicle->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION));
        ASSERT_NE(suspension, nullptr);
        EXPECT_EQ(suspension->GetSignature(), UCrc32(signature));
        const ISuspension *wheels = vehicle->Find<ISuspension>();
        ASSERT_NE(wheels, nullptr);
        // Angular velocity times radius is the speed of the tread, which must equal the car's
        // speed for a wheel that rolls without slipping. At 25 a wheel of radius 0.5 has to turn
        // at 50, give or take 1; a wheel left at rest would miss by 25.
        for (unsigned int i = 0; i < 4; ++i)
            EXPECT_NEAR(wheels->GetWheelAngularVelocity(static_cast<int>(i)) * wheels->GetWheelRadius(i),
                        vehicle->GetSpeed(), 0.5f)
                << "wheel " << i;
        EXPECT_EQ(vehicle->Find<ITransmission>()->GetGear(), gear);
    };

    new EEnableAIPhysics(handle, vehicle->GetSpeed(), 1);
    Drain();
    // Checked before the simulation steps again, so the wheel spin and gear must come from the
    // event itself and not from physics catching up afterwards.
    expectRolling("SuspensionSimple");
    scenario.Step(30);
    EXPECT_GT(vehicle->GetSpeed(), 20.0f); // rolled on, coasting

    // The car has slowed since the first switch, so its present speed is passed; the 25 it started
    // with would spin the wheels too fast for it.
    new EEnableAIPhysics(handle, vehicle->GetSpeed(), 0);
    Drain();
    expectRolling("SuspensionRacer");
}

TEST_F(CarEvents, StopsAndModellingGoToTheNamedCar)
{
    TestCar car(log, 7);
    car.Add<CarVehicle>();
    car.Add<CarCollisionBody>();
    // The argument becomes a mask: 0 gives 1, and 1 adds the next bit to give 3. EEndCarStop with
    // 1 clears the same 3 that EForceCarStop with 1 sets.
    new EForceCarStop(1, car.Handle());
    new EForceCarStop(0, car.Handle());
    new EEndCarStop(1, car.Handle());
    new EEnableModeling(0, car.Handle());
    new EEnableModeling(1, car.Handle());
    Drain();
    EXPECT_EQ(log, (Log{"vehicle.ForceStopOn 3", "vehicle.ForceStopOn 1", "vehicle.ForceStopOff 3",
                        "collision.DisableModeling", "collision.EnableModeling"}));
}

TEST_F(CarEvents, ACopStartsAfreshChasingTheFirstLocalPlayer)
{
    TestCar suspect(log, 7);
    CarPlayer player(&suspect, log);
    TestCar cop(log, 8);
    CarPursuitAI &ai = cop.Add<CarPursuitAI>();
    // The suspect has no pursuit AI, so naming it does nothing. The event carries just the cop's
    // handle, which is why a local player must exist for a suspect to be found.
    new EBecomePursuitCar(suspect.Handle()); // not a cop: nothing
    new EBecomePursuitCar(cop.Handle());
    Drain();
    // The old pursuit is ended before the new one starts, even though this cop was not chasing
    // anyone.
    EXPECT_EQ(log, (Log{"cop.EndPursuit", "cop.StartPursuit no target"}));
    EXPECT_EQ(ai.chased, &suspect);
}

TEST_F(CarEvents, AnEngineRevReachesTheCarsSoundAtOnce)
{
    Hear(&OnEngineRev, "QRev");
    TestCar car(log, 7);
    TestCar silent(log, 8);
    // From game memory: the message holds it in a 32-bit field.
    std::unique_ptr<JVX_CarState> sound(new ("test car state") JVX_CarState(Sound::CONTEXT_PLAYER, 7));
    // The 5 is a car ID that the event passes through unchanged, while the sound is found by the
    // car's own world id, 7.
    new EAIEngineRev(car.Handle(), 5, 9);
    new EAIEngineRev(silent.Handle(), 5, 9);
    // There is no Drain before this check, so the message must have gone out while the event was
    // being constructed. Car 8 has no sound state and sends nothing.
    EXPECT_EQ(log, Log{"MAIEngineRev " + Hex(car.Handle()) + " car 5 state 7 patter 9"});
}

// ---- Car reports ----

TEST_F(CarEvents, ShiftsShowOnThePlayersCarAsUpOrDown)
{
    struct Case
    {
        GearID from, to;
        std::vector<VehicleRenderConn::EventID> shown;
    };
    // An upshift needs a higher gear than the one before. From second to second is not higher and
    // so counts as a downshift, while a shift into neutral shows nothing from either side.
    const Case cases[] = {
        {G_THIRD, G_SECOND, {VehicleRenderConn::E_DOWNSHIFT}},
        {G_SECOND, G_THIRD, {VehicleRenderConn::E_UPSHIFT}},
        {G_SECOND, G_NEUTRAL, {}},
        {G_REVERSE, G_NEUTRAL, {}},
        {G_SECOND, G_SECOND, {VehicleRenderConn::E_DOWNSHIFT}},
    };
    TestCar car(log, 7);
    CarPlayer player(&car, log);
    ReadyConn conn(7);
    for (const Case &c : cases)
    {
        conn.events.clear();
        new EPlayerShift(car.Handle(), SHIFT_STATUS_NORMAL, false, c.from, c.to);
        Drain();
        EXPECT_EQ(conn.events, c.shown) << c.from << " to " << c.to;
    }
}

TEST_F(CarEvents, ShiftLaunchAndJumpReportsAreForPlayersCarsOnly)
{
    GRaceStatus race(nullptr);
    TestCar players(log, 7);
    CarPlayer player(&players, log);
    MessageHud hud(log);
    player.hud = &hud;
    TestCar ai(log, 8);
    ReadyConn playerConn(7), aiConn(8);
    // Both cars enter the race by the same call. What sets them apart is the CarPlayer on the
    // first, so any difference in the results comes from having a player.
    GRacerInfo *playerRacer = race.AddSimablePlayer(&players);
    GRacerInfo *aiRacer = race.AddSimablePlayer(&ai);
    for (const TestCar *car : {&players, &ai})
    {
        new EPerfectShift(car->Handle(), 1.0f);
        new EMissShift(car->Handle(), 1.0f);
        new EPerfectLaunch(car->Handle(), 1.0f);
        new EPlayerShift(car->Handle(), SHIFT_STATUS_NORMAL, false, G_SECOND, G_THIRD);
        new EPlayerAirborne(car->Handle());
    }
    Drain();
    // Five events go to each car but four show on the player's connection; the airborne report has
    // no render event here. The order follows the order in which the events were made.
    EXPECT_EQ(playerConn.events, (std::vector<VehicleRenderConn::EventID>{
                                     VehicleRenderConn::E_PERFECT_SHIFT, VehicleRenderConn::E_MISS_SHIFT,
                                     VehicleRenderConn::E_PERFECT_LAUNCH, VehicleRenderConn::E_UPSHIFT}));
    EXPECT_TRUE(aiConn.events.empty());
    EXPECT_EQ(playerRacer->GetPerfectShifts(), 1);
    EXPECT_EQ(aiRacer->GetPerfectShifts(), 0);
    EXPECT_EQ(log, Log{"hud.RequestGenericMessage 0 0xA19BB14C 0 0 3"});
}

TEST_F(CarEvents, TheEmptyNitrousCuePlaysOnlyOnAnEmptyTank)
{
    struct Case
    {
        const char *name;
        bool hasPlayer, hasNos;
        float left;
        bool cue;
    };
    // The cue needs a player, a fitted nitrous system and exactly nothing left. Each failing row
    // breaks one of these, and 0.01 is enough to keep it silent.
    const Case cases[] = {
        {"a little left", true, true, 0.01f, false},
        {"exactly empty", true, true, 0.0f, true},
        {"no nitrous fitted", true, false, 0.0f, false},
        {"no player", false, true, 0.0f, false},
    };
    for (const Case &c : cases)
    {
        TestCar car(log, 7);
        // The player is optional, hence the pointer. It is declared after the car, so it is
        // destroyed first. Car, engine and sound are built anew in each pass, which keeps one
        // case's flag out of the next.
        std::unique_ptr<CarPlayer> player(c.hasPlayer ? new CarPlayer(&car, log) : nullptr);
        car.Add<CarEngine>(c.hasNos, c.left);
        JVX_CarState sound(Sound::CONTEXT_PLAYER, 7);
        new EPlayerTriggeredNOS(car.Handle());
        Drain();
        EXPECT_EQ(sound.mNosEmptyFlag, c.cue) << c.name;
    }
}

// A player that notes, when its breaker is toggled, how many messages wait in the event queue.
class QueueWatchingPlayer : public CarPlayer
{
  public:
    using CarPlayer::CarPlayer;
    // The base call comes first because it writes the log entry that the next line extends. The
    // count shows whether the event had already posted its message when it switched the breaker
    // off.
    bool ToggleGameBreaker() override
    {
        CarPlayer::ToggleGameBreaker();
        log.back() += " with " + std::to_string(testsupport::CountQueuedEvents("EDeliverMessage")) + " queued";
        return true;
    }
};

TEST_F(CarEvents, AWreckTurnsTheBreakerOffBeforeItsMessageAndABlownEngineAfter)
{
    Hear(&OnEngineBlown, "Gameplay");
    Hear(&OnVehicleDestroyed, "Gameplay");
    TestCar car(log, 7);
    QueueWatchingPlayer player(&car, log);
    car.Add<CarInputPlayer>();
    const std::string handle = Hex(car.Handle());

    player.breaker = true;
    new EVehicleDestroyed(car.Handle());
    // The notification is itself queued as an event, and the same Drain goes on to deliver it, so
    // the message appears last in the log even when it was posted first.
    Drain();
    EXPECT_EQ(log, (Log{"player.ToggleGameBreaker 0 with 0 queued", "input.BlockInput 1",
                        "MNotifyVehicleDestroyed " + handle}));

    log.clear();
    player.breaker = true;
    new EEngineBlown(car.Handle());
    Drain();
    EXPECT_EQ(log,
              (Log{"player.ToggleGameBreaker 0 with 1 queued", "input.BlockInput 1", "MNotifyEngineBlown " + handle}));

    log.clear();
    player.local = false; // another console's car: its wreck is not ours to report
    new EVehicleDestroyed(car.Handle());
    Drain();
    EXPECT_TRUE(log.empty());
}

TEST_F(CarEvents, AnAICarsBlownEngineAndWreckStillReport)
{
    Hear(&OnEngineBlown, "Gameplay");
    Hear(&OnVehicleDestroyed, "Gameplay");
    GRaceStatus race(nullptr);
    TestCar blown(log, 7), wrecked(log, 8);
    GRacerInfo *blownRacer = race.AddSimablePlayer(&blown);
    GRacerInfo *wreckedRacer = race.AddSimablePlayer(&wrecked);
    new EEngineBlown(blown.Handle());
    new EVehicleDestroyed(wrecked.Handle());
    Drain();
    // Without a player there is no breaker to end and no input to block, so the two messages are
    // the whole log. The racer flags are separate: a blown engine does not mark the racer as
    // totalled.
    EXPECT_EQ(log,
              (Log{"MNotifyEngineBlown " + Hex(blown.Handle()), "MNotifyVehicleDestroyed " + Hex(wrecked.Handle())}));
    EXPECT_TRUE(blownRacer->GetIsEngineBlown());
    EXPECT_TRUE(wreckedRacer->GetIsTotalled());
    EXPECT_FALSE(blownRacer->GetIsTotalled());
}

TEST_F(CarEvents, OnlySplitScreenShowsTheRaceOverMessageOfAPlayersLostCar)
{
    testsupport::SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    TestCar players(log, 7), ai(log, 8);
    CarPlayer player(&players, log);
    MessageHud hud(log);
    player.hud = &hud;

    struct Case
    {
        Sim::eUserMode mode;
        bool wreck;
        TestCar *car;
        bool shown;
    };
    // The message needs split screen and a player's car together. Engine and wreck behave alike in
    // both modes, and the last row shows that split screen alone is not enough for an AI car.
    const Case cases[] = {
        {Sim::USER_SINGLE, false, &players, false},      {Sim::USER_SINGLE, true, &players, false},
        {Sim::USER_SPLIT_SCREEN, false, &players, true}, {Sim::USER_SPLIT_SCREEN, true, &players, true},
        {Sim::USER_SPLIT_SCREEN, true, &ai, false},
    };
    for (const Case &c : cases)
    {
        log.clear();
        Sim::Internal::mUserMode = c.mode;
        if (c.wreck)
            new EVehicleDestroyed(c.car->Handle());
        else
            new EEngineBlown(c.car->Handle());
        Drain();
        EXPECT_EQ(log, c.shown ? Log{"hud.RequestRaceOverMessage"} : Log{})
            << "mode " << c.mode << (c.wreck ? ", wreck" : ", engine") << (c.car == &ai ? ", AI car" : "");
    }
    // Shutdown runs in the single-player mode in which the simulation was initialised, not in the
    // mode of the last case.
    Sim::Internal::mUserMode = Sim::USER_SINGLE;
    sim.Shutdown();
}

// A player that is also the entity of the car it drives, as the game's local player is.
class EntityPlayer : public UTL::COM::Object, public Sim::IEntity, public testsupport::NeutralPlayer
{
  public:
    EntityPlayer() : UTL::COM::Object(2), Sim::IEntity(this), testsupport::NeutralPlayer(this, nullptr) {}
    bool AttachPhysics(ISimable *) override { return false; }
    void DetachPhysics() override {}
    void Kill() override {}
    bool Attach(UTL::COM::IUnknown *) override { return false; }
    bool Detach(UTL::COM::IUnknown *) override { return false; }
    Sim::Attachments *GetAttachments() const override { return nullptr; }
    ISimable *GetSimable() const override { return nullptr; }
    const UMath::Vector3 &GetPosition() const override { return mOrigin; }
    bool SetPosition(const UMath::Vector3 &) override { return false; }
    bool InGameBreaker() const override { return breaker; }
    // Flips the breaker and returns the new state. Since it is a toggle and not a switch-off, a
    // caller has to ask InGameBreaker first or it may turn the breaker on.
    bool ToggleGameBreaker() override { return breaker = !breaker; }
    bool breaker = true;
    UMath::Vector3 mOrigin = {};
};

TEST_F(CarEvents, AResetEndsTheBreakerOfThePlayerWhoseEntityTheCarIs)
{
    EntityPlayer driver;
    TestCar car(log, 7), driven(log, 8);
    CarPlayer other(&driven, log); // a player of the car, but not its entity
    other.breaker = true;
    car.entity = &driver;
    new EVehicleReset(driven.Handle(), {}, {});
    new EVehicleReset(car.Handle(), {}, {});
    // Guards that check: an unconditional toggle would take the breaker from on to off and back to
    // on, and the driver would end with it running.
    new EVehicleReset(car.Handle(), {}, {}); // the breaker is off already
    Drain();
    EXPECT_FALSE(driver.breaker);
    EXPECT_TRUE(other.breaker);
}

// A pursuit that notes the spiked suspects.
class SpikedPursuit : public UTL::COM::Object, public testsupport::PursuitFake
{
  public:
    SpikedPursuit() : UTL::COM::Object(1), PursuitFake(this) {}
    // Records the AI it is given and not the car, so the test compares against the AI object added
    // to the chased car.
    void SpikesHit(IVehicleAI *ai) override { spiked.push_back(ai); }
    std::vector<IVehicleAI *> spiked;
};

TEST_F(CarEvents, ABlownTyreTellsThePursuitOfTheCar)
{
    SpikedPursuit pursuit;
    TestCar chased(log, 7), free(log, 8), bare(log, 9);
    for (TestCar *car : {&chased, &free})
    {
        car->Add<CarVehicle>();
        car->Add<CarSuspension>();
    }
    CarVehicleAI &chasedAI = chased.Add<CarVehicleAI>();
    chasedAI.pursuit = &pursuit;
    free.Add<CarVehicleAI>();
    bare.Add<CarVehicle>(); // no suspension: no tyres to blow
    bare.Add<CarVehicleAI>().pursuit = &pursuit;
    // The same event goes to three cars that differ in one thing each: the free car has an AI
    // without a pursuit, and the bare one has a pursuit but no suspension. One report must result.
    for (const TestCar *car : {&chased, &free, &bare})
        new ETireBlown(car->Handle(), 2);
    Drain();
    EXPECT_EQ(pursuit.spiked, std::vector<IVehicleAI *>{&chasedAI});
}

// The car's "OnTireBlow" effect goes off at the blown wheel, pointing up.
TEST_F(CarEvents, ABlownTyreSetsOffTheCarsTyreEffectAtTheWheel)
{
    // Builds a small attribute database in memory: a car collection, "popper", whose OnTireBlow
    // field refers to the effect "tire_pop". The schema has to declare a field before a collection
    // can set it.
    testsupport::VaultSchema schema;
    schema.AddCommonTypes();
    schema.Class("pvehicle").Field("OnTireBlow", "Attrib::RefSpec");
    schema.Class("effects").Field("SCALE", "float");
    testsupport::VaultDesc vault("db");
    vault.ExportDatabase().ExportClass("pvehicle").ExportClass("effects");
    vault.Collection("effects", "tire_pop").Set("SCALE", 1.0f);
    vault.Collection("pvehicle", "popper").Set("OnTireBlow", testsupport::AttribValue::Ref("effects", "tire_pop"));
    testsupport::PackLoader loader(testsupport::BuildVaultPack(schema, {vault}));
    ASSERT_NE(loader.Load("db"), nullptr);
    const Attrib::Collection *effect =
        Attrib::FindCollection(Attrib::StringToKey("effects"), Attrib::StringToKey("tire_pop"));
    ASSERT_NE(effect, nullptr);

    // Must exist before the event runs, since it records the effect packets as they are sent.
    simtest::ConnectionLog effects;
    TestCar car(log, 7);
    CarVehicle &vehicle = car.Add<CarVehicle>();
    static_cast<Attrib::Instance &>(vehicle.attributes)
        .Change(Attrib::FindCollection(Attrib::StringToKey("pvehicle"), Attrib::StringToKey("popper")));
    car.Add<CarSuspension>();
    new ETireBlown(car.Handle(), 2);
    Drain();
    ASSERT_EQ(effects.sent.size(), 1u);
    const WorldConn::Pkt_Effect_Send &sent = effects.sent[0];
    EXPECT_EQ(sent.mEffectGroup, effect);
    EXPECT_EQ(Vec(sent.mPosition), "(-1, 0, -2)"); // wheel 2
    EXPECT_EQ(Vec(sent.mMagnitude), "(0, 1, 0)");
    // Detaches the vehicle from the vault's data before the test's objects are torn down. The cast
    // selects the overload of Change that takes a collection pointer.
    static_cast<Attrib::Instance &>(vehicle.attributes).Change(static_cast<const Attrib::Collection *>(nullptr));
}

TEST_F(CarEvents, APuncturedTyreOfAPlayersCarIsAGameplayMomentAtTheWheel)
{
    Hear(&OnMoment, "TireBlo");
    TestCar players(log, 7), ai(log, 8);
    CarPlayer player(&players, log);
    players.Add<CarSuspension>();
    ai.Add<CarSuspension>();
    // The AI car has a suspension too and is punctured first, so the missing entry for it can only
    // be due to its having no player.
    new ETirePunctured(ai.Handle(), 2);
    new ETirePunctured(players.Handle(), 2);
    Drain();
    EXPECT_EQ(log, Log{"MGamePlayMoment (-1, 0, -2) w 1 " + Hex(players.Handle()) + " key 0"});
}

TEST_F(CarEvents, ADetachedVehicleStopsItsTrafficAIAndAnyObjectHearsTheStimulus)
{
    // Registered by hand because the key is needed to lift the ID filter, which Hear does not
    // return. It still goes into mHandlers, so TearDown destroys it.
    Vexil::_h_HHANDLER__ *key = Vexil::Handler(&OnTrafficSpeed)._AddToPort(UCrc32("AIAction"));
    mHandlers.push_back(key);
    HearAllIDs(key);
    TestCar trailer(log, 7), crate(log, 8, SIMABLE_SMACKABLE);
    new EJointDetached(crate.Handle());
    new EJointDetached(trailer.Handle());
    Drain();
    // The stimulus entry carries no car id, so the crate and the trailer log identical lines. Just
    // the trailer, a vehicle, gets the traffic order: both speeds 0 and the speed fixed.
    EXPECT_EQ(log, (Log{"car.ProcessStimulus 0xE16B3A09", "car.ProcessStimulus 0xE16B3A09",
                        "MSetTrafficSpeed id 7 0 0 fix 1"}));
}

// ---- Car parts and damage ----

TEST_F(CarEvents, LightsBreakByTheirNameInTheLightTable)
{
    struct Case
    {
        const char *name;
        const char *broken;
    };
    // The names are hashed before the lookup, so a near miss such as LIGHT_LEFTHEAD is merely an
    // unknown value and breaks nothing. A null in the second column stands for an empty log.
    const Case cases[] = {
        {"LIGHT_LHEAD", "lights.DamageLight 1 1"},
        {"LIGHT_HEADLIGHTS", "lights.DamageLight 7 1"},
        {"LIGHT_LEFTHEAD", nullptr},
        {"", nullptr},
    };
    TestCar car(log, 7);
    car.Add<CarLights>();
    for (const Case &c : cases)
    {
        log.clear();
        new EDamageLights(UCrc32(c.name), car.Handle());
        Drain();
        EXPECT_EQ(log, c.broken != nullptr ? Log{c.broken} : Log{}) << c.name;
    }

    TestCar prop(log, 8, SIMABLE_SMACKABLE);
    log.clear();
    new EDamageLights(UCrc32("LIGHT_LHEAD"), prop.Handle());
    Drain();
    EXPECT_TRUE(log.empty());
}

TEST_F(CarEvents, OnlyADamageableCarIsDestroyed)
{
    TestCar car(log, 7), prop(log, 8, SIMABLE_SMACKABLE);
    car.Add<CarDamage>();
    // The prop has no damage interface, so its event must pass without a call, and the single
    // entry belongs to the car.
    new EDestroyVehicle(prop.Handle());
    new EDestroyVehicle(car.Handle());
    Drain();
    EXPECT_EQ(log, Log{"damage.Destroy"});
}

// A model that notes the parts it is told to hide.
class PartsModel : public UTL::COM::Object, public AbortingModel
{
  public:
    PartsModel() : UTL::COM::Object(1), AbortingModel(this) {}
    // Keeps the hash value, since the event is given a UCrc32 and not the text of the part's name.
    void HidePart(const UCrc32 &name) override { hidden.push_back(name.GetValue()); }
    unsigned int Handle() const { return Word(GetInstanceHandle()); }
    std::vector<unsigned int> hidden;
};

TEST_F(CarEvents, APartIsHiddenOnTheNamedModel)
{
    PartsModel model;
    new EHidePart(UCrc32("DOOR_LEFT"), model.Handle());
    // One above the model's handle names no model here, so the hood must not turn up in the hidden
    // list.
    new EHidePart(UCrc32("HOOD"), model.Handle() + 1);
    Drain();
    EXPECT_EQ(model.hidden, std::vector<unsigned int>{UCrc32("DOOR_LEFT").GetValue()});
}

// The dynamics entity of a test car.
class Entity : public IDynamicsEntity
{
  public:
    // Constructing the interface on the car is what lets an event that knows the car's handle
    // reach this entity. The calls are forwarded to the FakeEntity, of mass 100 at the origin,
    // which holds the state.
    explicit Entity(TestCar &car) : IDynamicsEntity(&car), e(100.0f, {0, 0, 0}) {}
    const UMath::Vector3 &GetPosition() const override { return e.GetPosition(); }
    void SetPosition(const UMath::Vector3 &p) override { e.SetPosition(p); }
    const UMath::Vector3 &GetAngularVelocity() const override { return e.GetAngularVelocity(); }
    void SetAngularVelocity(const UMath::Vector3 &v) override { e.SetAngularVelocity(v); }
    const UMath::Vector3 &GetLinearVelocity() const override { return e.GetLinearVelocity(); }
    void SetLinearVelocity(const UMath::Vector3 &v) override { e.SetLinearVelocity(v); }
    const UMath::Matrix4 &GetRotation() const override { return e.GetRotation(); }
    void SetRotation(const UMath::Matrix4 &m) override { e.SetRotation(m); }
    const UMath::Vector4 &GetOrientation() const override { return e.GetOrientation(); }
    void SetOrientation(const UMath::Vector4 &q) override { e.SetOrientation(q); }
    const Tensor &GetPrincipalInertia() const override { return e.GetPrincipalInertia(); }
    float GetMass() const override { return e.GetMass(); }
    const UMath::Vector3 &GetCenterOfGravity() const override { return e.GetCenterOfGravity(); }
    bool IsImmobile() const override { return e.IsImmobile(); }
    physicstest::FakeEntity e;
};

TEST_F(CarEvents, KillingAJointReleasesTheObjectFromItsTrailer)
{
    TestCar tractor(log, 7), prop(log, 8, SIMABLE_SMACKABLE);
    Entity &entity = tractor.Add<Entity>();
    physicstest::FakeEntity trailer(500.0f, {0, 0, -5});
    // The two joint offsets meet at one point: the car is at 0 with its hitch at -2, and the
    // trailer is at -5 with its hitch 3 ahead, also -2. The joint therefore starts without any
    // gap.
    Dynamics::Articulation::Create(&entity, {0, 0, -2}, &trailer, {0, 0, 3}, Dynamics::Articulation::JF_NONE);
    new EKillJoint(prop.Handle()); // no dynamics entity: nothing
    Drain();
    // Also confirms that the joint was really made; otherwise the later check that it is gone
    // would pass for nothing.
    EXPECT_TRUE(Dynamics::Articulation::IsJoined(&entity, &trailer));
    new EKillJoint(tractor.Handle());
    Drain();
    EXPECT_FALSE(Dynamics::Articulation::IsJoined(&entity));
    // A failed expectation does not stop the test, so this releases the entity in that case too,
    // before the two joined objects, both local, go out of scope.
    Dynamics::Articulation::Release(&entity);
}
} // namespace
