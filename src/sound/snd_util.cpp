/*
 * Computes the volume and pitch a voice plays at, and holds the small maths, list, buffer and
 * query helpers used around that. The largest part turns a patch into format, attributes and
 * sample addresses: SNDI_patchtohdr hands a "GSTR" header to SNDI_patchtohdrgen, and both pull
 * tags through SNDI_gettag, which keeps its place in a SNDTAGINFO. Voice and layout data are
 * shared through sndgs, so the channel azimuths in srcchancfg3d must be filled before a patch is
 * converted.
 */
#include "sound/snd_util.h"

#include "sound/snd_be.h"
#include "sound/snd_platform.h"
#include "sound/snd_sys.h"
#include "sound/snd_sys_voice.h"
#include "sound/snd_voice.h"

#include <climits>
#include <cmath>
#include <cstring>

// ---- voice computations ----

void iSNDcalcvol(int voice)
{
    // 16129 is 127 * 127, so two factors standing at 127 cancel out. The order counts: the table
    // curve is applied after the LFO, and the master volume last, so the curve lookup does not
    // depend on the master level.
    CHANPUB &c = sndgs.chan[voice];
    float vol = c.builtinvol * c.programmedVol * static_cast<float>(c.envvol >> 16) / 16129.0f;
    if (c.pvollfo)
        vol = vol * c.pvollfo->xlate[c.curvollfoentry & 127] / 127.0f;
    if (c.pvoltable)
    {
        // A volume of 0.5 gives 63.5 and reads entry 64; results beyond the table are held at its
        // ends.
        long index = std::lround(vol * 127.0f);
        index = index < 0 ? 0 : (index > 127 ? 127 : index);
        // The entry is a level up to 127; scaled back to a factor of at most 1.
        vol = c.pvoltable->xlate[index] / 127.0f;
    }
    c.finalvol = vol * Snd::gMasterVol;
}

void iSNDcalcpitch(int voice)
{
    // detunepitch caches the ratio of detune, bend and LFO, with 0 meaning stale. A change to any
    // of those inputs is heard only after detunepitch is set back to 0; a change of progpitch
    // takes effect on the next call regardless.
    CHANPUB &c = sndgs.chan[voice];
    if (c.detunepitch == 0)
    {
        int cents = c.initialdetune;
        if (c.bendrange != 0)
        {
            // 64 is the bend's centre. With a range of 200, a bend of 127 adds (63 * 200) >> 6 =
            // 196 cents and a bend of 0 takes off the full 200.
            int b = c.pbendtable ? c.pbendtable->xlate[c.pitchbend & 127] : c.pitchbend;
            cents += ((b - 64) * c.bendrange) >> 6;
        }
        if (c.ppitchlfo)
            cents += (c.pitchlfodepth * (c.ppitchlfo->xlate[c.curpitchlfoentry & 127] - 64)) >> 6;
        c.detunepitch = static_cast<uint16_t>(iSNDdetunetolinear(cents));
    }
    // Both factors are 4.12, so the product is shifted down by 12: 8192 (twice) times 6144 (one
    // and a half) gives 12288, three times the base rate.
    c.finalpitch = static_cast<uint16_t>((static_cast<uint32_t>(c.detunepitch) * c.progpitch) >> 12);
}

int iSNDdetunetolinear(int cents)
{
    // 4096 is a ratio of 1. Whole octaves are taken out first by doubling or halving, leaving less
    // than 1200 cents either way for the sndcents lookup.
    int64_t r = 4096;
    int n = cents;
    // Past 2^19 the ratio no longer fits; it stays at the largest value.
    while (n >= 1200 && r < (int64_t(1) << 40))
    {
        n -= 1200;
        r *= 2;
    }
    while (n <= -1200)
    {
        n += 1200;
        r >>= 1;
    }
    // 13981 / 65536 is about 256 / 1200, which turns cents into 256ths of an octave. 600 cents
    // gives step 127, entry 106, and 4096 * 362 >> 8 = 5792.
    int s = (n * 13981) >> 16;
    // The shift rounds down, so -1199 cents comes out as -256 and is pulled back to -255.
    if (s < -255)
        s = -255;
    // A negative step reads the table one octave up, and the extra bit of shift takes that octave
    // off again: -600 cents is step -128, entry 128 holds 107, and 4096 * 363 >> 9 = 2904.
    if (s >= 0)
        r = (r * (sndcents[s > 255 ? 255 : s] + 256)) >> 8;
    else
        r = (r * (sndcents[s + 256] + 256)) >> 9;
    return r > INT_MAX ? INT_MAX : static_cast<int>(r);
}

int randrange(int x)
{
    // The cap keeps the product within an int: 65536 * 16384 is 2^30. Negative ranges give 0, and
    // a range of 100 yields values from -100 to 99.
    x = x < 0 ? 0 : (x > 65536 ? 65536 : x);
    return (x * (static_cast<int>(iSNDrandom() & 0x7FFF) - 0x4000)) >> 14;
}

// ---- maths ----

namespace
{
const float kTwoPi = 6.28318530718f;

float ReduceAngle(float x)
{
    // Negative arguments are brought into [0, 2pi) as well as large ones.
    if (x > kTwoPi || x < 0.0f)
    {
        // fmod keeps the sign of its argument, so a negative remainder needs one more turn: -1
        // becomes about 5.283.
        x = std::fmod(x, kTwoPi);
        if (x < 0.0f)
            x += kTwoPi;
    }
    return x;
}
} // namespace

float SNDI_sin(float radians)
{
    float x = ReduceAngle(radians);
    // Power series up to x^13. Each term is made from the one before, so no factorials or powers
    // are computed; n = 1 turns x into -x^3 / 6.
    float x2 = x * x, term = x, sum = x;
    for (int n = 1; n <= 6; ++n)
    {
        term = -term * x2 / static_cast<float>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return sum;
}

float SNDI_cos(float radians)
{
    float x = ReduceAngle(radians);
    // Same scheme as the sine, but starting from 1 and ending at x^12; the first step divides by 1
    // * 2.
    float x2 = x * x, term = 1.0f, sum = 1.0f;
    for (int n = 1; n <= 6; ++n)
    {
        term = -term * x2 / static_cast<float>((2 * n - 1) * (2 * n));
        sum += term;
    }
    return sum;
}

float SNDI_rootof1plusx(float x)
{
    // Binomial series of the square root of 1 + x, cut after x^7. It is meant for x between -1 and
    // 1, since the series diverges outside; x = 0.5 gives 1.22478 against a true 1.22474.
    float x2 = x * x, x3 = x2 * x, x4 = x3 * x, x5 = x4 * x, x6 = x5 * x, x7 = x6 * x;
    return 1.0f + x / 2.0f - x2 / 8.0f + x3 / 16.0f - 5.0f * x4 / 128.0f + 7.0f * x5 / 256.0f - 21.0f * x6 / 1024.0f +
           33.0f * x7 / 2048.0f;
}

int SNDI_cheapsqrt(int n)
{
    // Counts up to the root rounded down, so 17 gives 4 and zero or less gives 0. The time grows
    // with the root, and the 64-bit counter keeps the square from overflowing near the top of the
    // int range.
    int64_t i = 0;
    while ((i + 1) * (i + 1) <= n)
        ++i;
    return static_cast<int>(i);
}

int SNDI_findprime(int rate, int ms)
{
    // Rate times time as a frame count, then upwards to the next prime, never below 3: 48000 Hz
    // and 10 ms is 480 frames, which becomes 487.
    int64_t n = static_cast<int64_t>(rate) * ms / 1000;
    if (n < 3)
        n = 3;
    for (;; ++n)
    {
        bool prime = true;
        for (int64_t d = 2; d * d <= n; ++d)
            if (n % d == 0)
            {
                prime = false;
                break;
            }
        if (prime)
            return static_cast<int>(n);
    }
}

int SNDI_findmult16(int rate, int ms)
{
    // The division drops the remainder before the prime is sought: 48000 Hz and 100 ms uses 6 ms,
    // 288 frames, prime 293, result 4688. Times under 16 ms all give 48.
    return 16 * SNDI_findprime(rate, ms / 16);
}

// ---- tags ----

int SNDI_getb(const void *p, int n)
{
    uint32_t v = Snd::BeRead(p, n);
    if (n >= 1 && n <= 3)
    {
        // Moves the number's top bit to bit 31 so that the arithmetic shift back copies it down:
        // the single byte 0xF0 becomes -16.
        int shift = 32 - 8 * n;
        return static_cast<int32_t>(v << shift) >> shift;
    }
    return static_cast<int32_t>(v);
}

namespace
{
// Marks a tag stream that runs past its end.
const int32_t kTagOverrun = -1;

bool Has(const SNDTAGINFO *info, const uint8_t *at, uint32_t bytes)
{
    // With no end set, any length passes. Otherwise the position is compared first, so that the
    // subtraction cannot go negative and turn into a huge unsigned count.
    return info->pend == nullptr || (at <= info->pend && static_cast<uint32_t>(info->pend - at) >= bytes);
}

int Overrun(SNDTAGINFO *info)
{
    // The return value is 0 just as at a proper 0xFF end, so callers must look at tagtype to tell
    // a cut-off stream from a finished one.
    info->tagtype = kTagOverrun;
    return 0;
}
} // namespace

int SNDI_gettag(SNDTAGINFO *info)
{
    // A tag is a type byte, a size byte and a payload, with 0xFC bytes before it skipped. The
    // bytes 84 02 BB 80 give type 132, size 2 and the value 0xBB80, sign-extended to -17536.
    const uint8_t *p = info->ptag;
    while (Has(info, p, 1) && *p == 0xFC)
        ++p;
    if (!Has(info, p, 1))
    {
        info->ptag = p;
        return Overrun(info);
    }
    // On 0xFF the position stays at the terminator, so calling again returns 0 again.
    info->ptag = p;
    info->tagtype = *p;
    if (info->tagtype == 0xFF)
        return 0;
    ++p;
    info->tagptr = p;
    info->tagsize = 0;
    info->tagval = 0;
    // These two types stand alone, with no size byte after them; reading one would swallow the
    // next tag's type.
    if (info->tagtype == 0xFD || info->tagtype == 0xFE)
    {
        info->ptag = p;
        return 1;
    }
    if (!Has(info, p, 1))
        return Overrun(info);
    uint32_t size = *p++;
    // A size byte of 0xFF announces a four-byte length, so the one-byte form reaches 254.
    if (size == 0xFF)
    {
        if (!Has(info, p, 4))
            return Overrun(info);
        size = Snd::BeRead32(p);
        p += 4;
    }
    if (!Has(info, p, size))
        return Overrun(info);
    info->tagptr = p;
    info->tagsize = size;
    // Only payloads of one to four bytes have a number; for others the value is 0 and the caller
    // works from tagptr and tagsize.
    info->tagval = size >= 1 && size <= 4 ? SNDI_getb(p, static_cast<int>(size)) : 0;
    info->ptag = p + size;
    return 1;
}

// ---- patch conversion ----

namespace
{
const int kMaxUserData = 4;

void AddUserData(SNDSAMPLEATTR *sa, const SNDTAGINFO &tag)
{
    // A patch keeps at most its four user-data items; further ones are ignored.
    for (int i = 0; i < kMaxUserData; ++i)
        if (sa->puserdata[i] == nullptr)
        {
            // The pointer leads into the patch itself, so the patch must outlive the attributes. A
            // null slot counts as free, which relies on Clear having run.
            sa->puserdata[i] = tag.tagptr;
            sa->userdatasize[i] = static_cast<int32_t>(tag.tagsize);
            return;
        }
}

void Clear(SNDSAMPLEFORMAT *sf, SNDSAMPLEATTR *sa, SNDSAMPLEDESC *sd)
{
    // Zeroing must come before any tag is handled, because CopyStretch frees whatever pointer it
    // finds. Stretch copies still held by a reused sa are not released here.
    memset(sf, 0, sizeof(*sf));
    memset(sa, 0, sizeof(*sa));
    memset(sd, 0, sizeof(*sd));
}

// Index 0..5 of a channel tag in its list, or -1.
int ChannelOf(int type, const int (&tags)[6])
{
    for (int i = 0; i < 6; ++i)
        if (tags[i] == type)
            return i;
    return -1;
}

// The tag numbers of a channel list are not contiguous, hence the search: channel 1's offset is
// tag 137, channel 2's is 148.
const int kOffsetTags[6] = {136, 137, 148, 149, 162, 163};
const int kStretchTags[6] = {152, 153, 154, 155, 164, 165};
const int kAzimuthTags[6] = {156, 157, 158, 159, 166, 167};

void CopyStretch(SNDSAMPLEATTR *sa, int channel, const SNDTAGINFO &tag)
{
    // A repeated tag replaces the earlier copy. Unlike user data the bytes are copied, and sa owns
    // them; an empty tag or a failed allocation leaves a null pointer with size 0.
    SNDMEMI_free(sa->ptsdata[channel]);
    sa->ptsdata[channel] = nullptr;
    sa->tsdatasize[channel] = 0;
    void *copy = tag.tagsize > 0 ? SNDMEMI_allocz(static_cast<int>(tag.tagsize)) : nullptr;
    if (copy == nullptr)
        return;
    memcpy(copy, tag.tagptr, tag.tagsize);
    sa->ptsdata[channel] = copy;
    sa->tsdatasize[channel] = static_cast<int32_t>(tag.tagsize);
}

void FreeStretch(SNDSAMPLEATTR *sa)
{
    for (int c = 0; c < 6; ++c)
    {
        SNDMEMI_free(sa->ptsdata[c]);
        sa->ptsdata[c] = nullptr;
        sa->tsdatasize[c] = 0;
    }
}

const uint8_t *PatchEnd(const void *patch, uint32_t size)
{
    return size ? static_cast<const uint8_t *>(patch) + size : nullptr;
}
} // namespace

int SNDI_patchtohdr(void *bank, const TAGGEDPATCH *patch, SNDSAMPLEFORMAT *sf, SNDSAMPLEATTR *sa, SNDSAMPLEDESC *sd,
                    uint8_t *isgeneric, uint32_t patchsize)
{
    Clear(sf, sa, sd);
    const uint8_t *bytes = patch->bytes;
    if ((patchsize == 0 || patchsize >= 4) && memcmp(bytes, "GSTR", 4) == 0)
    {
        *isgeneric = 1;
        return SNDI_patchtohdrgen(bank, reinterpret_cast<const GENTAGGEDPATCH *>(patch), sf, sa, sd, patchsize);
    }
    *isgeneric = 0;
    if (patchsize != 0 && patchsize < 4)
        return SNDERR_INVDATAFORMAT;
    // Defaults go in before the tags are read, so a tag that is present overrides them and a
    // missing one leaves 24000 Hz mono.
    SND_attrsetdef(sa);
    sf->samplerate = 24000;
    sf->channels = 1;
    sf->samplerep = 7;
    int rendermode = 512;
    uint32_t offsets[6] = {};
    uint32_t aram = 0;
    bool haveAram = false;
    SNDTAGINFO tag = {};
    tag.ptag = bytes + 4;
    tag.pend = PatchEnd(patch, patchsize);
    while (SNDI_gettag(&tag))
    {
        int type = tag.tagtype, c;
        switch (type)
        {
            case 6:
                sa->priority = static_cast<int8_t>(tag.tagval);
                break;
            case 10:
                sa->bendrange = static_cast<int8_t>(tag.tagval);
                break;
            case 19:
                sa->fxlevel0 = static_cast<int8_t>(tag.tagval);
                break;
            case 20:
                AddUserData(sa, tag);
                break;
            case 128:
                sa->platformver = static_cast<uint8_t>(tag.tagval);
                break;
            case 130:
                sf->channels = static_cast<uint8_t>(tag.tagval);
                break;
            case 132:
                // The cast undoes the sign extension of two-byte values: 48000 arrives as -17536
                // and is stored as 48000 again.
                sf->samplerate = static_cast<uint16_t>(tag.tagval);
                break;
            case 133:
                sd->totalframes = tag.tagval;
                break;
            case 138:
                aram = static_cast<uint32_t>(tag.tagval);
                haveAram = true;
                break;
            case 140:
                rendermode = tag.tagval;
                break;
            case 160:
                sf->samplerep = static_cast<uint8_t>(tag.tagval);
                break;
            default:
                if ((c = ChannelOf(type, kOffsetTags)) >= 0)
                    offsets[c] = static_cast<uint32_t>(tag.tagval);
                else if ((c = ChannelOf(type, kStretchTags)) >= 0)
                    CopyStretch(sa, c, tag);
                else if ((c = ChannelOf(type, kAzimuthTags)) >= 0)
                    sa->azimuth[c] = static_cast<uint16_t>(tag.tagval);
                break;
        }
    }
    // The channel count is checked before it indexes srcchancfg3d. Stretch data copied so far is
    // freed, so a failed call leaves no memory for the caller to release.
    if (tag.tagtype == kTagOverrun || sf->channels < 1 || sf->channels > 6)
    {
        FreeStretch(sa);
        return SNDERR_INVDATAFORMAT;
    }
    sa->rendermode = static_cast<uint16_t>(rendermode);
    int n = sf->channels;
    bool stereoPair = Snd::gFoldDownTarget == Snd::FOLDDOWNTARGET_STEREO && n == 2;
    for (int j = n - 1; j >= 0; --j)
    {
        if (stereoPair)
            sa->azimuth[j] = 0;
        // Azimuths are 16-bit fractions of a turn and wrap: a tag of 0xE000 on a layout angle of
        // 0x4000 gives 0x2000. A pair on a stereo layout ignores its tags and keeps the layout
        // angles.
        sa->azimuth[j] = static_cast<uint16_t>(sa->azimuth[j] + sndgs.srcchancfg3d[n - 1][j]);
        uintptr_t address = offsets[j];
        // Software voices (and patches naming no mode) play from the bank in main memory.
        if ((rendermode & 4) || rendermode == 0)
            address += reinterpret_cast<uintptr_t>(bank);
        // Here the offsets count from channel 0's: with aram 0x8000 and offsets 0x100 and 0x900,
        // channel 1 lies at 0x8800. This replaces the address worked out above.
        if ((rendermode & 0x308) && haveAram)
            address = aram + (offsets[j] - offsets[0]);
        sd->psamples[j] = reinterpret_cast<const void *>(address);
    }
    return 0;
}

int SNDI_patchtohdrgen(void *, const GENTAGGEDPATCH *patch, SNDSAMPLEFORMAT *sf, SNDSAMPLEATTR *sa, SNDSAMPLEDESC *sd,
                       uint32_t patchsize)
{
    Clear(sf, sa, sd);
    SND_attrsetdef(sa);
    if (patchsize != 0 && patchsize < sizeof(GENTAGGEDPATCH))
        return SNDERR_INVDATAFORMAT;
    // Of the tags 0..42 only the user data is used; of 128..173 the format.
    int32_t high[46] = {};
    // Tag meanings differ from a bank patch: here 128 is the channel count and 130 the rate, where
    // a bank patch has the platform version and the channels.
    high[128 - 128] = 1;
    high[130 - 128] = 48000;
    high[131 - 128] = 0;
    high[158 - 128] = 10;
    SNDTAGINFO tag = {};
    tag.ptag = reinterpret_cast<const uint8_t *>(patch) + sizeof(GENTAGGEDPATCH);
    tag.pend = PatchEnd(patch, patchsize);
    // SNDI_gettag returns 0xFE as an ordinary tag, so the loop itself has to stop on it.
    while (SNDI_gettag(&tag) && tag.tagtype != 0xFE)
    {
        if (tag.tagtype == 20)
            AddUserData(sa, tag);
        else if (tag.tagtype >= 128 && tag.tagtype <= 173)
            high[tag.tagtype - 128] = tag.tagval;
    }
    int channels = high[0];
    if (tag.tagtype == kTagOverrun || channels < 1 || channels > 6)
        return SNDERR_INVDATAFORMAT;
    sf->channels = static_cast<uint8_t>(channels);
    sf->samplerate = static_cast<uint16_t>(high[130 - 128]);
    sf->samplerep = static_cast<uint8_t>(high[158 - 128]);
    sd->totalframes = high[131 - 128];
    // No sample addresses are set for a generic header; psamples stays null from Clear.
    sa->rendermode = 4;
    sa->platformver = 3;
    for (int c = 0; c < channels; ++c)
        sa->azimuth[c] = sndgs.srcchancfg3d[channels - 1][c];
    return 0;
}

// ---- lists and buffers ----

void SNDLINKI_init(SNDLINKLIST *list)
{
    list->phead = list->ptail = nullptr;
    list->items = 0;
}

void SNDLINKI_push(SNDLINKLIST *list, SNDLINKNODE *node)
{
    // The node's old links are overwritten, so it must not be in a list already.
    node->pprev = nullptr;
    node->pnext = list->phead;
    if (list->phead)
        list->phead->pprev = node;
    else
        list->ptail = node;
    list->phead = node;
    ++list->items;
}

void SNDLINKI_pushtail(SNDLINKLIST *list, SNDLINKNODE *node)
{
    node->pnext = nullptr;
    node->pprev = list->ptail;
    if (list->ptail)
        list->ptail->pnext = node;
    else
        list->phead = node;
    list->ptail = node;
    ++list->items;
}

void SNDLINKI_remove(SNDLINKLIST *list, SNDLINKNODE *node)
{
    // A null neighbour is taken to mean the list's end, so the node must belong to this list; a
    // stray one would reset phead or ptail and spoil the count.
    if (node->pprev)
        node->pprev->pnext = node->pnext;
    else
        list->phead = node->pnext;
    if (node->pnext)
        node->pnext->pprev = node->pprev;
    else
        list->ptail = node->pprev;
    node->pnext = node->pprev = nullptr;
    --list->items;
}

SNDLINKNODE *SNDLINKI_pop(SNDLINKLIST *list)
{
    // Takes from the head and returns null when empty: last in, first out after SNDLINKI_push,
    // first in, first out after SNDLINKI_pushtail.
    SNDLINKNODE *node = list->phead;
    if (node)
        SNDLINKI_remove(list, node);
    return node;
}

bool Snd::Util::ReallocBuf(void **buf, int *capacity, int needed, int elemsize)
{
    if (*capacity >= needed)
        return true;
    // An empty buffer gets exactly what is needed, later growth doubles: capacity 100 with 450
    // needed becomes 800.
    int64_t cap = *capacity == 0 ? needed : *capacity;
    while (cap < needed)
        cap *= 2;
    int64_t bytes = cap * elemsize;
    if (bytes > INT_MAX)
        return false;
    // The old buffer is released only after the copy, so a failure leaves buf and capacity as they
    // were. On success, pointers into the old block are dead.
    void *fresh = SNDMEMI_allocz(static_cast<int>(bytes));
    if (fresh == nullptr)
        return false;
    if (*buf)
    {
        memcpy(fresh, *buf, static_cast<size_t>(*capacity) * static_cast<size_t>(elemsize));
        SNDMEMI_free(*buf);
    }
    *buf = fresh;
    *capacity = static_cast<int>(cap);
    return true;
}

// ---- queries ----

int SNDMEM_gethighwater()
{
    const SNDMEMSTATE *mm = sndgs.mm;
    if (mm == nullptr || mm->heapsize <= 0)
        return 0;
    // Percentage of the heap not covered by lowmark: 1000 with a lowmark of 250 gives 75. The
    // product is 64-bit because a large heap times 100 overflows an int.
    return static_cast<int>((static_cast<int64_t>(mm->heapsize) - mm->lowmark) * 100 / mm->heapsize);
}

int SNDPROFILEI_voicesinrange(int rendermode)
{
    int first = 0, end = 0;
    if (SNDPLATFORM_getvoicerange(rendermode, &first, &end) < 0 || sndgs.chan == nullptr)
        return 0;
    int count = 0;
    for (int v = first; v < end && v < sndgs.voicestotal; ++v)
        count += sndgs.chan[v].status != 0;
    return count;
}

int SNDPROFILE_voices(SNDPROFVOICES *out)
{
    memset(out, 0, sizeof(*out));
    out->currentmaincpu = static_cast<uint16_t>(SNDPROFILEI_voicesinrange(4));
    out->currentdsp = static_cast<uint16_t>(SNDPROFILEI_voicesinrange(512));
    return out->currentmaincpu + out->currentdsp;
}

int SNDover(int handle)
{
    return SNDVOICEI_get(handle) < 0 ? 1 : 0;
}

// Every layer of a patch group, found by its patch key.
int SNDCTRL_filteradd(int handle, SNDFILTERDEF *def)
{
    int v = SNDVOICEI_get(handle);
    if (v < 0)
        return v;
    // pos carries the walk's state between calls and starts at -1. A failing layer does not stop
    // the others; the last error is returned, or else the voice number.
    int pos = -1, layer, result = 0;
    while ((layer = iSNDpatchkey(v, &pos)) >= 0)
        if (int r = SNDPLATFORM_filteradd(layer, def); r < 0)
            result = r;
    return result < 0 ? result : v;
}

void SNDTERN_exithandler()
{
    Snd::System::Restore();
}
