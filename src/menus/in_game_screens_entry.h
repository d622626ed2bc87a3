#pragma once
// The in-game movie screen and the front-end car viewer as the game mode reaches them.
// TODO: the menu screens complete the movie screen (it sets its playing state while a movie
// runs); until then nothing sets it but tests.
#include "base/bstring.h"
#include "cars/ride_info.h"

class MenuScreen;
struct ScreenConstructorData;

class InGameAnyMovieScreen
{
  public:
    static MenuScreen *Create(ScreenConstructorData *sd);
    static bool IsPlaying() { return sPlaying; }
    static inline bool sPlaying = false;
    // Plays the movie of that name during play; MNotifyMovieFinished (port "Gameplay") tells its
    // end. A name that is not a plain file name is refused and ends at once, so a waiting
    // cut-scene goes on.
    // TODO: the menu screens open the movie screen and play the movie; until then the name is
    // kept and the movie plays until a test ends it.
    static bool LaunchMovie(const char *name);
    static inline char sLastMovie[64] = {};
    static inline int sNumLaunched = 0;
};

struct FEObject;
// The tutorial movie screen of the race-type tutorials.
// TODO: the menu screens play the tutorial with its text; until then it is launched as the
// in-game movie screen launches a movie.
class InGameAnyTutorialScreen
{
  public:
    static MenuScreen *Create(ScreenConstructorData *sd);
    static bool LaunchMovie(const char *name, FEObject *object);
    static inline char sLastMovie[64] = {};
    static inline int sNumLaunched = 0;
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

// The front end's movie screen: its package name (the wide-screen package on a wide display).
class FEAnyMovieScreen
{
  public:
    static MenuScreen *Create(ScreenConstructorData *sd);
    static const char *GetFEngPackageName();
    // The movie the screen plays when it opens next.
    static void SetMovieName(const char *name) { bSafeStrCpy(MovieFilename, name ? name : "", sizeof(MovieFilename)); }
    static inline char MovieFilename[64] = {};
    // Selects the safehouse introduction for the screen's next movie.
    // TODO: the menu screens play it when the screen opens; until then the choice is only kept.
    static void PlaySafehouseIntroMovie() { sSafehouseIntroChosen = true; }
    static inline bool sSafehouseIntroChosen = false;
};

// The front end's tutorial movie screen.
class FEAnyTutorialScreen
{
  public:
    static MenuScreen *Create(ScreenConstructorData *sd);
    // Records the tutorial movie to play and the package to come back to (null: none), then
    // pushes the tutorial movie screen.
    // TODO: the menu screens push the tutorial movie screen's package and play the movie; until
    // then the movie and the package are kept and the launches counted.
    static void LaunchMovie(const char *movie, const char *package)
    {
        bSafeStrCpy(sLastMovie, movie ? movie : "", sizeof(sLastMovie));
        bSafeStrCpy(sReturnPackage, package ? package : "", sizeof(sReturnPackage));
        ++sNumLaunched;
    }
    static inline char sLastMovie[64] = {};
    static inline char sReturnPackage[64] = {};
    static inline int sNumLaunched = 0;
};

// Which player's settings the options screens edit (UIOptionsScreen::PlayerToEdit, 0 or 1).
int GetPlayerToEditForOptions();
void SetPlayerToEditForOptions(int player);
