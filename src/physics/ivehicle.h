/*
 * Declares what other code may ask of a vehicle or do to it, with the enumerations that its calls
 * and lists use. A vehicle is reached by handle from its owning object, or by category through the
 * lists that eVehicleList indexes, and GetSimable and GetAIVehiclePtr lead on to related
 * interfaces. Types of other layers are only declared here, so a caller that uses their contents
 * includes the defining headers itself.
 */
#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

class ISimable;
class IVehicleAI;
class UCrc32;
struct FECustomizationRecord;
// The car model of a vehicle; the car database defines it.
enum CarType : int;

namespace Attrib
{
namespace Gen
{
class pvehicle;
}
} // namespace Attrib

namespace Physics
{
struct Tunings;
}

namespace Physics
{
namespace Info
{
struct Performance;
}
} // namespace Physics

namespace UMath
{
struct Vector3;
}

namespace VehicleFX
{
// Light bits (LIGHT_LHEAD 1, ... LIGHT_COPS 0x7000); the vehicle effects define them.
enum ID : unsigned int;
} // namespace VehicleFX

// VEHICLE_MAX is the number of lists and not a list: 0 to 9 index the ten lists of IVehicle's
// ListableSet, so an eleventh goes in front of it as 10 and VEHICLE_MAX becomes 11.
enum eVehicleList
{
    VEHICLE_ALL = 0,
    VEHICLE_PLAYERS = 1,
    VEHICLE_AI = 2,
    VEHICLE_AIRACERS = 3,
    VEHICLE_AICOPS = 4,
    VEHICLE_AITRAFFIC = 5,
    VEHICLE_RACERS = 6,
    VEHICLE_REMOTE = 7,
    VEHICLE_INACTIVE = 8,
    VEHICLE_TRAILERS = 9,
    VEHICLE_MAX = 10,
};

enum DriverStyle
{
    STYLE_RACING = 0,
    STYLE_DRAG = 1,
};

enum PhysicsMode
{
    PHYSICS_MODE_INACTIVE = 0,
    PHYSICS_MODE_SIMULATED = 1,
    PHYSICS_MODE_EMULATED = 2,
};

// Who drives a vehicle.
enum DriverClass
{
    DRIVER_HUMAN = 0,
    DRIVER_TRAFFIC = 1,
    DRIVER_COP = 2,
    DRIVER_RACER = 3,
    // This value lies below DRIVER_NIS (5) and DRIVER_REMOTE (6), so comparing with less than
    // DRIVER_NONE does not test whether a vehicle has a driver.
    DRIVER_NONE = 4,
    DRIVER_NIS = 5,
    DRIVER_REMOTE = 6,
};

// A vehicle: its behaviours and their overrides, driver, physics mode, class, lights, speed and
// tunings; at most 10 in each vehicle list.
class IVehicle
    : public UTL::COM::IUnknown,
      public UTL::Collections::ListableSet<IVehicle, UTL::Limits::kVehiclesPerList, eVehicleList, VEHICLE_MAX>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    // The list set is default-constructed, unlike the Listable of IRigidBody, which is given this;
    // no list is named here for the vehicle.
    explicit IVehicle(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IVehicle() override {}

    virtual ISimable *GetSimable() = 0;
    virtual const ISimable *GetSimable() const = 0;
    virtual const UMath::Vector3 &GetPosition() const = 0;
    // The two keys are the same pair that PhysicsObject::LoadBehavior takes. Committing is a call
    // of its own, so several overrides can be set or removed first.
    virtual void SetBehaviorOverride(UCrc32 mechanic, UCrc32 signature) = 0;
    virtual void RemoveBehaviorOverride(UCrc32 mechanic) = 0;
    virtual void CommitBehaviorOverrides() = 0;
    virtual void SetStaging(bool staging) = 0;
    virtual bool IsStaging() const = 0;
    virtual void Launch() = 0;
    virtual float GetPerfectLaunch() const = 0;
    virtual void SetDriverStyle(DriverStyle style) = 0;
    virtual DriverStyle GetDriverStyle() const = 0;
    virtual void SetPhysicsMode(PhysicsMode mode) = 0;
    virtual PhysicsMode GetPhysicsMode() const = 0;
    virtual CarType GetModelType() const = 0;
    virtual bool IsSpooled() const = 0;
    virtual const UCrc32 &GetVehicleClass() const = 0;
    virtual const Attrib::Gen::pvehicle &GetVehicleAttributes() const = 0;
    virtual const char *GetVehicleName() const = 0;
    virtual unsigned int GetVehicleKey() const = 0;
    virtual void SetDriverClass(DriverClass driverClass) = 0;
    virtual DriverClass GetDriverClass() const = 0;
    virtual bool IsLoading() const = 0;
    virtual float GetOffscreenTime() const = 0;
    virtual float GetOnScreenTime() const = 0;
    virtual bool SetVehicleOnGround(const UMath::Vector3 &position, const UMath::Vector3 &forward) = 0;
    virtual void ForceStopOn(char mask) = 0;
    virtual void ForceStopOff(char mask) = 0;
    virtual char GetForceStop() const = 0;
    virtual float InShock() const = 0;
    virtual bool IsDestroyed() const = 0;
    virtual void Activate() = 0;
    virtual void Deactivate() = 0;
    virtual bool IsActive() const = 0;
    virtual float GetSpeedometer() const = 0;
    virtual float GetSpeed() const = 0;
    virtual void SetSpeed(float speed) = 0;
    virtual float GetAbsoluteSpeed() const = 0;
    // An ID may hold several bits: LIGHT_COPS, 0x7000, is 0x4000, 0x2000 and 0x1000 together, so
    // one call can name a group of lights.
    virtual bool IsGlareOn(VehicleFX::ID lights) const = 0;
    virtual void GlareOn(VehicleFX::ID lights) = 0;
    virtual void GlareOff(VehicleFX::ID lights) = 0;
    virtual bool IsCollidingWithSoftBarrier() const = 0;
    virtual IVehicleAI *GetAIVehiclePtr() const = 0;
    virtual float GetSlipAngle() const = 0;
    virtual const UMath::Vector3 &GetLocalVelocity() const = 0;
    virtual void ComputeHeading(UMath::Vector3 *heading) = 0;
    virtual bool IsAnimating() const = 0;
    virtual void SetAnimating(bool animating) = 0;
    virtual bool IsOffWorld() const = 0;
    virtual const FECustomizationRecord *GetCustomizations() const = 0;
    // A pointer, so null can stand for no tunings; SetTunings takes a reference and cannot express
    // that.
    virtual const Physics::Tunings *GetTunings() const = 0;
    virtual void SetTunings(const Physics::Tunings &tunings) = 0;
    virtual bool GetPerformance(Physics::Info::Performance &performance) const = 0;
    virtual const char *GetCacheName() const = 0;
};
