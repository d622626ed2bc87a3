#pragma once
// The front-end database as the game flow reads it: the game mode and the number of players of
// the race being set up.
// TODO: the profile work completes this (cFrontendDatabase with the profiles, options and race
// settings, created by InitFrontendDatabase); until then the two fields the flow reads exist,
// and a program without the database reads a one-player game with no mode.
#include "audio/audio_settings.h"
#include "profile/fe_career_record.h"
#include "profile/jukebox.h"
#include "profile/player_settings.h"

enum eFEGameMode
{
    eFE_GAME_MODE_NONE = 0,
    eFE_GAME_MODE_CAREER = 1,
    eFE_GAME_MODE_CHALLENGE = 2,
    eFE_GAME_MODE_QUICK_RACE = 4,
    eFE_GAME_MODE_ONLINE = 8,
    eFE_GAME_MODE_OPTIONS = 0x10,
    eFE_GAME_MODE_CUSTOMIZE = 0x20,
    eFE_GAME_MODE_LAN = 64,
    eFE_GAME_MODE_CAREER_MANAGER = 0x100,
    eFE_GAME_MODE_RAP_SHEET = 0x200,
    eFE_GAME_MODE_CAR_LOT = 0x8000,
    eFE_GAME_MODE_POST_RIVAL = 0x20000,
    eFE_GAME_MODE_BEAT_GAME = 0x40000,
};

// Where a race was left for the front end.
enum eExitRacePlaces
{
    EXIT_RACE_FROM_PAUSE = 0,
};

// The options of a user profile that the renderer and the car damage read.
// TODO: the profile work completes the options (audio, controls, the rest of gameplay and video).
struct GameplaySettings
{
    bool RearviewOn = true; // the rear-view mirror is shown
    bool Damage = true;     // the player's car shows visual damage
    int SpeedoUnits = 0;    // 0 imperial (mph), otherwise metric (km/h)
    bool JumpCam = true;    // the moment cameras (jump, pursuit, road block) play
};
struct VideoSettings
{
    bool WideScreen = false; // 16:9 output
};
struct OptionsSettings
{
    AudioSettings TheAudioSettings;
    GameplaySettings TheGameplaySettings;
    VideoSettings TheVideoSettings;
    PlayerSettings ThePlayerSettings[2]; // one per local player, by settings index
};
struct UserProfile
{
    OptionsSettings TheOptionsSettings;
    OptionsSettings *GetOptions() { return &TheOptionsSettings; }
    CareerSettings TheCareerSettings;
    FEPlayerCarDB PlayersCarStable;
    JukeboxEntry Playlist[kMaxPlaylistSongs];
    // TODO: the profile work names profiles when they are created or loaded; until then a profile
    // is unnamed (the empty text) unless one is written here.
    char ProfileName[32] = {};
    const char *GetProfileName() const { return ProfileName; }
};

class cFrontendDatabase
{
  public:
    UserProfile *GetUserProfile(int player) { return &CurrentUserProfiles[player]; }

    UserProfile CurrentUserProfiles[2];
    bool IsCareerMode() const { return (FEGameMode & eFE_GAME_MODE_CAREER) != 0; }
    bool IsQuickRaceMode() const { return (FEGameMode & eFE_GAME_MODE_QUICK_RACE) != 0; }
    // The current race is the career's final epic chase (event "1.8.1").
    bool IsFinalEpicChase() const;
    // Makes the first profile a new one.
    // TODO: the profile work completes this (default options, career and car stable); until then
    // only the gameplay data is reset to a new profile's.
    void DefaultProfile();

    // Marks a return from a race to the front end; from the pause menu it also commits the first
    // profile's high scores of the quit race.
    // TODO: the profile work commits the high scores; until then the last place is kept.
    void NotifyExitRaceToFrontend(eExitRacePlaces place)
    {
        mLastExitPlace = place;
        ++mNumRaceExits;
    }
    int mLastExitPlace = -1;
    int mNumRaceExits = 0;
    // Stores the player's controller port.
    // TODO: the profile work first releases a player's current port from the required ports when
    // the port given is -1; until then the port is only stored.
    void SetPlayersJoystickPort(int player, int port) { PlayerJoyports[player] = static_cast<signed char>(port); }

    int iNumPlayers = 1;
    int iCurrentViewBin = 0;                      // the career bin the race sheet shows
    unsigned int FEGameMode = eFE_GAME_MODE_NONE; // eFEGameMode bits
    signed char PlayerJoyports[2] = {0, -1};      // controller port of each player; -1 none
    int RaceMode = 0;                             // GRace::Type of the race being set up

    // The icon texture of a milestone or challenge type (an attribute key of the type name); 0 for
    // a type without one. alt picks the second icon of a type that has two (fe_milestone_icons.cpp).
    static unsigned int GetMilestoneIconHash(unsigned int typeKey, bool alt);
    // The label of a milestone's short header: the name hash of
    // "BLACKLIST_PURSUIT_MILESTONES_<tag, two digits>_SHORT".
    static unsigned int GetMilestoneHeaderHash(unsigned int localizationTag);
};

// Null until the database exists.
inline cFrontendDatabase *FEDatabase = nullptr;
