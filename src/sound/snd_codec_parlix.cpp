/*
 * Feed points the bit reader at a span of input and Decode drains it, calling decodepxt when the
 * previous block is used up. In codec version 1, readpatch and nextflag then move the reader on to
 * the next block. The excitation history, filter memory and coefficients in pxtstate carry over
 * between blocks and feeds, so blocks must be decoded in stream order. Feed reads the stream
 * header, and clears that memory, only if SetState set doWholeInit beforehand. Fed data is not
 * copied and must stay valid until it is decoded.
 */
#include "sound/snd_codec_parlix.h"

#include "sound/snd_be.h"
#include "sound/snd_quandel.h"

#include <cstring>

namespace Snd
{
namespace
{
const uint8_t kFlagPatch = 0xEE;

// Maps a 6-bit index to a reflection coefficient, odd about index 32: v[33] is 0.051587 and v[31]
// is -0.051587. Index 0 has no mirror partner and is 0. Magnitudes stay below 1, which a stable
// lattice synthesis filter requires.
struct CoeffTable
{
    float v[64];
    CoeffTable()
    {
        static const float kUpper[32] = {
            0.0f,      0.051587f, 0.103175f, 0.154762f, 0.206349f, 0.257937f, 0.309524f, 0.361111f,
            0.412698f, 0.464286f, 0.515873f, 0.56746f,  0.619048f, 0.670635f, 0.698611f, 0.724405f,
            0.750198f, 0.775992f, 0.801786f, 0.827579f, 0.853373f, 0.879167f, 0.90496f,  0.930754f,
            0.951637f, 0.958085f, 0.964534f, 0.970982f, 0.977431f, 0.983879f, 0.990327f, 0.996776f,
        };
        v[0] = 0.0f;
        for (int k = 0; k < 32; ++k)
            v[32 + k] = kUpper[k];
        for (int k = 1; k < 32; ++k)
            v[32 - k] = -v[32 + k];
    }
};
const CoeffTable coeff_table;

// Indexed by a bit count, so PLIX_getbits takes n from 0 to 8.
const uint32_t bitmask[9] = {0, 1, 3, 7, 15, 31, 63, 127, 255};

// The voiced excitation code: the reader's next 8 bits in a context pick an entry.
enum
{
    CODE_VALUE = 0,
    CODE_ESCAPE = 1,
    CODE_ZERORUN = 2,
};
struct DECODETABLETYPE
{
    uint8_t state; // next context
    uint8_t bits;  // consumed
    int8_t sample;
    uint8_t kind;
};

// Two prefix codes, picked by context. In both, the codes cover the 256 byte patterns without gap
// or overlap, so one 8-bit lookup settles the entry. Context 1 follows an escape or a magnitude of
// 2 or more, and its codes for such values are one bit shorter.
struct VoicedCode
{
    uint8_t index_table[2][256];
    DECODETABLETYPE decode_table[30];

    VoicedCode()
    {
        struct Code
        {
            int context;
            const char *bits; // in reading order
            int value, next, kind;
        };
        static const Code kCodes[] = {
            {0, "00", 0, 0, CODE_VALUE},         {0, "01", -1, 0, CODE_VALUE},        {0, "10", 1, 0, CODE_VALUE},
            {0, "1100", -2, 1, CODE_VALUE},      {0, "1101", 2, 1, CODE_VALUE},       {0, "11100", -3, 1, CODE_VALUE},
            {0, "11101", 3, 1, CODE_VALUE},      {0, "111100", -4, 1, CODE_VALUE},    {0, "111101", 4, 1, CODE_VALUE},
            {0, "1111100", -5, 1, CODE_VALUE},   {0, "1111101", 5, 1, CODE_VALUE},    {0, "11111100", -6, 1, CODE_VALUE},
            {0, "11111101", 6, 1, CODE_VALUE},   {0, "11111110", 0, 1, CODE_ESCAPE},  {0, "11111111", 0, 0, CODE_ZERORUN},
            {1, "00", 0, 0, CODE_VALUE},         {1, "010", -1, 0, CODE_VALUE},       {1, "011", 1, 0, CODE_VALUE},
            {1, "100", -2, 1, CODE_VALUE},       {1, "101", 2, 1, CODE_VALUE},        {1, "1100", -3, 1, CODE_VALUE},
            {1, "1101", 3, 1, CODE_VALUE},       {1, "11100", -4, 1, CODE_VALUE},     {1, "11101", 4, 1, CODE_VALUE},
            {1, "111100", -5, 1, CODE_VALUE},    {1, "111101", 5, 1, CODE_VALUE},     {1, "1111100", -6, 1, CODE_VALUE},
            {1, "1111101", 6, 1, CODE_VALUE},    {1, "1111110", 0, 1, CODE_ESCAPE},   {1, "1111111", 0, 0, CODE_ZERORUN},
        };
        int e = 0;
        for (const Code &c : kCodes)
        {
            int len = static_cast<int>(strlen(c.bits));
            decode_table[e] = DECODETABLETYPE{static_cast<uint8_t>(c.next), static_cast<uint8_t>(len),
                                              static_cast<int8_t>(c.value), static_cast<uint8_t>(c.kind)};
            // Bit 0 of p is the first bit read, so "1100" fills the patterns whose low four bits
            // are 0011: 3, 19, 35 and so on.
            for (int p = 0; p < 256; ++p)
            {
                bool match = true;
                for (int i = 0; i < len && match; ++i)
                    match = ((p >> i) & 1) == (c.bits[i] - '0');
                if (match)
                    index_table[c.context][p] = static_cast<uint8_t>(e);
            }
            ++e;
        }
    }
};
const VoicedCode gVoiced;

uint8_t NextByte(PLIXSTATE_QUANDEL *s)
{
    if (s->dataptr >= s->dataend)
    {
        // Zeros let a truncated block run to its end, and also stop the escape loop in
        // PLIX_readsamples. The count lets decodepxt tell afterwards whether padding was consumed.
        ++s->pastend;
        return 0;
    }
    return *s->dataptr++;
}

void Start(PLIXSTATE_QUANDEL *s, const uint8_t *data, const uint8_t *end)
{
    s->dataptr = data;
    s->dataend = end;
    s->pastend = 0;
    s->shiftreg = NextByte(s);
    s->bitcount = 8;
}

void discardbits(PLIXSTATE_QUANDEL *s, int n)
{
    PLIX_getbits(s, n);
}

// Reads only odd distances from x, where the coded samples lie, so gaps can be filled in place
// without one result feeding another. Needs 5 valid values on both sides.
float Interpolated(const float *x)
{
    return 0.59738594f * (x[-1] + x[1]) - 0.11459156f * (x[-3] + x[3]) + 0.01803268f * (x[-5] + x[5]);
}

// w[0..11] holds the 12 previous outputs, oldest first; samples follow from w[12].
void filter(const float *coeff, float *w, int first, int count)
{
    float a[12];
    reftolpc(coeff, a);
    // Works in place: y[-1 - k] are outputs already filtered, so successive spans must be run in
    // ascending order.
    for (int j = first; j < first + count; ++j)
    {
        float *y = w + 12 + j;
        float sum = y[0];
        for (int k = 0; k < 12; ++k)
            sum += a[k] * y[-1 - k];
        y[0] = sum;
    }
}
} // namespace

uint32_t PLIX_getbits(PLIXSTATE_QUANDEL *s, int n)
{
    uint32_t v = s->shiftreg & bitmask[n];
    s->shiftreg >>= n;
    s->bitcount -= n;
    // One byte is enough to refill: with n at most 8, the register holds 8 to 15 bits again on
    // return. The voiced lookup relies on those 8 bits when it peeks without reading.
    if (s->bitcount <= 7)
    {
        s->shiftreg |= static_cast<uint32_t>(NextByte(s)) << s->bitcount;
        s->bitcount += 8;
    }
    return v;
}

void PLIX_readsamples(PLIXSTATE_QUANDEL *s, bool voiced, float *out, int stride)
{
    int count = PLIX_SUBFRAMES / stride;
    int context = 0;
    for (int i = 0; i < count;)
    {
        float value;
        if (!voiced)
        {
            // Unvoiced codes: 0 gives 0, 10 gives -2, 11 gives 2.
            value = PLIX_getbits(s, 1) == 0 ? 0.0f : (PLIX_getbits(s, 1) ? 2.0f : -2.0f);
        }
        else
        {
            const DECODETABLETYPE &e = gVoiced.decode_table[gVoiced.index_table[context][s->shiftreg & 0xFF]];
            discardbits(s, e.bits);
            context = e.state;
            if (e.kind == CODE_ZERORUN)
            {
                // A run is 7 to 70 zeros, cut at the sub-block's end so it can't write past out.
                int n = static_cast<int>(PLIX_getbits(s, 6)) + 7;
                n = n < count - i ? n : count - i;
                for (int k = 0; k < n; ++k)
                    out[(i + k) * stride] = 0.0f;
                i += n;
                continue;
            }
            if (e.kind == CODE_ESCAPE)
            {
                // Escapes start at 7 because the direct codes end at 6. After the escape code,
                // bits 1, 1, 0, 1 give +9: two increments, the stop bit, then the sign.
                int v = 7;
                while (PLIX_getbits(s, 1) == 1)
                    ++v;
                value = static_cast<float>(PLIX_getbits(s, 1) ? v : -v);
            }
            else
            {
                value = e.sample;
            }
        }
        out[i * stride] = value;
        ++i;
    }
}

// Feeds an impulse through the lattice filter and solves for the direct-form coefficients giving
// the same response. With k[0] = 0.5 and the rest 0, h starts -0.5, 0.25, so a[0] = -0.5 and a[1]
// = 0.25 - 0.25 = 0.
void reftolpc(const float *k, float *a)
{
    float B[12], h[12];
    // The lattice delays as the impulse itself leaves them; the loop below starts one sample
    // later.
    B[0] = 1.0f;
    for (int i = 1; i < 12; ++i)
        B[i] = k[i - 1];
    for (int n = 0; n < 12; ++n)
    {
        float f = -k[11] * B[11];
        // Runs downwards so that B[i] is used before the next pass overwrites it.
        for (int i = 10; i >= 0; --i)
        {
            f = f - k[i] * B[i];
            B[i + 1] = B[i] + k[i] * f;
        }
        B[0] = f;
        h[n] = f;
        float an = f;
        for (int m = 0; m < n; ++m)
            an -= a[m] * h[n - 1 - m];
        a[n] = an;
    }
}

// Being noexcept, a null return makes the new expression skip the constructor.
void *CPXBLKDecf::operator new(size_t size) noexcept
{
    return QUANDELNew(size);
}

void CPXBLKDecf::operator delete(void *p)
{
    QUANDELDelete(p);
}

CPXBLKDecf::CPXBLKDecf()
    : pxtstate(), mbufframes(0), mpSrc(nullptr), mpDst(nullptr), mRawframes(0), mOffset(0), mRemainingSamples(0),
      mSampleDataSize(0), mdoWholeInit(0), mHasPCMData(0), mCodecVersion(1), mpStart(nullptr), mErrors(0)
{
}

void CPXBLKDecf::initpxt(const uint8_t *data, int doWholeInit)
{
    PLIXSTATE_QUANDEL &s = pxtstate;
    mpStart = data;
    Start(&s, data, mpSrc + mSampleDataSize);
    if (!doWholeInit)
        return;
    s.mode = static_cast<int32_t>(PLIX_getbits(&s, 1));
    // Ranges from 17 to 32; decodepxt compares a block's first coefficient index with it.
    s.voicing_threshold = 32 - static_cast<int32_t>(PLIX_getbits(&s, 4));
    // A geometric gain table: the first step is 8 to 128, the ratio 1.04 to 1.103. Field values 3
    // and 10 give 32, then 32 * 1.05 = 33.6.
    s.stepval[0] = static_cast<float>((PLIX_getbits(&s, 4) + 1) * 8);
    float r = static_cast<float>(PLIX_getbits(&s, 6));
    for (int j = 1; j < 64; ++j)
        s.stepval[j] = s.stepval[j - 1] * (1.04f + r * 0.001f);
    memset(s.coeff, 0, sizeof(s.coeff));
    memset(s.output, 0, sizeof(s.output));
    memset(s.history, 0, sizeof(s.history));
    // The header is read once; later feeds continue with the same tables and memory.
    mdoWholeInit = 0;
}

int CPXBLKDecf::Feed(const void *data, int size, int frames)
{
    if (data == nullptr || mRemainingSamples > 0)
        return -1;
    const auto *p = static_cast<const uint8_t *>(data);
    mpSrc = p;
    mSampleDataSize = size > 0 ? size : 0;
    if (mCodecVersion == 1)
    {
        // The first block's flag is taken here, those of later blocks by nextflag.
        mHasPCMData = (mSampleDataSize > 0 && p[0] == kFlagPatch) ? 1 : 0;
        p += mSampleDataSize > 0 ? 1 : 0;
    }
    mRemainingSamples = frames > 0 ? frames : 0;
    mbufframes = 0;
    initpxt(p, mdoWholeInit);
    return 0;
}

// One block into data; false when its pitch lag reaches before the history.
bool CPXBLKDecf::decodepxt()
{
    PLIXSTATE_QUANDEL &s = pxtstate;
    float *data = s.data();
    bool ok = true;
    float delta[12];
    // This index does double duty: it selects the first coefficient and decides whether the block
    // is voiced.
    int i0 = static_cast<int>(PLIX_getbits(&s, 6));
    bool voiced = i0 < s.voicing_threshold;
    // A quarter of the way to the target, as the coefficients move there in four equal steps
    // during filtering.
    delta[0] = (coeff_table.v[i0] - s.coeff[0]) / 4.0f;
    for (int j = 1; j < 4; ++j)
        delta[j] = (coeff_table.v[PLIX_getbits(&s, 6)] - s.coeff[j]) / 4.0f;
    // Five bits plus 16 reach only entries 16 to 47, about -0.75 to 0.72.
    for (int j = 4; j < 12; ++j)
        delta[j] = (coeff_table.v[PLIX_getbits(&s, 5) + 16] - s.coeff[j]) / 4.0f;
    float e[118];
    for (int sb = 0; sb < 4; ++sb)
    {
        int lag = static_cast<int>(PLIX_getbits(&s, 8));
        // The repeat lies 108 + lag samples back, so it ends before the current sub-block begins.
        // In sub-block 0 a lag of 50 gives p = 166, while a lag above 216 makes p negative.
        int p = (sb + 2) * PLIX_SUBFRAMES - lag;
        float pitch = static_cast<float>(PLIX_getbits(&s, 4)) / 15.0f;
        float gain = s.stepval[PLIX_getbits(&s, 6)];
        memset(e, 0, sizeof(e));
        if (s.mode == 0)
        {
            PLIX_readsamples(&s, voiced, e + 5, 1);
        }
        else
        {
            int phase = static_cast<int>(PLIX_getbits(&s, 1));
            bool nointerp = PLIX_getbits(&s, 1) != 0;
            PLIX_readsamples(&s, voiced, e + 5 + phase, 2);
            if (!nointerp)
            {
                // The 5 zeros on both sides of the 108 values keep e + q - 5 and e + q + 5 inside
                // e[118].
                for (int q = 5 + (1 - phase); q <= 112; q += 2)
                    e[q] = Interpolated(e + q);
                gain /= 2.0f;
            }
        }
        if (p < 0)
        {
            // Parsing goes on with the pitch muted, so the reader still reaches the end of the
            // block.
            ok = false;
            p = 0;
            pitch = 0.0f;
        }
        for (int m = 0; m < PLIX_SUBFRAMES; ++m)
            data[PLIX_SUBFRAMES * sb + m] = pitch * s.history[p + m] + gain * e[5 + m];
    }
    // Must precede the filter: the pitch repeat works on unfiltered excitation, and data is
    // overwritten with the output below.
    Quandel::MemCpy(s.history, data + PLIX_SUBFRAMES, PLIX_HISTORY * static_cast<int>(sizeof(float)));
    float w[12 + PLIX_BLOCKFRAMES];
    for (int k = 0; k < 12; ++k)
        w[11 - k] = s.output[k];
    memcpy(w + 12, data, sizeof(float) * PLIX_BLOCKFRAMES);
    // Start and length of the spans: the coefficients move at samples 0, 12, 24 and 36, then hold
    // their targets for the rest of the block.
    static const int kSteps[4][2] = {{0, 12}, {12, 12}, {24, 12}, {36, PLIX_BLOCKFRAMES - 36}};
    for (const auto &step : kSteps)
    {
        for (int j = 0; j < 12; ++j)
            s.coeff[j] += delta[j];
        filter(s.coeff, w, step[0], step[1]);
    }
    memcpy(data, w + 12, sizeof(float) * PLIX_BLOCKFRAMES);
    for (int k = 0; k < 12; ++k)
        s.output[k] = w[12 + PLIX_BLOCKFRAMES - 1 - k];
    // The register's top 8 * pastend bits were never fed: a block that took any is not in the data.
    return ok && s.bitcount >= 8 * s.pastend;
}

namespace
{
// The byte after the last bit read since the reader started at start.
const uint8_t *AfterBits(const PLIXSTATE_QUANDEL &s, const uint8_t *start)
{
    ptrdiff_t loaded = s.dataptr - start;
    // Bits still in the register are not consumed. With 5 bytes loaded and 11 bits left, 29 bits
    // are used and the result is start + 4.
    ptrdiff_t consumed = loaded * 8 - s.bitcount;
    return start + (consumed + 7) / 8;
}
} // namespace

// The patch after a block: offset, count, then count samples replacing data[offset ...]; false
// (nothing written) when it would pass the block.
bool CPXBLKDecf::readpatch()
{
    const uint8_t *end = mpSrc + mSampleDataSize;
    const uint8_t *p = AfterBits(pxtstate, mpStart);
    if (end - p < 4)
    {
        mpStart = end;
        return false;
    }
    unsigned offset = BeRead16(p), count = BeRead16(p + 2);
    p += 4;
    // An offset of 400 with a count of 32 just fits the block; a count of 33 is refused.
    bool ok = offset + count <= PLIX_BLOCKFRAMES && static_cast<ptrdiff_t>(2 * count) <= end - p;
    if (ok)
        for (unsigned i = 0; i < count; ++i)
            pxtstate.data()[offset + i] = static_cast<float>(static_cast<int16_t>(BeRead16(p + 2 * i)));
    // Steps over the samples even when they are refused, stopping at the end, so nextflag can look
    // for the flag behind them.
    p += static_cast<ptrdiff_t>(2 * count) <= end - p ? 2 * count : end - p;
    mpStart = p;
    return ok;
}

// The flag byte before the next block; the bit reader restarts after it.
void CPXBLKDecf::nextflag()
{
    const uint8_t *end = mpSrc + mSampleDataSize;
    // Relies on mHasPCMData still describing the block just decoded: if it had a patch, readpatch
    // has left mpStart behind it.
    const uint8_t *p = mHasPCMData ? mpStart : AfterBits(pxtstate, mpStart);
    mHasPCMData = (p < end && *p == kFlagPatch) ? 1 : 0;
    // With no data left the reader starts at the end, so a further block draws on padding and is
    // refused.
    initpxt(p < end ? p + 1 : end, 0);
}

int CPXBLKDecf::Decode(float **pdst, int n)
{
    int count = n < mRemainingSamples ? n : mRemainingSamples;
    if (count <= 0)
        return 0;
    float *out = *pdst;
    float *data = pxtstate.data();
    for (int done = 0; done < count;)
    {
        if (mbufframes == 0)
        {
            bool ok = decodepxt();
            if (mCodecVersion == 1)
            {
                // readpatch comes first in the expression so that it runs, and advances mpStart,
                // even after a failed decodepxt.
                if (mHasPCMData)
                    ok = readpatch() && ok;
                nextflag();
            }
            // The history array includes data, so clearing it silences this block too. The
            // coefficients are kept.
            if (!ok)
            {
                // A refused block is silence, and so is what it would have left behind.
                memset(pxtstate.history, 0, sizeof(pxtstate.history));
                memset(pxtstate.output, 0, sizeof(pxtstate.output));
                ++mErrors;
            }
            mbufframes = PLIX_BLOCKFRAMES;
        }
        // Undelivered frames sit at the tail of data. Asking for 500 takes 432 and then 68,
        // leaving 364, and the next call resumes at data[68].
        int take = static_cast<int>(mbufframes) < count - done ? static_cast<int>(mbufframes) : count - done;
        memcpy(out + done, data + PLIX_BLOCKFRAMES - mbufframes, static_cast<size_t>(take) * sizeof(float));
        mbufframes -= static_cast<uint32_t>(take);
        done += take;
    }
    mRemainingSamples -= count;
    return count;
}

PXFSTATE CPXBLKDecf::GetState() const
{
    return PXFSTATE{pxtstate.shiftreg, mbufframes, mdoWholeInit};
}

void CPXBLKDecf::SetState(const PXFSTATE &state, int)
{
    pxtstate.shiftreg = state.shiftreg;
    // Clamped because Decode copies from data + 432 - mbufframes, which must not fall before data.
    mbufframes = state.bufframes > PLIX_BLOCKFRAMES ? PLIX_BLOCKFRAMES : state.bufframes;
    // Takes effect at the next Feed.
    mdoWholeInit = state.doWholeInit;
}
} // namespace Snd
