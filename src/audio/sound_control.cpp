/*
 * Turns requests to switch named control states on or off into two bit masks, then pauses or
 * resumes stream channels to match. A request comes straight to SetSoundControlState or through
 * FESoundControl, which sorts a screen's package name into a group and the group into states. An
 * accepted change saves the old masks, rebuilds the suppressed categories from the states still
 * on, and acts on the difference between old and new. The masks are plain globals without a lock,
 * so the order of calls decides which channels switch and when.
 */
#include "audio/sound_control.h"

#include "attrib/attrib_key.h"
#include "audio/snd_stream_manager.h"
#include "audio/sound_switches.h"
#include "main/config_item.h"
#include "speech/speech_manager.h"
#include "speech/speech_module.h"

namespace
{
constexpr uint32_t Sfx(eSFX_STATE state)
{
    return 1u << state;
}
// The all-ones rows also set bits 13 to 31, which nothing reads.
constexpr uint32_t kAllSfx = 0xFFFFFFFFu;
// Bits 0 to 5, 0x3F. SFX_STATE_FE_SFX is bit 6 and stays out, so a pause does not suppress it
// while the FMV row, 0x7F, does.
constexpr uint32_t kPauseSfx = Sfx(SFX_STATE_MUSIC) | Sfx(SFX_STATE_SPEECH) | Sfx(SFX_STATE_NIS) |
                               Sfx(SFX_STATE_PLAYER_CAR) | Sfx(SFX_STATE_AI_CAR) | Sfx(SFX_STATE_SFX);
constexpr uint32_t kCarsSfx = Sfx(SFX_STATE_PLAYER_CAR) | Sfx(SFX_STATE_AI_CAR);
constexpr float kErrorUpdateSeconds = 0.1f;

// The stream channel an SFX state pauses, STYPE_NONE for the states that pause none.
eSTRMTYPE ChannelOf(int sfxState)
{
    switch (sfxState)
    {
        case SFX_STATE_MUSIC:
            return STYPE_MUSIC;
        case SFX_STATE_SPEECH:
            return STYPE_COPSPEECH;
        case SFX_STATE_NIS:
            return STYPE_NISSFX;
        default:
            return STYPE_NONE;
    }
}

// ORs together the table rows of the states that are on, so a category stays suppressed as long as
// one state still asks for it. An empty mask gives 0.
uint32_t SfxStatesOf(uint32_t ctlStates)
{
    uint32_t sfx = 0;
    for (int n = 0; n < MAX_SNDCTL_STATES; ++n)
        if (ctlStates & (1u << n))
            sfx |= g_CtlStateActions[n];
    return sfx;
}

// Pauses the channel of each newly suppressed category and resumes that of each released one,
// in category order.
void SwitchStreamChannels(JVXS_StreamManager *manager)
{
    // The masks have already changed by now; without a manager no channel follows them.
    if (manager == nullptr)
        return;
    // Works on differences only, so a channel is not paused again while its category stays
    // suppressed. Going from 0x3F to 0x7F changes just bit 6, which belongs to no channel.
    uint32_t changed = g_ActiveSFXStates ^ g_PrevActiveSFXStates;
    for (int s = 0; s < MAX_SFX_STATE; ++s)
    {
        if ((changed & (1u << s)) == 0)
            continue;
        JVXS_StreamChannel *channel = manager->GetStreamChannel(ChannelOf(s));
        if (channel == nullptr)
            continue;
        if (g_ActiveSFXStates & (1u << s))
            channel->Pause();
        else
            channel->Resume();
    }
}

// ---- front-end packages ----

enum class FEGroup
{
    // Unlike PhotoPause, this group also records in m_bPause_MainFNG that a pause screen is up,
    // which MemoryCard checks.
    Pause,
    PhotoPause,
    MemoryCard,
    StoryCard,
    // Switches nothing in either game mode.
    Ignored,
    Movie,
    Tutorial,
    PostRace,
    RaceStart,
    RaceSheets,
    // Names found in no table row. In game they count as an update screen; in the front end they
    // do nothing.
    Other,
};

struct FEPackage
{
    const char *name;
    FEGroup group;
};

// An in-game screen that must leave the sound alone needs an Ignored row here, because a name
// without a row falls to FEGroup::Other and switches SNDSTATE_FE_UPSCREEN.
const FEPackage kFEPackages[] = {
    {"Pause_Main.fng", FEGroup::Pause},
    {"Pause_Options.fng", FEGroup::Pause},
    {"Pause_Controller.fng", FEGroup::Pause},
    {"Pause_Performance_Tuning.fng", FEGroup::Pause},
    {"InGamePhotoMaster.fng", FEGroup::PhotoPause},
    {"InGame_MC_Main_GC.fng", FEGroup::MemoryCard},
    {"InGame_MC_Main.fng", FEGroup::MemoryCard},
    {"SixDaysLater.fng", FEGroup::StoryCard},
    {"Mel_vix.fng", FEGroup::Ignored},
    {"FadeScreen.fng", FEGroup::Ignored},
    {"SMS_Message.fng", FEGroup::Ignored},
    {"BUSTED_OVERLAY.fng", FEGroup::Ignored},
    {"InGameDialog.fng", FEGroup::Ignored},
    {"InGameAnyMovie.fng", FEGroup::Movie},
    {"WS_InGameAnyMovie.fng", FEGroup::Movie},
    {"FEAnyMovie.fng", FEGroup::Movie},
    {"WS_FEAnyMovie.fng", FEGroup::Movie},
    {"FEAnyTutorial.fng", FEGroup::Movie},
    {"LS_Logo.fng", FEGroup::Movie},
    {"LS_Logo_hidef.fng", FEGroup::Movie},
    {"LS_PSA.fng", FEGroup::Movie},
    {"CITY_LS_IntroFMV.fng", FEGroup::Movie},
    {"CITY_LS_AttractFMV.fng", FEGroup::Movie},
    {"WS_LS_Logo.fng", FEGroup::Movie},
    {"WS_LS_Logo_hidef.fng", FEGroup::Movie},
    {"WS_LS_PSA.fng", FEGroup::Movie},
    {"WS_LS_IntroFMV.fng", FEGroup::Movie},
    {"WS_CITY_LS_AttractFMV.fng", FEGroup::Movie},
    {"InGameAnyTutorial.fng", FEGroup::Tutorial},
    {"PostRace_MilestoneRewards.fng", FEGroup::PostRace},
    {"PostRace_Pursuit.fng", FEGroup::PostRace},
    {"Game_StartRace", FEGroup::RaceStart},
    {"InGameMilestones.fng", FEGroup::RaceSheets},
    {"InGameBounty.fng", FEGroup::RaceSheets},
    {"InGameRaceSheet.fng", FEGroup::RaceSheets},
};

// Compares hashes, not text, and the first matching row wins. The table's names are hashed again
// on each call, which is cheap enough for screens opening and closing but not meant for a
// per-frame loop.
FEGroup GroupOf(const char *name)
{
    unsigned int hash = Attrib::StringHash32(name);
    for (const FEPackage &package : kFEPackages)
        if (Attrib::StringHash32(package.name) == hash)
            return package.group;
    return FEGroup::Other;
}

// In the front end only the movie-like screens count, as a movie.
void FrontEndSoundControl(bool bOn, FEGroup group)
{
    switch (group)
    {
        case FEGroup::Movie:
        case FEGroup::Tutorial:
        case FEGroup::PostRace:
        case FEGroup::RaceStart:
        case FEGroup::RaceSheets:
            SetSoundControlState(bOn, SNDSTATE_FMV, "FESoundControl");
            break;
        default:
            break;
    }
}

void PurgeCopSpeech()
{
    if (Speech::Module *module = Speech::Manager::GetSpeechModule(Speech::COPSPEECH_MODULE))
        module->PurgeSpeech();
}

// Relies on FESoundControl having checked g_pJVXSound, since the pause cases use it directly.
void InGameSoundControl(bool bOn, FEGroup group)
{
    const char *reason = "FESoundControl";
    switch (group)
    {
        case FEGroup::Pause:
            g_pJVXSound->m_bPause_MainFNG = bOn;
            SetSoundControlState(bOn, SNDSTATE_PAUSE, reason);
            break;
        case FEGroup::PhotoPause:
            SetSoundControlState(bOn, SNDSTATE_PAUSE, reason);
            break;
        case FEGroup::MemoryCard:
            // Over a pause screen the pause is the pause screen's to end.
            if (!g_pJVXSound->m_bPause_MainFNG)
                SetSoundControlState(bOn, SNDSTATE_PAUSE, reason);
            break;
        case FEGroup::StoryCard:
            // With no other state on, PAUSE already stops all three channels and OFF then widens
            // the mask. On the way out, OFF still holds everything while PAUSE ends, so the
            // channels resume once, at the second call.
            SetSoundControlState(bOn, SNDSTATE_PAUSE, reason);
            SetSoundControlState(bOn, SNDSTATE_OFF, reason);
            break;
        case FEGroup::Ignored:
            break;
        case FEGroup::Movie:
            if (bOn)
                SetSoundControlState(true, SNDSTATE_FMV, reason);
            else
            {
                // STOP_MUSIC outlasts the movie: speech and cut-scene sound may resume, but music
                // stays suppressed. In this function it is cleared when a Tutorial or RaceStart
                // entry goes off.
                SetSoundControlState(false, SNDSTATE_FMV, reason);
                SetSoundControlState(true, SNDSTATE_STOP_MUSIC, reason);
            }
            break;
        case FEGroup::Tutorial:
            // Both states go on and off together. As FMV ends first, STOP_MUSIC still holds the
            // music until the second call.
            SetSoundControlState(bOn, SNDSTATE_FMV, reason);
            SetSoundControlState(bOn, SNDSTATE_STOP_MUSIC, reason);
            break;
        case FEGroup::PostRace:
            SetSoundControlState(bOn, SNDSTATE_FE_SMS_MESSAGE, reason);
            break;
        case FEGroup::RaceStart:
            SetSoundControlState(bOn, SNDSTATE_STOP_MUSIC, reason);
            break;
        case FEGroup::RaceSheets:
            // Runs when the sheet opens and again when it closes, ahead of the state change, so
            // cop speech is purged before its channel is paused or resumed.
            PurgeCopSpeech();
            SetSoundControlState(bOn, SNDSTATE_FE_UPSCREEN, reason);
            break;
        case FEGroup::Other:
            SetSoundControlState(bOn, SNDSTATE_FE_UPSCREEN, reason);
            break;
    }
}
} // namespace

// The row position is the eSNDCTLSTATE value, so a new state needs its row at the same index. For
// example, FE_UPSCREEN at index 4 is 0x3F without bit 0 plus bit 7, which is 0xBE: music plays on
// while speech is suppressed.
const uint32_t g_CtlStateActions[MAX_SNDCTL_STATES] = {
    kAllSfx,                                                                              // OFF
    kPauseSfx,                                                                            // PAUSE
    0,                                                                                    // INGAME
    Sfx(SFX_STATE_NIS) | kCarsSfx,                                                        // FE
    (kPauseSfx & ~Sfx(SFX_STATE_MUSIC)) | Sfx(SFX_STATE_FE_UPDATE_SCREEN),                // FE_UPSCREEN
    Sfx(SFX_STATE_NIS) | kCarsSfx | Sfx(SFX_STATE_SFX) | Sfx(SFX_STATE_FE_UPDATE_SCREEN), // FE_SMS_MESSAGE
    Sfx(SFX_STATE_MUSIC) | kCarsSfx | Sfx(SFX_STATE_SFX) | Sfx(SFX_STATE_FE_SFX) |
        Sfx(SFX_STATE_NIS_STORY),                                                              // NIS_STORY
    Sfx(SFX_STATE_MUSIC) | Sfx(SFX_STATE_SFX) | Sfx(SFX_STATE_NIS_INTRO),                      // NIS_INTRO
    Sfx(SFX_STATE_NIS_321),                                                                    // NIS_321
    Sfx(SFX_STATE_MUSIC) | Sfx(SFX_STATE_SPEECH) | Sfx(SFX_STATE_AI_CAR) | Sfx(SFX_STATE_SFX), // NIS_BLK
    kCarsSfx | Sfx(SFX_STATE_SFX) | Sfx(SFX_STATE_NIS_ARREST),                                 // NIS_ARREST
    kPauseSfx | Sfx(SFX_STATE_FE_SFX),                                                         // FMV
    Sfx(SFX_STATE_MUSIC),                                                                      // STOP_MUSIC
    kPauseSfx | Sfx(SFX_STATE_FE_SFX),                                                         // GAMESTARTRACE
    kCarsSfx | Sfx(SFX_STATE_SFX),                                                             // MINILOAD
    Sfx(SFX_STATE_FADE_OUT),                                                                   // FADEOUT
    kAllSfx,                                                                                   // ERROR
    kAllSfx,                                                                                   // SYSTEM_HUD
};
// Catches a renumbering of eSFX_STATE that would move the pause categories out of bits 0 to 5.
static_assert(kPauseSfx == 0x3F && (kPauseSfx | Sfx(SFX_STATE_FE_SFX)) == 0x7F, "the pause and movie rows");

uint32_t g_ActiveCtlStates = 0;
uint32_t g_PrevActiveCtlStates = 0;
uint32_t g_ActiveSFXStates = 0;
uint32_t g_PrevActiveSFXStates = 0;
int RUN_SOUND_STATE = 1;

bool g_JVXIsPaused()
{
    // Suppressing a category is not the same as being paused: STOP_MUSIC is bit 12, outside the
    // mask, so it stops music while this still returns false.
    return (g_ActiveCtlStates & kSndPausedCtlStates) != 0;
}

void SoundPause(bool, eSNDPAUSE_REASON) {}

void SetSoundControlState(bool bON, eSNDCTLSTATE esndstate, const char *)
{
    if (RUN_SOUND_STATE == 0 || g_pJVXSound == nullptr || IsSoundEnabled == 0)
        return;
    // A number outside the mask names no state (and would shift past the word).
    if (esndstate < 0 || esndstate >= MAX_SNDCTL_STATES)
        return;
    uint32_t bit = 1u << esndstate;
    // States are bits, not counters. A second switch-on is ignored, and one switch-off clears the
    // state however many callers turned it on.
    if (((g_ActiveCtlStates & bit) != 0) == bON)
        return;
    // Must be saved before the new masks are worked out, because SwitchStreamChannels compares the
    // two; saved later, they would be equal and no channel would switch.
    g_PrevActiveCtlStates = g_ActiveCtlStates;
    g_PrevActiveSFXStates = g_ActiveSFXStates;
    g_ActiveCtlStates = bON ? (g_ActiveCtlStates | bit) : (g_ActiveCtlStates & ~bit);
    // Rebuilt from all states rather than by clearing this state's row, since rows overlap. With
    // PAUSE and FMV on the mask is 0x7F; switching PAUSE off leaves 0x7F, and nothing resumes
    // under the movie.
    g_ActiveSFXStates = SfxStatesOf(g_ActiveCtlStates);
    SwitchStreamChannels(g_pJVXSound->m_pStreamManager);
    // The game loop stands still under a disc error: one update pauses or resumes the streams
    // and services the library now.
    if (esndstate == SNDSTATE_ERROR)
        g_pJVXSound->Update(kErrorUpdateSeconds);
}

void FESoundControl(bool bOn, const char *name)
{
    if (g_pJVXSound == nullptr)
        return;
    FEGroup group = GroupOf(name);
    // The same package can act differently by mode: a pause screen switches PAUSE in game and
    // nothing in the front end.
    if (g_pJVXSound->m_eSndGameMode == SND_FRONTEND)
        FrontEndSoundControl(bOn, group);
    else
        InGameSoundControl(bOn, group);
}
