/*
 * Defines the abstract orders and queries for one pursuing vehicle. A pursuit gives it a target, a
 * place to hold and a goal for when it is in position, and reads back whether it is in formation,
 * in position or in sight of the target. The implementing class holds the state.
 */
#pragma once
#include "base/utl_com.h"

class AITarget;
class ISimable;
class UCrc32;

namespace UMath
{
struct Vector3;
}

enum SirenState
{
    // Off is -1 and 0 is the wail, so a zero-filled state does not mean a silent siren; initialise
    // it explicitly.
    SIREN_OFF = -1,
    SIREN_WAIL = 0,
    SIREN_YELP = 1,
    SIREN_SCREAM = 2,
    SIREN_DIE = 3,
};

// The AI of a pursuing vehicle (cop car or helicopter): patrol, road block, pursuit, formation,
// siren and sight of the target.
class IPursuitAI : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IPursuitAI(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IPursuitAI() override {}

    virtual void StartPatrol() = 0;
    virtual void StartRoadBlock() = 0;
    virtual void StartFlee() = 0;
    virtual void SetInPursuit(bool inPursuit) = 0;
    virtual bool GetInPursuit() const = 0;
    virtual void StartPursuit(AITarget *target, ISimable *targetSimable) = 0;
    virtual void DoInPositionGoal() = 0;
    virtual void EndPursuit() = 0;
    virtual AITarget *GetPursuitTarget() const = 0;
    virtual bool StartSupportGoal() = 0;
    virtual AITarget *PursuitRequest() = 0;
    virtual void SetInFormation(bool inFormation) = 0;
    virtual bool GetInFormation() const = 0;
    virtual void SetInPosition(bool inPosition) = 0;
    virtual bool GetInPosition() const = 0;
    // This offset, the in-position goal and the in-position offset below correspond to the three
    // parts of a PursuitFormation::TargetOffset slot, so they should be kept in step when a cop
    // changes slot.
    virtual void SetPursuitOffset(const UMath::Vector3 &offset) = 0;
    virtual const UMath::Vector3 &GetPursuitOffset() const = 0;
    virtual void SetInPositionGoal(const UCrc32 &goal) = 0;
    virtual const UCrc32 &GetInPositionGoal() const = 0;
    virtual void SetInPositionOffset(const UMath::Vector3 &offset) = 0;
    virtual const UMath::Vector3 &GetInPositionOffset() const = 0;
    virtual void SetBreaker(bool breaker) = 0;
    virtual bool GetBreaker() const = 0;
    virtual void SetChicken(bool chicken) = 0;
    virtual bool GetChicken() const = 0;
    virtual void SetDamagedByPerp(bool damaged) = 0;
    virtual bool GetDamagedByPerp() const = 0;
    virtual SirenState GetSirenState() const = 0;
    virtual float GetTimeSinceTargetSeen() const = 0;
    virtual void ZeroTimeSinceTargetSeen() = 0;
    virtual bool CanSeeTarget(AITarget *target) = 0;
    virtual const UCrc32 &GetSupportGoal() const = 0;
    // Takes the key by value, while the getter returns a reference into the object.
    virtual void SetSupportGoal(UCrc32 goal) = 0;
    // Has no argument, and the interface offers no matching call to clear the mark.
    virtual void SetWithinEngagementRadius() = 0;
    virtual bool WasWithinEngagementRadius() const = 0;
};
