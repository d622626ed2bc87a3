/*
 * Declares the functions that build the menu screens, all taking a ScreenConstructorData pointer
 * and returning a MenuScreen pointer. Since only pointers pass through, the two types are forward
 * declared and an includer does not pull in the headers of the screen classes. A table of creators
 * can thus name every function here while depending on this header alone.
 */
#pragma once
// The creators of the front-end menus' screens, as the screen factory's table names them. Each is
// defined beside the screen class it makes.

class MenuScreen;
// An incomplete type is enough to pass the pointer along. Code that fills in or reads the
// structure needs its full definition as well.
struct ScreenConstructorData;

// Keep the signature identical in the declaration and the definition. A definition with another
// parameter type would be a separate overload, and the use of the declared one would then fail at
// link time, not when compiling.
MenuScreen *CreateMainMenu(ScreenConstructorData *sd);
// Makes a UIOptionsScreen; CreateUIOptionsMain, further down, makes a UIOptionsMain. The two names
// are easy to confuse, and both compile in either place.
MenuScreen *CreateOptionsScreen(ScreenConstructorData *sd);
MenuScreen *CreateQRBrief(ScreenConstructorData *sd);
MenuScreen *CreateQRTrackSelect(ScreenConstructorData *sd);
MenuScreen *CreateQRTrackOptions(ScreenConstructorData *sd);
MenuScreen *CreateQRCarSelect(ScreenConstructorData *sd);
MenuScreen *CreateQRPressStart(ScreenConstructorData *sd);
MenuScreen *CreateQRChallengeSeries(ScreenConstructorData *sd);
MenuScreen *CreateShowcase(ScreenConstructorData *sd);
MenuScreen *CreateUISafeHouseRaceSheet(ScreenConstructorData *sd);
MenuScreen *CreateUISafeHouseRepSheetMain(ScreenConstructorData *sd);
MenuScreen *CreateUIRapSheetLogin(ScreenConstructorData *sd);
MenuScreen *CreateUIRapSheetMain(ScreenConstructorData *sd);
MenuScreen *CreateUIRapSheetRS(ScreenConstructorData *sd);
MenuScreen *CreateUIRapSheetUS(ScreenConstructorData *sd);
MenuScreen *CreateUIRapSheetVD(ScreenConstructorData *sd);
MenuScreen *CreateUIRapSheetCTS(ScreenConstructorData *sd);
MenuScreen *CreateUIRapSheetTEP(ScreenConstructorData *sd);
MenuScreen *CreateUIRapSheetPD(ScreenConstructorData *sd);
MenuScreen *CreateUIRapSheetRankings(ScreenConstructorData *sd);
MenuScreen *CreateUIRapSheetRankingsDetail(ScreenConstructorData *sd);
MenuScreen *CreateUISafeHouseRivalChallenge(ScreenConstructorData *sd);
MenuScreen *CreateUISafeHouseRivalBio(ScreenConstructorData *sd);
MenuScreen *CreateUISafeHouseMilestones(ScreenConstructorData *sd);
MenuScreen *CreateUISafeHouseRegionUnlock(ScreenConstructorData *sd);
MenuScreen *CreateUISafeHouseBounty(ScreenConstructorData *sd);
MenuScreen *CreateUISafeHouseMarkers(ScreenConstructorData *sd);
MenuScreen *CreateDebugCarCustomize(ScreenConstructorData *sd);
// The returned screen has already read the car stable and set the starting highlight, because its
// constructor does that work.
MenuScreen *CreateMyCarsManager(ScreenConstructorData *sd);
MenuScreen *CreateCustomizeMainScreen(ScreenConstructorData *sd);
MenuScreen *CreateCustomizeSubScreen(ScreenConstructorData *sd);
MenuScreen *CreateCustomizeShoppingCartScreen(ScreenConstructorData *sd);
MenuScreen *CreateCustomizePartsScreen(ScreenConstructorData *sd);
MenuScreen *CreateCustomHUDColorScreen(ScreenConstructorData *sd);
MenuScreen *CreateDecalsScreen(ScreenConstructorData *sd);
MenuScreen *CreateNumbersScreen(ScreenConstructorData *sd);
MenuScreen *CreatePaintScreen(ScreenConstructorData *sd);
// Makes a CustomizeRims; look for the class under that name.
MenuScreen *CreateRimmingScreen(ScreenConstructorData *sd);
MenuScreen *CreateSpoilersScreen(ScreenConstructorData *sd);
MenuScreen *CreateCustomizePerformanceScreen(ScreenConstructorData *sd);
MenuScreen *CreateUIMelvixScreen(ScreenConstructorData *sd);
MenuScreen *CreateCreditsScreen(ScreenConstructorData *sd);
MenuScreen *CreateMovieScreen(ScreenConstructorData *sd);
MenuScreen *CreateSplashScreen(ScreenConstructorData *sd);
MenuScreen *CreateLanguageSelectScreen(ScreenConstructorData *sd);
MenuScreen *CreateOptionsControllerScreen(ScreenConstructorData *sd);
MenuScreen *CreateUIOptionsMain(ScreenConstructorData *sd);
MenuScreen *CreateUIOptionsTrailers(ScreenConstructorData *sd);
MenuScreen *CreateUICareerCrib(ScreenConstructorData *sd);
MenuScreen *CreateUICareerManager(ScreenConstructorData *sd);
MenuScreen *CreateUIQRModeSelect(ScreenConstructorData *sd);
MenuScreen *CreateUIQRMainMenu(ScreenConstructorData *sd);
