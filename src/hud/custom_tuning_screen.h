#pragma once
// The custom tuning screen of the pause menu ("Pause_Performance_Tuning.fng"): which of the seven
// tuning paths the car in use can be tuned on. A path needs its part upgraded; aerodynamics needs
// a spoiler or body kit other than the car's stock one. Main thread only.
#include "vehicle/tunings.h"

class FEPlayerCarDB;
struct FECarRecord;

class CustomTuningScreen
{
  public:
    // The car the tunings apply to: the career's current car in career mode, else the quick race's
    // selected car; null without the front-end database or a record for it.
    static FECarRecord *CarInUse(FEPlayerCarDB *&stable);
    // False without the car's customisation record.
    static bool IsTuningAvailable(FEPlayerCarDB *stable, const FECarRecord *car, Physics::Tunings::Path path);
};
