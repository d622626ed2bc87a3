// Voices and playback control: bank patches played through the driver and rendered with the
// frame pump, handles, stealing, patch-key groups and the controls.
#include "host/ax.h"
#include "snd_fixture.h"
#include "sound/snd_bank.h"
#include "sound/snd_drv.h"
#include "sound/snd_voice.h"
#include "support/bank_writer.h"

#include <cstring>
#include <deque>
#include <vector>

namespace snd_voice_test
{
using sndtest::SoundTest;
using testsupport::BankWriter;
using testsupport::SndPatch;
using testsupport::SndSample;
using testsupport::SndTimbre;

// One pumped frame carries this many stereo pairs. The half second counted for 100 pumps at 32 kHz
// further down makes it 160 pairs, or 5 ms.
const int kN = AX_SAMPLES_PER_FRAME;

// Banks are handed to the driver by address, so mBanks is emptied only after the base TearDown has
// run. Tests that look at rendered sound use StartStereo; the others call Start and read the voice
// tables directly.
class SndVoice : public SoundTest
{
  protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The reservation also bounds the capture: Tap drops a frame that would exceed the
        // capacity, so its insert never reallocates. That leaves room for at least 256 pumped
        // frames.
        mOut.reserve(2 * kN * 256);
    }
    void TearDown() override
    {
        // The tap holds this fixture as its context, so it is removed before anything it writes to
        // is torn down.
        AXHostSetFrameTap(nullptr, nullptr);
        SoundTest::TearDown();
        mBanks.clear();
    }
    void StartStereo()
    {
        Snd::outputmode = Snd::OUTPUTMODE_STEREO;
        Start();
        // Installed after Start, so that mOut holds just what the test pumps: 20 pumped frames
        // leave 2 * 20 * kN samples.
        AXHostSetFrameTap(Tap, this);
    }
    static void Tap(const s16 *stereo, u32, void *context)
    {
        auto *self = static_cast<SndVoice *>(context);
        if (self->mOut.size() + 2 * kN <= self->mOut.capacity())
            self->mOut.insert(self->mOut.end(), stereo, stereo + 2 * kN);
    }
    int Add(BankWriter &w)
    {
        std::vector<uint8_t> b = w.Bytes();
        // 64-bit words give the bank 8-byte alignment, which a byte vector does not promise. The
        // count rounds up with at least a word to spare: 100 bytes take 100 / 8 + 2 = 14 words, or
        // 112 bytes.
        mBanks.emplace_back(b.size() / 8 + 2);
        memcpy(mBanks.back().data(), b.data(), b.size());
        int h = -1;
        // A function that returns a value cannot use ASSERT, so a failed add is recorded here and
        // the test runs on with whatever h holds.
        EXPECT_GT(SNDbankadd(&h, reinterpret_cast<BANKVER5 *>(mBanks.back().data())), 0);
        return h;
    }
    static SNDPLAYOPTS Opts()
    {
        SNDPLAYOPTS po;
        SNDplaysetdef(&po);
        return po;
    }
    int PlayLocked(int bank, int patch, SNDPLAYOPTS po)
    {
        // The play call runs inside the driver's critical section. The options come by value, so
        // the caller's copy stays as it was; the result is a handle, or a negative error.
        SNDSYS_entercritical();
        int h = SNDBANK_play(bank, patch, &po);
        SNDSYS_leavecritical();
        return h;
    }
    // Interleaved output: pair i has its left sample at 2 * i and its right at 2 * i + 1.
    std::vector<int16_t> mOut;
    std::deque<std::vector<uint64_t>> mBanks;
};

// A sawtooth in steps of 733 that wraps within -10000..9999: sample 0 is -10000, sample 1 is
// -9267, sample 27 is 9791 and sample 28 wraps to -9476. Neighbours differ widely, so a shift by
// one sample shows at once. The product fits an int for the lengths used here, up to 64000.
std::vector<int16_t> Wave(int n)
{
    std::vector<int16_t> s(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        s[static_cast<size_t>(i)] = static_cast<int16_t>((i * 733) % 20000 - 10000);
    return s;
}

// Builds one patch whose timbres each get their own sample with the same wave. The writer is
// returned unserialised, so a test can still alter it before Add.
BankWriter Bank(int timbres, int frames, bool loop = false)
{
    BankWriter w;
    SndPatch p;
    for (int t = 0; t < timbres; ++t)
    {
        SndSample s;
        s.channels.push_back(Wave(frames));
        if (loop)
        {
            s.sustainstart = 0;
            // The loop end is inclusive: the last frame is frames - 1.
            s.sustainend = frames - 1;
        }
        p.timbres.push_back(SndTimbre().Sample(w.AddSample(s)));
    }
    w.AddPatch(p);
    return w;
}

// ---- through the driver ----

TEST_F(SndVoice, TwoTimbrePatchStartsBothAndStopStopsBoth)
{
    StartStereo();
    BankWriter w = Bank(2, 8000);
    int bank = Add(w);
    int h = PlayLocked(bank, 0, Opts());
    ASSERT_GE(h, 0);
    std::vector<int> playing;
    // The handle names a single voice, so both layers have to be found by scanning for status 1,
    // playing.
    for (int v = 0; v < sndgs.voicestotal; ++v)
        if (sndgs.chan[v].status == 1)
            playing.push_back(v);
    ASSERT_EQ(playing.size(), 2u);
    const CHANPUB &a = sndgs.chan[playing[0]], &b = sndgs.chan[playing[1]];
    EXPECT_NE(a.patchkey, 0);
    EXPECT_EQ(a.patchkey, b.patchkey);
    // The handle returned is the last layer's, its master of the group.
    EXPECT_EQ(sndgs.chan[h & 0xFF].ismaster, 1);
    EXPECT_NE(snddrv.voice[playing[0]].paxvpb, nullptr);
    EXPECT_NE(snddrv.voice[playing[1]].paxvpb, nullptr);
    // 8000 frames last 250 ms at 32 kHz and four pumps take 20 ms, so both layers are still
    // sounding when the stop comes.
    AXHostPumpFrames(4);
    SNDSYS_entercritical();
    // SNDstop reports the voice index, the low byte of the handle, and ends the other layer
    // through the shared patchkey.
    EXPECT_EQ(SNDstop(h), h & 0xFF);
    SNDSYS_leavecritical();
    for (int v : playing)
    {
        EXPECT_EQ(sndgs.chan[v].status, 0) << v;
        EXPECT_EQ(snddrv.voice[v].paxvpb, nullptr) << v;
    }
    EXPECT_EQ(SNDVOICEI_get(h), SNDERR_INVPARAM);
    // Outside its key and velocity zones a patch starts nothing.
    SNDPLAYOPTS po = Opts();
    // Add copied the bytes, so these edits affect only the bank added next. Each one shuts out one
    // of the two layers; with neither left, the play as a whole fails.
    w.patches[0].timbres[0].Int(3, 70);
    w.patches[0].timbres[1].Int(2, 10);
    int narrow = Add(w);
    EXPECT_EQ(PlayLocked(narrow, 0, po), SNDERR_NOVOICEORMEM);
    int started = 0;
    for (int v = 0; v < sndgs.voicestotal; ++v)
        started += sndgs.chan[v].status == 1;
    EXPECT_EQ(started, 0);
}

TEST_F(SndVoice, BankSampleRendersAsItsPcmAtUnity)
{
    StartStereo();
    BankWriter w = Bank(1, 4000);
    int bank = Add(w);
    SNDPLAYOPTS po = Opts();
    po.azimuth = 0x4000; // straight right: the full level on one side
    int h = PlayLocked(bank, 0, po);
    ASSERT_GE(h, 0);
    int v = h & 0xFF;
    // 4096 is unity pitch and comes out as a source ratio of 0x10000, one input sample per output
    // sample. The comparison below depends on that.
    EXPECT_EQ(sndgs.chan[v].finalpitch, 4096);
    EXPECT_EQ(snddrv.voice[v].paxvpb->pb.src.ratio, 0x10000u);
    // 20 frames use 20 * 160 = 3200 of the 4000 samples, so the sound does not run out within the
    // window compared.
    AXHostPumpFrames(20);
    std::vector<int16_t> in = Wave(4000);
    ASSERT_EQ(mOut.size(), 2u * 20 * kN);
    // The levels land after the first mixer update; the conversion trails its input by two.
    int mismatches = 0;
    for (size_t i = 4 * kN; i < 20 * kN; ++i)
    {
        // The right side may differ by 2 for rounding while the left must be exactly zero.
        // Counting gives one failure in place of thousands.
        mismatches += std::abs(mOut[2 * i + 1] - in[i - 2]) > 2;
        mismatches += mOut[2 * i] != 0;
    }
    EXPECT_EQ(mismatches, 0);
}

// ---- handles and allocation ----

TEST_F(SndVoice, ReusedVoiceInvalidatesTheOldHandle)
{
    Start();
    int h1 = -1, h2 = -1;
    // The last two arguments are a half-open range of voices: 5, 6 leaves voice 5 as the sole
    // candidate.
    int v = SNDVOICEI_alloc(1, 10, &h1, 5, 6);
    ASSERT_EQ(v, 5);
    EXPECT_EQ(SNDVOICEI_get(h1), 5);
    SNDVOICEI_free(5);
    ASSERT_EQ(SNDVOICEI_alloc(1, 10, &h2, 5, 6), 5);
    EXPECT_EQ(h1 & 0xFF, h2 & 0xFF);
    // The low byte is the voice and the bits above it count its uses, so the next handle is 256
    // higher: 0x0105 would be followed by 0x0205. That difference is how a stale handle is told
    // apart.
    EXPECT_EQ(h2 - h1, 256);
    EXPECT_EQ(SNDVOICEI_get(h1), SNDERR_INVPARAM);
    EXPECT_EQ(SNDVOICEI_get(h2), 5);
}

TEST_F(SndVoice, StealingByPriorityAndAge)
{
    Start();
    struct Case
    {
        int flag;
        int priorities[3]; // voices 0, 1, 2, allocated in that order (older first)
        int request;
        int stolen; // -1: none
    } cases[] = {
        {0, {50, 40, 40}, 50, 1},                                // lower priority, the older of equals
        {0, {50, 50, 50}, 50, -1},                               // equal ones only with the flag
        {1, {50, 50, 50}, 50, 0},                                // oldest first
        {1, {60, 50, 70}, 50, 1},                                //
        {0, {101, 120, 101}, 127, -1},                           // above 100 never
        {0, {100, 101, 100}, 127, 0},                            // 100 still can be
        {0, {30, 20, 10}, 5, -1},      {0, {30, 20, 10}, 25, 2}, // the lowest priority first
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.flag << " " << c.request);
        sndgs.sso.set.stealequalpriorityvoices = static_cast<uint8_t>(c.flag);
        int handles[3];
        for (int v = 0; v < 3; ++v)
        {
            // Moving the tick between allocations gives each voice its own age; with equal ages
            // "the older" would mean nothing.
            sndgs.audiotick = sndgs.audiotick + 1;
            ASSERT_EQ(SNDVOICEI_alloc(1, c.priorities[v], &handles[v], v, v + 1), v);
        }
        sndgs.audiotick = sndgs.audiotick + 1;
        int h = -1;
        // The three voices in the range are busy, so this request can succeed only by stealing.
        int m = SNDVOICEI_alloc(1, c.request, &h, 0, 3);
        EXPECT_EQ(m, c.stolen < 0 ? SNDERR_NOVOICEORMEM : c.stolen);
        // Exactly the stolen voice's old handle must go dead; the other two stay valid.
        for (int v = 0; v < 3; ++v)
            EXPECT_EQ(SNDVOICEI_get(handles[v]) >= 0, v != c.stolen) << v;
        for (int v = 0; v < 3; ++v)
            SNDVOICEI_free(v);
    }
}

// Among the free voices the one freed longest ago is taken.
TEST_F(SndVoice, TheVoiceFreedLongestAgoIsTakenFirst)
{
    Start();
    const uint32_t freed[3] = {30, 10, 20};
    for (int v = 0; v < 3; ++v)
        sndgs.chan[v].timestamp = freed[v];
    int h = -1;
    // Times 30, 10, 20 make voice 1 the first choice. Once it is taken, voice 2 is next, and voice
    // 0, freed last, is left alone.
    EXPECT_EQ(SNDVOICEI_alloc(1, 50, &h, 0, 3), 1);
    EXPECT_EQ(SNDVOICEI_alloc(1, 50, &h, 0, 3), 2);
    for (int v = 1; v < 3; ++v)
        SNDVOICEI_free(v);
}

TEST_F(SndVoice, GroupMasterIsHeldUntilItsLastLayerEnds)
{
    Start();
    int h[3];
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(SNDVOICEI_alloc(1, 10, &h[i], i, i + 1), i);
    for (int i = 0; i < 3; ++i)
    {
        // The group is put together by hand: one patchkey for the three, with the last voice as
        // master, as in a group started from a patch.
        sndgs.chan[i].patchkey = 9;
        sndgs.chan[i].ismaster = i == 2;
    }
    SNDVOICEI_free(2); // the master ends first: held
    EXPECT_EQ(sndgs.chan[2].status, 2);
    // Callers hold the master's handle, so it has to stay valid while another layer of the group
    // still sounds.
    EXPECT_EQ(SNDVOICEI_get(h[2]), 2);
    SNDVOICEI_free(0);
    EXPECT_EQ(sndgs.chan[0].status, 0);
    EXPECT_EQ(sndgs.chan[2].status, 2);
    SNDVOICEI_free(1); // the last layer takes the held master with it
    EXPECT_EQ(sndgs.chan[1].status, 0);
    EXPECT_EQ(sndgs.chan[2].status, 0);
}

// ---- controls ----

TEST_F(SndVoice, ControlsAndTheirMendedErrors)
{
    StartStereo();
    BankWriter w = Bank(1, 64000);
    int bank = Add(w);
    // The critical section is held across the control calls and released just for the pumping.
    SNDSYS_entercritical();
    SNDPLAYOPTS po = Opts();
    int h = SNDBANK_play(bank, 0, &po);
    ASSERT_GE(h, 0);
    int v = h & 0xFF;
    _AXVPB *vpb = snddrv.voice[v].paxvpb;
    ASSERT_NE(vpb, nullptr);
    // An unchanged pitch multiplier touches nothing.
    EXPECT_EQ(SNDpitchmult(h, 8192), v);
    // A marker value: had the unchanged multiplier been applied again, the ratio would have been
    // rewritten. The return value 0 also tells "no change" from the voice index that a change
    // returns.
    vpb->pb.src.ratio = 12345;
    EXPECT_EQ(SNDpitchmult(h, 8192), 0);
    EXPECT_EQ(vpb->pb.src.ratio, 12345u);
    // Back to unity before the time check below; at 8192 the sample would be used up at twice the
    // rate.
    EXPECT_EQ(SNDpitchmult(h, 4096), v);
    EXPECT_EQ(vpb->pb.src.ratio, 0x10000u);
    EXPECT_EQ(SNDvol(h, 64), v);
    EXPECT_EQ(SNDCTRL_getprogvol(h), 64);
    EXPECT_FLOAT_EQ(sndgs.chan[v].programmedVol, 64 / 127.0f);
    EXPECT_EQ(SNDfxlevel(h, 0, 100), v);
    EXPECT_FLOAT_EQ(sndgs.chan[v].pFxVolume[0].fxLevel, 100 / 127.0f);
    EXPECT_EQ(SNDfxlevel(h, 1, 100), SNDERR_INVPARAM);
    SNDSYS_leavecritical();
    // 100 frames * 160 = 16000 samples played, 48000 left, which is 1.5 s at 32 kHz.
    AXHostPumpFrames(100);
    SNDSYS_entercritical();
    // 64000 frames at 32 kHz less half a second played: about 150 hundredths.
    int left = SNDtimeremaining(h);
    EXPECT_GE(left, 145);
    EXPECT_LE(left, 152);
    EXPECT_EQ(SNDCTRL_timemult(h, 100), 0);
    // The request for 100 was raised to 2048, the floor for this multiplier.
    EXPECT_EQ(sndgs.chan[v].timemult, 2048);
    SNDstop(h);
    const int invalid = h;
    EXPECT_EQ(SNDstop(invalid), SNDERR_INVPARAM);
    EXPECT_EQ(SNDvol(invalid, 1), SNDERR_INVPARAM);
    EXPECT_EQ(SNDpitchmult(invalid, 1), SNDERR_INVPARAM);
    EXPECT_EQ(SND3dpos(invalid, 0, 0), SNDERR_INVPARAM);
    EXPECT_EQ(SNDCTRL_drylevel(invalid, 1), SNDERR_INVPARAM);
    EXPECT_EQ(SNDfxlevel(invalid, 0, 1), SNDERR_INVPARAM);
    EXPECT_EQ(SNDCTRL_lowpass(invalid, 1), SNDERR_INVPARAM);
    EXPECT_EQ(SNDCTRL_timemult(invalid, 4096), SNDERR_INVPARAM);
    EXPECT_EQ(SNDCTRL_getprogvol(invalid), SNDERR_INVPARAM);
    EXPECT_EQ(SNDtimeremaining(invalid), SNDERR_INVPARAM);
    SNDSYS_leavecritical();
}

// A key above the timbre's base key and the bend range count in semitones of 100 cents.
TEST_F(SndVoice, KeyAndBendRangeAreSemitones)
{
    Start();
    BankWriter w;
    SndPatch p;
    SndSample s;
    s.channels.push_back(Wave(3200));
    p.timbres.push_back(SndTimbre().Int(10, 2).Sample(w.AddSample(s))); // bend range 2 semitones
    w.AddPatch(p);
    int bank = Add(w);
    SNDPLAYOPTS po = Opts();
    po.keynum = 72; // an octave above the base key 60
    int h = PlayLocked(bank, 0, po);
    ASSERT_GE(h, 0);
    const CHANPUB &m = sndgs.chan[h & 0xFF];
    // (72 - 60) keys * 100 = 1200 cents; the bend range of 2 becomes 200 the same way.
    EXPECT_EQ(m.initialdetune, 1200);
    EXPECT_EQ(m.bendrange, 200);
}

TEST_F(SndVoice, LoopingSoundHasNoTimeRemaining)
{
    StartStereo();
    BankWriter w = Bank(1, 3000, true);
    int bank = Add(w);
    int h = PlayLocked(bank, 0, Opts());
    ASSERT_GE(h, 0);
    AXHostPumpFrames(4);
    SNDSYS_entercritical();
    // This error differs from the one for a dead handle: the voice is still playing, but a looped
    // sample has no end to count towards.
    EXPECT_EQ(SNDtimeremaining(h), SNDERR_INVDATAFORMAT);
    SNDSYS_leavecritical();
}

TEST_F(SndVoice, BankEnvelopeSegmentsEndTheSound)
{
    Start();
    // The sample loops, so nothing but the envelope can end the voice.
    BankWriter w = Bank(1, 64000, true);
    // Tag 25's payload points 6 bytes on, at the user-data payload holding two big-endian
    // segments: 2 ticks at 127, then 3 ticks down to 0.
    testsupport::BeWriter env;
    env.U32(2).U32(127).U32(3).U32(0);
    // The 6 is made up of tag 25's own 4 payload bytes and the 2 bytes ahead of tag 20's payload.
    // It holds only while the two tags stay adjacent and the value stays 4 bytes wide.
    w.patches[0].timbres[0].Int(9, 2).Int(25, 6, 4).Bytes(20, env.Data());
    int bank = Add(w);
    int h = PlayLocked(bank, 0, Opts());
    ASSERT_GE(h, 0);
    int v = h & 0xFF;
    EXPECT_EQ(sndgs.chan[v].envduration, 2);
    // Eight frames must outlast the first segment's 2 ticks without using up the 5 ticks of both;
    // the eight after them must finish the rest.
    AXHostPumpFrames(2 * 4);
    EXPECT_EQ(sndgs.chan[v].curenvelope, 1);
    EXPECT_EQ(sndgs.chan[v].status, 1);
    AXHostPumpFrames(2 * 4);
    EXPECT_EQ(sndgs.chan[v].status, 0);
    EXPECT_EQ(SNDVOICEI_get(h), SNDERR_INVPARAM);
}

TEST_F(SndVoice, PlayRefusesBadBanksAndPatches)
{
    Start();
    BankWriter w = Bank(1, 100);
    // The header claims two patches while one is written, which leaves slot 1 with a zero offset.
    // Index 2 then tests the first number past the count.
    w.numpatches = 2;
    int bank = Add(w);
    SNDPLAYOPTS po = Opts();
    EXPECT_EQ(SNDBANK_play(bank + 1, 0, &po), SNDERR_INVPARAM);
    EXPECT_EQ(SNDBANK_play(bank, 1, &po), SNDERR_INVPARAM); // offset 0
    EXPECT_EQ(SNDBANK_play(bank, 2, &po), SNDERR_INVPARAM);
    EXPECT_EQ(SNDBANK_play(bank, -1, &po), SNDERR_INVPARAM);
}

TEST_F(SndVoice, GlobalEffectsProcessorLifecycle)
{
    Start();
    int before = sndgs.mm->nummallocs;
    Snd::GlobalFxProcessor *fx = nullptr;
    ASSERT_EQ(Snd::GlobalFxProcessor::CreateInstance(Snd::DEVICE_MAIN, 1, &fx), Snd::RESULT_OK);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->Data().fxBusTag, 0x46584253);
    EXPECT_EQ(fx->Data().busId, 1);
    EXPECT_EQ(fx->Data().fxBusOutputLevel[5], 1.0f);
    EXPECT_EQ(fx->Data().isReset, 1);
    int params = 0;
    EXPECT_EQ(fx->SetCustom(&params), Snd::RESULT_OK);
    EXPECT_EQ(fx->Data().isReset, 0);
    EXPECT_EQ(fx->Reset(), Snd::RESULT_OK);
    EXPECT_EQ(fx->Data().isReset, 1);
    EXPECT_EQ(fx->Release(), Snd::RESULT_OK);
    // Release must give back whatever CreateInstance allocated, so the allocation count returns to
    // its starting value.
    EXPECT_EQ(sndgs.mm->nummallocs, before);
}
} // namespace snd_voice_test
