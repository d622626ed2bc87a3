#pragma once
// JVXSound: the game's one sound manager, g_pJVXSound (null until InitializeSoundDriver). Made
// once at start-up in the audio pool, it starts the sound library and the sound framework (mix
// master, stitched-sample player, cut-scene rev manager, the state managers in their 13-slot
// table), loads and releases the banks of the front end and of the game, moves the audio through
// the game's modes, routes the interface sounds, hooks the cut-scene audio and runs the audio's
// frame update. While sound is off (from the start or after a library that could not start) every
// entry point does nothing and the bank loads complete at once. Main thread only.
#include "attrib/attrib_classes.h"
#include "audio/audio_memory.h"
#include "audio/snd8_wrapper.h"
#include "main/event.h"

class JVXS_StreamManager;
class KRZMixMaster;
class cSTICH_PlayBack;
class CSTATEMGR_Base;
class CSTATE_Base;
class SFX_Base;
class SndBase;
class JVXCommon;
class RUDAvaziDev;
class JVX_CarState;
class JVX_HeliState;
class GRaceParameters;
struct AudioSettings;
namespace Vexil
{
struct _h_HHANDLER__;
}
enum eMAINMAPSTATES : int;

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

enum e3DPlayerMix
{
    JVXS3D_SINGLE_PLAYER_MIX = 0,
    JVXS3D_TWO_PLAYER_MIX = 1,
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

// Interface sound triggers: 0..22 the common sounds, 23..159 the front end's. Some values have
// no enumerator and some share one (12, 89); the names are also the messages that play them.
// A fixed type: the front end passes any trigger number, and those out of range are refused.
enum eMenuSoundTriggers : int
{
    UISND_NONE = -1,
    UISND_COMMON_UP = 0,
    UISND_COMMON_DOWN = 1,
    UISND_COMMON_LEFT = 2,
    UISND_COMMON_RIGHT = 3,
    UISND_COMMON_SELECT = 4,
    UISND_COMMON_BACK = 5,
    UISND_COMMON_START_PAUSE = 6,
    UISND_COMMON_WRONG = 7,
    UISND_COMMON_DLGBOX_IN = 10,
    UISND_COMMON_DLGBOX_OUT = 11,
    UISND_COMMON_SCROLL_START = 12,
    UISND_COMMON_COOL_DOWN_FLIP = 12,
    UISNN_HUD_ENGAGE_MAIL_POPUP = 13, // spelt so by the system
    UISND_2DAYS_MOVIE_SCREEN = 14,
    UISND_HUD_ENGAGE_DPAD = 15,
    UISND_HUD_ENGAGE_MAIL = 16,
    UISND_MILESTONE_REWARD_SYMBOL_ON = 17,
    UISND_MILESTONE_REWARD_SYMBOL_MOVE = 18,
    UISND_ENTER_TRIGGER = 19,
    UISND_MAP_LOCK_TARGER = 20,
    UISND_MAP_ZOOM_IN = 21,
    UISND_MAP_ZOOM_OUT = 22,
    UISND_COMMON_MAX_NUM = 23,
    UISND_CARSEL_BASSLOOP_RESERVED00 = 24,
    UISND_CARSEL_BASSLOOP_RESERVED01 = 25,
    UISND_CARSEL_CAMROTATE = 26,
    UISND_CARSEL_CAMROTATE_RESERVED00 = 27,
    UISND_CARSEL_CAMROTATE_RESERVED01 = 28,
    UISND_CUST_INST_PAINT = 38,
    UISND_CUST_PAINT_COLOUR_LEFT = 39,
    UISND_CUST_PAINT_COLOUR_RIGHT = 40,
    UISND_CUST_PAINT_TYPE_LEFT = 41,
    UISND_CUST_PAINT_TYPE_RIGHT = 42,
    UISND_FENNNEW_KBTYPE = 46,
    UISND_FENNNEW_ENTER = 47,
    UISND_FENNNEW_DELETE = 48,
    UISND_CUST_INST_EXHAUST = 49,
    UISND_CUST_INST_GENERIC = 50,
    UISND_CUST_INST_TURBO = 51,
    UISND_CUST_INST_NOS = 52,
    UISND_CUST_INST_TRANSMISSION = 53,
    UISND_CUST_INST_TIRES = 54,
    UISND_JV_MSGR_OPEN = 74,
    UISND_JV_MSGR_LOGOFF = 75,
    UISND_JV_MSGR_CHAT_REQ = 85,
    UISND_JV_MSGR_MAIL_RECEIVE = 86,
    UISND_JV_MSGR_CHALLENGE_REQ = 87,
    UISND_MAIN_MENU = 88,
    UISND_MAIN_SUB = 89,
    UISND_BUSTED_SCREEN = 89,
    UISND_IMPOUNDED = 90,
    UISND_RAPSHEET_LOGIN = 103,
    UISND_RAPSHEET_LOGIN2 = 104,
    UISND_RAPSHEET_MAIN = 105,
    UISND_RAPSHEET_SUMMARY = 106,
    UISND_RAPSHEET_VEHICLE = 107,
    UISND_RAPSHEET_SELECT = 108,
    UISND_RAPSHEET_BACKUP = 109,
    UISND_RAPSHEET_MOVE_BAR_UP = 110,
    UISND_RAPSHEET_MOVE_BAR_DOWN = 111,
    UISND_RAPSHEET_CTS = 112,
    UISND_RAPSHEET_INFRAC = 113,
    UISND_RAPSHEET_PD = 114,
    UISND_RAPSHEET_RANKINGS = 115,
    UISND_RAPSHEET_RANKING_DETAIL = 116,
    UISND_RAPSHEET_TEP = 117,
    UISND_RAPSHEET_EXIT = 118,
    UISND_MAIN_MENU_ENTER = 123,
    UISND_MAIN_MENU_EXIT = 124,
    UISND_MAIN_SUB_ENTER = 125,
    UISND_MAIN_SUB_EXIT = 126,
    UISND_MC_MAIN_ENTER = 127,
    UISND_BLACKLIST_ENTER = 128,
    UISND_BLACKLIST_EXIT = 129,
    UISND_BIO_ENTER = 130,
    UISND_BIO_EXIT = 131,
    UISND_BIO_TO_RIVALCAR_EXIT = 132,
    UISND_CUST_MAIN_ENTER = 133,
    UISND_CUST_ENTER = 134,
    UISND_CUST_EXIT = 135,
    UISND_SHOWCASE_ENTER = 136,
    UISND_SHOWCASE_EXIT = 137,
    UISND_QUICKRACE_BRIEF_ENTER = 138,
    UISND_QUICK_GAMBLE_BLIP = 139,
    UISND_RACESHEET_ENTER = 140,
    UISND_RACESHEET_EXIT = 141,
    UISND_TRACK_SELECT_ENTER = 142,
    UISND_QUICK_BRIEF_EXIT = 143,
    UISND_QUICK_RACE_CAR_ON = 144,
    UISND_CAR_SEL_TO_SHOWCASE = 145,
    UISND_CHAL_SER_ENTER = 146,
    UISND_CAR_SELECT_ENTER = 147,
    UISND_SAFEH_MARK_CONGRATS_OFF = 148,
    UISND_RANDOMIZE_BUTTON = 149,
    UISND_SAFEH_MARK_ENTER = 150,
    UISND_SAFEH_MARK_SPIN_COIN = 151,
    UISND_CHAL_SER_EXIT = 152,
    UISND_MAP_REPOSITION = 153,
    UISND_OPTION_MENU_ENTER = 154,
    UISND_OPTION_MENU_EXIT = 155,
    UISND_RIVAL_BIO_OFF = 156,
    UISND_BIO_ENTER2 = 157,
    UISND_RIV_BIO_CLOUD_ON = 158,
    UISND_RIV_BIO_LOGO_FLY_IN = 159,
    UISND_FRONTEND_MAX_NUM = 160,
    UISND_FIRST_FE = 23,
    UISND_LAST = 159,
};

// The module state the frame update and the mode changes share.
extern bool DisableSoundUpdate;                 // the frame update does nothing after its first guards
extern bool gb_DORESTART_RACE;                  // a race restart waits for the next update
extern bool gb_Is321;                           // ... with the 3-2-1 countdown
extern bool bIsAnFEToIngameTransition;          // set by the in-game load, cleared by InitializeInGame
extern bool bHasStartNewGameOccured;            // a game play started since the in-game load
extern bool bIsMapInQueuedFileLoad;             // a main mix map was asked for and is not ready yet
extern int gnHasStartLoadFEBeenProcessed;       // updates still to skip after a front-end load
extern bool gbHasStartNewGamePlayBeenProcessed; // skip the update after a game-play start
extern bool gIsPauseForPause;
extern bool bHasDataLoadOccured; // in-game banks are loaded
extern unsigned int SoundRandomSeed;
extern float g_SliderValue;

using SndLoadCallback = void (*)(int param);

class JVXSound : public AudioMemBase
{
  public:
    static constexpr int kNumStateMgrs = 13;
    static constexpr unsigned int kAudioWorldTestEventID = 0xF2D10992u;
    static constexpr int kAudioWorldTestPriority = 6;
    // Bounded wait of the unloads: updates of 0.1 s before pending loads are given up.
    static constexpr int kMaxUnloadWaitUpdates = 600;

    JVXSound();
    ~JVXSound() override;

    // Start-up.
    void InitializeDriver();
    void InitializeSoundBootLoad();
    void RefreshLocalAttr();
    // The locale index of a language: French 1, German 2, Italian 3, Spanish 4, Japanese 5,
    // any other 0.
    static int LocaleIndex(int language);

    // Mode changes.
    void LoadFrontEndSoundBanks(SndLoadCallback callback, int callback_param);
    void UnloadFrontEndSoundBanks();
    void LoadInGameSoundBanks(SndLoadCallback callback, int callback_param);
    void UnLoadInGameSoundBanks();
    void StartNewGamePlay();
    void InitializeFrontEnd();
    void InitializeInGame();
    void ReStartRace(bool bIs321);
    void CloseSound();
    void CommitAssets();
    void StartSND11() {}
    void StopSND11() {}

    // One frame of the game's audio, t seconds.
    void Update(float t);
    bool AreResourceLoadsPending();

    CSTATE_Base *GetPlayerTunerCar(int nindex);
    float GetCurMusicVolume();
    void UpdateVolumes(AudioSettings *paudiosettings, float NewValue);
    // Nothing to redo: the master-volume controller reads the current settings every frame.
    void ReInitMasterVolumes() {}
    eSndAudioMode GetDefaultPlatformAudioMode();
    eSndAudioMode SetAudioModeFromMemoryCard(eSndAudioMode mode);
    bool IsPlayingCarSounds() const { return bPlayCarSounds; }
    void SetCarSoundPlayback(bool on) { bPlayCarSounds = on; }

    // The front end's licensed music, delivered at once to the music object; nIndex has no effect.
    void PlayFEMusic(int nIndex);
    void PlayUISoundFX(eMenuSoundTriggers etriggertype);
    void StopUISoundFX(eMenuSoundTriggers etriggertype);
    void SetPlexoName(const char *pcsAllocName);
    void SetPlexoName(SndBase *psndbase, const char *typeName, int objectID);
    void SetSFXBaseObject(SFX_Base *psb, eMAINMAPSTATES estate, int ntype, int instance);
    // The running race's parameters, else the race database's start-up race, else null.
    static const GRaceParameters *CurrentRace();
    static int Random(int range);
    static float Random(float range);

    // Sound objects by object id: manager bits 16-23, state bits 11-15, object bits 4-10, kind
    // bits 29-31 (0x40000000 a sound object, 0x60000000 a controller).
    SFX_Base *GetSFXBase_Object(int nID);
    SndBase *GetSndBase_Object(int nID);

    // The mixer's callbacks.
    static int *GetPointerCallback(int nid);
    static void SetSFXOutCallback(int nid, int *ptr);
    static int SetSFXInputCallback(int nid, int *ptr);
    static int GetStateRefCount(int nstate);
    static void MixMapReadyCallback();
    void AttachPlayerCars();

    // Helicopter and car states.
    CSTATE_Base *SpawnHelicopter(JVX_HeliState *pHeli);
    void DestroyJVXHeli(JVX_HeliState *pHeli);
    void DestroyJVXCar(JVX_CarState *pCar);

    // Cut-scene hooks.
    void QueueNISStream(unsigned anim_id, int camera_track_number, void (*setmstimecb)(unsigned, int));
    bool IsNISStreamQueued();
    void PlayNIS();
    void NISFinished();
    void QueueNISButtonThrough(unsigned anim_id, int camera_track_number);
    void START_321Countdown();

    bool bPlayCarSounds = true;
    // The sound takes its camera snapshot at the next camera flash.
    bool bPlayCameraSnapShot = false;
    AudioSettings *m_pCurAudioSettings = nullptr;
    bool m_bPause_MainFNG = false; // a pause-menu screen is up (kept by FESoundControl)
    const char *m_pcsPlexoName = "SOUND";
    void *m_pNewSongInfoSt = nullptr;
    RUDAvaziDev *m_pFESnd = nullptr;
    JVXCommon *m_pCmnSnd = nullptr;
    e3DPlayerMix m_ePlayerMixMode = JVXS3D_SINGLE_PLAYER_MIX;
    eSndGameMode m_eSndGameMode = SND_MODE_NONE;
    eSndGameMode m_prevSndGameMode = SND_MODE_NONE;
    JVXSND8Wrapper *m_pJVXSND8Wrapper = nullptr;
    JVXS_StreamManager *m_pStreamManager = nullptr; // while front-end or in-game banks are loaded
    KRZMixMaster *m_pKRZMixMaster = nullptr;
    cSTICH_PlayBack *m_pSTICH_Playback = nullptr;
    Attrib::Gen::audiosystem *mAttributes = nullptr;
    Attrib::Gen::audiosystem *mLocalAttr = nullptr;
    Vexil::_h_HHANDLER__ *mmsgMRestartRace = nullptr; // nothing in this build registers one
    int mEventID = 0;
    Event::StaticData mData{kAudioWorldTestEventID};
    CSTATEMGR_Base *m_pStateMgr[kNumStateMgrs] = {};
    char m_PlexoNameBuffer[32] = {};

    // Repeats the 0.1-s update and the queued files while loads are pending, at most
    // kMaxUnloadWaitUpdates times; then the pending loads are given up and reported. The bank
    // loader's unloads wait through it too.
    void WaitForPendingLoads();

  private:
    void SetGameMode(eSndGameMode mode);
    void UnloadAllSndData();
    void ClearAllCtlStatesUnlessSystemHUD();
    void StopStreamChannels(bool allTypes, bool resume);
    void LeaveWorldForRestart();
    void SetMusicPlayerMixFlag();
    void RemoveWorldTestTask();
    CSTATE_Base *GetState(int nID);
};

extern JVXSound *g_pJVXSound; // null until sound starts
