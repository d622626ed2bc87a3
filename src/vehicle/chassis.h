#pragma once
// Chassis: the common base of every suspension behaviour (the SUSPENSION mechanic). It holds no
// wheels; it publishes ISuspension in its owner, caches the owner's body, input, engine, gearbox
// and damage interfaces (refreshed when their mechanic changes) and supplies the shared pieces
// each model calls from its step: the per-step snapshot (State), aerodynamics, the jump
// stabiliser, tyre heat, the grip and traction scales, the sleep logic, the centre of gravity and
// Ackermann geometry. Units: metres, seconds, kilograms, newtons, radians unless stated. No
// allocation per step. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/umath.h"
#include "main/table.h"
#include "physics/behavior.h"
#include "vehicle/isuspension.h"

#include <cassert>
#include <cstdint>

class ICollisionBody;
class IDragTransmission;
class IEngine;
class IEngineDamage;
class IInput;
class ISpikeable;
class ITransmission;
class WCollider;

namespace Physics
{
struct Tunings;
}

// The collection of class classKey a behaviour uses: the one the owner's attributes reference
// under the class's own name (element 0), else the collection of that class with the owner's
// collection key, else the class's "default"; null when none exists.
const Attrib::Collection *FindBehaviorSpecs(const Attrib::Instance &ownerAttributes, uint32_t classKey);

// A behaviour's typed handle on its record of class T (an Attrib::Instance); a missing record
// reads as zero.
template <typename T>
class BehaviorSpecsPtr : public T
{
  public:
    explicit BehaviorSpecsPtr(const Attrib::Instance &ownerAttributes)
        : T(FindBehaviorSpecs(ownerAttributes, T::ClassKey()))
    {
    }
};

enum eTireIdx
{
    TIRE_FL = 0,
    TIRE_FR = 1,
    TIRE_RR = 2,
    TIRE_RL = 3,
    TIRE_MAX_FRONT = 2,
    TIRE_MAX = 4,
};

// The wheel queries take no index check of their own: callers pass wheels 0 to 3, and a debug
// assert catches any other rather than a silent clamp.
inline unsigned int CheckedWheel(unsigned int wheel)
{
    assert(wheel < 4u && "wheel index 0 to 3");
    return wheel;
}

// Miles per hour in m/s as the handling code converts them.
constexpr float kOneMPH = 0.44703f;

// Tuning globals, fixed at start-up.
extern const Table TractionRangeTable; // traction factor over 0..85 mph (input 0..1)
extern const Table GripRangeTable;     // lateral grip factor over 0..85 mph (input 0..1)
extern const Graph JumpStabilization;  // pitch and roll damping over the body's spin rate (rad/s)
extern const float AeroDropOff;
extern const float AeroDropOffMin;
extern const float OffThrottleDragFactor;
extern const float OffThrottleDragCenterHeight;

class Chassis : public VehicleBehavior, public ISuspension
{
  public:
    // The snapshot of the vehicle at the start of a suspension step; lives on the stack.
    struct State
    {
        enum Flags
        {
            IS_STAGING = 1,
            IS_DESTROYED = 2,
        };

        const UMath::Vector3 &GetPosition() const { return reinterpret_cast<const UMath::Vector3 &>(matrix.v3); }
        const UMath::Vector3 &GetRightVector() const { return reinterpret_cast<const UMath::Vector3 &>(matrix.v0); }
        const UMath::Vector3 &GetUpVector() const { return reinterpret_cast<const UMath::Vector3 &>(matrix.v1); }
        const UMath::Vector3 &GetForwardVector() const { return reinterpret_cast<const UMath::Vector3 &>(matrix.v2); }

        UMath::Matrix4 matrix;            // rows: right, up, forward, position (w 1)
        UMath::Vector3 local_vel;         // m/s, body frame (x right, y up, z forward)
        float gas_input;                  // 0 to 1
        UMath::Vector3 linear_vel;        // m/s, world
        float brake_input;                // 0 to 1
        UMath::Vector3 angular_vel;       // rad/s, world
        float ground_effect;              // wheels on the ground in the previous step × 0.25
        UMath::Vector3 cog;               // centre of gravity, body frame
        float ebrake_input;               // hand brake as the controls give it (not clamped)
        UMath::Vector3 dimension;         // the body's dimension
        float steer_input;                // -1 to 1
        UMath::Vector3 local_angular_vel; // rad/s, body frame
        float slipangle;                  // turns; 0 below 1 m/s forward
        UMath::Vector3 inertia;           // inertia tensor diagonal
        float mass;                       // kg
        UMath::Vector3 world_cog;         // cog rotated into world axes (an offset, not a point)
        float speed;                      // |linear_vel|
        float time;                       // the step, s
        int32_t flags;                    // Flags
        int16_t driver_style;             // DriverStyle
        int16_t driver_class;             // DriverClass
        int16_t gear;                     // GearID
        int16_t blown_tires;              // bit i: wheel i's tyre is blown
        float nos_boost;                  // 1 without an engine
        float shift_boost;                // 1 without a drag gearbox
        const WCollider *collider;        // the body's world collider
    };

    enum SleepState
    {
        SS_NONE = 0,
        SS_ALL = 1,
        SS_LATERAL = 2,
    };

    explicit Chassis(const BehaviorParams &params);
    ~Chassis() override;

    // Behavior
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    // The models do the work and call this last.
    void OnTaskSimulate(float) override {}

    // ISuspension defaults
    float GuessCompression(unsigned int wheel, float load) const override;
    float CalculateUndersteerFactor() const override;
    float CalculateOversteerFactor() const override;
    float GetRideHeight(unsigned int wheel) const override;
    float GetRenderMotion() const override;

    // The snapshot for a step of dT seconds; needs the input and the collision body.
    void ComputeState(float dT, State &state) const;
    // Drag (share dragPct) and downforce (share aeroPct) onto the body; the axle z values are in
    // the body frame; tunings may be null.
    void DoAerodynamics(const State &state, float dragPct, float aeroPct, float frontAxleZ, float rearAxleZ,
                        const Physics::Tunings *tunings);
    void DoJumpStabilizer(const State &state);
    void DoTireHeat(const State &state);
    float ComputeMaxSlip(const State &state) const;
    float ComputeLateralGripScale(const State &state) const;
    float ComputeTractionScale(const State &state) const;
    SleepState DoSleep(const State &state);
    // Offsets to the front weight bias (percent) and to the ride height (inches).
    void SetCOG(float frontBiasOffset, float rideHeightOffset);
    // Front wheel headings for a steering in turns: xyz the heading in the world, w the angle in
    // radians; left is wheel 0, right wheel 1.
    void ComputeAckerman(float steering, const State &state, UMath::Vector4 *left, UMath::Vector4 *right) const;

    const Attrib::Gen::chassis &GetChassisAttributes() const { return mAttributes; }
    float GetTireHeat() const { return mTireHeat; }
    float GetJumpTime() const { return mJumpTime; }
    float GetJumpAltitude() const { return mJumpAlititude; }

  protected:
    ICollisionBody *mRBComplex;
    IInput *mInput;
    IEngine *mEngine;
    ITransmission *mTransmission;
    IDragTransmission *mDragTrany;
    IEngineDamage *mEngineDamage;
    ISpikeable *mSpikeDamage;
    BehaviorSpecsPtr<Attrib::Gen::chassis> mAttributes;
    float mJumpTime;      // s with no wheel down in the current jump
    float mJumpAlititude; // greatest height above the ground in the current jump, m
    float mTireHeat;      // 0 to 1, built by wheel spin while staging

  private:
    void DoDrag(const State &state, float dragPct, const Physics::Tunings *tunings);
    void DoDownforce(const State &state, float aeroPct, float frontAxleZ, float rearAxleZ,
                     const Physics::Tunings *tunings);
    void DoLateralSleep(const State &state);
};
