/*
 * Changes the length of a stream of float samples by passing, lengthening or shortening windows of
 * W frames, with side data giving the splice length for each window. On each call the filter first
 * simulates its decisions to learn how many input frames it needs, pulls that many, and then makes
 * the same decisions for real. Both runs go through Action and must agree, or the splicer would
 * read frames that weren't pulled. Unused output, a window already looked into and the running
 * length error stay in the state between calls.
 */
#include "sound/snd_stretch.h"

#include "sound/snd_be.h"
#include "sound/snd_drv.h"
#include "sound/snd_mix.h"
#include "sound/snd_pkt.h"
#include "sound/snd_sys.h"
#include "sound/snd_util.h"

#include <cmath>
#include <cstring>

namespace
{
// Floats of the mixer's scratch buffer that lie past its reserved front, whatever its alignment.
const int kScratchFloats = (SNDMIX_TEMPBUFBYTES - 8 - 63) / 4;

// The action for the window at *cursor: 0 pass, +L lengthen it, -L shorten it with the next.
// The splice never exceeds one window, so a splice reads only the two windows it joins; past the
// sideband's end every window passes.
int determineaction(int W, const uint8_t **cursor, const uint8_t *end, float *err, float ratio)
{
    float w = static_cast<float>(W);
    // The error is frames made minus frames wanted. Passing a window makes W frames where ratio x
    // W were wanted.
    float e0 = *err + w - ratio * w;
    if (*cursor >= end)
    {
        *err = e0;
        return 0;
    }
    int L = **cursor + W / 2;
    L = L < W ? L : W;
    float l = static_cast<float>(L);
    // The splice is taken unless passing leaves the smaller error. With W = 100, ratio 1.25 and a
    // side byte of 10, L is 60: from error 0, passing gives -25 and lengthening 35, so it passes;
    // next, -50 against 10, so it lengthens.
    float e1 = ratio >= 1.0f ? *err + (w + l) - ratio * w : *err + (2.0f * w - l) - 2.0f * ratio * w;
    if (std::fabs(e0) < std::fabs(e1))
    {
        *cursor += 1;
        *err = e0;
        return 0;
    }
    *err = e1;
    // A shortening joins two windows and so uses up two side bytes.
    int step = ratio >= 1.0f ? 1 : 2;
    *cursor = end - *cursor < step ? end : *cursor + step;
    return ratio >= 1.0f ? L : -L;
}

// dst[k] = g x S[k + c] + (1 - g) x q[k], S = q then r; g falls from 1 (lengthen) or rises
// from 0 (shorten) by 1/W a frame.
void crossfade(const float *q, const float *r, float *dst, int W, int a)
{
    // Lengthening fades from q[L], which continues the L frames copied before it, back to q, whose
    // end runs on into r. Shortening fades from the start of q to the frames that lead up to r[L].
    // So neither splice leaves a jump at its edges.
    int c = a < 0 ? -a : a;
    float step = 1.0f / static_cast<float>(W);
    float g = a > 0 ? 1.0f : 0.0f;
    for (int k = 0; k < W; ++k)
    {
        float s = k + c < W ? q[k + c] : r[k + c - W];
        dst[k] = g * s + (1.0f - g) * q[k];
        g += a > 0 ? -step : step;
    }
}

// Carries out one action and refills ts->output from its start, so the earlier output must have
// been handed out in full. *in moves to the next unused window.
void applyaction(TIMESTRETCHSTATE *ts, const float **in, int a)
{
    const int W = ts->windowsize;
    const float *q, *r;
    // A held window takes the place of q, and *in then already points at the window after it.
    if (ts->inputsamples >= 1)
    {
        q = ts->input;
        r = *in;
    }
    else
    {
        q = *in;
        r = *in + W;
    }
    size_t wbytes = static_cast<size_t>(W) * sizeof(float);
    if (a == 0)
    {
        memcpy(ts->output, q, wbytes);
        ts->outputsamples = W;
        ts->framesleft -= W;
        *in = r;
    }
    else if (a > 0)
    {
        memcpy(ts->output, q, static_cast<size_t>(a) * sizeof(float));
        crossfade(q, r, ts->output + a, W, a);
        ts->outputsamples = a + W;
        ts->framesleft -= W;
        *in = r;
    }
    else
    {
        int L = -a;
        crossfade(q, r, ts->output, W, a);
        memcpy(ts->output + W, r + L, static_cast<size_t>(W - L) * sizeof(float));
        // Two windows go in and 2W - L frames come out: the W blended ones and the rest of r.
        ts->outputsamples = 2 * W - L;
        ts->framesleft -= 2 * W;
        *in = r + W;
    }
    ts->outputstart = 0;
    ts->inputsamples = 0;
}

int transferframes(TIMESTRETCHSTATE *ts, float *out, int n)
{
    int take = ts->outputsamples < n ? ts->outputsamples : n;
    memcpy(out, ts->output + ts->outputstart, static_cast<size_t>(take) * sizeof(float));
    ts->outputstart += take;
    ts->outputsamples -= take;
    return take;
}

int Action(const TIMESTRETCHSTATE *ts, int left, const uint8_t **cursor, float *err)
{
    // Near the end there may be no full second window for a splice to read. The error is still
    // kept up, but the side data cursor stays.
    if (left < 2 * ts->windowsize)
    {
        // Too little left to shorten a pair or lengthen into the next: the window passes.
        *err += static_cast<float>(ts->windowsize) - ts->stretchratio * static_cast<float>(ts->windowsize);
        return 0;
    }
    return determineaction(ts->windowsize, cursor, ts->psidebandend, err, ts->stretchratio);
}
} // namespace

int SFILTER_timestretchinit(TIMESTRETCHSTATE *ts, const uint8_t *sideband, int size, int voice)
{
    if (sideband == nullptr || size < TIMESTRETCH_HEADERSIZE)
        return -1;
    // The window length is stored halved, so W is even and at most 510.
    int W = sideband[1] * 2;
    int frames = static_cast<int32_t>(Snd::BeRead32(sideband + 2));
    // Windows of no frames would never advance.
    if (W == 0 || frames < 0)
        return -1;
    ts->sfn.filterfn = SFILTER_timestretch;
    ts->sfn.restorefn = SFILTER_timestretchrestore;
    ts->packetinstancehandle = voice < 0 ? -1 : SNDPKTPLAYI_voicetopackethandle(SNDDRV_getmastervoice(voice));
    ts->psideband = sideband + TIMESTRETCH_HEADERSIZE;
    ts->psidebandend = sideband + size;
    ts->stretchratio = 1.0f;
    ts->sampleerror = 0.0f;
    ts->windowsize = W;
    ts->framesleft = frames;
    ts->inputsamples = ts->outputsamples = ts->outputstart = 0;
    // The pointer is overwritten without a free, so a state that is used again must go through
    // SFILTER_timestretchrestore first.
    ts->plocalsrc = nullptr;
    ts->srcBufSize = 0;
    ts->staticPingPongBufSize = SNDMIX_TEMPBUFBYTES;
    return 0;
}

void SFILTER_timestretchsetratio(TIMESTRETCHSTATE *ts, int mult)
{
    // 4096 is the original length; 6144 gives 1.5, half as many frames again.
    ts->stretchratio = static_cast<float>(mult) / 4096.0f;
}

void SFILTER_timestretchrestore(void *node)
{
    auto *ts = static_cast<TIMESTRETCHSTATE *>(node);
    SNDMEMI_free(ts->plocalsrc);
    ts->plocalsrc = nullptr;
    ts->srcBufSize = 0;
}

int stretch(TIMESTRETCHSTATE *ts, int n, const float *in, float *out)
{
    const int W = ts->windowsize;
    // Frames left from the previous call go out first. The loop then runs only with the output
    // buffer empty, as applyaction requires.
    int produced = transferframes(ts, out, n);
    int last = 0;
    while (produced < n && ts->framesleft >= W)
    {
        last = Action(ts, ts->framesleft, &ts->psideband, &ts->sampleerror);
        applyaction(ts, &in, last);
        produced += transferframes(ts, out + produced, n - produced);
    }
    // A lengthening reads the following window without consuming it. Those frames have been pulled
    // and won't come again, so they are kept for the next call.
    if (last > 0)
    {
        // The next window was looked into already: hold it over.
        memcpy(ts->input, in, static_cast<size_t>(W) * sizeof(float));
        ts->inputsamples = W;
    }
    if (produced < n && ts->framesleft < W && ts->inputsamples == 0)
    {
        // A tail shorter than a window is copied unchanged.
        int take = n - produced < ts->framesleft ? n - produced : ts->framesleft;
        memcpy(out + produced, in, static_cast<size_t>(take) * sizeof(float));
        produced += take;
        ts->framesleft -= take;
    }
    return produced;
}

// Runs the loop of stretch on copies of the cursor, error and frame count, so the state isn't
// touched. With W = 100, a lengthening by 60 and n = 150, one window makes 160 frames, and the
// window looked into brings the need to 200.
int stretchframesneeded(const TIMESTRETCHSTATE *ts, int n)
{
    if (ts->outputsamples >= n)
        return 0;
    const int W = ts->windowsize;
    const uint8_t *cursor = ts->psideband;
    float err = ts->sampleerror;
    int want = n - ts->outputsamples, left = ts->framesleft, need = 0, last = 0;
    while (want > 0 && left >= W)
    {
        last = Action(ts, left, &cursor, &err);
        int consumed = last < 0 ? 2 * W : W;
        int made = consumed + last;
        want = want > made ? want - made : 0;
        need += consumed;
        left -= consumed;
    }
    if (last > 0)
        need += W;
    if (want > 0)
        need += left < want ? left : want;
    // A held window is counted above but is already in the state.
    need -= ts->inputsamples;
    return need > 0 ? need : 0;
}

int SFILTER_timestretch(void *node, int n, float *scratch, float *out, int)
{
    auto *ts = static_cast<TIMESTRETCHSTATE *>(node);
    if (ts->framesleft == 0)
        return SFILTERI_pull(&ts->sfn, n, out, scratch);
    int t = stretchframesneeded(ts, n);
    // Returns before anything in the state has changed, so the next call can make the same request
    // again.
    if (ts->packetinstancehandle >= 0 && SNDPKTPLAY_framesoutstanding(ts->packetinstancehandle) < t)
        return 0;
    float *in = scratch;
    if (t > kScratchFloats)
    {
        // Rounds the size up in steps of 64 so that small changes in demand keep the same request:
        // t = 1000 gives 1026 elements, of which 1024 follow the two skipped at the front.
        int elems = t / 64 * 64 + 64 + 2;
        if (!Snd::Util::ReallocBuf(&ts->plocalsrc, &ts->srcBufSize, elems, sizeof(float)))
            return 0;
        in = static_cast<float *>(ts->plocalsrc) + 2;
    }
    if (t > 0)
    {
        // out serves as the pull's scratch space here; its contents don't matter until stretch
        // fills it.
        int r = SFILTERI_pull(&ts->sfn, t, in, out);
        if (r <= 0)
            return r;
    }
    int made = stretch(ts, n, in, out);
    // Too short a result is filled up with silence, and the full n is reported.
    if (made < n)
        memset(out + made, 0, static_cast<size_t>(n - made) * sizeof(float));
    return n;
}
