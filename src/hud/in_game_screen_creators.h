/*
 * Gives the in-game screens one creator signature, so that a single table of function pointers can
 * hold them all. A creator takes the constructor data and returns its screen as a MenuScreen,
 * which hides the concrete class from the caller.
 */
#pragma once
// The creators of the in-game screens, as the screen factory's table names them.

#include "hud/post_pursuit_screens.h"

// Forward declarations are enough, since the creators only pass pointers.
class MenuScreen;
struct ScreenConstructorData;

MenuScreen *CreateCustomTuningScreen(ScreenConstructorData *sd);
MenuScreen *CreateFadeScreen(ScreenConstructorData *sd);
MenuScreen *CreateWorldMap(ScreenConstructorData *sd);
MenuScreen *CreateEngageEventDialog(ScreenConstructorData *sd);
MenuScreen *CreateSixDaysLaterScreen(ScreenConstructorData *sd);
MenuScreen *CreateSMS(ScreenConstructorData *sd);
MenuScreen *CreateSMSMessage(ScreenConstructorData *sd);
MenuScreen *CreateGameWonScreen(ScreenConstructorData *sd);
MenuScreen *CreateChyronScreen(ScreenConstructorData *sd);
MenuScreen *CreatePostRaceResultsScreen(ScreenConstructorData *sd);
MenuScreen *CreateBustedOverlayScreen(ScreenConstructorData *sd);
MenuScreen *CreatePostRacePursuitScreen(ScreenConstructorData *sd);
MenuScreen *CreatePostRaceMilestonesScreen(ScreenConstructorData *sd);
MenuScreen *CreatePauseMenu(ScreenConstructorData *sd);

