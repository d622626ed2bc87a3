// The script hooks of the HUD, camera, cut-scene and audio tables, and the development tables
// ("Debug", "Demo", "Movie") whose hooks do nothing in this system but one.
#include "audio/sound_control.h"
#include "base/bstring.h"
#include "base/string_hash.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "gameplay/gtrigger.h"
#include "gameplay/iplayer.h"
#include "gameplay/lua_hooks.h"
#include "hud/hud_elements.h"
#include "main/event_queue.h"
#include "speech/speech_manager.h"
#include "ui/language.h"

#include <cstring>

namespace
{
// The look of a script's generic HUD message.
constexpr unsigned int kScriptMessageScript = 0x8AB83EDBu;
// The moment sound of a challenge's camera.
constexpr unsigned int kChallengeMomentKey = 0x76221F3Du;
// The development switch that turns every cut-scene request into one finished at once.
constexpr bool kDisableNIS = false;

IGenericMessage *FirstPlayersMessage()
{
    IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    return FindHudElement<IGenericMessage>(player != nullptr ? player->GetHud() : nullptr);
}

void ShowScriptMessage(const char *text)
{
    if (IGenericMessage *message = FirstPlayersMessage())
        message->RequestGenericMessage(text, false, kScriptMessageScript, 0, 0, GenericMessage_Priority_1);
}

// The game-flow sound states scripts may switch, with the sound control state each also switches.
struct AudioFlag
{
    const char *name;
    int state;
    int controlState; // -1: none
    const char *reason;
};
const AudioFlag kAudioFlags[] = {
    {"eNIS_Start", eNIS_Start, -1, nullptr},
    {"eNIS_321GO", eNIS_321GO, -1, nullptr},
    {"eNIS_Busted", eNIS_Busted, -1, nullptr},
    {"eNIS_EndofRace", eNIS_EndofRace, SNDSTATE_NIS_INTRO, "LuaCall:end of race"},
    {"eFE_PostRaceScreen", eFE_PostRaceScreen, -1, nullptr},
    {"eFE_CameraScreen", eFE_CameraScreen, SNDSTATE_PAUSE, "LuaCall:fe cam"},
    {"eLOAD_GeneralLoading", eLOAD_GeneralLoading, SNDSTATE_OFF, "LuaCall:loading"},
    {"eLOAD_BustedLoading", eLOAD_BustedLoading, SNDSTATE_MINILOAD, "LuaCall:bust load"},
    // Outside the table of states: the event changes nothing.
    {"eMAX_GameFlowStates", NUM_GAMEFLOW_SND_STATES, -1, nullptr},
};
} // namespace

void HUD_ShowMessage(const char *languageString)
{
    if (languageString == nullptr || languageString[0] == '\0')
        return;
    static const char kPrefix[] = "LANGUAGE_";
    const char *label = languageString;
    if (std::strncmp(label, kPrefix, sizeof(kPrefix) - 1) == 0)
        label += sizeof(kPrefix) - 1;
    if (IGenericMessage *message = FirstPlayersMessage())
    {
        const char *text = GetTranslatedString(bStringHash(label));
        message->RequestGenericMessage(text != nullptr ? text : "", false, kScriptMessageScript, 0, 0,
                                       GenericMessage_Priority_1);
    }
}

void HUD_ShowTimeExtension(float seconds)
{
    new EShowTimeExtension(IPlayer::First(PLAYER_LOCAL), seconds);
}

void Game_ShowPauseMenu()
{
    new EPause(0, 0, 0);
}

void Game_DoFade()
{
    new EFadeScreenOn(false);
}

void Camera_SetGenericCamera(const char *groupName, const char *trackName)
{
    // The script's names go with the script's heap: the event keeps copies to its drain, made before
    // anything else is allocated behind it.
    ECinematicMoment *cinematic = new ECinematicMoment(groupName, trackName, 0.0f);
    cinematic->fGenericGroupName = EventManager::EmbedField<char>(cinematic, cinematic->fGenericGroupName);
    cinematic->fGenericTrackName = EventManager::EmbedField<char>(cinematic, cinematic->fGenericTrackName);
    if (groupName == nullptr || trackName == nullptr || std::strcmp(groupName, "Cinematics") != 0 ||
        std::strcmp(trackName, "Challenge") != 0)
        return;
    const UMath::Vector4 zero = {0.0f, 0.0f, 0.0f, 0.0f};
    MGamePlayMoment moment(zero, zero, zero, 0, kChallengeMomentKey);
    moment.SetPort(UCrc32(stringhash32("MomentStrm")));
    moment.Deliver();
}

void NIS_Play(GRuntimeInstance *startMarker, const char *animName, const char *animType, int cameraTrack,
              const char *preMovie, const char *postMovie)
{
    if (kDisableNIS || animName == nullptr || animName[0] == '\0')
    {
        // The name is empty here: the posted message holds a literal, never the script's string,
        // which is gone by the drain.
        MNISComplete("").Post(UCrc32("Gameplay"));
        return;
    }
    GMarker *marker = startMarker != nullptr && startMarker->GetType() == GMarker::kType
                          ? static_cast<GMarker *>(startMarker)
                          : nullptr;
    new EPlayRaceNIS(marker, animName, animType, 0, cameraTrack, preMovie, postMovie);
}

void Audio_SetFlag(const char *flagName, bool value)
{
    if (flagName == nullptr)
        return;
    for (const AudioFlag &flag : kAudioFlags)
    {
        if (std::strcmp(flag.name, flagName) != 0)
            continue;
        new ESndGameState(flag.state, value);
        if (flag.controlState >= 0)
            SetSoundControlState(value, static_cast<eSNDCTLSTATE>(flag.controlState), flag.reason);
        return;
    }
}

bool Audio_IsCopSpeechPlaying()
{
    return Speech::Manager::IsPlaying(Speech::COPSPEECH_MODULE);
}

// Shows a fixed warning whatever it is given.
void Debug_ShowScreenMessage(const char *, float)
{
    ShowScriptMessage("ERROR - Debug.ShowScreenMessage");
}

// Development hooks without effect in this system.
void Movie_PlayHackE3FMV() {}
void Debug_Print(const char *) {}
void Debug_PrintInstance(GRuntimeInstance *) {}
void Debug_Assert(bool, const char *) {}
void Demo_SetRaceCompleteForFE(GRuntimeInstance *) {}
void Demo_StorePursuitRepForFE(GRuntimeInstance *) {}
