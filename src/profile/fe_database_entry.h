#pragma once
// The front-end database: the one object through which the game reaches the player's persistent
// state (the profiles with their options, career, playlist and car stable), the quick-race
// settings of each race type, the front-end mode, the players' controller ports and the
// hand-overs between the front end and the race. Created once at start-up (InitFrontendDatabase)
// and kept for the run; profile 0 is the saved one, profile 1 exists only for a split-screen
// race. Main thread only.
#include "audio/audio_settings.h"
#include "main/timer.h"
#include "profile/fe_career_record.h"
#include "profile/high_scores.h"
#include "profile/jukebox.h"
#include "profile/player_settings.h"

#include <cstdint>

class GRaceCustom;
class GRaceParameters;
class IPursuit;
struct RideInfo;

enum eFEGameMode : unsigned int
{
    eFE_GAME_MODE_NONE = 0,
    eFE_GAME_MODE_CAREER = 0x1,
    eFE_GAME_MODE_CHALLENGE = 0x2,
    eFE_GAME_MODE_QUICK_RACE = 0x4,
    eFE_GAME_MODE_ONLINE = 0x8,
    eFE_GAME_MODE_OPTIONS = 0x10,
    eFE_GAME_MODE_CUSTOMIZE = 0x20,
    eFE_GAME_MODE_LAN = 0x40,
    eFE_GAME_MODE_PROFILE_MANAGER = 0x80,
    eFE_GAME_MODE_CAREER_MANAGER = 0x100,
    eFE_GAME_MODE_RAP_SHEET = 0x200,
    eFE_GAME_MODE_MODE_SELECT = 0x400,
    eFE_GAME_TRAILERS = 0x800,
    eFE_GAME_MODE_CAR_LOT = 0x8000,
    eFE_GAME_MODE_SAFEHOUSE = 0x10000,
    eFE_GAME_MODE_POST_RIVAL = 0x20000,
    eFE_GAME_MODE_BEAT_GAME = 0x40000,
    eFE_GAME_MODE_ALL = 0xFFFFFFFFu,
};

// Where a race was left for the front end.
enum eExitRacePlaces
{
    EXIT_RACE_FROM_PAUSE = 0,
};

enum eOptionsCategory : int
{
    OC_AUDIO = 0,
    OC_VIDEO = 1,
    OC_PC_ADV_DISPLAY = 2,
    OC_GAMEPLAY = 3,
    OC_PLAYER = 4,
    OC_CONTROLS = 5,
    OC_MELVIX = 6,
    OC_TRAILERS = 7,
    OC_CREDITS = 8,
    OC_ONLINE = 9,
};

struct GameplaySettings
{
    void Default();
    bool IsMapItemEnabled(unsigned int item) const { return (MapItems & item) != 0; }
    void SetMapItem(unsigned int item, bool on) { MapItems = on ? MapItems | item : MapItems & ~item; }
    bool operator==(const GameplaySettings &other) const;
    bool operator!=(const GameplaySettings &other) const { return !(*this == other); }

    bool AutoSaveOn = true;
    bool RearviewOn = true; // the rear-view mirror is shown
    bool Damage = true;     // the player's car shows visual damage
    int SpeedoUnits = 0;    // 0 imperial (mph), otherwise metric (km/h)
    uint8_t RacingMiniMapMode = 1;
    uint8_t ExploringMiniMapMode = 0;
    unsigned int MapItems = 0xFFFFFFFFu; // eWorldMapItemType bits shown
    uint8_t LastMapZoom = 1;
    uint8_t LastPursuitMapZoom = 2;
    uint8_t LastMapView = 0;
    bool JumpCam = true; // the moment cameras (jump, pursuit, road block) play
    float HighlightCam = 127.5f;
};

struct VideoSettings
{
    void Default() { *this = VideoSettings(); }
    bool operator==(const VideoSettings &other) const;
    bool operator!=(const VideoSettings &other) const { return !(*this == other); }

    float FEScale = 0.84f;
    float ScreenOffsetX = 0.0f;
    float ScreenOffsetY = 0.0f;
    bool WideScreen = false; // 16:9 output
};

// The audio options' defaults and comparison (the record is the audio side's).
void DefaultAudioSettings(AudioSettings &settings);
// The nine volumes and the three modes exactly; AudioMode only when the left-hand mode is neither
// 0 nor 1 (a left-hand mono or stereo matches any mode), as the options screens compare.
bool AudioSettingsEqual(const AudioSettings &left, const AudioSettings &right);

struct OptionsSettings
{
    void Default();

    eOptionsCategory CurrentCategory = OC_AUDIO;
    VideoSettings TheVideoSettings;
    GameplaySettings TheGameplaySettings;
    AudioSettings TheAudioSettings;
    PlayerSettings ThePlayerSettings[2]; // one per local player, by settings index
};

// The quick-race settings of one race type.
struct RaceSettings
{
    void Default();

    uint32_t EventHash = 0; // chosen event, 0 none
    uint8_t NumLaps = 2;
    uint8_t TrackDirection = 0; // 0 forward, 1 reversed
    bool IsLapKO = false;
    uint8_t NumOpponents = 3;
    uint8_t AISkill = 1; // GRace::Difficulty
    uint8_t CopDensity = 1;
    uint8_t TrafficDensity = 1; // 0 none .. 3 high
    bool CatchUp = true;
    bool CopsOn = false;
    uint8_t RegionFilterBits = 3;
    uint32_t SelectedCar[2] = {0, 0}; // car handle of each player
};

// The request to the on-screen keyboard.
struct FEKeyboardSettings
{
    int AcceptCallbackHash = static_cast<int>(0xAE83B9DBu);
    int DeclineCallbackHash = 0x6A97B51F;
    int DefaultTextHash = 0;
    int MaxTextLength = 64;
    int Mode = 0;
    char Buffer[156] = {};
    char Title[156] = {};
};

enum ePostRaceOptions : int
{
    POST_RACE_OPT_NEXT_RACE = 0,
    POST_RACE_OPT_QUIT = 1,
    POST_RACE_OPT_RESTART_RACE = 2,
    POST_RACE_OPT_RESTART_EVENT = 3,
};

enum eLoadSaveGame : int
{
    eLOADSAVE_LOAD = 0,
    eLOADSAVE_SAVE = 1,
};

struct GameCompletionStats
{
    uint8_t m_nOverall = 0;
    uint8_t m_nCareer = 0;
    uint8_t m_nRapSheetRankings = 0;
    uint8_t m_nChallenge = 0;
    uint8_t m_nTotalChallengeRaces = 0;
    uint8_t m_nCompletedChallengeRaces = 0;
};

struct UserProfile
{
    static constexpr int kNameSize = 32;

    UserProfile();
    // A fresh profile of a player (0: every record; others the name and the stable).
    void Default(int player, bool unused);
    // A non-empty name (at most 32 bytes, no terminator needed) names the profile; null or empty
    // takes the default name of the player and leaves it unnamed.
    void SetProfileName(const char *name, bool isPlayerOne);
    // The name buffer: 32 bytes, not always terminated (use ProfileNameText for a C string).
    const char *GetProfileName() const { return ProfileName; }
    bool IsProfileNamed() const { return m_bNamed; }
    void SetProfileNamed(bool named) { m_bNamed = named; }
    OptionsSettings *GetOptions() { return &TheOptionsSettings; }

    void CommitHighScoresPauseQuit() { HighScores.CommitHighScoresPauseQuit(); }
    void CommitPursuitInfo(const IPursuit *pursuit, uint32_t car, int32_t bounty, uint32_t infractions)
    {
        HighScores.CommitPursuitInfo(pursuit, car, bounty, infractions);
    }

    // The profile save buffer (save_buffer.cpp): 62,653 bytes; short, 41,465 (counted without the
    // gameplay data and the race results; nothing writes that size).
    static int GetSaveBufferSize(bool shortForm);
    // Writes profile 0's buffer; size is the buffer's (the exact size: a short one is cut).
    void SaveToBuffer(unsigned char *buffer, int size);
    // Loads a buffer into the profile of player (0 with the career, 1 without career and
    // playlist). False, with nothing changed, unless the buffer has the exact size, its digest and
    // the running game's default-stable CRC, and every count and handle in it is in bounds.
    bool LoadFromBuffer(const unsigned char *buffer, int size, bool unused, int player);
    // The MD5 of len bytes at data, written (bounded by end) or compared at pos.
    static void WriteProfileHash(const unsigned char *data, unsigned char *pos, int len, const unsigned char *end);
    static bool VerifyProfileHash(const unsigned char *data, const unsigned char *pos, int len);

    char ProfileName[kNameSize] = {}; // zero-padded; a 32-character name has no terminator
    bool m_bNamed = false;
    OptionsSettings TheOptionsSettings;
    CareerSettings TheCareerSettings;
    JukeboxEntry Playlist[kMaxPlaylistSongs];
    FEPlayerCarDB PlayersCarStable;
    bool CareerModeHasBeenCompletedAtLeastOnce = false;
    HighScoresDatabase HighScores;
};

// The per-racer statistics of the last race, filled by the race and read by the post-race
// screens; cleared with every time at zero.
struct cFinishedRaceStats
{
    static constexpr int kMaxRacers = 8;
    struct RacerStats
    {
        Timer mRaceTime;
        Timer mBestLapTime;
        float mTopSpeed = 0.0f; // m/s
        int mPosition = 0;      // 1 the winner, 0 not placed
    };

    void Clear() { *this = cFinishedRaceStats(); }

    RacerStats mRacers[kMaxRacers];
    int mNumRacers = 0;
};

// The profile name as a terminated string (at most 32 characters).
struct ProfileNameText
{
    explicit ProfileNameText(const UserProfile &profile);
    char mText[UserProfile::kNameSize + 1];
    const char *Get() const { return mText; }
};

// The default profile name of a player: the language table's label, empty while no table is loaded.
constexpr unsigned int kDefaultPlayer1NameLabel = 0x7B070984;
constexpr unsigned int kDefaultPlayer2NameLabel = 0x7B070985;
const char *GetDefaultProfileName(bool isPlayerOne);

class cFrontendDatabase
{
  public:
    static constexpr int kNumRaceTypes = 11;

    cFrontendDatabase();
    ~cFrontendDatabase();
    cFrontendDatabase(const cFrontendDatabase &) = delete;
    cFrontendDatabase &operator=(const cFrontendDatabase &) = delete;

    // Profile 0 always; profile 1 only while it exists.
    UserProfile *GetUserProfile(int player) { return &CurrentUserProfiles[player != 0 ? 1 : 0]; }
    UserProfile *GetMultiplayerProfile(int player)
    {
        return player == 0 ? &CurrentUserProfiles[0] : (mHasProfile1 && player == 1 ? &CurrentUserProfiles[1] : nullptr);
    }
    void CreateMultiplayerProfile(int player);
    // Keeps player 2's car type and a copy of its customisation for the race, then clears the
    // profile.
    void DeleteMultiplayerProfile(int player);
    // The race is over: the kept copy of player 2's customisation is freed.
    void ReleaseSplitScreenCar();

    void Default();
    // A fresh current game: profile 0 defaulted with its race settings, stable, unlocks, markers,
    // race scores and gameplay data.
    void DefaultProfile();
    void DefaultRaceSettings();
    // The first stable car of the "frontend" default car's vehicle; 0xFFFFFFFF for none.
    unsigned int GetDefaultCar();

    // Front-end modes.
    bool MatchesGameMode(unsigned int mode) const { return (FEGameMode & mode) != 0; }
    void SetGameMode(unsigned int mode) { FEGameMode |= mode; }
    void ClearGameMode(unsigned int mode) { FEGameMode &= ~mode; }
    void ResetGameMode() { FEGameMode = eFE_GAME_MODE_NONE; }
    unsigned int GetGameMode() const { return FEGameMode; }
    bool IsCareerMode() const { return MatchesGameMode(eFE_GAME_MODE_CAREER); }
    bool IsChallengeMode() const { return MatchesGameMode(eFE_GAME_MODE_CHALLENGE); }
    bool IsQuickRaceMode() const { return MatchesGameMode(eFE_GAME_MODE_QUICK_RACE); }
    bool IsOnlineMode() const { return MatchesGameMode(eFE_GAME_MODE_ONLINE); }
    bool IsOptionsMode() const { return MatchesGameMode(eFE_GAME_MODE_OPTIONS); }
    bool IsCustomizeMode() const { return MatchesGameMode(eFE_GAME_MODE_CUSTOMIZE); }
    bool IsLANMode() const { return MatchesGameMode(eFE_GAME_MODE_LAN); }
    bool IsProfileManagerMode() const { return MatchesGameMode(eFE_GAME_MODE_PROFILE_MANAGER); }
    bool IsCareerManagerMode() const { return MatchesGameMode(eFE_GAME_MODE_CAREER_MANAGER); }
    bool IsRapSheetMode() const { return MatchesGameMode(eFE_GAME_MODE_RAP_SHEET); }
    bool IsModeSelectMode() const { return MatchesGameMode(eFE_GAME_MODE_MODE_SELECT); }
    bool IsCarLotMode() const { return MatchesGameMode(eFE_GAME_MODE_CAR_LOT); }
    bool IsSafehouseMode() const { return MatchesGameMode(eFE_GAME_MODE_SAFEHOUSE); }
    bool IsPostRivalMode() const { return MatchesGameMode(eFE_GAME_MODE_POST_RIVAL); }
    bool IsBeatGameMode() const { return MatchesGameMode(eFE_GAME_MODE_BEAT_GAME); }
    bool IsSplitScreenMode() const { return IsQuickRaceMode() && iNumPlayers == 2; }
    // The current race is the career's final epic chase (event "1.8.1").
    bool IsFinalEpicChase() const;

    void SetOptionsDirty(bool dirty) { bIsOptionsDirty = dirty; }
    bool IsOptionsDirty() const { return bIsOptionsDirty; }

    // Marks a return from a race to the front end; a quit from the pause menu counts a loss.
    void NotifyExitRaceToFrontend(eExitRacePlaces place)
    {
        PostRaceOptionChosen = POST_RACE_OPT_QUIT;
        if (place == EXIT_RACE_FROM_PAUSE)
            CurrentUserProfiles[0].CommitHighScoresPauseQuit();
    }
    // A port of -1 first releases the player's old port from the front end's required ports.
    void SetPlayersJoystickPort(int player, int port);
    int GetPlayersJoystickPort(int player) const { return player == 0 || player == 1 ? PlayerJoyports[player] : -1; }

    // Quick race: any type above 10 means the current RaceMode.
    RaceSettings *GetQuickRaceSettings(int type);
    void GetRandomRaceOptions(RaceSettings *out, int type);
    static void FillCustomRace(GRaceCustom *race, const RaceSettings *settings);
    // Every selected-car slot holding the handle goes back to the default car.
    void NotifyDeleteCar(unsigned int handle);
    void BuildCurrentRideForPlayer(int player, RideInfo *ride);
    // Shows player 1's current car in the garage viewer: the career's in the career, safehouse and
    // career-manager modes, else slot 0 of the current race type's selected car.
    void RefreshCurrentRide();

    // The stable backup around a garage visit: serialised images, compared byte for byte.
    void BackupCarStable();
    bool IsCarStableDirty();

    // Profile 0's save buffer; player 1's load also hands its controls to profile 0's second
    // player settings.
    static int GetUserProfileSaveSize(bool shortForm) { return UserProfile::GetSaveBufferSize(shortForm); }
    void SaveUserProfileToBuffer(unsigned char *buffer, int size) { CurrentUserProfiles[0].SaveToBuffer(buffer, size); }
    bool LoadUserProfileFromBuffer(const unsigned char *buffer, int size, int player);
    // The whole-profile backup around a card operation: taken once (take set), restored into
    // profile 0 and freed, or freed.
    void AllocBackupDB(bool take);
    void RestoreFromBackupDB();
    void DeallocBackupDB();

    // The career's share of races and milestones, of challenge races and of rap-sheet ranks.
    GameCompletionStats GetGameCompletionStats() const;
    // A milestone's goal (and with progress, "current/goal") as the milestone screens show it.
    static void SetMilestoneDescriptionString(char *out, int outSize, unsigned int typeKey, float current, float goal,
                                              bool progress);

    // Label and icon helpers.
    static unsigned int GetChallengeHeaderHash(int n);
    static unsigned int GetChallengeDescHash(int n);
    static unsigned int GetBountyHeaderHash(int n);
    static unsigned int GetBountyDescHash(int n);
    static unsigned int GetBountyIconHash(int n);
    static unsigned int GetMilestoneDescHash(int n);
    static bool IsMilestoneTimeFormat(unsigned int typeKey);
    static unsigned int GetRaceNameHash(int type);
    static unsigned int GetRaceIconHash(int type);
    static unsigned int GetSafehouseIconHash(const char *name);
    static unsigned int CalcLanguageHash(const char *prefix, const GRaceParameters *race);
    static unsigned int CalcLanguageHash(const char *prefix, const char *eventId);
    // The icon texture of a milestone or challenge type (an attribute key of the type name); 0 for
    // a type without one. alt picks the second icon of a type that has two (fe_milestone_icons.cpp).
    static unsigned int GetMilestoneIconHash(unsigned int typeKey, bool alt);
    // The label of a milestone's short header: the name hash of
    // "BLACKLIST_PURSUIT_MILESTONES_<tag, two digits>_SHORT".
    static unsigned int GetMilestoneHeaderHash(unsigned int localizationTag);

    uint8_t iNumPlayers = 1;
    bool bComingFromBoot = true;
    bool bSavedProfileForMP = false;
    bool bProfileLoaded = false;
    bool bIsOptionsDirty = false;
    bool bAutoSaveOverwriteConfirmed = false;
    uint32_t iDefaultStableHash = 0;
    signed char PlayerJoyports[2] = {0, -1}; // controller port of each player; -1 none
    UserProfile CurrentUserProfiles[2];
    int RaceMode = 1; // GRace::Type of the quick race
    RaceSettings TheQuickRaceSettings[kNumRaceTypes];
    unsigned char *m_pCarStableBackup = nullptr;
    unsigned char *m_pDBBackup = nullptr;
    unsigned int FEGameMode = eFE_GAME_MODE_NONE; // eFEGameMode bits
    eLoadSaveGame LoadSaveGame = eLOADSAVE_LOAD;
    FEKeyboardSettings mFEKeyboardSettings;
    int iCurPauseSubOptionType = 0;
    int iCurPauseOptionType = 0;
    FECustomizationRecord *SplitScreenCustomization = nullptr;
    char SplitScreenCarType[256] = {};
    cFinishedRaceStats FinishedRaceStats;
    ePostRaceOptions PostRaceOptionChosen = POST_RACE_OPT_NEXT_RACE;
    int iCurrentViewBin = 0; // the career bin the race sheet shows

  private:
    bool mHasProfile1 = false;
};

// A new profile's gameplay data, when the gameplay manager exists (profile_gameplay.cpp).
void ResetNewProfileGameplayData();

// Null until InitFrontendDatabase.
inline cFrontendDatabase *FEDatabase = nullptr;
