#pragma once
// What the layers below ask of the game sound as a whole: pausing it for a reason and switching
// the sound control states, such as the disc-error state, on and off.
// TODO: the game audio framework completes this (the mixer's pause and the control states'
// effect on the sound); until then both only keep which reasons and states are on.

enum eSNDPAUSE_REASON
{
    ePAUSE_ERROR = -1,
    eSNDPAUSE_QUITTOFE = 3,
};

enum eSNDCTLSTATE
{
    SNDSTATE_OFF = 0,
    SNDSTATE_PAUSE = 1,
    SNDSTATE_NIS_INTRO = 7,
    SNDSTATE_STOP_MUSIC = 12,
    SNDSTATE_MINILOAD = 14, // a short load under the fade screen
    SNDSTATE_ERROR = 16,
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

void SoundPause(bool pause, eSNDPAUSE_REASON reason);
bool IsSoundPaused(eSNDPAUSE_REASON reason);
void SetSoundControlState(bool on, eSNDCTLSTATE state, const char *name);
bool IsSoundControlStateOn(eSNDCTLSTATE state);

// The front end's sound for one of its moments ("Game_StartRace" as a race starts).
// TODO: the game audio framework completes this (the front-end sound states and music cues);
// until then it does nothing.
void FESoundControl(bool on, const char *moment);

enum eMenuSoundTriggers
{
    UISND_COMMON_SELECT = 4,
};

// The game sound's own object, created by the sound start-up.
// TODO: the game audio framework completes this class; until then nothing creates it.
class JVXSound
{
  public:
    void Update(float realSeconds);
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
    void ReStartRace(bool countdown)
    {
        SetSoundControlState(true, SNDSTATE_STOP_MUSIC, "ReStartRace");
        mRestartCountdown = countdown;
        ++mNumRaceRestarts;
    }
    bool mRestartCountdown = false;
    int mNumRaceRestarts = 0;

    bool mStarted = false;
};

extern JVXSound *g_pJVXSound; // null until sound starts
