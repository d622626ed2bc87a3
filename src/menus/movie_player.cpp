/*
 * Plays one movie at a time, from opening it to telling the front end that it is over. Play opens
 * the file, takes the first picture and starts the clock; Update then runs a decode step on each
 * call until the live status leaves playing, and closes everything. The decode step writes
 * fLiveStatus, and Update copies it to fStatus only when the end is accepted, which lets a replay
 * decide the moment. The allocation functions at the top serve the movie and shape libraries, and
 * share one free function that finds out which pool a block came from.
 */
#include "menus/movie_player.h"

#include "audio/sound_control.h"
#include "base/bprintf.h"
#include "base/bstring.h"
#include "cars/car_loader.h"
#include "cars/car_loader_entry.h"
#include "core/systask.h"
#include "core/tern_shape.h"
#include "core/threads.h"
#include "data/bfile.h"
#include "data/disc_report.h"
#include "input/joylog.h"
#include "main/config_item.h"
#include "main/timer.h"
#include "menus/movie_gc.h"
#include "menus/subtitler.h"
#include "menus/vidra_av_player.h"
#include "render/draw_sync.h"
#include "track/track_streamer.h"
#include "ui/feng.h"
#include "ui/feng_object_visitors.h"

MoviePlayer *gMoviePlayer = nullptr;
int gMovieStartTime = -1;
void *VIDRADecodeBuffer = nullptr;
int MutePsaMovies = 0;
int IsMovieTimerPrintf = 0;
ShapeMemoryAllocator gShapeMemoryAllocator;

namespace
{
constexpr int kStreamingPool = 7;
constexpr int kMovieRoomInStreamingPool = 2560000;
constexpr unsigned int kBypassMs = 5000;
constexpr unsigned int kNoCategoryVolume = 127;
// Width of one status entry in the joylog: four bits hold 0 to 15, and Update records 0 or 1, or
// the value it replays.
constexpr unsigned int kReplayStatusBits = 4;

struct MovieVolume
{
    const char *prefix;
    unsigned int volume;
};
// Volumes by the start of the file name, so language and format suffixes do not matter: a name
// starting with MOVIES\blacklist_07 gets 45. The lookup runs through all rows and the last match
// wins, so a more specific prefix has to come after a general one.
const MovieVolume MovieVolumeArray[] = {
    {"MOVIES\\attract_movie", 65},
    {"MOVIES\\drag_tutorial", 55},
    {"MOVIES\\intro_movie", 55},
    {"MOVIES\\sprint_tutorial", 55},
    {"MOVIES\\tollbooth_tutorial", 55},
    {"MOVIES\\bounty_tutorial", 55},
    {"MOVIES\\pursuit_tutorial", 55},
    {"MOVIES\\speedtrap_tutorial", 55},
    {"MOVIES\\logo", 60},
    {"MOVIES\\psa", 50},
    {"MOVIES\\blacklist_01", 45},
    {"MOVIES\\blacklist_02", 45},
    {"MOVIES\\blacklist_03", 45},
    {"MOVIES\\blacklist_04", 45},
    {"MOVIES\\blacklist_05", 45},
    {"MOVIES\\blacklist_06", 45},
    {"MOVIES\\blacklist_07", 45},
    {"MOVIES\\blacklist_08", 45},
    {"MOVIES\\blacklist_09", 45},
    {"MOVIES\\blacklist_10", 45},
    {"MOVIES\\blacklist_11", 45},
    {"MOVIES\\blacklist_12", 45},
    {"MOVIES\\blacklist_13", 45},
    {"MOVIES\\blacklist_14", 45},
    {"MOVIES\\blacklist_15", 45},
    {"MOVIES\\storyfmv_bla134", 80},
    {"MOVIES\\storyfmv_bus12", 80},
    {"MOVIES\\storyfmv_cro06_coh06a", 80},
    {"MOVIES\\storyfmv_dda01", 80},
    {"MOVIES\\storyfmv_epi138", 80},
    {"MOVIES\\storyfmv_her136", 80},
    {"MOVIES\\storyfmv_pin11", 80},
    {"MOVIES\\storyfmv_pol17_mot21", 80},
    {"MOVIES\\storyfmv_rap30", 80},
    {"MOVIES\\storyfmv_raz08", 80},
    {"MOVIES\\storyfmv_roc02", 80},
    {"MOVIES\\storyfmv_saf25", 80},
    {"MOVIES\\storyfmv_rac01", 80},
};
constexpr char kPsaPrefix[] = "MOVIES\\psa";

// A given package is told alone; without one the message goes out through the front end, and if
// that does not exist either, nobody is told.
void PostMovieFinished(FEPackage *package)
{
    if (package)
        FEngQueueMovieFinished(package);
    else if (cFEng::Get())
        cFEng::Get()->QueueGameMessage(kMovieFinishedMessage, nullptr, 0xFF);
}

// A movie that is not on the disc is passed over unsaid, as a missing cut-scene is; one that is
// there but gives no first picture (empty, cut inside its first chunk, its header refused) is said.
void SayMovieLeftOut(const char *filename)
{
    const int size = bFileSize(filename);
    if (size < 0)
        return;
    DiscReportFileLeftOut(filename, size == 0 ? "the file is empty" : "its first picture cannot be decoded");
}

// A movie damaged further on plays up to the damage and is said as well, once.
void SayMovieCutShort(const char *filename)
{
    DiscReportFileLeftOut(filename, "it is damaged after its first picture: its last good picture is held to the end");
}

// Packs the pool number, the direction, the alignment and the offset into one flag word. An
// alignment of 0 becomes 128. Alignment and offset are masked to their fields, so an oversized
// value loses its high bits and does not spill into its neighbours.
int AllocFlags(int pool, int align, int alignOffset, bool fromTop)
{
    if (align == 0)
        align = 128;
    int flags = pool | (fromTop ? ALLOC_FLAG_TOP : 0);
    flags |= (align << ALLOC_ALIGNMENT_SHIFT) & (ALLOC_FIELD_MASK << ALLOC_ALIGNMENT_SHIFT);
    flags |= (alignOffset << ALLOC_OFFSET_SHIFT) & (ALLOC_FIELD_MASK << ALLOC_OFFSET_SHIFT);
    return flags;
}

// The movie library's and the shape library's allocation: the car pool only when neither the
// streaming pool nor the main pool could hold the block.
void *AllocateMovieMemory(const char *name, int size, int align, int alignOffset, bool fromTop)
{
    if (size <= 0)
        return nullptr;
    // The pool number is left at 0 here; the car-loader path replaces just those bits and keeps
    // the alignment, offset and direction.
    const int flags = AllocFlags(0, align, alignOffset, fromTop);
    if (void *memory = GamecubeMaybeAllocateFromCarLoader(size, name, flags))
        return memory;
    if (TheTrackStreamer.HasMemoryPool())
        return TheTrackStreamer.AllocateUserMemory(size, name, alignOffset);
    return bMalloc(size, flags);
}
} // namespace

// A null return normally means that another pool has room, so the caller goes on to its other
// choices. Space is made in the car pool only after both size checks fail, because that may cost
// loaded car data.
void *GamecubeMaybeAllocateFromCarLoader(int size, const char *, int flags)
{
    if (TheTrackStreamer.HasMemoryPool() && bLargestMalloc(kStreamingPool) >= size)
        return nullptr;
    if (bLargestMalloc(MAIN_MEMORY_POOL) >= size)
        return nullptr;
    TheCarLoader.MakeSpaceInPool(size);
    return bMalloc(size, (flags & ~MEMORY_POOL_NUM_MASK) | (CarLoaderMemoryPoolNumber & MEMORY_POOL_NUM_MASK));
}

// The offset is added to the size, so a request for 1000 bytes at offset 16 takes 1016. The last
// parameter is ignored: the pool is picked by free space alone.
void *VIDRA_PlayerAllocAlign(const char *name, int size, int align, int alignOffset, int)
{
    if (!name || !*name)
        name = "VIDRA_Mem";
    return AllocateMovieMemory(name, size + alignOffset, align, alignOffset, true);
}

// The streamer is asked first, since a block it lent has to go back to it; bFree takes the blocks
// that bMalloc gave, from the main or the car pool.
void VIDRA_PlayerFree(void *pointer)
{
    if (!pointer)
        return;
    if (TheTrackStreamer.IsUserMemory(pointer))
        TheTrackStreamer.FreeUserMemory(pointer);
    else
        bFree(pointer);
}

// Walks the linked list of options; a tag that is absent leaves its default, and a repeated tag
// takes its last value. A null list is allowed.
void *ShapeMemoryAllocator::Alloc(unsigned int size, const JV::TagValuePair *options)
{
    int align = 0;
    int alignOffset = 0;
    bool fromTop = true;
    // Tag 1, the name, holds a 32-bit pointer on the console and is not read.
    for (const JV::TagValuePair *option = options; option; option = option->mNext)
    {
        if (option->mTag == JV::ATT_ALIGNMENT)
            align = static_cast<int>(option->mValue);
        else if (option->mTag == JV::ATT_ALIGNMENT_OFFSET)
            alignOffset = static_cast<int>(option->mValue);
        else if (option->mTag == JV::ATT_ALLOC_HIGH)
            fromTop = option->mValue == 0;
    }
    // Keeps size plus offset within a signed int. With an offset of 16 the largest size accepted
    // is 0x7FFFFFEF; one byte more returns null.
    if (size > 0x7FFFFFFFu - static_cast<unsigned int>(alignOffset))
        return nullptr;
    return AllocateMovieMemory("shape_mem", static_cast<int>(size) + alignOffset, align, alignOffset, fromTop);
}

void ShapeMemoryAllocator::Free(void *pointer, unsigned int)
{
    VIDRA_PlayerFree(pointer);
}

int ShapeMemoryAllocator::AddRef()
{
    return ++mRefCount;
}

int ShapeMemoryAllocator::Release()
{
    // The one instance is a global: the count stops at zero and nothing is destroyed.
    if (mRefCount > 0)
        --mRefCount;
    return mRefCount;
}

// The sound default is read when the Settings object is made, so a later change of IsSoundEnabled
// does not reach it.
MoviePlayer::Settings::Settings() : sound(IsSoundEnabled != 0) {}

// The library hooks are installed here, before Play can open a movie, so that the movie library's
// blocks come from and return to the same pair of functions.
MoviePlayer::MoviePlayer(int memDir)
{
    Vidra::vidra_sys.AllocMemFunc = VIDRA_PlayerAllocAlign;
    Vidra::vidra_sys.FreeMemFunc = VIDRA_PlayerFree;
    Vidra::vidra_sys.m_DefaultMemDir = memDir;
    TernShape::GraphObject::SetAllocator(&gShapeMemoryAllocator);
    if (TheTrackStreamer.HasMemoryPool())
        TheTrackStreamer.MakeSpaceInPool(kMovieRoomInStreamingPool, true);
    ResetTimer();
}

// The player goes first: EndPlayer takes the frame away from the display before the frame is
// released, and only then is the display itself deleted.
MoviePlayer::~MoviePlayer()
{
    EndPlayer();
    PlatFinishMovie();
}

// Closes the movie but keeps the settings and the status. Every pointer is nulled, so Play, Update
// and the destructor can all call it, even twice in a row.
void MoviePlayer::EndPlayer()
{
    // The display draws no frame of a player that is gone.
    PlatSetMovieFrame(nullptr);
    mVideoOver = false;
    if (fPlayer)
    {
        // The frame is given back through its player, so this has to come before the player is
        // deleted.
        if (CurFrame)
            fPlayer->ReleaseFrame(CurFrame);
        Vidra::Delete(fPlayer);
    }
    fPlayer = nullptr;
    CurFrame = nullptr;
    if (VIDRADecodeBuffer)
        Vidra::Free(VIDRADecodeBuffer);
    VIDRADecodeBuffer = nullptr;
}

void MoviePlayer::Init(Settings &settings)
{
    mSettings = settings;
    // The name is read as a C string from here on, by the volume lookup on the next line first, so
    // the last byte is forced to be the terminator.
    mSettings.filename[sizeof(mSettings.filename) - 1] = '\0';
    mSettings.volume = GetMovieCategoryVolume();
    ResetTimer();
}

// Returns 127 for a name that matches no row. With MutePsaMovies set, a name starting with
// MOVIES\psa gives 0 where it would give 50.
unsigned int MoviePlayer::GetMovieCategoryVolume() const
{
    unsigned int volume = kNoCategoryVolume;
    for (const MovieVolume &row : MovieVolumeArray)
    {
        const int length = static_cast<int>(bStrLen(row.prefix));
        if (bStrNICmp(mSettings.filename, row.prefix, length) != 0)
            continue;
        volume = row.volume;
        if (MutePsaMovies && bStrNICmp(row.prefix, kPsaPrefix, static_cast<int>(bStrLen(kPsaPrefix))) == 0)
            volume = 0;
    }
    return volume;
}

void MoviePlayer::ResetTimer()
{
    mTicker = 0;
    mTickerFirstTime = true;
    mMoviePaused = false;
    mili_seconds = 0;
    seconds = 0;
    minutes = 0;
    milliseconds = 0.0f;
    prevMilliseconds = 0.0f;
}

// Whole milliseconds per refresh: 1000 / 50 is 20 for PAL, and 1000 / 60 is 16 after rounding
// down.
int MoviePlayer::GetMillisecondsPerFrame()
{
    return GetVideoMode() == MODE_PAL ? 20 : 16;
}

void MoviePlayer::Play()
{
    // The finished message is still sent, so a screen waiting for the movie moves on at once.
    if (SkipMovies)
    {
        PostMovieFinished(mSettings.package);
        return;
    }
    EndPlayer();
    fPlayer = Vidra::New<Vidra::AV_PLAYER>(mSettings.filename, static_cast<int>(mSettings.bufferSize),
                                           mSettings.preload ? Vidra::AV_PLAYER::PRELOAD : Vidra::AV_PLAYER::STREAM,
                                           mSettings.sound ? Vidra::AV_PLAYER::SOUND_ON : Vidra::AV_PLAYER::SOUND_OFF);
    if (!fPlayer)
    {
        fStatus = fLiveStatus = MOVIEPLAYER_ERROR;
        // Told all the same, so that no screen waits for a movie that never comes.
        PostMovieFinished(mSettings.package);
        return;
    }
    GetFirstFrame();
    if (mSettings.sound)
        fPlayer->SetVol(mSettings.volume);
    // Goes up once for each movie opened, not for each picture taken.
    ++fCurFrameNum;
    // The movie is held while the display and the subtitles are set up, and let go as the last
    // step.
    fPlayer->Pause();
    if (!CurFrame)
    {
        SayMovieLeftOut(mSettings.filename);
        PostMovieFinished(mSettings.package);
        return;
    }
    PlatSetFirstMovieFrame(nullptr, CurFrame, mSettings.type == MOVIEPLAYER_TYPE_VP6);
    SubTitler::NotifyFirstFrame();
    fStatus = fLiveStatus = MOVIEPLAYER_PLAYING;
    fPlayer->UnPause();
}

// The second argument is two refreshes long: 32 ms, or 40 ms in PAL mode.
void MoviePlayer::GetFirstFrame()
{
    CurFrame = fPlayer->GetFirstFrame(VIDRA_GetMaxFramesOutStanding(), 2 * GetMillisecondsPerFrame());
}

void MoviePlayer::FillInTextureInfo()
{
    PlatSetMovieFrame(CurFrame);
}

// Takes at most one picture per call. While video remains, a new picture goes to the display; once
// it is over, only the end of the audio completes the movie. The guard matters because the tasks
// and threads run here may call back into the player.
void MoviePlayer::UpdateFunction()
{
    static bool sInside = false;
    if (sInside || !fPlayer)
        return;
    sInside = true;
    SYNCTASK_run();
    THREAD_yield(0);
    bool newFrame = false;
    if (CurFrame && !mVideoOver && fPlayer->IsTimeForDecode())
        newFrame = TakeNextFrame(fPlayer->GetGoalFrame());
    bool finished = false;
    if (!CurFrame || mVideoOver)
        finished = fPlayer->IsAudioFinished();
    else if (newFrame)
        FillInTextureInfo();
    if (finished)
    {
        // The renderer may still be using the last picture, so drawing is finished before the
        // movie is marked complete.
        eWaitUntilRenderingDone();
        fLiveStatus = MOVIEPLAYER_COMPLETED;
    }
    sInside = false;
}

bool MoviePlayer::TakeNextFrame(float goal)
{
    Vidra::FRAME *next = fPlayer->GetFrame(goal);
    if (!next)
    {
        // The video is over: the picture shown stays referenced, and so drawn, until the audio is.
        mVideoOver = true;
        if (fPlayer->IsVideoDamaged())
            SayMovieCutShort(mSettings.filename);
        return false;
    }
    // The old picture is released only once a new one is in hand. UpdateFunction then passes the
    // new pointer to the display in the same step, before anything is drawn from the old one.
    fPlayer->ReleaseFrame(CurFrame);
    CurFrame = next;
    return true;
}

void MoviePlayer::CatchUpToEnd()
{
    // The recording says the movie ended here: every frame left is taken at once, the audio not
    // waited for.
    bool more = fPlayer && CurFrame;
    // Asks for one frame past the current one, for example 42 after 41, until the decoder returns
    // null and mVideoOver ends the loop.
    while (more && !mVideoOver)
        more = TakeNextFrame(static_cast<float>(fPlayer->GetCurFrame() + 1));
    fLiveStatus = MOVIEPLAYER_COMPLETED;
}

// Runs the decode step, settles with the joylog whether the movie ends now, and cleans up if so.
// The message is sent before EndPlayer, and the sound pause is lifted in between.
void MoviePlayer::Update()
{
    int done = 0;
    if (fStatus == MOVIEPLAYER_PLAYING)
    {
        UpdateFunction();
        done = fLiveStatus != MOVIEPLAYER_PLAYING;
    }
    if (Joylog::IsReplaying())
    {
        const int recorded = Joylog::GetData(kReplayStatusBits, JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS);
        if (recorded && fLiveStatus == MOVIEPLAYER_PLAYING)
            CatchUpToEnd();
        // The recorded value replaces the live one both ways: a movie that finishes early is held
        // open until the recording says so.
        done = recorded;
    }
    // Written on every call, playing or not, so the log has one entry per update and stays in step
    // with the reads.
    Joylog::AddData(done, kReplayStatusBits, JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS);
    if (!done)
        return;
    // From here the status is no longer playing, so the next update does not decode.
    fStatus = fLiveStatus;
    eWaitUntilRenderingDone();
    PostMovieFinished(mSettings.package);
    SoundPause(false, eSNDPAUSE_MOVIE);
    SetSoundControlState(false, SNDSTATE_PAUSE, "movie_done");
    EndPlayer();
    ResetTimer();
}

// Stops decoding without sending the finished message. The player and its last picture stay until
// EndPlayer runs.
void MoviePlayer::Stop()
{
    fStatus = fLiveStatus = MOVIEPLAYER_INTERRUPTED;
    ResetTimer();
}

void MoviePlayer_StartUp()
{
    if (!gMoviePlayer)
        gMoviePlayer = new MoviePlayer(0);
}

void MoviePlayer_Play()
{
    // Stamped before Play, so the time spent opening the file counts towards the bypass delay.
    gMovieStartTime = static_cast<int>(bGetTicker());
    if (gMoviePlayer)
        gMoviePlayer->Play();
}

void MoviePlayer_ShutDown()
{
    gMovieStartTime = -1;
    delete gMoviePlayer;
    gMoviePlayer = nullptr;
    // Comes after the delete, when the memory taken for the movie has been given back and can be
    // used for track data again.
    TheTrackStreamer.RefreshLoading();
}

bool MoviePlayer_Bypass()
{
    return bGetTickerDifference(static_cast<unsigned int>(gMovieStartTime)) > static_cast<float>(kBypassMs);
}
