#include "physics/pvehicle.h"

// TODO: the vehicle-object work builds the vehicle here.
ISimable *PVehicle::Construct(Sim::Param)
{
    return nullptr;
}
