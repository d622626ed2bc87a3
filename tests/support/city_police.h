#pragma once
// The traffic of the synthesised city, test and demo data in the game's own formats:
//   - two traffic car types (usage traffic, memory class "Traffic"), built as the city's racers
//     are (CityCarModelFiles, WriteCityCarChunks) but on the simple suspension and the traffic
//     engine;
//   - the "trafficpattern" collection kCityTrafficPattern naming both;
//   - the track-path zone of type TRACK_PATH_ZONE_TRAFFIC_PATTERN over the whole city that names
//     that pattern, handed to WriteCity beside its streaming zones.
//
//   QuickRaceCarSet cars = {CityCarsWithTraffic(), ...};
//   AddCityCarAttributes(schema, db, CityTrafficCarSpecs());  AddCityTraffic(schema, db);
//   WriteCityCarChunks(bundle, CityCarsWithTraffic(), CityTrafficCarSpecs());
//   CityFiles city = WriteCity(CityTrafficZones());
#include "support/city_cars.h"
#include "support/track_writer.h"

#include <vector>

namespace testsupport
{
constexpr const char *kCityTrafficCars[2] = {"tr_sedan", "tr_van"};
constexpr const char *kCityTrafficPattern = "city_traffic";
// The pattern's street and highway speeds, mph.
constexpr float kCityTrafficStreetMph = 25.0f;
constexpr float kCityTrafficHighwayMph = 35.0f;

// The traffic types, in kCityTrafficCars order.
const std::vector<CityCarSpec> &CityTrafficCarSpecs();
// Their vehicle records.
std::vector<CarDesc> CityTrafficCars();
// CityCars() and then CityTrafficCars().
std::vector<CarDesc> CityCarsWithTraffic();
// The pattern class and kCityTrafficPattern in db.
void AddCityTraffic(VaultSchema &schema, VaultDesc &db);
// The pattern zone over the city, in track coordinates.
std::vector<ZoneSpec> CityTrafficZones();
// The traffic types' files below the disc's root.
std::vector<DiscFile> CityTrafficCarFiles();
} // namespace testsupport
