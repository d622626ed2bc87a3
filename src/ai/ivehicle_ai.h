/*
 * Declares the contract between a vehicle's AI and the code that steers, spawns or inspects it.
 * Callers set a drive target and speed, and the Do calls cover steering, gas and brake, reversing
 * and boost, either singly or through DoDriving with a flag mask. Navigators, pursuit, road block
 * and target are handed out as pointers, while goals and actions are identified by hashed names.
 */
#pragma once
#include "base/utl_com.h"

// Pointers and references need no full type, which keeps this widely usable header light to
// include.
class AITarget;
class AvoidableList;
class IPursuit;
class IRoadBlock;
class ISimable;
class IVehicle;
// Returned by value below. Declaring such a method works with an incomplete type, but code that
// calls or implements it needs the full definition.
class UCrc32;
class WRoadNav;
// Lane choices of a navigator reset (SELECT_VALID_LANE, SELECT_CENTER_LANE, ...); ai/ai_vehicle.h defines them.
enum eLaneSelection : int;

namespace Attrib
{
namespace Gen
{
class aivehicle;
}
} // namespace Attrib

namespace UMath
{
struct Vector3;
}

// The AI of a vehicle: its driving (targets, navigators, flags), goals and actions, spawning and
// skill.
class IVehicleAI : public UTL::COM::IUnknown
{
  public:
    // The address of this static function identifies the interface, so the key must be obtained
    // through this class and not through a base or sibling interface.
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    // Passes the owning object and the key to the base, which ties the interface to that owner.
    explicit IVehicleAI(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IVehicleAI() override {}

    virtual ISimable *GetSimable() const = 0;
    virtual IVehicle *GetVehicle() const = 0;
    virtual WRoadNav *GetSplinePath() = 0;
    virtual void SetReverseOverride(float time) = 0;
    virtual bool GetReverseOverride() const = 0;
    virtual unsigned int GetDriveFlags() const = 0;
    virtual void ClearDriveFlags() = 0;
    virtual void DoReverse() = 0;
    virtual void DoSteering() = 0;
    virtual void DoGasBrake() = 0;
    // flags is a mask that selects parts of the driving.
    virtual void DoDriving(unsigned int flags) = 0;
    virtual void DoNOS() = 0;
    virtual float GetDriveSpeed() const = 0;
    virtual void SetDriveSpeed(float speed) = 0;
    virtual void SetDriveTarget(const UMath::Vector3 &target) = 0;
    virtual float GetLookAhead() = 0;
    virtual const UMath::Vector3 &GetDriveTarget() const = 0;
    virtual WRoadNav *GetDriveToNav() = 0;
    virtual bool GetDrivableToDriveToNav() const = 0;
    virtual void ResetDriveToNav(eLaneSelection selection) = 0;
    // The three resets differ in how the place is given: a navigator, a segment with lane and time
    // step, or a world position with a heading. Each reports success, so check the result before
    // relying on the new placement.
    virtual bool ResetVehicleToRoadNav(WRoadNav *navigator) = 0;
    virtual bool ResetVehicleToRoadNav(short segment, char lane, float timeStep) = 0;
    virtual bool ResetVehicleToRoadPos(const UMath::Vector3 &position, const UMath::Vector3 &forward) = 0;
    virtual float GetPathDistanceRemaining() = 0;
    virtual AITarget *GetTarget() const = 0;
    virtual bool GetDrivableToTargetPos() const = 0;
    virtual const AvoidableList &GetAvoidableList() = 0;
    virtual void SetAvoidableRadius(float radius) = 0;
    virtual float GetTopSpeed() const = 0;
    virtual float GetAcceleration(float at) const = 0;
    // Both normals are output parameters, and the bool reports the outcome.
    virtual bool GetWorldAvoidanceInfo(float dT, UMath::Vector3 &leftNormal, UMath::Vector3 &rightNormal) const = 0;
    virtual WRoadNav *GetCollNav(const UMath::Vector3 &forward, float predictTime) = 0;
    virtual float GetLastSpawnTime() const = 0;
    virtual void SetSpawned() = 0;
    virtual void UnSpawn() = 0;
    virtual bool CanRespawn(bool respawnAvailable) = 0;
    virtual const Attrib::Gen::aivehicle &GetAttributes() const = 0;
    virtual void EnableSimplePhysics() = 0;
    virtual void DisableSimplePhysics() = 0;
    virtual IPursuit *GetPursuit() = 0;
    virtual IRoadBlock *GetRoadBlock() = 0;
    virtual const UMath::Vector3 &GetSeekAheadPosition() = 0;
    virtual const UMath::Vector3 &GetFarFuturePosition() = 0;
    virtual const UMath::Vector3 &GetFarFutureDirection() = 0;
    virtual WRoadNav *GetCurrentRoad() = 0;
    virtual WRoadNav *GetFutureRoad() = 0;
    virtual bool IsCurrentGoal(const UCrc32 &name) const = 0;
    virtual UCrc32 GetGoalName() const = 0;
    virtual bool IsCurrentAction(const UCrc32 &name) const = 0;
    virtual UCrc32 GetActionName() const = 0;
    virtual float GetSkill() const = 0;
    virtual float GetShortcutSkill() const = 0;
    virtual float GetPercentRaceComplete() const = 0;
};
