// The console driver end to end: the library started on the host's DSP voices with the frame clock
// stopped, frames pumped one by one and the output taken from the frame tap.
#include "host/ar.h"
#include "host/ax.h"
#include "host/os_thread.h"
#include "host/os_thread_queue.h"
#include "snd_fixture.h"
#include "sound/snd_aram.h"
#include "sound/snd_drv.h"
#include "sound/snd_drv_mix.h"
#include "sound/snd_mix.h"
#include "sound/snd_util.h"
#include "support/adpcm_writer.h"
#include "support/eventually.h"
#include "support/task_state.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <thread>
#include <vector>

namespace
{
using sndtest::SoundTest;

// Samples per side in one output frame. mOut is interleaved, so a frame takes 2 * kN entries
// there.
const int kN = AX_SAMPLES_PER_FRAME;

// Fixture that plays sounds through the running driver and records what comes out. StartIn starts
// the library and installs the tap. Sound fills the channel records, Header describes the sample
// data and Play starts the voice. AXHostPumpFrames then renders frames, each of which Tap appends
// to mOut for Left and Right to read.
class SndDriver : public SoundTest
{
  protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // Room for 1024 frames. Tap does not grow the vector, and clear() keeps its capacity, so a
        // test may empty it and go on recording.
        mOut.reserve(2 * kN * 1024);
    }
    // The tap goes first because its context is this fixture, whose buffer must not be written
    // once it is being torn down.
    void TearDown() override
    {
        AXHostSetFrameTap(nullptr, nullptr);
        SNDSYS_linkmaincpumixer();
        SoundTest::TearDown();
    }

    // The output mode has to be set before Start, which reads it; the tap is installed only once
    // the library is up.
    void StartIn(Snd::OutputMode mode)
    {
        Snd::outputmode = mode;
        Start();
        AXHostSetFrameTap(Tap, this);
    }
    static void Tap(const s16 *stereo, u32, void *context)
    {
        auto *self = static_cast<SndDriver *>(context);
        // A frame that would exceed the reserved space is dropped, so a test cannot check more
        // than 1024 frames between two clears.
        if (self->mOut.size() + 2 * kN <= self->mOut.capacity())
            self->mOut.insert(self->mOut.end(), stereo, stereo + 2 * kN);
    }
    int16_t Left(size_t i) const { return mOut[2 * i]; }
    int16_t Right(size_t i) const { return mOut[2 * i + 1]; }

    // 16-bit samples placed big-endian in auxiliary RAM; the byte address.
    static uint32_t PlacePcm(const std::vector<int16_t> &s)
    {
        uint32_t addr = SNDPLATFORM_memalloc(0, static_cast<int>(2 * s.size()));
        EXPECT_NE(addr, 0u);
        uint8_t *p = HostARAMData() + addr;
        for (size_t i = 0; i < s.size(); ++i)
        {
            // High byte first, whatever the host's own byte order.
            p[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(s[i]) >> 8);
            p[2 * i + 1] = static_cast<uint8_t>(s[i]);
        }
        return addr;
    }

    // A sound on DSP voices: the first voice is the master.
    static void Sound(std::initializer_list<int> voices, int priority = 50, uint16_t azimuth = 0)
    {
        // The list must not be empty. The master is also entered in its own voices table, at
        // position 0.
        int master = *voices.begin();
        CHANPUB &m = sndgs.chan[master];
        int j = 0;
        for (int w : voices)
        {
            CHANPUB &c = sndgs.chan[w];
            c.status = 1;
            c.rendermode = 0x220;
            // -1 marks the master itself; the other channels point back to it.
            c.masterchan = static_cast<int16_t>(w == master ? -1 : master);
            c.finalvol = 1.0f;
            c.drylevel = 127;
            c.finalpitch = 4096;
            c.priority = static_cast<uint8_t>(priority);
            c.azimuth = azimuth;
            m.voices[j++] = static_cast<int16_t>(w);
        }
        // The count and the handle exist on the master alone, and the count is known only after
        // the loop.
        m.numchan = static_cast<uint8_t>(j);
        m.handle = master;
    }

    // Builds a mono header unless told otherwise. sustainend is the last frame of the loop, itself
    // included, so 0 to 127 loops 128 frames; the one-shot tests pass -1. Fields not set here stay
    // zero.
    static SNDIPATCHHEADER Header(int rep, uint32_t addr, int rate, int frames, int sustainstart, int sustainend,
                                  int numchan = 1)
    {
        SNDIPATCHHEADER h = {};
        h.samplerep = static_cast<uint8_t>(rep);
        h.samplerate = static_cast<uint16_t>(rate);
        h.totalframes = frames;
        h.sustainstart = sustainstart;
        h.sustainend = sustainend;
        h.numchan = static_cast<int8_t>(numchan);
        // An address in auxiliary RAM carried in a pointer field. It is not a host pointer and
        // must not be dereferenced.
        h.paudioramaddr = reinterpret_cast<void *>(static_cast<uintptr_t>(addr));
        return h;
    }

    // Starts the sound under the library lock. The result is kept until the lock is released, so a
    // failing assertion in the caller cannot leave it held.
    static int Play(SNDIPATCHHEADER &h, int v)
    {
        SNDSYS_entercritical();
        int r = SNDPLATFORM_playtimbre(&h, nullptr, v, 0, 0, 0);
        SNDSYS_leavecritical();
        return r;
    }

    // A looping DC voice on library voice 0.
    void PlayDc(int16_t value, uint16_t azimuth)
    {
        // Equal samples make the output constant wherever the loop stands, so any change in it
        // comes from the levels.
        uint32_t addr = PlacePcm(std::vector<int16_t>(128, value));
        Sound({0}, 50, azimuth);
        SNDIPATCHHEADER h = Header(7, addr, 32000, 128, 0, 127);
        ASSERT_EQ(Play(h, 0), 0);
    }

    std::vector<int16_t> mOut;
};

// ---- start and options ----

TEST_F(SndDriver, UpdatePeriodIsClamped)
{
    // Expected values: a negative request gives 20, others are held to 10 to 100, and the
    // increment is 10 / period, so 40 gives 0.25.
    struct Case
    {
        float asked, period, incr;
    } cases[] = {{-1.0f, 20.0f, 0.5f}, {5.0f, 10.0f, 1.0f}, {200.0f, 100.0f, 0.1f}, {40.0f, 40.0f, 0.25f}};
    for (const Case &c : cases)
    {
        SNDSYSOPTS o;
        SNDSYS_getopts(&o);
        o.set.updateperiod = c.asked;
        SNDSYS_setopts(&o);
        Start();
        EXPECT_EQ(Snd::gVariableTimerPeriod, c.period) << c.asked;
        EXPECT_FLOAT_EQ(snddrv.variabletimerincr, c.incr) << c.asked;
        // The library must be shut down before the next case, as options are not taken while it
        // runs.
        SNDSYS_restore();
    }
}

TEST_F(SndDriver, OutputChannelsChooseTheDspMode)
{
    // Three channels are not kept: they run in surround mode and are reported as 4.
    struct Case
    {
        int channels;
        u32 mode;
        int reported;
    } cases[] = {{1, AX_MODE_STEREO, 1}, {2, AX_MODE_STEREO, 2}, {3, AX_MODE_SURROUND, 4}, {4, AX_MODE_SURROUND, 4}};
    for (const Case &c : cases)
    {
        SNDSYSOPTS o;
        SNDSYS_getopts(&o);
        o.set.outputchannels = static_cast<uint8_t>(c.channels);
        SNDSYS_setopts(&o);
        StartIn(Snd::OUTPUTMODE_4POINT0); // a mode that leaves the channel count as set
        EXPECT_EQ(AXGetMode(), c.mode) << c.channels;
        EXPECT_EQ(sndgs.sso.set.outputchannels, c.reported) << c.channels;
        SNDSYS_restore();
    }
}

TEST_F(SndDriver, OptionCheckClampsToTheCapabilities)
{
    EXPECT_EQ(SNDPLATFORM_outputlatency(), SNDERR_UNSUPPORTED);
    SNDSYSOPTS o;
    SNDSYS_getopts(&o);
    // The pool begins 256 bytes above the base address and runs to the end of the 8 MB.
    EXPECT_EQ(o.set.arampooladdr, ARGetBaseAddress() + 256);
    EXPECT_EQ(o.set.arampooladdr + static_cast<uint32_t>(o.set.arampoolsize), 0x800000u);
    // Each request is beyond what the driver offers and is lowered rather than refused. The total
    // follows from the lowered counts: 32 + 48 = 80.
    o.set.outputrate = 44100;
    o.set.outputchannels = 9;
    o.set.voicesmaincpu = 40;
    o.set.voicesdsp = 60;
    o.set.maxstreams = 50;
    SNDSYS_setopts(&o);
    EXPECT_EQ(sndgs.sso.set.outputrate, 32000);
    EXPECT_EQ(sndgs.sso.set.outputchannels, 4);
    EXPECT_EQ(sndgs.sso.set.voicesmaincpu, 32);
    EXPECT_EQ(sndgs.sso.set.voicesdsp, 48);
    EXPECT_EQ(sndgs.sso.set.maxstreams, 32);
    EXPECT_EQ(sndgs.voicestotal, 80);

    // While running the options stay as started.
    Start();
    SNDSYS_getopts(&o);
    o.set.voicesdsp = 10;
    SNDSYS_setopts(&o);
    // The request for 10 is ignored, not stored for a later start.
    EXPECT_EQ(sndgs.sso.set.voicesdsp, 48);
}

TEST(SndDriverPriority, SoundPriorityToDspPriority)
{
    // The rows up to 95 follow sound / 3 with a floor of 1: 2 gives 1, 90 gives 30 and 95 gives
    // 31. Those from 96 on give 30, except 101, which gives 31. The mapping therefore does not
    // rise steadily.
    struct Case
    {
        int sound;
        uint32_t dsp;
    } cases[] = {{101, 31}, {0, 1}, {2, 1}, {3, 1}, {90, 30}, {94, 31}, {95, 31}, {96, 30}, {120, 30}, {255, 30}};
    for (const Case &c : cases)
        EXPECT_EQ(SNDDRV_dsppriority(c.sound), c.dsp) << c.sound;
}

// ---- sample playback ----

uint32_t Addr(u16 hi, u16 lo)
{
    return AXHostAddress(hi, lo);
}

// DSP addresses for ADPCM count nibbles, so a byte address is doubled. A frame is 8 bytes or 16
// nibbles: 2 of header, then 14 samples. Sample n is therefore at nibble n / 14 * 16 + 2 + n % 14.
TEST_F(SndDriver, AdpcmAddressArithmetic)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    uint32_t a = SNDPLATFORM_memalloc(0, 64);
    uint8_t book[40] = {};
    // Coefficients are stored high byte first: 0x08, 0x00 is 2048. Byte 32 is the header of the
    // first frame, which becomes pred_scale.
    book[0] = 0x08; // a[0] = 2048
    book[32] = 0x12;
    uint8_t loopstate[6] = {0x01, 0x02, 0x03, 0x04, 0x21, 0};

    // Two channels of a 14-frame one-shot: 16 nibbles each.
    Sound({0, 1});
    SNDIPATCHHEADER h = Header(18, a, 32000, 14, 0, -1, 2);
    h.pcodebookdata[0] = h.pcodebookdata[1] = book;
    ASSERT_EQ(Play(h, 0), 0);
    const _AXPBADDR &c0 = snddrv.voice[0].paxvpb->pb.addr;
    const _AXPBADDR &c1 = snddrv.voice[1].paxvpb->pb.addr;
    EXPECT_EQ(snddrv.voice[0].sampleaddr.load(), static_cast<int32_t>(a * 2));
    EXPECT_EQ(c0.format, AX_PB_FORMAT_ADPCM);
    EXPECT_EQ(c0.loopFlag, 0);
    // Playback begins behind the header, at nibble 2. The second channel's data follows the
    // first's 16 nibbles.
    EXPECT_EQ(Addr(c0.currentAddressHi, c0.currentAddressLo), a * 2 + 2);
    EXPECT_EQ(Addr(c1.currentAddressHi, c1.currentAddressLo), a * 2 + 16 + 2);
    EXPECT_EQ(Addr(c0.endAddressHi, c0.endAddressLo), a * 2 + 15) << "the last sample's own nibble";
    // A one-shot still needs somewhere to go after its end, so its loop address points at silence.
    EXPECT_EQ(Addr(c0.loopAddressHi, c0.loopAddressLo), snddrv.silentaramaddradpcm + 2);
    EXPECT_EQ(snddrv.voice[0].paxvpb->pb.adpcm.a[0], 2048);
    EXPECT_EQ(snddrv.voice[0].paxvpb->pb.adpcm.pred_scale, 0x12);
    EXPECT_EQ(snddrv.voice[0].paxvpb->pb.adpcm.gain, 0);
    SNDSYS_entercritical();
    // Stopping the master releases the DSP voices of the whole sound, the second channel's
    // included.
    EXPECT_EQ(SNDPLATFORM_stop(0), 0);
    SNDSYS_leavecritical();
    EXPECT_EQ(snddrv.voice[1].paxvpb, nullptr);

    // A loop start of 14 samples is nibble 16, moved past the frame header to 18.
    Sound({2});
    SNDIPATCHHEADER l = Header(18, a, 32000, 28, 14, 27);
    l.pcodebookdata[0] = book;
    l.ploopstatedata[0] = loopstate;
    ASSERT_EQ(Play(l, 2), 0);
    const _AXPB &pb = snddrv.voice[2].paxvpb->pb;
    EXPECT_EQ(pb.addr.loopFlag, 1);
    EXPECT_EQ(Addr(pb.addr.loopAddressHi, pb.addr.loopAddressLo), a * 2 + 18);
    // Sample 27 is the last one of the second frame: 16 + 2 + 13 = nibble 31.
    EXPECT_EQ(Addr(pb.addr.endAddressHi, pb.addr.endAddressLo), a * 2 + 16 + 2 + 13);
    // The loop state holds two 16-bit history samples, high byte first, and then the frame header
    // for the loop start.
    EXPECT_EQ(pb.adpcmLoop.loop_yn1, 0x0102);
    EXPECT_EQ(pb.adpcmLoop.loop_yn2, 0x0304);
    EXPECT_EQ(pb.adpcmLoop.loop_pred_scale, 0x21);
}

TEST_F(SndDriver, OneShotPlaysThenSilenceAndIsReaped)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    AXHostPumpFrames(1); // the next frame has no service after it
    mOut.clear();
    uint32_t addr = PlacePcm(std::vector<int16_t>(100, 12000));
    Sound({0});
    SNDIPATCHHEADER h = Header(7, addr, 32000, 100, 0, -1);
    ASSERT_EQ(Play(h, 0), 0);
    // Kept apart because the driver clears its own pointer when it reaps the voice, and the test
    // still looks at the voice afterwards.
    _AXVPB *vpb = snddrv.voice[0].paxvpb;
    ASSERT_NE(vpb, nullptr);
    EXPECT_EQ(Addr(vpb->pb.addr.loopAddressHi, vpb->pb.addr.loopAddressLo), snddrv.silentaramaddr16);
    SNDSYS_entercritical();
    EXPECT_EQ(SNDPLATFORM_getcurframe(0), 0);
    SNDSYS_leavecritical();

    AXHostPumpFrames(1);
    // The DSP stops by itself within the frame, but the channel stays busy until a service sees
    // it. Code that looks at the status in between finds it still 1.
    EXPECT_EQ(vpb->pb.state, AX_PB_STATE_STOP); // reads stopped, not yet reaped
    EXPECT_EQ(snddrv.voice[0].paxvpb, vpb);
    EXPECT_EQ(sndgs.chan[0].status, 1);
    int sounding = 0;
    for (int i = 0; i < kN; ++i)
        sounding += Left(i) != 0;
    // The count catches a lost last sample, and the loop below also fixes the position: samples 2
    // to 101.
    EXPECT_EQ(sounding, 100) << "every sample, the last one too";
    // The 4-tap conversion at the output's rate delays by two samples.
    for (int i = 0; i < kN; ++i)
        EXPECT_EQ(Left(i) != 0, i >= 2 && i < 102) << i;

    AXHostPumpFrames(1); // the service after this frame reaps the voice
    EXPECT_EQ(snddrv.voice[0].paxvpb, nullptr);
    EXPECT_EQ(snddrv.voice[0].state.load(), 0);
    EXPECT_EQ(sndgs.chan[0].status, 0);
    EXPECT_EQ(vpb->priority, AX_PRIORITY_FREE);
    for (int i = kN; i < 2 * kN; ++i)
        EXPECT_EQ(Left(i), 0);
}

// A loop of N frames repeats every N output samples on a DSP voice at the output's rate, PCM or
// ADPCM, as it does on a software voice.
TEST_F(SndDriver, ADspLoopRepeatsEveryFrameOfIt)
{
    // 56 is four whole ADPCM frames of 14; 50 ends inside a frame, so the loop's end falls among
    // its samples.
    struct Case
    {
        bool adpcm;
        int frames;
    } cases[] = {{false, 50}, {false, 64}, {true, 56}, {true, 50}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.adpcm ? "ADPCM " : "PCM ") << c.frames);
        StartIn(Snd::OUTPUTMODE_STEREO);
        AXHostPumpFrames(1);
        mOut.clear();
        std::vector<int16_t> ramp(static_cast<size_t>(c.frames));
        // Each step has a value of its own, up to 1000 + 400 * 63 = 26200, which still fits 16
        // bits.
        for (int i = 0; i < c.frames; ++i)
            ramp[static_cast<size_t>(i)] = static_cast<int16_t>(1000 + 400 * i);
        uint32_t addr = 0;
        uint8_t book[40] = {};
        uint8_t loopstate[6] = {};
        if (c.adpcm)
        {
            std::vector<uint8_t> enc = testsupport::AdpcmEncode(ramp);
            addr = SNDPLATFORM_memalloc(0, static_cast<int>(enc.size()));
            memcpy(HostARAMData() + addr, enc.data(), enc.size());
            for (int k = 0; k < 16; ++k)
            {
                book[2 * k] = static_cast<uint8_t>(static_cast<uint16_t>(testsupport::kAdpcmCoefs[k]) >> 8);
                book[2 * k + 1] = static_cast<uint8_t>(testsupport::kAdpcmCoefs[k]);
            }
            // The first encoded byte is the first frame's header, needed as the starting
            // pred_scale.
            book[32] = enc[0];
            loopstate[4] = enc[0]; // the loop starts at the first frame, with no history
        }
        else
            addr = PlacePcm(ramp);
        Sound({0});
        SNDIPATCHHEADER h = Header(c.adpcm ? 18 : 7, addr, 32000, c.frames, 0, c.frames - 1);
        h.pcodebookdata[0] = book;
        h.ploopstatedata[0] = loopstate;
        ASSERT_EQ(Play(h, 0), 0);
        AXHostPumpFrames(10);
        // Level ramps would make two passes of the loop differ, so the comparison starts 800
        // samples in.
        const int from = 5 * kN; // past the volume's ramps
        ASSERT_GE(static_cast<int>(mOut.size()) / 2, from + 3 * c.frames);
        int differ = 0;
        for (int i = from; i < from + 2 * c.frames; ++i)
        {
            EXPECT_EQ(Left(i + c.frames), Left(i)) << i;
            // Compares against a period two frames shorter. If the loop really were that short,
            // hardly a sample would differ; more than half of the 2N compared must.
            differ += Left(i + c.frames - 2) != Left(i);
        }
        EXPECT_GT(differ, c.frames) << "no shorter period";
        // Each case ends with the voice stopped and the library shut down, since the next one
        // starts it again.
        SNDSYS_entercritical();
        SNDPLATFORM_stop(0);
        SNDSYS_leavecritical();
        SNDSYS_restore();
    }
}

TEST_F(SndDriver, ServerRunsOnEveryOtherFrame)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    // The counters are compared by difference because their values at the start are not fixed.
    uint32_t before = sndgs.audiotick;
    uint32_t frames = snddrv.everyother.load();
    AXHostPumpFrames(200);
    EXPECT_EQ(sndgs.audiotick - before, 100u);
    EXPECT_EQ(snddrv.everyother.load() - frames, 200u);
}

TEST_F(SndDriver, AuxCallbackHandsOverTheMixAFrameLate)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    // Stands in for the software mixer with a constant per output channel. The two differ in size
    // and sign, so swapped sides would show.
    MIXaudioslicefn = [](int32_t **out, int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            out[0][i] = 1000;
            out[1][i] = -2000;
        }
    };
    AXHostPumpFrames(2);
    // The first frame plays before any mix has been handed over and is silent; the mix of one
    // frame is heard in the next.
    for (int i = 0; i < kN; ++i)
    {
        ASSERT_EQ(Left(i), 0);
        ASSERT_EQ(Right(i), 0);
    }
    // Output channel 0 is the right speaker: pmixbuf[0] goes to bufs[1], pmixbuf[1] to bufs[0].
    for (int i = kN; i < 2 * kN; ++i)
    {
        ASSERT_EQ(Left(i), -2000);
        ASSERT_EQ(Right(i), 1000);
    }
}

TEST_F(SndDriver, AuxCallbackFourChannelMapping)
{
    StartIn(Snd::OUTPUTMODE_MATRIX2);
    ASSERT_EQ(sndgs.sso.set.outputchannels, 4);
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < kN; ++i)
            snddrv.pmixbuf[k][i] = k + 1;
    std::vector<s32> b[4];
    s32 *bufs[4];
    for (int k = 0; k < 4; ++k)
    {
        // -7 is no mix value, so a buffer the callback leaves alone would show it.
        b[k].assign(kN, -7);
        bufs[k] = b[k].data();
    }
    SNDDRV_audiocallback(bufs, nullptr);
    HostThreadQueueWaitAsleep();
    // Mix channels 0 to 3 land in buffers 1, 3, 2 and 0. The samples are taken from different
    // places up to the last, 159, to cover the whole frame.
    EXPECT_EQ(b[1][0], 1);
    EXPECT_EQ(b[3][5], 2);
    EXPECT_EQ(b[2][100], 3);
    EXPECT_EQ(b[0][159], 4);
}

TEST_F(SndDriver, DroppedVoiceSiblingsAreFreedAtTheNextService)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    // Holding all but two voices at priority 31 makes the two-channel sound take the last two.
    std::vector<AXVPB *> others;
    for (int i = 0; i < AX_MAX_VOICES - 2; ++i)
        others.push_back(AXAcquireVoice(31, nullptr, 0));
    ASSERT_NE(others.back(), nullptr);
    uint32_t addr = PlacePcm(std::vector<int16_t>(64, 100));
    // Sound priority 3 becomes DSP priority 1, well below the 31 of the other voices, so this
    // sound is the one to lose a voice.
    Sound({0, 1}, 3);
    SNDIPATCHHEADER h = Header(7, addr, 32000, 32, 0, 31, 2);
    ASSERT_EQ(Play(h, 0), 0);

    // One more voice at a higher priority takes back one of the sound's.
    SNDSYS_entercritical();
    AXVPB *taken = AXAcquireVoice(31, nullptr, 0);
    SNDSYS_leavecritical();
    ASSERT_NE(taken, nullptr);
    // Which of the two is taken is not assumed; the test finds out and checks the other as the
    // sibling.
    int dropped = snddrv.voice[0].paxvpb == nullptr ? 0 : 1;
    int sibling = 1 - dropped;
    EXPECT_EQ(snddrv.voice[dropped].paxvpb, nullptr);
    _AXVPB *kept = snddrv.voice[sibling].paxvpb;
    ASSERT_NE(kept, nullptr);
    // Both channels end at once, but the sibling's DSP voice is only marked and stays allocated
    // until a service runs.
    EXPECT_EQ(snddrv.voice[sibling].freenextframe, 1);
    EXPECT_EQ(snddrv.freenextframe, 1);
    EXPECT_EQ(sndgs.chan[0].status, 0);
    EXPECT_EQ(sndgs.chan[1].status, 0);

    // The first frame after the start is followed by a service, so one is enough.
    AXHostPumpFrames(1);
    EXPECT_EQ(snddrv.voice[sibling].paxvpb, nullptr);
    EXPECT_EQ(snddrv.freenextframe, 0);
    EXPECT_EQ(kept->priority, AX_PRIORITY_FREE);
}

TEST_F(SndDriver, NoDspVoiceFailsThePlay)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    // Leaves a single voice free, so the first channel can be served and the second cannot.
    for (int i = 0; i < AX_MAX_VOICES - 1; ++i)
        ASSERT_NE(AXAcquireVoice(31, nullptr, 0), nullptr);
    uint32_t addr = PlacePcm(std::vector<int16_t>(64, 100));
    Sound({0, 1}, 3);
    SNDIPATCHHEADER h = Header(7, addr, 32000, 32, 0, 31, 2);
    EXPECT_EQ(Play(h, 0), SNDERR_NOVOICEORMEM);
    // The channel that got a voice gave it back.
    EXPECT_EQ(snddrv.voice[0].paxvpb, nullptr);
    EXPECT_EQ(snddrv.voice[1].paxvpb, nullptr);
    EXPECT_EQ(sndgs.chan[0].status, 0);
    // The one voice left over can be acquired again, which shows that the failed start did not
    // keep it.
    EXPECT_NE(AXAcquireVoice(31, nullptr, 0), nullptr);
    SNDSYS_entercritical();
    // Without a DSP voice, these calls report an error instead of acting on the channel.
    EXPECT_EQ(SNDPLATFORM_stop(0), SNDERR_INVPARAM);
    EXPECT_EQ(SNDPLATFORM_getcurframe(0), SNDERR_INVPARAM);
    EXPECT_EQ(SNDPLATFORM_setpitch(0), SNDERR_INVPARAM);
    SNDSYS_leavecritical();
}

TEST_F(SndDriver, StarvedPacketChannelStartsAtTheThirdService)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    // The channel lives in memory the caller provides, so mem must last until
    // SNDPLATFORM_packetplaydestroy below.
    std::vector<unsigned char> mem(static_cast<size_t>(SNDPLATFORM_packetoverhead()));
    ASSERT_GE(SNDPLATFORM_packetoverhead(), 9700);
    ASSERT_EQ(SNDPLATFORM_packetplaycreate(0, mem.data()), 0);
    SNDDRVPKTCHAN *pc = snddrv.pc[0];
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->aramaddr[1], pc->aramaddr[0] + 3072);
    // A nonzero fill, so that the zeros found later must have been written by the driver.
    memset(HostARAMData() + pc->aramaddr[0], 0x55, 3072);

    Sound({0});
    SNDSAMPLEFORMAT fmt = {32000, 1, 7};
    SNDSAMPLEATTR attr = {};
    SNDSYS_entercritical();
    ASSERT_EQ(SNDPLATFORM_packetplay(0, 0, 0, 0, 0, &fmt, &attr), 0);
    SNDSYS_leavecritical();
    _AXVPB *vpb = snddrv.voice[0].paxvpb;
    ASSERT_NE(vpb, nullptr);
    EXPECT_EQ(pc->prebuffer, 2);
    // prebuffer falls by one at each service: 2, 1, 0, -1. The voice stays stopped until the count
    // has passed below 0.
    const int8_t expected[] = {1, 0, -1};
    for (int8_t e : expected)
    {
        EXPECT_EQ(vpb->pb.state, AX_PB_STATE_STOP);
        AXHostPumpFrames(2); // one service
        EXPECT_EQ(pc->prebuffer, e);
    }
    EXPECT_EQ(vpb->pb.state, AX_PB_STATE_RUN);
    EXPECT_EQ(vpb->pb.addr.format, AX_PB_FORMAT_PCM16);
    EXPECT_EQ(vpb->pb.addr.loopFlag, 1);
    // PCM16 addresses count samples, so byte addresses are halved. The end is the ring's last
    // sample, 3070 / 2 = 1535, and is itself played.
    EXPECT_EQ(Addr(vpb->pb.addr.loopAddressHi, vpb->pb.addr.loopAddressLo), pc->aramaddr[0] / 2);
    EXPECT_EQ(Addr(vpb->pb.addr.endAddressHi, vpb->pb.addr.endAddressLo), (pc->aramaddr[0] + 3070) / 2);

    // Without packets the ring keeps running on zeros, both halves refilled in turn.
    AXHostPumpFrames(30);
    EXPECT_EQ(vpb->pb.state, AX_PB_STATE_RUN);
    const uint8_t *ring = HostARAMData() + pc->aramaddr[0];
    for (int i = 0; i < 3072; ++i)
        ASSERT_EQ(ring[i], 0) << i;
    for (int16_t s : mOut)
        ASSERT_EQ(s, 0);

    SNDSYS_entercritical();
    // The voice is stopped first, which detaches it from the packet channel; only then is the
    // channel destroyed.
    EXPECT_EQ(SNDPLATFORM_stop(0), 0);
    SNDSYS_leavecritical();
    EXPECT_EQ(pc->mastervoice, -1);
    EXPECT_EQ(SNDPLATFORM_packetplaydestroy(0), 0);
    EXPECT_EQ(snddrv.pc[0], nullptr);
}

// ---- levels and pitch ----

// The rendered level of a DC input x at the driver's full volume through a mix level, each
// product truncated to 16 bits.
int Through(int x, int level)
{
    // Full volume is 127 * 258 = 32766, not 32768, so 8000 becomes 7999 and then, through a level
    // of 23170, 5656.
    int volume = static_cast<int>(1.0f * 127 * 258);
    return (((x * volume) >> 15) * level) >> 15;
}

TEST_F(SndDriver, DcVoiceLevelsByAzimuth)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    PlayDc(8000, 0);
    AXHostPumpFrames(2);
    // Points into the live voice, so after SetPan the same pointer reads the new balances. Index 0
    // is right and 1 is left.
    const float *bal = snddrv.voice[0].balances;
    int right = static_cast<int>(bal[0] * 32767), left = static_cast<int>(bal[1] * 32767);
    EXPECT_EQ(left, right);
    for (int i = kN; i < 2 * kN; ++i)
    {
        ASSERT_EQ(Left(i), Right(i));
        ASSERT_NEAR(Left(i), Through(8000, left), 1.0);
    }

    SNDSYS_entercritical();
    sndgs.chan[0].azimuth = 16384; // 90 degrees
    // Writing the azimuth changes nothing by itself; SetPan turns it into balances and mixer
    // targets. Both happen under the lock so no service sees half of it.
    Snd::Hal::SetPan(0);
    SNDSYS_leavecritical();
    mOut.clear();
    AXHostPumpFrames(4); // the change goes out at the next service and ramps over the one after
    int full = static_cast<int>(bal[0] * 32767);
    EXPECT_EQ(static_cast<int>(bal[1] * 32767), 0);
    // Only the fourth frame is checked, when the ramp is over and the level is constant.
    for (int i = 3 * kN; i < 4 * kN; ++i)
    {
        ASSERT_EQ(Left(i), 0);
        ASSERT_NEAR(Right(i), Through(8000, full), 1.0);
    }
}

// Mono output puts a voice at equal power on both sides wherever it sits.
TEST_F(SndDriver, MonoVoiceIsEqualPowerOnBothSides)
{
    StartIn(Snd::OUTPUTMODE_MONO);
    ASSERT_EQ(Snd::gFoldDownTarget, Snd::FOLDDOWNTARGET_MONO);
    // This azimuth is fully to the right in stereo, so equal sides here can only come from the
    // mono output mode.
    PlayDc(8000, 0x4000);
    AXHostPumpFrames(4);
    const float *bal = snddrv.voice[0].balances;
    EXPECT_FLOAT_EQ(bal[0], 0.7071068f);
    EXPECT_FLOAT_EQ(bal[1], 0.7071068f);
    for (int i = 3 * kN; i < 4 * kN; ++i)
    {
        // Both sides take the same path and must match exactly; only the computed level gets a
        // tolerance.
        ASSERT_EQ(Left(i), Right(i));
        ASSERT_NEAR(Left(i), Through(8000, 23170), 1.0);
    }
}

// A DSP voice's effects level goes to auxiliary bus A whichever bus it is set for.
TEST_F(SndDriver, EffectsLevelOfADspVoiceGoesToBusA)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    PlayDc(8000, 0);
    // Only entry 1 is nonzero: 0.5 * 32767 truncates to 16383, which must show up in the A sends
    // while the B sends stay 0.
    FXVOLUME fx[4] = {{0.0f}, {0.5f}, {0.0f}, {0.0f}};
    SNDSYS_entercritical();
    sndgs.chan[0].pFxVolume = fx;
    EXPECT_EQ(SNDPLATFORM_setfxlevel(0, 1), 0);
    SNDSYS_leavecritical();
    const SNDDRVMIXCHANNEL *c = SNDDRV_DSPMixerChannel(snddrv.voice[0].paxvpb);
    EXPECT_EQ(c->vAL1, 16383);
    EXPECT_EQ(c->vAR1, 16383);
    EXPECT_EQ(c->vBL1, 0);
    EXPECT_EQ(c->vBR1, 0);
    SNDSYS_entercritical();
    // fx is a local array, so the channel must let go of it before the test returns.
    sndgs.chan[0].pFxVolume = nullptr;
    SNDSYS_leavecritical();
}

TEST_F(SndDriver, LevelChangeRampsOverOneTick)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    PlayDc(8000, 16384);
    // Services follow the odd frames, here 1, 3 and 5.
    AXHostPumpFrames(5); // ends on a service: the start's ramp has landed
    _AXVPB *vpb = snddrv.voice[0].paxvpb;
    ASSERT_EQ(vpb->pb.mix.vL, 0);
    // The ramp's starting level, taken before the pan changes.
    uint16_t right0 = vpb->pb.mix.vR;

    SNDSYS_entercritical();
    sndgs.chan[0].azimuth = 0;
    Snd::Hal::SetPan(0);
    SNDSYS_leavecritical();
    const SNDDRVMIXCHANNEL *c = SNDDRV_DSPMixerChannel(vpb);
    // The targets are in the channel record as soon as SetPan returns, while the parameter block
    // still holds the old levels.
    uint16_t left1 = c->vL1, right1 = c->vR1;
    AXHostPumpFrames(1);
    EXPECT_EQ(vpb->pb.mix.vDeltaL, 0); // nothing before the update
    // This frame is followed by a service, which writes the deltas but leaves the current levels
    // for the DSP to move.
    AXHostPumpFrames(1);
    EXPECT_EQ(vpb->pb.mix.vL, 0);
    EXPECT_EQ(vpb->pb.mix.vDeltaL, left1 / 320);
    EXPECT_EQ(vpb->pb.mix.vDeltaR, (right1 - right0) / 320);

    mOut.clear();
    AXHostPumpFrames(2);
    // The input after the volume stage, 7999; the loop then applies the mix level only.
    int x = (8000 * 32766) >> 15;
    for (int i = 0; i < 2 * kN; ++i)
    {
        // After i samples the level has moved by i truncated deltas, since the DSP adds a whole
        // step per sample.
        ASSERT_NEAR(Left(i), x * (i * (left1 / 320)) / 32768.0, 2.0) << i;
        ASSERT_NEAR(Right(i), x * (right0 + i * ((right1 - right0) / 320)) / 32768.0, 2.0) << i;
    }
    // The update after the ramp lands the currents on the targets.
    EXPECT_EQ(vpb->pb.mix.vL, left1);
    EXPECT_EQ(vpb->pb.mix.vR, right1);
    EXPECT_EQ(vpb->pb.mix.vDeltaL, 0);
}

// Frequency of the left output from its rising zero crossings.
double Frequency(const std::vector<int16_t> &out, size_t first, size_t count)
{
    // Times of the first and last rising crossings, in samples. The range must contain at least
    // two of them for the result to mean anything.
    double t0 = -1, t1 = -1;
    int crossings = 0;
    for (size_t i = first + 1; i < first + count; ++i)
    {
        int a = out[2 * (i - 1)], b = out[2 * i];
        if (a < 0 && b >= 0)
        {
            // Places the crossing between two samples by linear interpolation: from -30 to 10 it
            // lies 30 / 40 = 0.75 of the way.
            double t = (i - 1) + double(-a) / (b - a);
            if (t0 < 0)
                t0 = t;
            t1 = t;
            ++crossings;
        }
    }
    // n crossings enclose n - 1 periods; 32000 is the output rate.
    return (crossings - 1) / ((t1 - t0) / 32000.0);
}

TEST_F(SndDriver, PitchOfA22kHzSample)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    // Three seconds hold a whole number of 440 Hz cycles, so the loop joins without a jump. Even
    // at double pitch, the 201 frames use only about 44300 of the 66150 samples.
    std::vector<int16_t> sine(3 * 22050);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = static_cast<int16_t>(std::lround(10000 * std::sin(2 * M_PI * 440.0 * i / 22050.0)));
    uint32_t addr = PlacePcm(sine);
    struct Case
    {
        // The driver's ratio is cut to 1/4096 steps, 2822 instead of 2822.4, so the tone comes out
        // at about 439.94 Hz and not 440.
        int pitch;
        double hz;
    } cases[] = {{4096, 440.0 * 2822 / 4096 * 32000 / 22050}, {8192, 440.0 * 5644 / 4096 * 32000 / 22050}};
    for (const Case &c : cases)
    {
        Sound({0});
        // Sound sets the pitch to 4096, so the case's own value has to follow it.
        sndgs.chan[0].finalpitch = static_cast<uint16_t>(c.pitch);
        SNDIPATCHHEADER h = Header(7, addr, 22050, static_cast<int>(sine.size()), 0,
                                   static_cast<int>(sine.size()) - 1);
        ASSERT_EQ(Play(h, 0), 0);
        mOut.clear();
        AXHostPumpFrames(201);
        // Skips the first frame and uses the next 32000 samples, one second; together they are
        // exactly 201 frames.
        double f = Frequency(mOut, kN, 32000);
        EXPECT_NEAR(f, c.hz, 0.05) << c.pitch;
        SNDSYS_entercritical();
        SNDPLATFORM_stop(0);
        SNDSYS_leavecritical();
    }
    EXPECT_NEAR(cases[0].hz, 439.94, 0.01);
}

TEST_F(SndDriver, Sample32kHzComesOutSampleForSample)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    std::vector<int16_t> in(4000);
    // Unnumbered
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<int16_t>((static_cast<int>(i) * 733) % 20000 - 10000);
    uint32_t addr = PlacePcm(in);
    Sound({0});
    // 4000 samples last longer than the 20 frames, or 3200 samples, that are compared, so the
    // one-shot's end is not reached.
    SNDIPATCHHEADER h = Header(7, addr, 32000, static_cast<int>(in.size()), 0, -1);
    ASSERT_EQ(Play(h, 0), 0);
    // 0x10000 is 1.0 in 16.16: each output sample advances the input by exactly one.
    EXPECT_EQ(snddrv.voice[0].paxvpb->pb.src.ratio, 0x10000u);
    AXHostPumpFrames(20);
    int level = snddrv.voice[0].paxvpb->pb.mix.vL;
    // The 4-tap conversion trails its input by two samples.
    for (size_t i = 2; i < 20 * kN; ++i)
    {
        // Same two truncating steps as in Through, with the level read from the voice: volume
        // first, then mix.
        int x = (in[i - 2] * 32766) >> 15;
        ASSERT_NEAR(Left(i), (x * level) >> 15, 1) << i;
    }
}

// ---- shut-down ----

std::atomic<int> gSliceState{0};
// These are globals because the slice function is a plain function pointer, so the lambda can
// capture nothing. gSliceState is 0 before the slice, 1 while it runs and 2 once it is done.
testsupport::TaskProbe gShutDown;
std::atomic<bool> gSliceSawTheShutDownWait{false};

TEST_F(SndDriver, ShutDownWhileASliceRunsJoinsTheThread)
{
    StartIn(Snd::OUTPUTMODE_STEREO);
    gSliceState = 0;
    gShutDown.Reset();
    gSliceSawTheShutDownWait = false;
    // The slice goes on only once the shut-down is asleep waiting for it (for the library lock the
    // slice holds).
    MIXaudioslicefn = [](int32_t **, int)
    {
        gSliceState = 1;
        // Keeps the slice running until the probe reports the shutting-down thread blocked. The
        // result is stored and checked by the test afterwards, not inside the driver's thread.
        gSliceSawTheShutDownWait = testsupport::Eventually([] { return gShutDown.Blocked(); });
        gSliceState = 2;
    };
    // Frames are pumped on a second thread, because this one has to be free to call the shut-down
    // while the slice is still running.
    std::thread pump([] { AXHostPumpFrames(1); });
    // Waits until the slice has begun; otherwise the shut-down could win and there would be no
    // slice to wait for.
    while (gSliceState.load() == 0)
        std::this_thread::yield();
    // Has to come before SNDSYS_restore, which does not return until the slice ends, and the slice
    // waits for the probe.
    gShutDown.Arrive();
    EXPECT_EQ(SNDSYS_restore() >= 0, true);
    EXPECT_EQ(gSliceState.load(), 2); // the slice under way finished first
    EXPECT_TRUE(OSIsThreadTerminated(&snddrv.thread));
    pump.join();
    EXPECT_TRUE(gSliceSawTheShutDownWait) << "the shut-down never slept while the slice ran";
    // Nobody holds the library lock.
    std::thread other(
        []
        {
            // Taken on another thread so that a lock still held by this one would block it.
            SNDSYS_entercritical();
            SNDSYS_leavecritical();
        });
    other.join();
    EXPECT_EQ(sndgs.incritical, 0);
}
} // namespace
