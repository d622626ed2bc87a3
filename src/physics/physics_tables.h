#pragma once
// The physics layer's start-up tables: the AI behaviour of each driver class. The registrations
// made beside them (simable prototypes "Explosion", "PVehicle" and "Smackable", the simulation
// sub-systems "RigidBody", "VehicleSystem" and "SceneryModel", the prop-spawner chunk loader, the
// mechanic keys and the vehicle classes) are reached through their factories, lists and globals.
#include "base/string_hash.h"
#include "physics/ivehicle.h"

// One row of ai_behaviors: the null vehicle class stands for any class.
struct AIBehaviorEntry
{
    DriverClass mDriverClass;
    UCrc32 mVehicleClass;
    UCrc32 mSignature; // the AI mechanic's behaviour; null in the terminating row
};

// Searched in order up to the terminating row.
extern const AIBehaviorEntry ai_behaviors[];

// The signature of the first row for the driver class whose vehicle class is any or vehicleClass;
// the first row's when no row matches.
UCrc32 FindAIBehavior(DriverClass driverClass, const UCrc32 &vehicleClass);
