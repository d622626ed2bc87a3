/*
 * Runs the audio mixer one frame at a time and compares the samples it puts out with worked
 * values. A case writes sound data to auxiliary RAM, points a voice at it and pumps frames while
 * the clock is stopped; the fixture's tap collects the stereo result in left and right. The checks
 * go from decoding and pitch through levels, buses and voice stealing to a thread that must keep
 * step with the pump. The last one renders a large mix twice and compares the second run with the
 * first and with the WAV file it wrote.
 */
#include "host/ai.h"
#include "host/ar.h"
#include "host/arq.h"
#include "host/ax.h"
#include "host/host_options.h"
#include "host/os_internal.h"
#include "host/os_interrupt.h"
#include "host/os_thread.h"
#include "host/os_thread_queue.h"

#include "support/adpcm_writer.h"
#include "support/eventually.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ax_test
{
constexpr int kN = AX_SAMPLES_PER_FRAME;
constexpr u16 kExact = 0x8000; // a volume or level that passes samples unchanged
// Fixtures live in this range of auxiliary RAM, cleared after each test.
constexpr u32 kFixtureBase = 0x100000;
// TearDown wipes exactly this many bytes, so sound data has to fit inside the range or it would
// leak into later cases.
constexpr u32 kFixtureSize = 0x200000;

// Stores the high byte first, whatever the order of the machine running the test: -2 is written as
// 0xFF, 0xFE. The address is in bytes, while PCM16 voice addresses count words.
void PutPcm(u32 byteAddr, const std::vector<s16> &samples)
{
    u8 *aram = HostARAMData();
    for (size_t i = 0; i < samples.size(); ++i)
    {
        aram[byteAddr + 2 * i] = static_cast<u8>(u16(samples[i]) >> 8);
        aram[byteAddr + 2 * i + 1] = static_cast<u8>(samples[i]);
    }
}

void PutBytes(u32 byteAddr, const std::vector<u8> &bytes)
{
    std::memcpy(HostARAMData() + byteAddr, bytes.data(), bytes.size());
}

// Splits each address into its 16-bit halves. The unit follows the format, nibbles for ADPCM and
// words for PCM16, and the end is the last address played, so 300 samples run from start to start
// + 299.
_AXPBADDR Addr(u16 format, u32 start, u32 end, u32 loop, bool looping)
{
    _AXPBADDR a{};
    a.loopFlag = looping ? 1 : 0;
    a.format = format;
    a.loopAddressHi = static_cast<u16>(loop >> 16);
    a.loopAddressLo = static_cast<u16>(loop);
    a.endAddressHi = static_cast<u16>(end >> 16);
    a.endAddressLo = static_cast<u16>(end);
    a.currentAddressHi = static_cast<u16>(start >> 16);
    a.currentAddressLo = static_cast<u16>(start);
    return a;
}

// The amplitude must stay within 32767, since the cast to s16 does not clamp.
std::vector<s16> Sine(int n, double freq, double rate, double amplitude)
{
    std::vector<s16> out(n);
    for (int i = 0; i < n; ++i)
        out[i] = static_cast<s16>(std::lround(amplitude * std::sin(2 * M_PI * freq * i / rate)));
    return out;
}

// With the clock stopped, frames come only from AXHostPumpFrames, so a test knows how many have
// run. The tap adds kN samples per side for each one: sample i of frame f is left[f * kN + i],
// counted from the last clear.
class AXTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        AXHostStopClock(true);
        ARInit(nullptr, 0);
        AXInit();
        AXHostSetFrameTap(&AXTest::Tap, this);
    }
    void TearDown() override
    {
        // The tap points at this object, so it goes first. The RAM is wiped only after the mixer
        // has been shut down and has no voice left to read it.
        AXHostSetFrameTap(nullptr, nullptr);
        AXQuit();
        AXHostStopClock(false);
        std::memset(HostARAMData() + kFixtureBase, 0, kFixtureSize);
    }
    static void Tap(const s16 *stereo, u32, void *context)
    {
        auto *self = static_cast<AXTest *>(context);
        for (int i = 0; i < kN; ++i)
        {
            self->left.push_back(stereo[2 * i]);
            self->right.push_back(stereo[2 * i + 1]);
        }
    }
    // A running voice with volume and main left at kExact, so the left output is the converted
    // sample itself.
    AXVPB *Voice(const _AXPBADDR &addr, float ratio = 1.0f, const _AXPBADPCM *adpcm = nullptr)
    {
        AXVPB *v = AXAcquireVoice(16, nullptr, 0);
        EXPECT_NE(v, nullptr);
        _AXPBADPCM pcm{};
        // This gain passes PCM unchanged; a later case shows 0x400 giving half.
        pcm.gain = 0x800;
        AXSetVoiceSrcType(v, AX_SRC_TYPE_4TAP);
        AXSetVoiceSrcRatio(v, ratio);
        AXSetVoiceAdpcm(v, adpcm ? adpcm : &pcm);
        AXSetVoiceAddr(v, &addr);
        // The parameter block is shared with the mixer, so its fields are changed with interrupts
        // disabled. The voice is set running only after this, once its setup is complete.
        BOOL level = OSDisableInterrupts();
        v->pb.ve.currentVolume = kExact;
        v->pb.mix.vL = kExact;
        v->pb.mixerCtrl = AX_PB_MIXCTRL_L;
        OSRestoreInterrupts(level);
        AXSetVoiceState(v, AX_PB_STATE_RUN);
        return v;
    }
    std::vector<s16> left, right;
};

// The 4-tap conversion hands out input sample i as output sample i + 2.
constexpr int kDelay = 2;

TEST_F(AXTest, AdpcmFramesDecodeByTheFixedRule)
{
    _AXPBADPCM coefs{};
    // Pair 1 predicts the previous sample unchanged, as 2048 stands for 1.0. Header 0x10 picks
    // that pair with scale 1, so nibbles of 1 count up 1, 2, 3 to 14. Header 0x02 picks pair 0,
    // which predicts nothing, with scale 4, so nibble 0xF, which is -1, gives -4 each time.
    coefs.a[2] = 2048;
    coefs.a[3] = 0;
    // Frame 1: header 0x10, all nibbles 1; frame 2: header 0x02 with pair 0 zero, all nibbles 0xF.
    std::vector<u8> data = {0x10, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                            0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    PutBytes(kFixtureBase, data);
    u32 start = kFixtureBase * 2; // nibbles
    // A frame is 8 bytes or 16 nibbles, two of them header, and holds 14 samples. Two frames
    // therefore end at nibble 31 and give 28 samples.
    AXVPB *v = Voice(Addr(AX_PB_FORMAT_ADPCM, start, start + 31, 0, false), 1.0f, &coefs);
    AXHostPumpFrames(1);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(left[kDelay + i], i + 1) << i;
    for (int i = 14; i < 28; ++i)
        EXPECT_EQ(left[kDelay + i], -4) << i;
    EXPECT_EQ(v->pb.state, AX_PB_STATE_STOP) << "past the end address without a loop";
    EXPECT_EQ(left[kDelay + 28], 0) << "silent once stopped";
}

// An end address on either nibble of a frame's header ends the voice at that frame's first sample.
TEST_F(AXTest, AnAdpcmEndOnAFrameHeaderEndsAtItsFirstSample)
{
    _AXPBADPCM coefs{};
    coefs.a[2] = 2048;
    std::vector<u8> data = {0x10, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                            0x02, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    PutBytes(kFixtureBase, data);
    const u32 start = kFixtureBase * 2; // nibbles
    // Nibbles 16 and 17 are the two halves of the second frame's header. Either way the voice
    // plays all 14 samples of the first frame and one of the second.
    for (u32 end : {start + 16, start + 17})
    {
        // The samples of the previous round go, so that the indices below count from this voice's
        // start.
        left.clear();
        AXVPB *v = Voice(Addr(AX_PB_FORMAT_ADPCM, start, end, 0, false), 1.0f, &coefs);
        AXHostPumpFrames(1);
        EXPECT_EQ(left[kDelay + 13], 14) << end - start;
        EXPECT_EQ(left[kDelay + 14], -4) << end - start;
        EXPECT_EQ(left[kDelay + 15], 0) << end - start;
        EXPECT_EQ(v->pb.state, AX_PB_STATE_STOP) << end - start;
        AXFreeVoice(v);
    }
}

TEST_F(AXTest, AdpcmMatchesTheEncodersDecodingAndRoundTripsASine)
{
    std::vector<s16> sine = Sine(14 * 100, 1000, 32000, 20000);
    std::vector<u8> frames = testsupport::AdpcmEncode(sine);
    std::vector<s16> reference = testsupport::AdpcmDecode(frames);
    PutBytes(kFixtureBase, frames);
    _AXPBADPCM adpcm{};
    std::memcpy(adpcm.a, testsupport::kAdpcmCoefs, sizeof(adpcm.a));
    u32 start = kFixtureBase * 2;
    // 100 frames of 16 nibbles each; the 1400 samples plus the delay fit in the 10 output frames
    // pumped below.
    u32 last = start + 16 * 100 - 1;
    Voice(Addr(AX_PB_FORMAT_ADPCM, start, last, 0, false), 1.0f, &adpcm);
    AXHostPumpFrames(10);
    double squares = 0;
    for (size_t i = 0; i < sine.size(); ++i)
    {
        // The match with the reference decoder has to be exact; only the comparison with the sine
        // itself allows for coding loss.
        ASSERT_EQ(left[kDelay + i], reference[i]) << i;
        squares += double(left[kDelay + i] - sine[i]) * (left[kDelay + i] - sine[i]);
    }
    // 4-bit ADPCM of a clean tone keeps the error some 40 dB below the signal.
    double rms = std::sqrt(squares / sine.size());
    // The 40 dB is a factor of 100: a sine of amplitude 20000 has an rms of about 14142, so the
    // error must stay below about 141.
    EXPECT_LT(rms, 20000 / std::sqrt(2.0) / 100) << "rms error " << rms;
}

TEST_F(AXTest, LoopingAdpcmReentersWithTheLoopContext)
{
    std::vector<s16> sine = Sine(14 * 4, 700, 32000, 12000);
    std::vector<u8> frames = testsupport::AdpcmEncode(sine);
    PutBytes(kFixtureBase, frames);
    _AXPBADPCM adpcm{};
    std::memcpy(adpcm.a, testsupport::kAdpcmCoefs, sizeof(adpcm.a));
    // The voice starts at nibble 2, past the first header, so the predictor and scale from that
    // header have to be handed over here.
    adpcm.pred_scale = frames[0];
    // Loop back to sample 14: frame 1 past its header. The context is the state before sample 14.
    testsupport::AdpcmState at14 = testsupport::AdpcmStateAt(frames, 14);
    _AXPBADPCMLOOP loop{at14.predScale, at14.yn1, at14.yn2};
    u32 start = kFixtureBase * 2;
    // Nibble 18 is two past the second frame's header at 16, which makes it sample 14. Nibble 63
    // is the last one of the four frames.
    AXVPB *v = Voice(Addr(AX_PB_FORMAT_ADPCM, start + 2, start + 63, start + 18, true), 1.0f, &adpcm);
    AXSetVoiceAdpcmLoop(v, &loop);
    // One frame is enough to see two full loops: 2 + 56 + 2 x 42 = 142 of its 160 samples.
    AXHostPumpFrames(1);
    std::vector<s16> once = testsupport::AdpcmDecode(frames);
    for (int i = 0; i < 56; ++i)
        ASSERT_EQ(left[kDelay + i], once[i]) << i;
    // After the end: samples 14..55 again, decoded from the loop context, not from the state
    // reached at the end.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 14; i < 56; ++i)
            ASSERT_EQ(left[kDelay + 56 + pass * 42 + i - 14], once[i]) << pass << " " << i;
    EXPECT_EQ(v->pb.state, AX_PB_STATE_RUN);
}

TEST_F(AXTest, PcmIsBigEndianScaledByGainAndOneToOneAtRatioOne)
{
    std::vector<s16> ramp(300);
    for (int i = 0; i < 300; ++i)
        ramp[i] = static_cast<s16>(i * 211 - 30000);
    PutPcm(kFixtureBase, ramp);
    u32 start = kFixtureBase / 2; // words
    Voice(Addr(AX_PB_FORMAT_PCM16, start, start + 299, 0, false));
    _AXPBADPCM half{};
    half.gain = 0x400;
    AXVPB *quiet = Voice(Addr(AX_PB_FORMAT_PCM16, start, start + 299, 0, false), 1.0f, &half);
    // Moves this voice to the right side alone, so that both voices can play in the same frames
    // and still be compared separately.
    BOOL level = OSDisableInterrupts();
    quiet->pb.mixerCtrl = AX_PB_MIXCTRL_R;
    quiet->pb.mix.vR = kExact;
    OSRestoreInterrupts(level);
    AXHostPumpFrames(2);
    for (int i = 0; i < 300; ++i)
    {
        ASSERT_EQ(left[kDelay + i], ramp[i]) << i;
        // The halved value is rounded down and not toward zero: -29789 becomes -14895.
        ASSERT_EQ(right[kDelay + i], ramp[i] >> 1) << i;
    }
}

// Frequency of the tone in out from its rising zero crossings.
double MeasureFrequency(const std::vector<s16> &out, size_t from)
{
    double first = -1, last = -1;
    int crossings = 0;
    for (size_t i = from + 1; i < out.size(); ++i)
        if (out[i - 1] < 0 && out[i] >= 0)
        {
            // Places the crossing between the two samples by a straight line: from -3 to 1 it lies
            // three quarters of the way along. Whole sample positions would be too coarse for the
            // tolerance used below.
            double t = double(i - 1) + double(-out[i - 1]) / (out[i] - out[i - 1]);
            if (first < 0)
                first = t;
            last = t;
            ++crossings;
        }
    // A number of crossings spans one period fewer. Crossings at samples 10, 50 and 90 give 2 / 80
    // x 32000 = 800 Hz. At least two are needed, or there is no distance to divide by.
    return (crossings - 1) / (last - first) * AX_SAMPLE_RATE;
}

TEST_F(AXTest, RatioSetsThePitch)
{
    // A 440-Hz tone sampled at 22050 Hz, at the driver's ratios for pitch 4096 and 8192:
    // (pitch × (22050 × 4096 / 32000)) >> 12, over 4096.
    std::vector<s16> tone = Sine(22050 * 5 / 2, 440, 22050, 16000);
    PutPcm(kFixtureBase, tone);
    u32 start = kFixtureBase / 2;
    // Integer division cuts 2822.4 to 2822, which is why the expected pitch is 439.94 Hz and not
    // 440.
    u32 e = 22050 * 4096 / 32000;
    struct
    {
        u32 pitch;
        double hz;
    } cases[] = {{4096, 439.94}, {8192, 879.88}};
    for (const auto &c : cases)
    {
        left.clear();
        AXVPB *v = Voice(Addr(AX_PB_FORMAT_PCM16, start, start + u32(tone.size()) - 1, 0, false),
                         float((c.pitch * e) >> 12) / 4096.0f);
        // 200 frames are one second of output. At the higher pitch that uses about 44100 of the
        // 55125 input samples, so the tone does not run out while it is measured.
        AXHostPumpFrames(200);
        EXPECT_NEAR(MeasureFrequency(left, 8), c.hz, 0.02) << c.pitch;
        if (c.pitch == 4096)
        {
            EXPECT_NEAR(AX_SAMPLE_RATE / c.hz, 72.7, 0.05);
        }
        AXFreeVoice(v);
    }
}

// Between input samples the 4-tap conversion rounds to the nearest value: a tone and its negation
// convert to each other's negation (a floor would put every inexact sample one below).
TEST_F(AXTest, TheFourTapConversionRoundsToTheNearest)
{
    std::vector<s16> tone = Sine(2000, 300, 32000, 9000);
    std::vector<s16> negated(tone.size());
    for (size_t i = 0; i < tone.size(); ++i)
        negated[i] = static_cast<s16>(-tone[i]);
    PutPcm(kFixtureBase, tone);
    // The first tone takes 4000 bytes, so the two do not overlap. These 8192 bytes are the 4096
    // words added to the second voice's addresses.
    PutPcm(kFixtureBase + 8192, negated);
    const u32 start = kFixtureBase / 2;
    const u32 last = u32(tone.size()) - 1;
    // A ratio such as 0.73 makes most output samples fall between two input samples, where
    // rounding matters. The 8 frames use about 934 of the 2000 samples, so neither voice ends
    // early.
    Voice(Addr(AX_PB_FORMAT_PCM16, start, start + last, 0, false), 0.73f);
    AXVPB *other = Voice(Addr(AX_PB_FORMAT_PCM16, start + 4096, start + 4096 + last, 0, false), 0.73f);
    BOOL level = OSDisableInterrupts();
    other->pb.mixerCtrl = AX_PB_MIXCTRL_R;
    other->pb.mix.vR = kExact;
    OSRestoreInterrupts(level);
    AXHostPumpFrames(8);
    int unbalanced = 0;
    int moving = 0;
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Counts the samples that are not silent, so the check on the sums cannot pass on an empty
        // output.
        moving += left[i] != 0;
        unbalanced += left[i] + right[i] != 0;
    }
    EXPECT_GT(moving, 1000);
    EXPECT_LT(unbalanced, moving / 20);
}

// The ratio is held to 0 to 16 times the input rate.
TEST_F(AXTest, TheRatioIsHeldToSixteen)
{
    AXVPB *v = AXAcquireVoice(16, nullptr, 0);
    ASSERT_NE(v, nullptr);
    const struct
    {
        // The stored form has 16 fraction bits: 0.5 becomes 0x8000 and 15.5 becomes 0xF8000. A
        // request of 40 is cut to 16, and a negative one to 0.
        float ratio;
        u32 stored;
    } rows[] = {{40.0f, 16u << 16}, {16.0f, 16u << 16}, {15.5f, 0xF8000u}, {-1.0f, 0u}, {0.5f, 0x8000u}};
    for (const auto &row : rows)
    {
        AXSetVoiceSrcRatio(v, row.ratio);
        EXPECT_EQ(v->pb.src.ratio, row.stored) << row.ratio;
    }
    AXFreeVoice(v);
}

// Ratio 0 (a paused stream) gives silence, not the held sample, and the voice goes on from where
// it stood once its ratio is back.
TEST_F(AXTest, AFrozenVoiceIsSilentAndResumesInPlace)
{
    std::vector<s16> ramp(600);
    // The ramp starts at 1000 and rises, so no input sample is zero and silence cannot be mistaken
    // for data.
    for (int i = 0; i < 600; ++i)
        ramp[i] = static_cast<s16>(i * 50 + 1000);
    PutPcm(kFixtureBase, ramp);
    u32 start = kFixtureBase / 2;
    AXVPB *v = Voice(Addr(AX_PB_FORMAT_PCM16, start, start + 599, 0, false));
    AXHostPumpFrames(1);
    // The held sample would be ramp[157], which is not zero; the frames that follow must not
    // repeat it.
    ASSERT_EQ(left.back(), ramp[kN - 1 - kDelay]);
    AXSetVoiceSrcRatio(v, 0.0f);
    AXHostPumpFrames(3);
    for (size_t i = kN; i < left.size(); ++i)
        ASSERT_EQ(left[i], 0) << i;
    AXSetVoiceSrcRatio(v, 1.0f);
    AXHostPumpFrames(1);
    // Frame 0 ended on ramp[157]. After the three silent frames, frame 4 has to begin with
    // ramp[158], with nothing skipped or played twice.
    for (int i = 0; i < kN; ++i)
        ASSERT_EQ(left[4 * kN + i], ramp[kN + i - kDelay]) << i;
}

TEST_F(AXTest, EachLevelFeedsItsBusUnderItsBitsAndRampsPerSample)
{
    PutPcm(kFixtureBase, std::vector<s16>(400, 16384));
    u32 start = kFixtureBase / 2;
    // Ties a level to its enable bit, its ramp bit, its step and the bus it feeds, by member
    // pointers, so one loop can test all nine. The three main levels share one ramp bit, while the
    // surround level of each auxiliary bus has its own.
    struct Slot
    {
        u32 enable, ramp;
        u16 _AXPBMIX::*level;
        s16 _AXPBMIX::*delta;
        s32 (AXHostBuses::*bus)[kN];
    } slots[] = {
        {AX_PB_MIXCTRL_L, AX_PB_MIXCTRL_LR_RAMP, &_AXPBMIX::vL, &_AXPBMIX::vDeltaL, &AXHostBuses::mainL},
        {AX_PB_MIXCTRL_R, AX_PB_MIXCTRL_LR_RAMP, &_AXPBMIX::vR, &_AXPBMIX::vDeltaR, &AXHostBuses::mainR},
        {AX_PB_MIXCTRL_S, AX_PB_MIXCTRL_LR_RAMP, &_AXPBMIX::vS, &_AXPBMIX::vDeltaS, &AXHostBuses::mainS},
        {AX_PB_MIXCTRL_A_L, AX_PB_MIXCTRL_A_LR_RAMP, &_AXPBMIX::vAuxAL, &_AXPBMIX::vDeltaAuxAL, &AXHostBuses::auxAL},
        {AX_PB_MIXCTRL_A_R, AX_PB_MIXCTRL_A_LR_RAMP, &_AXPBMIX::vAuxAR, &_AXPBMIX::vDeltaAuxAR, &AXHostBuses::auxAR},
        {AX_PB_MIXCTRL_A_S, AX_PB_MIXCTRL_A_S_RAMP, &_AXPBMIX::vAuxAS, &_AXPBMIX::vDeltaAuxAS, &AXHostBuses::auxAS},
        {AX_PB_MIXCTRL_B_L, AX_PB_MIXCTRL_B_LR_RAMP, &_AXPBMIX::vAuxBL, &_AXPBMIX::vDeltaAuxBL, &AXHostBuses::auxBL},
        {AX_PB_MIXCTRL_B_R, AX_PB_MIXCTRL_B_LR_RAMP, &_AXPBMIX::vAuxBR, &_AXPBMIX::vDeltaAuxBR, &AXHostBuses::auxBR},
        {AX_PB_MIXCTRL_B_S, AX_PB_MIXCTRL_B_S_RAMP, &_AXPBMIX::vAuxBS, &_AXPBMIX::vDeltaAuxBS, &AXHostBuses::auxBS},
    };
    for (const Slot &slot : slots)
        for (int bits = 0; bits < 3; ++bits) // 0: level off, 1: on without ramp, 2: on and ramping
        {
            AXVPB *v = Voice(Addr(AX_PB_FORMAT_PCM16, start, start + 399, 0, false), 1.0f);
            // Voice has set the main left level, which would otherwise stay behind and disturb the
            // rows for other levels.
            v->pb.mix = _AXPBMIX{};
            v->pb.mix.*slot.level = 8000;
            v->pb.mix.*slot.delta = 10;
            v->pb.mixerCtrl = (bits ? slot.enable : 0) | (bits == 2 ? slot.ramp : 0);
            v->pb.ve.currentVolume = 16384; // half
            v->pb.ve.currentDelta = 1;
            static AXHostBuses buses;
            std::memset(&buses, 0, sizeof(buses));
            // Renders the one voice straight into the buses, so the numbers are seen before the
            // fold to stereo and the clamp.
            AXHostRenderVoice(v, &buses);
            // Half volume rising by 1 a sample, level 8000 (rising by 10 a sample when ramping):
            // sample 2 is 16384 x 16386/32768 x 8000/32768 = 2000 (8020: 2005), sample 159 is
            // 8271 x 8000/32768 = 2019 (9590: 2420).
            const struct
            {
                int sample;
                s32 plain, ramped;
            } want[] = {{kDelay, 2000, 2005}, {kN - 1, 2019, 2420}};
            for (const auto &w : want)
                EXPECT_EQ((buses.*slot.bus)[w.sample], bits == 0 ? 0 : bits == 1 ? w.plain : w.ramped)
                    << slot.enable << " " << bits << " " << w.sample;
            // The other eight buses must stay silent, which catches a level wired to the wrong
            // bus. With the level off, its own bus is checked as well.
            for (const Slot &other : slots)
                for (int i = 0; i < kN; ++i)
                    if (&other != &slot || bits == 0)
                    {
                        ASSERT_EQ((buses.*other.bus)[i], 0) << slot.enable << " " << bits << " " << i;
                    }
            // The volume moves on by its step for each sample, even when the level is switched
            // off.
            EXPECT_EQ(v->pb.ve.currentVolume, 16384 + kN);
            // With the ramp bit the level ends at 8000 + 10 x 160 = 9600. Without it the step of
            // 10 is ignored.
            EXPECT_EQ(v->pb.mix.*slot.level, bits == 2 ? 8000 + 10 * kN : 8000) << "the level reached is kept";
            AXFreeVoice(v);
        }
}

TEST_F(AXTest, AuxACallbackGetsBusAAndWhatItLeavesIsAddedThenClamped)
{
    PutPcm(kFixtureBase, std::vector<s16>(2000, 20000));
    u32 start = kFixtureBase / 2;
    AXVPB *v = Voice(Addr(AX_PB_FORMAT_PCM16, start, start + 1999, 0, false));
    v->pb.mix.vAuxAL = kExact;
    v->pb.mix.vAuxAR = kExact / 2;
    v->pb.mixerCtrl = AX_PB_MIXCTRL_L | AX_PB_MIXCTRL_A_L | AX_PB_MIXCTRL_A_R;
    // No callback: bus A goes nowhere.
    AXHostPumpFrames(1);
    EXPECT_EQ(left[100], 20000);
    EXPECT_EQ(right[100], 0);

    struct Seen
    {
        s32 a0 = 0, a1 = 0;
        int calls = 0;
        bool locked = false;
    } seen;
    AXRegisterAuxACallback(
        [](s32 **bufs, void *context) {
            auto *s = static_cast<Seen *>(context);
            s->a0 = bufs[0][100];
            s->a1 = bufs[1][100];
            s->locked = OSDisableInterrupts() == 0;
            ++s->calls;
            // The change is made in place. The voice does not feed main right, so the right output
            // is exactly this number.
            bufs[1][100] = 1234; // what is left is mixed in
        },
        &seen);
    left.clear();
    right.clear();
    AXHostPumpFrames(1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_TRUE(seen.locked) << "runs holding the interrupt lock";
    EXPECT_EQ(seen.a0, 20000);
    EXPECT_EQ(seen.a1, 10000);
    EXPECT_EQ(left[100], 32767) << "20000 dry + 20000 from bus A, clamped";
    EXPECT_EQ(right[100], 1234);
    // The callback holds a pointer to seen, which is gone once the case returns.
    AXRegisterAuxACallback(nullptr, nullptr);
}

TEST_F(AXTest, SurroundBusesFoldToStereoByTheMatrixRule)
{
    PutPcm(kFixtureBase, std::vector<s16>(2000, 16384));
    u32 start = kFixtureBase / 2;
    // The bus B rows follow from a sample of 16384: 16384 x 28561 / 32768 gives 14280 on one side,
    // and 16384 x 16061 / 32768 gives 8030 on the other with the opposite sign. Fractions are
    // dropped.
    struct
    {
        u32 mode, ctrl;
        u16 _AXPBMIX::*level;
        s32 wantL, wantR;
    } cases[] = {
        // Stereo: the surround bus at -3 dB (11585 of 16384) goes out of phase through both
        // sides of the matrix (28561 + 16061 of 32768).
        {AX_MODE_STEREO, AX_PB_MIXCTRL_S, &_AXPBMIX::vS, -15775, 15775},
        // Surround matrix: bus B left and right are the surround pair.
        {AX_MODE_SURROUND, AX_PB_MIXCTRL_B_L, &_AXPBMIX::vAuxBL, -14280, 8030},
        {AX_MODE_SURROUND, AX_PB_MIXCTRL_B_R, &_AXPBMIX::vAuxBR, -8030, 14280},
        // Stereo: bus B is a send with no effect behind it.
        {AX_MODE_STEREO, AX_PB_MIXCTRL_B_L, &_AXPBMIX::vAuxBL, 0, 0},
    };
    for (const auto &c : cases)
    {
        AXSetMode(c.mode);
        AXVPB *v = Voice(Addr(AX_PB_FORMAT_PCM16, start, start + 1999, 0, false));
        v->pb.mix.vL = 0;
        v->pb.mix.*c.level = kExact;
        v->pb.mixerCtrl = c.ctrl;
        left.clear();
        right.clear();
        AXHostPumpFrames(1);
        EXPECT_EQ(left[100], c.wantL) << c.mode << " " << c.ctrl;
        EXPECT_EQ(right[100], c.wantR) << c.mode << " " << c.ctrl;
        AXFreeVoice(v);
    }
    // Puts the mode back to stereo for the cases that follow.
    AXSetMode(AX_MODE_STEREO);
}

TEST_F(AXTest, AcquireTakesAFreeVoiceElseDropsTheLowestBelowTheRequest)
{
    // Static, because the drop callback is a plain function pointer and its lambda cannot capture
    // a local.
    static std::vector<std::pair<u32, u32>> dropped; // voice index, user context
    dropped.clear();
    auto drop = [](void *vpb) {
        auto *v = static_cast<AXVPB *>(vpb);
        dropped.push_back({v->index, v->userContext});
    };
    std::vector<AXVPB *> voices;
    for (int i = 0; i < AX_MAX_VOICES; ++i)
    {
        // Voices 10 and 20 get priority 3 and the rest 10, which leaves exactly two candidates for
        // a low request. The context 1000 + i tells later whose voice was dropped.
        AXVPB *v = AXAcquireVoice(i == 10 || i == 20 ? 3 : 10, drop, 1000 + i);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->index, u32(i)) << "the lowest-numbered free voice";
        voices.push_back(v);
    }
    // A voice is taken only from a strictly lower priority, so a request at 3 finds nothing and
    // must not call the drop callback.
    EXPECT_EQ(AXAcquireVoice(3, drop, 1), nullptr) << "nothing below priority 3";
    EXPECT_TRUE(dropped.empty());
    AXVPB *v = AXAcquireVoice(5, drop, 7);
    ASSERT_EQ(v, voices[10]) << "of the two lowest, the lowest-numbered";
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_EQ(dropped[0], std::make_pair(10u, 1010u)) << "the drop callback sees the old owner";
    EXPECT_EQ(v->userContext, 7u);
    EXPECT_EQ(v->priority, 5u);
    // Voice 10 now stands at 5, so voice 20 with its 3 is the lowest left.
    EXPECT_EQ(AXAcquireVoice(31, drop, 8), voices[20]);
    // The lowest priority in use is now the 5 of voice 10, which a request at 5 does not beat.
    EXPECT_EQ(AXAcquireVoice(5, drop, 9), nullptr) << "equal priority is not taken back";
    AXFreeVoice(voices[33]);
    // A free voice goes even to the weakest request, and nobody is dropped for it, so the count
    // stays at 2.
    EXPECT_EQ(AXAcquireVoice(1, drop, 9), voices[33]);
    EXPECT_EQ(dropped.size(), 2u);
}

// A thread that sleeps on a queue woken by the auxiliary callback, and at each wake moves a voice's
// left level on: the frame pump must wait for it every frame. The sleeper holds its work back until
// the pump is waiting for sleepers, or until the next frame's callback shows that the pump went on
// without it, so a pump that did not wait mixes the old level however the threads are scheduled.
struct Sleeper
{
    OSThreadQueue queue;
    OSThread thread;
    AXVPB *voice;
    std::atomic<bool> quit{false};
    std::atomic<int> callbacks{0};
    // A plain int is enough: the sleeper's thread writes it, and the test reads it only after
    // joining that thread.
    int wakes = 0;
};

void *SleeperMain(void *arg)
{
    auto *s = static_cast<Sleeper *>(arg);
    for (;;)
    {
        OSSleepThread(&s->queue);
        const int woken = s->callbacks.load();
        // Ends when the pump is waiting for sleepers, when another callback has come, or when the
        // test wants to finish. The second condition keeps a pump that does not wait from hanging
        // the test.
        while (!s->quit.load() && s->callbacks.load() == woken && HostSchedWaiters(HostSleepersKey()) == 0)
            std::this_thread::yield();
        // The last wake comes from the test and not from a frame, so it must not be counted or
        // change the level.
        if (s->quit.load())
            return nullptr;
        ++s->wakes;
        BOOL level = OSDisableInterrupts();
        s->voice->pb.mix.vL = static_cast<u16>(100 * s->wakes);
        OSRestoreInterrupts(level);
    }
}

TEST_F(AXTest, PumpWaitsForTheWokenThreadToSleepAgain)
{
    PutPcm(kFixtureBase, std::vector<s16>(20000, 16384));
    u32 start = kFixtureBase / 2;
    Sleeper s;
    OSInitThreadQueue(&s.queue);
    s.voice = Voice(Addr(AX_PB_FORMAT_PCM16, start, start + 19999, 0, false));
    s.voice->pb.mix.vL = 0;
    ASSERT_TRUE(OSCreateThread(&s.thread, SleeperMain, &s, nullptr, 0, 1, 0));
    OSResumeThread(&s.thread);
    // The thread has to be on the queue before the first frame. A wakeup with nobody asleep is
    // lost, and the count of wakes would come out one short.
    ASSERT_TRUE(testsupport::Eventually([&] { return __atomic_load_n(&s.queue.sleepers, __ATOMIC_ACQUIRE) != 0; }))
        << "the sleeper never reached its queue";
    AXRegisterAuxACallback(
        [](s32 **, void *context) {
            auto *sleeper = static_cast<Sleeper *>(context);
            ++sleeper->callbacks;
            OSWakeupThread(&sleeper->queue);
        },
        &s);
    AXHostPumpFrames(20);
    AXRegisterAuxACallback(nullptr, nullptr);
    // The sleeper ends before anything is checked; woken only once asleep (or it would sleep on).
    s.quit.store(true);
    while (!OSIsThreadTerminated(&s.thread) && HostSchedWaiters(&s.queue) == 0)
        std::this_thread::yield();
    OSWakeupThread(&s.queue);
    OSJoinThread(&s.thread, nullptr);
    EXPECT_EQ(s.wakes, 20);
    // The callback of a frame sets the level for the next one, so frame 0 still has level 0 and is
    // left out. Frame 3 has level 300: 16384 x 300 / 32768 = 150.
    for (int f = 1; f < 20; ++f)
        ASSERT_EQ(left[f * kN + 50], (16384 * 100 * f) >> 15) << "frame " << f << " has the level of wake " << f;
}

// 48 voices of both formats at assorted ratios, levels and loops, some one-shot.
void StartMixedVoices()
{
    std::vector<s16> tone = Sine(6000, 523, 24000, 9000);
    PutPcm(kFixtureBase, tone);
    std::vector<u8> frames = testsupport::AdpcmEncode(Sine(14 * 400, 311, 22050, 11000));
    // The PCM tone takes 12000 bytes from the base, well short of this offset.
    PutBytes(kFixtureBase + 0x10000, frames);
    _AXPBADPCM adpcm{};
    std::memcpy(adpcm.a, testsupport::kAdpcmCoefs, sizeof(adpcm.a));
    adpcm.pred_scale = frames[0];
    _AXPBADPCM pcm{};
    pcm.gain = 0x800;
    // A fixed seed gives the same draws at each call, which the comparison of two runs depends on.
    u32 seed = 12345;
    auto next = [&seed](u32 range) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % range;
    };
    for (int i = 0; i < 48; ++i)
    {
        AXVPB *v = AXAcquireVoice(1 + next(31), nullptr, u32(i));
        bool isAdpcm = i % 3 == 0;
        bool looping = i % 4 != 1;
        _AXPBADDR addr;
        if (isAdpcm)
        {
            u32 s = (kFixtureBase + 0x10000) * 2;
            // Picks a frame at random and goes two nibbles in, past its header, to its first
            // sample.
            u32 loop = s + 16 * next(100) + 2;
            addr = Addr(AX_PB_FORMAT_ADPCM, s + 2 + 16 * next(50), s + 16 * 400 - 1, loop, looping);
            // The loop context has to be the decoder state just before the loop point. For frame 3
            // the loop is s + 50, 50 / 16 gives 3 again, and the sample is 42.
            testsupport::AdpcmState st = testsupport::AdpcmStateAt(frames, ((loop - s) / 16) * 14);
            _AXPBADPCMLOOP l{st.predScale, st.yn1, st.yn2};
            AXSetVoiceAdpcm(v, &adpcm);
            AXSetVoiceAdpcmLoop(v, &l);
        }
        else
        {
            u32 s = kFixtureBase / 2;
            addr = Addr(AX_PB_FORMAT_PCM16, s + next(1000), s + 5999, s + next(3000), looping);
            AXSetVoiceAdpcm(v, &pcm);
        }
        AXSetVoiceSrcType(v, AX_SRC_TYPE_4TAP);
        // Ratios run from 0.3 to just under 2, so voices are both stretched and squeezed.
        AXSetVoiceSrcRatio(v, 0.3f + float(next(1700)) / 1000.0f);
        AXSetVoiceAddr(v, &addr);
        BOOL level = OSDisableInterrupts();
        v->pb.ve.currentVolume = static_cast<u16>(2000 + next(8000));
        v->pb.ve.currentDelta = static_cast<s16>(next(5)) - 2;
        v->pb.mix.vL = static_cast<u16>(next(32768));
        v->pb.mix.vR = static_cast<u16>(next(32768));
        v->pb.mix.vDeltaL = static_cast<s16>(next(21)) - 10;
        v->pb.mix.vAuxAL = static_cast<u16>(next(20000));
        v->pb.mix.vAuxAR = static_cast<u16>(next(20000));
        v->pb.mixerCtrl = AX_PB_MIXCTRL_L | AX_PB_MIXCTRL_R | AX_PB_MIXCTRL_LR_RAMP | AX_PB_MIXCTRL_A_L |
                          AX_PB_MIXCTRL_A_R;
        OSRestoreInterrupts(level);
        AXSetVoiceState(v, AX_PB_STATE_RUN);
    }
    // An effect on bus A: a fixed gain.
    AXRegisterAuxACallback(
        [](s32 **bufs, void *) {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kN; ++i)
                    bufs[c][i] = bufs[c][i] * 3 / 4;
        },
        nullptr);
}

// Reads four bytes with the lowest first. The top byte is made unsigned before its shift, as a
// value of 0x80 or more would not fit in an int.
u32 Le32(const u8 *p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (u32(p[3]) << 24);
}

TEST_F(AXTest, FortyEightVoicesRenderTheSameTwiceAndTheWavFileHoldsThem)
{
    StartMixedVoices();
    AXHostPumpFrames(200);
    // Copies are kept, because left and right are cleared and filled again by the second run.
    std::vector<s16> firstLeft = left, firstRight = right;
    ASSERT_EQ(firstLeft.size(), 200u * kN);
    int loud = 0;
    for (s16 x : firstLeft)
        loud += std::abs(x) > 1000;
    // Two silent runs would also compare equal, so the mix has to be clearly audible first.
    EXPECT_GT(loud, 10000) << "the voices are heard";

    // Again from the start, this time into a WAV file.
    AXQuit();
    // The process id keeps test processes running side by side from writing to the same file.
    std::string file = testing::TempDir() + "ax_test_" + std::to_string(getpid()) + ".wav";
    HostOptions saved = HostGetOptions();
    HostOptions options = saved;
    options.audio = HostAudioOutput::Wav;
    options.audioFile = file;
    HostSetOptions(options);
    AIHostClose(); // the output opens at the first AIInit: an earlier one's goes
    AIInit(nullptr);
    EXPECT_EQ(AIHostOutput(), HostAIOutput::Wav);
    AXInit();
    left.clear();
    right.clear();
    StartMixedVoices();
    AXHostPumpFrames(200);
    // The file is closed before it is read back, so that all of it has been written.
    AIHostClose();
    HostSetOptions(saved);
    EXPECT_EQ(left, firstLeft);
    EXPECT_EQ(right, firstRight);

    std::FILE *f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    // One byte more than the 44 of the header and the 128000 of sound, so that a file that is too
    // long shows up in the count read.
    std::vector<u8> bytes(44 + 200 * kN * 4 + 1);
    size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    std::remove(file.c_str());
    ASSERT_EQ(got, 44u + 200 * kN * 4);
    EXPECT_EQ(std::memcmp(bytes.data(), "RIFF", 4), 0);
    // The RIFF size leaves out the first 8 bytes, so it is the sound data plus 36.
    EXPECT_EQ(Le32(&bytes[4]), 36u + 200 * kN * 4);
    EXPECT_EQ(std::memcmp(&bytes[8], "WAVEfmt ", 8), 0);
    EXPECT_EQ(Le32(&bytes[16]), 16u);
    // Reads two 16-bit fields at once: the format code in the low half and the channel count in
    // the high half.
    EXPECT_EQ(Le32(&bytes[20]), 1u | (2u << 16)) << "PCM, two channels";
    EXPECT_EQ(Le32(&bytes[24]), 32000u);
    // Bytes per second: 32000 frames of 4 bytes.
    EXPECT_EQ(Le32(&bytes[28]), 128000u);
    EXPECT_EQ(Le32(&bytes[32]), 4u | (16u << 16)) << "4-byte frames of 16 bits";
    EXPECT_EQ(std::memcmp(&bytes[36], "data", 4), 0);
    EXPECT_EQ(Le32(&bytes[40]), 200u * kN * 4);
    for (size_t i = 0; i < firstLeft.size(); ++i)
    {
        const u8 *p = &bytes[44 + 4 * i];
        // The file stores samples low byte first, left before right, unlike the sound data in
        // auxiliary RAM.
        ASSERT_EQ(s16(p[0] | (p[1] << 8)), firstLeft[i]) << i;
        ASSERT_EQ(s16(p[2] | (p[3] << 8)), firstRight[i]) << i;
    }
}
} // namespace ax_test
