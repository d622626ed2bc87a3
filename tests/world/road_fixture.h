#pragma once
// A loaded road network for the road tests: a world of 10-m cells over 200 m x 200 m around the
// origin holding the network's group and its segments' cells, WRoadNetwork brought up over it,
// and at tear-down the network shut down, the race status, track barriers and random seed put
// back. A car with an AI, a body and a vehicle class serves the navigator's vehicle questions.
#include "ai/ivehicle_ai.h"
#include "base/bmath.h"
#include "gameplay/g_race_status.h"
#include "support/ai_fixture.h"
#include "support/road_writer.h"
#include "support/vehicle_ai_fake.h"
#include "track/track_path.h"
#include "world/road_nav.h"
#include "world/road_network.h"
#include "world_fixture.h"

#include <cstdlib>
#include <memory>

namespace roadtest
{
using testsupport::RoadNetworkDesc;

inline UMath::Vector3 V(float x, float y, float z)
{
    return {x, y, z};
}

class RoadTest : public worldtest::WorldTest
{
  protected:
    void TearDown() override
    {
        WRoadNetwork::Shutdown();
        TheTrackPathManager.SetBarriers(nullptr, 0);
        race.reset();
        bDefaultSeed = savedSeed;
        worldtest::WorldTest::TearDown();
    }

    // Loads the world with the roads and starts the network; its validity.
    bool Load(const RoadNetworkDesc &roads, float margin = 1.0f)
    {
        testsupport::WorldDesc desc(-100, -100, 10, 20, 20);
        roads.AddTo(desc, margin);
        if (LoadWorld(desc) != 1)
            return false;
        WRoadNetwork::Shutdown(); // a network some earlier start left up would keep its old data
        WRoadNetwork::Init();
        return WRoadNetwork::IsValid();
    }
    // A race in progress with these parameters (null: free roaming).
    void StartRace(std::unique_ptr<GRaceParameters> parameters)
    {
        race.reset();
        raceParameters = std::move(parameters);
        race = std::make_unique<GRaceStatus>(raceParameters.get());
    }
    static WRoadNetwork &Net() { return WRoadNetwork::Get(); }

    std::unique_ptr<GRaceParameters> raceParameters;
    std::unique_ptr<GRaceStatus> race;
    unsigned int savedSeed = bDefaultSeed;
};

// The car's vehicle, with a class of its own.
class ClassedVehicle : public aitest::TestVehicle
{
  public:
    ClassedVehicle(aitest::TestCar &car, const UCrc32 &vehicleClass) : aitest::TestVehicle(car), mClass(vehicleClass) {}
    const UCrc32 &GetVehicleClass() const override { return mClass; }

  private:
    UCrc32 mClass;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
// The AI of a test car: its simable, vehicle and shortcut skill; the rest is never asked.
class TestVehicleAI : public testsupport::AbortingVehicleAI
{
  public:
    TestVehicleAI(aitest::TestCar &car, IVehicle *vehicle) : AbortingVehicleAI(&car), mCar(car), mVehicle(vehicle) {}
    float shortcutSkill = 0.0f;

    ISimable *GetSimable() const override { return &mCar; }
    IVehicle *GetVehicle() const override { return mVehicle; }
    float GetShortcutSkill() const override { return shortcutSkill; }

  private:
    aitest::TestCar &mCar;
    IVehicle *mVehicle;
};
#pragma GCC diagnostic pop
} // namespace roadtest
