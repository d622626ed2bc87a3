#include "menus/in_game_screens_entry.h"

#include "render/video_mode.h"

const char *FEAnyMovieScreen::GetFEngPackageName()
{
    return eIsWidescreen() ? "WS_FEAnyMovie.fng" : "FEAnyMovie.fng";
}
