#pragma once
// JVXSound: the game's one sound manager, g_pJVXSound (null until sound starts), as the rest of
// the game and the sound control states reach it: its frame update, the start and stop of its
// in-game task, its view of the game (the sound game mode), the pause-menu flag the front-end
// screens keep, and the stream manager that exists while front-end or in-game banks are loaded.
// TODO: the game audio framework completes this class (set-up, loads, the frame update, modes);
// until then nothing creates it and it carries only what its callers need.
class JVXS_StreamManager;

// The sound's view of the game.
enum eSndGameMode
{
    SND_MODE_NONE = 0,
    SND_FRONTEND = 1,
    SND_DRAGRACE = 2,
    SND_DRIFTRACE = 3,
    SND_SMOKESHOW = 4,
    SND_STREETRACE = 5,
    SND_CHALLENGERACE = 6,
    SND_FREEROAM = 7,
    SND_CARSHOW = 8,
    SND_LOADING_SCREEN = 9,
    SND_PURSUITBREAKER = 10,
};

// The game's sound game states: one control input of the mixer and state objects each, 0x7FFF
// while the state is on and 0 while it is off, read by the sound framework every frame.
enum eGameFlowSndState
{
    eSYS_Error = 0,
    eFMV_Active = 1,
    eNIS_Start = 2,
    eNIS_321GO = 3,
    eNIS_Busted = 4,
    eNIS_EndofRace = 5,
    eFE_PostRaceScreen = 6,
    eFE_CameraScreen = 7,
    eFE_PauseMenu = 8,
    eFE_DontGetBustedFor = 9,
    eLOAD_GeneralLoading = 10,
    eLOAD_BustedLoading = 11,
    eFE_DemoCongrats = 12,
    eFE_SMSMessaging = 13,
    eFE_RaceOver = 14,
    NUM_GAMEFLOW_SND_STATES = 15,
};
constexpr int kGameFlowSndStateOn = 0x7FFF;
extern int GameFlowSndState[NUM_GAMEFLOW_SND_STATES];

enum eMenuSoundTriggers
{
    UISND_COMMON_SELECT = 4,
};

class JVXSound
{
  public:
    // One frame of the game's audio, seconds of real time.
    // TODO: the game audio framework runs the frame's 13 steps here; until then the sound only
    // counts its updates and keeps the last step.
    void Update(float realSeconds);
    int mNumUpdates = 0;
    float mLastUpdateSeconds = 0.0f;
    void StartSND11() { mStarted = true; }
    void StopSND11() { mStarted = false; }
    bool AreResourceLoadsPending() { return false; }
    // Starts loading the sound assets requested so far.
    void CommitAssets();
    // The game audio starts over for free roam.
    // TODO: the game audio framework prepares the streams, managers, banks and mix map here; until
    // then the sound only counts the new sessions.
    void StartNewGamePlay() { ++mNewGamePlays; }
    int mNewGamePlays = 0;
    // TODO: the game audio framework plays the menu sound bank's effect; until then the sound
    // only counts what was asked for.
    void PlayUISoundFX(eMenuSoundTriggers trigger)
    {
        mLastUISound = trigger;
        ++mUISoundsPlayed;
    }
    eMenuSoundTriggers mLastUISound = UISND_COMMON_SELECT;
    int mUISoundsPlayed = 0;
    // Queues a button press through the cut-scene named by its hash.
    // TODO: the game audio framework passes it to the cut-scene's sound; until then the last one
    // queued and the count are kept.
    void QueueNISButtonThrough(unsigned int nisHash, int button)
    {
        mLastButtonThroughHash = nisHash;
        mLastButtonThroughButton = button;
        ++mNumButtonThroughs;
    }
    unsigned int mLastButtonThroughHash = 0;
    int mLastButtonThroughButton = 0;
    int mNumButtonThroughs = 0;

    // The race starts over: the music stops and the streams and state managers start again;
    // countdown says whether the restarted race begins with the 3-2-1 countdown.
    // TODO: the game audio framework stops, purges and resumes the four stream channels and resets
    // the state managers; until then the music-stop state is switched on and the restart kept.
    void ReStartRace(bool countdown);
    bool mRestartCountdown = false;
    int mNumRaceRestarts = 0;

    bool mStarted = false;

    // A pause-menu screen is up (kept by FESoundControl).
    bool m_bPause_MainFNG = false;
    eSndGameMode m_eSndGameMode = SND_MODE_NONE;
    eSndGameMode m_prevSndGameMode = SND_MODE_NONE;
    // Exists only while front-end or in-game banks are loaded.
    JVXS_StreamManager *m_pStreamManager = nullptr;
};

extern JVXSound *g_pJVXSound; // null until sound starts
