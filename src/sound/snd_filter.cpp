/*
 * Builds audio filter nodes that work by pulling: calling the output node's function makes it ask
 * the node behind pfnnext for frames of floats, and so on back to a source. Typically a filter has
 * its input written to its scratch and lends its out as workspace. A node's create function must
 * run before its modify or filter function; it sets functions and state but not the links, which
 * must be null before connecting. A result below 1 means no audio and is handed on to the caller.
 */
#include "sound/snd_filter.h"

#include "sound/snd_sys.h"
#include "sound/snd_util.h"

#include <cmath>
#include <cstring>

// Node sizes in bytes, indexed by filter type. Entries 2 to 4 are the FIR kinds, numbered as
// calcFIRCoeffs takes them.
const int filtersizetable[SFILTER_NUMTYPES] = {
    sizeof(SOURCESTATE), sizeof(LPFRCSTATE), sizeof(FIRSTATE),  sizeof(FIRSTATE),  sizeof(FIRSTATE),
    sizeof(RESONSTATE),  sizeof(AMPLFSTATE), sizeof(ECHOSTATE), sizeof(MIXSTATE), sizeof(SPLITSTATE),
};

namespace
{
const float kPi = 3.14159265358979f;
// Keeps feedback paths from sinking into denormal numbers.
const float kAntiDenormal = 1e-20f;

float Hz(int value256)
{
    return static_cast<float>(value256) / 256.0f;
}

// The cast needs the SFILTERNODE part to lie at the start of a node's state. Nodes that own no
// buffer pass a null restore function.
void Header(void *node, SFILTERFN fn, SFILTERRESTOREFN restore)
{
    auto *n = static_cast<SFILTERNODE *>(node);
    n->filterfn = fn;
    n->restorefn = restore;
}

// Grows a node's own buffer to frames floats (free and reallocate, zeroed); false when it cannot.
bool GrowBuffer(float **buf, int32_t *size, int frames)
{
    if (*size >= frames)
        return true;
    // The old contents are not kept. A failed allocation leaves the size at 0, so the next call
    // tries again instead of using a null buffer.
    SNDMEMI_free(*buf);
    *buf = static_cast<float *>(SNDMEMI_allocz(frames * static_cast<int>(sizeof(float))));
    *size = *buf ? frames : 0;
    return *buf != nullptr;
}
} // namespace

// ---- chains and graphs ----

SFILTERNODE *SFILTER_add(SFILTERNODE **head, SFILTERNODE *node)
{
    SFILTERNODE *prev = nullptr, *cur = *head;
    // Priorities ascend from the head, so high ones lie nearer the source. The strict comparison
    // puts a new node before its equals: adding a 3 to 1, 3 gives 1, new 3, old 3.
    while (cur != nullptr && cur->priority < node->priority)
    {
        prev = cur;
        cur = cur->pfnnext;
    }
    node->pfnnext = cur;
    node->pfnprev1 = prev;
    if (cur)
        cur->pfnprev1 = node;
    if (prev)
        prev->pfnnext = node;
    else
        *head = node;
    return *head;
}

// A node that is not in the chain leaves it unchanged. The cleared links let SFILTER_connect
// accept the removed node again, as it refuses an occupied input.
SFILTERNODE *SFILTER_remove(SFILTERNODE **head, SFILTERNODE *node)
{
    for (SFILTERNODE *cur = *head; cur != nullptr; cur = cur->pfnnext)
    {
        if (cur != node)
            continue;
        if (node->pfnprev1)
            node->pfnprev1->pfnnext = node->pfnnext;
        else
            *head = node->pfnnext;
        if (node->pfnnext)
            node->pfnnext->pfnprev1 = node->pfnprev1;
        node->pfnnext = node->pfnprev1 = nullptr;
        break;
    }
    return *head;
}

// Makes a the input of b and links a back to b. An occupied input gives -1 and changes nothing.
// The output number is kept in requester, which SFILTERI_pull passes on to a.
int SFILTER_connect(SFILTERNODE *a, SFILTERNODE *b, int output, int input)
{
    if (a == nullptr || b == nullptr || (output != 1 && output != 2) || (input != 1 && input != 2))
        return -1;
    SFILTERNODE *&slot = input == 1 ? b->pfnnext : b->pfnnext2;
    if (slot != nullptr)
        return -1;
    slot = a;
    (output == 1 ? a->pfnprev1 : a->pfnprev2) = b;
    b->requester = static_cast<uint8_t>(output);
    return 0;
}

// The input writes its audio to dest and may overwrite lend, so a filter that lends its out must
// fill it after the pull, not before.
int SFILTERI_pull(SFILTERNODE *node, int frames, float *dest, float *lend)
{
    SFILTERNODE *in = node->pfnnext;
    if (in == nullptr || in->filterfn == nullptr)
        return 0;
    return in->filterfn(in, frames, lend, dest, node->requester);
}

// ---- buffer source ----

void SFILTER_createSOURCE(void *node)
{
    SFILTER_initSOURCE(node, nullptr);
}

void SFILTER_initSOURCE(void *node, const float *buffer)
{
    SFILTER_initSOURCEn(node, buffer, -1);
}

// A count of -1 means no end, so the buffer must then hold as much as is ever pulled. The data is
// not copied here and must stay valid while the node runs.
void SFILTER_initSOURCEn(void *node, const float *buffer, int frames)
{
    Header(node, SFILTER_src, nullptr);
    auto *s = static_cast<SOURCESTATE *>(node);
    s->pdata = buffer;
    s->framesleft = frames;
}

int SFILTER_src(void *node, int frames, float *, float *out, int)
{
    auto *s = static_cast<SOURCESTATE *>(node);
    if (s->pdata == nullptr)
        return 0;
    // A source that runs short is padded and still returns frames: 100 left of 256 asked gives 100
    // samples and 156 zeros, then silence on later calls rather than an end.
    int take = (s->framesleft >= 0 && s->framesleft < frames) ? s->framesleft : frames;
    memcpy(out, s->pdata, static_cast<size_t>(take) * sizeof(float));
    memset(out + take, 0, static_cast<size_t>(frames - take) * sizeof(float));
    s->pdata += take;
    if (s->framesleft >= 0)
        s->framesleft -= take;
    return frames;
}

// ---- one-pole low-pass ----

void SFILTER_createLPFRC(void *node)
{
    Header(node, SFILTER_lpfRC, nullptr);
    static_cast<LPFRCSTATE *>(node)->lpf = LPFRC{};
}

void SFILTER_modifyLPFRC(void *node, const int *params)
{
    LPFRC &l = static_cast<LPFRCSTATE *>(node)->lpf;
    // x is the cutoff as a fraction of half the sample rate: 4000 Hz at 32000 gives 0.25, so at
    // unity gain new input weighs 0.25 and the old output 0.75. A zero rate gives 1, which removes
    // the feedback.
    float x = params[1] != 0 ? 2.0f * Hz(params[0]) / Hz(params[1]) : 1.0f;
    float gain = static_cast<float>(params[2]) / 256.0f;
    l.inverse = x * gain;
    l.leakage = (1.0f - x) * gain;
}

int SFILTER_lpfRC(void *node, int frames, float *scratch, float *out, int)
{
    auto *s = static_cast<LPFRCSTATE *>(node);
    int r = SFILTERI_pull(&s->sfn, frames, scratch, out);
    if (r < 1)
        return r;
    LPFRC &l = s->lpf;
    // Carrying the last output over between calls joins the slices without a step.
    float acc = l.accumulator;
    for (int i = 0; i < frames; ++i)
    {
        acc = acc * l.leakage + l.inverse * scratch[i];
        out[i] = acc;
    }
    l.accumulator = acc;
    return frames;
}

// ---- 9-tap FIR filters ----

void calcFIRCoeffs(SNDFIRSTATE *fir, int type)
{
    // Cutoffs are fractions of half the sample rate, and the limit is stored back in the state.
    // Low-pass reads cutHigh, high-pass cutLow and band-pass both.
    if (type != 2 && fir->cutLow > 0.8f)
        fir->cutLow = 0.8f;
    float *c = fir->coef;
    float lo = fir->cutLow, hi = fir->cutHigh;
    float cut = type == 2 ? hi : lo;
    // The filter is symmetric, so five values describe nine taps: c[4] is the centre, c[0] the
    // outermost pair.
    c[4] = type == 4 ? hi - lo : cut;
    for (int b = 1; b <= 4; ++b)
    {
        float bpi = static_cast<float>(b) * kPi;
        // This equals the low-pass tap for hi less the one for lo, which leaves the band between
        // them.
        if (type == 4)
            c[4 - b] = 2.0f * SNDI_sin((hi - lo) * bpi / 2.0f) * SNDI_cos((hi + lo) * bpi / 2.0f) / bpi;
        else
            c[4 - b] = SNDI_sin(bpi * cut) / bpi;
    }
    float s = 0.0f;
    for (int k = 0; k <= 4; ++k)
    {
        // A Hamming window, 0.08 at the outermost tap and 1 at the centre, softens the cut to nine
        // taps.
        float w = 0.54f - 0.46f * SNDI_cos(static_cast<float>(k) * kPi / 4.0f);
        if (type == 3)
        {
            c[k] = -c[k] * w;
            // The alternating signs sum the response at half the sample rate, where a high-pass
            // should have unit gain.
            s += (k & 1) ? -c[k] : c[k];
        }
        else
        {
            c[k] *= w;
            s += c[k];
        }
    }
    if (type == 3)
    {
        // Spectral inversion of the low-pass: unit gain moves from 0 Hz to the Nyquist frequency.
        c[4] += 1.0f;
        s += 1.0f;
    }
    // s holds the centre and one side, so doubling it and taking off one centre gives all nine
    // taps. A low-pass with a zero cutoff has all taps zero, and the test below then avoids a
    // division by zero.
    float total = std::fabs(2.0f * s - c[4]);
    if (total > 0.0f)
        for (int k = 0; k <= 4; ++k)
            c[k] /= total;
}

namespace
{
void CreateFir(void *node, SFILTERFN fn)
{
    Header(node, fn, nullptr);
    static_cast<FIRSTATE *>(node)->fir = SNDFIRSTATE{};
}

int RunFir(void *node, int frames, float *scratch, float *out)
{
    auto *s = static_cast<FIRSTATE *>(node);
    int r = SFILTERI_pull(&s->sfn, frames, scratch, out);
    if (r < 1)
        return r;
    float *h = s->fir.history;
    const float *c = s->fir.coef;
    for (int i = 0; i < frames; ++i)
    {
        float x = scratch[i];
        // h[0] is the previous input and h[7] the one eight back. The taps are centred on h[3], so
        // the output lags four frames. The history shifts after this line because x is not yet
        // part of it.
        out[i] = c[0] * (x + h[7]) + c[1] * (h[0] + h[6]) + c[2] * (h[1] + h[5]) + c[3] * (h[2] + h[4]) + c[4] * h[3];
        memmove(h + 1, h, 7 * sizeof(float));
        h[0] = x;
    }
    return frames;
}

float Fraction(int hz256, int rate256)
{
    return rate256 != 0 ? 2.0f * Hz(hz256) / Hz(rate256) : 0.0f;
}
} // namespace

void SFILTER_createLPFFIR8(void *node)
{
    CreateFir(node, SFILTER_lpfFIR8);
}
void SFILTER_modifyLPFFIR8(void *node, const int *params)
{
    SNDFIRSTATE &f = static_cast<FIRSTATE *>(node)->fir;
    f.cutHigh = Fraction(params[0], params[1]);
    calcFIRCoeffs(&f, 2);
}
int SFILTER_lpfFIR8(void *node, int frames, float *scratch, float *out, int)
{
    return RunFir(node, frames, scratch, out);
}

void SFILTER_createHPFFIR8(void *node)
{
    CreateFir(node, SFILTER_hpfFIR8);
}
void SFILTER_modifyHPFFIR8(void *node, const int *params)
{
    SNDFIRSTATE &f = static_cast<FIRSTATE *>(node)->fir;
    f.cutLow = Fraction(params[0], params[1]);
    calcFIRCoeffs(&f, 3);
}
int SFILTER_hpfFIR8(void *node, int frames, float *scratch, float *out, int)
{
    return RunFir(node, frames, scratch, out);
}

void SFILTER_createBPFFIR8(void *node)
{
    CreateFir(node, SFILTER_bpfFIR8);
}
void SFILTER_modifyBPFFIR8(void *node, const int *params)
{
    SNDFIRSTATE &f = static_cast<FIRSTATE *>(node)->fir;
    f.cutLow = Fraction(params[0], params[2]);
    f.cutHigh = Fraction(params[1], params[2]);
    calcFIRCoeffs(&f, 4);
}
int SFILTER_bpfFIR8(void *node, int frames, float *scratch, float *out, int)
{
    return RunFir(node, frames, scratch, out);
}

// ---- resonator ----

void SFILTER_createRESON(void *node)
{
    Header(node, SFILTER_reson, nullptr);
    auto *s = static_cast<RESONSTATE *>(node);
    s->samplerate = 0;
    s->resonfreq = s->bw = s->r = s->costheta = s->a0 = s->xn = s->ynminus1 = s->ynminus2 = 0.0f;
}

void SFILTER_modifyRESON(void *node, const int *params)
{
    auto *s = static_cast<RESONSTATE *>(node);
    s->samplerate = params[1] / 256;
    s->resonfreq = Hz(params[0]);
    s->bw = Hz(params[2]);
    float rate = Hz(params[1]);
    float gain = static_cast<float>(params[3]) / 256.0f;
    // r nears 1 as the band narrows: 100 Hz wide at 32000 gives 0.990.
    s->r = rate != 0.0f ? 1.0f - s->bw * kPi / rate : 0.0f;
    float r = s->r;
    // The factor in r shifts the pole angle slightly so that the response peak, rather than the
    // pole, falls on resonfreq.
    s->costheta = rate != 0.0f ? (2.0f * r / (1.0f + r * r)) * SNDI_cos(2.0f * kPi * s->resonfreq / rate) : 0.0f;
    s->a0 = gain * (1.0f - r * r) * SNDI_rootof1plusx(-s->costheta * s->costheta);
}

int SFILTER_reson(void *node, int frames, float *scratch, float *out, int)
{
    auto *s = static_cast<RESONSTATE *>(node);
    int r = SFILTERI_pull(&s->sfn, frames, scratch, out);
    if (r < 1)
        return r;
    float rate = static_cast<float>(s->samplerate);
    // A bandwidth this wide puts r at -1 or below, where the feedback would no longer decay, so
    // the input is copied through. A newly created node also takes this path, as its frequency is
    // 0.
    if (s->bw >= 2.0f * rate / kPi || s->resonfreq <= 0.0f || s->resonfreq >= rate / 2.0f)
    {
        memcpy(out, scratch, static_cast<size_t>(frames) * sizeof(float));
        return frames;
    }
    float b1 = 2.0f * s->r * s->costheta, b2 = s->r * s->r;
    float y1 = s->ynminus1, y2 = s->ynminus2;
    for (int i = 0; i < frames; ++i)
    {
        float y = s->a0 * (scratch[i] + kAntiDenormal) + b1 * y1 - b2 * y2;
        y2 = y1;
        y1 = y;
        out[i] = y;
    }
    s->xn = scratch[frames - 1];
    s->ynminus1 = y1;
    s->ynminus2 = y2;
    return frames;
}

// ---- amplifier ----

void SFILTER_createAMPLF(void *node)
{
    Header(node, SFILTER_amplf, nullptr);
    static_cast<AMPLFSTATE *>(node)->gain = 1.0f;
}

void SFILTER_modifyAMPLF(void *node, const int *params)
{
    static_cast<AMPLFSTATE *>(node)->gain = static_cast<float>(params[0]) / 256.0f;
}

int SFILTER_amplf(void *node, int frames, float *scratch, float *out, int)
{
    auto *s = static_cast<AMPLFSTATE *>(node);
    int r = SFILTERI_pull(&s->sfn, frames, scratch, out);
    if (r < 1)
        return r;
    for (int i = 0; i < frames; ++i)
        out[i] = s->gain * scratch[i];
    return frames;
}

// ---- all-pass echo ----

void SFILTER_createECHO(void *node)
{
    Header(node, SFILTER_echo, SFILTER_echorestore);
    auto *s = static_cast<ECHOSTATE *>(node);
    s->pdelaybuf = nullptr;
    s->punaligneddelaybuf = nullptr;
    s->sampleindex = s->bufsamples = 0;
    s->fblevels = s->fbneglevels = 0.0f;
}

// Replaces the delay line, so the running echo is lost. SFILTER_createECHO must have run, because
// the old buffer is freed first. params[0] below 254 keeps the feedback under 1, as the echo needs
// to die away: 127 gives 63 / 127 = 0.496.
int SFILTER_modifyECHO(void *node, const int *params)
{
    auto *s = static_cast<ECHOSTATE *>(node);
    SFILTER_echorestore(node);
    s->fblevels = static_cast<float>(params[0] / 2) / 127.0f;
    s->fbneglevels = -s->fblevels;
    int samples = SNDI_findmult16(params[1] / 256, params[2] / 256);
    s->punaligneddelaybuf = SNDMEMI_allocz(samples * static_cast<int>(sizeof(float)) + 16);
    if (s->punaligneddelaybuf == nullptr)
        return -1;
    // The 16 spare bytes leave room to round up to a 16-byte boundary; the raw address is kept
    // because that is the one to free.
    s->pdelaybuf = reinterpret_cast<float *>((reinterpret_cast<uintptr_t>(s->punaligneddelaybuf) + 15) & ~uintptr_t(15));
    s->bufsamples = samples;
    s->sampleindex = 0;
    return 0;
}

int SFILTER_echo(void *node, int frames, float *scratch, float *out, int)
{
    auto *s = static_cast<ECHOSTATE *>(node);
    int r = SFILTERI_pull(&s->sfn, frames, scratch, out);
    if (r < 1)
        return r;
    // This happens before the first modify and after one whose allocation failed.
    if (s->pdelaybuf == nullptr)
    {
        memcpy(out, scratch, static_cast<size_t>(frames) * sizeof(float));
        return frames;
    }
    float g = s->fblevels;
    float *line = s->pdelaybuf;
    int idx = s->sampleindex;
    // In runs up to the line's end (a multiple of 16 frames long).
    for (int i = 0; i < frames;)
    {
        // From index 150 in a line of 160, 64 frames become a run of 10 and one of 54 from the
        // start.
        int run = s->bufsamples - idx;
        run = run < frames - i ? run : frames - i;
        for (int k = 0; k < run; ++k)
        {
            float z = line[idx + k];
            // Feeding the line with g and the output with -g makes an all-pass: the sound repeats
            // while its level stays flat over frequency.
            float d = scratch[i + k] + g * z + kAntiDenormal;
            out[i + k] = z + s->fbneglevels * d;
            line[idx + k] = d;
        }
        i += run;
        idx += run;
        if (idx >= s->bufsamples)
            idx = 0;
    }
    s->sampleindex = idx;
    return frames;
}

void SFILTER_echorestore(void *node)
{
    auto *s = static_cast<ECHOSTATE *>(node);
    SNDMEMI_free(s->punaligneddelaybuf);
    s->punaligneddelaybuf = nullptr;
    s->pdelaybuf = nullptr;
    s->bufsamples = 0;
}

// ---- two-input mixer ----

void SFILTER_createMIX(void *node)
{
    Header(node, SFILTER_mixer, SFILTER_mixerrestore);
    auto *s = static_cast<MIXSTATE *>(node);
    s->ptempbuf = nullptr;
    s->tempbufframes = 0;
}

int SFILTER_mixer(void *node, int frames, float *scratch, float *out, int)
{
    auto *s = static_cast<MIXSTATE *>(node);
    if (!GrowBuffer(&s->ptempbuf, &s->tempbufframes, frames))
        return 0;
    SFILTERNODE *a = s->sfn.pfnnext, *b = s->sfn.pfnnext2;
    if (a == nullptr || b == nullptr)
        return 0;
    // The first input renders into out and the second into the node's own buffer, because out
    // already holds audio by then. Both may use scratch, as nothing is kept there between the
    // calls.
    int r = a->filterfn(a, frames, scratch, out, 1);
    if (r < 1)
        return r;
    r = b->filterfn(b, frames, scratch, s->ptempbuf, 2);
    if (r < 1)
        return r;
    for (int i = 0; i < frames; ++i)
        out[i] += s->ptempbuf[i];
    return frames;
}

void SFILTER_mixerrestore(void *node)
{
    auto *s = static_cast<MIXSTATE *>(node);
    SNDMEMI_free(s->ptempbuf);
    s->ptempbuf = nullptr;
    s->tempbufframes = 0;
}

// ---- splitter ----

void SFILTER_createSPLIT(void *node)
{
    Header(node, SFILTER_splitter, SFILTER_splitrestore);
    auto *s = static_cast<SPLITSTATE *>(node);
    s->pdatabuf = nullptr;
    s->sizebuf = 0;
    s->mustempty = 0;
    s->isempty = 1;
}

// The first consumer of a slice triggers the pull; the second gets the same frames.
int SFILTER_splitter(void *node, int frames, float *scratch, float *out, int)
{
    auto *s = static_cast<SPLITSTATE *>(node);
    // The first call of a slice pulls and stores, the second copies and sets mustempty, and the
    // third starts over. Both consumers must ask for the same number of frames: a larger second
    // request would replace the buffer and its audio.
    if (s->mustempty)
    {
        s->mustempty = 0;
        s->isempty = 1;
    }
    if (!GrowBuffer(&s->pdatabuf, &s->sizebuf, frames))
        return 0;
    size_t bytes = static_cast<size_t>(frames) * sizeof(float);
    if (s->isempty)
    {
        SFILTERNODE *in = s->sfn.pfnnext;
        if (in == nullptr)
            return 0;
        int r = in->filterfn(in, frames, out, scratch, 1);
        if (r < 1)
            return r;
        memcpy(out, scratch, bytes);
        memcpy(s->pdatabuf, scratch, bytes);
        s->isempty = 0;
    }
    else
    {
        memcpy(out, s->pdatabuf, bytes);
        s->mustempty = 1;
    }
    return frames;
}

void SFILTER_splitrestore(void *node)
{
    auto *s = static_cast<SPLITSTATE *>(node);
    SNDMEMI_free(s->pdatabuf);
    s->pdatabuf = nullptr;
    s->sizebuf = 0;
}

// ---- resampler ----

namespace
{
void rsflc(RSFSTATE *rs, int frames, const float *in, float *out, int *pos, uint32_t *frac)
{
    int p = *pos;
    uint32_t f = *frac;
    const uint32_t ratio = rs->incr16_16;
    for (int i = 0; i < frames; ++i)
    {
        // At ratio 0x18000 the positions are 0, 1.5, 3: the whole part moves p, and the low 16
        // bits weigh in[p] against in[p + 1], which must be readable too.
        out[i] = in[p] + (static_cast<float>(f) / 65536.0f) * (in[p + 1] - in[p]);
        f += ratio;
        p += static_cast<int>(f >> 16);
        f &= 0xFFFF;
    }
    *pos = p;
    *frac = f;
}

int InputEnded(RSFSTATE *rs, int result)
{
    // If the input resumes later it starts from silence, and firstdone keeps it from pulling the
    // four extra frames again.
    memset(rs->history, 0, sizeof(rs->history));
    rs->firstdone = 1;
    return result;
}
} // namespace

void SFILTER_rsfinit(void *node, int, int)
{
    Header(node, SFILTER_rsf, nullptr);
    auto *rs = static_cast<RSFSTATE *>(node);
    memset(rs->history, 0, sizeof(rs->history));
    // While this is 0 the next call pulls four frames more than it uses, which fill the history.
    rs->firstdone = 0;
    rs->acc16_16 = 0;
    rs->centersample = 0;
    rs->incr16_16 = 0x10000;
    // Only the linear routine exists; the quality asked for makes no difference.
    rs->rsf = rsflc;
}

// The fraction in acc16_16 is kept, so a change of pitch does not jump in position.
void SFILTER_rsfsetpitch(void *node, uint32_t ratio16_16)
{
    static_cast<RSFSTATE *>(node)->incr16_16 = ratio16_16;
}

// The input is pulled behind the place of the carried history, and the history written after the
// pull: a decoder writes two history floats in front of where it decodes.
int SFILTER_rsf(void *node, int frames, float *scratch, float *out, int)
{
    auto *rs = static_cast<RSFSTATE *>(node);
    // The fixed 4s below are the history's length in floats. The buffer that takes the input needs
    // room for four floats beyond the frames consumed.
    const size_t hist = sizeof(rs->history);
    if (rs->incr16_16 == 0x10000)
    {
        int r = rs->firstdone ? SFILTERI_pull(&rs->sfn, frames, out + 4, scratch)
                              : SFILTERI_pull(&rs->sfn, frames + 4, out, scratch);
        if (r < 1)
            return InputEnded(rs, r);
        if (rs->firstdone)
            memcpy(out, rs->history, hist);
        memcpy(rs->history, out + frames, hist);
        rs->firstdone = 1;
        return frames;
    }
    // Whole input frames consumed by this call: ratio 0x18000 for 256 frames needs 384, and the
    // first call asks for 388. The 64-bit product cannot wrap. At low ratios this can be 0, and
    // the history alone then serves.
    uint64_t need = (static_cast<uint64_t>(rs->incr16_16) * static_cast<uint64_t>(frames) + rs->acc16_16) >> 16;
    float *in = rs->firstdone ? scratch + 4 : scratch;
    int want = static_cast<int>(need) + (rs->firstdone ? 0 : 4);
    if (want > 0)
    {
        int r = SFILTERI_pull(&rs->sfn, want, in, out);
        if (r < 1)
            return InputEnded(rs, r);
    }
    if (rs->firstdone)
        memcpy(scratch, rs->history, hist);
    int pos = 0;
    uint32_t frac = rs->acc16_16;
    rs->rsf(rs, frames, scratch, out, &pos, &frac);
    rs->acc16_16 = frac;
    // In the example pos is 384, so frames 384 to 387 become the front of the next call's input.
    memcpy(rs->history, scratch + pos, hist);
    rs->firstdone = 1;
    return frames;
}

// ---- output converter ----

void SFILTER_ft24_32init(void *node)
{
    Header(node, SFILTER_ft24_32, nullptr);
}

// This node does not pull: the caller must have filled scratch. out is reused as 32-bit integers,
// which take the same space as its floats.
int SFILTER_ft24_32(void *, int frames, float *scratch, float *out, int)
{
    auto *dst = reinterpret_cast<int32_t *>(out);
    for (int i = 0; i < frames; ++i)
    {
        float v = scratch[i];
        // Fractions are cut toward zero, so -1.9 gives -1. NaN fails these comparisons and ends as
        // 0, since converting it to an integer would be undefined.
        if (v >= 32767.0f)
            dst[i] = 32767;
        else if (v <= -32767.0f)
            dst[i] = -32767;
        else if (v == v)
            dst[i] = static_cast<int32_t>(v);
        else
            dst[i] = 0;
    }
    return frames;
}
