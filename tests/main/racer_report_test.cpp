/*
 * Checks the text that the closing report writes for a racer and the name it gives a car's
 * attitude. The two main suites are driven by tables: a case says how to fill a fresh GRacerInfo,
 * a formatter writes it into a local buffer, and both the text and the returned length are
 * compared with the expected string. Two more tests give the formatters buffers that are too
 * small. No record passes from one case to the next, so the order of the table rows does not
 * matter.
 */
#include "gameplay/g_racer_info.h"
#include "gameplay/race_parameters.h"
#include "main/main_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct RacerLineCase
{
    // GoogleTest builds the test's name from the label, so it must be unique within its table and
    // hold only letters, digits and underscores.
    const char *label;
    unsigned int number;
    const char *name; // null: none
    bool ai;
    int ranking;
    bool finished;
    float raceTime;  // s
    float distance;  // m
    const char *expected;
};

class RacerReportLine : public ::testing::TestWithParam<RacerLineCase>
{
};

// The closing report's racer line, from the racer record as the race left it.
TEST_P(RacerReportLine, SaysNamePlaceFinishTimeAndDistance)
{
    const RacerLineCase &c = GetParam();
    GRacerInfo racer;
    racer.SetName(c.name);
    // Only whether a character is there is read (an AI racer has one); it is never followed.
    static char character;
    if (c.ai)
        racer.SetGameCharacter(reinterpret_cast<GCharacter *>(&character));
    racer.SetRanking(c.ranking);
    racer.mRaceTimer.SetTime(c.raceTime);
    racer.mDistanceDriven = c.distance;
    if (c.finished)
        racer.FinishRace();
    char line[160];
    const int written = MainFormatRacerLine(racer, c.number, line, sizeof(line));
    EXPECT_STREQ(line, c.expected);
    // The returned count leaves out the terminator.
    EXPECT_EQ(written, static_cast<int>(std::strlen(c.expected)));
}

// Unlike the time, the distance is rounded, to tenths: 1203.46 m gives 1203.5 and 12.04 m gives
// 12.0. A racer without a name is written as "(player)" when no game character is set and as "(no
// name)" when one is; the first case passes null, the second an empty string.
const RacerLineCase kRacerLines[] = {
    {"finished_rival", 3, "Razor", true, 2, true, 61.234f, 1203.46f,
     "racer 3 Razor, place 2, finished, race time 61.23 s, 1203.5 m driven"},
    {"player_on_the_grid", 1, "PLAYER 1", false, 4, false, 9.7f, 0.0f,
     "racer 1 PLAYER 1, place 4, not finished, race time 9.70 s, 0.0 m driven"},
    {"nameless_player", 1, nullptr, false, 1, false, 0.0f, 12.04f,
     "racer 1 (player), place 1, not finished, race time 0.00 s, 12.0 m driven"},
    {"nameless_rival", 2, "", true, 3, true, 100.005f, 800.0f,
     "racer 2 (no name), place 3, finished, race time 100.00 s, 800.0 m driven"},
    // The hundredths the HUD and the results show: cut, not rounded up to 61.24.
    {"time_cut_to_hundredths", 2, "Razor", true, 1, true, 61.2388f, 900.0f,
     "racer 2 Razor, place 1, finished, race time 61.23 s, 900.0 m driven"},
};

INSTANTIATE_TEST_SUITE_P(Lines, RacerReportLine, ::testing::ValuesIn(kRacerLines),
                         [](const ::testing::TestParamInfo<RacerLineCase> &info) { return info.param.label; });

// A short buffer keeps the line's start and its terminator.
TEST(RacerReportLineBuffer, ShortBufferIsCutAndTerminated)
{
    GRacerInfo racer;
    racer.SetName("PLAYER 1");
    racer.SetRanking(1);
    char line[12];
    // Filled with 'x' so that a missing terminator cannot be hidden by a zero that happened to lie
    // in the buffer.
    std::memset(line, 'x', sizeof(line));
    MainFormatRacerLine(racer, 1, line, sizeof(line));
    // Twelve bytes hold eleven characters and the terminator, so the name is cut after "PLA".
    EXPECT_EQ(std::string(line), "racer 1 PLA");
}
} // namespace

namespace
{
struct RacerScoreCase
{
    const char *label;
    // Chooses which values of the record are written. What the kind does not score stays unsaid,
    // as the sprint's point total and the circuit's best lap show.
    int raceType;  // GRace::Type
    float bestLap; // s
    // Null leaves the record as constructed. The table's lambdas capture nothing, which is what
    // lets them convert to this plain function pointer.
    void (*make)(GRacerInfo &racer);
    const char *expected;
};

class RacerReportScore : public ::testing::TestWithParam<RacerScoreCase>
{
};

// What the kind scores follows the racer's line, from the record as the race left it.
TEST_P(RacerReportScore, SaysWhatTheKindScores)
{
    const RacerScoreCase &c = GetParam();
    GRacerInfo racer;
    if (c.make != nullptr)
        c.make(racer);
    char score[400];
    const int written = MainFormatRacerScore(racer, c.raceType, c.bestLap, score, sizeof(score));
    EXPECT_STREQ(score, c.expected);
    EXPECT_EQ(written, static_cast<int>(std::strlen(c.expected)));
}

const RacerScoreCase kRacerScores[] = {
    {"sprint_says_nothing_more", GRace::kRaceType_P2P, 0.0f, [](GRacerInfo &r) { r.mPointTotal = 5.0f; }, ""},
    {"circuit_says_nothing_more", GRace::kRaceType_Circuit, 30.0f, nullptr, ""},
    {"drag_engine_blown_did_not_finish", GRace::kRaceType_Drag, 0.0f,
     [](GRacerInfo &r)
     {
         r.mEngineBlown = true;
         r.mDNF = true;
     },
     ", engine blown, did not finish"},
    {"knockout_survivor_best_lap", GRace::kRaceType_Knockout, 30.504f, [](GRacerInfo &r) { r.mLapsCompleted = 3; },
     ", best lap 30.50 s"},
    {"knockout_best_lap_cut_to_hundredths", GRace::kRaceType_Knockout, 30.5089f,
     [](GRacerInfo &r) { r.mLapsCompleted = 3; }, ", best lap 30.50 s"},
    {"knockout_out_in_its_second_lap", GRace::kRaceType_Knockout, 31.25f,
     [](GRacerInfo &r)
     {
         // The lap named is one past the laps completed: 1 completed, so the racer went out in lap
         // 2.
         r.mLapsCompleted = 1;
         r.mKnockedOut = true;
     },
     ", best lap 31.25 s, knocked out in lap 2"},
    {"knockout_rival_projected_by_the_end", GRace::kRaceType_Knockout, 26.16f,
     [](GRacerInfo &r)
     {
         r.mLapsCompleted = 1;
         r.mFinishedRacing = true;
         r.mFinishProjected = true;
     },
     ", time projected, best lap 26.16 s"},
    {"tollbooth_time_left_at_each", GRace::kRaceType_Tollbooth, 0.0f,
     [](GRacerInfo &r)
     {
         // The times are listed in the order of the calls, and their number is the booth count.
         r.NotifyTollboothCrossed(5.5f);
         r.NotifyTollboothCrossed(3.25f);
     },
     ", 2 toll booths (left at each: 5.50 s, 3.25 s)"},
    {"tollbooth_time_left_cut_to_hundredths", GRace::kRaceType_Tollbooth, 0.0f,
     [](GRacerInfo &r) { r.NotifyTollboothCrossed(7.0077f); }, ", 1 toll booth (left at each: 7.00 s)"},
    {"tollbooth_none_crossed", GRace::kRaceType_Tollbooth, 0.0f, nullptr, ", 0 toll booths"},
    {"tollbooth_out_of_time", GRace::kRaceType_Tollbooth, 0.0f,
     [](GRacerInfo &r)
     {
         r.NotifyTollboothCrossed(2.5f);
         r.mOutOfTime = true;
         r.mDNF = true;
     },
     ", out of time, did not finish, 1 toll booth (left at each: 2.50 s)"},
    {"cash_grab_finished_by_the_clock", GRace::kRaceType_CashGrab, 0.0f,
     [](GRacerInfo &r)
     {
         // With both flags set, the expected text has no "out of time": the clock ending a cash
         // grab is its finish. The toll booth case above sets mOutOfTime with mDNF instead, and
         // there both are written.
         r.mOutOfTime = true;
         r.mFinishedRacing = true;
         r.AddToPointTotal(500.0f);
     },
     ", cash 500"},
    {"speed_trap_speeds_placings_points", GRace::kRaceType_SpeedTrap, 0.0f,
     [](GRacerInfo &r)
     {
         // The ranking is set before each trigger because a trap keeps the place held at that
         // moment: the later SetRanking(1) leaves trap 1 at place 2. Speeds go in as m/s and come
         // out as km/h, so 40 * 3.6 gives 144.
         r.SetRanking(2);
         r.NotifySpeedTrapTriggered(40.0f);
         r.SetRanking(1);
         r.NotifySpeedTrapTriggered(50.0f);
         r.AddToPointTotal(324.4f);
     },
     ", trap 1 144 km/h place 2, trap 2 180 km/h place 1, 324 points"},
    {"checkpoint_points_whole", GRace::kRaceType_Checkpoint, 0.0f, [](GRacerInfo &r) { r.AddToPointTotal(300.7f); },
     ", 300 points"},
    {"cash_grab_cash", GRace::kRaceType_CashGrab, 0.0f, [](GRacerInfo &r) { r.AddToPointTotal(1500.0f); },
     ", cash 1500"},
    {"challenge_met", GRace::kRaceType_Challenge, 0.0f, [](GRacerInfo &r) { r.ChallengeComplete(); },
     ", challenge met"},
    {"challenge_busted", GRace::kRaceType_Challenge, 0.0f, [](GRacerInfo &r) { r.mBusted = true; },
     ", busted, challenge not met"},
    {"challenge_not_met", GRace::kRaceType_Challenge, 0.0f, nullptr, ", challenge not met"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, RacerReportScore, ::testing::ValuesIn(kRacerScores),
                         [](const ::testing::TestParamInfo<RacerScoreCase> &info) { return info.param.label; });

// A short buffer keeps the score's start and its terminator, and counts what it kept.
TEST(RacerReportScoreBuffer, ShortBufferIsCutAndTerminated)
{
    GRacerInfo racer;
    racer.NotifyTollboothCrossed(5.5f);
    char score[16];
    std::memset(score, 'x', sizeof(score));
    const int written = MainFormatRacerScore(racer, GRace::kRaceType_Tollbooth, 0.0f, score, sizeof(score));
    EXPECT_EQ(std::string(score), ", 1 toll booth ");
    // The count is of the characters kept, 16 bytes less the terminator, and not the length the
    // whole text would have had, as snprintf would return.
    EXPECT_EQ(written, 15);
}
} // namespace

// The closing report's attitude of a car, by the height of its body's up vector: the thresholds
// lie at 0.7 either way, the borders themselves on the side.
TEST(CarAttitudeReport, SaysWheelsSideOrRoofByTheUpVector)
{
    // Each border is tested with its own value and with one 0.0001 beyond it, so a comparison
    // changed from strict to inclusive fails a case.
    const struct
    {
        float upY;
        const char *expected;
    } kCases[] = {
        {1.0f, "on its wheels"}, {0.7001f, "on its wheels"}, {0.7f, "on its side"},  {0.0f, "on its side"},
        {-0.7f, "on its side"},  {-0.7001f, "on its roof"},  {-1.0f, "on its roof"},
    };
    for (const auto &c : kCases)
        EXPECT_STREQ(MainCarLieName(MainCarAttitude(c.upY)), c.expected) << "up y " << c.upY;
}
