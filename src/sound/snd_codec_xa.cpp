/*
 * Decodes 4-bit ADPCM and raw 16-bit blocks to floats as the caller pulls frames. Feed only
 * records the span; Decode does the work. It first drains samples left from a split block, then
 * decodes whole blocks in place, then one more block into xablock if the request ends inside it.
 * Both decoding paths run through decodexac, with xap carrying the read position and two history
 * samples from run to run.
 */
#include "sound/snd_codec_xa.h"

#include "sound/snd_be.h"
#include "sound/snd_quandel.h"

#include <cstring>

namespace Snd
{
namespace
{
// Prediction pairs (K0, K1) of filters 0..3.
const float xafilterf[4][2] = {{0.0f, 0.0f}, {0.9375f, 0.0f}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};

struct XaTable
{
    // Signed nibble times step, so decoding a sample needs one lookup: shift 8 and nibble 15 give
    // -1 * 16 = -16. The largest magnitude is -8 * 4096 = -32768.
    float v[16][16];
    XaTable()
    {
        for (int shift = 0; shift < 16; ++shift)
            for (int n = 0; n < 16; ++n)
                v[shift][n] = shift <= 12 ? static_cast<float>((n < 8 ? n : n - 16) * (1 << (12 - shift))) : 0.0f;
    }
};
const XaTable xatablef;

float S16(const uint8_t *p)
{
    return static_cast<float>(static_cast<int16_t>(BeRead16(p)));
}
} // namespace

void *CJVXABLKDecf::operator new(size_t size) noexcept
{
    return QUANDELNew(size);
}

void CJVXABLKDecf::operator delete(void *p)
{
    QUANDELDelete(p);
}

CJVXABLKDecf::CJVXABLKDecf() : decodexa(nullptr), xav(), xap(), psrcend(nullptr)
{
    // Decode passes presidue to memcpy even when no samples wait, so it must be a valid pointer
    // from the start.
    xav.presidue = xav.xablock + 2;
}

int CJVXABLKDecf::Feed(const void *data, int size, int frames)
{
    if (data == nullptr || xav.numsamples > 0)
        return -1;
    xap.psrc = static_cast<const uint8_t *>(data);
    psrcend = xap.psrc + (size > 0 ? size : 0);
    xav.sampledatasize = size;
    xav.numsamples = frames > 0 ? frames : 0;
    xav.residual = 0;
    return 0;
}

void CJVXABLKDecf::process_raw_block(MXAPACKETF *p, float *dst)
{
    p->sample1 = S16(p->psrc + 1);
    p->sample2 = S16(p->psrc + 3);
    for (int k = 0; k < JVXA_BLOCKFRAMES; ++k)
        dst[k] = S16(p->psrc + 5 + 2 * k);
    p->psrc += JVXA_RAWBLOCKBYTES;
}

// Every block predicts from the two floats before its output, which a run starts with sample2
// and sample1; a block that the fed bytes do not hold decodes as silence.
void CJVXABLKDecf::decodexac(MXAPACKETF *p)
{
    float *d = p->pdst;
    d[-2] = p->sample2;
    d[-1] = p->sample1;
    for (; p->numframes > 0; p->numframes -= JVXA_BLOCKFRAMES, d += JVXA_BLOCKFRAMES)
    {
        ptrdiff_t left = psrcend - p->psrc;
        if (left >= 1 && p->psrc[0] == JVXA_RAWBLOCK && left >= JVXA_RAWBLOCKBYTES)
        {
            process_raw_block(p, d);
            continue;
        }
        // The size test comes first so that no byte past the end is read. A raw marker reaching
        // this point means a raw block cut short. Moving psrc to psrcend makes the following
        // blocks silent too.
        if (left < JVXA_BLOCKBYTES || p->psrc[0] == JVXA_RAWBLOCK)
        {
            memset(d, 0, JVXA_BLOCKFRAMES * sizeof(float));
            p->psrc = psrcend;
            p->sample1 = p->sample2 = 0.0f;
            continue;
        }
        const uint8_t *b = p->psrc;
        // Filter numbers past the table predict nothing.
        int filter = b[0] >> 4;
        float k0 = filter < 4 ? xafilterf[filter][0] : 0.0f, k1 = filter < 4 ? xafilterf[filter][1] : 0.0f;
        const float *table = xatablef.v[b[0] & 15];
        for (int k = 0; k < JVXA_BLOCKFRAMES; ++k)
        {
            int nibble = (k & 1) ? (b[1 + k / 2] & 15) : (b[1 + k / 2] >> 4);
            // Header 0x28 means filter 2, shift 8. With both history samples at 100, nibble 3
            // gives 179.6875 - 81.25 + 48 = 146.4375.
            d[k] = k0 * d[k - 1] + k1 * d[k - 2] + table[nibble];
        }
        p->sample1 = d[JVXA_BLOCKFRAMES - 1];
        p->sample2 = d[JVXA_BLOCKFRAMES - 2];
        p->psrc += JVXA_BLOCKBYTES;
    }
}

int CJVXABLKDecf::Decode(float **pdst, int n)
{
    int count = n < xav.numsamples ? n : xav.numsamples;
    if (count <= 0)
        return 0;
    float *out = *pdst;
    int k = count < xav.residual ? count : xav.residual;
    memcpy(out, xav.presidue, static_cast<size_t>(k) * sizeof(float));
    xav.presidue += k;
    xav.residual -= k;
    // With 10 samples waiting, a request for 70 copies 10, decodes 56 in place and takes 4 from a
    // split block, leaving 24.
    int whole = (count - k) / JVXA_BLOCKFRAMES * JVXA_BLOCKFRAMES;
    if (whole > 0)
    {
        float *dst = out + k;
        // The run's history floats go in front of it; frames handed out there are kept.
        float keep[2] = {dst[-2], dst[-1]};
        xap.pdst = dst;
        xap.numframes = whole;
        decodexac(&xap);
        dst[-2] = keep[0];
        dst[-1] = keep[1];
    }
    int rest = count - k - whole;
    if (rest > 0)
    {
        xap.pdst = xav.xablock + 2;
        xap.numframes = JVXA_BLOCKFRAMES;
        decodexac(&xap);
        memcpy(out + k + whole, xav.xablock + 2, static_cast<size_t>(rest) * sizeof(float));
        xav.presidue = xav.xablock + 2 + rest;
        xav.residual = JVXA_BLOCKFRAMES - rest;
    }
    xav.numsamples -= count;
    // Samples of the last block beyond the fed frame count are padding and are dropped.
    if (xav.numsamples == 0)
        xav.residual = 0;
    return count;
}

XAFSTATE CJVXABLKDecf::GetState() const
{
    // This history belongs to the last block decoded, which can be ahead of the frames handed out.
    return XAFSTATE{xap.sample1, xap.sample2};
}

void CJVXABLKDecf::SetState(const XAFSTATE &state)
{
    xap.sample1 = state.sample1;
    xap.sample2 = state.sample2;
}
} // namespace Snd
