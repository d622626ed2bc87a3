// Traffic in free roam on the synthesised city, in the program as it runs: the traffic cars
// sampled at the start of every frame while the player's car stands at the crossing at the origin.
#include "main/main_loop.h"
#include "main/main_program.h"

#include "physics/ivehicle.h"
#include "support/city_police.h"
#include "support/city_writer.h"
#include "support/disc_writer.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
using C = testsupport::CityLayout;

struct TrafficCar
{
    const IVehicle *id;
    bool active;
    UMath::Vector3 position;
};
std::vector<std::vector<TrafficCar>> gFrames;

void SampleTraffic(const char *call, float)
{
    if (std::string(call) != "MainLoopBreakpoint")
        return;
    std::vector<TrafficCar> cars;
    for (IVehicle *car : IVehicle::GetList(VEHICLE_AITRAFFIC))
        cars.push_back({car, car->IsActive(), car->GetPosition()});
    gFrames.push_back(cars);
}

// Runs free roam for `frames` frames at this traffic density (percent), the pad left alone.
std::string RunFreeRoam(const char *name, int density, int frames)
{
    gFrames.clear();
    testsupport::ScratchFolder folder(name);
    std::string error;
    const std::string disc = folder.Path() + "/disc";
    EXPECT_TRUE(testsupport::WriteQuickRaceStartupDisc(disc, &error)) << error;
    const std::string count = std::to_string(frames);
    const std::string traffic = "SkipFETrafficDensity=" + std::to_string(density);
    const char *argv[] = {"citydrive", "--disc",   disc.c_str(), "--headless", "--frames", count.c_str(),
                          "--video",   "none",     "--clock",    "stepped",    "--config", "SkipFE=1",
                          "--config",  "SkipFEDisableCops=1",    "--config",   traffic.c_str(), nullptr};
    MainSetCallLog(&SampleTraffic);
    testing::internal::CaptureStderr();
    const int status = CitydriveMain(16, const_cast<char **>(argv));
    const std::string report = testing::internal::GetCapturedStderr();
    MainSetCallLog(nullptr);
    EXPECT_EQ(status, 0) << report;
    return report;
}

constexpr int kMinute = 3600; // frames at 60 a second

// Start-up runs once a process: each run is a test in its own process.
TEST(CityTrafficOwnProcessTest, TrafficAppearsOnTheLanesAtDensityFifty)
{
    RunFreeRoam("citydrive_city_traffic", 50, kMinute);
    ASSERT_EQ(gFrames.size(), size_t(kMinute));
    int firstActive = -1;
    size_t most = 0;
    for (size_t f = 0; f < gFrames.size(); ++f)
    {
        size_t active = 0;
        for (const TrafficCar &car : gFrames[f])
            active += car.active ? 1 : 0;
        most = std::max(most, active);
        if (active > 0 && firstActive < 0)
            firstActive = static_cast<int>(f);
    }
    printf("first active frame %d, most %zu\n", firstActive, most);
    ASSERT_GE(firstActive, 0);
}
} // namespace
