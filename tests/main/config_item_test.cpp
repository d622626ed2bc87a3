/*
 * Checks how the configuration items get a default, pass through a joylog capture and replay, and
 * take values by name. The items are globals, so the fixture carries a snapshot of them as a
 * member: it is taken before SetUp and written back after TearDown. The capture test sets the
 * items, runs the joylog and compares the resulting file with bytes built by JoylogWriter. The
 * replay tests go the other way: they put such bytes into the in-memory file first, then call
 * InitJoylog and look at the items.
 */
#include "main/config_item.h"

#include "data/file_fixture.h"
#include "input/joylog.h"
#include "support/joylog_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
using testsupport::JoylogConfig;
using testsupport::JoylogWriter;

// Every configuration item, kept and put back so that no test changes the program's defaults.
struct ConfigSnapshot
{
    ConfigSnapshot()
        : ints{SkipFE,
               SkipFETrackNumber,
               SkipFENumPlayerCars,
               SkipFENumAICars,
               SkipFENumLaps,
               SkipFERaceType,
               SkipFEMaxCops,
               SkipFEHelicopter,
               SkipFETrafficDensity,
               SkipFEDifficulty,
               SkipFESplitScreen,
               IsSoundEnabled,
               IsAudioStreamingEnabled,
               IsSpeechEnabled,
               IsNISAudioEnabled,
               SkipMovies,
               IsMemcardEnabled,
               IsAutoSaveEnabled,
               EmergencySaveMemory},
          oncoming(SkipFETrafficOncoming)
    {
        // Copies the whole buffer, not just the text, so the destructor can put it back byte for
        // byte.
        memcpy(raceID, SkipFERaceID, sizeof(raceID));
    }
    ~ConfigSnapshot()
    {
        // The order must match the initialiser list of ints, because entry i gets ints[i].
        // Swapping two entries in one list alone would exchange two settings after each test.
        int *items[] = {&SkipFE,
                        &SkipFETrackNumber,
                        &SkipFENumPlayerCars,
                        &SkipFENumAICars,
                        &SkipFENumLaps,
                        &SkipFERaceType,
                        &SkipFEMaxCops,
                        &SkipFEHelicopter,
                        &SkipFETrafficDensity,
                        &SkipFEDifficulty,
                        &SkipFESplitScreen,
                        &IsSoundEnabled,
                        &IsAudioStreamingEnabled,
                        &IsSpeechEnabled,
                        &IsNISAudioEnabled,
                        &SkipMovies,
                        &IsMemcardEnabled,
                        &IsAutoSaveEnabled,
                        &EmergencySaveMemory};
        for (size_t i = 0; i < std::size(items); ++i)
            *items[i] = ints[i];
        SkipFETrafficOncoming = oncoming;
        memcpy(SkipFERaceID, raceID, sizeof(raceID));
    }
    // The size is the number of int items, kept by hand. Another item needs an entry in both lists
    // and a larger size here, or the restoring loop runs past the end.
    int ints[19];
    float oncoming;
    char raceID[SKIPFE_RACE_ID_SIZE];
};

class ConfigItemTest : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        // Raises the flag but does not start the joylog. A test calls InitJoylog itself, once its
        // items or its replay file are in place.
        EnableJoylog = 1;
    }
    void TearDown() override
    {
        // Closes the joylog while the file layer is still up, the reverse of SetUp. This also
        // covers a test that ended with the joylog open. The capture test has already shut it
        // down, so a second call must do no harm.
        ShutdownJoylog();
        EnableJoylog = 0;
        FileLayerTest::TearDown();
    }
    ConfigSnapshot snapshot;
};

TEST_F(ConfigItemTest, InitConfigGivesTheDefaultTrackForMinusOne)
{
    SkipFETrackNumber = -1;
    InitConfig();
    EXPECT_EQ(SkipFETrackNumber, 2000);
    // A track that is already chosen passes through: 4001 stays 4001, where -1 became 2000.
    SkipFETrackNumber = 4001;
    InitConfig();
    EXPECT_EQ(SkipFETrackNumber, 4001);
}

TEST_F(ConfigItemTest, CaptureRecordsTheHeaderAndTheItemsInTheirOrder)
{
    // Distinct values, so that a swapped pair shows.
    JoylogConfig c;
    c.skipFE = 1;
    c.trackNumber = 4100;
    c.numPlayerCars = 2;
    c.numAICars = 3;
    c.numLaps = 4;
    c.raceType = 5;
    c.maxCops = 6;
    c.helicopter = 7;
    c.trafficDensity = 8;
    c.trafficOncoming = 0.75f;
    c.difficulty = 9;
    c.soundEnabled = 10;
    c.audioStreamingEnabled = 11;
    c.speechEnabled = 12;
    c.nisAudioEnabled = 13;
    c.skipMovies = 14;
    c.memcardEnabled = 15;
    c.autoSaveEnabled = 16;
    c.emergencySaveMemory = 17;
    c.raceID = "16.1.2";
    SkipFE = c.skipFE;
    SkipFETrackNumber = c.trackNumber;
    SkipFENumPlayerCars = c.numPlayerCars;
    SkipFENumAICars = c.numAICars;
    SkipFENumLaps = c.numLaps;
    SkipFERaceType = c.raceType;
    SkipFEMaxCops = c.maxCops;
    SkipFEHelicopter = c.helicopter;
    SkipFETrafficDensity = c.trafficDensity;
    SkipFETrafficOncoming = c.trafficOncoming;
    SkipFEDifficulty = c.difficulty;
    // The 99 appears in no other item and c is given no such value, so a capture that wrote it
    // would not match the expected bytes.
    SkipFESplitScreen = 99; // not recorded
    IsSoundEnabled = c.soundEnabled;
    IsAudioStreamingEnabled = c.audioStreamingEnabled;
    IsSpeechEnabled = c.speechEnabled;
    IsNISAudioEnabled = c.nisAudioEnabled;
    SkipMovies = c.skipMovies;
    IsMemcardEnabled = c.memcardEnabled;
    IsAutoSaveEnabled = c.autoSaveEnabled;
    EmergencySaveMemory = c.emergencySaveMemory;
    strcpy(SkipFERaceID, c.raceID.c_str());

    // The items must be set before this call, since the capture header is taken from them.
    InitJoylog();
    ASSERT_TRUE(Joylog::IsCapturing());
    ShutdownJoylog();
    // The entire file is compared. No input is logged between start and shutdown, so the header
    // must be all it holds.
    std::vector<uint8_t> expected = JoylogWriter().Header(GetJoylogChangelistName(), "GAMECUBE ReleaseOpt", c).Data();
    EXPECT_EQ(mem.Get(JOYLOG_CAPTURE_FILENAME), expected);
}

TEST_F(ConfigItemTest, ReplayRunsWithTheRecordedItems)
{
    JoylogConfig c;
    c.skipFE = 1;
    c.trackNumber = 4300;
    c.trafficOncoming = 0.25f;
    c.emergencySaveMemory = 1;
    c.raceID = "21.2.1";
    // Guards the check below: if SkipFE were already 1, finding 1 after the replay starts would
    // prove nothing.
    ASSERT_EQ(SkipFE, 0);
    mem.Put(JOYLOG_REPLAY_FILENAME, JoylogWriter().Header("cl", "GAMECUBE ReleaseOpt", c).Data());
    InitJoylog();
    EXPECT_EQ(SkipFE, 1);
    EXPECT_EQ(SkipFETrackNumber, 4300);
    EXPECT_EQ(SkipFETrafficOncoming, 0.25f);
    EXPECT_EQ(EmergencySaveMemory, 1);
    // c does not set this item, so the expected 1 is the default that JoylogConfig writes.
    EXPECT_EQ(IsSoundEnabled, 1);
    EXPECT_STREQ(SkipFERaceID, "21.2.1");
}

TEST_F(ConfigItemTest, AnOverlongRaceIdentifierIsRefused)
{
    JoylogConfig c;
    c.skipFE = 1;
    // As many characters as the buffer has bytes, which leaves no room for the terminator. The
    // header is refused at this field: the live identifier stays and no replay runs, yet SkipFE
    // has already been taken from the file.
    c.raceID = std::string(SKIPFE_RACE_ID_SIZE, 'x');
    strcpy(SkipFERaceID, "live");
    mem.Put(JOYLOG_REPLAY_FILENAME, JoylogWriter().Header("cl", "GAMECUBE ReleaseOpt", c).Data());
    InitJoylog();
    EXPECT_EQ(SkipFE, 1);
    EXPECT_STREQ(SkipFERaceID, "live");
    EXPECT_FALSE(Joylog::IsReplaying());
}
} // namespace

namespace
{
TEST_F(ConfigItemTest, ItemsSetByNameTakeOnlyWholeValuesThatFit)
{
    // The snapshot does not hold this item, so the test saves it and puts it back itself.
    const int savedCops = SkipFEDisableCops;
    struct Case
    {
        const char *name;
        const char *value;
        bool accepted;
    } cases[] = {
        {"SkipFE", "1", true},
        {"SkipFENumAICars", "-3", true},
        {"SkipFENumAICars", "2x", false},
        {"SkipFENumAICars", "", false},
        {"SkipFENumAICars", "99999999999", false},
        {"SkipFEDisableCops", "1", true},
        {"SkipFETrafficOncoming", "0.25", true},
        {"SkipFETrafficOncoming", "nan", false},
        {"SkipFEDifficulty", "0", true},
        {"SkipFEDifficulty", "2", true},
        {"SkipFEDifficulty", "3", false},
        {"SkipFEDifficulty", "-1", false},
        {"SkipFENumLaps", "0", true},
        {"SkipFENumLaps", "-1", false},
        {"SkipFEMaxCops", "1000", true},          // the cop manager takes the smaller limit
        {"SkipFETrafficDensity", "100000", true}, // the traffic clamps it
        {"SkipFERaceID", "16.1.0", true},
        {"SkipFERaceID", "0123456789abcdef", false}, // no room for the terminator
        {"SkipFERaceId", "16.1.0", false},           // names are exact
        {"NoSuchItem", "1", false},
    };
    // The cases run in order on the same globals, so the checks after the loop see the last
    // accepted value. SkipFEDifficulty goes to 0, then 2, and the refused 3 and -1 leave it at 2.
    for (const Case &c : cases)
    {
        const char *why = nullptr;
        EXPECT_EQ(SetConfigItem(c.name, c.value, &why), c.accepted) << c.name << "=" << c.value;
        // A reason must be given exactly when the value is refused; why starts at null for each
        // case, so an earlier reason cannot leak in.
        EXPECT_EQ(why == nullptr, c.accepted) << c.name << "=" << c.value;
    }
    EXPECT_EQ(SkipFE, 1);
    EXPECT_EQ(SkipFENumAICars, -3) << "refused values leave the item as it was";
    EXPECT_EQ(SkipFEDisableCops, 1);
    EXPECT_EQ(SkipFETrafficOncoming, 0.25f);
    EXPECT_STREQ(SkipFERaceID, "16.1.0");
    EXPECT_EQ(SkipFEDifficulty, 2);
    EXPECT_EQ(SkipFENumLaps, 0);
    SkipFEDisableCops = savedCops;
}
} // namespace
