/*
 * Checks the sound library's helpers one by one: speaker tables, fixed-point maths, the volume and
 * pitch of a voice, the tag reader with the patch converter built on it, and lists, buffers and
 * voice queries. Most cases compare with numbers worked out by hand, with 4096 as pitch ratio 1.0
 * and 0x10000 as a full turn of azimuth. Speaker and patch tests set up only a heap and a channel
 * layout, while tests that touch voice records call Start() first. Patch tests build their input
 * byte by byte with BeWriter and read the converted records back from the fixture.
 */
#include "snd_fixture.h"
#include "sound/snd_util.h"
#include "support/be_writer.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace snd_util_test
{
using sndtest::SoundTest;
using testsupport::BeWriter;

class SndSpeakers : public SoundTest
{
  protected:
    // A speaker table for output channels without starting the library.
    void Layout(int channels)
    {
        // The order matters: the table is allocated from the heap, and the speaker positions
        // follow from the channel count and feed the table. Calling this again sets up a new heap
        // along with the new layout.
        HeapOnly(kHeapSize);
        sndgs.sso.set.outputchannels = static_cast<uint8_t>(channels);
        Snd::gTotalOutputChannels = static_cast<uint8_t>(channels);
        SNDI_spkrconfig();
        SNDI_precalcaztospkrvol();
        // A failed assertion only leaves Layout(), not the test that called it.
        ASSERT_NE(sndaztospkr_buf, nullptr);
    }
};

// The two gains keep roughly constant power: 180² + 180² and 236² + 98² both come close to 255². A
// source behind the listener gets the same gains as one in front.
TEST_F(SndSpeakers, StereoPanLaw)
{
    Layout(2);
    EXPECT_EQ(Snd::gFoldDownTarget, Snd::FOLDDOWNTARGET_STEREO);
    struct Case
    {
        int azimuth;
        int right, left; // channel 0 is the right speaker
    } cases[] = {
        {0, 180, 180}, {0x4000, 255, 0}, {0x8000, 180, 180}, {0xC000, 0, 255}, {0x2000, 236, 98},
    };
    for (const Case &c : cases)
    {
        // The table has one entry per 256 azimuth units, so the upper byte is the index: 0x2000 is
        // step 32, or 45 degrees.
        int step = c.azimuth >> 8;
        EXPECT_EQ(sndaztospkr[0][step], c.right) << c.azimuth;
        EXPECT_EQ(sndaztospkr[1][step], c.left) << c.azimuth;
        float gains[6] = {};
        EXPECT_EQ(SNDI_aztospkrvol(c.azimuth, gains), step);
        EXPECT_FLOAT_EQ(gains[0], c.right / 255.0f);
    }
    // Pan 64 is straight ahead, 0 is hard left at 0xC000 and 127 ends one unit short of 0x4000.
    EXPECT_EQ(SNDI_pantoazimuth(64), 0);
    EXPECT_EQ(SNDI_pantoazimuth(0), 49152);
    EXPECT_EQ(SNDI_pantoazimuth(127), 16383);
    // A stereo source on stereo output sits hard left and hard right.
    EXPECT_EQ(sndgs.srcchancfg3d[1][0], 0xC000);
    EXPECT_EQ(sndgs.srcchancfg3d[1][1], 0x4000);
}

TEST_F(SndSpeakers, LayoutsByChannelCount)
{
    Layout(1);
    EXPECT_EQ(Snd::gFoldDownTarget, Snd::FOLDDOWNTARGET_MONO);
    EXPECT_EQ(sndaztospkr[0][77], 127);
    Layout(4);
    EXPECT_EQ(Snd::gFoldDownTarget, Snd::FOLDDOWNTARGET_QUAD);
    EXPECT_EQ(Snd::gSpeakerPositions[3], 315.0f);
    // Straight ahead lies between the front-left speaker (315) and the front-right (45).
    EXPECT_EQ(sndaztospkr[0][0], 180);
    EXPECT_EQ(sndaztospkr[3][0], 180);
    EXPECT_EQ(sndaztospkr[1][128], 180);
    EXPECT_EQ(sndaztospkr[2][128], 180);
    // The first index is the source's channel count minus one, the second its channel. On four
    // outputs a stereo source sits at 315 degrees (0xE000), not at the 270 of stereo output, and
    // the last channel of four goes to 135 degrees (0x6000).
    EXPECT_EQ(sndgs.srcchancfg3d[1][0], 0xE000);
    EXPECT_EQ(sndgs.srcchancfg3d[4][1], 0);
    EXPECT_EQ(sndgs.srcchancfg3d[3][3], 0x6000);
}

TEST_F(SndSpeakers, DefaultAzimuthsFromTheFoldDownTable)
{
    Start();
    CHANPUB &m = sndgs.chan[0];
    // Voice 0 acts as the master of a four-channel sound, and its voices[] names the voices whose
    // azimuths are to be set, itself included.
    m.numchan = 4;
    for (int i = 0; i < 4; ++i)
        m.voices[i] = static_cast<int16_t>(i);
    Snd::Util::SetDefaultAzimuths(&m); // quad target
    // In degrees: 315, 45, 225 and 135, which is front left, front right, rear left, rear right.
    const uint16_t expected[] = {224 * 256, 32 * 256, 160 * 256, 96 * 256};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sndgs.chan[i].azimuth, expected[i]);
}

// 1200 cents double the ratio. The expected values are the integer results of the library's own
// approximation: 100 cents give 4336, where 4096 x 2^(1/12) is about 4339.6, so they cannot be
// replaced by exact powers of two.
TEST(SndMaths, DetuneToRatio)
{
    const std::pair<int, int> table[] = {{1200, 8192}, {0, 4096},     {-1200, 2048}, {600, 5792},
                                         {-600, 2904}, {2400, 16384}, {100, 4336}};
    for (auto [cents, ratio] : table)
        EXPECT_EQ(iSNDdetunetolinear(cents), ratio) << cents;
    // More than 33 octaves down, which leaves nothing of 4096 in whole numbers.
    EXPECT_EQ(iSNDdetunetolinear(-40000), 0);
    EXPECT_GT(iSNDdetunetolinear(32767), 0) << "a large detune saturates instead of overflowing";
}

TEST(SndMaths, PrimesAndRoots)
{
    // 32000 x 10 / 1000 = 320, and the next prime above that is 331.
    EXPECT_EQ(SNDI_findprime(32000, 10), 331);
    // The target is 32000 x 50 / 1000 = 1600; the result is 16 x 97, a multiple of 16 with a prime
    // factor, below the target.
    EXPECT_EQ(SNDI_findmult16(32000, 50), 1552);
    EXPECT_EQ(SNDI_findprime(0, 0), 3);
    // The root is rounded down, so 99 still gives 9.
    EXPECT_EQ(SNDI_cheapsqrt(99), 9);
    EXPECT_EQ(SNDI_cheapsqrt(100), 10);
    EXPECT_NEAR(SNDI_rootof1plusx(0.21f), 1.1f, 1e-4);
}

TEST(SndMaths, SineAndCosine)
{
    const float pi = 3.14159265f;
    // Angles outside the basic range are first reduced by whole turns, also from the negative
    // side: -7 pi is the same angle as pi, and 9 pi / 2 the same as pi / 2.
    EXPECT_NEAR(SNDI_sin(-7 * pi), SNDI_sin(pi), 1e-5);
    EXPECT_NEAR(SNDI_sin(9 * pi / 2), 1.0f, 1e-4);
    EXPECT_NEAR(SNDI_cos(-2 * pi), 1.0f, 1e-4);
    // The series serves the filters' angles, up to half a turn.
    for (float x = 0; x <= pi; x += 0.37f)
    {
        EXPECT_NEAR(SNDI_sin(x), std::sin(x), 2e-3) << x;
        EXPECT_NEAR(SNDI_cos(x), std::cos(x), 2e-3) << x;
    }
}

TEST(SndMaths, RandRange)
{
    SNDI_randomseed(7);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(randrange(0), 0);
    // The same seed is set before each run, so equal results show that a range of 100000 is
    // treated exactly like 65536, the cap.
    SNDI_randomseed(7);
    std::vector<int> capped;
    for (int i = 0; i < 50; ++i)
        capped.push_back(randrange(100000));
    SNDI_randomseed(7);
    for (int v : capped)
    {
        EXPECT_EQ(randrange(65536), v);
        // Results may be negative; the range bounds their magnitude.
        EXPECT_LE(std::abs(v), 65536);
    }
}

// ---- volume and pitch of a voice ----

using SndVoiceMaths = SoundTest;

TEST_F(SndVoiceMaths, VolumeWithLfoAndTable)
{
    Start();
    static SCALINGTABLE lfo, table;
    for (int i = 0; i < 128; ++i)
    {
        lfo.xlate[i] = 127;
        // An inverted table, so a lookup that is skipped or uses the wrong index gives a clearly
        // different volume.
        table.xlate[i] = static_cast<int8_t>(127 - i);
    }
    lfo.xlate[3] = 64;
    CHANPUB &c = sndgs.chan[0];
    c.builtinvol = 127;
    c.programmedVol = 0.5f;
    c.envvol = 127 << 16;
    iSNDcalcvol(0);
    EXPECT_FLOAT_EQ(c.finalvol, 0.5f);
    c.pvollfo = &lfo;
    c.curvollfoentry = 3;
    iSNDcalcvol(0);
    // The LFO entry scales the volume by 64/127, which brings 0.5 down to about 0.252.
    EXPECT_FLOAT_EQ(c.finalvol, 0.5f * 64 / 127);
    // The table's entry for 32 (0.252 x 127, rounded) is 95: a factor of 95/127, never above 1.
    c.pvoltable = &table;
    // The master volume is applied after the table. The table's entry replaces the product it was
    // looked up with, so 0.252 does not appear in the expected value again.
    Snd::gMasterVol = 0.5f;
    iSNDcalcvol(0);
    EXPECT_FLOAT_EQ(c.finalvol, 95.0f / 127.0f * 0.5f);
}

TEST_F(SndVoiceMaths, PitchFromDetuneBendAndLfo)
{
    Start();
    static SCALINGTABLE bend;
    for (int i = 0; i < 128; ++i)
        bend.xlate[i] = static_cast<int8_t>(i);
    bend.xlate[10] = 127;
    CHANPUB &c = sndgs.chan[1];
    c.initialdetune = 600;
    c.progpitch = 8192; // an octave up
    iSNDcalcpitch(1);
    EXPECT_EQ(c.detunepitch, 5792);
    // The cached detune ratio and the programmed pitch are multiplied: 5792 x 8192 / 4096 = 11584.
    EXPECT_EQ(c.finalpitch, 11584);
    // The cached ratio stays until it is cleared.
    c.initialdetune = 0;
    iSNDcalcpitch(1);
    EXPECT_EQ(c.detunepitch, 5792);
    // Zero marks the cache as empty. Code that changes the detune, bend or LFO inputs has to clear
    // it, or the next calculation keeps the old ratio.
    c.detunepitch = 0;
    c.bendrange = 1200;
    c.pitchbend = 10; // the table maps it to 127: (127 - 64) x 1200 / 64 = 1181 cents
    c.pbendtable = &bend;
    iSNDcalcpitch(1);
    EXPECT_EQ(c.detunepitch, iSNDdetunetolinear(1181));
    // A pitch LFO swings about its entry 64: entry 0 at depth 1200 is an octave down.
    static const SCALINGTABLE lfo = {};
    c.detunepitch = 0;
    // Turns the bend off again so that the LFO alone decides the ratio; the programmed pitch of
    // 8192 does not enter detunepitch.
    c.bendrange = 0;
    c.ppitchlfo = &lfo;
    c.curpitchlfoentry = 5;
    c.pitchlfodepth = 1200;
    iSNDcalcpitch(1);
    EXPECT_EQ(c.detunepitch, 2048);
}

// ---- tags and patches ----

TEST(SndTags, BigEndianNumbers)
{
    // The first byte carries the sign whatever the length, so 0xFF alone is -1 and 255 needs a
    // leading zero byte. Three bytes 80 00 01 give -0x800000 + 1.
    const struct
    {
        std::vector<uint8_t> bytes;
        int value;
    } table[] = {
        {{0xFF, 0xFE}, -2},
        {{0xFF}, -1},
        {{0x00, 0xFF}, 255},
        {{0x80, 0x00, 0x01}, -0x7FFFFF},
        {{0xFF, 0xFF, 0xFF, 0xFE}, -2},
        {{0x12, 0x34, 0x56, 0x78}, 0x12345678},
    };
    for (const auto &row : table)
        EXPECT_EQ(SNDI_getb(row.bytes.data(), static_cast<int>(row.bytes.size())), row.value);
}

// A tag is an id, a size byte and that many data bytes. The exceptions are the filler 0xFC, which
// is skipped, 0xFD and the end mark 0xFF, which have no size, and a size byte of 0xFF, which
// announces a 32-bit size.
TEST(SndTags, ReadsFillersSizesAndEnd)
{
    BeWriter w;
    w.U8(0xFC).U8(0xFC).U8(0x84).U8(0x02).U16(24000); // filler, then tag 0x84
    w.U8(0xFD);                                       // no data
    w.U8(0x14).U8(0xFF).U32(5).Text("abcd");          // long size form
    w.U8(0xFF);
    SNDTAGINFO t = {};
    t.ptag = w.Data().data();
    t.pend = w.Data().data() + w.Size();
    ASSERT_EQ(SNDI_gettag(&t), 1);
    EXPECT_EQ(t.tagtype, 0x84);
    EXPECT_EQ(t.tagval, 24000);
    ASSERT_EQ(SNDI_gettag(&t), 1);
    EXPECT_EQ(t.tagtype, 0xFD);
    ASSERT_EQ(SNDI_gettag(&t), 1);
    EXPECT_EQ(t.tagtype, 0x14);
    // Four letters and the terminating zero.
    EXPECT_EQ(t.tagsize, 5u);
    EXPECT_STREQ(reinterpret_cast<const char *>(t.tagptr), "abcd");
    EXPECT_EQ(SNDI_gettag(&t), 0);
    EXPECT_EQ(SNDI_gettag(&t), 0) << "the position stays on the end";
    EXPECT_EQ(t.tagtype, 0xFF);

    // A size past the stream's end stops the reader.
    BeWriter cut;
    // Announces nine data bytes where only two follow. The type -1 tells this apart from a regular
    // end, which leaves 0xFF.
    cut.U8(0x84).U8(0x09).U16(1);
    SNDTAGINFO u = {};
    u.ptag = cut.Data().data();
    u.pend = u.ptag + cut.Size();
    EXPECT_EQ(SNDI_gettag(&u), 0);
    EXPECT_EQ(u.tagtype, -1);
}

class SndPatch : public SoundTest
{
  protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        // The converter needs a heap for the data it copies and a speaker layout for the default
        // azimuths; four outputs give 0xE000 and 0x2000 for stereo.
        HeapOnly(kHeapSize);
        Snd::gTotalOutputChannels = 4;
        SNDI_spkrconfig();
    }
    int Convert(const BeWriter &w, void *bank = nullptr)
    {
        // Kept in a member so that record pointers into the patch stay usable after the call,
        // until the next Convert().
        mBytes = w.Data();
        return SNDI_patchtohdr(bank, reinterpret_cast<const TAGGEDPATCH *>(mBytes.data()), &sf, &sa, &sd, &generic,
                               static_cast<uint32_t>(mBytes.size()));
    }
    std::vector<uint8_t> mBytes;
    SNDSAMPLEFORMAT sf;
    SNDSAMPLEATTR sa;
    SNDSAMPLEDESC sd;
    // Neither of the two values the converter writes, so a missing write is noticed.
    uint8_t generic = 9;
};

TEST_F(SndPatch, EmptyPatchGetsDefaults)
{
    BeWriter w;
    // A header and the end tag, nothing between: whatever the records hold afterwards comes from
    // the converter's defaults.
    w.U16(0x5054).U8(4).U8(0).U8(0xFF);
    ASSERT_EQ(Convert(w), 0);
    EXPECT_EQ(generic, 0);
    EXPECT_EQ(sf.samplerate, 24000);
    EXPECT_EQ(sf.channels, 1);
    EXPECT_EQ(sf.samplerep, 7);
    EXPECT_EQ(sa.rendermode, 512);
    EXPECT_EQ(sa.vol, 127);
    EXPECT_EQ(sa.pan, 64);
    EXPECT_EQ(sa.platformver, 2);
    EXPECT_EQ(sa.azimuth[0], 0);
    EXPECT_EQ(sd.totalframes, 0);
}

TEST_F(SndPatch, TagsFillTheRecords)
{
    static unsigned char bank[64];
    BeWriter w;
    w.U16(0x5054).U8(4).U8(0);
    w.U8(130).U8(1).U8(2);             // channels
    w.U8(132).U8(2).U16(48000);        // sample rate
    w.U8(133).U8(4).U32(100000);       // frames
    w.U8(6).U8(1).U8(9);               // priority
    w.U8(140).U8(2).U16(0x24);         // render mode: software, offsets into the bank
    w.U8(136).U8(1).U8(16);            // channel 0 at 16
    w.U8(137).U8(1).U8(48);            // channel 1 at 48
    w.U8(157).U8(2).U16(0x1000);       // azimuth of channel 1
    w.U8(152).U8(3).U8(1).U8(2).U8(3); // time-stretch data of channel 0
    for (int i = 0; i < 6; ++i)
        w.U8(20).U8(1).U8(0xA0 + i); // user data: only four are kept
    w.U8(0xFF);
    ASSERT_EQ(Convert(w, bank), 0);
    EXPECT_EQ(sf.channels, 2);
    EXPECT_EQ(sf.samplerate, 48000);
    EXPECT_EQ(sd.totalframes, 100000);
    EXPECT_EQ(sa.priority, 9);
    EXPECT_EQ(sa.rendermode, 0x24);
    EXPECT_EQ(sd.psamples[0], bank + 16);
    EXPECT_EQ(sd.psamples[1], bank + 48);
    EXPECT_EQ(sa.azimuth[0], 0xE000);
    // The tag's azimuth is an offset added to the default for the channel, not a replacement.
    EXPECT_EQ(sa.azimuth[1], 0x2000 + 0x1000);
    ASSERT_NE(sa.ptsdata[0], nullptr);
    EXPECT_EQ(sa.tsdatasize[0], 3);
    EXPECT_EQ(static_cast<uint8_t *>(sa.ptsdata[0])[2], 3);
    // Two more user data tags than there are places: the first four are kept in order and the rest
    // are ignored without an error.
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE(sa.puserdata[i], nullptr);
        EXPECT_EQ(*static_cast<const uint8_t *>(sa.puserdata[i]), 0xA0 + i);
    }
    // The time-stretch data is a heap copy that belongs to whoever asked for the conversion, so it
    // has to be freed here.
    SNDMEMI_free(sa.ptsdata[0]);
}

TEST_F(SndPatch, AuxiliaryRamAddressMovesEveryChannel)
{
    BeWriter w;
    w.U16(0x5054).U8(4).U8(0);
    w.U8(130).U8(1).U8(2);
    w.U8(140).U8(2).U16(0x200);
    w.U8(136).U8(2).U16(0x100);
    w.U8(137).U8(2).U16(0x900);
    w.U8(138).U8(4).U32(0x40000);
    w.U8(0xFF);
    ASSERT_EQ(Convert(w), 0);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sd.psamples[0]), 0x40000u);
    // The lowest channel offset is moved to the given address and the distances are kept: 0x40000
    // + (0x900 - 0x100). These are addresses in the other memory and must not be read through.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(sd.psamples[1]), 0x40800u);
}

// A generic header switches to other tag numbers and defaults: channels are tag 128 and the rate
// is tag 130, which in the platform form means channels. The same bytes therefore cannot be read
// without knowing the header.
TEST_F(SndPatch, GenericHeader)
{
    BeWriter w;
    w.Text("GSTR", false).U8(1).U8(0).U8(0).U8(0);
    w.U8(20).U8(2).U16(0xBEEF);
    w.U8(0xFF);
    ASSERT_EQ(Convert(w), 0);
    EXPECT_EQ(generic, 1);
    EXPECT_EQ(sf.channels, 1);
    EXPECT_EQ(sf.samplerate, 48000);
    EXPECT_EQ(sf.samplerep, 10);
    EXPECT_EQ(sa.rendermode, 4);
    EXPECT_EQ(sa.platformver, 3);
    EXPECT_EQ(sa.userdatasize[0], 2);

    BeWriter stereo;
    stereo.Text("GSTR", false).U8(1).U8(0).U8(0).U8(0);
    stereo.U8(128).U8(1).U8(2).U8(130).U8(2).U16(22050).U8(131).U8(2).U16(999);
    stereo.U8(0xFE).U8(128).U8(1).U8(5); // nothing after 0xFE is read
    ASSERT_EQ(Convert(stereo), 0);
    EXPECT_EQ(sf.channels, 2);
    EXPECT_EQ(sf.samplerate, 22050);
    EXPECT_EQ(sd.totalframes, 999);
    EXPECT_EQ(sa.azimuth[1], 0x2000);
}

// All four refusals use the data format code -7: data cut short, a missing end tag, and channel
// counts on either side of the allowed range.
TEST_F(SndPatch, BadPatchesAreRefused)
{
    BeWriter cut; // a tag running past the patch
    cut.U16(0x5054).U8(4).U8(0).U8(133).U8(4).U16(1);
    EXPECT_EQ(Convert(cut), -7);
    BeWriter unended; // no end tag
    unended.U16(0x5054).U8(4).U8(0).U8(6).U8(1).U8(2);
    EXPECT_EQ(Convert(unended), -7);
    BeWriter channels; // seven channels
    channels.U16(0x5054).U8(4).U8(0).U8(130).U8(1).U8(7).U8(0xFF);
    EXPECT_EQ(Convert(channels), -7);
    BeWriter none; // generic, no channels
    none.Text("GSTR", false).U32(0).U8(128).U8(1).U8(0).U8(0xFF);
    EXPECT_EQ(Convert(none), -7);
    // The converter gives back whatever it allocated before it found the fault.
    EXPECT_EQ(sndgs.mm->nummallocs, 0) << "nothing is left allocated";
}

// ---- lists and buffers ----

TEST(SndLists, PushPopRemove)
{
    SNDLINKLIST list;
    SNDLINKI_init(&list);
    SNDLINKNODE a, b, c;
    SNDLINKI_push(&list, &b);
    SNDLINKI_push(&list, &a);
    // The order is now a, b, c: push puts a node in front, pushtail behind. The links live in the
    // nodes themselves, so the list allocates nothing.
    SNDLINKI_pushtail(&list, &c);
    EXPECT_EQ(list.items, 3);
    EXPECT_EQ(list.phead, &a);
    EXPECT_EQ(list.ptail, &c);
    SNDLINKI_remove(&list, &c);
    EXPECT_EQ(list.ptail, &b);
    EXPECT_EQ(SNDLINKI_pop(&list), &a);
    EXPECT_EQ(SNDLINKI_pop(&list), &b);
    // Popping the last node must clear the tail as well as the head, or a later pushtail would
    // link to a node that has left.
    EXPECT_EQ(SNDLINKI_pop(&list), nullptr);
    EXPECT_EQ(list.items, 0);
    EXPECT_EQ(list.ptail, nullptr);
}

using SndBuffers = SoundTest;

TEST_F(SndBuffers, ReallocDoublesAndKeepsContents)
{
    HeapOnly(kHeapSize);
    void *buf = nullptr;
    int capacity = 0;
    ASSERT_TRUE(Snd::Util::ReallocBuf(&buf, &capacity, 3, 4));
    EXPECT_EQ(capacity, 3);
    memcpy(buf, "abcdefghijk", 12);
    ASSERT_TRUE(Snd::Util::ReallocBuf(&buf, &capacity, 10, 4));
    // The capacity is doubled until the request fits: 3, 6, 12. It counts elements, so the buffer
    // is 12 x 4 = 48 bytes and byte 47 is the last of the zeroed new part.
    EXPECT_EQ(capacity, 12);
    EXPECT_EQ(memcmp(buf, "abcdefghijk", 12), 0);
    EXPECT_EQ(static_cast<char *>(buf)[47], 0);
    void *same = buf;
    ASSERT_TRUE(Snd::Util::ReallocBuf(&buf, &capacity, 12, 4));
    EXPECT_EQ(buf, same);
    // 4 MB cannot be had from this heap; the failure leaves the old buffer in place, and it still
    // belongs to the caller.
    EXPECT_FALSE(Snd::Util::ReallocBuf(&buf, &capacity, 1 << 20, 4));
    EXPECT_EQ(buf, same);
    SNDMEMI_free(buf);
    // One free is enough to empty the heap, so growing released the earlier, smaller buffer.
    EXPECT_EQ(sndgs.mm->nummallocs, 0);
}

using SndQueries = SoundTest;

// The DSP voices take indexes 0 to 47 and the software voices follow from 48. A held voice, status
// 2, counts as in use just like a playing one.
TEST_F(SndQueries, VoicesInUseAndOver)
{
    Start();
    sndgs.chan[2].status = 1;      // DSP voice
    sndgs.chan[48 + 1].status = 2; // software voice, held
    sndgs.chan[48 + 1].handle = 0x300 | 49;
    sndgs.chan[48 + 1].ismaster = 1;
    SNDPROFVOICES v;
    EXPECT_EQ(SNDPROFILE_voices(&v), 2);
    EXPECT_EQ(v.currentdsp, 1);
    EXPECT_EQ(v.currentmaincpu, 1);
    EXPECT_EQ(SNDover(0x300 | 49), 0);
    // The same voice number with another serial: the handle is compared as a whole, so an old
    // handle reads as over although its voice is busy with a newer sound.
    EXPECT_EQ(SNDover(0x400 | 49), 1);
    EXPECT_EQ(SNDover(-1), 1);
}
} // namespace snd_util_test
