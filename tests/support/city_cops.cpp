#include "support/city_cops.h"

#include "attrib/attrib_class_schema.h"
#include "cars/car_part_names.h"
#include "police/ipursuit.h"
#include "support/pursuit_writer.h"
#include "support/road_block_props.h"
#include "track/path_zone.h"

#include <cmath>

namespace testsupport
{
namespace
{
CityCarSpec CopSpec()
{
    CityCarSpec spec{kCityCopCar, {24, 24, 40}, nullptr, false, false, kCityCopTorque, 3.3f, 1.1f, 0.42f, 320.0f};
    spec.usage = CAR_USAGE_TYPE_COP;
    spec.memClass = "Cop";
    return spec;
}

const std::vector<CityCarSpec> kCopSpecs = {CopSpec()};

PursuitLevelsDesc &Level(PursuitFixture &f, const std::string &name)
{
    for (PursuitLevelsDesc &levels : f.levels)
        if (levels.name == name)
            return levels;
    f.levels.push_back({name});
    return f.levels.back();
}

// One heat level's collection: what the city's patrols, pursuits and road blocks read.
void FillLevel(PursuitLevelsDesc &lv, const CityHeatLevel &heat, CityPursuitEnd end)
{
    lv.cops = {{kCityCopCar, 4, 100}};
    lv.NumPatrolCars = end == CityPursuitEnd::kQuiet ? 0 : heat.patrolCars;
    lv.TimeBetweenFirstFourSpawn = 4.0f;
    lv.TimeBetweenCopSpawn = 8.0f;
    lv.TimeBetweenHeliActive = 1000.0f;
    lv.roadblockprobability = heat.roadBlockChance;
    lv.roadblockspikechance = heat.roadBlockChance;
    lv.SearchModeCityMPH = kCitySearchCityMph;
    lv.SearchModeHwyMPH = kCitySearchHighwayMph;
    lv.TimePerHeatLevel = heat.timePerHeatLevel;
    lv.ScaleEscalationPerBucket = std::vector<float>(15, 1.0f);
    lv.RepPointsPerMinute = 100;
    lv.evadetimeout = end == CityPursuitEnd::kEscape ? kCityEscapeEvadeTime : kCityBustEvadeTime;
    lv.FullEngagementCopCount = 2;
    lv.NumCopsToTriggerBackup = 0;
    lv.BackupCallTimer = 10.0f;
    lv.FullEngagementRadius = 150.0f;
    // No car goes below a bust speed of 0: the road-block chase runs until its block is met.
    lv.BustSpeed = end == CityPursuitEnd::kRoadBlock ? 0.0f : kCityBustSpeed;
    lv.HiddenZoneTimeMultiplier = 3.0f;
    lv.MeterDeadZoneBustedDistance = 40.0f;
    lv.MeterDeadZoneEvadeDist = 80.0f;
    lv.DestroyCopBonusTime = 10.0f;
    lv.frontLOSdistance = 150.0f;
    lv.rearLOSdistance = 60.0f;
    lv.CopFormations = {{FOLLOW, 20.0f, 1.0f}, {STAGGER_FOLLOW, 20.0f, 1.0f}, {HERD, 10.0f, 1.0f}};
    lv.StaggerFormationTime = 20.0f;
    lv.CollapseSpeed = 10.0f;
    lv.MaxCopsCollapsing = 2;
    lv.CollapseInnerRadius = 8;
    lv.CollapseOuterRadius = 20.0f;
    lv.BoxinTightness = 0.5f;
    lv.BoxinDuration = 2.0f;
    lv.RollingBlockTightness = 0.5f;
    lv.RollingBlockDuration = 2.0f;
    lv.CTSFor911 = 100000;
    lv.NumCiviHitsFor911 = 100;
}
} // namespace

const std::vector<CityCarSpec> &CityCopCarSpecs()
{
    return kCopSpecs;
}

std::vector<CarDesc> CityCopCars()
{
    const CityCarSpec &spec = kCopSpecs[0];
    CarDesc car = RacerCar(spec.name);
    const UMath::Vector3 &half = car.HalfDimensions();
    car.Radius(std::sqrt(half.x * half.x + half.y * half.y + half.z * half.z))
        .Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "DamageVehicle")
        // A cop's sound: its car state is a cop car's, which sounds the siren.
        .Mechanic("BEHAVIOR_MECHANIC_AUDIO", "SoundCop")
        .Set("pvehicle", "RandomOpponent", 0)
        .Set("pvehicle", "aivehicle", AttribValue::Ref("aivehicle", kCityCopAI))
        // Unrated, as the traffic is: the race's choice of opponents doesn't move with the cops.
        .Unset("pvehicle", "HandlingRating");
    SetCityCarHandling(car, spec);
    // The traffic's ground contacts, so that a cop car knocked over comes down on its wheels and
    // chases on; walls only push it.
    SetCityGroundContacts(car);
    return {car};
}

PursuitFixture CityPursuitFixture(CityPursuitEnd end)
{
    PursuitFixture f = StandardPursuitFixture();
    // What a chased car reads before it has heat, and the race tables, are level 1's.
    for (const std::string &name :
         {std::string("default"), std::string("race1"), std::string("race2"), std::string("race3")})
        FillLevel(Level(f, name), kCityHeatLevels[name == "default" ? 0 : name.back() - '1'], end);
    for (int i = 0; i < 3; ++i)
        FillLevel(Level(f, f.escalation.heattable[static_cast<size_t>(i)]), kCityHeatLevels[i], end);
    // After an escape from heat 2 or more the police stay away for a while: the cops that fled go
    // and no patrol comes back until the lock-out is over. A fresh free roam (heat 1) has its
    // patrols at once.
    for (size_t i = 1; i < 3; ++i)
        Level(f, f.escalation.heattable[i]).TimeInactiveFor911 = kCityEscapeLockout;
    // The road-block data's heat 3 lays its blocks without spikes: cars and sawhorses.
    if (end == CityPursuitEnd::kRoadBlock)
        Level(f, f.escalation.heattable[2]).roadblockspikechance = 0.0f;
    for (PursuitSupportDesc &support : f.support)
        support.MinimumSupportDelay =
            end == CityPursuitEnd::kRoadBlock ? kCityRoadBlockSupportDelay : kCitySupportDelay;
    return f;
}

void AddCityPolice(VaultSchema &schema, VaultDesc &db, CityPursuitEnd end)
{
    for (const CarDesc &car : CityCopCars())
        AddCar(schema, db, car);
    // The chase reads the cap; a patrol drives by its roads, so it is the same on both ends.
    db.Collection("aivehicle", kCityCopAI)
        .Set("MAXIMUM_AI_SPEED", end == CityPursuitEnd::kBust || end == CityPursuitEnd::kQuiet
                                     ? kCityBustCopChaseSpeed
                                     : kCityEscapeCopChaseSpeed)
        .Set("TopSpeedMultiplier", 1.0f)
        .Set("AccelerationMultiplier", 1.0f);
    // The helicopter is named by the cop manager but never fielded here.
    CarDesc heli = RacerCar(kCityCopHeli);
    heli.Set("pvehicle", "CLASS", AttribValue::Key("CHOPPER")).Unset("pvehicle", "HandlingRating");
    AddCar(schema, db, heli);
    AddPursuitFixture(schema, db, CityPursuitFixture(end));
    AddRoadBlockProps(schema, db);
    if (ClassDesc &infractions = schema.Class("infractions"); infractions.Find("amount") == nullptr)
        infractions.Field("amount", "int");
    db.ExportClass("infractions");
    for (const CityInfractionFine &fine : kCityInfractionFines)
        db.Collection("infractions", fine.collection).Set("amount", fine.amount);
}

std::vector<ZoneSpec> CityPoliceZones(CityPursuitEnd end)
{
    // Track coordinates are (z, -x).
    const float half = 10.0f;
    const BoundarySpec box = SquareOutline(0, bVector2(kCityPursuitStartZ - half, -kCityPursuitStartX - half),
                                           bVector2(kCityPursuitStartZ + half, -kCityPursuitStartX + half));
    std::vector<ZoneSpec> zones = {{TRACK_PATH_ZONE_PURSUIT_START, box.points}};
    if (end == CityPursuitEnd::kBust)
    {
        const BoundarySpec avenue =
            SquareOutline(0, bVector2(kCityBustStartZ, -kCityBustStartX - half),
                          bVector2(kCityBustStartZ + kCityBustStartLength, -kCityBustStartX + half));
        zones.push_back({TRACK_PATH_ZONE_PURSUIT_START, avenue.points});
    }
    return zones;
}

std::vector<DiscFile> CityCopCarFiles()
{
    std::vector<DiscFile> files;
    for (const CityCarSpec &spec : kCopSpecs)
        for (DiscFile &file : CityCarModelFiles(spec))
            files.push_back(std::move(file));
    return files;
}
} // namespace testsupport
