// A scripted input file drives a racer and a traffic car round a banked turn through the whole
// chain (pad samples, the pad devices, the input module, the player's action queue, the input
// behaviour, the suspensions and rigid bodies); two runs must give the same states to the bit.
#include "gameplay/iplayer.h"
#include "host/os_time.h"
#include "input/input_device.h"
#include "input/io_module.h"
#include "main/event_queue.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/vehicle_fixture.h"
#include "profile/player_settings.h"
#include "sim/sim_fakes.h"
#include "sim/sim_test_objects.h"
#include "support/input_fixture.h"
#include "support/scripted_input_writer.h"
#include "support/scripted_pads.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// At 16 ms of test clock per step this is 14.4 s of driving.
constexpr int kSteps = 900;
// Midway between the 8 m and 14 m radii given to BankedTurnStrip; change them together.
constexpr float kTurnRadius = 11.0f;    // m, the middle of the banked road
constexpr float kTorquePerGas = 600.0f; // N m at the driven wheels at full throttle

// TestEntity is the first base, so it is already built when FakeIPlayer receives this. The port
// chooses which scripted pad drives the car the player is attached to.
class DrivingPlayer : public simtest::TestEntity, public simtest::FakeIPlayer
{
  public:
    explicit DrivingPlayer(int port) : simtest::TestEntity(1), FakeIPlayer(this), mPort(port) {}
    PlayerSettings *GetSettings() const override { return const_cast<PlayerSettings *>(&mSettings); }
    int GetControllerPort() const override { return mPort; }
    ISteeringWheel *GetSteeringDevice() override { return nullptr; }
    bool ToggleGameBreaker() override { return false; }
    bool InGameBreaker() const override { return false; }
    void ChargeGameBreaker(float) override {}
    bool CanRechargeNOS() const override { return false; }
    bool IsLocal() const override { return true; }
    IFeedback *GetFFB() override { return nullptr; }

  private:
    PlayerSettings mSettings;
    int mPort;
};

// The article goes into the pack first because the instance needs the handle it returns, and the
// instances are filed into the world last, once the pack is filled.
rbtest::Scenery BankedTurn()
{
    using namespace testsupport;
    rbtest::Scenery scenery;
    ArticleDesc bank;
    bank.strips = {BankedTurnStrip({0, 0, 0}, 8.0f, 14.0f, 0.0f, 1.0f, 15.0f, 32)};
    bank.surfaces = {"asphalt"};
    InstanceDesc at;
    at.article = scenery.pack.Article(bank);
    scenery.pack.Instance(at);
    scenery.world.FileInstances(scenery.pack);
    return scenery;
}

// The road surfaces and the driving controls ("drive_analog", the default settings' collection).
testsupport::SimHarness::Extra Attributes()
{
    // The harness runs this while it builds its database. The controller class must be in the
    // schema before a collection of it is made.
    return [](testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
    {
        racertest::Surfaces()(schema, db);
        testsupport::AddControllerClass(schema);
        db.ExportClass("controller");
        testsupport::CollectionDesc &drive = db.Collection("controller", "drive_analog");
        // Steering is split into two actions, one for each half of the stick's axis, with a
        // lowerDZ of 0.1; triggers and button use 0, so the slightest throttle counts.
        const testsupport::ControllerBinding bindings[] = {
            {"GAMEACTION_GAS", "R", kUpdate, 0.0f, 0.0f},
            {"GAMEACTION_BRAKE", "L", kUpdate, 0.0f, 0.0f},
            {"GAMEACTION_HANDBRAKE", "B", kUpdate, 0.0f, 0.0f},
            {"GAMEACTION_STEERLEFT", "ALX_L", kUpdate, 0.1f, 0.0f},
            {"GAMEACTION_STEERRIGHT", "ALX_R", kUpdate, 0.1f, 0.0f},
        };
        for (const testsupport::ControllerBinding &b : bindings)
            drive.SetArray(b.action.c_str(), {testsupport::ControllerRecord(b.scalar, b.type, b.lowerDZ, b.upperDZ)});
    };
}

// Both cars take their input from a player, but the second runs on SuspensionTraffic, so two
// suspensions are held to the same bit-exact result.
std::vector<testsupport::CarDesc> Cars()
{
    std::vector<testsupport::CarDesc> cars = {racertest::TestRacer("racer"), racertest::TestRacer("traffic")};
    for (testsupport::CarDesc &car : cars)
        car.Mechanic("BEHAVIOR_MECHANIC_INPUT", "InputPlayer");
    cars[1].Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "SuspensionTraffic");
    return cars;
}

// Both ports: throttle, a left turn held on the stick, a lift and a brake, then on again.
std::string Script()
{
    testsupport::ScriptedInputWriter script;
    script.Plug(0, 0).Plug(0, 1);
    script.Triggers(30, 0, 0, 140).Triggers(30, 1, 0, 140).Stick(60, 0, -45, 0).Stick(60, 1, -45, 0);
    // The ports part ways here. Port 0 lifts from 400 to 460, while port 1 brakes from 400 to 500.
    // Port 0 then steers harder from 600, and port 1 holds the handbrake from 650 to 700.
    script.Triggers(400, 0, 0, 0)
        .Triggers(400, 1, 90, 0)
        .Triggers(460, 0, 0, 200)
        .Triggers(500, 1, 0, 160)
        .Stick(600, 0, -70, 0)
        .Press(650, 1, "b")
        .Release(700, 1, "b");
    return script.Text();
}

// Places a car on the circle, facing along its tangent. 0 turns gives x = 11 heading +z; 0.5 gives
// x = -11 heading -z, so the two cars start 22 m apart and go round the same way. The height is
// only a starting value, as the car is asked to snap to the ground.
PVehicle *Create(const char *name, float turns)
{
    const float angle = turns * 6.28318530718f;
    const UMath::Vector3 position = {kTurnRadius * std::cos(angle), 2.5f, kTurnRadius * std::sin(angle)};
    const UMath::Vector3 forward = {-std::sin(angle), 0.0f, std::cos(angle)};
    VehicleParams params(DRIVER_TRAFFIC, Attrib::StringToKey(name), forward, position, nullptr, nullptr, nullptr,
                         VPF_SNAP_TO_GROUND);
    ISimable *simable = ISimable::CreateInstance(UCrc32("PVehicle"), params);
    // The downcast is unchecked and relies on the factory name above producing a PVehicle.
    return simable != nullptr ? static_cast<PVehicle *>(simable) : nullptr;
}

// Copies raw bytes, so T must be plain values: a pointer or padding could differ between runs
// although the motion is the same. Unlike a float comparison, bytes tell 0.0 from -0.0 and match
// equal NaN patterns.
template <typename T>
void Append(std::vector<unsigned char> &out, const T &value)
{
    const unsigned char *bytes = reinterpret_cast<const unsigned char *>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

// The body's motion and the car's controls after one step, as bytes.
void Record(std::vector<unsigned char> &out, PVehicle *car)
{
    const IRigidBody *body = car->GetRigidBody();
    UMath::Matrix4 matrix;
    body->GetMatrix4(matrix);
    Append(out, body->GetPosition());
    Append(out, matrix);
    Append(out, body->GetLinearVelocity());
    Append(out, body->GetAngularVelocity());
    const InputControls &controls = car->Find<IInput>()->GetControls();
    Append(out, controls.fSteering);
    Append(out, controls.fGas);
    Append(out, controls.fBrake);
    Append(out, controls.fHandBrake);
    Append(out, car->GetSpeed());
}

struct DriveRun
{
    std::vector<unsigned char> states;
    float travelled[2] = {0.0f, 0.0f}; // m, straight-line distance from the start
    float mostGas = 0.0f;
    // Starts at 0 and only falls, so a run that steers right alone leaves it at 0.
    float mostLeft = 0.0f; // the most negative steering
};

DriveRun Drive()
{
    DriveRun run;
    testsupport::ScriptedPads pads(Script());
    // From here the test clock moves only by the fixed advance in the loop, which keeps real
    // elapsed time out of the results.
    HostTestClockEnable(true);
    // The devices are owned outside the inner block because InstalledDevices holds plain pointers
    // to them and must be gone before they are destroyed.
    std::unique_ptr<InputDevice> pad0(InputDevice::CreateInstance(UCrc32("GameDevice"), 0));
    std::unique_ptr<InputDevice> pad1(InputDevice::CreateInstance(UCrc32("GameDevice"), 1));
    pad0->Initialize();
    pad1->Initialize();
    {
        testsupport::InstalledDevices devices({pad0.get(), pad1.get()});
        vehtest::VehicleWorld vehicles(Cars(), Attributes());
        // Declared before the loaded world, which is built from it, so that it is destroyed after
        // it.
        const rbtest::Scenery scenery = BankedTurn();
        rbtest::LoadedWorld world(scenery.world, scenery.pack);
        EXPECT_TRUE(vehicles.IsReady());
        EventManager::Init();
        PVehicle *cars[2] = {Create("racer", 0.0f), Create("traffic", 0.5f)};
        DrivingPlayer *players[2] = {new DrivingPlayer(0), new DrivingPlayer(1)};
        UMath::Vector3 start[2];
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_NE(cars[i], nullptr);
            if (cars[i] == nullptr)
                return run;
            EXPECT_FALSE(cars[i]->IsOffWorld()) << "placed on the banked road " << i;
            // The index pairs racer with port 0 and traffic with port 1, matching the script.
            cars[i]->AttachEntity(players[i]);
            start[i] = cars[i]->GetRigidBody()->GetPosition();
        }
        for (int step = 0; step < kSteps; ++step)
        {
            // The order is part of the result: time moves, the pads are sampled for that time, and
            // the input module passes the samples on before the simulation steps.
            HostTestClockAdvance(OSMillisecondsToTicks(16));
            pads.Sample();
            IOModule::GetIOModule()->Update();
            // Torque is set before the step from the gas the controls hold at this moment: a gas
            // of 0.5 gives 300 N m.
            for (PVehicle *car : cars)
                racertest::Drive(car)->torque = car->Find<IInput>()->GetControls().fGas * kTorquePerGas;
            vehicles.Sim().Step(1);
            EventManager::RunEvents(); // the collision reports, as the frame's drain does
            for (PVehicle *car : cars)
            {
                Record(run.states, car);
                const InputControls &controls = car->Find<IInput>()->GetControls();
                run.mostGas = std::fmax(run.mostGas, controls.fGas);
                run.mostLeft = std::fmin(run.mostLeft, controls.fSteering);
            }
        }
        for (int i = 0; i < 2; ++i)
        {
            UMath::Vector3 moved;
            VU0_v3sub(cars[i]->GetRigidBody()->GetPosition(), start[i], moved);
            // Height is left out. This is a chord and not the path driven, so a car that finished
            // exactly one lap would show 0.
            run.travelled[i] = std::sqrt(moved.x * moved.x + moved.z * moved.z);
            // The car lets go of its player before the player is killed, so it keeps no pointer to
            // a dead one.
            cars[i]->AttachEntity(nullptr);
            players[i]->Kill();
        }
        vehicles.Clear();
        // Drains what is still queued while the scenery and devices exist.
        EventManager::RunEvents();
    }
    pad1.reset();
    pad0.reset();
    HostTestClockEnable(false);
    return run;
}

TEST(DriveDeterminism, ScriptedDriveRoundTheBankedTurnRepeatsBitForBit)
{
    // Both runs share one process, so state that the first leaves behind would show up as a
    // difference in the second.
    const DriveRun first = Drive();
    const DriveRun second = Drive();
    // Drive returns no states when a car could not be created, and two empty runs would compare
    // equal.
    ASSERT_FALSE(first.states.empty());
    EXPECT_EQ(first.states.size(), second.states.size());
    // Compared as a plain condition, so a mismatch does not print the byte arrays.
    EXPECT_TRUE(first.states == second.states);
    // The script reached the cars: they drove with throttle and a left turn.
    EXPECT_GT(first.mostGas, 0.5f);
    EXPECT_LT(first.mostLeft, -0.2f);
    // Cars that stood still would also repeat exactly; the distances show that real motion was
    // compared.
    EXPECT_GT(first.travelled[0], 5.0f);
    EXPECT_GT(first.travelled[1], 5.0f);
}
} // namespace
