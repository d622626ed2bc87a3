// Sample banks: the format check, the timbre parser, the bank table, adding and removing banks.
// The asynchronous loads are in snd_bank_async.cpp.
#include "sound/snd_bank.h"

#include "host/os_thread.h"
#include "sound/snd_aram.h"
#include "sound/snd_be.h"
#include "sound/snd_drv.h"
#include "sound/snd_platform.h"
#include "sound/snd_sys_voice.h"
#include "sound/snd_voice.h"

#include <cstring>

namespace
{
// Masks tested against rendermode in TimbreFits. The default rendermode, 512, is 0x200 and so
// meets kRenderDsp: a timbre without tag 140 has its samples checked as DSP data.
const int kRenderDsp = 0x308;
const int kRenderSoftware = 0x4;
const int kRepAdpcm = 18;
const int kTableBytes = 128; // a SCALINGTABLE is read at any of its 128 entries
const int kCodebookBytes = 33;
const int kLoopStateBytes = 5;

// One tag as last read; a repeated tag overwrites the earlier one. ptr points into the bank
// itself, so a slot is good only while the bank stays where it is.
struct TagSlot
{
    int32_t val;
    const uint8_t *ptr;
    uint32_t size;
    bool set;
};

// def stands in for an absent tag only. A tag that is present with an empty payload, or one over 4
// bytes, leaves val as it was: 0, or the value of an earlier tag of the same type.
int32_t Val(const TagSlot &s, int32_t def)
{
    return s.set ? s.val : def;
}

// A P tag: the payload's 4-byte value is an offset from the payload itself.
const void *Rel(const TagSlot &s)
{
    if (!s.set)
        return nullptr;
    // The value is signed and is not bounded here; TimbreFits tests the resulting pointers. A
    // payload at bank offset 100 holding 40 gives offset 140.
    return reinterpret_cast<const void *>(reinterpret_cast<uintptr_t>(s.ptr) + static_cast<intptr_t>(s.val));
}

// Gives the payload's own address. The const is cast away because ResolvePatch writes the resolved
// address back through the pointer taken from tag 138.
void *Data(const TagSlot &s)
{
    return s.set ? const_cast<uint8_t *>(s.ptr) : nullptr;
}

// In these six tables the index is the channel. The tag numbers do not run in sequence, so they
// have to be looked up, and the channel count must stay within six.
const int kSampleOffsetTags[6] = {136, 137, 148, 149, 162, 163};
const int kLoopOffsetTags[6] = {26, 38, 39, 40, 41, 42};
const int kLoopStateTags[6] = {141, 142, 139, 168, 169, 170};
const int kCodebookTags[6] = {143, 144, 145, 171, 172, 173};
const int kStretchTags[6] = {152, 153, 154, 155, 164, 165};
const int kAzimuthTags[6] = {156, 157, 158, 159, 166, 167};

// Holds types 0 to 42 and 128 to 173; ReadTags drops all others. The index operator does not test
// its argument, so a type such as 43 must not be passed.
struct TimbreTags
{
    TagSlot lo[43];
    TagSlot hi[46];
    const TagSlot &operator[](int t) const { return t < 128 ? lo[t] : hi[t - 128]; }
};

// Reads one timbre's tags. 1 another timbre follows, 0 the last, -7 the tags run past end.
int ReadTags(const uint8_t *start, const uint8_t *end, TimbreTags &tags, SNDIPATCHHEADER *hdr, const uint8_t **next)
{
    SNDTAGINFO t = {};
    t.ptag = start;
    t.pend = end;
    for (;;)
    {
        if (!SNDI_gettag(&t))
        {
            // The loop also ends here when the tags cannot be read to their end, so only the type
            // 0xFF counts as a proper finish.
            if (t.tagtype != 0xFF)
                return SNDERR_INVDATAFORMAT;
            *next = t.ptag;
            return 0;
        }
        int type = t.tagtype;
        if (type == 0xFE)
        {
            *next = t.ptag;
            // next now points at the first tag of the following timbre, so the caller can pass it
            // straight back in.
            return 1;
        }
        if (type == 0xFD)
            continue;
        // Kept apart from the slots because it may occur several times, and a slot would hold just
        // the last one.
        if (type == 20)
        {
            // A timbre carries at most four user-data items; further ones are ignored.
            if (hdr->numuserdata < SNDBANK_MAXUSERDATA)
            {
                hdr->puserdata[hdr->numuserdata] = t.tagptr;
                hdr->userdatasize[hdr->numuserdata] = static_cast<int32_t>(t.tagsize);
                hdr->numuserdata = static_cast<int8_t>(hdr->numuserdata + 1);
            }
            continue;
        }
        TagSlot *slot = type <= 42 ? &tags.lo[type] : (type >= 128 && type <= 173 ? &tags.hi[type - 128] : nullptr);
        if (slot == nullptr)
            continue;
        // A payload longer than 4 bytes keeps the value the tag had.
        if (t.tagsize >= 1 && t.tagsize <= 4)
            slot->val = t.tagval;
        slot->ptr = t.tagptr;
        // Recorded for long payloads too, since TimbreFits judges codebooks and loop states by
        // their size.
        slot->size = t.tagsize;
        slot->set = true;
    }
}

// Values are cut to the width of their field, and the envelope checks in TimbreFits see the cut
// value: a count of 200 becomes -56 and is refused.
void FillHeader(const TimbreTags &t, SNDIPATCHHEADER *h)
{
    h->velmin = static_cast<int8_t>(Val(t[1], 0));
    h->velmax = static_cast<int8_t>(Val(t[2], 127));
    h->keymin = static_cast<int8_t>(Val(t[3], 0));
    h->keymax = static_cast<int8_t>(Val(t[4], 127));
    h->priority = static_cast<int8_t>(Val(t[6], 0));
    h->basekey = static_cast<int8_t>(Val(t[7], 60));
    h->releaseenvelope = static_cast<int8_t>(Val(t[8], -1));
    h->numenvelopes = static_cast<int8_t>(Val(t[9], 1));
    h->bendrange = static_cast<int8_t>(Val(t[10], 0));
    h->pan = static_cast<int8_t>(Val(t[12], 64));
    h->randpan = static_cast<int8_t>(Val(t[13], 0));
    h->vol = static_cast<int8_t>(Val(t[14], 127));
    h->randvol = static_cast<int8_t>(Val(t[15], 0));
    h->detune = static_cast<int16_t>(Val(t[16], 0));
    h->randdetune = static_cast<int16_t>(Val(t[17], 0));
    h->pvoltable = Rel(t[18]);
    h->fxlevel0 = static_cast<int8_t>(Val(t[19], 0));
    h->pbendtable = Rel(t[23]);
    // The default counts as a single envelope, which is why TimbreFits refuses a higher count
    // without tag 25.
    h->penvelope = t[25].set ? Rel(t[25]) : &snddefaultenvelope;
    h->initialenvvol = static_cast<int8_t>(Val(t[28], 127));
    h->plfovol = Rel(t[29]);
    h->lfovollength = static_cast<uint8_t>(Val(t[30], 0));
    h->lfovolrand = static_cast<int8_t>(Val(t[31], 0));
    h->plfopitch = Rel(t[32]);
    h->lfopitchlength = static_cast<uint8_t>(Val(t[33], 0));
    h->lfopitchdepth = static_cast<int16_t>(Val(t[34], 0));
    h->lfopitchrand = static_cast<uint8_t>(Val(t[35], 0));
    h->masterranddetune = static_cast<int16_t>(Val(t[36], 0));
    h->panmult = static_cast<int8_t>(Val(t[37], 1));
    h->platformver = static_cast<int8_t>(Val(t[128], 2));
    int n = Val(t[130], 1);
    // The check refuses other counts; a trusted parse still never indexes past six channels.
    n = n < 1 ? 1 : (n > 6 ? 6 : n);
    h->numchan = static_cast<int8_t>(n);
    h->samplerate = static_cast<uint16_t>(Val(t[132], 24000));
    h->totalframes = Val(t[133], 0);
    h->sustainstart = Val(t[134], -1);
    // A negative end makes TimbreFits skip the loop test, so a timbre without the sustain tags
    // passes.
    h->sustainend = Val(t[135], -1);
    // Until the timbre is resolved this is the address of the tag's payload inside the bank, not
    // an auxiliary-RAM address. ResolvePatch depends on that to know where to write.
    h->paudioramaddr = Data(t[138]);
    h->rendermode = static_cast<uint16_t>(Val(t[140], 512));
    h->samplerep = static_cast<uint8_t>(Val(t[160], 7));
    // For such a pair the azimuth tags are ignored and srcchancfg3d alone decides. The parsed
    // header therefore depends on global state at the time of the parse.
    bool stereoPair = Snd::gFoldDownTarget == Snd::FOLDDOWNTARGET_STEREO && n == 2;
    for (int c = 0; c < n; ++c)
    {
        h->sampleoffset[c] = Val(t[kSampleOffsetTags[c]], 0);
        h->loopoffset[c] = Val(t[kLoopOffsetTags[c]], 0);
        h->ploopstatedata[c] = Data(t[kLoopStateTags[c]]);
        h->pcodebookdata[c] = Data(t[kCodebookTags[c]]);
        const TagSlot &ts = t[kStretchTags[c]];
        h->ptimestretchdata[c] = Data(ts);
        h->timestretchsize[c] = static_cast<uint16_t>(ts.set ? ts.size : 0);
        int az = stereoPair ? 0 : Val(t[kAzimuthTags[c]], 0);
        // Row n - 1 belongs to a timbre of n channels. The sum is cut to 16 bits and wraps: 60000
        // + 10000 gives 4464.
        h->azimuth[c] = static_cast<uint16_t>(az + sndgs.srcchancfg3d[n - 1][c]);
    }
}

// On failure this returns before FillHeader and leaves *stream where it was, so hdr must not be
// used then.
int Parse(const void **stream, SNDIPATCHHEADER *hdr, const uint8_t *end, TimbreTags *out)
{
    TimbreTags tags = {};
    // Must come before ReadTags, which appends user data at numuserdata and counts on it starting
    // at 0.
    memset(hdr, 0, sizeof(*hdr));
    const auto *start = static_cast<const uint8_t *>(*stream);
    hdr->ptimbre = start;
    const uint8_t *next = start;
    int more = ReadTags(start, end, tags, hdr, &next);
    if (more < 0)
        return more;
    FillHeader(tags, hdr);
    *stream = next;
    // The header no longer shows whether a tag was present, how long it was or which channel count
    // it named, so the check needs the raw tags as well.
    if (out)
        *out = tags;
    return more;
}

// ADPCM is counted in whole groups of 14 frames at 8 bytes: 28 frames take 16 bytes, 29 take 24.
// Other formats take 2 bytes a frame. The 64-bit type keeps large frame counts from overflowing.
int64_t ChannelBytes(const SNDIPATCHHEADER &h)
{
    int64_t frames = h.totalframes;
    return h.samplerep == kRepAdpcm ? (frames + 13) / 14 * 8 : frames * 2;
}

// The checks of one parsed timbre against the bank's bytes.
bool TimbreFits(const BANKVER5 *bank, const TimbreTags &t, const SNDIPATCHHEADER &h)
{
    const auto *base = reinterpret_cast<const uint8_t *>(bank);
    const int64_t hdrsize = SNDBANKI_hdrsize(bank);
    // Null passes because the tables are optional. The room left is compared instead of adding to
    // the offset: in a header of 1000 bytes a 128-byte table fits at 872 but not at 900.
    auto inHeader = [&](const void *p, int64_t bytes)
    {
        if (p == nullptr)
            return true;
        intptr_t at = reinterpret_cast<intptr_t>(p) - reinterpret_cast<intptr_t>(base);
        return at >= 0 && bytes >= 0 && at <= hdrsize && hdrsize - at >= bytes;
    };
    // Taken from the tag, because FillHeader has already forced numchan into 1 to 6 and would hide
    // a bad count.
    int n = Val(t[130], 1);
    if (n < 1 || n > 6)
        return false;
    if (!inHeader(h.pvoltable, kTableBytes) || !inHeader(h.pbendtable, kTableBytes) ||
        !inHeader(h.plfovol, kTableBytes) || !inHeader(h.plfopitch, kTableBytes))
        return false;
    // Comes before the envelope table's size is worked out from this count. A release index of -1
    // is allowed; otherwise it must name an existing envelope, so with one envelope only 0 is
    // left.
    if (h.numenvelopes < 1 || h.releaseenvelope >= h.numenvelopes || h.releaseenvelope < -1)
        return false;
    if (t[25].set ? !inHeader(h.penvelope, int64_t(sizeof(ENVELOPE)) * h.numenvelopes) : h.numenvelopes > 1)
        return false;
    // ResolvePatch later writes exactly 4 bytes over this payload; with a shorter one it would
    // overwrite the tags that follow.
    if (t[138].set && t[138].size != 4)
        return false;
    for (int c = 0; c < n; ++c)
    {
        // Only channels in use are tested, as FillHeader copies no pointers for the others.
        if (t[kCodebookTags[c]].set && t[kCodebookTags[c]].size < kCodebookBytes)
            return false;
        if (t[kLoopStateTags[c]].set && t[kLoopStateTags[c]].size < kLoopStateBytes)
            return false;
    }
    if (h.totalframes < 1)
        return false;
    // Both ends are frame numbers and the end is inclusive: with 100 frames it may be at most 99.
    // An end without a start is refused, since the start then defaults to -1.
    if (h.sustainend >= 0 && (h.sustainend >= h.totalframes || h.sustainstart < 0 || h.sustainstart > h.sustainend))
        return false;
    const int64_t spustart = hdrsize + SNDBANKI_iopcpusize(bank);
    const int64_t total = spustart + SNDBANKI_spusize(bank);
    // The size of one channel. Two ADPCM channels of 1400 frames take 800 bytes each, so the DSP
    // test wants 1600 from the first offset, while the software test wants 800 from each channel's
    // own offset.
    const int64_t bytes = ChannelBytes(h);
    // A timbre naming no voice kind of its own may land on either.
    const bool anyKind = (h.rendermode & 0x70C) == 0;
    // DSP voices read the channels one after the other from the first channel's offset.
    if (((h.rendermode & kRenderDsp) || anyKind) &&
        (h.sampleoffset[0] < spustart || h.sampleoffset[0] + bytes * n > total || SNDBANKI_spusize(bank) == 0))
        return false;
    // Software voices play from the bank in main memory, wherever in it the samples lie.
    if ((h.rendermode & kRenderSoftware) || anyKind)
        for (int c = 0; c < n; ++c)
            if (h.sampleoffset[c] < 0 || h.sampleoffset[c] + bytes > total || h.loopoffset[c] < 0 ||
                h.sampleoffset[0] + int64_t(h.loopoffset[c]) + 2 > total)
                return false;
    return true;
}

// One block is enough because DownloadWait lets each transfer finish before it fills the block
// again.
alignas(32) uint8_t gStage[32];

// Posts the pieces of a download, waiting for each; a tail shorter than a DMA block goes through
// a staging block so no transfer reads past the source.
void DownloadWait(const uint8_t *src, uint32_t dst, uint32_t bytes, uint32_t piece)
{
    while (bytes > 0)
    {
        uint32_t n = bytes < piece ? bytes : piece;
        const uint8_t *from = src;
        if (n % SNDARAM_BLOCK != 0)
        {
            // Whole blocks go straight from the source and the rest waits for the next turn. With
            // 32-byte blocks, 100 bytes go as 96 and then 4 through gStage.
            if (n > SNDARAM_BLOCK)
                n -= n % SNDARAM_BLOCK;
            else
            {
                memset(gStage, 0, sizeof(gStage));
                memcpy(gStage, src, n);
                from = gStage;
            }
        }
        int h = SNDPLATFORM_download(512, from, static_cast<int>(dst), static_cast<int>(n));
        while (!SNDPLATFORM_downloadcomplete(h))
            OSYieldThread();
        src += n;
        dst += n;
        bytes -= n;
    }
}

// Every timbre of every patch, in order.
template <typename Fn>
void ForEachTimbre(BANKVER5 *bank, Fn fn)
{
    int n = SNDBANKI_numpatches(bank);
    for (int p = 0; p < n; ++p)
    {
        const TAGGEDPATCH *patch = SNDBANKI_getppatch(bank, p);
        if (patch == nullptr)
            continue;
        const void *stream = patch->bytes + 4;
        // One header serves all timbres, as each parse zeroes it first. fn gets it by reference
        // and may change it.
        SNDIPATCHHEADER hdr;
        int more = 1;
        while (more == 1)
        {
            more = SNDBANKI_parsetimbre(&stream, &hdr, SNDBANKI_hdrend(bank));
            // A parse error ends this patch only; the loop goes on with the next.
            if (more < 0)
                break;
            fn(hdr);
        }
    }
}

// One patch's bytes, from its offset to the end of its tag stream.
struct PatchSpan
{
    // Both offsets count from the bank's start, and to is exclusive.
    int32_t from;
    int32_t to;
};

// Resolving writes each timbre's address into its own tag (which lies in its patch's stream), so
// a patch whose stream shares bytes with another's would rewrite that stream after the check.
bool SpansApart(const PatchSpan *spans, int n)
{
    // Ranges that merely touch, such as 100 to 120 and 120 to 140, are apart. Two table entries
    // naming the same patch overlap and so fail.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (spans[i].from < spans[j].to && spans[j].from < spans[i].to)
                return false;
    return true;
}
} // namespace

// ---- the image ----

int SNDBANKI_numpatches(const BANKVER5 *bank)
{
    return Snd::BeRead16(bank->numpatches);
}
uint32_t SNDBANKI_hdrsize(const BANKVER5 *bank)
{
    return Snd::BeRead32(bank->hdrsize);
}
uint32_t SNDBANKI_spusize(const BANKVER5 *bank)
{
    return Snd::BeRead32(bank->spusize);
}
uint32_t SNDBANKI_iopcpusize(const BANKVER5 *bank)
{
    return Snd::BeRead32(bank->iopcpusize);
}

const TAGGEDPATCH *SNDBANKI_getppatch(const BANKVER5 *bank, int patnum)
{
    // numpatches is a 16-bit field and can name more entries than the table has, so the fixed
    // limit is tested too.
    if (bank == nullptr || patnum < 0 || patnum >= SNDBANKI_numpatches(bank) || patnum >= SNDBANK_MAXPATCHES)
        return nullptr;
    auto off = static_cast<int32_t>(Snd::BeRead32(bank->patch[patnum]));
    if (off == 0)
        return nullptr;
    // Entry 3 lies at 20 + 12 = 32 in the bank, so an offset of 100 there leads to 132.
    return reinterpret_cast<const TAGGEDPATCH *>(reinterpret_cast<uintptr_t>(bank->patch[patnum]) +
                                                 static_cast<intptr_t>(off));
}

// Only reads the bank. Each stage makes the next one possible: the sizes bound the offset table,
// the table bounds the patches, and the parsed streams give the spans compared at the end.
int SNDBANKI_check(const BANKVER5 *bank, uint64_t size, bool headeronly)
{
    if (bank == nullptr || (size != 0 && size < SNDBANK_HEADERSIZE))
        return SNDERR_INVDATAFORMAT;
    const uint64_t hdrsize = SNDBANKI_hdrsize(bank);
    const int numpatches = SNDBANKI_numpatches(bank);
    // Summed in 64 bits, because three 32-bit sizes can wrap and a wrapped sum would pass the
    // tests below.
    const uint64_t claim = hdrsize + SNDBANKI_iopcpusize(bank) + SNDBANKI_spusize(bank);
    // The header must also cover the offset table, or the loop below would read entries outside
    // it: 10 patches need 20 + 40 = 60 bytes.
    if (numpatches > SNDBANK_MAXPATCHES || hdrsize < SNDBANK_HEADERSIZE + 4u * numpatches)
        return SNDERR_INVDATAFORMAT;
    if (size != 0 && (headeronly ? hdrsize > size : claim > size))
        return SNDERR_INVDATAFORMAT;
    // Sizes beyond 2 GB do not fit the offsets the timbres use.
    if (claim > 0x7FFFFFFFu)
        return SNDERR_INVDATAFORMAT;
    const auto *base = reinterpret_cast<const uint8_t *>(bank);
    const uint8_t *end = base + hdrsize;
    // The patch streams follow the offset table; one inside it would be rewritten by resolving.
    const int64_t table = SNDBANK_HEADERSIZE + 4 * numpatches;
    PatchSpan spans[SNDBANK_MAXPATCHES];
    int numspans = 0;
    for (int p = 0; p < numpatches; ++p)
    {
        int64_t entry = SNDBANK_HEADERSIZE + 4 * p;
        auto off = static_cast<int32_t>(Snd::BeRead32(bank->patch[p]));
        if (off == 0)
            continue;
        // The offset is signed, so it can lead backwards, even before the bank. The 5 bytes are
        // the 4 ahead of the tag stream and at least one byte of tags.
        int64_t at = entry + off;
        if (at < table || at + 5 > static_cast<int64_t>(hdrsize))
            return SNDERR_INVDATAFORMAT;
        PatchSpan &span = spans[numspans++];
        span = PatchSpan{static_cast<int32_t>(at), static_cast<int32_t>(at)};
        const void *stream = base + at + 4;
        int more = 1;
        while (more == 1)
        {
            SNDIPATCHHEADER hdr;
            TimbreTags tags;
            more = Parse(&stream, &hdr, end, &tags);
            // more is tested first, because a failed parse leaves the header fields unfilled.
            if (more < 0 || !TimbreFits(bank, tags, hdr))
                return SNDERR_INVDATAFORMAT;
        }
        // The last timbre ends on its 0xFF, which the parse leaves in place.
        span.to = static_cast<int32_t>(static_cast<const uint8_t *>(stream) - base + 1);
    }
    return SpansApart(spans, numspans) ? 0 : SNDERR_INVDATAFORMAT;
}

const uint8_t *SNDBANKI_hdrend(const BANKVER5 *bank)
{
    return reinterpret_cast<const uint8_t *>(bank) + SNDBANKI_hdrsize(bank);
}

// Passes no end, so it relies on an earlier check. The last timbre and a failed parse both come
// back as false.
bool SNDI_parsetimbre(const void **stream, SNDIPATCHHEADER *hdr)
{
    return Parse(stream, hdr, nullptr, nullptr) == 1;
}

int SNDBANKI_parsetimbre(const void **stream, SNDIPATCHHEADER *hdr, const uint8_t *end)
{
    return Parse(stream, hdr, end, nullptr);
}

// ---- the table ----

BANKLIST *SNDBANKI_entry(int handle)
{
    // A free entry is returned like any other; callers have to look at phdr themselves.
    if (sndgs.banklist == nullptr || handle < 0 || handle >= sndgs.sso.set.maxbanks)
        return nullptr;
    return &sndgs.banklist[handle];
}

// The lock test keeps removal, header copies and patch queries off a bank whose load is still
// running.
int SNDBANKI_valid(int handle)
{
    BANKLIST *e = SNDBANKI_entry(handle);
    if (e == nullptr || e->phdr == nullptr)
        return SNDERR_INVPARAM;
    return e->locked ? SNDERR_INUSE : 0;
}

// Does not reserve the entry, which stays free until phdr is set, so callers find and fill it
// within one critical section. A missing table gives the same error as a full one.
int SNDBANKI_alloc()
{
    for (int i = 0; sndgs.banklist != nullptr && i < sndgs.sso.set.maxbanks; ++i)
        if (sndgs.banklist[i].phdr == nullptr)
            return i;
    return SNDERR_NOVOICEORMEM;
}

// Counts numuserdata down to 0, so a second call with the same header reports nothing. info is a
// local: a client may use it only during the call, while pdata points to the item's payload.
void SNDBANKI_userdatacallback(SNDIPATCHHEADER *hdr, int shandle, int type, int request)
{
    while (hdr->numuserdata > 0)
    {
        hdr->numuserdata = static_cast<int8_t>(hdr->numuserdata - 1);
        int i = hdr->numuserdata;
        SNDUSERDATACBINFO info = {type, hdr->puserdata[i], hdr->userdatasize[i], shandle, request};
        for (int c = 0; c < sndgs.numuserdataclients && c < SNDSYS_MAXUSERDATACLIENTS; ++c)
            if (sndgs.userdataclient[c])
                sndgs.userdataclient[c](&info);
    }
}

namespace
{
void ResolvePatch(int rendermask, const TAGGEDPATCH *patch, const uint8_t *end, uint32_t ram, int *state,
                  bool report)
{
    const void *stream = patch->bytes + 4;
    int more = 1;
    while (more == 1)
    {
        SNDIPATCHHEADER hdr;
        // The stream has moved past this timbre before its tag is written, so the write cannot
        // disturb the parse.
        more = SNDBANKI_parsetimbre(&stream, &hdr, end);
        if (more < 0)
            return;
        // A timbre outside the mask is neither resolved nor reported.
        if (!(hdr.rendermode & rendermask))
            continue;
        // The resolved address is written into the timbre's own address tag, which the check
        // found to hold 4 bytes.
        auto *slot = static_cast<uint8_t *>(hdr.paudioramaddr);
        SNDPLATFORM_asyncresolvetimbre(&hdr, reinterpret_cast<char *>(static_cast<uintptr_t>(ram)), state);
        if (slot != nullptr)
            Snd::BeWrite32(slot, static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hdr.paudioramaddr)));
        if (report)
            SNDBANKI_userdatacallback(&hdr, -1, SNDUSERDATA_LOADED);
    }
}
} // namespace

void SNDBANKI_asyncresolvepatch(int rendermask, const BANKVER5 *bank, const TAGGEDPATCH *patch, uint32_t ram,
                                int *state)
{
    ResolvePatch(rendermask, patch, SNDBANKI_hdrend(bank), ram, state, true);
}

uint32_t SNDBANKI_timbreaddress(const SNDIPATCHHEADER *hdr, int bhandle)
{
    // Worked out from the checked offset rather than read back from the address tag, which a
    // timbre outside the resolved render modes still holds as it came from the file.
    BANKLIST *e = SNDBANKI_entry(bhandle);
    // A bank loading from a file keeps pspuram at 0 until the load ends, so it gives 0 here.
    if (e == nullptr || e->phdr == nullptr || e->pspuram == 0)
        return 0;
    // With a 1000-byte header, 24 further bytes and a sample offset of 1524, the timbre starts 500
    // bytes into the auxiliary-RAM block.
    uint32_t start = SNDBANKI_hdrsize(e->phdr) + SNDBANKI_iopcpusize(e->phdr);
    return e->pspuram + static_cast<uint32_t>(hdr->sampleoffset[0]) - start;
}

// Resolves every patch of a bank against its auxiliary-RAM block. Sample offsets count from the
// bank's start, and the sample part starts at hdrsize + iopcpusize.
void SNDBANKI_resolve(BANKVER5 *bank, uint32_t ram, bool report)
{
    // This one value is handed on through all patches of the bank.
    int first = static_cast<int>(SNDBANKI_hdrsize(bank) + SNDBANKI_iopcpusize(bank));
    int n = SNDBANKI_numpatches(bank);
    for (int p = 0; p < n; ++p)
        if (const TAGGEDPATCH *patch = SNDBANKI_getppatch(bank, p))
            ResolvePatch(512, patch, SNDBANKI_hdrend(bank), ram, &first, report);
}

// ---- adding and removing ----

int SNDbankadd(int *handle, BANKVER5 *bank)
{
    sndgs.bankremove = SNDbankremove;
    // Nothing is taken or downloaded for a bank that does not hold together.
    if (SNDBANKI_check(bank, 0) < 0)
        return SNDERR_INVDATAFORMAT;
    SNDSYS_entercritical();
    // *handle is set as soon as an entry is found and stays set if auxiliary RAM then runs out, so
    // it counts only when the result is not negative.
    int h = SNDBANKI_alloc();
    if (h < 0)
    {
        SNDSYS_leavecritical();
        return h;
    }
    *handle = h;
    BANKLIST &e = sndgs.banklist[h];
    // The bank is used in place and must stay in memory while the entry points to it. phdr takes
    // the entry and locked bars its use, which allows the critical section to be left during the
    // long download.
    e.phdr = bank;
    e.pspuram = 0;
    e.locked = 1;
    SNDSYS_leavecritical();
    uint32_t spu = SNDBANKI_spusize(bank);
    uint32_t iop = SNDBANKI_iopcpusize(bank);
    if (spu > 0)
    {
        uint32_t ram = SNDPLATFORM_memalloc(512, static_cast<int>(spu + 48));
        if (ram == 0)
        {
            SNDSYS_entercritical();
            e = BANKLIST{};
            SNDSYS_leavecritical();
            return SNDERR_MEM;
        }
        const auto *data = reinterpret_cast<const uint8_t *>(bank) + SNDBANKI_hdrsize(bank) + iop;
        DownloadWait(data, ram, spu, 4096);
        SNDSYS_entercritical();
        e.pspuram = ram;
        // No report here: the loop below covers every timbre, resolved or not, and reporting in
        // both places would send the user data twice.
        SNDBANKI_resolve(bank, ram, false);
        SNDSYS_leavecritical();
    }
    if (sndgs.numuserdataclients > 0)
    {
        ForEachTimbre(bank, [](SNDIPATCHHEADER &hdr) { SNDBANKI_userdatacallback(&hdr, -1, SNDUSERDATA_LOADED); });
    }
    e.locked = 0;
    return (spu > 0 || iop > 0) ? 7 : 8;
}

int SNDbankremove(int handle)
{
    if (handle == -1)
    {
        // Locked banks are passed over and the result is still 0, so entries may remain in the
        // table.
        for (int i = 0; sndgs.banklist != nullptr && i < sndgs.sso.set.maxbanks; ++i)
            if (SNDBANKI_valid(i) == 0)
                SNDbankremove(i);
        return 0;
    }
    int valid = SNDBANKI_valid(handle);
    if (valid < 0)
        return valid;
    SNDSYS_entercritical();
    BANKLIST &e = sndgs.banklist[handle];
    for (int v = 0; sndgs.chan != nullptr && v < sndgs.voicestotal; ++v)
    {
        // Voices are stopped before the auxiliary RAM they may be playing from is freed. A voice
        // with a master channel is passed over.
        const CHANPUB &c = sndgs.chan[v];
        if (c.status != 0 && c.handle >= 0 && c.masterchan < 0 && c.bhandle == handle)
            SNDstop(c.handle);
    }
    // Has to run while phdr is set, since the reported items lie in the bank. Clients are called
    // inside the critical section.
    ForEachTimbre(e.phdr, [](SNDIPATCHHEADER &hdr) { SNDBANKI_userdatacallback(&hdr, -1, SNDUSERDATA_REMOVED); });
    if (e.pspuram != 0)
        SNDPLATFORM_memfree(512, e.pspuram);
    // Makes the entry free again. The memory of the bank itself is left to the caller.
    e = BANKLIST{};
    SNDSYS_leavecritical();
    return 0;
}

int SNDbankheadersize(int handle)
{
    int valid = SNDBANKI_valid(handle);
    return valid < 0 ? valid : static_cast<int>(SNDBANKI_hdrsize(sndgs.banklist[handle].phdr));
}

int SNDbankheadercopy(void *dst, int handle)
{
    int valid = SNDBANKI_valid(handle);
    if (valid < 0)
        return valid;
    SNDSYS_entercritical();
    BANKLIST &e = sndgs.banklist[handle];
    // Patch offsets count from their own entry and P tags from their own payload, so the header
    // parses unchanged at its new address. The size is read before the move, which may overwrite
    // the old header.
    memmove(dst, e.phdr, SNDBANKI_hdrsize(e.phdr));
    e.phdr = static_cast<BANKVER5 *>(dst);
    SNDSYS_leavecritical();
    return 0;
}

int SNDBANK_patchinfo(int handle, int patnum, SNDSAMPLEFORMAT *sf, SNDSAMPLEATTR *sa, SNDSAMPLEDESC *sd)
{
    // A locked bank gives -8 here as well, not -18.
    if (SNDBANKI_valid(handle) < 0)
        return SNDERR_INVPARAM;
    BANKVER5 *bank = sndgs.banklist[handle].phdr;
    const TAGGEDPATCH *patch = SNDBANKI_getppatch(bank, patnum);
    if (patch == nullptr)
        return SNDERR_INVPARAM;
    uint32_t at = static_cast<uint32_t>(patch->bytes - reinterpret_cast<const uint8_t *>(bank));
    uint8_t generic = 0;
    // The last argument is the room from the patch to the end of the header: 800 for a patch at
    // 200 in a header of 1000 bytes.
    int r = SNDI_patchtohdr(bank, patch, sf, sa, sd, &generic, SNDBANKI_hdrsize(bank) - at);
    for (int c = 0; c < 6; ++c)
    {
        // Time-stretch data is not handed out. It is released and cleared for all six channels,
        // after a failure too, so the caller has none to free.
        SNDMEMI_free(sa->ptsdata[c]);
        sa->ptsdata[c] = nullptr;
        sa->tsdatasize[c] = 0;
    }
    return r < 0 ? SNDERR_INVPARAM : 0;
}
