#pragma once
// The in-game movie screen and the front-end car viewer as the game mode reaches them.
// TODO: the menu screens complete these (the movie screen sets its playing state while a movie
// runs; the car viewer sets haveLoadedOnce once its car is loaded); until then nothing sets them
// but tests.

class InGameAnyMovieScreen
{
  public:
    static bool IsPlaying() { return sPlaying; }
    static inline bool sPlaying = false;
};

class CarViewer
{
  public:
    static inline bool haveLoadedOnce = false;
};

// The front end's movie screen: its package name (the wide-screen package on a wide display).
class FEAnyMovieScreen
{
  public:
    static const char *GetFEngPackageName();
    // Selects the safehouse introduction for the screen's next movie.
    // TODO: the menu screens play it when the screen opens; until then the choice is only kept.
    static void PlaySafehouseIntroMovie() { sSafehouseIntroChosen = true; }
    static inline bool sSafehouseIntroChosen = false;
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
