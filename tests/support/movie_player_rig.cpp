/*
 * Sets up a file system on a memory device holding a generated movie, then drives the global movie
 * player over it with a test clock. The constructor must finish before Play, and Play comes before
 * Frame or PlayToEnd, which step the player. ShutDown ends the player, and the destructor then
 * undoes the file system setup.
 */
#include "support/movie_player_rig.h"

#include "base/memory_pool.h"
#include "base/shared_string.h"
#include "core/file_async.h"
#include "core/threads.h"
#include "host/os_time.h"
#include "support/movie_writer.h"
#include "support/vp6_writer.h"

#include <cstdio>

namespace testsupport
{
std::vector<uint8_t> WriterVp6Movie(int frames)
{
    MovieFileWriter movie;
    movie.Head(16, 16, 25, 1);
    Vp6FrameSpec spec;
    // Only frame 0 is a key frame, since inter frames build on an earlier picture; a count of 0
    // leaves just the head.
    for (int i = 0; i < frames; ++i)
        movie.Vp6Frame(i == 0, i == 0 ? Vp6KeyFrame(spec) : Vp6InterFrame(spec));
    return movie.Data();
}

MoviePlayerRig::MoviePlayerRig(int frames)
{
    THREAD_init();
    if (!gSharedStringPool.StringTable)
        bInitSharedStringPool(0x8000);
    // Kept before any option changes, so the destructor can put the caller's options back.
    mSaved = gFileSysOpts;
    FILESYSOPTS opts = gFileSysOpts;
    opts.allocator = gMemoryAllocator;
    opts.MaxDevices = 8;
    opts.MaxOpenFiles = 48;
    FILE_setopts(&opts);
    FILE_init(nullptr, 0);
    TernFile::AddDevice(&mem);
    TernFile::SetSearchPath("mem:");
    bInitFileSystem();
    ASYNCFILE_init(8, 0);
    mem.Put("MOVIES/intro_movie_ENGLISH_pal.vp6", WriterVp6Movie(frames));
    HostTestClockEnable(true);
    MoviePlayer_ShutDown();
    MoviePlayer_StartUp();
    player = gMoviePlayer;
}

void MoviePlayerRig::ShutDown()
{
    // Closing the stream waits on the file system by the clock.
    HostTestClockEnable(false);
    MoviePlayer_ShutDown();
    player = nullptr;
}

MoviePlayerRig::~MoviePlayerRig()
{
    // Runs again harmlessly for player, already null if a test called ShutDown itself; the player
    // goes before the file system it reads from.
    ShutDown();
    bWaitUntilAsyncDone(nullptr);
    bFileFlushCachedFiles();
    FILE_restore();
    gFileSysOpts = mSaved;
}

void MoviePlayerRig::Play(FEPackage *package, const char *file)
{
    MoviePlayer::Settings settings;
    std::snprintf(settings.filename, sizeof(settings.filename), "%s", file);
    settings.package = package;
    settings.sound = false;
    player->Init(settings);
    MoviePlayer_Play();
}

void MoviePlayerRig::Frame(int ms)
{
    const OSTime step = OSMillisecondsToTicks(ms);
    // An update longer than the step carries over: after 30 ms, a 20 ms step advances the clock by
    // 0 and leaves 10 for the next.
    const OSTime taken = mUpdateTime < step ? mUpdateTime : step;
    mUpdateTime -= taken;
    HostTestClockAdvance(step - taken);
    // The clock runs during the update: a movie's end closes its stream, which waits on the
    // file system by the clock.
    const OSTime before = OSGetTime();
    HostTestClockEnable(false);
    player->Update();
    HostTestClockEnable(true);
    mUpdateTime += OSGetTime() - before;
}

int MoviePlayerRig::PlayToEnd(int limit)
{
    int frames = 0;
    // A result equal to limit can mean the movie is still playing; 0 means it was not playing at
    // the call.
    while (player->GetStatus() == MOVIEPLAYER_PLAYING && frames < limit)
    {
        Frame();
        ++frames;
    }
    return frames;
}
} // namespace testsupport
