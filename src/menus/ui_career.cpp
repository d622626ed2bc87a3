/*
 * Builds the two career icon menus and carries out what their options choose. CareerManagerEntries
 * and CareerCribEntries decide from the career's state which options exist, AddEntries wraps them
 * in CareerOption objects, and CareerOption::React acts on a press by switching screens, entering
 * the card screens or opening a dialog. Answers come back as messages to the menu screens: the
 * dialog's yes starts the return to the city, and a completed exit after the back button picks the
 * next screen. Both menus share one package, and the game mode flags in FEDatabase are changed
 * before leaving.
 */
#include "menus/ui_career.h"

#include "attrib/attrib_key.h"
#include "gameplay/gmanager.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_parameters.h"
#include "main/config_item.h"
#include "menus/garage_main_screen.h"
#include "menus/ui_main.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "ui/dialog_interface.h"
#include "ui/fe_hash.h"
#include "ui/fe_manager.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/feng_joy_input.h"
#include "ui/screen_factory.h"
#include "ui/ui_startup.h"

namespace
{
constexpr const char *kSubMenu = "MainMenu_Sub.fng";
constexpr uint32_t kHeaderString = 0x03C458C1;
constexpr uint32_t kHeaderShadow = 0xB5C74226;
constexpr uint32_t kManagerHeaderLabel = 0x8FFF61F2;
constexpr uint32_t kCribHeaderLabel = 0xE596C4A3;
constexpr uint32_t kProfileGroup = 0xC87422F7;
constexpr uint32_t kProfileName = 0xEB406FEC;
constexpr uint32_t kReturnToCityText = 0xEB694C0C;

// Null only when there is no FEDatabase, so code that has tested the career may use FEDatabase
// without another test.
CareerSettings *Career()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}

// Looks at completion in the career context only. Without a race database the answer is false, the
// same as for an event not yet completed.
bool CompletedInCareer(const char *eventId)
{
    return GRaceDatabase::mObj != nullptr &&
           GRaceDatabase::mObj->CheckRaceScoreFlags(Attrib::StringHash32(eventId),
                                                    GRaceDatabase::kCompleted_ContextCareer);
}

void Switch(const char *package)
{
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageSwitch(package, 0, 0, false);
}

// Makes the pad that sent the message the one player 0 uses from here on.
void TakeSendersPort(uint32_t param1)
{
    if (FEDatabase != nullptr)
        FEDatabase->SetPlayersJoystickPort(0, FEngMapJoyParamToJoyport(param1));
}

// Bit number option of the mask decides whether an entry reacts immediately; the shift binds
// tighter than the &. The manager passes 1 << 1 | 1 << 2 = 6: for CAREER_OPT_RESUME (0) 6 >> 0 & 1
// is 0, for CAREER_OPT_NEW (1) 6 >> 1 & 1 is 1. Reordering eCareerOption is harmless here as long
// as the masks are built from its names.
void AddEntries(IconScrollerMenu &menu, const CareerMenuEntry *entries, int n, unsigned immediateMask)
{
    for (int i = 0; i < n; ++i)
        menu.AddOptionWithIcon(new CareerOption(entries[i], (immediateMask >> entries[i].option & 1u) != 0));
}

// The heading is two strings, text and shadow, which must get the same label or they would show
// different words.
void SetHeader(const char *package, uint32_t label)
{
    FEngSetLanguageHash(package, kHeaderString, label);
    FEngSetLanguageHash(package, kHeaderShadow, label);
}

void UpdateGarageCamera()
{
    if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
        garage->UpdateCurrentCameraView(false);
}

void RefreshRide()
{
    if (FEDatabase != nullptr)
        FEDatabase->RefreshCurrentRide();
}
} // namespace

// Fills out from the front without gaps and returns the count. A career in progress gives resume,
// new, load (3); one not started or already over gives new and load (2). Load has to stay last,
// because uiCareerManager::Setup uses the count to highlight it.
int CareerManagerEntries(const CareerSettings &career, CareerMenuEntry out[3])
{
    int n = 0;
    if (career.HasCareerStarted() && !career.IsGameOver())
        out[n++] = {CAREER_OPT_RESUME, 0xC1C089CE, 0xE072DB21};
    out[n++] = {CAREER_OPT_NEW, 0xE7353BE7, career.HasCareerStarted() ? 0x17E18F87u : 0x6005281Eu};
    out[n++] = {CAREER_OPT_LOAD, 0x2287E063, 0x0018ECFF};
    return n;
}

// Three options are fixed and two depend on the rap sheet and the card, so the count runs from 3
// to 5; a new option needs a larger array here and in uiCareerCrib::Setup.
int CareerCribEntries(const CareerSettings &career, bool memcardEnabled, CareerMenuEntry out[5])
{
    int n = 0;
    out[n++] = {CAREER_OPT_FREE_ROAM, 0x12BB5EA2, 0x01BD185C};
    out[n++] = {CAREER_OPT_TOP15, 0x2C14AC23, 0x80B9FF9B};
    out[n++] = {CAREER_OPT_CAR_SELECT, 0xC6A1A6E0, 0x00D5F627};
    // Only a career granted the rap sheet (bin 13's story or the script) offers it: none in bin 15.
    if (career.HasRapSheet())
        out[n++] = {CAREER_OPT_RAP_SHEET, 0x2FD8B206, 0xAC22F27E};
    if (memcardEnabled)
        out[n++] = {CAREER_OPT_SAVE, 0x228B7E32, bStringHash("SAVE")};
    return n;
}

// Any missing link, be it the race database, a next race or its parameters, leaves the startup
// race unset and goes straight on to free roam. The career game mode is set on both paths.
void CareerReturnToCity()
{
    if (!SkipDDayRaces && !CompletedInCareer("16.2.1"))
    {
        GRaceDatabase *races = GRaceDatabase::mObj;
        const char *next = races != nullptr ? races->GetNextDDayRace() : nullptr;
        GRaceParameters *race = next != nullptr ? races->GetRaceFromHash(Attrib::StringHash32(next)) : nullptr;
        if (race != nullptr)
        {
            // The custom race is needed only to set the startup race; it is freed in this block,
            // so each allocation has its release.
            GRaceCustom *custom = races->AllocCustomRace(race);
            races->SetStartupRace(custom, GRace::kRaceContext_Career);
            races->FreeCustomRace(custom);
        }
    }
    RaceStarter::StartCareerFreeRoam();
    if (FEDatabase != nullptr)
        FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER);
}

void CareerOption::React(const char *package, uint32_t msg, FEObject *, uint32_t param1, uint32_t)
{
    CareerSettings *career = Career();
    // A null career also means no FEDatabase, so this test covers the direct uses of FEDatabase in
    // the cases below.
    if (msg != FE_MSG_BUTTON_PRESSED || career == nullptr)
        return;
    switch (Option)
    {
        case CAREER_OPT_RESUME:
            TakeSendersPort(param1);
            // The bin and the completed events are read after this call. A career in a middle bin
            // with 1.2.3 still open goes on to the safehouse menu, as does a beaten career outside
            // the first bin; otherwise no switch is queued, since it would compete with the game
            // being started.
            career->ResumeCareer();
            // Resuming has started the game itself in the opening bin or before the finale.
            if (career->GetCurrentBin() != CareerSettings::kFirstBin &&
                !(!career->HasBeatenCareer() && CompletedInCareer("1.2.3")))
            {
                if (GManager *gm = GManager::Get())
                    gm->SetStartingFreeRoamFromSafeHouse(true);
                Switch(kSubMenu);
            }
            break;
        case CAREER_OPT_NEW:
            // The card screens are also used when no profile is loaded; only a loaded profile
            // whose career has not begun starts directly.
            TakeSendersPort(param1);
            // A new profile slot, so that the started career is not overwritten.
            if (career->HasCareerStarted() || !FEDatabase->bProfileLoaded)
                MemcardEnter(package, package, kMemcardNewCareer, nullptr, nullptr, 0, 0);
            else
            {
                career->StartNewCareer(true);
                Switch(kSubMenu);
            }
            break;
        case CAREER_OPT_LOAD:
            TakeSendersPort(param1);
            // When FE_MSG_PROFILE_CHANGED reaches uiCareerManager, it refreshes the current ride,
            // which may differ in the loaded profile.
            MemcardEnter(package, package, kMemcardLoadCareer, nullptr, nullptr, FE_MSG_PROFILE_CHANGED,
                         kMemcardLoadFailed);
            break;
        case CAREER_OPT_FREE_ROAM:
            TakeSendersPort(param1);
            // Only asks; the yes arrives at uiCareerCrib::NotificationMessage, which calls
            // CareerReturnToCity.
            DialogInterface::ShowTwoButtons(package, "", dialog_alert, 0x70E01038, 0x417B25E4, dialog_message_yes,
                                            dialog_message_no, dialog_message_no, first_dialog_button2,
                                            kReturnToCityText);
            break;
        case CAREER_OPT_TOP15:
            // Set before the switch, so that the rankings open at the player's own bin.
            FEDatabase->iCurrentViewBin = career->GetCurrentBin();
            Switch("SafehouseReputationOverview.fng");
            break;
        case CAREER_OPT_CAR_SELECT:
            Switch("Car_Select.fng");
            break;
        case CAREER_OPT_RAP_SHEET:
            FEDatabase->SetGameMode(eFE_GAME_MODE_RAP_SHEET);
            Switch("RapSheetLogin.fng");
            break;
        case CAREER_OPT_SAVE:
            MemcardEnter(package, package, kMemcardSaveCareer, nullptr, nullptr, 0, 0);
            break;
    }
}

// ---- the career manager ----

uiCareerManager::uiCareerManager(ScreenConstructorData *sd) : IconScrollerMenu(sd)
{
    // During construction a virtual call reaches this class's own Setup, not an override in a
    // derived class.
    Setup();
}

void uiCareerManager::Setup()
{
    CareerSettings *career = Career();
    if (career == nullptr)
        return;
    CareerMenuEntry entries[3];
    const int n = CareerManagerEntries(*career, entries);
    AddEntries(*this, entries, n, 1u << CAREER_OPT_NEW | 1u << CAREER_OPT_LOAD);
    const char *package = GetPackageName();
    // A career that is over has no resume entry, so n is 2 and the highlight goes to load;
    // otherwise the last used button is restored. The options must have been added by now.
    SetInitialOption(career->IsGameOver() ? n : FEngGetLastButton(package)); // load is last
    SetHeader(package, kManagerHeaderLabel);
    if (FEDatabase->bProfileLoaded)
    {
        FEngSetScript(package, kProfileGroup, FEHashUpper("SHOW"), true);
        FEPrintf(package, static_cast<int>(kProfileName), "%s", FEDatabase->GetUserProfile(0)->GetProfileName());
    }
    RefreshHeader();
    RefreshRide();
}

void uiCareerManager::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_GARAGE_CAMERA_CUE:
            UpdateGarageCamera();
            break;
        case FE_MSG_PROFILE_CHANGED:
            RefreshRide();
            break;
        case FE_MSG_EXIT_COMPLETE:
            // Exits caused by an option have queued their own switch in React, so only the back
            // button is handled here.
            if (PrevButtonMessage != FE_MSG_PAD_BACK || FEDatabase == nullptr)
                break;
            // A career that is over keeps the player here: only a new one or a load leads on.
            if (Career()->IsGameOver())
                Switch(GetPackageName());
            else
            {
                FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER_MANAGER);
                Switch("MainMenu.fng");
            }
            break;
        default:
            break;
    }
}

// ---- the safehouse career menu ----

uiCareerCrib::uiCareerCrib(ScreenConstructorData *sd) : IconScrollerMenu(sd)
{
    Setup();
}

void uiCareerCrib::Setup()
{
    CareerSettings *career = Career();
    if (career == nullptr)
        return;
    CareerMenuEntry entries[5];
    const int n = CareerCribEntries(*career, IsMemcardEnabled != 0, entries);
    AddEntries(*this, entries, n, 1u << CAREER_OPT_FREE_ROAM | 1u << CAREER_OPT_SAVE);
    const char *package = GetPackageName();
    SetInitialOption(FEngGetLastButton(package));
    SetHeader(package, kCribHeaderLabel);
    FEngSetScript(package, FEHashUpper("PLAYER_MASTER"), FEHashUpper("SHOW"), true);
    FEPrintf(package, static_cast<int>(FEHashUpper("CAREER_DATA")), "%d%s",
             FEDatabase->GetGameCompletionStats().m_nCareer, UIMain::PercentSuffix());
    FEPrintf(package, static_cast<int>(FEHashUpper("BOUNTY_DATA")), "%$d",
             FEDatabase->GetUserProfile(0)->PlayersCarStable.GetTotalBounty());
    FEPrintf(package, static_cast<int>(FEHashUpper("CASH_DATA")), "%$d", career->GetCash());
    RefreshHeader();
    RefreshRide();
}

void uiCareerCrib::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_GARAGE_CAMERA_CUE:
            UpdateGarageCamera();
            break;
        case dialog_message_yes:
            CareerReturnToCity();
            break;
        case FE_MSG_EXIT_COMPLETE:
            if (PrevButtonMessage != FE_MSG_PAD_BACK || FEDatabase == nullptr)
                break;
            if (FEManager *fe = FEManager::Get())
                fe->SetGarageType(GARAGETYPE_MAIN_FE);
            // The career mode is cleared on both ways out. With the card in use the manager mode
            // replaces it before the switch to this same package, which then leads to the manager;
            // without the card the main menu follows.
            FEDatabase->ClearGameMode(eFE_GAME_MODE_CAREER);
            if (IsMemcardEnabled != 0)
            {
                // With the card in use the manager is where the career is saved or loaded.
                FEDatabase->SetGameMode(eFE_GAME_MODE_CAREER_MANAGER);
                Switch(GetPackageName());
            }
            else
                Switch("MainMenu.fng");
            break;
        default:
            break;
    }
}
