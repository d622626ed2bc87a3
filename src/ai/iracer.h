#pragma once
#include "base/umath.h"
#include "base/utl_com.h"
#include "physics/ivehicle.h"

// Where and how a racer starts: placed on the ground at Position facing Direction (world m, unit)
// at Speed (m/s), with heat HeatLevel (at least 1).
struct RacePreparationInfo
{
    static constexpr unsigned int RESET_DAMAGE = 1; // Flags: repair the car

    UMath::Vector3 Position;
    float Speed;
    UMath::Vector3 Direction;
    float HeatLevel;
    unsigned int Flags;
};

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
