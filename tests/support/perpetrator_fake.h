#pragma once
// PerpetratorFake: a perpetrator with the heat, pursuit level, pursuit flag and 911 call time the
// test sets (no escalation or support tables, no racer, nothing hidden, no reputation); the cost
// to the state and the 911 call time it is given are kept.
#include "ai/iperpetrator.h"
#include "attrib/attrib_classes.h"

namespace testsupport
{
class PerpetratorFake : public IPerpetrator
{
  public:
    explicit PerpetratorFake(UTL::COM::Object *owner) : IPerpetrator(owner) {}

    float GetHeat() const override { return heat; }
    void SetHeat(float h) override { heat = h; }
    const Attrib::Gen::pursuitescalation *GetPursuitEscalationAttrib() const override { return nullptr; }
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override
    {
        return level.IsValid() ? &level : nullptr;
    }
    const Attrib::Gen::pursuitsupport *GetPursuitSupportAttrib() const override { return nullptr; }
    void AddCostToState(int cost) override { costToState += cost; }
    int GetCostToState() const override { return costToState; }
    void SetCostToState(int cost) override { costToState = cost; }
    bool IsRacing() const override { return false; }
    bool IsBeingPursued() const override { return pursued; }
    bool IsHiddenFromCars() const override { return false; }
    bool IsHiddenFromHelicopters() const override { return false; }
    bool IsPartiallyHidden(float &) const override { return false; }
    void AddToPendingRepPointsFromCopDestruction(int) override {}
    void AddToPendingRepPointsNormal(int) override {}
    int GetPendingRepPointsNormal() const override { return 0; }
    int GetPendingRepPointsFromCopDestruction() const override { return 0; }
    void ClearPendingRepPoints() override {}
    void SetRacerInfo(GRacerInfo *) override {}
    GRacerInfo *GetRacerInfo() const override { return nullptr; }
    float GetLastTrafficHitTime() const override { return 0.0f; }
    void Set911CallTime(float t) override { callTime911 = t; }
    float Get911CallTime() const override { return callTime911; }

    float heat = 1.0f;
    Attrib::Gen::pursuitlevels level; // invalid: no level
    bool pursued = false;
    int costToState = 0;
    float callTime911 = 0.0f;
};
} // namespace testsupport
