/*
 * Decodes MAD video chunks into planar pictures and manages the pool that holds them. GetFrame
 * fetches a chunk, skips some when it is late, and DecodeChunk runs the bit reader over it
 * macroblock by macroblock; each block is either coded coefficients put through an inverse
 * transform or a copy from the reference picture. Tables are built once by madinit, while the bit
 * reader and work arrays are module-level and are set up by MAD_initdecode before each picture.
 * Pictures move between a free and a used list by reference count, shared by the caller, the
 * reference and the last picture shown.
 */
#include "menus/vidra_mad.h"

#include "host/os_report.h"

#include <initializer_list>
#include <cmath>
#include <cstring>

namespace Vidra
{
// Step sizes per coefficient, indexed like idctinput. MAD_initdecode scales all but the first by
// the chunk's q.
const int quanttbl[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34, 34, 38,
    22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32, 35, 40, 48, 58,
    26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

// Turns a coefficient's place in the bit stream into its index in idctinput. The block is stored
// transposed, with the row number as the horizontal frequency: the second coefficient goes to
// index 8. The first pass of idctcompute turns it back, so the table and the transform must change
// together.
const int zigzag[64] = {
    0,  8,  1,  2,  9,  16, 24, 17, 10, 3,  4,  11, 18, 25, 32, 40, 33, 26, 19, 12, 5,  6,
    13, 20, 27, 34, 41, 48, 56, 49, 42, 35, 28, 21, 14, 7,  15, 22, 29, 36, 43, 50, 57, 58,
    51, 44, 37, 30, 23, 31, 38, 45, 52, 59, 60, 53, 46, 39, 47, 54, 61, 62, 55, 63,
};

int idctprescale[64];
// Row 0 stays zero; rows 1 to 94 hold the 47 codes with fewer than eight leading zeros, in both
// signs.
MAD_ENCODE_ROW encodetbl1[95];
// The 64 codes with eight leading zeros, in both signs, stored without those zeros.
MAD_ENCODE_ROW encodetbl2[128];
uint8_t clipbiastbl[512];
// Indexed by the next 9 bits; an entry is a word built by Word or one of the markers that lead on
// to another table or case.
uint32_t madvlctbl1[512];
// Indexed by the 8 bits after nine zeros.
uint32_t madvlctbl2[256];
// Indexed by the 8 bits after six zeros.
uint32_t madvlctbl3[256];
// Indexed by 6 bits, for getdelta.
uint32_t madvlctbl4[64];
int madquant[64];

namespace
{
// The DCT coefficient codes of MPEG-1 for coefficients after the first, without their sign bit.
struct RunLevelCode
{
    const char *bits;
    int run;
    int level;
};
// End of block and escape are not listed, as madinit enters them as markers. The number of codes
// must match the sizes of encodetbl1 and encodetbl2, which BuildEncodeTables fills without a
// bounds check on its row counters.
const RunLevelCode kRunLevelCodes[] = {
    {"11", 0, 1},
    {"011", 1, 1},
    {"0100", 0, 2},
    {"0101", 2, 1},
    {"00101", 0, 3},
    {"00111", 3, 1},
    {"00110", 4, 1},
    {"000110", 1, 2},
    {"000111", 5, 1},
    {"000101", 6, 1},
    {"000100", 7, 1},
    {"0000110", 0, 4},
    {"0000100", 2, 2},
    {"0000111", 8, 1},
    {"0000101", 9, 1},
    {"00100110", 0, 5},
    {"00100001", 0, 6},
    {"00100101", 1, 3},
    {"00100100", 3, 2},
    {"00100111", 10, 1},
    {"00100011", 11, 1},
    {"00100010", 12, 1},
    {"00100000", 13, 1},
    {"0000001010", 0, 7},
    {"0000001100", 1, 4},
    {"0000001011", 2, 3},
    {"0000001111", 4, 2},
    {"0000001001", 5, 2},
    {"0000001110", 14, 1},
    {"0000001101", 15, 1},
    {"0000001000", 16, 1},
    {"000000011101", 0, 8},
    {"000000011000", 0, 9},
    {"000000010011", 0, 10},
    {"000000010000", 0, 11},
    {"000000011011", 1, 5},
    {"000000010100", 2, 4},
    {"000000011100", 3, 3},
    {"000000010010", 4, 3},
    {"000000011110", 6, 2},
    {"000000010101", 7, 2},
    {"000000010001", 8, 2},
    {"000000011111", 17, 1},
    {"000000011010", 18, 1},
    {"000000011001", 19, 1},
    {"000000010111", 20, 1},
    {"000000010110", 21, 1},
    {"0000000011010", 0, 12},
    {"0000000011001", 0, 13},
    {"0000000011000", 0, 14},
    {"0000000010111", 0, 15},
    {"0000000010110", 1, 6},
    {"0000000010101", 1, 7},
    {"0000000010100", 2, 5},
    {"0000000010011", 3, 4},
    {"0000000010010", 5, 3},
    {"0000000010001", 9, 2},
    {"0000000010000", 10, 2},
    {"0000000011111", 22, 1},
    {"0000000011110", 23, 1},
    {"0000000011101", 24, 1},
    {"0000000011100", 25, 1},
    {"0000000011011", 26, 1},
    {"00000000011111", 0, 16},
    {"00000000011110", 0, 17},
    {"00000000011101", 0, 18},
    {"00000000011100", 0, 19},
    {"00000000011011", 0, 20},
    {"00000000011010", 0, 21},
    {"00000000011001", 0, 22},
    {"00000000011000", 0, 23},
    {"00000000010111", 0, 24},
    {"00000000010110", 0, 25},
    {"00000000010101", 0, 26},
    {"00000000010100", 0, 27},
    {"00000000010011", 0, 28},
    {"00000000010010", 0, 29},
    {"00000000010001", 0, 30},
    {"00000000010000", 0, 31},
    {"000000000011000", 0, 32},
    {"000000000010111", 0, 33},
    {"000000000010110", 0, 34},
    {"000000000010101", 0, 35},
    {"000000000010100", 0, 36},
    {"000000000010011", 0, 37},
    {"000000000010010", 0, 38},
    {"000000000010001", 0, 39},
    {"000000000010000", 0, 40},
    {"000000000011111", 1, 8},
    {"000000000011110", 1, 9},
    {"000000000011101", 1, 10},
    {"000000000011100", 1, 11},
    {"000000000011011", 1, 12},
    {"000000000011010", 1, 13},
    {"000000000011001", 1, 14},
    {"0000000000010011", 1, 15},
    {"0000000000010010", 1, 16},
    {"0000000000010001", 1, 17},
    {"0000000000010000", 1, 18},
    {"0000000000010100", 6, 3},
    {"0000000000011010", 11, 2},
    {"0000000000011001", 12, 2},
    {"0000000000011000", 13, 2},
    {"0000000000010111", 14, 2},
    {"0000000000010110", 15, 2},
    {"0000000000010101", 16, 2},
    {"0000000000011111", 27, 1},
    {"0000000000011110", 28, 1},
    {"0000000000011101", 29, 1},
    {"0000000000011100", 30, 1},
    {"0000000000011011", 31, 1},
};

// A table word: level in bits 31..22, run in 21..16, bits to consume in 7..0.
uint32_t Word(int level, int run, int bits)
{
    // A negative level keeps its sign in the top bits, so an arithmetic shift right by 22 gives it
    // back: -1 is stored as 0xFFC00000.
    return (uint32_t(level) << 22) | (uint32_t(run & 63) << 16) | uint32_t(bits & 0xFF);
}

// A code shorter than the table's index is followed by bits of any value, so each index that
// starts with the code gets the same word.
void Fill(uint32_t *table, int first, int count, uint32_t word)
{
    for (int i = 0; i < count; ++i)
        table[first + i] = word;
}

// Builds the code rows from the code list, both signs of each.
void BuildEncodeTables()
{
    int rows1 = 1, rows2 = 0;
    std::memset(encodetbl1, 0, sizeof(encodetbl1));
    for (const RunLevelCode &c : kRunLevelCodes)
    {
        int len = int(std::strlen(c.bits));
        // The eight zeros are dropped so that the longest codes, 16 bits and a sign, still fit a
        // 16-bit row.
        bool long_code = std::strncmp(c.bits, "00000000", 8) == 0;
        const char *bits = long_code ? c.bits + 8 : c.bits;
        int n = long_code ? len - 8 : len;
        int code = 0;
        for (int i = 0; i < n; ++i)
            code = (code << 1) | (bits[i] - '0');
        for (int sign = 0; sign < 2; ++sign)
        {
            int level = sign ? -c.level : c.level;
            // The code is left-aligned in 16 bits with the sign as its last bit. "0100" (run 0,
            // level 2) with a minus sign gives length 5, runlevel 1022 and code 01001 shifted up
            // by 11, which is 18432.
            MAD_ENCODE_ROW row{n + 1, c.run * 1024 + (level & 1023), 0, ((code << 1) | sign) << (16 - (n + 1))};
            if (long_code)
                encodetbl2[rows2++] = row;
            else
                encodetbl1[rows1++] = row;
        }
    }
}

int RowLevel(const MAD_ENCODE_ROW &row)
{
    int level = row.runlevel & 1023;
    return level >= 512 ? level - 1024 : level;
}
int RowRun(const MAD_ENCODE_ROW &row)
{
    return row.runlevel >> 10;
}

// Module-level decoder state: one decode at a time.
const uint8_t *maddataptr;
const uint8_t *madend;
// The next unread bit is the top bit.
uint32_t madshiftreg;
// Valid bits in madshiftreg; at least 16 between calls, so a Peek of up to 16 bits needs no check.
int madbitcount;
int motionframe;
int initflag;
bool maddamaged;
int idctinput[64];
int work[64];
// One macroblock of luma, 16 ints to a row, waiting for Store; chroma holds the Cb block and then
// the Cr block.
int luma[256];
int chroma[128];

const uint8_t *madstart;
// Counts zero words made up past the end too; MAD_damaged needs that to see how far reading went.
int64_t madloadedbits;

// The next little-endian 16-bit word; past the chunk's end zeros (the window reads up to two words
// ahead, so only bits consumed past the end make the frame damaged: MAD_damaged).
uint32_t NextWord()
{
    madloadedbits += 16;
    if (madend - maddataptr < 2)
    {
        maddataptr = madend;
        return 0;
    }
    uint32_t w = uint32_t(maddataptr[0]) | (uint32_t(maddataptr[1]) << 8);
    maddataptr += 2;
    return w;
}

// n must be 1 to 32: a shift by 32 for n = 0 is undefined.
uint32_t Peek(int n)
{
    return madshiftreg >> (32 - n);
}

// With n at most 16 one refill is enough. From 18 valid bits, dropping 9 leaves 9; the new word
// then goes in shifted up by 7, right below them, and 25 bits are valid.
void discardbits(int n)
{
    madshiftreg <<= n;
    madbitcount -= n;
    if (madbitcount <= 15)
    {
        madshiftreg |= NextWord() << (16 - madbitcount);
        madbitcount += 16;
    }
}

// Reads a small signed number: a 0 bit alone is 0, 10xxxx is 1 to 16 and 11xxxx is -16 to -1. For
// example 100100 is index 36 and gives 5, and 110000 gives -16.
int getdelta()
{
    uint32_t e = madvlctbl4[Peek(6)];
    discardbits(int(e & 0xFF));
    return MadAsr(int32_t(e), 22);
}

// Coefficients of one block into idctinput; the position after the last one.
int madvlcdecode()
{
    std::memset(idctinput, 0, sizeof(idctinput));
    // The first coefficient has no code: it is a plain signed byte, present in each coded block.
    int d = int8_t(Peek(8));
    idctinput[0] = MadTrunc32(int64_t(d) * madquant[0]);
    discardbits(8);
    int pos = 1;
    for (;;)
    {
        uint32_t e = madvlctbl1[Peek(9)];
        // The marker is kept from the first lookup while e may be replaced from a second table.
        // Markers share the low byte with code lengths, so none may equal a length stored in
        // madvlctbl1.
        uint32_t marker = e & 0xFF;
        int level, run;
        if (marker == MAD_NINE_ZEROS)
        {
            discardbits(9);
            e = madvlctbl2[Peek(8)];
        }
        else if (marker == MAD_SIX_ZEROS)
        {
            discardbits(6);
            e = madvlctbl3[Peek(8)];
        }
        if (marker == MAD_ESCAPE)
        {
            discardbits(6);
            // After an escape come a 10-bit signed level and a 6-bit run: 0xFFC2 is level -1 after
            // a run of 2 zeros.
            uint32_t v = Peek(16);
            discardbits(16);
            level = int(v >> 6);
            level = level >= 512 ? level - 1024 : level;
            run = int(v & 63);
        }
        else if (marker == MAD_END_OF_BLOCK)
        {
            discardbits(2);
            // A return of 1 means that only the first coefficient was present, which DecodeBlock
            // uses to skip the transform.
            return pos;
        }
        else
        {
            if ((e & 0xFF) == 0)
            {
                // No code has this prefix: damaged data.
                maddamaged = true;
                return pos;
            }
            discardbits(int(e & 0xFF));
            level = MadAsr(int32_t(e), 22);
            run = int((e >> 16) & 63);
        }
        pos += run;
        if (pos > 63)
        {
            // A run past the last coefficient: the block ends with what it has.
            maddamaged = true;
            return pos;
        }
        // The run has stepped over zero coefficients, which the memset at the top already put in
        // place.
        int idx = zigzag[pos];
        idctinput[idx] = MadTrunc32(int64_t(level) * madquant[idx]);
        pos += 1;
    }
}

// The 1-D transform of x[0], x[step], ... into out[0], out[ostep], ...
void Transform(const int *x, int step, int *out, int ostep)
{
    // The sums are kept in 64 bits and cut back by MadTrunc32 where they enter a product or the
    // output. The factors are fractions of 65536: 46341 is 0.7071, 85627 is 1.3066, 25080 is
    // 0.3827 and 35468 is 0.5412. The input must carry the scaling of idctprescale, without which
    // the results are wrong.
    int64_t x0 = x[0], x1 = x[step], x2 = x[2 * step], x3 = x[3 * step];
    int64_t x4 = x[4 * step], x5 = x[5 * step], x6 = x[6 * step], x7 = x[7 * step];
    int64_t t = MadMul(MadTrunc32(x2 - x6), 46341);
    int64_t a0 = x0 + x4 + x2 + x6 + t;
    int64_t a3 = x0 + x4 - x2 - x6 - t;
    int64_t a1 = x0 - x4 + t;
    int64_t a2 = x0 - x4 - t;
    int64_t q1 = MadMul(MadTrunc32(x1 - x7), 85627);
    int64_t q2 = MadMul(MadTrunc32((x1 + x7) - (x3 + x5)), 46341);
    int64_t q3 = MadMul(MadTrunc32((x1 - x7) + (x5 - x3)), 25080);
    int64_t q4 = MadMul(MadTrunc32(x5 - x3), 35468);
    int64_t b0 = (x1 + x7 + x3 + x5) + q1 - q3;
    int64_t b1 = q1 - q3 + q2;
    int64_t b2 = q2 + q3 + q4;
    int64_t b3 = q3 + q4;
    out[0] = MadTrunc32(a0 + b0);
    out[ostep] = MadTrunc32(a1 + b1);
    out[2 * ostep] = MadTrunc32(a2 + b2);
    out[3 * ostep] = MadTrunc32(a3 + b3);
    out[4 * ostep] = MadTrunc32(a3 - b3);
    out[5 * ostep] = MadTrunc32(a2 - b2);
    out[6 * ostep] = MadTrunc32(a1 - b1);
    out[7 * ostep] = MadTrunc32(a0 - b0);
}

// With only the first coefficient set, the transform would give that value everywhere, so it is
// written straight out.
void dcblock(int *out, int stride)
{
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            out[r * stride + c] = idctinput[0];
}

// One coded block into out (rows stride ints apart).
void DecodeBlock(int *out, int stride)
{
    if (madvlcdecode() == 1)
        dcblock(out, stride);
    else
        idctcompute(idctinput, out, stride);
}

// A reference plane whose rows are exactly width bytes apart; base is null when there is no
// reference.
struct PlaneView
{
    const uint8_t *base;
    int width, height;
};

// An 8 x 8 block copied from the reference at (x, y), clamped to the plane, plus 2 x delta - 128.
void CopyBlock(const PlaneView &ref, int x, int y, int delta, int *out, int stride)
{
    // The -128 centres the samples on zero as the transform's output is, and Store adds it back. A
    // sample of 200 with delta 3 becomes 200 + 6 - 128 = 78 here and 206 in the picture.
    int add = 2 * delta - 128;
    for (int r = 0; r < 8; ++r)
    {
        int sy = y + r;
        // A vector may point outside the picture; the edge sample is then repeated. The clamp is
        // made per sample, so a block can lie partly inside.
        sy = sy < 0 ? 0 : (sy >= ref.height ? ref.height - 1 : sy);
        for (int c = 0; c < 8; ++c)
        {
            int sx = x + c;
            sx = sx < 0 ? 0 : (sx >= ref.width ? ref.width - 1 : sx);
            // Without a reference the block is taken from mid-grey.
            int sample = ref.base ? ref.base[sy * ref.width + sx] : 128;
            // The shift is done unsigned because the sum can be negative.
            out[r * stride + c] = int32_t(uint32_t(sample + add) << 16);
        }
    }
}

// Drops the 16 fraction bits and uses the low 9 bits of the rest as the index, which lets negative
// values index the table: 78 gives 206, and -200 gives index 312 and so 0.
void Store(const int *in, int instride, uint8_t *out, int outstride, int rows, int cols)
{
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            out[r * outstride + c] = clipbiastbl[(in[r * instride + c] >> 16) & 511];
}
} // namespace

// Builds the tables on the first call and returns at once afterwards.
void madinit()
{
    if (initflag)
        return;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
        {
            double sr = r == 0 ? 1.0 : std::sqrt(2.0) * std::cos(r * M_PI / 16.0);
            double sc = c == 0 ? 1.0 : std::sqrt(2.0) * std::cos(c * M_PI / 16.0);
            // The scaling that Transform leaves out for both directions, in units of 8192: index 0
            // gets 8192 and index 1 gets 5906.
            idctprescale[r * 8 + c] = int(std::lround(8192.0 / (sr * sc)));
        }
    BuildEncodeTables();
    // Indexed by the low 9 bits of a signed value from -256 to 255; clamps it to -128..127 and
    // moves it to 0..255.
    for (int r = -256; r < 256; ++r)
        clipbiastbl[r & 511] = uint8_t((r < -128 ? -128 : (r > 127 ? 127 : r)) + 128);

    std::memset(madvlctbl1, 0, sizeof(madvlctbl1));
    std::memset(madvlctbl2, 0, sizeof(madvlctbl2));
    std::memset(madvlctbl3, 0, sizeof(madvlctbl3));
    // Indexes 0, 1 to 7, 8 to 15 and 256 to 383 stand for nine zeros, six zeros, 000001 and the
    // prefix 10. No code in the list starts with the last two, so the fills below do not overwrite
    // them.
    madvlctbl1[0] = MAD_NINE_ZEROS;
    Fill(madvlctbl1, 1, 7, MAD_SIX_ZEROS);
    Fill(madvlctbl1, 8, 8, MAD_ESCAPE);
    Fill(madvlctbl1, 256, 128, MAD_END_OF_BLOCK);
    for (int i = 1; i < 95; ++i)
    {
        const MAD_ENCODE_ROW &row = encodetbl1[i];
        int len = row.length;
        uint32_t word = Word(RowLevel(row), RowRun(row), len);
        // If the first six bits are not all zero, the code and its sign fit in 9 bits. "011" with
        // a plus sign is 0110, code 0x6000, and fills the 32 entries from 192.
        if ((row.code >> 10) != 0)
            Fill(madvlctbl1, row.code / 128, 1 << (9 - len), word);
        else
            Fill(madvlctbl3, row.code / 4, 1 << (14 - len), Word(RowLevel(row), RowRun(row), len - 6));
    }
    for (const MAD_ENCODE_ROW &row : encodetbl2)
    {
        int len = row.length;
        // With the eight zeros removed, a leading 0 is the ninth zero, which the reader has
        // already consumed, hence len - 1. A leading 1 means that only six zeros were consumed, so
        // the two others still count: len + 2.
        if ((row.code & 0x8000) == 0)
            Fill(madvlctbl2, row.code / 128, 1 << (9 - len), Word(RowLevel(row), RowRun(row), len - 1));
        else
            Fill(madvlctbl3, row.code / 1024, 1 << (6 - len), Word(RowLevel(row), RowRun(row), len + 2));
    }
    // A 0 in the first bit is a complete code whatever the five bits after it, so half of the
    // table consumes a single bit.
    for (int i = 0; i < 32; ++i)
        madvlctbl4[i] = Word(0, 0, 1);
    for (int i = 32; i < 48; ++i)
        madvlctbl4[i] = Word(i - 32 + 1, 0, 6);
    for (int i = 48; i < 64; ++i)
        madvlctbl4[i] = Word(i - 48 - 16, 0, 6);
    initflag = 1;
}

void MAD_initdecode(const uint8_t *data, const uint8_t *end, int motion, int q)
{
    madinit();
    // This comes to exactly 65536 and does not depend on q, so the first coefficient's byte is
    // directly the block's mean in 16.16, relative to mid-grey.
    madquant[0] = MadTrunc32((int64_t(quanttbl[0]) * 65536 * idctprescale[0] + 32768) >> 16);
    for (int i = 1; i < 64; ++i)
    {
        // With q = 1 and step 16, scaled is 131072, and the prescale of 5906 gives 11812. The cast
        // to unsigned is there because q can be negative.
        int32_t scaled = int32_t(uint32_t(q * quanttbl[i]) << 13);
        madquant[i] = MadTrunc32((int64_t(scaled) * idctprescale[i] + 32768) >> 16);
    }
    motionframe = motion;
    maddamaged = false;
    maddataptr = data;
    madstart = data;
    // An end before the start is treated as an empty stream, so the reader delivers zeros and does
    // not run backwards.
    madend = end < data ? data : end;
    madloadedbits = 0;
    uint32_t w0 = NextWord();
    uint32_t w1 = NextWord();
    madshiftreg = (w0 << 16) | w1;
    madbitcount = 32;
}

// Loaded bits less those still in the window are the bits consumed. In a 10-byte stream, 96 loaded
// with 20 left means 76 of 80 used; 112 loaded with 30 left means 82, which is past the end.
bool MAD_damaged()
{
    return maddamaged || madloadedbits - madbitcount > int64_t(madend - madstart) * 8;
}

// The first pass writes each input row as a column of work, the second turns the rows of work into
// output rows. The input is therefore read as transposed, which is the order that zigzag stores.
void idctcompute(const int *in, int *out, int stride)
{
    for (int i = 0; i < 8; ++i)
    {
        const int *row = in + i * 8;
        bool zero = true;
        for (int k = 1; k < 8; ++k)
            zero = zero && row[k] == 0;
        // A row with nothing after its first value transforms to that value repeated, so the
        // arithmetic can be skipped.
        if (zero)
        {
            for (int k = 0; k < 8; ++k)
                work[k * 8 + i] = row[0];
        }
        else
            Transform(row, 1, work + i, 8);
    }
    for (int k = 0; k < 8; ++k)
        Transform(work + k * 8, 1, out + k * stride, 1);
}

// Reads one macroblock in stream order: mode, vector, four luma blocks, Cb, Cr. The bits have no
// markers between macroblocks, so the calls must follow the picture row by row from the left. x
// and y are the luma position, and stride is the luma stride, with half of it used for chroma.
void MAD_decodemacroblock(const MAD_REFERENCE &ref, int x, int y, uint8_t *outY, uint8_t *outCb, uint8_t *outCr,
                          int stride)
{
    int mask = 0;
    int dx = 0, dy = 0;
    if (motionframe)
    {
        bool motion = false;
        // Mode 1 copies all six blocks, 01 is followed by a 6-bit mask, and 00 means that all are
        // coded. In 01010000 the mask is 16, so only block 4, Cb, is copied.
        if (Peek(1) == 1)
        {
            discardbits(1);
            mask = 63;
            motion = true;
        }
        else if (Peek(2) == 1)
        {
            mask = int(Peek(8) & 63);
            discardbits(8);
            motion = true;
        }
        else
            discardbits(2);
        if (motion)
        {
            // One vector serves the whole macroblock; each copied block then has its own delta.
            dx = getdelta();
            dy = getdelta();
        }
    }
    PlaneView refY{ref.y, ref.width, ref.height};
    PlaneView refCb{ref.cb, ref.width / 2, ref.height / 2};
    PlaneView refCr{ref.cr, ref.width / 2, ref.height / 2};
    int cx = x / 2 + MadAsr(dx, 1), cy = y / 2 + MadAsr(dy, 1);
    for (int j = 0; j < 6; ++j)
    {
        // Luma blocks are numbered left to right, then down: block 3 starts at 8 * 16 + 8 = 136.
        int *out = j < 4 ? luma + (j >> 1) * 8 * 16 + (j & 1) * 8 : chroma + (j - 4) * 64;
        int outstride = j < 4 ? 16 : 8;
        if (mask & (1 << j))
        {
            int delta = getdelta();
            if (j < 4)
                CopyBlock(refY, x + dx + (j & 1) * 8, y + dy + (j >> 1) * 8, delta, out, outstride);
            else
                CopyBlock(j == 4 ? refCb : refCr, cx, cy, delta, out, outstride);
        }
        else
            DecodeBlock(out, outstride);
    }
    Store(luma, 16, outY, stride, 16, 16);
    Store(chroma, 8, outCb, stride / 2, 8, 8);
    Store(chroma + 64, 8, outCr, stride / 2, 8, 8);
}

bool MAD_CODEC_is_chunk_for_codec(uint32_t tag)
{
    static const uint32_t kTags[] = {TAG_MADM, TAG_MADE, TAG_MADK};
    for (uint32_t t : kTags)
        if (t == tag)
            return true;
    return false;
}

// A null chunk counts as a key chunk, which is what ends the skip loop of GetFrame at the end of
// the stream.
uint32_t MAD_GetChunkType(const CHUNK *chunk)
{
    return chunk ? ReadTag(chunk->m_DataToDecode) : TAG_MADK;
}

CODEC *MAD_CODEC_create()
{
    return New<MAD_CODEC_INTERNAL>();
}

// Frees the used list as well, so pictures a caller still holds become invalid with the codec.
MAD_CODEC_INTERNAL::~MAD_CODEC_INTERNAL()
{
    for (MAD_FRAME **list : {&m_UsedFrames, &m_FreeFrames})
        while (MAD_FRAME *f = *list)
        {
            *list = f->m_Next;
            Free(f->m_Buffer);
            Delete(f);
        }
}

// The chunk is not read here; the decoder hands the same one out again on the first GetChunk, and
// DecodeChunk then reads the size from it.
int MAD_CODEC_INTERNAL::Init(DECODER *decoder, CHUNK *)
{
    m_Decoder = decoder;
    m_RefFrame = nullptr;
    m_CurrentFrameNumber = 0;
    return INIT_OK;
}

// Counts each fetch, skipped chunks and the end of the stream included, so the number follows the
// stream and not the pictures decoded.
CHUNK *MAD_CODEC_INTERNAL::GetNextChunk()
{
    ++m_CurrentFrameNumber;
    return m_Decoder->GetChunk();
}

void MAD_CODEC_INTERNAL::ReleaseChunk(CHUNK *chunk)
{
    if (chunk)
        m_Decoder->ReleaseChunk(chunk);
}

namespace
{
// f must be on this list: with no previous entry it is taken to be the head.
void Unlink(MAD_FRAME **list, MAD_FRAME *f)
{
    if (f->m_Prev)
        f->m_Prev->m_Next = f->m_Next;
    else
        *list = f->m_Next;
    if (f->m_Next)
        f->m_Next->m_Prev = f->m_Prev;
    f->m_Prev = f->m_Next = nullptr;
}
void PushFront(MAD_FRAME **list, MAD_FRAME *f)
{
    f->m_Prev = nullptr;
    f->m_Next = *list;
    if (*list)
        (*list)->m_Prev = f;
    *list = f;
}
} // namespace

// Moves a picture from the free to the used list. Its old contents remain, so the caller must
// write all of it.
MAD_FRAME *MAD_CODEC_INTERNAL::TakeFree(int references, const char *outOfFrames)
{
    MAD_FRAME *f = m_FreeFrames;
    if (!f)
        OSPanic(__FILE__, __LINE__, "%s", outOfFrames); // a caller holding more frames than it asked for
    Unlink(&m_FreeFrames, f);
    PushFront(&m_UsedFrames, f);
    f->m_ReferenceCount = references;
    return f;
}

MAD_FRAME *MAD_CODEC_INTERNAL::CreateKorM()
{
    // One reference for the caller and one for m_RefFrame.
    return TakeFree(2, "MAD_CODEC_INTERNAL::CreateIorP() out of frames did you call CODEC::ReleaseFrame( FRAME *Frame )\n");
}

MAD_FRAME *MAD_CODEC_INTERNAL::CreateE()
{
    // Only the caller's reference, since later chunks do not predict from this kind.
    return TakeFree(1, "MAD_CODEC_INTERNAL::CreateB() out of frames did you call CODEC::ReleaseFrame( FRAME *Frame )\n");
}

// The picture returns to the free list when its last holder lets go; a release at count 0 is
// ignored. The frame must have come from this codec, because of the downcast.
void MAD_CODEC_INTERNAL::ReleaseFrame(FRAME *frame)
{
    MAD_FRAME *f = static_cast<MAD_FRAME *>(frame);
    if (!f || f->m_ReferenceCount <= 0)
        return;
    if (--f->m_ReferenceCount == 0)
    {
        Unlink(&m_UsedFrames, f);
        PushFront(&m_FreeFrames, f);
    }
}

void MAD_CODEC_INTERNAL::DropReference()
{
    if (m_RefFrame)
        ReleaseFrame(m_RefFrame);
    m_RefFrame = nullptr;
}

void MAD_CODEC_INTERNAL::HoldLast(MAD_FRAME *f)
{
    // The new picture is counted before the old one is released, so holding the same picture again
    // cannot send it to the free list in between.
    if (f)
        ++f->m_ReferenceCount;
    if (m_LastFrame)
        ReleaseFrame(m_LastFrame);
    m_LastFrame = f;
}

// A damaged chunk counts as a frame showing the picture before it (mid-grey before any), so that
// one bad chunk does not end the movie.
MAD_FRAME *MAD_CODEC_INTERNAL::RepeatLast()
{
    if (m_LastFrame)
    {
        // This reference is for the caller, who releases the repeated picture like any other.
        ++m_LastFrame->m_ReferenceCount;
        return m_LastFrame;
    }
    MAD_FRAME *f = CreateE();
    std::memset(f->m_Buffer, 128, size_t(m_Width * m_Height * 3 / 2));
    HoldLast(f);
    return f;
}

// The first chunk's size and period; sizes that are not multiples of 16, zero or past the limit,
// and a zero period are refused.
bool MAD_CODEC_INTERNAL::ReadHeader(const CHUNK *chunk)
{
    if (chunk->m_DataToDecodeSize < uint32_t(MAD_BITSTREAM_OFFSET))
        return false;
    const uint8_t *p = chunk->m_DataToDecode;
    m_VideoPeriod = int(ReadU32LE(p + MAD_PERIOD_OFFSET));
    m_Width = ReadU16LE(p + MAD_WIDTH_OFFSET);
    m_Height = ReadU16LE(p + MAD_HEIGHT_OFFSET);
    if (m_VideoPeriod <= 0 || m_Width <= 0 || m_Height <= 0 || m_Width % 16 || m_Height % 16 ||
        m_Width > MAD_MAX_DIMENSION || m_Height > MAD_MAX_DIMENSION)
        return false;
    // The period is divided by 65535 to give milliseconds: 4369000 is about 66.67 ms, or 15 frames
    // a second.
    m_FrameRate = 1000.0f / (float(m_VideoPeriod) / 65535.0f);
    int planes = m_Width * m_Height * 3 / 2;
    // The frames outstanding, the reference and the last picture held for a damaged chunk.
    for (unsigned int i = 0; i < m_Decoder->MaxFramesOutstanding() + 2; ++i)
    {
        MAD_FRAME *f = New<MAD_FRAME>();
        uint8_t *buffer = f ? static_cast<uint8_t *>(Alloc("", planes, 32)) : nullptr;
        if (!buffer)
        {
            Delete(f);
            return false;
        }
        f->m_FrameType = FRAME_MAD;
        f->m_Buffer = buffer;
        std::memset(buffer, 128, size_t(planes));
        PICTURE &pic = f->m_Picture;
        pic.planes[0] = buffer;
        // The planes lie back to back without borders. At 640 x 480 the buffer is 460800 bytes,
        // with Cb at 307200 and Cr at 384000.
        pic.planes[1] = buffer + m_Width * m_Height;
        pic.planes[2] = buffer + m_Width * m_Height * 5 / 4;
        pic.strides[0] = m_Width;
        pic.strides[1] = pic.strides[2] = m_Width / 2;
        pic.width = m_Width;
        pic.height = m_Height;
        PushFront(&m_FreeFrames, f);
    }
    return true;
}

// Returns null only when the header is refused. The size is read from the first chunk alone and
// holds for the whole movie.
MAD_FRAME *MAD_CODEC_INTERNAL::DecodeChunk(CHUNK *chunk)
{
    if (m_FirstTime)
    {
        if (!ReadHeader(chunk))
        {
            m_Refused = true;
            return nullptr;
        }
        m_FirstTime = 0;
    }
    // A chunk of another kind, or one too short for its header, leaves the reference as it was.
    uint32_t tag = MAD_GetChunkType(chunk);
    if (!MAD_CODEC_is_chunk_for_codec(tag) || chunk->m_DataToDecodeSize < uint32_t(MAD_BITSTREAM_OFFSET))
        return RepeatLast();
    MAD_REFERENCE ref;
    if (m_RefFrame)
    {
        ref.y = m_RefFrame->m_Buffer;
        ref.cb = ref.y + m_Width * m_Height;
        ref.cr = ref.y + m_Width * m_Height * 5 / 4;
    }
    ref.width = m_Width;
    ref.height = m_Height;
    MAD_FRAME *f;
    if (tag == TAG_MADK)
    {
        // A key chunk needs no reference, so the old one is given up before a new picture is
        // taken, which may free a buffer for it.
        DropReference();
        ref = MAD_REFERENCE{};
        ref.width = m_Width;
        ref.height = m_Height;
        f = CreateKorM();
    }
    else if (tag == TAG_MADM)
        f = CreateKorM();
    else
        f = CreateE();
    const uint8_t *p = chunk->m_DataToDecode;
    // Only a key chunk is read without motion modes, so its macroblocks start directly with coded
    // blocks.
    MAD_initdecode(p + MAD_BITSTREAM_OFFSET, p + chunk->m_DataToDecodeSize, tag == TAG_MADK ? 0 : 1,
                   int8_t(p[MAD_Q_OFFSET]));
    uint8_t *y = f->m_Buffer, *cb = y + m_Width * m_Height, *cr = y + m_Width * m_Height * 5 / 4;
    // Chroma rows are half as many and half as long: with width 640, my = 16 gives 2560, which is
    // eight rows of 320.
    for (int my = 0; my < m_Height; my += 16)
        for (int mx = 0; mx < m_Width; mx += 16)
            MAD_decodemacroblock(ref, mx, my, y + my * m_Width + mx, cb + (my * m_Width) / 4 + mx / 2,
                                 cr + (my * m_Width) / 4 + mx / 2, m_Width);
    // The old reference is read until the last macroblock is done, so it is dropped only now.
    if (tag == TAG_MADM)
        DropReference();
    // A MADe picture does not become the reference, which is why GetFrame can skip such chunks
    // without harm to later ones.
    if (tag != TAG_MADE)
        m_RefFrame = f;
    return f;
}

FRAME *MAD_CODEC_INTERNAL::GetFrame(unsigned int goal)
{
    if (m_Refused)
        return nullptr;
    CHUNK *chunk = GetNextChunk();
    if (!m_FirstTime)
    {
        // The unsigned difference turned to int is negative when the codec is past the goal, and
        // nothing is skipped then. The first chunk is not skipped either, as it carries the
        // picture size.
        int ahead = int(goal - m_CurrentFrameNumber);
        // Far behind, chunks are dropped up to the next key chunk, since those between cannot be
        // decoded without their references. With goal 20 and current number 10 the codec resumes
        // at that key chunk, which may lie past 20.
        if (ahead > 2)
        {
            do
            {
                ReleaseChunk(chunk);
                chunk = GetNextChunk();
            } while (MAD_GetChunkType(chunk) != TAG_MADK);
        }
        else
        {
            // One or two behind, only leading MADe chunks are dropped, at most as many as the
            // codec is behind.
            for (int i = 0; i < ahead && chunk && MAD_GetChunkType(chunk) == TAG_MADE; ++i)
            {
                ReleaseChunk(chunk);
                chunk = GetNextChunk();
            }
        }
    }
    if (!chunk)
    {
        // At the end the codec gives up its own two references, so each picture goes back to the
        // free list once the caller has released it.
        DropReference();
        HoldLast(nullptr);
        return nullptr;
    }
    MAD_FRAME *f = DecodeChunk(chunk);
    // The picture has its own buffer, so the chunk can go back to the stream as soon as it is
    // decoded.
    ReleaseChunk(chunk);
    if (!f && m_Refused)
    {
        DropReference();
        HoldLast(nullptr);
    }
    else if (f != m_LastFrame)
        HoldLast(f);
    return f;
}
} // namespace Vidra
