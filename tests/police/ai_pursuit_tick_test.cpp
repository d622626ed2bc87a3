#include "police/ai_pursuit.h"

#include "ai/ai_target.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "gameplay/g_race_status.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/race_parameters.h"
#include "main/timer.h"
#include "physics/irbvehicle.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "physics/rb_vehicle.h"
#include "police/cop_fakes.h"
#include "police/pursuit_fixture.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "speech/jvx_air_support.h"
#include "speech/sound_ai.h"
#include "speech/speech_event_log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ai_pursuit_tick_test
{
using pursuittest::kTick;
using pursuittest::PursuitTest;

const UMath::Vector3 kOrigin = {0.0f, 0.0f, 0.0f};

class PursuitTickTest : public PursuitTest
{
  protected:
    // The perpetrator at the origin, chased; one cop at (x, height above the perpetrator, 0).
    void Chase(float x, float height = 0.0f, const testsupport::PursuitLevelsDesc &levels = pursuittest::TestLevel(),
               bool player = true)
    {
        Start(levels);
        OpenPursuit(AddPerp(kOrigin, player));
        cop = AddCop({x, 0.0f, 0.0f});
        const UMath::Vector3 at = Vehicle(perp)->GetPosition();
        Place(perp, at);
        Place(cop, {x, at.y + height, 0.0f});
        Join(cop);
    }
    // Seconds of ticks until the bust, or -1 within limit.
    float TimeToBust(float limit)
    {
        for (float t = 0.0f; t < limit; t += kTick)
        {
            Tick();
            if (pursuit->IsPerpBusted())
                return t + kTick;
        }
        return -1.0f;
    }
    void MoveCop(float x)
    {
        const UMath::Vector3 at = Vehicle(perp)->GetPosition();
        Place(cop, {x, at.y, 0.0f});
    }
    // One tick with the perpetrator's body at `at` moving at speed (m/s) along z.
    void DriveTick(const UMath::Vector3 &at, float speed, float dT = kTick)
    {
        IRigidBody *body = scenario->Vehicle(perp)->GetRigidBody();
        body->SetPosition(at);
        body->SetLinearVelocity({0.0f, 0.0f, speed});
        AITarget::TrackAll();
        Tick(dT);
    }

    // Seconds of one-second ticks driving on along x at 2 m a second, the body's speed reading
    // `speed` (m/s).
    void DriveStraight(float speed, int seconds)
    {
        for (int i = 0; i < seconds; ++i)
        {
            straightX += 2.0f;
            DriveTick({straightX, Vehicle(perp)->GetPosition().y, 0.0f}, speed, 1.0f);
        }
    }

    int cop = -1;
    float straightX = 0.0f; // m along x that DriveStraight has come
};

TEST_F(PursuitTickTest, StandingBesideASeeingCopBustsJustAfterFiveSeconds)
{
    Chase(8.0f);
    const float t = TimeToBust(10.0f);
    EXPECT_GT(t, 5.0f);
    EXPECT_LT(t, 5.0f + 3.0f * kTick);
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_BUSTED);
    EXPECT_EQ(sBusted, (std::vector<std::string>{"Gameplay"}));
    EXPECT_EQ(Cop(cop)->inPositionGoal, UCrc32("AIGoalStopShort"));
    EXPECT_EQ(Cop(cop)->inPositionGoals, 1);

    // The arrest scene on the tick that passes 3 s after the bust, once.
    RunFor(3.0f - kTick);
    EXPECT_EQ(sBusted.size(), 1u);
    Ticks(2);
    EXPECT_EQ(sBusted, (std::vector<std::string>{"Gameplay", "NIS"}));
    RunFor(2.0f);
    EXPECT_EQ(sBusted.size(), 2u);
    EXPECT_GT(pursuit->GetBustedTimer(), 5.0f); // the busted timer keeps running
    EXPECT_EQ(pursuit->GetEvadeLevel(), 0.0f);
}

// A world-moment scene holds the busted timer where it is; any other scene does not.
TEST_F(PursuitTickTest, AWorldMomentSceneHoldsTheBust)
{
    Chase(8.0f);
    auto scene = std::make_unique<coptest::TestNIS>(true);
    RunFor(7.0f);
    EXPECT_FALSE(pursuit->IsPerpBusted());
    EXPECT_EQ(pursuit->GetBustedTimer(), 0.0f);
    scene.reset();
    scene = std::make_unique<coptest::TestNIS>(false);
    EXPECT_GT(TimeToBust(7.0f), 0.0f);
}

// An AI racer busted: its racer record drops out and is stopped, the pursuit is bailed and the
// message goes to "AIRacerBusted" at once, with no arrest scene after.
TEST_F(PursuitTickTest, ABustedAIRacerIsStoppedAndReportedAtOnce)
{
    Chase(8.0f, 0.0f, pursuittest::TestLevel(), false);
    GRaceStatus race(nullptr);
    GRacerInfo *racer = race.AddSimablePlayer(scenario->Vehicle(perp));
    ASSERT_NE(racer, nullptr);
    const float t = TimeToBust(10.0f);
    EXPECT_GT(t, 5.0f);
    EXPECT_LT(t, 5.0f + 3.0f * kTick);
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_BUSTED);
    EXPECT_EQ(sBusted, (std::vector<std::string>{"AIRacerBusted"}));
    EXPECT_TRUE(racer->GetIsBusted());
    EXPECT_NE(Vehicle(perp)->GetForceStop(), 0);
    EXPECT_TRUE(pursuit->IsPursuitBailed());
    RunFor(4.0f);
    EXPECT_EQ(sBusted.size(), 1u);
}

TEST_F(PursuitTickTest, EachSecondAwayTakesTwoSecondsOffTheBustedTimer)
{
    Chase(8.0f);
    RunFor(3.0f);
    const float before = pursuit->GetBustedTimer();
    EXPECT_NEAR(before, 3.0f, 2.0f * kTick);
    MoveCop(40.0f);
    RunFor(1.0f);
    EXPECT_NEAR(pursuit->GetBustedTimer(), before - 2.0f, 3.0f * kTick);
    RunFor(2.0f);
    EXPECT_EQ(pursuit->GetBustedTimer(), 0.0f);
    EXPECT_FALSE(pursuit->IsPerpBusted());
}

// A cop that has lost the perpetrator does not bust him, even standing beside him.
TEST_F(PursuitTickTest, ACopBesideALostPerpetratorDoesNotBustHim)
{
    Chase(60.0f);
    Cop(cop)->unseen = 100.0f;
    RunFor(13.0f);
    ASSERT_EQ(pursuit->GetPursuitStatus(), PS_COOL_DOWN);
    MoveCop(8.0f);
    RunFor(6.0f);
    EXPECT_FALSE(pursuit->IsPerpBusted());
    EXPECT_EQ(pursuit->GetBustedTimer(), 0.0f);
}

TEST_F(PursuitTickTest, AfterAManualResetACopWithinNinetyMetresBustsFourTimesAsFast)
{
    Chase(60.0f);
    IRBVehicle *body = scenario->Vehicle(perp)->Find<IRBVehicle>();
    ASSERT_NE(body, nullptr);
    body->SetInvulnerability(INVULNERABLE_FROM_MANUAL_RESET, 100.0f);
    const float t = TimeToBust(10.0f);
    EXPECT_GT(t, 1.25f);
    EXPECT_LT(t, 1.25f + 3.0f * kTick);
}

TEST_F(PursuitTickTest, AfterAManualResetACopBeyondNinetyMetresDoesNotBust)
{
    Chase(95.0f);
    IRBVehicle *body = scenario->Vehicle(perp)->Find<IRBVehicle>();
    ASSERT_NE(body, nullptr);
    body->SetInvulnerability(INVULNERABLE_FROM_MANUAL_RESET, 100.0f);
    EXPECT_EQ(TimeToBust(7.0f), -1.0f);
}

// The level's bust speed is in km/h (20 km/h, 5.56 m/s): a perpetrator 8 m from a cop is busted
// only below it.
struct BustSpeedCase
{
    const char *name;
    float speed; // m/s
    bool busts;
};

class PursuitBustSpeedTest : public PursuitTickTest, public ::testing::WithParamInterface<BustSpeedCase>
{
};

TEST_P(PursuitBustSpeedTest, BustsOnlyBelowTheBustSpeed)
{
    Chase(8.0f);
    const UMath::Vector3 at = Vehicle(perp)->GetPosition();
    for (float t = 0.0f; t < 7.0f && !pursuit->IsPerpBusted(); t += kTick)
        DriveTick(at, GetParam().speed);
    EXPECT_EQ(pursuit->IsPerpBusted(), GetParam().busts);
}

INSTANTIATE_TEST_SUITE_P(Speeds, PursuitBustSpeedTest,
                         ::testing::Values(BustSpeedCase{"JustBelow", 5.2f, true},
                                           BustSpeedCase{"AtIt", 20.0f * 0.277777791f, false},
                                           BustSpeedCase{"JustAbove", 5.9f, false}),
                         [](const ::testing::TestParamInfo<BustSpeedCase> &info) { return info.param.name; });

// A cop counts for busting only within 1.5 m of height and 15 m across.
struct HeightCase
{
    const char *name;
    float height; // m above the perpetrator
    bool busts;
    float distance = 10.0f; // m away on the level
};

class PursuitBustHeightTest : public PursuitTickTest, public ::testing::WithParamInterface<HeightCase>
{
};

TEST_P(PursuitBustHeightTest, CountsOnlyCopsOnTheSameLevelAndNearBy)
{
    Chase(GetParam().distance, GetParam().height);
    EXPECT_EQ(TimeToBust(7.0f) > 0.0f, GetParam().busts);
}

INSTANTIATE_TEST_SUITE_P(Heights, PursuitBustHeightTest,
                         ::testing::Values(HeightCase{"Level", 0.0f, true}, HeightCase{"OneMetreUp", 1.0f, true},
                                           HeightCase{"TwoMetresUp", 2.0f, false},
                                           HeightCase{"TwoMetresDown", -2.0f, false},
                                           HeightCase{"JustInsideFifteenMetres", 0.0f, true, 14.8f},
                                           HeightCase{"AtFifteenMetres", 0.0f, false, 15.0f},
                                           HeightCase{"JustBeyondFifteenMetres", 0.0f, false, 15.2f}),
                         [](const ::testing::TestParamInfo<HeightCase> &info) { return info.param.name; });

TEST_F(PursuitTickTest, HeatRisesWithinItsRangeAndFreezesInCoolDown)
{
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.TimePerHeatLevel = 4.0f;
    Chase(60.0f, 0.0f, levels);
    EXPECT_EQ(Perp()->heat, 1.0f); // raised to the base on attach
    RunFor(2.0f);
    EXPECT_NEAR(Perp()->heat, 1.5f, 0.01f);
    RunFor(30.0f);
    EXPECT_EQ(Perp()->heat, pursuit->GetMaximumHeat());
    EXPECT_EQ(Perp()->heat, 5.0f);

    Perp()->heat = 0.2f; // set below the base: back to it on the next tick
    Tick();
    EXPECT_EQ(Perp()->heat, 1.0f);

    Perp()->heat = 2.0f;
    Cop(cop)->unseen = 100.0f;
    RunFor(12.5f); // lost after 7 s unseen, and the meter switches to cool-down at once
    ASSERT_EQ(pursuit->GetPursuitStatus(), PS_COOL_DOWN);
    const float heat = Perp()->heat;
    const float length = pursuit->GetPursuitDuration();
    RunFor(3.0f);
    EXPECT_EQ(Perp()->heat, heat);
    EXPECT_EQ(pursuit->GetPursuitDuration(), length);
}

// The career bin picks the escalation factor; bins past 14, and a challenge race, use element 14.
struct BinCase
{
    const char *name;
    int bin;
    float heatAfterTwoSeconds;
    bool challenge = false; // a career challenge race: element 14 whatever the bin (heat from 0)
};

class PursuitEscalationTest : public PursuitTickTest, public ::testing::WithParamInterface<BinCase>
{
};

// The front-end database while it lives.
struct DatabaseScope
{
    DatabaseScope() : saved(FEDatabase) { FEDatabase = &database; }
    ~DatabaseScope() { FEDatabase = saved; }
    cFrontendDatabase database;
    cFrontendDatabase *saved;
};

TEST_P(PursuitEscalationTest, ScalesTheTimePerHeatLevelByTheCareerBin)
{
    DatabaseScope scope;
    scope.database.CurrentUserProfiles[0].TheCareerSettings.CurrentBin = static_cast<unsigned char>(GetParam().bin);
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.TimePerHeatLevel = 4.0f;
    levels.ScaleEscalationPerBucket.assign(15, 1.0f);
    levels.ScaleEscalationPerBucket[3] = 2.0f;
    levels.ScaleEscalationPerBucket[14] = 0.5f;
    std::optional<GRaceParameters> race;
    std::optional<GRaceStatus> status;
    if (GetParam().challenge)
    {
        race.emplace(GRace::kRaceType_Challenge);
        status.emplace(&*race);
        status->SetRaceContext(GRace::kRaceContext_Career);
    }
    Chase(60.0f, 0.0f, levels);
    RunFor(2.0f);
    EXPECT_NEAR(Perp()->heat, GetParam().heatAfterTwoSeconds, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Bins, PursuitEscalationTest,
                         ::testing::Values(BinCase{"Bin0", 0, 1.5f}, BinCase{"Bin3", 3, 1.25f},
                                           BinCase{"Bin14", 14, 2.0f}, BinCase{"Bin16", 16, 2.0f},
                                           BinCase{"ChallengeInBin3", 3, 1.0f, true}),
                         [](const ::testing::TestParamInfo<BinCase> &info) { return info.param.name; });

TEST_F(PursuitTickTest, CoolDownShowsAndEndsNoSoonerThanTwoAndAHalfSecondsAfterTheMeterSwitched)
{
    Chase(60.0f);
    GRaceStatus roaming(nullptr); // infractions count only in free roam
    GInfractionManager infractions;
    Cop(cop)->unseen = 100.0f;
    float lost = 0.0f;
    while (pursuit->GetPursuitStatus() != PS_COOL_DOWN && lost < 20.0f)
    {
        Tick();
        lost += kTick;
    }
    ASSERT_EQ(pursuit->GetPursuitStatus(), PS_COOL_DOWN);
    EXPECT_NEAR(lost, 12.0f, 2.0f * kTick); // from -5 s to 7 s unseen
    EXPECT_TRUE(pursuit->IsCoolDownMeterDisplayed());
    // The spawn timer is capped at the level's spacing (0), not raised to it.
    EXPECT_LT(pursuit->GetSpawnCopTimer(), -10.0f);
    EXPECT_NE(infractions.mInfractions & GInfractionManager::kInfraction_Resist, 0u);
    EXPECT_EQ(pursuit->GetPursuitMeter(), -1.0f);

    // A glimpse does not flip the meter back at once.
    Cop(cop)->unseen = 0.0f;
    RunFor(2.0f);
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_COOL_DOWN);
    EXPECT_FALSE(pursuit->PursuitMeterCanShowBusted());
    RunFor(1.0f);
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_INITIAL_CHASE);
    EXPECT_FALSE(pursuit->IsCoolDownMeterDisplayed());
    EXPECT_EQ(pursuit->GetEvadeLevel(), 0.0f);
}

// Lost in cool-down, a search roll the level always passes forces the helicopter, and the
// air-support voice announces the quadrant it searches, once for the one roll.
TEST_F(PursuitTickTest, AForcedSearchHelicopterHasTheAirSupportAnnounceItsQuadrant)
{
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.SearchModeHeliSpawnChance = 100.0f;
    Chase(60.0f, 0.0f, levels);
    speechtest::SpeechEventLog log;
    auto speech = std::make_unique<SoundAI>();
    std::optional<JVXAirSupport> voice;
    voice.emplace(SpeakerID::Heli, nullptr, Type_speaker_battalion_Air_Support, Type_speaker_call_sign_id_CallSign01);
    speech->mHeli = &*voice;
    Cop(cop)->unseen = 100.0f;
    for (float lost = 0.0f; pursuit->GetPursuitStatus() != PS_COOL_DOWN && lost < 20.0f; lost += kTick)
        Tick();
    ASSERT_EQ(pursuit->GetPursuitStatus(), PS_COOL_DOWN);
    EXPECT_EQ(log.Count("HeliSpecific_HeliQuadrent"), 0);
    EXPECT_STREQ(pursuit->CopRequest(), "copheli");
    EXPECT_STREQ(pursuit->CopRequest(), "copheli");
    ASSERT_EQ(log.Count("HeliSpecific_HeliQuadrent"), 1);
    speech->mHeli = nullptr;
}

// A level whose formations are the stagger for `stagger` s (plus up to 3), then the pit.
testsupport::PursuitLevelsDesc PitAfterStagger(float stagger)
{
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.CopFormations = {{PIT, 100.0f, 1.0f}};
    levels.StaggerFormationTime = stagger;
    return levels;
}

// While the speech sets up a call (its focus on the pursuit flow) and for 15 s after, the pursuit
// keeps its formation; then it chooses: the stagger first, the level's pit on the second choice.
TEST_F(PursuitTickTest, FormationsWaitFifteenSecondsAfterTheSpeechSetsUpACall)
{
    Chase(60.0f, 0.0f, PitAfterStagger(1.0f));
    const Timer saved = WorldTimer;
    auto speech = std::make_unique<SoundAI>();
    speech->SetFocus(SoundAI::kPursuitFlow);
    WorldTimer = Timer().SetTime(100.0f);
    Tick();
    speech->SetFocus(SoundAI::kCullCheck);
    WorldTimer = Timer().SetTime(110.0f);
    RunFor(5.0f);
    EXPECT_EQ(pursuit->GetFormationType(), STAGGER_FOLLOW);
    WorldTimer = Timer().SetTime(115.5f);
    RunFor(5.0f);
    EXPECT_EQ(pursuit->GetFormationType(), PIT);
    WorldTimer = saved;
}

// A busted perpetrator keeps the formation it was busted in: the pit that would follow the
// stagger is never chosen.
TEST_F(PursuitTickTest, NoFormationIsChosenAfterTheBust)
{
    Chase(8.0f, 0.0f, PitAfterStagger(6.0f));
    const Timer saved = WorldTimer;
    WorldTimer = Timer().SetTime(100.0f); // long after any speech set-up
    RunFor(2.0f);
    ASSERT_EQ(pursuit->GetFormationType(), STAGGER_FOLLOW);
    RunFor(3.5f);
    ASSERT_TRUE(pursuit->IsPerpBusted());
    RunFor(10.0f);
    EXPECT_EQ(pursuit->GetFormationType(), STAGGER_FOLLOW);
    WorldTimer = saved;
}

// In cool-down the cops near the lost perpetrator are not told they are within the engagement
// radius.
TEST_F(PursuitTickTest, InCoolDownNoCopIsToldItIsWithinTheEngagementRadius)
{
    Chase(60.0f);
    Cop(cop)->unseen = 100.0f;
    while (pursuit->GetPursuitStatus() != PS_COOL_DOWN)
        Tick();
    Cop(cop)->engaged = false;
    Tick();
    EXPECT_FALSE(Cop(cop)->engaged);
}

// Into cool-down, unseen, then the ticks until the meter may switch back.
TEST_F(PursuitTickTest, TheEvadeLevelDecaysSevenPercentATickWhileSeenInCoolDown)
{
    Chase(60.0f);
    Cop(cop)->unseen = 100.0f;
    while (pursuit->GetPursuitStatus() != PS_COOL_DOWN)
        Tick();
    Tick();
    // Some 7 s of the 20 s required.
    const float before = pursuit->GetEvadeLevel();
    EXPECT_NEAR(before, (7.0f + 2.0f * kTick) / 20.0f, 0.02f);
    EXPECT_EQ(pursuit->TimeUntilBusted(), -1.0f); // the meter shows evading
    Cop(cop)->unseen = 0.0f;
    Tick();
    EXPECT_NEAR(pursuit->GetEvadeLevel(), before * 0.93f, 1e-5f);
    Tick();
    EXPECT_NEAR(pursuit->GetEvadeLevel(), before * 0.93f * 0.93f, 1e-5f);
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_COOL_DOWN);
}

TEST_F(PursuitTickTest, TheEvadeLevelNeverShowsBelowItsFloorInCoolDown)
{
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.evadetimeout = 200.0f; // 7 s unseen is 0.035 of it
    Chase(60.0f, 0.0f, levels);
    Cop(cop)->unseen = 100.0f;
    while (pursuit->GetPursuitStatus() != PS_COOL_DOWN)
        Tick();
    Tick();
    EXPECT_EQ(pursuit->GetEvadeLevel(), 0.05f);
    Cop(cop)->unseen = 0.0f;
    Ticks(3);
    EXPECT_EQ(pursuit->GetEvadeLevel(), 0.05f);
    // Seen again, the chase meter is not -1, but at the floor the meter still shows evading.
    ASSERT_NE(pursuit->GetPursuitMeter(), -1.0f);
    EXPECT_EQ(pursuit->TimeUntilBusted(), -1.0f);
}

// Of the 20 s of cool-down, the first 7 s unseen are the losing of sight: seen, 13 s remain.
TEST_F(PursuitTickTest, TheCoolDownRemainingLeavesOutTheSecondsOfLosingSight)
{
    Chase(60.0f);
    RunFor(6.0f);
    ASSERT_EQ(pursuit->GetTimeSinceAnyCopSawPerp(), 0.0f);
    EXPECT_EQ(pursuit->GetCoolDownTimeRemaining(), 13.0f);
    Cop(cop)->unseen = 100.0f;
    RunFor(10.0f); // 10 s unseen
    EXPECT_NEAR(pursuit->GetCoolDownTimeRemaining(), 10.0f, 1e-3f);
}

TEST_F(PursuitTickTest, TheMeterLeansToEvadingOnlyAfterMoreThanAGlimpseUnseen)
{
    Chase(60.0f);
    RunFor(6.0f); // seen all along: the unseen time has climbed from its start to 0
    ASSERT_EQ(pursuit->GetTimeSinceAnyCopSawPerp(), 0.0f);
    Cop(cop)->unseen = 100.0f;
    // Four ticks (0.27 s) unseen are still a glimpse: the chase meter, never below -0.5.
    Ticks(4);
    ASSERT_NEAR(pursuit->GetTimeSinceAnyCopSawPerp(), 4.0f * kTick, 1e-5f);
    EXPECT_GE(pursuit->GetPursuitMeter(), -0.5f);
    // The fifth (0.33 s): below -0.5 by the time unseen.
    Tick();
    EXPECT_NEAR(pursuit->GetPursuitMeter(), -0.5f - 5.0f * kTick * 0.0714285746f, 1e-5f);
}

// Inside the busted dead zone, standing, the meter leans to busted: the distance's share grows
// from the zone's edge (40 m) to 15 m and stays full nearer.
TEST_F(PursuitTickTest, NearAndStandingTheMeterLeansToBustedFullyFromFifteenMetres)
{
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.MeterDeadZoneBustedDistance = 40.0f;
    Chase(25.0f, 0.0f, levels);
    Tick();
    ASSERT_LE(pursuit->GetTimeSinceAnyCopSawPerp(), 0.0f) << "seen";
    // Speed share full (standing); distance share (40 - 25) / (40 - 15).
    EXPECT_NEAR(pursuit->GetPursuitMeter(), 0.1f + 0.4f * (0.3f * 0.6f + 0.7f), 1e-5f);
    MoveCop(12.0f);
    Tick();
    EXPECT_NEAR(pursuit->GetPursuitMeter(), 0.5f, 1e-5f);
}

// 25 m from the cop, inside the busted dead zone (40 m): the meter's speed share falls from full
// at the bust speed to none at 100 km/h (27.78 m/s), and above 70 mph (31.29 m/s) the meter is 0.
struct MeterSpeedCase
{
    const char *name;
    float speed; // m/s
    float meter;
};

class PursuitMeterSpeedTest : public PursuitTickTest, public ::testing::WithParamInterface<MeterSpeedCase>
{
};

TEST_P(PursuitMeterSpeedTest, LeansToBustedLessTheFasterThePerpetrator)
{
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.MeterDeadZoneBustedDistance = 40.0f;
    Chase(25.0f, 0.0f, levels);
    DriveTick(Vehicle(perp)->GetPosition(), GetParam().speed);
    ASSERT_LE(pursuit->GetTimeSinceAnyCopSawPerp(), 0.0f) << "seen";
    EXPECT_NEAR(pursuit->GetPursuitMeter(), GetParam().meter, 1e-4f);
}

constexpr float kBustSpeedMps = 20.0f * 0.277777791f;
constexpr float kHundredKphMps = 100.0f * 0.277777791f;
INSTANTIATE_TEST_SUITE_P(
    Speeds, PursuitMeterSpeedTest,
    ::testing::Values(
        MeterSpeedCase{"Fifteen", 15.0f,
                       0.1f + 0.4f * (0.3f * 0.6f + 0.7f * (kHundredKphMps - 15.0f) / (kHundredKphMps - kBustSpeedMps))},
        MeterSpeedCase{"ThirtyNoSpeedShare", 30.0f, 0.1f + 0.4f * 0.3f * 0.6f},
        MeterSpeedCase{"ThirtyOneLeans", 31.2f, 0.1f + 0.4f * 0.3f * 0.6f},
        MeterSpeedCase{"AtSeventyMphLeans", 70.0f * 0.447027266f, 0.1f + 0.4f * 0.3f * 0.6f},
        MeterSpeedCase{"ThirtyTwoNone", 32.0f, 0.0f}),
    [](const ::testing::TestParamInfo<MeterSpeedCase> &info) { return info.param.name; });

// Near the bust the meter climbs from the chase meter to 1 over 5 s of busted timer.
TEST_F(PursuitTickTest, TheMeterClimbsToBustedWithTheBustedTimer)
{
    Chase(8.0f);
    RunFor(0.2f);
    ASSERT_GT(pursuit->GetBustedTimer(), 0.1f);
    EXPECT_NEAR(pursuit->TimeUntilBusted(),
                pursuit->GetPursuitMeter() + (1.0f - pursuit->GetPursuitMeter()) * 0.2f * pursuit->GetBustedTimer(),
                1e-5f);
    RunFor(2.3f);
    const float meter = pursuit->GetPursuitMeter();
    const float timer = pursuit->GetBustedTimer();
    ASSERT_NEAR(timer, 2.5f, 2.0f * kTick);
    EXPECT_NEAR(pursuit->TimeUntilBusted(), meter + (1.0f - meter) * 0.2f * timer, 1e-5f);
}

// Seen, beyond the evade dead zone (30 m) the meter leans to evading, fully from the front sight
// distance (120 m).
TEST_F(PursuitTickTest, BeyondTheEvadeDeadZoneTheMeterLeansToEvadingUpToTheSightDistance)
{
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.MeterDeadZoneEvadeDist = 30.0f;
    Chase(90.0f, 0.0f, levels);
    Tick();
    EXPECT_NEAR(pursuit->GetPursuitMeter(), -0.1f - 0.4f * (60.0f / 90.0f), 1e-5f);
    MoveCop(150.0f);
    Tick();
    EXPECT_NEAR(pursuit->GetPursuitMeter(), -0.5f, 1e-5f);
    MoveCop(30.0f); // on the dead zone's edge: still in it
    Tick();
    EXPECT_EQ(pursuit->GetPursuitMeter(), 0.0f);
}

// Lost in a hiding zone (from cars or from helicopters), each second unseen counts the level's
// three more towards the 20 s of cool-down.
struct HidingCase
{
    const char *name;
    bool fromCars, fromHelicopters;
    float perSecond; // of evade level
};

class PursuitHidingTest : public PursuitTickTest, public ::testing::WithParamInterface<HidingCase>
{
};

TEST_P(PursuitHidingTest, TheHiddenZoneMultipliesTheUnseenTime)
{
    Chase(60.0f);
    Cop(cop)->unseen = 100.0f;
    Perp()->hidden = GetParam().fromCars;
    Perp()->hiddenFromHelicopters = GetParam().fromHelicopters;
    while (pursuit->GetPursuitStatus() != PS_COOL_DOWN)
        Tick();
    Tick();
    const float before = pursuit->GetEvadeLevel();
    RunFor(1.0f);
    EXPECT_NEAR(pursuit->GetEvadeLevel() - before, GetParam().perSecond, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Zones, PursuitHidingTest,
                         ::testing::Values(HidingCase{"Open", false, false, 1.0f / 20.0f},
                                           HidingCase{"FromCars", true, false, 4.0f / 20.0f},
                                           HidingCase{"FromHelicopters", false, true, 4.0f / 20.0f}),
                         [](const ::testing::TestParamInfo<HidingCase> &info) { return info.param.name; });

// A perpetrator without pursuit levels: cops within (not at) 150 m engage, the cool-down takes
// 60 s, and a hiding zone counts its unseen time three times over.
TEST_F(PursuitTickTest, WithoutPursuitLevelsTheEngagementRadiusAndHidingRateHaveTheirDefaults)
{
    Chase(60.0f);
    const int near = AddCop({140.0f, 0.0f, 0.0f});
    const int far = AddCop({150.0f, 0.0f, 0.0f}); // on the radius: not within it
    for (int c : {near, far})
    {
        Place(c, {c == near ? 140.0f : 150.0f, Vehicle(perp)->GetPosition().y, 0.0f});
        Join(c);
    }
    Perp()->level = nullptr;
    Tick();
    EXPECT_TRUE(Cop(near)->engaged);
    EXPECT_FALSE(Cop(far)->engaged);

    for (int c : {cop, near, far})
        Cop(c)->unseen = 100.0f;
    while (pursuit->GetPursuitStatus() != PS_COOL_DOWN)
        Tick();
    Tick();
    const auto perSecond = [&] {
        const float before = pursuit->GetEvadeLevel();
        RunFor(1.0f);
        return pursuit->GetEvadeLevel() - before;
    };
    const float open = perSecond();
    EXPECT_NEAR(open, 1.0f / 60.0f, 1e-4f); // the pursuit's own 60 s of cool-down
    Perp()->hidden = true;
    EXPECT_NEAR(perSecond() / open, 4.0f, 0.05f); // one unseen second and three more
}

TEST_F(PursuitTickTest, UnseenLongEnoughThePerpetratorEscapes)
{
    Chase(60.0f);
    Cop(cop)->unseen = 100.0f;
    RunFor(40.0f);
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_EVADED);
    EXPECT_EQ(pursuit->GetEvadeLevel(), 1.0f);
    EXPECT_TRUE(pursuit->ShouldEnd());
    EXPECT_FALSE(pursuit->IsPerpBusted());
}

// In a race that is no pursuit race (here one without parameters) the chase's statistics stand
// still; in free roam they count.
TEST_F(PursuitTickTest, ThePursuitLengthCountsOnlyOutsideARaceThatIsNoPursuit)
{
    Chase(60.0f);
    GRaceStatus race(nullptr);
    race.mPlayMode = GRaceStatus::kPlayMode_Racing;
    RunFor(2.0f);
    EXPECT_EQ(pursuit->GetPursuitDuration(), 0.0f);
    race.mPlayMode = GRaceStatus::kPlayMode_Roaming;
    RunFor(2.0f);
    EXPECT_NEAR(pursuit->GetPursuitDuration(), 2.0f, kTick);
}

// The escape comes on the tick the evade level reaches 1 (20 s of cool-down), not before.
TEST_F(PursuitTickTest, ThePerpetratorEscapesOnTheTickTheEvadeLevelReachesOne)
{
    Chase(60.0f);
    Cop(cop)->unseen = 100.0f;
    float last = 0.0f;
    for (int i = 0; i < 1000 && pursuit->GetPursuitStatus() != PS_EVADED; ++i)
    {
        last = pursuit->GetEvadeLevel();
        Tick();
    }
    ASSERT_EQ(pursuit->GetPursuitStatus(), PS_EVADED);
    EXPECT_GT(last, 1.0f - kTick / 20.0f - 1e-4f);
    EXPECT_LT(last, 1.0f);
}

// A level without a cool-down time escapes as soon as the cool-down shows.
TEST_F(PursuitTickTest, WithoutACoolDownTimeTheEscapeComesAsTheCoolDownShows)
{
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.evadetimeout = 0.0f;
    Chase(60.0f, 0.0f, levels);
    Cop(cop)->unseen = 100.0f;
    while (pursuit->GetPursuitStatus() != PS_COOL_DOWN)
        Tick();
    Tick();
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_EVADED);
}

// Sight is lost at 7 s unseen exactly; only past it does the cool-down begin.
struct SightCase
{
    const char *name;
    float unseen; // s since the only cop saw the perpetrator
    bool inSight;
};

class PursuitSightTest : public PursuitTickTest, public ::testing::WithParamInterface<SightCase>
{
};

TEST_P(PursuitSightTest, IsLostAtSevenSecondsUnseen)
{
    Chase(60.0f);
    Cop(cop)->unseen = GetParam().unseen;
    RunFor(13.0f); // past the pursuit's own unseen start (-5 s)
    EXPECT_EQ(pursuit->IsPerpInSight(), GetParam().inSight);
    EXPECT_EQ(pursuit->GetPursuitStatus() == PS_COOL_DOWN, GetParam().unseen > 7.0f);
}

INSTANTIATE_TEST_SUITE_P(Unseen, PursuitSightTest,
                         ::testing::Values(SightCase{"JustUnder", 6.9f, true}, SightCase{"AtSeven", 7.0f, false},
                                           SightCase{"JustOver", 7.1f, false}),
                         [](const ::testing::TestParamInfo<SightCase> &info) { return info.param.name; });

TEST_F(PursuitTickTest, ThePursuitLengthIsPostedOncePerWholeSecond)
{
    Chase(60.0f);
    RunFor(3.5f);
    ASSERT_EQ(sLengths.size(), 3u);
    for (size_t i = 0; i < sLengths.size(); ++i)
    {
        EXPECT_GE(sLengths[i], static_cast<float>(i + 1));
        EXPECT_LT(sLengths[i], static_cast<float>(i + 1) + kTick);
    }
}

TEST_F(PursuitTickTest, ReputationComesEveryTenSecondsOfAChaseNeitherBustedNorBailed)
{
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.RepPointsPerMinute = 50;
    Chase(60.0f, 0.0f, levels);
    EXPECT_EQ(pursuit->GetRepPointsPerMinute(), 50);
    RunFor(25.0f);
    EXPECT_EQ(Perp()->normalPoints, (std::vector<int>{50, 50}));

    Perp()->normalPoints.clear();
    pursuit->BailPursuit();
    RunFor(10.0f); // the chase time still runs
    EXPECT_GT(pursuit->GetPursuitDuration(), 30.0f);
    EXPECT_TRUE(Perp()->normalPoints.empty());
    EXPECT_GT(Cop(cop)->flees, 0); // a bailed pursuit sends its cops away every tick
}

TEST_F(PursuitTickTest, DestroyingCopsWithinTheBonusWindowRaisesTheMultiplierUpToThree)
{
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.DestroyCopBonusTime = 5.0f;
    Chase(60.0f, 0.0f, levels);
    Tick(); // statistics accumulate
    std::vector<float> multipliers;
    for (int i = 0; i < 4; ++i)
    {
        pursuit->IncNumCopsDestroyed(Vehicle(cop));
        multipliers.push_back(pursuit->GetCopDestroyedBonusMultiplier());
        Tick();
    }
    EXPECT_EQ(multipliers, (std::vector<float>{1.0f, 2.0f, 3.0f, 3.0f}));
    RunFor(6.0f);
    pursuit->IncNumCopsDestroyed(Vehicle(cop));
    EXPECT_EQ(pursuit->GetCopDestroyedBonusMultiplier(), 1.0f);
    EXPECT_EQ(pursuit->GetNumCopsDestroyed(), 5);
    EXPECT_EQ(pursuit->GetMostRecentCopDestroyedType(), UCrc32(pursuittest::kCopCar));
    EXPECT_EQ(Perp()->destructionPoints.size(), 5u);
}

// A cop destroyed at heat level 1 is worth its AI's points for level 1, times the multiplier.
TEST_F(PursuitTickTest, ADestroyedCopsPointsAreItsLevelsTimesTheBonusMultiplier)
{
    moreVault = [](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault) {
        schema.Class("aivehicle").Array("RepPointsForDestroying", "int");
        vault.ExportClass("aivehicle");
        vault.Collection("aivehicle", "default").SetArray("RepPointsForDestroying", {10, 20, 30});
    };
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.DestroyCopBonusTime = 5.0f;
    Chase(60.0f, 0.0f, levels);
    Tick(); // heat level 1; statistics accumulate
    pursuit->IncNumCopsDestroyed(Vehicle(cop));
    Tick();
    pursuit->IncNumCopsDestroyed(Vehicle(cop));
    EXPECT_EQ(pursuit->GetMostRecentCopDestroyedRepPoints(), 20);
    EXPECT_EQ(Perp()->destructionPoints, (std::vector<int>{20, 40}));
}

TEST_F(PursuitTickTest, EngagedCopsMakeTheWaveAndBackupIsCalledWhenFewAreLeft)
{
    testsupport::PursuitLevelsDesc levels = pursuittest::TestLevel();
    levels.FullEngagementCopCount = 2;
    levels.NumCopsToTriggerBackup = 1;
    levels.BackupCallTimer = 2.0f;
    Chase(60.0f, 0.0f, levels);
    const int second = AddCop({70.0f, Vehicle(perp)->GetPosition().y, 0.0f});
    const int third = AddCop({80.0f, Vehicle(perp)->GetPosition().y, 0.0f});
    const int fourth = AddCop({90.0f, Vehicle(perp)->GetPosition().y, 0.0f});
    for (int c : {second, third, fourth})
        Join(c);
    Tick();
    EXPECT_EQ(pursuit->GetNumCopsFullyEngaged(), 4);
    EXPECT_EQ(pursuit->GetNumCopsInWave(), 4); // grown by the two engaged beyond it
    EXPECT_TRUE(Cop(cop)->engaged);
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_INITIAL_CHASE);

    for (int c : {second, third, fourth})
        Leave(c);
    Tick();
    EXPECT_EQ(pursuit->GetNumCopsRemainingInWave(), 1);
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_BACKUP_REQUESTED);
    EXPECT_NEAR(pursuit->GetBackupETA(), 2.0f - kTick, 1e-4f);
    RunFor(2.0f);
    EXPECT_EQ(pursuit->GetPursuitStatus(), PS_INITIAL_CHASE); // a new wave
    EXPECT_EQ(pursuit->GetNumCopsInWave(), 2);
}

TEST_F(PursuitTickTest, ACirclingDriverIsAJerk)
{
    Chase(60.0f);
    EXPECT_FALSE(pursuit->GetIsAJerk());
    // Fast on the spot: the body moves at 30 m/s but is put back every tick.
    IRigidBody *body = scenario->Vehicle(perp)->GetRigidBody();
    const UMath::Vector3 at = body->GetPosition();
    for (int i = 0; i < 600 && !pursuit->GetIsAJerk(); ++i)
    {
        body->SetPosition(at);
        body->SetLinearVelocity({30.0f, 0.0f, 0.0f});
        AITarget::TrackAll();
        Tick();
    }
    EXPECT_TRUE(pursuit->GetIsAJerk());
}

// Driving straight at 2 m/s with the body's speed reading v, the speed over the lagging headway
// settles at v / 2: a jerk from 3, one until 1.75.
TEST_F(PursuitTickTest, TheJerkRatioTurnsOnAtThreeAndOffAtOneAndThreeQuarters)
{
    Chase(60.0f);
    DriveStraight(5.0f, 150); // 2.5: below the turn-on
    EXPECT_FALSE(pursuit->GetIsAJerk());
    DriveStraight(7.0f, 150); // 3.5
    EXPECT_TRUE(pursuit->GetIsAJerk());
    DriveStraight(5.0f, 150); // 2.5
    EXPECT_TRUE(pursuit->GetIsAJerk());
    DriveStraight(3.0f, 150); // 1.5
    EXPECT_FALSE(pursuit->GetIsAJerk());
}

// Settled at a ratio of about 2.8 (5 m/s over the 18 m headway of 2 m a second), the body's
// speed reading 6 m/s is followed at half the headway's rate: the ratio passes 3 after ten
// seconds, not five.
TEST_F(PursuitTickTest, TheJerksLaggingSpeedFollowsAtHalfTheHeadwaysRate)
{
    Chase(60.0f);
    DriveStraight(5.0f, 150);
    ASSERT_FALSE(pursuit->GetIsAJerk());
    DriveStraight(6.0f, 8);
    EXPECT_FALSE(pursuit->GetIsAJerk());
    DriveStraight(6.0f, 4);
    EXPECT_TRUE(pursuit->GetIsAJerk());
}

// Creeping at 0.2 m/s on the spot: the headway, from its start of 1000 m, shrinks by a tenth a
// second, and the driver counts as a jerk once it is below two thirds of a metre (after about
// 70 s), until it is too small to divide by (0.01 m).
TEST_F(PursuitTickTest, ACreepingDriverIsAJerkOnceTheHeadwayIsBelowAMetre)
{
    Chase(60.0f);
    const UMath::Vector3 at = Vehicle(perp)->GetPosition();
    int seconds = 0;
    for (; seconds < 200 && !pursuit->GetIsAJerk(); ++seconds)
        DriveTick(at, 0.2f, 1.0f);
    EXPECT_GT(seconds, 60);
    EXPECT_LT(seconds, 200);
}

} // namespace ai_pursuit_tick_test
