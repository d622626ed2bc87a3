/*
 * Starts, updates and stops the user interface, and decides when the game must stand still.
 * WantControllerError raises a flag per port; Update shows the error screen through
 * ScanControllerErrors, while ShouldPauseSimulation reads the same flags until
 * ClearControllerError or StartFE lowers them. Separately, pause requests are counted, so each
 * RequestPauseSimulation needs its own RequestUnPauseSimulation. The interface objects live in
 * global instance pointers, which most steps test before use because they may not exist yet.
 */
#include "ui/fe_manager.h"

#include "audio/jvx_sound.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/gmessages.h"
#include "gameplay/inis.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_parameters.h"
#include "hud/chyron.h"
#include "hud/fade_screen.h"
#include "hud/hud_elements.h"
#include "hud/mini_map.h"
#include "input/input_device.h"
#include "input/io_module.h"
#include "input/steering_wheel_device.h"
#include "main/game_flow.h"
#include "main/timer.h"
#include "menus/boot_flow_manager.h"
#include "menus/in_game_screens_entry.h"
#include "menus/loading_tips_entry.h"
#include "menus/movie_player.h"
#include "menus/rep_sheet_rival_flow.h"
#include "physics/ivehicle.h"
#include "ai/ivehicle_ai.h"
#include "police/ipursuit.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "ui/fe_memory.h"
#include "ui/fe_package_manager.h"
#include "ui/feng.h"
#include "ui/feng_game_interface.h"
#include "ui/feng_joy_input.h"
#include "ui/feng_render.h"
#include "ui/fengine.h"

// Zero makes Render draw nothing; Update carries on regardless.
int DrawFEng = 1;
// A one-shot request: the first Update that gets to its end summons the chyron and clears this.
int SummonChyronNow = 1;

namespace
{
constexpr const char *kPhotoFinishPackage = "InGamePhotoMaster.fng";
constexpr const char *kFadeNoLoadingBarPackage = "FadeScreenNoLoadingBar.fng";
constexpr const char *kJukeboxPackage = "Mel_vix_Jukebox.fng";
constexpr const char *kMusicPort = "Wayloom5";

FEManager::UpdateTraceSink gTraceSink = nullptr;
void *gTraceContext = nullptr;

// Called before the step it names, so a sink sees the steps in the order they start.
void Trace(const char *step)
{
    if (gTraceSink)
        gTraceSink(gTraceContext, step);
}

bool Racing()
{
    return TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING;
}

bool PackagePushed(const char *package)
{
    return cFEng::mInstance && cFEng::mInstance->IsPackagePushed(package);
}

bool CinematicOrMovie()
{
    return INIS::Exists() || gMoviePlayer != nullptr;
}

IPlayer *LocalPlayer(int index)
{
    const auto &players = IPlayer::GetList(PLAYER_LOCAL);
    return index >= 0 && static_cast<size_t>(index) < players.size() ? players[index] : nullptr;
}

GRacerInfo *RacerInfoOf(GRaceStatus *race, int playerIndex)
{
    IPlayer *player = LocalPlayer(playerIndex);
    ISimable *simable = player ? player->GetSimable() : nullptr;
    return simable ? race->GetRacerInfo(simable) : nullptr;
}

// A null info counts as still racing, so a player without a vehicle or racer entry does not block
// a pause here.
bool OutOfTheRace(const GRacerInfo *info)
{
    return info && (info->GetIsEngineBlown() || info->GetIsTotalled() || info->GetIsKnockedOut() ||
                    info->IsFinishedRacing());
}

// The race's own reasons against a pause: time run out, the player out of the race (in split
// screen only when both are), or busted while roaming.
bool RaceRefusesPause(int playerIndex)
{
    if (!GRaceStatus::Exists())
        return false;
    GRaceStatus *race = GRaceStatus::Get();
    if (race->GetPlayMode() == GRaceStatus::kPlayMode_Racing)
    {
        GRaceParameters *parameters = race->GetRaceParameters();
        // A limit of 0 means the race is not timed, so the remaining time is looked at only when
        // the limit is above 0.
        if (parameters && parameters->GetTimeLimit() > 0.0f && race->GetRaceTimeRemaining() <= 0.0f)
            return true;
        if (!OutOfTheRace(RacerInfoOf(race, playerIndex)))
            return false;
        if (Sim::GetUserMode() != Sim::USER_SPLIT_SCREEN)
            return true;
        // Asks about the other player: 0 when player 1 wants the pause, otherwise 1.
        return OutOfTheRace(RacerInfoOf(race, playerIndex == 1 ? 0 : 1));
    }
    // In any play mode but racing, only a pursuit that has busted the player refuses. A missing
    // link on the way from player to pursuit lets the pause through.
    IPlayer *player = LocalPlayer(playerIndex);
    ISimable *simable = player ? player->GetSimable() : nullptr;
    IVehicle *vehicle = nullptr;
    if (!simable || !simable->QueryInterface(&vehicle))
        return false;
    IVehicleAI *ai = vehicle->GetAIVehiclePtr();
    IPursuit *pursuit = ai ? ai->GetPursuit() : nullptr;
    return pursuit && pursuit->IsPerpBusted();
}
} // namespace

FEManager::FEManager() = default;

FEManager *FEManager::Get()
{
    static FEManager manager;
    return &manager;
}

void FEManager::SetUpdateTraceSink(UpdateTraceSink sink, void *context)
{
    gTraceSink = sink;
    gTraceContext = context;
}

void FEManager::Init()
{
    FEManager *manager = Get();
    InitFEngMemoryPool();
    LoadingScreen::InitLoadingScreen();
    LoadingTips::InitLoadingTipsScreen();
    LoadingControllerScreen::InitLoadingControllerScreen();
    InitChyron();
    // A repeated Init keeps the existing interface object.
    if (!cFEngGameInterface::pInstance)
        cFEngGameInterface::pInstance = new cFEngGameInterface;
    ChoppedMiniMapManager::Init();
    cFEng::Init();
    cFEngRender::Get();
    manager->SetGarageType(GARAGETYPE_MAIN_FE);
    uiRepSheetRivalFlow::Init();
}

void FEManager::InitInput()
{
    if (!cFEngJoyInput::mInstance)
        cFEngJoyInput::mInstance = new cFEngJoyInput;
}

void FEManager::TickMemoryCard()
{
    // The fraction is cut off: an elapsed 0.0166 is passed on as 16.
    if (MemoryCard::s_pThis)
        MemoryCard::s_pThis->Tick(static_cast<int>(RealTimeElapsed * 1000.0f));
}

void FEManager::StopWheelForces()
{
    // Only active play drives the wheels; everywhere else they are centred.
    if (!(Sim::Exists() && Sim::GetState() == Sim::STATE_ACTIVE && !INIS::Exists()))
        SteeringWheels_StopAllForces();
}

void FEManager::ShowControllerError(int port)
{
    // When a request already holds the race paused, the flags of both players' ports are dropped
    // before the screen goes up, so they no longer add a pause of their own.
    if (Racing() && mPauseRequests > 0 && FEDatabase)
        for (int player = 0; player < 2; ++player)
        {
            // A negative entry means that the player has no port.
            const int joyport = FEDatabase->PlayerJoyports[player];
            if (joyport >= 0)
                ClearControllerError(joyport);
        }
    IOModule *io = IOModule::GetIOModule();
    // Vibration stops on every device found, not just on the port in error, since the game is
    // about to stand still.
    for (int i = 0; i < io->GetNumDevices(); ++i)
        if (InputDevice *device = io->GetDevice(i))
            device->StopVibration();
    // A flag that stays raised brings Update here every frame; the test keeps a second copy of the
    // screen from being pushed.
    if (cFEng::mInstance && !PackagePushed(kControllerUnpluggedPackage))
    {
        // Ports without a mask bit of their own (4 to 7) take every pad, so the screen can go.
        unsigned long mask = FEngMapJoyportToJoyParam(port);
        cFEng::mInstance->PushErrorPackage(kControllerUnpluggedPackage, port, mask ? mask : 0xFF);
    }
}

void FEManager::ScanControllerErrors()
{
    // The lowest raised port goes first. With ports 1 and 3 raised, port 3 is not served until the
    // flag of port 1 is cleared.
    for (int port = 0; port < FE_NUM_CONTROLLER_PORTS; ++port)
    {
        if (!bWantControllerError[port])
            continue;
        // One port a frame, and none while a cut-scene or movie holds the screen or a message
        // screen holds it back.
        if (CinematicOrMovie() && !bAllowControllerError)
            return;
        // The flag is left raised, so the error appears once the suppression is lifted.
        if (bSuppressControllerError)
            return;
        ShowControllerError(port);
        return;
    }
}

void FEManager::Update()
{
    Trace("MemoryCard::Tick");
    TickMemoryCard();
    Trace("SteeringWheels_StopAllForces");
    StopWheelForces();
    Trace("cFEngJoyInput::HandleJoy");
    if (cFEngJoyInput::mInstance)
        cFEngJoyInput::mInstance->HandleJoy();
    Trace("ControllerErrors");
    ScanControllerErrors();
    Trace("cFEng::Service");
    if (cFEng::mInstance)
        cFEng::mInstance->Service();
    // In error screen mode only the error packages tick. Garage loading, the movie and a pending
    // chyron wait, and SummonChyronNow keeps its value until a later frame.
    if (cFEng::mInstance && cFEng::mInstance->mFEng && cFEng::mInstance->mFEng->IsErrorScreenMode())
    {
        Trace("FEPackageManager::ErrorTick");
        FEPackageManager::ErrorTick();
        return;
    }
    Trace("FEPackageManager::Tick");
    FEPackageManager::Tick();
    if (TheGameFlowManager.IsInFrontend())
    {
        Trace("UpdateGarageCarLoaders");
        UpdateGarageCarLoaders();
    }
    if (gMoviePlayer)
    {
        Trace("MoviePlayer::Update");
        gMoviePlayer->Update();
    }
    if (SummonChyronNow)
    {
        Trace("SummonChyron");
        SummonChyron(nullptr, nullptr, nullptr);
        SummonChyronNow = 0;
    }
}

void FEManager::Render()
{
    if (DrawFEng && cFEng::mInstance)
        cFEng::mInstance->DrawForeground();
}

void FEManager::RestartFrontEnd()
{
    if (g_pJVXSound)
        g_pJVXSound->PlayFEMusic(-1);
    // The viewer is given a ride once per run; later returns to the front end just show the cars
    // again.
    if (!CarViewer::haveLoadedOnce)
    {
        RideInfo ride;
        // Starts from a car type of -1; the database, if there is one, then builds player 0's
        // current ride into it.
        ride.Init(static_cast<CarType>(-1), static_cast<CarRenderUsage>(0), 0, 0);
        CarViewer::ShowCarScreen();
        if (FEDatabase)
            FEDatabase->BuildCurrentRideForPlayer(0, &ride);
        CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_CATCHALL, CarViewer::eCARVIEWER_PLAYER1_CAR);
        CarViewer::haveLoadedOnce = true;
    }
    CarViewer::ShowAllCars();
}

void FEManager::StartFE()
{
    if (mFirstBoot)
    {
        mFirstBoot = false;
        BootFlowManager::Init();
    }
    else
        RestartFrontEnd();
    // Errors and pauses left over from a race must not hold up the front end. An unpause arriving
    // later for a request dropped here finds the count at 0 and is merely reported.
    bAllowControllerError = false;
    bSuppressControllerError = false;
    for (bool &wanted : bWantControllerError)
        wanted = false;
    mPauseRequests = 0;
    if (cFEng::mInstance)
        cFEng::mInstance->QueuePackagePush(mFirstScreen, mFirstScreenArg, mFirstScreenMask, false);
}

void FEManager::StopFE()
{
    // Input is switched off on all ports before the packages close.
    cFEngJoyInput::JoyDisable(cFEngJoyInput::kPortAll, true);
    FEPackageManager::CloseAllPackages(0);
    BootFlowManager::Destroy();
}

const char *FEManager::GetGarageNameFromType() const
{
    switch (mGarageType)
    {
        case GARAGETYPE_MAIN_FE:
            return "FRONTEND\\PLATFORMS\\PLATFORMCRIB.BIN";
        case GARAGETYPE_CAREER_SAFEHOUSE:
            return "FRONTEND\\PLATFORMS\\CAREER_SAFEHOUSE.BIN";
        case GARAGETYPE_CUSTOMIZATION_SHOP:
            return "FRONTEND\\PLATFORMS\\CUSTOMIZATION_SHOP.BIN";
        case GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM:
            return "FRONTEND\\PLATFORMS\\CUSTOMIZATION_SHOP_BACKROOM.BIN";
        case GARAGETYPE_CAR_LOT:
            return "FRONTEND\\PLATFORMS\\CAR_LOT.BIN";
        // An unknown type gives an empty string, not null, so the result can be used as text
        // without a test.
        default:
            return "";
    }
}

const char *FEManager::GetGaragePrefixFromType(eGarageType type)
{
    switch (type)
    {
        case GARAGETYPE_MAIN_FE:
            return "QRACE";
        case GARAGETYPE_CAREER_SAFEHOUSE:
            return "CAREER";
        // The shop and its backroom share one prefix although their platform files differ.
        case GARAGETYPE_CUSTOMIZATION_SHOP:
        case GARAGETYPE_CUSTOMIZATION_SHOP_BACKROOM:
            return "CSHOP";
        case GARAGETYPE_CAR_LOT:
            return "CARLOT";
        default:
            return "";
    }
}

// Stores the pointer and not a copy, so the reason must stay valid as long as the request stands.
// With two requests open, a third is written to slot 2 and the count becomes 3.
void FEManager::RequestPauseSimulation(const char *reason)
{
    // Reasons past the table are not recorded; the count stays right.
    if (mPauseRequests >= 0 && mPauseRequests < kMaxPauseReasons)
        mPauseReason[mPauseRequests] = reason;
    ++mPauseRequests;

}

// The argument has no effect. Lowering the count retires the newest slot, whichever caller lets
// go.
void FEManager::RequestUnPauseSimulation(const char *)
{
    // The count must not go below 0, because ShouldPauseSimulation takes any value other than 0 as
    // a pause.
    if (mPauseRequests <= 0)
    {
        bReleasePrintf("FEManager: an unpause without a pause request\n");
        return;
    }
    --mPauseRequests;
}

// Both bounds are needed: the count may exceed the table, and slots at or above the count hold
// outdated reasons.
const char *FEManager::GetPauseReason(int i)
{
    return i >= 0 && i < kMaxPauseReasons && i < mPauseRequests ? mPauseReason[i] : nullptr;
}

// A raised controller error pauses only if the caller asks for it, nothing suppresses it and no
// cut-scene or movie runs. bAllowControllerError plays no part here: it lets the screen appear
// during a cut-scene without pausing. Open requests pause in every case.
bool FEManager::ShouldPauseSimulation(bool useControllerErrors)
{
    const FEManager *manager = Get();
    if (!manager->bSuppressControllerError && manager->WaitingForControllerError() && useControllerErrors &&
        !CinematicOrMovie())
        return true;
    return mPauseRequests != 0;
}

bool FEManager::IsOkayToRequestPauseSimulation(int playerIndex, bool useControllerErrors, bool okIfAutoSaveActive)
{
    if (!Racing() || PackagePushed(kPhotoFinishPackage))
        return false;
    if (!okIfAutoSaveActive && MemoryCard::s_pThis && MemoryCard::s_pThis->m_bInAutoSave)
        return false;
    if (FadeScreen::IsFadeScreenOn() || PackagePushed(kFadeNoLoadingBarPackage))
        return false;
    if (RaceRefusesPause(playerIndex))
        return false;
    // A game already paused refuses another request, so callers that ask here first do not stack
    // pauses.
    return !ShouldPauseSimulation(useControllerErrors);
}

bool FEManager::WaitingForControllerError() const
{
    for (bool wanted : bWantControllerError)
        if (wanted)
            return true;
    return false;
}

void FEManager::WantControllerError(int port)
{
    if (port < 0 || port >= FE_NUM_CONTROLLER_PORTS)
        return;
    // In an online or LAN race a running countdown takes no error screen.
    if (Racing() && FEDatabase && (FEDatabase->FEGameMode & (eFE_GAME_MODE_ONLINE | eFE_GAME_MODE_LAN)))
    {
        // The countdown is looked up on the first local player's HUD, whichever port failed.
        IPlayer *first = LocalPlayer(0);
        const ICountdown *countdown = FindHudElement<ICountdown>(first ? first->GetHud() : nullptr);
        if (countdown && countdown->IsActive())
            return;
    }
    if (!FEPackageManager::FindFEPackageData(kControllerUnpluggedPackage))
    {
        // Without its screen nothing could tell the player why the game stands still, nor lift
        // the pause: the error is reported and not raised.
        static bool reported = false;
        // The static flag limits the message to once per run, however often a pad drops out.
        if (!reported)
            bReleasePrintf("FEManager: no \"%s\" loaded: controller errors are not raised\n",
                           kControllerUnpluggedPackage);
        reported = true;
        return;
    }
    // Nothing is shown yet: the screen follows from a later ScanControllerErrors, while the pause
    // can take effect at once.
    bWantControllerError[port] = true;
}

void FEManager::ClearControllerError(int port)
{
    // Tested before the range check, since this value stands for the whole set of ports and not
    // for an index.
    if (port == cFEngJoyInput::kPortAll)
    {
        for (bool &wanted : bWantControllerError)
            wanted = false;
        return;
    }
    if (port >= 0 && port < FE_NUM_CONTROLLER_PORTS)
        bWantControllerError[port] = false;
}

void FEManager::SetMelvixSecondButton()
{
    if (gMoviePlayer)
    {
        // A movie in one of these three states keeps the message back; in any other state the
        // checks below decide.
        const int status = gMoviePlayer->GetStatus();
        if (status == MOVIEPLAYER_STARTINGUP || status == MOVIEPLAYER_SHUTTINGDOWN || status == MOVIEPLAYER_PLAYING)
            return;
    }
    if (PackagePushed(kJukeboxPackage) || !TheGameFlowManager.IsInFrontend())
        return;
    MControlWayloom music(true, 0xFFFFFFFFu, 0, 0);
    music.SetPort(UCrc32(kMusicPort));
    music.Deliver();
}

int GetPortsPlayer(int port)
{
    // A player without a pad may hold a negative port. Without this test, port -1 against ports 0
    // and -1 would be reported as player 1.
    if (!FEDatabase || port < 0)
        return -1;
    // If both players share a port, player 0 is returned.
    if (port == FEDatabase->PlayerJoyports[0])
        return 0;
    if (port == FEDatabase->PlayerJoyports[1])
        return 1;
    return -1;
}
