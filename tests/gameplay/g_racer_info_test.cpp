#include "gameplay/g_racer_info.h"

#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gameplay_fixture.h"
#include "gameplay/gcharacter.h"
#include "gameplay/race_database_entry.h"
#include "support/ai_fixture.h"
#include "support/race_writer.h"
#include "ui/language.h"
#include "vehicle/iengine.h"
#include "world/road_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"

namespace
{
using testsupport::RaceDesc;

// ---- The racer rule ----

struct RacerState
{
    bool finished = false, knockedOut = false, totalled = false, blown = false, dnf = false;
    int laps = 0;
    float pct = 0.0f;
    float time = 0.0f; // s on the race clock
};

void Apply(GRacerInfo &r, const RacerState &s)
{
    r.mFinishedRacing = s.finished;
    r.mKnockedOut = s.knockedOut;
    r.mTotalled = s.totalled;
    r.mEngineBlown = s.blown;
    r.mDNF = s.dnf;
    r.mLapsCompleted = s.laps;
    r.mPctRaceComplete = s.pct;
    r.mRaceTimer.SetTime(s.time);
}

struct BehindCase
{
    const char *name;
    RacerState a, b;
    bool behind; // a is placed after b
};

RacerState Finished(float time)
{
    RacerState s;
    s.finished = true;
    s.pct = 100.0f;
    s.time = time;
    return s;
}
RacerState Running(int laps, float pct)
{
    RacerState s;
    s.laps = laps;
    s.pct = pct;
    s.time = 50.0f;
    return s;
}
RacerState KnockedOut(float time, float pct = 40.0f)
{
    RacerState s = Running(1, pct);
    s.knockedOut = true;
    s.time = time;
    return s;
}
RacerState Dnf(float pct)
{
    RacerState s = Running(0, pct);
    s.dnf = true;
    return s;
}
RacerState Totalled(float time)
{
    RacerState s = Running(1, 40.0f);
    s.totalled = true;
    s.time = time;
    return s;
}
RacerState Blown(float time)
{
    RacerState s = Running(1, 40.0f);
    s.blown = true;
    s.time = time;
    return s;
}

class IsBehindTest : public ::testing::TestWithParam<BehindCase>
{
};

TEST_P(IsBehindTest, PlacesTheRacers)
{
    const BehindCase &c = GetParam();
    GRacerInfo a, b;
    Apply(a, c.a);
    Apply(b, c.b);
    EXPECT_EQ(a.IsBehind(b), c.behind);
}

const BehindCase kBehindCases[] = {
    {"SlowerFinisher", Finished(70.0f), Finished(60.0f), true},
    {"FasterFinisher", Finished(60.0f), Finished(70.0f), false},
    {"FinisherBeforeRunner", Finished(90.0f), Running(2, 99.0f), false},
    {"RunnerAfterFinisher", Running(2, 99.0f), Finished(90.0f), true},
    {"KnockedOutEarlierIsAfter", KnockedOut(30.0f), KnockedOut(45.0f), true},
    {"KnockedOutLaterIsBefore", KnockedOut(45.0f), KnockedOut(30.0f), false},
    // Kept as the game has it: of two racers that did not finish, the one further on is after.
    {"DnfFurtherOnIsAfter", Dnf(60.0f), Dnf(30.0f), true},
    {"DnfLessFarIsBefore", Dnf(30.0f), Dnf(60.0f), false},
    {"TiedFinishersStay", Finished(60.0f), Finished(60.0f), false},
    // Two blown engines, or two wrecks, go by the time they went out, as two knock-outs do.
    {"BlownLaterIsBefore", Blown(45.0f), Blown(30.0f), false},
    {"TotalledLaterIsBefore", Totalled(45.0f), Totalled(30.0f), false},
    {"OutAfterRunner", KnockedOut(80.0f, 90.0f), Running(0, 10.0f), true},
    {"RunnerBeforeOut", Running(0, 10.0f), KnockedOut(80.0f, 90.0f), false},
    {"TotalledAfterRunner", Totalled(80.0f), Running(0, 10.0f), true},
    {"RunnerBeforeTotalled", Running(0, 10.0f), Totalled(80.0f), false},
    {"BlownAfterRunner", Blown(80.0f), Running(0, 10.0f), true},
    {"RunnerBeforeBlown", Running(0, 10.0f), Blown(80.0f), false},
    {"SameLapLessComplete", Running(1, 40.0f), Running(1, 45.0f), true},
    {"SameLapMoreComplete", Running(1, 45.0f), Running(1, 40.0f), false},
    {"FewerLaps", Running(1, 60.0f), Running(2, 55.0f), true},
    {"MoreLaps", Running(2, 55.0f), Running(1, 60.0f), false},
};
INSTANTIATE_TEST_SUITE_P(Rule, IsBehindTest, ::testing::ValuesIn(kBehindCases),
                         [](const ::testing::TestParamInfo<BehindCase> &info) { return info.param.name; });

// ---- Records without a race ----

TEST(GRacerInfo, PointsNeverFallBelowZero)
{
    GRacerInfo r;
    r.AddToPointTotal(300.0f);
    r.AddToPointTotal(-500.0f);
    EXPECT_EQ(r.GetPointTotal(), 0.0f);
    r.AddToPointTotal(25.5f);
    EXPECT_EQ(r.GetPointTotal(), 25.5f);
}

TEST(GRacerInfo, SplitsAreTakenOneATickFromTheHighestReached)
{
    GRacerInfo r;
    r.mRaceTimer.SetTime(42.0f);
    r.mRanking = 3;
    r.mPctRaceComplete = 85.0f;
    for (int split : {3, 2, 1, 0})
    {
        r.UpdateSplits();
        for (int i = 0; i < GRacerInfo::kNumSplits; ++i)
            EXPECT_EQ(r.GetSplitTime(i) != 0.0f, i >= split) << "after taking split " << split << ", split " << i;
        EXPECT_EQ(r.GetSplitRanking(split), 3);
    }
    r.mRanking = 1;
    r.UpdateSplits();
    EXPECT_EQ(r.GetSplitRanking(0), 3) << "every split is taken once";
    EXPECT_EQ(r.GetSplitTime(GRacerInfo::kNumSplits), 0.0f) << "past the table";

    // A split is reached at its percentage exactly, and not a hundredth before.
    GRacerInfo at;
    at.mRaceTimer.SetTime(10.0f);
    at.mPctRaceComplete = 39.99f;
    at.UpdateSplits();
    at.UpdateSplits();
    EXPECT_EQ(at.GetSplitTime(1), 0.0f);
    EXPECT_FLOAT_EQ(at.GetSplitTime(0), 10.0f);
    at.mPctRaceComplete = 40.0f;
    at.UpdateSplits();
    EXPECT_FLOAT_EQ(at.GetSplitTime(1), 10.0f);
}

TEST(GRacerInfo, SpeedTrapsAndTollboothsPastTheTablesAreIgnored)
{
    GRacerInfo r;
    r.mRanking = 2;
    for (int i = 0; i < GRacerInfo::kMaxSpeedTraps + 1; ++i)
        r.NotifySpeedTrapTriggered(40.0f + static_cast<float>(i));
    for (int i = 0; i < GRacerInfo::kMaxTollbooths + 1; ++i)
        r.NotifyTollboothCrossed(100.0f - static_cast<float>(i));
    EXPECT_EQ(r.GetSpeedTrapsCrossed(), GRacerInfo::kMaxSpeedTraps);
    EXPECT_EQ(r.GetSpeedTrapSpeed(15), 55.0f);
    EXPECT_EQ(r.GetSpeedTrapPosition(15), 2) << "the ranking when crossed";
    EXPECT_EQ(r.GetSpeedTrapPosition(16), -1);
    EXPECT_EQ(r.GetTollboothsCrossed(), GRacerInfo::kMaxTollbooths);
    EXPECT_EQ(r.GetTimeRemainingToBooth(15), 85.0f);
    EXPECT_EQ(r.GetTimeRemainingToBooth(16), 0.0f);
    r.ClearAll();
    EXPECT_EQ(r.GetSpeedTrapPosition(0), -1);
    EXPECT_EQ(r.GetIndex(), -1);
}

TEST(GRacerInfo, CheckpointsCountOnlyInOrderAndALapStartsAfresh)
{
    GRacerInfo r;
    r.StartRace();
    EXPECT_EQ(r.GetLapsCompleted(), 0);
    r.StartCheckpoint(1);
    r.StartCheckpoint(3); // skipped one: not counted
    EXPECT_EQ(r.GetChecksHitThisLap(), 1);
    r.StartCheckpoint(2);
    EXPECT_EQ(r.GetChecksHitThisLap(), 2);
    r.StartLap(2);
    EXPECT_EQ(r.GetLapsCompleted(), 1);
    EXPECT_EQ(r.GetChecksHitThisLap(), 0);
    EXPECT_TRUE(r.mRaceTimer.IsRunning());
    EXPECT_TRUE(r.mLapTimer.IsRunning());
}

// ---- Cars ----

class Engine : public IEngine
{
  public:
    explicit Engine(UTL::COM::Object *owner) : IEngine(owner) {}
    bool nos = false;
    bool IsNOSEngaged() const override { return nos; }
    float GetNOSFlowRate() const override { return 2.0f; }
    float GetNOSCapacity() const override { std::abort(); }
    float GetRPM() const override { std::abort(); }
    float GetRedline() const override { std::abort(); }
    float GetMaxRPM() const override { std::abort(); }
    float GetMinRPM() const override { std::abort(); }
    float GetPeakTorqueRPM() const override { std::abort(); }
    void MatchSpeed(float speed) override { std::abort(); }
    float GetNOSBoost() const override { std::abort(); }
    bool HasNOS() const override { std::abort(); }
    void ChargeNOS(float amount) override { std::abort(); }
    float GetMaxHorsePower() const override { std::abort(); }
    float GetMinHorsePower() const override { std::abort(); }
    float GetHorsePower() const override { std::abort(); }
};

class Vehicle : public aitest::TestVehicle
{
  public:
    explicit Vehicle(aitest::TestCar &car) : aitest::TestVehicle(car) {}
    IVehicleAI *ai = nullptr;
    char forceStop = 0;
    IVehicleAI *GetAIVehiclePtr() const override { return ai; }
    void ForceStopOn(char mask) override { forceStop = static_cast<char>(forceStop | mask); }
};

class VehicleAI : public roadtest::TestVehicleAI
{
  public:
    VehicleAI(aitest::TestCar &car, IVehicle *vehicle) : roadtest::TestVehicleAI(car, vehicle) {}
    float remaining = 0.0f; // m
    float GetPathDistanceRemaining() override { return remaining; }
};

// A racer's car: body, vehicle, AI and engine, moving at the velocity the test sets.
struct RaceCar
{
    RaceCar() : vehicle(car), ai(car, &vehicle), engine(&car) { vehicle.ai = &ai; }
    aitest::TestCar car;
    Vehicle vehicle;
    VehicleAI ai;
    Engine engine;
};

// A gameplay pack with the races, the race status over one, and a string table the test fills.
class RacerTest : public testsupport::GameplayTest
{
  protected:
    void TearDown() override
    {
        mStatus.reset();
        RecordTable = nullptr;
        NumStringRecords = 0;
        GameplayTest::TearDown();
    }

    // "1.1.0": point to point from the origin through a checkpoint 300 m on to a finish 1000 m on
    // (no roads: the route is measured in straight lines), with an overtime penalty that only a
    // speed trap charges. "2.1.0": a drag race. "3.1.0": a three-lap circuit there and back.
    // "5.1.0": a speed trap as far as the point to point, whose rivals still driving at the end
    // lose 10 points a second of their projected overtime.
    // "6.1.0": a race that starts a quarter of the way along.
    void Build()
    {
        testsupport::GameplayPackWriter pack;
        testsupport::DeclareRaceFields(pack);
        pack.Schema().Class("gameplay").Field("RacerName", "const char*");
        testsupport::RaceBinDesc bin;
        bin.name = "bin_3";
        bin.vault = "bin3";
        bin.binIndex = 3;
        RaceDesc p2p("race_a", "1.1.0");
        p2p.checkpoints = {{300.0f, 0.0f, 0.0f, 0.0f}};
        p2p.finish = {1000.0f, 0.0f, 0.0f, 0.0f};
        p2p.overtimePenaltyPerSec = 10.0f;
        RaceDesc drag("race_d", "2.1.0");
        drag.type = "drag";
        drag.finish = {400.0f, 0.0f, 0.0f, 0.0f};
        RaceDesc circuit("race_c", "3.1.0");
        circuit.type = "circuit";
        circuit.looping = true;
        circuit.numLaps = 3;
        circuit.checkpoints = {{500.0f, 0.0f, 0.0f, 0.0f}};
        circuit.start = {100.0f, 0.0f, 0.0f, 0.0f};
        circuit.finish = {0.0f, 0.0f, 0.0f, 0.0f};
        RaceDesc boss("race_b", "4.1.0");
        boss.boss = true;
        RaceDesc trap("race_s", "5.1.0");
        trap.type = "speedtrap";
        trap.finish = {1000.0f, 0.0f, 0.0f, 0.0f};
        trap.rankByPoints = true;
        trap.overtimePenaltyPerSec = 10.0f;
        RaceDesc later("race_h", "6.1.0");
        later.startPercent = 0.25f;
        bin.races = {p2p, drag, circuit, boss, trap, later};
        testsupport::AddRaceBin(pack, bin);
        pack.Collection("gpcore", "named", "character").Set("RacerName", testsupport::AttribValue::String("RIVAL_ACE"));
        PutPack(pack);
        StartUp();
    }
    GRaceStatus &Status(const char *eventID, GRace::Context context = GRace::kRaceContext_QuickRace)
    {
        mStatus.reset();
        GRaceParameters *race = eventID ? GRaceDatabase::mObj->GetRaceFromHash(Attrib::StringHash32(eventID)) : nullptr;
        EXPECT_TRUE(eventID == nullptr || race != nullptr) << eventID;
        mStatus = std::make_unique<GRaceStatus>(race);
        mStatus->SetRaceContext(context);
        mStatus->DetermineRaceLength();
        return *mStatus;
    }
    GRacerInfo &AddAi(GCharacter &character, RaceCar &car)
    {
        GRacerInfo *r = mStatus->AddRacer(&character);
        EXPECT_NE(r, nullptr);
        r->SetSimable(&car.car);
        return *r;
    }
    // The labels and their texts as the string table; sorted here.
    void Strings(std::vector<std::pair<std::string, std::string>> labels)
    {
        mTexts.clear();
        mRecords.clear();
        for (auto &[label, text] : labels)
            mTexts.push_back(text);
        for (size_t i = 0; i < labels.size(); ++i)
        {
            StringRecord record;
            record.Hash = bStringHash(labels[i].first.c_str());
            record.PackedString = mTexts[i].c_str();
            mRecords.push_back(record);
        }
        std::sort(mRecords.begin(), mRecords.end(),
                  [](const StringRecord &a, const StringRecord &b) { return a.Hash < b.Hash; });
        RecordTable = mRecords.data();
        NumStringRecords = static_cast<int>(mRecords.size());
    }

    std::unique_ptr<GRaceStatus> mStatus;
    std::deque<std::string> mTexts; // the strings stay where they are as texts are added
    std::vector<StringRecord> mRecords;
    GCharacter mAce{Attrib::StringToKey("ace")};
    GCharacter mBob{Attrib::StringToKey("bob")};
};

TEST_F(RacerTest, UpdateSumsTheDrivingAndMeasuresTheRouteFromTheNextCheckpoint)
{
    Build();
    GRaceStatus &status = Status("1.1.0");
    ASSERT_FLOAT_EQ(status.GetRaceLength(), 1000.0f);
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    r.StartRace();
    car.car.velocity = {0.0f, 0.0f, 30.0f}; // above sixty miles an hour
    car.engine.nos = true;
    car.ai.remaining = 100.0f;
    r.mRaceTimer.SetTime(3.0f);
    r.Update(0.5f);
    EXPECT_FLOAT_EQ(r.GetDistDriven(), 15.0f);
    EXPECT_FLOAT_EQ(r.GetTopSpeed(), 30.0f);
    EXPECT_FLOAT_EQ(r.GetPoundsNOSUsed(), 1.0f);
    EXPECT_FLOAT_EQ(r.GetZeroToSixtyTime(), 3.0f);
    EXPECT_EQ(r.GetQuarterMileTime(), 0.0f);
    EXPECT_FLOAT_EQ(r.GetDistToNextCheck(), 100.0f);
    EXPECT_FLOAT_EQ(r.GetPctRaceComplete(), 20.0f) << "200 m of the first 300-m stretch";
    EXPECT_FLOAT_EQ(r.GetPctLapComplete(), 20.0f);

    r.StartCheckpoint(1);
    car.ai.remaining = 350.0f;
    car.car.velocity = {0.0f, 0.0f, 20.0f};
    r.mRaceTimer.SetTime(14.0f);
    r.Update(20.0f); // past a quarter mile
    EXPECT_FLOAT_EQ(r.GetPctRaceComplete(), 65.0f);
    EXPECT_FLOAT_EQ(r.GetTopSpeed(), 30.0f);
    EXPECT_FLOAT_EQ(r.GetQuarterMileTime(), 14.0f);

    // Standing on a checkpoint (no distance to go) keeps the percentages.
    car.ai.remaining = 0.0f;
    r.Update(0.1f);
    EXPECT_FLOAT_EQ(r.GetPctRaceComplete(), 65.0f);

    // A finished racer no longer counts.
    r.FinishRace();
    EXPECT_FLOAT_EQ(r.GetFinishingSpeed(), 20.0f);
    const float driven = r.GetDistDriven();
    r.Update(1.0f);
    EXPECT_EQ(r.GetDistDriven(), driven);

    // Nor does one out of the race, whichever way it went out.
    for (bool GRacerInfo::*out :
         {&GRacerInfo::mKnockedOut, &GRacerInfo::mTotalled, &GRacerInfo::mEngineBlown, &GRacerInfo::mOutOfTime})
    {
        RaceCar other;
        GRacerInfo &o = AddAi(mBob, other);
        other.car.velocity = {0.0f, 0.0f, 10.0f};
        o.*out = true;
        o.Update(1.0f);
        EXPECT_EQ(o.GetDistDriven(), 0.0f);
    }
}

// Sixty miles an hour is 26.82 m/s: the time is taken the first tick the top speed reaches it;
// the quarter mile's the first tick the distance does.
TEST_F(RacerTest, ZeroToSixtyAndTheQuarterMileAreTakenTheFirstTickTheyAreReached)
{
    Build();
    Status("1.1.0");
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    r.StartRace();
    car.ai.remaining = 100.0f;
    // A tick at a speed (m/s) and clock (s), for dt (s); both times after it. 401.4 m driven is short
    // of the quarter mile's 402.3 m; each time is taken once.
    const struct
    {
        float speed, clock, dt, zeroToSixty, quarterMile;
    } ticks[] = {{26.7f, 4.0f, 0.1f, 0.0f, 0.0f},
                 {26.9f, 5.0f, 0.1f, 5.0f, 0.0f},
                 {20.0f, 20.0f, 19.8f, 5.0f, 0.0f},
                 {20.0f, 20.5f, 0.25f, 5.0f, 20.5f},
                 {30.0f, 30.0f, 1.0f, 5.0f, 20.5f}};
    for (const auto &tick : ticks)
    {
        car.car.velocity = {0.0f, 0.0f, tick.speed};
        r.mRaceTimer.SetTime(tick.clock);
        r.Update(tick.dt);
        EXPECT_FLOAT_EQ(r.GetZeroToSixtyTime(), tick.zeroToSixty) << tick.clock;
        EXPECT_FLOAT_EQ(r.GetQuarterMileTime(), tick.quarterMile) << tick.clock;
    }
}

// The HUD's progress starts at the race's start percentage.
TEST_F(RacerTest, TheHudsProgressStartsAtTheRacesStartPercentage)
{
    Build();
    Status("6.1.0");
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    EXPECT_FLOAT_EQ(r.GetHudPctRaceComplete(), 25.0f);
    r.mPctRaceComplete = 40.0f;
    EXPECT_FLOAT_EQ(r.GetHudPctRaceComplete(), 25.0f + 40.0f * 0.75f);
}

TEST_F(RacerTest, LaterLapsOfACircuitCountFromTheFinish)
{
    Build();
    GRaceStatus &status = Status("3.1.0");
    // Stretches: start 100 m to the checkpoint at 500 (400 m), on to the finish at 0 (500 m),
    // the finish back to the checkpoint (500 m).
    ASSERT_FLOAT_EQ(status.GetFirstLapLength(), 900.0f);
    ASSERT_FLOAT_EQ(status.GetSubsequentLapLength(), 1000.0f);
    ASSERT_FLOAT_EQ(status.GetRaceLength(), 2900.0f);
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    r.StartRace();
    r.StartLap(2);
    car.ai.remaining = 250.0f; // half way from the finish to the checkpoint
    r.Update(0.1f);
    EXPECT_FLOAT_EQ(r.GetPctLapComplete(), 25.0f);
    EXPECT_FLOAT_EQ(r.GetPctRaceComplete(), (900.0f + 250.0f) / 2900.0f * 100.0f);
}

TEST_F(RacerTest, WithoutARaceLengthOnlyTheDrivingIsCounted)
{
    Build();
    Status(nullptr);
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    r.StartRace();
    car.car.velocity = {3.0f, 0.0f, 4.0f};
    car.ai.remaining = 100.0f;
    r.Update(2.0f);
    EXPECT_FLOAT_EQ(r.GetDistDriven(), 10.0f);
    EXPECT_EQ(r.GetPctRaceComplete(), 0.0f);
    EXPECT_EQ(r.GetPctLapComplete(), 0.0f);
}

TEST_F(RacerTest, AKnockOutAfterTheFinishChangesNothing)
{
    Build();
    Status("1.1.0");
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    r.StartRace();
    r.mRaceTimer.SetTime(61.0f);
    r.FinishRace();
    r.KnockOut();
    r.TotalVehicle();
    EXPECT_TRUE(r.IsFinishedRacing());
    EXPECT_FALSE(r.GetIsKnockedOut());
    EXPECT_FALSE(r.GetIsTotalled());
    EXPECT_EQ(r.GetRaceTime(), 61.0f);

    // A running racer is knocked out: its clocks stop and it is ranked.
    RaceCar other;
    GRacerInfo &o = AddAi(mBob, other);
    o.StartRace();
    o.KnockOut();
    EXPECT_TRUE(o.GetIsKnockedOut());
    EXPECT_FALSE(o.mRaceTimer.IsRunning());
    EXPECT_FALSE(o.mLapTimer.IsRunning());
    EXPECT_EQ(o.GetRanking(), 2);
    EXPECT_EQ(r.GetRanking(), 1);
}

TEST_F(RacerTest, AnUnfinishedAIRacerGetsAProjectedTimeAndSplits)
{
    Build();
    Status("1.1.0");
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    r.mRanking = 2;
    r.mPctRaceComplete = 50.0f;
    r.mRaceTimer.SetTime(60.0f);
    r.mSplitTimes[0] = 11.0f; // taken in the race: kept
    r.mSplitRankings[0] = 1;
    EXPECT_FALSE(r.GetIsFinishProjected());
    r.FinalizeRaceStats();
    EXPECT_TRUE(r.IsFinishedRacing());
    EXPECT_TRUE(r.GetIsFinishProjected());
    EXPECT_FLOAT_EQ(r.GetRaceTime(), 120.0f);
    EXPECT_FLOAT_EQ(r.GetSplitTime(0), 11.0f);
    EXPECT_FLOAT_EQ(r.GetSplitTime(1), 48.0f);
    EXPECT_FLOAT_EQ(r.GetSplitTime(2), 72.0f);
    EXPECT_FLOAT_EQ(r.GetSplitTime(3), 96.0f);
    EXPECT_EQ(r.GetSplitRanking(0), 1);
    EXPECT_EQ(r.GetSplitRanking(3), 2);

    // A finished racer is left alone.
    r.FinalizeRaceStats();
    EXPECT_FLOAT_EQ(r.GetRaceTime(), 120.0f);

    // One that took no split gets the first at a fifth of its projected time.
    RaceCar third;
    GRacerInfo &untaken = AddAi(mBob, third);
    untaken.mPctRaceComplete = 50.0f;
    untaken.mRaceTimer.SetTime(60.0f);
    untaken.FinalizeRaceStats();
    EXPECT_FLOAT_EQ(untaken.GetSplitTime(0), 24.0f);

    // One over the line before the end keeps its own time.
    RaceCar second;
    GRacerInfo &over = AddAi(mAce, second);
    over.mRaceTimer.SetTime(50.0f);
    over.FinishRace();
    over.FinalizeRaceStats();
    EXPECT_FALSE(over.GetIsFinishProjected());
    EXPECT_FLOAT_EQ(over.GetRaceTime(), 50.0f);
}

// The rule is the race's own: a rival short of the line pays for the time its pace still needed,
// and its points stay at 0 or above.
TEST_F(RacerTest, ASpeedTrapRivalStillDrivingLosesPointsForItsOvertime)
{
    Build();
    RaceCar car, far, p2pCar;
    // An AI racer with points, short of the line after 20 s of racing when the race ends.
    const auto finalised = [this](GCharacter &character, RaceCar &ride, float points, float pct) -> GRacerInfo & {
        GRacerInfo &racer = AddAi(character, ride);
        racer.AddToPointTotal(points);
        racer.mPctRaceComplete = pct;
        racer.mRaceTimer.SetTime(20.0f);
        racer.FinalizeRaceStats();
        return racer;
    };
    Status("5.1.0");
    GRacerInfo &r = finalised(mAce, car, 300.0f, 80.0f);
    EXPECT_FLOAT_EQ(r.GetRaceTime(), 25.0f);
    EXPECT_FLOAT_EQ(r.GetPointTotal(), 300.0f - 5.0f * 10.0f);
    EXPECT_EQ(finalised(mBob, far, 120.0f, 40.0f).GetPointTotal(), 0.0f) << "30 s over costs more than it scored";

    // Outside a speed trap the points stay.
    Status("1.1.0");
    EXPECT_FLOAT_EQ(finalised(mAce, p2pCar, 300.0f, 80.0f).GetPointTotal(), 300.0f);
}

TEST_F(RacerTest, AnAIRacerOfACircuitGetsItsOpenLapTime)
{
    Build();
    GRaceStatus &status = Status("3.1.0");
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    status.SetLapTime(0, 0, 50.0f);
    r.mPctRaceComplete = 50.0f;
    r.mRaceTimer.SetTime(70.0f);
    r.FinalizeRaceStats();
    EXPECT_FLOAT_EQ(status.GetLapTime(1, 0, false), 140.0f - 50.0f);
    EXPECT_EQ(status.GetLapTime(2, 0, false), 0.0f);

    // With every lap timed, the lap it was on takes the rest.
    RaceCar second;
    GRacerInfo &all = AddAi(mBob, second);
    for (unsigned int lap = 0; lap < 3; ++lap)
        status.SetLapTime(lap, 1, 30.0f);
    all.mLapsCompleted = 2;
    all.mPctRaceComplete = 50.0f;
    all.mRaceTimer.SetTime(70.0f);
    all.FinalizeRaceStats();
    EXPECT_FLOAT_EQ(status.GetLapTime(2, 1, false), 140.0f - 90.0f);
}

TEST_F(RacerTest, AKnockedOutRacerKeepsItsTimesAtTheKnockOut)
{
    Build();
    GRaceStatus &status = Status("3.1.0");
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    r.StartRace();
    status.SetLapTime(0, 0, 50.0f);
    r.mPctRaceComplete = 50.0f;
    r.mRaceTimer.SetTime(70.0f);
    r.KnockOut();
    r.FinalizeRaceStats();
    EXPECT_FALSE(r.IsFinishedRacing());
    EXPECT_FLOAT_EQ(r.GetRaceTime(), 70.0f) << "not the 140 s its pace would have taken";
    EXPECT_EQ(status.GetLapTime(1, 0, false), 0.0f) << "no time for the lap it was knocked out in";
    EXPECT_EQ(r.GetSplitTime(1), 0.0f);
}

TEST_F(RacerTest, ADragRacerWithABlownEngineDidNotFinish)
{
    Build();
    Status("2.1.0");
    RaceCar car, slow;
    GRacerInfo &r = AddAi(mAce, car);
    r.mPctRaceComplete = 70.0f;
    r.mRaceTimer.SetTime(8.0f);
    r.mEngineBlown = true;
    r.FinalizeRaceStats();
    EXPECT_TRUE(r.GetDNF());
    EXPECT_FALSE(r.IsFinishedRacing());
    EXPECT_EQ(r.GetRaceTime(), 8.0f) << "the clock is not set to the projection";

    // Below 0.4 percent (not 40) a drag racer did not finish either.
    GRacerInfo &s = AddAi(mBob, slow);
    s.mPctRaceComplete = 0.3f;
    s.FinalizeRaceStats();
    EXPECT_TRUE(s.GetDNF());
}

// The race's end for a racer still driving, by race and state: a drag racer is out only when
// wrecked, blown or below 0.4 percent (not 40); a pace is projected only above 0.1 percent; a
// speed trap charges its overtime to the AI racers alone. Each after 8 s with 300 points.
TEST_F(RacerTest, TheEndProjectsARacerStillDrivingByItsRacesRules)
{
    Build();
    const struct
    {
        const char *name, *eventID;
        bool human, totalled, blown;
        float pct;
        bool dnf;
        float time, points;
    } rows[] = {
        {"drag just off the line", "2.1.0", false, false, false, 0.3f, true, 8.0f, 300.0f},
        {"drag at 0.4 percent", "2.1.0", false, false, false, 0.4f, false, 2000.0f, 300.0f},
        {"drag at 20 percent", "2.1.0", false, false, false, 20.0f, false, 40.0f, 300.0f},
        {"drag wrecked", "2.1.0", false, true, false, 70.0f, true, 8.0f, 300.0f},
        {"drag blown", "2.1.0", false, false, true, 70.0f, true, 8.0f, 300.0f},
        {"point to point at 0.1 percent", "1.1.0", false, false, false, 0.1f, false, 8.0f, 300.0f},
        {"point to point at 0.2 percent", "1.1.0", false, false, false, 0.2f, false, 4000.0f, 300.0f},
        {"speed-trap rival", "5.1.0", false, false, false, 80.0f, false, 10.0f, 280.0f},
        {"speed-trap player", "5.1.0", true, false, false, 80.0f, false, 10.0f, 300.0f},
    };
    for (const auto &row : rows)
    {
        SCOPED_TRACE(row.name);
        Status(row.eventID);
        RaceCar car;
        GRacerInfo &r = row.human ? *mStatus->AddSimablePlayer(&car.car) : AddAi(mAce, car);
        r.AddToPointTotal(300.0f);
        r.mTotalled = row.totalled;
        r.mEngineBlown = row.blown;
        r.mPctRaceComplete = row.pct;
        r.mRaceTimer.SetTime(8.0f);
        r.FinalizeRaceStats();
        EXPECT_EQ(r.GetDNF(), row.dnf);
        EXPECT_EQ(r.IsFinishedRacing(), !row.dnf);
        EXPECT_NEAR(r.GetRaceTime(), row.time, row.time * 1e-4f);
        EXPECT_FLOAT_EQ(r.GetPointTotal(), row.points);
        // A rival out of the race gets no split times from a pace it did not keep; a player's
        // splits are only those it drove.
        const bool projectedSplits = !row.human && !row.dnf;
        EXPECT_NEAR(r.GetSplitTime(3), projectedSplits ? row.time * 0.8f : 0.0f, row.time * 1e-4f);
    }
}

TEST_F(RacerTest, SpeedTrapsRankBestAndWorst)
{
    Build();
    GRaceStatus &status = Status("1.1.0");
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    for (float speed : {150.0f, 170.0f, 160.0f})
        r.NotifySpeedTrapTriggered(speed);
    status.nSpeedTraps = 3;
    EXPECT_EQ(status.GetBestSpeedTrapSpeed(&r), 150.0f);
    EXPECT_EQ(status.GetWorstSpeedTrapSpeed(&r), 170.0f);
}

TEST_F(RacerTest, ForceStopStopsTheCarAndTheStartIsKeptForARestart)
{
    Build();
    Status("1.1.0");
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    r.ForceStop();
    EXPECT_EQ(car.vehicle.forceStop, 1);
    car.car.position = {5.0f, 0.0f, 7.0f};
    car.car.forward = {1.0f, 0.0f, 0.0f};
    r.SaveStartPosition();
    EXPECT_FLOAT_EQ(r.mSavedPosition.z, 7.0f);
    EXPECT_FLOAT_EQ(r.mSavedDirection.x, 1.0f);
    r.ForceStartPosition({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, -1.0f});
    EXPECT_FLOAT_EQ(r.mSavedPosition.y, 2.0f);
    EXPECT_FLOAT_EQ(r.mSavedDirection.z, -1.0f);

    // A racer whose car went away is left alone.
    GRacerInfo gone;
    gone.ForceStop();
    gone.Update(1.0f);
    EXPECT_EQ(gone.GetDistDriven(), 0.0f);
    // A human racer has no car to make, nor a character whose car type names no vehicle.
    EXPECT_EQ(gone.CreateVehicle(Attrib::StringToKey("nosuchcar")), nullptr);
    gone.SetGameCharacter(&mBob);
    EXPECT_EQ(gone.CreateVehicle(Attrib::StringToKey("nosuchcar")), nullptr);
    EXPECT_EQ(gone.GetSimable(), nullptr);
}

TEST_F(RacerTest, RandomNamesAreUnknownWithoutTheLanguagesNames)
{
    Build();
    Status("1.1.0");
    Strings({{"RACERNAME_001", "Viper"}});
    RaceCar a, b;
    EXPECT_STREQ(AddAi(mAce, a).GetName(), "UNKNOWN");
    EXPECT_STREQ(AddAi(mBob, b).GetName(), "UNKNOWN");
}

TEST_F(RacerTest, RandomNamesDifferWhileTheLanguageHasOthers)
{
    Build();
    Status("1.1.0");
    std::vector<std::pair<std::string, std::string>> labels;
    for (int i = 0; i < GRacerInfo::kNumRandomNames; ++i)
    {
        std::string label = std::to_string(1000 + i);
        label.replace(0, 1, "RACERNAME_");
        labels.emplace_back(label, i % 2 == 0 ? "Even" : "Odd");
    }
    Strings(labels);
    RaceCar a, b, c;
    const std::string first = AddAi(mAce, a).GetName();
    const std::string second = AddAi(mBob, b).GetName();
    EXPECT_NE(first, second);
    // A third racer can only repeat a name: it takes one after a bounded number of draws.
    GCharacter carl{Attrib::StringToKey("carl")};
    const std::string third = AddAi(carl, c).GetName();
    EXPECT_TRUE(third == "Even" || third == "Odd") << third;
}

TEST_F(RacerTest, TheCareerNamesBossesAndNamedCharacters)
{
    Build();
    Strings({{"BLACKLIST_RIVAL_03_LEADERBOARD", "Boss Three"}, {"RIVAL_ACE", "Ace"}});
    GCharacter named{Attrib::StringToKey("named")};
    EXPECT_NE(named.GetName(), 0u);
    EXPECT_EQ(mAce.GetName(), 0u);

    GRaceStatus &boss = Status("4.1.0", GRace::kRaceContext_Career);
    boss.SetCurrentBin(GRaceDatabase::mObj->GetBinNumber(3));
    RaceCar a, b;
    EXPECT_STREQ(AddAi(named, a).GetName(), "Boss Three");

    // A language without the rival's board name: the boss race names the character instead.
    Strings({{"RIVAL_ACE", "Ace"}});
    RaceCar unlisted;
    EXPECT_STREQ(AddAi(named, unlisted).GetName(), "Ace");

    Status("1.1.0", GRace::kRaceContext_Career);
    EXPECT_STREQ(AddAi(named, b).GetName(), "Ace");
    mStatus->SetRaceContext(GRace::kRaceContext_QuickRace);
    EXPECT_FALSE(mStatus->GetRacerInfo(0u)->ChooseRacerName()) << "the career's only";
}

TEST_F(RacerTest, OnlineStatsWaitForTheRacerToStop)
{
    Build();
    Status("1.1.0", GRace::kRaceContext_Online);
    RaceCar car;
    GRacerInfo &r = AddAi(mAce, car);
    EXPECT_FALSE(r.AreStatsReady());
    r.mTotalled = true;
    EXPECT_TRUE(r.AreStatsReady());
    mStatus->SetRaceContext(GRace::kRaceContext_QuickRace);
    r.mTotalled = false;
    EXPECT_TRUE(r.AreStatsReady());
    r.mRaceTimer.SetTime(0.0f);
    EXPECT_EQ(r.CalcAverageSpeed(), 0.0f);
    r.mDistanceDriven = 600.0f;
    r.mRaceTimer.SetTime(30.0f);
    EXPECT_FLOAT_EQ(r.CalcAverageSpeed(), 20.0f);
}
} // namespace

#pragma GCC diagnostic pop
