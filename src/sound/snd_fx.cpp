/*
 * Builds effect graphs from big-endian definition data and runs them once per mix slice.
 * MIX_createFxglobals must come first: it makes the per-bus arrays that everything else indexes.
 * MIX_initreverb then checks a definition, turns its records into linked filter nodes and puts the
 * instance on its bus's list. Voices' sends gather in the bus's wet buffer, which all instances on
 * that bus share; SNDMIXI_modlapifxadd pulls each instance's output nodes over it, adds the
 * results to the mix and clears it. Wet buffers live only while their bus has an instance.
 */
#include "sound/snd_fx.h"

#include "host/os_report.h"
#include "sound/snd_be.h"
#include "sound/snd_filter.h"
#include "sound/snd_mix.h"
#include "sound/snd_sys.h"

#include <cstring>

SNDMIXFXSTATE sndfx;

// Bytes of each module record in a definition, indexed by SFILTERTYPE. Byte 0 of a record is the
// type and byte 1 the outputs it feeds; parameters follow. SetUpModule's reads must stay within
// these sizes.
const int filtermodsizetable[10] = {4, 8, 4, 4, 8, 8, 4, 8, 4, 4};

namespace
{
const int kWetBytes = SNDMIX_SLICEFRAMES * 4;
// Every pull runs through the graph recursively on the sound thread; a structure of more modules
// than any effect needs is refused rather than risking the thread's stack.
const uint32_t kMaxModules = 256;

// One singly linked list per bus, newest instance first. A null array means the globals do not
// exist, which is how the functions below test for it.
BUSNODE_INSTANCE **gFxBusesLinkList = nullptr;
// One allocation holding three per-bus arrays: wet buffer pointers, active flags and stopped-voice
// accumulators. They are never freed singly.
void *gFxGlobalsBlock = nullptr;

int Buses()
{
    // A negative bus count becomes 0, so sizes and loops built on it cannot go negative.
    return Snd::gMaxFxBuses > 0 ? Snd::gMaxFxBuses : 0;
}

bool ValidBus(int bus)
{
    return gFxBusesLinkList != nullptr && bus >= 0 && bus < Buses();
}

// ---- reading a definition ----

struct FxReader
{
    const uint8_t *base;
    // Bytes that may be read. It starts as the header size and ReadHeader replaces it with the
    // total the definition declares.
    uint64_t size;
    // Reason for the first failure, null while there is none; at is its byte offset.
    const char *fault;
    uint64_t at;

    // Returns false so that a check can report and leave in one statement. Later failures do not
    // overwrite the first.
    bool Fail(const char *why, uint64_t offset)
    {
        if (fault == nullptr)
        {
            fault = why;
            at = offset;
        }
        return false;
    }
    // Compares by subtraction because offset + bytes could wrap. With size 100, offset 96 and
    // bytes 8, only 4 bytes remain, so the answer is false.
    bool Has(uint64_t offset, uint64_t bytes) const { return offset <= size && bytes <= size - offset; }
    // Neither reader checks bounds: the range must have been covered by Has or by the header size
    // beforehand.
    unsigned U16(uint64_t offset) const { return Snd::BeRead(base + offset, 2); }
    unsigned U32(uint64_t offset) const { return Snd::BeRead(base + offset, 4); }
};

struct FxStructure
{
    int channels; // 1..6
    // Byte offsets from the start of the definition, already checked to hold all the records
    // counted below.
    uint64_t modules;
    uint64_t connections;
    uint32_t nummodules;
    uint32_t numconnections;
};

// Walks the module records from offset; their end in *end.
bool WalkModules(FxReader &r, uint64_t offset, uint32_t count, uint64_t *end)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        // The type byte is checked on its own first, since the record's length is only known once
        // it has been read.
        if (!r.Has(offset, 1))
            return r.Fail("module record runs past the definition", offset);
        unsigned type = r.base[offset];
        if (type >= SFILTER_NUMTYPES)
            return r.Fail("unknown module type", offset);
        if (!r.Has(offset, static_cast<uint64_t>(filtermodsizetable[type])))
            return r.Fail("module record runs past the definition", offset);
        // Records vary in length, so only a walk finds the end: types 0, 1 and 9 take 4 + 8 + 4 =
        // 16 bytes.
        offset += static_cast<uint64_t>(filtermodsizetable[type]);
    }
    *end = offset;
    return true;
}

// The total size comes first: it bounds everything read after it, the header's counts included.
bool ReadHeader(FxReader &r, MIXFXFILTHEADER *h)
{
    h->totalfilesize = r.U32(4);
    if (h->totalfilesize < MIXFX_HEADERSIZE)
        return r.Fail("definition smaller than its header", 4);
    // From here on Has measures against the declared total instead of the bare header.
    r.size = h->totalfilesize;
    h->id = static_cast<uint16_t>(r.U16(0));
    h->ver = r.base[2];
    h->pad1 = r.base[3];
    for (int s = 0; s < MIXFX_MAXSTRUCTS; ++s)
    {
        h->numfiltersstruct[s] = r.U32(8 + 4 * static_cast<uint64_t>(s));
        h->numconnectsstruct[s] = r.U32(32 + 4 * static_cast<uint64_t>(s));
    }
    return true;
}

// Chooses the structure for the mixer's channel count (or the nearest smaller one with modules)
// and finds its records.
bool FindStructure(FxReader &r, const MIXFXFILTHEADER &h, int mixchannels, FxStructure *out)
{
    int chosen = 0;
    // With a 4-channel mixer and modules only in structures 1 and 2, s goes 4, 3, 2 and structure
    // 2 is chosen. Larger structures than the mixer are not considered.
    for (int s = mixchannels < MIXFX_MAXSTRUCTS ? mixchannels : MIXFX_MAXSTRUCTS; s >= 1 && chosen == 0; --s)
        if (h.numfiltersstruct[s - 1] != 0)
            chosen = s;
    if (chosen == 0)
        return r.Fail("no structure for the mixer's channel count", 8);
    uint64_t offset = MIXFX_HEADERSIZE;
    // Each structure's modules are followed directly by its connections, so the smaller structures
    // have to be walked to find the chosen one. A bad record in one of them refuses the definition
    // too; structures after the chosen one are not looked at.
    for (int s = 1; s <= chosen; ++s)
    {
        uint64_t end = 0;
        if (!WalkModules(r, offset, h.numfiltersstruct[s - 1], &end))
            return false;
        // Widened to 64 bits before multiplying, so a huge count cannot wrap to a small size.
        uint64_t conbytes = static_cast<uint64_t>(h.numconnectsstruct[s - 1]) * MIXFX_CONNECTIONSIZE;
        if (!r.Has(end, conbytes))
            return r.Fail("connection records run past the definition", end);
        if (s == chosen && h.numfiltersstruct[s - 1] > kMaxModules)
            return r.Fail("structure has too many modules", 8 + 4 * static_cast<uint64_t>(s - 1));
        if (s == chosen)
            *out = FxStructure{s, offset, end, h.numfiltersstruct[s - 1], h.numconnectsstruct[s - 1]};
        offset = end + conbytes;
    }
    return true;
}

// ---- building an instance ----

int P(unsigned v)
{
    // Scales to the 1/256 units of the change functions. The largest 16-bit value gives 65535 *
    // 256 = 16776960, which fits an int.
    return static_cast<int>(v) * 256;
}

// Sets a module up from its record; false when its state cannot be had.
bool SetUpModule(SFILTERNODE *m, const FxReader &r, uint64_t rec, unsigned type, int rate)
{
    // 48000 Hz becomes 12288000.
    int rate256 = rate * 256;
    switch (type)
    {
    case SFILTER_SOURCE:
        SFILTER_createSOURCE(m);
        return true;
    case SFILTER_LPFRC:
    {
        SFILTER_createLPFRC(m);
        const int p[3] = {P(r.U16(rec + 4)), rate256, static_cast<int>(r.U16(rec + 6))};
        SFILTER_modifyLPFRC(m, p);
        return true;
    }
    case SFILTER_LPFFIR8:
    {
        SFILTER_createLPFFIR8(m);
        const int p[2] = {P(r.U16(rec + 2)), rate256};
        SFILTER_modifyLPFFIR8(m, p);
        return true;
    }
    case SFILTER_HPFFIR8:
    {
        SFILTER_createHPFFIR8(m);
        const int p[2] = {P(r.U16(rec + 2)), rate256};
        SFILTER_modifyHPFFIR8(m, p);
        return true;
    }
    case SFILTER_BPFFIR8:
    {
        SFILTER_createBPFFIR8(m);
        const int p[3] = {P(r.U16(rec + 4)), P(r.U16(rec + 6)), rate256};
        SFILTER_modifyBPFFIR8(m, p);
        return true;
    }
    case SFILTER_RESON:
    {
        SFILTER_createRESON(m);
        // The rate goes between centre and bandwidth in the parameter array, although the record
        // holds centre, bandwidth and gain side by side.
        const int p[4] = {P(r.U16(rec + 2)), rate256, P(r.U16(rec + 4)), static_cast<int>(r.U16(rec + 6))};
        SFILTER_modifyRESON(m, p);
        return true;
    }
    case SFILTER_AMPLF:
    {
        SFILTER_createAMPLF(m);
        const int p[1] = {static_cast<int>(r.U16(rec + 2))};
        SFILTER_modifyAMPLF(m, p);
        return true;
    }
    case SFILTER_ECHO:
    {
        SFILTER_createECHO(m);
        const int p[3] = {static_cast<int>(r.U16(rec + 2)), rate256, P(r.U16(rec + 4))};
        // The one case that can fail, because the echo allocates its delay line here.
        return SFILTER_modifyECHO(m, p) == 0;
    }
    case SFILTER_MIX:
        SFILTER_createMIX(m);
        return true;
    // WalkModules has refused types of 10 and above, so only SFILTER_SPLIT arrives here.
    default:
        SFILTER_createSPLIT(m);
        return true;
    }
}

// Also works on a half-built graph, as numfilters counts just the modules stored so far. The
// restore function runs while the node still exists, since it receives the node. The instance
// itself is left to the caller.
void FreeGraph(BUSNODE_INSTANCE *inst)
{
    for (int i = 0; inst->pfilterlist != nullptr && i < inst->numfilters; ++i)
        if (SFILTERNODE *m = inst->pfilterlist[i])
        {
            if (m->restorefn)
                m->restorefn(m);
            SNDMEMI_free(m);
        }
    SNDMEMI_free(inst->pfilterlist);
    SNDMEMI_free(inst->phead);
    inst->pfilterlist = nullptr;
    inst->phead = nullptr;
    inst->numfilters = 0;
}

// A pull through a loop of connections would never end: every module's inputs must lead to
// modules without inputs. 0 unvisited, 1 on the path, 2 done.
bool Acyclic(SFILTERNODE *m, SFILTERNODE **list, uint8_t *mark, int n)
{
    int i = 0;
    while (i < n && list[i] != m)
        ++i;
    // A module already finished needs no second walk, so inputs shared through a splitter are
    // followed once.
    if (i == n || mark[i] == 2)
        return true;
    // Meeting a module still on the path means it feeds itself. If 0 pulls from 1 and 1 from 0,
    // the walk marks 0, then 1, then finds 0 marked 1.
    if (mark[i] == 1)
        return false;
    mark[i] = 1;
    bool ok = (m->pfnnext == nullptr || Acyclic(m->pfnnext, list, mark, n)) &&
              (m->pfnnext2 == nullptr || Acyclic(m->pfnnext2, list, mark, n));
    mark[i] = 2;
    return ok;
}

// Each record names a producer a and a consumer b, then a's output and b's input number. Needs
// every module of the structure in pfilterlist already, as the records refer to them by index.
bool Connect(FxReader &r, BUSNODE_INSTANCE *inst, const FxStructure &st)
{
    for (uint32_t i = 0; i < st.numconnections; ++i)
    {
        uint64_t rec = st.connections + static_cast<uint64_t>(i) * MIXFX_CONNECTIONSIZE;
        uint32_t a = r.U32(rec), b = r.U32(rec + 4);
        if (a >= st.nummodules || b >= st.nummodules)
            return r.Fail("connection names a module outside the structure", rec);
        if (SFILTER_connect(inst->pfilterlist[a], inst->pfilterlist[b], r.base[rec + 8], r.base[rec + 9]) < 0)
            return r.Fail("connection slot out of range or already taken", rec + 8);
    }
    auto *mark = static_cast<uint8_t *>(SNDMEMI_allocz(static_cast<int>(st.nummodules) + 16));
    if (mark == nullptr)
        return r.Fail("no memory", 0);
    bool ok = true;
    // Runs after all connections are made, since the last one may close a loop, and starts from
    // every module so that loops no output leads to are found as well.
    for (int i = 0; i < inst->numfilters && ok; ++i)
        ok = Acyclic(inst->pfilterlist[i], inst->pfilterlist, mark, inst->numfilters);
    SNDMEMI_free(mark);
    return ok || r.Fail("connections form a loop", st.connections);
}

// Turns a structure's output number into a mixer channel, both from 1. An output that maps to 0 is
// dropped: its module stays in the graph but gets no head. If two modules map to one channel, the
// later record wins.
void SetHead(BUSNODE_INSTANCE *inst, int head, SFILTERNODE *m)
{
    int slot = remap(inst->validstructoutputs, sndmix.mc.outputchannels, head);
    if (slot >= 1 && slot <= 6)
        inst->phead[slot] = m;
}

// Returns false with the graph partly built; the caller must then run FreeGraph. FindStructure
// must have checked the records, as they are read here without bounds checks.
bool SNDMIXI_initfx(FxReader &r, int rate, int bus, BUSNODE_INSTANCE *inst, const FxStructure &st)
{
    // Indexed by mixer channel 1 to 6; entry 0 stays unused.
    inst->phead = static_cast<SFILTERNODE **>(SNDMEMI_allocz(7 * sizeof(SFILTERNODE *)));
    inst->pfilterlist = static_cast<SFILTERNODE **>(
        SNDMEMI_allocz(static_cast<int>(st.nummodules * sizeof(SFILTERNODE *)) + 16));
    if (inst->phead == nullptr || inst->pfilterlist == nullptr)
        return r.Fail("no memory", 0);
    inst->indexToSrcModule = -1;
    uint64_t rec = st.modules;
    for (uint32_t i = 0; i < st.nummodules; ++i)
    {
        unsigned type = r.base[rec];
        // Sized by the node's state in memory, not by its record in the definition.
        auto *m = static_cast<SFILTERNODE *>(SNDMEMI_allocz(filtersizetable[type]));
        if (m == nullptr)
            return r.Fail("no memory", rec);
        inst->pfilterlist[i] = m;
        // Raised before the set-up so that FreeGraph also releases a module whose set-up fails.
        inst->numfilters = static_cast<int32_t>(i + 1);
        if (!SetUpModule(m, r, rec, type, rate))
            return r.Fail("no memory for the echo's delay line", rec);
        // Only the first source is remembered, and it is the one pointed at the wet buffer for
        // each pull.
        if (type == SFILTER_SOURCE && inst->indexToSrcModule < 0)
            inst->indexToSrcModule = static_cast<int32_t>(i);
        unsigned head = r.base[rec + 1];
        // A splitter can feed two outputs, one in each half of the byte: 0x21 gives outputs 1 and
        // 2. An empty half is 0, which remap turns away.
        if (head != 0 && type == SFILTER_SPLIT)
        {
            SetHead(inst, static_cast<int>(head & 15), m);
            SetHead(inst, static_cast<int>(head >> 4), m);
        }
        else if (head != 0)
        {
            SetHead(inst, static_cast<int>(head), m);
        }
        rec += static_cast<uint64_t>(filtermodsizetable[type]);
    }
    if (!Connect(r, inst, st))
        return false;
    // The buffer is shared, so this also drops what other effects on the bus had waiting.
    memset(sndfx.inbuf[bus], 0, kWetBytes);
    for (int c = 0; c < 6; ++c)
        inst->outputLevelcur[c] = inst->outputLevelnew[c] = 1.0f;
    inst->outputLevelChanged = 0;
    return true;
}

// Walks the links rather than the instances, so the first entry needs no special case. It reads
// inst->ln and must therefore run before inst is freed.
void Unlink(int bus, BUSNODE_INSTANCE *inst)
{
    for (BUSNODE_INSTANCE **p = &gFxBusesLinkList[bus]; *p != nullptr; p = &(*p)->ln)
        if (*p == inst)
        {
            *p = inst->ln;
            return;
        }
}

// Does nothing while another instance still uses the bus. The null pointer left behind makes the
// slice skip the bus and the next MIX_initreverb allocate a new buffer.
void StopBusIfEmpty(int bus)
{
    if (gFxBusesLinkList[bus] != nullptr)
        return;
    sndmix.wetbusactive[bus] = 0;
    SNDMEMI_free(sndfx.inbuf[bus]);
    sndfx.inbuf[bus] = nullptr;
}

void Add(float *dst, const float *src, int frames, float level)
{
    for (int i = 0; i < frames; ++i)
        dst[i] += src[i] * level;
}
} // namespace

// ---- channel maps ----

int remap(int sc, int mc, int head)
{
    // Indexed by structure, mixer channels and output, each less 1; 0 means no channel. Structure
    // 3 on a 4-channel mixer reads {1, 0, 3}: output 2 is dropped and output 3 goes to channel 3.
    static const int8_t kMap[6][6][6] = {
        // structure 1
        {{1}, {1}, {1}, {1}, {1}, {1}},
        // structure 2
        {{0}, {1, 2}, {1, 3}, {1, 3}, {1, 4}, {1, 4}},
        // structure 3
        {{0}, {0}, {1, 2, 3}, {1, 0, 3}, {2, 1, 4}, {2, 1, 4}},
        // structure 4
        {{0}, {0}, {0}, {1, 2, 3, 4}, {1, 3, 4, 5}, {1, 3, 4, 5}},
        // structure 5
        {{0}, {0}, {0}, {0}, {1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}},
        // structure 6
        {{0}, {0}, {0}, {0}, {0}, {1, 2, 3, 4, 5, 6}},
    };
    if (sc < 1 || sc > 6 || mc < 1 || mc > 6 || head < 1 || head > sc)
        return 0;
    return kMap[sc - 1][mc - 1][head - 1];
}

// Lists the further channels that get the same signal as channel c, ended by -1. Channels count
// from 0 here but from 1 in remap: structure 2 on 5 channels sends output 2 to channel 4, which is
// c = 3 here, and the list {4} repeats it on the fifth channel.
const int8_t *tablecopyto(int sc, int mc, int c)
{
    struct Row
    {
        int8_t sc, mcfirst, mclast, c;
        int8_t to[6];
    };
    static const Row kRows[] = {
        {1, 2, 2, 0, {1, -1}},          {1, 3, 3, 0, {1, 2, -1}},       {1, 4, 4, 0, {1, 2, 3, -1}},
        {1, 5, 5, 0, {1, 2, 3, 4, -1}}, {1, 6, 6, 0, {1, 2, 3, 4, 5, -1}}, {2, 3, 3, 0, {1, -1}},
        {2, 4, 4, 0, {1, -1}},          {2, 4, 4, 2, {3, -1}},          {2, 5, 6, 0, {1, 2, -1}},
        {2, 5, 6, 3, {4, -1}},          {3, 4, 4, 0, {1, -1}},          {3, 4, 4, 2, {3, -1}},
        {3, 5, 6, 1, {2, -1}},          {3, 5, 6, 3, {4, -1}},          {4, 5, 6, 0, {1, -1}},
    };
    // An empty list instead of null, so callers can loop without a test.
    static const int8_t kNone[1] = {-1};
    for (const Row &r : kRows)
        if (r.sc == sc && mc >= r.mcfirst && mc <= r.mclast && r.c == c)
            return r.to;
    return kNone;
}

// ---- globals ----

int MIX_createFxglobals()
{
    int buses = Buses();
    // With 4 buses and 8-byte pointers this is 4 * (8 + 4 + 4) + 16 = 80 bytes. The extra 16 keep
    // the size above zero when there are no buses.
    size_t bytes = static_cast<size_t>(buses) * (sizeof(float *) + sizeof(int32_t) + sizeof(float)) + 16;
    gFxGlobalsBlock = SNDMEMI_allocz(static_cast<int>(bytes));
    gFxBusesLinkList = static_cast<BUSNODE_INSTANCE **>(
        SNDMEMI_allocz(static_cast<int>(static_cast<size_t>(buses) * sizeof(BUSNODE_INSTANCE *)) + 16));
    if (gFxGlobalsBlock == nullptr || gFxBusesLinkList == nullptr)
    {
        MIX_destroyFxglobals();
        return SNDERR_NOVOICEORMEM;
    }
    auto *p = static_cast<uint8_t *>(gFxGlobalsBlock);
    // The pointers come first because they have the strictest alignment; the 4-byte arrays can
    // follow without padding.
    sndfx.inbuf = reinterpret_cast<float **>(p);
    sndmix.wetbusactive = reinterpret_cast<int32_t *>(p + static_cast<size_t>(buses) * sizeof(float *));
    sndmix.stoppedvoiceaccwet =
        reinterpret_cast<float *>(p + static_cast<size_t>(buses) * (sizeof(float *) + sizeof(int32_t)));
    sndfx.timeout = 0;
    return 0;
}

void MIX_destroyFxglobals()
{
    // Instances and wet buffers go first, as they are reached through the two arrays freed after
    // the loop.
    for (int b = 0; gFxBusesLinkList != nullptr && b < Buses(); ++b)
    {
        while (BUSNODE_INSTANCE *inst = gFxBusesLinkList[b])
        {
            gFxBusesLinkList[b] = inst->ln;
            FreeGraph(inst);
            SNDMEMI_free(inst);
        }
        if (sndfx.inbuf)
            SNDMEMI_free(sndfx.inbuf[b]);
    }
    SNDMEMI_free(gFxBusesLinkList);
    SNDMEMI_free(gFxGlobalsBlock);
    gFxBusesLinkList = nullptr;
    gFxGlobalsBlock = nullptr;
    // These pointers led into the freed block, so they must not outlive it.
    sndfx = SNDMIXFXSTATE{};
    sndmix.wetbusactive = nullptr;
    sndmix.stoppedvoiceaccwet = nullptr;
    sndmix.fxadd = nullptr;
}

// ---- adding and removing effects ----

BUSNODE_INSTANCE *MIX_initreverb(int rate, int bus, void *def)
{
    if (!ValidBus(bus) || def == nullptr)
        return nullptr;
    // Only the header may be read until ReadHeader has seen the declared total. The caller vouches
    // that this many bytes exist; MIX_fxdefinitionfits tests that when the real size is known.
    FxReader r = {static_cast<const uint8_t *>(def), MIXFX_HEADERSIZE, nullptr, 0};
    MIXFXFILTHEADER h = {};
    FxStructure st = {};
    if (!ReadHeader(r, &h) || !FindStructure(r, h, sndmix.mc.outputchannels, &st))
    {
        OSReport("sound: effects definition refused at byte %llu: %s\n", static_cast<unsigned long long>(r.at),
                 r.fault);
        return nullptr;
    }
    // Later effects on a bus join the existing buffer; only the first one allocates it.
    bool fresh = sndfx.inbuf[bus] == nullptr;
    if (fresh)
        sndfx.inbuf[bus] = static_cast<float *>(SNDMEMI_allocz(kWetBytes));
    auto *inst = static_cast<BUSNODE_INSTANCE *>(SNDMEMI_allocz(sizeof(BUSNODE_INSTANCE)));
    if (sndfx.inbuf[bus] == nullptr || inst == nullptr)
    {
        SNDMEMI_free(inst);
        if (fresh && gFxBusesLinkList[bus] == nullptr)
            StopBusIfEmpty(bus);
        return nullptr;
    }
    inst->headerInfo = h;
    // Must be set before SNDMIXI_initfx, whose SetHead maps outputs by it. It can be smaller than
    // the mixer's channel count.
    inst->validstructoutputs = inst->lastoutputchannels = st.channels;
    if (!SNDMIXI_initfx(r, rate, bus, inst, st))
    {
        OSReport("sound: effects definition refused at byte %llu: %s\n", static_cast<unsigned long long>(r.at),
                 r.fault);
        FreeGraph(inst);
        SNDMEMI_free(inst);
        if (gFxBusesLinkList[bus] == nullptr)
            StopBusIfEmpty(bus);
        return nullptr;
    }
    // Linked only once complete, so the failure paths above have nothing to unlink and a slice
    // never meets a half-built graph.
    inst->ln = gFxBusesLinkList[bus];
    gFxBusesLinkList[bus] = inst;
    sndmix.fxadd = SNDMIXI_modlapifxadd;
    sndmix.wetbusactive[bus] = 1;
    return inst;
}

bool MIX_fxdefinitionfits(const void *def, uint64_t bytes)
{
    if (def == nullptr || bytes < MIXFX_HEADERSIZE)
        return false;
    // Compares only the declared total. The records are checked when the effect is built.
    return Snd::BeRead(static_cast<const uint8_t *>(def) + 4, 4) <= bytes;
}

// The driver hands the instance back as a 32-bit handle, so it is found by its low 32 bits among
// the bus's own instances; anything else is left alone.
void *MIX_restorereverb(int bus, void *handle)
{
    if (!ValidBus(bus))
        return nullptr;
    // The handle is compared but never followed, so a stale or foreign value does no more than
    // fail to match.
    auto key = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle));
    BUSNODE_INSTANCE *inst = gFxBusesLinkList[bus];
    while (inst != nullptr && static_cast<uint32_t>(reinterpret_cast<uintptr_t>(inst)) != key)
        inst = inst->ln;
    if (inst == nullptr)
        return nullptr;
    FreeGraph(inst);
    if (sndfx.inbuf[bus])
        memset(sndfx.inbuf[bus], 0, kWetBytes);
    // Unlinked before the free, and the bus is tested last so that it sees the list without this
    // instance.
    Unlink(bus, inst);
    SNDMEMI_free(inst);
    StopBusIfEmpty(bus);
    return nullptr;
}

float *MIX_getwetbuffer(int bus)
{
    return (ValidBus(bus) && sndfx.inbuf != nullptr) ? sndfx.inbuf[bus] : nullptr;
}

int SNDFXI_busmembers()
{
    int members = 0;
    // Held for the whole walk, since adding or removing an effect changes these lists.
    ScopedSndLock lock;
    for (int b = 0; gFxBusesLinkList != nullptr && b < Buses(); ++b)
        for (const BUSNODE_INSTANCE *inst = gFxBusesLinkList[b]; inst != nullptr; inst = inst->ln)
            ++members;
    return members;
}

// ---- the slice ----

void SNDMIXI_modlapifxadd(int frames)
{
    // frames must not exceed SNDMIX_SLICEFRAMES, the length of the wet buffer cleared below.
    float *out = sndmix.ptempbuf[1], *scratch = sndmix.ptempbuf[0];
    int mc = sndmix.mc.outputchannels < 6 ? sndmix.mc.outputchannels : 6;
    for (int b = 0; gFxBusesLinkList != nullptr && b < Buses(); ++b)
    {
        float *wet = sndfx.inbuf[b];
        if (wet == nullptr)
            continue;
        for (BUSNODE_INSTANCE *inst = gFxBusesLinkList[b]; inst != nullptr; inst = inst->ln)
        {
            if (inst->numfilters == 0)
                continue;
            // Channels this instance has already filled, by a pull or by a copy. It starts afresh
            // for each instance, so effects on one bus run side by side on the same input and
            // their outputs add up.
            bool served[6] = {};
            for (int c = 0; c < mc; ++c)
            {
                SFILTERNODE *m = inst->phead[c + 1];
                if (served[c] || m == nullptr)
                    continue;
                // Each output's pull reads the wet input afresh, and never past its 160 frames.
                if (inst->indexToSrcModule >= 0)
                    SFILTER_initSOURCEn(inst->pfilterlist[inst->indexToSrcModule], wet, SNDMIX_SLICEFRAMES);
                // Nothing is added for 0 or an ended source, and the channel stays unserved. The
                // channel number, from 1, tells the node which output is asking.
                if (m->filterfn(m, frames, scratch, out, c + 1) <= 0)
                    continue;
                Add(sndmix.pmixbuf[c], out, frames, inst->outputLevelcur[c]);
                served[c] = true;
                // Spreads one pull over several channels at the level of c: structure 1 on a
                // 6-channel mixer pulls once for channel 0 and copies to 1 to 5. Marking them
                // served keeps the loop from pulling for them again.
                for (const int8_t *l = tablecopyto(inst->validstructoutputs, mc, c); *l >= 0; ++l)
                    if (*l < mc)
                    {
                        Add(sndmix.pmixbuf[*l], out, frames, inst->outputLevelcur[c]);
                        served[*l] = true;
                    }
            }
        }
        // Only after every instance has read it; otherwise the next slice's sends would pile up on
        // this one's.
        memset(wet, 0, static_cast<size_t>(frames) * sizeof(float));
    }
}
