#include "vehicle/vehicle_system.h"

#include "base/bvector.h"

void VehicleSystem::Init()
{
    InitializeGlobals();
    InitializeVehicleGlobals();
}

// The vehicle layer keeps no global state across simulations: start and stop have nothing to do.
void VehicleSystem::Shutdown() {}

void VehicleSystem::InitializeGlobals() {}

void VehicleSystem::InitializeVehicleGlobals() {}

namespace
{
const float TrailerCorneringForceTable[] = {0.0f, 0.4f, 0.8f, 1.2f, 1.6f, 1.75f, 1.65f};

bVector2 ClutchPlayData[] = {
    {-10.0f, 1.0f}, {-7.5f, 0.96f}, {-3.5f, 0.925f}, {-0.3f, 0.875f}, {-0.05f, 0.0f},
};
} // namespace

Table TrailerCorneringForce(TrailerCorneringForceTable, 7, 0.0f, 12.0f * (1.0f / 360.0f));
Graph ClutchPlayTable(ClutchPlayData, 5);
float VehicleSystem::PAD_DEAD_ZONE = 0.05f;
