#include "menus/in_game_screens_entry.h"

#include "audio/jvx_sound.h"
#include "base/bstring.h"
#include "base/plain_file_name.h"
#include "cars/car_loader_entry.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "hud/chyron.h"
#include "main/config_item.h"
#include "main/main_loop.h"
#include "menus/garage_main_screen.h"
#include "menus/movie_player.h"
#include "menus/rep_sheet_rival_flow.h"
#include "profile/fe_database_entry.h"
#include "render/video_mode.h"
#include "track/track_streamer.h"
#include "ui/fe_manager.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"

#include <cstring>

int gInGameMoviePlaying = 0;

namespace
{
constexpr unsigned int kAllPackages = 255;
constexpr uint32_t kTutorialTitles[] = {0x5A0EE0D9, 0xF414BF3E, 0x5A0EE0D8, 0x07D2EA5D};

struct TutorialRow
{
    const char *movie;
    unsigned int flag;
    const char *key;
};
constexpr TutorialRow kTutorials[] = {
    {"drag_tutorial", CS_TUTORIAL_DRAG, "TUTORIAL_DRAG"},
    {"speedtrap_tutorial", CS_TUTORIAL_SPEEDTRAP, "TUTORIAL_SPEEDTRAPRACE"},
    {"tollbooth_tutorial", CS_TUTORIAL_TOLLBOOTH, "TUTORIAL_TOLLBOOTH"},
    {"pursuit_tutorial", CS_TUTORIAL_PURSUIT, "TUTORIAL_PURSUIT"},
    {"bounty_tutorial", CS_TUTORIAL_BOUNTY, "TUTORIAL_BOUNTY"},
};

CareerSettings *CurrentCareer()
{
    return FEDatabase != nullptr ? &FEDatabase->GetUserProfile(0)->TheCareerSettings : nullptr;
}

bool IsSkipPress(uint32_t msg)
{
    return msg == FE_MSG_PAD_ACCEPT || msg == FE_MSG_PAD_START;
}

// A refused name still tells the gameplay scripts that the movie is over.
bool AcceptMovieName(const char *name)
{
    if (IsPlainFileName(name))
        return true;
    MNotifyMovieFinished().Post(UCrc32("Gameplay"));
    return false;
}

// In play the movie takes the loading screen's place, else it goes over the race.
void ShowInGamePackage(const char *package)
{
    cFEng *feng = cFEng::Get();
    if (feng == nullptr)
        return;
    if (feng->IsPackageInControl(GetLoadingScreenPackageName()))
        feng->QueuePackageSwitch(package, 0, 0, false);
    else
        feng->QueuePackagePush(package, 0, 0, false);
}

void CopyName(char (&to)[64], const char *name)
{
    bSafeStrCpy(to, name ? name : "", static_cast<int>(sizeof(to)));
}

// The steps every movie screen takes on construction: the movie object gets the name, the
// subtitles load, the music caption goes and the black lifts.
void StartMovieScreen(MenuScreen &screen, SubTitler &subtitler, const char *movie)
{
    FEObject *object = FEngFindObject(screen.GetPackageName(), kMovieObjectHash);
    if (object != nullptr && object->Type == FE_Movie)
        FEngSetMovieName(static_cast<FEMovie *>(object), movie);
    subtitler.BeginningMovie(movie, screen.GetPackageName());
    DismissChyron();
    new EFadeScreenOff(static_cast<int>(kMovieFadeOffScript));
}

// The tutorial screens' labels, and the seen flag of the profile set on the first viewing.
void StartTutorialScreen(const char *package, const char *movie)
{
    cFEng *feng = cFEng::Get();
    if (feng != nullptr && eIsWidescreen())
        feng->QueuePackageMessage(kTutorialWidescreenMessage, package, nullptr);
    const char *key = "";
    const unsigned int flag = TutorialMovieFlag(movie, &key);
    CareerSettings *career = CurrentCareer();
    if (flag != 0 && career != nullptr && !career->Has(flag))
        career->Set(flag);
    else if (feng != nullptr)
        feng->QueuePackageMessage(kTutorialSeenBeforeMessage, package, nullptr);
    const unsigned int label = FEngHashString("%s_LABEL", key);
    for (uint32_t title : kTutorialTitles)
        FEngSetLanguageHash(package, title, label);
}

// The in-game screens' end: the gameplay scripts hear of it, every package goes and the screen
// fades in from black.
void EndInGameMovie(const char *notifyPackage)
{
    gInGameMoviePlaying = 0;
    MNotifyMovieFinished().Post(UCrc32("Gameplay"));
    if (cFEng *feng = cFEng::Get())
    {
        feng->QueuePackagePop(0);
        if (notifyPackage != nullptr)
            feng->QueueGameMessage(kMovieFinishedMessage, notifyPackage, kAllPackages);
    }
    new EFadeScreenOn(false);
}

void SaveAndClearControllerErrors(bool &saved)
{
    if (FEManager *fe = FEManager::Get())
    {
        saved = fe->bAllowControllerError;
        fe->bAllowControllerError = false;
    }
}

void RestoreControllerErrors(bool saved)
{
    if (FEManager *fe = FEManager::Get())
        fe->bAllowControllerError = saved;
}
} // namespace

bool CanSkipStoryMovie(bool ignoreBypass)
{
    const CareerSettings *career = CurrentCareer();
    const bool firstBin = career != nullptr && career->GetCurrentBin() > 15;
    return !firstBin || ignoreBypass || MoviePlayer_Bypass();
}

unsigned int TutorialMovieFlag(const char *movie, const char **key)
{
    *key = "";
    if (movie == nullptr)
        return 0;
    for (const TutorialRow &row : kTutorials)
        if (bStrICmp(movie, row.movie) == 0)
        {
            *key = row.key;
            return row.flag;
        }
    return 0;
}

// ---- InGameAnyMovieScreen ----

InGameAnyMovieScreen::InGameAnyMovieScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    StartMovieScreen(*this, mSubtitler, MovieFilename);
    SaveAndClearControllerErrors(bAllowingControllerErrors);
    while (IsLoadingBusy())
        MiniMainLoop();
}

InGameAnyMovieScreen::~InGameAnyMovieScreen()
{
    RestoreControllerErrors(bAllowingControllerErrors);
    gInGameMoviePlaying = 0;
}

bool InGameAnyMovieScreen::IsLoadingBusy()
{
    return TheCarLoader.LoadingInProgress != 0 || TheTrackStreamer.IsLoadingInProgress() ||
           (g_pJVXSound != nullptr && g_pJVXSound->AreResourceLoadsPending());
}

bool InGameAnyMovieScreen::LaunchMovie(const char *name)
{
    if (!AcceptMovieName(name))
        return false;
    SetMovieName(name);
    gInGameMoviePlaying = 1;
    ShowInGamePackage(GetFEngPackageName());
    return true;
}

const char *InGameAnyMovieScreen::GetFEngPackageName()
{
    return eIsWidescreen() ? kWidescreenPackage : kPackage;
}

void InGameAnyMovieScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    mSubtitler.Update(msg);
    if (IsSkipPress(msg))
    {
        if (!CanSkipStoryMovie(SkipMovies != 0))
            return;
        mSubtitler.Update(kMovieFinishedMessage);
        DismissMovie();
    }
    else if (msg == kMovieFinishedMessage)
        DismissMovie();
}

void InGameAnyMovieScreen::DismissMovie()
{
    EndInGameMovie(nullptr);
}

// ---- InGameAnyTutorialScreen ----

InGameAnyTutorialScreen::InGameAnyTutorialScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    StartMovieScreen(*this, mSubtitler, MovieFilename);
    StartTutorialScreen(GetPackageName(), MovieFilename);
}

InGameAnyTutorialScreen::~InGameAnyTutorialScreen()
{
    gInGameMoviePlaying = 0;
}

bool InGameAnyTutorialScreen::LaunchMovie(const char *name, const char *package)
{
    if (!AcceptMovieName(name))
        return false;
    gInGameMoviePlaying = 1;
    PackageSet = false;
    SetMovieName(name);
    if (package != nullptr)
        SetPackageName(package);
    ShowInGamePackage(kPackage);
    return true;
}

void InGameAnyTutorialScreen::SetPackageName(const char *name)
{
    CopyName(PackageFilename, name);
    PackageSet = true;
}

void InGameAnyTutorialScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    mSubtitler.Update(msg);
    if (IsSkipPress(msg))
    {
        DismissMovie();
        mSubtitler.Update(kMovieFinishedMessage);
    }
    else if (msg == kMovieFinishedMessage)
        DismissMovie();
}

void InGameAnyTutorialScreen::DismissMovie()
{
    // A launch without a package tells none, not the one of an earlier launch.
    EndInGameMovie(PackageSet ? PackageFilename : nullptr);
}

// ---- FEAnyMovieScreen ----

FEAnyMovieScreen::FEAnyMovieScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    StartMovieScreen(*this, mSubtitler, MovieFilename);
    SaveAndClearControllerErrors(bAllowingControllerErrors);
    GarageMainScreen *garage = GarageMainScreen::GetInstance();
    if (garage != nullptr && !garage->HideEntireScreen)
    {
        if (cFEng *feng = cFEng::Get())
            feng->QueueGameMessage(GarageMainScreen::kMsgHide, GarageMainScreen::kPackage, kAllPackages);
        bHidGarage = true;
    }
}

FEAnyMovieScreen::~FEAnyMovieScreen()
{
    cFEng *feng = cFEng::Get();
    if (bHidGarage && GarageMainScreen::GetInstance() != nullptr && feng != nullptr)
        feng->QueueGameMessage(GarageMainScreen::kMsgShow, GarageMainScreen::kPackage, kAllPackages);
    if (FEManager *fe = FEManager::Get())
        fe->SetMelvixSecondButton();
    RestoreControllerErrors(bAllowingControllerErrors);
}

void FEAnyMovieScreen::LaunchMovie(const char *returnPackage, const char *movie)
{
    SetReturnPackageName(returnPackage);
    SetMovieName(movie);
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackageSwitch(GetFEngPackageName(), 0, 0, false);
}

void FEAnyMovieScreen::PlaySafehouseIntroMovie()
{
    SetMovieName("storyfmv_saf25");
    SetReturnPackageName("SafeHouseRivalBio.fng");
}

void FEAnyMovieScreen::SetReturnPackageName(const char *name)
{
    CopyName(ReturnToPackageName, name);
}

const char *FEAnyMovieScreen::GetFEngPackageName()
{
    return eIsWidescreen() ? "WS_FEAnyMovie.fng" : "FEAnyMovie.fng";
}

void FEAnyMovieScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    mSubtitler.Update(msg);
    if (IsSkipPress(msg))
    {
        if (!CanSkipStoryMovie(false))
            return;
        mSubtitler.Update(kMovieFinishedMessage);
        DismissMovie();
    }
    else if (msg == kMovieFinishedMessage)
        DismissMovie();
}

void FEAnyMovieScreen::DismissMovie()
{
    if (mDismissed)
        return;
    mDismissed = true;
    cFEng *feng = cFEng::Get();
    if (ReturnToPackageName[0] == '\0')
    {
        if (FEDatabase != nullptr && FEDatabase->IsPostRivalMode() && uiRepSheetRivalFlow::Get() != nullptr)
            uiRepSheetRivalFlow::Get()->Next();
        else if (feng != nullptr)
            feng->QueuePackagePop(1);
        return;
    }
    if (feng != nullptr)
        feng->QueuePackageSwitch(ReturnToPackageName, 0, 0, false);
    ReturnToPackageName[0] = '\0';
}

// ---- FEAnyTutorialScreen ----

FEAnyTutorialScreen::FEAnyTutorialScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    StartMovieScreen(*this, mSubtitler, MovieFilename);
    StartTutorialScreen(GetPackageName(), MovieFilename);
}

FEAnyTutorialScreen::~FEAnyTutorialScreen()
{
    if (FEManager *fe = FEManager::Get())
        fe->SetMelvixSecondButton();
}

void FEAnyTutorialScreen::LaunchMovie(const char *movie, const char *package)
{
    PackageSet = false;
    SetMovieName(movie);
    if (package != nullptr)
        SetPackageName(package);
    if (cFEng *feng = cFEng::Get())
        feng->QueuePackagePush(kPackage, 0, 0, false);
}

void FEAnyTutorialScreen::SetPackageName(const char *name)
{
    CopyName(PackageFilename, name);
    PackageSet = true;
}

void FEAnyTutorialScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    mSubtitler.Update(msg);
    if (IsSkipPress(msg))
    {
        DismissMovie(true);
        mSubtitler.Update(kMovieFinishedMessage);
    }
    else if (msg == kMovieFinishedMessage)
        // The movie's end reaches this package alone, so the launcher is told here too: the
        // career sheets jump and the menus show their tutorial prompt again only on it.
        DismissMovie(true);
}

void FEAnyTutorialScreen::DismissMovie(bool notify)
{
    cFEng *feng = cFEng::Get();
    if (feng == nullptr || mDismissed)
        return;
    mDismissed = true;
    feng->QueuePackagePop(1);
    // A launch without a package tells none, not the one of an earlier launch.
    if (notify && PackageSet)
        feng->QueueGameMessage(kMovieFinishedMessage, PackageFilename, kAllPackages);
}
