/*
 * Drives the pad device from scripted host pads on a clock that moves only when told to. In each
 * frame the clock advances, the pads are sampled and the devices are polled, in that order,
 * because a poll sees what the last sample left. The first tests then read the device's scalars or
 * the last command sent to the motor. The later ones run the whole path, from script through
 * devices and input module to the action queues, and compare the text logs of two runs.
 */
#include "input/game_device.h"

#include "host/os_time.h"
#include "host/pad.h"
#include "input/action_queue.h"
#include "input/io_module.h"
#include "input/isteering_wheel.h"
#include "sim/sim_collision.h"
#include "sim/sim_fakes.h"
#include "support/input_fixture.h"
#include "support/scripted_input_writer.h"
#include "support/scripted_pads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace
{
constexpr int kFrameMs = 125; // a pulse of n eighths of a second then lasts n frames

// Index of a scalar of the pad device by name.
int ScalarIndex(const InputDevice &device, const char *name)
{
    // Names are compared as hashes, and a name the table lacks gives -1, which callers must check
    // before using it as an index.
    for (int i = 0; i < device.GetNumDeviceScalar(); ++i)
        if (device.GetDeviceScalar(i).GetDeviceScalarName() == UCrc32(name))
            return i;
    return -1;
}

float Scalar(const InputDevice &device, const char *name)
{
    const int i = ScalarIndex(device, name);
    // A missing name fails the test but lets it run on, so the next line must not index the table
    // with -1.
    EXPECT_GE(i, 0) << name;
    return i >= 0 ? device.GetDeviceScalar(i).GetValue() : -1.0f;
}

// A car for the collision reports: its handle and its velocity.
class TestCar : public UTL::COM::Object, public simtest::FakeISimable
{
  public:
    explicit TestCar(const UMath::Vector3 &velocity) : UTL::COM::Object(1), FakeISimable(this), mVelocity(velocity) {}
    void GetLinearVelocity(UMath::Vector3 &velocity) const override { velocity = mVelocity; }

  private:
    UMath::Vector3 mVelocity;
};

// The pad devices of ports 0 and 1 over live pads, on a stepped clock. A frame samples the pads
// and polls the devices as the input module does.
class GameDeviceTest : public ::testing::Test
{
  protected:
    GameDeviceTest()
    {
        // The stepped clock is on before the devices are built and goes off after they are
        // destroyed, so they live entirely on test time.
        HostTestClockEnable(true);
        for (int port = 0; port < 2; ++port)
        {
            device[port].reset(static_cast<GameDevice *>(GameDevice::Construct(port)));
            device[port]->Initialize();
        }
    }
    ~GameDeviceTest() override
    {
        // The devices are destroyed by hand while the clock is still stepped. The pads are a
        // member and outlast this body.
        device[1].reset();
        device[0].reset();
        HostTestClockEnable(false);
    }

    void Frame(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // Time moves first, so the poll in this frame already sees the 125 ms as passed.
            HostTestClockAdvance(OSMillisecondsToTicks(kFrameMs));
            pads.Sample();
            device[0]->PollDevice();
            device[1]->PollDevice();
        }
    }
    // Plugs a pad into port 0 and runs until the device sees it.
    void PlugPad0()
    {
        pads.Plug(0);
        for (int i = 0; i < 4 && !device[0]->IsConnected(); ++i)
            Frame();
        // Four frames, half a second of test time, are allowed for the device to notice the pad. A
        // failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(device[0]->IsConnected());
    }
    // Frames until port 0's motor stops after it started; the rumble's length in milliseconds.
    int RumbleMilliseconds()
    {
        // Watches the last motor command over 16 frames, which is two seconds. A rumble first seen
        // in frame 0 and gone in frame 4 gives 4 * 125 = 500. The result is 0 if the motor never
        // started and -1 if it started but did not stop in that time, so a stuck motor can't pass
        // for a silent one.
        int started = -1;
        for (int frame = 0; frame < 16; ++frame)
        {
            Frame();
            const u32 command = HostPadGetMotorRecord(0).lastCommand;
            if (started < 0 && command == PAD_MOTOR_RUMBLE)
                started = frame;
            if (started >= 0 && command != PAD_MOTOR_RUMBLE)
                return (frame - started) * kFrameMs;
        }
        return started < 0 ? 0 : -1;
    }
    Sim::Collision::Info Hit(Sim::Collision::Info::CollisionType type, const TestCar &me)
    {
        // The report carries a handle to the car and not the car itself, so the car must still
        // exist when the report is made. Tests that need a velocity for the other side set objBVel
        // afterwards.
        Sim::Collision::Info info{};
        info.SetType(type);
        info.objA = me.GetInstanceHandle();
        return info;
    }

    testsupport::ScriptedPads pads;
    std::unique_ptr<GameDevice> device[2];
};

// One pad status and the scalars to look at after it. Only the names listed in a row are compared,
// and the text in what identifies the row when a check fails.
struct ReadingCase
{
    const char *what;
    PADStatus status;
    std::vector<std::pair<const char *, float>> expected;
};

PADStatus Status(s8 x, s8 y, s8 cx, s8 cy, u8 left, u8 right, u16 buttons = 0)
{
    // Fields that the helper has no argument for stay zero, so a reading differs from an idle pad
    // only in what the caller passes.
    PADStatus s{};
    s.button = buttons;
    s.stickX = x;
    s.stickY = y;
    s.substickX = cx;
    s.substickY = cy;
    s.triggerLeft = left;
    s.triggerRight = right;
    return s;
}
} // namespace

TEST_F(GameDeviceTest, FactoryMakesThePadDeviceWithItsScalarTable)
{
    std::unique_ptr<InputDevice> made(InputDevice::CreateInstance(UCrc32("GameDevice"), 1));
    ASSERT_NE(made, nullptr);
    made->Initialize();
    EXPECT_EQ(made->GetDeviceIndex(), 1);
    EXPECT_EQ(made->GetNumDeviceScalar(), 36);
    const char *const names[] = {"ALX_L", "ARY_D", "DUp", "Z", "L", "R", "W_DPAD_DOWN", "W_LEFT", "W_Y_ALT"};
    // Runs parallel to the names above. The W_ scalars fill the end of the table, from index 20 to
    // 35, and the loop in the reading test that expects zeros without a wheel relies on those
    // bounds.
    const int indices[] = {0, 7, 8, 17, 18, 19, 20, 31, 35};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(ScalarIndex(*made, names[i]), indices[i]) << names[i];
    EXPECT_EQ(made->GetDeviceScalar(18).GetScalarType(), kAnalogButton);
    EXPECT_EQ(made->GetDeviceScalar(31).GetScalarType(), kJoyAxis);
    IFeedback *feedback = made->GetInterfaces()->Find<IFeedback>();
    EXPECT_NE(feedback, nullptr);
    // The wheel interface is asked of the secondary device, not of the pad's own interfaces. It is
    // there even with no wheel plugged in, and then reports a game pad.
    ISteeringWheel *wheel = made->GetSecondaryDevice()->Find<ISteeringWheel>();
    ASSERT_NE(wheel, nullptr);
    EXPECT_EQ(wheel->GetSteeringType(), ISteeringWheel::kGamePad);
    EXPECT_FALSE(made->IsWheel());
    // A class name the factory doesn't know gives null, so callers have to check the result.
    EXPECT_EQ(InputDevice::CreateInstance(UCrc32("MouseDevice"), 2), nullptr);
}

TEST_F(GameDeviceTest, ReadsSticksButtonsAndRampedTriggers)
{
    PlugPad0();
    // One stick axis feeds two scalars, one for each direction, and the side not pushed reads 0.
    // The main stick is full at 72, so 36 gives 0.5 and -110 is held at 1. The C-stick is full at
    // 59. A trigger is full at 75, so 30 gives 30 / 75 = 0.4.
    const ReadingCase cases[] = {
        {"stick fully left", Status(-72, 0, 0, 0, 0, 0), {{"ALX_L", 1.0f}, {"ALX_R", 0.0f}}},
        {"past the limit", Status(-110, 0, 0, 0, 0, 0), {{"ALX_L", 1.0f}, {"ALX_R", 0.0f}}},
        {"half right, up", Status(36, 72, 0, 0, 0, 0), {{"ALX_R", 0.5f}, {"ALY_U", 1.0f}, {"ALY_D", 0.0f}}},
        {"C-stick", Status(0, 0, -59, -59, 0, 0), {{"ARX_L", 1.0f}, {"ARY_D", 1.0f}, {"ARY_U", 0.0f}}},
        {"triggers 75 and 30", Status(0, 0, 0, 0, 30, 75), {{"R", 1.0f}, {"L", 0.4f}}},
        {"buttons",
         Status(0, 0, 0, 0, 0, 0, PAD_BUTTON_A | PAD_BUTTON_UP | PAD_BUTTON_START),
         {{"A", 1.0f}, {"DUp", 1.0f}, {"Start", 1.0f}, {"B", 0.0f}, {"DDown", 0.0f}}},
    };
    for (const ReadingCase &c : cases)
    {
        // The whole status is replaced, so nothing held in one row carries over into the next.
        pads.Port(0).status = c.status;
        Frame();
        for (const auto &[name, value] : c.expected)
            EXPECT_NEAR(Scalar(*device[0], name), value, 1e-6f) << c.what << ": " << name;
        for (int i = 20; i < 36; ++i)
            EXPECT_EQ(device[0]->GetDeviceScalar(i).GetValue(), 0.0f) << c.what; // no wheel
    }
}

TEST_F(GameDeviceTest, WithoutAPadEveryScalarReadsZero)
{
    PlugPad0();
    // Stick, both triggers and A are all held when the pad is pulled, so values kept after the
    // unplug would show up below as activity.
    pads.Port(0).status = Status(-72, 0, 0, 0, 150, 150, PAD_BUTTON_A);
    Frame();
    EXPECT_EQ(Scalar(*device[0], "A"), 1.0f);
    EXPECT_FALSE(device[1]->IsConnected());
    pads.Unplug(0);
    Frame(2);
    EXPECT_FALSE(device[0]->IsConnected());
    EXPECT_FALSE(device[0]->DeviceHasAnyActivity());
    EXPECT_FALSE(device[1]->DeviceHasAnyActivity());
    PlugPad0(); // and back
}

TEST_F(GameDeviceTest, AWallHitAt45RumblesHalfASecond)
{
    PlugPad0();
    // Collisions count only while effects are resumed, so this has to come before the first
    // report.
    device[0]->ResumeEffects();
    // A world hit lasts its speed / 30 in seconds. 45 would give 1.5 s and is cut to the limit of
    // 0.5 s, while the 6 further down gives 0.2 s.
    TestCar car({45.0f, 0.0f, 0.0f});
    device[0]->ReportCollision(Hit(Sim::Collision::Info::WORLD, car), false);
    Frame();
    // A second hit worth 0.2 s while more remains changes nothing.
    TestCar slow({6.0f, 0.0f, 0.0f});
    device[0]->ReportCollision(Hit(Sim::Collision::Info::WORLD, slow), false);
    EXPECT_EQ(RumbleMilliseconds(), 500);
    EXPECT_EQ(HostPadGetMotorRecord(0).lastCommand, PAD_MOTOR_STOP_HARD);
}

TEST_F(GameDeviceTest, CollisionStrengthByKind)
{
    using Info = Sim::Collision::Info;
    PlugPad0();
    // {kind, my velocity, the other slot's recorded velocity, milliseconds of rumble}
    const std::vector<std::tuple<Info::CollisionType, float, float, int>> cases = {
        {Info::WORLD, 3.75f, 0.0f, 125},  // 3.75 / 30
        {Info::WORLD, 60.0f, 15.0f, 500}, // closing 45: capped
        {Info::GROUND, 1.75f, 0.0f, 250}, // (1.75 - 1) / 3
        {Info::GROUND, 0.5f, 0.0f, 0},    // below 1: nothing
        {Info::OBJECT, 10.0f, 0.0f, 250}, // (10 - 5) * 0.05
        {Info::NONE, 45.0f, 0.0f, 0},
    };
    for (const auto &[kind, mine, recorded, ms] : cases)
    {
        // Clears what the row before left behind. Otherwise the rest of a longer rumble could
        // swallow a shorter hit, as a weaker hit doesn't replace a stronger one that is still
        // running.
        device[0]->ResetEffects();
        device[0]->ResumeEffects();
        TestCar car({mine, 0.0f, 0.0f});
        Info info = Hit(kind, car);
        // The recorded velocity is taken off the car's own: 60 - 15 closes at 45. The results
        // below the limit are whole multiples of 125 ms, so counting frames measures them exactly:
        // a ground hit at 1.75 gives 0.75 / 3 = 0.25 s, which is two frames.
        info.objBVel = UMath::Vector3{recorded, 0.0f, 0.0f};
        device[0]->ReportCollision(info, false);
        EXPECT_EQ(RumbleMilliseconds(), ms) << "kind " << kind << " at " << mine;
    }
    // Paused (or never resumed) effects take no collisions.
    device[0]->PauseEffects();
    TestCar car({45.0f, 0.0f, 0.0f});
    device[0]->ReportCollision(Hit(Info::WORLD, car), false);
    EXPECT_EQ(RumbleMilliseconds(), 0);
}

TEST_F(GameDeviceTest, VibrationRequestsBuzzAndStopHard)
{
    PlugPad0();
    // Needs no ResumeEffects, unlike a collision, and reaches the motor at once, before any poll.
    device[0]->StartVibration();
    EXPECT_EQ(HostPadGetMotorRecord(0).lastCommand, PAD_MOTOR_RUMBLE);
    // Three frames are 375 ms, so the motor still runs. The fourth reaches 500 ms and stops it.
    Frame(3);
    EXPECT_EQ(HostPadGetMotorRecord(0).lastCommand, PAD_MOTOR_RUMBLE);
    Frame();
    EXPECT_EQ(HostPadGetMotorRecord(0).lastCommand, PAD_MOTOR_STOP_HARD); // 500 ms
    device[0]->StartVibration();
    device[0]->StopVibration();
    Frame();
    EXPECT_EQ(HostPadGetMotorRecord(0).lastCommand, PAD_MOTOR_STOP_HARD);
    device[1]->StartVibration(); // no pad on port 1
    EXPECT_EQ(HostPadGetMotorRecord(1).rumbleCount, 0u);
}

namespace
{
// One run of a scripted input file through the pad devices, the input module and three queues;
// the actions every queue received, frame by frame, as text.
std::vector<std::string> RunScript(const std::string &script, int frames)
{
    // Must exist before the queues are built, since they look up the "fe" collection by key. Each
    // record gives the action, the scalar, the kind of update and the lower and upper dead zones.
    testsupport::ControllerVault vault({{"fe",
                                         {{"FRONTENDACTION_ACCEPT", "A", kPress, 0.0f, 0.0f},
                                          {"FRONTENDACTION_CANCEL", "B", kPress, 0.0f, 0.0f},
                                          {"FRONTENDACTION_LEFT", "ALX_L", kUpdate, 0.2f, 0.1f},
                                          {"FRONTENDACTION_RTRIGGER", "R", kUpdate, 0.0f, 0.0f}}}});
    EXPECT_TRUE(vault.IsLoaded());
    testsupport::ScriptedPads pads(script);
    HostTestClockEnable(true);
    std::unique_ptr<InputDevice> pad0(InputDevice::CreateInstance(UCrc32("GameDevice"), 0));
    std::unique_ptr<InputDevice> pad1(InputDevice::CreateInstance(UCrc32("GameDevice"), 1));
    pad0->Initialize();
    pad1->Initialize();
    std::vector<std::string> log;
    {
        // The inner block makes the queues and the installed set go away before the devices they
        // use are deleted below.
        testsupport::InstalledDevices devices({pad0.get(), pad1.get()});
        const unsigned int fe = Attrib::StringToKey("fe");
        // The last argument marks a queue that requires its pad. Only the player's queue sets it,
        // and while that pad is out the menu queues take no input.
        ActionQueue player(0, fe, "player", true), menu0(0, fe, "menu 0", false), menu1(1, fe, "menu 1", false);
        ActionQueue *queues[] = {&player, &menu0, &menu1};
        for (int frame = 0; frame < frames; ++frame)
        {
            HostTestClockAdvance(OSMillisecondsToTicks(16));
            pads.Sample();
            // The module polls the devices and feeds the queues itself, so the devices are not
            // polled by hand here.
            IOModule::GetIOModule()->Update();
            // Emptying the queues in every frame ties each action to its frame number and keeps a
            // full ring from dropping any.
            for (ActionQueue *q : queues)
                for (; !q->IsEmpty(); q->PopAction())
                    log.push_back(std::to_string(frame) + " " + q->GetName() + " " +
                                  getActionIDString(q->GetAction().ID()) + " " + std::to_string(q->GetAction().Data()));
        }
    }
    pad1.reset();
    pad0.reset();
    HostTestClockEnable(false);
    return log;
}

bool Contains(const std::vector<std::string> &log, const std::string &text)
{
    // Matches any part of a line, so the frame number can be left out and "1.0" also finds
    // "1.000000".
    for (const std::string &line : log)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST(GameDeviceScript, AScriptedInputFileDrivesTheQueuesIdenticallyOnReplay)
{
    testsupport::ScriptedInputWriter script;
    // Each call starts with the frame and the port. Stick -72 and right trigger 75 are full
    // readings, hence the values of 1.0 expected below. Port 0 is out from frame 16 to 22, and the
    // press of A on port 1 in frame 18 falls inside that gap.
    script.Plug(0, 0)
        .Plug(0, 1)
        .Press(6, 0, "a")
        .Stick(8, 0, -72, 0)
        .Release(10, 0, "a")
        .Triggers(12, 1, 0, 75)
        .Press(12, 1, "b")
        .Unplug(16, 0)
        .Press(18, 1, "a")
        .Release(20, 1, "a")
        .Plug(22, 0)
        .Stick(22, 0, 0, 0);
    // Each run builds its own vault, pads, devices and queues, so a difference between the logs
    // would mean that state outlived a run or that real time got in.
    const std::vector<std::string> first = RunScript(script.Text(), 30);
    const std::vector<std::string> second = RunScript(script.Text(), 30);
    EXPECT_EQ(first, second);
    SCOPED_TRACE(::testing::PrintToString(first));
    EXPECT_TRUE(Contains(first, "player FRONTENDACTION_ACCEPT 1.0"));
    EXPECT_TRUE(Contains(first, "player FRONTENDACTION_LEFT 1.0"));
    EXPECT_TRUE(Contains(first, "menu 1 FRONTENDACTION_RTRIGGER 1.0"));
    EXPECT_TRUE(Contains(first, "menu 1 FRONTENDACTION_CANCEL"));
    EXPECT_TRUE(Contains(first, "player ACTION_UNPLUGGED"));
    EXPECT_TRUE(Contains(first, "menu 1 ACTION_FLUSH"));
    // The press on port 1 came while the required pad was out: the menu queue was frozen.
    EXPECT_FALSE(Contains(first, "menu 1 FRONTENDACTION_ACCEPT"));
}

TEST(GameDeviceModule, InitializeServesTwoPadPorts)
{
    testsupport::ScriptedPads pads;
    testsupport::InstalledDevices devices({});
    IOModule *module = IOModule::GetIOModule();
    module->Initialize();
    EXPECT_EQ(module->GetNumDevices(), 2); // no mouse or keyboard on this console
    EXPECT_EQ(module->IsUnplugged(), 3u);  // so that the first check sees a change
    for (int port = 0; port < 2; ++port)
    {
        InputDevice *device = module->GetDevice(port);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->GetDeviceIndex(), port);
        EXPECT_EQ(device->GetNumDeviceScalar(), 36); // initialised
    }
    // The test deletes the devices that Initialize made, while the pads and the installed set
    // still exist.
    delete module->GetDevice(1);
    delete module->GetDevice(0);
}
