// Sound streams: stream files read through the streaming layer, played on a packet player and
// rendered with the frame pump; holds, format changes, controls, status and damaged chunks.
#include "data/tern_stream.h"
#include "snd_file_fixture.h"
#include "sound/snd_strm.h"
#include "support/stream_writer.h"

#include <chrono>
#include <cstring>
#include <deque>
#include <vector>

namespace
{
using testsupport::StreamFileWriter;

std::vector<int16_t> Level(int frames, int16_t v)
{
    return std::vector<int16_t>(static_cast<size_t>(frames), v);
}

// A request of blocks data blocks of frames frames per channel.
StreamFileWriter Request(int channels, int rate, int blocks, int frames)
{
    StreamFileWriter w;
    w.PcmHeader(channels, rate, blocks * frames);
    for (int b = 0; b < blocks; ++b)
        w.Data(std::vector<std::vector<int16_t>>(static_cast<size_t>(channels),
                                                 Level(frames, static_cast<int16_t>(1000 * (b + 1)))));
    w.End();
    return w;
}

class SndStream : public sndtest::SoundFileTest
{
  protected:
    void SetUp() override
    {
        SoundFileTest::SetUp();
        SNDPLAYOPTS po;
        SNDplaysetdef(&po);
        int size = SNDSTRM_overhead(4, 16) + 48 * 1024;
        mMem.assign(static_cast<size_t>(size) / 8 + 1, 0);
        mStream = SNDSTRM_create(&po, 4, 16, mMem.data(), size);
        ASSERT_GE(mStream, 0);
    }
    void TearDown() override
    {
        if (mStream >= 0 && sndgs.installed)
        {
            EXPECT_EQ(SNDSTRM_destroy(mStream), 0);
        }
        SoundFileTest::TearDown();
    }
    SNDSTREAMCHANNEL *S() { return SNDSTRMI_stream(mStream); }
    int QueueMem(const StreamFileWriter &w, int hold = 0)
    {
        mData.push_back(w.Bytes());
        return SNDSTRM_queuemem(mStream, hold, reinterpret_cast<char *>(mData.back().data()), 0);
    }
    int State(int request)
    {
        SNDREQUESTSTATUS st;
        SNDSTRM_requeststatus(request, &st);
        return st.state;
    }
    // Steps until the request is gone; the steps taken, or -1.
    int RunOut(int request, int limit = 1500)
    {
        for (int i = 0; i < limit; ++i)
        {
            if (State(request) == 3)
                return i;
            Step();
        }
        return -1;
    }
    int BufferUsage() { return static_cast<int>(S()->streamhandle->stream->bufferusage); }

    std::vector<uint64_t> mMem;
    int mStream = -1;
    std::deque<std::vector<uint8_t>> mData;
};

TEST_F(SndStream, StreamedFilePlaysToItsEndAndEveryChunkReturns)
{
    StreamFileWriter w = Request(1, 32000, 12, 1000);
    mem.Put("music.str", w.Bytes());
    int r = SNDSTRM_queuefile(mStream, 0, "mem:music.str", 0);
    ASSERT_GE(r, 0);
    EXPECT_EQ(r & 0xFF, mStream);
    bool sawPlaying = false;
    for (int i = 0; i < 1500 && State(r) != 3; ++i)
    {
        Step();
        sawPlaying = sawPlaying || State(r) == 2;
    }
    EXPECT_TRUE(sawPlaying);
    SNDREQUESTSTATUS st;
    ASSERT_EQ(SNDSTRM_requeststatus(r, &st), 0);
    EXPECT_EQ(st.state, 3);
    EXPECT_EQ(st.currenttime, 0);
    EXPECT_EQ(st.timetoend, 0);
    EXPECT_EQ(st.timebuffered, 0);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(S()->packetinstancehandle), 0);
    // A few more ticks let the player give its last packet back.
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_EQ(BufferUsage(), 0);
    for (int i = 0; i < S()->mapsize; ++i)
        EXPECT_EQ(S()->map[i].chunk, nullptr) << i;
    SNDSTREAMSTATUS ss;
    ASSERT_EQ(SNDSTRM_status(mStream, &ss), 0);
    EXPECT_EQ(ss.outstandingrequests, 0);
}

TEST_F(SndStream, HoldMinusOneWaitsForModifyHold)
{
    int r = QueueMem(Request(1, 32000, 4, 1000), -1);
    ASSERT_GE(r, 0);
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_EQ(State(r), 0);
    EXPECT_EQ(SNDPKTPLAY_framesoutstanding(S()->packetinstancehandle), 0);
    ASSERT_EQ(SNDSTRM_modifyhold(r, 0), 0);
    Step();
    EXPECT_GT(SNDPKTPLAY_framesoutstanding(S()->packetinstancehandle), 0);
    EXPECT_GE(RunOut(r), 0);
}

// A held request on a file that ends before a millisecond of it is in hand ends, as its owner
// would wait for ever for time buffered to lift the hold; with nothing read at all it stays
// queued and the stream says it is starved, which a held request with its data is not.
TEST_F(SndStream, HeldRequestOnAFileCutShort)
{
    StreamFileWriter header;
    header.PcmHeader(1, 32000, 4000);
    const StreamFileWriter whole = Request(1, 32000, 4, 1000);
    const std::vector<uint8_t> bytes = whole.Bytes();
    mem.Put("whole.str", bytes);
    mem.Put("cut.str", std::vector<uint8_t>(bytes.begin(), bytes.begin() + header.Bytes().size() + 40));
    mem.Put("empty.str", std::vector<uint8_t>());
    struct Case
    {
        const char *file;
        int state;
        int starved;
    } cases[] = {{"mem:whole.str", 0, 0}, {"mem:cut.str", 3, 1}, {"mem:empty.str", 0, 1}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.file);
        const int r = SNDSTRM_queuefile(mStream, -1, c.file, 0);
        ASSERT_GE(r, 0);
        for (int i = 0; i < 40; ++i)
            Step();
        // The open and the reads run on the memory device's own thread, which a loaded machine
        // can hold back past the steps above: the stream must have settled before it is judged.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (STREAM_state(S()->streamhandle) != STREAM_IDLE && std::chrono::steady_clock::now() < limit)
            Step();
        ASSERT_EQ(STREAM_state(S()->streamhandle), STREAM_IDLE);
        for (int i = 0; i < 4; ++i)
            Step();
        EXPECT_EQ(State(r), c.state);
        EXPECT_EQ(SNDSTRM_isstarved(mStream), c.starved);
        EXPECT_EQ(SNDPKTPLAY_framesoutstanding(S()->packetinstancehandle), 0);
        SNDSTRM_purge(mStream);
        for (int i = 0; i < 4; ++i)
            Step();
    }
}

TEST_F(SndStream, NewRateWaitsUntilDrainedThenRestarts)
{
    int a = QueueMem(Request(1, 32000, 3, 1000));
    int b = QueueMem(Request(1, 16000, 2, 1000));
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    bool pendingWhilePlaying = false;
    for (int i = 0; i < 1500 && State(b) != 3; ++i)
    {
        Step();
        if (S()->state == 2)
        {
            pendingWhilePlaying = pendingWhilePlaying || SNDPKTPLAY_framesoutstanding(S()->packetinstancehandle) > 0;
            EXPECT_EQ(S()->cursf.samplerate, 32000);
            EXPECT_EQ(S()->newsf.samplerate, 16000);
        }
        if (State(b) == 2)
        {
            EXPECT_EQ(State(a), 3);
            EXPECT_EQ(S()->cursf.samplerate, 16000);
            int v = SNDVOICEI_get(S()->shandle);
            ASSERT_GE(v, 0);
            EXPECT_EQ(sndgs.chan[v].samplerate, 16000);
        }
    }
    EXPECT_TRUE(pendingWhilePlaying);
    EXPECT_EQ(State(a), 3);
    EXPECT_EQ(State(b), 3);
}

TEST_F(SndStream, ControlsOnAPlayingStereoStream)
{
    int r = QueueMem(Request(2, 32000, 8, 1000));
    for (int i = 0; i < 3; ++i)
        Step();
    ASSERT_EQ(State(r), 2);
    EXPECT_EQ(SNDSTRM_pitchmult(mStream, 20000), 0);
    EXPECT_EQ(S()->po.pitchmult, 16384);
    int m = SNDVOICEI_get(S()->shandle);
    ASSERT_GE(m, 0);
    EXPECT_EQ(sndgs.chan[m].progpitch, 16384);
    ASSERT_EQ(SNDSTRM_setazimuth(mStream, Snd::CHANNEL_ALL, 90.0f), 0);
    EXPECT_EQ(sndgs.chan[sndgs.chan[m].voices[0]].azimuth, 0x2000);
    EXPECT_EQ(sndgs.chan[sndgs.chan[m].voices[1]].azimuth, 0x6000);
    // One channel of its own: no spread.
    ASSERT_EQ(SNDSTRM_setazimuth(mStream, Snd::CHANNEL_RIGHT, 45.0f), 0);
    EXPECT_EQ(sndgs.chan[sndgs.chan[m].voices[1]].azimuth, 0x2000);
    ASSERT_EQ(SNDSTRM_setazimuth(mStream, Snd::CHANNEL_RIGHT, 270.0f), 0); // a turn is 65536
    EXPECT_EQ(sndgs.chan[sndgs.chan[m].voices[1]].azimuth, 0xC000);
    EXPECT_EQ(SNDSTRM_setvol(mStream, Snd::CHANNEL_LEFT, 0.5f), 0);
    EXPECT_FLOAT_EQ(sndgs.chan[sndgs.chan[m].voices[0]].programmedVol, 0.5f);
    EXPECT_FLOAT_EQ(sndgs.chan[sndgs.chan[m].voices[1]].programmedVol, 1.0f);
    EXPECT_EQ(SNDSTRM_fxlevel(mStream, 1, 10), SNDERR_INVPARAM);
    EXPECT_EQ(SNDSTRM_fxlevel(mStream, 0, 64), 0);
    EXPECT_FLOAT_EQ(S()->pFxVolume[0], 64 / 127.0f);
    // A fade on the variable timer lands exactly on its target and unlinks itself.
    ASSERT_EQ(SNDSTRM_autovol(mStream, 200, 0), 0);
    EXPECT_TRUE(S()->sourceChannelState[Snd::CHANNEL_RIGHT].fader.linked);
    for (int i = 0; i < 10; ++i) // 100 ms: half way down
        Step();
    EXPECT_NEAR(S()->sourceChannelState[Snd::CHANNEL_RIGHT].vol, 0.5f, 0.06f);
    for (int i = 0; i < 40; ++i)
        Step();
    EXPECT_EQ(S()->sourceChannelState[Snd::CHANNEL_RIGHT].vol, 0.0f);
    EXPECT_FALSE(S()->sourceChannelState[Snd::CHANNEL_RIGHT].fader.linked);
    EXPECT_EQ(sndgs.chan[sndgs.chan[m].voices[1]].programmedVol, 0.0f);
    EXPECT_EQ(SNDSTRM_getprogvol(mStream), 0);
    EXPECT_EQ(SNDSTRM_purge(mStream), 0);
    EXPECT_EQ(State(r), 3);
    EXPECT_EQ(S()->shandle, -1);
}

// A new stream takes its volume and effects sends from the play options, on a 127 scale.
TEST_F(SndStream, PlayOptionsGiveTheNewStreamsLevels)
{
    ASSERT_EQ(SNDSTRM_destroy(mStream), 0);
    SNDPLAYOPTS po;
    SNDplaysetdef(&po);
    po.vol = 100;
    po.fxlevel0 = 64;
    mStream = SNDSTRM_create(&po, 4, 16, mMem.data(), static_cast<int>(mMem.size() * 8));
    ASSERT_GE(mStream, 0);
    EXPECT_FLOAT_EQ(S()->sourceChannelState[0].vol, 100 / 127.0f);
    for (int b = 0; b < Snd::gMaxFxBuses; ++b)
        EXPECT_FLOAT_EQ(S()->pFxVolume[b], 64 / 127.0f) << b;
}

TEST_F(SndStream, DamagedDataChunksAreRefusedAndReleased)
{
    struct Case
    {
        const char *what;
        std::vector<uint8_t> payload;
    };
    testsupport::BeWriter pastEnd, shortTable, tooMany;
    pastEnd.U32(100).U32(4).Zeros(200); // 100 frames at offset 4 need 204 bytes
    shortTable.U32(10);                 // no room for the offset table
    tooMany.U32(0x7FFFFFFF).U32(0).Zeros(64);
    Case cases[] = {{"offset past the end", pastEnd.Data()},
                    {"offset table cut short", shortTable.Data()},
                    {"frame count past the end", tooMany.Data()}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        StreamFileWriter w;
        w.PcmHeader(1, 32000, 3000);
        w.Data({Level(1000, 500)});
        w.Chunk("SCDl", c.payload);
        w.Data({Level(1000, 600)});
        w.End();
        int r = QueueMem(w);
        ASSERT_GE(r, 0);
        ASSERT_GE(RunOut(r), 0);
        for (int i = 0; i < 4; ++i)
            Step();
        EXPECT_EQ(BufferUsage(), 0);
        SNDSTRM_purge(mStream);
    }
}

TEST_F(SndStream, FullRequestPoolAndBadHandles)
{
    StreamFileWriter w = Request(1, 32000, 1, 100);
    for (int i = 0; i < 4; ++i)
        ASSERT_GE(QueueMem(w, -1), 0);
    EXPECT_EQ(QueueMem(w, -1), -13);
    EXPECT_EQ(SNDSTRM_queuemem(mStream + 1, 0, nullptr, 0), SNDERR_INVPARAM);
    SNDREQUESTSTATUS st;
    EXPECT_EQ(SNDSTRM_requeststatus(0x100 | (mStream + 1), &st), SNDERR_INVPARAM);
    EXPECT_EQ(st.state, 3);
    EXPECT_EQ(SNDSTRMI_calcdatarate(&S()->cursf), 0);
    SNDSAMPLEFORMAT pcm = {32000, 2, 7};
    EXPECT_EQ(SNDSTRMI_calcdatarate(&pcm), 128000);
}
} // namespace
