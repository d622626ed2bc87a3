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
