/*
 * Turns one table of traffic car specs into everything the city needs for its traffic: vehicle
 * records, model files, a spawn pattern and the zone that calls the pattern up. The records and
 * files are both built by walking that table, so a car added there reaches both, while the pattern
 * lists its cars by hand. Pattern and zone are tied only by the pattern's name, which the zone
 * stores as a hash.
 */
#include "support/city_police.h"

#include "base/string_hash.h"
#include "cars/car_part_names.h"
#include "support/city_writer.h"
#include "support/traffic_writer.h"
#include "track/path_zone.h"

#include <cmath>

namespace testsupport
{
namespace
{
CityCarSpec TrafficSpec(const char *name, uint8_t r, uint8_t g, uint8_t b, float torque, float finalGear)
{
    CityCarSpec spec{name, {r, g, b}, nullptr, false, false, torque, finalGear, 0.9f, 0.5f, 260.0f};
    spec.usage = CAR_USAGE_TYPE_TRAFFIC;
    spec.memClass = "Traffic";
    return spec;
}

// Filled during static initialisation, so another source file's static initialiser must not call
// the functions below: it could find the table still empty.
const std::vector<CityCarSpec> kTrafficSpecs = {
    TrafficSpec(kCityTrafficCars[0], 200, 200, 200, 0.6f, 3.8f),
    TrafficSpec(kCityTrafficCars[1], 120, 88, 56, 0.5f, 4.2f),
};
} // namespace

const std::vector<CityCarSpec> &CityTrafficCarSpecs()
{
    return kTrafficSpecs;
}

std::vector<CarDesc> CityTrafficCars()
{
    std::vector<CarDesc> cars;
    for (const CityCarSpec &spec : kTrafficSpecs)
    {
        CarDesc car = SimpleCar(spec.name);
        const UMath::Vector3 &half = car.HalfDimensions();
        // Half the box's diagonal, so the sphere reaches its corners: half sizes 1, 2 and 2 give a
        // radius of 3.
        car.Radius(std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z))
            .Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineTraffic")
            .Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "DamageVehicle")
            .Set("pvehicle", "RandomOpponent", 0)
            // No upgrades, so no ratings: unrated cars stay out of the range the racers' cars are
            // rated over, and the race's choice of opponents doesn't move with them.
            .Unset("pvehicle", "HandlingRating")
            .Set("transmission", "FINAL_GEAR", spec.finalGear)
            .Set("chassis", "DRAG_COEFFICIENT", spec.drag);
        std::vector<AttribValue> torque;
        // One torque curve scaled per car: at 0.6 the peak of 290 becomes 174, at 0.5 it becomes
        // 145.
        for (float t : {200.0f, 230.0f, 260.0f, 280.0f, 290.0f, 290.0f, 280.0f, 260.0f, 230.0f})
            torque.emplace_back(t * spec.torqueScale);
        car.SetArray("engine", "TORQUE", torque);
        // The racers' ground contacts, so that a traffic car knocked over comes down on its wheels;
        // walls only push it.
        SetCityGroundContacts(car);
        cars.push_back(car);
    }
    return cars;
}

std::vector<CarDesc> CityCarsWithTraffic()
{
    std::vector<CarDesc> cars = CityCars();
    for (CarDesc &car : CityTrafficCars())
        cars.push_back(car);
    return cars;
}

void AddCityTraffic(VaultSchema &schema, VaultDesc &db)
{
    AddTrafficPatternClass(schema, db);
    TrafficPatternDesc pattern;
    pattern.name = kCityTrafficPattern;
    pattern.spawnTime = 1.0f;
    pattern.speedStreet = kCityTrafficStreetMph;
    pattern.speedHighway = kCityTrafficHighwayMph;
    // These names must match the spec table's, which name the vehicle records.
    pattern.vehicles = {{kCityTrafficCars[0], 2.0f, 3, 0}, {kCityTrafficCars[1], 3.0f, 2, 0}};
    AddTrafficPattern(db, pattern);
}

std::vector<ZoneSpec> CityTrafficZones()
{
    using C = CityLayout;
    // The grid's outline with a street's margin, in track coordinates (z, -x).
    const float minX = C::kMinX - C::kStreetHalf, maxX = C::kMinX + C::kColumns * C::kTile + C::kStreetHalf;
    const float minZ = C::kMinZ - C::kStreetHalf, maxZ = C::kMinZ + C::kRows * C::kTile + C::kStreetHalf;
    // The second track axis is -x, so the bounds swap: x from -10 to 30 becomes -30 to 10.
    const BoundarySpec outline = SquareOutline(0, bVector2(minZ, -maxX), bVector2(maxZ, -minX));
    // The cast keeps the hash's bits; a hash above 0x7FFFFFFF is stored as a negative number.
    return {{TRACK_PATH_ZONE_TRAFFIC_PATTERN, outline.points, {static_cast<int>(bStringHash(kCityTrafficPattern))}}};
}

std::vector<DiscFile> CityTrafficCarFiles()
{
    std::vector<DiscFile> files;
    for (const CityCarSpec &spec : kTrafficSpecs)
        for (DiscFile &file : CityCarModelFiles(spec))
            files.push_back(std::move(file));
    return files;
}
} // namespace testsupport
