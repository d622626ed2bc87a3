/*
 * Runs the sound library through the game's own set-up and checks the text log that the probe
 * keeps of the calls made. Each test makes a few calls, some of them under the sound lock, and
 * compares the logged lines with exact strings, so order, arguments and count all matter. The log
 * is shared by everything the test does; it starts empty after set-up, and a test clears it again
 * where a new part begins. Memory given to a stream or player is freed only after that has been
 * destroyed and the queued transfers have been completed.
 */
#include "audio/snd8_wrapper.h"
#include "audio_fixture.h"
#include "base/slot_pool.h"
#include "host/arq.h"
#include "sound/path_core.h"
#include "sound/snd_pkt.h"
#include "sound/snd_strm.h"
#include "sound/snd_sys.h"
#include "sound/snd_util.h"
#include "sound/snd_voice.h"
#include "sound/spch.h"
#include "support/plexo_writer.h"
#include "support/stream_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Calls = std::vector<std::string>;

// The library started by the game's own set-up, with the log cleared after it.
class SoundProbeTest : public audiotest::AudioTest
{
  protected:
    // The base part comes first and the log is cleared last, so lines from start-up cannot upset
    // the exact comparisons. If Initialize fails, the fatal assertion ends set-up and GoogleTest
    // skips the test body but still runs TearDown.
    void SetUp() override
    {
        AudioTest::SetUp();
        mWrapper = new ("JVXSND8Wrapper") JVXSND8Wrapper;
        ASSERT_TRUE(mWrapper->Initialize());
        mProbe.ClearCalls();
    }
    void TearDown() override
    {
        // The probe is shut down while the wrapper still exists. The delete after it also holds
        // when set-up stopped early, as mWrapper starts out null.
        mProbe.ShutDown();
        delete mWrapper;
    }

    JVXSND8Wrapper *mWrapper = nullptr;
};

TEST_F(SoundProbeTest, WatchedClassLogsItsInstancesThroughTheRegistrysClients)
{
    testsupport::PlexoBlockWriter writer;
    // The CRCs written here return in the InterfaceIds below: 0x101 for the system, 0x202 and
    // 0x303 for the classes. The id for FX_NONE matches no class in the block, so watching it is
    // refused.
    writer.systemCrc = 0x101;
    writer.classes = {{"FX_PROBE", 0x202}, {"FX_OTHER", 0x303}};
    std::vector<uint8_t> block = writer.Write();
    ASSERT_EQ(Plexo::System::Subscribe(block.data(), static_cast<unsigned>(block.size())), Plexo::RESULT_OK);
    Plexo::InterfaceId id = {"FX_PROBE", 0x101, 0x202};
    Plexo::InterfaceId other = {"FX_OTHER", 0x101, 0x303};
    Plexo::InterfaceId missing = {"FX_NONE", 0x101, 0x404};
    ASSERT_TRUE(mProbe.WatchClass(id, 2));
    EXPECT_FALSE(mProbe.WatchClass(missing, 2));

    Plexo::ClassHandle handle, otherHandle;
    ASSERT_EQ(handle.Set(&id), Plexo::RESULT_OK);
    ASSERT_EQ(otherHandle.Set(&other), Plexo::RESULT_OK);
    // Counted after the watch and both handles are in place, so the comparison at the end measures
    // only what the instances took and gave back.
    int slots = pPlexoSlotPools->NumAllocatedSlots;
    Plexo::Parameter first[2] = {{5}, {6}}, second[2] = {{7}, {-8}};
    Plexo::Class *a = nullptr, *b = nullptr, *unwatched = nullptr;
    ASSERT_EQ(Plexo::Class::CreateInstance(&handle, first, &a), Plexo::RESULT_OK);
    // Made between the two watched instances on purpose: b is still logged as #2, so an unwatched
    // class neither adds lines nor uses up a number.
    ASSERT_EQ(Plexo::Class::CreateInstance(&otherHandle, first, &unwatched), Plexo::RESULT_OK);
    ASSERT_EQ(Plexo::Class::CreateInstance(&handle, second, &b), Plexo::RESULT_OK);
    a->SetMemberData(second);
    a->Release();
    b->Release();
    unwatched->Release();
    // Creating an instance gives two lines, the creation and its starting parameters. The later
    // SetMemberData adds a line under the same number, #1, now with the values 7 and -8.
    EXPECT_EQ(mProbe.CallTexts(), (Calls{"create FX_PROBE #1", "member data FX_PROBE #1: 5 6", "create FX_PROBE #2",
                                         "member data FX_PROBE #2: 7 -8", "member data FX_PROBE #1: 7 -8",
                                         "release FX_PROBE #1", "release FX_PROBE #2"}));
    // The probe's own references went with the game's: every instance is gone.
    EXPECT_EQ(pPlexoSlotPools->NumAllocatedSlots, slots);
    EXPECT_EQ(Plexo::System::Unsubscribe(block.data()), Plexo::RESULT_OK);
}

TEST_F(SoundProbeTest, StreamCallsAreLoggedWithTheLockAndTheirStatusAfterEachUpdate)
{
    SNDPLAYOPTS po;
    SNDplaysetdef(&po);
    // The overhead is asked for with the same 4 and 8 that go to SNDSTRM_create; the block is
    // 0x4000 bytes larger than that. The log repeats both counts and the full size.
    int size = SNDSTRM_overhead(4, 8) + 0x4000;
    void *mem = gAudioMemoryManager.AllocateMemory(size, "probe stream", false);
    int s = SNDSTRM_create(&po, 4, 8, mem, size);
    ASSERT_GE(s, 0);
    testsupport::StreamFileWriter w;
    // The header has to agree with the data: 1 matches the single inner vector, and 2000 its
    // number of samples.
    w.PcmHeader(1, 32000, 2000);
    w.Data(std::vector<std::vector<int16_t>>(1, std::vector<int16_t>(2000, 500)));
    w.End();
    std::vector<uint8_t> data = w.Bytes();
    int request;
    {
        // The inner scope keeps the lock to this one call. It is released before
        // SNDSTRM_modifyhold, which is why only calls[1] has inLock set.
        ScopedSndLock lock;
        request = SNDSTRM_queuemem(s, 1000, reinterpret_cast<char *>(data.data()), 0);
    }
    ASSERT_GE(request, 0);
    SNDSTRM_modifyhold(request, 0);
    mProbe.Update(4);
    SNDSTREAMSTATUS st;
    // Nothing runs between the update and this query, so the numbers read here are those the probe
    // logged. The query leaves no line of its own: three calls and one status line make the four
    // expected.
    ASSERT_EQ(SNDSTRM_status(s, &st), 0);

    const std::vector<testsupport::SoundCall> &calls = mProbe.Calls();
    // Fatal on a mismatch, because the lines below index calls[0] to calls[3].
    ASSERT_EQ(calls.size(), 4u) << ::testing::PrintToString(mProbe.CallTexts());
    EXPECT_EQ(calls[0].text, "SNDSTRM_create(vol 127, 4 requests, 8 chunks, audio pool, " + std::to_string(size) + ")");
    EXPECT_FALSE(calls[0].inLock);
    EXPECT_EQ(calls[1].text, "SNDSTRM_queuemem(" + std::to_string(s) + ", hold 1000, main pool, 0)");
    EXPECT_TRUE(calls[1].inLock);
    EXPECT_EQ(calls[2].text, "SNDSTRM_modifyhold(" + std::to_string(request) + ", 0)");
    EXPECT_FALSE(calls[2].inLock);
    EXPECT_EQ(calls[3].text, "status stream " + std::to_string(s) + ": " + std::to_string(st.outstandingrequests) +
                                 " outstanding, request " + std::to_string(st.currentrequest) + ", " +
                                 std::to_string(st.timebuffered) + " ms buffered");
    // Checked as a number too, so the status text is known to describe a stream that really has
    // its one request outstanding.
    EXPECT_EQ(st.outstandingrequests, 1);

    // Destroying is one call of the game's, whatever the library does inside it.
    mProbe.ClearCalls();
    EXPECT_EQ(SNDSTRM_destroy(s), 0);
    EXPECT_EQ(mProbe.CallTexts(), (Calls{"SNDSTRM_destroy(" + std::to_string(s) + ")"}));
    // A destroyed stream has no status to log.
    mProbe.Update(1);
    // The one line is still the destroy from before; the update has added nothing.
    EXPECT_EQ(mProbe.CallTexts().size(), 1u);
    // A transfer the stream started may still be queued: it reads the stream's memory.
    ARQHostCompleteQueued();
    gAudioMemoryManager.FreeMemory(mem);
}

TEST_F(SoundProbeTest, VoiceSpeechAndMusicCallsAreLoggedWithTheirArguments)
{
    // These calls fail or return 0, yet each leaves its line: the log records the call and its
    // arguments, whatever the result.
    EXPECT_LT(SNDvol(99, 64), 0);
    EXPECT_LT(SNDpitchmult(99, 4096), 0);
    EXPECT_EQ(SPCH_Choose(9), 0);
    EXPECT_EQ(SPCH_Play(9), 0);
    EXPECT_LT(PATH_control(0x0F000000, 200), 0);
    // The PATH id is logged in hexadecimal without leading zeros, so 0x0F000000 reads 0xF000000,
    // while the other arguments are decimal.
    EXPECT_EQ(mProbe.CallTexts(), (Calls{"SNDvol(99, 64)", "SNDpitchmult(99, 4096)", "SPCH_Choose(9)", "SPCH_Play(9)",
                                         "PATH_control(0xF000000, 200)"}));
}

TEST_F(SoundProbeTest, PacketPlayerSubmissionsAreLoggedInOrder)
{
    int size = SNDPKTPLAY_overhead(8);
    void *mem = gAudioMemoryManager.AllocateMemory(size, "probe packets", false);
    int player = SNDPKTPLAY_create([](void *, void *) {}, [](int, int, void *) {}, nullptr, mem, size);
    ASSERT_GE(player, 0);
    SNDSAMPLEFORMAT sf = {32000, 1, 0};
    SNDSAMPLEATTR sa;
    SND_attrsetdef(&sa);
    sa.rendermode = 0x24;
    SNDPLAYOPTS po;
    SNDplaysetdef(&po);
    std::vector<int16_t> samples(160, 100);
    SNDPACKET packet = {};
    packet.ssf = sf;
    // The sizes belong together: 160 frames of one channel at 2 bytes a sample are 320 bytes. The
    // packet holds a bare pointer to the samples, so the vector stays in scope past the submit.
    packet.numframes = 160;
    packet.sizeofsamples = 320;
    packet.psamples[0] = samples.data();
    {
        ScopedSndLock lock;
        EXPECT_GE(SNDPKTPLAY_start(player, &sf, &sa, &po), 0);
        EXPECT_GE(SNDPKTPLAY_submit(player, &packet), 0);
    }
    EXPECT_EQ(SNDPKTPLAY_stop(player), 0);
    EXPECT_EQ(SNDPKTPLAY_destroy(player), 0);
    std::string p = std::to_string(player);
    EXPECT_EQ(mProbe.CallTexts(), (Calls{"SNDPKTPLAY_create(audio pool, " + std::to_string(size) + ")",
                                         "SNDPKTPLAY_start(" + p + ", 32000 Hz, 1 channels, vol 127)",
                                         "SNDPKTPLAY_submit(" + p + ", 160 frames)", "SNDPKTPLAY_stop(" + p + ")",
                                         "SNDPKTPLAY_destroy(" + p + ")"}));
    std::vector<bool> locked;
    for (const testsupport::SoundCall &c : mProbe.Calls())
        locked.push_back(c.inLock);
    // One flag for each logged line in the same order: create is outside the lock, start and
    // submit are inside it, stop and destroy come after its scope.
    EXPECT_EQ(locked, (std::vector<bool>{false, true, true, false, false}));
    // Queued transfers are completed before the player's memory is given back, as in the stream
    // test.
    ARQHostCompleteQueued();
    gAudioMemoryManager.FreeMemory(mem);
}
} // namespace
