/*
 * Runs a real AIPursuit in a small simulated scenario and checks what it reports and what it tells
 * its cops. A typical test adjusts the level's attributes, calls Start, adds the chased car, opens
 * the pursuit on it, then adds cop cars and joins them. Time moves through Tick and RunFor, so
 * timers, waves and sight change there, while joins, detaches and notifications are checked
 * straight after the call. The cops are test doubles that count the orders they get, and a fake
 * road block answers with whatever distance and nearest cop the test chose. Attributes have to be
 * in place before Start, and a road block is detached from the pursuit before the test releases
 * it.
 */
#include "police/ai_pursuit.h"

#include "ai/ai_target.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "gameplay/g_race_status.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/race_parameters.h"
#include "hud/post_race_pursuit_screen.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "police/cop_fakes.h"
#include "police/iroad_block.h"
#include "police/pursuit_fixture.h"
#include "sim/isimable.h"
#include "support/cop_mgr_fake.h"
#include "support/report_log.h"
#include "world/road_nav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace
{
using pursuittest::kCopCar;
using pursuittest::PursuitTest;

// A road block of one cop, at a distance the test sets; an activity, released by the test.
class OneCopRoadBlock : public Sim::Activity, public IRoadBlock
{
  public:
    // Keeps a plain pointer to a car that the scenario owns, so the car has to outlive the road
    // block. The road block itself is made with new and given up through Release, after the test
    // has detached it from the pursuit.
    explicit OneCopRoadBlock(IVehicle *cop) : Sim::Activity(1), IRoadBlock(this), mCop(cop) {}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
    void AddVehicle(IVehicle *) override {}
    void AddSmackable(IPlaceableScenery *, bool) override {}
    void RemoveVehicle(IVehicle *) override {}
    void ReleaseAllSmackables() override {}
    // Stays 1 even when the queue names further cars, so a test that queues cops changes who is
    // nearest without changing the size the road block reports.
    int GetNumCops() const override { return 1; }
    void SetPursuit(IPursuit *) override {}
    IPursuit *GetPursuit() const override { return nullptr; }
    void SetDodged(bool) override {}
    bool GetDodged() const override { return false; }
    int GetNumCopsDamaged() const override { return 0; }
    int GetNumCopsDestroyed() const override { return 0; }
    void IncNumCopsDamaged() override {}
    void IncNumCopsDestroyed() override {}
    const UMath::Vector3 &GetRoadBlockCentre() const override { return mCentre; }
    const UMath::Vector3 &GetRoadBlockDir() const override { return mCentre; }
    void SetRoadBlockCentre(const UMath::Vector3 &, const UMath::Vector3 &) override {}
    // Ignores both distance arguments and gives the same value as the flat and the full distance.
    // Asking has a side effect: with A and B queued, three asks answer A, B and then the road
    // block's own cop, which is also the answer from then on. A test that counts on the queue must
    // therefore know who asks and how often.
    float GetMinDistanceToTarget(float, float &flat, IVehicle **nearest) override
    {
        flat = distance;
        *nearest = mCop;
        if (!queue.empty())
        {
            *nearest = queue.front();
            queue.erase(queue.begin());
        }
        return distance;
    }
    int GetNumSpikeStrips() const override { return 0; }
    bool IsPerpCheating() const override { return cheating; }
    // These return references and the fake has no lists to refer to, so a pursuit path that starts
    // to read them stops the test run at once instead of working on made-up contents.
    const VehicleList &GetVehicles() const override { std::abort(); }
    const SmackableList &GetSmackables() const override { std::abort(); }
    IVehicle *IsComprisedOf(HSIMABLE__ *) override { return nullptr; }
#pragma GCC diagnostic pop

    // Set by hand and not measured, so moving the cop's car does not change it. A test that needs
    // both to agree has to place the car and set this to the same number.
    float distance = 500.0f; // m
    bool cheating = false;
    std::vector<IVehicle *> queue; // nearest cops the next asks answer, one each, before the own cop

  private:
    IVehicle *mCop;
    UMath::Vector3 mCentre = {0.0f, 0.0f, 0.0f};
};

const UMath::Vector3 kOrigin = {0.0f, 0.0f, 0.0f};

// The cop's own AI target on the perpetrator, with its clear way there found.
void AimAtPerpOf(pursuittest::TestCop *cop, IVehicle *perp)
{
    // The order matters: the target has to be set before tracking can follow it, and the cop's
    // targeting update comes last so that it works from the tracked result. The callers still
    // assert that a drivable way was found before they judge anything by distance.
    cop->GetTarget()->Aquire(perp->GetSimable());
    AITarget::TrackAll();
    cop->UpdateTargeting();
}

UMath::Vector3 East(float x)
{
    return {x, 0.0f, 0.0f};
}

TEST_F(PursuitTest, FactoryMakesThePursuitListedWhileItLivesAndTheTestFakeWinsWhileItsScopeLives)
{
    Start();
    {
        // The inner block bounds the life of the fakes. While they live the factory answers
        // "AIPursuit" with something that is not an AIPursuit, so the block has to close before
        // OpenPursuit or the rest of the test would not get the real class.
        coptest::CopFakesScope fakes;
        Sim::IActivity *fake = Sim::IActivity::CreateInstance(UCrc32("AIPursuit"), Sim::Param());
        ASSERT_NE(fake, nullptr);
        EXPECT_EQ(dynamic_cast<AIPursuit *>(fake), nullptr);
        fake->Release();
    }
    OpenPursuit(AddPerp(kOrigin));
    // A reference to the list and not a snapshot: the same name is searched again after the
    // release and has to show the pursuit gone.
    const auto &live = IPursuit::GetList();
    EXPECT_NE(std::find(live.begin(), live.end(), static_cast<IPursuit *>(pursuit)), live.end());
    EXPECT_NE(pursuit->GetSimulateTask(), nullptr);
    EXPECT_NE(pursuit->GetBustedTimerTask(), nullptr);
    EXPECT_NE(pursuit->GetSimulateTask(), pursuit->GetBustedTimerTask());

    // Kept for its address alone. By the time it is searched for, the object has been collected,
    // so it may be compared but not followed.
    IPursuit *gone = pursuit;
    pursuit->Release();
    pursuit = nullptr;
    scenario->Step(1); // collects released activities
    EXPECT_EQ(std::find(live.begin(), live.end(), gone), live.end());
}

// The heat range from the race being run; races made in code read zero heat attributes.
struct HeatRangeCase
{
    const char *name;
    std::optional<GRace::Context> context; // none: no race status
    std::optional<GRace::Type> race;       // none: no race parameters
    // The expected results, against what GetBaseHeat and GetMaximumHeat return. They are compared
    // exactly, which works because the expected values are whole numbers that a float holds
    // without rounding.
    float base, maximum;
    // A race of the vault in place of one made in code: its epic-pursuit flag and maximum heat.
    bool vaultRace = false;
    bool epic = false;
    float maxHeatLevel = 0.0f;
    bool worldHeat = false; // the race's own range: its forced heat to its maximum
    int forceHeat = 0;
};

class PursuitHeatRangeTest : public PursuitTest, public ::testing::WithParamInterface<HeatRangeCase>
{
};

TEST_P(PursuitHeatRangeTest, ComesFromTheRaceContext)
{
    const HeatRangeCase c = GetParam();
    // The hook has to be set before Start, which builds the vault it adds to. It captures the case
    // by value, so it does not depend on this local when it is called. The class is declared with
    // its fields before the collection sets values for them.
    if (c.vaultRace)
        moreVault = [c](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault) {
            schema.Class("gameplay")
                .Field("IsEpicPursuitRace", "int")
                .Field("MaxHeatLevel", "float")
                .Field("UseWorldHeat", "int")
                .Field("ForceHeatLevel", "int");
            vault.ExportClass("gameplay");
            vault.Collection("gameplay", "heatrace")
                .Set("IsEpicPursuitRace", c.epic ? 1 : 0)
                .Set("MaxHeatLevel", c.maxHeatLevel)
                .Set("UseWorldHeat", c.worldHeat ? 1 : 0)
                .Set("ForceHeatLevel", c.forceHeat);
        };
    Start();
    // Declared before the status, which is given a pointer to it. Locals are destroyed in reverse
    // order, so the status goes first and does not outlive the race it points to.
    std::optional<GRaceParameters> race;
    if (c.vaultRace)
        race.emplace(Attrib::StringToKey("heatrace"), nullptr);
    else if (GetParam().race)
        race.emplace(*GetParam().race);
    std::optional<GRaceStatus> status;
    if (GetParam().context)
    {
        // A case without a race hands over null, which stands for roaming: a context is set but no
        // race is being run. Cases without a context skip this block and have no status at all.
        status.emplace(race ? &*race : nullptr);
        status->SetRaceContext(*GetParam().context);
    }
    OpenPursuit(AddPerp(kOrigin));
    EXPECT_EQ(pursuit->GetBaseHeat(), GetParam().base);
    EXPECT_EQ(pursuit->GetMaximumHeat(), GetParam().maximum);
    // Released here and not left to the fixture, because the race and its status are locals of
    // this body and are gone by the time the fixture is torn down.
    pursuit->Release();
    pursuit = nullptr;
}

// Online, the lower of the race's maximum and the bin's 10 wins: 4 gives 4, while 12 leaves 10.
// With its own heat in use the race starts at its forced 3 and ends at 4. The epic case has a race
// maximum of 0 and still expects 6 to 6, so the epic flag comes before that limit. The circuit
// cases also read a maximum of 0 and keep 5 or 10, so among the races made in code here it is the
// challenge whose own limit applies.
INSTANTIATE_TEST_SUITE_P(Contexts, PursuitHeatRangeTest,
                         ::testing::Values(
                             HeatRangeCase{"NoRace", std::nullopt, std::nullopt, 1.0f, 5.0f},
                             HeatRangeCase{"QuickRoaming", GRace::kRaceContext_QuickRace, std::nullopt, 1.0f, 5.0f},
                             HeatRangeCase{"QuickCircuit", GRace::kRaceContext_QuickRace, GRace::kRaceType_Circuit,
                                           1.0f, 5.0f},
                             // The race's maximum heat level (0 here) lowers the bin's 10.
                             HeatRangeCase{"QuickChallenge", GRace::kRaceContext_QuickRace,
                                           GRace::kRaceType_Challenge, 0.0f, 0.0f},
                             HeatRangeCase{"CareerRoaming", GRace::kRaceContext_Career, std::nullopt, 0.0f, 10.0f},
                             HeatRangeCase{"CareerCircuit", GRace::kRaceContext_Career, GRace::kRaceType_Circuit, 0.0f,
                                           10.0f},
                             HeatRangeCase{"Online", GRace::kRaceContext_Online, std::nullopt, 0.0f, 10.0f},
                             HeatRangeCase{"CareerEpicPursuit", GRace::kRaceContext_Career, std::nullopt, 6.0f, 6.0f,
                                           true, true},
                             HeatRangeCase{"OnlineRaceBelowTheBinsMaximum", GRace::kRaceContext_Online, std::nullopt,
                                           0.0f, 4.0f, true, false, 4.0f},
                             HeatRangeCase{"OnlineRaceAboveTheBinsMaximum", GRace::kRaceContext_Online, std::nullopt,
                                           0.0f, 10.0f, true, false, 12.0f},
                             HeatRangeCase{"OnlineRaceOfItsOwnHeat", GRace::kRaceContext_Online, std::nullopt, 3.0f,
                                           4.0f, true, false, 4.0f, true, 3}),
                         [](const ::testing::TestParamInfo<HeatRangeCase> &info) { return info.param.name; });

TEST_F(PursuitTest, AttachingThePerpetratorRaisesItsHeatToTheBaseAndStartsAPlayerChase)
{
    Start();
    GInfractionManager infractions;
    // Reported before the pursuit opens so that the mask is not already zero. Otherwise the later
    // check for 0 would pass even if attaching the perpetrator cleared nothing.
    infractions.ReportInfraction(GInfractionManager::kInfraction_Assault);
    // Two fields of the same record are filled on purpose: a new player chase has to reset the
    // statistic but carry the safehouse flag over. A change that clears the whole record would
    // fail on the second.
    PostRacePursuitScreen::mPursuitData.mNumCopsDestroyed = 4;
    PostRacePursuitScreen::mPursuitData.mExitToSafehouse = 1;
    const int car = AddPerp(kOrigin);
    // Below the base of 1 that applies with no race, so attaching has to lift it from 0.5 to 1.
    Perp()->heat = 0.5f;
    OpenPursuit(car);

    EXPECT_EQ(Perp()->heat, 1.0f);
    EXPECT_EQ(Perp()->clears, 1);
    EXPECT_TRUE(pursuit->IsPlayerPursuit());
    EXPECT_TRUE(pursuit->GetTarget()->IsValid());
    EXPECT_EQ(pursuit->GetTarget()->GetSimable(), static_cast<ISimable *>(scenario->Vehicle(car)));
    EXPECT_EQ(infractions.mInfractions, 0u);
    EXPECT_EQ(PostRacePursuitScreen::mPursuitData.mNumCopsDestroyed, 0);
    EXPECT_EQ(PostRacePursuitScreen::mPursuitData.mExitToSafehouse, 1);
    // The record is static and outlives this test, so the flag is put back for those that follow
    // in the same process. The checks above do not abort the test on failure, so this line is
    // reached even when one of them fails.
    PostRacePursuitScreen::mPursuitData.mExitToSafehouse = 0;
}

TEST_F(PursuitTest, AttachingAHotterPerpetratorKeepsItsHeat)
{
    Start();
    const int car = AddPerp(kOrigin);
    // Above the base of 1, so the heat must stay at 3.5. Together with the test before, this fixes
    // the rule as the higher of the two values and not a plain assignment.
    Perp()->heat = 3.5f;
    OpenPursuit(car);
    EXPECT_EQ(Perp()->heat, 3.5f);
}

// In cool-down a chase asks only for its level's patrol cars, not for the wave.
TEST_F(PursuitTest, InCoolDownTheCopCountsAreThePatrolCars)
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    // Five are listed, but the engagement count caps the chase at 4 and the patrol count caps
    // cool-down at 1. With a single type the share is int(5 * 4 / 5 + 0.5) = 4 in the chase and
    // int(5 * 1 / 5 + 0.5) = 1 in cool-down.
    level.cops = {{"copa", 5, 0}};
    level.FullEngagementCopCount = 4;
    level.NumPatrolCars = 1;
    Start(level);
    OpenPursuit(AddPerp(kOrigin));
    const int cop = AddCop(East(60.0f));
    Join(cop);
    CopCountRecord records[AIPursuit::kMaxCopCountRecords];
    int count = 0;
    Tick();
    pursuit->GetAdjustedCopCounts(records, count, AIPursuit::kMaxCopCountRecords);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].Count, 4u);
    // Makes the cop report that it has not seen the target for 100 s. It stays in the pursuit, so
    // the change to cool-down comes from lost sight and not from a lack of cops.
    Cop(cop)->unseen = 100.0f;
    while (pursuit->GetPursuitStatus() != PS_COOL_DOWN)
        Tick();
    pursuit->GetAdjustedCopCounts(records, count, AIPursuit::kMaxCopCountRecords);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].Count, 1u);
}

TEST_F(PursuitTest, TheFirstThreeCopsSpaceFastThenEverySecondSpacingIsShortWhileMoreThanTwoAreNeeded)
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    level.TimeBetweenFirstFourSpawn = 3.0f;
    level.TimeBetweenCopSpawn = 6.0f;
    // The wave, the level's record and the number of cars made below are all 10, so the number
    // still needed is 10 less those joined: 7, then 4, then 2.
    level.FullEngagementCopCount = 10;
    level.cops = {{kCopCar, 10, 0}};
    Start(level);
    OpenPursuit(AddPerp(kOrigin));
    std::vector<int> cops;
    for (int i = 0; i < 10; ++i)
        cops.push_back(AddCop(East(30.0f + 5.0f * static_cast<float>(i))));
    size_t joined = 0;
    // The spawn timers the next n cops joining leave.
    const auto join = [&](int n) {
        std::vector<float> spacing;
        for (int i = 0; i < n; ++i)
        {
            // The index lives outside the lambda, so successive calls go on with fresh cops. The
            // timer is read straight after the join, before a tick can run it down.
            Join(cops[joined++]);
            spacing.push_back(pursuit->GetSpawnCopTimer());
        }
        return spacing;
    };
    EXPECT_EQ(join(3), (std::vector<float>{3.0f, 3.0f, 3.0f}));

    RunFor(3.5f); // the wave is set and the spawn timer has run out
    ASSERT_NE(pursuit->CopRequest(), nullptr);
    EXPECT_EQ(pursuit->GetNumCopsNeeded(), 7);
    // From the fourth cop on, the odd ones are followed by the short spacing: the fourth leaves 6,
    // the fifth 0.2, the sixth 6, the seventh 0.2 and the eighth 6. The ninth would be due a short
    // one as well, but by then two are needed, which is not more than two, so it leaves 6.
    EXPECT_EQ(join(3), (std::vector<float>{6.0f, 0.2f, 6.0f}));
    EXPECT_EQ(pursuit->GetTotalNumCopsInvolved(), 6);
    EXPECT_EQ(pursuit->GetNumCops(), 6);
    ASSERT_EQ(pursuit->GetContingent().size(), 1u);
    EXPECT_EQ(pursuit->GetContingent()[0].mCount, 6u);
    EXPECT_EQ(Cop(cops[5])->pursuits, 1);

    // Longer than the 6 s the last join left on the spawn timer. CopRequest answers null until
    // that timer has run out, and the needed count is read after a successful request.
    RunFor(6.5f);
    ASSERT_NE(pursuit->CopRequest(), nullptr);
    EXPECT_EQ(pursuit->GetNumCopsNeeded(), 4);
    EXPECT_EQ(join(2), (std::vector<float>{0.2f, 6.0f}));
    RunFor(6.5f);
    ASSERT_NE(pursuit->CopRequest(), nullptr);
    ASSERT_EQ(pursuit->GetNumCopsNeeded(), 2);
    EXPECT_EQ(join(2), (std::vector<float>{6.0f, 6.0f})) << "two still needed: the full spacing";
}

TEST_F(PursuitTest, SupportNamesCountAsSupportAndTheHelicopterOnlyAsAHelicopter)
{
    Start(pursuittest::TestLevel(), {kCopCar, "copsuv", "copcross", "copheli"});
    OpenPursuit(AddPerp(kOrigin));
    const int car = AddCop(East(30.0f));
    const int suv = AddCop(East(40.0f), "copsuv");
    const int cross = AddCop(East(50.0f), "copcross");
    const int heli = AddCop(East(60.0f), "copheli");
    for (int cop : {car, suv, cross, heli})
        Join(cop);

    // The four cars split three ways: the plain car, the two support names, and the helicopter,
    // which is in neither of the other counts. The contingent still gets an entry for each of the
    // four types.
    EXPECT_EQ(pursuit->GetNumCopCarsDeployed(), 1);
    EXPECT_EQ(pursuit->GetNumSupportVehiclesDeployed(), 2);
    EXPECT_EQ(pursuit->GetNumHeliSpawns(), 1);
    EXPECT_TRUE(pursuit->IsHeliInPursuit());
    EXPECT_EQ(pursuit->GetCrossState(), AIPursuit::CROSS_SPAWNED);
    EXPECT_EQ(pursuit->GetContingent().size(), 4u);

    // The cross car leaving frees its state again, so it may be asked for a second time. The other
    // three stay, which is why the contingent still has active cops.
    Leave(cross);
    EXPECT_EQ(pursuit->GetCrossState(), AIPursuit::CROSS_AVAILABLE);
    EXPECT_EQ(Cop(cross)->ends, 1);
    EXPECT_EQ(pursuit->GetNumCops(), 3);
    EXPECT_TRUE(pursuit->ContingentHasActiveCops());
}

TEST_F(PursuitTest, ACopWithASupportGoalIsASupportVehicleAndLeavesTheActiveCount)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    const int cop = AddCop(East(30.0f));
    // Set before the join, because joining is when the pursuit looks at it and starts the support
    // goal. The car is of the ordinary cop type, so here the goal and not the name makes it a
    // support vehicle.
    Cop(cop)->supportGoal = UCrc32("AIGoalHeavySupport");
    Join(cop);
    EXPECT_TRUE(pursuit->IsSupportVehicle(Vehicle(cop)));
    EXPECT_EQ(Cop(cop)->supportGoals, 1);
    EXPECT_EQ(pursuit->GetNumSupportVehiclesActive(), 1);
    Leave(cop);
    EXPECT_EQ(pursuit->GetNumSupportVehiclesActive(), 0);
    EXPECT_FALSE(pursuit->ContingentHasActiveCops());
}

TEST_F(PursuitTest, ThePerpetratorLeavingRetargetsEveryCopToTheFirstLocalPlayerAndEndsThePursuit)
{
    Start();
    const int playerCar = AddPerp(East(-40.0f)); // the local player, not chased
    const int racer = scenario->AddVehicle("AIVehicleEmpty", kOrigin, {0.0f, 0.0f, 1.0f}, DRIVER_RACER,
                                           pursuittest::kPerpCar);
    // AddPerp was used for the player's car, which is not the one being chased. The fixture's
    // perpetrator and its level are therefore pointed at the racer by hand before the pursuit
    // opens.
    perp = racer;
    Perp()->level = level.get();
    OpenPursuit(racer);
    EXPECT_FALSE(pursuit->IsPlayerPursuit());
    const int a = AddCop(East(30.0f));
    const int b = AddCop(East(40.0f));
    Join(a);
    Join(b);
    EXPECT_FALSE(pursuit->ShouldEnd());

    // Detach is overloaded for simulated objects and for road blocks, and the cast picks the
    // overload. Passing the perpetrator's own object takes the target away, which ends the pursuit
    // without a tick.
    pursuit->Detach(static_cast<ISimable *>(scenario->Vehicle(racer)));
    for (int cop : {a, b})
    {
        ASSERT_NE(scenario->AI(cop)->GetTarget(), nullptr);
        EXPECT_EQ(scenario->AI(cop)->GetTarget()->GetSimable(), static_cast<ISimable *>(scenario->Vehicle(playerCar)));
    }
    EXPECT_FALSE(pursuit->GetTarget()->IsValid());
    EXPECT_TRUE(pursuit->ShouldEnd());
}

TEST_F(PursuitTest, ARoadBlockRollShowsAtTheNextOpportunityEightToTwelveSecondsLater)
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    // A chance of 100 % makes the roll succeed the first time, so the test can tell the delay to
    // the next opportunity apart from bad luck.
    level.roadblockprobability = 100.0f;
    Start(level);
    OpenPursuit(AddPerp(kOrigin));
    const int cop = AddCop(East(20.0f));
    Join(cop);
    // An opportunity needs the timer below 0, not at it, so the first ask does nothing. One tick
    // takes it below 0; the next ask rolls, remembers the success and sets the timer 8 to 12 s
    // ahead.
    EXPECT_EQ(pursuit->RequestRoadBlock(), 0); // the timer starts at 0
    Tick();
    EXPECT_EQ(pursuit->RequestRoadBlock(), 0); // the roll succeeds, for the next opportunity
    EXPECT_TRUE(pursuit->PendingRoadBlockRequest());
    float waited = 0.0f;
    int result = 0;
    // The 20 s limit ends the loop if no road block ever shows, so that case fails on the result
    // instead of running on.
    while (result == 0 && waited < 20.0f)
    {
        Tick();
        waited += pursuittest::kTick;
        result = pursuit->RequestRoadBlock();
    }
    EXPECT_EQ(result, 4);
    EXPECT_GE(waited, 8.0f);
    // One tick of slack, because time moves in whole ticks and the timer has to pass below 0: a
    // wait of exactly 12 s is noticed at the tick after.
    EXPECT_LE(waited, 12.0f + pursuittest::kTick);

    OneCopRoadBlock *roadBlock = new OneCopRoadBlock(Vehicle(cop));
    pursuit->AddRoadBlock(roadBlock);
    EXPECT_EQ(pursuit->GetRoadBlock(), roadBlock);
    // Longer than the longest wait of 12 s, so an opportunity has certainly come round. The 0
    // below is then due to the road block already there and not to the timer.
    RunFor(15.0f);
    EXPECT_EQ(pursuit->RequestRoadBlock(), 0); // none while one exists
    pursuit->Detach(static_cast<IRoadBlock *>(roadBlock));
    EXPECT_EQ(pursuit->GetRoadBlock(), nullptr);
    roadBlock->Release();
}

// Each road-block opportunity sets the next 8 to 12 s away, spread over the four seconds.
TEST_F(PursuitTest, RoadBlockOpportunitiesComeEightToTwelveSecondsApart)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    Join(AddCop(East(40.0f))); // too far to bust
    float shortest = 100.0f, longest = 0.0f;
    for (int opportunity = 0; opportunity < 8; ++opportunity)
    {
        // Waits until the timer is below 0, the state in which an ask counts as an opportunity.
        // The ask then sets the next delay whether or not its roll succeeds, so the timer read
        // right after it is one sample of that delay.
        while (pursuit->GetRoadBlockTimer() >= 0.0f)
            Tick();
        pursuit->RequestRoadBlock();
        shortest = std::min(shortest, pursuit->GetRoadBlockTimer());
        longest = std::max(longest, pursuit->GetRoadBlockTimer());
    }
    EXPECT_GE(shortest, 8.0f);
    EXPECT_LE(longest, 12.0f);
    // Guards against a constant delay, which would satisfy both limits. Eight draws spread evenly
    // over four seconds fall within one second of each other in fewer than one run in a thousand.
    EXPECT_GT(longest - shortest, 1.0f);
}

// With the perpetrator lost, a road block's chance falls with his distance from where he was last
// seen: 60 m into a 100-m search radius leaves 40 % of the level's 100 %.
TEST_F(PursuitTest, LostARoadBlockIsTheLessLikelyTheFartherFromWhereThePerpetratorWasLastSeen)
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    level.SearchModeRoadblockChance = 100.0f;
    level.SearchModeRoadblockRadius = 100.0f;
    Start(level);
    OpenPursuit(AddPerp(kOrigin));
    const int cop = AddCop(East(40.0f));
    Join(cop);
    Tick();
    Cop(cop)->unseen = 100.0f;
    RunFor(13.0f);
    ASSERT_FALSE(pursuit->IsPerpInSight());
    // A copy, taken after sight is lost and before the car is moved. The place where he was last
    // seen stays behind, so the 60 m move is the whole distance that lowers the chance: 100 % * (1
    // - 60 / 100) = 40 %.
    const UMath::Vector3 at = Vehicle(perp)->GetPosition();
    Place(perp, {at.x, at.y, at.z + 60.0f});
    int blocks = 0;
    for (int opportunity = 0; opportunity < 20; ++opportunity)
    {
        while (pursuit->GetRoadBlockTimer() >= 0.0f)
            Tick();
        if (pursuit->RequestRoadBlock() != 0)
            ++blocks;
    }
    // Twenty rolls at 40 % would average 8 successes. The limits are wide because the rolls are
    // random and a success is not served until the following opportunity.
    EXPECT_GE(blocks, 2);
    EXPECT_LE(blocks, 15);
}

// Four cops of one type east of the target, two of them wanted.
struct FleeCase
{
    const char *name;
    float distance[4]; // m, nearest first
    bool sees[4];
    bool flees[4];
};

class PursuitFleeTest : public PursuitTest, public ::testing::WithParamInterface<FleeCase>
{
};

TEST_P(PursuitFleeTest, SendsAtMostTwoAwayFarthestAndUnseeingFirst)
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    level.cops = {{kCopCar, 4, 0}};
    level.FullEngagementCopCount = 2;
    Start(level);
    OpenPursuit(AddPerp(kOrigin));
    // Takes the level's numbers into the pursuit at once, without waiting for a tick. With a wave
    // of 2 and four cops joined, two are surplus.
    pursuit->LockInPursuitAttribs();
    int cops[4];
    for (int i = 0; i < 4; ++i)
    {
        cops[i] = AddCop(East(GetParam().distance[i]));
        Cop(cops[i])->unseen = GetParam().sees[i] ? 0.0f : 5.0f;
        Join(cops[i]);
    }
    pursuit->RemoveUnwantedVehicles();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Cop(cops[i])->flees, GetParam().flees[i] ? 1 : 0) << "cop " << i;

    // Those sent away count as fleeing: no more go while two are on their way.
    pursuit->RemoveUnwantedVehicles();
    int flees = 0;
    for (int cop : cops)
        flees += Cop(cop)->flees;
    // The counters add up over both calls, so an order repeated to a cop already leaving would
    // show here too. The limit is at most two and not exactly two because some cases send fewer
    // away.
    EXPECT_LE(flees, 2);
}

// In UnseeingBeforeSeeing the cop at 40 m is the farthest but sees the target, so those at 30 and
// 20 m go instead: sight outranks distance. In AllSee two are surplus, but sending the one at 40 m
// leaves three that see, and sending the next would leave two, so one goes.
INSTANTIATE_TEST_SUITE_P(
    Sight, PursuitFleeTest,
    ::testing::Values(
        FleeCase{"NoneSee", {10, 20, 30, 40}, {false, false, false, false}, {false, false, true, true}},
        FleeCase{"UnseeingBeforeSeeing", {10, 20, 30, 40}, {false, false, false, true}, {false, true, true, false}},
        // Sending cops away never leaves fewer than three that see the target.
        FleeCase{"AllSee", {10, 20, 30, 40}, {true, true, true, true}, {false, false, false, true}},
        FleeCase{"ThreeSee", {10, 20, 30, 40}, {true, true, true, false}, {false, false, false, true}},
        // The farthest sees and only three do: it stays, though the unseeing one still goes.
        FleeCase{"ThreeSeeFarthestStays", {5, 10, 20, 60}, {false, true, true, true}, {true, false, false, false}},
        FleeCase{"TwoSeeAndStay", {5, 10, 60, 70}, {false, false, true, true}, {false, false, false, false}}),
    [](const ::testing::TestParamInfo<FleeCase> &info) { return info.param.name; });

TEST_F(PursuitTest, NineCopRecordsFillOnlyTheSevenSlotsOfTheCaller)
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    level.cops.clear();
    for (int i = 0; i < 9; ++i)
        level.cops.push_back({"cop" + std::to_string(i), 1, 0});
    // More than the nine cars listed, so the wave does not cut the counts and each type keeps its
    // 1. What limits the answer is the size of the array alone.
    level.FullEngagementCopCount = 20;
    Start(level);
    OpenPursuit(AddPerp(kOrigin));
    pursuit->LockInPursuitAttribs();

    // Made before the call, since it has to be listening when the pursuit reports the records that
    // do not fit. The array has exactly the size passed in, so a further record would be written
    // past its end.
    testsupport::ReportLog log;
    CopCountRecord records[AIPursuit::kMaxCopCountRecords];
    int count = -1;
    pursuit->GetAdjustedCopCounts(records, count, AIPursuit::kMaxCopCountRecords);
    EXPECT_EQ(count, AIPursuit::kMaxCopCountRecords);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_STREQ(records[i].CopType.GetString(), ("cop" + std::to_string(i)).c_str());
        EXPECT_EQ(records[i].Count, 1u);
    }
    EXPECT_NE(log.Text().find("ignored"), std::string::npos);
    RunFor(0.5f);
    EXPECT_NE(pursuit->CopRequest(), nullptr);
}

TEST_F(PursuitTest, AdjustedCountsShareTheWaveAmongTheTypesAndKeepTheHelicopterRecord)
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    // The helicopter stands outside the sharing, so the total is 3 + 1 = 4 cars. Each type takes
    // its share from what is left of the wave and of the cars, which is why copb is worked out
    // with 0 of the wave and 1 car. Types that come to 0, copb and copc, get no record.
    level.cops = {{"copa", 3, 0}, {"copheli", 1, 0}, {"copb", 1, 0}, {"copc", 0, 0}};
    level.FullEngagementCopCount = 2;
    Start(level);
    OpenPursuit(AddPerp(kOrigin));
    pursuit->LockInPursuitAttribs();
    CopCountRecord records[AIPursuit::kMaxCopCountRecords];
    int count = 0;
    pursuit->GetAdjustedCopCounts(records, count, AIPursuit::kMaxCopCountRecords);
    // Of a wave of 2 over 4 cars: copa gets int(3 * 2 / 4 + 0.5) = 2, copb then int(1 * 0 / 1 + 0.5) = 0.
    ASSERT_EQ(count, 2);
    EXPECT_STREQ(records[0].CopType.GetString(), "copa");
    EXPECT_EQ(records[0].Count, 2u);
    EXPECT_STREQ(records[1].CopType.GetString(), "copheli");
    EXPECT_EQ(records[1].Count, 1u);
}

// Without a player's chase an AI racer's pursuit fields at most three cops, with one two.
TEST_F(PursuitTest, AnAIRacersPursuitAsksForAtMostThreeCops)
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    level.cops = {{"copa", 10, 0}};
    level.FullEngagementCopCount = 10;
    Start(level);
    // The false makes the chased car an AI racer's and not the player's. The same level would ask
    // for 10 cops in a player's chase, so the 3 comes from the limit for racers.
    OpenPursuit(AddPerp(kOrigin, false));
    pursuit->LockInPursuitAttribs();
    CopCountRecord records[AIPursuit::kMaxCopCountRecords];
    int count = 0;
    pursuit->GetAdjustedCopCounts(records, count, AIPursuit::kMaxCopCountRecords);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].Count, 3u);
    // While the player is chased too, at most two.
    testsupport::CopMgrFake manager;
    // The fake manager is made after the first check, so the two results differ in this flag
    // alone. The counts are worked out again on each call, so the new limit applies without
    // locking the level's numbers in again.
    manager.playerPursuitActive = true;
    pursuit->GetAdjustedCopCounts(records, count, AIPursuit::kMaxCopCountRecords);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(records[0].Count, 2u);
}

TEST_F(PursuitTest, ACopRequestIsAWeightedPickAmongTheTypesStillNeeded)
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    // The third value is the weight of the pick. copb's 300 comes up three times as often as
    // copa's 0, so a weight of 0 does not rule a type out but counts as 100: 100 / (100 + 300) =
    // 0.25.
    level.cops = {{"copa", 5, 0}, {"copb", 5, 300}, {"copc", 1, 0}, {"copheli", 1, 0}};
    level.FullEngagementCopCount = 20;
    Start(level, {kCopCar, "copc"});
    OpenPursuit(AddPerp(kOrigin));
    EXPECT_EQ(pursuit->CopRequest(), nullptr); // the spawn timer has not run out
    RunFor(0.5f);
    Join(AddCop(East(30.0f), "copc")); // copc is fielded
    RunFor(0.5f);
    std::map<std::string, int> picks;
    // Asking does not field a cop, so the needed counts stay the same and all 800 picks come from
    // the same odds. The spread of a share over 800 picks is about 0.015, so the tolerance of 0.06
    // is nearly four times that.
    for (int i = 0; i < 800; ++i)
    {
        const char *name = pursuit->CopRequest();
        ASSERT_NE(name, nullptr);
        ++picks[name];
    }
    EXPECT_EQ(pursuit->GetNumCopsNeeded(), 11); // copa 5, copb 5, the helicopter 1
    EXPECT_EQ(picks.count("copc"), 0u);
    EXPECT_EQ(picks.count("copheli"), 0u); // no helicopter before its timer and the support delay
    EXPECT_NEAR(picks["copb"] / 800.0, 0.75, 0.06);
    EXPECT_NEAR(picks["copa"] / 800.0, 0.25, 0.06);
}

// A level that wants only a helicopter gets it once the pursuit is 10 s old.
TEST_F(PursuitTest, TheHelicopterIsRequestedNoSoonerThanTenSecondsIn)
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    level.cops = {{"copheli", 1, 0}};
    Start(level, {kCopCar, "copheli"});
    OpenPursuit(AddPerp(kOrigin));
    // An ordinary car, which this level does not ask for. With the helicopter as the sole type
    // listed, null means it is not yet due: 9.5 s is too early, and the further 0.6 s makes 10.1
    // s.
    Join(AddCop(East(30.0f)));
    RunFor(9.5f);
    EXPECT_EQ(pursuit->CopRequest(), nullptr);
    RunFor(0.6f);
    EXPECT_STREQ(pursuit->CopRequest(), "copheli");
}

TEST_F(PursuitTest, ASupportVehicleNearByIsNoEngagedCopOfTheWave)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    const int cop = AddCop(East(30.0f));
    const int support = AddCop(East(40.0f));
    Cop(support)->supportGoal = UCrc32("AIGoalHeavySupport");
    Join(cop);
    Join(support);
    ASSERT_TRUE(pursuit->IsSupportVehicle(Vehicle(support)));
    Tick();
    // Two cops are within the engagement radius but one is counted. The flag on the support car
    // shows that it was left out for its role and not for its distance.
    EXPECT_EQ(pursuit->GetNumCopsFullyEngaged(), 1);
    EXPECT_TRUE(Cop(support)->engaged); // still within the radius
}

// Every cop of the wave shaken off: the wave grows by one, which leaves one to shake off.
TEST_F(PursuitTest, AWaveWhollyEvadedGrowsByOneAndCallsNoBackup)
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    level.FullEngagementCopCount = 1;
    Start(level);
    OpenPursuit(AddPerp(kOrigin));
    const int first = AddCop(East(30.0f));
    const int second = AddCop(East(40.0f));
    Join(first);
    Join(second);
    // The wave grows during a tick, so one has to run while both cops are engaged. It lifts the
    // wave from the level's 1 to 2, and leaving before it would test a wave of 1.
    Tick();
    ASSERT_EQ(pursuit->GetNumCopsInWave(), 2); // grown to the engaged cops
    Leave(first);
    Leave(second);
    Tick();
    EXPECT_EQ(pursuit->GetNumCopsInWave(), 3);
    // Two of the three have been shaken off, 3 - 2 = 1. Had the wave stayed at 2, none would be
    // left and the chase could not remain in its first stage.
    EXPECT_EQ(pursuit->GetNumCopsRemainingInWave(), 1);
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_INITIAL_CHASE);
}

TEST_F(PursuitTest, TheWaveLeftNeverReadsBelowOne)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    EXPECT_EQ(pursuit->GetNumCopsInWave(), 0);
    // No wave has been set yet, so the count of 0 is lifted to 1 for the reader. Once the level's
    // numbers are locked in, its real wave of 3 shows through.
    EXPECT_EQ(pursuit->GetNumCopsRemainingInWave(), 1);
    pursuit->LockInPursuitAttribs();
    EXPECT_EQ(pursuit->GetNumCopsRemainingInWave(), 3);
}

TEST_F(PursuitTest, EnteringASafehouseEvadesAndEndsThePursuit)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    EXPECT_FALSE(pursuit->ShouldEnd());
    pursuit->EndPursuitEnteringSafehouse();
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_EVADED);
    EXPECT_EQ(pursuit->GetEvadeLevel(), 1.0f);
    EXPECT_TRUE(pursuit->GetEnterSafehouseOnDone());
    EXPECT_TRUE(pursuit->ShouldEnd());
}

TEST_F(PursuitTest, SpikesPullTheRoadBlocksNearestCopIntoThePursuitOnce)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    const int cop = AddCop(East(25.0f));
    OneCopRoadBlock *roadBlock = new OneCopRoadBlock(Vehicle(cop));
    pursuit->AddRoadBlock(roadBlock);
    // Without a car that hit them the spikes pull nobody in, and the road block is not used up by
    // it: the hit by the perpetrator that follows still counts.
    pursuit->SpikesHit(nullptr);
    EXPECT_EQ(pursuit->GetNumCops(), 0);
    pursuit->SpikesHit(scenario->AI(perp));
    // The queue is empty, so the road block names the same cop however often it is asked. He joins
    // a single time, which the count of 1 on the cop confirms.
    EXPECT_EQ(pursuit->GetNumCops(), 1);
    EXPECT_EQ(Cop(cop)->pursuits, 1);
    pursuit->Detach(static_cast<IRoadBlock *>(roadBlock));
    roadBlock->Release();
}

// Spikes pull three of the road block's cops in, the nearest each time, and only the first spikes.
TEST_F(PursuitTest, SpikesPullUpToThreeRoadBlockCopsIn)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    OneCopRoadBlock *roadBlock = new OneCopRoadBlock(Vehicle(AddCop(East(25.0f))));
    // Four cars in the queue and the road block's own make five to choose from, so stopping at 3
    // is the pursuit's limit and not a shortage. No tick is run, as a tick asks the road block for
    // its nearest cop too and would use up queue entries.
    for (float x : {30.0f, 35.0f, 40.0f, 45.0f})
        roadBlock->queue.push_back(Vehicle(AddCop(East(x))));
    pursuit->AddRoadBlock(roadBlock);
    pursuit->SpikesHit(scenario->AI(perp));
    EXPECT_EQ(pursuit->GetNumCops(), 3);
    pursuit->SpikesHit(scenario->AI(perp)); // once per road block
    EXPECT_EQ(pursuit->GetNumCops(), 3);
    pursuit->Detach(static_cast<IRoadBlock *>(roadBlock));
    roadBlock->Release();
}

// A perpetrator loitering at a road block pulls its nearest cop into the chase, and into the
// wave, once.
TEST_F(PursuitTest, ACheatingPerpetratorPullsTheRoadBlocksNearestCopInOnce)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    const int cop = AddCop(East(25.0f));
    OneCopRoadBlock *roadBlock = new OneCopRoadBlock(Vehicle(cop));
    roadBlock->distance = 25.0f;
    pursuit->AddRoadBlock(roadBlock);
    Tick();
    // Read after a tick has set the wave, so that the later rise of 1 is due to the cop pulled in.
    // The first tick also shows that being 25 m away is not enough without loitering.
    const int wave = pursuit->GetNumCopsInWave();
    EXPECT_EQ(pursuit->GetNumCops(), 0);
    roadBlock->cheating = true;
    Tick();
    EXPECT_EQ(pursuit->GetNumCops(), 1);
    EXPECT_EQ(pursuit->GetNumCopsInWave(), wave + 1);
    RunFor(2.0f);
    EXPECT_EQ(pursuit->GetNumCopsInWave(), wave + 1);
    pursuit->Detach(static_cast<IRoadBlock *>(roadBlock));
    roadBlock->Release();
}

// A road block's nearest cop within 60 m keeps the perpetrator in sight while the chasing cop has
// lost it; farther it does not.
struct RoadBlockSightCase
{
    const char *name;
    float distance; // m from the road block's nearest cop to the target
    bool seen;
};

class PursuitRoadBlockSightTest : public PursuitTest, public ::testing::WithParamInterface<RoadBlockSightCase>
{
};

TEST_P(PursuitRoadBlockSightTest, SeesOnlyFromWithinSixtyMetres)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    // The chaser is far off and has lost the target, so any sight of it has to come from the road
    // block. At 200 m it is also farther than either road block, so the least distance is the road
    // block's.
    const int chaser = AddCop(East(200.0f));
    Join(chaser);
    Cop(chaser)->unseen = 100.0f;
    OneCopRoadBlock *roadBlock = new OneCopRoadBlock(Vehicle(AddCop(East(GetParam().distance))));
    roadBlock->distance = GetParam().distance;
    pursuit->AddRoadBlock(roadBlock);
    RunFor(6.0f); // from its start (-5 s) the unseen time has passed 0
    // The time is set to exactly 0 in a tick in which the target is seen, and grows otherwise, so
    // comparing with 0 tells the two apart.
    EXPECT_EQ(pursuit->GetTimeSinceAnyCopSawPerp() == 0.0f, GetParam().seen);
    EXPECT_EQ(pursuit->GetMinDistanceToTarget(), GetParam().distance);
    pursuit->Detach(static_cast<IRoadBlock *>(roadBlock));
    roadBlock->Release();
}

INSTANTIATE_TEST_SUITE_P(Distances, PursuitRoadBlockSightTest,
                         ::testing::Values(RoadBlockSightCase{"Within", 55.0f, true},
                                           RoadBlockSightCase{"Beyond", 65.0f, false}),
                         [](const ::testing::TestParamInfo<RoadBlockSightCase> &info) { return info.param.name; });

TEST_F(PursuitTest, OnlyCopsWithinSixtyMetresOfTheTargetCollapseOnIt)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    const int inside = AddCop(East(59.5f)), outside = AddCop(East(60.5f));
    Join(inside);
    Join(outside);
    Tick();
    AimAtPerpOf(Cop(inside), Vehicle(perp));
    AimAtPerpOf(Cop(outside), Vehicle(perp));
    // Both need a clear way to the target, or the outer cop could be left out for lack of one.
    // With that settled, the metre between them, 59.5 against 60.5 m, is the difference that
    // decides.
    ASSERT_TRUE(Cop(inside)->GetDrivableToTargetPos() && Cop(outside)->GetDrivableToTargetPos());
    EXPECT_TRUE(pursuit->SetupCollapse({Cop(inside), Cop(outside)}, 4, 5, 10.0f));
    EXPECT_EQ(Cop(inside)->inPositionGoals, 1);
    EXPECT_EQ(Cop(outside)->inPositionGoals, 0);
}

// The formation gathers the cops within 60 m beyond the target's own distance from its road point.
TEST_F(PursuitTest, OnlyCopsWithinSixtyMetresBeyondTheTargetsRoadPointJoinTheFormation)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    const WRoadNav *road = scenario->AI(perp)->GetCurrentRoad();
    ASSERT_NE(road, nullptr);
    const UMath::Vector3 &at = Vehicle(perp)->GetPosition(), &onRoad = road->GetPosition();
    const float dx = at.x - onRoad.x, dy = at.y - onRoad.y, dz = at.z - onRoad.z;
    // Added to both distances because the limit moves out with the target. With the target 2 m
    // from its road point the limit would be 62 m, and the cops would stand at 61.5 and 62.5 m.
    const float offRoad = std::sqrt(dx * dx + dy * dy + dz * dz);
    const int inside = AddCop(East(offRoad + 59.5f)), outside = AddCop(East(offRoad + 60.5f));
    Join(inside);
    Join(outside);
    Tick();
    AimAtPerpOf(Cop(inside), Vehicle(perp));
    AimAtPerpOf(Cop(outside), Vehicle(perp));
    ASSERT_TRUE(Cop(inside)->GetDrivableToTargetPos() && Cop(outside)->GetDrivableToTargetPos());
    pursuit->InitFormation(2);
    pursuit->UpdateFormation(pursuittest::kTick);
    EXPECT_TRUE(Cop(inside)->GetInFormation());
    EXPECT_FALSE(Cop(outside)->GetInFormation());
}

TEST_F(PursuitTest, ACopInFormationHoldsItsSlotWithinFourMetres)
{
    Start();
    OpenPursuit(AddPerp(kOrigin));
    const int cop = AddCop(East(20.0f));
    Join(cop);
    Tick();
    AimAtPerpOf(Cop(cop), Vehicle(perp));
    pursuit->InitFormation(1);
    pursuit->UpdateFormation(pursuittest::kTick);
    ASSERT_TRUE(Cop(cop)->GetInFormation());
    const IRigidBody *target = Vehicle(perp)->GetSimable()->GetRigidBody();
    for (float miss : {3.9f, 4.1f})
    {
        // Beside its slot in the target's frame, by miss m.
        const UMath::Vector3 slot = Cop(cop)->GetPursuitOffset();
        // Starts as a point in the target's own frame and is turned into a world position in place
        // by the call below. The cop keeps its own height when placed, so the sideways miss is
        // what changes.
        UMath::Vector3 at = {slot.x + miss, 0.0f, slot.z};
        target->ConvertLocalToWorld(at, true);
        Place(cop, {at.x, Vehicle(cop)->GetPosition().y, at.z});
        pursuit->UpdateFormation(pursuittest::kTick);
        // The update may hand out slots again. If the cop got another slot the miss would no
        // longer be 3.9 or 4.1 m, so the test stops here before judging the position.
        ASSERT_EQ(Cop(cop)->GetPursuitOffset().x, slot.x) << miss;
        EXPECT_EQ(Cop(cop)->GetInPosition(), miss < 4.0f) << miss;
    }
}

TEST_F(PursuitTest, TheCostToTheStateWeighsEveryCount)
{
    Start(pursuittest::TestLevel(), {kCopCar, "copsuv", "copheli"});
    OpenPursuit(AddPerp(kOrigin));
    Join(AddCop(East(30.0f)));
    Join(AddCop(East(40.0f), "copsuv"));
    Join(AddCop(East(50.0f), "copheli"));
    pursuit->NotifyRoadblockDeployed();
    pursuit->NotifyTrafficCarHit();
    pursuit->NotifySpikeStripDeployed();
    pursuit->NotifyHeliSpikeStripDeployed(2);
    pursuit->NotifyPropertyDamaged(120);
    pursuit->NotifyPropertyDamaged(30);
    EXPECT_EQ(pursuit->GetValueOfPropertyDamaged(), 150);
    EXPECT_EQ(pursuit->GetNumPropertyDamaged(), 2);
    Tick(); // statistics accumulate from the first tick
    // The three cops were the last vehicles added, so the count less 3 is the first of them, the
    // plain car. Adding a vehicle after them would make this point at another one.
    pursuit->NotifyCopDamaged(Vehicle(scenario->VehicleCount() - 3));
    EXPECT_EQ(pursuit->GetNumCopsDamaged(), 1);
    // 2000 helicopter + 500 road block + 250 damaged + 500 traffic + 250 strip + 2 x 225 heli strips
    // + 250 car + 450 support + 150 property.
    EXPECT_EQ(pursuit->CalcTotalCostToState(), 2000 + 500 + 250 + 500 + 250 + 450 + 250 + 450 + 150);
    const int before = pursuit->CalcTotalCostToState();
    // The same car that was damaged is now destroyed. The total rises by exactly 5000, from 4800
    // to 9800, so the 250 for its damage stays in the sum.
    pursuit->IncNumCopsDestroyed(Vehicle(scenario->VehicleCount() - 3));
    EXPECT_EQ(pursuit->CalcTotalCostToState(), before + 5000); // a destroyed cop
}
} // namespace
