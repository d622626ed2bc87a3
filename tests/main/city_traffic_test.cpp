// Traffic in free roam on the synthesised city, in the program as it runs: the traffic cars
// sampled at the start of every frame while the player's car stands at the crossing at the origin,
// or parked across a lane ahead of a traffic car.
#include "main/main_loop.h"
#include "main/main_program.h"

#include "attrib/attrib_key.h"
#include "gameplay/iplayer.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "sim/isimable.h"
#include "support/city_police.h"
#include "support/city_writer.h"
#include "support/disc_writer.h"
#include "support/own_process.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace city_traffic_test
{
using C = testsupport::CityLayout;

struct TrafficCar
{
    const IVehicle *id;
    unsigned int key;
    bool active;
    UMath::Vector3 position;
};
std::vector<std::vector<TrafficCar>> gFrames;
std::vector<UMath::Vector3> gPlayer; // the player's car
size_t gCopFrames = 0;               // frames with a cop car out

// The player's car put across the lane of a traffic car some way ahead of it, once.
struct Block
{
    bool wanted = false;
    size_t frame = 0; // when placed, 0: not yet
    const IVehicle *car = nullptr;
    UMath::Vector3 position = {0, 0, 0}, forward = {0, 0, 0}; // the player's car, across the lane
};
Block gBlock;

// The street position of p along one axis: how far it lies from the nearest crossing's centre.
float FromCrossing(float v, float first)
{
    return std::fabs(v - (first + std::round((v - first) / C::kTile) * C::kTile));
}

// Puts the player's car across the lane of the first traffic car that drives along a street with
// 30 m of it clear of crossings ahead, 30 m ahead of that car.
void PlaceAcrossALane(ISimable &player)
{
    IVehicle *own = nullptr;
    if (!player.QueryInterface(&own))
        return;
    for (IVehicle *car : IVehicle::GetList(VEHICLE_AITRAFFIC))
    {
        const IRigidBody *body = car->GetSimable()->GetRigidBody();
        if (!car->IsActive() || body == nullptr || car->GetSpeed() < 4.0f)
            continue;
        UMath::Vector3 f;
        body->GetForwardVector(f);
        const bool alongZ = std::fabs(f.z) > 0.95f, alongX = std::fabs(f.x) > 0.95f;
        if (!alongZ && !alongX)
            continue;
        const UMath::Vector3 heading =
            alongZ ? UMath::Vector3{0, 0, f.z > 0 ? 1.0f : -1.0f} : UMath::Vector3{f.x > 0 ? 1.0f : -1.0f, 0, 0};
        const UMath::Vector3 p = car->GetPosition();
        const UMath::Vector3 spot = {p.x + heading.x * 30.0f, p.y, p.z + heading.z * 30.0f};
        const float clear = C::kStreetHalf + 6.0f;
        if ((alongZ ? FromCrossing(spot.z, C::CentreZ(0)) : FromCrossing(spot.x, C::CentreX(0))) < clear ||
            (alongZ ? FromCrossing(p.z, C::CentreZ(0)) : FromCrossing(p.x, C::CentreX(0))) < clear)
            continue;
        const UMath::Vector3 across = {heading.z, 0.0f, -heading.x};
        if (!own->SetVehicleOnGround(spot, across))
            continue;
        gBlock.frame = gFrames.size();
        gBlock.car = car;
        gBlock.position = spot;
        gBlock.forward = across;
        return;
    }
}

void SampleTraffic(const char *call, float)
{
    if (std::string(call) != "MainLoopBreakpoint")
        return;
    std::vector<TrafficCar> cars;
    for (IVehicle *car : IVehicle::GetList(VEHICLE_AITRAFFIC))
        cars.push_back({car, car->GetVehicleKey(), car->IsActive(), car->GetPosition()});
    gFrames.push_back(cars);
    for (IVehicle *car : IVehicle::GetList(VEHICLE_AICOPS))
        if (car->IsActive())
        {
            ++gCopFrames;
            break;
        }
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    gPlayer.push_back(simable != nullptr ? simable->GetPosition() : UMath::Vector3{});
    if (gBlock.wanted && gBlock.frame == 0 && simable != nullptr)
        PlaceAcrossALane(*simable);
}

// Runs free roam for `frames` frames at this traffic density (percent), the pad left alone.
void RunFreeRoam(const char *name, int density, int frames)
{
    gFrames.clear();
    gPlayer.clear();
    gCopFrames = 0;
    gBlock.frame = 0;
    testsupport::ScratchFolder folder(name);
    std::string error;
    const std::string disc = folder.Path() + "/disc";
    // The quiet police data: no patrol drives the streets, so no traffic car yields to a cop.
    ASSERT_TRUE(testsupport::WriteQuickRaceStartupDisc(disc, &error, testsupport::CityPursuitEnd::kQuiet)) << error;
    const std::string count = std::to_string(frames);
    const std::string traffic = "SkipFETrafficDensity=" + std::to_string(density);
    const char *argv[] = {
        "citydrive", "--disc",        disc.c_str(), "--headless", "--frames", count.c_str(), "--video",
        "none",      "--clock",       "stepped",    "--config",   "SkipFE=1", "--config",    "SkipFEDisableCops=1",
        "--config",  traffic.c_str(), nullptr};
    MainSetCallLog(&SampleTraffic);
    testing::internal::CaptureStderr();
    const int status = CitydriveMain(16, const_cast<char **>(argv));
    const std::string report = testing::internal::GetCapturedStderr();
    MainSetCallLog(nullptr);
    ASSERT_EQ(status, 0) << report;
    ASSERT_EQ(gFrames.size(), size_t(frames));
}

constexpr int kMinute = 3600; // frames at 60 a second
// The parking distance at density 0.5, less the camera's few metres behind the player's car.
constexpr float kParkedBeyond = 75.0f;

float NearestStreet(float v, float first)
{
    return first + std::round((v - first) / C::kTile) * C::kTile;
}

// A car's distance from the centre of the nearest lane of its street (two lanes each way), or -1
// where it is not on a single street (at a crossing or off the streets).
float LaneOffset(const UMath::Vector3 &p)
{
    const float sx = NearestStreet(p.x, C::kMinX + C::kTile * 0.5f);
    const float sz = NearestStreet(p.z, C::kMinZ + C::kTile * 0.5f);
    const bool northSouth = std::fabs(p.x - sx) < C::kStreetHalf, eastWest = std::fabs(p.z - sz) < C::kStreetHalf;
    if (northSouth == eastWest)
        return -1.0f;
    const float across = northSouth ? p.x - sx : p.z - sz;
    float best = 1e9f;
    for (float lane : {-1.5f, -0.5f, 0.5f, 1.5f})
        best = std::fmin(best, std::fabs(across - lane * C::kLaneWidth));
    return best;
}

// One stretch of a traffic car between being put out and parked.
struct Outing
{
    unsigned int key;
    size_t first, last;
    UMath::Vector3 from, to;
    bool parked = false;
};

std::vector<Outing> Outings()
{
    std::vector<Outing> done;
    std::map<const IVehicle *, Outing> open;
    for (size_t f = 0; f < gFrames.size(); ++f)
        for (const TrafficCar &car : gFrames[f])
        {
            auto found = open.find(car.id);
            if (car.active && found == open.end())
                open[car.id] = {car.key, f, f, car.position, car.position};
            else if (car.active)
            {
                found->second.last = f;
                found->second.to = car.position;
            }
            else if (found != open.end())
            {
                found->second.parked = true;
                done.push_back(found->second);
                open.erase(found);
            }
        }
    for (const auto &o : open)
        done.push_back(o.second);
    return done;
}

// Start-up runs once a process: each run is a suite in its own process.
TEST(CityTrafficOwnProcessTest, BothTypesDriveInTheirLanesAndAreParkedFarAway)
{
    SKIP_IN_A_SHARED_PROCESS();
    RunFreeRoam("citydrive_city_traffic", 50, kMinute);
    const std::vector<Outing> outings = Outings();
    ASSERT_FALSE(outings.empty()) << "no traffic car was put out in a minute";
    EXPECT_EQ(gCopFrames, 0u) << "a cop car was out";

    std::set<unsigned int> types;
    int parked = 0;
    for (const Outing &o : outings)
    {
        types.insert(o.key);
        const float driven = std::hypot(o.to.x - o.from.x, o.to.z - o.from.z);
        // A car put out far off-screen is parked after the off-screen time (6.5 s at this density),
        // so it has only driven that long; a car still out at the end may have just started.
        const float seconds = static_cast<float>(o.last - o.first) / 60.0f;
        if (o.parked || o.last - o.first > 600)
            EXPECT_GT(driven, std::fmin(30.0f, 2.0f * seconds))
                << "car out at (" << o.from.x << ", " << o.from.z << ") frame " << o.first << ", at (" << o.to.x << ", "
                << o.to.z << ") frame " << o.last << ", the player at (" << gPlayer[o.last].x << ", "
                << gPlayer[o.last].z << ")";
        if (!o.parked)
            continue;
        ++parked;
        const UMath::Vector3 &player = gPlayer[o.last];
        EXPECT_GT(std::hypot(o.to.x - player.x, o.to.z - player.z), kParkedBeyond)
            << "parked at (" << o.to.x << ", " << o.to.z << ") frame " << o.last << ", the player at ("
            << gPlayer[o.last].x << ", " << gPlayer[o.last].z << ")";
    }
    EXPECT_EQ(types, (std::set<unsigned int>{Attrib::StringToKey(testsupport::kCityTrafficCars[0]),
                                             Attrib::StringToKey(testsupport::kCityTrafficCars[1])}));
    EXPECT_GT(parked, 0) << "no traffic car was parked again";

    int onStreet = 0;
    for (size_t f = 0; f < gFrames.size(); ++f)
        for (const TrafficCar &car : gFrames[f])
        {
            const float offset = car.active ? LaneOffset(car.position) : -1.0f;
            if (offset < 0.0f)
                continue;
            ++onStreet;
            EXPECT_LT(offset, C::kLaneWidth * 0.5f)
                << "frame " << f << " car at (" << car.position.x << ", " << car.position.z << ")";
        }
    EXPECT_GT(onStreet, 0);
}

TEST(CityNoTrafficOwnProcessTest, DensityZeroPutsNoCarOut)
{
    SKIP_IN_A_SHARED_PROCESS();
    RunFreeRoam("citydrive_city_no_traffic", 0, kMinute / 3);
    for (size_t f = 0; f < gFrames.size(); ++f)
        for (const TrafficCar &car : gFrames[f])
            ASSERT_FALSE(car.active) << "frame " << f;
}

// The player's car parked across a traffic lane: the traffic car driving at it stops short or
// steers round it, and no traffic car drives through it or shoves it away.
TEST(CityTrafficBlockedOwnProcessTest, TrafficStopsShortOfOrSteersRoundTheParkedPlayer)
{
    SKIP_IN_A_SHARED_PROCESS();
    gBlock.wanted = true;
    RunFreeRoam("citydrive_city_traffic_blocked", 50, kMinute * 2 / 3);
    gBlock.wanted = false;
    ASSERT_GT(gBlock.frame, 0u) << "no traffic car drove along a street to block";
    const size_t settled = gBlock.frame + 60;
    ASSERT_LT(settled, gFrames.size());
    const UMath::Vector3 rest = gPlayer[settled];
    EXPECT_LT(std::hypot(rest.x - gBlock.position.x, rest.z - gBlock.position.z), 1.0f);
    EXPECT_LT(std::hypot(gPlayer.back().x - rest.x, gPlayer.back().z - rest.z), 0.3f) << "the player's car was shoved";

    const UMath::Vector3 f = gBlock.forward, r = {f.z, 0.0f, -f.x};
    float nearest = 1e9f;
    bool parked = false; // the blocked car's outing is over
    for (size_t frame = gBlock.frame; frame < gFrames.size(); ++frame)
        for (const TrafficCar &car : gFrames[frame])
        {
            parked = parked || (car.id == gBlock.car && !car.active);
            if (!car.active)
                continue;
            const float dx = car.position.x - gPlayer[frame].x, dz = car.position.z - gPlayer[frame].z;
            const float along = dx * f.x + dz * f.z, side = dx * r.x + dz * r.z;
            // A traffic car's centre over the player's car: within its length and 2 m of its middle.
            EXPECT_FALSE(std::fabs(along) < 2.0f && std::fabs(side) < 2.0f)
                << "frame " << frame << " car at (" << car.position.x << ", " << car.position.z << ")";
            if (car.id == gBlock.car && !parked)
                nearest = std::fmin(nearest, std::hypot(dx, dz));
        }
    // It came up from 30 m to the parked car, so the checks above saw it there. Where it stops
    // hangs on its speed as it closes in: it brakes once the gap is under its stopping distance.
    EXPECT_LT(nearest, 15.0f);
}
} // namespace city_traffic_test
