/*
 * Checks what a vehicle's sound behaviour writes into a service packet and what it takes back from
 * it. The fakes hang on a TestVehicle, MakeCar loads a sound on it by name, and Exchange finds the
 * connection by world ID and runs one service pass, after which a test compares the packet with
 * the values it set. A value changed inside a fake shows at the next exchange, except for a
 * tractor's trailer; a fake added or removed after loading must be announced through Changed. The
 * last two tests do without the fixture, one using bare packets and one a real vehicle.
 */
#include "vehicle/sound_vehicle.h"

#include "ai/ihuman_ai.h"
#include "ai/ivehicle_ai.h"
#include "attrib/collection.h"
#include "audio/audio_startup.h"
#include "audio/sound_conn.h"
#include "gameplay/inis.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "physics/vehicle_class.h"
#include "physics/vehicle_fixture.h"
#include "police/ipursuit_ai.h"
#include "sim/sim_surface.h"
#include "support/physics_fixture.h"
#include "support/suspension_fake.h"
#include "support/vehicle_ai_fake.h"
#include "vehicle/idamageable.h"
#include "vehicle/idamageable_vehicle.h"
#include "vehicle/iengine.h"
#include "vehicle/iengine_damage.h"
#include "vehicle/iinput.h"
#include "vehicle/inis_car_control.h"
#include "vehicle/input_controls.h"
#include "vehicle/ispikeable.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"
#include "vehicle/vehicle_fx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace sound_vehicle_test
{

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
// Idle and red line are 6000 rpm apart, so an engine at 4000 rpm gives the share (4000 - 1000) /
// 6000 = 0.5 that several tests expect.
constexpr float kIdle = 1000.0f;    // rpm of the "default" engine
constexpr float kRedLine = 7000.0f; // rpm
// Idle equal to red line leaves a range of zero, the case in which a plain division for the share
// would break down.
constexpr float kFlatRPM = 2000.0f; // IDLE and RED_LINE of the "flat" engine
constexpr float kTwoPi = 6.2831855f;
// Connections are found by world ID, so cars that live at the same time need different ones. A
// second car in a test takes this number plus one.
constexpr unsigned int kCarWorldID = 41;
constexpr unsigned int kTrailerWorldID = 77;

// ---- The interfaces a car's sound reads, each with the values a test sets ----

class TestEngine : public IEngine, public ITransmission
{
  public:
    // Both bases get the same owner, so one fake serves as the car's engine and as its gearbox,
    // and resetting it takes both away at once.
    explicit TestEngine(UTL::COM::Object *owner) : IEngine(owner), ITransmission(owner) {}
    float GetRPM() const override { return rpm; }
    // Methods that abort are those the sound is not expected to call in these tests. A new call to
    // one ends the test program at once, where a made-up return value could go unnoticed.
    float GetRedline() const override { std::abort(); }
    float GetMaxRPM() const override { std::abort(); }
    float GetMinRPM() const override { std::abort(); }
    float GetPeakTorqueRPM() const override { std::abort(); }
    void MatchSpeed(float) override { std::abort(); }
    float GetNOSCapacity() const override { return nos; }
    bool IsNOSEngaged() const override { return nosEngaged; }
    float GetNOSFlowRate() const override { std::abort(); }
    float GetNOSBoost() const override { std::abort(); }
    bool HasNOS() const override { return true; }
    void ChargeNOS(float) override { std::abort(); }
    float GetMaxHorsePower() const override { std::abort(); }
    float GetMinHorsePower() const override { std::abort(); }
    float GetHorsePower() const override { std::abort(); }

    GearID GetGear() const override { return gear; }
    GearID GetTopGear() const override { std::abort(); }
    bool Shift(GearID) override { std::abort(); }
    bool IsGearChanging() const override { return false; }
    bool IsReversing() const override { return false; }
    float GetSpeedometer() const override { std::abort(); }
    float GetMaxSpeedometer() const override { std::abort(); }
    float GetDriveTorque() const override { std::abort(); }
    float GetShiftPoint(GearID, GearID) const override { std::abort(); }
    ShiftStatus GetShiftStatus() const override { std::abort(); }
    ShiftPotential GetShiftPotential() const override { std::abort(); }

    float rpm = kIdle;
    float nos = 0.0f;
    bool nosEngaged = false;
    // Differs from the packet's preset G_NEUTRAL, so a packet that was filled can be told from one
    // that was refused.
    GearID gear = G_FIRST;
};

// Hands out its controls by reference, so a test writes straight into the public member,
// out-of-range values included, and the next exchange reads them. The setters abort because the
// sound only reads the controls.
class TestInput : public IInput
{
  public:
    explicit TestInput(UTL::COM::Object *owner) : IInput(owner) {}
    void ClearInput() override { controls = InputControls{}; }
    const InputControls &GetControls() const override { return controls; }
    bool GetControlHandBrake() const override { std::abort(); }
    bool GetControlActionButton() const override { std::abort(); }
    void SetControlSteering(float) override { std::abort(); }
    void SetControlGas(float) override { std::abort(); }
    void SetControlBrake(float) override { std::abort(); }
    void SetControlNOS(bool) override { std::abort(); }
    void SetControlHandBrake(float) override { std::abort(); }
    void SetControlActionButton(bool) override { std::abort(); }
    void SetControlSteeringVertical(float) override { std::abort(); }
    void SetControlBanking(float) override { std::abort(); }
    float GetControlBanking() const override { std::abort(); }
    bool IsLookBackButtonPressed() const override { std::abort(); }
    bool IsPullBackButtonPressed() const override { std::abort(); }
    bool IsAutomaticShift() const override { return true; }

    InputControls controls{};
};

// Per-wheel values a test sets by suspension wheel index.
class TestSuspension : public testsupport::AbortingSuspension
{
  public:
    explicit TestSuspension(UTL::COM::Object *owner) : AbortingSuspension(owner) {}
    // The index is the suspension's own wheel order, not the packet's slot order, and it is not
    // range checked. The arrays hold four entries, so numWheels must not go above 4.
    float GetWheelTraction(unsigned int w) const override { return traction[w]; }
    unsigned int GetNumWheels() const override { return numWheels; }
    float GetWheelLoad(unsigned int w) const override { return load[w]; }
    bool IsWheelOnGround(unsigned int w) const override { return onGround[w]; }
    float GetCompression(unsigned int w) const override { return compression[w]; }
    float GetWheelSlip(unsigned int w) const override { return slip[w]; }
    float GetToleratedSlip(unsigned int w) const override { return tolerated[w]; }
    float GetWheelSkid(unsigned int w) const override { return skid[w]; }
    const SimSurface &GetWheelRoadSurface(unsigned int w) const override { return surface[w]; }
    float CalculateUndersteerFactor() const override { return understeer; }
    float CalculateOversteerFactor() const override { return oversteer; }

    unsigned int numWheels = 4;
    // Each wheel has its own value here and in load, compression and skid, so a value that lands
    // in the wrong slot fails the comparison.
    float traction[4] = {0.9f, 0.8f, 0.7f, 0.6f};
    float load[4] = {4000.0f, 4100.0f, 4200.0f, 4300.0f};
    // The left wheels (0 and 2) are on the ground and the right ones (1 and 3) are not, so
    // swapping the rear pair shows up even with just two possible values.
    bool onGround[4] = {true, false, true, false};
    float compression[4] = {0.01f, 0.02f, 0.03f, 0.04f};
    float slip[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float tolerated[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float skid[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    // Default surfaces until MakeCar gives each wheel one; a suspension emplaced by hand has to be
    // given its own.
    SimSurface surface[4];
    float oversteer = 0.25f;
    float understeer = 0.5f;
};

class TestDamage : public IDamageable, public IDamageableVehicle
{
  public:
    explicit TestDamage(UTL::COM::Object *owner) : IDamageable(owner), IDamageableVehicle(owner) {}
    void SetInShock(float) override { std::abort(); }
    void SetShockForce(float) override { std::abort(); }
    float InShock() const override { return 0.0f; }
    void ResetDamage() override { std::abort(); }
    float GetHealth() const override { return health; }
    bool IsDestroyed() const override { return destroyed; }
    // Sets the flag and leaves health at its value. A destroyed car that reports health 0
    // therefore got it from IsDestroyed and not from GetHealth.
    void Destroy() override { destroyed = true; }
    const DamageZone::Info &GetZoneDamage() const override { std::abort(); }
    // brokenLights is a bit mask, so a test can break several lamps by joining their IDs with |.
    // The answer is true as soon as one bit of light is in the mask.
    bool IsLightDamaged(VehicleFX::ID light) const override { return (brokenLights & light) != 0; }
    void DamageLight(VehicleFX::ID, bool) override { std::abort(); }

    float health = 0.75f;
    bool destroyed = false;
    unsigned int brokenLights = 0;
};

// The two flags are independent, so a test can have an engine both blown and sabotaged and see
// which of them the packet reports.
class TestEngineDamage : public IEngineDamage
{
  public:
    explicit TestEngineDamage(UTL::COM::Object *owner) : IEngineDamage(owner) {}
    bool IsBlown() const override { return blown; }
    void Blow() override { std::abort(); }
    void Sabotage(float) override { std::abort(); }
    bool IsSabotaged() const override { return sabotaged; }
    void Repair() override { std::abort(); }

    bool blown = false;
    bool sabotaged = false;
};

class TestSpikes : public ISpikeable
{
  public:
    explicit TestSpikes(UTL::COM::Object *owner) : ISpikeable(owner) {}
    eTireDamage GetTireDamage(unsigned int w) const override { return damage[w]; }
    unsigned int GetNumBlowouts() const override { std::abort(); }
    void Puncture(unsigned int) override { std::abort(); }

    // Wheel 2 is the blown one and belongs in slot 3. A copy in plain order would put it in slot
    // 2, where the undamaged wheel 3 is expected.
    eTireDamage damage[4] = {TIRE_DAMAGE_NONE, TIRE_DAMAGE_PUNCTURED, TIRE_DAMAGE_BLOWN, TIRE_DAMAGE_NONE};
};

// Every method aborts because only the presence of this interface counts: it tells the sound that
// a cut-scene is steering the car.
class TestNISControl : public INISCarControl
{
  public:
    explicit TestNISControl(UTL::COM::Object *owner) : INISCarControl(owner) {}
    float GetBurnout() const override { std::abort(); }
    void SetBurnout(float) override { std::abort(); }
    void SetBrakeLock(bool, bool) override { std::abort(); }
    void SetConstraintAngle(float) override { std::abort(); }
    void SetSteering(float, float) override { std::abort(); }
    bool SetNISPosition(const UMath::Matrix4 &, bool, float) override { std::abort(); }
    void RestoreState() override { std::abort(); }
    void SetAnimPitch(float, float) override { std::abort(); }
    void SetAnimRoll(float, float) override { std::abort(); }
    void SetAnimShake(float, float, float, float) override { std::abort(); }
    float GetAnimPitch() const override { std::abort(); }
    float GetAnimRoll() const override { std::abort(); }
    float GetAnimShake() const override { std::abort(); }
};

// Being present makes the car a player's. aiControl then says whether the player has been handed
// over to the AI, which changes the control source from CONTROL_HUMAN to CONTROL_AI.
class TestHumanAI : public IHumanAI
{
  public:
    explicit TestHumanAI(UTL::COM::Object *owner) : IHumanAI(owner) {}
    bool ChangeDragLanes(bool) override { std::abort(); }
    bool IsPlayerSteering() override { std::abort(); }
    bool GetAiControl() const override { return aiControl; }
    void SetAiControl(bool control) override { aiControl = control; }
    void SetWorldMoment(const UMath::Vector3 &, float) override { std::abort(); }
    const UMath::Vector3 &GetWorldMomentPosition() const override { std::abort(); }
    float GetWorldMomentRadius() const override { std::abort(); }
    void ClearWorldMoment() override { std::abort(); }
    bool IsFacingWrongWay() const override { std::abort(); }

    bool aiControl = false;
};

// Answers the drive speed itself and leaves the remaining methods to the base class. The speed
// reaches the packet as mDesiredSpeed when the AI is the control source.
class TestVehicleAI : public testsupport::AbortingVehicleAI
{
  public:
    explicit TestVehicleAI(UTL::COM::Object *owner) : AbortingVehicleAI(owner) {}
    float GetDriveSpeed() const override { return driveSpeed; }

    float driveSpeed = 0.0f;
};

// Answers the three questions a cop's sound asks: siren, formation and time since the target was
// seen. The siren starts at SIREN_WAIL and not at the packet's preset SIREN_OFF, so a siren that
// was never copied is noticed.
class TestPursuitAI : public IPursuitAI
{
  public:
    explicit TestPursuitAI(UTL::COM::Object *owner) : IPursuitAI(owner) {}
    SirenState GetSirenState() const override { return siren; }
    bool GetInFormation() const override { return inFormation; }
    float GetTimeSinceTargetSeen() const override { return sinceSeen; }
    void StartPatrol() override { std::abort(); }
    void StartRoadBlock() override { std::abort(); }
    void StartFlee() override { std::abort(); }
    void SetInPursuit(bool) override { std::abort(); }
    bool GetInPursuit() const override { std::abort(); }
    void StartPursuit(AITarget *, ISimable *) override { std::abort(); }
    void DoInPositionGoal() override { std::abort(); }
    void EndPursuit() override { std::abort(); }
    AITarget *GetPursuitTarget() const override { std::abort(); }
    bool StartSupportGoal() override { std::abort(); }
    AITarget *PursuitRequest() override { std::abort(); }
    void SetInFormation(bool) override { std::abort(); }
    void SetInPosition(bool) override { std::abort(); }
    bool GetInPosition() const override { std::abort(); }
    void SetPursuitOffset(const UMath::Vector3 &) override { std::abort(); }
    const UMath::Vector3 &GetPursuitOffset() const override { std::abort(); }
    void SetInPositionGoal(const UCrc32 &) override { std::abort(); }
    const UCrc32 &GetInPositionGoal() const override { std::abort(); }
    void SetInPositionOffset(const UMath::Vector3 &) override { std::abort(); }
    const UMath::Vector3 &GetInPositionOffset() const override { std::abort(); }
    void SetBreaker(bool) override { std::abort(); }
    bool GetBreaker() const override { std::abort(); }
    void SetChicken(bool) override { std::abort(); }
    bool GetChicken() const override { std::abort(); }
    void SetDamagedByPerp(bool) override { std::abort(); }
    bool GetDamagedByPerp() const override { std::abort(); }
    void ZeroTimeSinceTargetSeen() override { std::abort(); }
    bool CanSeeTarget(AITarget *) override { std::abort(); }
    const UCrc32 &GetSupportGoal() const override { std::abort(); }
    void SetSupportGoal(UCrc32) override { std::abort(); }
    void SetWithinEngagementRadius() override { std::abort(); }
    bool WasWithinEngagementRadius() const override { std::abort(); }

    SirenState siren = SIREN_WAIL;
    bool inFormation = false;
    float sinceSeen = 0.0f;
};

class TestVehicle;

// IsHitched is worked out from the trailer pointer, so the two cannot disagree. The trailer is not
// owned here; it has to be in the fixture's car list to be killed at the end.
class TestArticulation : public IArticulatedVehicle
{
  public:
    explicit TestArticulation(UTL::COM::Object *owner) : IArticulatedVehicle(owner) {}
    IVehicle *GetTrailer() const override { return trailer; }
    void SetHitch(bool) override { std::abort(); }
    void Pose() override { std::abort(); }
    bool IsHitched() const override { return trailer != nullptr; }

    IVehicle *trailer = nullptr;
};

// A physics object that is a vehicle, with the class, driver, spooling and slip angle a test sets.
class TestVehicle : public testsupport::TestPhysicsObject, public IVehicle
{
  public:
    // TestPhysicsObject is the first base and so is built before IVehicle receives this object as
    // its owner. The collection name picks the vehicle record, "car" or "flat", and the world ID
    // is the key under which the sound connection is found later.
    TestVehicle(const char *collection, unsigned int worldID)
        : testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", collection), worldID), IVehicle(this)
    {
    }

    ISimable *GetSimable() override { return this; }
    const ISimable *GetSimable() const override { return this; }
    const UMath::Vector3 &GetPosition() const override { return PhysicsObject::GetPosition(); }
    void SetBehaviorOverride(UCrc32, UCrc32) override { std::abort(); }
    void RemoveBehaviorOverride(UCrc32) override { std::abort(); }
    void CommitBehaviorOverrides() override { std::abort(); }
    void SetStaging(bool) override { std::abort(); }
    bool IsStaging() const override { return false; }
    void Launch() override { std::abort(); }
    float GetPerfectLaunch() const override { std::abort(); }
    void SetDriverStyle(DriverStyle) override { std::abort(); }
    DriverStyle GetDriverStyle() const override { return STYLE_RACING; }
    void SetPhysicsMode(PhysicsMode) override { std::abort(); }
    PhysicsMode GetPhysicsMode() const override { return PHYSICS_MODE_SIMULATED; }
    CarType GetModelType() const override { std::abort(); }
    bool IsSpooled() const override { return spooled; }
    const UCrc32 &GetVehicleClass() const override { return vehicleClass; }
    const Attrib::Gen::pvehicle &GetVehicleAttributes() const override { std::abort(); }
    const char *GetVehicleName() const override { return "sound test car"; }
    unsigned int GetVehicleKey() const override { std::abort(); }
    void SetDriverClass(DriverClass d) override { driverClass = d; }
    DriverClass GetDriverClass() const override { return driverClass; }
    bool IsLoading() const override { return false; }
    float GetOffscreenTime() const override { std::abort(); }
    float GetOnScreenTime() const override { std::abort(); }
    bool SetVehicleOnGround(const UMath::Vector3 &, const UMath::Vector3 &) override { std::abort(); }
    void ForceStopOn(char) override { std::abort(); }
    void ForceStopOff(char) override { std::abort(); }
    char GetForceStop() const override { std::abort(); }
    float InShock() const override { std::abort(); }
    bool IsDestroyed() const override { std::abort(); }
    void Activate() override { std::abort(); }
    void Deactivate() override { std::abort(); }
    bool IsActive() const override { return true; }
    float GetSpeedometer() const override { std::abort(); }
    float GetSpeed() const override { std::abort(); }
    void SetSpeed(float) override { std::abort(); }
    float GetAbsoluteSpeed() const override { std::abort(); }
    bool IsGlareOn(VehicleFX::ID) const override { std::abort(); }
    void GlareOn(VehicleFX::ID) override { std::abort(); }
    void GlareOff(VehicleFX::ID) override { std::abort(); }
    bool IsCollidingWithSoftBarrier() const override { std::abort(); }
    IVehicleAI *GetAIVehiclePtr() const override { std::abort(); }
    float GetSlipAngle() const override { return slipAngle; }
    const UMath::Vector3 &GetLocalVelocity() const override { std::abort(); }
    void ComputeHeading(UMath::Vector3 *) override { std::abort(); }
    bool IsAnimating() const override { return false; }
    void SetAnimating(bool) override { std::abort(); }
    bool IsOffWorld() const override { return false; }
    const FECustomizationRecord *GetCustomizations() const override { return nullptr; }
    const Physics::Tunings *GetTunings() const override { return nullptr; }
    void SetTunings(const Physics::Tunings &) override { std::abort(); }
    bool GetPerformance(Physics::Info::Performance &) const override { return false; }
    const char *GetCacheName() const override { return "sound test"; }

    // Class and driver have to be set before a sound is loaded, since the connection's context
    // follows from them. The driver also counts later, when an exchange works out the control
    // source.
    UCrc32 vehicleClass = VehicleClass::CAR;
    DriverClass driverClass = DRIVER_RACER;
    // Set this before loading as well; the connection reports it through IsSpoolLoad as soon as it
    // is open.
    bool spooled = false;
    float slipAngle = 0.0f; // turns

    // Present while set; a test that changes one announces the mechanic.
    std::optional<TestEngine> engine;
    std::optional<TestInput> input;
    std::optional<TestSuspension> suspension;
    std::optional<TestDamage> damage;
    std::optional<TestEngineDamage> engineDamage;
    std::optional<TestSpikes> spikes;
    // MakeCar leaves this one, humanAI and articulation empty. A test that needs them emplaces
    // them and then either loads the sound or calls Changed.
    std::optional<TestNISControl> nis;
    std::optional<TestHumanAI> humanAI;
    std::optional<TestVehicleAI> ai;
    std::optional<TestPursuitAI> pursuitAI;
    // As members, the fakes are destroyed before the base classes of the vehicle, so the owner
    // they were given still exists when they go.
    std::optional<TestArticulation> articulation;
};

// A cut-scene that only has to exist.
class TestCutScene : public UTL::COM::Object, public INIS
{
  public:
    // The cut-scene lasts as long as this object does, so the tests put it in a block of its own:
    // inside the block a car's exchange is refused, after it the exchange works again.
    TestCutScene() : UTL::COM::Object(1), INIS(this) {}
    void AddCar(UCrc32, IVehicle *) override { std::abort(); }
    IVehicle *GetCar(UCrc32) override { std::abort(); }
    void StartLocation(const UMath::Vector3 &, float) override { std::abort(); }
    void StartLocationInRenderCoords(const bVector3 &, unsigned short) override { std::abort(); }
    const UMath::Matrix4 &GetStartLocation() const override { std::abort(); }
    const UMath::Matrix4 &GetStartCameraLocation() const override { std::abort(); }
    void SetPreMovie(const char *) override { std::abort(); }
    void SetPostMovie(const char *) override { std::abort(); }
    unsigned int GetType() const override { return 0; }
    void Load(unsigned int, const char *, int, bool) override { std::abort(); }
    bool SkipOverNIS() override { std::abort(); }
    void Pause() override { std::abort(); }
    void UnPause() override { std::abort(); }
    bool IsLoaded() const override { return true; }
    bool IsPlaying() const override { return true; }
    bool InMovie() const override { return false; }
    void ServiceLoads() override { std::abort(); }
    ICEScene *GetScene() override { return nullptr; }
    CAnimScene *GetAnimScene() override { return nullptr; }
    void Release() override { std::abort(); }
    void StartEvents() override { std::abort(); }
    void FireEventTag(const char *) override { std::abort(); }
    void ResetEvents(float) override { std::abort(); }
    void StartPlayingNow() override { std::abort(); }
    bool IsWorldMomement() const override { return false; }
};
#pragma GCC diagnostic pop

// Audio is the one mechanic the test records name. Whatever else the sound looks for on the car
// comes from the fakes.
const std::vector<std::string> kMechanics = {"BEHAVIOR_MECHANIC_AUDIO"};

// Returns a function for the harness to run while it puts its data together. The classes and
// fields are described first, and the collections that set those fields follow.
testsupport::SimHarness::Extra SoundAttributes()
{
    return [](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
    {
        schema.Class("engine").Field("IDLE", "float").Field("RED_LINE", "float");
        schema.Class("simsurface").Field("GROUND_FRICTION", "float");
        vault.ExportClass("engine");
        vault.ExportClass("simsurface");
        // No engine collection is called "car", so a vehicle of that record gets this range of
        // 1000 to 7000 rpm.
        vault.Collection("engine", "default").Set("IDLE", kIdle).Set("RED_LINE", kRedLine);
        // Found by the vehicle's own collection key, as a vehicle that names no engine.
        vault.Collection("engine", "flat").Set("IDLE", kFlatRPM).Set("RED_LINE", kFlatRPM);
        vault.Collection("simsurface", "asphalt").Set("GROUND_FRICTION", 1.0f);
        vault.Collection("simsurface", "grass").Set("GROUND_FRICTION", 0.6f);
    };
}

// Searches the loaded attribute data, so it is of use only while the fixture's harness is loaded.
const Attrib::Collection *Surface(const char *name)
{
    return Attrib::FindCollection(Attrib::StringToKey("simsurface"), Attrib::StringToKey(name));
}

class SoundVehicleTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no car is built on data that did
        // not load.
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
    }
    void TearDown() override
    {
        // The list must hold only objects that nobody has killed yet. The tests that call Kill
        // themselves, for the prop and the helicopter, keep those objects out of it.
        for (TestVehicle *car : cars)
            car->Kill();
        // One step runs between the kills and the shutdown, so the simulation has a turn with the
        // killed cars before it is taken down itself.
        sim.Step(1);
        sim.Shutdown();
    }

    // A car with every interface present and the sound behaviour of that name loaded.
    TestVehicle *MakeCar(const char *sound, const char *collection = "car", unsigned int worldID = kCarWorldID,
                         DriverClass driver = DRIVER_RACER, const UCrc32 &vehicleClass = VehicleClass::CAR)
    {
        // The car goes into the list straight away, so TearDown takes care of it even if the load
        // is refused. The fakes are all in place before Load, so the sound finds them without a
        // call to Changed. The result of the load is not checked here; a test that depends on it
        // asks SoundOf.
        TestVehicle *car = new TestVehicle(collection, worldID);
        cars.push_back(car);
        car->driverClass = driver;
        car->vehicleClass = vehicleClass;
        car->engine.emplace(car);
        car->input.emplace(car);
        car->suspension.emplace(car);
        car->damage.emplace(car);
        car->engineDamage.emplace(car);
        car->spikes.emplace(car);
        car->ai.emplace(car);
        car->pursuitAI.emplace(car);
        for (unsigned int w = 0; w < 4; ++w)
            car->suspension->surface[w] = SimSurface(Surface(w % 2 == 0 ? "asphalt" : "grass"));
        Load(car, sound);
        return car;
    }

    // Hands back what the vehicle made of the name, which is null when the sound is refused. Tests
    // that need a fake or a flag in place before the load call this directly instead of MakeCar.
    static Behavior *Load(TestVehicle *car, const char *sound)
    {
        return car->LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO), UCrc32(sound), Sim::Param());
    }

    // Casts to the common base, so it works for racer, cop and traffic sounds alike, and gives
    // null when no such behaviour is loaded.
    static SoundCar *SoundOf(TestVehicle *car)
    {
        return dynamic_cast<SoundCar *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO)));
    }

    // One exchange through the car's sound connection, as the sound side starts it.
    static bool Exchange(unsigned int worldID, SoundConn::Pkt_Car_Service &packet)
    {
        // The result is false for two reasons: no connection has this world ID, or the service was
        // refused. A test that expects a refusal should also show that the connection exists. The
        // sound manager's own update is not involved, so this works without audio running.
        CarSoundConn *conn = CarSoundConn::Find(worldID);
        return conn != nullptr && conn->Service(&packet);
    }

    // Tells the car that a mechanic was replaced, upon which the sound looks its interfaces up
    // again. After resetting a fake, call this before the next exchange, or the sound may go on
    // using an object that no longer exists.
    static void Changed(TestVehicle *car, const Attrib::StringKey &mechanic)
    {
        car->OnBehaviorChange(MechanicKey(mechanic));
    }

    // Two vehicle records with the same mechanics. "flat" shares its name with an engine
    // collection and so gets the engine without a range, while "car" falls back on "default".
    testsupport::PhysicsHarness sim{{{"pvehicle", "car", kMechanics, true}, {"pvehicle", "flat", kMechanics, true}},
                                    SoundAttributes()};
    // Plain pointers to objects made with new. The list deletes nothing; TearDown ends the cars
    // through Kill.
    std::vector<TestVehicle *> cars;
};
} // namespace

// Loads each sound by name and reads back the context its connection was opened with. Traffic is
// split by vehicle class into car, tractor and trailer. Racers are split by driver: a human gives
// the player context, while a remote driver counts as an AI racer.
TEST_F(SoundVehicleTest, FactoryContextsAndOpenPacket)
{
    struct Case
    {
        const char *sound;
        DriverClass driver;
        UCrc32 vehicleClass;
        Sound::Context expected;
    };
    const Case cases[] = {
        {"SoundTraffic", DRIVER_TRAFFIC, VehicleClass::CAR, Sound::CONTEXT_TRAFFIC},
        {"SoundTraffic", DRIVER_TRAFFIC, VehicleClass::TRACTOR, Sound::CONTEXT_TRACTOR},
        {"SoundTraffic", DRIVER_TRAFFIC, VehicleClass::TRAILER, Sound::CONTEXT_TRAILER},
        {"SoundCop", DRIVER_COP, VehicleClass::CAR, Sound::CONTEXT_COP},
        {"SoundRacer", DRIVER_HUMAN, VehicleClass::CAR, Sound::CONTEXT_PLAYER},
        {"SoundRacer", DRIVER_RACER, VehicleClass::CAR, Sound::CONTEXT_AIRACER},
        {"SoundRacer", DRIVER_REMOTE, VehicleClass::CAR, Sound::CONTEXT_AIRACER},
    };
    // Raised before each use, so the seven cases get 101 to 107. The cars stay alive until
    // TearDown, which is why they cannot share an ID, and the spooled car's 200 stays clear of
    // them.
    unsigned int worldID = 100;
    for (const Case &c : cases)
    {
        TestVehicle *car = MakeCar(c.sound, "car", ++worldID, c.driver, c.vehicleClass);
        ASSERT_NE(SoundOf(car), nullptr) << c.sound;
        const CarSoundConn *conn = CarSoundConn::Find(worldID);
        ASSERT_NE(conn, nullptr) << c.sound;
        EXPECT_EQ(conn->GetContext(), c.expected) << c.sound << " " << c.driver;
        EXPECT_EQ(conn->GetVehicleSpec(), car->GetAttributes().GetConstCollection());
        EXPECT_EQ(conn->GetSimHandle(), car->GetInstanceHandle());
        EXPECT_FALSE(conn->IsSpoolLoad());
        EXPECT_TRUE(SoundOf(car)->IsAudible());
        // The interface found on the vehicle has to be this very behaviour. The cast moves the
        // pointer to the matching base, so both sides name the same part of the object.
        EXPECT_EQ(car->Find<IAudible>(), static_cast<IAudible *>(SoundOf(car)));
        EXPECT_EQ(car->Find<ICarAudio>(), static_cast<ICarAudio *>(SoundOf(car)));
    }

    TestVehicle *spooled = new TestVehicle("car", 200);
    cars.push_back(spooled);
    // Must come before Load, which is why this car is not built by MakeCar. It carries no fakes at
    // all, so the load also shows that a cop's sound opens without any of those interfaces.
    spooled->spooled = true;
    ASSERT_NE(Load(spooled, "SoundCop"), nullptr);
    ASSERT_NE(CarSoundConn::Find(200), nullptr);
    EXPECT_TRUE(CarSoundConn::Find(200)->IsSpoolLoad());
}

TEST_F(SoundVehicleTest, TrafficAndRacerNeedAVehicleAndNoCarSoundIsRegistered)
{
    // A physics object without IVehicle. SoundTraffic and SoundRacer do load on a TestVehicle in
    // the other tests, so the null results here come from the missing vehicle interface.
    testsupport::TestPhysicsObject *prop =
        new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "car"), 300);
    EXPECT_EQ(prop->LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO), UCrc32("SoundTraffic"), Sim::Param()), nullptr);
    EXPECT_EQ(prop->LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO), UCrc32("SoundRacer"), Sim::Param()), nullptr);
    EXPECT_EQ(prop->LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO), UCrc32("SoundCar"), Sim::Param()), nullptr);
    // A refused load must not leave a connection behind under the object's world ID.
    EXPECT_EQ(CarSoundConn::Find(300), nullptr);
    prop->Kill();
}

TEST_F(SoundVehicleTest, ReleasingTheBehaviourClosesItsConnection)
{
    TestVehicle *car = MakeCar("SoundRacer");
    ASSERT_NE(CarSoundConn::Find(kCarWorldID), nullptr);
    // Taken while the connection is still open. Comparing with one less afterwards shows that
    // exactly one entry left the list, and not just that the lookup by ID stopped working.
    const unsigned int before = CarSoundConn::GetList().size();
    car->ReleaseBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO));
    EXPECT_EQ(CarSoundConn::Find(kCarWorldID), nullptr);
    EXPECT_EQ(CarSoundConn::GetList().size(), before - 1);
}

// Follows the rpm in both directions. The engine's rpm goes out as a share of the range, (4000 -
// 1000) / 6000 = 0.5, and the share the sound played comes back as the tachometer's rpm, 1000 +
// 0.25 * 6000 = 2500.
TEST_F(SoundVehicleTest, EngineRangeAndTheTachometerRoundTrip)
{
    TestVehicle *car = MakeCar("SoundRacer");
    SoundCar *sound = SoundOf(car);
    // Before the sound has played the car (a game without sound never does): the engine's own.
    car->engine->rpm = 3000.0f;
    EXPECT_FLOAT_EQ(sound->GetRPM(), 3000.0f);
    car->engine->rpm = 5000.0f;
    EXPECT_FLOAT_EQ(sound->GetRPM(), 5000.0f);

    struct Case
    {
        float rpm;
        float audible;
        float expectedPct;
        float expectedSoundRPM;
    };
    const Case cases[] = {
        {4000.0f, 0.25f, 0.5f, 2500.0f},
        {500.0f, 0.0f, 0.0f, kIdle},     // below idle clamps to 0
        {9000.0f, 1.0f, 1.0f, kRedLine}, // over the red line clamps to 1
    };
    for (const Case &c : cases)
    {
        // The engine's rpm and the share played are set independently. In the first row the engine
        // turns at 4000 and the tachometer must still show 2500, so the value cannot have come
        // from the engine.
        car->engine->rpm = c.rpm;
        SoundConn::Pkt_Car_Service packet(c.audible);
        ASSERT_TRUE(Exchange(kCarWorldID, packet));
        EXPECT_FLOAT_EQ(packet.mRPMPercent, c.expectedPct) << c.rpm;
        EXPECT_FLOAT_EQ(sound->GetRPM(), c.expectedSoundRPM) << c.rpm;
    }

    // These pass through unchanged, unlike the rpm. The flag, the level and the gear all differ
    // from the values the car had in the loop above.
    car->engine->nos = 0.4f;
    car->engine->nosEngaged = true;
    car->engine->gear = G_THIRD;
    SoundConn::Pkt_Car_Service packet(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, packet));
    EXPECT_TRUE(packet.mNOSFlag);
    EXPECT_FLOAT_EQ(packet.mNOSCapacity, 0.4f);
    EXPECT_EQ(packet.mGear, G_THIRD);
}

// A silent game still exchanges, but no engine sound writes the share: the tachometer keeps the
// engine's own rpm until one does.
TEST_F(SoundVehicleTest, AnExchangeNoEngineSoundPlayedLeavesTheEngineRPM)
{
    TestVehicle *car = MakeCar("SoundRacer");
    SoundCar *sound = SoundOf(car);
    car->engine->rpm = 4000.0f;
    // The false marks the share as not played. Without it the 0.0 would count as a real answer and
    // pull the tachometer down to idle, 1000 rpm.
    SoundConn::Pkt_Car_Service silent(0.0f, false);
    ASSERT_TRUE(Exchange(kCarWorldID, silent));
    EXPECT_FLOAT_EQ(silent.mRPMPercent, 0.5f);
    EXPECT_FLOAT_EQ(sound->GetRPM(), 4000.0f);
    car->engine->rpm = 6000.0f;
    ASSERT_TRUE(Exchange(kCarWorldID, silent));
    EXPECT_FLOAT_EQ(sound->GetRPM(), 6000.0f);
    // Once played, the sound's rpm holds, also over a later exchange it does not play.
    SoundConn::Pkt_Car_Service played(0.25f);
    // The sound plays a share of 0.25 here, so from now on the tachometer shows 1000 + 0.25 * 6000
    // = 2500, although the engine still turns at 6000.
    ASSERT_TRUE(Exchange(kCarWorldID, played));
    EXPECT_FLOAT_EQ(sound->GetRPM(), 2500.0f);
    // The engine's 6000 must not come back. Falling back on the engine is only for a car whose
    // sound has never played.
    ASSERT_TRUE(Exchange(kCarWorldID, silent));
    EXPECT_FLOAT_EQ(sound->GetRPM(), 2500.0f);
}

// With idle and red line both at 2000 the share has to be 0 whatever the engine does, here at 5000
// rpm. On the way back 2000 + 0.8 * 0 stays at 2000, so the share played makes no difference
// either.
TEST_F(SoundVehicleTest, RedLineAtIdleGivesNoShareAndIdleSound)
{
    TestVehicle *car = MakeCar("SoundRacer", "flat");
    SoundCar *sound = SoundOf(car);
    car->engine->rpm = 5000.0f;
    SoundConn::Pkt_Car_Service packet(0.8f);
    ASSERT_TRUE(Exchange(kCarWorldID, packet));
    EXPECT_FLOAT_EQ(packet.mRPMPercent, 0.0f);
    EXPECT_FLOAT_EQ(sound->GetRPM(), kFlatRPM);
}

// Feeds in pedals and steering beyond their range and expects them clamped: gas 1.5 becomes 1,
// brake -0.2 becomes 0 and steering -3 becomes -1. The hand brake's 0.3 is within range and passes
// as it is. The slip angle changes unit from turns to radians, 0.1 turns being about 0.628.
TEST_F(SoundVehicleTest, PedalsSteeringHealthAndSlipAngle)
{
    TestVehicle *car = MakeCar("SoundTraffic", "car", kCarWorldID, DRIVER_TRAFFIC);
    car->input->controls.fGas = 1.5f;
    car->input->controls.fBrake = -0.2f;
    car->input->controls.fHandBrake = 0.3f;
    car->input->controls.fSteering = -3.0f;
    car->slipAngle = 0.1f; // turns
    SoundConn::Pkt_Car_Service packet(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, packet));
    EXPECT_FLOAT_EQ(packet.mThrottlePercent, 1.0f);
    EXPECT_FLOAT_EQ(packet.mBrakePercent, 0.0f);
    EXPECT_FLOAT_EQ(packet.mEBrakePercent, 0.3f);
    EXPECT_FLOAT_EQ(packet.mSteering, -1.0f);
    EXPECT_FLOAT_EQ(packet.mHealth, 0.75f);
    EXPECT_FLOAT_EQ(packet.mSlipAngle, 0.1f * kTwoPi);

    // The fake's health is still 0.75, so the 0 expected below shows that being destroyed
    // overrides the health value.
    car->damage->destroyed = true;
    SoundConn::Pkt_Car_Service destroyed(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, destroyed));
    EXPECT_FLOAT_EQ(destroyed.mHealth, 0.0f);
}

// Slip inside the zone counts as none, and slip beyond it is measured from the zone's edge with
// its sign kept: 0.5 gives 0.5 - 0.2 = 0.3 and -0.5 gives -0.3. The result therefore grows from 0
// at the edge without a jump.
TEST_F(SoundVehicleTest, SlipDeadZone)
{
    struct Case
    {
        float slip;
        float expected;
    };
    // Tolerated slip 1: the dead zone is 0.2 either side.
    const Case cases[] = {{0.2f, 0.0f}, {-0.2f, 0.0f}, {0.1f, 0.0f}, {0.5f, 0.3f}, {-0.5f, -0.3f}, {0.0f, 0.0f}};
    TestVehicle *car = MakeCar("SoundRacer");
    for (const Case &c : cases)
    {
        car->suspension->slip[0] = c.slip;
        SoundConn::Pkt_Car_Service packet(0.0f);
        ASSERT_TRUE(Exchange(kCarWorldID, packet));
        EXPECT_FLOAT_EQ(packet.mWheelSlip[Sound::JVX4WD_FL].x, c.expected) << c.slip;
        // The same case goes straight into the function with the zone written out as 0.2, which
        // tells an error in the formula from an error in working out the zone.
        EXPECT_FLOAT_EQ(SoundCar::SlipBeyondDeadZone(c.slip, 0.2f), c.expected) << c.slip;
    }
    // A wider tolerance widens the zone.
    car->suspension->slip[0] = 0.5f;
    // The zone is a fifth of the tolerated slip, so 2.5 makes it 0.5. A slip of 0.5 then lies
    // right on the edge and still gives 0.
    car->suspension->tolerated[0] = 2.5f;
    SoundConn::Pkt_Car_Service packet(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, packet));
    EXPECT_FLOAT_EQ(packet.mWheelSlip[Sound::JVX4WD_FL].x, 0.0f);
}

// The suspension counts the rear wheels left then right, while the packet goes round the car
// clockwise, so the rear pair changes places. The traction of wheel 2, 0.7, has to turn up in slot
// 3, and the 0.6 of wheel 3 in slot 2.
TEST_F(SoundVehicleTest, WheelsFillTheirClockwiseSlots)
{
    TestVehicle *car = MakeCar("SoundRacer");
    SoundConn::Pkt_Car_Service packet(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, packet));
    // Wheel i lands in slot: 0 -> FL, 1 -> FR, 2 (rear left) -> RL (3), 3 (rear right) -> RR (2).
    const unsigned int slotOf[4] = {0, 1, 3, 2};
    for (unsigned int w = 0; w < 4; ++w)
    {
        const unsigned int s = slotOf[w];
        // Checks the mapping function against the written-out table first, so a failure here
        // explains the failures of the values below.
        EXPECT_EQ(SoundCar::WheelSlot(w), static_cast<Sound::WheelConfig>(s));
        EXPECT_FLOAT_EQ(packet.mTractionPct[s], car->suspension->traction[w]) << w;
        EXPECT_FLOAT_EQ(packet.mWheelLoad[s], car->suspension->load[w]) << w;
        EXPECT_FLOAT_EQ(packet.mWheelZforce[s], car->suspension->compression[w]) << w;
        EXPECT_EQ(packet.mWheelOnGround[s], car->suspension->onGround[w]) << w;
        // The sideways part changes sign on its way into the packet: a skid of 0.1 arrives as
        // -0.1. The x part of the same vector carries the slip beyond the dead zone.
        EXPECT_FLOAT_EQ(packet.mWheelSlip[s].y, -car->suspension->skid[w]) << w;
        EXPECT_EQ(packet.mWheelTerrain[s].GetConstCollection(), car->suspension->surface[w].GetConstCollection()) << w;
        EXPECT_EQ(packet.mBlownTires[s], static_cast<unsigned char>(car->spikes->damage[w])) << w;
    }
    EXPECT_FLOAT_EQ(packet.mOversteer, 0.25f);
    EXPECT_FLOAT_EQ(packet.mUndersteer, 0.5f);
}

TEST_F(SoundVehicleTest, FewerWheelsFillOnlyTheirSlots)
{
    TestVehicle *car = MakeCar("SoundRacer");
    car->suspension->numWheels = 3; // no rear right wheel: slot RR keeps the preset values
    SoundConn::Pkt_Car_Service packet(0.0f);
    // A second packet that is never exchanged. It supplies the preset to compare with, so the
    // traction check below does not repeat the number.
    const SoundConn::Pkt_Car_Service preset(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, packet));
    // The third wheel is the rear left one and goes to slot 3. Filling the first three slots
    // instead would leave this one at its preset and write to the rear right slot, which has no
    // wheel here.
    EXPECT_FLOAT_EQ(packet.mTractionPct[Sound::JVX4WD_RL], car->suspension->traction[2]);
    const unsigned int rr = Sound::JVX4WD_RR;
    EXPECT_FLOAT_EQ(packet.mTractionPct[rr], preset.mTractionPct[rr]);
    EXPECT_FLOAT_EQ(packet.mWheelLoad[rr], 0.0f);
    EXPECT_FLOAT_EQ(packet.mWheelZforce[rr], 0.0f);
    EXPECT_FALSE(packet.mWheelOnGround[rr]);
    EXPECT_FLOAT_EQ(packet.mWheelSlip[rr].y, 0.0f);
    EXPECT_EQ(packet.mBlownTires[rr], 0);
    EXPECT_EQ(packet.mWheelTerrain[rr].GetConstCollection(), SimSurface::kNull.GetConstCollection());

    // No call to Changed is needed, because the suspension is still the same object and its wheel
    // count is read afresh in each exchange.
    car->suspension->numWheels = 0;
    SoundConn::Pkt_Car_Service none(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, none));
    // The fake would still answer 0.25, so the 0 shows that a car without wheels is not asked for
    // its oversteer.
    EXPECT_FLOAT_EQ(none.mOversteer, 0.0f);
    for (unsigned int s = 0; s < 4; ++s)
        EXPECT_FLOAT_EQ(none.mTractionPct[s], 1.0f) << s;
}

// The first source that applies wins, in this order: cut-scene control, remote driver, player, AI,
// nobody. A player gives way to the AI only while aiControl is set. The desired speed of 22 is
// passed on just when the AI is the source, even though the AI is present in every row but the
// last.
TEST_F(SoundVehicleTest, ControlSourcePrecedence)
{
    struct Case
    {
        const char *name;
        bool nis;
        DriverClass driver;
        bool humanAI;
        bool aiControl;
        bool ai;
        ControlSource expected;
        float desiredSpeed;
    };
    const Case cases[] = {
        {"cut-scene spline wins over a remote driver", true, DRIVER_REMOTE, true, false, true, CONTROL_NIS, 0.0f},
        {"remote driver", false, DRIVER_REMOTE, true, false, true, CONTROL_ONLINE, 0.0f},
        {"player in control", false, DRIVER_HUMAN, true, false, true, CONTROL_HUMAN, 0.0f},
        {"player handed to the AI", false, DRIVER_HUMAN, true, true, true, CONTROL_AI, 22.0f},
        {"AI racer", false, DRIVER_RACER, false, false, true, CONTROL_AI, 22.0f},
        {"nobody", false, DRIVER_RACER, false, false, false, CONTROL_NONE, 0.0f},
    };
    TestVehicle *car = MakeCar("SoundRacer");
    for (const Case &c : cases)
    {
        // One car serves for every row. All three fakes are dropped first, so a row starts without
        // anything the row before it had set up.
        car->driverClass = c.driver;
        car->nis.reset();
        car->humanAI.reset();
        car->ai.reset();
        if (c.nis)
            car->nis.emplace(car);
        if (c.humanAI)
        {
            car->humanAI.emplace(car);
            car->humanAI->aiControl = c.aiControl;
        }
        if (c.ai)
        {
            car->ai.emplace(car);
            car->ai->driveSpeed = 22.0f;
        }
        // The fakes replaced above belong to two mechanics, so both are announced. Without this
        // the sound could still hold pointers to the objects that reset has just destroyed.
        Changed(car, BEHAVIOR_MECHANIC_SUSPENSION);
        Changed(car, BEHAVIOR_MECHANIC_AI);
        SoundConn::Pkt_Car_Service packet(0.0f);
        ASSERT_TRUE(Exchange(kCarWorldID, packet)) << c.name;
        EXPECT_EQ(packet.mControlSource, c.expected) << c.name;
        EXPECT_FLOAT_EQ(packet.mDesiredSpeed, c.desiredSpeed) << c.name;
    }
}

// The packet has a single number for both kinds of damage: 0 for none, 1 for blown, 2 for
// sabotaged. When both flags are set the answer is 2, so the order in which they are tested
// matters.
TEST_F(SoundVehicleTest, EngineDamageSabotageWins)
{
    struct Case
    {
        bool blown;
        bool sabotaged;
        int expected;
    };
    const Case cases[] = {{false, false, 0}, {true, false, 1}, {false, true, 2}, {true, true, 2}};
    TestVehicle *car = MakeCar("SoundRacer");
    for (const Case &c : cases)
    {
        car->engineDamage->blown = c.blown;
        car->engineDamage->sabotaged = c.sabotaged;
        SoundConn::Pkt_Car_Service packet(0.0f);
        ASSERT_TRUE(Exchange(kCarWorldID, packet));
        EXPECT_EQ(packet.mEngineBlown, c.expected) << c.blown << c.sabotaged;
    }
    // Traffic and cops leave engine and tyre damage to racers.
    TestVehicle *traffic = MakeCar("SoundTraffic", "car", kCarWorldID + 1, DRIVER_TRAFFIC);
    // A blown engine that a traffic sound must leave unreported. The tyre check below works the
    // same way: the fake's front right tyre is punctured from the start, yet its slot has to stay
    // 0.
    traffic->engineDamage->blown = true;
    SoundConn::Pkt_Car_Service packet(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID + 1, packet));
    EXPECT_EQ(packet.mEngineBlown, 0);
    EXPECT_EQ(packet.mBlownTires[Sound::JVX4WD_FR], 0);
}

// The siren follows the pursuit AI until a lamp of the light bar breaks; then it is SIREN_DIE
// whatever the AI says, even if the siren was off. Lamps outside the bar, such as a headlight,
// have no effect on it.
TEST_F(SoundVehicleTest, CopSirenFormationAndBrokenLightBar)
{
    struct Case
    {
        const char *name;
        SirenState aiSiren;
        unsigned int brokenLights;
        SirenState expected;
    };
    const Case cases[] = {
        {"siren as the AI says", SIREN_SCREAM, 0, SIREN_SCREAM},
        {"broken red lamp kills the siren", SIREN_YELP, VehicleFX::LIGHT_COPRED, SIREN_DIE},
        {"broken white lamp kills even an off siren", SIREN_OFF, VehicleFX::LIGHT_COPWHITE, SIREN_DIE},
        {"a broken headlight does not", SIREN_WAIL, VehicleFX::LIGHT_LHEAD, SIREN_WAIL},
    };
    TestVehicle *cop = MakeCar("SoundCop", "car", kCarWorldID, DRIVER_COP);
    // Being in formation is what the packet reports as mHotPursuit. These two values stay the same
    // through the loop, so a broken light bar must not disturb them.
    cop->pursuitAI->inFormation = true;
    cop->pursuitAI->sinceSeen = 3.5f;
    for (const Case &c : cases)
    {
        cop->pursuitAI->siren = c.aiSiren;
        cop->damage->brokenLights = c.brokenLights;
        SoundConn::Pkt_Car_Service packet(0.0f);
        ASSERT_TRUE(Exchange(kCarWorldID, packet));
        EXPECT_EQ(packet.mSirenState, c.expected) << c.name;
        EXPECT_TRUE(packet.mHotPursuit) << c.name;
        EXPECT_FLOAT_EQ(packet.mTimeSinceSeen, 3.5f) << c.name;
    }

    // Without its pursuit AI the cop keeps the preset siren, unless the bar is broken.
    cop->pursuitAI.reset();
    // The pursuit interface is looked up with the AI mechanic. After this call the siren, the
    // pursuit flag and the time come from the packet's presets.
    Changed(cop, BEHAVIOR_MECHANIC_AI);
    cop->damage->brokenLights = 0;
    SoundConn::Pkt_Car_Service quiet(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, quiet));
    EXPECT_EQ(quiet.mSirenState, SIREN_OFF);
    EXPECT_FALSE(quiet.mHotPursuit);
    // Blue is the third lamp of the bar, next to the red and white ones in the table. The damage
    // fake is still present, so the light bar is checked even though the pursuit AI is gone.
    cop->damage->brokenLights = VehicleFX::LIGHT_COPBLUE;
    SoundConn::Pkt_Car_Service broken(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, broken));
    EXPECT_EQ(broken.mSirenState, SIREN_DIE);
}

// The packet names the trailer by its world ID, and 0 means there is none. The sound remembers the
// trailer it found and looks again only when the rigid body mechanic changes, so whoever hitches
// or drops a trailer has to cause that change.
TEST_F(SoundVehicleTest, TractorReportsItsTrailerAndRelocatesOnBodyChange)
{
    // The trailer gets no sound and no fakes. It is there only so that its world ID can be
    // reported.
    TestVehicle *trailer = new TestVehicle("car", kTrailerWorldID);
    cars.push_back(trailer);
    TestVehicle *tractor = new TestVehicle("car", kCarWorldID);
    cars.push_back(tractor);
    tractor->vehicleClass = VehicleClass::TRACTOR;
    // The articulation has to be present when the sound loads, which rules out MakeCar. Its
    // trailer is set before the load as well, so the first lookup already finds one.
    tractor->articulation.emplace(tractor);
    tractor->articulation->trailer = trailer;
    ASSERT_NE(Load(tractor, "SoundTraffic"), nullptr);

    SoundConn::Pkt_Car_Service hitched(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, hitched));
    EXPECT_EQ(hitched.mTrailer, kTrailerWorldID);

    // Deliberately not announced, so the next exchange still reports 77.
    tractor->articulation->trailer = nullptr;
    SoundConn::Pkt_Car_Service stale(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, stale));
    EXPECT_EQ(stale.mTrailer, kTrailerWorldID); // looked up again only when the body changes
    Changed(tractor, BEHAVIOR_MECHANIC_RIGIDBODY);
    SoundConn::Pkt_Car_Service unhitched(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, unhitched));
    EXPECT_EQ(unhitched.mTrailer, 0u);
}

// The opposite of the tests that fill a packet: a car that loses its interfaces must still answer
// the exchange, and the fields they would have filled keep the values the packet was built with.
TEST_F(SoundVehicleTest, MissingInterfacesLeaveThePresetValues)
{
    TestVehicle *car = MakeCar("SoundRacer");
    car->engine.reset();
    car->input.reset();
    car->suspension.reset();
    car->damage.reset();
    car->engineDamage.reset();
    car->ai.reset();
    // The fakes are gone at this point, so every mechanic that could have supplied one is
    // announced before the exchange. Leaving one out could have the sound read through a pointer
    // to a destroyed object.
    for (const Attrib::StringKey *mechanic :
         {&BEHAVIOR_MECHANIC_ENGINE, &BEHAVIOR_MECHANIC_INPUT, &BEHAVIOR_MECHANIC_SUSPENSION, &BEHAVIOR_MECHANIC_DAMAGE,
          &BEHAVIOR_MECHANIC_AI})
        Changed(car, *mechanic);

    // With an engine a share of 0.6 would set the tachometer to 1000 + 0.6 * 6000 = 4600. The
    // check at the end expects 1000, so without an engine the share has no effect.
    SoundConn::Pkt_Car_Service packet(0.6f);
    ASSERT_TRUE(Exchange(kCarWorldID, packet));
    EXPECT_FLOAT_EQ(packet.mRPMPercent, 0.0f);
    EXPECT_EQ(packet.mGear, G_NEUTRAL);
    EXPECT_FLOAT_EQ(packet.mThrottlePercent, 0.0f);
    EXPECT_EQ(packet.mControlSource, CONTROL_NONE);
    EXPECT_FLOAT_EQ(packet.mHealth, 1.0f);
    EXPECT_FLOAT_EQ(packet.mTractionPct[0], 1.0f);
    EXPECT_EQ(packet.mEngineBlown, 0);
    EXPECT_FLOAT_EQ(SoundOf(car)->GetRPM(), kIdle); // no engine: the tachometer keeps its last value

    // Engine back: it is found again.
    car->engine.emplace(car);
    car->engine->rpm = 4000.0f;
    // The new engine counts only after this call. Its 4000 rpm then give the share 0.5 again,
    // which shows that a lost interface can come back.
    Changed(car, BEHAVIOR_MECHANIC_ENGINE);
    SoundConn::Pkt_Car_Service again(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, again));
    EXPECT_FLOAT_EQ(again.mRPMPercent, 0.5f);
}

// Tries each way in which an exchange is turned down, and after each refused car packet checks
// that nothing was written to it. The car runs at 4000 rpm in first gear, so filling the packet
// would change both fields that are looked at.
TEST_F(SoundVehicleTest, RefusedDuringCutSceneWhilePausedAndForOtherHandles)
{
    TestVehicle *car = MakeCar("SoundRacer");
    car->engine->rpm = 4000.0f;
    SoundCar *sound = SoundOf(car);

    // Compares the two fields with their presets. Both are needed: a share of 0 alone could also
    // come from an engine at idle.
    auto untouched = [](const SoundConn::Pkt_Car_Service &p) { return p.mRPMPercent == 0.0f && p.mGear == G_NEUTRAL; };
    {
        // Must be gone before the cases that follow, or they would be refused because of the
        // cut-scene and prove nothing about their own reason.
        TestCutScene cutScene;
        SoundConn::Pkt_Car_Service packet(0.0f);
        EXPECT_FALSE(Exchange(kCarWorldID, packet));
        EXPECT_TRUE(untouched(packet));
    }
    car->PauseBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO), true);
    SoundConn::Pkt_Car_Service paused(0.0f);
    EXPECT_FALSE(Exchange(kCarWorldID, paused));
    EXPECT_TRUE(untouched(paused));
    // Resumed here so that the refusals below are due to the handle or the packet type and not to
    // the pause.
    car->PauseBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO), false);

    SoundConn::Pkt_Car_Service foreign(0.0f);
    // OnService is called directly, since going through the connection would supply the right
    // handle. Neither a null handle nor the address of something else may be accepted as the
    // behaviour's own.
    EXPECT_FALSE(sound->OnService(nullptr, &foreign));
    EXPECT_FALSE(sound->OnService(reinterpret_cast<HSIMSERVICE__ *>(&foreign), &foreign));
    EXPECT_TRUE(untouched(foreign));
    SoundConn::Pkt_Heli_Service wrongType;
    CarSoundConn *conn = CarSoundConn::Find(kCarWorldID);
    ASSERT_NE(conn, nullptr);
    // Here the handle is the right one and only the packet's type is wrong, so the type has to be
    // checked as well as the handle.
    EXPECT_FALSE(sound->OnService(conn->GetHandle(), &wrongType));

    // The same car answers once nothing stands in the way. This shows that the refusals above did
    // not come from a missing connection.
    SoundConn::Pkt_Car_Service answered(0.0f);
    EXPECT_TRUE(Exchange(kCarWorldID, answered));
    EXPECT_FLOAT_EQ(answered.mRPMPercent, 0.5f);
}

TEST_F(SoundVehicleTest, TheHandedBackShareSetsTheSoundRPMAndNothingIsPulledWithoutTheSoundManager)
{
    TestVehicle *car = MakeCar("SoundRacer");
    car->engine->rpm = 4000.0f;
    SoundConn::Pkt_Car_Service first(0.5f);
    ASSERT_TRUE(Exchange(kCarWorldID, first));
    // The share of 0.5 gives 1000 + 0.5 * 6000 = 4000.
    EXPECT_FLOAT_EQ(SoundOf(car)->GetRPM(), 4000.0f);
    // The engine still turns at 4000, so the drop to 1000 comes from the share of 0 that is handed
    // back.
    SoundConn::Pkt_Car_Service idle(0.0f);
    ASSERT_TRUE(Exchange(kCarWorldID, idle));
    EXPECT_FLOAT_EQ(SoundOf(car)->GetRPM(), kIdle);

    // No sound manager: the frame's update exchanges nothing, and the car does not wait for audio.
    ASSERT_TRUE(Exchange(kCarWorldID, first));
    // The exchange before this put the tachometer back to 4000. If the update ran an exchange that
    // handed back another share, the value would move away from it.
    SoundConn::UpdateServices(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(SoundOf(car)->GetRPM(), 4000.0f);
    EXPECT_TRUE(SoundOf(car)->IsAudible());
}

// A helicopter's sound loads on a plain physics object, which the traffic and racer sounds refuse
// to do. It opens a connection of another class, offers no ICarAudio, and says yes to an exchange
// while leaving the packet at its presets.
TEST_F(SoundVehicleTest, HelicopterAnswersWithoutFilling)
{
    testsupport::TestPhysicsObject *heli =
        new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "car"), 500);
    SoundHeli *sound = dynamic_cast<SoundHeli *>(
        heli->LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO), UCrc32("SoundHeli"), Sim::Param()));
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(heli->Find<ICarAudio>(), nullptr);
    EXPECT_TRUE(sound->IsAudible());
    HeliSoundConn *conn = HeliSoundConn::Find(500);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->GetVehicleSpec(), heli->GetAttributes().GetConstCollection());
    // Cars and helicopters are looked up separately, so the same world ID finds the helicopter's
    // connection and no car's.
    EXPECT_EQ(CarSoundConn::Find(500), nullptr);

    {
        TestCutScene cutScene; // the helicopter goes on answering through cut-scenes
        SoundConn::Pkt_Heli_Service packet;
        EXPECT_TRUE(conn->Service(&packet));
        EXPECT_FLOAT_EQ(packet.mVelocity, 0.0f);
        EXPECT_FLOAT_EQ(packet.mAcceleration, 0.0f);
    }
    // Not simulated until its first answered frame, which needs the sound manager.
    EXPECT_FALSE(conn->IsSimUpdating());
    SoundConn::UpdateServices(1.0f / 60.0f);
    EXPECT_FALSE(conn->IsSimUpdating());

    // Released before the object is killed, so the missing connection below is the result of the
    // release alone. The helicopter is not in the cars list, so the test has to kill it itself.
    heli->ReleaseBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO));
    EXPECT_EQ(HeliSoundConn::Find(500), nullptr);
    heli->Kill();
}

// Needs no simulation: packets are built by hand and asked for their presets and names. These
// presets are what the fixture's tests see in a packet whenever an interface is missing or an
// exchange is refused.
TEST(SoundConnPackets, PresetsAndConnectionClasses)
{
    SoundConn::Pkt_Car_Service car(0.3f);
    EXPECT_FLOAT_EQ(car.mAudibleRPMPct, 0.3f);
    EXPECT_EQ(car.mGear, G_NEUTRAL);
    EXPECT_EQ(car.mSirenState, SIREN_OFF);
    EXPECT_EQ(car.mControlSource, CONTROL_NONE);
    EXPECT_FLOAT_EQ(car.mHealth, 1.0f);
    for (unsigned int s = 0; s < 4; ++s)
    {
        EXPECT_FLOAT_EQ(car.mTractionPct[s], 1.0f);
        EXPECT_FALSE(car.mWheelOnGround[s]);
    }
    EXPECT_EQ(car.ConnectionClass(), UCrc32("CarSoundConn"));
    // Type returns an untyped pointer, so it is cast back to UCrc32 and the value behind it is
    // compared. Comparing the pointers would say nothing about the name.
    EXPECT_EQ(*static_cast<const UCrc32 *>(car.Type()), UCrc32("Pkt_Car_Service"));
    // The opening and the service packet of a car name the same connection class and differ in
    // type, so the type is what tells them apart.
    SoundConn::Pkt_Car_Open open(nullptr, 1, Sound::CONTEXT_COP, false, nullptr);
    EXPECT_EQ(open.ConnectionClass(), UCrc32("CarSoundConn"));
    EXPECT_EQ(*static_cast<const UCrc32 *>(open.Type()), UCrc32("Pkt_Car_Open"));
    SoundConn::Pkt_Heli_Open heliOpen(nullptr, 1);
    SoundConn::Pkt_Heli_Service heli;
    EXPECT_EQ(heliOpen.ConnectionClass(), UCrc32("HeliSoundConn"));
    EXPECT_EQ(heli.ConnectionClass(), UCrc32("HeliSoundConn"));
    EXPECT_EQ(*static_cast<const UCrc32 *>(heli.Type()), UCrc32("Pkt_Heli_Service"));
    EXPECT_EQ(SoundConn::kSoundServer, 0xA3F44E2Eu);

    // The car connection class turns down a helicopter's opening packet, and the other way round.
    Sim::ConnectionData wrong{nullptr, &heliOpen, UCrc32(SoundConn::kSoundServer)};
    // Construct has to look at the kind of packet before it uses it, because the data arrives as a
    // general packet pointer. A packet of the other kind gives null and no connection.
    EXPECT_EQ(CarSoundConn::Construct(wrong), nullptr);
    Sim::ConnectionData wrongHeli{nullptr, &open, UCrc32(SoundConn::kSoundServer)};
    EXPECT_EQ(HeliSoundConn::Construct(wrongHeli), nullptr);
}

// Runs the racer's sound on a real PVehicle in a running world, so the engine and the other
// interfaces are the vehicle's own. It covers the path from the car's record to an open connection
// and its end when the vehicle goes.
TEST(SoundVehicleInWorld, AVehicleIsAudibleOnceBuiltAndItsConnectionGoesWithIt)
{
    testsupport::CarDesc desc = vehtest::TestCar("sounder");
    // Has to be in the description before the world is built from it, because the vehicle takes
    // its audio behaviour from that record.
    desc.Mechanic("BEHAVIOR_MECHANIC_AUDIO", "SoundRacer");
    vehtest::VehicleWorld world({desc});
    ASSERT_TRUE(world.IsReady());
    PVehicle *car = world.Create("sounder", DRIVER_RACER);
    ASSERT_NE(car, nullptr);
    ASSERT_NE(dynamic_cast<SoundRacer *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_AUDIO))), nullptr);
    EXPECT_FALSE(car->IsLoading());
    // Kept in a variable because the car must not be used after Clear, while its ID is still
    // needed to show that the connection has gone.
    const unsigned int worldID = car->GetWorldID();
    const CarSoundConn *conn = CarSoundConn::Find(worldID);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->GetContext(), Sound::CONTEXT_AIRACER);
    EXPECT_EQ(conn->GetVehicleSpec(), car->GetAttributes().GetConstCollection());
    ASSERT_NE(car->Find<ICarAudio>(), nullptr);
    ASSERT_NE(car->Find<IEngine>(), nullptr);
    // Not played yet: the engine's own rpm.
    EXPECT_FLOAT_EQ(car->Find<ICarAudio>()->GetRPM(), car->Find<IEngine>()->GetRPM());
    world.Clear();
    EXPECT_EQ(CarSoundConn::Find(worldID), nullptr);
}

} // namespace sound_vehicle_test
