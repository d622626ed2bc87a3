#pragma once
// The running race as the layers below ask about it: its parameters and their race type.
// TODO: the gameplay work completes this (the race parameters from the gameplay vault, the race
// status and its progress); until then a race is only its type, and none runs unless one is made.
#include "base/utl_listable.h"

namespace GRace
{
enum Type
{
    kRaceType_Drag = 2,
};
} // namespace GRace

class GRaceParameters
{
  public:
    explicit GRaceParameters(GRace::Type type) : mRaceType(type) {}
    GRace::Type GetRaceType() const { return mRaceType; }

  private:
    GRace::Type mRaceType;
};

// The status of the race being run; the one instance exists while a race does.
class GRaceStatus : public UTL::Collections::Singleton<GRaceStatus>
{
  public:
    explicit GRaceStatus(GRaceParameters *parameters)
        : UTL::Collections::Singleton<GRaceStatus>(this), mRaceParameters(parameters)
    {
    }
    GRaceParameters *GetRaceParameters() const { return mRaceParameters; }

  private:
    GRaceParameters *mRaceParameters;
};
