#include "menus/vidra_mad.h"

#include "support/movie_writer.h"
#include "support/vidra_memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vidra_mad_test
{
using testsupport::MadBitstreamWriter;
using testsupport::MadPayload;
using Coef = MadBitstreamWriter::Coefficient;

constexpr uint32_t kPeriod = 2184500; // 33.33 ms in 16.16: 30 frames a second

std::vector<uint8_t> MadChunk(const char tag[4], int w, int h, int q, const std::vector<uint8_t> &bits)
{
    testsupport::MovieFileWriter f;
    f.Chunk(tag, MadPayload(w, h, kPeriod, q, bits));
    return f.Data();
}

// A key frame of flat macroblocks: each block's DC byte from dc(mb, block).
template <typename Dc> std::vector<uint8_t> FlatKey(int w, int h, Dc dc, const char tag[4] = "MADk")
{
    MadBitstreamWriter b;
    int mb = 0;
    for (int y = 0; y < h; y += 16)
        for (int x = 0; x < w; x += 16, ++mb)
        {
            if (tag[3] != 'k')
                b.IntraInInter();
            for (int j = 0; j < 6; ++j)
                b.Block(dc(mb, j));
        }
    return MadChunk(tag, w, h, 1, b.Finish());
}

uint32_t Fnv(const uint8_t *p, size_t n)
{
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i)
        h = (h ^ p[i]) * 16777619u;
    return h;
}

class MadCodec : public testing::Test
{
  protected:
    testsupport::VidraTestMemory memory;
    testsupport::VidraChunkFeed feed;
    Vidra::CODEC_IDATA idata = feed.IData();
    Vidra::DECODER decoder{&idata};

    void Start()
    {
        Vidra::CHUNK *first = feed.Take();
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(decoder.ChooseCodec(Vidra::MAD_CODEC_create(), first), Vidra::CODEC::INIT_OK);
    }
    Vidra::FRAME *Next(unsigned int goal)
    {
        return decoder.GetFrame(goal);
    }
    static uint8_t Y(const Vidra::FRAME *f, int x, int y) { return f->m_Picture.planes[0][y * f->m_Picture.strides[0] + x]; }
    static uint8_t Cb(const Vidra::FRAME *f, int x, int y) { return f->m_Picture.planes[1][y * f->m_Picture.strides[1] + x]; }
    static uint8_t Cr(const Vidra::FRAME *f, int x, int y) { return f->m_Picture.planes[2][y * f->m_Picture.strides[2] + x]; }
    static uint32_t Hash(const Vidra::FRAME *f)
    {
        return Fnv(f->m_Picture.planes[0], size_t(f->m_Picture.width) * f->m_Picture.height * 3 / 2);
    }
};

TEST(MadTables, BuiltTablesHoldTheMarkersTheClipWrapAndTheFactors)
{
    Vidra::madinit();
    EXPECT_EQ(Vidra::clipbiastbl[0], 128);
    EXPECT_EQ(Vidra::clipbiastbl[127], 255);
    EXPECT_EQ(Vidra::clipbiastbl[200], 255);
    EXPECT_EQ(Vidra::clipbiastbl[256], 0);   // -256
    EXPECT_EQ(Vidra::clipbiastbl[511], 127); // -1
    EXPECT_EQ(Vidra::clipbiastbl[384], 0);   // -128
    EXPECT_EQ(Vidra::clipbiastbl[385], 1);   // -127
    EXPECT_EQ(Vidra::madvlctbl1[0] & 0xFF, Vidra::MAD_NINE_ZEROS);
    for (int i = 1; i < 8; ++i)
        EXPECT_EQ(Vidra::madvlctbl1[i] & 0xFF, Vidra::MAD_SIX_ZEROS) << i;
    for (int i = 8; i < 16; ++i)
        EXPECT_EQ(Vidra::madvlctbl1[i] & 0xFF, Vidra::MAD_ESCAPE) << i;
    for (int i = 256; i < 384; ++i)
        EXPECT_EQ(Vidra::madvlctbl1[i] & 0xFF, Vidra::MAD_END_OF_BLOCK) << i;
    // Every 9-bit prefix is a code or a marker; after six or nine zeros every prefix that some
    // code has (a 1 within the next three bits) is filled.
    for (int i = 0; i < 512; ++i)
        EXPECT_NE(Vidra::madvlctbl1[i] & 0xFF, 0u) << i;
    for (int i = 32; i < 256; ++i)
    {
        EXPECT_NE(Vidra::madvlctbl3[i] & 0xFF, 0u) << i;
        EXPECT_NE(Vidra::madvlctbl2[i] & 0xFF, 0u) << i;
    }
    // "11" + sign: run 0, level 1 in three bits; "0100" + 1: run 0, level -2 in five.
    EXPECT_EQ(Vidra::madvlctbl1[0x180], (1u << 22) | 3u);
    EXPECT_EQ(Vidra::madvlctbl1[0x90], (uint32_t(-2) << 22) | 5u); // 0100 + sign 1
    EXPECT_EQ(Vidra::madvlctbl4[0], 1u);
    EXPECT_EQ(Vidra::madvlctbl4[32], (1u << 22) | 6u);
    EXPECT_EQ(Vidra::madvlctbl4[63], (uint32_t(-1) << 22) | 6u);
    EXPECT_EQ(Vidra::idctprescale[0], 8192);
    EXPECT_EQ(Vidra::idctprescale[1], 5906);
    Vidra::MAD_initdecode(nullptr, nullptr, 0, 3);
    EXPECT_EQ(Vidra::madquant[0], 65536);
    EXPECT_EQ(Vidra::madquant[1], int((int64_t(3 * 16 << 13) * 5906 + 32768) >> 16));
}

TEST(MadTables, TransformOfADcOnlyBlockIsFlat)
{
    Vidra::madinit();
    int in[64] = {}, out[128];
    in[0] = 40 << 16;
    Vidra::idctcompute(in, out, 16);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(out[r * 16 + c], 40 << 16);
}

TEST_F(MadCodec, KeyFrameOfFlatBlocksGivesClippedDcPlus128InEveryPlane)
{
    // Luma blocks -128, 0, 50, 127; Cb -20, Cr 90.
    const int dcs[6] = {-128, 0, 50, 127, -20, 90};
    feed.Add(FlatKey(16, 16, [&](int, int j) { return dcs[j]; }));
    Start();
    Vidra::FRAME *f = Next(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Y(f, 0, 0), 0);
    EXPECT_EQ(Y(f, 7, 7), 0);
    EXPECT_EQ(Y(f, 8, 0), 128);
    EXPECT_EQ(Y(f, 15, 7), 128);
    EXPECT_EQ(Y(f, 0, 8), 178);
    EXPECT_EQ(Y(f, 15, 15), 255);
    EXPECT_EQ(Cb(f, 3, 5), 108);
    EXPECT_EQ(Cr(f, 7, 7), 218);
    EXPECT_FLOAT_EQ(decoder.GetFrameRate(), 1000.0f / (float(kPeriod) / 65535.0f));
    EXPECT_FALSE(Vidra::MAD_damaged());
    decoder.ReleaseFrame(f);
}

// Golden frames: 16 x 16 and 32 x 32 streams covering the three modes, escape -1, a delta-0 copy,
// motion (-1, -1) and the clip-index wrap; the hashes were recorded from this decoder, the pixel
// checks are derived from the codec's rules.
TEST_F(MadCodec, GoldenThirtyTwoSquareStreamThroughTheThreeModes)
{
    const int w = 32, h = 32;
    // Key: every block flat at a value of its own, so motion shows at block edges.
    feed.Add(FlatKey(w, h, [](int mb, int j) { return -100 + mb * 40 + j * 7; }));
    // "m": macroblock 0 "01" copying blocks 0 and 5 with deltas 0 and 3, the rest coded flat;
    // macroblock 1 "01" with no mask bits (motion, then all six coded: DC 10 with escape -1 at
    // run 0); macroblock 2 "00" coded with AC codes; macroblock 3 copied with motion (-1, -1) and
    // delta 0, reading across the other macroblocks' edges.
    MadBitstreamWriter m;
    const int zero[6] = {0, 0, 0, 0, 0, 0};
    m.MaskHead(0x21, 0, 0);
    for (int j = 0; j < 6; ++j)
    {
        if (j == 0)
            m.Delta(0);
        else if (j == 5)
            m.Delta(3);
        else
            m.Block(j * 5);
    }
    m.MaskHead(0, 2, 2);
    for (int j = 0; j < 6; ++j)
        m.Block(10, {Coef{0, -1, true}});
    m.IntraInInter();
    for (int j = 0; j < 6; ++j)
        m.Block(-30, {Coef{0, 1}, Coef{1, 1}, Coef{0, 2}, Coef{2, 1}, Coef{0, 3}, Coef{1, 2}});
    m.CopyAll(-1, -1, zero);
    feed.Add(MadChunk("MADm", w, h, 2, m.Finish()));
    // "e": the clip wrap: DC 127 and a large escape coefficient at q 4.
    MadBitstreamWriter e;
    e.IntraInInter();
    for (int j = 0; j < 6; ++j)
        e.Block(127, {Coef{0, 511, true}});
    for (int mb = 1; mb < 4; ++mb)
    {
        const int one[6] = {1, 1, 1, 1, 1, 1};
        e.CopyAll(0, 0, one);
    }
    feed.Add(MadChunk("MADe", w, h, 4, e.Finish()));
    Start();

    Vidra::FRAME *k = Next(0);
    ASSERT_NE(k, nullptr);
    std::vector<uint8_t> key(k->m_Picture.planes[0], k->m_Picture.planes[0] + w * h * 3 / 2);
    auto keyY = [&](int x, int y) { return key[size_t(std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1))]; };
    auto keyCb = [&](int x, int y) {
        return key[size_t(w * h + std::clamp(y, 0, h / 2 - 1) * (w / 2) + std::clamp(x, 0, w / 2 - 1))];
    };
    decoder.ReleaseFrame(k);

    Vidra::FRAME *f = Next(1);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(Vidra::MAD_damaged());
    // Motion (-1, -1) at the bottom-right macroblock; chroma moves by (-1, -1) too.
    for (int y = 16; y < 32; ++y)
        for (int x = 16; x < 32; ++x)
            ASSERT_EQ(Y(f, x, y), keyY(x - 1, y - 1)) << x << "," << y;
    for (int y = 8; y < 16; ++y)
        for (int x = 8; x < 16; ++x)
            ASSERT_EQ(Cb(f, x, y), keyCb(x - 1, y - 1)) << x << "," << y;
    // Macroblock 0: block 0 a delta-0 copy, Cr a copy + 2 x 3; block 1 coded flat at 5 + 128.
    EXPECT_EQ(Y(f, 0, 0), keyY(0, 0));
    EXPECT_EQ(Y(f, 7, 7), keyY(7, 7));
    EXPECT_EQ(Y(f, 8, 0), 133);
    EXPECT_EQ(Cr(f, 0, 0), key[size_t(w * h * 5 / 4)] + 6);
    // Escape -1 on a DC of 10: not flat, centred near 138.
    EXPECT_NE(Y(f, 16, 0), Y(f, 23, 0));
    EXPECT_NEAR((Y(f, 16, 0) + Y(f, 23, 7)) / 2.0, 138, 2);
    EXPECT_EQ(Hash(f), 0xe5ae9cc5u) << std::hex << Hash(f);
    decoder.ReleaseFrame(f);

    Vidra::FRAME *g = Next(2);
    ASSERT_NE(g, nullptr);
    // A sample whose value runs past 255 + 128 wraps into the low half of the clip table: some
    // samples of the wrapped block read 0 next to ones at 255, where clamping would give 255.
    int zeros = 0, full = 0;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
        {
            zeros += Y(g, x, y) == 0;
            full += Y(g, x, y) == 255;
        }
    EXPECT_GT(zeros, 0);
    EXPECT_GT(full, 0);
    // "e" copies from the reference ("m"), delta 1: + 2.
    EXPECT_EQ(Y(g, 31, 31), std::min(255, int(Y(f, 31, 31)) + 2));
    EXPECT_EQ(Hash(g), 0x7e1d2fcdu) << std::hex << Hash(g);
    decoder.ReleaseFrame(g);
    EXPECT_EQ(Next(3), nullptr);
}

TEST_F(MadCodec, GoldenSixteenSquareFlatBlockAndEscape)
{
    MadBitstreamWriter b;
    b.Block(-5);                               // flat
    b.Block(0, {Coef{0, -1, true}});           // escape -1 at position 1
    b.Block(0, {Coef{3, 2}, Coef{5, 1, true}}); // run 3 level 2, escape run 5 level 1
    b.Block(60, {Coef{0, 1}});
    b.Block(0, {Coef{8, 200, true}, Coef{5, -150, true}, Coef{0, 90, true}, Coef{4, 60, true}});
    b.Block(0);
    feed.Add(MadChunk("MADk", 16, 16, 6, b.Finish()));
    Start();
    Vidra::FRAME *f = Next(0);
    ASSERT_NE(f, nullptr);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Y(f, x, y), 123);
    EXPECT_EQ(Hash(f), 0x36b44787u) << std::hex << Hash(f);
    decoder.ReleaseFrame(f);
}

// Skip rules: more than 2 ahead goes to the next "MADk" (releasing a key frame in hand too); 1 or
// 2 ahead skips only "MADe" chunks. Each chunk is flat at 10 x its index, so the frame shows
// which chunk was decoded.
TEST_F(MadCodec, SkipRulesChooseTheNextKeyOrSkipOnlyEFrames)
{
    const char *tags[] = {"MADk", "MADe", "MADe", "MADm", "MADe", "MADk", "MADe", "MADm", "MADk"};
    for (int i = 0; i < 9; ++i)
        feed.Add(FlatKey(16, 16, [i](int, int) { return i * 10; }, tags[i]));
    Start();
    auto shown = [&](Vidra::FRAME *f) { return (Y(f, 0, 0) - 128) / 10; };
    Vidra::FRAME *f = Next(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(shown(f), 0);
    decoder.ReleaseFrame(f);
    // Chunk 1 taken as frame 2; goal 4 is 2 ahead: chunks 1 and 2 ("e") skipped, 3 ("m") decoded.
    f = Next(4);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(shown(f), 3);
    decoder.ReleaseFrame(f);
    // Chunk 4 ("e") taken as frame 5; goal 6 is 1 ahead: it is skipped and the key 5 decoded.
    f = Next(6);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(shown(f), 5);
    decoder.ReleaseFrame(f);
    // Chunk 6 ("e") taken as frame 7; goal 8 is 1 ahead: skipped; chunk 7 is an "m": decoded.
    f = Next(8);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(shown(f), 7);
    decoder.ReleaseFrame(f);
    // The key 8 taken as frame 9; 3 ahead: the search releases even the key in hand and stops
    // at the end of the stream, which reads as a key.
    EXPECT_EQ(Next(12), nullptr);
    EXPECT_EQ(feed.released, 9);
}

TEST_F(MadCodec, MoreThanTwoAheadSkipsEvenAnMFrameToTheNextKey)
{
    const char *tags[] = {"MADk", "MADm", "MADm", "MADm", "MADk", "MADm"};
    for (int i = 0; i < 6; ++i)
        feed.Add(FlatKey(16, 16, [i](int, int) { return i * 10; }, tags[i]));
    Start();
    Vidra::FRAME *f = Next(0);
    decoder.ReleaseFrame(f);
    f = Next(5); // chunk 1 taken as frame 2: 3 ahead
    ASSERT_NE(f, nullptr);
    EXPECT_EQ((Y(f, 0, 0) - 128) / 10, 4);
    decoder.ReleaseFrame(f);
}

TEST_F(MadCodec, InterFrameFirstDecodesCopiesFromGreyAndEdgeMotionIsClamped)
{
    MadBitstreamWriter b;
    const int deltas[6] = {0, 5, 0, 10, -3, 0};
    b.CopyAll(-16, -16, deltas);
    feed.Add(MadChunk("MADm", 16, 16, 1, b.Finish()));
    MadBitstreamWriter c;
    const int none[6] = {0, 0, 0, 0, 0, 0};
    c.CopyAll(16, 16, none);
    feed.Add(MadChunk("MADm", 16, 16, 1, c.Finish()));
    Start();
    Vidra::FRAME *f = Next(0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Y(f, 0, 0), 128);
    EXPECT_EQ(Y(f, 8, 0), 138);
    EXPECT_EQ(Cb(f, 0, 0), 122);
    decoder.ReleaseFrame(f);
    f = Next(1);
    ASSERT_NE(f, nullptr);
    // Motion past the bottom-right reads the last row and column (block 3's 148).
    EXPECT_EQ(Y(f, 0, 0), 148);
    EXPECT_EQ(Y(f, 8, 0), 148);
    EXPECT_EQ(Cb(f, 0, 0), 122);
    decoder.ReleaseFrame(f);
}

// "01" + mask: bit j of the mask copies block j (bit 0 the top-left luma block, bit 5 Cr); the
// other blocks are coded.
TEST_F(MadCodec, TheMaskOfAPartlyCopiedMacroblockCountsFromTheFirstBlock)
{
    const int keyDc[6] = {-100, -60, -20, 20, 60, 100};
    feed.Add(FlatKey(16, 16, [&](int, int j) { return keyDc[j]; }));
    MadBitstreamWriter m;
    m.MaskHead(0x06, 0, 0); // blocks 1 and 2
    for (int j = 0; j < 6; ++j)
    {
        if (j == 1 || j == 2)
            m.Delta(0);
        else
            m.Block(5);
    }
    feed.Add(MadChunk("MADm", 16, 16, 1, m.Finish()));
    Start();
    decoder.ReleaseFrame(Next(0));
    Vidra::FRAME *f = Next(1);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Y(f, 0, 0), 133) << "block 0 coded";
    EXPECT_EQ(Y(f, 8, 0), 128 - 60) << "block 1 copied";
    EXPECT_EQ(Y(f, 0, 8), 128 - 20) << "block 2 copied";
    EXPECT_EQ(Y(f, 8, 8), 133) << "block 3 coded";
    EXPECT_EQ(Cb(f, 0, 0), 133);
    EXPECT_EQ(Cr(f, 0, 0), 133);
    EXPECT_FALSE(Vidra::MAD_damaged());
    decoder.ReleaseFrame(f);
}

// The long run/level codes (six or eight zeros, then the rest: 10 to 17 bits with the sign) read
// from a stream give the coefficient their escape gives.
TEST_F(MadCodec, LongCodesDecodeAsTheEscapeOfTheirRunAndLevel)
{
    struct Long
    {
        uint32_t bits; // after the zeros
        int zeros, length, run, level;
    };
    // The code rows are built with the decoder's tables, which no earlier case may have done.
    Vidra::madinit();
    std::vector<Long> codes;
    auto add = [&](const Vidra::MAD_ENCODE_ROW &row, int zeros)
    {
        const int length = zeros + row.length;
        const int level = ((row.runlevel & 1023) ^ 512) - 512;
        if (length >= 10 && length <= 17 && row.length > 0 && level != 0)
            codes.push_back({uint32_t(row.code) >> (16 - row.length), zeros, length, row.runlevel >> 10, level});
    };
    for (int i = 1; i < 95; ++i)
        if ((Vidra::encodetbl1[i].code >> 10) == 0)
            add(Vidra::encodetbl1[i], 0);
    for (const Vidra::MAD_ENCODE_ROW &row : Vidra::encodetbl2)
        add(row, 8);
    ASSERT_GT(codes.size(), 20u);
    int seventeen = 0;
    for (const Long &c : codes)
    {
        seventeen += c.length == 17;
        auto frame = [&](bool escape)
        {
            MadBitstreamWriter b;
            b.Bits(uint8_t(int8_t(-20)), 8);
            if (escape)
                b.Code(Coef{c.run, c.level, true});
            else
            {
                b.Bits(0, c.zeros);
                b.Bits(c.bits, c.length - c.zeros);
            }
            b.Bits(2, 2);
            for (int j = 1; j < 6; ++j)
                b.Block(0);
            return MadChunk("MADk", 16, 16, 1, b.Finish());
        };
        uint32_t hashes[2] = {};
        for (int escape = 0; escape < 2; ++escape)
        {
            testsupport::VidraChunkFeed one;
            one.Add(frame(escape != 0));
            Vidra::CODEC_IDATA data = one.IData();
            Vidra::DECODER d(&data);
            ASSERT_EQ(d.ChooseCodec(Vidra::MAD_CODEC_create(), one.Take()), Vidra::CODEC::INIT_OK);
            Vidra::FRAME *f = d.GetFrame(0);
            ASSERT_NE(f, nullptr);
            EXPECT_FALSE(Vidra::MAD_damaged()) << c.length << " bits, run " << c.run << " level " << c.level;
            hashes[escape] = Hash(f);
            d.ReleaseFrame(f);
        }
        EXPECT_EQ(hashes[0], hashes[1]) << c.length << " bits, run " << c.run << " level " << c.level;
    }
    EXPECT_GT(seventeen, 0) << "the longest codes are among them";
}

// A chunk too short for a MAD frame after the first: the picture before stays, the frame is
// counted and the movie plays on.
TEST_F(MadCodec, ADamagedChunkKeepsThePictureAndTheMoviePlaysOn)
{
    feed.Add(FlatKey(16, 16, [](int, int) { return 10; }));
    testsupport::MovieFileWriter shortChunk;
    shortChunk.Chunk("MADm", std::vector<uint8_t>(4, 0));
    feed.Add(shortChunk.Data());
    testsupport::MovieFileWriter foreign;
    foreign.Chunk("XXXX", std::vector<uint8_t>(40, 0));
    feed.Add(foreign.Data());
    feed.Add(FlatKey(16, 16, [](int, int) { return 30; }));
    Start();
    // Frames 1 and 2 are the damaged chunks: the key frame's picture again.
    const int shown[] = {10, 10, 10, 30};
    for (unsigned int goal = 0; goal < 4; ++goal)
    {
        Vidra::FRAME *f = Next(goal);
        ASSERT_NE(f, nullptr) << "frame " << goal << ": no damaged chunk ends the movie";
        EXPECT_EQ(Y(f, 0, 0) - 128, shown[goal]) << "frame " << goal;
        EXPECT_EQ(decoder.GetCurrentFrameNumber(), goal + 1) << "every chunk counts as a frame";
        decoder.ReleaseFrame(f);
    }
    EXPECT_EQ(Next(4), nullptr);
}

struct MadRefusedCase
{
    const char *name;
    int width, height;
    uint32_t period;
};

class MadRefusedHeader : public MadCodec, public testing::WithParamInterface<MadRefusedCase>
{
};

TEST_P(MadRefusedHeader, EndsTheMovieWithoutAFrame)
{
    const MadRefusedCase &c = GetParam();
    MadBitstreamWriter b;
    for (int j = 0; j < 6; ++j)
        b.Block(0);
    testsupport::MovieFileWriter w;
    w.Chunk("MADk", MadPayload(c.width, c.height, c.period, 1, b.Finish()));
    feed.Add(w.Data());
    Start();
    EXPECT_EQ(Next(0), nullptr);
    EXPECT_EQ(Next(1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MadRefusedHeader,
                         testing::Values(MadRefusedCase{"zero", 0, 0, 2184}, MadRefusedCase{"notSixteen", 24, 16, 2184},
                                         MadRefusedCase{"zeroPeriod", 16, 16, 0},
                                         MadRefusedCase{"huge", 16, 65520, 2184}),
                         [](const testing::TestParamInfo<MadRefusedCase> &i) { return std::string(i.param.name); });

TEST_F(MadCodec, DamagedBitstreamsAreMarkedAndStayInsideTheChunk)
{
    // A run past the last coefficient (escape run 63 after position 1), then a stream cut short.
    MadBitstreamWriter b;
    b.Block(0, {Coef{63, 1, true}});
    for (int j = 1; j < 6; ++j)
        b.Block(0);
    feed.Add(MadChunk("MADk", 16, 16, 1, b.Finish()));
    MadBitstreamWriter t;
    t.Block(20);
    feed.Add(MadChunk("MADk", 16, 16, 1, t.Finish()));
    Start();
    Vidra::FRAME *f = Next(0);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(Vidra::MAD_damaged());
    decoder.ReleaseFrame(f);
    f = Next(1);
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(Vidra::MAD_damaged());
    EXPECT_EQ(Y(f, 0, 0), 148);
    decoder.ReleaseFrame(f);
}
} // namespace vidra_mad_test
