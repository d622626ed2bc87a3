// The chassis shared by every suspension model, on a real vehicle with a real rigid body: the
// snapshot, the scales and their tables, aerodynamics, Ackermann geometry, the sleep logic, tyre
// heat, the jump stabiliser, the centre of gravity and the chassis defaults of ISuspension.
#include "physics/icollision_body.h"
#include "physics/irigidbody.h"
#include "physics/physics_object.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/vehicle_fixture.h"
#include "vehicle/chassis.h"
#include "vehicle/idrag_transmission.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/input_controls.h"
#include "vehicle/ispikeable.h"
#include "vehicle/performance_info.h"
#include "vehicle/tunings.h"
#include "vehicle/wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using testsupport::AttribValue;

namespace
{
constexpr float kPi = 3.14159265358979f;
// ProbeCar writes both sizes into the chassis record and the expected values are computed from the
// same constants, so the two stay in step.
constexpr float kWheelBase = 2.6f;
constexpr float kTrackFront = 1.5f;

// A suspension model with four scripted wheels: their slip, skid, steering and spin are set by
// the test, and a wheel is down when its compression is above 0.
class ChassisProbe : public Chassis
{
  public:
    explicit ChassisProbe(const BehaviorParams &params) : Chassis(params) {}
    static Behavior *Construct(const BehaviorParams &params) { return new ChassisProbe(params); }

    void Reset() override {}
    float GetWheelTraction(unsigned int) const override { return 1.0f; }
    unsigned int GetNumWheels() const override { return 4; }
    const UMath::Vector3 &GetWheelPos(unsigned int i) const override { return wheels[i].GetPosition(); }
    const UMath::Vector3 &GetWheelLocalPos(unsigned int i) const override { return wheels[i].GetLocalArm(); }
    UMath::Vector3 GetWheelCenterPos(unsigned int i) const override { return wheels[i].GetPosition(); }
    float GetWheelLoad(unsigned int) const override { return 0.0f; }
    void ApplyVehicleEntryForces(bool, const UMath::Vector3 &, bool) override {}
    // The road height is the fourth component of the wheel's road normal, so both come from the
    // same vector.
    float GetWheelRoadHeight(unsigned int i) const override { return wheels[i].GetNormal().w; }
    bool IsWheelOnGround(unsigned int i) const override { return wheels[i].IsOnGround(); }
    float GetCompression(unsigned int i) const override { return wheels[i].GetCompression(); }
    float GetWheelSlip(unsigned int i) const override { return slip[i]; }
    float GetToleratedSlip(unsigned int) const override { return 1.0f; }
    float GetWheelSkid(unsigned int i) const override { return skid[i]; }
    float GetWheelSlipAngle(unsigned int) const override { return 0.0f; }
    const UMath::Vector4 &GetWheelRoadNormal(unsigned int i) const override { return wheels[i].GetNormal(); }
    const SimSurface &GetWheelRoadSurface(unsigned int i) const override { return wheels[i].GetSurface(); }
    const UMath::Vector3 &GetWheelVelocity(unsigned int i) const override { return wheels[i].GetVelocity(); }
    // The snapshot's ground effect is this count over the four wheels: 3 down give 0.75.
    int GetNumWheelsOnGround() const override
    {
        int n = 0;
        for (const Wheel &w : wheels)
            n += w.IsOnGround() ? 1 : 0;
        return n;
    }
    float GetWheelAngularVelocity(int i) const override { return spin[i]; }
    // Stores the value where the test can read it. The wheels start at 5, so a 0 after DoSleep
    // shows that the chassis stopped them.
    void SetWheelAngularVelocity(int i, float w) override { spin[i] = w; }
    float GetWheelSteer(unsigned int i) const override { return steer[i]; }
    float GetWheelRadius(unsigned int) const override { return 0.3f; }
    float GetMaxSteering() const override { return 0.125f; }
    void MatchSpeed(float) override {}

    // The first n wheels down.
    void SetDown(int n)
    {
        // Sets all four wheels, so each call replaces the one before. Wheels 0 and 1 are the front
        // axle: SetDown(2) leaves the rear wheels up.
        for (int i = 0; i < 4; ++i)
            wheels[i].SetCompression(i < n ? 0.05f : 0.0f);
    }

    Wheel wheels[4] = {Wheel(0), Wheel(0), Wheel(0), Wheel(0)};
    float slip[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float skid[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float steer[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float spin[4] = {5.0f, 5.0f, 5.0f, 5.0f};
};

// Returns the controls just as the test wrote them, even out of range, so any clamping seen in a
// snapshot was done by the chassis.
class ProbeInput : public vehtest::VTInput
{
  public:
    using vehtest::VTInput::VTInput;
    const InputControls &GetControls() const override { return controls; }
    InputControls controls = {};
};

// One object stands for the engine, its damage and the drag transmission. The two added interfaces
// are built on the vehicle that owns the behaviour, and through them the chassis learns whether
// the engine is blown and what the shift boost is.
class ProbeEngine : public vehtest::VTEngine, public IEngineDamage, public IDragTransmission
{
  public:
    explicit ProbeEngine(const BehaviorParams &params)
        : vehtest::VTEngine(params), IEngineDamage(params.fowner), IDragTransmission(params.fowner)
    {
    }
    GearID GetGear() const override { return gear; }
    float GetNOSBoost() const override { return nos; }
    bool IsBlown() const override { return blown; }
    void Blow() override { blown = true; }
    void Sabotage(float) override {}
    bool IsSabotaged() const override { return false; }
    void Repair() override { blown = false; }
    float GetShiftBoost() const override { return shiftBoost; }

    GearID gear = G_FIRST;
    // Both boosts differ from 1, the value a snapshot holds when the engine lacks these
    // interfaces, so a value that was read can be told from a default.
    float nos = 1.25f;
    float shiftBoost = 1.1f;
    bool blown = false;
};

// Keeps a damage state for each wheel. Only TIRE_DAMAGE_BLOWN sets a wheel's bit in the snapshot,
// and a punctured tyre doesn't.
class ProbeDamage : public vehtest::VTDamage, public ISpikeable
{
  public:
    explicit ProbeDamage(const BehaviorParams &params) : vehtest::VTDamage(params), ISpikeable(params.fowner) {}
    eTireDamage GetTireDamage(unsigned int wheel) const override { return tires[wheel]; }
    unsigned int GetNumBlowouts() const override { return 0; }
    void Puncture(unsigned int wheel) override { tires[wheel] = TIRE_DAMAGE_PUNCTURED; }
    eTireDamage tires[4] = {TIRE_DAMAGE_NONE, TIRE_DAMAGE_NONE, TIRE_DAMAGE_NONE, TIRE_DAMAGE_NONE};
};

template <typename T>
Behavior *Make(const BehaviorParams &params)
{
    return new T(params);
}
// These objects are constructed before main runs, so the names are known before a fixture creates
// its vehicles. Each name must match the string that ProbeCar gives for its mechanic.
Behavior::Prototype gChassisProbe(UCrc32("ChassisProbe"), &ChassisProbe::Construct);
Behavior::Prototype gProbeInput(UCrc32("ChassisProbeInput"), &Make<ProbeInput>);
Behavior::Prototype gProbeEngine(UCrc32("ChassisProbeEngine"), &Make<ProbeEngine>);
Behavior::Prototype gProbeDamage(UCrc32("ChassisProbeDamage"), &Make<ProbeDamage>);

// The chassis attributes this model reads, declared unless the car classes already are.
void ChassisFields(testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
{
    // Each field is looked up before it is added, so one that is already declared isn't declared
    // twice. The first group holds a front and a rear value, the second a single number.
    testsupport::ClassDesc &c = schema.Class("chassis");
    for (const char *name : {"RIDE_HEIGHT", "TRACK_WIDTH", "SPRING_STIFFNESS"})
        if (c.Find(name) == nullptr)
            c.Field(name, "AxlePair");
    for (const char *name :
         {"ROLL_CENTER", "WHEEL_BASE", "FRONT_AXLE", "FRONT_WEIGHT_BIAS", "AERO_CG", "RENDER_MOTION"})
        if (c.Find(name) == nullptr)
            c.Field(name, "float");
    // The records of cars that reference none: one named after the car, and the default.
    vault.Collection("chassis", "samekey").Set("WHEEL_BASE", 3.1f);
    // The wheel base shows which record was used: 2.6 is the referenced one, 3.1 the one named
    // after the car and 2.9 the default.
    vault.Collection("chassis", "default").Set("WHEEL_BASE", 2.9f);
}

// The engine is a parameter so that a car can also have one without the extra interfaces. Ride
// heights and the roll centre are in inches, springs in pounds per inch, and the weight bias and
// AERO_CG in percent. Axle pairs give the front first; the rear spring rate of 0 serves the
// compression test.
testsupport::CarDesc ProbeCar(const char *name, const char *engine)
{
    testsupport::CarDesc car = vehtest::TestCar(name);
    car.Mechanic("BEHAVIOR_MECHANIC_RIGIDBODY", "RigidBody")
        .Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "ChassisProbe")
        .Mechanic("BEHAVIOR_MECHANIC_INPUT", "ChassisProbeInput")
        .Mechanic("BEHAVIOR_MECHANIC_ENGINE", engine)
        .Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "ChassisProbeDamage")
        .Set("chassis", "RIDE_HEIGHT", AttribValue::Of(AxlePair{5.0f, 6.0f}))
        .Set("chassis", "TRACK_WIDTH", AttribValue::Of(AxlePair{kTrackFront, 1.6f}))
        .Set("chassis", "SPRING_STIFFNESS", AttribValue::Of(AxlePair{400.0f, 0.0f}))
        .Set("chassis", "ROLL_CENTER", 4.0f)
        .Set("chassis", "WHEEL_BASE", kWheelBase)
        .Set("chassis", "FRONT_AXLE", 1.2f)
        .Set("chassis", "FRONT_WEIGHT_BIAS", 55.0f)
        .Set("chassis", "AERO_CG", 40.0f)
        .Set("chassis", "RENDER_MOTION", 0.7f);
    return car;
}

// A probe car whose vehicle record references no chassis record.
testsupport::CarDesc Unreferenced(const char *name)
{
    testsupport::CarDesc car = ProbeCar(name, "ChassisProbeEngine");
    // An empty array replaces the reference that ProbeCar set up, so the chassis has to look for a
    // record by key.
    car.SetArray("pvehicle", "chassis", std::vector<AttribValue>{});
    return car;
}

// The angle is in turns, not radians: 0.125 is 45 degrees.
UMath::Matrix4 Yawed(float turns)
{
    UMath::Matrix4 m;
    VU0_MATRIX4setyrot(m, turns);
    return m;
}

// Takes the dot product of v with each of the matrix's axes, which undoes World for a pure
// rotation.
UMath::Vector3 Local(const UMath::Vector3 &v, const UMath::Matrix4 &m)
{
    return {v.x * m.v0.x + v.y * m.v0.y + v.z * m.v0.z, v.x * m.v1.x + v.y * m.v1.y + v.z * m.v1.z,
            v.x * m.v2.x + v.y * m.v2.y + v.z * m.v2.z};
}

UMath::Vector3 World(const UMath::Vector3 &v, const UMath::Matrix4 &m)
{
    UMath::Vector3 out;
    VU0_MATRIX3x4_vect3mult(v, m, out);
    return out;
}

// The first three components of a and b agree within tol.
template <typename A, typename B>
::testing::AssertionResult Near3(const A &a, const B &b, float tol)
{
    // A component that is not a number makes its comparison false, so it counts as a difference.
    if (std::fabs(a.x - b.x) <= tol && std::fabs(a.y - b.y) <= tol && std::fabs(a.z - b.z) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ") within " << tol;
}

class ChassisTest : public ::testing::Test
{
  protected:
    // The test body doesn't run when an assertion fails here, so the tests use these pointers
    // without checking them again. A mechanic of another class than the one asked for comes back
    // as null.
    void SetUp() override
    {
        ASSERT_TRUE(world.IsReady());
        vehicle = world.Create("probe", DRIVER_TRAFFIC);
        ASSERT_NE(vehicle, nullptr);
        chassis = vehtest::BehaviorAs<ChassisProbe>(vehicle, BEHAVIOR_MECHANIC_SUSPENSION);
        input = vehtest::BehaviorAs<ProbeInput>(vehicle, BEHAVIOR_MECHANIC_INPUT);
        engine = vehtest::BehaviorAs<ProbeEngine>(vehicle, BEHAVIOR_MECHANIC_ENGINE);
        damage = vehtest::BehaviorAs<ProbeDamage>(vehicle, BEHAVIOR_MECHANIC_DAMAGE);
        ASSERT_NE(chassis, nullptr);
        ASSERT_NE(input, nullptr);
        ASSERT_NE(engine, nullptr);
        ASSERT_NE(damage, nullptr);
        body = vehicle->GetRigidBody();
        collision = vehicle->Find<ICollisionBody>();
        ASSERT_TRUE(body && collision);
    }

    // The state is a copy for one step of 1/60 s. Set the body, controls and wheels first and take
    // a new snapshot after changing them, because the chassis functions work from the state they
    // are given.
    Chassis::State Snapshot() const
    {
        Chassis::State state;
        chassis->ComputeState(1.0f / 60.0f, state);
        return state;
    }

    // A state of this speed, gear and style, for the pure functions of the state.
    static Chassis::State Moving(float speed, GearID gear, DriverStyle style)
    {
        // Everything not set below stays 0. The boosts are 1, as in a snapshot of a car whose
        // engine offers none.
        Chassis::State s = {};
        s.matrix = UMath::Matrix4::kIdentity;
        s.speed = speed;
        s.linear_vel = {0.0f, 0.0f, speed};
        s.gear = static_cast<int16_t>(gear);
        s.driver_style = static_cast<int16_t>(style);
        s.nos_boost = 1.0f;
        s.shift_boost = 1.0f;
        return s;
    }

    // The force and torque a call adds to the body.
    template <typename Fn>
    void Measure(Fn fn, UMath::Vector3 &force, UMath::Vector3 &torque)
    {
        // Force and torque are cleared first, so what is read afterwards was added by fn alone. No
        // simulation step runs in between to use them up.
        collision->SetForce({0.0f, 0.0f, 0.0f});
        collision->SetTorque({0.0f, 0.0f, 0.0f});
        fn();
        force = collision->GetForce();
        torque = collision->GetTorque();
    }

    // Built anew for each test. SetUp creates only the probe car; the other three are described
    // here and created by the tests that need them.
    vehtest::VehicleWorld world{{ProbeCar("probe", "ChassisProbeEngine"), ProbeCar("bare", "VTPlain"),
                                 Unreferenced("samekey"), Unreferenced("nokey")},
                                &ChassisFields};
    PVehicle *vehicle = nullptr;
    ChassisProbe *chassis = nullptr;
    ProbeInput *input = nullptr;
    ProbeEngine *engine = nullptr;
    ProbeDamage *damage = nullptr;
    IRigidBody *body = nullptr;
    ICollisionBody *collision = nullptr;
};

TEST_F(ChassisTest, TheSnapshotReadsTheBodyControlsAndEngine)
{
    body->SetOrientation(Yawed(0.125f));
    const UMath::Matrix4 m = Yawed(0.125f);
    // Velocities are written in body axes and turned into world axes for the body, so the snapshot
    // has to turn them back.
    body->SetLinearVelocity(World({3.0f, 0.5f, 3.0f}, m));
    body->SetAngularVelocity(World({0.1f, 0.2f, 0.3f}, m));
    input->controls.fGas = 1.5f;
    input->controls.fBrake = -0.5f;
    input->controls.fHandBrake = 3.0f;
    input->controls.fSteering = -2.0f;
    chassis->SetDown(3);
    damage->tires[1] = TIRE_DAMAGE_BLOWN;
    damage->tires[3] = TIRE_DAMAGE_BLOWN;
    damage->tires[2] = TIRE_DAMAGE_PUNCTURED;

    Chassis::State s = Snapshot();
    EXPECT_TRUE(Near3(s.local_vel, (UMath::Vector3{3.0f, 0.5f, 3.0f}), 1e-5f));
    EXPECT_TRUE(Near3(s.local_angular_vel, (UMath::Vector3{0.1f, 0.2f, 0.3f}), 1e-5f));
    // Equal sideways and forward speeds of 3 make 45 degrees, which is 0.125 turn. The total speed
    // is the root of 9 + 0.25 + 9 = 18.25.
    EXPECT_NEAR(s.slipangle, 0.125f, 1e-5f);
    EXPECT_NEAR(s.speed, std::sqrt(18.25f), 1e-4f);
    EXPECT_EQ(s.gas_input, 1.0f);
    EXPECT_EQ(s.brake_input, 0.0f);
    EXPECT_EQ(s.ebrake_input, 3.0f) << "the hand brake is not clamped";
    EXPECT_EQ(s.steer_input, -1.0f);
    EXPECT_EQ(s.ground_effect, 0.75f);
    // Wheels 1 and 3 give 2 + 8 = 10. Wheel 2 is only punctured and leaves its bit clear.
    EXPECT_EQ(s.blown_tires, (1 << 1) | (1 << 3));
    EXPECT_EQ(s.gear, G_FIRST);
    EXPECT_EQ(s.nos_boost, 1.25f);
    EXPECT_EQ(s.shift_boost, 1.1f);
    EXPECT_EQ(s.flags, 0);
    EXPECT_EQ(s.mass, body->GetMass());
    EXPECT_EQ(s.GetPosition().y, body->GetPosition().y);
    EXPECT_EQ(s.matrix.v3.w, 1.0f);

    // Below 1 m/s forward there is no slip angle, whatever the sideways speed.
    body->SetLinearVelocity(World({3.0f, 0.0f, 0.9f}, m));
    EXPECT_EQ(Snapshot().slipangle, 0.0f);
}

TEST_F(ChassisTest, ABlownEngineOrADestroyedCarBrakesAndStaysOffThrottle)
{
    input->controls.fGas = 1.0f;
    // The throttle is held fully open, so the 0 in the snapshot comes from the blown engine. Both
    // brakes go to 1 although neither is pressed.
    engine->blown = true;
    Chassis::State s = Snapshot();
    EXPECT_EQ(s.gas_input, 0.0f);
    EXPECT_EQ(s.brake_input, 1.0f);
    EXPECT_EQ(s.ebrake_input, 1.0f);
    EXPECT_EQ(s.flags & Chassis::State::IS_DESTROYED, 0);

    // The engine is mended first, so that the destroyed car is the only reason left for the
    // brakes.
    engine->blown = false;
    damage->Destroy();
    s = Snapshot();
    EXPECT_EQ(s.gas_input, 0.0f);
    EXPECT_EQ(s.brake_input, 1.0f);
    EXPECT_NE(s.flags & Chassis::State::IS_DESTROYED, 0);
}

TEST_F(ChassisTest, MissingEngineInterfacesGiveDefaultsAndAChangedMechanicIsSeen)
{
    PVehicle *bare = world.Create("bare", DRIVER_TRAFFIC);
    ASSERT_NE(bare, nullptr);
    Chassis::State s;
    vehtest::BehaviorAs<ChassisProbe>(bare, BEHAVIOR_MECHANIC_SUSPENSION)->ComputeState(1.0f / 60.0f, s);
    EXPECT_EQ(s.gear, G_NEUTRAL);
    EXPECT_EQ(s.nos_boost, 1.0f);
    EXPECT_EQ(s.shift_boost, 1.0f);

    // The probe car loses its engine: the chassis forgets the cached interfaces with it.
    vehicle->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_ENGINE), UCrc32("VTPlain"));
    // The override takes effect at the commit. The chassis stays the same object while the engine
    // is replaced, so interfaces it remembered from the old engine would now point to a destroyed
    // object.
    vehicle->CommitBehaviorOverrides();
    ASSERT_EQ(vehtest::BehaviorAs<ProbeEngine>(vehicle, BEHAVIOR_MECHANIC_ENGINE), nullptr);
    ASSERT_EQ(vehtest::BehaviorAs<ChassisProbe>(vehicle, BEHAVIOR_MECHANIC_SUSPENSION), chassis);
    s = Snapshot();
    EXPECT_EQ(s.gear, G_NEUTRAL);
    EXPECT_EQ(s.nos_boost, 1.0f);
}

TEST_F(ChassisTest, TheChassisRecordIsTheReferencedOneElseTheVehiclesOwnKeyElseDefault)
{
    EXPECT_EQ(chassis->GetChassisAttributes().WHEEL_BASE(), kWheelBase);
    // The car "samekey" has a chassis record of its own name and "nokey" has none, so the second
    // falls through to the default record.
    for (const auto &[car, wheelBase] : {std::pair<const char *, float>{"samekey", 3.1f}, {"nokey", 2.9f}})
    {
        PVehicle *other = world.Create(car, DRIVER_TRAFFIC);
        ASSERT_NE(other, nullptr) << car;
        const Chassis *c = vehtest::BehaviorAs<ChassisProbe>(other, BEHAVIOR_MECHANIC_SUSPENSION);
        ASSERT_NE(c, nullptr) << car;
        EXPECT_EQ(c->GetChassisAttributes().WHEEL_BASE(), wheelBase) << car;
    }
}

TEST_F(ChassisTest, SlipGripAndTractionScales)
{
    // About 38 m/s. The grip and traction tables are read at the speed's share of this and stay at
    // their last value beyond it.
    const float top = 85.0f * kOneMPH;
    // Forward slip is 0.5 up to 10 m/s and rises by 1 over the next 61: at 60 m/s it is 0.5 + 50 /
    // 61, about 1.32, and it stops at 1.5. Half of a ninth of the table lies midway between its
    // first two entries, so grip there is 1.2 × (0.833 + 0.958) / 2, about 1.07. Reverse fixes the
    // slip at 71 and traction at 2, also in a drag race, where grip is fixed at 3.
    struct Case
    {
        const char *name;
        float speed;
        GearID gear;
        DriverStyle style;
        float maxSlip, grip, traction;
    } cases[] = {
        {"standing", 0.0f, G_FIRST, STYLE_RACING, 0.5f, 1.2f * 0.833f, 1.1f * 0.909f},
        {"a ninth of the table", top / 9.0f * 0.5f, G_FIRST, STYLE_RACING, 0.5f, 1.2f * (0.833f + 0.958f) * 0.5f,
         1.1f * (0.909f + 1.045f) * 0.5f},
        {"85 mph", top, G_THIRD, STYLE_RACING, 0.5f + (top - 10.0f) / 61.0f, 1.2f, 1.1f},
        {"beyond 85 mph", 60.0f, G_FIFTH, STYLE_RACING, 0.5f + 50.0f / 61.0f, 1.2f, 1.1f},
        {"71 m/s and more", 90.0f, G_SIXTH, STYLE_RACING, 1.5f, 1.2f, 1.1f},
        {"reverse", 5.0f, G_REVERSE, STYLE_RACING, 71.0f, 1.2f * GripRangeTable.GetValue(5.0f / top), 2.0f},
        {"fast reverse", 80.0f, G_REVERSE, STYLE_RACING, 71.0f, 1.2f, 2.0f},
        {"drag, standing", 0.0f, G_FIRST, STYLE_DRAG, 0.5f, 3.0f, 1.1f},
        {"drag, fast", 50.0f, G_FOURTH, STYLE_DRAG, 0.5f + 40.0f / 61.0f, 3.0f, 1.1f},
        {"drag in reverse", 3.0f, G_REVERSE, STYLE_DRAG, 71.0f, 3.0f, 2.0f},
    };
    for (const Case &c : cases)
    {
        const Chassis::State s = Moving(c.speed, c.gear, c.style);
        EXPECT_NEAR(chassis->ComputeMaxSlip(s), c.maxSlip, 1e-5f) << c.name;
        EXPECT_NEAR(chassis->ComputeLateralGripScale(s), c.grip, 1e-5f) << c.name;
        EXPECT_NEAR(chassis->ComputeTractionScale(s), c.traction, 1e-5f) << c.name;
    }
}

TEST_F(ChassisTest, DragDoublesOffThrottleAndDropsItsPointWithTwoWheelsDown)
{
    body->SetLinearVelocity({0.0f, 0.0f, 20.0f});
    collision->SetCenterOfGravity({0.0f, -0.2f, 0.1f});
    // Gives 4.5, which multiplied by the speed of 20 is a force of 90 on full throttle.
    const float drag = 20.0f * 0.5f * 0.45f; // speed × share × DRAG_COEFFICIENT
    // Both effects grow with the closed part of the throttle. At half throttle the factor is 1.5
    // and the force 135. With at least two wheels down its point drops by 0.1 × 0.5 = 0.05 m,
    // which makes a torque of 6.75.
    struct Case
    {
        const char *name;
        float gas;
        int down;
        float factor;  // of the on-throttle drag
        float lowered; // m below the centre of gravity
    } cases[] = {
        {"on throttle", 1.0f, 4, 1.0f, 0.0f},
        {"off throttle, on the ground", 0.0f, 4, 2.0f, 0.1f},
        {"half throttle, two wheels down", 0.5f, 2, 1.5f, 0.05f},
        {"off throttle, one wheel down: not lowered", 0.0f, 1, 2.0f, 0.0f},
        {"off throttle, in the air", 0.0f, 0, 2.0f, 0.0f},
    };
    for (const Case &c : cases)
    {
        input->controls.fGas = c.gas;
        chassis->SetDown(c.down);
        const Chassis::State s = Snapshot();
        UMath::Vector3 force, torque;
        // The second argument is the share of drag and the third that of downforce, so a 0 there
        // leaves drag to be measured alone. The next two are the z positions of the front and rear
        // axles, 2.6 m apart.
        Measure([&] { chassis->DoAerodynamics(s, 0.5f, 0.0f, 1.2f, -1.4f, nullptr); }, force, torque);
        const float d = drag * c.factor;
        EXPECT_TRUE(Near3(force, (UMath::Vector3{0.0f, 0.0f, -20.0f * d}), 1e-2f)) << c.name;
        // Lowered by h, the force along -z pitches the nose up: torque x = h × force z.
        EXPECT_NEAR(torque.x, c.lowered * 20.0f * d, 1e-2f) << c.name;
    }

    // The aerodynamics tuning adds a quarter per unit.
    input->controls.fGas = 1.0f;
    chassis->SetDown(4);
    Physics::Tunings tunings = {};
    // One unit makes the factor 1.25, so the force grows from 90 to 112.5.
    tunings.Value[Physics::Tunings::AERODYNAMICS] = 1.0f;
    UMath::Vector3 force, torque;
    const Chassis::State s = Snapshot();
    Measure([&] { chassis->DoAerodynamics(s, 0.5f, 0.0f, 1.2f, -1.4f, &tunings); }, force, torque);
    EXPECT_NEAR(force.z, -20.0f * drag * 1.25f, 1e-2f);
}

TEST_F(ChassisTest, DownforceKeepsFortyPercentSidewaysAndEightyInTheAirAtTheCentreOfGravity)
{
    const UMath::Vector3 cog = {0.0f, -0.2f, 0.1f};
    collision->SetCenterOfGravity(cog);
    input->controls.fGas = 1.0f;
    // The full downforce comes from the performance library, so this test checks only the share of
    // it and where it acts. It must be above 0, or the comparisons below would hold for a chassis
    // that adds no force.
    const float full = Physics::Info::AerodynamicDownforce(chassis->GetChassisAttributes(), 30.0f);
    ASSERT_GT(full, 0.0f);
    // This is -1.4 + 2.6 × 0.4 = -0.36, which is 0.46 m behind the centre of gravity. In the air
    // the force acts at the centre itself and makes no torque.
    const float aeroZ = -1.4f + (1.2f + 1.4f) * 0.4f; // between the axles at AERO_CG 40 %
    struct Case
    {
        const char *name;
        UMath::Vector3 velocity;
        int down;
        float share;
        float z; // where it acts, body frame
    } cases[] = {
        {"forward, on the ground", {0.0f, 0.0f, 30.0f}, 4, 1.0f, aeroZ},
        {"sideways", {30.0f, 0.0f, 0.0f}, 4, 0.4f, aeroZ},
        {"backwards", {0.0f, 0.0f, -30.0f}, 4, 0.4f, aeroZ},
        {"one wheel down", {0.0f, 0.0f, 30.0f}, 1, 1.0f, aeroZ},
        {"in the air", {0.0f, 0.0f, 30.0f}, 0, 0.8f, cog.z},
    };
    for (const Case &c : cases)
    {
        body->SetLinearVelocity(c.velocity);
        chassis->SetDown(c.down);
        const Chassis::State s = Snapshot();
        UMath::Vector3 force, torque;
        Measure([&] { chassis->DoAerodynamics(s, 0.0f, 1.0f, 1.2f, -1.4f, nullptr); }, force, torque);
        const float f = full * c.share;
        EXPECT_TRUE(Near3(force, (UMath::Vector3{0.0f, -f, 0.0f}), 0.5f)) << c.name;
        // Acting dz ahead of the centre of gravity, the downward force pitches: torque x = dz × f.
        EXPECT_NEAR(torque.x, (c.z - cog.z) * f, 0.5f) << c.name;
    }
}

TEST_F(ChassisTest, AckermannGivesTheInnerWheelTheFullAngle)
{
    // The smaller angle of the outer wheel, in radians, for a positive input. A steering of 0.1
    // turn is 0.628 rad for the inner wheel and 2.6 × 0.628 / (1.5 × 0.628 + 2.6), about 0.461
    // rad, for the outer one. Left turns put the sign outside.
    auto reduced = [](float a) { return kWheelBase * a / (kTrackFront * a + kWheelBase); };
    struct Case
    {
        const char *name;
        float steering; // turns
        float left, right;
    } cases[] = {
        {"straight", 0.0f, 0.0f, 0.0f},
        {"right", 0.1f, reduced(0.2f * kPi), 0.2f * kPi},
        {"left", -0.1f, -0.2f * kPi, -reduced(0.2f * kPi)},
        {"half a turn stays a right turn of pi", 0.5f, reduced(kPi), kPi},
        {"0.75 turn is -0.25", 0.75f, -0.5f * kPi, -reduced(0.5f * kPi)},
    };
    Chassis::State s = Moving(0.0f, G_FIRST, STYLE_RACING);
    // A quarter turn of yaw keeps body and world axes apart, so a heading left in body axes would
    // fail.
    s.matrix = Yawed(0.25f);
    for (const Case &c : cases)
    {
        UMath::Vector4 left, right;
        chassis->ComputeAckerman(c.steering, s, &left, &right);
        // The fourth component holds the wheel's angle in radians and the first three its heading.
        EXPECT_NEAR(left.w, c.left, 1e-5f) << c.name;
        EXPECT_NEAR(right.w, c.right, 1e-5f) << c.name;
        // The headings are the angles about the body's up axis, in world axes.
        const UMath::Vector3 l = World({std::sin(c.left), 0.0f, std::cos(c.left)}, s.matrix);
        const UMath::Vector3 r = World({std::sin(c.right), 0.0f, std::cos(c.right)}, s.matrix);
        EXPECT_TRUE(Near3(left, l, 1e-5f)) << c.name;
        EXPECT_TRUE(Near3(right, r, 1e-5f)) << c.name;
    }
}

TEST_F(ChassisTest, GuessCompressionIsAQuarterOfTheLoadOverTheSpringRate)
{
    // Front springs 400 lb/in; the rear record has none.
    EXPECT_NEAR(chassis->GuessCompression(0, -14000.0f), 3500.0f / (400.0f * 175.1268f), 1e-6f);
    EXPECT_NEAR(chassis->GuessCompression(1, -7000.0f), 1750.0f / (400.0f * 175.1268f), 1e-6f);
    EXPECT_EQ(chassis->GuessCompression(0, 0.0f), 0.0f);
    EXPECT_EQ(chassis->GuessCompression(0, 500.0f), 0.0f) << "an upward load";
    EXPECT_EQ(chassis->GuessCompression(2, -14000.0f), 0.0f) << "no spring rate: no division by zero";
    EXPECT_EQ(chassis->GuessCompression(3, -14000.0f), 0.0f);
}

TEST_F(ChassisTest, RideHeightRenderMotionAndCentreOfGravity)
{
    // Wheel 1 is at the front with 5 in, or 0.127 m, and wheel 2 at the rear with 6 in, or 0.1524
    // m.
    EXPECT_NEAR(chassis->GetRideHeight(1), 5.0f * 0.0254f, 1e-6f);
    EXPECT_NEAR(chassis->GetRideHeight(2), 6.0f * 0.0254f, 1e-6f);
    EXPECT_NEAR(chassis->GetRenderMotion(), 0.7f, 1e-6f);

    const float dimY = collision->GetDimension().y;
    const float rear = 1.2f - kWheelBase;
    // Set before SetCOG, because the result depends on whether wheels are down.
    chassis->SetDown(4);
    // The first argument adds to the front weight bias in percent, the second to the ride height
    // in inches. With a bias of 60 % the centre lies at -1.4 + 2.6 × 0.6 = 0.16 m; in the air it
    // lies at -1.4 + 1.3 = -0.1 m, whatever the bias.
    chassis->SetCOG(5.0f, 1.0f);
    // The larger ride height (rear, 6 + 1 in) and the front bias 55 + 5 %.
    EXPECT_TRUE(Near3(collision->GetCenterOfGravity(),
                      (UMath::Vector3{0.0f, 4.0f * 0.0254f - (dimY + 7.0f * 0.0254f), rear + (1.2f - rear) * 0.6f}),
                      1e-5f));
    chassis->SetDown(0);
    chassis->SetCOG(5.0f, 1.0f);
    EXPECT_NEAR(collision->GetCenterOfGravity().z, rear + (1.2f - rear) * 0.5f, 1e-5f) << "in the air: halfway";
}

TEST_F(ChassisTest, AStoppedCarBrakedOnAllWheelsSleepsWholly)
{
    chassis->SetDown(4);
    input->controls.fBrake = 1.0f;
    // 0.3 m/s is slow enough for the whole car to sleep. The table below shows that 0.55 m/s is
    // too fast for that.
    body->SetLinearVelocity({0.0f, 0.0f, 0.3f});
    body->SetAngularVelocity({0.0f, 0.1f, 0.0f});
    EXPECT_EQ(chassis->DoSleep(Snapshot()), Chassis::SS_ALL);
    for (float w : chassis->spin)
        EXPECT_EQ(w, 0.0f);
    // Damped by 1 - speed: 0.3 of the motion is kept.
    EXPECT_NEAR(body->GetLinearVelocity().z, 0.09f, 1e-6f);
    EXPECT_NEAR(body->GetAngularVelocity().y, 0.03f, 1e-6f);

    struct Case
    {
        const char *name;
        float gas, brake, handBrake;
        int down;
        bool staging;
        float speed, yawRate;
        // Full sleep needs a brake and four wheels down. Without them a slow car still sleeps
        // sideways, while throttle, staging or turning too fast rules out both kinds.
        Chassis::SleepState expected;
    } cases[] = {
        {"the hand brake does as well", 0.0f, 0.0f, 1.0f, 4, false, 0.3f, 0.1f, Chassis::SS_ALL},
        {"no brake: only sideways", 0.0f, 0.0f, 0.0f, 4, false, 0.3f, 0.1f, Chassis::SS_LATERAL},
        {"a wheel up: only sideways", 0.0f, 1.0f, 0.0f, 3, false, 0.3f, 0.1f, Chassis::SS_LATERAL},
        {"throttle: none", 0.2f, 1.0f, 0.0f, 4, false, 0.3f, 0.1f, Chassis::SS_NONE},
        {"staging: none", 0.0f, 1.0f, 0.0f, 4, true, 0.3f, 0.1f, Chassis::SS_NONE},
        {"0.55 m/s braked: only sideways", 0.0f, 1.0f, 0.0f, 4, false, 0.55f, 0.1f, Chassis::SS_LATERAL},
        {"turning at 0.27 rad/s: none", 0.0f, 1.0f, 0.0f, 4, false, 0.3f, 0.27f, Chassis::SS_NONE},
    };
    // Every input is set again for each case, because DoSleep slows the body itself: without new
    // velocities a case would start from what the last one left.
    for (const Case &c : cases)
    {
        input->controls.fGas = c.gas;
        input->controls.fBrake = c.brake;
        input->controls.fHandBrake = c.handBrake;
        chassis->SetDown(c.down);
        vehicle->SetStaging(c.staging);
        body->SetLinearVelocity({0.0f, 0.0f, c.speed});
        body->SetAngularVelocity({0.0f, c.yawRate, 0.0f});
        EXPECT_EQ(chassis->DoSleep(Snapshot()), c.expected) << c.name;
    }
}

TEST_F(ChassisTest, ACreepingCarWithoutThrottleHasItsSidewaysTermsScaledBySpeed)
{
    const UMath::Matrix4 m = Yawed(0.1f);
    body->SetOrientation(m);
    chassis->SetDown(4);
    // 0.7 m/s: 0.42 sideways, 0.56 forward; yawing slowly.
    body->SetLinearVelocity(World({0.42f, 0.0f, 0.56f}, m));
    body->SetAngularVelocity(World({0.05f, 0.1f, 0.02f}, m));
    // Set before the call, because DoSleep scales the force and torque already gathered on the
    // body as well as its motion.
    collision->SetForce(World({100.0f, 200.0f, 300.0f}, m));
    collision->SetTorque(World({10.0f, 20.0f, 30.0f}, m));

    EXPECT_EQ(chassis->DoSleep(Snapshot()), Chassis::SS_LATERAL);
    // The speed of 0.7 is the factor: the sideways force goes from 100 to 70, the yaw torque from
    // 20 to 14, the sideways velocity from 0.42 to 0.294 and the yaw rate from 0.1 to 0.07. The
    // forward and vertical parts, pitch and roll stay as they were.
    EXPECT_TRUE(Near3(Local(collision->GetForce(), m), (UMath::Vector3{70.0f, 200.0f, 300.0f}), 1e-3f));
    EXPECT_TRUE(Near3(Local(collision->GetTorque(), m), (UMath::Vector3{10.0f, 14.0f, 30.0f}), 1e-4f));
    EXPECT_TRUE(Near3(Local(body->GetLinearVelocity(), m), (UMath::Vector3{0.294f, 0.0f, 0.56f}), 1e-5f));
    EXPECT_TRUE(Near3(Local(body->GetAngularVelocity(), m), (UMath::Vector3{0.05f, 0.07f, 0.02f}), 1e-5f));

    // Turning too fast, or above 1 m/s, nothing is scaled.
    body->SetAngularVelocity({0.0f, 0.3f, 0.0f});
    EXPECT_EQ(chassis->DoSleep(Snapshot()), Chassis::SS_NONE);
    body->SetAngularVelocity({0.0f, 0.0f, 0.0f});
    // The root of 0.49 + 0.64 is about 1.06 m/s, just over the limit. The yaw rate is cleared
    // first so that speed is the only reason left.
    body->SetLinearVelocity(World({0.7f, 0.0f, 0.8f}, m));
    EXPECT_EQ(chassis->DoSleep(Snapshot()), Chassis::SS_NONE);
}

TEST_F(ChassisTest, TyresHeatOnlyWhileStagingWithAWheelSlippingPastHalf)
{
    const float dT = 1.0f / 60.0f;
    // Takes a snapshot for each step, so a change of staging or slip counts from the next step.
    // Sixty steps are one second.
    auto run = [&](int steps)
    {
        for (int i = 0; i < steps; ++i)
            chassis->DoTireHeat(Snapshot());
    };
    vehicle->SetStaging(true);
    chassis->slip[0] = chassis->slip[1] = chassis->slip[2] = chassis->slip[3] = 0.5f;
    run(30);
    EXPECT_EQ(chassis->GetTireHeat(), 0.0f) << "a slip of 0.5 is not above it";

    chassis->slip[3] = 0.6f;
    run(60);
    EXPECT_NEAR(chassis->GetTireHeat(), 60.0f * dT / 3.0f, 1e-4f) << "one wheel is enough, counted once";
    // A third of the heat is there already and 200 steps would add 1.11 more, so the value has to
    // stop at 1.
    run(200);
    EXPECT_EQ(chassis->GetTireHeat(), 1.0f) << "full after 3 s";

    vehicle->SetStaging(false);
    run(60);
    // One second of cooling takes off a sixth. The wheels still slip here, so it is the end of
    // staging that lets them cool.
    EXPECT_NEAR(chassis->GetTireHeat(), 1.0f - 60.0f * dT / 6.0f, 1e-4f) << "cools over 6 s, slipping or not";
    run(400);
    EXPECT_EQ(chassis->GetTireHeat(), 0.0f);
}

TEST_F(ChassisTest, InTheAirTheStabiliserPullsDownAndDampsPitchAndRollButNotYaw)
{
    chassis->SetDown(0);
    body->SetLinearVelocity({0.0f, 0.0f, 10.0f});
    body->SetAngularVelocity({0.5f, 0.7f, -0.3f});
    const Chassis::State s = Snapshot();
    UMath::Vector3 force, torque;
    Measure([&] { chassis->DoJumpStabilizer(s); }, force, torque);
    // In the first second of a jump the extra pull is 3 m/s² times the mass.
    EXPECT_NEAR(force.y, -s.mass * 3.0f, 1e-2f);
    EXPECT_NEAR(chassis->GetJumpTime(), 1.0f / 60.0f, 1e-7f);

    // The damping is looked up by the total turning rate, about 0.91 rad/s. The yaw of 0.7 counts
    // in it although no yaw torque is added.
    const float k = JumpStabilization.GetValue(std::sqrt(0.25f + 0.49f + 0.09f));
    EXPECT_NEAR(torque.x, -0.5f * s.inertia.x * k, 1e-3f);
    EXPECT_EQ(torque.y, 0.0f);
    EXPECT_NEAR(torque.z, 0.3f * s.inertia.z * k, 1e-3f);

    // A wheel down ends the jump.
    chassis->SetDown(1);
    chassis->DoJumpStabilizer(Snapshot());
    EXPECT_EQ(chassis->GetJumpTime(), 0.0f);
    EXPECT_EQ(chassis->GetJumpAltitude(), 0.0f);
}

TEST_F(ChassisTest, ALongLevelFastJumpFallsHarderNearTheGroundAndANoseUpCarIsPitchedToTheSlope)
{
    // The patch is declared before the loaded world that is built from it, so it also outlives it.
    rbtest::Scenery patch = rbtest::GroundPatch();
    rbtest::LoadedWorld scenery(patch.world, patch.pack);
    ASSERT_TRUE(scenery.IsLoaded());
    chassis->SetDown(0);
    // Over the flat patch at height h, falling slowly at 20 m/s forward.
    auto at = [&](float h, float vy)
    {
        // Each call adds 1/60 s to the jump, because no wheel is down, so the number and order of
        // the calls matter. After the first call and the 50 in the loop, the next one makes 52 /
        // 60 = 0.87 s.
        body->SetPosition({0.0f, h, 0.0f});
        body->SetLinearVelocity({0.0f, vy, 20.0f});
        collision->EnableModeling(); // the ground under the body, found afresh
        UMath::Vector3 force, torque;
        const Chassis::State s = Snapshot();
        Measure([&] { chassis->DoJumpStabilizer(s); }, force, torque);
        return -force.y / s.mass; // the extra acceleration downwards
    };
    EXPECT_NEAR(at(4.0f, -0.5f), 3.0f, 1e-3f) << "the first second of a jump";
    for (int i = 0; i < 50; ++i)
        at(4.0f, -0.5f);
    EXPECT_NEAR(at(4.0f, -0.5f), 3.0f, 1e-3f) << "0.87 s into the jump, still its first second";
    for (int i = 0; i < 9; ++i)
        at(4.0f, -0.5f);
    // Nine more calls make 61 / 60 s, just past the first second, after which the height over the
    // ground begins to count.
    ASSERT_GT(chassis->GetJumpTime(), 1.0f);
    EXPECT_NEAR(collision->GetGroundNormal().w, -4.0f, 1e-3f);
    // Both results fit an extra pull of 10 × (1 - h / 6): a third of 10 at 4 m and nine tenths of
    // it at 0.6 m. A rising car gets the plain 3.
    EXPECT_NEAR(at(4.0f, -0.5f), 3.0f + 10.0f / 3.0f, 1e-2f);
    EXPECT_NEAR(at(0.6f, -0.5f), 3.0f + 10.0f * 0.9f, 1e-2f);
    EXPECT_NEAR(at(0.6f, 0.5f), 3.0f, 1e-3f) << "still rising";
    // The last calls were at 0.6 m, so the altitude keeps the jump's greater height instead of
    // following the body down.
    EXPECT_NEAR(chassis->GetJumpAltitude(), 4.0f, 1e-3f);

    // Nose up by 20 degrees, 3 m over the ground: the torque pitches it down towards the ground.
    const float pitch = 20.0f * kPi / 180.0f;
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    // The up axis leans back and the forward axis points upwards by the same angle, which keeps
    // the two at right angles.
    m.v1 = {0.0f, std::cos(pitch), -std::sin(pitch), 0.0f};
    m.v2 = {0.0f, std::sin(pitch), std::cos(pitch), 0.0f};
    body->SetOrientation(m);
    body->SetPosition({0.0f, 3.0f, 0.0f});
    body->SetLinearVelocity({0.0f, 0.0f, 20.0f});
    // Without any turning the damping adds nothing, and the torque measured is the pitch
    // correction alone.
    body->SetAngularVelocity({0.0f, 0.0f, 0.0f});
    collision->EnableModeling();
    const Chassis::State s = Snapshot();
    UMath::Vector3 force, torque;
    Measure([&] { chassis->DoJumpStabilizer(s); }, force, torque);
    // The height leaves a share of 1 - 3 / 15 = 0.8 and the tilt gives 1 - cos 20°, about 0.06, so
    // the torque is about 1.93 times the mass. It is positive about x, which turns the nose down.
    const float expected = s.mass * (1.0f - 3.0f / 15.0f) * (1.0f - std::cos(pitch)) * 40.0f;
    EXPECT_TRUE(Near3(torque, (UMath::Vector3{expected, 0.0f, 0.0f}), expected * 1e-3f));
}

TEST_F(ChassisTest, UndersteerAndOversteerFactors)
{
    body->SetLinearVelocity({0.0f, 0.0f, 10.0f});
    vehicle->SetSpeed(10.0f);
    chassis->steer[0] = chassis->steer[1] = 0.05f;
    chassis->skid[0] = chassis->skid[1] = -4.0f;
    chassis->skid[2] = 3.0f;
    chassis->skid[3] = 5.0f;
    // Front skid against the steering counts as understeer: 4 at a speed of 10 gives 0.4. The rear
    // skids of 3 and 5 average 4 and give the same oversteer.
    EXPECT_NEAR(chassis->CalculateUndersteerFactor(), 0.4f, 1e-5f);
    EXPECT_NEAR(chassis->CalculateOversteerFactor(), 0.4f, 1e-5f);

    chassis->skid[0] = chassis->skid[1] = 4.0f; // sliding with the steering
    EXPECT_EQ(chassis->CalculateUndersteerFactor(), 0.0f);
    chassis->skid[0] = chassis->skid[1] = -40.0f;
    EXPECT_EQ(chassis->CalculateUndersteerFactor(), 1.0f) << "capped";

    // The skids are left as they were, so the negative speed alone brings both factors to 0.
    vehicle->SetSpeed(-10.0f); // reversing
    EXPECT_EQ(chassis->CalculateUndersteerFactor(), 0.0f);
    EXPECT_EQ(chassis->CalculateOversteerFactor(), 0.0f);
}
} // namespace
