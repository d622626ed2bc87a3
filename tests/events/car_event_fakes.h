/*
 * Lets a test assemble a car from separate interfaces and read back, in one list, what an event
 * did to it. The test makes a Log, then a TestCar that refers to it, then calls Add for the
 * interfaces the event should find; these fakes are built with the car as owner and write to the
 * car's log, so calls on different interfaces keep their true order. What is not logged sits in
 * public fields, set before the event or read after it. The log must outlive the car, and the car
 * owns its added parts but not its player.
 */
#pragma once
// Fakes for the car event tests. The Aborting* bases stop the test on any operation, so a fake
// overrides only what the event under test may call. TestCar is one simulated car (a simable with
// a rigid body, listed as a vehicle by its world id) onto which a test puts the interfaces it
// needs; every fake notes what it is told in the test's log as "interface.Operation args".
#include "ai/ai_vehicle.h"
#include "ai/ihuman_ai.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "physics/idynamics_entity.h"
#include "physics/irbvehicle.h"
#include "physics/ivehicle.h"
#include "physics/rb_vehicle.h"
#include "physics/simable_type.h"
#include "police/ipursuit_ai.h"
#include "sim/icause.h"
#include "sim/imodel.h"
#include "sim/sim_fakes.h"
#include "support/player_fake.h"
#include "support/suspension_fake.h"
#include "support/vehicle_ai_fake.h"
#include "vehicle/idamageable.h"
#include "vehicle/idamageable_vehicle.h"
#include "vehicle/iengine.h"
#include "vehicle/iinput_player.h"
#include "vehicle/iresetable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace cartest
{
using Log = std::vector<std::string>;

// %g keeps six significant digits and drops trailing zeros, so 30.0f is written "30" and
// 1234567.0f "1.23457e+06". Expected log text must be written the same way. The longest results,
// such as "-1.17549e-38" with 12 characters, fit well within the buffer.
inline std::string Num(float v)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(v));
    return text;
}

// Gives text such as "(1, 0, -2.5)". A negative zero comes out as "-0", so a component whose sign
// was flipped at zero does not match an expected "0".
inline std::string Vec(const UMath::Vector3 &v)
{
    return "(" + Num(v.x) + ", " + Num(v.y) + ", " + Num(v.z) + ")";
}

// Overrides the interface's operations so that a derived fake can be built without answering for
// all of them. The abort ends the whole test program, not just one expectation, so a call the
// event should not make cannot pass unnoticed.
class AbortingVehicle : public IVehicle
{
  public:
    explicit AbortingVehicle(UTL::COM::Object *owner) : IVehicle(owner) {}
    // The const and non-const forms are separate virtual functions. A fake that answers only one
    // of them still aborts when the event holds the other kind of pointer.
    ISimable *GetSimable() override { std::abort(); }
    const ISimable *GetSimable() const override { std::abort(); }
    // std::abort does not return, so operations with a result, even a reference, need no dummy
    // value here.
    const UMath::Vector3 &GetPosition() const override { std::abort(); }
    void SetBehaviorOverride(UCrc32 mechanic, UCrc32 signature) override { std::abort(); }
    void RemoveBehaviorOverride(UCrc32 mechanic) override { std::abort(); }
    void CommitBehaviorOverrides() override { std::abort(); }
    void SetStaging(bool staging) override { std::abort(); }
    bool IsStaging() const override { std::abort(); }
    void Launch() override { std::abort(); }
    float GetPerfectLaunch() const override { std::abort(); }
    void SetDriverStyle(DriverStyle style) override { std::abort(); }
    DriverStyle GetDriverStyle() const override { std::abort(); }
    void SetPhysicsMode(PhysicsMode mode) override { std::abort(); }
    PhysicsMode GetPhysicsMode() const override { std::abort(); }
    CarType GetModelType() const override { std::abort(); }
    bool IsSpooled() const override { std::abort(); }
    const UCrc32 &GetVehicleClass() const override { std::abort(); }
    const Attrib::Gen::pvehicle &GetVehicleAttributes() const override { std::abort(); }
    const char *GetVehicleName() const override { std::abort(); }
    unsigned int GetVehicleKey() const override { std::abort(); }
    void SetDriverClass(DriverClass driverClass) override { std::abort(); }
    DriverClass GetDriverClass() const override { std::abort(); }
    bool IsLoading() const override { std::abort(); }
    float GetOffscreenTime() const override { std::abort(); }
    float GetOnScreenTime() const override { std::abort(); }
    bool SetVehicleOnGround(const UMath::Vector3 &position, const UMath::Vector3 &forward) override { std::abort(); }
    void ForceStopOn(char mask) override { std::abort(); }
    void ForceStopOff(char mask) override { std::abort(); }
    char GetForceStop() const override { std::abort(); }
    float InShock() const override { std::abort(); }
    bool IsDestroyed() const override { std::abort(); }
    void Activate() override { std::abort(); }
    void Deactivate() override { std::abort(); }
    bool IsActive() const override { std::abort(); }
    float GetSpeedometer() const override { std::abort(); }
    float GetSpeed() const override { std::abort(); }
    void SetSpeed(float speed) override { std::abort(); }
    float GetAbsoluteSpeed() const override { std::abort(); }
    bool IsGlareOn(VehicleFX::ID lights) const override { std::abort(); }
    void GlareOn(VehicleFX::ID lights) override { std::abort(); }
    void GlareOff(VehicleFX::ID lights) override { std::abort(); }
    bool IsCollidingWithSoftBarrier() const override { std::abort(); }
    IVehicleAI *GetAIVehiclePtr() const override { std::abort(); }
    float GetSlipAngle() const override { std::abort(); }
    const UMath::Vector3 &GetLocalVelocity() const override { std::abort(); }
    void ComputeHeading(UMath::Vector3 *heading) override { std::abort(); }
    bool IsAnimating() const override { std::abort(); }
    void SetAnimating(bool animating) override { std::abort(); }
    bool IsOffWorld() const override { std::abort(); }
    const FECustomizationRecord *GetCustomizations() const override { std::abort(); }
    const Physics::Tunings *GetTunings() const override { std::abort(); }
    void SetTunings(const Physics::Tunings &tunings) override { std::abort(); }
    bool GetPerformance(Physics::Info::Performance &performance) const override { std::abort(); }
    const char *GetCacheName() const override { std::abort(); }
};

using testsupport::AbortingVehicleAI;

// The queries abort as well as the commands, so an event that asks GetInPursuit before it starts
// or ends a pursuit needs a fake that answers that too.
class AbortingPursuitAI : public IPursuitAI
{
  public:
    explicit AbortingPursuitAI(UTL::COM::Object *owner) : IPursuitAI(owner) {}
    void StartPatrol() override { std::abort(); }
    void StartRoadBlock() override { std::abort(); }
    void StartFlee() override { std::abort(); }
    void SetInPursuit(bool inPursuit) override { std::abort(); }
    bool GetInPursuit() const override { std::abort(); }
    void StartPursuit(AITarget *target, ISimable *targetSimable) override { std::abort(); }
    void DoInPositionGoal() override { std::abort(); }
    void EndPursuit() override { std::abort(); }
    AITarget *GetPursuitTarget() const override { std::abort(); }
    bool StartSupportGoal() override { std::abort(); }
    AITarget *PursuitRequest() override { std::abort(); }
    void SetInFormation(bool inFormation) override { std::abort(); }
    bool GetInFormation() const override { std::abort(); }
    void SetInPosition(bool inPosition) override { std::abort(); }
    bool GetInPosition() const override { std::abort(); }
    void SetPursuitOffset(const UMath::Vector3 &offset) override { std::abort(); }
    const UMath::Vector3 &GetPursuitOffset() const override { std::abort(); }
    void SetInPositionGoal(const UCrc32 &goal) override { std::abort(); }
    const UCrc32 &GetInPositionGoal() const override { std::abort(); }
    void SetInPositionOffset(const UMath::Vector3 &offset) override { std::abort(); }
    const UMath::Vector3 &GetInPositionOffset() const override { std::abort(); }
    void SetBreaker(bool breaker) override { std::abort(); }
    bool GetBreaker() const override { std::abort(); }
    void SetChicken(bool chicken) override { std::abort(); }
    bool GetChicken() const override { std::abort(); }
    void SetDamagedByPerp(bool damaged) override { std::abort(); }
    bool GetDamagedByPerp() const override { std::abort(); }
    SirenState GetSirenState() const override { std::abort(); }
    float GetTimeSinceTargetSeen() const override { std::abort(); }
    void ZeroTimeSinceTargetSeen() override { std::abort(); }
    bool CanSeeTarget(AITarget *target) override { std::abort(); }
    const UCrc32 &GetSupportGoal() const override { std::abort(); }
    void SetSupportGoal(UCrc32 goal) override { std::abort(); }
    void SetWithinEngagementRadius() override { std::abort(); }
    bool WasWithinEngagementRadius() const override { std::abort(); }
};

// Reading and filling the NOS are separate operations: a fake that answers HasNOS and
// GetNOSCapacity still aborts on ChargeNOS.
class AbortingEngine : public IEngine
{
  public:
    explicit AbortingEngine(UTL::COM::Object *owner) : IEngine(owner) {}
    float GetRPM() const override { std::abort(); }
    float GetRedline() const override { std::abort(); }
    float GetMaxRPM() const override { std::abort(); }
    float GetMinRPM() const override { std::abort(); }
    float GetPeakTorqueRPM() const override { std::abort(); }
    void MatchSpeed(float speed) override { std::abort(); }
    float GetNOSCapacity() const override { std::abort(); }
    bool IsNOSEngaged() const override { std::abort(); }
    float GetNOSFlowRate() const override { std::abort(); }
    float GetNOSBoost() const override { std::abort(); }
    bool HasNOS() const override { std::abort(); }
    void ChargeNOS(float amount) override { std::abort(); }
    float GetMaxHorsePower() const override { std::abort(); }
    float GetMinHorsePower() const override { std::abort(); }
    float GetHorsePower() const override { std::abort(); }
};

// Several names here also exist on TestCar, among them GetWorldID, GetCausality, GetTransform and
// GetSimable. The car's answers do not serve for this interface, so a model fake has to override
// the ones it needs itself, even when the car is its owner.
class AbortingModel : public IModel
{
  public:
    explicit AbortingModel(UTL::COM::Object *owner) : IModel(owner) {}
    void OnProcessFrame(float dT) override { std::abort(); }
    UCrc32 GetPartName() const override { std::abort(); }
    unsigned int GetWorldID() const override { std::abort(); }
    void SetCausality(HCAUSE__ *cause, float time) override { std::abort(); }
    HCAUSE__ *GetCausality() const override { std::abort(); }
    float GetCausalityTime() const override { std::abort(); }
    EventSequencer::IEngine *GetEventSequencer() override { std::abort(); }
    ISimable *GetSimable() const override { std::abort(); }
    bool IsHidden() const override { std::abort(); }
    void HideModel() override { std::abort(); }
    bool InView() const override { std::abort(); }
    float DistanceToView() const override { std::abort(); }
    void GetLinearVelocity(UMath::Vector3 &velocity) const override { std::abort(); }
    void GetAngularVelocity(UMath::Vector3 &velocity) const override { std::abort(); }
    void GetTransform(UMath::Matrix4 &transform) const override { std::abort(); }
    const CollisionGeometry::Bounds *GetCollisionGeometry() const override { std::abort(); }
    const Attrib::Instance &GetAttributes() const override { std::abort(); }
    bool EnumerateChildren(Enumerator *enumerator) override { std::abort(); }
    IModel *GetChildModel(UCrc32 partName) const override { std::abort(); }
    IModel *GetRootModel() const override { std::abort(); }
    bool IsRootModel() const override { std::abort(); }
    IModel *GetParentModel() const override { std::abort(); }
    IModel *SpawnModel(UCrc32 partName, UCrc32 collisionName, UCrc32 attributeName) override { std::abort(); }
    void ReleaseModel() override { std::abort(); }
    void ReleaseChildModels() override { std::abort(); }
    void HidePart(const UCrc32 &partName) override { std::abort(); }
    void ShowPart(const UCrc32 &partName) override { std::abort(); }
    bool IsPartVisible(const UCrc32 &partName) const override { std::abort(); }
    void PlayEffect(UCrc32 id, const Attrib::Collection *effect, const UMath::Vector3 &position,
                    const UMath::Vector3 &direction, bool tracking) override
    {
        std::abort();
    }
    void StopEffect(UCrc32 id) override { std::abort(); }
    void StopEffects() override { std::abort(); }
};

// InShock and IsDestroyed are also operations of IVehicle. The two interfaces are faked apart, so
// answering on one leaves the other aborting.
class AbortingDamageable : public IDamageable
{
  public:
    explicit AbortingDamageable(UTL::COM::Object *owner) : IDamageable(owner) {}
    void SetInShock(float amount) override { std::abort(); }
    void SetShockForce(float force) override { std::abort(); }
    float InShock() const override { std::abort(); }
    void ResetDamage() override { std::abort(); }
    float GetHealth() const override { std::abort(); }
    bool IsDestroyed() const override { std::abort(); }
    void Destroy() override { std::abort(); }
    const DamageZone::Info &GetZoneDamage() const override { std::abort(); }
};

// The world-moment and steering operations stay closed in CarHumanAI too, which opens only the AI
// control pair.
class AbortingHumanAI : public IHumanAI
{
  public:
    explicit AbortingHumanAI(UTL::COM::Object *owner) : IHumanAI(owner) {}
    bool ChangeDragLanes(bool left) override { std::abort(); }
    bool IsPlayerSteering() override { std::abort(); }
    bool GetAiControl() const override { std::abort(); }
    void SetAiControl(bool aiControl) override { std::abort(); }
    void SetWorldMoment(const UMath::Vector3 &position, float radius) override { std::abort(); }
    const UMath::Vector3 &GetWorldMomentPosition() const override { std::abort(); }
    float GetWorldMomentRadius() const override { std::abort(); }
    void ClearWorldMoment() override { std::abort(); }
    bool IsFacingWrongWay() const override { std::abort(); }
};

// Setting and reading invulnerability are separate overrides, so a fake that accepts the first
// does not thereby answer the second.
class AbortingRBVehicle : public IRBVehicle
{
  public:
    explicit AbortingRBVehicle(UTL::COM::Object *owner) : IRBVehicle(owner) {}
    void SetCollisionMass(float mass) override { std::abort(); }
    void SetCollisionCOG(const UMath::Vector3 &cog) override { std::abort(); }
    void EnableObjectCollisions(bool enable) override { std::abort(); }
    void SetInvulnerability(eInvulnerablitiy state, float time) override { std::abort(); }
    eInvulnerablitiy GetInvulnerability() const override { std::abort(); }
    void SetPlayerReactions(const Attrib::Gen::collisionreactions &reactions) override { std::abort(); }
    const Attrib::Gen::collisionreactions &GetPlayerReactions() const override { std::abort(); }
};

// One simulated car: a simable with a rigid body whose axes are the rows of its transform. It is
// the players' car when given a player; interfaces join it through Add.
class TestCar : public UTL::COM::Object, public simtest::FakeISimable, public simtest::FakeIRigidBody
{
  public:
    // UTL::COM::Object is the first base, so it is already built when the two interface fakes
    // receive this car as their owner. The log is held by reference and has to exist before the
    // car and outlast it.
    TestCar(Log &log, unsigned int worldID, SimableType type = SIMABLE_VEHICLE)
        : UTL::COM::Object(16), FakeISimable(this), FakeIRigidBody(this), log(log), worldID(worldID), type(type)
    {
        // A car that the test does not place stands at the origin, unturned, with (0, 1, 0) as its
        // up vector.
        transform = UMath::Matrix4::kIdentity;
    }

    // A fake interface made on this car, kept for the car's life.
    template <typename T, typename... A>
    T &Add(A &&...args)
    {
        // T's constructor must take the car first, then the arguments given here:
        // Add<CarEngine>(true, 0.5f) calls CarEngine(car, true, 0.5f).
        T *made = new T(*this, std::forward<A>(args)...);
        // The car takes ownership at once. The returned reference stays good while more parts are
        // added, since the vector moves the owning pointers and not the objects they point to.
        mParts.emplace_back(made);
        return *made;
    }

    // The handle goes through uintptr_t because a pointer cannot be cast straight to a narrower
    // integer. Where pointers are wider than unsigned int, only the low bits remain.
    unsigned int Handle() const { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle())); }

    // ISimable
    SimableType GetSimableType() const override { return type; }
    // Both player queries read the same field, so they cannot disagree; null stands for a car that
    // no player drives.
    IPlayer *GetPlayer() const override { return player; }
    bool IsPlayer() const override { return player != nullptr; }
    Sim::IEntity *GetEntity() const override { return entity; }
    const Attrib::Instance &GetAttributes() const override { return attributes; }
    // The car is its own rigid body, so mass, up vector and forces asked of the body come from the
    // same fields as the simable's answers.
    IRigidBody *GetRigidBody() override { return this; }
    const IRigidBody *GetRigidBody() const override { return this; }
    const UMath::Vector3 &GetPosition() const override
    {
        // Views the first three floats of the transform's last row as a vector. The result is a
        // live reference, so it follows later changes to the transform instead of keeping the
        // position at the time of the call.
        return reinterpret_cast<const UMath::Vector3 &>(transform.v3);
    }
    void GetTransform(UMath::Matrix4 &m) const override { m = transform; }
    // The simable reports a car at rest wherever it stands. Declaring the name here would hide the
    // body's overload of it, which is why the using declaration follows.
    void GetLinearVelocity(UMath::Vector3 &v) const override { v = {}; }
    using simtest::FakeIRigidBody::GetLinearVelocity; // the body's own, by reference
    unsigned int GetWorldID() const override { return worldID; }
    void ProcessStimulus(unsigned int stimulus) override
    {
        char text[16];
        // Eight upper-case digits with leading zeros, so 255 is logged as "car.ProcessStimulus
        // 0x000000FF". That is 10 characters of number and a terminator, within the 16 available.
        std::snprintf(text, sizeof(text), "0x%08X", stimulus);
        log.push_back(std::string("car.ProcessStimulus ") + text);
    }
    HCAUSE__ *GetCausality() const override { return cause; }

    // IRigidBody
    float GetMass() const override { return mass; }
    // Follows the second row, so a test turns the car on its roof by setting v1 to (0, -1, 0).
    void GetUpVector(UMath::Vector3 &up) const override { up = {transform.v1.x, transform.v1.y, transform.v1.z}; }
    // The force is noted and has no effect: position, velocity and mass stay as they were.
    void ResolveForce(const UMath::Vector3 &force) override { log.push_back("body.ResolveForce " + Vec(force)); }
    void ConvertLocalToWorld(UMath::Vector3 &v, bool isPoint) const override
    {
        const UMath::Matrix4 &m = transform;
        // The local components scale the three axis rows and the results are summed. With v0 = (0,
        // 0, -1), v1 = (0, 1, 0), v2 = (1, 0, 0) and v3 = (10, 0, 5), the local (0, 0, 2) becomes
        // the direction (2, 0, 0) and, as a point, (12, 0, 5).
        const UMath::Vector3 r = {v.x * m.v0.x + v.y * m.v1.x + v.z * m.v2.x,
                                  v.x * m.v0.y + v.y * m.v1.y + v.z * m.v2.y,
                                  v.x * m.v0.z + v.y * m.v1.z + v.z * m.v2.z};
        // Only a point gets the car's position added; a direction is just turned. v is written
        // last because every output component needs all three of its old values.
        v = isPoint ? UMath::Vector3{r.x + m.v3.x, r.y + m.v3.y, r.z + m.v3.z} : r;
    }

    Log &log;
    unsigned int worldID;
    SimableType type;
    // Set by CarPlayer's constructor and not owned, so the player must still exist whenever the
    // car is asked for it.
    IPlayer *player = nullptr;
    Sim::IEntity *entity = nullptr;
    HCAUSE__ *cause = nullptr;
    float mass = 1000.0f;
    UMath::Matrix4 transform;
    Attrib::Instance attributes;

  private:
    // Declared last and therefore destroyed first, while the car's other members and its COM base
    // still exist for the parts to refer to.
    std::vector<std::unique_ptr<UTL::COM::IUnknown>> mParts;
};

// The car's vehicle: behaviour overrides, force stops, tunings and its AI; listed among the
// players' vehicles when asked.
class CarVehicle : public AbortingVehicle
{
  public:
    // The flag only decides the list entry. It does not look at the car's player, and giving the
    // car a player does not set it, so a test that needs both must ask for both.
    explicit CarVehicle(TestCar &car, bool players = false) : AbortingVehicle(&car), car(car)
    {
        if (players)
            AddToList(VEHICLE_PLAYERS);
    }
    ISimable *GetSimable() override { return &car; }
    const ISimable *GetSimable() const override { return &car; }
    void SetBehaviorOverride(UCrc32 mechanic, UCrc32 signature) override
    {
        // The signature is compared by hash, so just the one expected name can be written out and
        // whatever else arrives is logged as "other". The mechanic is not logged at all.
        car.log.push_back(std::string("vehicle.SetBehaviorOverride ") +
                          (signature == UCrc32("SuspensionSimple") ? "SuspensionSimple" : "other"));
    }
    // Overrides, removals and commits are only noted in order; nothing is held back until the
    // commit.
    void RemoveBehaviorOverride(UCrc32 mechanic) override { car.log.push_back("vehicle.RemoveBehaviorOverride"); }
    void CommitBehaviorOverrides() override { car.log.push_back("vehicle.CommitBehaviorOverrides"); }
    // The mask is logged as a number, so a mask of 4 gives "vehicle.ForceStopOn 4". No state is
    // kept, and GetForceStop still aborts.
    void ForceStopOn(char mask) override { car.log.push_back("vehicle.ForceStopOn " + std::to_string(int(mask))); }
    void ForceStopOff(char mask) override { car.log.push_back("vehicle.ForceStopOff " + std::to_string(int(mask))); }
    // Keeps the address, not a copy, and writes no log entry. A test may read through tuned only
    // while the caller's tunings exist; null means that no tunings were set.
    void SetTunings(const Physics::Tunings &t) override { tuned = &t; }
    IVehicleAI *GetAIVehiclePtr() const override { return ai; }
    const Attrib::Gen::pvehicle &GetVehicleAttributes() const override { return attributes; }

    TestCar &car;
    // Adding a CarVehicleAI to the car does not fill this in. The test must point it at the AI, or
    // GetAIVehiclePtr answers null.
    IVehicleAI *ai = nullptr;
    const Physics::Tunings *tuned = nullptr;
    Attrib::Gen::pvehicle attributes;
};

class CarHumanAI : public AbortingHumanAI
{
  public:
    explicit CarHumanAI(TestCar &car) : AbortingHumanAI(&car), log(car.log) {}
    bool GetAiControl() const override { return aiControl; }
    // Each call is logged, even when the value does not change, so a repeated switch shows as a
    // second entry. GetAiControl then reports the latest value, starting from false.
    void SetAiControl(bool on) override
    {
        aiControl = on;
        log.push_back(std::string("human.SetAiControl ") + (on ? "1" : "0"));
    }
    Log &log;
    bool aiControl = false;
};

class CarRBVehicle : public AbortingRBVehicle
{
  public:
    explicit CarRBVehicle(TestCar &car) : AbortingRBVehicle(&car), log(car.log) {}
    void EnableObjectCollisions(bool on) override
    {
        log.push_back(std::string("rb.EnableObjectCollisions ") + (on ? "1" : "0"));
    }
    void SetInvulnerability(eInvulnerablitiy state, float time) override
    {
        // A state of value 2 for 1.5 is logged as "rb.SetInvulnerability 2 1.5". The state is not
        // stored, and GetInvulnerability still aborts.
        log.push_back("rb.SetInvulnerability " + std::to_string(int(state)) + " " + Num(time));
    }
    Log &log;
};

class CarVehicleAI : public AbortingVehicleAI
{
  public:
    explicit CarVehicleAI(TestCar &car) : AbortingVehicleAI(&car), log(car.log) {}
    void ResetDriveToNav(eLaneSelection lane) override
    {
        // The lane is logged as its enumerator's number, so expected text has to change if the
        // enumeration is reordered.
        log.push_back("ai.ResetDriveToNav " + std::to_string(int(lane)));
    }
    IPursuit *GetPursuit() override { return pursuit; }
    Log &log;
    // Null until a test sets it, which presents the car as one without a pursuit.
    IPursuit *pursuit = nullptr;
};

class CarPursuitAI : public AbortingPursuitAI
{
  public:
    explicit CarPursuitAI(TestCar &car) : AbortingPursuitAI(&car), log(car.log) {}
    void EndPursuit() override { log.push_back("cop.EndPursuit"); }
    // The log tells only whether a target was given. The suspect goes into chased, where a later
    // call replaces it; EndPursuit leaves it in place, so it does not show whether the chase is
    // still on.
    void StartPursuit(AITarget *target, ISimable *suspect) override
    {
        log.push_back(std::string("cop.StartPursuit ") + (target == nullptr ? "no target" : "target"));
        chased = suspect;
    }
    Log &log;
    ISimable *chased = nullptr;
};

// Derives straight from the interface, so the two operations it does not expect abort here instead
// of in a base.
class CarResetable : public IResetable
{
  public:
    explicit CarResetable(TestCar &car) : IResetable(&car), log(car.log) {}
    bool HasResetPosition() override { std::abort(); }
    bool ResetVehicle(bool manual) override
    {
        log.push_back(std::string("reset.ResetVehicle ") + (manual ? "1" : "0"));
        // Always reports success, so an event's handling of a failed reset cannot be tried with
        // this fake.
        return true;
    }
    void SetResetPosition(const UMath::Vector3 &p, const UMath::Vector3 &d) override
    {
        // Position first, then direction, as in "reset.SetResetPosition (1, 2, 3) (0, 0, 1)".
        log.push_back("reset.SetResetPosition " + Vec(p) + " " + Vec(d));
    }
    void ClearResetPosition() override { std::abort(); }
    Log &log;
};

class CarEngine : public AbortingEngine
{
  public:
    // Without arguments the car has NOS with a capacity of 0; passing false takes the NOS away.
    // Both values are plain fields, so a test can also change them after Add.
    explicit CarEngine(TestCar &car, bool nos = true, float capacity = 0.0f)
        : AbortingEngine(&car), log(car.log), nos(nos), capacity(capacity)
    {
    }
    void MatchSpeed(float speed) override { log.push_back("engine.MatchSpeed " + Num(speed)); }
    bool HasNOS() const override { return nos; }
    float GetNOSCapacity() const override { return capacity; }
    Log &log;
    bool nos;
    float capacity;
};

class CarSuspension : public testsupport::AbortingSuspension
{
  public:
    explicit CarSuspension(TestCar &car) : AbortingSuspension(&car), log(car.log) {}
    void MatchSpeed(float speed) override { log.push_back("suspension.MatchSpeed " + Num(speed)); }
    // The mask keeps the index within the four entries, so wheel 5 reads wheel 1. The positions
    // are returned as stored, without the car's transform.
    const UMath::Vector3 &GetWheelPos(unsigned int wheel) const override { return wheels[wheel & 3]; }
    Log &log;
    // Four corners of a rectangle 2 wide in x and 4 long in z, centred on the origin. They run
    // round the edge, so 0 and 2 are diagonal, as are 1 and 3.
    UMath::Vector3 wheels[4] = {{1, 0, 2}, {-1, 0, 2}, {-1, 0, -2}, {1, 0, -2}};
};

class CarInputPlayer : public IInputPlayer
{
  public:
    explicit CarInputPlayer(TestCar &car) : IInputPlayer(&car), log(car.log) {}
    // Notes the request without remembering it, so an event that checks IsBlocked first stops at
    // the abort.
    void BlockInput(bool blocked) override { log.push_back(std::string("input.BlockInput ") + (blocked ? "1" : "0")); }
    bool IsBlocked() const override { std::abort(); }
    void FlushInput() override { std::abort(); }
    void FetchInput() override { std::abort(); }
    void ClearInput() override { std::abort(); }
    Log &log;
};

class CarDamage : public AbortingDamageable
{
  public:
    explicit CarDamage(TestCar &car) : AbortingDamageable(&car), log(car.log) {}
    // The car is not marked as destroyed: IsDestroyed and GetHealth keep aborting after this call.
    void Destroy() override { log.push_back("damage.Destroy"); }
    Log &log;
};

class CarLights : public IDamageableVehicle
{
  public:
    explicit CarLights(TestCar &car) : IDamageableVehicle(&car), log(car.log) {}
    bool IsLightDamaged(VehicleFX::ID light) const override { std::abort(); }
    void DamageLight(VehicleFX::ID light, bool damaged) override
    {
        // The light's number comes first, then its new state, so damaging light 8 gives
        // "lights.DamageLight 8 1" and repairing it ends in 0.
        log.push_back("lights.DamageLight " + std::to_string(unsigned(light)) + (damaged ? " 1" : " 0"));
    }
    Log &log;
};

// Only switching the modelling on and off reaches the log; the remaining operations are left to
// the base fake.
class CarCollisionBody : public simtest::FakeICollisionBody
{
  public:
    explicit CarCollisionBody(TestCar &car) : FakeICollisionBody(&car), log(car.log) {}
    void EnableModeling() override { log.push_back("collision.EnableModeling"); }
    void DisableModeling() override { log.push_back("collision.DisableModeling"); }
    Log &log;
};

// A local player with a speed breaker that notes when it is toggled.
class CarPlayer : public UTL::COM::Object, public testsupport::NeutralPlayer
{
  public:
    // The player is a COM object of its own, not a part made with Add, so the test owns it. The
    // log is passed separately because car may be null, for a player without a car.
    CarPlayer(TestCar *car, Log &log) : UTL::COM::Object(1), NeutralPlayer(this, car), log(log)
    {
        if (car != nullptr)
            car->player = this;
    }
    bool IsLocal() const override { return local; }
    bool InGameBreaker() const override { return breaker; }
    // Flips the state before logging, so the entry shows the new one: the first call writes 1 and
    // the second 0. InGameBreaker agrees with the last entry, and the call always reports success.
    bool ToggleGameBreaker() override
    {
        breaker = !breaker;
        log.push_back(std::string("player.ToggleGameBreaker ") + (breaker ? "1" : "0"));
        return true;
    }
    IHud *GetHud() const override { return hud; }
    Log &log;
    bool local = true;
    bool breaker = false;
    // Null by default, so an event that shows something to the player meets one without a HUD
    // unless the test sets it.
    IHud *hud = nullptr;
};
} // namespace cartest

#pragma GCC diagnostic pop
