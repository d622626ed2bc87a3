#include "menus/in_game_screens_entry.h"

#include "base/bstring.h"
#include "base/plain_file_name.h"
#include "gameplay/gmessages.h"
#include "render/video_mode.h"

namespace
{
bool Launch(const char *name, char (&last)[64], int &count)
{
    if (!IsPlainFileName(name))
    {
        MNotifyMovieFinished().Post(UCrc32("Gameplay"));
        return false;
    }
    bSafeStrCpy(last, name, static_cast<int>(sizeof(last)));
    ++count;
    return true;
}
} // namespace

bool InGameAnyMovieScreen::LaunchMovie(const char *name)
{
    return Launch(name, sLastMovie, sNumLaunched);
}

bool InGameAnyTutorialScreen::LaunchMovie(const char *name, FEObject *)
{
    return Launch(name, sLastMovie, sNumLaunched);
}

const char *FEAnyMovieScreen::GetFEngPackageName()
{
    return eIsWidescreen() ? "WS_FEAnyMovie.fng" : "FEAnyMovie.fng";
}
