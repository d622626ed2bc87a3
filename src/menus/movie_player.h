#pragma once
// The movie player of the front-end menus: at most one exists, while a movie is shown.
// TODO: the movie work completes this (opening, decoding and showing a movie, its status in the
// input recording); until then Stop only marks the movie stopped.

enum MoviePlayerStatus
{
    MOVIEPLAYER_COMPLETED = 0,
    MOVIEPLAYER_INTERRUPTED = 1,
    MOVIEPLAYER_ERROR = 2,
    MOVIEPLAYER_STARTINGUP = 3,
    MOVIEPLAYER_SHUTTINGDOWN = 4,
    MOVIEPLAYER_PLAYING = 5,
};

class MoviePlayer
{
  public:
    // TODO: the movie work moves the status through start-up, playing and shutting down.
    int GetStatus() const { return mStatus; }
    void SetStatus(int status) { mStatus = status; }

    void Stop()
    {
        mPlaying = false;
        ++mNumStops;
    }
    bool IsPlaying() const { return mPlaying; }
    int GetNumStops() const { return mNumStops; }
    // Once a frame from the front-end manager.
    // TODO: the movie work decodes and shows the next frame here; until then the calls are counted.
    void Update() { ++mNumUpdates; }
    int GetNumUpdates() const { return mNumUpdates; }

  private:
    bool mPlaying = true;
    int mStatus = MOVIEPLAYER_PLAYING;
    int mNumStops = 0;
    int mNumUpdates = 0;
};

extern MoviePlayer *gMoviePlayer; // the player, or null when no movie is up

// True while a movie player exists and is starting up, playing or shutting down: the renderer then
// skips its 3-D passes.
inline bool GiveTheMoviePlayerBandwidth()
{
    if (!gMoviePlayer)
        return false;
    int status = gMoviePlayer->GetStatus();
    return status == MOVIEPLAYER_STARTINGUP || status == MOVIEPLAYER_SHUTTINGDOWN || status == MOVIEPLAYER_PLAYING;
}
