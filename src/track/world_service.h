#pragma once
// The world service: the presentation-side world around a loaded track. The World object lives
// while a track is loaded (pCurrentWorld); the simulation subsystem "World" runs World_Init and
// World_Shutdown with each simulation; World_Service runs once a frame while a simulation exists;
// World_RestoreProps puts the props back at a race restart. Also the default race parameters and
// the time of day. Main thread only.
#include "base/blist.h"
#include "base/bvector.h"
#include "main/timer.h"

#include <cstdint>

class IModel;
class TrafficTeleporter;

// The world's own car record. Nothing in this program makes one; the world only owns the list.
class Car : public bTNode<Car>
{
  public:
    virtual ~Car() = default;
};

class World
{
  public:
    static constexpr int kCarTableSize = 10;
    static constexpr int kMaxPlayers = 6;

    World();
    ~World();
    World(const World &) = delete;
    World &operator=(const World &) = delete;

    void ResetTimeScale();

    bTList<Car> CarList;
    int TotalNumCars = 0;
    int AICarPos = 0;
    int CopCarPos = 0;
    int TrafficCarPos = 0;
    int ParkedCarPos = 0;
    Car *CarTable[kCarTableSize];
    bVector3 PlayerPositions[kMaxPlayers] = {};
    float PlayerDATs[kMaxPlayers] = {};
    uint32_t WorldRandomSeed = 0;
    float fTimeToRemainPaused = 0.0f; // s
    int OnlinePauseWorld = 0;
    float PreviousTimeToWaste = 0.0f; // s
    float fTimeScale = 1.0f;
    float fTimeScaleTimer = 0.0f; // s left on a time-scale change
    void (*TimeScaleCallback)(int param) = nullptr;
    int TimeScaleCallbackParam = 0;
    TrafficTeleporter *Teleporter;
    uint32_t CollisionPredictionID = 1;
    uint32_t PotentialDriveTargetID = 1;
};
extern World *pCurrentWorld;

// Fixed types: the development settings hand any number through.
enum eTrackDirection : int
{
    eDIRECTION_FORWARD = 0,
    eDIRECTION_BACKWARD = 1,
};

enum eTrafficDensity
{
    eTRAFFICDENSITY_OFF = 0,
    eTRAFFICDENSITY_LOW = 1,
    eTRAFFICDENSITY_MEDIUM = 2,
    eTRAFFICDENSITY_HIGH = 3,
};

enum RaceTypes : int
{
    RACE_TYPE_NONE = 0,
};

enum eHandlingMode
{
    HANDLING_MODE_NORMAL = 0,
    HANDLING_MODE_EXTREME = 1,
};

enum eOpponentStrength : int
{
    eOPPONENTSTRENGTH_LOW = 0,
    eOPPONENTSTRENGTH_MEDIUM = 1,
    eOPPONENTSTRENGTH_HIGH = 2,
};

enum eAIDifficultyModifier
{
    eAI_DIFFICULTY_MODIFIER_EASY = 0,
    eAI_DIFFICULTY_MODIFIER_MEDIUM = 1,
    eAI_DIFFICULTY_MODIFIER_NORMAL = 2,
};

// The set-up of a race as the loading chain and the front end keep it; InitWithDefaults clears the
// whole record and writes the defaults of a quick race on the default track.
class RaceParameters
{
  public:
    static constexpr int kDefaultTrackNumber = 2000;
    static constexpr int kNumPlayers = 2;

    void InitWithDefaults();

    int TrackNumber = kDefaultTrackNumber;
    eTrackDirection TrackDirection = eDIRECTION_FORWARD;
    eTrafficDensity TrafficDensity = eTRAFFICDENSITY_HIGH;
    float TrafficOncoming = 0.5f; // share of traffic on the other side
    int AIDemoMode = 0;           // bool, 32 bits
    int ReplayDemoMode = 0;       // bool, 32 bits
    RaceTypes RaceType = RACE_TYPE_NONE;
    int Point2Point = 0;
    float RollingStartSpeed = 0.0f;
    int NumLapsInRace = 2;
    int NumPlayerCars = 1;
    int NumAICars = 7;
    int NumOnlinePlayerCars = 0;
    int NumOnlineAICars = 0;
    unsigned char PlayerStartPosition[kNumPlayers] = {7, 8};
    bool DamageEnabled = true;
    eHandlingMode HandlingMode = HANDLING_MODE_EXTREME;
    int FinishLineNumber = 0;
    bool bDragRaceFlag = false;
    bool bDriftRaceFlag = false; // the race in progress is a drift race
    bool bBurnoutFlag = false;   // a burnout event is in progress
    bool bShortRaceFlag = false;
    bool bOnlineRace = false;
    bool bCarShowFlag = false;
    bool bGamebreakerOn = true;
    int PlayerJoyports[kNumPlayers] = {-1, -1};
    int nMaxCops = 0;
    eOpponentStrength CopStrength = eOPPONENTSTRENGTH_LOW;
    float DriftOpponentScoreMultiplier = 1.0f;
    eOpponentStrength OpponentStrength = eOPPONENTSTRENGTH_LOW;
    int Boost = 1;
    float BoostScale[kNumPlayers] = {1.0f, 1.0f};
    eAIDifficultyModifier AIDifficultyModifier = eAI_DIFFICULTY_MODIFIER_NORMAL;
    int PlayerDriverNumber[kNumPlayers] = {-1, -1};
    int NumDriverInfo = 0;
    Timer TimeTrialTime;
    bool bCareerEventRace = false;
};
extern RaceParameters TheRaceParameters;
// Debug setting: run the race's sounds as for a drag race.
extern bool g_tweakIsDragRace;

enum eTimeOfDay
{
    eTOD_ERROR = -1,
    eTOD_MIDDAY = 0,
    eTOD_SUNSET = 1,
    eTOD_NUM_TIMES_OF_DAY = 2,
};
extern eTimeOfDay gTheTimeOfDay;
// The time of day asked for; it takes effect when gameplay ends (ApplyTimeOfDayTickOver). Nothing
// in the game sets it; a developer may.
extern eTimeOfDay desiredTOD;
extern int TimeOfDaySwapEnable;

eTimeOfDay GetCurrentTimeOfDay();
// "_Sunset", "" for midday, and "THIS_IS_NOT_A_TIME_OF_DAY_SUFFIX" for anything else.
const char *GetTimeOfDaySuffix(eTimeOfDay tod);
// The platforms that keep one streaming file per time of day, by neutral tag.
constexpr const char kTODStreamingPlatformA[] = "TODPLATFORM1";
constexpr const char kTODStreamingPlatformB[] = "TODPLATFORM2";
// True for those platform names, ignoring case; false for every other one (this build's own).
bool NeedsSeperateTODStreamingFile(const char *platform);
void ApplyTimeOfDayTickOver();
void TickOverTimeOfday();

// A hook of the live world-editing tool; nothing to connect to.
void EstablishRemoteQuarnelConnection();

void World_Init();
void World_Shutdown();
void World_Service();
void World_RestoreProps();
// Releases the model when its scenery instance is excluded from races (bit 0x4).
void HideNonRaceSmackable(IModel *model);

// The skid sets of a drift race and of any other.
constexpr int kDriftRaceSkids = 512;
constexpr int kNormalRaceSkids = 128;

// Receives the name of each call World_Init, World_Shutdown, World_Service and
// World_RestoreProps make, as they make it; null (the default) records nothing.
typedef void (*WorldCallLogHook)(const char *call);
void WorldSetCallLog(WorldCallLogHook hook);
