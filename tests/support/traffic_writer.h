#pragma once
// The "trafficpattern" attribute class for vault packs built in tests: a pattern's name, spawn
// time, street and highway speeds (mph) and its vehicle records, each naming a "pvehicle"
// collection, its spawn interval (s at spawn rate 1) and its instance limits.
//
//   schema/vault from an AIScenario's Extra:
//   testsupport::AddTrafficPatternClass(schema, vault);
//   testsupport::AddTrafficPattern(vault, {"default", 2.0f, 30.0f, 50.0f, {{"aicar", 1.0f}}});
#include "support/vault_writer.h"

#include <string>
#include <vector>

namespace testsupport
{
struct TrafficVehicleDesc
{
    std::string vehicle;           // pvehicle collection
    float rate = 1.0f;             // s between spawns of the type at spawn rate 1
    unsigned int maxInstances = 0; // 0: no limit
    unsigned int percent = 0;      // of the traffic budget; 0: no limit
};

struct TrafficPatternDesc
{
    std::string name;
    float spawnTime = 0.0f;    // s between creations of new cars
    float speedStreet = 30.0f; // mph
    float speedHighway = 50.0f;
    std::vector<TrafficVehicleDesc> vehicles;
    bool writeName = true; // CollectionName set to name
};

// The class and its record type, exported from vault.
void AddTrafficPatternClass(VaultSchema &schema, VaultDesc &vault);
// One TrafficPatternRecord's bytes.
AttribValue TrafficRecord(const TrafficVehicleDesc &vehicle);
CollectionDesc &AddTrafficPattern(VaultDesc &vault, const TrafficPatternDesc &pattern);
} // namespace testsupport
