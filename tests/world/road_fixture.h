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
class TestVehicleAI : public IVehicleAI
{
  public:
    TestVehicleAI(aitest::TestCar &car, IVehicle *vehicle) : IVehicleAI(&car), mCar(car), mVehicle(vehicle) {}
    float shortcutSkill = 0.0f;

    ISimable *GetSimable() const override { return &mCar; }
    IVehicle *GetVehicle() const override { return mVehicle; }
    float GetShortcutSkill() const override { return shortcutSkill; }
    WRoadNav *GetSplinePath() override { std::abort(); }
    void SetReverseOverride(float) override { std::abort(); }
    bool GetReverseOverride() const override { std::abort(); }
    unsigned int GetDriveFlags() const override { std::abort(); }
    void ClearDriveFlags() override { std::abort(); }
    void DoReverse() override { std::abort(); }
    void DoSteering() override { std::abort(); }
    void DoGasBrake() override { std::abort(); }
    void DoDriving(unsigned int) override { std::abort(); }
    void DoNOS() override { std::abort(); }
    float GetDriveSpeed() const override { std::abort(); }
    void SetDriveSpeed(float) override { std::abort(); }
    void SetDriveTarget(const UMath::Vector3 &) override { std::abort(); }
    float GetLookAhead() override { std::abort(); }
    const UMath::Vector3 &GetDriveTarget() const override { std::abort(); }
    WRoadNav *GetDriveToNav() override { std::abort(); }
    bool GetDrivableToDriveToNav() const override { std::abort(); }
    void ResetDriveToNav(eLaneSelection) override { std::abort(); }
    bool ResetVehicleToRoadNav(WRoadNav *) override { std::abort(); }
    bool ResetVehicleToRoadNav(short, char, float) override { std::abort(); }
    bool ResetVehicleToRoadPos(const UMath::Vector3 &, const UMath::Vector3 &) override { std::abort(); }
    float GetPathDistanceRemaining() override { std::abort(); }
    AITarget *GetTarget() const override { std::abort(); }
    bool GetDrivableToTargetPos() const override { std::abort(); }
    const AvoidableList &GetAvoidableList() override { std::abort(); }
    void SetAvoidableRadius(float) override { std::abort(); }
    float GetTopSpeed() const override { std::abort(); }
    float GetAcceleration(float) const override { std::abort(); }
    bool GetWorldAvoidanceInfo(float, UMath::Vector3 &, UMath::Vector3 &) const override { std::abort(); }
    WRoadNav *GetCollNav(const UMath::Vector3 &, float) override { std::abort(); }
    float GetLastSpawnTime() const override { std::abort(); }
    void SetSpawned() override { std::abort(); }
    void UnSpawn() override { std::abort(); }
    bool CanRespawn(bool) override { std::abort(); }
    const Attrib::Gen::aivehicle &GetAttributes() const override { std::abort(); }
    void EnableSimplePhysics() override { std::abort(); }
    void DisableSimplePhysics() override { std::abort(); }
    IPursuit *GetPursuit() override { std::abort(); }
    IRoadBlock *GetRoadBlock() override { std::abort(); }
    const UMath::Vector3 &GetSeekAheadPosition() override { std::abort(); }
    const UMath::Vector3 &GetFarFuturePosition() override { std::abort(); }
    const UMath::Vector3 &GetFarFutureDirection() override { std::abort(); }
    WRoadNav *GetCurrentRoad() override { std::abort(); }
    WRoadNav *GetFutureRoad() override { std::abort(); }
    bool IsCurrentGoal(const UCrc32 &) const override { std::abort(); }
    UCrc32 GetGoalName() const override { std::abort(); }
    bool IsCurrentAction(const UCrc32 &) const override { std::abort(); }
    UCrc32 GetActionName() const override { std::abort(); }
    float GetSkill() const override { std::abort(); }
    float GetPercentRaceComplete() const override { std::abort(); }

  private:
    aitest::TestCar &mCar;
    IVehicle *mVehicle;
};
#pragma GCC diagnostic pop
} // namespace roadtest
