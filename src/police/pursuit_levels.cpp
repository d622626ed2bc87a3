#include "police/pursuit_levels.h"

#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "physics/ivehicle.h"

namespace
{
// Step 2 of the walk: true when the vehicle is chased and the walk is done.
bool Consider(IVehicle *vehicle, const Attrib::Gen::pursuitlevels *&result)
{
    IPerpetrator *perp = nullptr;
    IVehicleAI *ai = nullptr;
    if (!vehicle->QueryInterface(&perp) || !vehicle->QueryInterface(&ai))
        return false;
    const bool chased = ai->GetPursuit() != nullptr;
    if (result == nullptr || chased)
        result = perp->GetPursuitLevelAttrib();
    return chased;
}
} // namespace

const Attrib::Gen::pursuitlevels *GetGlobalPursuitLevelAttrib()
{
    const Attrib::Gen::pursuitlevels *result = nullptr;
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_PLAYERS))
        if (Consider(vehicle, result))
            return result;
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_RACERS))
    {
        const DriverClass driver = vehicle->GetDriverClass();
        if (driver != DRIVER_HUMAN && driver != DRIVER_REMOTE && Consider(vehicle, result))
            return result;
    }
    return result;
}

bool IsValidPursuitCarName(const char *name)
{
    // TODO: the ground-support and pursuit-level work checks name against the level's cops records.
    return name != nullptr && GetGlobalPursuitLevelAttrib() != nullptr;
}

const char *GetRandomValidCopCar()
{
    // TODO: the ground-support and pursuit-level work draws from the level's cops records; without
    // them the caller takes its default car.
    return nullptr;
}
