/*
 * Runs the screens of the boot flow. The movie screen looks its package up in MovieData and starts
 * the named movie; the splash waits for accept or start, shows notices and, when left idle, jumps
 * to the attract movie. Events arrive through NotificationMessage, and both screens pass control
 * on through MoveFlowOn, which asks BootFlowManager for the next package. The one-shot flags bDone
 * and bMovedOn keep a screen that has already left from moving the flow a second time.
 */
#include "menus/boot_screens.h"

#include "audio/jvx_sound.h"
#include "audio/sound_control.h"
#include "base/bstring.h"
#include "base/message.h"
#include "base/string_hash.h"
#include "cars/ride_info.h"
#include "events/event_catalogue.h"
#include "gameplay/gmessages.h"
#include "input/action_queue.h"
#include "menus/boot_flow_manager.h"
#include "menus/in_game_screens_entry.h"
#include "profile/fe_database_entry.h"
#include "render/video_mode.h"
#include "track/track_streamer.h"
#include "ui/dialog_interface.h"
#include "ui/fe_joy_pad.h"
#include "ui/fe_object.h"
#include "ui/fe_screen_hashes.h"
#include "ui/feng.h"

const MovieScreenData MovieData[kNumBootMovies] = {
    {"LS_Logo.fng", "logo", 0x58BCF5B6, 0, 0},
    {"LS_Logo_hidef.fng", "hd_bumper", 0x58BCF5B6, 0, 0},
    {"LS_PSA.fng", "psa", 0x58BCF5B6, 1, 1},
    {"CITY_LS_IntroFMV.fng", "intro_movie", 0x72CF9F38, 1, 0},
    {"CITY_LS_AttractFMV.fng", "attract_movie", 0x72CF9F38, 1, 0},
    {"WS_LS_Logo.fng", "logo", 0x58BCF5B6, 0, 0},
    {"WS_LS_Logo_hidef.fng", "hd_bumper", 0x58BCF5B6, 0, 0},
    {"WS_LS_PSA.fng", "psa", 0x58BCF5B6, 1, 1},
    {"WS_LS_IntroFMV.fng", "intro_movie", 0x58BCF5B6, 1, 0},
    {"WS_CITY_LS_AttractFMV.fng", "attract_movie", 0x72CF9F38, 1, 0},
};

int IsDebugPlayMovie = 0;
float SplashScreenMovieTimeout = 30.0f;
float SplashScreenTotalTimeout = 0.0f;

namespace
{
constexpr uint32_t kFlowParam = 255; // every pad drives the next screen

bool IsAcceptOrStart(uint32_t msg)
{
    return msg == FE_MSG_PAD_ACCEPT || msg == FE_MSG_PAD_START;
}

void MoveFlowOn()
{
    // Does nothing when no flow is running. The call may delete the manager, so the pointer is not
    // used after it.
    if (BootFlowManager *boot = BootFlowManager::Get())
        boot->ChangeToNextBootFlowScreen(kFlowParam);
}

void DeliverMusic(uint32_t pathEvent)
{
    MControlWayloom music(false, pathEvent, 0, 0);
    music.SetPort(UCrc32("Event"));
    music.Deliver();
}

void SetVisible(const char *package, uint32_t object, bool visible)
{
    if (FEObject *obj = FEngFindObject(package, object))
        visible ? FEngSetVisible(obj) : FEngSetInvisible(obj);
}
} // namespace

const MovieScreenData *FindBootMovie(const char *package)
{
    if (!package)
        return nullptr;
    for (const MovieScreenData &row : MovieData)
        if (bStrICmp(row.PackageName, package) == 0)
            return &row;
    return nullptr;
}

// ---- the boot movies ----

MovieScreen::MovieScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    new ESndGameState(eFMV_Active, true);
    SetSoundControlState(true, SNDSTATE_FMV, "MovieScreen");
    const MovieScreenData *row = FindBootMovie(GetPackageName());
    // A package without a row keeps bByPassable false and names no movie, so only a movie-finished
    // message can move it on.
    if (!row)
        return;
    bByPassable = row->Bypassable != 0;
    FEObject *movie = FEngFindObject(GetPackageName(), row->ObjectHash);
    // The type is checked before the cast because the lookup goes by hash alone and may return
    // another kind of object.
    if (movie && movie->Type == FE_Movie)
        FEngSetMovieName(static_cast<FEMovie *>(movie), row->MovieToPlay);
    if (row->HasSubtitles)
        mSubtitler.BeginningMovie(row->MovieToPlay, GetPackageName());
}

void MovieScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    mSubtitler.Update(msg);
    // Accept and start count only for a bypassable movie: LS_Logo.fng has 0 in its row and ignores
    // them, LS_PSA.fng has 1 and can be skipped. The movie's end counts for both.
    if (!((IsAcceptOrStart(msg) && bByPassable) || msg == FE_MSG_MOVIE_FINISHED) || bDone)
        return;
    bDone = true;
    // Turns off the two sound states that the constructor turned on.
    new ESndGameState(eFMV_Active, false);
    SetSoundControlState(false, SNDSTATE_FMV, "MovieScreen");
    if (IsDebugPlayMovie)
    {
        if (cFEng::mInstance)
            cFEng::mInstance->QueuePackagePop(1);
        IsDebugPlayMovie = 0;
    }
    else
        MoveFlowOn();
    // After a skip the subtitler has seen only the pad message, so it is told here that the movie
    // is over.
    mSubtitler.Update(FE_MSG_MOVIE_FINISHED);
}

// ---- the title splash ----

SplashScreen::SplashScreen(ScreenConstructorData *sd) : MenuScreen(sd)
{
    const char *package = GetPackageName();
    if (eIsWidescreen() && cFEng::mInstance)
        cFEng::mInstance->QueuePackageMessage(bStringHash("CURRENT_GEN_WIDESCREEN"), package, nullptr);
    for (uint32_t hidden : {0x534CC377u, 0x13CF446Du, 0x8C0BD743u})
        SetVisible(package, hidden, false);
    if (IsPal50Mode)
        SetVisible(package, 0x43D41F73, false);
    SetVisible(package, 0xC4DF3FF2, true);
    SetVisible(package, 0x4B98C4B9, true);
    FEngSetLanguageHash(package, 0x4B98C4B9, 0x9BA134FC);
    FEngSetLanguageHash(package, 0xC4DF3FF2, 0x9B580A55);
    if (FEObject *image = FEngFindObject(package, 0x8C0BD743))
        image->Flags = (image->Flags & ~0x10000000u) | 0x400000u;
    SplashStartedTimer = RealTimer;
    DeliverMusic(16);
    if (!sShownOnce)
    {
        sShownOnce = true;
        RideInfo ride;
        ride.Init(static_cast<CarType>(-1), static_cast<CarRenderUsage>(0), 0, 0);
        // Without a database the ride goes to the viewer as Init left it.
        if (FEDatabase)
            FEDatabase->BuildCurrentRideForPlayer(0, &ride);
        CarViewer::SetRideInfo(&ride, CarViewer::SET_RIDE_INFO_REASON_CATCHALL, CarViewer::eCARVIEWER_PLAYER1_CAR);
        CarViewer::ShowCarScreen();
    }
}

SplashScreen::~SplashScreen()
{
    DeliverMusic(9);
}

eMenuSoundTriggers SplashScreen::NotifySoundMessage(uint32_t, eMenuSoundTriggers trigger)
{
    // Menu sounds stay silent until the splash accepts input, to match the presses that are
    // ignored until then.
    return bAllowContinue ? trigger : UISND_NONE;
}

void SplashScreen::NotificationMessage(uint32_t msg, FEObject *, uint32_t, uintptr_t)
{
    if (msg == kSplashAllowContinue)
    {
        bAllowContinue = true;
        return;
    }
    if (IsAcceptOrStart(msg))
    {
        if (bAllowContinue && !bMovedOn)
        {
            bMovedOn = true;
            MoveFlowOn();
        }
        return;
    }
    // The index pairs a notice with its label: message 0x98257537 is kNotices[1] and shows label
    // 0x53F13FD1.
    for (int i = 0; i < 3; ++i)
        if (msg == kNotices[i])
        {
            DialogInterface::ShowOneButton(GetPackageName(), "", dialog_alert, 0x417B2601, 0x1FAB5998,
                                           kNoticeLabels[i]);
            return;
        }
    if (msg == FE_MSG_TICK)
        Tick();
}

Timer SplashScreen::LastInputTime() const
{
    // Starting from the splash's own start keeps older input from shortening the wait.
    Timer last = SplashStartedTimer;
    for (ActionQueue *queue : ActionQueue::GetList())
    {
        if (!queue->IsConnected() || !queue->IsEnabled() || queue->GetConfig() != ActionQueueConfig::kFrontEnd)
            continue;
        const Timer &t = queue->LastActionTime();
        // 0x7FFFFFFF is the value Tick uses for a stopped timer; it is skipped because it would
        // count as later than real input.
        if (t.GetPackedTime() != 0x7FFFFFFF && (t - last).GetPackedTime() > 0)
            last = t;
    }
    return last;
}

void SplashScreen::Tick()
{
    if (SplashStartedTimer.GetPackedTime() == 0x7FFFFFFF || bMovedOn)
        return;
    const float idle = (RealTimer - LastInputTime()).GetSeconds();
    const float total = (RealTimer - SplashStartedTimer).GetSeconds();
    // With the defaults of 30 and 0, the test passes after more than 30 idle seconds and the total
    // is ignored. A press 20 seconds in moves the moment to just past 50.
    if (!(idle > SplashScreenMovieTimeout || (SplashScreenTotalTimeout != 0.0f && total > SplashScreenTotalTimeout)))
        return;
    // Nothing has changed yet, so the attempt is simply repeated on a later tick once loading is
    // over.
    if (TheTrackStreamer.IsPermFileLoading())
        return;
    BootFlowManager *boot = BootFlowManager::Get();
    if (boot && boot->DoAttract())
        bMovedOn = true;
    else
        SplashStartedTimer = Timer(0x7FFFFFFF); // no attract movie: the test stops firing
}

// ---- the language menu ----

LanguageSelectScreen::LanguageSelectScreen(ScreenConstructorData *sd) : IconScrollerMenu(sd)
{
    // A virtual call from a constructor runs this class's own Setup, which adds no options.
    Setup();
    if (bFadeInIconsImmediately)
    {
        Options.DelayUpdate(false);
        Options.StartFadeIn();
    }
    Options.SetInitialPos(0);
    RefreshHeader();
    StartedTimer = RealTimer;
}
