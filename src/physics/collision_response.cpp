#include "physics/collision_response.h"

namespace Dynamics
{
namespace Collision
{
namespace
{
// Principal moments at or below this are not inverted: that axis takes no rotation.
constexpr float kMinInertia = 1e-6f;

// The helpers are declared inline so that the relaxation loops keep their working values in
// registers: the passes are one long chain of dependent arithmetic.
inline float Dot(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    return VU0_v3dotprod(a, b);
}

inline UVector3 Cross(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    UVector3 r;
    VU0_v3crossprod(a, b, r);
    return r;
}

// v * m over the rotation rows.
inline UVector3 Rotate(const UMath::Vector3 &v, const UMath::Matrix4 &m)
{
    UVector3 r;
    VU0_MATRIX3x4_vect3mult(v, m, r);
    return r;
}

inline UVector3 Unit(const UMath::Vector3 &v)
{
    UVector3 r;
    VU0_v3unit(v, r);
    return r;
}

// Effective mass of two bodies that both take the impulse. Two massless bodies give 0 (no impulse)
// instead of dividing by zero.
float ReducedMass(float a, float b)
{
    float sum = a + b;
    return sum > 0.0f ? a * b / sum : 0.0f;
}

// The effective mass of a two-body reaction from the roles of the bodies.
float RoleMass(bool aOnlyImmobile, bool bOnlyImmobile, float massA, float massB)
{
    if (aOnlyImmobile)
        return massB;
    if (bOnlyImmobile)
        return massA;
    return ReducedMass(massA, massB);
}
} // namespace

namespace
{
// Friction::GetForce, inline for the relaxation loops.
inline Friction::State FrictionImpulse(const Friction &friction, const UVector3 &momentum, float normalMomentum,
                                       const UVector3 &normal, UVector3 &impulse)
{
    impulse = UVector3();
    float approach = -normalMomentum;
    if (!(approach > 0.0f))
        return Friction::None;
    UVector3 tangent = momentum + normal * approach;
    float length = VU0_sqrt(VU0_v3lengthsquare(tangent));
    impulse = tangent;
    if (!(length > 0.0f))
        return Friction::Static;
    if (approach * friction.mUs < length)
    {
        impulse = tangent * (-(approach * friction.mUk) / length);
        return Friction::Dynamic;
    }
    impulse = -tangent;
    return Friction::Static;
}
} // namespace

Friction::State Friction::GetForce(const UVector3 &momentum, float normalMomentum, const UVector3 &normal,
                                   UVector3 &impulse) const
{
    return FrictionImpulse(*this, momentum, normalMomentum, normal, impulse);
}

// The per-body quantities of one reaction: world centre of gravity, arm to the contact point and
// world inverse inertia.
struct Moment::Arm
{
    UVector3 cg;
    UVector3 r;
    UMath::Matrix4 invInertia;
    UVector3 v; // working copies of the velocities
    UVector3 w;
    UVector3 dV; // what the body will receive
    UVector3 dW;

    // Velocity of the contact point.
    UVector3 PointVelocity() const { return v + Cross(w, r); }
    // Angular velocity change of an impulse j at the contact point.
    UVector3 Spin(const UMath::Vector3 &j) const { return Rotate(Cross(r, j), invInertia); }
};

Moment::Moment(const UMath::Matrix4 &orientation, float mass, const UMath::Vector3 &inertia, const UMath::Vector3 &cg,
               const UMath::Vector3 &linearVelocity, const UMath::Vector3 &angularVelocity,
               const UMath::Vector3 &position)
    : mOrientation(orientation), mInertiaP(inertia), mCG(cg), mLinearVelocity(linearVelocity),
      mAngularVelocity(angularVelocity), mPosition(position)
{
    mMass = mass;
    mImmobile = false;
    Init();
}

Moment::Moment(const Dynamics::IEntity *entity)
    : mOrientation(entity->GetRotation()), mInertiaP(entity->GetPrincipalInertia()), mCG(entity->GetCenterOfGravity()),
      mLinearVelocity(entity->GetLinearVelocity()), mAngularVelocity(entity->GetAngularVelocity()),
      mPosition(entity->GetPosition())
{
    mMass = entity->GetMass();
    mImmobile = entity->IsImmobile();
    Init();
}

void Moment::Init()
{
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
            mOrientationInv[i][j] = mOrientation[j][i];
    }
    mInertialScale = UVector3(1.0f, 1.0f, 1.0f);
    mBrakingForce = 0.0f;
    mElasticity = 0.0f;
    mFixedCG = false;
    mClosingVelocity = UVector3();
    mSlidingVelocity = UVector3();
    mForce = UVector3();
    mFriction = UVector3();
    mFrictionState = Friction::None;
    SetMass(mMass);
}

void Moment::SetMass(float mass)
{
    mMass = mass;
    if (mass > 0.0f)
    {
        mMassInv = 1.0f / mass;
        return;
    }
    // A massless body would divide by zero: it is treated as a fixed object instead.
    mMassInv = 0.0f;
    mImmobile = true;
}

void Moment::Prepare(const UMath::Vector3 &point, bool atPin, Arm &arm) const
{
    arm.cg = mPosition + Rotate(mCG, mOrientation);
    arm.r = UVector3(point) - arm.cg;
    UVector3 inertia = mInertiaP;
    if (atPin)
    {
        // Parallel axes: the moments about the pin point, products of inertia ignored.
        UVector3 a = Rotate(arm.r, mOrientationInv);
        UVector3 shift(a.y * a.y + a.z * a.z, a.x * a.x + a.z * a.z, a.x * a.x + a.y * a.y);
        inertia += shift * mMass;
    }
    VU0_v3scale(inertia, mInertialScale, inertia);
    float d[3];
    for (int i = 0; i < 3; ++i)
        d[i] = inertia[i] > kMinInertia ? 1.0f / inertia[i] : inertia[i];
    // W = R^T diag(d) R over the rotation rows; the translation row of R plays no part.
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            arm.invInertia[i][j] = mOrientation[0][i] * d[0] * mOrientation[0][j] +
                                   mOrientation[1][i] * d[1] * mOrientation[1][j] +
                                   mOrientation[2][i] * d[2] * mOrientation[2][j];
        }
        arm.invInertia[i][3] = 0.0f;
        arm.invInertia[3][i] = 0.0f;
    }
    arm.invInertia[3][3] = 1.0f;
    arm.v = mLinearVelocity;
    arm.w = mAngularVelocity;
    arm.dV = UVector3();
    arm.dW = UVector3();
}

// Apply and Pin are inline: they are the bodies of the two-body and joint relaxation loops.
inline void Moment::Apply(Arm &arm, const UVector3 &jn, const UVector3 &jf) const
{
    UVector3 dv = (jn + jf) * mMassInv;
    UVector3 dwn = arm.Spin(jn);
    UVector3 dw = dwn + arm.Spin(jf);
    if (!mFixedCG)
    {
        arm.v += dv;
        arm.dV += dv + (jn * mMassInv) * mElasticity;
    }
    arm.w += dw;
    arm.dW += dw + dwn * mElasticity;
}

inline void Moment::Pin(Arm &arm, const UVector3 &j) const
{
    UVector3 dv = j * mMassInv;
    UVector3 dw = arm.Spin(j);
    arm.v += dv;
    arm.w += dw;
    arm.dV += dv;
    arm.dW += dw;
}

bool Moment::React(const Plane &plane, int passes)
{
    if (passes <= 0)
        return false;
    UVector3 n = Unit(plane.normal);
    Arm a;
    Prepare(plane.point, false, a);
    // The first pass only records the contact. The second starts from the same state, so it
    // takes the first pass's momentum and friction instead of working them out again.
    UVector3 u = a.PointVelocity();
    UVector3 q = u * mMass;
    float d = Dot(q, n);
    if (d >= 0.0f)
        return false;
    UVector3 jf;
    mFrictionState = FrictionImpulse(plane.friction, q, d, n, jf);
    mClosingVelocity = n * Dot(u, n);
    mSlidingVelocity = u - mClosingVelocity;
    mFriction = jf;
    float total = 0.0f;
    for (int k = 1; k < passes; ++k)
    {
        if (k > 1)
        {
            q = a.PointVelocity() * mMass;
            d = Dot(q, n);
            if (d >= 0.0f)
                break;
            FrictionImpulse(plane.friction, q, d, n, jf);
        }
        float f = static_cast<float>(k) / static_cast<float>(passes);
        UVector3 jn = n * -d;
        jn *= f;
        UVector3 jfk = jf * f;
        total += -d * f;
        UVector3 dvn = jn * mMassInv;
        UVector3 dwn = a.Spin(jn);
        UVector3 dvf = jfk * mMassInv;
        UVector3 dwf = a.Spin(jfk);
        UVector3 dv = dvn + dvf;
        UVector3 dw = dwn + dwf;
        a.v += dv;
        a.w += dw;
        // Restitution reaches the body but not the working copies, so the passes still converge
        // on the state in which the point no longer approaches.
        a.dV += dv + dvn * mElasticity;
        a.dW += dw + dwn * mElasticity;
    }
    mForce = n * total;
    mLinearVelocity += a.dV;
    mAngularVelocity += a.dW;
    return true;
}

namespace
{
// Breaking free in the first pass of a two-body contact.
bool BreaksFree(float approach, float breakingForce)
{
    return breakingForce > 0.0f && approach > breakingForce;
}
} // namespace

bool Moment::React(Moment &other, const Plane &plane, int passes)
{
    if (passes <= 0)
        return false;
    Moment &A = *this;
    Moment &B = other;
    UVector3 n = Unit(plane.normal);
    Arm a;
    Arm b;
    A.Prepare(plane.point, false, a);
    B.Prepare(plane.point, false, b);
    bool aOnly = A.mImmobile && !B.mImmobile;
    bool bOnly = B.mImmobile && !A.mImmobile;
    float mu = RoleMass(aOnly, bOnly, A.mMass, B.mMass);
    // The first pass records the contact and may free an immobile body; the second starts from
    // the same state and reuses the first pass's momentum unless the effective mass changed.
    UVector3 ua = a.PointVelocity();
    UVector3 ub = b.PointVelocity();
    UVector3 rel = ua - ub;
    UVector3 q = rel * mu;
    float d = Dot(q, n);
    if (d >= 0.0f)
        return false;
    UVector3 jf;
    Friction::State state = FrictionImpulse(plane.friction, q, d, n, jf);
    A.mClosingVelocity = n * Dot(rel, n);
    A.mSlidingVelocity = rel - A.mClosingVelocity;
    A.mFrictionState = state;
    A.mFriction = jf;
    bool freed = false;
    if (BreaksFree(-d, A.mBrakingForce))
    {
        A.mImmobile = false;
        aOnly = false;
        mu = ReducedMass(A.mMass, B.mMass);
        freed = true;
    }
    UVector3 relB = ub - ua;
    B.mClosingVelocity = n * Dot(relB, n);
    B.mSlidingVelocity = relB - B.mClosingVelocity;
    B.mFrictionState = state;
    B.mFriction = -jf;
    if (BreaksFree(-d, B.mBrakingForce))
    {
        B.mImmobile = false;
        bOnly = false;
        mu = ReducedMass(A.mMass, B.mMass);
        freed = true;
    }
    float total = 0.0f;
    for (int k = 1; k < passes; ++k)
    {
        if (k > 1 || freed)
        {
            q = (a.PointVelocity() - b.PointVelocity()) * mu;
            d = Dot(q, n);
            if (d >= 0.0f)
                break;
            FrictionImpulse(plane.friction, q, d, n, jf);
        }
        float f = static_cast<float>(k) / static_cast<float>(passes);
        UVector3 jn = n * -d;
        jn *= f;
        UVector3 jfk = jf * f;
        total += -d * f;
        if (!aOnly)
            A.Apply(a, jn, jfk);
        if (!bOnly)
            B.Apply(b, -jn, -jfk);
    }
    A.mForce = n * total;
    B.mForce = -(n * total);
    A.mLinearVelocity += a.dV;
    A.mAngularVelocity += a.dW;
    B.mLinearVelocity += b.dV;
    B.mAngularVelocity += b.dW;
    return true;
}

bool Moment::React(const Joint &joint, int passes)
{
    if (passes <= 0)
        return false;
    Arm a;
    Prepare(joint.fulcrum, true, a);
    // The first pass only checks that the pin point moves; the second reuses its momentum.
    UVector3 q = a.PointVelocity() * mMass;
    if (VU0_v3lengthsquare(q) == 0.0f)
        return false;
    for (int k = 1; k < passes; ++k)
    {
        if (k > 1)
        {
            q = a.PointVelocity() * mMass;
            if (VU0_v3lengthsquare(q) == 0.0f)
                break;
        }
        float f = static_cast<float>(k) / static_cast<float>(passes);
        UVector3 j = -q * f;
        Pin(a, j);
    }
    mLinearVelocity += a.dV;
    mAngularVelocity += a.dW;
    return true;
}

bool Moment::React(Moment &other, const Joint &joint, int passes)
{
    if (passes <= 0)
        return false;
    Moment &A = *this;
    Moment &B = other;
    Arm a;
    Arm b;
    A.Prepare(joint.fulcrum, true, a);
    B.Prepare(joint.fulcrum, true, b);
    bool aOnly = A.mImmobile && !B.mImmobile;
    bool bOnly = B.mImmobile && !A.mImmobile;
    float mu = RoleMass(aOnly, bOnly, A.mMass, B.mMass);
    UVector3 q = (a.PointVelocity() - b.PointVelocity()) * mu;
    if (VU0_v3lengthsquare(q) == 0.0f)
        return false;
    for (int k = 1; k < passes; ++k)
    {
        if (k > 1)
        {
            q = (a.PointVelocity() - b.PointVelocity()) * mu;
            if (VU0_v3lengthsquare(q) == 0.0f)
                break;
        }
        float f = static_cast<float>(k) / static_cast<float>(passes);
        UVector3 j = -q * f;
        if (!aOnly)
            A.Pin(a, j);
        if (!bOnly)
            B.Pin(b, -j);
    }
    A.mLinearVelocity += a.dV;
    A.mAngularVelocity += a.dW;
    B.mLinearVelocity += b.dV;
    B.mAngularVelocity += b.dW;
    return true;
}
} // namespace Collision
} // namespace Dynamics
