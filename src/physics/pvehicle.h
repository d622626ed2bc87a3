#pragma once
// PVehicle: the simulated vehicle; created by name ("PVehicle") through the simable factory from a
// VehicleParams record named "BASE".
// TODO: the vehicle-object work completes this class (its params, construction, behaviours and
// IVehicle); until then the factory's prototype creates nothing.
#include "sim/sim_param.h"

class ISimable;

class PVehicle
{
  public:
    static ISimable *Construct(Sim::Param params);
};
