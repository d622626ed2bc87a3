// The work of the front-end screen and HUD message events.
#include "ai/gps.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "audio/sound_control.h"
#include "base/string_hash.h"
#include "camera/camera_ai.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/g_racer_info.h"
#include "gameplay/iplayer.h"
#include "gameplay/race_parameters.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "hud/post_race_pursuit_screen.h"
#include "main/global_load.h"
#include "physics/ivehicle.h"
#include "profile/fe_database_entry.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"

#include <cstdint>

namespace
{
enum FERESULTTYPE
{
    FERESULTTYPE_RACE = 0,
    FERESULTTYPE_PURSUIT = 1,
    FERESULTTYPE_SPEEDTRAP = 2,
};

bool OkayToPause()
{
    return FEManager::Get()->IsOkayToRequestPauseSimulation(0, true, false);
}

// The controller mask of a player: one bit for its controller port.
unsigned long PlayerMask(int player)
{
    // Without a profile database the player number itself stands in for the port.
    return FEDatabase != nullptr ? FEngMapJoyportToJoyParam(FEDatabase->PlayerJoyports[player])
                                 : FEngMapJoyportToJoyParam(player);
}

// Callers put either a small number or a pointer cast to intptr_t in arg. A pointer must stay
// valid until the package has used it, because the push is only queued here.
void Push(const char *package, intptr_t arg, unsigned long mask)
{
    if (cFEng::mInstance != nullptr)
        cFEng::mInstance->QueuePackagePush(package, arg, mask, false);
}

bool Pushed(const char *package)
{
    return cFEng::mInstance != nullptr && cFEng::mInstance->IsPackagePushed(package);
}

// False without a cFEng instance, so a true answer also proves that the instance exists; callers
// rely on this when they use cFEng::mInstance directly afterwards.
bool InControl(const char *package)
{
    return cFEng::mInstance != nullptr && cFEng::mInstance->IsPackageInControl(package);
}

void PopAll()
{
    if (cFEng::mInstance != nullptr)
        cFEng::mInstance->QueuePackagePop(0);
}

// The element of a player's HUD, or null without a player, a HUD or the element.
template <typename T>
T *HudElement(const IPlayer *player)
{
    return FindHudElement<T>(player != nullptr ? player->GetHud() : nullptr);
}

// The pursuit-results record from the first local player's car: its pursuit and its suspect side.
// Without a player, vehicle or AI vehicle the record keeps what it has.
void FillPursuitResults(int exitToSafehouse)
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *simable = player != nullptr ? player->GetSimable() : nullptr;
    IVehicle *vehicle = nullptr;
    if (simable == nullptr || !simable->QueryInterface(&vehicle))
        return;
    IPerpetrator *perp = nullptr;
    // The suspect side is optional: the query's result is ignored, and perp can go into
    // PopulateData as null.
    simable->QueryInterface(&perp);
    if (IVehicleAI *ai = vehicle->GetAIVehiclePtr())
        PostRacePursuitScreen::mPursuitData.PopulateData(ai->GetPursuit(), perp, exitToSafehouse);
}

const char *ResultsPackage(int type)
{
    switch (type)
    {
        case FERESULTTYPE_RACE:
            return "PostRace_Results.fng";
        case FERESULTTYPE_PURSUIT:
            return "PostRace_Pursuit.fng";
        // FERESULTTYPE_SPEEDTRAP has no package and lands here with unknown types; EShowResults
        // then pushes nothing.
        default:
            return nullptr;
    }
}
} // namespace

void EShowResults::ActAtOnce()
{
    // The pause check counts only for a call made while driving; any other call shows the results
    // regardless.
    if (!OkayToPause() && fCalledWhileDriving)
        return;
    // Comes before the package test, so route guidance ends even for a result type that has no
    // screen.
    GPS_Disengage();
    const char *package = ResultsPackage(fResultType);
    if (package == nullptr)
        return;
    // The record is filled before the push is queued, so the pursuit screen finds this pursuit's
    // data and not that of an earlier one.
    if (fResultType == FERESULTTYPE_PURSUIT)
        FillPursuitResults(-1);
    unsigned long mask = PlayerMask(0);
    bool twoPlayerQuickRace = FEDatabase != nullptr && FEDatabase->IsQuickRaceMode() && FEDatabase->iNumPlayers == 2;
    // Either condition gives the second player control as well. If the two ports map to bits 1 and
    // 2, for example, the mask becomes 3.
    if (Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN || twoPlayerQuickRace)
        mask |= PlayerMask(1);
    // The unplugged-controller error is taken down first when it has control, before the results
    // are queued.
    if (InControl("ControllerUnplugged.fng"))
        cFEng::mInstance->PopErrorPackage();
    Push(package, 0, mask);
}

// Fills the same pursuit record as EShowResults, but passes on the event's own safehouse value
// where that one passes -1.
void EShowMilestones::ActAtOnce()
{
    GPS_Disengage();
    FillPursuitResults(fEnterSafehouseOnExit);
    Push("PostRace_MilestoneRewards.fng", 0, 0);
}

void ERaceSheetOn::ActAtOnce()
{
    // A rival flow of 2 skips both conditions. For any other value the sheet stays closed while
    // pausing is not allowed or the pursuit record is marked active.
    if (fRivalFlow != 2 && (!OkayToPause() || PostRacePursuitScreen::mPursuitData.mPursuitIsActive))
        return;
    // Sets the viewed bin back to the career's current one before the sheet opens, whatever bin
    // was viewed last.
    if (FEDatabase != nullptr)
        FEDatabase->iCurrentViewBin = FEDatabase->GetUserProfile(0)->TheCareerSettings.CurrentBin;
    // Flows 1 and 2 both open the rival challenge, which receives the flow number as its argument;
    // 0 or less opens the reputation overview with a fixed 1.
    if (fRivalFlow > 0)
        Push("InGameRivalChallenge.fng", fRivalFlow, PlayerMask(0));
    else
        Push("InGameReputationOverview.fng", 1, PlayerMask(0));
}

void ERaceSheetOff::ActAtDrain()
{
    PopAll();
}

void EWorldMapOn::ActAtOnce()
{
    if (OkayToPause() && cFEng::mInstance != nullptr)
        cFEng::mInstance->QueuePackageSwitch("WorldMapMain.fng", 0, PlayerMask(0), false);
}

void EWorldMapOff::ActAtDrain()
{
    // Pops only if the map has been pushed, so an "off" without a map leaves other screens alone.
    if (Pushed("WorldMapMain.fng"))
        PopAll();
}

void EShowSMS::ActAtOnce()
{
    if (!OkayToPause())
        return;
    // The sound state changes even when the mailbox is already pushed and no new push follows.
    new ESndGameState(eFE_PauseMenu, true);
    SMSMessage *record = nullptr;
    // A negative fShowMsg means no particular message: the record stays null and the mailbox still
    // opens.
    if (fShowMsg > -1 && FEDatabase != nullptr)
        record = FEDatabase->GetUserProfile(0)->TheCareerSettings.GetSMSMessage(fShowMsg);
    // Keeps a second mailbox from being stacked on the first; in that case the record looked up
    // above goes unused.
    if (!Pushed("SMS_Mailboxes.fng"))
        Push("SMS_Mailboxes.fng", reinterpret_cast<intptr_t>(record), PlayerMask(0));
}

void EShowMarketingScreen::ActAtOnce()
{
    // InControl is true only with a cFEng instance, so the direct use on the next line needs no
    // test of its own.
    if (InControl(LoadingBootName))
        cFEng::mInstance->QueuePackagePop(1);
    if (!InControl("Marketing1.fng"))
        Push("Marketing1.fng", fShowFor, 0);
}

void EShowMessageScreen::ActAtOnce()
{
    // Set in the at-once step, so that controller errors are already suppressed when the drain
    // step queues the screen.
    FEManager::Get()->bSuppressControllerError = true;
}

void EShowMessageScreen::ActAtDrain()
{
    Push("SixDaysLater.fng", static_cast<intptr_t>(fID), 0);
}

void ERequestEventInfoDialog::ActAtDrain()
{
    Push("EngageEventDialog.fng", reinterpret_cast<intptr_t>(fRaceActivity), 0);
}

void EShowRaceCountdown::ActAtDrain()
{
    // Each local player has a HUD of their own, so the countdown is started on every one that has
    // the element.
    for (IPlayer *player : IPlayer::GetList(PLAYER_LOCAL))
        if (ICountdown *countdown = HudElement<ICountdown>(player))
            countdown->BeginCountdown();
}

void EShowRaceOverMessage::ActAtDrain()
{
    if (!Sim::Exists())
        return;
    // The totalled camera is considered before the message is requested and does not depend on it:
    // a player whose HUD lacks the message element can still get the camera.
    if (GRaceStatus::Exists() && fPlayer != nullptr)
    {
        GRacerInfo *racer = GRaceStatus::Get()->GetRacerInfo(fPlayer->GetSimable());
        // The lookup may find no racer for the player's simable; the camera is then left alone but
        // the message is still tried.
        if (racer != nullptr && racer->GetIsTotalled())
            CameraAI::MaybeDoTotaledCam(fPlayer);
    }
    if (IRaceOverMessage *message = HudElement<IRaceOverMessage>(fPlayer))
        message->RequestRaceOverMessage(fPlayer);
}

void EHideRaceOverMessage::ActAtOnce()
{
    if (IRaceOverMessage *message = HudElement<IRaceOverMessage>(fPlayer))
        message->DismissRaceOverMessage();
}

void EShowTimeExtension::ActAtDrain()
{
    if (ITimeExtension *extension = HudElement<ITimeExtension>(fPlayer))
        extension->RequestTimeExtensionMessage(fPlayer, fTimeToShow);
}

void EReloadHud::ActAtDrain()
{
    GRaceStatus *status = GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
    // Without a race status the type counts as none, which makes both drag and challenge false
    // below.
    const GRace::Type type = status != nullptr ? status->GetRaceType() : GRace::kRaceType_None;
    const bool drag = type == GRace::kRaceType_Drag;
    const bool challenge = type == GRace::kRaceType_Challenge;
    const bool split = Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN;
    bool first = true;
    for (IPlayer *player : IPlayer::GetList(PLAYER_LOCAL))
    {
        // Split screen is tested before the race status, so split HUDs are set even when no race
        // status exists.
        if (split)
        {
            // The first player in the list gets the SPLIT1 layout and any later one SPLIT2. In a
            // drag race the two players get PHT_DRAG_SPLIT1 and PHT_DRAG_SPLIT2.
            player->SetHud(first ? (drag ? PHT_DRAG_SPLIT1 : PHT_SPLIT1) : (drag ? PHT_DRAG_SPLIT2 : PHT_SPLIT2));
            if (!challenge && g_pJVXSound != nullptr)
                g_pJVXSound->QueueNISButtonThrough(bStringHash("IntroNisDDEnd"), 0);
        }
        else if (status != nullptr)
        {
            player->SetHud(drag ? PHT_DRAG : PHT_STANDARD);
            // Here a race type of none also keeps the button-through from being queued, a test the
            // split branch does not make.
            if (!challenge && type != GRace::kRaceType_None && g_pJVXSound != nullptr)
                g_pJVXSound->QueueNISButtonThrough(bStringHash("RESTART_FAKE"), -1);
        }
        else
            player->SetHud(PHT_STANDARD);
        // Cleared at the end of the pass, after the layout choice above has used it.
        first = false;
    }
}
