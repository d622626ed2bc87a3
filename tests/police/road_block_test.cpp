/*
 * Tests road blocks from the choice of layout to their removal, and the AI actions that go with
 * them. The RoadBlockTest cases share one pattern: Start makes the world and must come first,
 * Build asks the cop manager for a block ahead of the chased car and returns 1 or 0, and Block
 * reads the result from the pursuit. Most then move the car with PlacePerp and call
 * UpdateRoadBlocks or GetMinDistanceToTarget themselves, so simulated time passes only where a
 * test steps it. The jack-knife and static-block cases need no such world and drive an action
 * against fake cars.
 */
#include "police/ai_road_block.h"

#include "ai/ai_action.h"
#include "ai/ivehicle_ai.h"
#include "ai/roadblock_layouts.h"
#include "base/message.h"
#include "base/message_system.h"
#include "gameplay/gmessages.h"
#include "main/event_queue.h"
#include "physics/iarticulated_vehicle.h"
#include "physics/iplaceable_scenery.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "police/ai_action_roadblock.h"
#include "police/ai_cop_manager.h"
#include "police/cop_fakes.h"
#include "police/ipursuit_ai.h"
#include "police/road_block_fixture.h"
#include "sim/isimable.h"
#include "sim/sim_fakes.h"
#include "support/ai_fixture.h"
#include "support/road_writer.h"
#include "vehicle/iinput.h"
#include "vehicle/input_controls.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using roadblocktest::RoadBlockTest;
using testsupport::WideRoadLayout;

// --- Layouts ---

struct PickCase
{
    // Becomes the last part of the test's name, so it must be unique in the suite and made of
    // letters, digits or underscores.
    const char *name;
    float width; // m to cover
    int cars;
    bool spikes;
    float expectedWidth; // m of the chosen layout; 0: none
    int expectedCars;
};

class PickRoadblockSetupTest : public ::testing::TestWithParam<PickCase>
{
};

TEST_P(PickRoadblockSetupTest, TakesTheWidestLayoutNarrowerThanTheRoadWithinTheCars)
{
    const PickCase &c = GetParam();
    const RoadblockSetup *setup = PickRoadblockSetup(c.width, c.cars, c.spikes);
    // A zero width stands for "no layout", and expectedCars is then not looked at.
    if (c.expectedWidth == 0.0f)
    {
        EXPECT_EQ(setup, nullptr);
        return;
    }
    ASSERT_NE(setup, nullptr);
    EXPECT_FLOAT_EQ(setup->mMinimumWidthRequired, c.expectedWidth);
    EXPECT_EQ(setup->mRequiredVehicles, c.expectedCars);
}

// The fit is strict: 10 m takes the 8.5 m layout, but a road of exactly 8.5 m drops to the 8 m
// one. The car count limits it as well: at 16 m, four cars get the 15 m layout and two cars only
// the 8.5 m one.
INSTANTIATE_TEST_SUITE_P(Tables, PickRoadblockSetupTest,
                         ::testing::Values(PickCase{"TenMetresFourCars", 10.0f, 4, false, 8.5f, 2},
                                           PickCase{"AWidthEqualToTheRoadDoesNotFit", 8.5f, 4, false, 8.0f, 2},
                                           PickCase{"CarsLimitTheChoice", 16.0f, 2, false, 8.5f, 2},
                                           PickCase{"MoreCarsWiderLayout", 16.0f, 4, false, 15.0f, 4},
                                           PickCase{"NarrowerThanEveryLayout", 5.5f, 4, false, 0.0f, 0},
                                           PickCase{"SpikesOnTenMetres", 10.0f, 1, true, 8.0f, 1},
                                           PickCase{"EqualFitsTakeTheFirst", 16.0f, 3, true, 15.0f, 3},
                                           PickCase{"NoCarsNoLayout", 30.0f, 0, true, 0.0f, 0}),
                         [](const ::testing::TestParamInfo<PickCase> &info) { return std::string(info.param.name); });

// The class is the width divided by 4, rounded down and capped at 6. So 15.99 m is class 3 with
// three cops, 16 m is class 4 with four, and 60 m would be class 15 but uses the last entry, five.
// The cases sit on both sides of the class borders to catch a wrong rounding.
TEST(RoadBlockCops, OneMoreCopForEachFourMetresOfWidthClassUpToFive)
{
    // Width classes of 4 m: {2, 2, 3, 3, 4, 4, 5}, the last for everything wider.
    const struct
    {
        float width; // m, margin included
        int cops;
    } cases[] = {{1.0f, 2},  {3.99f, 2}, {4.0f, 2},  {7.99f, 2}, {8.0f, 3},  {12.0f, 3}, {15.99f, 3},
                 {16.0f, 4}, {20.0f, 4}, {23.99f, 4}, {24.0f, 5}, {27.99f, 5}, {60.0f, 5}};
    for (const auto &c : cases)
        EXPECT_EQ(AICopManager::RoadBlockCopsForWidth(c.width), c.cops) << c.width;
}

// Compares addresses, since layouts of equal width can't be told apart by their width. The
// parameterised suite above runs under the prefix "Tables/", so this plain TEST does not clash
// with it over the fixture class.
TEST(PickRoadblockSetupTest, FirstOfEqualSpikeLayoutsIsTheOneWithThreeCars)
{
    // Layouts 1, 2 and 7 of the spike table are all 15 m wide; 1 is the first.
    EXPECT_EQ(PickRoadblockSetup(16.0f, 3, true), &SPIKES_RoadblockCandidateList[1]);
    // Layout 1 needs three cars, so with two the search passes over it and settles on the next of
    // the same width.
    EXPECT_EQ(PickRoadblockSetup(16.0f, 2, true), &SPIKES_RoadblockCandidateList[2]);
}

// --- Building ---

TEST_F(RoadBlockTest, NineMetreRoadTakesTheEightAndAHalfMetreLayoutFromTheNearEdge)
{
    // The default spike chance is 0, so the choice is made among the layouts without a strip.
    Start();
    PlacePerp({2.0f, 0.5f, 50.0f}); // in the east lane: the east edge is nearer
    ASSERT_EQ(Build(), 1);
    IRoadBlock *block = Block();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(manager->GetRoadBlocks().size(), 1u);
    // cr_width 10: width class 2, three cops wanted and four asked for, all made for the cache.
    EXPECT_EQ(manager->GetVehicles().size(), 4u);
    // 4.25 m in from the east edge, 250 m ahead.
    EXPECT_NEAR(block->GetRoadBlockCentre().x, WideRoadLayout::kNavHalfWidth - 4.25f, 0.01f);
    EXPECT_NEAR(block->GetRoadBlockCentre().z, 300.0f, 0.5f);
    EXPECT_NEAR(block->GetRoadBlockDir().z, 1.0f, 1e-4f);
    // The layout of 8.5 m: two cars and a sawhorse, offsets stretched by 1.14.
    ASSERT_EQ(block->GetNumCops(), 2);
    // Four cars were made but the layout places two; the others stay inactive in the manager's
    // list.
    EXPECT_EQ(ActiveCops().size(), 2u);
    EXPECT_EQ(manager->GetNumActiveCopCars(), 2);
    const UMath::Vector3 &centre = block->GetRoadBlockCentre();
    // Stretched, the offsets are -1.026 m and +4.56 m from the centre, which puts the cars about
    // 5.6 m apart across the road.
    const float expectedX[2] = {centre.x - 0.9f * 1.14f, centre.x + 4.0f * 1.14f};
    for (int i = 0; i < 2; ++i)
    {
        const UMath::Vector3 &at = block->GetVehicles()[i]->GetSimable()->GetPosition();
        EXPECT_NEAR(at.x, expectedX[i], 0.05f) << i;
        EXPECT_NEAR(at.z, centre.z, 0.05f) << i;
        // Looking up a car by its owner handle must give back that same car.
        EXPECT_EQ(block->IsComprisedOf(block->GetVehicles()[i]->GetSimable()->GetOwnerHandle()),
                  block->GetVehicles()[i]);
    }
    // The first car faces 0.72 turns round from north.
    UMath::Vector3 facing;
    block->GetVehicles()[0]->GetSimable()->GetRigidBody()->GetForwardVector(facing);
    // 0.72 turns is 259.2 degrees, so the expected direction is about (0.98, -0.19): nearly east
    // and a little south.
    const float a = 0.72f * 2.0f * 3.14159265f;
    EXPECT_NEAR(facing.x, -std::sin(a), 0.02f);
    EXPECT_NEAR(facing.z, std::cos(a), 0.02f);
    EXPECT_EQ(block->GetSmackables().size(), 1u);
    EXPECT_EQ(block->GetNumSpikeStrips(), 0);
    EXPECT_EQ(pursuit->deployed, 1);
    EXPECT_EQ(pursuit->spikesDeployed, 0);
    // The "Position" message goes with a spike strip, and this layout has none.
    EXPECT_TRUE(roadblocktest::gHeard.positions.empty());
}

struct FailCase
{
    const char *name;
    uint16_t flags;
    float length; // m; 0: its own
};

// WithParamInterface adds the parameter alone, because RoadBlockTest already brings in
// ::testing::Test and TestWithParam would bring in a second one.
class RoadBlockSegmentTest : public RoadBlockTest, public ::testing::WithParamInterface<FailCase>
{
};

TEST_P(RoadBlockSegmentTest, UnusableSegmentAheadBuildsNothing)
{
    Start(testsupport::WideRoadMap(GetParam().flags, GetParam().length));
    EXPECT_EQ(Build(), 0);
    EXPECT_EQ(Block(), nullptr);
    // Together these check that a refused build leaves nothing half made: no listed or live block,
    // no prop, no active cop, and no word to the pursuit.
    EXPECT_TRUE(manager->GetRoadBlocks().empty());
    EXPECT_EQ(IRoadBlock::Count(), 0u);
    EXPECT_EQ(IPlaceableScenery::Count(), 0u);
    EXPECT_TRUE(ActiveCops().empty());
    EXPECT_EQ(pursuit->deployed, 0);
}

INSTANTIATE_TEST_SUITE_P(Segments, RoadBlockSegmentTest,
                         ::testing::Values(FailCase{"Decision", testsupport::kRoadDecision, 0.0f},
                                           FailCase{"ClosedToTraffic", testsupport::kRoadNoTraffic, 0.0f},
                                           FailCase{"ShorterThanFortyMetres", 0, 39.0f}),
                         [](const ::testing::TestParamInfo<FailCase> &info) { return std::string(info.param.name); });

TEST_F(RoadBlockTest, SpikeChanceLaysTheStripAndReportsItsOffset)
{
    Start(testsupport::WideRoadMap(), 100.0f);
    ASSERT_EQ(Build(), 1);
    IRoadBlock *block = Block();
    ASSERT_NE(block, nullptr);
    // The only spike layout under 10 m: one car and a strip 2 m across.
    EXPECT_EQ(block->GetNumCops(), 1);
    EXPECT_EQ(block->GetNumSpikeStrips(), 1);
    // The strip itself is the one smackable here; this layout has no sawhorse.
    EXPECT_EQ(block->GetSmackables().size(), 1u);
    EXPECT_EQ(pursuit->spikesDeployed, 1);
    EXPECT_EQ(roadblocktest::gHeard.positions, std::vector<int>{2});
}

TEST_F(RoadBlockTest, CoolingDownPursuitGetsNoSpikes)
{
    Start(testsupport::WideRoadMap(), 100.0f);
    // Set before Build, as the choice of layout is made there. With the chance at 100 percent, the
    // status alone can be what keeps the strip away.
    pursuit->status = PS_COOL_DOWN;
    ASSERT_EQ(Build(), 1);
    EXPECT_EQ(Block()->GetNumSpikeStrips(), 0);
    EXPECT_TRUE(roadblocktest::gHeard.positions.empty());
}

TEST_F(RoadBlockTest, TurningBackNeverDodgesDrivingThroughDodgesOnce)
{
    Start(testsupport::WideRoadMap(), 100.0f);
    ASSERT_EQ(Build(), 1);
    IRoadBlock *block = Block();
    // All three places are short of the centre at z = 300, so coming within 10 m and driving off
    // again must not count as a dodge.
    for (float z : {200.0f, 290.0f, 150.0f})
    {
        PlacePerp({0.0f, 0.5f, z});
        manager->UpdateRoadBlocks();
    }
    EXPECT_FALSE(block->GetDodged());
    EXPECT_EQ(pursuit->dodged, 0);
    // 305 is the first place past the centre and gives the dodge. Going back to 290 and past again
    // to 320 must neither undo it nor count a second one.
    for (float z : {305.0f, 350.0f, 290.0f, 320.0f})
    {
        PlacePerp({0.0f, 0.5f, z});
        manager->UpdateRoadBlocks();
    }
    EXPECT_TRUE(block->GetDodged());
    EXPECT_EQ(pursuit->dodged, 1);
    EXPECT_EQ(pursuit->spikesDodged, 1);
    // One entry means the message was sent once; the 0 is its data.
    EXPECT_EQ(roadblocktest::gHeard.dodged, std::vector<int>{0});
}

TEST_F(RoadBlockTest, ATargetBesideTheCentreDodgesItOnlyOncePastItsLine)
{
    // 10 m to the side of the centre, half a metre short of it and then half a metre past it
    // along the road: the direction to the centre turns from just ahead to just behind.
    Start(testsupport::WideRoadMap(), 100.0f);
    ASSERT_EQ(Build(), 1);
    IRoadBlock *block = Block();
    const UMath::Vector3 c = block->GetRoadBlockCentre();
    const UMath::Vector3 d = block->GetRoadBlockDir();
    // At right angles to the block's direction: for a block facing north, (0, 0, 1), this is (1,
    // 0, 0). The 10 m sideways therefore leave the distance along the road at exactly the value of
    // "along".
    const UMath::Vector3 side = {d.z, 0.0f, -d.x};
    for (float along : {-0.5f, 0.5f})
    {
        PlacePerp({c.x + side.x * 10.0f + d.x * along, 0.5f, c.z + side.z * 10.0f + d.z * along});
        manager->UpdateRoadBlocks();
        // Both places are about 10.01 m from the centre, so distance can't tell them apart; the
        // side of the line they are on decides.
        EXPECT_EQ(block->GetDodged(), along > 0.0f) << along;
    }
    EXPECT_EQ(pursuit->dodged, 1);
}

// Only the block's cops within 1.5 m of the perpetrator's height give the flat distance (the
// busting distance).
TEST_F(RoadBlockTest, OnlyCopsOnThePerpetratorsLevelGiveTheFlatDistance)
{
    Start();
    ASSERT_EQ(Build(), 1);
    IRoadBlock *block = Block();
    const UMath::Vector3 at = block->GetVehicles().front()->GetPosition();
    float flat = 0.0f;
    PlacePerp({at.x + 5.0f, at.y + 2.0f, at.z});
    // A time step of 0 measures without moving the loitering clock on. At 2 m above the cops none
    // is on the car's level, and FLT_MAX is the answer for "none".
    block->GetMinDistanceToTarget(0.0f, flat, nullptr);
    EXPECT_EQ(flat, FLT_MAX);
    PlacePerp({at.x + 5.0f, at.y + 1.0f, at.z});
    block->GetMinDistanceToTarget(0.0f, flat, nullptr);
    // An upper bound and not an equality, because the block's other cop stands about 5.6 m east of
    // the first and so is nearer to this place.
    EXPECT_LE(flat, 5.0f);
}

TEST_F(RoadBlockTest, BlockWithoutCopsIsRemovedWithItsProps)
{
    Start();
    ASSERT_EQ(Build(), 1);
    IRoadBlock *block = Block();
    ASSERT_EQ(IPlaceableScenery::Count(), 1u);
    // A copy, since removing a cop also changes the block's own list.
    const std::vector<IVehicle *> cops(block->GetVehicles().begin(), block->GetVehicles().end());
    PlacePerp({0.0f, 0.5f, 100.0f});
    float flat = 0.0f;
    IVehicle *nearest = nullptr;
    // Fills "nearest" with a real cop, so that the null further down proves the call wrote it and
    // did not just leave it alone.
    block->GetMinDistanceToTarget(0.0f, flat, &nearest);
    ASSERT_NE(nearest, nullptr);
    manager->RemoveActiveCopVehicle(cops[0]);
    manager->UpdateRoadBlocks();
    EXPECT_EQ(manager->GetRoadBlocks().size(), 1u); // one cop still stands
    manager->RemoveActiveCopVehicle(cops[1]);
    EXPECT_EQ(block->GetNumCops(), 0);
    block->GetMinDistanceToTarget(0.0f, flat, &nearest);
    EXPECT_EQ(nearest, nullptr); // no cop is left to be the nearest
    manager->UpdateRoadBlocks();
    EXPECT_TRUE(manager->GetRoadBlocks().empty());
    // The manager's list is already empty, but the block and its props are only checked for after
    // these steps, by which time the pursuit has been told of the detachment and has cleared its
    // pointer.
    Step(2);
    EXPECT_EQ(pursuit->roadBlock, nullptr);
    EXPECT_EQ(IRoadBlock::Count(), 0u);
    EXPECT_EQ(IPlaceableScenery::Count(), 0u);
}

TEST_F(RoadBlockTest, LoiteringNearTheBlockForTwentySecondsIsCheating)
{
    Start();
    ASSERT_EQ(Build(), 1);
    IRoadBlock *block = Block();
    PlacePerp({0.0f, 0.5f, 100.0f}); // 200 m short of the centre
    float flat = 0.0f;
    IVehicle *nearest = nullptr;
    const float distance = block->GetMinDistanceToTarget(0.0f, flat, &nearest);
    ASSERT_NE(nearest, nullptr);
    EXPECT_NEAR(distance, 200.0f, 6.0f);
    EXPECT_NEAR(flat, distance, 0.5f);
    IPursuitAI *pursuitAI = nullptr;
    ASSERT_TRUE(nearest->QueryInterface(&pursuitAI));
    EXPECT_TRUE(pursuitAI->WasWithinEngagementRadius());
    // Twenty steps of 1 s add up to exactly 20 in a float. The limit must be exceeded and not just
    // reached, so it takes the further half second, 20.5 s in all, to count as cheating.
    for (int i = 0; i < 20; ++i)
        block->GetMinDistanceToTarget(1.0f, flat, nullptr);
    EXPECT_FALSE(block->IsPerpCheating()); // exactly 20 s
    block->GetMinDistanceToTarget(0.5f, flat, nullptr);
    EXPECT_TRUE(block->IsPerpCheating());
    // 300 m away the clock starts again from where the target is.
    PlacePerp({0.0f, 0.5f, -5.0f});
    block->GetMinDistanceToTarget(1.0f, flat, nullptr);
    EXPECT_FALSE(block->IsPerpCheating());
    const AIRoadBlock *concrete = dynamic_cast<const AIRoadBlock *>(block);
    ASSERT_NE(concrete, nullptr);
    // The second just passed was not added: moving far enough away sets the clock to zero and
    // makes the car's present place the new point to measure loitering from.
    EXPECT_FLOAT_EQ(concrete->GetPerpCheatTime(), 0.0f);
    EXPECT_NEAR(concrete->GetPerpCheatPoint().z, -5.0f, 0.1f);
    PlacePerp({0.0f, 0.5f, 100.0f});
    block->GetMinDistanceToTarget(1.0f, flat, nullptr);
    EXPECT_FALSE(block->IsPerpCheating());
    // A cooling-down pursuit counts any loitering.
    pursuit->status = PS_COOL_DOWN;
    // The clock holds at most 2 s here, far under the usual twenty, so the change of status is
    // what makes the difference.
    block->GetMinDistanceToTarget(1.0f, flat, nullptr);
    EXPECT_TRUE(block->IsPerpCheating());
}

TEST_F(RoadBlockTest, BlockWithoutPursuitAnswersTwoHundredMetres)
{
    Start();
    // Made directly and not through the manager, so no pursuit is ever attached to it and the test
    // must release it itself.
    Sim::IActivity *activity = Sim::IActivity::CreateInstance(UCrc32("AIRoadBlock"), Sim::Param());
    IRoadBlock *block = nullptr;
    ASSERT_TRUE(activity != nullptr && activity->QueryInterface(&block));
    // A marker value: finding it unchanged below shows that the flat distance is not written when
    // there is no pursuit.
    float flat = -1.0f;
    EXPECT_FLOAT_EQ(block->GetMinDistanceToTarget(1.0f, flat, nullptr), 200.0f);
    EXPECT_FLOAT_EQ(flat, -1.0f);
    EXPECT_FALSE(block->IsPerpCheating());
    activity->Release();
}

TEST_F(RoadBlockTest, NinthRoadBlockIsRefusedBeforeAnyCarIsTaken)
{
    Start();
    std::vector<Sim::IActivity *> blocks;
    // These blocks bypass the manager but still count towards the limit of eight.
    for (int i = 0; i < 8; ++i)
        blocks.push_back(Sim::IActivity::CreateInstance(UCrc32("AIRoadBlock"), Sim::Param()));
    ASSERT_EQ(IRoadBlock::Count(), 8u);
    EXPECT_EQ(Build(), 0);
    // An empty list shows that the refusal came before the cache had any car made.
    EXPECT_TRUE(manager->GetVehicles().empty());
    EXPECT_EQ(pursuit->deployed, 0);
    // Freeing one place is enough for the next Build to succeed, after a step has let the release
    // take effect.
    blocks.back()->Release();
    Step(1);
    EXPECT_EQ(Build(), 1);
    // Already released above, so it must not be in the list when the loop below releases the rest.
    blocks.pop_back();
    for (Sim::IActivity *block : blocks)
        block->Release();
}

// A block that cannot be built takes no cop from the chase, however often it is asked for: with
// the cache's car still loading (its class answers nothing) and two cops long out of view where
// three are wanted, both stay active and counted. A third out of view and the block is built of them.
TEST_F(RoadBlockTest, BlockThatCannotBeBuiltTakesNoCopFromTheChase)
{
    Start();
    coptest::LoadingCop loading;
    ASSERT_TRUE(manager->Attach(&loading.vehicle));
    std::vector<std::unique_ptr<coptest::LoadingCop>> cops;
    // Three cops are prepared but only two are attached for now; the third joins later to tip the
    // balance.
    for (int i = 0; i < 3; ++i)
    {
        cops.push_back(std::make_unique<coptest::LoadingCop>());
        coptest::LoadingCop &c = *cops.back();
        c.vehicle.loading = false;
        c.vehicle.active = true;
        c.vehicle.offscreen = 6.0f;
        c.renderable.distance = 300.0f;
    }
    ASSERT_TRUE(manager->Attach(&cops[0]->vehicle));
    ASSERT_TRUE(manager->Attach(&cops[1]->vehicle));
    const int counted = manager->GetNumActiveCopCars();
    // Asked several times because a loss of one cop per failed attempt would add up, and the count
    // is compared after each.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        EXPECT_EQ(Build(), 0) << attempt;
        EXPECT_EQ(manager->GetNumActiveCopCars(), counted) << attempt;
    }
    EXPECT_TRUE(cops[0]->vehicle.IsActive());
    EXPECT_TRUE(cops[1]->vehicle.IsActive());
    EXPECT_EQ(Block(), nullptr);
    EXPECT_EQ(pursuit->deployed, 0);

    ASSERT_TRUE(manager->Attach(&cops[2]->vehicle));
    ASSERT_EQ(Build(), 1);
    ASSERT_NE(Block(), nullptr);
    // All three counted off their chase, the layout's two placed.
    EXPECT_EQ(Block()->GetNumCops(), 2);
    // Three taken and two placed leave one fewer than "counted", which was read before the third
    // cop was attached.
    EXPECT_EQ(manager->GetNumActiveCopCars(), counted - 3 + 2);
    // Loops over a copy, because RemoveVehicle changes the block's list.
    for (IVehicle *vehicle : std::vector<IVehicle *>(Block()->GetVehicles()))
        Block()->RemoveVehicle(vehicle);
    // The fakes belong to this function and die when it returns, while the manager lives on until
    // TearDown, so each must leave the manager's list first.
    for (auto &c : cops)
        manager->Detach(&c->vehicle);
    manager->Detach(&loading.vehicle);
}

TEST_F(RoadBlockTest, RoadBlockCopsStandBraked)
{
    Start();
    ASSERT_EQ(Build(), 1);
    // Half a second, time for the cars to settle and for their AI to set the controls.
    Step(30);
    for (IVehicle *cop : Block()->GetVehicles())
    {
        IInput *input = nullptr;
        ASSERT_TRUE(cop->QueryInterface(&input));
        EXPECT_FLOAT_EQ(input->GetControls().fBrake, 1.0f);
        EXPECT_FLOAT_EQ(input->GetControls().fGas, 0.0f);
        EXPECT_LT(cop->GetAbsoluteSpeed(), 0.5f);
    }
}

// --- The jack-knife ---

// A truck with a trailer: its world ID, speed, input and hitch as the test sets them.
class Truck : public aitest::TestCar
{
  public:
    // Takes its speed from the truck, so a test changes it by writing truck.velocity.
    class Vehicle : public aitest::TestVehicle
    {
      public:
        explicit Vehicle(Truck &truck) : aitest::TestVehicle(truck), mTruck(truck) {}
        float GetAbsoluteSpeed() const override { return mTruck.GetSpeed(); }

      private:
        Truck &mTruck;
    };
    // Keeps each control as it is set, so a test can read back what an action did to the car.
    class Input : public simtest::FakeIInput
    {
      public:
        explicit Input(UTL::COM::Object *owner) : simtest::FakeIInput(owner) {}
        const InputControls &GetControls() const override { return controls; }
        void SetControlSteering(float v) override { controls.fSteering = v; }
        void SetControlGas(float v) override { controls.fGas = v; }
        void SetControlBrake(float v) override { controls.fBrake = v; }
        void SetControlNOS(bool v) override { controls.fNOS = v; }
        void SetControlHandBrake(float v) override { controls.fHandBrake = v; }
        void SetControlSteeringVertical(float v) override { controls.fSteeringVertical = v; }
        InputControls controls{};
    };
    class Hitch : public IArticulatedVehicle
    {
      public:
        explicit Hitch(UTL::COM::Object *owner) : IArticulatedVehicle(owner) {}
        IVehicle *GetTrailer() const override { return trailer; }
        void SetHitch(bool h) override { hitched = h; }
        void Pose() override {}
        bool IsHitched() const override { return hitched; }
        // Not owned; a test sets it to null to take the trailer away.
        IVehicle *trailer = nullptr;
        bool hitched = true;
    };

    Truck() : vehicle(*this), input(this), hitch(this) {}
    unsigned int GetWorldID() const override { return kWorldID; }

    // A fixed ID that tests can address; kWorldID + 1 stands for some other vehicle.
    static constexpr unsigned int kWorldID = 0x7A11u;
    Vehicle vehicle;
    Input input;
    Hitch hitch;
};

class JackKnifeTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Vexil::System::Init();
        EventManager::Init();
        trailer.AddVehicle();
        // Must be in place before an attempt, as an action whose truck has no trailer refuses to
        // start.
        truck.hitch.trailer = trailer.Vehicle();
        AIActionParams params{&truck};
        // CreateInstance returns the base type. A null result stays null through the cast and is
        // caught by the assertion below.
        action.reset(static_cast<AIActionJackKnife *>(AIAction::CreateInstance(UCrc32("AIActionJackKnife"), &params)));
        ASSERT_NE(action, nullptr);
    }
    void TearDown() override
    {
        // The action goes first; events still queued then run while the truck and trailer exist.
        action.reset();
        EventManager::RunEvents();
        EventManager::Init();
    }
    static void Send(unsigned int id)
    {
        MJackKnife message;
        message.SetID(id);
        message.SetPort(UCrc32("AIAction"));
        // Delivered on the spot, so a test can check the action on its very next line.
        message.Deliver();
    }

    Truck truck;
    aitest::TestCar trailer;
    aitest::TestCar playerCar;
    std::unique_ptr<AIActionJackKnife> action;
};

TEST_F(JackKnifeTest, MessageWithTheTrucksWorldIdForcesItOnce)
{
    EXPECT_FALSE(action->CanBeAttempted(0.1f)); // standing still, no player
    Send(Truck::kWorldID + 1);
    EXPECT_FALSE(action->IsForced());
    Send(Truck::kWorldID);
    EXPECT_TRUE(action->IsForced());
    // The first attempt uses the force up. The second, with the truck standing still and no
    // player, is back to the ordinary conditions and fails.
    EXPECT_TRUE(action->CanBeAttempted(0.1f));
    EXPECT_FALSE(action->CanBeAttempted(0.1f));
    // No trailer, no jack-knife, forced or not.
    truck.hitch.trailer = nullptr;
    Send(Truck::kWorldID);
    EXPECT_FALSE(action->CanBeAttempted(0.1f));
}

TEST_F(JackKnifeTest, PlayerDrivingAtTheTruckStartsItAfterHalfASecondStraight)
{
    // 25 m/s is about 56 mph; the 20 m/s used at the end is about 45 mph and falls short.
    truck.velocity = {0.0f, 0.0f, 25.0f}; // above 50 mph
    coptest::TestPlayer player(&playerCar);
    // 60 m up the truck's heading and half a metre aside, driving back towards it.
    playerCar.position = {0.5f, 0.0f, 60.0f};
    playerCar.forward = {0.0f, 0.0f, -1.0f};
    playerCar.velocity = {0.0f, 0.0f, -20.0f};
    ASSERT_TRUE(action->CanBeAttempted(0.1f));
    EXPECT_FLOAT_EQ(action->GetAccelTime(), 0.5f);
    // Two steps of 0.25 s make exactly the 0.5 s of straight running: after the first the truck
    // still goes straight at full gas, and on the second it steers hard over with the handbrake
    // on.
    action->Update(0.25f);
    EXPECT_FLOAT_EQ(truck.input.controls.fGas, 1.0f);
    EXPECT_FLOAT_EQ(truck.input.controls.fSteering, 0.0f);
    EXPECT_FLOAT_EQ(truck.input.controls.fHandBrake, 0.0f);
    EXPECT_FALSE(action->SentAudio());
    action->Update(0.25f);
    EXPECT_FLOAT_EQ(truck.input.controls.fSteering, -1.0f);
    EXPECT_FLOAT_EQ(truck.input.controls.fHandBrake, 1.0f);
    EXPECT_TRUE(action->SentAudio());
    EXPECT_TRUE(truck.hitch.hitched); // still fast
    truck.velocity = {0.0f, 0.0f, 4.0f};
    // The trailer is let go only once the truck has slowed down, not when the turn begins.
    action->Update(0.25f);
    EXPECT_FALSE(truck.hitch.hitched);
    // Too far off the truck's heading, or too slow: no start.
    playerCar.position = {40.0f, 0.0f, 60.0f};
    truck.velocity = {0.0f, 0.0f, 25.0f};
    // From the origin, 40 m aside at 60 m is about 34 degrees off the heading, against half a
    // degree before. The speed is back at 25 m/s, so the angle alone causes the refusal; the next
    // case swaps the two.
    EXPECT_FALSE(action->CanBeAttempted(0.1f));
    playerCar.position = {0.5f, 0.0f, 60.0f};
    truck.velocity = {0.0f, 0.0f, 20.0f};
    EXPECT_FALSE(action->CanBeAttempted(0.1f));
}

TEST(StaticRoadBlockAction, HoldsTheCarBraked)
{
    Truck car;
    // Gas and NOS start switched on, so finding them off afterwards proves that Update cleared
    // them.
    car.input.controls.fGas = 1.0f;
    car.input.controls.fNOS = true;
    AIActionParams params{&car};
    std::unique_ptr<AIAction> action(AIAction::CreateInstance(UCrc32("AIActionStaticRoadBlock"), &params));
    ASSERT_NE(action, nullptr);
    EXPECT_FLOAT_EQ(action->GetScore(), 1.0f);
    ASSERT_TRUE(action->CanBeAttempted(0.1f));
    EXPECT_FALSE(action->IsFinished());
    action->Update(0.1f);
    EXPECT_FLOAT_EQ(car.input.controls.fGas, 0.0f);
    EXPECT_FLOAT_EQ(car.input.controls.fBrake, 1.0f);
    EXPECT_FALSE(car.input.controls.fNOS);
}
} // namespace
