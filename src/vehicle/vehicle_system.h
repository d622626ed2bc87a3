#pragma once
// VehicleSystem: the simulation sub-system "VehicleSystem", and the vehicle behaviours' tuning
// tables set at start-up: the trailer's cornering force and the engine's clutch play.
#include "main/table.h"

class VehicleSystem
{
  public:
    // Start of the sub-system: the globals, then the vehicle globals; none needs setting up.
    static void Init();
    static void Shutdown();
    static void InitializeGlobals();
    static void InitializeVehicleGlobals();

    // A player's pedal within this of either end reads as that end (a tunable global).
    static float PAD_DEAD_ZONE;
};

// Cornering force factor of a trailer's tyres by slip angle, 0 to 12 degrees (in turns).
extern Table TrailerCorneringForce;
// Clutch play factor by the engine's scaled counter torque, in first and reverse gear.
extern Graph ClutchPlayTable;
