#pragma once
// The police of the synthesised city, test and demo data in the game's own formats:
//   - the cop car "copmidsize" (usage cop, memory class "Cop"), built as the city's racers are,
//     with a light bar of the six COPLIGHT markers on its roof; the helicopter "copheli" has a
//     vehicle record only (never fielded on this disc);
//   - the pursuit tables "pursuitescalation", "pursuitlevels" and "pursuitsupport" on the standard
//     fixture's names, heat levels 1 to 3 filled in: patrols, the cop type, the formations, road
//     blocks from heat 2, the search speeds of cops that lost their target, and the bust and evade
//     times of the chosen end (CityPursuitEnd);
//   - the road-block props "sawhorse" and "spikestrip" and their collision bounds;
//   - the "infractions" collections of the eight infraction kinds with their fines;
//   - one PURSUIT_START zone at the north-west crossing, away from the avenue and the pad
//     scripts' streets; the bust data adds one on the avenue where the bust run stops.
//
//   AddCityCarAttributes(schema, db, CityCopCarSpecs());  AddCityPolice(schema, db, end);
//   WriteCityCarChunks(bundle, cars + CityCopCars(), specs + CityCopCarSpecs());
//   bundle bytes += RoadBlockPropBoundsChunk();  (support/road_block_props.h)
//   CityFiles city = WriteCity(CityTrafficZones() + CityPoliceZones(end));
#include "support/city_cars.h"
#include "support/track_writer.h"

#include <cstdint>
#include <vector>

namespace testsupport
{
struct PursuitFixture;

constexpr const char *kCityCopCar = "copmidsize";
constexpr const char *kCityCopHeli = "copheli";

// How the city's pursuits end: the bust data has fast cops and a long evade time, the escape data
// cops slow in the chase and a short one. The road-block data keeps a chase going (slow cops, no
// bust, the long evade time) and asks for its road block soon: support from the chase's start;
// its heat 3 lays no spike strips. The quiet data is the bust data without patrols on any heat: the
// city's traffic with no cop on its streets.
enum class CityPursuitEnd
{
    kBust,
    kEscape,
    kRoadBlock,
    kQuiet,
};

// The pursuit data of the city, per heat level (the index is the level less 1).
struct CityHeatLevel
{
    int patrolCars;
    float timePerHeatLevel; // s
    float roadBlockChance;  // percent
};
constexpr CityHeatLevel kCityHeatLevels[3] = {{2, 20.0f, 0.0f}, {2, 30.0f, 100.0f}, {3, 40.0f, 100.0f}};
// The searching cops' speeds (mph), on the city's streets and on a highway, above the traffic's:
// once the chase has lost sight of its target its cops cruise the roads looking for it.
constexpr float kCitySearchCityMph = 35.0f;
constexpr float kCitySearchHighwayMph = 50.0f;
// The bust speed (km/h) and the evade times (s) of the two ends.
constexpr float kCityBustSpeed = 30.0f;
constexpr float kCityBustEvadeTime = 60.0f;
constexpr float kCityEscapeEvadeTime = 10.0f;
// The police's lock-out (s) after an escape at heat 2 or 3.
constexpr float kCityEscapeLockout = 60.0f;
// The support delay (s) of a chase's first road-block roll: the road-block data's, the others'.
constexpr float kCityRoadBlockSupportDelay = 0.0f;
constexpr float kCitySupportDelay = 5.0f;
// The cop car's torque (of the player car's); the same on both ends, so the patrols drive alike.
constexpr float kCityCopTorque = 1.2f;
// The cop car's AI record and its chase speed cap (km/h) on the two ends.
constexpr const char *kCityCopAI = "cop_ai";
constexpr float kCityBustCopChaseSpeed = 180.0f;
constexpr float kCityEscapeCopChaseSpeed = 30.0f;
// The fine of each infraction kind, by its "infractions" collection: a kind without one would
// bill a bust for it at nothing.
struct CityInfractionFine
{
    const char *collection;
    int amount;
};
constexpr CityInfractionFine kCityInfractionFines[] = {
    {"speeding", 150},    {"racing", 250}, {"reckless_driving", 200}, {"assault", 500},
    {"hit_and_run", 400}, {"damage", 300}, {"resisting_arrest", 350}, {"off_road", 100},
};

// The cop car's type, for WriteCityCarChunks and AddCityCarAttributes.
const std::vector<CityCarSpec> &CityCopCarSpecs();
// The cop car's vehicle record, on its AI record.
std::vector<CarDesc> CityCopCars();
// The pursuit tables of the end given, on StandardPursuitFixture's collections.
PursuitFixture CityPursuitFixture(CityPursuitEnd end);
// The cop car's AI record (its chase speed cap that of the end given), the helicopter's record,
// the pursuit tables, the road-block props and the infractions in db.
void AddCityPolice(VaultSchema &schema, VaultDesc &db, CityPursuitEnd end);
// The zones that start a pursuit, in track coordinates: the one at the north-west crossing, and
// on the bust data a second one on the avenue where the bust run rolls on after speeding, so its
// chase starts there even when no patrol happens to be in sight of the speeding.
std::vector<ZoneSpec> CityPoliceZones(CityPursuitEnd end);
// Where the zone lies: the crossing at (kCityPursuitStartX, kCityPursuitStartZ), half a street
// across each way.
constexpr float kCityPursuitStartX = -200.0f;
constexpr float kCityPursuitStartZ = 400.0f;
// The bust data's zone on the avenue: from kCityBustStartZ on, half a street across and
// kCityBustStartLength up the avenue.
constexpr float kCityBustStartX = 0.0f;
constexpr float kCityBustStartZ = 230.0f;
constexpr float kCityBustStartLength = 40.0f;
// The cop car's files below the disc's root.
std::vector<DiscFile> CityCopCarFiles();
} // namespace testsupport
