/*
 * Fills the main menu's carousel and turns the option the player picks into a switch to the next
 * package. An option's React only stores a game mode in FEDatabase; the switch waits until the
 * package reports that its exit has finished, when SwitchToChosenMode reads that mode back.
 * FEDatabase is thus the link between the options and the screen, and Setup resets it before any
 * option can write to it. Challenge differs by reacting at once, so that it can put profile
 * creation ahead of the normal leave. The profile figures are refreshed from Setup and again
 * whenever the profile changes.
 */
#include "menus/ui_main.h"

#include "main/config_item.h"
#include "menus/garage_main_screen.h"
#include "profile/build_switches.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screens.h"
#include "profile/memory_card.h"
#include "ui/fe_hash.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"
#include "ui/language.h"
#include "ui/screen_factory.h"

namespace
{
constexpr const char *kMainMenu = "MainMenu.fng";
// The pad buttons' messages are consecutive, so button 5 is 0xC519BFBF + 5 = 0xC519BFC4.
constexpr uint32_t kPadButton5 = FE_MSG_PAD_BUTTON_0 + 5;

bool MemcardEnabled()
{
    return IsMemcardEnabled != 0;
}

bool ProfileLoaded()
{
    return FEDatabase != nullptr && FEDatabase->bProfileLoaded;
}

// Acts on the press alone, so other messages that reach an option leave the stored mode as it was.
// Without a database nothing is stored, and SwitchToChosenMode then does nothing either.
void SetMode(uint32_t msg, unsigned int mode)
{
    if (msg == FE_MSG_BUTTON_PRESSED && FEDatabase)
        FEDatabase->SetGameMode(mode);
}

void SetVisible(const char *package, const char *name, bool visible)
{
    if (FEObject *object = FEngFindObject(package, FEHashUpper(name)))
    {
        if (visible)
            FEngSetVisible(object);
        else
            FEngSetInvisible(object);
    }
}
} // namespace

// ---- options ----

void MainCareer::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    // Both modes lead to the same sub menu package; the stored mode differs with the memory card
    // switch.
    SetMode(msg, MemcardEnabled() ? eFE_GAME_MODE_CAREER_MANAGER : eFE_GAME_MODE_CAREER);
}

// Handles up to two presses. The first arrives while bReactImmediately is set and either opens
// profile creation or stores the mode, clears the flag and queues the same press again. The queued
// press then takes the ordinary route of the other options.
void Challenge::React(const char *package, uint32_t msg, FEObject *object, uint32_t param1, uint32_t)
{
    if (msg != FE_MSG_BUTTON_PRESSED)
        return;
    // A profile is created before the series opens, so that its results have somewhere to go.
    if (!ProfileLoaded() && MemcardEnabled())
    {
        MemcardEnter(kMainMenu, "ChallengeSeries.fng", kMemcardCreateForChallenge, nullptr, nullptr, 0, 0);
        // Returning here keeps bReactImmediately set, so a later press checks for a profile again.
        // With the memory card off this branch is skipped and the series opens without a profile.
        return;
    }
    if (FEDatabase)
        FEDatabase->SetGameMode(eFE_GAME_MODE_CHALLENGE);
    // The activate message comes back through the menu's normal leave.
    bReactImmediately = false;
    if (cFEng *feng = cFEng::Get())
        feng->QueueMessage(FE_MSG_BUTTON_PRESSED, package, object, param1);
}

void MainQuickRace::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    SetMode(msg, eFE_GAME_MODE_QUICK_RACE);
}

void MainCustomize::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    SetMode(msg, eFE_GAME_MODE_CUSTOMIZE);
}

void MainProfileManager::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    SetMode(msg, eFE_GAME_MODE_PROFILE_MANAGER);
}

void MainOptions::React(const char *, uint32_t msg, FEObject *, uint32_t, uint32_t)
{
    SetMode(msg, eFE_GAME_MODE_OPTIONS);
}

// ---- the screen ----

MenuScreen *CreateMainMenu(ScreenConstructorData *sd)
{
    return new UIMain(sd);
}

// The virtual call to Setup resolves to UIMain's own version here, as the object is already a
// UIMain while this body runs.
UIMain::UIMain(ScreenConstructorData *sd) : IconScrollerMenu(sd)
{
    m_bStatsShowing = false;
    Setup();
}

void UIMain::Setup()
{
    if (FEDatabase)
    {
        // Clears the mode of an earlier visit, so that the exit cannot act on an old choice.
        FEDatabase->ResetGameMode();
        FEDatabase->SetPlayersJoystickPort(0, -1);
    }
    if (GetTobrinBuild() != 0)
    {
        AddOption(new Challenge);
        AddOption(new MainQuickRace);
        AddOption(new MainCustomize);
        AddOption(new MainOptions);
        // Set only in this branch; the other branch leaves the global as it finds it.
        UnlockAllThings = 1;
    }
    else
    {
        AddOption(new MainCareer);
        AddOption(new Challenge);
        AddOption(new MainQuickRace);
        AddOption(new MainCustomize);
        // The carousel has six options with the memory card on and five with it off, so the
        // position of the options entry shifts by one.
        if (MemcardEnabled())
            AddOption(new MainProfileManager);
        AddOption(new MainOptions);
    }
    const char *package = GetPackageName();
    FEngSetLanguageHash(package, kHeaderString, kHeaderLabel);
    if (bFadeInIconsImmediately)
        Options.StartFadeIn();
    // Must follow the AddOption calls, because the remembered button is a position among the
    // options. RefreshHeader comes after it so that the header matches the restored selection.
    Options.SetInitialPos(FEngGetLastButton(package));
    RefreshHeader();
    UpdateProfileData();
}

// Gives the suffix as text for a "%s" argument, so its percent sign is not read as a format. A
// value of 45 becomes "45 %" in French and "45%" in English.
const char *UIMain::PercentSuffix()
{
    switch (GetCurrentLanguage())
    {
        case eLANGUAGE_FRENCH:
        case eLANGUAGE_GERMAN:
        case eLANGUAGE_SWEDISH:
        case eLANGUAGE_DANISH:
        case eLANGUAGE_FINNISH:
            return " %";
        default:
            return "%";
    }
}

void UIMain::UpdateProfileData()
{
    const char *package = GetPackageName();
    // With no profile both groups are hidden and their strings are left alone, since the figures
    // and the name come from the profile.
    if (!ProfileLoaded())
    {
        SetVisible(package, "NAME_GROUP", false);
        SetVisible(package, "GAME STATS GROUP", false);
        return;
    }
    const GameCompletionStats stats = FEDatabase->GetGameCompletionStats();
    const char *suffix = PercentSuffix();
    FEPrintf(package, FEHashUpper("GAME_COMPLETED_DATA"), "%d%s", stats.m_nOverall, suffix);
    FEPrintf(package, FEHashUpper("CAREER_COMPLETED_DATA"), "%d%s", stats.m_nCareer, suffix);
    // The rap sheet line uses only its second field, the percentage; the challenge line below
    // fills both, for example "10/40" and "25%".
    SetVisible(package, "RAP_SHEET_ITEMS_DATA_1", false);
    FEPrintf(package, FEHashUpper("RAP_SHEET_ITEMS_DATA_2"), "%d%s", stats.m_nRapSheetRankings, suffix);
    FEPrintf(package, FEHashUpper("CHALLENGE_SERIES_DATA_1"), "%d/%d", stats.m_nCompletedChallengeRaces,
             stats.m_nTotalChallengeRaces);
    FEPrintf(package, FEHashUpper("CHALLENGE_SERIES_DATA_2"), "%d%s", stats.m_nChallenge, suffix);
    FEPrintf(package, static_cast<int>(kProfileNameString), "%s", FEDatabase->GetUserProfile(0)->GetProfileName());
    // The groups are shown last, once their strings hold the current profile's values.
    SetVisible(package, "NAME_GROUP", true);
    SetVisible(package, "GAME STATS GROUP", true);
}

void UIMain::SwitchToChosenMode()
{
    if (FEDatabase == nullptr || cFEng::Get() == nullptr)
        return;
    const char *next = nullptr;
    // Modes are tested as bits, so one call covers the four that share the sub menu. A mode that
    // matches none of the tests leaves next null and the menu stays where it is.
    if (FEDatabase->MatchesGameMode(eFE_GAME_MODE_CAREER | eFE_GAME_MODE_CAREER_MANAGER | eFE_GAME_MODE_QUICK_RACE |
                                    eFE_GAME_MODE_OPTIONS))
        next = "MainMenu_Sub.fng";
    else if (FEDatabase->MatchesGameMode(eFE_GAME_MODE_PROFILE_MANAGER))
        next = "MC_ProfileManager.fng";
    else if (FEDatabase->MatchesGameMode(eFE_GAME_MODE_CHALLENGE))
        next = "ChallengeSeries.fng";
    else if (FEDatabase->MatchesGameMode(eFE_GAME_MODE_CUSTOMIZE))
        next = "MyCarsManager.fng";
    if (next)
        cFEng::Get()->QueuePackageSwitch(next, 0, 0, false);
}

void UIMain::NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2)
{
    // The hub has nothing to go back to: back must not stop the carousel's input.
    if (msg != FE_MSG_PAD_BACK)
        IconScrollerMenu::NotificationMessage(msg, object, param1, param2);
    switch (msg)
    {
        case FE_MSG_EXIT_COMPLETE:
            // An exit can end for other reasons than a choice; only one that began with a press
            // may switch packages.
            if (PrevButtonMessage == FE_MSG_BUTTON_PRESSED)
                SwitchToChosenMode();
            break;
        case FE_MSG_INIT_COMPLETE:
            // The flag is set before the load starts, so the load runs once after start-up.
            if (MemoryCard::s_pThis && !MemoryCard::s_pThis->m_bAutoLoadDone)
            {
                MemoryCard::s_pThis->m_bAutoLoadDone = true;
                MemcardEnter(nullptr, nullptr, kMemcardAutoLoad, nullptr, nullptr, 0, 0);
            }
            break;
        case FE_MSG_GARAGE_CAMERA_CUE:
            if (GarageMainScreen *garage = GarageMainScreen::GetInstance())
                garage->UpdateCurrentCameraView(false);
            break;
        case FE_MSG_PROFILE_CHANGED:
            UpdateProfileData();
            break;
        case kPadButton5:
            // The statistics belong to a profile, so without one the button neither animates the
            // panel nor flips the flag.
            if (!ProfileLoaded())
                break;
            // The message is picked from the flag before it flips: false sends "GAMESTATS_APPEAR"
            // and then becomes true, so the next press sends "GAMESTATS_LEAVE".
            if (cFEng *feng = cFEng::Get())
                feng->QueuePackageMessage(FEHashUpper(m_bStatsShowing ? "GAMESTATS_LEAVE" : "GAMESTATS_APPEAR"),
                                          GetPackageName(), nullptr);
            m_bStatsShowing = !m_bStatsShowing;
            break;
        default:
            break;
    }
}
