#pragma once
// The road-block tests' world: the wide road (testsupport::WideRoadMap) with the cop manager over
// it, "copmidsize" cop cars it makes itself, a chased car ("perpcar": racer tyres that spike strips
// puncture, and a perpetrator whose level the test sets), a pursuit of that car answering what the
// test sets and counting what it is told, the first player's camera, the sawhorse and spike-belt props (bounds and
// "smackable" collections), and the MReqRoadBlock messages sent on "Dodged" and "Position". Main
// thread only; nothing outlives the fixture.
#include "ai/ai_target.h"
#include "base/string_hash.h"
#include "base/umath.h"
#include "camera/camera.h"
#include "police/ai_cop_manager.h"
#include "police/pursuit_fixture.h"
#include "render/eview.h"
#include "sim/sim_activity.h"
#include "support/ai_scenario.h"
#include "support/pursuit_fake.h"
#include "support/road_block_props.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

class IRoadBlock;

namespace Vexil
{
struct _h_HHANDLER__;
}

namespace roadblocktest
{
constexpr const char *kPerpCar = "perpcar";
constexpr const char *kCopCar = "copmidsize";
constexpr const char *kLevel = "roadblocktest";
constexpr float kStep = 1.0f / 60.0f; // s

// A pursuit of one car: its target, status and road block; it counts what it is told.
class RoadBlockPursuit : public Sim::Activity, public testsupport::PursuitFake
{
  public:
    RoadBlockPursuit();

    void Release() override { Sim::Activity::Release(); }
    void OnDetached(IAttachable *other) override;

    AITarget *GetTarget() const override { return const_cast<AITarget *>(&mTarget); }
    IRoadBlock *GetRoadBlock() const override { return roadBlock; }
    void AddRoadBlock(IRoadBlock *block) override;
    ePursuitStatus GetPursuitStatus() const override { return status; }
    void NotifyRoadblockDodged() override { ++dodged; }
    void NotifyRoadblockDeployed() override { ++deployed; }
    void NotifySpikeStripsDodged(int count) override { spikesDodged += count; }
    void NotifySpikeStripDeployed() override { ++spikesDeployed; }

    void Chase(ISimable *simable) { mTarget.Aquire(simable); }

    IRoadBlock *roadBlock = nullptr;
    ePursuitStatus status = PS_INITIAL_CHASE;
    int dodged = 0, deployed = 0, spikesDodged = 0, spikesDeployed = 0;

  private:
    AITarget mTarget;
};

// What the road blocks said: MReqRoadBlock data on "Dodged" and on "Position".
struct Heard
{
    std::vector<int> dodged;
    std::vector<int> positions;
};
extern Heard gHeard;

// The level "roadblocktest": spike chance (percent) as given.
testsupport::PursuitLevelsDesc RoadBlockLevel(float spikeChance);

class RoadBlockTest : public ::testing::Test
{
  protected:
    // The map, the level's spike chance and the cop manager (unlocked); the chased car s metres up
    // the road, facing north, at rest; its pursuit.
    void Start(testsupport::ScenarioMap map = testsupport::WideRoadMap(), float spikeChance = 0.0f,
               float perpAt = 50.0f);
    // Undoes Start; a test may call it to start again.
    void TearDown() override;

    // One step of the simulation and its events.
    void Step(int n = 1) { scenario->Step(n); }
    // Moves the chased car (at rest, its target refreshed), y the body's height.
    void PlacePerp(const UMath::Vector3 &at);
    // The first player's camera 8 m behind the chased car looking north, as the manager's
    // spawning and recycling measure from it.
    void FollowPerp();
    IVehicle *Perp() const;
    pursuittest::TestPerp *Perpetrator() const;
    int Build() { return manager->CreateRoadBlock(pursuit, 0, nullptr, nullptr); }
    IRoadBlock *Block() const { return pursuit->roadBlock; }
    std::vector<IVehicle *> ActiveCops() const;

    std::unique_ptr<testsupport::AIScenario> scenario;
    std::unique_ptr<Attrib::Gen::pursuitlevels> level;
    AICopManager *manager = nullptr;
    RoadBlockPursuit *pursuit = nullptr;
    int perp = -1;

  private:
    std::unique_ptr<testsupport::RoadBlockPropBounds> mBounds;
    std::vector<Vexil::_h_HHANDLER__ *> mHandlers;
    bool mSavedDisable = false;
    Camera mCamera;
    eView mSavedView;
};
} // namespace roadblocktest
