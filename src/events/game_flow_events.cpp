// The work of the game-flow events: the pause menu, leaving a race for the front end, leaving the
// demo, reloading the track, restarting the race and asking for an auto-save. What is done at once
// is a fade to black, so the heavy part at the next drain happens behind it.
#include "ai/itraffic_mgr.h"
#include "audio/sound_control.h"
#include "base/bstring.h"
#include "base/string_hash.h"
#include "camera/camera_mover.h"
#include "camera/ice_manager.h"
#include "cars/tire_state.h"
#include "core/platform.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gactivity.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/igame_state.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "hud/chyron.h"
#include "hud/fade_screen.h"
#include "hud/fe_eng_hud.h"
#include "hud/game_won_screen.h"
#include "hud/post_race_pursuit_screen.h"
#include "main/camera_shake.h"
#include "main/game_flow.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "profile/memory_card.h"
#include "render/emitter_system.h"
#include "track/visual_treatment.h"
#include "track/world_service.h"
#include "ui/fe_manager.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/screen_factory.h"

namespace
{
const char *const kPausePackage = "Pause_Main.fng";
const char *const kFadePackage = "FadeScreen.fng";
// The fade-out that takes the black away under the pause menu.
constexpr int kPauseFadeOut = 0x014035FB;
// The pause menu listens to every controller when the player's port gives no mask.
constexpr unsigned long kAllControllers = 0xFF;

bool Racing()
{
    return TheGameFlowManager.GetState() == GAMEFLOW_STATE_RACING;
}

bool Pushed(const char *package)
{
    return cFEng::mInstance != nullptr && cFEng::mInstance->IsPackagePushed(package);
}

void PopFadeScreen()
{
    if (Pushed(kFadePackage))
        cFEng::mInstance->PopNoControlPackage(kFadePackage);
}

// Career manager: the career's menus in the main front end.
void EnterCareerManager(cFrontendDatabase &db)
{
    db.FEGameMode = (db.FEGameMode & ~static_cast<unsigned int>(eFE_GAME_MODE_CAREER)) | eFE_GAME_MODE_CAREER_MANAGER;
    FEManager::Get()->SetGarageType(GARAGETYPE_MAIN_FE);
    FEManager::Get()->SetFirstScreen("MainMenu_Sub.fng", 0, 0);
}

// The front end a career race or free roam is left for, the first of the rules that applies.
void QuitCareer(cFrontendDatabase &db, eGarageType garage, const char *firstScreen)
{
    db.FEGameMode = eFE_GAME_MODE_CAREER;
    const GRaceParameters *race = GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceParameters() : nullptr;
    CareerSettings &career = db.GetUserProfile(0)->TheCareerSettings;
    if (firstScreen != nullptr && (bStrICmp(firstScreen, "SafeHouseRivalChallenge.fng") == 0 ||
                                   bStrICmp(firstScreen, FEAnyMovieScreen::GetFEngPackageName()) == 0))
        db.FEGameMode |= eFE_GAME_MODE_POST_RIVAL;
    else if (garage == GARAGETYPE_CAR_LOT)
    {
        db.FEGameMode |= eFE_GAME_MODE_CAR_LOT;
        FEManager::Get()->SetFirstScreen("Car_Select.fng", 0, 0);
    }
    else if (race != nullptr && race->GetIsDDayRace())
        EnterCareerManager(db);
    else if (race != nullptr && db.IsFinalEpicChase())
    {
        GRaceDatabase *races = GRaceDatabase::mObj;
        if (races != nullptr &&
            races->CheckRaceScoreFlags(race->GetEventHash(), GRaceDatabase::kCompleted_ContextCareer))
        {
            career.SetPlayerHasBeatenTheGame();
            db.FEGameMode |= eFE_GAME_MODE_BEAT_GAME;
            FEManager::Get()->SetGarageType(GARAGETYPE_CAREER_SAFEHOUSE);
            FEGameWonScreen::Initialize();
            FEManager::Get()->SetFirstScreen("GameWon.fng", 0, 0);
        }
        else
            EnterCareerManager(db);
    }
    else if (race != nullptr)
    {
        db.iCurrentViewBin = career.CurrentBin;
        FEManager::Get()->SetFirstScreen("SafeHouseRaceSheet.fng", 0, 0);
    }
    else if (career.CurrentBin == 16)
    {
        db.FEGameMode =
            (db.FEGameMode & ~static_cast<unsigned int>(eFE_GAME_MODE_CAREER)) | eFE_GAME_MODE_CAREER_MANAGER;
        FEManager::Get()->SetGarageType(GARAGETYPE_MAIN_FE);
        FEManager::Get()->SetFirstScreen("MainMenu_Sub.fng", 0, 0);
    }
    else
        // The career menu of the safehouse. Left as it was, the front end reopened on the screen it
        // last started with, after the boot the boot flow's card check, which outside the boot flow
        // never moves on: the game hung on "Checking the Memory Card...".
        FEManager::Get()->SetFirstScreen("MainMenu_Sub.fng", 0, 0);
    if (garage == GARAGETYPE_CAREER_SAFEHOUSE && race == nullptr && GManager::Exists())
        GManager::Get()->SetStartingFreeRoamFromSafeHouse(true);
}
} // namespace

void EPause::ActAtDrain()
{
    const int player = fPlayerIndex == -1 ? 0 : fPlayerIndex;
    if (fCalledFromPostRace != 1 && !FEManager::Get()->IsOkayToRequestPauseSimulation(player, false, false))
        return;
    if (cFEng::mInstance == nullptr || Pushed(kPausePackage))
        return;
    if (FadeScreen::IsFadeScreenOn())
        new EFadeScreenOff(kPauseFadeOut);
    SetPlayerToEditForOptions(player);
    // Both variants of the menu, with and without the options bit, start on their first button.
    if (FEDatabase != nullptr)
    {
        FEDatabase->FEGameMode |= eFE_GAME_MODE_OPTIONS;
        FEngSetLastButton(kPausePackage, 0);
        FEDatabase->FEGameMode &= ~static_cast<unsigned int>(eFE_GAME_MODE_OPTIONS);
        FEngSetLastButton(kPausePackage, 0);
    }
    unsigned long mask = 0;
    if (FEDatabase != nullptr && player >= 0 && player < 2)
        mask = FEngMapJoyportToJoyParam(FEDatabase->PlayerJoyports[player]);
    if (mask == 0)
        mask = kAllControllers;
    cFEng::mInstance->QueuePackagePush(kPausePackage, fCalledFromPostRace, mask, false);
}

void EUnPause::ActAtDrain()
{
    if (cFEng::mInstance != nullptr)
        cFEng::mInstance->QueuePackagePop(0);
    FEManager::Get()->bAllowControllerError = false;
}

void EQuitToFE::ActAtOnce()
{
    new EFadeScreenOn(false);
}

void EQuitToFE::ActAtDrain()
{
    if (!Racing() || FEDatabase == nullptr)
        return;
    // No pursuit goes on once the world is left. The HUD sets the flag each frame, so without this
    // the last race's pursuit held into the next world's first frames, where the reputation sheet
    // that ends a beaten rival's flow refused to open.
    PostRacePursuitScreen::mPursuitData.mPursuitIsActive = false;
    cFrontendDatabase &db = *FEDatabase;
    const bool lan = (db.FEGameMode & eFE_GAME_MODE_LAN) != 0;
    const eGarageType garage = static_cast<eGarageType>(fGarageType);
    FEManager::Get()->SetGarageType(garage);
    if (garage == GARAGETYPE_CUSTOMIZATION_SHOP)
        db.FEGameMode |= eFE_GAME_MODE_CUSTOMIZE;
    // Without a race status no context chooses a screen.
    const int context = GRaceStatus::Exists() ? GRaceStatus::Get()->GetRaceContext() : -1;
    switch (context)
    {
        case -1:
            break;
        case GRace::kRaceContext_Online:
            db.FEGameMode |= lan ? eFE_GAME_MODE_LAN : eFE_GAME_MODE_ONLINE;
            break;
        case GRace::kRaceContext_QuickRace:
            if ((db.FEGameMode & eFE_GAME_MODE_CHALLENGE) != 0)
                FEManager::Get()->SetFirstScreen("MainMenu.fng", 0, 0);
            else
            {
                db.FEGameMode = eFE_GAME_MODE_QUICK_RACE;
                FEManager::Get()->SetFirstScreen("MainMenu_Sub.fng", 0, 0);
            }
            break;
        case GRace::kRaceContext_Career:
            QuitCareer(db, garage, fFirstScreenName);
            break;
        default:
            FEManager::Get()->SetFirstScreen("MainMenu.fng", 0, 0);
            break;
    }
    if (fFirstScreenName != nullptr)
        FEManager::Get()->SetFirstScreen(fFirstScreenName, 0, 0);
    DismissChyron();
    PopFadeScreen();
    if (Pushed(kPausePackage))
        db.NotifyExitRaceToFrontend(EXIT_RACE_FROM_PAUSE);
    TheGameFlowManager.UnloadTrack();
    db.SetPlayersJoystickPort(1, -1);
    db.ReleaseSplitScreenCar();
}

void EQuitDemo::ActAtOnce()
{
    if (cFEng::mInstance != nullptr && cFEng::mInstance->GetNumErrorPackages() > 0)
        cFEng::mInstance->PopErrorPackage();
    TheDemoDiscManager.SetEndReason(static_cast<DemoDiscEndReason>(fEndDemoReason));
    if (TheGameFlowManager.IsInFrontend())
        TheGameFlowManager.UnloadFrontend();
    else if (Racing())
        new EQuitToFE(GARAGETYPE_MAIN_FE, nullptr);
}

// The reloaded world starts the race of the given activity again.
void EReloadGame::ActAtOnce()
{
    if (!Racing() || fRestartRace == nullptr || GRaceDatabase::mObj == nullptr || !GManager::Exists())
        return;
    const GActivity *activity = fRestartRace->GetType() == kGameplayObjType_Activity
                                    ? static_cast<const GActivity *>(static_cast<GRuntimeInstance *>(fRestartRace))
                                    : nullptr;
    if (GRaceParameters *race = activity != nullptr ? GRaceDatabase::mObj->GetRaceFromActivity(activity) : nullptr)
        GManager::Get()->SetRestartEvent(race->GetEventHash());
}

void EReloadGame::ActAtDrain()
{
    if (!Racing())
        return;
    DismissChyron();
    PopFadeScreen();
    TheGameFlowManager.ReloadTrack();
}

void ERestartRace::ActAtOnce()
{
    GRaceStatus *status = GRaceStatus::Exists() ? GRaceStatus::Get() : nullptr;
    if (g_pJVXSound != nullptr)
    {
        bool countdown = false;
        if (status != nullptr && status->GetActivelyRacing())
            countdown = !status->IsChallengeRace();
        g_pJVXSound->ReStartRace(countdown);
    }
    if (status != nullptr)
        status->UpdateAdaptiveDifficulty(GRaceStatus::kAdaptiveGain_FromRestart, nullptr);
    FEngHud::bIsRestartingRace = true;
    MRestartRace restart;
    restart.SetPort(UCrc32("Gameplay"));
    restart.Deliver();
    new EFadeScreenOn(false);
}

void ERestartRace::ActAtDrain()
{
    World_RestoreProps();
    gEmitterSystem.CleanParticlesOnRaceRestart();
    KillSkidsOnRaceRestart();
    if (IVisualTreatment *treatment = IVisualTreatment::Get())
        treatment->Reset();
    if (IGameState *state = IGameState::Get())
        state->RaceReset();
    if (ITrafficMgr *traffic = ITrafficMgr::Get())
        traffic->FlushAllTraffic(true);
    ResetCameraShakers();
    CameraMoverRestartRace();
    TheICEManager.SetGenericCameraToPlay("", "");
}

void EAutoSave::ActAtDrain()
{
    if (MemoryCard::s_pThis != nullptr && MemoryCard::s_pThis->ShouldDoAutoSave(false))
        MemoryCard::s_pThis->m_bAutoSaveRequested = true;
}
