#pragma once
// The four full-screen movie screens: story movies and tutorials, in the front end and in play.
// Each is the screen of its package, whose movie object "Movie" is given the movie name before
// the front end starts the player; each owns the movie's subtitles, ends on the movie-finished
// message or a skip press, and goes back to where the movie was launched from. The names to play
// are set in the classes' statics before the package is shown. Main thread only.
#include "base/bstring.h"
#include "cars/ride_info.h"
#include "main/timer.h"
#include "menus/subtitler.h"
#include "ui/menu_screen.h"

// Set while an in-game movie or tutorial is up; the quick game does not simulate meanwhile.
extern int gInGameMoviePlaying;

// The messages the movie screens send and answer.
constexpr uint32_t kTutorialWidescreenMessage = 0x70D2183B;
constexpr uint32_t kTutorialSeenBeforeMessage = 0x59291F95;
constexpr uint32_t kMovieObjectHash = 0x0348FF9F; // "MOVIE"
constexpr uint32_t kMovieFadeOffScript = 0x014035FB;

// A press of accept or start skips a story movie, except early in the career (the first
// blacklist bin) during the movie's first 5000 ms; ignoreBypass: in play with SkipMovies set.
bool CanSkipStoryMovie(bool ignoreBypass);

// The profile flag of a tutorial movie (CS_TUTORIAL_*), 0 for any other name; key gets its
// title label key ("" for any other name).
unsigned int TutorialMovieFlag(const char *movie, const char **key);

class InGameAnyMovieScreen : public MenuScreen
{
  public:
    static constexpr const char *kPackage = "InGameAnyMovie.fng";
    static constexpr const char *kWidescreenPackage = "WS_InGameAnyMovie.fng";

    explicit InGameAnyMovieScreen(ScreenConstructorData *sd);
    ~InGameAnyMovieScreen() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    static MenuScreen *Create(ScreenConstructorData *sd);
    static bool IsPlaying() { return gInGameMoviePlaying != 0; }
    // Plays the movie of that name during play (over the loading screen in its place);
    // MNotifyMovieFinished (port "Gameplay") tells its end. A name that is not a plain file name
    // is refused and ends at once, so a waiting cut-scene goes on.
    static bool LaunchMovie(const char *name);
    static void SetMovieName(const char *name) { bSafeStrCpy(MovieFilename, name ? name : "", sizeof(MovieFilename)); }
    static const char *GetFEngPackageName();
    // The screen waits in the reduced main loop while any of these loads, so that the movie has
    // the disc to itself.
    static bool IsLoadingBusy();
    void DismissMovie();

    static inline char MovieFilename[64] = {};
    SubTitler mSubtitler;
    bool bAllowingControllerErrors = false;
};

// The tutorial movie screen of the race-type tutorials in play.
class InGameAnyTutorialScreen : public MenuScreen
{
  public:
    static constexpr const char *kPackage = "InGameAnyTutorial.fng";

    explicit InGameAnyTutorialScreen(ScreenConstructorData *sd);
    ~InGameAnyTutorialScreen() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    static MenuScreen *Create(ScreenConstructorData *sd);
    // The tutorial of that name; package (may be null) hears the movie-finished message when the
    // tutorial is dismissed. Refused as the in-game movie refuses a name.
    static bool LaunchMovie(const char *name, const char *package);
    static void SetMovieName(const char *name) { bSafeStrCpy(MovieFilename, name ? name : "", sizeof(MovieFilename)); }
    static void SetPackageName(const char *name);
    void DismissMovie();

    static inline char MovieFilename[64] = {};
    static inline char PackageFilename[64] = {};
    static inline bool PackageSet = false;
    SubTitler mSubtitler;
};

// The garage's car viewer: the static interface through which menus set, cancel, hide and show
// the car behind them (car_viewer.cpp). The ride is kept in TopOrFullScreenRide and handed to the
// garage screen while "GarageMain.fng" is pushed; the garage shows it when it has loaded.
class GarageMainScreen;
class CarViewer
{
  public:
    enum eSetRideInfoReasons
    {
        SET_RIDE_INFO_REASON_VINYL = 0,
        SET_RIDE_INFO_REASON_LOAD_CAR = 1,
        SET_RIDE_INFO_REASON_CATCHALL = 2,
    };
    enum eCarViewerWhichCar
    {
        eCARVIEWER_PLAYER1_CAR = 0,
        eCARVIEWER_PLAYER2_CAR = 1,
    };

    static void SetRideInfo(const RideInfo *ride, eSetRideInfoReasons reason, eCarViewerWhichCar which);
    static void CancelCarLoad(eCarViewerWhichCar which);
    static RideInfo *GetRideInfo(eCarViewerWhichCar which);
    // Game messages to "GarageMain.fng": the backdrop and car hidden, or shown again.
    static void HideAllCars();
    static void ShowAllCars();
    // Pushes "GarageMain.fng" without control under the menus, unless it is pushed already.
    static void ShowCarScreen();
    // The garage screen while its package is pushed, else null (both cars share it).
    static GarageMainScreen *FindWhichScreenToUpdate(eCarViewerWhichCar which);

    // Cleared when a race builds its cars, so that the next front end shows the current car again.
    static inline bool haveLoadedOnce = false;
};

// The ride the car viewer shows and the reason it was last set.
extern RideInfo TopOrFullScreenRide;
extern CarViewer::eSetRideInfoReasons TopOrFullScreenLoadingReason;

// The front end's story movie screen.
class FEAnyMovieScreen : public MenuScreen
{
  public:
    explicit FEAnyMovieScreen(ScreenConstructorData *sd);
    ~FEAnyMovieScreen() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    static MenuScreen *Create(ScreenConstructorData *sd);
    // Switches to the movie's package; returnPackage (empty or null: back to the launcher, or on
    // with the rival flow) is switched to once the movie ends.
    static void LaunchMovie(const char *returnPackage, const char *movie);
    // The safehouse introduction; the caller shows the movie's package.
    static void PlaySafehouseIntroMovie();
    static void SetMovieName(const char *name) { bSafeStrCpy(MovieFilename, name ? name : "", sizeof(MovieFilename)); }
    static void SetReturnPackageName(const char *name);
    static const char *GetFEngPackageName();
    void DismissMovie();

    static inline char MovieFilename[64] = {};
    static inline char ReturnToPackageName[64] = {};
    SubTitler mSubtitler;
    bool bHidGarage = false;
    bool bAllowingControllerErrors = false;
    // The movie is dismissed once: after a beaten rival it stays up while free roam loads, and a
    // later skip press or end of the movie must not move the rival flow on a second time.
    bool mDismissed = false;
};

// The front end's tutorial movie screen.
class FEAnyTutorialScreen : public MenuScreen
{
  public:
    static constexpr const char *kPackage = "FEAnyTutorial.fng";

    explicit FEAnyTutorialScreen(ScreenConstructorData *sd);
    ~FEAnyTutorialScreen() override;
    void NotificationMessage(uint32_t msg, FEObject *object, uint32_t param1, uintptr_t param2) override;

    static MenuScreen *Create(ScreenConstructorData *sd);
    // Pushes the tutorial movie screen for the movie; package (may be null) hears the
    // movie-finished message once, when the movie ends or the player skips it.
    static void LaunchMovie(const char *movie, const char *package);
    static void SetMovieName(const char *name) { bSafeStrCpy(MovieFilename, name ? name : "", sizeof(MovieFilename)); }
    static void SetPackageName(const char *name);
    void DismissMovie(bool notify);

    static inline char MovieFilename[64] = "unknown";
    static inline char PackageFilename[64] = {};
    static inline bool PackageSet = false;
    unsigned int LastTime = 0;
    float TimeElapsed = 0.0f;
    float TextToggleTiming = 0.0f;
    Timer mTimer;
    SubTitler mSubtitler;
    // A skip press and the movie's end both dismiss it: the launcher carries on once.
    bool mDismissed = false;
};

// Which player's settings the options screens edit (UIOptionsScreen::PlayerToEdit, 0 or 1).
int GetPlayerToEditForOptions();
void SetPlayerToEditForOptions(int player);
