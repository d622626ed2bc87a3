#include "core/pad_reader.h"
#include "core/platform.h"
#include "core/systask.h"
#include "host/dvd.h"
#include "host/lg_wheels.h"
#include "host/os_reset.h"
#include "host/os_time.h"
#include "host/pad.h"

#include "audio/sound_control.h"
#include "base/bstring.h"
#include "data/resource_file.h"
#include "input/io_module.h"
#include "input/joylog.h"
#include "main/game_flow.h"
#include "main/global_load.h"
#include "menus/movie_player.h"
#include "profile/memory_card.h"
#include "render/display.h"
#include "track/track_streamer.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"

bool g_discErrorOccured = false;
s32 g_discErrorNumber = 0;

bool bResetButtonPressed = false;
bool bQueuedResetWhileSaving = false;
int ResetMode = -1;
bool bSoftResetComboStarted = false;
OSTick SoftResetComboStartTick = 0;
int NumQueuedResets = 0;

namespace
{
constexpr int kCardTickMs = 16;
constexpr float kSoundUpdateSeconds = 0.1f;
constexpr u8 kHoldSpringSaturation = 180;
constexpr s16 kHoldSpringCoefficient = 180;
// Passes per step of the reading-disc ellipsis.
constexpr unsigned kEllipsisPasses = 16;
constexpr unsigned kEllipsisPassesRacing = 64;
constexpr int kMaxEllipsisDots = 3;

// Indexed by language * GCN_DVD_NUM_STATES + message; texts are in the 8-bit code page.
const char *const kDiscErrorMessages[int(GCN_DVD_NUM_LANGUAGES) * int(GCN_DVD_NUM_STATES)] = {
    // English
    "The Disc Cover is open.  ^If you want to continue the game, ^please close the Disc Cover.",
    "Please insert the ^Ortavel\x99 Kestrune Game Disc.",
    "Please insert the ^Ortavel\x99 Kestrune Game Disc.",
    "The Game Disc could not be read. ^Please read the Nintendo GameCube ^Instruction Booklet for more information.",
    "An error has occurred. Turn the power off ^and refer to the Nintendo GameCube Instruction ^Booklet for further "
    "instructions.",
    "Loading...",
    // French
    "Le couvercle est ouvert. ^Pour continuer \xE0 jouer, ^veuillez fermer le couvercle.",
    "Veuillez ins\xE9rer le disque ^Ortavel\x99 Kestrune.",
    "Veuillez ins\xE9rer le disque ^Ortavel\x99 Kestrune.",
    "La lecture du disque a \xE9"
    "chou\xE9. ^Veuillez vous r\xE9"
    "f\xE9rer au manuel d'instructions ^Nintendo GameCube pour de plus amples informations.",
    "Une erreur est survenue. Eteignez la console ^et r\xE9"
    "f\xE9rez-vous au manuel d'instructions Nintendo ^GameCube pour de plus amples informations.",
    "Chargement...",
    // German
    "Der Disc-Deckel ist ge\xF6"
    "ffnet.^Bitte den Disc-Deckel schlie\xDF"
    "en,^um mit dem Spiel fortzufahren.",
    "Bitte die^Ortavel\x99 Kestrune-Game Disc einlegen.",
    "Bitte die^Ortavel\x99 Kestrune-Game Disc einlegen.",
    "Diese Game Disc kann nicht gelesen werden.^ Bitte Bedienungsanleitung^des Nintendo GameCube lesen,^ um weitere "
    "Informationen zu erhalten. ",
    "Ein Fehler ist aufgetreten. Bitte den^Nintendo GameCube ausschalten und die^Bedienungsanleitung lesen, um weitere "
    "^Informationen zu erhalten.",
    "L\xE4"
    "dt...",
    // Italian
    "Il coperchio del disco \xE8 aperto.^Se vuoi proseguire nel gioco, chiudi il coperchio del disco.",
    "Inserisci il disco di gioco di Ortavel\x99 Kestrune.",
    "Inserisci il disco di gioco di Ortavel\x99 Kestrune.",
    "Impossibile leggere il disco di gioco.^Consulta il manuale d'istruzioni del^Nintendo GameCube per ulteriori "
    "indicazioni.",
    "Si \xE8 verificato un errore. Spegni (OFF) ^e controlla il manuale d'istruzioni del Nintendo GameCube ^per "
    "ulteriori indicazioni.",
    "Caricamento...",
    // Spanish
    "La cubierta del disco est\xE1 abierta. ^Si quieres continuar la partida, cierra^la cubierta del disco.",
    "Introduce el disco^Ortavel\x99 Kestrune.",
    "Introduce el disco^Ortavel\x99 Kestrune.",
    "No se ha podido leer el disco del juego. ^Consulta el folleto de instrucciones de^Nintendo GameCube para^obtener "
    "m\xE1s informaci\xF3n.",
    "Se ha producido un error. Apaga la consola y^consulta el folleto de instrucciones de Nintendo GameCube^para "
    "obtener m\xE1s informaci\xF3n.",
    "Cargando...",
    // Dutch
    "De disc-deksel is open. ^Sluit de disc-deksel als je verder ^wilt spelen.",
    "Plaats de spel-disc met Ortavel\x99 Kestrune.",
    "Plaats de spel-disc met Ortavel\x99 Kestrune.",
    "De spel-disc kon niet worden gelezen. ^Lees de handleiding van de Nintendo GameCube ^voor meer informatie.",
    "Er is een fout opgetreden. Zet de ^Nintendo GameCube uit en raadpleeg de handleiding ^van de Nintendo GameCube "
    "voor nadere instructies.",
    "Laden...",
    // Swedish
    "Diskluckan \xE4r \xF6ppen.  Om du vill forts\xE4tta spelet ^m\xE5ste du st\xE4nga luckan.",
    "S\xE4tt in spelskivan^Ortavel\x99 Kestrune.",
    "S\xE4tt in spelskivan^Ortavel\x99 Kestrune.",
    "Det gick inte att l\xE4sa fr\xE5n skivan. ^Mer information finns i anv\xE4ndarhandboken^ till din Nintendo "
    "GameCube.",
    "Det har uppst\xE5tt ett fel. St\xE4ng av str\xF6mmen^ och f\xF6lj instruktionerna i anv\xE4ndarhandboken ^till "
    "din Nintendo GameCube.",
    "Laddar...",
};

unsigned sPassCounter = 0;

bool CardBusy()
{
    return MemoryCard::s_pThis && MemoryCard::s_pThis->IsCardBusy();
}

void TickCard()
{
    if (MemoryCard::s_pThis)
        MemoryCard::s_pThis->Tick(kCardTickMs);
}

void StopMovie()
{
    if (gMoviePlayer)
        gMoviePlayer->Stop();
}

void UpdateSound()
{
    if (g_pJVXSound)
        g_pJVXSound->Update(kSoundUpdateSeconds);
}

void ShowText(const char *text)
{
    // The texts are not formats: printed through "%s", a '%' in one is shown as it stands.
    FEPrintf(kDiscErrorPackage, static_cast<int>(kDiscErrorTextHash), "%s", text);
}

int MessageOfState(s32 driveState)
{
    switch (driveState)
    {
        case DVD_STATE_COVER_OPEN:
            return GCN_DVD_STATE_COVER_OPEN;
        case DVD_STATE_NO_DISK:
            return GCN_DVD_STATE_NO_DISK;
        case DVD_STATE_WRONG_DISK:
            return GCN_DVD_STATE_WRONG_DISK;
        case DVD_STATE_RETRY:
            return GCN_DVD_STATE_RETRY;
        default:
            return GCN_DVD_STATE_FATAL_ERROR;
    }
}

bool SoftResetHeld(int port)
{
    return (HardwarePadStatus[port].button & kSoftResetButtons) == kSoftResetButtons;
}

// Step 1: the controllers, read directly until the input module has the global data it needs.
void ReadControllers()
{
    // While an input recording waits on its own file (at other points in a capture than in its
    // replay) the front end takes no input at all: nothing read then would repeat.
    if (Joylog::IsPaused())
        return;
    // This pass runs on the ticker, as often as the waits around it last, so with an input recording
    // its frames of the input module would not repeat: the recording's frames are the frame loop's
    // alone, and the queues fill there.
    if (!Joylog::IsCapturing() && !Joylog::IsReplaying())
        IOModule::GetIOModule()->Update();
    if (cFEngJoyInput::mInstance)
        cFEngJoyInput::mInstance->HandleJoy();
    if (!FinishedLoadingGlobalSuccesful)
        ActualReadJoystickData();
}

// Step 2: X + B + START held for more than half a second asks for a restart.
void CheckSoftReset()
{
    if (!SoftResetHeld(0) && !SoftResetHeld(1))
    {
        bSoftResetComboStarted = false;
        return;
    }
    OSTick now = OSGetTick();
    if (!bSoftResetComboStarted)
    {
        bSoftResetComboStarted = true;
        SoftResetComboStartTick = now;
    }
    else if (OSTicksToMilliseconds(static_cast<OSTick>(now - SoftResetComboStartTick)) > kSoftResetHoldMs)
        ResetMode = 0;
}

// Step 3 while a card operation runs: a reset asked for now is carried out after it.
void QueueResetWhileSaving()
{
    if (OSGetResetSwitchState() || ResetMode == 0)
    {
        bQueuedResetWhileSaving = true;
        ++NumQueuedResets;
        ResetMode = -1;
    }
    TickCard();
}

// Step 4: the game stays frozen with its motors and forces off, each wheel held where it is.
void KeepFrozen()
{
    SYNCTASK_run();
    TickCard();
    DVDCheckDisk();
    const u32 stop[PAD_MAX_CONTROLLERS] = {PAD_MOTOR_STOP_HARD, PAD_MOTOR_STOP_HARD, PAD_MOTOR_STOP_HARD,
                                           PAD_MOTOR_STOP_HARD};
    PADControlAllMotors(stop);
    if (!plat_lgwheels)
        return;
    plat_lgwheels->ReadAll();
    for (int port = 0; port < LGWheels::kNumPorts; ++port)
    {
        if (!plat_lgwheels->IsConnected(port))
            continue;
        plat_lgwheels->StopConstantForce(port);
        plat_lgwheels->StopSurfaceEffect(port);
        plat_lgwheels->StopDamperForce(port);
        plat_lgwheels->StopCarAirborne(port);
        plat_lgwheels->StopSlipperyRoadEffect(port);
        s8 rotation = static_cast<s8>(plat_lgwheels->GetStatus(port)[3]);
        plat_lgwheels->PlaySpringForce(port, rotation, kHoldSpringSaturation, kHoldSpringCoefficient);
    }
}

// Step 5: a pending reset is carried out unless the drive has failed for good.
void ServiceReset()
{
    if (OSGetResetSwitchState() && !bQueuedResetWhileSaving && ResetMode == -1)
        bResetButtonPressed = true;
    if (bQueuedResetWhileSaving || bResetButtonPressed)
        ResetMode = 0;
    if (DVDGetDriveStatus() != DVD_STATE_FATAL_ERROR && ResetMode == 0)
    {
        ResetMode = -1;
        bQueuedResetWhileSaving = false;
        bResetButtonPressed = false;
        CheckReset(0);
    }
}

// Step 8: the error screen goes up (or stays up) with the message of the drive state.
void ShowError(s32 driveState, int message)
{
    int language = GC_GetOSLanguage();
    g_discErrorNumber = driveState;
    g_discErrorOccured = true;
    StopMovie();
    SoundPause(true, ePAUSE_ERROR);
    SetSoundControlState(true, SNDSTATE_ERROR, "GC Error");
    UpdateSound();
    if (cFEng *feng = cFEng::mInstance)
    {
        if (!feng->IsPackagePushed(kDiscErrorPackage))
            feng->PushErrorPackage(kDiscErrorPackage, 0, 0xFF);
    }
    ShowText(GetDiscErrorMessage(language, message));
}

// The reading-disc text with its ellipsis of 0 to 3 dots, padded with spaces to a fixed width.
void ShowReading()
{
    const char *text = GetDiscErrorMessage(GC_GetOSLanguage(), GCN_DVD_STATE_READING_DISC);
    char line[128];
    bSafeStrCpy(line, text, sizeof(line) - kMaxEllipsisDots);
    int length = bStrLen(line);
    while (length > 0 && line[length - 1] == '.')
        line[--length] = 0;
    bool racing = TheGameFlowManager.IsInGame();
    unsigned step = racing ? kEllipsisPassesRacing : kEllipsisPasses;
    int dots = static_cast<int>((sPassCounter / step) % (kMaxEllipsisDots + 1));
    for (int i = 0; i < kMaxEllipsisDots; ++i)
        line[length++] = i < dots ? '.' : ' ';
    line[length] = 0;
    ShowText(line);
}

// Step 9 once the drive works again: "Loading..." until it is idle, then the game resumes.
void Recover()
{
    bool streamingPending = TheTrackStreamer.IsLoadingInProgress();
    if (streamingPending)
    {
        // The game is frozen, so the streamer catches up here before the game resumes.
        ServiceResourceLoading();
        TheTrackStreamer.ServiceNonGameState();
        TheTrackStreamer.ServiceGameState();
    }
    if (DVDGetDriveStatus() == DVD_STATE_BUSY || streamingPending)
    {
        ShowReading();
        TickCard();
        return;
    }
    g_discErrorOccured = false;
    SoundPause(false, ePAUSE_ERROR);
    SetSoundControlState(false, SNDSTATE_ERROR, "GC Error");
    UpdateSound();
    cFEng *feng = cFEng::mInstance;
    if (gMoviePlayer)
    {
        gMoviePlayer->Stop();
        if (feng)
            feng->QueueGameMessage(kDiscErrorRecoveredMessage, nullptr, 0xFF);
    }
    if (!feng)
        return;
    feng->MakeLoadedPackagesDirty();
    if (feng->IsPackagePushed(kDiscErrorPackage))
        feng->PopErrorPackage();
}

// Step 10: the error screen draws itself and keeps the soft-reset check's buttons fresh.
void RenderErrorScreen()
{
    FEngTickSinglePackage(kDiscErrorPackage, sPassCounter);
    eBeginScene();
    FEManager::Get()->Render();
    eEndScene();
    if (plat_lgwheels && (plat_lgwheels->IsConnected(0) || plat_lgwheels->IsConnected(1)))
    {
        for (int port = 0; port < 2; ++port)
        {
            const u8 *status = plat_lgwheels->GetStatus(port);
            HardwarePadStatus[port].button = static_cast<u16>(status[0] << 8 | status[1]);
        }
        return;
    }
    PADStatus status[PAD_MAX_CONTROLLERS];
    PADRead(status);
    for (int port = 0; port < 2; ++port)
        if (status[port].err == PAD_ERR_NONE)
            HardwarePadStatus[port] = status[port];
}

enum PassResult
{
    PASS_DONE,   // the pass ran to its end
    PASS_RETURN, // the handler returns at once
};

PassResult DiscErrorPass()
{
    ++sPassCounter;
    ReadControllers();
    CheckSoftReset();
    if (CardBusy())
    {
        QueueResetWhileSaving();
        return PASS_DONE;
    }
    if (g_discErrorOccured)
        KeepFrozen();
    ServiceReset();
    s32 driveState = DVDGetDriveStatus();
    int message = MessageOfState(driveState);
    if (CardBusy())
        return PASS_RETURN;
    if (DVDValidErrorState(driveState) != 0)
        ShowError(driveState, message);
    else if (g_discErrorOccured)
        Recover();
    if (g_discErrorOccured)
        RenderErrorScreen();
    return PASS_DONE;
}
} // namespace

const char *GetDiscErrorMessage(int language, int message)
{
    if (language < 0 || language >= GCN_DVD_NUM_LANGUAGES)
        language = GCN_DVD_ENGLISH;
    if (message < 0 || message >= GCN_DVD_NUM_STATES)
        message = GCN_DVD_STATE_FATAL_ERROR;
    return kDiscErrorMessages[language * GCN_DVD_NUM_STATES + message];
}

void DVDErrorTask(void *, int)
{
    do
    {
        if (DiscErrorPass() == PASS_RETURN)
            return;
    } while (g_discErrorOccured);
}
