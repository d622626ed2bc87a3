#pragma once
// A movie player on a writer-made movie: the file system with a memory device "mem:" holding a
// silent VP6 movie of a few 16 x 16 frames at 25 a second, the test clock, and a player made
// by MoviePlayer_StartUp (starting up). Play plays it; PlayToEnd steps the clock and the
// player's Update until the movie has completed. gMoviePlayer is the player while the rig lives.
#include "core/filesys.h"
#include "data/bfile.h"
#include "host/os_types.h"
#include "menus/movie_player.h"
#include "support/memory_device.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport
{
// The movie file's bytes: a head of 16 x 16 at 25 frames a second and `frames` VP6 frames.
std::vector<uint8_t> WriterVp6Movie(int frames);

class MoviePlayerRig
{
  public:
    static constexpr const char *kMovieFile = "MOVIES\\intro_movie_ENGLISH_pal.vp6";
    explicit MoviePlayerRig(int frames = 6);
    ~MoviePlayerRig();
    MoviePlayerRig(const MoviePlayerRig &) = delete;
    MoviePlayerRig &operator=(const MoviePlayerRig &) = delete;

    // Init on the movie's file (with the package told of its end) and MoviePlayer_Play.
    void Play(FEPackage *package = nullptr, const char *file = kMovieFile);
    // One front-end frame: the test clock on by ms, then the player's Update on the running
    // clock. The time the update took comes off the next step, so each update starts at the sum
    // of the frames' times however slowly the host ran it. PlayToEnd: frames of 20 ms until the status leaves playing (at most limit); the
    // number of frames.
    void Frame(int ms = 20);
    int PlayToEnd(int limit = 200);
    // MoviePlayer_ShutDown with the test clock off (the clock stays off).
    void ShutDown();

    MemoryDevice mem;
    MoviePlayer *player = nullptr;

  private:
    FILESYSOPTS mSaved{};
    OSTime mUpdateTime = 0;
};
} // namespace testsupport
