#pragma once
// The movie player of the front-end menus: at most one exists, while a movie is shown (made by
// MoviePlayer_StartUp, destroyed by MoviePlayer_ShutDown). It opens the movie with the movie
// library, takes at most one new frame a front-end frame on the library's audio-locked clock,
// hands each frame to the movie display, and at the end tells the front end (the movie-finished
// message) and gives the sound back. Its memory and the shape library's come from wherever a
// block is free while a movie plays. Main thread only.
#include "base/memory_pool.h"

enum MoviePlayerStatus
{
    MOVIEPLAYER_COMPLETED = 0,
    MOVIEPLAYER_INTERRUPTED = 1,
    MOVIEPLAYER_ERROR = 2,
    MOVIEPLAYER_STARTINGUP = 3,
    MOVIEPLAYER_SHUTTINGDOWN = 4,
    MOVIEPLAYER_PLAYING = 5,
};

enum MOVIEPLAYER_MOVIE_TYPES
{
    MOVIEPLAYER_TYPE_VP6 = 0,
    MOVIEPLAYER_TYPE_MPC = 1,
    MOVIEPLAYER_TYPE_MAD = 2,
    MOVIEPLAYER_TYPE_WMV = 3,
};

// The game message every movie screen waits for.
constexpr unsigned int kMovieFinishedMessage = 0xC3960EB9;

struct FEPackage;
namespace Vidra
{
class AV_PLAYER;
struct FRAME;
} // namespace Vidra

class MoviePlayer
{
  public:
    // What to play and how. filename is a disc path such as "MOVIES\NAME_ENGLISH_ntsc.vp6".
    struct Settings
    {
        Settings();
        unsigned int volume = 0; // 0..127; Init replaces it by the movie's category volume
        unsigned int bufferSize = 0x40000;
        unsigned int activeController = 0;
        int type = MOVIEPLAYER_TYPE_VP6; // VP6 selects the VP6 frame geometry in the display
        int movieId = 0;
        bool preload = false; // load the whole file before playing
        bool sound;           // play the audio track
        bool loop = false;
        bool pal = false;
        char filename[256] = {};
        // The package told of the movie's end; null tells every package of the front end.
        FEPackage *package = nullptr;
    };

    explicit MoviePlayer(int memDir = 0);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer &) = delete;
    MoviePlayer &operator=(const MoviePlayer &) = delete;

    // Takes the settings of the movie to play next; the volume becomes the movie's category's.
    void Init(Settings &settings);
    void Play();
    void Stop();
    // Once a frame from the front-end manager.
    void Update();
    // One decode step; refuses to be entered again from the tasks it runs.
    void UpdateFunction();
    void GetFirstFrame();
    unsigned int GetMovieCategoryVolume() const;
    void ResetTimer();
    static int GetMillisecondsPerFrame();
    void HandleFatalError() {}

    Vidra::AV_PLAYER *GetPlayer() const { return fPlayer; }
    bool IsMoviePaused() const { return mMoviePaused; }
    const Settings &GetSettings() const { return mSettings; }
    int GetStatus() const { return fStatus; }
    int GetLiveStatus() const { return fLiveStatus; }
    bool IsMoviePlaying() const { return fStatus == MOVIEPLAYER_PLAYING; }
    unsigned int GetCurFrameNum() const { return fCurFrameNum; }
    const Vidra::FRAME *GetCurFrame() const { return CurFrame; }

  private:
    void FillInTextureInfo();
    void EndPlayer();
    void CatchUpToEnd();
    // The decoder's frame for the goal in place of CurFrame; false, CurFrame kept, at the end.
    bool TakeNextFrame(float goal);

    Settings mSettings;
    unsigned int fCurFrameNum = 0;
    int fStatus = MOVIEPLAYER_STARTINGUP;
    int fLiveStatus = MOVIEPLAYER_STARTINGUP;
    int mTicker = 0;
    bool mTickerFirstTime = true;
    bool mMoviePaused = false;
    int mili_seconds = 0;
    int seconds = 0;
    int minutes = 0;
    float milliseconds = 0.0f;
    float prevMilliseconds = 0.0f;
    Vidra::AV_PLAYER *fPlayer = nullptr;
    Vidra::FRAME *CurFrame = nullptr;
    bool mVideoOver = false; // the decoder gave its last frame; CurFrame is the last picture
};

extern MoviePlayer *gMoviePlayer; // the player, or null when no movie is up
extern int gMovieStartTime;       // ticker at MoviePlayer_Play, -1 after shut-down
extern void *VIDRADecodeBuffer;   // freed at the end of every movie
extern int MutePsaMovies;         // development switch: the public-service movies play silent
extern int IsMovieTimerPrintf;    // development switch: subtitle timing printout

// Makes the player when there is none.
void MoviePlayer_StartUp();
// Plays the movie of the player's settings (MoviePlayer::Play), if there is a player.
void MoviePlayer_Play();
// Destroys the player and has the track streamer recompute its loading.
void MoviePlayer_ShutDown();
// True once more than 5000 ms have passed since the movie was played.
bool MoviePlayer_Bypass();

// The movie library's allocator while a movie plays: the car-loader pool only when neither the
// streaming pool nor the main pool has a free block large enough, else a block lent by the
// streaming pool, else the main pool.
void *VIDRA_PlayerAllocAlign(const char *name, int size, int align, int alignOffset, int memDir);
void VIDRA_PlayerFree(void *pointer);
// Null when the streaming or the main pool can hold size; else room made in the car-loader pool.
void *GamecubeMaybeAllocateFromCarLoader(int size, const char *name, int flags);

// The shape library's allocator while the movie player exists, on the same pools.
class ShapeMemoryAllocator : public JV::Allocator::IAllocator
{
  public:
    void *Alloc(unsigned int size, const JV::TagValuePair *options) override;
    void Free(void *pointer, unsigned int size) override;
    int AddRef() override;
    int Release() override;

  private:
    int mRefCount = 1; // the global's own reference: it is never destroyed
};
extern ShapeMemoryAllocator gShapeMemoryAllocator;

// True while a movie player exists and is starting up, playing or shutting down: the renderer then
// skips its 3-D passes.
inline bool GiveTheMoviePlayerBandwidth()
{
    if (!gMoviePlayer)
        return false;
    int status = gMoviePlayer->GetStatus();
    return status == MOVIEPLAYER_STARTINGUP || status == MOVIEPLAYER_SHUTTINGDOWN || status == MOVIEPLAYER_PLAYING;
}
