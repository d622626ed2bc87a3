/*
 * Gives callers one handle-keyed view of a chased driver's police state, so they need not know the
 * class behind it. Heat, cost to the state and the emergency call time are plain values with a
 * setter and a getter, while reputation points build up in two separate pending tallies that a
 * single call clears.
 */
#pragma once
#include "base/utl_com.h"

// Only pointers to this type and the attribute classes pass through the interface, so forward
// declarations do.
class GRacerInfo;

namespace Attrib
{
namespace Gen
{
class pursuitescalation;
class pursuitlevels;
class pursuitsupport;
} // namespace Gen
} // namespace Attrib

// A driver the police can chase: heat, pursuit attributes, cost to the state, hiding and reputation
// points.
class IPerpetrator : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IPerpetrator(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IPerpetrator() override {}

    virtual float GetHeat() const = 0;
    virtual void SetHeat(float heat) = 0;
    virtual const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const = 0;
    virtual const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const = 0;
    virtual const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const = 0;
    virtual void AddCostToState(int cost) = 0;
    virtual int GetCostToState() const = 0;
    virtual void SetCostToState(int cost) = 0;
    virtual bool IsRacing() const = 0;
    virtual bool IsBeingPursued() const = 0;
    virtual bool IsHiddenFromCars() const = 0;
    virtual bool IsHiddenFromHelicopters() const = 0;
    // The bool is the answer; the degree of hiding comes back through howHidden.
    virtual bool IsPartiallyHidden(float &howHidden) const = 0;
    virtual void AddToPendingRepPointsFromCopDestruction(int amount) = 0;
    virtual void AddToPendingRepPointsNormal(int amount) = 0;
    virtual int GetPendingRepPointsNormal() const = 0;
    virtual int GetPendingRepPointsFromCopDestruction() const = 0;
    // Takes no selector, so read both tallies before calling it.
    virtual void ClearPendingRepPoints() = 0;
    virtual void SetRacerInfo(GRacerInfo *info) = 0;
    virtual GRacerInfo *GetRacerInfo() const = 0;
    virtual float GetLastTrafficHitTime() const = 0;
    virtual void Set911CallTime(float time) = 0;
    virtual float Get911CallTime() const = 0;
};
