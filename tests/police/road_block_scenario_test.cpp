// The road block end to end: the cop manager lays a block with a spike strip 250 m ahead of the
// chased car, which drives on through it at speed; its tyres are punctured, the block is dodged,
// and a second run gives the same positions and punctures.
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "physics/pvehicle.h"
#include "police/ai_road_block.h"
#include "police/road_block_fixture.h"
#include "sim/isimable.h"
#include "vehicle/iinput.h"
#include "vehicle/ispikeable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using roadblocktest::RoadBlockTest;

struct RunRecord
{
    std::vector<UMath::Vector3> perp;  // the chased car's position every half second
    std::vector<UMath::Vector3> cops;  // the block's cops where they stand at the end
    std::vector<int> tyres;            // the chased car's tyre damage at the end
    UMath::Vector3 centre = {0, 0, 0}; // the block's centre
    bool dodged = false;
    int spikesDodged = 0;
};

class RoadBlockScenarioTest : public RoadBlockTest
{
  protected:
    static constexpr float kLaneX = 2.0f;  // m: the east lane, over the strip
    static constexpr float kSpeed = 25.0f; // m/s, about 56 mph
    static constexpr int kSteps = 12 * 60; // 12 s: well past the block

    RunRecord Run()
    {
        RunRecord record;
        Start(testsupport::WideRoadMap(), 100.0f);
        if (HasFatalFailure())
            return record;
        PlacePerp({kLaneX, 0.5f, 50.0f});
        Step(10);
        EXPECT_EQ(Build(), 1);
        IRoadBlock *block = Block();
        if (block == nullptr)
            return record;
        record.centre = block->GetRoadBlockCentre();
        EXPECT_EQ(block->GetNumSpikeStrips(), 1);
        Perp()->GetSimable()->GetRigidBody()->SetLinearVelocity({0.0f, 0.0f, kSpeed});
        IInput *input = nullptr;
        EXPECT_TRUE(Perp()->QueryInterface(&input));
        for (int i = 0; i < kSteps; ++i)
        {
            if (input != nullptr)
            {
                input->SetControlGas(0.5f);
                input->SetControlSteering(0.0f);
            }
            Step(1);
            FollowPerp();
            if (i % 30 == 29)
                record.perp.push_back(Perp()->GetSimable()->GetPosition());
        }
        for (IVehicle *cop : block->GetVehicles())
            record.cops.push_back(cop->GetSimable()->GetPosition());
        ISpikeable *tyres = nullptr;
        EXPECT_TRUE(Perp()->QueryInterface(&tyres));
        for (unsigned int i = 0; tyres != nullptr && i < 4; ++i)
            record.tyres.push_back(static_cast<int>(tyres->GetTireDamage(i)));
        record.dodged = block->GetDodged();
        record.spikesDodged = pursuit->spikesDodged;
        return record;
    }
};

TEST_F(RoadBlockScenarioTest, ChasedCarDrivesThroughTheSpikeStripOnPuncturedTyresTheSameEachRun)
{
    const RunRecord first = Run();
    ASSERT_FALSE(first.perp.empty());
    // The block stands 250 m ahead of where the car was when it was built.
    EXPECT_NEAR(first.centre.z, 300.0f, 0.5f);
    // The car kept its lane up to the block, went through it and left it behind, on tyres the strip
    // punctured (that blow out a while later and pull the car off its line).
    EXPECT_GT(first.perp.back().z, first.centre.z + 20.0f);
    for (const UMath::Vector3 &p : first.perp)
    {
        if (p.z < first.centre.z)
        {
            EXPECT_NEAR(p.x, kLaneX, 0.1f);
        }
    }
    ASSERT_EQ(first.tyres.size(), 4u);
    EXPECT_GE(4 - std::count(first.tyres.begin(), first.tyres.end(), static_cast<int>(TIRE_DAMAGE_NONE)), 2);
    EXPECT_TRUE(first.dodged);
    EXPECT_EQ(first.spikesDodged, 1);
    ASSERT_FALSE(first.cops.empty());
    EXPECT_NEAR(first.cops[0].z, first.centre.z, 1.0f); // the cop still stands at the block

    TearDown();
    const RunRecord second = Run();
    ASSERT_EQ(second.perp.size(), first.perp.size());
    for (std::size_t i = 0; i < first.perp.size(); ++i)
    {
        EXPECT_EQ(second.perp[i].x, first.perp[i].x) << i;
        EXPECT_EQ(second.perp[i].y, first.perp[i].y) << i;
        EXPECT_EQ(second.perp[i].z, first.perp[i].z) << i;
    }
    ASSERT_EQ(second.cops.size(), first.cops.size());
    for (std::size_t i = 0; i < first.cops.size(); ++i)
        EXPECT_EQ(second.cops[i].z, first.cops[i].z) << i;
    EXPECT_EQ(second.tyres, first.tyres);
}
} // namespace
