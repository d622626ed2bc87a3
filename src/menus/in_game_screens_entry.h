#pragma once
// The in-game movie screen and the front-end car viewer as the game mode reaches them.
// TODO: the menu screens complete these (the movie screen sets its playing state while a movie
// runs; the car viewer sets haveLoadedOnce once its car is loaded); until then nothing sets them
// but tests.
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

// The garage's car viewer.
// TODO: the garage work completes this (the car loaders, the shown car and its camera); until then
// the ride last given for each car is kept.
class CarViewer
{
  public:
    enum eSetRideInfoReasons
    {
        SET_RIDE_INFO_REASON_CATCHALL = 0,
        SET_RIDE_INFO_REASON_LOAD_CAR = 2,
    };
    enum eCarViewerWhichCar
    {
        eCARVIEWER_PLAYER1_CAR = 0,
        eCARVIEWER_PLAYER2_CAR = 1,
    };
    static void SetRideInfo(const RideInfo *ride, eSetRideInfoReasons reason, eCarViewerWhichCar which)
    {
        if (ride == nullptr || (which != eCARVIEWER_PLAYER1_CAR && which != eCARVIEWER_PLAYER2_CAR))
            return;
        sRides[which] = *ride;
        sLastReason = reason;
        ++sNumRidesSet;
    }

    // The garage shows the car screen and every car.
    // TODO: the garage work shows them; until then the calls are counted.
    static void ShowCarScreen() { ++sNumCarScreens; }
    static void ShowAllCars() { ++sNumShowAllCars; }
    static inline int sNumCarScreens = 0;
    static inline int sNumShowAllCars = 0;

    static inline bool haveLoadedOnce = false;
    static inline RideInfo sRides[2];
    static inline eSetRideInfoReasons sLastReason = SET_RIDE_INFO_REASON_CATCHALL;
    static inline int sNumRidesSet = 0;
};

// The front end's movie screen: its package name (the wide-screen package on a wide display).
class FEAnyMovieScreen
{
  public:
    static MenuScreen *Create(ScreenConstructorData *sd);
    static const char *GetFEngPackageName();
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

// The end-game screens.
// TODO: the menu screens complete this (the sequence of screens after the game is beaten); until
// then only the resets are counted.
class FEGameWonScreen
{
  public:
    static void Initialize() { ++sNumInitializations; }
    static inline int sNumInitializations = 0;
};

// Selects which player's settings the options screens edit.
// TODO: the options screens read it; until then it is only kept.
inline int gPlayerToEditForOptions = 0;
inline void SetPlayerToEditForOptions(int player)
{
    gPlayerToEditForOptions = player;
}
