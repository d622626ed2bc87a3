/*
 * Program-wide start-up switches are defined here with their defaults, and can then be changed in
 * two ways. SetConfigItem looks a name up in a table whose rows point at the globals, checks the
 * text for the row's kind and stores it only when it passes. JoylogConfigItems sends a fixed
 * subset through the recording's configuration channel, so a replay overwrites whatever was set by
 * name for those items. InitConfig replaces a track number of -1 and therefore has to run after
 * the value was set.
 */
#include "main/config_item.h"

#include "input/joylog.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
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
int SkipFEPoint2Point = 0;
int SkipFEDamageEnabled = 1;
int SkipFEControllerConfig1 = -1;
int SkipFEControllerConfig2 = -1;
int SkipFEPovType1 = 2; // the close chase camera, the profile's own default
int OnlineEnabled = 0;
int SkipFESplitScreen = 0;
int IsSoundEnabled = 1;
int IsAudioStreamingEnabled = 1;
int IsSpeechEnabled = 1;
int IsNISAudioEnabled = 1;
int SkipMovies = 0;
int SkipCareerIntro = 0;
int SkipDDayRaces = 0;
int IsMemcardEnabled = 1;
int IsAutoSaveEnabled = 1;
int EmergencySaveMemory = 0;

void InitConfig()
{
    // The initial value is already 2000, so this matters only once something has stored -1, as
    // SetConfigItem does for the text "-1" because the track number's row has no bounds.
    if (SkipFETrackNumber == -1)
        SkipFETrackNumber = kDefaultSkipFETrackNumber;
}

namespace
{
void JoylogItem(int &item)
{
    // The channel carries raw 32-bit patterns, and the casts keep negative numbers intact: -1 goes
    // in as 0xFFFFFFFF and comes back as -1.
    item = static_cast<int>(Joylog::AddOrGetData(static_cast<unsigned int>(item), 32, JOYLOG_CHANNEL_CONFIG));
}
} // namespace

// The order is the recording's format; SkipFESplitScreen and SkipFEDisableTraffic are not recorded.
void JoylogConfigItems()
{
    // An item left out of these lists, such as SkipFETrackDirection, keeps its local value during
    // a replay. Inserting, removing or moving an entry shifts all later ones, and existing
    // recordings would then be read into the wrong items.
    for (int *item : {&SkipFE, &SkipFETrackNumber, &SkipFENumPlayerCars, &SkipFENumAICars, &SkipFENumLaps,
                      &SkipFERaceType, &SkipFEMaxCops, &SkipFEHelicopter, &SkipFETrafficDensity})
        JoylogItem(*item);
    // The float has its own call between the two integer groups because its place in the sequence
    // is part of the format too.
    SkipFETrafficOncoming = Joylog::AddOrGetData(SkipFETrafficOncoming, JOYLOG_CHANNEL_CONFIG);
    for (int *item : {&SkipFEDifficulty, &IsSoundEnabled, &IsAudioStreamingEnabled, &IsSpeechEnabled,
                      &IsNISAudioEnabled, &SkipMovies, &IsMemcardEnabled, &IsAutoSaveEnabled, &EmergencySaveMemory})
        JoylogItem(*item);
    // The whole 16-byte array is passed whatever the text's length, so the recorded size does not
    // depend on the value.
    Joylog::AddOrGetData(SkipFERaceID, SKIPFE_RACE_ID_SIZE, JOYLOG_CHANNEL_CONFIG);
}

// Loading and saving make the same pass: whether values are written or replaced depends on the
// state of the recording, not on which of the two is called.
void LoadConfigItems()
{
    JoylogConfigItems();
}

void SaveConfigItems()
{
    JoylogConfigItems();
}

namespace
{
// Exactly one of number, real and text is set in a row, and that choice selects the parser.
// SetConfigItem tests number, then real, and takes what remains as text, so a row with none of
// them would copy to a null pointer.
struct ConfigItemEntry
{
    const char *name;
    int *number;
    float *real;
    char *text; // SKIPFE_RACE_ID_SIZE bytes
    // A number item's values; the full int range unless the item's meaning bounds it.
    int lowest = INT_MIN;
    int highest = INT_MAX;
    // A row with bounds has to supply this, since it becomes the caller's error text. With the
    // default bounds no int can fail the test, so the null is not handed out.
    const char *range = nullptr; // the bounds in words, for the refusal
};

// An item without a row here cannot be set by name. The search stops at the first match, so a
// second row with the same name would have no effect.
constexpr ConfigItemEntry kConfigItems[] = {
    {"SkipFE", &SkipFE, nullptr, nullptr},
    {"SkipFETrackNumber", &SkipFETrackNumber, nullptr, nullptr},
    {"SkipFERaceID", nullptr, nullptr, SkipFERaceID},
    {"SkipFENumPlayerCars", &SkipFENumPlayerCars, nullptr, nullptr},
    {"SkipFENumAICars", &SkipFENumAICars, nullptr, nullptr},
    {"SkipFENumLaps", &SkipFENumLaps, nullptr, nullptr, 0, INT_MAX, "laps are counted from 0"},
    {"SkipFERaceType", &SkipFERaceType, nullptr, nullptr},
    {"SkipFEMaxCops", &SkipFEMaxCops, nullptr, nullptr},
    {"SkipFEHelicopter", &SkipFEHelicopter, nullptr, nullptr},
    {"SkipFETrafficDensity", &SkipFETrafficDensity, nullptr, nullptr},
    {"SkipFEDisableTraffic", &SkipFEDisableTraffic, nullptr, nullptr},
    {"SkipFETrafficOncoming", nullptr, &SkipFETrafficOncoming, nullptr},
    // A race's difficulty: easy, medium or hard.
    {"SkipFEDifficulty", &SkipFEDifficulty, nullptr, nullptr, 0, 2, "0 to 2 (easy, medium, hard)"},
    {"SkipFESplitScreen", &SkipFESplitScreen, nullptr, nullptr},
    {"SkipFETrackDirection", &SkipFETrackDirection, nullptr, nullptr},
    {"SkipFEDisableCops", &SkipFEDisableCops, nullptr, nullptr},
    {"SkipFEPlayerCar", nullptr, nullptr, SkipFEPlayerCar},
    {"SkipFEPlayer2Car", nullptr, nullptr, SkipFEPlayer2Car},
    {"SkipFEPlayerPerformance", nullptr, &SkipFEPlayerPerformance, nullptr},
    {"SkipFEPoint2Point", &SkipFEPoint2Point, nullptr, nullptr},
    {"SkipFEDamageEnabled", &SkipFEDamageEnabled, nullptr, nullptr},
    {"SkipFEControllerConfig1", &SkipFEControllerConfig1, nullptr, nullptr},
    {"SkipFEControllerConfig2", &SkipFEControllerConfig2, nullptr, nullptr},
    {"SkipFEPovType1", &SkipFEPovType1, nullptr, nullptr},
    {"OnlineEnabled", &OnlineEnabled, nullptr, nullptr},
    {"IsSoundEnabled", &IsSoundEnabled, nullptr, nullptr},
    {"IsAudioStreamingEnabled", &IsAudioStreamingEnabled, nullptr, nullptr},
    {"IsSpeechEnabled", &IsSpeechEnabled, nullptr, nullptr},
    {"IsNISAudioEnabled", &IsNISAudioEnabled, nullptr, nullptr},
    {"SkipMovies", &SkipMovies, nullptr, nullptr},
    {"SkipCareerIntro", &SkipCareerIntro, nullptr, nullptr},
    {"SkipDDayRaces", &SkipDDayRaces, nullptr, nullptr},
    {"IsMemcardEnabled", &IsMemcardEnabled, nullptr, nullptr},
    {"IsAutoSaveEnabled", &IsAutoSaveEnabled, nullptr, nullptr},
    {"EmergencySaveMemory", &EmergencySaveMemory, nullptr, nullptr},
};

// Writes out only on success. Leading white space is accepted because strtol skips it, but
// anything after the digits is refused, so "12x" and "12 " both fail.
bool ParseNumber(const char *value, int *out)
{
    char *end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would make a
    // good number fail.
    errno = 0;
    const long n = strtol(value, &end, 10);
    // Empty text needs its own test, as strtol returns 0 for it with end already at the
    // terminator. The explicit limits matter where long has 64 bits: 3000000000 then parses
    // without an error but does not fit an int.
    if (value[0] == '\0' || *end != '\0' || errno != 0 || n < -0x7FFFFFFFL - 1 || n > 0x7FFFFFFFL)
        return false;
    *out = static_cast<int>(n);
    return true;
}

bool ParseReal(const char *value, float *out)
{
    char *end = nullptr;
    errno = 0;
    const float f = strtof(value, &end);
    // strtof accepts "inf" and "nan" without setting errno, which is why the finite test is there;
    // "1e50" is caught by errno instead.
    if (value[0] == '\0' || *end != '\0' || errno != 0 || !std::isfinite(f))
        return false;
    *out = f;
    return true;
}
} // namespace

// The error pointer is written only when the result is false, so the caller should read it only
// then.
bool SetConfigItem(const char *name, const char *value, const char **error)
{
    for (const ConfigItemEntry &item : kConfigItems)
    {
        if (strcmp(item.name, name) != 0)
            continue;
        bool ok = false;
        int number = 0;
        if (item.number != nullptr)
        {
            // Parsing goes to a local first so that a refused value leaves the item alone: "3" for
            // SkipFEDifficulty parses, fails the 0 to 2 range and the old difficulty stays.
            ok = ParseNumber(value, &number);
            if (ok && (number < item.lowest || number > item.highest))
            {
                *error = item.range;
                return false;
            }
            if (ok)
                *item.number = number;
        }
        else if (item.real != nullptr)
            ok = ParseReal(value, item.real);
        else if (strlen(value) < SKIPFE_RACE_ID_SIZE)
        {
            // The strict length test leaves room for the terminator: 15 characters fit, 16 are
            // refused.
            strcpy(item.text, value);
            ok = true;
        }
        if (!ok)
            *error = item.text != nullptr ? "the text is too long" : "not a number";
        return ok;
    }
    *error = "no such configuration item";
    return false;
}
