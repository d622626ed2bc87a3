#pragma once
// The development configuration items: program-wide switches with fixed defaults, read at start-up
// (the SkipFE group configures the race that start-up begins in place of the front end). Their
// values pass through an input recording's header, so that a replay runs with the configuration
// it was captured with. Main thread only.

constexpr int SKIPFE_RACE_ID_SIZE = 16;

extern int SkipFE;
extern int SkipFETrackNumber; // InitConfig makes -1 into 2000
extern char SkipFERaceID[SKIPFE_RACE_ID_SIZE];
extern int SkipFENumPlayerCars;
extern int SkipFENumAICars;
extern int SkipFENumLaps;
extern int SkipFERaceType;
extern int SkipFEMaxCops;
extern int SkipFEHelicopter;
extern int SkipFETrafficDensity;
extern int SkipFEDisableTraffic;    // the race runs without traffic (not recorded)
extern float SkipFETrafficOncoming; // share of oncoming traffic, 0..1
extern int SkipFEDifficulty;
extern int SkipFESplitScreen;
// The start-a-race switches read only by the game mode (not recorded).
extern int SkipFETrackDirection; // 1: the race runs reversed
extern int SkipFEDisableCops;
extern char SkipFEPlayerCar[SKIPFE_RACE_ID_SIZE];  // pvehicle name; empty: the front end's car
extern char SkipFEPlayer2Car[SKIPFE_RACE_ID_SIZE]; // the split-screen player's pvehicle name
extern float SkipFEPlayerPerformance;              // > 0: the car is matched to this rating
// Read by the front end's race starter (not recorded).
extern int SkipFEPoint2Point;        // the race runs point to point
extern int SkipFEDamageEnabled;      // cars take damage
extern int SkipFEControllerConfig1;  // player 1's pad configuration, -1 keeps the profile's
extern int SkipFEControllerConfig2;  // player 2's, the same
extern int SkipFEPovType1;           // both players' driving camera (POVTypes)
extern int OnlineEnabled;            // the race is an online race
extern int IsSoundEnabled;
extern int IsAudioStreamingEnabled;
extern int IsSpeechEnabled;
extern int IsNISAudioEnabled;
extern int SkipMovies;
extern int SkipCareerIntro; // 1: the career starts without its introduction (not recorded)
extern int SkipDDayRaces;   // 1: a new career skips its opening races (not recorded)
extern int IsMemcardEnabled;
extern int IsAutoSaveEnabled;
extern int EmergencySaveMemory;

// Start-up: SkipFETrackNumber -1 means the default track 2000.
void InitConfig();
// Passes every item through the recording's configuration channel in its fixed order: recorded
// while capturing, replaced by the recorded values while replaying.
void JoylogConfigItems();
void LoadConfigItems();
void SaveConfigItems();

// Sets the item of that name (the item's own name, "SkipFERaceID") from text: a whole decimal
// number for a number item, inside the item's range where it has one (SkipFEDifficulty 0 to 2,
// SkipFENumLaps not negative), at most SKIPFE_RACE_ID_SIZE - 1 characters for a text item. An unknown
// name or a bad value changes nothing and says why in *error. Before start-up reads the items.
bool SetConfigItem(const char *name, const char *value, const char **error);
