/*
 * Starts at the world origin facing +z, then lets the start-up race, when the race database exists
 * and has one, overwrite both position and direction.
 */
#include "track/world_start_location.h"

#include "base/umath.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"

void World_DEBUGStartLocation(UMath::Vector3 &position, UMath::Vector3 &direction)
{
    position = UMath::Vector3{0.0f, 0.0f, 0.0f};
    direction = UMath::Vector3{0.0f, 0.0f, 1.0f};
    const GRaceParameters *race = GRaceDatabase::mObj != nullptr ? GRaceDatabase::mObj->GetStartupRace() : nullptr;
    if (race == nullptr)
        return;
    race->GetStartPosition(position);
    race->GetStartDirection(direction);
}
