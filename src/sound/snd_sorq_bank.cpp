// Module banks (".abk"): the whole-bank check, adding a bank at once, asynchronously from memory
// and from a file (ten polled stages), resolving (code, static-data and interface fixups, the
// constructor clients, the update tick), removal and the restore hook.
//
// A bank is outside data. Before anything is registered its header, module table, node programs,
// records and every fixup offset, handleOffset and IDOffset are checked against the bank's parts
// (SNDSORQI_checkmodulebank); a bank that fails is refused with -7 and its reason, and the sample
// banks it had added are removed again.
//
// The console writes back the data cache and invalidates the instruction cache over the patched
// bank so that its code runs; node programs are data to this host, so no cache work is done.
#include "sound/snd_sorq.h"

#include "core/filesys_c.h"
#include "sound/snd_bank.h"
#include "sound/snd_be.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace
{
// Header offsets.
enum
{
    // Read as a u16, while the other header fields listed here are 32-bit big-endian words. The
    // offsets in them count from the start of the bank file.
    H_NUMMODULES = 10,
    H_TOTALSIZE = 20,
    H_RESIDENTSIZE = 24,
    H_MODULEOFFSET = 28,
    // 0 means the bank carries no such sample bank. Each sample bank's size word must stay
    // directly after its offset word, because CheckHeader and StartSampleBank read the size at
    // offset + 4.
    H_SFXBANKOFFSET = 32,
    H_SFXBANKSIZE = 36,
    H_MIDIBANKOFFSET = 40,
    H_MIDIBANKSIZE = 44,
    H_FUNCFIXUPOFFSET = 48,
    H_STATICFIXUPOFFSET = 52,
    H_INTERFACEOFFSET = 56,
    // The words from here to H_STREAMFILEOFFSET are filled in by ResolveModuleBank in the resident
    // copy; the check does not look at what the file holds there.
    H_MODULEBANKHANDLE = 60,
    H_SFXBHANDLE = 64,
    H_MIDIBHANDLE = 68,
    H_STREAMFILEPATH = 72,
    H_STREAMFILEOFFSET = 76,
    // Also the lowest offset the check accepts for the module table, templates, node programs and
    // interface handle slots, so none of them can overlay the header.
    H_SIZE = 92,
};
// One interface fixup: handleOffset u32, IDOffset u32, then the type in byte 8. The last three
// bytes are not read.
const int kInterfaceReferenceSize = 12;

// Has no bounds of its own: the caller must already know that four bytes at p + at are readable.
uint32_t Be32(const uint8_t *p, uint32_t at)
{
    return Snd::BeRead32(p + at);
}

// Written through Refuse, so it keeps the reason of the last refusal even after a later bank has
// been added successfully.
SNDSORQERROR gLastError;

// ---- the check ----

// One failure path: the first fault is kept with its offset.
struct Checker
{
    // The resident part from its first byte, so a file offset indexes it directly.
    const uint8_t *res;
    uint32_t ressize;
    // Points at the first byte of the fixup area, though the offsets stored in the bank count from
    // the file start. With fixat 5000, file offset 5012 is fix + 12.
    const uint8_t *fix;
    uint32_t fixsize;
    uint32_t fixat; // file offset of the fixup area
    SNDSORQERROR *error;

    // Always returns false, so a check can record its fault and leave in one statement. An empty
    // text marks that no fault was kept yet, which is why the error must be cleared before a check
    // begins.
    bool Fail(uint32_t offset, const char *fmt, ...)
    {
        if (error && error->text[0] == 0)
        {
            error->offset = offset;
            va_list ap;
            va_start(ap, fmt);
            vsnprintf(error->text, sizeof(error->text), fmt, ap);
            va_end(ap);
        }
        return false;
    }
    // The sum is formed in 64 bits. In 32 bits an offset of 0xFFFFFFFF plus 8 bytes would wrap to
    // 7 and pass.
    bool InResident(uint64_t at, uint64_t bytes) const { return at + bytes <= ressize; }
    // The lower bound has to be tested first: for an offset before the area, at - fixat would wrap
    // to a huge value.
    bool InFixups(uint64_t at, uint64_t bytes) const { return at >= fixat && at - fixat + bytes <= fixsize; }
    // Unchecked, so CheckHeader or InFixups must have covered the word before.
    uint32_t FixWord(uint32_t at) const { return Be32(fix, at - fixat); }
};

// One node call found while walking a program. The code fixups are matched to it through its file
// offset, and only they give it a kind.
struct Call
{
    uint32_t at; // file offset of the call
    int module;
    int index;
    // Stays -1 until a code fixup names the call; CheckCalls refuses a call still at -1.
    int kind = -1;
};

// Reads nothing but the 92 header bytes, so it can run before the rest of a bank has been loaded.
// It enforces the order resident part, sample banks, fixup area. With a resident size of 1000,
// fixups at 5000 and a total of 6000, a sample bank may lie anywhere from 1000 up to 5000.
bool CheckHeader(Checker &c, const uint8_t *h)
{
    uint32_t total = Be32(h, H_TOTALSIZE), res = Be32(h, H_RESIDENTSIZE);
    uint32_t fix = Be32(h, H_FUNCFIXUPOFFSET);
    // Passing this also means total is at least 92, so total - 4 in the next test cannot wrap.
    if (res < H_SIZE || res > total)
        return c.Fail(H_RESIDENTSIZE, "resident size %u outside 92..totalsize %u", res, total);
    // The four bytes kept free at the end hold the fixup count, which CheckCodeFixups reads
    // without a further test.
    if (fix < res || fix > total - 4)
        return c.Fail(H_FUNCFIXUPOFFSET, "fixup area at %u outside the bank past the resident part", fix);
    // Both tables begin with a count word as well, and the + 4 makes sure that it can be read.
    for (int at : {H_STATICFIXUPOFFSET, H_INTERFACEOFFSET})
        if (Be32(h, at) < fix || uint64_t(Be32(h, at)) + 4 > total)
            return c.Fail(static_cast<uint32_t>(at), "fixup table at %u outside the fixup area", Be32(h, at));
    for (int at : {H_SFXBANKOFFSET, H_MIDIBANKOFFSET})
    {
        uint32_t off = Be32(h, at), size = Be32(h, at + 4);
        if (off != 0 && (off < res || uint64_t(off) + size > fix || size < SNDBANK_HEADERSIZE))
            return c.Fail(static_cast<uint32_t>(at), "sample bank at %u, %u bytes, outside its part", off, size);
    }
    return true;
}

// Adds up the subscription records at the start of the template: destructor, globals, class data,
// functions. Class data and functions have variable length, so the walk must read counts from the
// template itself. A destructor, two globals and class data with three outputs take 20 + 56 + 20 +
// 12 = 108 bytes.
bool CheckSubscriptions(Checker &c, const uint8_t *m, uint32_t pdata, uint32_t datasize, uint32_t modat)
{
    const uint8_t *t = c.res + pdata;
    uint64_t off = 0;
    if (m[SNDSORQMOD_CLASSDESTRUCTORPRESENT])
        off += SNDSORQ_CLASSDESTRUCTORSIZE;
    off += uint64_t(SNDSORQ_GLOBALVARIABLESIZE) * Snd::BeRead16(m + SNDSORQMOD_NUMGLOBALS);
    if (m[SNDSORQMOD_CLASSDATAPRESENT])
    {
        // The fixed part must lie inside the block before its output count at byte 16 is read. The
        // loop below does the same for the parameter count at byte 24.
        if (off + SNDSORQ_CLASSDATASIZE > datasize)
            return c.Fail(modat, "module's subscription records pass its %u-byte instance block", datasize);
        off += SNDSORQ_CLASSDATASIZE + 4u * t[off + 16];
    }
    for (int i = 0; i < Snd::BeRead16(m + SNDSORQMOD_NUMFUNCTIONS); ++i)
    {
        if (off + SNDSORQ_FUNCTIONSIZE > datasize)
            return c.Fail(modat, "module's subscription records pass its %u-byte instance block", datasize);
        off += SNDSORQ_FUNCTIONSIZE + 4u * t[off + 24];
    }
    // Catches a last record whose fixed part fits but whose tail does not: class data with two
    // outputs needs 28 bytes and fails in a 24-byte block.
    if (off > datasize)
        return c.Fail(modat, "module's subscription records pass its %u-byte instance block", datasize);
    return true;
}

// A record of a kind at rec inside the instance block; its size from the template.
bool CheckRecord(Checker &c, int kind, uint32_t rec, uint32_t pdata, uint32_t datasize, uint32_t at, uint32_t *size)
{
    // Also keeps datasize - rec below from wrapping and the record pointer inside the template.
    if (rec >= datasize)
        return c.Fail(at, "record at %u past the %u-byte instance block", rec, datasize);
    // The size may depend on the record's own fields, so the bytes left in the block are passed as
    // the limit. A result of 0 means no size could be given and counts as a fault.
    uint32_t s = SNDSORQI_recordsize(kind, c.res + pdata + rec, datasize - rec);
    if (s == 0 || uint64_t(rec) + s > datasize)
        return c.Fail(at, "kind %d record at %u (%u bytes) past the %u-byte instance block", kind, rec, s, datasize);
    if (size)
        *size = s;
    return true;
}

// Checks only that the calls and their wires fit, and appends each call to the list. Kinds are
// unknown until the code fixups have been read, so records and wires wait for CheckCalls.
bool CheckProgramShape(Checker &c, uint32_t pcode, int module, std::vector<Call> &calls)
{
    if (!c.InResident(pcode, SNDSORQ_PROGRAMHEADERSIZE) || pcode < H_SIZE)
        return c.Fail(pcode, "node program of module %d outside the resident part", module);
    int n = Snd::BeRead16(c.res + pcode);
    if (n > SNDSORQ_MAXCALLS)
        return c.Fail(pcode, "node program of module %d has %d calls", module, n);
    uint64_t at = pcode + SNDSORQ_PROGRAMHEADERSIZE;
    for (int i = 0; i < n; ++i)
    {
        // The fixed 12 bytes must be present before the wire count at byte 2 is used. A call with
        // two wires is 12 + 16 = 28 bytes long, and the next call starts right there.
        if (!c.InResident(at, SNDSORQ_CALLSIZE))
            return c.Fail(static_cast<uint32_t>(at), "call %d of module %d outside the resident part", i, module);
        uint64_t next = at + SNDSORQ_CALLSIZE + uint64_t(SNDSORQ_WIRESIZE) * c.res[at + 2];
        if (next > c.ressize)
            return c.Fail(static_cast<uint32_t>(at), "wires of call %d of module %d outside the resident part", i,
                          module);
        calls.push_back(Call{static_cast<uint32_t>(at), module, i});
        at = next;
    }
    return true;
}

// Needs the kinds that CheckCodeFixups sets, so it has to run after it. The calls of one module
// are adjacent in the list because CheckModules walks the modules in order; the loop ends where
// the module number changes.
bool CheckCalls(Checker &c, const std::vector<Call> &calls, size_t first, uint32_t pdata, uint32_t datasize)
{
    for (size_t k = first; k < calls.size() && calls[k].module == calls[first].module; ++k)
    {
        const Call &call = calls[k];
        if (call.kind < 0)
            return c.Fail(call.at, "call %d of module %d has no code fixup", call.index, call.module);
        const uint8_t *p = c.res + call.at;
        uint32_t rec = Snd::BeRead32(p + 8), size = 0;
        if (!CheckRecord(c, call.kind, rec, pdata, datasize, call.at + 8, &size))
            return false;
        for (int w = 0; w < p[2]; ++w)
        {
            uint32_t wat = call.at + SNDSORQ_CALLSIZE + SNDSORQ_WIRESIZE * w;
            uint32_t dst = Snd::BeRead32(c.res + wat), src = Snd::BeRead32(c.res + wat + 4);
            // The four bytes must lie wholly inside this call's record. For a 28-byte record at
            // 64, dst may run from 64 to 88.
            if (dst < rec || uint64_t(dst) + 4 > uint64_t(rec) + size)
                return c.Fail(wat, "wire %d of call %d writes outside its record", w, call.index);
            if (src & SNDSORQ_WIREFIELD)
            {
                // With bit 31 masked off, src is a byte offset into the whole instance block, not
                // just this record.
                if (uint64_t(src & ~SNDSORQ_WIREFIELD) + 4 > datasize)
                    return c.Fail(wat + 4, "wire %d of call %d reads past the instance block", w, call.index);
            }
            else if (src >= static_cast<uint32_t>(call.index))
                return c.Fail(wat + 4, "wire %d of call %d reads call %u, not an earlier one", w, call.index, src);
        }
    }
    return true;
}

// Walks the module table, whose records vary in length: 60 bytes plus a 4-byte offset for each
// player and class controller, so two players and one controller give 72. For each module,
// firstCall receives the index in calls at which its program begins.
bool CheckModules(Checker &c, std::vector<Call> &calls, std::vector<size_t> &firstCall)
{
    const uint8_t *h = c.res;
    uint64_t at = Be32(h, H_MODULEOFFSET);
    int n = Snd::BeRead16(h + H_NUMMODULES);
    if (at < H_SIZE)
        return c.Fail(H_MODULEOFFSET, "module table at %u inside the header", Be32(h, H_MODULEOFFSET));
    for (int i = 0; i < n; ++i)
    {
        // Tested in two steps, because the lengths of the offset lists stand in the fixed part.
        if (!c.InResident(at, SNDSORQ_MODULESIZE))
            return c.Fail(static_cast<uint32_t>(at), "module %d outside the resident part", i);
        const uint8_t *m = c.res + at;
        uint32_t np = m[SNDSORQMOD_NUMPLAYERS], ncc = m[SNDSORQMOD_NUMCLASSCONTROLLERS];
        if (!c.InResident(at, SNDSORQ_MODULESIZE + 4ull * (np + ncc)))
            return c.Fail(static_cast<uint32_t>(at), "module %d's offset lists outside the resident part", i);
        uint32_t modat = static_cast<uint32_t>(at);
        uint32_t pdata = Be32(m, SNDSORQMOD_PDATA), datasize = Be32(m, SNDSORQMOD_DATASIZE);
        if (!c.InResident(pdata, datasize) || pdata < H_SIZE)
            return c.Fail(modat + SNDSORQMOD_PDATA, "template of module %d (%u bytes at %u) outside the resident part",
                          i, datasize, pdata);
        if (!CheckSubscriptions(c, m, pdata, datasize, modat))
            return false;
        uint32_t destroy = Be32(m, SNDSORQMOD_DESTROYDATAOFFSET);
        // The destroy record is checked as kind 4. It must be valid for each module, since
        // SNDSORQ_removemodulebank writes the trigger through this offset without checking it
        // again.
        if (!CheckRecord(c, 4, destroy, pdata, datasize, modat + SNDSORQMOD_DESTROYDATAOFFSET, nullptr))
            return false;
        // Player offsets come first in the list and class-controller offsets after them; they are
        // checked as kinds 27 and 38.
        for (uint32_t k = 0; k < np + ncc; ++k)
        {
            uint32_t rec = Be32(m, SNDSORQ_MODULESIZE + 4 * k);
            if (!CheckRecord(c, k < np ? 27 : 38, rec, pdata, datasize, modat + SNDSORQ_MODULESIZE + 4 * k, nullptr))
                return false;
        }
        // Taken before the program's calls are appended. A module with an empty program therefore
        // gets the index of the next module's first call, or the list's end.
        firstCall.push_back(calls.size());
        if (!CheckProgramShape(c, Be32(m, SNDSORQMOD_PCODE), i, calls))
            return false;
        at += SNDSORQ_MODULESIZE + 4ull * (np + ncc);
    }
    return true;
}

// Matches each code fixup to a call and stores the node kind in it. Calls left without a fixup are
// found later by CheckCalls.
bool CheckCodeFixups(Checker &c, std::vector<Call> &calls)
{
    uint32_t at = Be32(c.res, H_FUNCFIXUPOFFSET);
    uint32_t n = c.FixWord(at);
    // Multiplied in 64 bits: a count of 0x40000000 would give 0 bytes in 32 bits and pass.
    if (!c.InFixups(at + 4ull, 4ull * n))
        return c.Fail(at, "%u code fixups pass the fixup area", n);
    // A copy sorted by file offset serves the binary search; calls itself must keep its module
    // order for CheckCalls.
    std::vector<Call> sorted = calls;
    std::sort(sorted.begin(), sorted.end(), [](const Call &a, const Call &b) { return a.at < b.at; });
    for (uint32_t i = 0; i < n; ++i)
    {
        uint32_t off = c.FixWord(at + 4 + 4 * i);
        // Finds the first call at or after off. Only an exact match counts, so a fixup pointing
        // into the middle of a call or at a wire is refused.
        auto it = std::lower_bound(sorted.begin(), sorted.end(), off, [](const Call &a, uint32_t v) { return a.at < v; });
        if (!c.InResident(off, 8) || it == sorted.end() || it->at != off)
            return c.Fail(at + 4 + 4 * i, "code fixup %u at %u names no node call in the resident part", i, off);
        // Turns the two immediates into a byte offset over 4-byte table entries. With fnhigh 0 and
        // fnlow 108 the kind is 108 / 4 = 27; an offset of 160 would be kind 40 and is refused.
        uint32_t byteoffset = ((Snd::BeRead16(c.res + off) & 0x3FFFu) << 16) | Snd::BeRead16(c.res + off + 4);
        uint32_t kind = byteoffset / 4;
        if (byteoffset % 4 != 0 || kind >= static_cast<uint32_t>(SNDSORQ_NUMNODEKINDS))
            return c.Fail(off, "code fixup %u names node kind %u", i, kind);
        // Runs on after a match, because modules may share one program; each then has its own Call
        // at the same offset, and all of them need the kind.
        for (Call &call : calls)
            if (call.at == off)
            {
                // PatchCode must meet each call once. A second pass would read the patched words
                // as an offset again and turn kind 27 into 27 / 4 = 6.
                if (call.kind >= 0)
                    return c.Fail(at + 4 + 4 * i, "code fixup %u patches call %d twice", i, call.index);
                call.kind = static_cast<int>(kind);
            }
    }
    return true;
}

// Each fixup names a word in the resident part whose value must itself be an offset in that part.
// The words are only checked and stay as they are.
bool CheckStaticFixups(Checker &c)
{
    uint32_t at = Be32(c.res, H_STATICFIXUPOFFSET);
    uint32_t n = c.FixWord(at);
    if (!c.InFixups(at + 4ull, 4ull * n))
        return c.Fail(at, "%u static-data fixups pass the fixup area", n);
    for (uint32_t i = 0; i < n; ++i)
    {
        uint32_t off = c.FixWord(at + 4 + 4 * i);
        if (!c.InResident(off, 4) || Be32(c.res, off) >= c.ressize)
            return c.Fail(at + 4 + 4 * i, "static-data fixup %u at %u outside the resident part", i, off);
    }
    return true;
}

// Covers everything ResolveInterfaces later uses without a test: the handle slot, the type and the
// name.
bool CheckInterfaceFixups(Checker &c)
{
    uint32_t at = Be32(c.res, H_INTERFACEOFFSET);
    uint32_t n = c.FixWord(at);
    if (!c.InFixups(at + 4ull, uint64_t(kInterfaceReferenceSize) * n))
        return c.Fail(at, "%u interface fixups pass the fixup area", n);
    for (uint32_t i = 0; i < n; ++i)
    {
        uint32_t r = at + 4 + kInterfaceReferenceSize * i;
        uint32_t handle = c.FixWord(r), id = c.FixWord(r + 4);
        uint8_t type = c.fix[r + 8 - c.fixat];
        // Eight bytes, because resolving writes the handle number and then a zero word after it.
        if (!c.InResident(handle, 8) || handle < H_SIZE)
            return c.Fail(r, "interface fixup %u: handleOffset %u outside the resident part", i, handle);
        if (type > INTERFACETYPE_FUNCTION)
            return c.Fail(r + 8, "interface fixup %u: type %u", i, type);
        // Five bytes are the least an identifier can take: two 16-bit CRCs and the terminator of
        // an empty name.
        if (!c.InFixups(id, 5))
            return c.Fail(r + 4, "interface fixup %u: IDOffset %u outside the fixup area", i, id);
        const uint8_t *name = c.fix + (id - c.fixat) + 4;
        // The name is handed on as a plain C string, so its terminator has to lie inside the fixup
        // area.
        if (memchr(name, 0, c.fixsize - (id - c.fixat) - 4) == nullptr)
            return c.Fail(id, "interface fixup %u: name runs past the fixup area", i);
    }
    return true;
}

// ---- resolving ----

int NextBankHandle()
{
    // Handles stay positive and start over at 1 after INT32_MAX, which keeps them apart from the
    // negative errors the add functions return. A load that fails after this point leaves a gap in
    // the numbers.
    int32_t h = sndsorq.modulebankhandle == INT32_MAX ? 1 : sndsorq.modulebankhandle + 1;
    if (h <= 0)
        h = 1;
    sndsorq.modulebankhandle = h;
    return h;
}

// Offsets of the module and handle arrays inside the single heap block that starts with the
// SNDSORQBANK.
struct Layout
{
    size_t modulesAt, handlesAt, size;
};
Layout LayoutOf(int nummodules, int numhandles)
{
    Layout l;
    // Each array starts on a multiple of 16: an end at 100 becomes (100 + 15) & ~15 = 112.
    l.modulesAt = (sizeof(SNDSORQBANK) + 15) & ~size_t(15);
    l.handlesAt = (l.modulesAt + sizeof(SNDSORQMODULE) * nummodules + 15) & ~size_t(15);
    l.size = l.handlesAt + sizeof(SNDSORQHANDLE) * numhandles;
    return l;
}

// Fills handle i from interface fixup i and writes i + 1 into the bank's slot, so 0 remains free
// to mean no handle. It must run before ResolveModules, which looks up the class handle by this
// number.
void ResolveInterfaces(SNDSORQBANK *b, const uint8_t *fixups, uint32_t fixat)
{
    // Relative to the fixup area, as fixups points at that area and not at the start of the bank.
    uint32_t at = Be32(b->base, H_INTERFACEOFFSET) - fixat;
    for (int i = 0; i < b->numhandles; ++i)
    {
        const uint8_t *r = fixups + at + 4 + kInterfaceReferenceSize * i;
        uint32_t handleOffset = Snd::BeRead32(r);
        const uint8_t *id = fixups + Snd::BeRead32(r + 4) - fixat;
        Plexo::InterfaceId iid;
        iid.systemCrc = static_cast<int16_t>(Snd::BeRead16(id));
        iid.interfaceCrc = static_cast<int16_t>(Snd::BeRead16(id + 2));
        iid.pString = reinterpret_cast<const char *>(id + 4);
        SNDSORQHANDLE &h = b->handles[i];
        h.type = r[8];
        // An interface no published block offers stays unresolved: its users simply get nothing.
        if (h.type == INTERFACETYPE_GLOBALVARIABLE)
            h.globalHandle.SetFast(&iid);
        else if (h.type == INTERFACETYPE_CLASS)
            h.classHandle.SetFast(&iid);
        else
            h.functionHandle.SetFast(&iid);
        Snd::BeWrite32(b->base + handleOffset, static_cast<uint32_t>(i + 1));
        Snd::BeWrite32(b->base + handleOffset + 4, 0);
    }
}

// Rewrites each named call in the resident copy from a table offset to a plain node kind. It
// relies on CheckCodeFixups for the offsets and kinds and must run once only per copy.
void PatchCode(SNDSORQBANK *b, const uint8_t *fixups, uint32_t fixat)
{
    uint32_t at = Be32(b->base, H_FUNCFIXUPOFFSET) - fixat;
    uint32_t n = Snd::BeRead32(fixups + at);
    for (uint32_t i = 0; i < n; ++i)
    {
        uint8_t *p = b->base + Snd::BeRead32(fixups + at + 4 + 4 * i);
        uint32_t kind = (((Snd::BeRead16(p) & 0x3FFFu) << 16) | Snd::BeRead16(p + 4)) / 4;
        Snd::BeWrite16(p, SNDSORQ_PATCHED);
        Snd::BeWrite16(p + 4, static_cast<uint16_t>(kind));
    }
    // Static-data fixups need nothing here: template pointers stay offsets from the bank's base.
}

// Takes each module's checked fields before resolving writes handles into the resident part.
void ReadModules(SNDSORQBANK *b)
{
    // Follows the same variable record length as CheckModules. The two walks have to stay in step,
    // or the companions would be filled from the wrong records.
    uint32_t at = Be32(b->base, H_MODULEOFFSET);
    for (int i = 0; i < b->nummodules; ++i)
    {
        uint8_t *rec = b->base + at;
        SNDSORQMODULE &m = b->modules[i];
        m.prec = rec;
        m.pbank = b;
        m.pcode = Snd::BeRead32(rec + SNDSORQMOD_PCODE);
        m.pdata = Snd::BeRead32(rec + SNDSORQMOD_PDATA);
        m.datasize = Snd::BeRead32(rec + SNDSORQMOD_DATASIZE);
        m.destroydataoffset = Snd::BeRead32(rec + SNDSORQMOD_DESTROYDATAOFFSET);
        m.maxinstances = Snd::BeRead16(rec + SNDSORQMOD_MAXINSTANCES);
        // The file's own count is ignored: no instance exists before the constructor client is
        // subscribed.
        m.curinstances = 0;
        m.numGlobals = Snd::BeRead16(rec + SNDSORQMOD_NUMGLOBALS);
        m.numFunctions = Snd::BeRead16(rec + SNDSORQMOD_NUMFUNCTIONS);
        m.numPlayers = rec[SNDSORQMOD_NUMPLAYERS];
        m.classDestructorPresent = rec[SNDSORQMOD_CLASSDESTRUCTORPRESENT] ? 1 : 0;
        m.classDataPresent = rec[SNDSORQMOD_CLASSDATAPRESENT] ? 1 : 0;
        m.numClassControllers = rec[SNDSORQMOD_NUMCLASSCONTROLLERS];
        at += SNDSORQ_MODULESIZE + 4u * (m.numPlayers + m.numClassControllers);
    }
}

// Connects each module to the registry. It runs last of the resolving steps because a class
// subscription needs resolved handles and the fields taken by ReadModules.
void ResolveModules(SNDSORQBANK *b)
{
    for (int i = 0; i < b->nummodules; ++i)
    {
        SNDSORQMODULE &m = b->modules[i];
        uint8_t *rec = m.prec;
        Snd::BeWrite16(rec + SNDSORQMOD_CURINSTANCES, 0);
        m.constructorClient.pClientFunc = SNDSORQI_CreateModuleInstance;
        // The creation callback receives this companion, so the modules array must not move or be
        // freed while the client is subscribed.
        m.constructorClient.pClientData = &m;
        uint32_t slot = Snd::BeRead32(rec + SNDSORQMOD_CLASSHANDLE);
        // Numbers count from 1, so slot 3 is handles[2]. Zero or a number past the table leaves
        // the module without a class, and it is never subscribed.
        m.classHandle = slot >= 1 && slot <= static_cast<uint32_t>(b->numhandles) ? &b->handles[slot - 1].classHandle
                                                                                   : nullptr;
        if (m.classHandle)
            Plexo::Class::SubscribeConstructorFast(m.classHandle, &m.constructorClient);
        for (int k = 0; k < m.numPlayers; ++k)
        {
            // Puts the bank's handle into each player record of the template, from which instances
            // are copied. The offset list is read again from the bank, into which handle numbers
            // have been written since the check, so the range is tested once more.
            uint64_t at = uint64_t(m.pdata) + Snd::BeRead32(rec + SNDSORQ_MODULESIZE + 4 * k) + SNDSORQPL_MODULEBANK;
            if (at + 4 <= uint64_t(m.pdata) + m.datasize)
                Snd::BeWrite32(b->base + at, static_cast<uint32_t>(b->handle));
        }
    }
}

// The companion of a checked bank, from the library heap; null when there is no room.
SNDSORQBANK *NewBank(uint8_t *p, const uint8_t *fixups, uint32_t fixat)
{
    int nummodules = Snd::BeRead16(p + H_NUMMODULES);
    // The check allows 12 bytes of fixup area per entry, which keeps this count far below the
    // limit of int.
    int numhandles = static_cast<int>(Snd::BeRead32(fixups + Be32(p, H_INTERFACEOFFSET) - fixat));
    Layout l = LayoutOf(nummodules, numhandles);
    // The allocator takes its size as an int, so a larger layout has to be refused before the
    // cast.
    if (l.size > 0x7FFFFFF0u)
        return nullptr;
    void *mem = SNDMEMI_allocz(static_cast<int>(l.size));
    if (mem == nullptr)
        return nullptr;
    auto *b = new (mem) SNDSORQBANK{};
    b->base = p;
    b->nummodules = nummodules;
    b->numhandles = numhandles;
    b->modules = reinterpret_cast<SNDSORQMODULE *>(static_cast<char *>(mem) + l.modulesAt);
    for (int i = 0; i < nummodules; ++i)
        new (&b->modules[i]) SNDSORQMODULE{};
    b->handles = reinterpret_cast<SNDSORQHANDLE *>(static_cast<char *>(mem) + l.handlesAt);
    for (int i = 0; i < numhandles; ++i)
        new (&b->handles[i]) SNDSORQHANDLE{};
    return b;
}

// Releases the companion block alone. The stream path is a separate allocation, and the resident
// part at base stays with the caller who supplied it.
void FreeBank(SNDSORQBANK *b)
{
    for (int i = 0; i < b->numhandles; ++i)
        b->handles[i].~SNDSORQHANDLE();
    SNDMEMI_free(b);
}

// Resolves a checked bank; 0, or -6 when the library heap has no room (nothing registered).
int ResolveModuleBank(uint8_t *p, const uint8_t *fixups, uint32_t fixat, const char *streamfile, int streamoffset,
                      int handle, int sfx, int midi)
{
    // Makes both allocations first and registers only afterwards, so running out of memory needs
    // no more than freeing what was obtained.
    ScopedSndLock lock;
    SNDSORQBANK *b = NewBank(p, fixups, fixat);
    char *path = nullptr;
    if (b && streamfile && streamfile[0])
    {
        path = static_cast<char *>(SNDMEMI_allocz(static_cast<int>(strlen(streamfile) + 1)));
        if (path)
            strcpy(path, streamfile);
    }
    // An empty or null stream name needs no copy, so a null path is a failure only when a name was
    // given.
    if (b == nullptr || (streamfile && streamfile[0] && path == nullptr))
    {
        if (b)
            FreeBank(b);
        return SNDERR_MEM;
    }
    sndgs.sorqrestore = SNDSORQI_restore;
    sndgs.sorqstopmodulebanks = SNDSORQI_stopmodulebanks;
    // Has to be sampled before the push below, or the list would never look empty and the tick
    // would not be linked.
    bool wasEmpty = sndsorq.modulebank.phead == nullptr;
    b->handle = handle;
    b->residentsize = Be32(p, H_RESIDENTSIZE);
    b->totalsize = Be32(p, H_TOTALSIZE);
    b->sfxbhandle = sfx;
    b->midibhandle = midi;
    b->streamfilepath = path;
    b->streamfileoffset = streamoffset;
    CListDPushHead(sndsorq.modulebank, &b->ln);
    // The order matters: the modules' fields are taken while the records are still as checked,
    // calls are patched, handles are numbered, and only then are modules subscribed by those
    // numbers.
    ReadModules(b);
    PatchCode(b, fixups, fixat);
    ResolveInterfaces(b, fixups, fixat);
    ResolveModules(b);
    // Records the run-time handles in the resident header; a missing sample bank is stored as -1,
    // which reads 0xFFFFFFFF.
    Snd::BeWrite32(p + H_MODULEBANKHANDLE, static_cast<uint32_t>(handle));
    Snd::BeWrite32(p + H_SFXBHANDLE, static_cast<uint32_t>(sfx));
    Snd::BeWrite32(p + H_MIDIBHANDLE, static_cast<uint32_t>(midi));
    Snd::BeWrite32(p + H_STREAMFILEPATH, 0); // the copy is the companion's
    Snd::BeWrite32(p + H_STREAMFILEOFFSET, static_cast<uint32_t>(streamoffset));
    // The first bank starts the update tick, and removing the last one stops it.
    if (wasEmpty)
        SNDSORQI_linktick(true);
    return 0;
}

// Keeps the reason for SNDSORQ_lasterror and returns the error code, so callers can return its
// result directly.
int Refuse(const SNDSORQERROR &e)
{
    gLastError = e;
    return SNDERR_INVDATAFORMAT;
}

// A negative handle means there is no bank, so this also works when only one of the two, or
// neither, was added.
void RemoveSampleBanks(int sfx, int midi)
{
    if (sfx >= 0)
        SNDbankremove(sfx);
    if (midi >= 0)
        SNDbankremove(midi);
}

// Adds the sample bank at off of a bank; 7 or 8, or the error. size bounds the bytes it may claim.
int AddSampleBank(uint8_t *bank, uint32_t off, uint32_t size, int *handle)
{
    *handle = -1;
    // The handle stays -1 when there is no sample bank, and 0 is not an error. Callers therefore
    // test the handle, not the result, to learn whether a bank exists.
    if (off == 0)
        return 0;
    auto *sb = reinterpret_cast<BANKVER5 *>(bank + off);
    // Compares the sample bank with the bytes its parent allots to it before it is added.
    if (SNDBANKI_check(sb, size) < 0)
    {
        SNDSORQERROR e;
        e.offset = off;
        snprintf(e.text, sizeof(e.text), "sample bank at %u does not fit its %u bytes", off, size);
        return Refuse(e);
    }
    return SNDbankadd(handle, sb);
}
} // namespace

// ---- the check ----

int SNDSORQI_checkmodulebank(const uint8_t *resident, uint32_t residentsize, const uint8_t *fixups, uint32_t fixupsize,
                             SNDSORQERROR *error)
{
    SNDSORQERROR local;
    if (error == nullptr)
        error = &local;
    *error = SNDSORQERROR{};
    Checker c{resident, residentsize, fixups, fixupsize, 0, error};
    // The comma keeps the fault through Fail and still returns the error code.
    if (residentsize < H_SIZE)
        return c.Fail(0, "bank of %u bytes has no header", residentsize), SNDERR_INVDATAFORMAT;
    c.fixat = Be32(resident, H_FUNCFIXUPOFFSET);
    if (!CheckHeader(c, resident))
        return SNDERR_INVDATAFORMAT;
    // The offsets are tested against the sizes passed in, so those sizes must agree with the ones
    // the header states.
    if (Be32(resident, H_RESIDENTSIZE) != residentsize || Be32(resident, H_TOTALSIZE) - c.fixat != fixupsize)
        return c.Fail(H_RESIDENTSIZE, "bank parts do not match their sizes"), SNDERR_INVDATAFORMAT;
    std::vector<Call> calls;
    std::vector<size_t> firstCall;
    // Order is required here: the modules yield the list of calls, the code fixups give each its
    // kind, and only then can records and wires be checked below.
    if (!CheckModules(c, calls, firstCall) || !CheckCodeFixups(c, calls))
        return SNDERR_INVDATAFORMAT;
    uint32_t at = Be32(resident, H_MODULEOFFSET);
    for (size_t i = 0; i < firstCall.size(); ++i)
    {
        const uint8_t *m = resident + at;
        // A module without calls shares its index with a later module or the list's end; comparing
        // the module number keeps it from checking another module's calls against its own
        // template.
        if (firstCall[i] < calls.size() && calls[firstCall[i]].module == static_cast<int>(i) &&
            !CheckCalls(c, calls, firstCall[i], Be32(m, SNDSORQMOD_PDATA), Be32(m, SNDSORQMOD_DATASIZE)))
            return SNDERR_INVDATAFORMAT;
        at += SNDSORQ_MODULESIZE + 4u * (m[SNDSORQMOD_NUMPLAYERS] + m[SNDSORQMOD_NUMCLASSCONTROLLERS]);
    }
    if (!CheckStaticFixups(c) || !CheckInterfaceFixups(c))
        return SNDERR_INVDATAFORMAT;
    return 0;
}

const SNDSORQERROR &SNDSORQ_lasterror()
{
    return gLastError;
}

// ---- at once ----

int SNDSORQI_addmodulebanksized(ModuleBank *bank, uint64_t size, const char *streamfile, int streamoffset,
                                void *(*alloc)(ModuleBank *, int, int))
{
    uint8_t *src = bank->bytes;
    SNDSORQERROR e;
    // The size test comes first, as the total can be read only if the header is there.
    if (size < H_SIZE || Be32(src, H_TOTALSIZE) > size)
    {
        e.offset = H_TOTALSIZE;
        snprintf(e.text, sizeof(e.text), "bank claims more bytes than it has");
        return Refuse(e);
    }
    Checker c{src, static_cast<uint32_t>(size), nullptr, 0, 0, &e};
    if (!CheckHeader(c, src))
        return Refuse(e);
    uint32_t res = Be32(src, H_RESIDENTSIZE), fix = Be32(src, H_FUNCFIXUPOFFSET), total = Be32(src, H_TOTALSIZE);
    // Here the whole bank is in memory, so the fixup area is used in place at src + fix.
    if (SNDSORQI_checkmodulebank(src, res, src + fix, total - fix, &e) < 0)
        return Refuse(e);
    // Called for banks that passed the check, before their sample banks are added; the bank can
    // still fail for other reasons afterwards.
    if (sndsorq.logaddmodulebank)
        sndsorq.logaddmodulebank(bank, streamfile, streamoffset);
    int sfx = -1, midi = -1;
    int r1 = AddSampleBank(src, Be32(src, H_SFXBANKOFFSET), Be32(src, H_SFXBANKSIZE), &sfx);
    if (r1 < 0)
        return r1;
    int r2 = AddSampleBank(src, Be32(src, H_MIDIBANKOFFSET), Be32(src, H_MIDIBANKSIZE), &midi);
    if (r2 < 0)
    {
        RemoveSampleBanks(sfx, -1);
        return r2;
    }
    // h is where the MIDI bank goes in the kept memory, l its length. For result 7 only the header
    // is kept. With 1000 resident bytes, a 200-byte sample header kept out of 5000 bytes, and 300
    // bytes of MIDI, h is 1200 and the request is 1500.
    uint32_t h = res + (sfx >= 0 ? (r1 == 7 ? SNDbankheadersize(sfx) : Be32(src, H_SFXBANKSIZE)) : 0);
    uint32_t l = midi >= 0 ? (r2 == 7 ? SNDbankheadersize(midi) : Be32(src, H_MIDIBANKSIZE)) : 0;
    auto *p = static_cast<uint8_t *>(alloc(bank, static_cast<int>(h + l), static_cast<int>(total)));
    if (p == nullptr)
    {
        RemoveSampleBanks(sfx, midi);
        return SNDERR_MEM;
    }
    // The callback may return the bank's own address, and then the resident part is already in
    // place.
    if (p != src)
    {
        // memmove, because the memory returned may overlap the bank it is copied from.
        memmove(p, src, res);
        if (sfx >= 0)
            SNDbankheadercopy(p + res, sfx);
    }
    // When the bank stays where it is, MIDI has to move only if the sample bank before it shrank
    // to its header.
    if (midi >= 0 && (p != src || r1 == 7))
        SNDbankheadercopy(p + h, midi);
    int handle = NextBankHandle();
    // Fixups still come from the given bank, since the kept memory has no room for them.
    int r = ResolveModuleBank(p, src + fix, fix, streamfile, streamoffset, handle, sfx, midi);
    if (r < 0)
    {
        RemoveSampleBanks(sfx, midi);
        return r;
    }
    return handle;
}

int SNDSORQ_addmodulebank(ModuleBank *bank, const char *streamfile, int streamoffset,
                          void *(*alloc)(ModuleBank *bank, int size, int totalsize))
{
    if (bank == nullptr || alloc == nullptr)
        return SNDERR_INVPARAM;
    // The bank is complete in memory: all of its totalsize.
    return SNDSORQI_addmodulebanksized(bank, Be32(bank->bytes, H_TOTALSIZE), streamfile, streamoffset, alloc);
}

// ---- removal ----

SNDSORQBANK *SNDSORQI_findbank(int handle)
{
    // The cast from node to bank depends on ln being the first member of SNDSORQBANK.
    for (CListDNode *n = sndsorq.modulebank.phead; n; n = n->pnext)
        if (reinterpret_cast<SNDSORQBANK *>(n)->handle == handle)
            return reinterpret_cast<SNDSORQBANK *>(n);
    return nullptr;
}

// Tears down in dependency order: subscriptions, instances, stream path, sample banks, then the
// companion. The log callback runs first and is told about unknown handles too.
int SNDSORQ_removemodulebank(int handle)
{
    if (sndsorq.logremovemodulebank)
        sndsorq.logremovemodulebank(handle);
    ScopedSndLock lock;
    SNDSORQBANK *b = SNDSORQI_findbank(handle);
    if (b == nullptr)
        return SNDERR_INVPARAM;
    for (int i = 0; i < b->nummodules; ++i)
    {
        SNDSORQMODULE &m = b->modules[i];
        // Unsubscribing comes before the instances are destroyed, so the registry cannot add new
        // ones to the list being emptied.
        if (m.classHandle)
            Plexo::Class::UnsubscribeConstructorFast(m.classHandle, &m.constructorClient);
        // Takes the head again each time, because destroying an instance frees the node just used.
        // The loop ends only because each destruction unlinks its instance.
        while (CListDNode *n = m.moduleInstance.phead)
        {
            auto *inst = reinterpret_cast<MODULEINSTANCE *>(n);
            SNDSORQCTX ctx{};
            ctx.data = inst->data;
            ctx.size = inst->datasize;
            ctx.inst = inst;
            ctx.bank = b;
            // Sets the trigger, which sits after the 12 bytes of settings in the destroy record,
            // so that the call below destroys the instance at once.
            SNDSORQI_set(&ctx, m.destroydataoffset + 12, 1, 4);
            SNDSORQI_updatedestroy(&ctx, m.destroydataoffset);
        }
    }
    if (b->streamfilepath)
        SNDMEMI_free(b->streamfilepath);
    RemoveSampleBanks(b->sfxbhandle, b->midibhandle);
    // The link lives inside the companion block, so it must leave the list before FreeBank
    // releases that block.
    CListDUnlink(sndsorq.modulebank, &b->ln);
    FreeBank(b);
    if (sndsorq.modulebank.phead == nullptr)
        SNDSORQI_linktick(false);
    return 0;
}

void SNDSORQI_restore()
{
    // Each removal frees the bank at the head, so the loop starts from the list's head again and
    // never follows a link in freed memory.
    while (CListDNode *n = sndsorq.modulebank.phead)
        SNDSORQ_removemodulebank(reinterpret_cast<SNDSORQBANK *>(n)->handle);
}

void SNDSORQI_linktick(bool on)
{
    // Makes repeated calls harmless; the timer client is never added twice or removed while it is
    // not linked.
    if (on == sndsorq.timerlinked)
        return;
    sndsorq.timerlinked = on;
    if (on)
    {
        sndsorq.variabletimerclient.pclientfn = SNDSORQI_timerupdate;
        sndsorq.variabletimerclient.pclientdata = nullptr;
        SNDSYSI_addtimerclient(&sndsorq.variabletimerclient);
    }
    else
        SNDSYSI_removetimerclient(&sndsorq.variabletimerclient);
}

// ---- asynchronous loads ----

int32_t SNDSORQalmbcurrentpriority = 100;
// Copied from the current priority when a load begins, so a change made during a load applies to
// the next one.
int32_t SNDSORQalmbpriority = 100;

namespace
{
// State of the one load that may run at a time. File and memory loads share it, and fromFile
// selects the function that advances it.
struct AsyncLoad
{
    bool fromFile;
    // The case at which the next service call continues. FileStep and MemStep number their stages
    // separately.
    int stage;
    int error;
    // Given to the caller when the load starts, although SNDSORQI_findbank knows it only after
    // resolving.
    int handle;
    // Copies owned by the load and released by FreeNames, so the caller's strings need not outlive
    // the starting call.
    char *file, *streamfile;
    int fileoffset, streamoffset;
    // The caller's buffer. It serves the sample-bank loads first and then receives the fixup area.
    uint8_t *loadbuf;
    int loadbufsize;
    void *(*alloc)(int);
    // For both, 0 means none: no open file, no operation to wait for.
    int fhandle, op;
    uint8_t header[H_SIZE];
    uint8_t *resident;
    const uint8_t *source; // memory loads: the bank given
    // The load owns these until resolving succeeds; -1 means there is nothing to remove.
    int sfx, midi;
    // Used for both sample banks of a memory load in turn: true when the start returned 7, so the
    // header must be copied once loading is done.
    bool sfxloading;
};
AsyncLoad gLoad;
// Result of the last load: 0 once one has begun, 1 for success or when none was started, negative
// for an error.
int gLastAsync = 1;

// Null means either no name or no memory; the caller has to tell the two apart where it matters.
char *CopyName(const char *s)
{
    if (s == nullptr || s[0] == 0)
        return nullptr;
    char *p = static_cast<char *>(SNDMEMI_allocz(static_cast<int>(strlen(s) + 1)));
    if (p)
        strcpy(p, s);
    return p;
}

void FreeNames()
{
    if (gLoad.file)
        SNDMEMI_free(gLoad.file);
    if (gLoad.streamfile)
        SNDMEMI_free(gLoad.streamfile);
    gLoad.file = gLoad.streamfile = nullptr;
}

void Service();

// Ends a load for both outcomes. Steps that reach it must return straight away, as the state no
// longer belongs to a running load.
void EndLoad(int result)
{
    iSNDserverremoveclient(Service);
    FreeNames();
    sndsorq.asyncloading = false;
    gLastAsync = result;
}

// Removes the sample banks the load still owns. With a file open it starts the close and leaves
// the ending to stage 10; otherwise the load ends here. Memory obtained from the caller's alloc is
// not released.
void Abort(int error)
{
    RemoveSampleBanks(gLoad.sfx, gLoad.midi);
    // Cleared so that a later abort cannot remove the same banks twice.
    gLoad.sfx = gLoad.midi = -1;
    if (gLoad.fhandle > 0)
    {
        int op = TernC::FILESYS_close(gLoad.fhandle, SNDSORQalmbpriority, nullptr);
        if (op > 0)
            gLoad.op = op; // collected by the next service, never left behind
        gLoad.fhandle = 0;
        gLoad.stage = 10;
        gLoad.error = error;
        return;
    }
    EndLoad(error);
}

// 1 when the current file operation finished (its result in *result), 0 while it runs.
int OpDone(int *result)
{
    // Status 0 means still running and 1 means success. A failed operation is collected too, so
    // its slot is given back, but its result is replaced by -1.
    int st = TernC::FILESYS_opstatus(gLoad.op);
    if (st == 0)
        return 0;
    *result = TernC::FILESYS_completeop(gLoad.op);
    gLoad.op = 0;
    if (st != 1)
        *result = -1;
    return 1;
}

// Starts the sample bank at a header offset; true when one started (or there is none).
bool StartSampleBank(int offAt, int *handle)
{
    // On failure it has already aborted the load, so the caller must return without setting a new
    // stage.
    uint32_t off = Be32(gLoad.header, offAt);
    *handle = -1;
    if (off == 0)
        return true;
    int r;
    // The sample bank's offset counts from the bank, which may itself start at fileoffset inside a
    // larger file.
    if (gLoad.fromFile)
        r = SNDBANK_asyncload(gLoad.file, gLoad.fileoffset + static_cast<int>(off), gLoad.loadbuf, gLoad.loadbufsize,
                              gLoad.alloc);
    else
    {
        auto *sb = reinterpret_cast<BANKVER5 *>(const_cast<uint8_t *>(gLoad.source) + off);
        r = SNDBANKI_check(sb, Be32(gLoad.header, offAt + 4)) < 0 ? SNDERR_INVDATAFORMAT
                                                                   : SNDBANK_asyncloadmem(handle, sb);
        if (r >= 0)
            gLoad.sfxloading = r == 7;
    }
    if (r < 0)
    {
        Abort(r);
        return false;
    }
    if (gLoad.fromFile)
        *handle = r;
    return true;
}

// 1 done, 0 waiting, -1 failed (and aborted).
int WaitSampleBank(int *handle)
{
    // Without a sample bank there is nothing to wait for, and the stage passes at once.
    if (*handle < 0)
        return 1;
    if (gLoad.fromFile)
    {
        int d = SNDBANK_asyncdone();
        if (d == 0)
            return 0;
        if (d < 0)
        {
            // The sample bank's loader already let its entry go.
            *handle = -1;
            Abort(d);
            return -1;
        }
        return 1;
    }
    if (!SNDBANK_asyncloadmemdone())
        return 0;
    if (gLoad.sfxloading)
    {
        // Its data went to auxiliary RAM: only the header stays, in memory of the caller's.
        int size = SNDbankheadersize(*handle);
        void *p = gLoad.alloc(size);
        if (p == nullptr)
        {
            Abort(SNDERR_MEM);
            return -1;
        }
        SNDbankheadercopy(p, *handle);
    }
    return 1;
}

// Repeats the whole check on the bytes now in memory; for a file load this is the first time
// anything but the header is checked. On failure the load is aborted before this returns.
void Resolve(const uint8_t *fixups, uint32_t fixupsize)
{
    uint32_t res = Be32(gLoad.header, H_RESIDENTSIZE), fix = Be32(gLoad.header, H_FUNCFIXUPOFFSET);
    SNDSORQERROR e;
    if (SNDSORQI_checkmodulebank(gLoad.resident, res, fixups, fixupsize, &e) < 0)
    {
        Refuse(e);
        Abort(SNDERR_INVDATAFORMAT);
        return;
    }
    int r = ResolveModuleBank(gLoad.resident, fixups, fix, gLoad.streamfile, gLoad.streamoffset, gLoad.handle,
                              gLoad.sfx, gLoad.midi);
    if (r < 0)
    {
        Abort(r);
        return;
    }
    // Cleared so that no later abort takes sample banks away from a resolved bank.
    gLoad.sfx = gLoad.midi = -1; // the bank owns them now
}

void FileStep()
{
    int result = 0;
    switch (gLoad.stage)
    {
    case 0: // the open, then the header
        if (!OpDone(&result))
            return;
        if (result <= 0)
            return Abort(SNDERR_FILE);
        gLoad.fhandle = result;
        gLoad.op = TernC::FILESYS_read(gLoad.fhandle, gLoad.fileoffset, gLoad.header, H_SIZE, SNDSORQalmbpriority, nullptr);
        gLoad.stage = 1;
        return;
    case 1: // the header: allocate and read the resident part
    {
        if (!OpDone(&result))
            return;
        SNDSORQERROR e;
        // Only the header has been read so far, so this checker has no fixup area; CheckHeader
        // needs none.
        Checker c{gLoad.header, H_SIZE, nullptr, 0, 0, &e};
        if (result != H_SIZE || !CheckHeader(c, gLoad.header))
        {
            if (result != H_SIZE)
                snprintf(e.text, sizeof(e.text), "header of %s could not be read", gLoad.file);
            Refuse(e);
            return Abort(SNDERR_INVDATAFORMAT);
        }
        uint32_t total = Be32(gLoad.header, H_TOTALSIZE), fix = Be32(gLoad.header, H_FUNCFIXUPOFFSET);
        // The fixup area is read later in one piece, so a bank with 6000 bytes of it cannot use a
        // 4096-byte buffer. Finding this now avoids loading the rest first.
        if (total - fix > static_cast<uint32_t>(gLoad.loadbufsize))
        {
            e.offset = H_FUNCFIXUPOFFSET;
            snprintf(e.text, sizeof(e.text), "fixup area of %u bytes is larger than the load buffer", total - fix);
            Refuse(e);
            return Abort(SNDERR_INVDATAFORMAT);
        }
        uint32_t res = Be32(gLoad.header, H_RESIDENTSIZE);
        gLoad.resident = static_cast<uint8_t *>(gLoad.alloc(static_cast<int>(res)));
        if (gLoad.resident == nullptr)
            return Abort(SNDERR_MEM);
        // Reads from the start of the bank again, because the resident part includes the header.
        gLoad.op = TernC::FILESYS_read(gLoad.fhandle, gLoad.fileoffset, gLoad.resident, static_cast<int>(res),
                                       SNDSORQalmbpriority, nullptr);
        gLoad.stage = 2;
        return;
    }
    case 2:
        if (!OpDone(&result))
            return;
        if (result != static_cast<int>(Be32(gLoad.header, H_RESIDENTSIZE)))
            return Abort(SNDERR_FILE);
        gLoad.stage = 3;
        [[fallthrough]];
    case 3:
        if (!StartSampleBank(H_SFXBANKOFFSET, &gLoad.sfx))
            return;
        gLoad.stage = 4;
        return;
    case 4:
        // Anything but 1 means leave: either the sample bank is still loading, or the load was
        // aborted and its next state is already set.
        if (WaitSampleBank(&gLoad.sfx) != 1)
            return;
        gLoad.stage = 5;
        [[fallthrough]];
    case 5:
        if (!StartSampleBank(H_MIDIBANKOFFSET, &gLoad.midi))
            return;
        gLoad.stage = 6;
        return;
    case 6:
        if (WaitSampleBank(&gLoad.midi) != 1)
            return;
        gLoad.stage = 7;
        [[fallthrough]];
    case 7:
    {
        // The fixups are read last because the sample-bank loads use the same buffer and would
        // overwrite them.
        uint32_t total = Be32(gLoad.header, H_TOTALSIZE), fix = Be32(gLoad.header, H_FUNCFIXUPOFFSET);
        gLoad.op = TernC::FILESYS_read(gLoad.fhandle, gLoad.fileoffset + static_cast<int>(fix), gLoad.loadbuf,
                                       static_cast<int>(total - fix), SNDSORQalmbpriority, nullptr);
        gLoad.stage = 8;
        return;
    }
    case 8:
    {
        if (!OpDone(&result))
            return;
        uint32_t total = Be32(gLoad.header, H_TOTALSIZE), fix = Be32(gLoad.header, H_FUNCFIXUPOFFSET);
        // A short read would leave old buffer contents behind the fixups, so the exact length is
        // required.
        if (result != static_cast<int>(total - fix))
            return Abort(SNDERR_FILE);
        gLoad.op = TernC::FILESYS_close(gLoad.fhandle, SNDSORQalmbpriority, nullptr);
        gLoad.fhandle = 0;
        {
            ScopedSndLock lock;
            Resolve(gLoad.loadbuf, total - fix);
        }
        if (gLoad.stage == 10)
            return; // aborted: the close is collected there
        gLoad.stage = 9;
        return;
    }
    case 9:
        if (!OpDone(&result))
            return;
        EndLoad(1);
        return;
    case 10: // an abort waiting for its close
        // op is 0 when no close could be started, and then there is nothing to wait for.
        if (gLoad.op && !OpDone(&result))
            return;
        EndLoad(gLoad.error);
        return;
    default: return;
    }
}

// The same sequence without file operations. Sample banks and fixups are taken straight from the
// caller's bank, which must therefore stay in memory until the load ends.
void MemStep()
{
    switch (gLoad.stage)
    {
    case 0:
        if (!StartSampleBank(H_SFXBANKOFFSET, &gLoad.sfx))
            return;
        gLoad.stage = 1;
        return;
    case 1:
        if (WaitSampleBank(&gLoad.sfx) != 1)
            return;
        gLoad.stage = 2;
        [[fallthrough]];
    case 2:
        if (!StartSampleBank(H_MIDIBANKOFFSET, &gLoad.midi))
            return;
        gLoad.stage = 3;
        return;
    case 3:
    {
        if (WaitSampleBank(&gLoad.midi) != 1)
            return;
        uint32_t total = Be32(gLoad.header, H_TOTALSIZE), fix = Be32(gLoad.header, H_FUNCFIXUPOFFSET);
        {
            ScopedSndLock lock;
            Resolve(gLoad.source + fix, total - fix);
        }
        // Resolve ends the load itself when it fails, which clears this flag; without the test,
        // success would overwrite that error.
        if (sndsorq.asyncloading)
            EndLoad(1);
        return;
    }
    default: return;
    }
}

// Advances the load by at most a few stages per call and never waits, since each step returns
// while its operation is running.
void Service()
{
    if (!sndsorq.asyncloading)
        return;
    if (gLoad.fromFile)
        FileStep();
    else
        MemStep();
}

// Wipes the load state, so callers must have refused a second load first and may fill in their own
// fields only afterwards.
bool BeginLoad(bool fromFile, const char *streamfile, int streamoffset, void *(*alloc)(int))
{
    gLoad = AsyncLoad{};
    gLoad.fromFile = fromFile;
    gLoad.streamfile = CopyName(streamfile);
    gLoad.streamoffset = streamoffset;
    gLoad.alloc = alloc;
    gLoad.sfx = gLoad.midi = -1;
    SNDSORQalmbpriority = SNDSORQalmbcurrentpriority;
    gLastAsync = 0;
    if (iSNDserveraddclient(Service) < 0)
    {
        FreeNames();
        return false;
    }
    sndsorq.asyncloading = true;
    return true;
}
} // namespace

int SNDSORQ_asyncloadmodulebankmem(ModuleBank *bank, const char *streamfile, int streamoffset, void *(*alloc)(int size))
{
    // Checks the complete bank before starting, so a bad one is refused at once and not through
    // the polling function.
    if (sndsorq.asyncloading)
        return SNDERR_INUSE;
    if (bank == nullptr || alloc == nullptr)
        return SNDERR_INVPARAM;
    const uint8_t *src = bank->bytes;
    SNDSORQERROR e;
    Checker c{src, H_SIZE, nullptr, 0, 0, &e};
    if (!CheckHeader(c, src))
        return Refuse(e);
    uint32_t res = Be32(src, H_RESIDENTSIZE), fix = Be32(src, H_FUNCFIXUPOFFSET), total = Be32(src, H_TOTALSIZE);
    if (SNDSORQI_checkmodulebank(src, res, src + fix, total - fix, &e) < 0)
        return Refuse(e);
    void *p = alloc(static_cast<int>(res));
    if (p == nullptr)
        return SNDERR_MEM; // no room for the resident copy: the load does not start
    if (!BeginLoad(false, streamfile, streamoffset, alloc))
        return SNDERR_NOVOICEORMEM;
    // Only the resident part is copied; source still provides the sample banks and the fixups.
    memcpy(p, src, res);
    memcpy(gLoad.header, src, H_SIZE);
    gLoad.resident = static_cast<uint8_t *>(p);
    gLoad.source = src;
    gLoad.handle = NextBankHandle();
    return gLoad.handle;
}

int SNDSORQ_asyncloadmodulebankmemdone()
{
    // 0 is reserved for a load in progress, so a stored 0 is reported as 1 once nothing is
    // running.
    return sndsorq.asyncloading ? 0 : (gLastAsync == 0 ? 1 : gLastAsync);
}

int SNDSORQ_asyncloadmodulebank(const char *file, int fileoffset, const char *streamfile, int streamoffset,
                                void *loadbuf, int loadbufsize, void *(*alloc)(int size))
{
    if (sndsorq.asyncloading)
        return SNDERR_INUSE;
    if (file == nullptr || loadbuf == nullptr || loadbufsize < H_SIZE || alloc == nullptr)
        return SNDERR_INVPARAM;
    if (!BeginLoad(true, streamfile, streamoffset, alloc))
        return SNDERR_NOVOICEORMEM;
    gLoad.file = CopyName(file);
    gLoad.fileoffset = fileoffset;
    gLoad.loadbuf = static_cast<uint8_t *>(loadbuf);
    gLoad.loadbufsize = loadbufsize;
    gLoad.handle = NextBankHandle();
    // If the file name could not be copied there is nothing to open, and 0 leads into the failure
    // path below.
    gLoad.op = gLoad.file ? TernC::FILESYS_open(gLoad.file, 1, SNDSORQalmbpriority, nullptr) : 0;
    if (gLoad.op <= 0)
    {
        gLoad.op = 0;
        EndLoad(SNDERR_FILE);
        return SNDERR_FILE;
    }
    // Polls once straight away, so an open that has already finished moves on to the header read
    // without waiting for the server.
    Service();
    // An error found by that first poll is returned in place of the handle.
    return gLastAsync < 0 ? gLastAsync : gLoad.handle;
}

int SNDSORQ_asyncloadmodulebankdone()
{
    return sndsorq.asyncloading ? 0 : gLastAsync;
}

void SNDSORQ_hostreset()
{
    // Overwrites the state without freeing banks, names or timer links, so nothing may still refer
    // to them when this is called.
    sndsorq = SNDSORQ{};
    gLoad = AsyncLoad{};
    gLastAsync = 1;
    SNDSORQalmbpriority = SNDSORQalmbcurrentpriority = 100;
    gLastError = SNDSORQERROR{};
}
