/*
 * Records GX primitives as command bytes and plays such bytes back. While a list is open,
 * HostGXRecordBegin compares the current vertex state with what the list has already loaded, emits
 * the loads that differ and then the primitive header; vertex data follows through Emit. Playback
 * walks the bytes in Run, writes register loads back into the GX state and hands primitives to
 * HostGXDrawPrimitive. The functions that pack state into words and those that unpack it must
 * agree bit for bit, since one side writes what the other reads. The recorder and the playback
 * setting share the single ListUnit.
 */
#include "host/gx_displaylist.h"

#include "host/gx_backend.h"
#include "host/gx_raster.h"
#include "host/os_report.h"

#include <cstdio>
#include <cstring>

namespace
{
constexpr u8 kOpNop = 0x00;
constexpr u8 kOpLoadCP = 0x08;
constexpr u8 kOpLoadXF = 0x10;
constexpr u8 kOpLoadIndexA = 0x20;
constexpr u8 kOpLoadIndexD = 0x38;
constexpr u8 kOpInvalidateVtxCache = 0x48;
constexpr u8 kOpLoadBP = 0x61;

constexpr u8 kCPMatrixIndexA = 0x30;
constexpr u8 kCPMatrixIndexB = 0x40;
constexpr u8 kCPVtxDescLo = 0x50;
constexpr u8 kCPVtxDescHi = 0x60;
// Bases to which the format number is added: format 3 has its words in registers 0x73, 0x83 and
// 0x93.
constexpr u8 kCPVtxFmtA = 0x70;
constexpr u8 kCPVtxFmtB = 0x80;
constexpr u8 kCPVtxFmtC = 0x90;
// ApplyCP forwards the two command-processor matrix index registers to these transform-unit
// addresses.
constexpr u32 kXFMatrixIndexA = 0x1018;
constexpr u32 kXFMatrixIndexB = 0x1019;
// The size of Run's conversion buffer, not a limit on a load: longer loads are applied in several
// chunks.
constexpr u32 kXFMaxWords = 16;

// Begin and reset replace the whole struct, so the default values here are the state every new
// list starts from. The list memory belongs to the caller.
struct Recorder
{
    bool on = false;
    // Stays set until the recorder is replaced, so that a short command cannot slip in after a
    // long one that did not fit.
    bool overflow = false;
    u8 *list = nullptr;
    u32 capacity = 0;
    // Never above capacity, which keeps the subtraction in Emit from wrapping.
    u32 length = 0;
    u32 primitiveStart = 0; // where the primitive begun last starts, its state loads included
    // While false, desc means nothing; comparing with its zeros alone would leave out the load of
    // a descriptor whose words are zero.
    bool descSent = false;
    u32 desc[2] = {};
    u8 formatSent = 0; // bit n: format n's words are in the list
    u32 formats[GX_MAX_VTXFMT][3] = {};
};

struct ListUnit
{
    Recorder recorder;
    bool saveContext = true;
    bool reportedSkip = false;
};

ListUnit &Unit()
{
    // Never freed, so it stays usable by code that runs during static destruction.
    static ListUnit *unit = new ListUnit;
    return *unit;
}

void Emit(const u8 *bytes, u32 n)
{
    Recorder &r = Unit().recorder;
    // Compares with the room left, as length + n could wrap. With capacity 64 and length 60, 4
    // bytes fit and 5 set overflow. A null list has capacity 0, so its first byte ends here.
    if (r.overflow || n > r.capacity - r.length)
    {
        r.overflow = true;
        return;
    }
    std::memcpy(r.list + r.length, bytes, n);
    r.length += n;
}

void Emit8(u32 v)
{
    u8 b = u8(v);
    Emit(&b, 1);
}

void Emit16(u32 v)
{
    // Built by shifts, so the high byte comes first whatever the host's byte order: 0x1234 is
    // stored as 12 34.
    u8 b[2] = {u8(v >> 8), u8(v)};
    Emit(b, 2);
}

void Emit32(u32 v)
{
    u8 b[4] = {u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)};
    Emit(b, 4);
}

// Six bytes in three separate writes. Overflow between them leaves part of a command in the
// buffer, which is why GXEndDisplayList reports no length for such a list.
void EmitCP(u32 reg, u32 value)
{
    Emit8(kOpLoadCP);
    Emit8(reg);
    Emit32(value);
}

inline u32 BE16(const u8 *p)
{
    return u32(p[0]) << 8 | p[1];
}

inline u32 BE32(const u8 *p)
{
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
}

// Where texture coordinate n's count, type and fraction sit in the three format words.
struct TexField
{
    u8 word;
    u8 shift;  // count bit; the type follows in 3 bits, then 5 fraction bits
    s8 fracWord; // the fraction's word when it does not follow the type (coordinate 4), else -1
    u8 fracShift;
};
// Coordinate 0 has its count at bit 21 of word 0, its type at bits 22 to 24 and its fraction at 25
// to 29. Coordinate 4 starts at bit 27 of word 1, so its type ends at bit 30 and the 5 fraction
// bits no longer fit; they open word 2.
constexpr TexField kTexFields[8] = {
    {0, 21, -1, 0}, {1, 0, -1, 0}, {1, 9, -1, 0},  {1, 18, -1, 0},
    {1, 27, 2, 0},  {2, 5, -1, 0}, {2, 14, -1, 0}, {2, 23, -1, 0},
};

// bits must stay below 32, or the shift that makes the mask is undefined.
u32 Bits(u32 word, u32 shift, u32 bits)
{
    return (word >> shift) & ((1u << bits) - 1);
}

// One flag covers every kind of skipped load: after an unknown register has been reported, a later
// indexed load passes silently.
void SkippedLoad(const char *what, u32 address)
{
    ListUnit &unit = Unit();
    if (unit.reportedSkip)
        return;
    unit.reportedSkip = true;
    OSReport("GX: display lists: %s 0x%X not kept by the host, skipped (reported once)\n", what, address);
}

void ApplyCP(u32 reg, u32 value)
{
    if (reg == kCPVtxDescLo)
    {
        // The descriptor is applied as a pair, so the half this register does not carry is read
        // from the current state and given back unchanged.
        u32 lo, hi;
        HostGXVertexDescWords(&lo, &hi);
        HostGXApplyVertexDescWords(value, hi);
    }
    else if (reg == kCPVtxDescHi)
    {
        u32 lo, hi;
        HostGXVertexDescWords(&lo, &hi);
        HostGXApplyVertexDescWords(lo, value);
    }
    else if (reg >= kCPVtxFmtA && reg < kCPVtxFmtA + GX_MAX_VTXFMT)
        HostGXApplyVertexFormatWord(reg - kCPVtxFmtA, 0, value);
    else if (reg >= kCPVtxFmtB && reg < kCPVtxFmtB + GX_MAX_VTXFMT)
        HostGXApplyVertexFormatWord(reg - kCPVtxFmtB, 1, value);
    else if (reg >= kCPVtxFmtC && reg < kCPVtxFmtC + GX_MAX_VTXFMT)
        HostGXApplyVertexFormatWord(reg - kCPVtxFmtC, 2, value);
    else if (reg == kCPMatrixIndexA)
        HostGXApplyXF(kXFMatrixIndexA, &value, 1);
    else if (reg == kCPMatrixIndexB)
        HostGXApplyXF(kXFMatrixIndexB, &value, 1);
    else
        SkippedLoad("command-processor register", reg);
}

HostGXListResult Stop(HostGXListResult result, HostGXListStatus status, u32 offset, u32 opcode)
{
    result.status = status;
    result.offset = offset;
    result.opcode = opcode;
    return result;
}

// Each branch checks that the command's fixed bytes are there before reading them, and moves at
// only past a whole command. Commands run before a stop keep their effect. An empty list returns
// the default result, which is HOSTGX_LIST_OK.
HostGXListResult Run(const u8 *list, u32 size)
{
    HostGXListResult result;
    u32 at = 0;
    while (at < size)
    {
        u32 op = list[at];
        u32 left = size - at;
        if (op == kOpNop || op == kOpInvalidateVtxCache)
        {
            at += 1;
        }
        else if (op == kOpLoadCP)
        {
            if (left < 6)
                return Stop(result, HOSTGX_LIST_TRUNCATED, at, op);
            ApplyCP(list[at + 1], BE32(list + at + 2));
            at += 6;
        }
        else if (op == kOpLoadXF)
        {
            if (left < 5)
                return Stop(result, HOSTGX_LIST_TRUNCATED, at, op);
            // The count is stored less one: 0 means 1 word and 0xFFFF means 65536, which no longer
            // fits in 16 bits.
            u32 count = BE16(list + at + 1) + 1;
            u32 address = BE16(list + at + 3);
            if (u64(count) * 4 > left - 5)
                return Stop(result, HOSTGX_LIST_TRUNCATED, at, op);
            u32 words[kXFMaxWords];
            for (u32 done = 0; done < count;)
            {
                // A load of 40 words goes out as 16, 16 and 8, the address moving on by the words
                // done. A refused chunk is skipped and the next is still tried.
                u32 n = count - done < kXFMaxWords ? count - done : kXFMaxWords;
                for (u32 i = 0; i < n; ++i)
                    words[i] = BE32(list + at + 5 + 4 * (done + i));
                if (!HostGXApplyXF(address + done, words, n))
                    SkippedLoad("transform-unit address", address + done);
                done += n;
            }
            at += 5 + count * 4;
        }
        else if ((op >= kOpLoadIndexA && op <= kOpLoadIndexD && (op & 7) == 0) || op == kOpLoadBP)
        {
            if (left < 5)
                return Stop(result, HOSTGX_LIST_TRUNCATED, at, op);
            SkippedLoad(op == kOpLoadBP ? "pixel-engine load" : "indexed load", op);
            at += 5;
        }
        else if (HostGXIsPrimitive(op))
        {
            if (left < 3)
                return Stop(result, HOSTGX_LIST_TRUNCATED, at, op);
            u32 count = BE16(list + at + 1);
            u32 consumed = 0;
            char from[48];
            std::snprintf(from, sizeof(from), "display list offset %u", at);
            HostGXFetchResult fetch;
            // Opcode 0x93 splits into GX_TRIANGLES (0x90) and format 3. The size of a vertex
            // depends on the descriptor and formats in force, loads earlier in this list included,
            // so the position of the next command is known only from consumed.
            if (!HostGXDrawPrimitive(GXPrimitive(op & 0xF8), op & 7, count, list + at + 3, left - 3, &consumed, from,
                                     &fetch))
            {
                result.fetch = fetch;
                return Stop(result, fetch.status == HOSTGX_FETCH_SHORT_DATA ? HOSTGX_LIST_OVERRUN
                                                                           : HOSTGX_LIST_BAD_PRIMITIVE,
                            at, op);
            }
            ++result.primitives;
            at += 3 + consumed;
        }
        else
        {
            // The length of an unknown command cannot be told, so there is no place to resume
            // from.
            return Stop(result, HOSTGX_LIST_UNKNOWN_OPCODE, at, op);
        }
    }
    return result;
}
} // namespace

const char *HostGXListStatusName(HostGXListStatus status)
{
    switch (status)
    {
    case HOSTGX_LIST_OK:
        return "ok";
    case HOSTGX_LIST_TRUNCATED:
        return "the list ends inside a command";
    case HOSTGX_LIST_UNKNOWN_OPCODE:
        return "unknown opcode";
    case HOSTGX_LIST_OVERRUN:
        return "a primitive runs past the end of the list";
    case HOSTGX_LIST_BAD_PRIMITIVE:
        return "a primitive was refused";
    }
    return "unknown";
}

// Matrix indices take one bit each, set for anything but GX_NONE; the other attributes take two. A
// position entry of 1 and a texture coordinate 0 entry of 3, with the rest GX_NONE, give lo 0x200
// and hi 0x3.
void HostGXVertexDescWords(u32 *lo, u32 *hi)
{
    const u8 *d = HostGXState().vertex.desc;
    *lo = (d[GX_VA_PNMTXIDX] != GX_NONE ? 1u : 0u);
    for (int i = 0; i < 8; ++i)
        *lo |= (d[GX_VA_TEX0MTXIDX + i] != GX_NONE ? 1u : 0u) << (1 + i);
    *lo |= u32(d[GX_VA_POS]) << 9 | u32(d[GX_VA_NRM]) << 11 | u32(d[GX_VA_CLR0]) << 13 | u32(d[GX_VA_CLR1]) << 15;
    *hi = 0;
    for (int i = 0; i < 8; ++i)
        *hi |= u32(d[GX_VA_TEX0 + i]) << (2 * i);
}

void HostGXApplyVertexDescWords(u32 lo, u32 hi)
{
    u8 *d = HostGXState().vertex.desc;
    d[GX_VA_PNMTXIDX] = Bits(lo, 0, 1) ? GX_DIRECT : GX_NONE;
    for (int i = 0; i < 8; ++i)
        d[GX_VA_TEX0MTXIDX + i] = Bits(lo, 1 + i, 1) ? GX_DIRECT : GX_NONE;
    d[GX_VA_POS] = u8(Bits(lo, 9, 2));
    d[GX_VA_NRM] = u8(Bits(lo, 11, 2));
    d[GX_VA_CLR0] = u8(Bits(lo, 13, 2));
    d[GX_VA_CLR1] = u8(Bits(lo, 15, 2));
    for (int i = 0; i < 8; ++i)
        d[GX_VA_TEX0 + i] = u8(Bits(hi, 2 * i, 2));
}

void HostGXVertexFormatWords(u32 vtxfmt, u32 words[3])
{
    const GXState::Vertex::Format *f = HostGXState().vertex.format[vtxfmt % GX_MAX_VTXFMT];
    const GXState::Vertex::Format &pos = f[GX_VA_POS], &nrm = f[GX_VA_NRM];
    const GXState::Vertex::Format &c0 = f[GX_VA_CLR0], &c1 = f[GX_VA_CLR1];
    // Count 1, type 4 and fraction 8 give 1 + 0x8 + 0x80 = 0x89.
    words[0] = u32(pos.count & 1) | u32(pos.type & 7) << 1 | u32(pos.frac & 31) << 4;
    // One count bit cannot tell three normal layouts apart: bit 9 is set for both NBT kinds, and
    // bit 31 below marks GX_NRM_NBT3. The normal's fraction is not packed.
    words[0] |= u32(nrm.count != GX_NRM_XYZ) << 9 | u32(nrm.type & 7) << 10;
    words[0] |= u32(c0.count & 1) << 13 | u32(c0.type & 7) << 14 | u32(c1.count & 1) << 17 | u32(c1.type & 7) << 18;
    words[0] |= 1u << 30 | u32(nrm.count == GX_NRM_NBT3) << 31; // bit 30: fixed-point bytes take their fraction
    words[1] = 0;
    words[2] = 0;
    for (int i = 0; i < 8; ++i)
    {
        const GXState::Vertex::Format &t = f[GX_VA_TEX0 + i];
        const TexField &field = kTexFields[i];
        words[field.word] |= u32(t.count & 1) << field.shift | u32(t.type & 7) << (field.shift + 1);
        if (field.fracWord < 0)
            words[field.word] |= u32(t.frac & 31) << (field.shift + 4);
        else
            words[field.fracWord] |= u32(t.frac & 31) << field.fracShift;
    }
}

// Takes one word at a time, as the registers arrive, and leaves fields held in the other two words
// as they are.
void HostGXApplyVertexFormatWord(u32 vtxfmt, u32 which, u32 word)
{
    GXState::Vertex::Format *f = HostGXState().vertex.format[vtxfmt % GX_MAX_VTXFMT];
    if (which == 0)
    {
        f[GX_VA_POS] = {u8(Bits(word, 0, 1)), u8(Bits(word, 1, 3)), u8(Bits(word, 4, 5))};
        u8 nrmCount = Bits(word, 9, 1) ? (Bits(word, 31, 1) ? GX_NRM_NBT3 : GX_NRM_NBT) : GX_NRM_XYZ;
        // The words carry no fraction for the normal, so the one in the state is kept.
        f[GX_VA_NRM] = {nrmCount, u8(Bits(word, 10, 3)), f[GX_VA_NRM].frac};
        f[GX_VA_CLR0] = {u8(Bits(word, 13, 1)), u8(Bits(word, 14, 3)), 0};
        f[GX_VA_CLR1] = {u8(Bits(word, 17, 1)), u8(Bits(word, 18, 3)), 0};
    }
    for (int i = 0; i < 8; ++i)
    {
        const TexField &field = kTexFields[i];
        GXState::Vertex::Format &t = f[GX_VA_TEX0 + i];
        if (field.word == which)
        {
            t.count = u8(Bits(word, field.shift, 1));
            t.type = u8(Bits(word, field.shift + 1, 3));
            if (field.fracWord < 0)
                t.frac = u8(Bits(word, field.shift + 4, 5));
        }
        // Tested apart from the block above because coordinate 4 is spread over two loads: word 1
        // brings its count and type, word 2 its fraction. The -1 of the other coordinates matches
        // no word.
        if (field.fracWord == int(which))
            t.frac = u8(Bits(word, field.fracShift, 5));
    }
}

void GXBeginDisplayList(void *list, u32 size)
{
    HOST_GX_LOG("GXBeginDisplayList", "%p, %u", list, size);
    Recorder &r = Unit().recorder;
    if (r.on)
        OSReport("GX: GXBeginDisplayList while recording: the open list is dropped\n");
    // Forgets what the previous list had loaded, so the new one carries its own descriptor and
    // formats and does not depend on another having run first.
    r = Recorder{};
    r.on = true;
    r.list = static_cast<u8 *>(list);
    r.capacity = list ? size : 0;
}

u32 GXEndDisplayList()
{
    HOST_GX_LOG("GXEndDisplayList", "%s", "");
    Recorder &r = Unit().recorder;
    if (!r.on)
    {
        OSReport("GX: GXEndDisplayList without GXBeginDisplayList\n");
        return 0;
    }
    // A length of 70 gets 26 no-ops to reach 96. If the buffer ends before that, Emit sets
    // overflow, which ends the loop and fails the list.
    while (!r.overflow && r.length % 32 != 0)
        Emit8(kOpNop);
    // Cleared before the overflow check, so that a list that failed is closed too.
    r.on = false;
    if (r.overflow)
    {
        OSReport("GX: display list did not fit its %u bytes\n", r.capacity);
        return 0;
    }
    return r.length;
}

void GXCallDisplayList(const void *list, u32 nbytes)
{
    HOST_GX_LOG("GXCallDisplayList", "%p, %u", list, nbytes);
    if (HostGXRecordingList())
    {
        OSReport("GX: GXCallDisplayList while recording a list refused\n");
        return;
    }
    if (!list)
    {
        OSReport("GX: GXCallDisplayList of a null list refused\n");
        return;
    }
    HostGXListResult result = HostGXRunDisplayList(static_cast<const u8 *>(list), nbytes);
    // Primitives ahead of the stop have already been drawn; the report takes nothing back.
    if (result.status != HOSTGX_LIST_OK)
        OSReport("GX: display list %p (%u bytes) stopped at offset %u, opcode 0x%02X: %s\n", list, nbytes,
                 result.offset, result.opcode, HostGXListStatusName(result.status));
}

HostGXListResult HostGXRunDisplayList(const u8 *list, u32 size)
{
    // Read once, so that a save and its restore go together. The restore also happens when the
    // list stopped early, and covers the vertex state alone.
    bool save = Unit().saveContext;
    GXState::Vertex saved;
    if (save)
        saved = HostGXState().vertex;
    HostGXListResult result = Run(list, size);
    if (save)
        HostGXState().vertex = saved;
    return result;
}

void GXSetMisc(GXMiscToken token, u32 val)
{
    HOST_GX_LOG("GXSetMisc", "%d, %u", int(token), val);
    if (token == GX_MT_DL_SAVE_CONTEXT)
        Unit().saveContext = val != 0;
}

void HostGXResetRecorder()
{
    ListUnit &unit = Unit();
    if (unit.recorder.on)
        OSReport("GX: GXInit while recording: the open list is dropped\n");
    // Only the recorder is replaced: the GXSetMisc setting and the reported flag survive.
    unit.recorder = Recorder{};
}

bool HostGXRecordingList()
{
    return Unit().recorder.on;
}

// vtxfmt must be below GX_MAX_VTXFMT, as it indexes formats directly and shares a byte with the
// primitive type. The first primitive of a list costs 12 bytes of descriptor, 18 of format and 3
// of header; the next with the same state costs just the 3.
void HostGXRecordBegin(GXPrimitive type, u32 vtxfmt, u16 nverts)
{
    Recorder &r = Unit().recorder;
    // Taken before the loads, so that HostGXRecordMismatch cuts them off together with the
    // primitive.
    r.primitiveStart = r.length;
    u32 lo, hi;
    HostGXVertexDescWords(&lo, &hi);
    if (!r.descSent || lo != r.desc[0] || hi != r.desc[1])
    {
        EmitCP(kCPVtxDescLo, lo);
        EmitCP(kCPVtxDescHi, hi);
        r.descSent = true;
        r.desc[0] = lo;
        r.desc[1] = hi;
    }
    u32 words[3];
    HostGXVertexFormatWords(vtxfmt, words);
    if (!(r.formatSent & (1u << vtxfmt)) || std::memcmp(words, r.formats[vtxfmt], sizeof(words)) != 0)
    {
        EmitCP(kCPVtxFmtA + vtxfmt, words[0]);
        EmitCP(kCPVtxFmtB + vtxfmt, words[1]);
        EmitCP(kCPVtxFmtC + vtxfmt, words[2]);
        r.formatSent |= u8(1u << vtxfmt);
        std::memcpy(r.formats[vtxfmt], words, sizeof(words));
    }
    Emit8(u32(type) | vtxfmt);
    Emit16(nverts);
}

void HostGXRecordBytes(const u8 *bytes, u32 n)
{
    Emit(bytes, n);
}

void HostGXRecordMismatch()
{
    Recorder &r = Unit().recorder;
    if (!r.overflow)
        r.length = r.primitiveStart;
    // The loads written with it went too; send them again with the next primitive.
    r.descSent = false;
    // Forgets every format, not just the one cut off; at worst a load is repeated.
    r.formatSent = 0;
}

void HostGXRecordXF(u32 address, const u32 *words, u32 count)
{
    // A count of zero has no encoding: less one it would be written as 0xFFFF, which Run reads as
    // 65536 words.
    if (count == 0)
        return;
    Emit8(kOpLoadXF);
    Emit16(count - 1);
    Emit16(address);
    for (u32 i = 0; i < count; ++i)
        Emit32(words[i]);
}

void HostGXRecordInvalidateVtxCache()
{
    Emit8(kOpInvalidateVtxCache);
}
