#pragma once
// Sound control states: the rest of the game tells audio what it is doing (a pause menu is up, a
// movie plays, a cut-scene runs, a load, a disc error) by switching named states on and off;
// several may be on at once. From the states on, audio derives the suppressed sound categories
// (the SFX states), which pause and resume the game's stream channels, and whether sound is
// paused. Front-end screens switch states just by being shown (FESoundControl). Main thread only.
#include "audio/jvx_sound.h"

#include <cstdint>

enum eSNDPAUSE_REASON
{
    ePAUSE_ERROR = -1,
    eSNDPAUSE_PAUSEMENU = 0,
    eSNDPAUSE_SIMSTATE_IDLE = 1,
    eSNDPAUSE_SIMSTATE_INIT = 2,
    eSNDPAUSE_SIMSTATE_ACTIVE = 3,
    eSNDPAUSE_MEMCARD = 4,
    eSNDPAUSE_ONLINE = 5,
    eSNDPAUSE_MOVIE = 6,
    eSNDPAUSE_STARTNEWGAME = 7,
    eSNDPAUSE_QUITTOFE = 8,
    eSNDPAUSE_NISON = 9,
    eSNDPAUSE_PHOTOFINISH = 10,
    eSNDPAUSE_SMS_MESSAGE = 11,
};

// Bit numbers of the control-state mask.
enum eSNDCTLSTATE
{
    SNDSTATE_OFF = 0,
    SNDSTATE_PAUSE = 1,
    SNDSTATE_INGAME = 2,
    SNDSTATE_FE = 3,
    SNDSTATE_FE_UPSCREEN = 4,
    SNDSTATE_FE_SMS_MESSAGE = 5,
    SNDSTATE_NIS_STORY = 6,
    SNDSTATE_NIS_INTRO = 7,
    SNDSTATE_NIS_321 = 8,
    SNDSTATE_NIS_BLK = 9,
    SNDSTATE_NIS_ARREST = 10,
    SNDSTATE_FMV = 11,
    SNDSTATE_STOP_MUSIC = 12,
    SNDSTATE_GAMESTARTRACE = 13,
    SNDSTATE_MINILOAD = 14, // a short load under the fade screen
    SNDSTATE_FADEOUT = 15,
    SNDSTATE_ERROR = 16,
    SNDSTATE_SYSTEM_HUD = 17,
    MAX_SNDCTL_STATES = 18,
};

// Bit numbers of the SFX-state mask: a set bit means the category is suppressed.
enum eSFX_STATE
{
    SFX_STATE_MUSIC = 0,
    SFX_STATE_SPEECH = 1,
    SFX_STATE_NIS = 2,
    SFX_STATE_PLAYER_CAR = 3,
    SFX_STATE_AI_CAR = 4,
    SFX_STATE_SFX = 5,
    SFX_STATE_FE_SFX = 6,
    SFX_STATE_FE_UPDATE_SCREEN = 7,
    SFX_STATE_NIS_INTRO = 8,
    SFX_STATE_NIS_321 = 9,
    SFX_STATE_NIS_STORY = 10,
    SFX_STATE_NIS_ARREST = 11,
    SFX_STATE_FADE_OUT = 12,
    MAX_SFX_STATE = 13,
};

// The SFX states each control state suppresses, indexed by control state.
extern const uint32_t g_CtlStateActions[MAX_SNDCTL_STATES];
// The control states on (bit n: state n), the SFX states they suppress, and both before the last
// change.
extern uint32_t g_ActiveCtlStates;
extern uint32_t g_PrevActiveCtlStates;
extern uint32_t g_ActiveSFXStates;
extern uint32_t g_PrevActiveSFXStates;
// Master switch: while 0 no control state changes.
extern int RUN_SOUND_STATE;
// OFF, PAUSE, FE, FE_UPSCREEN, FE_SMS_MESSAGE, FMV, MINILOAD, ERROR and SYSTEM_HUD.
constexpr uint32_t kSndPausedCtlStates = 0x3483B;

// Whether any control state of the paused set is on.
bool g_JVXIsPaused();
// Accepted from the UI, movie player, cut-scenes and loaders; the control states do the pausing.
void SoundPause(bool bpause, eSNDPAUSE_REASON esndpause);
// Switches a control state on or off (Reason is the caller's, for its log). Ignored while sound is
// off, before the sound manager exists or while RUN_SOUND_STATE is 0, and when the state already
// is as asked. Pauses or resumes the music, cop-speech and cut-scene channels whose category
// changed; the error state also runs one sound update of 0.1 s at once.
void SetSoundControlState(bool bON, eSNDCTLSTATE esndstate, const char *Reason);
inline bool IsSoundControlStateOn(eSNDCTLSTATE state)
{
    return state >= 0 && state < MAX_SNDCTL_STATES && (g_ActiveCtlStates & (1u << state)) != 0;
}
// A front-end screen shown (bOn) or gone, by its UI package name, or "Game_StartRace" as a race
// starts: switches the control states its kind of screen stands for.
void FESoundControl(bool bOn, const char *name);
