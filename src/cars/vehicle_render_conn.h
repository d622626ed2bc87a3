#pragma once
// The vehicle render connections as the car pool reaches them.
// TODO: the vehicle render connections complete this (each loaded connection of the type rebuilds
// its render info, then the front-end cars); until no connection exists there is nothing to refresh.
#include "cars/car_part_names.h"

class VehicleRenderConn
{
  public:
    // Every connection of the type, or of every type for CARTYPE_NONE, after its car data moved or
    // was unloaded.
    static void RefreshAllRenderInfo(CarType) {}
};
