/*
 * Each override here has std::abort() as its whole body and the class holds no state, so a call
 * that a derived test class leaves alone ends the whole process instead of returning a made-up
 * value. No exception is thrown, so the test cannot catch the stop, and neither destructors on the
 * stack nor fixture tear-down run. Construction only hands the owner to IVehicleAI, so an object
 * can be made and passed around until one of these methods is called.
 */
#pragma once
// AbortingVehicleAI: a vehicle AI whose every call stops the test. A test derives from it and
// overrides only what the code under test may ask, so an unexpected call shows at once.
#include "ai/ivehicle_ai.h"

#include <cstdlib>

namespace testsupport
{
class AbortingVehicleAI : public IVehicleAI
{
  public:
    explicit AbortingVehicleAI(UTL::COM::Object *owner) : IVehicleAI(owner) {}

    // std::abort() never returns, so methods with a result need no return statement, even those
    // that return a reference.
    ISimable *GetSimable() const override { std::abort(); }
    IVehicle *GetVehicle() const override { std::abort(); }
    WRoadNav *GetSplinePath() override { std::abort(); }
    // Setter and getter share nothing here: a test that overrides only this one still aborts in
    // GetReverseOverride.
    void SetReverseOverride(float) override { std::abort(); }
    bool GetReverseOverride() const override { std::abort(); }
    unsigned int GetDriveFlags() const override { std::abort(); }
    void ClearDriveFlags() override { std::abort(); }
    void DoReverse() override { std::abort(); }
    void DoSteering() override { std::abort(); }
    void DoGasBrake() override { std::abort(); }
    void DoDriving(unsigned int) override { std::abort(); }
    void DoNOS() override { std::abort(); }
    float GetDriveSpeed() const override { std::abort(); }
    void SetDriveSpeed(float) override { std::abort(); }
    void SetDriveTarget(const UMath::Vector3 &) override { std::abort(); }
    float GetLookAhead() override { std::abort(); }
    const UMath::Vector3 &GetDriveTarget() const override { std::abort(); }
    WRoadNav *GetDriveToNav() override { std::abort(); }
    bool GetDrivableToDriveToNav() const override { std::abort(); }
    void ResetDriveToNav(eLaneSelection) override { std::abort(); }
    // Overriding one of these two overloads hides the other for calls through the derived type;
    // calls through IVehicleAI still reach both.
    bool ResetVehicleToRoadNav(WRoadNav *) override { std::abort(); }
    bool ResetVehicleToRoadNav(short, char, float) override { std::abort(); }
    bool ResetVehicleToRoadPos(const UMath::Vector3 &, const UMath::Vector3 &) override { std::abort(); }
    float GetPathDistanceRemaining() override { std::abort(); }
    AITarget *GetTarget() const override { std::abort(); }
    bool GetDrivableToTargetPos() const override { std::abort(); }
    const AvoidableList &GetAvoidableList() override { std::abort(); }
    void SetAvoidableRadius(float) override { std::abort(); }
    float GetTopSpeed() const override { std::abort(); }
    // This is const, so an override that counts or records its calls needs mutable members or
    // storage outside the object.
    float GetAcceleration(float) const override { std::abort(); }
    bool GetWorldAvoidanceInfo(float, UMath::Vector3 &, UMath::Vector3 &) const override { std::abort(); }
    WRoadNav *GetCollNav(const UMath::Vector3 &, float) override { std::abort(); }
    float GetLastSpawnTime() const override { std::abort(); }
    void SetSpawned() override { std::abort(); }
    void UnSpawn() override { std::abort(); }
    bool CanRespawn(bool) override { std::abort(); }
    // An override returns a reference, so the attributes must outlive the call, for instance as a
    // member of the derived class and not a local.
    const Attrib::Gen::aivehicle &GetAttributes() const override { std::abort(); }
    void EnableSimplePhysics() override { std::abort(); }
    void DisableSimplePhysics() override { std::abort(); }
    IPursuit *GetPursuit() override { std::abort(); }
    IRoadBlock *GetRoadBlock() override { std::abort(); }
    const UMath::Vector3 &GetSeekAheadPosition() override { std::abort(); }
    const UMath::Vector3 &GetFarFuturePosition() override { std::abort(); }
    const UMath::Vector3 &GetFarFutureDirection() override { std::abort(); }
    WRoadNav *GetCurrentRoad() override { std::abort(); }
    WRoadNav *GetFutureRoad() override { std::abort(); }
    // Answered separately from GetGoalName: code that uses both needs both overridden, with
    // matching answers.
    bool IsCurrentGoal(const UCrc32 &) const override { std::abort(); }
    UCrc32 GetGoalName() const override { std::abort(); }
    bool IsCurrentAction(const UCrc32 &) const override { std::abort(); }
    UCrc32 GetActionName() const override { std::abort(); }
    float GetSkill() const override { std::abort(); }
    float GetShortcutSkill() const override { std::abort(); }
    float GetPercentRaceComplete() const override { std::abort(); }
};
} // namespace testsupport
