/*
 * Turns the name hash of a UI package into the screen object that drives it, and remembers the
 * button each screen was left on. ScreenFactory scans ScreenFactoryData, fills a
 * ScreenConstructorData and calls the row's creator; two of those creators are defined here and
 * choose the final class from the game mode in FEDatabase. The last-button functions key their
 * entries by the same kind of name hash plus that game mode, so a mode change between a set and a
 * get leads to a different entry. Both tables are plain globals, searched from the front and used
 * without locking.
 */
#include "ui/screen_factory.h"

#include "base/bstring.h"
#include "hud/in_game_screen_creators.h"
#include "hud/photo_finish_screen.h"
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "menus/loading_tips_entry.h"
#include "menus/menu_screen_creators.h"
#include "profile/fe_database_entry.h"
#include "profile/memcard_screen_creators.h"
#include "ui/fe_hash.h"
#include "ui/feng_joy_input.h"

// Several packages may share a creator, which can tell them apart by the PackageFilename it
// receives. The row count must stay equal to kNumScreenFactoryRows: one row too many does not
// compile, and one too few leaves a row with a null name that the searches below would hash. Rows
// with a null creator are still found by FindScreenCreateData and can be given a creator later
// through FEngSetCreateCallback.
ScreenFactoryDatum ScreenFactoryData[kNumScreenFactoryRows] = {
    {"MainMenu.fng", CreateMainMenu},
    {"MainMenu_Sub.fng", CreateSubMenu},
    {"Options.fng", CreateOptionsScreen},
    {"OptionsPCDisplay.fng", CreateOptionsScreen},
    {"Pause_Options.fng", CreateOptionsScreen},
    {"Quick_Race_Brief.fng", CreateQRBrief},
    {"Track_Select.fng", CreateQRTrackSelect},
    {"Track_Options.fng", CreateQRTrackOptions},
    {"Car_Select.fng", CreateQRCarSelect},
    {"PressStart.fng", CreateQRPressStart},
    {"ChallengeSeries.fng", CreateQRChallengeSeries},
    {"Showcase.fng", CreateShowcase},
    {"Pause_Main.fng", CreateCommonPauseMenu},
    {"Pause_Performance_Tuning.fng", CreateCustomTuningScreen},
    {"FadeScreen.fng", CreateFadeScreen},
    {"WorldMapMain.fng", CreateWorldMap},
    {"InGameAnyMovie.fng", InGameAnyMovieScreen::Create},
    {"WS_InGameAnyMovie.fng", InGameAnyMovieScreen::Create},
    {"InGameAnyTutorial.fng", InGameAnyTutorialScreen::Create},
    {"EngageEventDialog.fng", CreateEngageEventDialog},
    {"SafehouseRaceSheet.fng", CreateUISafeHouseRaceSheet},
    {"OPM_SafehouseRaceSheet.fng", CreateUISafeHouseRaceSheet},
    {"InGameRaceSheet.fng", CreateUISafeHouseRaceSheet},
    {"SafehouseReputationOverview.fng", CreateUISafeHouseRepSheetMain},
    {"InGameReputationOverview.fng", CreateUISafeHouseRepSheetMain},
    {"RapSheetLogin.fng", CreateUIRapSheetLogin},
    {"RapSheetLogin2.fng", CreateUIRapSheetLogin},
    {"RapSheetMain.fng", CreateUIRapSheetMain},
    {"RapSheetRS.fng", CreateUIRapSheetRS},
    {"RapSheetUS.fng", CreateUIRapSheetUS},
    {"RapSheetVD.fng", CreateUIRapSheetVD},
    {"RapSheetCTS.fng", CreateUIRapSheetCTS},
    {"RapSheetTEP.fng", CreateUIRapSheetTEP},
    {"RapSheetPD.fng", CreateUIRapSheetPD},
    {"RapSheetRankings.fng", CreateUIRapSheetRankings},
    {"RapSheetRankingsDetail.fng", CreateUIRapSheetRankingsDetail},
    {"SafehouseRivalChallenge.fng", CreateUISafeHouseRivalChallenge},
    {"InGameRivalChallenge.fng", CreateUISafeHouseRivalChallenge},
    {"SafehouseRivalBio.fng", CreateUISafeHouseRivalBio},
    {"InGameRivalBio.fng", CreateUISafeHouseRivalBio},
    {"SafehouseMilestones.fng", CreateUISafeHouseMilestones},
    {"InGameMilestones.fng", CreateUISafeHouseMilestones},
    {"SafehouseRegionUnlock.fng", CreateUISafeHouseRegionUnlock},
    {"SafehouseBounty.fng", CreateUISafeHouseBounty},
    {"InGameBounty.fng", CreateUISafeHouseBounty},
    {"SafehouseMarkers.fng", CreateUISafeHouseMarkers},
    {"SixDaysLater.fng", CreateSixDaysLaterScreen},
    {"SMS_Mailboxes.fng", CreateSMS},
    {"SMS_Message.fng", CreateSMSMessage},
    {"GameWon.fng", CreateGameWonScreen},
    {"RapSheetLogin_ENDGAME.fng", CreateGameWonScreen},
    {"RapSheetLogin2_ENDGAME.fng", CreateGameWonScreen},
    {"RapSheetMain_ENDGAME.fng", CreateGameWonScreen},
    {"ControllerUnplugged.fng", CreateControllerUnplugged},
    {"UI_DebugCarCustomize.fng", CreateDebugCarCustomize},
    {"MyCarsManager.fng", CreateMyCarsManager},
    {"CustomizeMain.fng", CreateCustomizeMainScreen},
    {"CustomizeCategory.fng", CreateCustomizeSubScreen},
    {"CustomizeCategory_BACKROOM.fng", CreateCustomizeSubScreen},
    {"CustomizeGenericTop.fng", CreateCustomizeSubScreen},
    {"CustomizeGenericTop_BACKROOM.fng", CreateCustomizeSubScreen},
    {"ShoppingCart.fng", CreateCustomizeShoppingCartScreen},
    {"ShoppingCart_QR.fng", CreateCustomizeShoppingCartScreen},
    {"ShoppingCart_BACKROOM.fng", CreateCustomizeShoppingCartScreen},
    {"CustomizeParts.fng", CreateCustomizePartsScreen},
    {"CustomizeParts_BACKROOM.fng", CreateCustomizePartsScreen},
    {"CustomHUD.fng", CreateCustomizePartsScreen},
    {"CustomHUD_BACKROOM.fng", CreateCustomizePartsScreen},
    {"CustomHUDColor.fng", CreateCustomHUDColorScreen},
    {"CustomHUDColor_BACKROOM.fng", CreateCustomHUDColorScreen},
    {"Decals.fng", CreateDecalsScreen},
    {"Decals_BACKROOM.fng", CreateDecalsScreen},
    {"Numbers.fng", CreateNumbersScreen},
    {"Paint.fng", CreatePaintScreen},
    {"Paint_BACKROOM.fng", CreatePaintScreen},
    {"Rims.fng", CreateRimmingScreen},
    {"Rims_BACKROOM.fng", CreateRimmingScreen},
    {"Spoilers.fng", CreateSpoilersScreen},
    {"Spoilers_BACKROOM.fng", CreateSpoilersScreen},
    {"CustomizePerformance.fng", CreateCustomizePerformanceScreen},
    {"CustomizePerformance_BACKROOM.fng", CreateCustomizePerformanceScreen},
    {"GarageMain.fng", CreateGarageMainScreen},
    {"Mel_vix_Jukebox.fng", CreateUIMelvixScreen},
    {"Mel_vix.fng", CreateChyronScreen},
    {"Chyron_IG.fng", CreateChyronScreen},
    {"Keyboard.fng", CreateFEKeyboard},
    {"Keyboard_GC.fng", CreateFEKeyboard},
    {"Credits.fng", CreateCreditsScreen},
    {"FEAnyMovie.fng", FEAnyMovieScreen::Create},
    {"WS_FEAnyMovie.fng", FEAnyMovieScreen::Create},
    {"FEAnyTutorial.fng", FEAnyTutorialScreen::Create},
    {"LS_Logo.fng", CreateMovieScreen},
    {"LS_Logo_hidef.fng", CreateMovieScreen},
    {"LS_PSA.fng", CreateMovieScreen},
    {"LS_SoundLogoMovie.fng", CreateMovieScreen},
    {"CITY_LS_IntroFMV.fng", CreateMovieScreen},
    {"CITY_LS_AttractFMV.fng", CreateMovieScreen},
    {"WS_LS_Logo.fng", CreateMovieScreen},
    {"WS_LS_Logo_hidef.fng", CreateMovieScreen},
    {"WS_LS_PSA.fng", CreateMovieScreen},
    {"WS_LS_IntroFMV.fng", CreateMovieScreen},
    {"WS_CITY_LS_AttractFMV.fng", CreateMovieScreen},
    {"CITY_LS_Splash.fng", CreateSplashScreen},
    {"WS_CITY_LS_Splash.fng", CreateSplashScreen},
    {"Loading_Tips.fng", CreateLoadingTipsScreen},
    {"LS_LangSelect.fng", CreateLanguageSelectScreen},
    {"Loading.fng", CreateLoadingScreen},
    {"WS_Loading.fng", CreateLoadingScreen},
    {"Loading_Controller.fng", CreateLoadingControllerScreen},
    {"WS_Loading_Controller.fng", CreateLoadingControllerScreen},
    {"UI_OptionsController.fng", CreateOptionsControllerScreen},
    {"Pause_Controller.fng", CreateOptionsControllerScreen},
    {"PostRace_Results.fng", CreatePostRaceResultsScreen},
    {"BUSTED_OVERLAY.fng", CreateBustedOverlayScreen},
    {"PostBusted.fng", CreatePostRacePursuitScreen},
    {"PostRace_Pursuit.fng", CreatePostRacePursuitScreen},
    {"Infractions.fng", PostPursuitInfractionsScreen::Create},
    {"InGamePhotoMaster.fng", PhotoFinishScreen::Create},
    {"PostRace_MilestoneRewards.fng", CreatePostRaceMilestonesScreen},
    {"MC_ProfileManager.fng", CreateUIProfileManager},
    {"MC_Deleteprofile.fng", CreateUIDeleteProfile},
    {"MC_Bootup.fng", CreateMemCardBootScreen},
    {"MC_Bootup_GC.fng", CreateMemCardBootScreen},
    {"MC_List.fng", CreateMemcardListFiles},
    {"InGame_MC_Main.fng", CreateMemcardMainMenu},
    {"InGame_MC_Main_GC.fng", CreateMemcardMainMenu},
    {"MC_Main.fng", CreateMemcardMainMenu},
    {"MC_Main_GC.fng", CreateMemcardMainMenu},
    {"HUD_SingleRace.fng", nullptr},
    {"HUD_Drag.fng", nullptr},
    {"DiscError.fng", nullptr},
    {"Dialog.fng", nullptr},
    {"GenericDialog_ThreeButton.fng", nullptr},
    {"GameOver.fng", nullptr},
    {"InGameDialog.fng", nullptr},
    {"ScreenPrintf.fng", nullptr},
    {"loading_boot.fng", nullptr},
};

// The screen keeps the className pointer itself, not a copy of the text, so the string must
// outlive the screen; a literal does.
MenuScreen *CreatePlainMenuScreen(ScreenConstructorData *sd, const char *className)
{
    return new PlainMenuScreen(sd, className);
}

// Rows without a creator count here, unlike in ScreenFactory, so a non-null result does not mean
// that a screen can be made. The pointer leads into the live table: a creator written through it
// is the one later ScreenFactory calls use.
ScreenFactoryDatum *FindScreenCreateData(uint32_t nameHash)
{
    // The names are hashed again on every search; the table stores no hash that could fall out of
    // step with its name.
    for (ScreenFactoryDatum &row : ScreenFactoryData)
        if (FEHashUpper(row.FEngPackageFilename) == nameHash)
            return &row;
    return nullptr;
}

MenuScreen *ScreenFactory(uint32_t nameHash, FEPackage *package, intptr_t arg)
{
    // The creator is tested before the name is hashed, so a row without one is passed over and the
    // search goes on to later rows of the same name.
    for (ScreenFactoryDatum &row : ScreenFactoryData)
        if (row.ConstructorFunction && FEHashUpper(row.FEngPackageFilename) == nameHash)
        {
            // This record lives on the stack and is gone once the creator returns, so a screen has
            // to copy what it needs and must not keep the pointer. The file name in it is the
            // table's own string and stays valid.
            ScreenConstructorData sd;
            sd.PackageFilename = row.FEngPackageFilename;
            sd.pPackage = package;
            sd.Arg = arg;
            // A null from the creator goes back to the caller as it is; no further row is tried.
            return row.ConstructorFunction(&sd);
        }
    return nullptr;
}

// A null creator is accepted and switches the screen off, since ScreenFactory then skips the row.
// Screens that already exist are not affected.
void FEngSetCreateCallback(const char *packageName, ScreenConstructorFunc creator)
{
    if (!packageName)
        return;
    // There is no early exit, so duplicate rows of one name stay in agreement. An unknown name
    // changes nothing and is not reported.
    for (ScreenFactoryDatum &row : ScreenFactoryData)
        if (bStrICmp(row.FEngPackageFilename, packageName) == 0)
            row.ConstructorFunction = creator;
}

namespace
{
// The result is a set of flag bits for the screen creators, but the last-button memory compares it
// as a whole value. Without the database it is 0, which has no flag set.
unsigned int CurrentGameMode()
{
    return FEDatabase ? FEDatabase->FEGameMode : 0u;
}
} // namespace

// The flags are tested in a fixed order and the first match wins, so reordering the tests changes
// the screen for any mode with several bits set. A mode with both the career and the career
// manager bit, for example, builds the career crib.
MenuScreen *CreateSubMenu(ScreenConstructorData *sd)
{
    const unsigned int mode = CurrentGameMode();
    if (mode & eFE_GAME_MODE_OPTIONS)
    {
        // FEDatabase needs no null test here: the options bit can only be set if CurrentGameMode
        // read it from an existing database.
        if (FEDatabase->GetUserProfile(0)->GetOptions()->CurrentCategory == OC_TRAILERS)
            return CreateUIOptionsTrailers(sd);
        return CreateUIOptionsMain(sd);
    }
    if (mode & eFE_GAME_MODE_CAREER)
        return CreateUICareerCrib(sd);
    if (mode & eFE_GAME_MODE_CAREER_MANAGER)
        return CreateUICareerManager(sd);
    if (mode & eFE_GAME_MODE_MODE_SELECT)
        return CreateUIQRModeSelect(sd);
    if (mode & eFE_GAME_MODE_QUICK_RACE)
        return CreateUIQRMainMenu(sd);
    // Reached when none of the tested bits is set, which includes running without a database, so
    // the package still gets a screen.
    return CreateUIOptionsMain(sd);
}

// Only the options bit matters here; any other mode, 0 included, gets the pause menu.
MenuScreen *CreateCommonPauseMenu(ScreenConstructorData *sd)
{
    if (CurrentGameMode() & eFE_GAME_MODE_OPTIONS)
        return CreateUIOptionsMain(sd);
    return CreatePauseMenu(sd);
}

namespace
{
// Zero initialisation is the empty state, because a ScreenHash of 0 marks a free entry. Entries
// fill from the front and are released only all together.
ScreenButtonDatum ScreenButtonData[kNumScreenButtonData] = {};

// The mode has to be equal, not merely share a bit: an entry stored under mode 5 is not found
// under mode 1. The first match in array order wins, so an any-mode entry hides a mode-specific
// one placed behind it.
ScreenButtonDatum *FindButtonDatum(uint32_t hash, unsigned int mode)
{
    for (ScreenButtonDatum &entry : ScreenButtonData)
        if (entry.ScreenHash == hash && (entry.GameMode == 0xFFFFFFFFu || entry.GameMode == mode))
            return &entry;
    return nullptr;
}
} // namespace

// A result of 0 can mean either that nothing is stored or that button 0 was stored; callers cannot
// tell the two apart.
uint8_t FEngGetLastButton(const char *packageName)
{
    const ScreenButtonDatum *entry = FindButtonDatum(FEHashUpper(packageName), CurrentGameMode());
    return entry ? entry->LastButton : 0;
}

void FEngSetLastButton(const char *packageName, uint8_t button)
{
    const uint32_t hash = FEHashUpper(packageName);
    const unsigned int mode = CurrentGameMode();
    // Updating in place keeps one entry per screen and mode, and it goes on working when the table
    // is full. If the match is an any-mode entry, its button changes for all modes.
    if (ScreenButtonDatum *entry = FindButtonDatum(hash, mode))
    {
        entry->LastButton = button;
        return;
    }
    // A screen visited in three modes takes three of the 50 entries. With no free one left the
    // loop simply ends and the button is dropped without notice.
    for (ScreenButtonDatum &entry : ScreenButtonData)
        if (entry.ScreenHash == 0)
        {
            entry = ScreenButtonDatum{hash, button, mode};
            return;
        }
}

// This is the only way entries become free again, and it affects all screens and modes at once.
void FEngClearLastButtons()
{
    for (ScreenButtonDatum &entry : ScreenButtonData)
        entry = ScreenButtonDatum{};
}
