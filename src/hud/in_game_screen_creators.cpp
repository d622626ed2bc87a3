/*
 * Each creator makes its screen with new and hands it over as a MenuScreen pointer, keeping none
 * itself.
 */
#include "hud/in_game_screen_creators.h"

#include "hud/custom_tuning_screen.h"
#include "hud/post_race_results_screen.h"
#include "ui/screen_factory.h"

MenuScreen *CreateCustomTuningScreen(ScreenConstructorData *sd)
{
    return new CustomTuningScreen(sd);
}

MenuScreen *CreatePostRaceResultsScreen(ScreenConstructorData *sd)
{
    return new PostRaceResultsScreen(sd);
}
