/*
 * Hashes the mechanic and vehicle class names into the global keys that vehicles are compared and
 * looked up by, and holds the table that picks an AI behaviour for a driver. FindAIBehavior walks
 * that table from the top and returns the first signature that fits. The objects in the unnamed
 * namespace exist for their constructors, which run during static initialisation and receive the
 * functions that construct simables, start and stop sub-systems, and load and unload spawner
 * chunks.
 */
#include "physics/physics_tables.h"

#include "base/chunk.h"
#include "physics/behavior.h"
#include "physics/explosion.h"
#include "physics/pvehicle.h"
#include "physics/rigid_body.h"
#include "physics/scenery_model.h"
#include "physics/smackable.h"
#include "physics/smokeable_spawner.h"
#include "physics/vehicle_class.h"
#include "sim/isimable.h"
#include "sim/sim_subsystem.h"
#include "vehicle/vehicle_system.h"

const Attrib::StringKey BEHAVIOR_MECHANIC_AI("BEHAVIOR_MECHANIC_AI");
const Attrib::StringKey BEHAVIOR_MECHANIC_RIGIDBODY("BEHAVIOR_MECHANIC_RIGIDBODY");
const Attrib::StringKey BEHAVIOR_MECHANIC_INPUT("BEHAVIOR_MECHANIC_INPUT");
const Attrib::StringKey BEHAVIOR_MECHANIC_SUSPENSION("BEHAVIOR_MECHANIC_SUSPENSION");
const Attrib::StringKey BEHAVIOR_MECHANIC_ENGINE("BEHAVIOR_MECHANIC_ENGINE");
const Attrib::StringKey BEHAVIOR_MECHANIC_DAMAGE("BEHAVIOR_MECHANIC_DAMAGE");
const Attrib::StringKey BEHAVIOR_MECHANIC_DRAW("BEHAVIOR_MECHANIC_DRAW");
const Attrib::StringKey BEHAVIOR_MECHANIC_AUDIO("BEHAVIOR_MECHANIC_AUDIO");
const Attrib::StringKey BEHAVIOR_MECHANIC_EFFECTS("BEHAVIOR_MECHANIC_EFFECTS");
const Attrib::StringKey BEHAVIOR_MECHANIC_RESET("BEHAVIOR_MECHANIC_RESET");

const UCrc32 VehicleClass::CAR("CAR");
const UCrc32 VehicleClass::SUBMARINE("SUBMARINE");
const UCrc32 VehicleClass::CHOPPER("CHOPPER");
const UCrc32 VehicleClass::BIKE("BIKE");
const UCrc32 VehicleClass::BOAT("BOAT");
const UCrc32 VehicleClass::SNOWMOBILE("SNOWMOBILE");
const UCrc32 VehicleClass::HOVER("HOVER");
const UCrc32 VehicleClass::PLANE("PLANE");
const UCrc32 VehicleClass::TANK("TANK");
const UCrc32 VehicleClass::TRAILER("TRAILER");
const UCrc32 VehicleClass::TRAIN("TRAIN");
const UCrc32 VehicleClass::TRANSPORT("TRANSPORT");
const UCrc32 VehicleClass::RC("RC");
const UCrc32 VehicleClass::TRACTOR("TRACTOR");

// After VehicleClass in this file, so that the class keys are set when the rows are built.
const AIBehaviorEntry ai_behaviors[] = {
    {DRIVER_NONE, UCrc32(), UCrc32("AIVehicleEmpty")},
    {DRIVER_NIS, UCrc32(), UCrc32("AIVehicleEmpty")},
    {DRIVER_RACER, UCrc32(), UCrc32("AIVehicleRacecar")},
    {DRIVER_TRAFFIC, UCrc32(), UCrc32("AIVehicleTraffic")},
    {DRIVER_COP, VehicleClass::CHOPPER, UCrc32("AIVehicleHelicopter")},
    {DRIVER_COP, UCrc32(), UCrc32("AIVehicleCopCar")},
    {DRIVER_HUMAN, UCrc32(), UCrc32("AIVehicleHuman")},
    {DRIVER_REMOTE, UCrc32(), UCrc32("AIVehicleHuman")},
    {DRIVER_NONE, UCrc32(), UCrc32()},
};

// The first match wins, so a row for one vehicle class must stand before the any-class row of the
// same driver. DRIVER_COP with CHOPPER stops at AIVehicleHelicopter; with CAR it passes that row
// and gets AIVehicleCopCar.
UCrc32 FindAIBehavior(DriverClass driverClass, const UCrc32 &vehicleClass)
{
    // The null signature alone marks the end, because the last row's DRIVER_NONE is a real driver
    // class too. A row added with a null signature would hide the rows after it.
    for (const AIBehaviorEntry *row = ai_behaviors; !(row->mSignature == UCrc32()); ++row)
        if (row->mDriverClass == driverClass && (row->mVehicleClass == UCrc32() || row->mVehicleClass == vehicleClass))
            return row->mSignature;
    return ai_behaviors[0].mSignature;
}

namespace
{
// Callers reach a constructor by its name, as PlaceableScenery::Place does with "Smackable", so a
// name changed here must change there too.
ISimable::Prototype gExplosionPrototype(UCrc32("Explosion"), &Explosion::Construct);
ISimable::Prototype gPVehiclePrototype(UCrc32("PVehicle"), &PVehicle::Construct);
ISimable::Prototype gSmackablePrototype(UCrc32("Smackable"), &Smackable::Construct);

Sim::SubSystem gRigidBodySystem("RigidBody", &RigidBody::InitRigidBodySystem, &RigidBody::ShutdownRigidBodySystem);
Sim::SubSystem gVehicleSystem("VehicleSystem", &VehicleSystem::Init, &VehicleSystem::Shutdown);
Sim::SubSystem gSceneryModelSystem("SceneryModel", &SceneryModel::InitSystem, &SceneryModel::RestoreSystem);

bChunkLoader gSmokeableSpawnerLoader(SmokeableSpawnerPack::kChunkID, &SmokeableSpawnerPack::Loader,
                                     &SmokeableSpawnerPack::Unloader);
} // namespace
