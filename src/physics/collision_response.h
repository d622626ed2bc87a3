#pragma once
// The impulse solver: every contact with the world, between two bodies, and every joint ends in
// one of the four Moment::React relaxations. A caller copies each body into a Moment (on its
// stack), lets the body's hooks adjust it, describes the contact as a Plane or a Joint, reacts
// once and reads back the velocities and contact results. The solver works on momentum at the
// contact point in a fixed number of passes (16 for ground and walls, 32 against another body or
// for joints); it allocates nothing and touches only the moments and the contact it is given.
// Frames: world axes unless stated; body-frame b becomes world b * R (rows 0-2 of the rotation).
// Main simulation thread only.
#include "base/umath.h"
#include "physics/dynamics_entity.h"
#include "physics/uvector3.h"

namespace Dynamics
{
namespace Collision
{
class Friction
{
  public:
    enum State
    {
        None = 0,
        Static = 1,
        Dynamic = 2,
    };

    Friction() : mUk(0.0f), mUs(0.0f) {}
    Friction(float uk, float us) : mUk(uk), mUs(us) {}

    // momentum: the contact point's momentum (kg m/s); normalMomentum: its part along the unit
    // normal, negative when closing. Writes the friction impulse: static cancels the tangential
    // momentum up to exactly mUs times the normal momentum, beyond that kinetic friction of mUk
    // times it opposes the sliding.
    State GetForce(const UVector3 &momentum, float normalMomentum, const UVector3 &normal, UVector3 &impulse) const;

    float mUk; // kinetic (sliding) coefficient
    float mUs; // static coefficient
};

// A contact with a plane through a point.
struct Plane
{
    UVector3 point;  // world contact point, m
    UVector3 normal; // from the other party towards the reacting body; need not be unit length
    Friction friction;
};

// A pin point.
struct Joint
{
    UVector3 fulcrum; // world point at which the body or bodies are pinned, m
};

// The working state of one body for one reaction. Owns nothing. A mass of 0 or less makes the
// moment immobile with an inverse mass of 0, so no division by zero can arise from it.
class Moment
{
  public:
    Moment(const UMath::Matrix4 &orientation, float mass, const UMath::Vector3 &inertia, const UMath::Vector3 &cg,
           const UMath::Vector3 &linearVelocity, const UMath::Vector3 &angularVelocity, const UMath::Vector3 &position);
    explicit Moment(const Dynamics::IEntity *entity);

    void SetMass(float mass);
    void SetInertia(const UMath::Vector3 &inertia) { mInertiaP = inertia; }
    void SetCG(const UMath::Vector3 &cg) { mCG = cg; }

    // This body against the static world.
    bool React(const Plane &plane, int passes);
    // This body (A) against another (B) at one contact point; B is updated too, and an immobile
    // body whose breaking force the approach momentum exceeds breaks free.
    bool React(Moment &other, const Plane &plane, int passes);
    // This body pinned to the world.
    bool React(const Joint &joint, int passes);
    // Two bodies pinned together.
    bool React(Moment &other, const Joint &joint, int passes);

    float GetMass() const { return mMass; }
    float GetOOMass() const { return mMassInv; }
    const UVector3 &GetCG() const { return mCG; }
    void SetPosition(const UMath::Vector3 &position) { mPosition = position; }
    const UVector3 &GetPosition() const { return mPosition; }
    const Tensor &GetInertia() const { return mInertiaP; }
    void SetInertiaScale(const UMath::Vector3 &scale) { mInertialScale = scale; }
    const UVector3 &GetInertiaScale() const { return mInertialScale; }
    void MakeImmobile(bool immobile, float breakingForce)
    {
        mImmobile = immobile;
        mBrakingForce = breakingForce;
    }
    bool IsImmobile() const { return mImmobile; }
    float GetBreakingForce() const { return mBrakingForce; }
    void SetFixedCG(bool fixed) { mFixedCG = fixed; }
    bool IsFixedCG() const { return mFixedCG; }
    void SetElasticity(float elasticity) { mElasticity = elasticity; }
    float GetElasticity() const { return mElasticity; }
    const UVector3 &GetLinearVelocity() const { return mLinearVelocity; }
    void SetLinearVelocity(const UMath::Vector3 &velocity) { mLinearVelocity = velocity; }
    const UVector3 &GetAngularVelocity() const { return mAngularVelocity; }
    const UVector3 &GetClosingVelocity() const { return mClosingVelocity; }
    const UVector3 &GetSlidingVelocity() const { return mSlidingVelocity; }
    const UVector3 &GetForce() const { return mForce; }
    const UVector3 &GetFriction() const { return mFriction; }
    Friction::State GetFrictionState() const { return mFrictionState; }

  private:
    struct Arm;
    void Init();
    void Prepare(const UMath::Vector3 &point, bool atPin, Arm &arm) const;
    // One pass's share of a plane impulse (normal and friction parts) on this body.
    void Apply(Arm &arm, const UVector3 &normalImpulse, const UVector3 &frictionImpulse) const;
    // One pass's share of a pin impulse on this body.
    void Pin(Arm &arm, const UVector3 &impulse) const;

    UMath::Matrix4 mOrientation;    // R
    UMath::Matrix4 mOrientationInv; // its transpose
    Tensor mInertiaP;               // principal moments about the centre of gravity, body axes, kg m^2
    UVector3 mCG;                   // centre of gravity, body axes, from mPosition, m
    UVector3 mLinearVelocity;       // m/s
    UVector3 mAngularVelocity;      // rad/s
    UVector3 mPosition;             // m
    UVector3 mInertialScale;        // per-axis factor on mInertiaP before inversion
    bool mImmobile;
    float mBrakingForce; // approach momentum above which an immobile body breaks free; 0 never
    float mMass;         // kg
    float mMassInv;
    UVector3 mClosingVelocity; // plane contacts: approach velocity in the first pass, m/s
    UVector3 mSlidingVelocity; // tangential part of the contact point's relative velocity, m/s
    UVector3 mForce;           // plane contacts: total normal impulse along the normal, kg m/s
    UVector3 mFriction;        // friction impulse of the first pass, kg m/s
    Friction::State mFrictionState;
    float mElasticity; // restitution factor
    bool mFixedCG;     // body-against-body contacts change only the rotation
};
} // namespace Collision
} // namespace Dynamics
