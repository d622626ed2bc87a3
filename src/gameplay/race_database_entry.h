#pragma once
// The race catalogue as the region load reads it: the race to start directly, and its type.
// TODO: the gameplay subsystem completes this (the catalogue built by GRaceDatabase::Init from
// the gameplay vault); until then no startup race exists unless one is set.

enum GRaceType
{
    kRaceType_Drag = 2,
};

class GRaceParameters
{
  public:
    GRaceType GetRaceType() const { return mRaceType; }

    GRaceType mRaceType = kRaceType_Drag;
};

class GRaceDatabase
{
  public:
    // Null when no race starts directly.
    GRaceParameters *GetStartupRace() { return mStartupRace; }

    GRaceParameters *mStartupRace = nullptr;
    static inline GRaceDatabase *mObj = nullptr;
};
