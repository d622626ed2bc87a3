#include "menus/menu_screen_creators.h"

#include "menus/debug_customize_screen.h"
#include "menus/garage_main_screen.h"
#include "menus/in_game_screens_entry.h"
#include "menus/loading_tips_entry.h"
#include "menus/ui_credits.h"
#include "menus/ui_melvix.h"
#include "menus/ui_options.h"
#include "ui/screen_factory.h"

MenuScreen *CreateOptionsScreen(ScreenConstructorData *sd)
{
    return new UIOptionsScreen(sd);
}

MenuScreen *CreateQRBrief(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UIQRBrief");
}

MenuScreen *CreateQRTrackSelect(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UIQRTrackSelect");
}

MenuScreen *CreateQRTrackOptions(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UIQRTrackOptions");
}

MenuScreen *CreateQRCarSelect(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UIQRCarSelect");
}

MenuScreen *CreateQRPressStart(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiQRPressStart");
}

MenuScreen *CreateUISafeHouseRaceSheet(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UISafehouseRaceSheet");
}

MenuScreen *CreateUISafeHouseRepSheetMain(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRepSheetMain");
}

MenuScreen *CreateUIRapSheetLogin(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRapSheetLogin");
}

MenuScreen *CreateUIRapSheetMain(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRapSheetMain");
}

MenuScreen *CreateUIRapSheetRS(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRapSheetRS");
}

MenuScreen *CreateUIRapSheetUS(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRapSheetUS");
}

MenuScreen *CreateUIRapSheetVD(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRapSheetVD");
}

MenuScreen *CreateUIRapSheetCTS(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRapSheetCTS");
}

MenuScreen *CreateUIRapSheetTEP(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRapSheetTEP");
}

MenuScreen *CreateUIRapSheetPD(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRapSheetPD");
}

MenuScreen *CreateUIRapSheetRankings(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRapSheetRankings");
}

MenuScreen *CreateUIRapSheetRankingsDetail(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRapSheetRankingsDetail");
}

MenuScreen *CreateUISafeHouseRivalChallenge(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRepSheetRival");
}

MenuScreen *CreateUISafeHouseRivalBio(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRepSheetRivalBio");
}

MenuScreen *CreateUISafeHouseMilestones(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRepSheetMilestones");
}

MenuScreen *CreateUISafeHouseRegionUnlock(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiSafehouseRegionUnlock");
}

MenuScreen *CreateUISafeHouseBounty(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiRepSheetBounty");
}

MenuScreen *CreateUISafeHouseMarkers(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "FEMarkerSelection");
}

MenuScreen *CreateDebugCarCustomize(ScreenConstructorData *sd)
{
    return new DebugCarCustomizeScreen(sd);
}

MenuScreen *CreateMyCarsManager(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "MyCarsManager");
}

MenuScreen *CreateCustomizeMainScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "CustomizeMain");
}

MenuScreen *CreateCustomizeSubScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "CustomizeSub");
}

MenuScreen *CreateCustomizeShoppingCartScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "CustomizeShoppingCart");
}

MenuScreen *CreateCustomizePartsScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "CustomizeParts");
}

MenuScreen *CreateCustomHUDColorScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "CustomizeHUDColor");
}

MenuScreen *CreateDecalsScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "CustomizeDecals");
}

MenuScreen *CreateNumbersScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "CustomizeNumbers");
}

MenuScreen *CreatePaintScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "CustomizePaint");
}

MenuScreen *CreateRimmingScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "CustomizeRims");
}

MenuScreen *CreateSpoilersScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "CustomizeSpoiler");
}

MenuScreen *CreateCustomizePerformanceScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "CustomizePerformance");
}

MenuScreen *CreateUIMelvixScreen(ScreenConstructorData *sd)
{
    return new UIMelvixScreen(sd);
}

MenuScreen *CreateCreditsScreen(ScreenConstructorData *sd)
{
    return new uiCredits(sd);
}

MenuScreen *CreateMovieScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "MovieScreen");
}

MenuScreen *CreateSplashScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "SplashScreen");
}

MenuScreen *CreateLanguageSelectScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "LanguageSelectScreen");
}

MenuScreen *CreateOptionsControllerScreen(ScreenConstructorData *sd)
{
    return new UIOptionsController(sd);
}

MenuScreen *CreateUIOptionsMain(ScreenConstructorData *sd)
{
    return new UIOptionsMain(sd);
}

MenuScreen *CreateUIOptionsTrailers(ScreenConstructorData *sd)
{
    return new UIOptionsTrailers(sd);
}

MenuScreen *CreateUICareerCrib(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiCareerCrib");
}

MenuScreen *CreateUICareerManager(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiCareerManager");
}

MenuScreen *CreateUIQRModeSelect(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UIQRModeSelect");
}

MenuScreen *CreateUIQRMainMenu(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "UIQRMainMenu");
}

MenuScreen *InGameAnyMovieScreen::Create(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "InGameAnyMovieScreen");
}

MenuScreen *InGameAnyTutorialScreen::Create(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "InGameAnyTutorialScreen");
}

MenuScreen *FEAnyMovieScreen::Create(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "FEAnyMovieScreen");
}

MenuScreen *FEAnyTutorialScreen::Create(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "FEAnyTutorialScreen");
}

MenuScreen *CreateLoadingTipsScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "LoadingTips");
}

MenuScreen *CreateLoadingScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "LoadingScreen");
}

MenuScreen *CreateLoadingControllerScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "LoadingControllerScreen");
}
