/*
 * Runs MoviePlayer through its outcomes: completed, skipped, failed, stopped, or ended by a
 * replay. The playing tests start a movie with rig.Play, move it on with rig.Frame in
 * milliseconds, and then read the player's status, the frame held by gGCVD and the messages a
 * Listener recorded. Video mode, skip and mute switches, the Vidra allocation hook and the replay
 * state are globals, so a test that changes one puts it back before it ends.
 */
#include "menus/movie_player.h"

#include "audio/sound_control.h"
#include "host/os_time.h"
#include "input/joylog.h"
#include "main/config_item.h"
#include "main/timer.h"
#include "menus/movie_gc.h"
#include "menus/vidra_av_player.h"
#include "support/fe_engine_fake.h"
#include "support/movie_player_rig.h"
#include "ui/fe_package.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace movie_player_test
{
using testsupport::MoviePlayerRig;

// The package a movie's end is told to.
struct Listener
{
    // The package points at the engine in the same object, so a copied Listener would still report
    // to the first one's engine.
    Listener() { package.pEnginePtr = &engine; }
    // Counts the messages instead of noting that one came, so that a movie's end told twice fails
    // the test.
    int Finished() const
    {
        return static_cast<int>(std::count_if(engine.messages.begin(), engine.messages.end(),
                                              [](const auto &m) { return m.msgID == kMovieFinishedMessage; }));
    }
    testsupport::FngRecordingEngine engine;
    FEPackage package;
};

TEST(MoviePlayerVolume, TheLastMatchingCategoryWithoutCaseElseFull)
{
    // The rows cover upper and lower case, a name one letter short of its category (intro_movi)
    // and an empty name, both of which get the full 127. Muting silences the psa row but leaves
    // the storyfmv row at 80.
    struct Case
    {
        const char *file;
        bool mutePsa;
        unsigned int volume;
    } cases[] = {
        {"MOVIES\\intro_movie_ENGLISH_pal.vp6", false, 55}, {"movies\\INTRO_MOVIE.vp6", false, 55},
        {"MOVIES\\attract_movie_x.vp6", false, 65},          {"MOVIES\\logo_ENGLISH_pal.vp6", false, 60},
        {"MOVIES\\psa_ENGLISH_pal.vp6", false, 50},          {"MOVIES\\psa_ENGLISH_pal.vp6", true, 0},
        {"MOVIES\\blacklist_15.vp6", false, 45},            {"MOVIES\\storyfmv_saf25.vp6", false, 80},
        {"MOVIES\\storyfmv_rac01.vp6", true, 80},           {"MOVIES\\other.vp6", false, 127},
        {"MOVIES\\intro_movi", false, 127},                 {"", false, 127},
    };
    const int savedMute = MutePsaMovies;
    for (const Case &c : cases)
    {
        MutePsaMovies = c.mutePsa;
        MoviePlayer player(0);
        MoviePlayer::Settings settings;
        // No row expects 7, so a match shows that Init replaced the caller's volume.
        settings.volume = 7;
        std::snprintf(settings.filename, sizeof(settings.filename), "%s", c.file);
        player.Init(settings);
        EXPECT_EQ(player.GetSettings().volume, c.volume) << c.file << " mute " << c.mutePsa;
    }
    MutePsaMovies = savedMute;
}

TEST(MoviePlayerVolume, FrameTimeByVideoMode)
{
    // SetVideoMode returns the mode it replaces, which is kept for the restore at the end. At 50
    // Hz a frame takes 20 ms; at 60 Hz 1000 / 60 is 16.67, and the whole milliseconds give 16.
    const VIDEO_MODE saved = SetVideoMode(MODE_PAL);
    EXPECT_EQ(MoviePlayer::GetMillisecondsPerFrame(), 20);
    SetVideoMode(MODE_PAL60);
    EXPECT_EQ(MoviePlayer::GetMillisecondsPerFrame(), 16);
    SetVideoMode(MODE_NTSC);
    EXPECT_EQ(MoviePlayer::GetMillisecondsPerFrame(), 16);
    SetVideoMode(saved);
}

TEST(MoviePlayerPlay, SkipMoviesEndsTheMovieBeforeAnyFrame)
{
    MoviePlayerRig rig;
    Listener listener;
    const int saved = SkipMovies;
    SkipMovies = 1;
    rig.Play(&listener.package);
    SkipMovies = saved;
    EXPECT_EQ(listener.Finished(), 1);
    EXPECT_EQ(rig.player->GetPlayer(), nullptr) << "nothing opened";
    EXPECT_EQ(gGCVD, nullptr) << "no frame shown";
    // On this path the status stays at its starting value, so a screen learns of the end from the
    // message and not from the status.
    EXPECT_EQ(rig.player->GetStatus(), MOVIEPLAYER_STARTINGUP);
}

TEST(MoviePlayerPlay, APlayerThatCannotBeMadeStillEndsTheMovie)
{
    MoviePlayerRig rig;
    Listener listener;
    // Fails every Vidra allocation made through the hook during Play. The rig is built before the
    // swap and the usual function is back before the rig is destroyed, so only the start of the
    // movie meets the failure.
    Vidra::vidra_sys.AllocMemFunc = [](const char *, int, int, int, int) -> void * { return nullptr; };
    rig.Play(&listener.package);
    Vidra::vidra_sys.AllocMemFunc = VIDRA_PlayerAllocAlign;
    EXPECT_EQ(rig.player->GetStatus(), MOVIEPLAYER_ERROR);
    EXPECT_EQ(listener.Finished(), 1) << "no screen waits for ever";
}

TEST(MoviePlayerPlay, AWriterMoviePlaysToItsEndOneFrameATick)
{
    const VIDEO_MODE savedMode = SetVideoMode(MODE_PAL);
    // Puts the sound into its paused state first, so that the check after the movie can see it
    // cleared.
    SoundPause(true, eSNDPAUSE_MOVIE);
    SetSoundControlState(true, SNDSTATE_PAUSE, "movie");
    MoviePlayerRig rig(6);
    Listener listener;
    ASSERT_EQ(rig.player->GetStatus(), MOVIEPLAYER_STARTINGUP);
    EXPECT_TRUE(GiveTheMoviePlayerBandwidth());
    rig.Play(&listener.package);
    ASSERT_EQ(rig.player->GetStatus(), MOVIEPLAYER_PLAYING);
    ASSERT_NE(rig.player->GetPlayer(), nullptr);
    EXPECT_EQ(rig.player->GetCurFrameNum(), 1u);
    ASSERT_NE(gGCVD, nullptr) << "the display made from the first frame";
    EXPECT_EQ(gGCVD->CurrentFrame(), rig.player->GetCurFrame());
    EXPECT_EQ(rig.player->GetPlayer()->GetCurFrame(), 2u) << "the library's count: two frames outstanding";
    EXPECT_EQ(listener.Finished(), 0);

    // 25 frames a second, ticks of 40 ms: the 40-ms video latency holds the first tick, then
    // the next frame each tick, never two. The ticks fall half a frame off the frames' times (the
    // first is 20 ms), so the time the host takes inside an update moves no frame across a tick.
    std::vector<unsigned int> shown;
    int ticks = 0;
    // The limit of 50 ticks keeps a movie that never completes from hanging the test.
    while (rig.player->GetStatus() == MOVIEPLAYER_PLAYING && ticks < 50)
    {
        // The clock stands at 20, 60, 100 and so on up to 260 ms, each 20 ms away from a multiple
        // of 40. The count stays 2 at 20 ms, is 3 at 60 ms and reaches 7 at 220 ms; the tick at
        // 260 ms ends the movie.
        rig.Frame(ticks == 0 ? 20 : 40);
        ++ticks;
        // The tick that ends the movie destroys the AV player, so it records nothing: seven ticks
        // leave six entries.
        if (rig.player->GetPlayer())
        {
            shown.push_back(rig.player->GetPlayer()->GetCurFrame());
            if (rig.player->GetCurFrame())
                EXPECT_EQ(gGCVD->CurrentFrame(), rig.player->GetCurFrame()) << "tick " << ticks;
        }
    }
    EXPECT_EQ(shown, (std::vector<unsigned int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ticks, 7) << "the tick after the last frame ends it";
    EXPECT_EQ(rig.player->GetStatus(), MOVIEPLAYER_COMPLETED);
    EXPECT_EQ(listener.Finished(), 1);
    EXPECT_EQ(rig.player->GetPlayer(), nullptr) << "the AV player destroyed at the end";
    EXPECT_FALSE(IsSoundControlStateOn(SNDSTATE_PAUSE)) << "left with movie_done";
    EXPECT_FALSE(GiveTheMoviePlayerBandwidth());
    // One more update after completion, to show that the message is not sent again.
    rig.Frame(40);
    EXPECT_EQ(listener.Finished(), 1) << "told once";
    SetVideoMode(savedMode);
}

// An audio track that plays on until the test ends it, its clock standing still (the video then
// runs on the test clock).
class UnendingAudio final : public Vidra::AUDIO_PLAYER
{
  public:
    void StartSound() override {}
    void SetVol(unsigned int) override {}
    void SetSpeed(unsigned int) override {}
    bool IsAudioFinished() override { return finished; }
    // Reports success with a time of zero on each call, so the audio clock is valid but never
    // moves.
    bool GetPlayedTime(int *ms) override
    {
        *ms = 0;
        return true;
    }
    // The test sets this to let the track end.
    bool finished = false;
};

TEST(MoviePlayerPlay, TheLastPictureStaysUntilTheAudioEnds)
{
    MoviePlayerRig rig(3);
    rig.Play();
    ASSERT_EQ(rig.player->GetStatus(), MOVIEPLAYER_PLAYING);
    // Made with Vidra::New and handed to the AV player. The test keeps the raw pointer only to set
    // finished, and does not touch it after the update that completes the movie.
    UnendingAudio *audio = Vidra::New<UnendingAudio>();
    rig.player->GetPlayer()->UseAudioPlayer(audio);
    // 20 ticks of 40 ms are 800 ms, far beyond the three frames' 120 ms, so only the audio can
    // still be holding the movie open.
    for (int i = 0; i < 20; ++i)
        rig.Frame(40);
    ASSERT_EQ(rig.player->GetStatus(), MOVIEPLAYER_PLAYING) << "the audio plays on";
    ASSERT_NE(gGCVD, nullptr);
    const Vidra::FRAME *last = gGCVD->CurrentFrame();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last, rig.player->GetCurFrame()) << "the player still holds the picture shown";
    EXPECT_NE(last->m_Picture.planes[0], nullptr) << "the VP6 picture is still referenced, so drawn";
    audio->finished = true;
    rig.Frame(40);
    EXPECT_EQ(rig.player->GetStatus(), MOVIEPLAYER_COMPLETED);
}

// A replay ends the movie on the frame the recording ended it, however much video is left.
TEST(MoviePlayerPlay, AReplayEndsTheMovieOnItsRecordedFrame)
{
    JoylogBuffer recording("unused", 0);
    // One entry for each update: two that let the movie run and a third that ends it.
    for (int done : {0, 0, 1})
        recording.AddData(static_cast<unsigned int>(done), 4, JOYLOG_CHANNEL_MOVIE_PLAYER_STATUS);
    auto *replay = new JoylogBuffer("unused", recording.CurrentPosition);
    std::memcpy(replay->Buffer, recording.Buffer, static_cast<size_t>(recording.CurrentPosition));
    // The bytes arrive by memcpy, so the load position has to be set by hand to the end of the
    // recording.
    replay->CurrentLoadPosition = recording.CurrentPosition;
    MoviePlayerRig rig(12);
    Listener listener;
    rig.Play(&listener.package);
    ASSERT_EQ(rig.player->GetStatus(), MOVIEPLAYER_PLAYING);
    const int savedStop = Joylog::ReplayStopPosition;
    // Switched on only after Play, so the first recorded entry meets the first rig.Frame below.
    // The third update comes at 120 ms, while twelve frames last 480 ms, so the video cannot have
    // run out by itself.
    Joylog::pReplayingBuffer = replay;
    Joylog::ReplayingFlag = true;
    rig.Frame(40);
    rig.Frame(40);
    EXPECT_EQ(rig.player->GetStatus(), MOVIEPLAYER_PLAYING);
    rig.Frame(40);
    EXPECT_EQ(rig.player->GetStatus(), MOVIEPLAYER_COMPLETED) << "ended where the recording ended it";
    EXPECT_EQ(listener.Finished(), 1);
    Joylog::StopReplaying();
    // Put back after StopReplaying, so that the saved value is the one that remains.
    Joylog::ReplayStopPosition = savedStop;
}

TEST(MoviePlayerPlay, StopInterruptsAndTheBypassOpensAfterFiveSeconds)
{
    MoviePlayerRig rig;
    rig.Play();
    ASSERT_EQ(rig.player->GetStatus(), MOVIEPLAYER_PLAYING);
    // The clock moves without stepping the movie. 4990 ms and then 5010 ms lie 10 ms either side
    // of the limit.
    HostTestClockAdvance(OSMillisecondsToTicks(4990));
    EXPECT_FALSE(MoviePlayer_Bypass());
    HostTestClockAdvance(OSMillisecondsToTicks(20));
    EXPECT_TRUE(MoviePlayer_Bypass());
    rig.player->Stop();
    EXPECT_EQ(rig.player->GetStatus(), MOVIEPLAYER_INTERRUPTED);
    EXPECT_EQ(rig.player->GetLiveStatus(), MOVIEPLAYER_INTERRUPTED);
    rig.Frame(40);
    EXPECT_EQ(rig.player->GetStatus(), MOVIEPLAYER_INTERRUPTED) << "a stopped movie is not stepped";
    rig.ShutDown();
    // Shutting down sets the start time back to -1, so the next movie does not inherit this one's
    // five-second count.
    EXPECT_EQ(gMovieStartTime, -1);
}
} // namespace movie_player_test
