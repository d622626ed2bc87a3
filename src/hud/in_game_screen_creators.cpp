#include "hud/in_game_screen_creators.h"

#include "hud/custom_tuning_screen.h"
#include "hud/photo_finish_screen.h"
#include "ui/screen_factory.h"

MenuScreen *CreateCustomTuningScreen(ScreenConstructorData *sd)
{
    return new CustomTuningScreen(sd);
}

MenuScreen *CreatePostRaceResultsScreen(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "PostRaceResultsScreen");
}

MenuScreen *PhotoFinishScreen::Create(ScreenConstructorData *sd)
{
    return CreatePlainMenuScreen(sd, "PhotoFinishScreen");
}
