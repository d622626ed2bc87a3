#pragma once
// The movie player of the front-end menus: at most one exists, while a movie is shown.
// TODO: the movie work completes this (opening, decoding and showing a movie, its status in the
// input recording); until then Stop only marks the movie stopped.

class MoviePlayer
{
  public:
    void Stop()
    {
        mPlaying = false;
        ++mNumStops;
    }
    bool IsPlaying() const { return mPlaying; }
    int GetNumStops() const { return mNumStops; }

  private:
    bool mPlaying = true;
    int mNumStops = 0;
};

extern MoviePlayer *gMoviePlayer; // the player, or null when no movie is up
