#pragma once
// Dynamics::Articulation: ball joints that pin pairs of dynamic entities together at a hook point
// (lever) on each, with optional angular limits (constraints) that keep a post of one entity
// within an angle range around an axis of the other. Resolve, once per step after the bodies have
// moved, puts both hook points back on a common fulcrum, cancels their relative velocity with the
// impulse solver (32 passes) and applies the limits. An entity belongs to at most one joint.
// Joints and constraints come from gFastMem; the joint list and the handle counter are the only
// global state; handles (1, 5, 9, ...) are never reused. Angles are in turns unless stated.
// Main simulation thread only.
#include "base/blist.h"
#include "base/umath.h"
#include "physics/uvector3.h"

#include <cstddef>

struct HJOINT__;

namespace Dynamics
{
class IEntity;

class Articulation
{
  public:
    enum eJointFlags
    {
        JF_NONE = 0,
        JF_IMMOBILE_MALE = 1,
        JF_IMMOBILE_FEMALE = 2,
    };

    enum eConstraint
    {
        PRISMATIC = 0,
        HYPERBOLIC = 1,
        CONICAL = 2,
    };

    // A rotation, (x, y, z, w); products are Hamilton products and rotating v means q v q*.
    struct Quaternion
    {
        float x, y, z, w;

        static Quaternion FromVector4(const UMath::Vector4 &v) { return {v.x, v.y, v.z, v.w}; }
        UMath::Vector4 ToVector4() const { return {x, y, z, w}; }
        // t turns about the unit axis.
        static Quaternion AxisTurns(const UMath::Vector3 &axis, float t);
        Quaternion operator*(const Quaternion &b) const;
        Quaternion Conjugate() const { return {-x, -y, -z, w}; }
        Quaternion Normalized() const;
        UVector3 Rotate(const UMath::Vector3 &v) const;
    };

    // One side of a joint: a hook point on an entity.
    class Lever
    {
      public:
        Lever(IEntity *entity, const UMath::Vector3 &arm, bool immobile)
            : mArm(arm), mEntity(entity), mImmoblie(immobile)
        {
        }
        // The hook point in the world.
        UVector3 GetHookPoint() const;
        // Moves the entity so that its hook point lies on the fulcrum; with rotate, first turns it
        // about its position until the arm points at the fulcrum.
        void SetFulcrum(const UVector3 &fulcrum, bool rotate);

        UVector3 mArm;    // hook point in the entity's frame, from its position, m
        IEntity *mEntity; // not owned
        bool mImmoblie;   // this side is treated as fixed
    };

    // An angular limit: the post (on the male side) stays within mInnerA and mOuterA around the +Z
    // axis of the constraint frame (fixed to the female side), turning about the frame's +Y axis.
    class Constraint : public bTNode<Constraint>
    {
      public:
        static void *operator new(std::size_t size);
        static void operator delete(void *p, std::size_t size);

        // frame: rows 0-2, relative to the female entity's orientation; limits in degrees; post in
        // the male entity's frame, added to the male lever's arm.
        Constraint(const UMath::Matrix4 &frame, float innerDegrees, float outerDegrees, Lever &female, Lever &male,
                   const UMath::Vector3 &post, eConstraint type);

        void Resolve(const UVector3 &fulcrum);

        Quaternion mOrientation; // the frame relative to the female entity's orientation
        UVector3 mInnerN;        // limit plane normals and radius points, in the frame
        UVector3 mInnerR;
        UVector3 mOuterN;
        UVector3 mOuterR;
        Lever &mFemale; // the lever of the entity the constraint was added for
        Lever &mMale;   // the other lever
        UVector3 mPost;
        float mInnerA; // limits, turns
        float mOuterA;
        bool mEnabled;
        eConstraint mType;

      private:
        // Turns the lever's entity by t turns about the frame's +Y axis, hook point kept on the fulcrum.
        void Rotate(Lever &lever, const Quaternion &c, const Quaternion &cInv, const UVector3 &fulcrum, float t);
        // Brings the post back by delta turns across the limit plane (n, r); always true.
        bool React(const UVector3 &n, const UVector3 &r, const UVector3 &fulcrum, float delta, const Quaternion &c,
                   const Quaternion &cInv);
    };

    class Joint : public bTNode<Joint>
    {
      public:
        static void *operator new(std::size_t size);
        static void operator delete(void *p, std::size_t size);

        Joint(IEntity *female, const UMath::Vector3 &femaleArm, IEntity *male, const UMath::Vector3 &maleArm,
              eJointFlags flags);
        ~Joint(); // destroys the constraints

        bool Owns(const IEntity *entity) const { return mFemale.mEntity == entity || mMale.mEntity == entity; }
        void AddConstraint(const UMath::Matrix4 &frame, float innerDegrees, float outerDegrees, IEntity *entity,
                           const UMath::Vector3 &post, eConstraint type);
        void Resolve();

        Lever mFemale;
        Lever mMale;
        HJOINT__ *mHandle;
        bTList<Constraint> mConstraints; // owned, in insertion order

        static unsigned int mNextHandle; // starts at 1, grows by 4
    };

    typedef bTList<Joint> JoinList;

    // Releases both entities from their joints first, then joins them; returns the new handle.
    static HJOINT__ *Create(IEntity *female, const UMath::Vector3 &femaleArm, IEntity *male,
                            const UMath::Vector3 &maleArm, eJointFlags flags);
    // Adds a limit to the joint with that handle; a handle that matches no joint does nothing.
    static void Constrain(HJOINT__ *joint, IEntity *entity, const UMath::Matrix4 &frame, float innerDegrees,
                          float outerDegrees, const UMath::Vector3 &post, eConstraint type);
    // Destroys every joint that owns the entity.
    static void Release(IEntity *entity);
    static bool IsJoined(const IEntity *a, const IEntity *b);
    static bool IsJoined(const IEntity *a);
    // Resolves every joint in creation order.
    static void Resolve();

  private:
    static JoinList Joints;
};
} // namespace Dynamics
