#include "gameplay/g_racer_info.h"
#include "main/main_program.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
struct RacerLineCase
{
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
    EXPECT_EQ(written, static_cast<int>(std::strlen(c.expected)));
}

const RacerLineCase kRacerLines[] = {
    {"finished_rival", 3, "Razor", true, 2, true, 61.234f, 1203.46f,
     "racer 3 Razor, place 2, finished, race time 61.23 s, 1203.5 m driven"},
    {"player_on_the_grid", 1, "PLAYER 1", false, 4, false, 9.7f, 0.0f,
     "racer 1 PLAYER 1, place 4, not finished, race time 9.70 s, 0.0 m driven"},
    {"nameless_player", 1, nullptr, false, 1, false, 0.0f, 12.04f,
     "racer 1 (player), place 1, not finished, race time 0.00 s, 12.0 m driven"},
    {"nameless_rival", 2, "", true, 3, true, 100.005f, 800.0f,
     "racer 2 (no name), place 3, finished, race time 100.00 s, 800.0 m driven"},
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
    std::memset(line, 'x', sizeof(line));
    MainFormatRacerLine(racer, 1, line, sizeof(line));
    EXPECT_EQ(std::string(line), "racer 1 PLA");
}
} // namespace
