#include "main/config_item.h"

#include "input/joylog.h"

#include <initializer_list>

namespace
{
constexpr int kDefaultSkipFETrackNumber = 2000;
} // namespace

int SkipFE = 0;
int SkipFETrackNumber = kDefaultSkipFETrackNumber;
char SkipFERaceID[SKIPFE_RACE_ID_SIZE] = "";
int SkipFENumPlayerCars = 1;
int SkipFENumAICars = 0;
int SkipFENumLaps = 2;
int SkipFERaceType = 0;
int SkipFEMaxCops = 0;
int SkipFEHelicopter = 0;
int SkipFETrafficDensity = 0;
int SkipFEDisableTraffic = 0;
float SkipFETrafficOncoming = 0.5f;
int SkipFEDifficulty = 1;
int SkipFETrackDirection = 0;
int SkipFEDisableCops = 0;
char SkipFEPlayerCar[SKIPFE_RACE_ID_SIZE] = {};
char SkipFEPlayer2Car[SKIPFE_RACE_ID_SIZE] = {};
float SkipFEPlayerPerformance = 0.0f;
int SkipFESplitScreen = 0;
int IsSoundEnabled = 1;
int IsAudioStreamingEnabled = 1;
int IsSpeechEnabled = 1;
int IsNISAudioEnabled = 1;
int SkipMovies = 0;
int IsMemcardEnabled = 1;
int IsAutoSaveEnabled = 1;
int EmergencySaveMemory = 0;

void InitConfig()
{
    if (SkipFETrackNumber == -1)
        SkipFETrackNumber = kDefaultSkipFETrackNumber;
}

namespace
{
void JoylogItem(int &item)
{
    item = static_cast<int>(Joylog::AddOrGetData(static_cast<unsigned int>(item), 32, JOYLOG_CHANNEL_CONFIG));
}
} // namespace

// The order is the recording's format; SkipFESplitScreen and SkipFEDisableTraffic are not recorded.
void JoylogConfigItems()
{
    for (int *item : {&SkipFE, &SkipFETrackNumber, &SkipFENumPlayerCars, &SkipFENumAICars, &SkipFENumLaps,
                      &SkipFERaceType, &SkipFEMaxCops, &SkipFEHelicopter, &SkipFETrafficDensity})
        JoylogItem(*item);
    SkipFETrafficOncoming = Joylog::AddOrGetData(SkipFETrafficOncoming, JOYLOG_CHANNEL_CONFIG);
    for (int *item : {&SkipFEDifficulty, &IsSoundEnabled, &IsAudioStreamingEnabled, &IsSpeechEnabled,
                      &IsNISAudioEnabled, &SkipMovies, &IsMemcardEnabled, &IsAutoSaveEnabled, &EmergencySaveMemory})
        JoylogItem(*item);
    Joylog::AddOrGetData(SkipFERaceID, SKIPFE_RACE_ID_SIZE, JOYLOG_CHANNEL_CONFIG);
}

void LoadConfigItems()
{
    JoylogConfigItems();
}

void SaveConfigItems()
{
    JoylogConfigItems();
}
