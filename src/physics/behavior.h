#pragma once
// Behaviors: the replaceable pieces of a physics object's work, at most one per mechanic (rigid
// body, input, engine, suspension, damage, draw, audio, AI, effects, reset). A behaviour is created
// by its owner's LoadBehavior through the behaviour factory, by the 32-bit signature of its
// prototype's name, and is owned and destroyed by that owner. It publishes the interfaces others
// reach it by (IRigidBody, ISuspension, ...) in its owner's interface list, and runs from its
// owner's "Physics" task in ascending priority: the index of its mechanic in the owner's
// BEHAVIOR_ORDER attribute. Allocated from the small-object allocator. Main thread only.
#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "base/utl_com.h"
#include "sim/sim_object.h"
#include "sim/sim_param.h"

#include <cstddef>

class IAttachable;
class ISimable;
class IVehicle;
class PhysicsObject;
struct HSIMPROFILE__;

namespace Attrib
{
class Instance;
}

namespace CollisionGeometry
{
struct Bounds;
}

namespace UMath
{
struct Matrix4;
struct Vector3;
} // namespace UMath

// The ten mechanics, each the key of its own name ("BEHAVIOR_MECHANIC_AI", ...). Mechanics are
// compared by the 32-bit hash. Built by static constructors: other static initialisers do not
// read them.
extern const Attrib::StringKey BEHAVIOR_MECHANIC_AI;
extern const Attrib::StringKey BEHAVIOR_MECHANIC_RIGIDBODY;
extern const Attrib::StringKey BEHAVIOR_MECHANIC_INPUT;
extern const Attrib::StringKey BEHAVIOR_MECHANIC_SUSPENSION;
extern const Attrib::StringKey BEHAVIOR_MECHANIC_ENGINE;
extern const Attrib::StringKey BEHAVIOR_MECHANIC_DAMAGE;
extern const Attrib::StringKey BEHAVIOR_MECHANIC_DRAW;
extern const Attrib::StringKey BEHAVIOR_MECHANIC_AUDIO;
extern const Attrib::StringKey BEHAVIOR_MECHANIC_EFFECTS;
extern const Attrib::StringKey BEHAVIOR_MECHANIC_RESET;

// The mechanic key as LoadBehavior and the other mechanic operations take it.
inline UCrc32 MechanicKey(const Attrib::StringKey &mechanic)
{
    return UCrc32(mechanic.GetHash32());
}

// The construction arguments of a behaviour; the references live only during construction.
struct BehaviorParams
{
    BehaviorParams(const Sim::Param &params, PhysicsObject *owner, const UCrc32 &signature, const UCrc32 &mechanic)
        : fparams(params), fowner(owner), fSig(signature), fMechanic(mechanic)
    {
    }

    const Sim::Param &fparams; // as given to LoadBehavior
    PhysicsObject *fowner;
    const UCrc32 &fSig;      // the signature it is created under
    const UCrc32 &fMechanic; // the mechanic it fills
};

template <typename Record>
struct BehaviorParamRecord;

class Behavior : public Sim::Object, public UTL::COM::Factory<const BehaviorParams &, Behavior, UCrc32>
{
  public:
    // Key of the attribute BEHAVIOR_ORDER: the owner's mechanics in running order.
    static constexpr unsigned int kBehaviorOrderKey = 0x104E9D16;

    static void *operator new(std::size_t size);
    static void operator delete(void *behavior, std::size_t size);

    // Room for numInterfaces of the behaviour's own besides its base's.
    Behavior(const BehaviorParams &params, unsigned int numInterfaces);
    ~Behavior() override;

    virtual void Reset() = 0;
    virtual int GetPriority() const { return mPriority; }
    virtual void OnOwnerAttached(IAttachable *) {}
    virtual void OnOwnerDetached(IAttachable *) {}
    virtual void OnTaskSimulate(float) {}
    virtual void OnBehaviorChange(const UCrc32 &) {}
    virtual void OnPause() {}
    virtual void OnUnPause() {}

    const UCrc32 &GetMechanic() const { return mMechanic; }
    const UCrc32 &GetSignature() const { return mSignature; }
    bool IsPaused() const { return mPaused; }
    PhysicsObject *GetOwner() const { return mOwner; }
    // A change of state calls OnPause or OnUnPause; the same state again calls nothing.
    void Pause(bool pause);

    // The index of the first element of the attributes' BEHAVIOR_ORDER naming mechanic, or the
    // array's length when none does (0 when the array is missing or empty).
    static int PriorityOf(const Attrib::Instance &attributes, const UCrc32 &mechanic);

    // The record of type T that params carries: only a param named "BASE" of T's type; null for
    // any other, so that a class given no valid record creates nothing.
    template <typename T>
    static const T *FetchParams(const Sim::Param &params)
    {
        if (!(params.mName == BaseParamName()))
            return nullptr;
        if (!(params.mType == T::TypeName()))
        {
            ReportParamType(params, T::TypeName());
            return nullptr;
        }
        return static_cast<const T *>(static_cast<const BehaviorParamRecord<T> *>(params.mData));
    }
    static UCrc32 BaseParamName();

  protected:
    bool mPaused;
    PhysicsObject *mOwner;
    ISimable *mIOwner; // null without an owner
    const UCrc32 mMechanic;
    const UCrc32 mSignature;
    int mPriority;
    HSIMPROFILE__ *mProfile; // no profiler is attached

  private:
    static void ReportParamType(const Sim::Param &params, const UCrc32 &expected);
};

// A behaviour of a vehicle: it also holds the owner's IVehicle, looked up once at construction
// (null when the owner is no vehicle).
class VehicleBehavior : public Behavior
{
  public:
    VehicleBehavior(const BehaviorParams &params, unsigned int numInterfaces);
    ~VehicleBehavior() override;

    IVehicle *GetVehicle() const { return mVehicle; }

  protected:
    IVehicle *mVehicle;
};

// The parameter records a behaviour class may require. Each is a Sim::Param named "BASE" whose type
// is its TypeName and whose data is the record itself; it is handed to LoadBehavior as it stands
// and read during the call only, so records are not copied.
template <typename Record>
struct BehaviorParamRecord : public Sim::Param
{
    BehaviorParamRecord() : Sim::Param(Record::TypeName(), Behavior::BaseParamName(), this) {}
    BehaviorParamRecord(const BehaviorParamRecord &) = delete;
    BehaviorParamRecord &operator=(const BehaviorParamRecord &) = delete;
};

struct AIParams : public BehaviorParamRecord<AIParams>
{
    static UCrc32 TypeName();
};

// A full rigid body's start state. Units: metres, m/s, rad/s, kilograms.
struct RBComplexParams : public BehaviorParamRecord<RBComplexParams>
{
    RBComplexParams(const UMath::Vector3 &initPos, const UMath::Vector3 &initVel, const UMath::Vector3 &initAngVel,
                    const UMath::Matrix4 &initMat, float initMass, const UMath::Vector3 &initMoment,
                    const UMath::Vector3 &dimension, bool active, const CollisionGeometry::Bounds *geoms,
                    unsigned int collisionMask)
        : finitPos(initPos), finitVel(initVel), finitAngVel(initAngVel), finitMat(initMat), finitMass(initMass),
          finitMoment(initMoment), fdimension(dimension), factive(active), fgeoms(geoms), fCollisionMask(collisionMask)
    {
    }
    static UCrc32 TypeName();

    const UMath::Vector3 &finitPos;
    const UMath::Vector3 &finitVel;
    const UMath::Vector3 &finitAngVel;
    const UMath::Matrix4 &finitMat;
    float finitMass;
    const UMath::Vector3 &finitMoment; // diagonal inertia
    const UMath::Vector3 &fdimension;  // half extents
    bool factive;
    const CollisionGeometry::Bounds *fgeoms;
    unsigned int fCollisionMask;
};

// A simple (sphere) rigid body's start state.
struct RBSimpleParams : public BehaviorParamRecord<RBSimpleParams>
{
    RBSimpleParams(const UMath::Vector3 &initPos, const UMath::Vector3 &initVel, const UMath::Vector3 &initAngVel,
                   const UMath::Matrix4 &initMat, float initRadius, float initMass)
        : finitPos(initPos), finitVel(initVel), finitAngVel(initAngVel), finitMat(initMat), finitRadius(initRadius),
          finitMass(initMass)
    {
    }
    static UCrc32 TypeName();

    const UMath::Vector3 &finitPos;
    const UMath::Vector3 &finitVel;
    const UMath::Vector3 &finitAngVel;
    const UMath::Matrix4 &finitMat;
    float finitRadius; // metres
    float finitMass;   // kilograms
};

struct SuspensionParams : public BehaviorParamRecord<SuspensionParams>
{
    static UCrc32 TypeName();
};

struct EngineParams : public BehaviorParamRecord<EngineParams>
{
    static UCrc32 TypeName();
};

struct DamageParams : public BehaviorParamRecord<DamageParams>
{
    static UCrc32 TypeName();
};
