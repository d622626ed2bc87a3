#pragma once
// Fixtures of the vehicle-object tests. CarInfoScope gives models car types, costs and a pool.
// While a Journal exists the prototypes "VTBody", "VTInput", "VTEngine", "VTEngine2", "VTDamage",
// "VTDraw", "VTAudio" and "VTPlain" create behaviours that publish the interfaces a vehicle caches
// (rigid and collision body, input, engine and transmission, damage, draw, audio; "VTPlain" none)
// and log "<name> load", "<name> release" and "<name> reset". VehicleWorld is a running simulation
// with test cars whose every mechanic names one of these, and destroys every vehicle it leaves.
#include "cars/car_info.h"
#include "physics/behavior.h"
#include "physics/pvehicle.h"
#include "sim/sim_fakes.h"
#include "support/car_writer.h"
#include "support/physics_fixture.h"
#include "vehicle/iaudible.h"
#include "vehicle/idamageable.h"
#include "vehicle/iengine.h"
#include "vehicle/input_controls.h"
#include "vehicle/irenderable.h"
#include "vehicle/itransmission.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vehtest
{
// Car types, usages and memory classes of models and the car pool, in a car-type chunk loaded as
// the game loads it; all unloaded and the pool put back by the destructor.
class CarInfoScope
{
  public:
    CarInfoScope();
    ~CarInfoScope();
    CarInfoScope(const CarInfoScope &) = delete;
    CarInfoScope &operator=(const CarInfoScope &) = delete;

    // The next car type, for this model name, of a memory class of CarMemoryInfoTable ("Racing"
    // costs kRacingCost; a name no row has costs nothing).
    CarType Add(const char *model, CarUsageType usage, const char *memoryClass = "Racing");
    void SetMemoryClass(CarType type, const char *memoryClass);
    void SetPool(unsigned int bytes);

    static constexpr unsigned int kRacingCost = 630u * 1024u;
    static constexpr unsigned int kPlayerCost = 670u * 1024u; // any type a player drives

  private:
    std::unique_ptr<testsupport::CarDataChunks> mTypes;
    int mCount = 0;
    int mSavedPool = 0;
};

struct Journal
{
    Journal();
    ~Journal();
    Journal(const Journal &) = delete;
    Journal &operator=(const Journal &) = delete;
    static Journal *Current();

    // The names of the entries that end with what, in order.
    std::vector<std::string> Of(const std::string &what) const;

    std::vector<std::string> log;
};

class VTBehavior : public Behavior
{
  public:
    explicit VTBehavior(const BehaviorParams &params);
    ~VTBehavior() override;
    void Reset() override;
    const std::string &Name() const { return mName; }

  private:
    std::string mName;
};

class VTBody : public VTBehavior, public simtest::FakeICollisionBody, public simtest::FakeIRigidBody
{
  public:
    explicit VTBody(const BehaviorParams &params);

    const UMath::Vector3 &GetPosition() const override { return mPosition; }
    const UMath::Vector3 &GetLinearVelocity() const override { return mVelocity; }
    const UMath::Vector3 &GetAngularVelocity() const override { return mAngular; }
    void SetAnimating(bool animating) override { mAnimating = animating; }
    bool IsModeling() const override { return mModeling; }
    void DisableModeling() override { mModeling = false; }
    void EnableModeling() override { mModeling = true; }
    bool IsTriggering() const override { return mTriggering; }
    void DisableTriggering() override { mTriggering = false; }
    void EnableTriggering() override { mTriggering = true; }
    const UMath::Vector3 &GetForwardVector() const override { return mForward; }
    const UMath::Matrix4 &GetMatrix4() const override { return mMatrix; }

    ISimable *GetOwner() const override { return mIOwner; }
    bool IsSimple() const override { return false; }
    float GetMass() const override { return mMass; }
    float GetSpeed() const override;
    void GetForwardVector(UMath::Vector3 &forward) const override { forward = mForward; }
    void GetMatrix4(UMath::Matrix4 &matrix) const override { matrix = mMatrix; }
    void SetLinearVelocity(const UMath::Vector3 &velocity) override { mVelocity = velocity; }
    void SetAngularVelocity(const UMath::Vector3 &velocity) override { mAngular = velocity; }
    void PlaceObject(const UMath::Matrix4 &matrix, const UMath::Vector3 &position) override;
    bool IsSleeping() const override { return mSleeping; }
    float GetGravity() const override { return -9.81f; }
    UMath::Vector3 GetDimension() const override { return mDimension; }
    void GetDimension(UMath::Vector3 &dimension) const override { dimension = mDimension; }
    // No world collider: a suspension's ground probe (the simple suspension of racer-class cars)
    // finds no ground.
    const WCollider *GetWCollider() const override { return nullptr; }
    // Into the rows of the matrix (a rotation: its transpose inverts it).
    void ConvertWorldToLocal(UMath::Vector3 &vector, bool isPoint) const override;

    // As the parameters gave them.
    float mMass = 0.0f;
    UMath::Vector3 mInertia = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 mDimension = {0.0f, 0.0f, 0.0f};
    unsigned int mMask = 0xFFFFFFFF;
    const CollisionGeometry::Bounds *mGeoms = nullptr;
    bool mHadParams = false;

    UMath::Vector3 mPosition = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 mVelocity = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 mAngular = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 mForward = {0.0f, 0.0f, 1.0f};
    UMath::Matrix4 mMatrix = UMath::Matrix4::kIdentity;
    bool mAnimating = false;
    bool mModeling = true;
    bool mTriggering = true;
    bool mSleeping = false;
};

class VTInput : public VTBehavior, public simtest::FakeIInput
{
  public:
    explicit VTInput(const BehaviorParams &params) : VTBehavior(params), simtest::FakeIInput(params.fowner) {}
    void ClearInput() override { ++mCleared; }
    // A racer's AI reads the controls when it picks its first action.
    const InputControls &GetControls() const override { return mControls; }
    int mCleared = 0;
    InputControls mControls{};
};

// Nitrous is an amount that ChargeNOS adds to; MatchSpeed keeps the last speed.
class VTEngine : public VTBehavior, public IEngine, public ITransmission
{
  public:
    explicit VTEngine(const BehaviorParams &params);

    float GetRPM() const override { return 0.0f; }
    float GetRedline() const override { return 0.0f; }
    float GetMaxRPM() const override { return 0.0f; }
    float GetMinRPM() const override { return 0.0f; }
    float GetPeakTorqueRPM() const override { return 0.0f; }
    void MatchSpeed(float speed) override { mMatched = speed; }
    float GetNOSCapacity() const override { return mNos; }
    bool IsNOSEngaged() const override { return false; }
    float GetNOSFlowRate() const override { return 0.0f; }
    float GetNOSBoost() const override { return 1.0f; }
    bool HasNOS() const override { return true; }
    void ChargeNOS(float amount) override { mNos += amount; }
    float GetMaxHorsePower() const override { return 0.0f; }
    float GetMinHorsePower() const override { return 0.0f; }
    float GetHorsePower() const override { return 0.0f; }

    GearID GetGear() const override { return static_cast<GearID>(0); }
    GearID GetTopGear() const override { return static_cast<GearID>(0); }
    bool Shift(GearID) override { return false; }
    bool IsGearChanging() const override { return false; }
    bool IsReversing() const override { return false; }
    float GetSpeedometer() const override { return 0.0f; }
    float GetMaxSpeedometer() const override { return 0.0f; }
    float GetDriveTorque() const override { return 0.0f; }
    float GetShiftPoint(GearID, GearID) const override { return 0.0f; }
    ShiftStatus GetShiftStatus() const override { return static_cast<ShiftStatus>(0); }
    ShiftPotential GetShiftPotential() const override { return static_cast<ShiftPotential>(0); }

    float mNos;
    float mMatched = -1.0f;
};

class VTDamage : public VTBehavior, public IDamageable
{
  public:
    explicit VTDamage(const BehaviorParams &params) : VTBehavior(params), IDamageable(params.fowner) {}
    void SetInShock(float amount) override { mShock = amount; }
    void SetShockForce(float) override {}
    float InShock() const override { return mShock; }
    void ResetDamage() override {}
    float GetHealth() const override { return 1.0f; }
    bool IsDestroyed() const override { return mDestroyed; }
    void Destroy() override { mDestroyed = true; }
    const DamageZone::Info &GetZoneDamage() const override { std::abort(); }

    float mShock = 0.0f;
    bool mDestroyed = false;
};

class VTDraw : public VTBehavior, public IRenderable
{
  public:
    explicit VTDraw(const BehaviorParams &params) : VTBehavior(params), IRenderable(params.fowner) {}
    bool InView() const override { return true; }
    bool IsRenderable() const override { return mRenderable; }
    HMODEL__ *GetModelHandle() const override { return nullptr; }
    IModel *GetModel() override { return nullptr; }
    const IModel *GetModel() const override { return nullptr; }
    float DistanceToView() const override { return 0.0f; }
    bool mRenderable = true;
};

class VTAudio : public VTBehavior, public IAudible
{
  public:
    explicit VTAudio(const BehaviorParams &params) : VTBehavior(params), IAudible(params.fowner) {}
    bool IsAudible() const override { return mAudible; }
    bool mAudible = true;
};

// The behaviour of a mechanic as its test class, or null.
template <typename T>
T *BehaviorAs(const PVehicle *vehicle, const Attrib::StringKey &mechanic)
{
    return dynamic_cast<T *>(vehicle->FindBehavior(MechanicKey(mechanic)));
}

// A car whose mechanics name the test prototypes: RIGIDBODY "VTBody", INPUT "VTInput", ENGINE
// "VTEngine", SUSPENSION "VTPlain", DAMAGE "VTDamage", DRAW "VTDraw", AUDIO "VTAudio", EFFECTS and
// RESET "VTPlain"; class CAR.
testsupport::CarDesc TestCar(const std::string &name);

// A running simulation with the cars, their bounds and the car information (each car's model a car
// type; costs and the pool as the test sets them).
class VehicleWorld
{
  public:
    explicit VehicleWorld(const std::vector<testsupport::CarDesc> &cars, const testsupport::SimHarness::Extra &more = {});
    ~VehicleWorld();
    VehicleWorld(const VehicleWorld &) = delete;
    VehicleWorld &operator=(const VehicleWorld &) = delete;

    bool IsReady() const { return mSim.IsLoaded() && mBounds->IsLoaded(); }
    testsupport::PhysicsHarness &Sim() { return mSim; }

    // Through the simable factory, at the origin facing +z; null when refused.
    PVehicle *Create(const char *car, DriverClass driverClass = DRIVER_TRAFFIC, IVehicleCache *cache = nullptr,
                     unsigned int flags = 0, const FECustomizationRecord *customization = nullptr,
                     const Physics::Info::Performance *matched = nullptr);
    // Destroys every vehicle.
    void Clear();

    CarInfoScope info;
    Journal journal;

  private:
    testsupport::PhysicsHarness mSim;
    std::unique_ptr<testsupport::CarBoundsChunk> mBounds;
};

// No vehicle, list entry, AI target or camera avoidable is left.
::testing::AssertionResult NothingLeft();
} // namespace vehtest
