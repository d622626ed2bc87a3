#pragma once
#include "base/utl_com.h"
#include "physics/ivehicle.h"

struct RacePreparationInfo;

// A racer: prepared for, started in and taken out of a race.
class IRacer : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IRacer(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IRacer() override {}

    virtual void PrepareForRace(const RacePreparationInfo &info) = 0;
    virtual void StartRace(DriverStyle style) = 0;
    virtual void QuitRace() = 0;
};
