#include "hud/in_game_screen_creators.h"

#include "hud/custom_tuning_screen.h"
#include "hud/post_race_results_screen.h"
#include "ui/screen_factory.h"

MenuScreen *CreateCustomTuningScreen(ScreenConstructorData *sd)
{
    return new CustomTuningScreen(sd);
}

MenuScreen *CreateWorldMap(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "WorldMap");
}

MenuScreen *CreateEngageEventDialog(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "nsEngageEventDialog::EngageEventDialog");
}

MenuScreen *CreateSixDaysLaterScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "SixDaysLater");
}

MenuScreen *CreateSMS(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiSMS");
}

MenuScreen *CreateSMSMessage(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "uiSMSMessage");
}

MenuScreen *CreateGameWonScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "FEGameWonScreen");
}

MenuScreen *CreatePostRaceResultsScreen(ScreenConstructorData *sd)
{
    return new PostRaceResultsScreen(sd);
}
