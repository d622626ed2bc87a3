#pragma once
// SuspensionTrailer: the SUSPENSION behaviour of a towed trailer ("SuspensionTrailer"). No engine
// and no steering: its four tyres (owned, allocated once at construction) roll, carry the load on
// springs and dampers, corner from the TrailerCorneringForce curve and brake on the trailer's
// brake and hand-brake inputs. Unhitched (its articulation entity joined to nothing) the brakes
// are released and the centre of gravity sits at the body origin. Each wheel's force reaches the
// body on its own; one drag force per step. Units: m, s, kg, N, rad/s; slip angles in turns.
// Main thread only.
#include "attrib/attrib_classes.h"
#include "vehicle/chassis.h"
#include "vehicle/wheel.h"

class IDamageable;
class IDynamicsEntity;
class IRigidBody;

class SuspensionTrailer : public Chassis
{
  public:
    class Tire;

    static Behavior *Construct(const BehaviorParams &params);

    SuspensionTrailer(const BehaviorParams &params, const SuspensionParams &suspension);
    ~SuspensionTrailer() override;

    // Behavior
    void Reset() override;
    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;

    // ISuspension
    float GetWheelTraction(unsigned int wheel) const override;
    unsigned int GetNumWheels() const override { return 4; }
    const UMath::Vector3 &GetWheelPos(unsigned int wheel) const override;
    const UMath::Vector3 &GetWheelLocalPos(unsigned int wheel) const override;
    UMath::Vector3 GetWheelCenterPos(unsigned int wheel) const override;
    float GetWheelLoad(unsigned int wheel) const override;
    void ApplyVehicleEntryForces(bool, const UMath::Vector3 &, bool) override {}
    float GetWheelRoadHeight(unsigned int wheel) const override;
    bool IsWheelOnGround(unsigned int wheel) const override;
    float GetCompression(unsigned int wheel) const override;
    float GetWheelSlip(unsigned int wheel) const override;
    float GetToleratedSlip(unsigned int wheel) const override;
    float GetWheelSkid(unsigned int wheel) const override;
    float GetWheelSlipAngle(unsigned int wheel) const override;
    const UMath::Vector4 &GetWheelRoadNormal(unsigned int wheel) const override;
    const SimSurface &GetWheelRoadSurface(unsigned int wheel) const override;
    const UMath::Vector3 &GetWheelVelocity(unsigned int wheel) const override;
    int GetNumWheelsOnGround() const override { return static_cast<int>(mNumWheelsOnGround); }
    float GetWheelAngularVelocity(int wheel) const override;
    void SetWheelAngularVelocity(int, float) override {}
    float GetWheelSteer(unsigned int wheel) const override;
    float GetWheelRadius(unsigned int wheel) const override;
    float GetMaxSteering() const override { return 0.0f; }
    void MatchSpeed(float speed) override;

    // The pieces of a step. ComputeState adds the coupling: unhitched, no inputs and the centre of
    // gravity at the origin.
    void ComputeState(float dT, Chassis::State &state) const;
    void DoSimpleAero(const Chassis::State &state);
    void DoWheelForces(const Chassis::State &state);
    // Whether the articulation entity is joined to a tractor; true without an entity.
    bool IsHitched() const;

    Tire &GetWheel(unsigned int i) { return *mTires[i]; }
    const Tire &GetWheel(unsigned int i) const { return *mTires[i]; }

  private:
    void CreateTires();
    const Tire &At(unsigned int wheel) const;
    void ResolveTireForces(const Chassis::State &state, const float rideHeight[2]);

    BehaviorSpecsPtr<Attrib::Gen::tires> mTireInfo;
    BehaviorSpecsPtr<Attrib::Gen::brakes> mBrakeInfo;
    BehaviorSpecsPtr<Attrib::Gen::chassis> mSuspensionInfo;
    IRigidBody *mRB;
    IDynamicsEntity *mIDynamicsEntity;
    // The collision body is Chassis's mRBComplex.
    IDamageable *mIDamage;
    unsigned int mNumWheelsOnGround;
    Tire *mTires[4];
};

// One trailer tyre: rolling or braked, with the fixed cornering curve. Allocated from the
// small-object allocator.
class SuspensionTrailer::Tire : public Wheel
{
  public:
    static void *operator new(std::size_t size);
    static void operator delete(void *tire, std::size_t size);

    Tire(float radius, int index, const Attrib::Gen::tires *specs, const Attrib::Gen::brakes *brakes);

    void BeginFrame();
    void UpdateLoaded(float lateralSpeed, float roadSpeed, float load, float dT);
    void UpdateFree(float dT);

    void SetBrake(float brake) { mBrake = brake; }
    void SetEBrake(float ebrake) { mEBrake = ebrake; }
    float GetBrake() const { return mBrake; }
    float GetEBrake() const { return mEBrake; }
    float GetRadius() const { return mRadius; }
    float GetAngularVelocity() const { return mAV; }
    void SetAngularVelocity(float w) { mAV = w; }
    float GetLoad() const { return mLoad; }
    float GetCurrentSlip() const { return mSlip; }
    float GetSlipAngle() const { return mSlipAngle; }
    float GetRoadSpeed() const { return mRoadSpeed; }
    float GetLateralSpeed() const { return mLateralSpeed; }
    float GetLateralForce() const { return mLateralForce; }
    void SetLateralForce(float force) { mLateralForce = force; }
    float GetLongitudeForce() const { return mLongitudeForce; }
    void ApplyTorque(float torque) { mAppliedTorque += torque; }
    float GetAppliedTorque() const { return mAppliedTorque; }
    int GetIndex() const { return mWheelIndex; }

    // Brake torque factors of the trailer's tyres, on the N m of BRAKES and EBRAKE.
    static constexpr float BrakingTorque = 4.0f;
    static constexpr float EBrakingTorque = 10.0f;

  private:
    float Axle(const AxlePair &pair) const { return mAxleIndex == 0 ? pair.Front : pair.Rear; }
    void ApplyBrakes();
    void LimitFriction();

    const float mRadius; // m, at least 0.1
    float mBrake;        // 0 to 1
    float mEBrake;       // 0 to 1
    float mAV;           // rad/s
    float mLoad;         // N, the grip load
    float mLateralForce;
    float mLongitudeForce;
    float mAppliedTorque; // N m
    float mSlip;          // m/s
    const int mWheelIndex;
    float mRoadSpeed; // m/s
    const Attrib::Gen::tires *mSpecs;
    const Attrib::Gen::brakes *mBrakes;
    const int mAxleIndex;
    float mLateralSpeed; // m/s
    float mSlipAngle;    // turns
};
