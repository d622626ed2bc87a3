/*
 * Checks InputPlayer and its drag variant, which turn queued button and pedal actions into the
 * car's controls, gear shifts and one-off requests. Fakes play the gearbox, driver, player, HUD
 * and steering wheel; they log requests or return what a test has set, so a result can be traced
 * to the input code. An action goes into the ActionQueue on the player's port, FetchInput takes it
 * out, and the outcome shows in GetControls, the fakes' logs or the event buffer. A player must be
 * attached to the car, and a first fetch made, before there is a queue to feed.
 */
#include "vehicle/input_player.h"

#include "ai/ihuman_ai.h"
#include "gameplay/iplayer.h"
#include "hud/ihud.h"
#include "hud/imenu_zone_trigger.h"
#include "input/action_queue.h"
#include "input/isteering_wheel.h"
#include "main/event_queue.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "physics/vehicle_fixture.h"
#include "profile/player_settings.h"
#include "sim/sim_fakes.h"
#include "sim/sim_test_objects.h"
#include "ui/fe_manager.h"
#include "vehicle/iresetable.h"
#include "vehicle/isport_shifter.h"
#include "vehicle/itransmission.h"
#include "support/event_queue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace input_player_test
{
// The fake player reports this port, the queue is looked up by it and each action carries it; all
// three have to agree for an action to arrive.
constexpr int kPort = 1;

// A gearbox that takes every shift, logging manual and automatic requests apart.
class TestGearbox : public Behavior, public ITransmission, public ISportShifter
{
  public:
    // The 2 passed to Behavior matches the two interfaces registered on the owner here.
    explicit TestGearbox(const BehaviorParams &params)
        : Behavior(params, 2), ITransmission(params.fowner), ISportShifter(params.fowner)
    {
    }
    void Reset() override {}

    GearID GetGear() const override { return gear; }
    GearID GetTopGear() const override { return G_SIXTH; }
    // Takes any gear at once and never refuses, so limits such as staying in the top gear have to
    // come from the input code for a test to pass.
    bool Shift(GearID to) override
    {
        shifts.push_back(to);
        gear = to;
        return true;
    }
    bool SportShift(GearID to) override
    {
        sportShifts.push_back(to);
        gear = to;
        return true;
    }
    bool IsGearChanging() const override { return false; }
    bool IsReversing() const override { return gear == G_REVERSE; }
    float GetSpeedometer() const override { return 0.0f; }
    float GetMaxSpeedometer() const override { return 0.0f; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetShiftPoint(GearID, GearID) const override { return 0.0f; }
    ShiftStatus GetShiftStatus() const override { return SHIFT_STATUS_NONE; }
    ShiftPotential GetShiftPotential() const override { return SHIFT_POTENTIAL_NONE; }

    // Public so that a test can put the car in a gear without a shift being logged.
    GearID gear = G_FIRST;
    std::vector<int> shifts, sportShifts;
};

// The human AI and the reset of the player's car in one behaviour (on the reset slot: the AI slot
// follows the driver class).
class TestDriver : public Behavior, public IResetable, public IHumanAI
{
  public:
    explicit TestDriver(const BehaviorParams &params)
        : Behavior(params, 2), IResetable(params.fowner), IHumanAI(params.fowner)
    {
    }
    void Reset() override {}

    bool HasResetPosition() override { return false; }
    bool ResetVehicle(bool manual) override
    {
        // Keeps the flag as well as the count, so a test can tell a reset asked for by the player
        // from an automatic one.
        resets.push_back(manual);
        return true;
    }
    void SetResetPosition(const UMath::Vector3 &, const UMath::Vector3 &) override {}
    void ClearResetPosition() override {}

    bool ChangeDragLanes(bool left) override
    {
        lanes.push_back(left);
        return true;
    }
    bool IsPlayerSteering() override { return !aiControl; }
    bool GetAiControl() const override { return aiControl; }
    void SetAiControl(bool control) override { aiControl = control; }
    void SetWorldMoment(const UMath::Vector3 &, float) override {}
    const UMath::Vector3 &GetWorldMomentPosition() const override { return kNowhere; }
    float GetWorldMomentRadius() const override { return 0.0f; }
    void ClearWorldMoment() override {}
    bool IsFacingWrongWay() const override { return false; }

    bool aiControl = false;
    std::vector<bool> resets, lanes;
    // GetWorldMomentPosition returns a reference, so the value needs static storage rather than a
    // temporary.
    static constexpr UMath::Vector3 kNowhere = {0.0f, 0.0f, 0.0f};
};

template <typename T>
Behavior *Make(const BehaviorParams &params)
{
    return new T(params);
}
// Prototypes register themselves during static initialisation, before a car is built. The strings
// must stay equal to those in InputCar, because a car's tuning finds its behaviour by this name.
Behavior::Prototype gGearbox(UCrc32("InputTestGearbox"), &Make<TestGearbox>);
Behavior::Prototype gDriver(UCrc32("InputTestDriver"), &Make<TestDriver>);

class TestWheel : public UTL::COM::Object, public ISteeringWheel
{
  public:
    TestWheel() : UTL::COM::Object(1), ISteeringWheel(this) {}
    void UpdateForces(IPlayer *) override {}
    void ReadInput(float *) override {}
    bool IsConnected() const override { return connected; }
    SteeringType GetSteeringType() const override { return kWheelSpeedInsensitive; }
    bool connected = true;
};

class TestPlayer : public simtest::TestEntity, public simtest::FakeIPlayer
{
  public:
    TestPlayer() : simtest::TestEntity(1), FakeIPlayer(this) {}
    PlayerSettings *GetSettings() const override
    {
        // The getter is const, which makes the member const here, while callers need to change the
        // settings. Casting that away is allowed because the TestPlayer objects themselves are not
        // const. Null plays a player who has no settings.
        return hasSettings ? const_cast<PlayerSettings *>(&settings) : nullptr;
    }
    int GetControllerPort() const override { return kPort; }
    ISteeringWheel *GetSteeringDevice() override { return wheel; }
    IHud *GetHud() const override { return hud; }
    bool ToggleGameBreaker() override
    {
        ++toggles;
        return true;
    }

    PlayerSettings settings;
    bool hasSettings = true;
    ISteeringWheel *wheel = nullptr;
    IHud *hud = nullptr;
    int toggles = 0;
};

// A HUD whose engage offer is up or not.
class OfferHud : public IHud, public IMenuZoneTrigger
{
  public:
    void JoyEnable() override {}
    IMenuZoneTrigger *GetMenuZoneTrigger() override { return this; }
    bool IsPlayerInsideTrigger() const override { return inside; }
    void EnterTrigger(GRuntimeInstance *) override {}
    void ExitTrigger() override {}
    bool inside = false;
};

struct Action
{
    ActionID id;
    float value;
};

// The input class is the one difference between the two cars; gearbox and driver are the fakes
// registered above.
testsupport::CarDesc InputCar(const char *name, const char *input)
{
    testsupport::CarDesc car = vehtest::TestCar(name);
    car.Mechanic("BEHAVIOR_MECHANIC_INPUT", input);
    car.Mechanic("BEHAVIOR_MECHANIC_ENGINE", "InputTestGearbox");
    car.Mechanic("BEHAVIOR_MECHANIC_RESET", "InputTestDriver");
    return car;
}

// Events of this name waiting in the event buffer.
int Queued(const char *name) { return testsupport::CountQueuedEvents(name); }

class InputPlayerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.IsReady());
        // The nitrous test counts waiting events from zero, so the event system is set up anew
        // before each test and again after it.
        EventManager::Init();
        player = new TestPlayer();
        car = world.Create("player");
        ASSERT_NE(car, nullptr);
        // Without an attached player the input has no port, settings or steering device to read,
        // so this comes before any fetch.
        car->AttachEntity(player);
        input = dynamic_cast<InputPlayer *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_INPUT)));
        ASSERT_NE(input, nullptr);
        gearbox = dynamic_cast<TestGearbox *>(car->Find<ITransmission>());
        ASSERT_NE(gearbox, nullptr);
        driver = dynamic_cast<TestDriver *>(car->Find<IResetable>());
        ASSERT_NE(driver, nullptr);
    }
    void TearDown() override
    {
        // The order matters: the car lets go of the player first, then the world is cleared, and
        // the player ends last, so no car is left pointing at a dead player. The null check covers
        // a SetUp that stopped early.
        if (car != nullptr)
            car->AttachEntity(nullptr);
        world.Clear();
        if (player != nullptr)
            player->Kill();
        EventManager::Init();
    }

    // The player's queue, bound by the first fetch.
    static ActionQueue *Queue()
    {
        // Matches port and name, since the list can hold queues of other owners. Null means that
        // the input has no queue bound, which the settings test relies on.
        for (ActionQueue *queue : ActionQueue::GetList())
            if (queue->GetPort() == kPort && std::strcmp(queue->GetName(), "InputPlayer") == 0)
                return queue;
        return nullptr;
    }

    // Runs FetchInput twice, once before the actions are queued and once after. A test that calls
    // it therefore also goes through one update with only the buttons held so far, and an empty
    // list means two updates with nothing new pressed.
    void Fetch(const std::vector<Action> &actions)
    {
        input->FetchInput(); // binds the queue on the first call
        ActionQueue *queue = Queue();
        // A fatal assertion leaves only this helper; the calling test goes on and its own checks
        // run.
        ASSERT_NE(queue, nullptr);
        for (const Action &a : actions)
            queue->ReceiveAction(ActionData{a.id, kPort, a.value});
        input->FetchInput();
    }

    const InputControls &Controls() const { return input->GetControls(); }

    // Defines both cars, but SetUp creates only the first; the drag test creates the other itself.
    vehtest::VehicleWorld world{{InputCar("player", "InputPlayer"), InputCar("dragger", "InputPlayerDrag")}};
    TestPlayer *player = nullptr;
    PVehicle *car = nullptr;
    InputPlayer *input = nullptr;
    TestGearbox *gearbox = nullptr;
    TestDriver *driver = nullptr;
};

// One row of the table: the state before the fetch, the actions fed in, then the four controls and
// the gear expected after it.
struct ControlCase
{
    const char *name;
    float speed; // m/s, signed
    GearID gear;
    bool staging;
    bool manual;
    std::vector<Action> actions;
    float gas, brake, handBrake, steering;
    GearID gearAfter;
};

// The pedal rows cover the dead zones at both ends, 0.04 to 0 and 0.96 to 1. With no pedal held
// the car brakes by itself, less as it gets faster: 1.0 at rest, 0.625 at 4 m/s and nothing at 8
// m/s. The hand brake switches this off, and steering is the difference of two buttons, 0.75 -
// 0.25 = 0.5.
TEST_F(InputPlayerTest, ActionSequencesGiveTheControls)
{
    // In automatic the brake pedal also picks reverse: at 2 m/s the gear changes and the pedals
    // swap, so brake 0.8 comes out as gas 0.8, while at 3 m/s it stays a brake. Letting go at -4
    // m/s returns to first, but at -6 m/s reverse is kept. Of two shifts in one fetch only the
    // last counts, from the gear held before: third with up then down gives second, where applying
    // both would end in third. During staging a shift up from first is ignored, though neutral is
    // allowed.
    const ControlCase cases[] = {
        {"gas 0.96 reads full",
         10.0f,
         G_THIRD,
         false,
         false,
         {{GAMEACTION_GAS, 0.96f}},
         1.0f,
         0.0f,
         0.0f,
         0.0f,
         G_THIRD},
        {"gas 0.04 reads none and coasts at 8",
         8.0f,
         G_THIRD,
         false,
         false,
         {{GAMEACTION_GAS, 0.04f}},
         0.0f,
         0.0f,
         0.0f,
         0.0f,
         G_THIRD},
        {"no pedal at rest brakes fully", 0.0f, G_FIRST, false, false, {}, 0.0f, 1.0f, 0.0f, 0.0f, G_FIRST},
        {"no pedal at 4 m/s", 4.0f, G_SECOND, false, false, {}, 0.0f, 0.625f, 0.0f, 0.0f, G_SECOND},
        {"brake at 2 m/s reverses and swaps the pedals",
         2.0f,
         G_FIRST,
         false,
         false,
         {{GAMEACTION_BRAKE, 0.8f}},
         0.8f,
         0.0f,
         0.0f,
         0.0f,
         G_REVERSE},
        {"brake at 3 m/s only brakes",
         3.0f,
         G_FIRST,
         false,
         false,
         {{GAMEACTION_BRAKE, 0.8f}},
         0.0f,
         0.8f,
         0.0f,
         0.0f,
         G_FIRST},
        {"brake released at -4 m/s leaves reverse",
         -4.0f,
         G_REVERSE,
         false,
         false,
         {},
         0.0f,
         1.0f,
         0.0f,
         0.0f,
         G_FIRST},
        {"brake released at -6 m/s stays in reverse",
         -6.0f,
         G_REVERSE,
         false,
         false,
         {},
         0.0f,
         0.55f,
         0.0f,
         0.0f,
         G_REVERSE},
        {"shift down from first selects neutral",
         10.0f,
         G_FIRST,
         false,
         true,
         {{GAMEACTION_SHIFTDOWN, 1.0f}, {GAMEACTION_GAS, 1.0f}},
         1.0f,
         0.0f,
         0.0f,
         0.0f,
         G_NEUTRAL},
        {"shift down from neutral stays",
         10.0f,
         G_NEUTRAL,
         false,
         true,
         {{GAMEACTION_SHIFTDOWN, 1.0f}, {GAMEACTION_GAS, 1.0f}},
         1.0f,
         0.0f,
         0.0f,
         0.0f,
         G_NEUTRAL},
        {"shift up from the top gear does nothing",
         30.0f,
         G_SIXTH,
         false,
         true,
         {{GAMEACTION_SHIFTUP, 1.0f}, {GAMEACTION_GAS, 1.0f}},
         1.0f,
         0.0f,
         0.0f,
         0.0f,
         G_SIXTH},
        {"the last shift of the step wins",
         20.0f,
         G_THIRD,
         false,
         true,
         {{GAMEACTION_SHIFTUP, 1.0f}, {GAMEACTION_SHIFTDOWN, 1.0f}, {GAMEACTION_GAS, 1.0f}},
         1.0f,
         0.0f,
         0.0f,
         0.0f,
         G_SECOND},
        {"staging ignores shift up from first",
         0.0f,
         G_FIRST,
         true,
         true,
         {{GAMEACTION_SHIFTUP, 1.0f}, {GAMEACTION_GAS, 1.0f}},
         1.0f,
         0.0f,
         0.0f,
         0.0f,
         G_FIRST},
        {"staging allows neutral",
         0.0f,
         G_FIRST,
         true,
         true,
         {{GAMEACTION_SHIFTDOWN, 1.0f}, {GAMEACTION_GAS, 1.0f}},
         1.0f,
         0.0f,
         0.0f,
         0.0f,
         G_NEUTRAL},
        {"hand brake releases the brake",
         0.0f,
         G_FIRST,
         false,
         false,
         {{GAMEACTION_HANDBRAKE, 1.0f}},
         0.0f,
         0.0f,
         1.0f,
         0.0f,
         G_FIRST},
        {"negative hand brake reads 0",
         10.0f,
         G_THIRD,
         false,
         false,
         {{GAMEACTION_HANDBRAKE, -0.5f}, {GAMEACTION_GAS, 1.0f}},
         1.0f,
         0.0f,
         0.0f,
         0.0f,
         G_THIRD},
        {"steering is right minus left",
         10.0f,
         G_THIRD,
         false,
         false,
         {{GAMEACTION_STEERRIGHT, 0.75f}, {GAMEACTION_STEERLEFT, 0.25f}, {GAMEACTION_GAS, 1.0f}},
         1.0f,
         0.0f,
         0.0f,
         0.5f,
         G_THIRD},
    };
    for (const ControlCase &c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one car, so buttons held in the previous row must be forgotten or they
        // would count as pressed in this one.
        input->ClearInput();
        car->SetStaging(c.staging);
        // No world step follows, so physics does not change this speed before the fetches read it.
        car->SetSpeed(c.speed);
        gearbox->gear = c.gear;
        gearbox->shifts.clear();
        player->settings.Transmission = c.manual ? TRANSMISSION_MANUAL : TRANSMISSION_AUTOMATIC;
        Fetch(c.actions);
        EXPECT_FLOAT_EQ(Controls().fGas, c.gas);
        EXPECT_FLOAT_EQ(Controls().fBrake, c.brake);
        EXPECT_FLOAT_EQ(Controls().fHandBrake, c.handBrake);
        EXPECT_FLOAT_EQ(Controls().fSteering, c.steering);
        EXPECT_EQ(gearbox->gear, c.gearAfter);
    }
}

// An automatic player's shift button goes to SportShift and a manual player's to Shift. Comparing
// whole vectors also proves that one press makes one request, although Fetch updates twice.
TEST_F(InputPlayerTest, ShiftsGoToTheSportShifterUnlessManual)
{
    car->SetSpeed(10.0f);
    gearbox->gear = G_SECOND;
    Fetch({{GAMEACTION_SHIFTUP, 1.0f}});
    EXPECT_EQ(gearbox->sportShifts, std::vector<int>{G_THIRD});
    EXPECT_TRUE(gearbox->shifts.empty());

    player->settings.Transmission = TRANSMISSION_MANUAL;
    EXPECT_FALSE(input->IsAutomaticShift());
    Fetch({{GAMEACTION_SHIFTUP, 1.0f}});
    EXPECT_EQ(gearbox->shifts, std::vector<int>{G_FOURTH});

    // AI control counts as automatic even though the setting is still manual.
    driver->aiControl = true;
    EXPECT_TRUE(input->IsAutomaticShift());
    driver->aiControl = false;
    player->settings.Transmission = TRANSMISSION_AUTOMATIC;
    car->SetDriverStyle(STYLE_DRAG);
    // Changing the driver style can swap the car's input behaviour, so the old pointer is not used
    // again. In the drag style shifting is manual even with the automatic setting.
    input = dynamic_cast<InputPlayer *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_INPUT)));
    ASSERT_NE(input, nullptr);
    EXPECT_FALSE(input->IsAutomaticShift());
}

// Button values last between fetches, so a fetch without actions still reads as held. The event
// goes out on the change from released to pressed; nothing drains the buffer here, so the count
// goes 1, 1 while held, and 2 after release and a second press.
TEST_F(InputPlayerTest, NitrousIsPostedOncePerPress)
{
    Fetch({{GAMEACTION_NOS, 1.0f}});
    EXPECT_TRUE(Controls().fNOS);
    EXPECT_EQ(Queued("EPlayerTriggeredNOS"), 1);
    Fetch({}); // held
    EXPECT_TRUE(Controls().fNOS);
    EXPECT_EQ(Queued("EPlayerTriggeredNOS"), 1);
    Fetch({{GAMEACTION_NOS, 0.0f}});
    EXPECT_FALSE(Controls().fNOS);
    Fetch({{GAMEACTION_NOS, 1.0f}});
    EXPECT_EQ(Queued("EPlayerTriggeredNOS"), 2);
}

TEST_F(InputPlayerTest, PullBackTogglesAndLookBackFollowsTheButton)
{
    // Pull back changes state on each press, so the second press turns it off. Look back copies
    // the button value and ends with the release.
    Fetch({{CAMERAACTION_PULLBACK, 1.0f}});
    EXPECT_TRUE(input->IsPullBackButtonPressed());
    Fetch({{CAMERAACTION_PULLBACK, 1.0f}});
    EXPECT_FALSE(input->IsPullBackButtonPressed());
    Fetch({{CAMERAACTION_LOOKBACK, 1.0f}});
    EXPECT_TRUE(input->IsLookBackButtonPressed());
    Fetch({{CAMERAACTION_LOOKBACK, 0.0f}});
    EXPECT_FALSE(input->IsLookBackButtonPressed());
}

TEST_F(InputPlayerTest, GameBreakerResetAndCameraChangeReachThePlayer)
{
    Fetch({{GAMEACTION_GAMEBREAKER, 1.0f}, {GAMEACTION_RESET, 1.0f}, {CAMERAACTION_CHANGE, 1.0f}});
    EXPECT_TRUE(Controls().fActionButton);
    EXPECT_EQ(player->toggles, 1);
    // One entry proves a single reset, and true marks it as manual.
    EXPECT_EQ(driver->resets, std::vector<bool>{true});
    EXPECT_EQ(player->settings.CurCam, 3);

    // During staging neither button works: the reset count stays at one and the action button
    // reads as not pressed.
    car->SetStaging(true);
    Fetch({{GAMEACTION_RESET, 1.0f}, {GAMEACTION_GAMEBREAKER, 1.0f}});
    EXPECT_EQ(driver->resets.size(), 1u);
    EXPECT_FALSE(Controls().fActionButton);
}

// Up is the camera change and the HUD's engage: the engage offer or a screen over the game takes
// the press, and the camera stays.
TEST_F(InputPlayerTest, CameraChangeStaysWhileTheHudTakesUp)
{
    // A local object, so the player's pointer to it is cleared at the end of the test, before the
    // object goes away.
    OfferHud hud;
    player->hud = &hud;
    hud.inside = true;
    Fetch({{CAMERAACTION_CHANGE, 1.0f}});
    EXPECT_EQ(player->settings.CurCam, 2);
    hud.inside = false;
    // Acts on state shared beyond this test, so the request is taken back below under the same
    // name; left standing, it would also hold the camera in later tests.
    FEManager::RequestPauseSimulation("EngageEventDialog.fng");
    Fetch({{CAMERAACTION_CHANGE, 1.0f}});
    EXPECT_EQ(player->settings.CurCam, 2);
    FEManager::RequestUnPauseSimulation("EngageEventDialog.fng");
    Fetch({{CAMERAACTION_CHANGE, 1.0f}});
    EXPECT_EQ(player->settings.CurCam, 3);
    player->hud = nullptr;
}

TEST_F(InputPlayerTest, AiControlLeavesTheRecordToTheAi)
{
    driver->aiControl = true;
    // Stands for a value the AI has written. The fetch below must leave it at 0.3 although the gas
    // button is fully down.
    input->SetControlGas(0.3f);
    Fetch({{GAMEACTION_GAS, 1.0f},
           {GAMEACTION_HANDBRAKE, 1.0f},
           {GAMEACTION_GAMEBREAKER, 1.0f},
           {GAMEACTION_RESET, 1.0f},
           {GAMEACTION_NOS, 1.0f}});
    EXPECT_FLOAT_EQ(Controls().fGas, 0.3f);
    EXPECT_FLOAT_EQ(Controls().fHandBrake, 0.0f);
    EXPECT_FALSE(Controls().fActionButton);
    EXPECT_FALSE(Controls().fNOS);
    EXPECT_EQ(player->toggles, 0);
    EXPECT_TRUE(driver->resets.empty());
    // The actions are taken out while the AI drives, so they do not pile up and fire late when the
    // player gets control back.
    EXPECT_TRUE(Queue()->IsEmpty());
    // The button values were kept: handing control back uses them.
    driver->aiControl = false;
    // No new action arrives here; the gas of 1.0 comes from the button value stored during AI
    // control.
    Fetch({});
    EXPECT_FLOAT_EQ(Controls().fGas, 1.0f);
}

TEST_F(InputPlayerTest, ForceStopBrakesAndIgnoresActions)
{
    Fetch({{GAMEACTION_GAS, 1.0f}});
    car->ForceStopOn(1);
    // Queued directly rather than through Fetch, so that one update runs and the action can be
    // looked for afterwards.
    Queue()->ReceiveAction(ActionData{GAMEACTION_GAS, kPort, 1.0f});
    input->FetchInput();
    EXPECT_FLOAT_EQ(Controls().fGas, 0.0f);
    EXPECT_FLOAT_EQ(Controls().fBrake, 1.0f);
    // In a forced stop the queue is not read at all, unlike under AI control or blocked input,
    // where it is emptied.
    EXPECT_FALSE(Queue()->IsEmpty());

    IRigidBody *body = car->GetRigidBody();
    body->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 12.0f});
    body->SetAngularVelocity(UMath::Vector3{0.0f, 1.0f, 0.0f});
    input->OnTaskSimulate(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().z, 12.0f); // a plain stop keeps the motion

    // With 2 added, the simulation step also sets linear and angular velocity to zero; with 1
    // alone it kept the 12 m/s.
    car->ForceStopOn(2);
    input->OnTaskSimulate(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(Controls().fBrake, 1.0f);
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().z, 0.0f);
    EXPECT_FLOAT_EQ(body->GetAngularVelocity().y, 0.0f);
    // 3 is 1 and 2 combined as bits, so both stops set above are lifted.
    car->ForceStopOff(3);
}

TEST_F(InputPlayerTest, QueueFollowsThePlayersSettings)
{
    input->FetchInput();
    ASSERT_NE(Queue(), nullptr);
    EXPECT_EQ(Queue()->GetConfig(), 0xAD37E45Au); // "drive_analog"

    // The layout chosen in Config applies once analog driving is off. The bound queue has to pick
    // up the change on the next fetch, without being made again by the test.
    player->settings.Config = 2;
    player->settings.DriveWithAnalog = false;
    input->FetchInput();
    EXPECT_EQ(Queue()->GetConfig(), 0xEAA1761Du); // "drive3"

    TestWheel wheel;
    // A connected wheel selects the analog layout over the player's own choice. Once it is
    // unplugged, the next fetch goes back to that choice.
    player->wheel = &wheel;
    input->FetchInput();
    EXPECT_EQ(Queue()->GetConfig(), 0xAD37E45Au);
    wheel.connected = false;
    input->FetchInput();
    EXPECT_EQ(Queue()->GetConfig(), 0xEAA1761Du);
    // The wheel lives on this test's stack while the player lasts until TearDown, so the pointer
    // must not outlive it.
    player->wheel = nullptr;

    // Without settings the queue is detached and the controls stay.
    Fetch({{GAMEACTION_GAS, 1.0f}});
    player->hasSettings = false;
    // Losing the settings drops the queue but does not clear the controls, so the gas of 1.0 from
    // the last fetch remains.
    input->FetchInput();
    EXPECT_EQ(Queue(), nullptr);
    EXPECT_FLOAT_EQ(Controls().fGas, 1.0f);
}

TEST_F(InputPlayerTest, BlockedAndClearedInputDropsActions)
{
    Fetch({{GAMEACTION_GAS, 1.0f}});
    input->BlockInput(true);
    EXPECT_TRUE(input->IsBlocked());
    // A different value from the held 1.0, so the check below can tell a dropped action from an
    // applied one.
    Queue()->ReceiveAction(ActionData{GAMEACTION_GAS, kPort, 0.5f});
    input->FetchInput();
    EXPECT_TRUE(Queue()->IsEmpty());
    EXPECT_FLOAT_EQ(Controls().fGas, 1.0f);
    input->BlockInput(false);

    // Clearing forgets the held buttons too, so the next fetch sees no pedal.
    static_cast<IInput *>(input)->ClearInput();
    // At 10 m/s in third, neither the automatic reverse nor braking at low speed plays a part, so
    // the gas shows just what was remembered.
    car->SetSpeed(10.0f);
    gearbox->gear = G_THIRD;
    Fetch({});
    EXPECT_FLOAT_EQ(Controls().fGas, 0.0f);
}

TEST_F(InputPlayerTest, DragPlayerChangesLanes)
{
    PVehicle *dragger = world.Create("dragger");
    ASSERT_NE(dragger, nullptr);
    auto *drag = dynamic_cast<InputPlayerDrag *>(dragger->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_INPUT)));
    ASSERT_NE(drag, nullptr);
    auto *dragDriver = dynamic_cast<TestDriver *>(dragger->Find<IResetable>());
    // The player and its port move to the other car. The first car is detached before that, so two
    // inputs do not serve the same player.
    car->AttachEntity(nullptr);
    dragger->AttachEntity(player);
    drag->FetchInput();
    ASSERT_NE(Queue(), nullptr);
    Queue()->ReceiveAction(ActionData{GAMEACTION_TURNLEFT, kPort, 1.0f});
    Queue()->ReceiveAction(ActionData{GAMEACTION_TURNRIGHT, kPort, 1.0f});
    Queue()->ReceiveAction(ActionData{GAMEACTION_STEERRIGHT, kPort, 1.0f});
    drag->FetchInput();
    // Left is logged as true and right as false, in the order in which they were pressed.
    EXPECT_EQ(dragDriver->lanes, (std::vector<bool>{true, false}));
    EXPECT_FLOAT_EQ(drag->GetControls().fSteering, 1.0f);
    // TearDown detaches only the first car, so this one has to let go of the player here.
    dragger->AttachEntity(nullptr);
}

TEST(PlayerSettings, ControllerKeysByConfigurationAndAnalog)
{
    PlayerSettings settings;
    settings.DriveWithAnalog = false;
    settings.Config = 4;
    EXPECT_EQ(settings.GetControllerAttribs(CA_DRIVING, false), 0x80D3785Au);
    EXPECT_EQ(settings.GetControllerAttribs(CA_HUD, false), 0xCAAE372Fu);
    // The last argument overrides the stored configuration and gives the same key as the analog
    // layout in the queue test.
    EXPECT_EQ(settings.GetControllerAttribs(CA_DRIVING, true), 0xAD37E45Au);
    // A value outside the enumeration gives key 0.
    EXPECT_EQ(settings.GetControllerAttribs(static_cast<eControllerAttribs>(7), false), 0u);
    settings.Config = 99; // a corrupt saved value
    // An out-of-range configuration falls back to a valid key instead of reading past the known
    // layouts.
    EXPECT_EQ(settings.GetControllerAttribs(CA_DRIVING, false), 0x73928352u);

    settings.CurCam = 6;
    settings.ScrollDriveCam(1);
    // Cameras run from 0 to 6 and wrap at both ends for single steps. A step of 2 from 6 leaves
    // the camera alone, where plain wrapping over seven values would give 1.
    EXPECT_EQ(settings.CurCam, 0);
    settings.ScrollDriveCam(-1);
    EXPECT_EQ(settings.CurCam, 6);
    settings.ScrollDriveCam(2);
    EXPECT_EQ(settings.CurCam, 6);
}
} // namespace input_player_test
