/*
 * Holds jointed pairs together by correcting positions first, then velocities, then angle limits.
 * Create puts a Joint on the shared Joints list, Constrain finds it by handle and hangs limits on
 * it, and Articulation::Resolve walks the list. Joint::Resolve blends the two hook points into one
 * fulcrum, has both levers move their entities onto it, runs the impulse solver about it and hands
 * the same fulcrum to its constraints. The order matters, since a limit measures its post from a
 * fulcrum the hooks must already share.
 */
#include "physics/articulation.h"

#include "base/fastmem.h"
#include "physics/collision_response.h"
#include "physics/dynamics_entity.h"

#include <cstdint>

namespace Dynamics
{
namespace
{
// The impulse passes of joints and limits.
constexpr int kJointPasses = 32;
// Below this cosine the arm and the fulcrum direction count as opposite.
constexpr float kOppositeCos = -0.99999f;

typedef Articulation::Quaternion Quaternion;

const UVector3 kAxisX(1.0f, 0.0f, 0.0f);
const UVector3 kAxisY(0.0f, 1.0f, 0.0f);
const UVector3 kAxisZ(0.0f, 0.0f, 1.0f);

UVector3 Cross(const UMath::Vector3 &a, const UMath::Vector3 &b)
{
    UVector3 r;
    VU0_v3crossprod(a, b, r);
    return r;
}

UVector3 Unit(const UMath::Vector3 &v)
{
    UVector3 r;
    VU0_v3unit(v, r);
    return r;
}

// v * R over the rotation rows.
UVector3 ToWorld(const UMath::Vector3 &v, const UMath::Matrix4 &rotation)
{
    UVector3 r;
    VU0_MATRIX3x4_vect3mult(v, rotation, r);
    return r;
}

Quaternion Orientation(const IEntity *entity)
{
    return Quaternion::FromVector4(entity->GetOrientation());
}

// The female side's share of a correction: the heavier side moves less. Two massless sides share
// it equally rather than dividing by zero.
float FemaleWeight(const IEntity *female, const IEntity *male)
{
    float mf = female->GetMass();
    float sum = mf + male->GetMass();
    return sum > 0.0f ? mf / sum : 0.5f;
}

// Takes the velocities a reaction computed.
void TakeVelocities(IEntity *entity, const Collision::Moment &moment)
{
    entity->SetLinearVelocity(moment.GetLinearVelocity());
    entity->SetAngularVelocity(moment.GetAngularVelocity());
}
} // namespace

Articulation::JoinList Articulation::Joints;
unsigned int Articulation::Joint::mNextHandle = 1;

// ---- Quaternion ----

Quaternion Quaternion::AxisTurns(const UMath::Vector3 &axis, float t)
{
    // A unit quaternion holds half the angle: t = 0.25 gives half = 0.125 turns (45 degrees), so s
    // and c are both about 0.7071 and Rotate makes a quarter turn.
    float half = t * 0.5f;
    float s;
    float c;
    rsincos(&half, &s, &c);
    return {axis.x * s, axis.y * s, axis.z * s, c};
}

Quaternion Quaternion::operator*(const Quaternion &b) const
{
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
            w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
}

// Scales by one over the length. A zero quaternion has no such factor, which is why SetFulcrum
// replaces a vanished axis before calling this.
Quaternion Quaternion::Normalized() const
{
    UMath::Vector4 v = ToVector4();
    float s = VU0_rsqrt(VU0_v4lengthsquare(v));
    VU0_v4scale(v, s, v);
    return FromVector4(v);
}

UVector3 Quaternion::Rotate(const UMath::Vector3 &v) const
{
    UVector3 r;
    VU0_v3quatrotate(ToVector4(), v, r);
    return r;
}

// ---- Lever ----

UVector3 Articulation::Lever::GetHookPoint() const
{
    return ToWorld(mArm, mEntity->GetRotation()) + mEntity->GetPosition();
}

void Articulation::Lever::SetFulcrum(const UVector3 &fulcrum, bool rotate)
{
    if (rotate)
    {
        UVector3 a = Unit(ToWorld(mArm, mEntity->GetRotation()));
        UVector3 b = Unit(fulcrum - mEntity->GetPosition());
        // A zero direction gives nothing to turn towards, so the entity is then only moved.
        if (VU0_v3lengthsquare(a) > 0.0f && VU0_v3lengthsquare(b) > 0.0f)
        {
            float c = VU0_v3dotprod(a, b);
            Quaternion q = {0.0f, 0.0f, 0.0f, 1.0f}; // already pointing at it
            if (c >= 1.0f)
                q = {0.0f, 0.0f, 0.0f, 1.0f};
            else if (c >= kOppositeCos)
            {
                // Half-angle form without trigonometry: s is twice the cosine of half the angle,
                // so dividing the cross product by s leaves the half angle's sine as its length.
                // At 90 degrees c = 0 and s = 1.414, and the axis length and w both come to 0.707.
                // Close to opposite, s nears 0 and the division would blow up, hence the separate
                // branch below kOppositeCos.
                float s = VU0_sqrt(2.0f * (c + 1.0f));
                UVector3 axis = Cross(a, b) * (1.0f / s);
                q = {axis.x, axis.y, axis.z, s / 2.0f};
            }
            else
            {
                // Half a turn; when the two are exactly opposite their cross product has no
                // direction, so any axis across the arm serves.
                UVector3 axis = Cross(a, b);
                if (VU0_v3lengthsquare(axis) == 0.0f)
                {
                    axis = Cross(a, kAxisX);
                    // X fails when the arm lies along it: a = (1, 0, 0) gives a zero product, and
                    // Y then gives (0, 0, 1).
                    if (VU0_v3lengthsquare(axis) < 1e-6f)
                        axis = Cross(a, kAxisY);
                }
                q = Quaternion{axis.x, axis.y, axis.z, 0.0f}.Normalized();
            }
            // Multiplying on the left applies the world-space turn after the present orientation;
            // the other order would turn about the entity's own axes.
            mEntity->SetOrientation((q * Orientation(mEntity)).ToVector4());
        }
    }
    // The rotation is read again so that the arm is taken as it lies after the turn. An immobile
    // lever is given its own hook point by Joint::Resolve, so it gets back the position it had,
    // apart from rounding.
    mEntity->SetPosition(fulcrum - ToWorld(mArm, mEntity->GetRotation()));
}

// ---- Constraint ----

void *Articulation::Constraint::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "Articulation::Constraint");
}

void Articulation::Constraint::operator delete(void *p, std::size_t size)
{
    gFastMem.Free(p, static_cast<unsigned>(size), "Articulation::Constraint");
}

Articulation::Constraint::Constraint(const UMath::Matrix4 &frame, float innerDegrees, float outerDegrees, Lever &female,
                                     Lever &male, const UMath::Vector3 &post, eConstraint type)
    : mFemale(female), mMale(male), mPost(post), mEnabled(true), mType(type)
{
    mInnerA = innerDegrees * (1.0f / 360.0f);
    mOuterA = outerDegrees * (1.0f / 360.0f);
    UMath::Vector4 q;
    VU0_m4toquat(frame, q);
    mOrientation = Quaternion::FromVector4(q);
    // The male arm is left out because the limit points are measured from the fulcrum, where the
    // male hook lies by the time Resolve runs.
    float length = VU0_sqrt(VU0_v3lengthsquare(post));
    float si;
    float ci;
    float so;
    float co;
    rsincos(&mInnerA, &si, &ci);
    rsincos(&mOuterA, &so, &co);
    // The radius points lie at +inner and -outer from +Z towards +X; each normal is the in-plane
    // tangent pointing back into the allowed range.
    mInnerN = UVector3(-ci, 0.0f, si);
    // An inner limit of 30 degrees and a post of length 2 give mInnerN = (-0.866, 0, 0.5) and
    // mInnerR = (1, 0, 1.732).
    mInnerR = UVector3(length * si, 0.0f, length * ci);
    mOuterN = UVector3(co, 0.0f, so);
    mOuterR = UVector3(-length * so, 0.0f, length * co);
}

void Articulation::Constraint::Resolve(const UVector3 &fulcrum)
{
    if (!mEnabled)
        return;
    const IEntity *male = mMale.mEntity;
    // The male hook already lies on the fulcrum, so the arm cancels out of d and leaves just the
    // turned post.
    UVector3 post = ToWorld(mPost + mMale.mArm, male->GetRotation()) + male->GetPosition();
    UVector3 d = post - fulcrum;
    Quaternion female = Orientation(mFemale.mEntity);
    // c takes frame vectors to the world and cInv brings them back. The conjugate is the inverse
    // only for unit quaternions, so the orientations must stay normalized.
    Quaternion c = female * mOrientation;
    Quaternion cInv = c.Conjugate();
    if (mType == HYPERBOLIC || mType == CONICAL)
    {
        // Turn the frame about its X (and for a cone its Z) axis to follow the post, so that only
        // the angle about the frame's Y axis is limited.
        UVector3 l = cInv.Rotate(d);
        // For HYPERBOLIC, l = (0, 1, 1) gives a1 = 0.125, and the turn by -a1 lays the frame's Z
        // axis along (0, 0.707, 0.707), right under the post.
        float a1 = VU0_Atan2(l.y, l.z);
        Quaternion q = Quaternion::AxisTurns(kAxisX, -a1);
        if (mType == CONICAL)
        {
            float a2 = VU0_Atan2(l.y, l.x);
            q = Quaternion::AxisTurns(kAxisZ, a2) * q;
        }
        // Only the local c takes the extra turn; mOrientation stays as built, so the next step
        // starts from the same frame.
        c = female * (mOrientation * q);
        cInv = c.Conjugate();
    }
    UVector3 l = cInv.Rotate(d);
    // Zero along +Z, growing towards +X: l = (1, 0, 1) gives 0.125. With mInnerA = 0.1 that is
    // past the limit and delta is -0.025; l = (-1, 0, 1) with mOuterA = 0.1 gives delta = +0.025.
    float angle = VU0_Atan2(l.x, l.z);
    // Strict tests: a post exactly at a limit is left alone.
    if (angle > mInnerA)
        React(mInnerN, mInnerR, fulcrum, mInnerA - angle, c, cInv);
    else if (angle < -mOuterA)
        React(mOuterN, mOuterR, fulcrum, -mOuterA - angle, c, cInv);
}

void Articulation::Constraint::Rotate(Lever &lever, const Quaternion &c, const Quaternion &cInv,
                                      const UVector3 &fulcrum, float t)
{
    Quaternion q = Quaternion::AxisTurns(kAxisY, t);
    // c * q * cInv carries the Y turn from the limit frame into the world. Normalizing keeps
    // rounding from building up over many steps.
    Quaternion turned = (((c * q) * cInv) * Orientation(lever.mEntity)).Normalized();
    lever.mEntity->SetOrientation(turned.ToVector4());
    // The turn was about the entity's position and swung its hook off the fulcrum, so the entity
    // is shifted back without turning again.
    lever.SetFulcrum(fulcrum, false);
}

bool Articulation::Constraint::React(const UVector3 &n, const UVector3 &r, const UVector3 &fulcrum, float delta,
                                     const Quaternion &c, const Quaternion &cInv)
{
    IEntity *female = mFemale.mEntity;
    IEntity *male = mMale.mEntity;
    if (!mMale.mImmoblie && !mFemale.mImmoblie)
    {
        float w = FemaleWeight(female, male);
        // The two turns share the correction by mass and differ by delta: w = 0.75 and delta =
        // -0.04 turn the female by +0.01 and the male by -0.03, which lowers the post's angle in
        // the frame by 0.04.
        Rotate(mFemale, c, cInv, fulcrum, (w - 1.0f) * delta);
        Rotate(mMale, c, cInv, fulcrum, w * delta);
        Collision::Plane plane;
        plane.normal = c.Rotate(n);
        plane.point = c.Rotate(r) + fulcrum;
        plane.friction = Collision::Friction(0.0f, 0.0f);
        // Built after both turns, when the entities already stand in their corrected poses.
        Collision::Moment mm(male);
        Collision::Moment mf(female);
        mm.MakeImmobile(mMale.mImmoblie, 0.0f);
        mf.MakeImmobile(mFemale.mImmoblie, 0.0f);
        if (mm.React(mf, plane, kJointPasses))
        {
            TakeVelocities(male, mm);
            TakeVelocities(female, mf);
        }
    }
    else if (mMale.mImmoblie)
    {
        Rotate(mFemale, c, cInv, fulcrum, -delta);
        // Stop the spin that would carry the post further out.
        UVector3 spin = cInv.Rotate(female->GetAngularVelocity());
        // A positive female spin lowers the post's angle. Past the inner limit delta is negative,
        // so spin.y = -2 with delta = -0.05 gives +0.1 and is stopped, while spin.y = +2 closes
        // the gap and is kept.
        if (spin.y * delta > 0.0f)
        {
            spin.y = 0.0f;
            female->SetAngularVelocity(c.Rotate(spin));
        }
    }
    else
    {
        Rotate(mMale, c, cInv, fulcrum, delta);
        UVector3 spin = cInv.Rotate(male->GetAngularVelocity());
        // The test is reversed because the male carries the post itself: with delta = -0.05,
        // spin.y = +2 drives it outwards. Spin about the frame's X and Z axes is kept.
        if (spin.y * delta < 0.0f)
        {
            spin.y = 0.0f;
            male->SetAngularVelocity(c.Rotate(spin));
        }
    }
    return true;
}

// ---- Joint ----

void *Articulation::Joint::operator new(std::size_t size)
{
    return gFastMem.Alloc(static_cast<unsigned>(size), "Articulation::Joint");
}

void Articulation::Joint::operator delete(void *p, std::size_t size)
{
    gFastMem.Free(p, static_cast<unsigned>(size), "Articulation::Joint");
}

Articulation::Joint::Joint(IEntity *female, const UMath::Vector3 &femaleArm, IEntity *male,
                           const UMath::Vector3 &maleArm, eJointFlags flags)
    : mFemale(female, femaleArm, (flags & JF_IMMOBILE_FEMALE) != 0),
      mMale(male, maleArm, (flags & JF_IMMOBILE_MALE) != 0),
      mHandle(reinterpret_cast<HJOINT__ *>(static_cast<std::uintptr_t>(mNextHandle)))
{
    // Steps of 4 from 1 keep handles odd, so none equals null.
    mNextHandle += 4;
}

Articulation::Joint::~Joint()
{
    while (!mConstraints.IsEmpty())
        delete static_cast<Constraint *>(mConstraints.RemoveHead());
}

void Articulation::Joint::AddConstraint(const UMath::Matrix4 &frame, float innerDegrees, float outerDegrees,
                                        IEntity *entity, const UMath::Vector3 &post, eConstraint type)
{
    // An entity that is not the joint's female is taken as its male, without a check. The
    // constraint's female is the side named here, so it can be the joint's male lever.
    Lever &own = mFemale.mEntity == entity ? mFemale : mMale;
    Lever &other = &own == &mFemale ? mMale : mFemale;
    // The constraint keeps references to this joint's levers, so a Joint must stay at its address
    // and outlive its constraints.
    mConstraints.AddTail(new Constraint(frame, innerDegrees, outerDegrees, own, other, post, type));
}

void Articulation::Joint::Resolve()
{
    if (mFemale.mEntity == nullptr || mMale.mEntity == nullptr)
        return;
    if (mFemale.mImmoblie && mMale.mImmoblie)
        return;
    UVector3 hookF = mFemale.GetHookPoint();
    UVector3 hookM = mMale.GetHookPoint();
    // Masses 1500 (female) and 500 give w = 0.75; hooks at x = 0 and x = 4 then meet at x = 1, the
    // female moving 1 and the male 3. An immobile side gets the whole weight, which puts the
    // fulcrum on its own hook.
    float w = mMale.mImmoblie ? 0.0f : (mFemale.mImmoblie ? 1.0f : FemaleWeight(mFemale.mEntity, mMale.mEntity));
    UVector3 fulcrum = hookF * w + hookM * (1.0f - w);
    mFemale.SetFulcrum(fulcrum, !mFemale.mImmoblie);
    mMale.SetFulcrum(fulcrum, !mMale.mImmoblie);

    // Velocities are solved only after both hooks coincide, so the pin is a point the two entities
    // really share.
    Collision::Joint pin;
    pin.fulcrum = fulcrum;
    if (!mFemale.mImmoblie && !mMale.mImmoblie)
    {
        Collision::Moment mf(mFemale.mEntity);
        Collision::Moment mm(mMale.mEntity);
        if (mf.React(mm, pin, kJointPasses))
        {
            TakeVelocities(mFemale.mEntity, mf);
            TakeVelocities(mMale.mEntity, mm);
        }
    }
    else
    {
        Lever &mobile = mMale.mImmoblie ? mFemale : mMale;
        Collision::Moment moment(mobile.mEntity);
        if (moment.React(pin, kJointPasses))
            TakeVelocities(mobile.mEntity, moment);
    }

    // Limits come last: they need the final fulcrum, and their turns keep the hooks on it.
    for (Constraint *c = mConstraints.GetHead(); !mConstraints.EndOfList(c); c = c->GetNext())
        c->Resolve(fulcrum);
}

// ---- Articulation ----

HJOINT__ *Articulation::Create(IEntity *female, const UMath::Vector3 &femaleArm, IEntity *male,
                               const UMath::Vector3 &maleArm, eJointFlags flags)
{
    // Both releases come before the new joint is listed; afterwards they would destroy it too.
    Release(female);
    Release(male);
    Joint *joint = new Joint(female, femaleArm, male, maleArm, flags);
    Joints.AddTail(joint);
    return joint->mHandle;
}

void Articulation::Constrain(HJOINT__ *joint, IEntity *entity, const UMath::Matrix4 &frame, float innerDegrees,
                             float outerDegrees, const UMath::Vector3 &post, eConstraint type)
{
    for (Joint *j = Joints.GetHead(); !Joints.EndOfList(j); j = j->GetNext())
    {
        if (j->mHandle == joint)
        {
            j->AddConstraint(frame, innerDegrees, outerDegrees, entity, post, type);
            return;
        }
    }
}

void Articulation::Release(IEntity *entity)
{
    // Joints may lack an entity; releasing "no entity" must not tear those down.
    if (entity == nullptr)
        return;
    Joint *j = Joints.GetHead();
    while (!Joints.EndOfList(j))
    {
        // Taken before the delete, which frees the node holding the link.
        Joint *next = j->GetNext();
        if (j->Owns(entity))
        {
            j->Remove();
            delete j;
        }
        j = next;
    }
}

bool Articulation::IsJoined(const IEntity *a, const IEntity *b)
{
    // Both must be on the same joint; two entities joined to a common third do not count. A null
    // argument matches a joint side that has no entity.
    for (Joint *j = Joints.GetHead(); !Joints.EndOfList(j); j = j->GetNext())
    {
        if (j->Owns(a) && j->Owns(b))
            return true;
    }
    return false;
}

bool Articulation::IsJoined(const IEntity *a)
{
    for (Joint *j = Joints.GetHead(); !Joints.EndOfList(j); j = j->GetNext())
    {
        if (j->Owns(a))
            return true;
    }
    return false;
}

void Articulation::Resolve()
{
    // The next link is read after j->Resolve returns, so nothing called from there may destroy
    // that joint.
    for (Joint *j = Joints.GetHead(); !Joints.EndOfList(j); j = j->GetNext())
        j->Resolve();
}
} // namespace Dynamics
