/*
 * Checks how a pursuit chooses, holds and drops its ground support request, and the helpers that
 * find the global pursuit level and its cop cars. Choices by chance hang on a random roll, so the
 * tests look ahead in the simulation's generator and discard draws until the wanted roll is in
 * line, then ask. Time is moved with RunFor, often to just before or just after a limit. Two tests
 * call ChooseHeavy, ChooseLeader or Reset on a request of their own, which keeps the timing gates
 * out of the way.
 */
#include "police/ground_support_request.h"

#include "attrib/attrib_classes.h"
#include "base/sim_random.h"
#include "police/ai_pursuit.h"
#include "police/cop_fakes.h"
#include "police/pursuit_fixture.h"
#include "police/pursuit_levels.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace ground_support_test
{
using pursuittest::kCopCar;
using pursuittest::PursuitTest;

const UMath::Vector3 kOrigin = {0.0f, 0.0f, 0.0f};

UMath::Vector3 East(float x)
{
    return {x, 0.0f, 0.0f};
}

// Heavy groups {30, 20} and a leader group {10}, as the choice's own example; the leader group's
// priority time lies beyond any test unless the test sets it.
testsupport::PursuitSupportDesc SupportOf(float priorityTime = 1000.0f, unsigned int priorityChance = 0)
{
    testsupport::PursuitSupportDesc support{pursuittest::kSupport, 0.0f};
    // The second number of each record is its share of a roll from 0 to 99: E_BRAKE takes 0 to 29,
    // RAM 30 to 49 and CROSS_FOLLOW 50 to 59, leaving 60 to 99 for no support. The third becomes
    // the request's mSupportTimer, in seconds.
    support.HeavySupportOptions = {{E_BRAKE, 30, 12.0f, 50}, {RAM, 20, 14.0f, 50}};
    support.LeaderSupportOptions = {{CROSS_FOLLOW, 10, 16.0f, priorityChance, priorityTime}};
    return support;
}

// A level that never busts the still target.
testsupport::PursuitLevelsDesc QuietLevel()
{
    testsupport::PursuitLevelsDesc level = pursuittest::TestLevel();
    level.BustSpeed = 0.0f;
    return level;
}

// The percent roll the n-th next draw of the simulation's generator gives (n from 0).
int PeekRoll(int n)
{
    // Works on a copy, so looking ahead leaves the simulation's own sequence and its call count
    // alone.
    SimRandom copy = Sim::GetRandom();
    unsigned int value = 0;
    for (int i = 0; i <= n; ++i)
        value = copy.SimRandom_Generate();
    // Scales a 16-bit draw to 0 to 99 in integers: 32768 gives 3276800 >> 16 = 50, and 65535 gives
    // 99.
    return static_cast<int>((value * 100u) >> 16);
}

// Throws draws away until the roll after `skip` draws lies in [lo, hi].
void LineUpRoll(int skip, int lo, int hi)
{
    for (int guard = 0; guard < 100000; ++guard)
    {
        const int roll = PeekRoll(skip);
        if (roll >= lo && roll <= hi)
            return;
        // Dropping one real draw moves the window on by one, so the roll tested next is the one
        // after it.
        Sim::GetRandom().SimRandom_Generate();
    }
    // FAIL returns from this function only; the calling test is marked as failed but still goes on
    // to its request.
    FAIL() << "no roll in " << lo << ".." << hi;
}

class GroundSupportTest : public PursuitTest
{
  protected:
    // A pursuit of the player's car with one cop that sees it, run until support may be looked at.
    void Begin(const testsupport::PursuitSupportDesc &support = SupportOf(),
               const std::vector<std::string> &cars = {kCopCar, "copcross"})
    {
        Start(QuietLevel(), cars, support);
        OpenPursuit(AddPerp(kOrigin));
        cop = AddCop(East(20.0f));
        Join(cop);
        // Just past the ten seconds in which a pursuit considers no support, so the next request
        // is really weighed.
        RunFor(10.1f);
    }
    // One request whose roll after the first (the step-7 draw) lies in [lo, hi].
    GroundSupportRequest *AskWithRoll(int lo, int hi)
    {
        // Skips one because the request makes another draw before the one that picks the group.
        LineUpRoll(1, lo, hi);
        return pursuit->RequestGroundSupport();
    }
    // Reads the stored request without calling RequestGroundSupport, which could make a new
    // choice.
    const GroundSupportRequest &Request() const { return pursuit->GetGroundSupportRequest(); }

    int cop = -1;
};

TEST_F(GroundSupportTest, AHeavyChoiceIsPendingForItsDurationAndHoldsRoadBlocksFifteenSeconds)
{
    Begin();
    GroundSupportRequest *request = AskWithRoll(30, 49);
    ASSERT_EQ(request, &pursuit->GetGroundSupportRequest());
    ASSERT_NE(request->mHeavySupport, nullptr);
    EXPECT_EQ(request->mHeavySupport->HeavyStrategy, static_cast<uint32_t>(RAM));
    EXPECT_EQ(request->mLeaderSupport, nullptr);
    EXPECT_EQ(request->mSupportRequestStatus, GroundSupportRequest::PENDING);
    EXPECT_FLOAT_EQ(request->mSupportTimer, 14.0f);
    EXPECT_FLOAT_EQ(pursuit->GetRoadBlockTimer(), 15.0f);

    // Pending: the same request comes back, without a draw, until it lapses.
    const unsigned int draws = Sim::GetRandom().GetNumCalls();
    EXPECT_EQ(pursuit->RequestGroundSupport(), request);
    EXPECT_EQ(Sim::GetRandom().GetNumCalls(), draws);
    RunFor(13.0f);
    EXPECT_EQ(pursuit->RequestGroundSupport(), request);
    // 13 + 1.5 = 14.5 s is past RAM's 14 s, so the request lapses without being cleared by the
    // test.
    RunFor(1.5f);
    EXPECT_EQ(Request().mSupportRequestStatus, GroundSupportRequest::NOT_ACTIVE);
    EXPECT_EQ(Request().mHeavySupport, nullptr);
}

TEST_F(GroundSupportTest, SupportIsConsideredAtMostEveryTenSeconds)
{
    Begin();
    // A look that picks nothing still starts the ten-second spacing: 5 s later even a roll in
    // E_BRAKE's share is refused, and at 10.1 s one succeeds.
    EXPECT_EQ(AskWithRoll(60, 99), nullptr);
    RunFor(5.0f);
    EXPECT_EQ(AskWithRoll(0, 29), nullptr);
    EXPECT_EQ(Request().mSupportRequestStatus, GroundSupportRequest::NOT_ACTIVE);
    RunFor(5.1f);
    EXPECT_NE(AskWithRoll(0, 29), nullptr);
}

TEST_F(GroundSupportTest, NoSupportIsConsideredInThePursuitsFirstTenSeconds)
{
    Start(QuietLevel(), {kCopCar, "copcross"}, SupportOf());
    OpenPursuit(AddPerp(kOrigin));
    cop = AddCop(East(20.0f));
    Join(cop);
    // Set up by hand because Begin would already run past the limit; 9.5 s falls short of it and
    // 9.5 + 0.6 = 10.1 s passes it.
    RunFor(9.5f);
    EXPECT_EQ(AskWithRoll(0, 29), nullptr);
    RunFor(0.6f);
    EXPECT_NE(AskWithRoll(0, 29), nullptr);
}

TEST_F(GroundSupportTest, SupportWaitsForTheMinimumDelay)
{
    testsupport::PursuitSupportDesc support = SupportOf();
    support.MinimumSupportDelay = 25.0f;
    Begin(support);
    EXPECT_EQ(AskWithRoll(0, 29), nullptr); // 10 s of pursuit
    // Each wait is longer than the ten-second spacing, so the refusal at about 20 s comes from the
    // 25 s minimum delay.
    RunFor(10.1f);
    EXPECT_EQ(AskWithRoll(0, 29), nullptr); // 20 s
    EXPECT_EQ(Request().mSupportRequestStatus, GroundSupportRequest::NOT_ACTIVE);
    RunFor(10.1f);
    EXPECT_NE(AskWithRoll(0, 29), nullptr); // 30 s
}

TEST_F(GroundSupportTest, WithARoadBlockOnlyTheLeaderGroupCanBeDrawn)
{
    Begin();
    coptest::TestRoadBlock *roadBlock = new coptest::TestRoadBlock();
    pursuit->AddRoadBlock(roadBlock);
    const float roadBlockTimer = pursuit->GetRoadBlockTimer();
    // With a road block the heavy groups are left out of the walk, so the leader's share of 10
    // starts at 0: a roll of 5, otherwise E_BRAKE, gives CROSS_FOLLOW.
    GroundSupportRequest *request = AskWithRoll(0, 9);
    ASSERT_NE(request, nullptr);
    EXPECT_EQ(request->mHeavySupport, nullptr);
    ASSERT_NE(request->mLeaderSupport, nullptr);
    EXPECT_EQ(request->mLeaderSupport->LeaderStrategy, static_cast<uint32_t>(CROSS_FOLLOW));
    EXPECT_FLOAT_EQ(request->mSupportTimer, 16.0f);
    EXPECT_FLOAT_EQ(pursuit->GetRoadBlockTimer(), roadBlockTimer);
    // Without this the 16 s request would still be pending after the next 10.1 s and would come
    // back instead of a new choice.
    pursuit->ClearGroundSupportRequest();

    RunFor(10.1f);
    EXPECT_EQ(AskWithRoll(10, 99), nullptr);
    EXPECT_EQ(Request().mSupportRequestStatus, GroundSupportRequest::NOT_ACTIVE);
    // Detached before the test gives up its reference, so the pursuit does not keep hold of a
    // released road block.
    pursuit->Detach(static_cast<IRoadBlock *>(roadBlock));
    roadBlock->Release();
}

TEST_F(GroundSupportTest, ALeaderGroupWithTheLeadCarAlreadyOutIsCancelledInTheSameCall)
{
    Begin();
    const int cross = AddCop(East(-20.0f), "copcross");
    Join(cross);
    ASSERT_NE(pursuit->GetCrossState(), AIPursuit::CROSS_AVAILABLE);
    GroundSupportRequest *request = AskWithRoll(50, 59);
    ASSERT_NE(request, nullptr); // returned once, not active: the cop manager serves only pending ones
    EXPECT_EQ(request->mSupportRequestStatus, GroundSupportRequest::NOT_ACTIVE);
    EXPECT_EQ(request->mLeaderSupport, nullptr);
    EXPECT_EQ(pursuit->RequestGroundSupport(), nullptr); // the 10 s spacing again
}

TEST_F(GroundSupportTest, APriorityLeaderIsReturnedFromTheNextCallAndRolledOncePerLevel)
{
    // The priority time of 5 s has passed by the end of Begin and a chance of 100 makes the pick
    // certain, so no roll needs lining up.
    Begin(SupportOf(5.0f, 100));
    const unsigned int draws = Sim::GetRandom().GetNumCalls();
    EXPECT_EQ(pursuit->RequestGroundSupport(), nullptr);
    EXPECT_EQ(Sim::GetRandom().GetNumCalls(), draws + 1); // no chance draw after the priority pick
    EXPECT_EQ(Request().mSupportRequestStatus, GroundSupportRequest::PENDING);
    ASSERT_NE(Request().mLeaderSupport, nullptr);
    EXPECT_EQ(pursuit->RequestGroundSupport(), &pursuit->GetGroundSupportRequest());

    // The priority check is done for this level: the next look is by chance only.
    pursuit->ClearGroundSupportRequest();
    RunFor(10.1f);
    // A second priority check would pick the leader whatever the roll, at its chance of 100; a
    // roll in the empty range from 60 up shows that none is made.
    EXPECT_EQ(AskWithRoll(60, 99), nullptr);
    EXPECT_EQ(Request().mSupportRequestStatus, GroundSupportRequest::NOT_ACTIVE);
}

TEST_F(GroundSupportTest, NoSupportWhileTheTargetIsOutOfSight)
{
    Begin();
    Cop(cop)->unseen = 100.0f;
    RunFor(10.5f);
    ASSERT_FALSE(pursuit->IsPerpInSight());
    // This roll would pick E_BRAKE and the first ten seconds are over, which leaves the lost sight
    // as the reason for the refusal.
    LineUpRoll(1, 0, 29);
    EXPECT_EQ(pursuit->RequestGroundSupport(), nullptr);
    EXPECT_EQ(Request().mSupportRequestStatus, GroundSupportRequest::NOT_ACTIVE);
}

// The chance walks over every boundary of heavy {30, 20} and leader {10}.
struct RollCase
{
    int roll;
    bool roadBlock;
    int heavy;  // HeavySupportStrategy taken, 0 for none
    int leader; // LeaderSupportStrategy taken, 0 for none
};

TEST_F(GroundSupportTest, EachRollPicksTheGroupWhoseShareHoldsIt)
{
    Start(QuietLevel(), {kCopCar}, SupportOf());
    const RollCase cases[] = {
        {0, false, E_BRAKE, 0},      {29, false, E_BRAKE, 0}, {30, false, RAM, 0},          {49, false, RAM, 0},
        {50, false, 0, CROSS_FOLLOW}, {59, false, 0, CROSS_FOLLOW}, {60, false, 0, 0},       {99, false, 0, 0},
        {0, true, 0, CROSS_FOLLOW},   {9, true, 0, CROSS_FOLLOW},   {10, true, 0, 0},        {49, true, 0, 0},
    };
    for (const RollCase &c : cases)
    {
        GroundSupportRequest request;
        long long roll = c.roll;
        // Each walk takes the shares off the roll and returns what is left, negative once a group
        // is taken. Roll 59 leaves ChooseHeavy as 59 - 30 - 20 = 9, and the leader's 10 takes it
        // below zero; roll 60 leaves 10, which the leader's share only brings to 0, so nothing is
        // taken.
        if (!c.roadBlock)
            roll = request.ChooseHeavy(*support, roll);
        if (roll >= 0)
            roll = request.ChooseLeader(*support, roll);
        SCOPED_TRACE(testing::Message() << "roll " << c.roll << (c.roadBlock ? " with a road block" : ""));
        EXPECT_EQ(request.mHeavySupport != nullptr ? static_cast<int>(request.mHeavySupport->HeavyStrategy) : 0,
                  c.heavy);
        EXPECT_EQ(request.mLeaderSupport != nullptr ? static_cast<int>(request.mLeaderSupport->LeaderStrategy) : 0,
                  c.leader);
        EXPECT_EQ(roll < 0, c.heavy != 0 || c.leader != 0);
        EXPECT_EQ(request.mSupportRequestStatus,
                  roll < 0 ? GroundSupportRequest::PENDING : GroundSupportRequest::NOT_ACTIVE);
    }
}

TEST_F(GroundSupportTest, ResetLeavesAnActiveHeavyRoadBlockToTheRoadBlockAndHandsOtherGroupsBack)
{
    Start(QuietLevel(), {kCopCar, "copsuv"}, SupportOf());
    OpenPursuit(AddPerp(kOrigin));
    const int a = AddCop(East(20.0f), "copsuv");
    const int b = AddCop(East(30.0f), "copsuv");
    Join(a);
    Join(b);
    const UCrc32 goal("AIGoalStaticRoadBlock");
    const HeavySupport roadBlock = {HEAVY_ROADBLOCK, 100, 10.0f, 100};
    const HeavySupport ram = {RAM, 100, 10.0f, 100};
    struct Case
    {
        const HeavySupport *heavy;
        GroundSupportRequest::Status status;
        bool keepsGoals;
    } cases[] = {{&roadBlock, GroundSupportRequest::ACTIVE, true},
                 {&roadBlock, GroundSupportRequest::PENDING, false},
                 {&ram, GroundSupportRequest::ACTIVE, false}};
    for (const Case &c : cases)
    {
        GroundSupportRequest request;
        request.mHeavySupport = c.heavy;
        request.mSupportRequestStatus = c.status;
        request.mSupportTimer = 5.0f;
        for (int cop : {a, b})
        {
            Cop(cop)->SetSupportGoal(goal);
            request.mIVehicleList.push_back(Vehicle(cop));
        }
        // One vehicle is active and one is not, so handing both back must raise the count by one,
        // not two.
        Vehicle(b)->Deactivate();
        // Both cops are of one type, so the first entry is enough, and an empty contingent counts
        // as zero. The count can grow from case to case, hence the comparison with its value
        // before Reset.
        const unsigned int before = pursuit->GetContingent().empty() ? 0 : pursuit->GetContingent()[0].mCount;
        request.Reset();
        EXPECT_EQ(request.mHeavySupport, nullptr);
        EXPECT_EQ(request.mSupportRequestStatus, GroundSupportRequest::NOT_ACTIVE);
        EXPECT_EQ(request.mSupportTimer, 0.0f);
        EXPECT_TRUE(request.mIVehicleList.empty());
        EXPECT_EQ(Cop(a)->GetSupportGoal() == goal, c.keepsGoals);
        EXPECT_EQ(Cop(b)->GetSupportGoal() == goal, c.keepsGoals);
        // Only the active vehicle counts as an ordinary cop of its type.
        const unsigned int after = pursuit->GetContingent().empty() ? 0 : pursuit->GetContingent()[0].mCount;
        EXPECT_EQ(after, before + (c.keepsGoals ? 0u : 1u));
        Vehicle(b)->Activate();
    }
}

TEST_F(GroundSupportTest, SkidHitIsEnabledByAnyAirSupportRecordOfThatStrategy)
{
    testsupport::PursuitSupportDesc support = SupportOf();
    // SKID_HIT stands last, so a check of the first record alone would fail here.
    support.AirSupportOptions = {{HI_PATROL, 50, 10.0f}, {PURSUIT, 20, 10.0f}, {SKID_HIT, 30, 10.0f}};
    Begin(support, {kCopCar});
    EXPECT_TRUE(pursuit->SkidHitEnabled());

    Attrib::Gen::pursuitsupport noAir(Attrib::StringToKey("support1")); // no AirSupportOptions
    ASSERT_TRUE(noAir.IsValid());
    Perp()->support = &noAir;
    EXPECT_FALSE(pursuit->SkidHitEnabled());
    // Also drops the pointer to the local noAir before that object goes out of scope.
    Perp()->support = nullptr;
    EXPECT_FALSE(pursuit->SkidHitEnabled());
}

// The pursuit-level helpers.

TEST_F(PursuitTest, TheGlobalLevelIsThatOfTheFirstChasedPerpetratorPlayersFirst)
{
    Start(QuietLevel());
    EXPECT_EQ(GetGlobalPursuitLevelAttrib(), nullptr);
    EXPECT_FALSE(IsValidPursuitCarName(kCopCar));
    EXPECT_EQ(GetRandomValidCopCar(), nullptr);

    const int player = AddPerp(kOrigin);
    EXPECT_EQ(GetGlobalPursuitLevelAttrib(), level.get()); // not chased, but the first found
    const int racer = scenario->AddVehicle("AIVehicleEmpty", East(30.0f), {0.0f, 0.0f, 1.0f}, DRIVER_RACER,
                                           pursuittest::kPerpCar);
    ASSERT_GE(racer, 0);
    Attrib::Gen::pursuitlevels racerLevel(Attrib::StringToKey("heat2"));
    static_cast<pursuittest::TestPerp *>(scenario->Vehicle(racer)->Find<IPerpetrator>())->level = &racerLevel;
    EXPECT_EQ(GetGlobalPursuitLevelAttrib(), level.get());

    OpenPursuit(racer); // a chased AI racer beats the player who is not chased
    EXPECT_EQ(GetGlobalPursuitLevelAttrib(), &racerLevel);
    (void)player;
    // Ends the chase while racerLevel, which the racer points to, still exists; the member is
    // nulled so that nothing later uses the released pursuit.
    pursuit->Release();
    pursuit = nullptr;
}

TEST_F(PursuitTest, CopCarsOfTheGlobalLevelAreNamedByItsRecordsAndDrawnWithoutTheHelicopter)
{
    testsupport::PursuitLevelsDesc levelDesc = QuietLevel();
    levelDesc.cops = {{"copmidsize", 3, 0}, {"copheli", 1, 0}, {"", 0, 0}};
    Start(levelDesc);
    AddPerp(kOrigin);
    EXPECT_TRUE(IsValidPursuitCarName("copmidsize"));
    EXPECT_TRUE(IsValidPursuitCarName("copheli"));
    EXPECT_TRUE(IsValidPursuitCarName("")); // the record without a name
    EXPECT_FALSE(IsValidPursuitCarName("copsuv"));
    // With counts of 3 and 1, draws that included the helicopter would miss it 50 times running
    // with odds of 0.75^50, under one in a million.
    for (int i = 0; i < 50; ++i)
    {
        const char *name = GetRandomValidCopCar();
        ASSERT_NE(name, nullptr);
        EXPECT_STREQ(name, "copmidsize");
    }
}

TEST_F(PursuitTest, NoCopCarIsDrawnWhenEveryCountIsZero)
{
    testsupport::PursuitLevelsDesc levelDesc = QuietLevel();
    // The helicopter's 4 do not count for the draw, so nothing is left to choose from and the
    // answer is null.
    levelDesc.cops = {{"copmidsize", 0, 0}, {"copheli", 4, 0}};
    Start(levelDesc);
    AddPerp(kOrigin);
    EXPECT_EQ(GetRandomValidCopCar(), nullptr);
}
} // namespace ground_support_test
