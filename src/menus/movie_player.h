#pragma once
// The movie player of the front-end menus: at most one exists, while a movie is shown (made by
// MoviePlayer_StartUp, destroyed by MoviePlayer_ShutDown). Main thread only.
// TODO: the movie work completes this (opening, decoding and showing a movie through the movie
// library, its status in the input recording); until then a movie is over as soon as it is played
// and Stop only marks it stopped.

enum MoviePlayerStatus
{
    MOVIEPLAYER_COMPLETED = 0,
    MOVIEPLAYER_INTERRUPTED = 1,
    MOVIEPLAYER_ERROR = 2,
    MOVIEPLAYER_STARTINGUP = 3,
    MOVIEPLAYER_SHUTTINGDOWN = 4,
    MOVIEPLAYER_PLAYING = 5,
};

struct FEPackage;

class MoviePlayer
{
  public:
    // What to play and how. filename is a disc path such as "MOVIES\NAME_ENGLISH_ntsc.vp6".
    struct Settings
    {
        int volume = 0;
        int bufferSize = 0;
        int activeController = 0;
        int type = 0; // 0 VP6
        int movieId = -1;
        bool preload = false;
        bool sound = false;
        bool loop = false;
        bool pal = false;
        char filename[256] = {};
        // The package told of the movie's end (the movie-finished message); null tells none.
        FEPackage *package = nullptr;
    };

    // TODO: the movie work moves the status through start-up, playing and shutting down.
    int GetStatus() const { return mStatus; }
    void SetStatus(int status) { mStatus = status; }

    // Takes the settings of the movie to play next.
    void Init(Settings &settings) { mSettings = settings; }
    const Settings &GetSettings() const { return mSettings; }
    // TODO: the movie work completes this (the movie opened, decoded, shown and heard, the
    // finished message when it ends); until then no movie plays: the movie is over at once and
    // its package hears so straight away.
    void Play();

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
    Settings mSettings;
};

extern MoviePlayer *gMoviePlayer; // the player, or null when no movie is up

// Makes the player when there is none.
void MoviePlayer_StartUp();
// Plays the movie of the player's settings (MoviePlayer::Play), if there is a player.
void MoviePlayer_Play();
// Destroys the player.
void MoviePlayer_ShutDown();

// True while a movie player exists and is starting up, playing or shutting down: the renderer then
// skips its 3-D passes.
inline bool GiveTheMoviePlayerBandwidth()
{
    if (!gMoviePlayer)
        return false;
    int status = gMoviePlayer->GetStatus();
    return status == MOVIEPLAYER_STARTINGUP || status == MOVIEPLAYER_SHUTTINGDOWN || status == MOVIEPLAYER_PLAYING;
}
