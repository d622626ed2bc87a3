#include "ui/feng_object_visitors.h"

#include "main/build_region.h"
#include "base/bprintf.h"
#include "base/umath.h"
#include "data/bfile.h"
#include "main/build_region.h"
#include "main/config_item.h"
#include "menus/movie_player.h"
#include "ui/fe_hash.h"
#include "ui/fe_message_queue.h"
#include "ui/fe_object.h"
#include "ui/feng.h"
#include "ui/feng_render.h"

#include <cstring>
#include <iterator>

namespace
{
struct MovieName
{
    const char *name;
    int id;
};

// The movies the game knows, with the id of their settings in the movie player: the logos, the
// story, the tutorials and the attract trailers.
constexpr MovieName sMovieNameMap[] = {
    {"PUBLISHER_LOGO", 0}, {"PARTNER_LOGO", 1}, {"STUDIO_LOGO", 2},  {"ATTRACT", 3},       {"INTRO", 4},
    {"STORY_01", 5},       {"STORY_02", 6},     {"STORY_03", 7},     {"STORY_04", 8},      {"STORY_05", 9},
    {"STORY_06", 10},      {"STORY_07", 11},    {"STORY_08", 12},    {"STORY_09", 13},     {"STORY_10", 14},
    {"STORY_11", 15},      {"STORY_12", 16},    {"STORY_13", 17},    {"STORY_14", 18},     {"STORY_15", 19},
    {"STORY_16", 20},      {"STORY_17", 21},    {"STORY_18", 22},    {"STORY_19", 23},     {"STORY_20", 24},
    {"ENDING", 25},        {"TUTORIAL_01", 26}, {"TUTORIAL_02", 27}, {"TUTORIAL_03", 28},  {"TUTORIAL_04", 29},
    {"TUTORIAL_05", 30},   {"TUTORIAL_06", 31}, {"TRAILER_01", 32},  {"TRAILER_02", 33},   {"TRAILER_03", 34},
    {"TRAILER_04", 35},    {"TRAILER_05", 36},  {"TRAILER_06", 37},  {"TRAILER_07", 38},   {"TRAILER_08", 39},
    {"TRAILER_09", 40},    {"CREDITS", 41},
};
static_assert(std::size(sMovieNameMap) == 42);

constexpr int kMovieBufferSize = 0x40000;
constexpr int kMovieTypeVP6 = 0;

FEGroup *AsGroup(FEObject *obj)
{
    return obj->Type == FE_Group ? dynamic_cast<FEGroup *>(obj) : nullptr;
}

// The movies are named by the region the program is built for, whatever the TV format.
bool IsPALConsole()
{
    return BuildRegion::IsPal();
}

// The movie file for the language on the disc, or false.
bool FindMovieFile(char (&filename)[FE_MOVIE_FILENAME_SIZE], const char *name, eLanguages language)
{
    return CalculateMovieFilename(filename, FE_MOVIE_FILENAME_SIZE, name, language) && bFileExists(filename);
}
} // namespace

int GetMovieNameEnum(const char *name)
{
    if (!name)
        return -1;
    for (const MovieName &movie : sMovieNameMap)
        if (FEStricmp(movie.name, name) == 0)
            return movie.id;
    return -1;
}

bool CalculateMovieFilename(char *buffer, int size, const char *name, eLanguages language)
{
    if (!buffer || size < 1)
        return false;
    buffer[0] = '\0';
    // Movie names come from package data: they may only name a movie of the movie folder.
    if (!name || strchr(name, '/') || strchr(name, '\\') || strstr(name, ".."))
        return false;
    const char *languageName = GetLanguageName(language);
    const char *standard = IsPALConsole() ? "_pal" : "_ntsc";
    constexpr char kFolder[] = "MOVIES\\";
    constexpr char kExtension[] = ".vp6";
    // A cut name would be another file's.
    const size_t length = strlen(kFolder) + strlen(name) + 1 + strlen(languageName) + strlen(standard) + strlen(kExtension);
    if (length >= static_cast<size_t>(size))
        return false;
    bSNPrintf(buffer, size, "%sMOVIES\\%s_%s%s%s", "", name, languageName, standard, kExtension);
    return true;
}

void FEngQueueMovieFinished(FEPackage *pPackage)
{
    // A game message from the package, as the package queue sends one to a given package.
    if (pPackage && pPackage->pEnginePtr)
        pPackage->pEnginePtr->QueueMessage(FE_MSG_MOVIE_FINISHED, nullptr, pPackage,
                                           FEMsgTargetObject(FE_MSG_TARGET_GAME), 0);
}

bool FEngMovieStarter::Callback(FEObject *pObj)
{
    if (pObj->Type != FE_Movie)
        return true;
    if (SkipMovies)
        FEngQueueMovieFinished(pPackage);
    // A movie's handle is the address of its name (the game interface's resource load).
    const char *name = reinterpret_cast<const char *>(pObj->Handle);
    const eLanguages language = GetCurrentLanguage();
    char filename[FE_MOVIE_FILENAME_SIZE];
    bool found = FindMovieFile(filename, name, language);
    if (!found && language != eLANGUAGE_ENGLISH)
        found = FindMovieFile(filename, name, eLANGUAGE_ENGLISH);
    if (!found)
    {
        FEngQueueMovieFinished(pPackage);
        return false;
    }
    MoviePlayer_StartUp();
    MoviePlayer::Settings settings;
    settings.volume = 0;
    settings.bufferSize = kMovieBufferSize;
    settings.activeController = 0;
    settings.type = kMovieTypeVP6;
    settings.movieId = GetMovieNameEnum(name);
    settings.preload = false;
    settings.sound = IsSoundEnabled != 0;
    settings.loop = true;
    // Kept as the game has it: never a PAL movie, even on a PAL console whose files are "_pal".
    // To decide with the movie work.
    settings.pal = false;
    bSNPrintf(settings.filename, sizeof(settings.filename), "%s", filename);
    settings.package = pPackage;
    gMoviePlayer->Init(settings);
    MoviePlayer_Play();
    // Only the first movie object of a package plays.
    return false;
}

bool FEngMovieStopper::Callback(FEObject *pObj)
{
    if (pObj->Type != FE_Movie)
        return true;
    if (gMoviePlayer)
        gMoviePlayer->Stop();
    MoviePlayer_ShutDown();
    return false;
}

bool FEngHidePCObjects::Callback(FEObject *pObj)
{
    if (pObj->Flags & FEOBJ_NOT_ON_PLATFORM)
    {
        FEngSetInvisible(pObj);
        pObj->Flags = (pObj->Flags & ~uint32_t(FF_IsButton)) | FF_DirtyCode;
    }
    return true;
}

bool FEngTransferFlagsToChildren::Callback(FEObject *pObj)
{
    FEGroup *group = AsGroup(pObj);
    if (!group || !(group->Flags & FlagToTransfer))
        return true;
    for (FEObject *child = group->GetFirstChild(); child; child = child->GetNext())
    {
        child->Flags |= FlagToTransfer;
        Callback(child);
    }
    return true;
}

RenderObjectDisconnect::RenderObjectDisconnect(FEPackageRenderInfo *info)
    : PkgRenderInfo(info), pFEngRenderer(cFEngRender::Get())
{
}

bool RenderObjectDisconnect::Callback(FEObject *pObj)
{
    pFEngRenderer->RemoveCachedRender(pObj, PkgRenderInfo);
    return true;
}

bool ObjectDirtySetter::Callback(FEObject *pObj)
{
    pObj->Flags |= FF_DirtyCode;
    cFEngRender::Get()->RemoveCachedRender(pObj);
    return true;
}

bool ObjectVisibilitySetter::Callback(FEObject *pObj)
{
    if (Visible)
        FEngSetVisible(pObj);
    else
        FEngSetInvisible(pObj);
    return true;
}

