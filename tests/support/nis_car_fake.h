/*
 * Stands in for a car so that tests can run cut-scene code and then read back what it did to the
 * car. NISCarFake holds a NISVehicleFake by value, and the two refer to each other: the vehicle
 * answers simable and position queries from the car, and the car hands out the vehicle through its
 * accessors. Setters store their arguments or count calls in public fields, and getters mostly
 * answer from those fields or with fixed values. Nothing is simulated, so a value changes only
 * when a call or the test writes it.
 */
#pragma once
// A car as a cut-scene sees it: one object with ISimable (a handle, a transform and a kill flag),
// IAttachable (its own attachment list), IVehicle (animating, speed, lights, class, activity,
// AI), the cut-scene controls of its suspension and engine, IDamageable and an event-sequencer
// context, each recording what it was told. Operations a cut-scene never calls abort.
#include "base/string_hash.h"
#include "base/umath.h"
#include "main/event_sequencer.h"
#include "physics/ivehicle.h"
#include "sim/iattachable.h"
#include "sim/sim_attachments.h"
#include "sim/sim_fakes.h"
#include "vehicle/idamageable.h"
#include "vehicle/inis_car_control.h"
#include "vehicle/inis_car_engine.h"

#include <cstdlib>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace nistest
{
// Declared ahead because NISVehicleFake keeps only a reference to it. The bodies that need the
// whole class come after its definition.
class NISCarFake;

// Kept apart from the car class because IVehicle shares method names such as GetPosition and
// InShock with the car's other interfaces. The owner passed to the constructor is the car's own
// COM object.
class NISVehicleFake : public IVehicle
{
  public:
    NISVehicleFake(UTL::COM::Object *owner, NISCarFake &car) : IVehicle(owner), mCar(car) {}
    ISimable *GetSimable() override;
    const ISimable *GetSimable() const override;
    const UMath::Vector3 &GetPosition() const override;
    // The aborting stubs end the whole test process, not just one test. Code under test that
    // starts to call one needs a real answer here first.
    void SetBehaviorOverride(UCrc32, UCrc32) override { std::abort(); }
    void RemoveBehaviorOverride(UCrc32) override { std::abort(); }
    void CommitBehaviorOverrides() override { std::abort(); }
    void SetStaging(bool) override { std::abort(); }
    bool IsStaging() const override { return false; }
    void Launch() override { std::abort(); }
    float GetPerfectLaunch() const override { return 0.0f; }
    void SetDriverStyle(DriverStyle) override { std::abort(); }
    DriverStyle GetDriverStyle() const override { return STYLE_RACING; }
    void SetPhysicsMode(PhysicsMode) override { std::abort(); }
    PhysicsMode GetPhysicsMode() const override { return PHYSICS_MODE_SIMULATED; }
    CarType GetModelType() const override { std::abort(); }
    bool IsSpooled() const override { return false; }
    const UCrc32 &GetVehicleClass() const override { return mClass; }
    const Attrib::Gen::pvehicle &GetVehicleAttributes() const override { std::abort(); }
    const char *GetVehicleName() const override { return "niscar"; }
    unsigned int GetVehicleKey() const override { return mKey; }
    void SetDriverClass(DriverClass) override { std::abort(); }
    DriverClass GetDriverClass() const override { return DRIVER_NIS; }
    bool IsLoading() const override { return false; }
    float GetOffscreenTime() const override { return 0.0f; }
    float GetOnScreenTime() const override { return 0.0f; }
    bool SetVehicleOnGround(const UMath::Vector3 &, const UMath::Vector3 &) override { std::abort(); }
    void ForceStopOn(char) override { std::abort(); }
    void ForceStopOff(char) override { std::abort(); }
    char GetForceStop() const override { return 0; }
    float InShock() const override { return 0.0f; }
    bool IsDestroyed() const override { return false; }
    void Activate() override { mActive = true; }
    void Deactivate() override { mActive = false; }
    bool IsActive() const override { return mActive; }
    float GetSpeedometer() const override { return 0.0f; }
    float GetSpeed() const override { return mSpeed; }
    void SetSpeed(float speed) override { mSpeed = speed; }
    float GetAbsoluteSpeed() const override { return mSpeed; }
    // True only when every bit asked for is lit. With mGlare at binary 001, asking for 011 gives
    // 001, which differs from 011, so the answer is false.
    bool IsGlareOn(VehicleFX::ID lights) const override { return (mGlare & lights) == lights; }
    void GlareOn(VehicleFX::ID lights) override { mGlare |= lights; }
    // Clears only the given bits and leaves other lights on: 011 with 001 switched off becomes
    // 010.
    void GlareOff(VehicleFX::ID lights) override { mGlare &= ~static_cast<unsigned int>(lights); }
    bool IsCollidingWithSoftBarrier() const override { return false; }
    IVehicleAI *GetAIVehiclePtr() const override { return mAI; }
    float GetSlipAngle() const override { return 0.0f; }
    const UMath::Vector3 &GetLocalVelocity() const override { std::abort(); }
    void ComputeHeading(UMath::Vector3 *) override { std::abort(); }
    bool IsAnimating() const override { return mAnimating; }
    void SetAnimating(bool animating) override
    {
        mAnimating = animating;
        // Counts repeats too, so two SetAnimating(true) calls leave the flag true and the count at
        // 2.
        ++mAnimatingCalls;
    }
    bool IsOffWorld() const override { return false; }
    const FECustomizationRecord *GetCustomizations() const override { return nullptr; }
    const Physics::Tunings *GetTunings() const override { return nullptr; }
    void SetTunings(const Physics::Tunings &) override { std::abort(); }
    bool GetPerformance(Physics::Info::Performance &) const override { return false; }
    const char *GetCacheName() const override { return "niscar"; }

    // GetVehicleClass returns a reference to this field, so a test that assigns another class also
    // changes what holders of that reference see.
    UCrc32 mClass = UCrc32("CAR");
    unsigned int mKey = 0;
    bool mActive = true;
    // Starts above zero so that a SetSpeed(0) leaves a visible change.
    float mSpeed = 5.0f;
    unsigned int mGlare = 0;
    bool mAnimating = false;
    int mAnimatingCalls = 0;
    // Null until a test sets it. The fake never deletes it, so the test keeps ownership.
    IVehicleAI *mAI = nullptr;

  private:
    NISCarFake &mCar;
};

class NISCarFake : public UTL::COM::Object,
                   public simtest::FakeISimable,
                   public IAttachable,
                   public INISCarControl,
                   public INISCarEngine,
                   public IDamageable,
                   public EventSequencer::IContext
{
  public:
    // The COM object is the first base, so it is built before the interfaces that receive it. The
    // members follow in declaration order, the attachment list before the vehicle.
    NISCarFake()
        : UTL::COM::Object(8), simtest::FakeISimable(this), IAttachable(this), INISCarControl(this),
          INISCarEngine(this), IDamageable(this), EventSequencer::IContext(this), mAttachments(this),
          mVehicle(this, *this)
    {
    }
    // Detaches in the destructor body, while the attachment list, the vehicle and the interface
    // bases all still exist.
    ~NISCarFake() override { mAttachments.DetachAll(); }

    // Narrows the instance handle to an unsigned int, the form SetDynamicData writes into event
    // data. Compare it only with handles narrowed in the same way.
    unsigned int Handle() const { return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle())); }
    IVehicle *Vehicle() { return &mVehicle; }
    // The concrete type, for reaching recorded fields such as mAnimatingCalls that IVehicle does
    // not expose.
    NISVehicleFake &V() { return mVehicle; }

    // ISimable
    void Kill() override { ++mKills; }
    bool Attach(UTL::COM::IUnknown *object) override { return mAttachments.Attach(object); }
    bool Detach(UTL::COM::IUnknown *object) override { return mAttachments.Detach(object); }
    Sim::Attachments *GetAttachments() const override { return const_cast<Sim::Attachments *>(&mAttachments); }
    const UMath::Vector3 &GetPosition() const override { return mPosition; }
    void GetTransform(UMath::Matrix4 &m) const override
    {
        // Starts from the identity so that v1 and v2 are defined whatever the caller passed in.
        // Only v0 and v3 are then replaced: the default forward gives v0 = (0, 0, 1, 0), and a
        // position of (1, 2, 3) gives v3 = (1, 2, 3, 1).
        m = UMath::Matrix4::kIdentity;
        m.v0 = UMath::Vector4{mForward.x, mForward.y, mForward.z, 0.0f};
        m.v3 = UMath::Vector4{mPosition.x, mPosition.y, mPosition.z, 1.0f};
    }
    IRigidBody *GetRigidBody() override { return nullptr; }
    const IRigidBody *GetRigidBody() const override { return nullptr; }
    unsigned int GetWorldID() const override { return mWorldID; }
    bool IsPlayer() const override { return mIsPlayer; }

    // IAttachable
    bool IsAttached(const UTL::COM::IUnknown *object) const override { return mAttachments.IsAttached(object); }
    // Nothing to do on either notice: IsAttached asks mAttachments directly.
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}

    // INISCarControl
    float GetBurnout() const override { return mBurnout; }
    void SetBurnout(float speed) override { mBurnout = speed; }
    void SetBrakeLock(bool front, bool rear) override
    {
        mBrakeFront = front;
        mBrakeRear = rear;
    }
    void SetConstraintAngle(float degrees) override { mConstraint = degrees; }
    void SetSteering(float turns, float blend) override
    {
        mSteering = turns;
        mBlend = blend;
    }
    bool SetNISPosition(const UMath::Matrix4 &, bool, float) override { std::abort(); }
    // Counts the call and leaves the recorded controls alone. After SetBurnout(3) and a restore,
    // mBurnout is still 3 and mControlRestores is 1.
    void RestoreState() override { ++mControlRestores; }
    void SetAnimPitch(float height, float length) override { mPitch = {height, length}; }
    void SetAnimRoll(float height, float length) override { mRoll = {height, length}; }
    void SetAnimShake(float height, float rate, float ramp, float length) override
    {
        mShake[0] = height;
        mShake[1] = rate;
        mShake[2] = ramp;
        mShake[3] = length;
    }
    // The getters for pitch, roll and shake return the height alone. The lengths, and the shake's
    // rate and ramp, are read from the fields.
    float GetAnimPitch() const override { return mPitch.x; }
    float GetAnimRoll() const override { return mRoll.x; }
    float GetAnimShake() const override { return mShake[0]; }

    // INISCarEngine
    void SetNeutralRev(bool on, float throttle, float speed) override
    {
        mRevOn = on;
        mRevThrottle = throttle;
        mRevSpeed = speed;
        ++mRevCalls;
    }
    void SetNitro(bool on) override { mNitro = on; }

    // IDamageable
    void SetInShock(float) override { std::abort(); }
    void SetShockForce(float) override { std::abort(); }
    float InShock() const override { return 0.0f; }
    void ResetDamage() override { ++mRepairs; }
    float GetHealth() const override { return 1.0f; }
    bool IsDestroyed() const override { return false; }
    void Destroy() override { std::abort(); }
    const DamageZone::Info &GetZoneDamage() const override { std::abort(); }

    // EventSequencer::IContext: the car fills its handle.
    bool SetDynamicData(const EventSequencer::System *, EventDynamicData *data) override
    {
        data->fhSimable = Handle();
        return true;
    }

    // No method here writes the position, forward, world ID or player flag: the test sets them
    // directly.
    UMath::Vector3 mPosition = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward = {0.0f, 0.0f, 1.0f};
    unsigned int mWorldID = 0;
    bool mIsPlayer = false;
    int mKills = 0;
    float mBurnout = 0.0f;
    bool mBrakeFront = false, mBrakeRear = false;
    float mConstraint = 0.0f, mSteering = 0.0f, mBlend = 0.0f;
    struct Motion
    {
        float x, y;
    };
    Motion mPitch = {0.0f, 0.0f}, mRoll = {0.0f, 0.0f};
    float mShake[4] = {};
    int mControlRestores = 0;
    bool mRevOn = false;
    // Negative until the first SetNeutralRev, so a call that passes zeros can be told from no
    // call.
    float mRevThrottle = -1.0f, mRevSpeed = -1.0f;
    int mRevCalls = 0;
    bool mNitro = false;
    int mRepairs = 0;

  private:
    Sim::Attachments mAttachments;
    NISVehicleFake mVehicle;
};

// Defined here because converting a NISCarFake to ISimable needs the complete class, and inline so
// that several sources can include the header.
inline ISimable *NISVehicleFake::GetSimable()
{
    return &mCar;
}
inline const ISimable *NISVehicleFake::GetSimable() const
{
    return &mCar;
}
inline const UMath::Vector3 &NISVehicleFake::GetPosition() const
{
    // Reads the car's own field, so moving the car moves the position seen through either
    // interface.
    return mCar.mPosition;
}
} // namespace nistest

#pragma GCC diagnostic pop
