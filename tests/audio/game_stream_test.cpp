// The game streams: the channels each game mode gets, the wrapper's calls as the sound library
// sees them (volumes, fades, azimuth, pause, memory offsets, the end of a request), every call
// made inside the library's lock, the drain of a read in flight before a stream is destroyed, and
// whether world data streams for an address.
#include "audio/world_data_streaming.h"
#include "base/memory_pool.h"
#include "game_stream_fixture.h"
#include "host/os_time.h"
#include "support/eventually.h"

#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace
{
// The bytes are a whole stream file (header, data blocks, end mark), so a test can either store
// them in the memory device under a name or queue them straight from memory.
std::vector<uint8_t> Request(int blocks, int frames)
{
    return audiotest::PcmRequest(blocks, frames);
}

class GameStreams : public audiotest::GameStreamTest
{
  protected:
    // The status is zeroed before the call, so the answer is 0 if the call fills nothing in. The
    // tests compare the state with 2, which they take to mean playing.
    static int State(JVXS_StreamChannel *c, int request)
    {
        SNDREQUESTSTATUS st = {};
        c->GetRequestStatus(request, &st);
        return st.state;
    }
    // Steps until the request plays; false when it never does.
    bool PlayUntilPlaying(JVXS_StreamChannel *c, int request)
    {
        // The bound of 400 steps turns a request that never starts into a false result instead of
        // an endless loop. The state is read again after the loop, so a request that starts on the
        // last step still counts.
        for (int i = 0; i < 400 && State(c, request) != 2; ++i)
            Step();
        return State(c, request) == 2;
    }
};

TEST_F(GameStreams, EachModeGetsItsChannelsAndGivesTheirMemoryBack)
{
    struct Row
    {
        eGAMEMODE mode;
        bool copSpeech;
    } rows[] = {{SNDGM_FREEROAM, true}, {SNDGM_RACE, true}, {SNDGM_FRONTEND, true}, {SNDGM_SPLITSCREEN, false}};
    // The thread layer's first yield (in the first destroy's wait) keeps two small blocks for the
    // run: measure after it.
    Make(SNDGM_SPLITSCREEN);
    delete mManager;
    mManager = nullptr;
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.mode);
        // The free memory is taken before the manager is made and compared for equality after it
        // is deleted, so a buffer left behind by one mode shows up in the row of that mode.
        int freeBefore = bCountFreeMemory(MAIN_MEMORY_POOL);
        Make(row.mode);
        EXPECT_EQ(gpJVXS_StrmMgr, mManager);
        ASSERT_EQ(Channel(STYPE_COPSPEECH) != nullptr, row.copSpeech);
        const struct
        {
            eSTRMTYPE type;
            int size;
        } sizes[] = {{STYPE_COPSPEECH, 0xC000}, {STYPE_MUSIC, 0x18000}, {STYPE_NISSFX, 0x10000}};
        for (const auto &s : sizes)
        {
            // In split screen the cop speech has no channel, which the check above has already
            // settled, so the row is passed over rather than dereferenced.
            JVXS_StreamChannel *c = Channel(s.type);
            if (c == nullptr)
                continue;
            EXPECT_EQ(c->m_BufferSize, s.size);
            EXPECT_EQ(c->m_SChP.StrmType, s.type);
            EXPECT_EQ(c->m_SChP.StrmState, STRM_READY);
            EXPECT_EQ(c->m_pStrmMgr, mManager);
            ASSERT_NE(Lib(c), nullptr);
            EXPECT_EQ(Lib(c)->freerequests.items, 32) << "32 requests";
            EXPECT_EQ(Lib(c)->mapsize, 8) << "8 chunks";
        }
        // The lookup answers null for a type no mode here makes, for the number 4 and for
        // STYPE_NONE, so a caller can test the pointer without knowing the mode.
        EXPECT_EQ(Channel(STYPE_AUX), nullptr);
        EXPECT_EQ(mManager->GetStreamChannel(4), nullptr);
        EXPECT_EQ(mManager->GetStreamChannel(STYPE_NONE), nullptr);
        delete mManager;
        mManager = nullptr;
        EXPECT_EQ(gpJVXS_StrmMgr, nullptr);
        EXPECT_EQ(bCountFreeMemory(MAIN_MEMORY_POOL), freeBefore);
    }
}

TEST_F(GameStreams, ExtraBlocksGrowTheMusicAndCutSceneBuffers)
{
    // Both counts have to be set before Make, because the buffers get their size while the streams
    // are initialized. Each block adds 0x8000 bytes: the music grows from 0x18000 to 0x28000 and
    // the cut scene buffer from 0x10000 to 0x18000. The fixture's teardown sets the counts back to
    // 0.
    INCREASE_MUSICSTREAM_BLOCKS = 2;
    INCREASE_NISSFXSTRM_BLOCKS = 1;
    Make(SNDGM_SPLITSCREEN);
    EXPECT_EQ(Channel(STYPE_MUSIC)->m_BufferSize, 0x18000 + 2 * 0x8000);
    EXPECT_EQ(Channel(STYPE_NISSFX)->m_BufferSize, 0x10000 + 0x8000);
}

TEST_F(GameStreams, AChannelTheLibraryRefusesIsNotKeptAndItsBufferIsFreed)
{
    // With room for two streams, the third create call is refused. The channels are made in the
    // order cop speech, music, cut scene effects, so the last one is the one that goes without.
    sndgs.sso.set.maxstreams = 2;
    // What a first manager of the process leaves for good (pool bookkeeping, lazily made records)
    // is not this manager's to free.
    Make(SNDGM_RACE);
    delete mManager;
    mManager = nullptr;
    int freeBefore = bCountFreeMemory(MAIN_MEMORY_POOL);
    Make(SNDGM_RACE);
    EXPECT_NE(Channel(STYPE_COPSPEECH), nullptr);
    EXPECT_NE(Channel(STYPE_MUSIC), nullptr);
    EXPECT_EQ(Channel(STYPE_NISSFX), nullptr);
    delete mManager;
    mManager = nullptr;
    // Equality here covers the refused channel too: its buffer has to be given back even though no
    // channel object is left to own it.
    EXPECT_EQ(bCountFreeMemory(MAIN_MEMORY_POOL), freeBefore);
}

TEST_F(GameStreams, ANewStreamIsSilentUntilItsUserSetsAVolume)
{
    Make(SNDGM_SPLITSCREEN);
    JVXS_StreamChannel *c = Channel(STYPE_MUSIC);
    EXPECT_EQ(c->m_vol, 0);
    EXPECT_EQ(SNDSTRM_getprogvol(c->m_handle), 0);
    // Made with the play options' volume 100 and no effects send, then turned down at once.
    EXPECT_EQ(Lib(c)->po.vol, 100);
    EXPECT_EQ(Lib(c)->po.fxlevel0, 0);
    // The zero has to reach every source channel of the library's record; the wrapper's own m_vol
    // would read 0 even if the library still played at 100.
    for (const StreamSourceChannelState &st : Lib(c)->sourceChannelState)
        EXPECT_EQ(st.vol, 0.0f);
    EXPECT_EQ(c->SetVol(127, false), 0);
    EXPECT_EQ(SNDSTRM_getprogvol(c->m_handle), 127);
    EXPECT_EQ(c->m_vol, 127);
    // 300 lies above the library's scale of 0 to 127, so the library is left at 127.
    c->SetVol(300, false);
    EXPECT_EQ(SNDSTRM_getprogvol(c->m_handle), 127) << "clamped to the scale's top";
}

TEST_F(GameStreams, RampVolFadesOnAHundredStepScale)
{
    Make(SNDGM_SPLITSCREEN);
    JVXS_StreamChannel *c = Channel(STYPE_NISSFX);
    streamlog::Start();
    // The negative time is turned down before anything changes: the error code is -5, no library
    // call is logged and m_vol keeps its 0.
    EXPECT_EQ(c->RampVol(50, -1), -5);
    EXPECT_TRUE(streamlog::Stop().empty()) << "a negative time reaches nothing";
    EXPECT_EQ(c->m_vol, 0);

    streamlog::Start();
    // 150 is first cut to 100, the top of the wrapper's scale, and then converted for the library:
    // 100 * 127 / 100 = 127, which the fader holds as 127 / 127 = 1.0. The time of 250 goes
    // through unchanged.
    EXPECT_EQ(c->RampVol(150, 250), 0);
    std::vector<streamlog::Call> calls = streamlog::Stop();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "autovol");
    EXPECT_EQ(calls[0].arg, 250);
    EXPECT_EQ(c->m_vol, 100);
    for (const StreamSourceChannelState &st : Lib(c)->sourceChannelState)
        EXPECT_EQ(st.fader.targetVol, 1.0f) << "faded to 127 of 127";
    // The fade advances as the library is stepped, so the program volume is read only after enough
    // steps to pass the 250 ms.
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_EQ(SNDSTRM_getprogvol(c->m_handle), 127) << "there after the fade time";

    streamlog::Start();
    // With the second argument true the volume is read on the hundred-step scale and handed to a
    // ramp: 50 * 127 / 100 is 63.5, cut to 63, so the fader aims at 63 / 127. With false, as in
    // the test above, 127 went to the library as it was.
    EXPECT_EQ(c->SetVol(50, true), 0);
    calls = streamlog::Only(streamlog::Stop(), "autovol");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arg, 250) << "a ramp of 250 ms";
    EXPECT_EQ(c->m_vol, 50);
    EXPECT_EQ(Lib(c)->sourceChannelState[0].fader.targetVol, 63 / 127.0f);
    EXPECT_EQ(Lib(c)->sourceChannelState[0].fader.linked, true);
}

TEST_F(GameStreams, AzimuthPauseLowPassAndMemoryOffsetAsTheLibraryGetsThem)
{
    Make(SNDGM_SPLITSCREEN);
    JVXS_StreamChannel *c = Channel(STYPE_MUSIC);
    // The full circle is 65535 steps, not 65536: 16384 * 360 / 65535 is about 90.0014 degrees, and
    // 65535 gives exactly 360 instead of wrapping to 0.
    c->SetAz(16384);
    for (const StreamSourceChannelState &st : Lib(c)->sourceChannelState)
        EXPECT_NEAR(st.azimuth, 90.0014f, 1e-4f);
    c->SetAz(65535);
    EXPECT_FLOAT_EQ(Lib(c)->sourceChannelState[0].azimuth, 360.0f);

    // Pausing sets the pitch multiplier to 0, so the stream stops advancing and keeps its queue;
    // resuming puts back 4096.
    c->Pause();
    EXPECT_EQ(Lib(c)->po.pitchmult, 0) << "frozen in place";
    c->Resume();
    EXPECT_EQ(Lib(c)->po.pitchmult, 4096);
    c->SetLowPass(6000);
    EXPECT_EQ(Lib(c)->po.lowpasscutoff, 6000);

    std::vector<uint8_t> request = Request(2, 500);
    // The 384 zero bytes put the request at block 3 (3 * 128 = 384). The odd length of 12345 is
    // there to show that it has no part in the offset, and playback shows that the library found
    // the request behind the padding.
    std::vector<uint8_t> data(384, 0);
    data.insert(data.end(), request.begin(), request.end());
    streamlog::Start();
    int r = c->AddToStream(0, data.data(), 12345, 3);
    std::vector<streamlog::Call> calls = streamlog::Only(streamlog::Stop(), "queuemem");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].arg, 384) << "offset in 128-byte blocks, whatever the length";
    EXPECT_GE(r, 0);
    EXPECT_TRUE(PlayUntilPlaying(c, r)) << "the data at 384 bytes is a request";
    EXPECT_EQ(c->Stop(), 0);
}

TEST_F(GameStreams, AlmostDoneInTheLast99Milliseconds)
{
    Make(SNDGM_SPLITSCREEN);
    JVXS_StreamChannel *c = Channel(STYPE_MUSIC);
    EXPECT_TRUE(c->AlmostDone()) << "nothing queued";
    EXPECT_FALSE(c->IsPlaying());
    mem.Put("a.str", Request(20, 1000));
    ASSERT_GE(c->AddToStream("mem:a.str", 0, 0), 0);
    ASSERT_GE(c->AddToStream("mem:a.str", 0, 0), 0);
    EXPECT_FALSE(c->AlmostDone()) << "two requests outstanding";
    EXPECT_EQ(c->PurgeStream(), 0);
    // This form of the call also leaves the file name and offset in the channel, which the next
    // checks read.
    int r = c->AddToStrmReq("mem:a.str", 0, 0);
    ASSERT_GE(r, 0);
    EXPECT_STREQ(c->m_StreamFileName, "mem:a.str");
    EXPECT_EQ(c->m_nStreamOffset, 0);
    EXPECT_FALSE(c->AlmostDone()) << "queued, not read yet";
    ASSERT_TRUE(PlayUntilPlaying(c, r));
    EXPECT_TRUE(c->IsPlaying());
    {
        // The request's record belongs to the library, so it is changed under the library's lock.
        // The playing request is the head of the allocated list, and moving its total sets the
        // time left: at 32000 frames a second 3200 frames are 100 ms.
        ScopedSndLock lock;
        auto *head = reinterpret_cast<SNDSTREAMREQUEST *>(Lib(c)->allocatedrequests.phead);
        ASSERT_EQ(head->sndrequesthandle, r);
        head->totalframes = static_cast<int32_t>(head->currentframe) + 3200;
    }
    EXPECT_EQ(c->GetTimeRemaining(), 100);
    EXPECT_FALSE(c->AlmostDone()) << "100 ms to the end";
    {
        ScopedSndLock lock;
        auto *head = reinterpret_cast<SNDSTREAMREQUEST *>(Lib(c)->allocatedrequests.phead);
        // 3168 frames at 32 frames a millisecond are 99 ms, the first value under the limit, so
        // the pair of checks pins the border between 99 and 100.
        head->totalframes = static_cast<int32_t>(head->currentframe) + 3168;
    }
    EXPECT_EQ(c->GetTimeRemaining(), 99);
    EXPECT_TRUE(c->AlmostDone()) << "99 ms to the end";
    // The time left is still short, but two requests are now outstanding, and the channel counts
    // as almost done only when nothing waits behind the current one.
    ASSERT_GE(c->AddToStream("mem:a.str", 0, 0), 0);
    EXPECT_FALSE(c->AlmostDone()) << "another request waits behind it";
    EXPECT_GE(c->GetCurrentTime(), 0);
    EXPECT_EQ(c->PurgeStream(), 0);
    EXPECT_TRUE(c->AlmostDone());
    EXPECT_FALSE(c->IsPlaying());
}

TEST_F(GameStreams, EveryStreamCallReachesTheLibraryInsideItsLock)
{
    mem.Put("a.str", Request(20, 1000));
    std::vector<uint8_t> data = Request(4, 500);
    // Logging starts before the manager is made and stops after it is deleted, so that the create
    // and destroy calls are checked for the lock as well.
    streamlog::Start();
    Make(SNDGM_RACE);
    JVXS_StreamChannel *c = Channel(STYPE_COPSPEECH);
    int r = c->AddToStrmReq("mem:a.str", 0, -1);
    c->ModifyHold(r, 0);
    c->AddToStream(0, data.data(), static_cast<int>(data.size()), 0);
    for (int i = 0; i < 20; ++i)
        Step();
    c->IsPlaying();
    c->AlmostDone();
    c->GetCurrentTime();
    c->GetTimeRemaining();
    c->GetTimeBuffered();
    c->SetVol(100, false);
    c->SetVol(100, true);
    c->SetAz(1000);
    c->SetLowPass(8000);
    c->Pause();
    c->Resume();
    c->Stop();
    c->PurgeStream();
    delete mManager;
    mManager = nullptr;
    std::vector<streamlog::Call> calls = streamlog::Stop();
    std::set<std::string> names;
    for (const streamlog::Call &call : calls)
    {
        EXPECT_TRUE(call.locked) << call.name;
        names.insert(call.name);
    }
    // The names are compared as a whole set: a wrapper method that stops reaching the library
    // fails the test, and so does a new kind of call that is not listed here.
    EXPECT_EQ(names, (std::set<std::string>{"overhead", "create", "destroy", "purge", "queuefile", "queuemem",
                                            "modifyhold", "setvol", "autovol", "setazimuth", "lowpass", "pitchmult",
                                            "status", "requeststatus"}));
}

// Destroying a stream while its read is held in the device: the test clock stands still except
// where the helper thread steps it, so the wait is measured in the ticker's own time.
class StreamDrain : public GameStreams
{
  protected:
    void SetUp() override
    {
        GameStreams::SetUp();
        Make(SNDGM_SPLITSCREEN);
        c = Channel(STYPE_MUSIC);
        mem.Put("a.str", Request(20, 1000));
        // The gate is closed before the request is queued, and WaitEntered then confirms that the
        // read has arrived in the device. The test clock is switched on last, once the read is
        // held.
        mem.Gate();
        ASSERT_GE(c->AddToStrmReq("mem:a.str", 0, 0), 0);
        Step();
        ASSERT_TRUE(mem.WaitEntered(1));
        // A copy is kept because DestroyStream sets the channel's own handle to -1, and the tests
        // still need the old number to look up the library's record.
        handle = c->m_handle;
        HostTestClockEnable(true);
    }
    void TearDown() override
    {
        // The helper uses the clock and the memory device, so it is joined before either is
        // touched. The clock is handed back before the base teardown deletes the manager, so that
        // no wait there depends on a clock nobody steps.
        if (helper.joinable())
            helper.join();
        HostTestClockEnable(false);
        GameStreams::TearDown();
    }
    // Steps the test clock by ms until done holds (or a second of steps), giving the waiting thread
    // up to pause of real time to see each step; the milliseconds stepped.
    template <class Done>
    static int StepClockUntil(int ms, std::chrono::milliseconds pause, Done done)
    {
        // The limit counts stepped milliseconds, not rounds: with ms = 10 the loop ends after at
        // most 100 steps. A caller that gets less than 1000 back knows that the condition was met
        // in time.
        int stepped = 0;
        while (!done() && stepped < 1000)
        {
            HostTestClockAdvance(OSMillisecondsToTicks(ms));
            stepped += ms;
            testsupport::Eventually(done, pause);
        }
        return stepped;
    }
    static bool Destroyed() { return streamlog::Logged("destroy"); }

    JVXS_StreamChannel *c = nullptr;
    int handle = -1;
    std::thread helper;
};

TEST_F(StreamDrain, DestroyingAStreamPurgesItAndWaitsOnlyUntilItsReadIsDone)
{
    bool purged = false;
    // It starts as true so that the check below fails unless the helper really watched and saw no
    // destroy.
    bool destroyedWhileReading = true;
    std::atomic<bool> returned{false};
    int stepped = 0;
    // DestroyStream blocks the test's thread, so a second thread has to watch the log and let the
    // read go. It waits for the purge first, then gives the destroy 100 ms of real time to appear
    // wrongly, and only then releases the read.
    helper = std::thread(
        [&]
        {
            purged = testsupport::Eventually([] { return streamlog::Logged("purge"); });
            destroyedWhileReading = testsupport::Eventually(Destroyed, std::chrono::milliseconds(100));
            mem.Release();
            stepped = StepClockUntil(1, std::chrono::milliseconds(100), [&] { return returned.load(); });
        });
    streamlog::Start();
    c->DestroyStream();
    // Setting the flag ends the helper's stepping loop, and the join makes its plain variables
    // readable here.
    returned = true;
    helper.join();
    std::vector<streamlog::Call> calls = streamlog::Stop();
    EXPECT_TRUE(purged);
    EXPECT_FALSE(destroyedWhileReading) << "the library stream outlives the read in flight";
    EXPECT_LT(stepped, 20) << "no fixed wait once the read is done";
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].name, "purge");
    EXPECT_EQ(calls[1].name, "destroy");
    EXPECT_EQ(calls[1].handle, handle);
    EXPECT_EQ(c->m_handle, -1);
    EXPECT_EQ(SNDSTRMI_stream(handle), nullptr);
    EXPECT_NE(c->m_buffer, nullptr) << "the buffer goes with the channel";
    streamlog::Start();
    // The handle is already -1, so a second call sends neither a purge nor a destroy to the
    // library.
    c->DestroyStream();
    EXPECT_TRUE(streamlog::Stop().empty()) << "once only";
}

TEST_F(StreamDrain, AReadThatStaysInFlightIsWaitedForTwentyTimerTicks)
{
    int stepped = 0;
    std::atomic<bool> returned{false};
    helper = std::thread(
        [&]
        {
            // The read stays held while the clock moves in steps of 10 ms, so only the wait's own
            // limit can end it: 20 ticks at 100 Hz are 200 ms, or 20 steps. The read is released
            // after the destroy has been logged.
            stepped = StepClockUntil(10, std::chrono::milliseconds(10), Destroyed);
            mem.Release();
            // The file's close still sleeps on the test clock.
            StepClockUntil(1, std::chrono::milliseconds(100), [&] { return returned.load(); });
        });
    streamlog::Start();
    c->DestroyStream();
    returned = true;
    helper.join();
    streamlog::Stop();
    EXPECT_GE(stepped, 200) << "20 ticks of 100 Hz";
    EXPECT_LT(stepped, 1000);
    EXPECT_EQ(c->m_handle, -1);
}

TEST_F(GameStreams, WorldDataStreamsOnlyForAudioMemoryOrNoAddress)
{
    Make(SNDGM_SPLITSCREEN);
    const MemoryPool *pool = MemoryPools[MAIN_MEMORY_POOL];
    // The addresses are cut to 32 bits because that is the width the function under test takes.
    // The range is open at both ends: the pool's first byte and its end both count as outside.
    auto first = static_cast<unsigned>(reinterpret_cast<uintptr_t>(pool->InitialAddress));
    unsigned end = first + static_cast<unsigned>(pool->InitialSize);
    auto buffer = static_cast<unsigned>(reinterpret_cast<uintptr_t>(Channel(STYPE_MUSIC)->m_buffer));
    struct Row
    {
        const char *what;
        unsigned address;
        bool inAudio;
    } rows[] = {
        {"no address", 0, true},          {"a stream buffer", buffer, true}, {"after the first byte", first + 1, true},
        {"the first byte", first, false}, {"the end", end, false},           {"a file handle", 7, false}};
    for (const Row &row : rows)
    {
        SCOPED_TRACE(row.what);
        // Both loaders are set idle at the start of each row, since the row before leaves the
        // track streamer in a loading phase.
        TheCarLoader.LoadingInProgress = 0;
        TheTrackStreamer.LoadingPhase = TrackStreamer::LOADING_IDLE;
        EXPECT_FALSE(IsWorldDataStreaming(row.address)) << "nothing loads";
        TheCarLoader.LoadingInProgress = 1;
        EXPECT_EQ(IsWorldDataStreaming(row.address), row.inAudio) << "the car loader reads";
        TheCarLoader.LoadingInProgress = 0;
        TheTrackStreamer.LoadingPhase = TrackStreamer::LOADING_GEOMETRY_SECTIONS;
        EXPECT_EQ(IsWorldDataStreaming(row.address), row.inAudio) << "the track streamer loads";
    }
}
} // namespace
