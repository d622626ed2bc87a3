/*
 * Abstract interface through which an engine reports its kind of forced induction, its spool and
 * its present and maximum pressure.
 */
#pragma once
#include "base/utl_com.h"

enum eInductionType
{
    // EngineTraffic reports this kind, with 0 for spool and pressures.
    INDUCTION_NONE = 0,
    INDUCTION_TURBO_CHARGER = 1,
    INDUCTION_SUPER_CHARGER = 2,
};

// Forced induction of an engine (turbo or supercharger); pressures in PSI.
class IInductable : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IInductable(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IInductable() override {}

    virtual eInductionType InductionType() const = 0;
    virtual float InductionSpool() const = 0;
    virtual float GetInductionPSI() const = 0;
    virtual float GetMaxInductionPSI() const = 0;
};
