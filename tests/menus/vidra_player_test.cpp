/*
 * Runs the movie player on movies built in memory and checks which frame comes out and when. The
 * clock-based tests replace real time with a test clock that moves when they advance it, and cover
 * frame timing, pausing, speed, following an audio track and malformed input. Audio is scripted by
 * a fake player handed to the movie player, as no sound library is running there. The tests at the
 * end play movies through the file layer and ask for frames by number instead of by the clock.
 * Throughout, a frame is released before the next one is requested.
 */
#include "menus/vidra_av_player.h"

#include "data/tern_stream.h"
#include "host/os_time.h"
#include "menus/vidra_mad.h"
#include "sound/snd_sys.h"
#include "support/movie_writer.h"
#include "support/vidra_memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vidra_player_test
{
using testsupport::MadBitstreamWriter;
using testsupport::MadPayload;
using testsupport::MovieFileWriter;
using Coef = MadBitstreamWriter::Coefficient;

constexpr uint32_t kPeriod30 = 2184500; // 33.33 ms in 16.16: 30 frames a second
constexpr int kBuffer = 32 * 1024;

// A 16 x 16 MAD frame flat at 128 + dc (inter frames code their macroblock "00").
std::vector<uint8_t> MadFrame(const char tag[4], int dc, int w = 16, int h = 16, uint32_t period = kPeriod30)
{
    MadBitstreamWriter b;
    // A macroblock covers 16 x 16 pixels and has six blocks, so 32 x 32 needs 4 macroblocks and 24
    // blocks. Width and height must be multiples of 16, or the division drops the remainder and
    // too few are written.
    for (int mb = 0; mb < (w / 16) * (h / 16); ++mb)
    {
        if (tag[3] != 'k')
            b.IntraInInter();
        for (int j = 0; j < 6; ++j)
            b.Block(dc);
    }
    return MadPayload(w, h, period, 1, b.Finish());
}

// Frame i is flat with DC i, so Shown gives back its index. Frames 0, 4, 8 and so on are keys and
// the rest "MADm"; with no "MADe" frames, running one or two frames late drops nothing.
MovieFileWriter MadMovie(int frames, bool withSound)
{
    MovieFileWriter m;
    for (int i = 0; i < frames; ++i)
    {
        m.Chunk(i % 4 == 0 ? "MADk" : "MADm", MadFrame(i % 4 == 0 ? "MADk" : "MADm", i));
        if (withSound)
        {
            testsupport::StreamFileWriter s;
            // The PCM header goes into the first sound chunk alone; later chunks carry on the same
            // stream with data.
            if (i == 0)
                s.PcmHeader(1, 22050, 22050);
            s.Data({std::vector<int16_t>(400, int16_t(i * 100))});
            m.Sound(s);
        }
    }
    return m;
}

// Takes the 128 bias off the top-left luma sample, so 131 gives 3. This stands for the whole
// picture only when it is flat, and f must not be null.
int Shown(const Vidra::FRAME *f)
{
    return f->m_Picture.planes[0][0] - 128;
}

// A fake audio track whose played time the test scripts.
class ScriptedAudio final : public Vidra::AUDIO_PLAYER
{
  public:
    void StartSound() override { started = true; }
    void SetVol(unsigned int) override {}
    void SetSpeed(unsigned int s) override { speed = s; }
    bool IsAudioFinished() override { return finished; }
    // Writes the scripted time even when it reports failure, so a caller that ignored the status
    // would visibly follow it.
    bool GetPlayedTime(int *ms) override
    {
        *ms = played;
        return statusOk;
    }
    int played = 0;
    bool statusOk = true;
    bool finished = false;
    bool started = false;
    // 0x1000 is normal speed, 0x4000 is 4x and 0 is paused.
    unsigned int speed = 4096;
};

class MoviePlayer : public testing::Test
{
  protected:
    void SetUp() override
    {
        // From here time stands still until AdvanceMs moves it, so expected times do not depend on
        // how fast the test runs.
        HostTestClockEnable(true);
        ASSERT_FALSE(Snd::System::IsInited()) << "these tests run the player without the sound library";
    }
    void TearDown() override
    {
        // The player goes first, while the test clock it ran on is still enabled.
        player.reset();
        HostTestClockEnable(false);
    }
    void Open(const MovieFileWriter &movie, Vidra::AV_PLAYER::SOUND_ENUM sound = Vidra::AV_PLAYER::SOUND_ON)
    {
        bytes = movie.Data();
        player = std::make_unique<Vidra::AV_PLAYER>(bytes.data(), int(bytes.size()), kBuffer, sound);
    }
    static void AdvanceMs(int ms) { HostTestClockAdvance(OSMillisecondsToTicks(ms)); }

    // The order matters: members are destroyed last to first, so the player goes before the movie
    // bytes it was given a pointer to, and both go before the test memory.
    testsupport::VidraTestMemory memory;
    std::vector<uint8_t> bytes;
    std::unique_ptr<Vidra::AV_PLAYER> player;
};

TEST_F(MoviePlayer, OneFileMovieWithoutSoundPlaysSilentlyOnTheClock)
{
    Open(MadMovie(8, false));
    Vidra::FRAME *first = player->GetFirstFrame(2, 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Shown(first), 0);
    EXPECT_EQ(player->GetSoundMode(), Vidra::AV_PLAYER::SOUND_OFF); // no sound library
    EXPECT_TRUE(player->IsAudioFinished());
    EXPECT_FALSE(player->IsTimeForDecode());
    player->ReleaseFrame(first);
    // Frames follow the clock: at 100 ms the goal is frame 3.
    AdvanceMs(100);
    ASSERT_TRUE(player->IsTimeForDecode());
    EXPECT_NEAR(player->GetGoalFrame(), 3.0f, 0.01f);
    Vidra::FRAME *f = player->GetFrame(player->GetGoalFrame());
    ASSERT_NE(f, nullptr);
    // Frame 1 comes out although the goal is about 3. The next chunk is a "MADm", and a lag this
    // small skips only "MADe" chunks.
    EXPECT_EQ(Shown(f), 1);
    player->ReleaseFrame(f);
    int decoded = 2;
    for (int step = 0; step < 40; ++step)
    {
        // 34 ms is just over the 33.33 ms period, so each step makes another frame due while the
        // lag stays near one frame. A lag of more than two would jump to the next key and lower
        // the count.
        AdvanceMs(34);
        if (!player->IsTimeForDecode())
            continue;
        Vidra::FRAME *g = player->GetFrame(player->GetGoalFrame());
        if (!g)
            break;
        ++decoded;
        player->ReleaseFrame(g);
    }
    EXPECT_EQ(decoded, 8);
    EXPECT_EQ(player->GetFrame(100.0f), nullptr);
}

TEST_F(MoviePlayer, SoundOffDiscardsTheScChunksInTheStreamFilter)
{
    Open(MadMovie(3, true), Vidra::AV_PLAYER::SOUND_OFF);
    // The whole block was read when it was queued: every "SC" chunk was dropped by the filter.
    TAPSTRUCTtag *video = player->GetVideoStreamHandle();
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(STREAM_gettable(STREAM_taphandle(video, 2)), 0);
    // The same frames built without sound give the exact size to expect, so the filter must remove
    // whole "SC" chunks, headers included, and nothing else.
    EXPECT_EQ(STREAM_gettable(video), int(MadMovie(3, false).Data().size()));
    Vidra::FRAME *f = player->GetFirstFrame(2, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(player->IsAudioFinished());
    player->ReleaseFrame(f);
}

TEST_F(MoviePlayer, PauseFreezesTheClockAndResumesWithoutAJump)
{
    Open(MadMovie(4, false));
    Vidra::FRAME *f = player->GetFirstFrame(2, 0);
    ASSERT_NE(f, nullptr);
    player->ReleaseFrame(f);
    ScriptedAudio *audio = Vidra::New<ScriptedAudio>();
    // The fake's played time stays 0 in this test, so the audio does not count as advancing and
    // the expected times come from the clock alone.
    player->UseAudioPlayer(audio);
    AdvanceMs(200);
    EXPECT_EQ(player->SyncedAudioTime(), 200);
    player->Pause();
    EXPECT_EQ(audio->speed, 0u);
    AdvanceMs(500);
    EXPECT_EQ(player->SyncedAudioTime(), 200);
    player->UnPause();
    AdvanceMs(100);
    // 200 ms before the pause plus 100 after it; the 500 ms spent paused add nothing.
    EXPECT_EQ(player->SyncedAudioTime(), 300);
    // Speeds beyond 4x run at 4x.
    player->SetSpeed(0x5000);
    EXPECT_EQ(player->GetSpeed(), 0x4000u);
    EXPECT_EQ(audio->speed, 0x4000u);
    AdvanceMs(100);
    // 100 ms at 4x add 400 to the 300 already reached; the new speed does not rescale time already
    // played.
    EXPECT_EQ(player->SyncedAudioTime(), 700);
    audio->finished = true;
    EXPECT_TRUE(player->IsAudioFinished());
}

// The audio clock against the video clock: the error is filtered (m -= m / 8 toward zero, + error)
// and the reference moves by m / 8 once |m| passes 264 ms. Each row scripts the audio's lead over
// the video at successive 1-s steps and the step (and amount) at which the video time jumps.
struct SyncCase
{
    const char *name;
    std::vector<int> leads; // audio ms - video ms at each step
    int jumpStep;           // -1: none
    int jump;               // ms added to the video time there
};

class MoviePlayerSync : public MoviePlayer, public testing::WithParamInterface<SyncCase>
{
};

TEST_P(MoviePlayerSync, FilteredErrorCorrectsOnlyBeyondTheThreshold)
{
    const SyncCase &c = GetParam();
    Open(MadMovie(2, false));
    Vidra::FRAME *f = player->GetFirstFrame(2, 0);
    ASSERT_NE(f, nullptr);
    player->ReleaseFrame(f);
    ScriptedAudio *audio = Vidra::New<ScriptedAudio>();
    player->UseAudioPlayer(audio);
    // The player takes the output latency off the played time before comparing, so the script adds
    // it to make each lead exact.
    const int latency = SNDPROFILE_outputlatency();
    int shift = 0;
    for (size_t i = 0; i < c.leads.size(); ++i)
    {
        AdvanceMs(1000);
        // A correction stays in the video time, so later steps must include every earlier jump.
        int video = int(i + 1) * 1000 + shift;
        audio->played = video + c.leads[i] + latency;
        int got = player->SyncedAudioTime();
        if (int(i) == c.jumpStep)
        {
            EXPECT_EQ(got, video + c.jump) << "step " << i;
            shift += c.jump;
        }
        else
            EXPECT_EQ(got, video) << "step " << i;
    }
}

// Worked through: 265 is past 264 and moves the time by 265 / 8 = 33. For 200 then 100, m = 200 -
// 25 + 100 = 275, which moves it by 34. For -201 then -100, m = -201 + 25 - 100 = -276, and -34
// shows the division rounding toward zero. A steady 40 builds up to 258 after 12 steps and 266 at
// the 13th, index 12.
INSTANTIATE_TEST_SUITE_P(
    Leads, MoviePlayerSync,
    testing::Values(SyncCase{"at264", {264}, -1, 0}, SyncCase{"at265", {265}, 0, 33},
                    SyncCase{"behind265", {-265}, 0, -33}, SyncCase{"decayed", {200, 100}, 1, 34},
                    SyncCase{"decayedBehind", {-201, -100}, 1, -34}, SyncCase{"steady40", std::vector<int>(12, 40), -1, 0},
                    SyncCase{"steady40Crosses", std::vector<int>(13, 40), 12, 33}),
    [](const testing::TestParamInfo<SyncCase> &i) { return std::string(i.param.name); });

TEST_F(MoviePlayer, AudioThatDoesNotAdvanceOrFailsIsNotFollowed)
{
    Open(MadMovie(2, false));
    Vidra::FRAME *f = player->GetFirstFrame(2, 0);
    player->ReleaseFrame(f);
    ScriptedAudio *audio = Vidra::New<ScriptedAudio>();
    player->UseAudioPlayer(audio);
    const int latency = SNDPROFILE_outputlatency();
    // If followed, this 300 ms error would pass the threshold and move the time by 300 / 8 = 37;
    // the failed status must leave it at 100.
    audio->played = 100 + 300 + latency;
    audio->statusOk = false;
    AdvanceMs(100);
    EXPECT_EQ(player->SyncedAudioTime(), 100);
    audio->statusOk = true;
    AdvanceMs(100);
    audio->played = 200 + 200 + latency;
    EXPECT_EQ(player->SyncedAudioTime(), 200);
    // The same played time again: not an advance, the error is not counted twice.
    AdvanceMs(100);
    // Counted again, the stale time would give an error of 400 - 300 = 100 and m = 200 - 25 + 100
    // = 275, moving the result to 334.
    EXPECT_EQ(player->SyncedAudioTime(), 300);
}

// Refused or damaged input: each movie plays (or ends) without a sanitizer report, and a movie
// whose head is refused has no video.
struct RefusedCase
{
    const char *name;
    std::vector<uint8_t> (*build)();
    // Whether GetFirstFrame returns a frame, even one decoded from a damaged chunk.
    bool hasVideo;
};

std::vector<uint8_t> VideoHead(int w, int h, uint32_t num, uint32_t den)
{
    MovieFileWriter m;
    m.Head(w, h, num, den);
    m.Vp6Frame(true, std::vector<uint8_t>(64, 0));
    return m.Data();
}

std::vector<uint8_t> RefusedZeroDenominator()
{
    return VideoHead(16, 16, 30, 0x10000); // only the low 16 bits of the denominator count
}
std::vector<uint8_t> RefusedZeroSize()
{
    return VideoHead(0, 0, 30, 1);
}
std::vector<uint8_t> RefusedHugeSize()
{
    return VideoHead(65535, 65535, 30, 1);
}
std::vector<uint8_t> ShortHead()
{
    MovieFileWriter m;
    m.Chunk("MVhd", std::vector<uint8_t>(8, 0));
    return m.Data();
}
std::vector<uint8_t> ChunkOfSizeFour()
{
    MovieFileWriter m;
    m.Chunk("MADk", MadFrame("MADk", 1));
    // The size field counts the 8-byte chunk header, so 4 cannot even cover that. The good frame
    // before it is why video is expected.
    m.RawChunk("MADk", 4, {});
    m.Chunk("MADk", MadFrame("MADk", 2));
    return m.Data();
}
std::vector<uint8_t> ChunkPastTheEnd()
{
    MovieFileWriter m;
    m.Chunk("MADk", MadFrame("MADk", 1));
    std::vector<uint8_t> p = MadFrame("MADk", 2);
    // The size claims 4000 bytes more than the movie holds.
    m.RawChunk("MADk", uint32_t(p.size() + 8 + 4000), p);
    return m.Data();
}
std::vector<uint8_t> TruncatedMad()
{
    std::vector<uint8_t> p = MadFrame("MADk", 3, 32, 32);
    p.resize(16 + (p.size() - 16) / 3); // the header whole, a third of the bitstream
    MovieFileWriter m;
    m.Chunk("MADk", p);
    m.Chunk("MADk", std::vector<uint8_t>(4, 0));  // shorter than a MAD header: its frame repeats the last
    m.Chunk("MADk", MadFrame("MADk", 4, 32, 32)); // and the movie plays on
    return m.Data();
}
std::vector<uint8_t> RunPast63()
{
    MadBitstreamWriter b;
    // The first run of 40 lands on coefficient 1 + 40 = 41, still inside the block; the second
    // would land on 42 + 40 = 82, past 63.
    b.Block(0, {Coef{40, 1, true}, Coef{40, 1, true}});
    for (int j = 1; j < 6; ++j)
        b.Block(0);
    MovieFileWriter m;
    m.Chunk("MADk", MadPayload(16, 16, kPeriod30, 1, b.Finish()));
    return m.Data();
}
std::vector<uint8_t> InterFirst()
{
    // No key frame comes first, but both frames code their macroblock outright instead of copying,
    // so a picture is still expected.
    MovieFileWriter m;
    m.Chunk("MADe", MadFrame("MADe", 5));
    m.Chunk("MADm", MadFrame("MADm", 6));
    return m.Data();
}
std::vector<uint8_t> EdgeMotion()
{
    MovieFileWriter m;
    m.Chunk("MADk", MadFrame("MADk", 1, 32, 32));
    MadBitstreamWriter b;
    const int d[6] = {16, -16, 16, -16, 16, -16};
    // Bit 0 of mb picks the column and bit 1 the row, so each of the four macroblocks moves
    // diagonally outward and copies from wholly outside the picture.
    for (int mb = 0; mb < 4; ++mb)
        b.CopyAll(mb & 1 ? 16 : -16, mb & 2 ? 16 : -16, d);
    m.Chunk("MADm", MadPayload(32, 32, kPeriod30, 1, b.Finish()));
    return m.Data();
}
std::vector<uint8_t> FrameBeforeHead()
{
    // The frame precedes the head that gives its size and rate, so no video is expected.
    MovieFileWriter m;
    m.Vp6Frame(true, std::vector<uint8_t>(64, 0));
    m.Head(16, 16, 30, 1);
    return m.Data();
}

class MoviePlayerRefused : public MoviePlayer, public testing::WithParamInterface<RefusedCase>
{
};

TEST_P(MoviePlayerRefused, PlaysOrEndsCleanly)
{
    MovieFileWriter m;
    m.Bytes(GetParam().build());
    Open(m);
    Vidra::FRAME *f = player->GetFirstFrame(2, 0);
    EXPECT_EQ(f != nullptr, GetParam().hasVideo);
    // f is null for the refused movies, so ReleaseFrame has to accept null here and in the loop.
    player->ReleaseFrame(f);
    for (int i = 0; i < 4 && f; ++i)
    {
        // After the first frame the next chunk counts as frame 2, so these goals keep pace and
        // skip nothing.
        f = player->GetFrame(float(i + 2));
        player->ReleaseFrame(f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MoviePlayerRefused,
    testing::Values(RefusedCase{"zeroDenominator", &RefusedZeroDenominator, false},
                    RefusedCase{"zeroSize", &RefusedZeroSize, false}, RefusedCase{"hugeSize", &RefusedHugeSize, false},
                    RefusedCase{"shortHead", &ShortHead, false}, RefusedCase{"chunkOfSizeFour", &ChunkOfSizeFour, true},
                    RefusedCase{"chunkPastTheEnd", &ChunkPastTheEnd, true},
                    RefusedCase{"truncatedMad", &TruncatedMad, true}, RefusedCase{"runPast63", &RunPast63, true},
                    RefusedCase{"interFirst", &InterFirst, true}, RefusedCase{"edgeMotion", &EdgeMotion, true},
                    RefusedCase{"frameBeforeHead", &FrameBeforeHead, false}),
    [](const testing::TestParamInfo<RefusedCase> &i) { return std::string(i.param.name); });
} // namespace vidra_player_test

#include "core/file_async.h"
#include "data/file_fixture.h"

namespace vidra_player_test
{
// Movies read from files: streamed while playing, or loaded whole first; one file, or video and
// audio apart.
class MoviePlayerFiles : public testsupport::FileLayerTest
{
  protected:
    void SetUp() override
    {
        FileLayerTest::SetUp();
        ASYNCFILE_init(8, 0);
    }
    // Plays every frame (goal one ahead each time); the number of frames shown.
    static int PlayAll(Vidra::AV_PLAYER &player)
    {
        Vidra::FRAME *f = player.GetFirstFrame(2, 0);
        int shown = 0;
        // The limit of 50 ends the loop even if the player never reports the end of the movie.
        for (int i = 0; f && i < 50; ++i)
        {
            // Checks order as well as count: a skipped or repeated frame shows the wrong index.
            // The movie must therefore come from MadMovie.
            EXPECT_EQ(Shown(f), shown);
            ++shown;
            player.ReleaseFrame(f);
            // Asking for just the next frame means the player is never late, so no frame is
            // dropped however slowly the file loads.
            f = player.GetFrame(float(player.GetCurFrame() + 1));
        }
        return shown;
    }
    testsupport::VidraTestMemory memory;
};

TEST_F(MoviePlayerFiles, StreamedAndPreloadedFilesPlayEveryFrame)
{
    // Sound chunks lie between the frames and must not disturb their order or count, whichever way
    // the file is loaded.
    mem.Put("MOVIE.MAD", MadMovie(6, true).Data());
    for (Vidra::AV_PLAYER::LOAD_ENUM load : {Vidra::AV_PLAYER::STREAM, Vidra::AV_PLAYER::PRELOAD})
    {
        SCOPED_TRACE(load == Vidra::AV_PLAYER::STREAM ? "stream" : "preload");
        Vidra::AV_PLAYER player("mem:MOVIE.MAD", kBuffer, load, Vidra::AV_PLAYER::SOUND_ON);
        EXPECT_EQ(PlayAll(player), 6);
        EXPECT_TRUE(player.IsAudioFinished());
    }
}

TEST_F(MoviePlayerFiles, VideoAndAudioFromSeparateFiles)
{
    mem.Put("VIDEO.MAD", MadMovie(5, false).Data());
    testsupport::StreamFileWriter audio;
    audio.PcmHeader(1, 22050, 800).Data({std::vector<int16_t>(800, 3)});
    mem.Put("AUDIO.SND", audio.Bytes());
    Vidra::AV_PLAYER player;
    ASSERT_TRUE(player.Init("mem:VIDEO.MAD", 0, kBuffer, 0, "mem:AUDIO.SND", 0, kBuffer, 0, Vidra::AV_PLAYER::STREAM,
                            Vidra::AV_PLAYER::SOUND_OFF));
    EXPECT_EQ(PlayAll(player), 5);
}
} // namespace vidra_player_test
