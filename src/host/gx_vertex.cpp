/*
 * Turns the game's vertex stream, sent value by value between GXBegin and GXEnd or handed over
 * whole, into float vertices for the back end. The descriptor and format tables in HostGXState
 * become a Layout, a list of steps that both the checks and the conversion walk. GXBegin opens a
 * primitive, the position, normal, colour, texture coordinate and matrix index calls append
 * big-endian bytes, and GXEnd compares the byte total with the layout before drawing; while a
 * display list is recorded the bytes go to the recorder instead. A primitive is drawn whole or
 * refused whole. Everything shares one VertexUnit without locks, so calls must come from a single
 * thread.
 */
#include "host/gx_vertex.h"

#include "host/gx_backend.h"
#include "host/gx_displaylist.h"
#include "host/os_report.h"
#include "host/os_time.h"

#include <algorithm>
#include <cstring>

namespace
{
// One attribute of a vertex as the stream lays it out.
struct Step
{
    u8 attr;      // GXAttr
    u8 desc;      // GXAttrType
    u8 type;      // GXCompType
    u8 comps;     // components fetched (colours: 1)
    u8 compBytes; // bytes a component takes (colours: bytes of the colour)
    u8 indices;   // indices sent (NBT3: 3)
    u8 bytes;     // bytes the step takes in the stream
    float scale;  // 1 / 2^frac
    // Points into the live GX state, so a cached layout sees a new base, stride or size without
    // being rebuilt. Keep redirects it to a copy.
    const GXState::Vertex::Array *array; // indexed attributes: the array read
};

// The steps run in ascending attribute order, which is also the byte order within a vertex. Only
// the first count steps are filled in. When ok is false, count, size and present may be partial
// and must not be used.
struct Layout
{
    Step steps[GX_VA_MAX_ATTR];
    u32 count = 0;
    u32 size = 0; // bytes a vertex takes
    HostGXAttribMask present = 0;
    bool ok = false;
};

struct Immediate
{
    bool open = false;
    bool recording = false;
    bool refused = false; // GXBegin refused the primitive: its writes are dropped
    bool strayReported = false; // writes outside a primitive, reported once until the next GXBegin
    GXPrimitive type = GX_POINTS;
    u32 format = 0;
    u32 count = 0;
    // Counts bytes given to the recorder as well, so GXEnd can check the total in both modes.
    u32 written = 0;
    std::vector<u8> bytes; // grown, never shrunk: used bytes are the first `written`
};

// Refused primitives are reported in full once a second at most, with a count of those left
// unreported since, so that a bad display list drawn every frame cannot flood the log.
struct RefusalReports
{
    bool reported = false;
    OSTime lastReport = 0;
    u32 unreported = 0;
};

// The layout of each format as last made, with the descriptor and format it was made from: the
// game draws many primitives between descriptor changes.
struct LayoutCache
{
    bool valid = false;
    u8 desc[GXState::Vertex::kAttrs];
    GXState::Vertex::Format format[GXState::Vertex::kAttrs];
    Layout layout;
};

// A primitive drawn to a back end that takes no vertices: validated, its bytes and what its fetch
// reads kept, and converted only when the last primitive is asked for.
struct KeptPrimitive
{
    bool pending = false;
    Layout layout; // its first layout.count steps, each indexed one reading its array below
    // The kept steps hold pointers into this array, so a copied or moved KeptPrimitive would still
    // read the arrays of the first one.
    GXState::Vertex::Array arrays[GX_VA_MAX_ATTR];
    u32 posMtx = 0;
    u32 texMtx[kHostGXMaxTexCoords] = {};
    u32 count = 0;
    std::vector<u8> bytes;
};

struct VertexUnit
{
    Immediate immediate;
    // The vertices of the last primitive converted. A batch handed to the back end points straight
    // into this vector, so the next draw overwrites what it saw.
    std::vector<HostGXVertex> fetched;
    u32 refused = 0;
    RefusalReports reports;
    LayoutCache layouts[GXState::Vertex::kFormats];
    KeptPrimitive kept;
    bool keep = false; // HostGXKeepPrimitives
};

// Created at first use and never destroyed, so it remains usable while static objects are torn
// down at exit.
VertexUnit &Unit()
{
    static VertexUnit *unit = new VertexUnit;
    return *unit;
}

// The 0 for an unknown type is what makes MakeStep refuse the attribute.
u32 ComponentBytes(u32 type)
{
    switch (type)
    {
    case GX_U8:
    case GX_S8:
        return 1;
    case GX_U16:
    case GX_S16:
        return 2;
    case GX_F32:
        return 4;
    default:
        return 0;
    }
}

// Bytes a packed colour takes in the stream or array, not its channel count: RGBX8 takes 4
// although Colour reads only 3 of them. An unknown type gives 0, which MakeStep refuses.
u32 ColourBytes(u32 type)
{
    static const u8 kBytes[6] = {2, 3, 4, 2, 3, 4}; // RGB565, RGB8, RGBX8, RGBA4, RGBA6, RGBA8
    return type < 6 ? kBytes[type] : 0;
}

// The array slot of an attribute: GX_VA_POS .. GX_VA_TEX7, then the matrix and light arrays.
int ArraySlot(u32 attr)
{
    // NBT is another name for the normal here, so both use one array slot.
    if (attr == GX_VA_NBT)
        attr = GX_VA_NRM;
    if (attr < GX_VA_POS || attr > GX_LIGHT_ARRAY)
        return -1;
    return int(attr - GX_VA_POS);
}

// Works out how one enabled attribute lies in the stream and how its numbers are scaled. Returns
// false for a combination that cannot be fetched, which makes the whole layout unusable.
bool MakeStep(const GXState::Vertex &v, u32 fmt, u32 attr, Step *step)
{
    const GXState::Vertex::Format &f = v.format[fmt][attr];
    step->attr = u8(attr);
    step->desc = v.desc[attr];
    step->type = f.type;
    step->indices = 1;
    step->scale = 1.0f;
    // BuildLayout stops at GX_VA_TEX7, inside the range ArraySlot accepts, so the slot cannot be
    // -1 here. The pointer is set for direct attributes too, but Source does not follow it for
    // them.
    step->array = attr >= GX_VA_POS ? &v.arrays[ArraySlot(attr)] : nullptr;
    if (attr < GX_VA_POS)
    {
        // Matrix indices: one byte, direct only.
        step->comps = 1;
        step->compBytes = 1;
        step->bytes = 1;
        return step->desc == GX_DIRECT;
    }
    if (attr == GX_VA_CLR0 || attr == GX_VA_CLR1)
    {
        // A colour counts as one component of its whole packed size, so the byte sums below and in
        // Source work without a special case.
        step->comps = 1;
        step->compBytes = u8(ColourBytes(f.type));
        if (!step->compBytes)
            return false;
    }
    else
    {
        step->compBytes = u8(ComponentBytes(f.type));
        if (!step->compBytes)
            return false;
        u32 frac = f.frac;
        if (attr == GX_VA_POS)
            step->comps = f.count == GX_POS_XY ? 2 : 3;
        else if (attr == GX_VA_NRM)
        {
            if (f.count > GX_NRM_NBT3)
                return false;
            // NBT and NBT3 both give nine components, normal, binormal and tangent. When indexed,
            // NBT sends one index for all nine and NBT3 sends three, one for each vector.
            step->comps = f.count == GX_NRM_XYZ ? 3 : 9;
            step->indices = f.count == GX_NRM_NBT3 ? 3 : 1;
            // Normals ignore the fraction bits set in the format: 8-bit ones have 6 and 16-bit
            // ones 14, so an s8 of 64 and an s16 of 16384 both become 1.0.
            frac = step->compBytes == 1 ? 6 : step->compBytes == 2 ? 14 : 0;
        }
        else
            step->comps = f.count == GX_TEX_S ? 1 : 2;
        // Floats keep a scale of 1 whatever frac says. For integers, frac 8 gives 1/256, so an s16
        // of 384 becomes 1.5. The mask keeps the shift below 32.
        if (f.type != GX_F32)
            step->scale = 1.0f / float(1u << (frac & 31));
    }
    // A direct position of three s16 takes 6 bytes. Indexed attributes take only their indices,
    // whatever the value's size: an NBT3 normal with 16-bit indices takes 2 * 3 = 6 bytes.
    if (step->desc == GX_DIRECT)
        step->bytes = u8(step->comps * step->compBytes); // colours: one component of the colour's bytes
    else
        step->bytes = u8((step->desc == GX_INDEX8 ? 1 : 2) * step->indices);
    return true;
}

// Maps a step to the bits of the back end's attribute mask. A nine-component normal sets three
// bits, since it fills three vectors of the vertex.
HostGXAttribMask AttrBit(u32 attr, u32 comps)
{
    switch (attr)
    {
    case GX_VA_PNMTXIDX:
        return 1u << kHostGXAttribPosMtxIdx;
    case GX_VA_POS:
        return 1u << kHostGXAttribPos;
    case GX_VA_NRM:
        return comps == 9 ? (1u << kHostGXAttribNrm | 1u << kHostGXAttribBinormal | 1u << kHostGXAttribTangent)
                          : 1u << kHostGXAttribNrm;
    case GX_VA_CLR0:
        return 1u << kHostGXAttribClr0;
    case GX_VA_CLR1:
        return 1u << kHostGXAttribClr1;
    default:
        // Four texture matrix indices share one bit: those for coordinates 0 to 3 set the first
        // and those for 4 to 7 the next.
        if (attr >= GX_VA_TEX0MTXIDX && attr <= GX_VA_TEX7MTXIDX)
            return 1u << (kHostGXAttribTexMtxIdx + (attr - GX_VA_TEX0MTXIDX) / 4);
        return 1u << (kHostGXAttribTex0 + (attr - GX_VA_TEX0));
    }
}

Layout BuildLayout(u32 fmt)
{
    Layout layout;
    if (fmt >= GX_MAX_VTXFMT)
        return layout;
    const GXState::Vertex &v = HostGXState().vertex;
    // A vertex without a position cannot be drawn, so the layout stays not ok. This is also the
    // state right after GXClearVtxDesc.
    if (v.desc[GX_VA_POS] == GX_NONE)
        return layout;
    for (u32 attr = GX_VA_PNMTXIDX; attr <= GX_VA_TEX7; ++attr)
    {
        if (v.desc[attr] == GX_NONE)
            continue;
        // The step is filled in place and counted only once it is known to be good. A failure
        // returns with ok still false.
        Step &step = layout.steps[layout.count];
        if (!MakeStep(v, fmt, attr, &step))
            return layout;
        layout.size += step.bytes;
        layout.present |= AttrBit(attr, step.comps);
        ++layout.count;
    }
    layout.ok = true;
    return layout;
}

// The layout of fmt under the current descriptor, made again only when either has changed.
const Layout &MakeLayout(u32 fmt)
{
    static const Layout kNone{};
    if (fmt >= GX_MAX_VTXFMT)
        return kNone;
    const GXState::Vertex &v = HostGXState().vertex;
    LayoutCache &cache = Unit().layouts[fmt];
    // Arrays are left out of the comparison because the steps only point at them. Anything new
    // that MakeStep reads from the state must be compared here too, or a stale layout would be
    // used.
    if (!cache.valid || std::memcmp(cache.desc, v.desc, sizeof(cache.desc)) != 0 ||
        std::memcmp(cache.format, v.format[fmt], sizeof(cache.format)) != 0)
    {
        std::memcpy(cache.desc, v.desc, sizeof(cache.desc));
        std::memcpy(cache.format, v.format[fmt], sizeof(cache.format));
        cache.layout = BuildLayout(fmt);
        cache.valid = true;
    }
    // The reference stays good until this format is asked for again after a change, when the entry
    // is rebuilt in place.
    return cache.layout;
}

// Assembled byte by byte, so the address needs no alignment and the host's byte order does not
// matter: 12 34 reads as 0x1234.
inline u32 BE16(const u8 *p)
{
    return u32(p[0]) << 8 | p[1];
}

inline u32 BE32(const u8 *p)
{
    return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3];
}

// Reads one number of an attribute. MakeStep has already refused unknown types, so the default
// case is GX_F32, which takes no scale.
inline float Component(const u8 *p, u32 type, float scale)
{
    switch (type)
    {
    case GX_U8:
        return float(p[0]) * scale;
    case GX_S8:
        return float(s8(p[0])) * scale;
    case GX_U16:
        return float(BE16(p)) * scale;
    case GX_S16:
        return float(s16(BE16(p))) * scale;
    default:
    {
        u32 bits = BE32(p);
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }
    }
}

// Divides by the largest value of the field, so full intensity is exactly 1: a 5-bit 31 gives
// 31/31, where dividing by 32 would fall short of white.
inline float Expand(u32 value, u32 bits)
{
    return float(value) / float((1u << bits) - 1);
}

// Unpacks a colour to four floats from 0 to 1, with alpha 1 for formats that carry none. RGB565
// 0xF800 gives red 31/31, green 0, blue 0 and alpha 1.
void Colour(const u8 *p, u32 type, float *out)
{
    switch (type)
    {
    case GX_RGB565:
    {
        u32 v = BE16(p);
        out[0] = Expand(v >> 11, 5);
        out[1] = Expand((v >> 5) & 63, 6);
        out[2] = Expand(v & 31, 5);
        out[3] = 1.0f;
        break;
    }
    case GX_RGB8:
    case GX_RGBX8:
        out[0] = p[0] / 255.0f;
        out[1] = p[1] / 255.0f;
        out[2] = p[2] / 255.0f;
        out[3] = 1.0f;
        break;
    case GX_RGBA4:
    {
        u32 v = BE16(p);
        // The shifts are 12, 8, 4 and 0, red first: 0xF08C gives 15/15, 0, 8/15 and 12/15.
        for (int i = 0; i < 4; ++i)
            out[i] = Expand((v >> (12 - 4 * i)) & 15, 4);
        break;
    }
    case GX_RGBA6:
    {
        // Four 6-bit channels fill exactly three bytes, so they are joined into 24 bits and taken
        // out at shifts 18, 12, 6 and 0.
        u32 v = u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
        for (int i = 0; i < 4; ++i)
            out[i] = Expand((v >> (18 - 6 * i)) & 63, 6);
        break;
    }
    // Only GX_RGBA8 gets here, since ColourBytes gives 0 for types past the table and no layout is
    // made for them.
    default:
        for (int i = 0; i < 4; ++i)
            out[i] = p[i] / 255.0f;
        break;
    }
}

// Where an attribute's values come from: the stream itself, or its array at the index read.
bool Source(const Step &step, const u8 *at, u32 sub, const u8 **src, HostGXFetchResult *result)
{
    if (step.desc == GX_DIRECT)
    {
        *src = at;
        return true;
    }
    const GXState::Vertex::Array &array = *step.array;
    // sub picks one of the indices the step sent. It is 0 except for NBT3, whose three indices lie
    // one after another in the stream.
    u32 index = step.desc == GX_INDEX8 ? at[sub] : BE16(at + 2 * sub);
    // GXSetArray leaves the size at 0, so an array cannot be read until HostGXSetArraySize has
    // told how many bytes it holds.
    if (!array.base || !array.size)
    {
        result->status = HOSTGX_FETCH_NO_ARRAY;
        return false;
    }
    u32 valueBytes = step.indices == 3 ? 3 * step.compBytes : step.comps * step.compBytes;
    // With NBT3 each index picks an entry, and sub then moves to that entry's normal, binormal or
    // tangent. For s16 with stride 18, index 2 and sub 1, the value starts at 36 + 6 = 42 and
    // needs an array of at least 48 bytes. Validate repeats this sum, so both must change
    // together.
    u64 offset = u64(index) * array.stride + (step.indices == 3 ? u64(sub) * valueBytes : 0);
    if (offset + valueBytes > array.size)
    {
        result->status = HOSTGX_FETCH_INDEX_PAST_ARRAY;
        result->index = index;
        return false;
    }
    *src = array.base + offset;
    return true;
}

// Converts one step of one vertex; at is where that step's bytes begin. On false, result holds the
// status, and Convert adds the vertex and attribute.
bool FetchStep(const Step &step, const u8 *at, HostGXVertex *v, HostGXFetchResult *result)
{
    const u8 *src = nullptr;
    switch (step.attr)
    {
    case GX_VA_PNMTXIDX:
        v->posMtxIdx = float(at[0]);
        return true;
    case GX_VA_POS:
        if (!Source(step, at, 0, &src, result))
            return false;
        // With GX_POS_XY only x and y are written, and z keeps the zero from StartVertex.
        for (u32 c = 0; c < step.comps; ++c)
            v->pos[c] = Component(src + c * step.compBytes, step.type, step.scale);
        return true;
    case GX_VA_NRM:
    {
        float *dst[3] = {v->nrm, v->binormal, v->tangent};
        for (u32 part = 0; part < step.comps / 3; ++part)
        {
            // NBT3 finds each vector through its own index. Otherwise the source is the same on
            // each pass, and the vector is found by stepping over three components for each part
            // before it.
            u32 sub = step.indices == 3 ? part : 0;
            if (!Source(step, at, sub, &src, result))
                return false;
            const u8 *base = step.indices == 3 ? src : src + part * 3 * step.compBytes;
            for (u32 c = 0; c < 3; ++c)
                dst[part][c] = Component(base + c * step.compBytes, step.type, step.scale);
        }
        return true;
    }
    case GX_VA_CLR0:
    case GX_VA_CLR1:
        if (!Source(step, at, 0, &src, result))
            return false;
        Colour(src, step.type, v->clr[step.attr - GX_VA_CLR0]);
        return true;
    default:
        // The other matrix index, GX_VA_PNMTXIDX, has its own case above, so anything up to
        // GX_VA_TEX7MTXIDX here is a texture matrix index. The rest are texture coordinates.
        if (step.attr <= GX_VA_TEX7MTXIDX)
        {
            v->texMtxIdx[step.attr - GX_VA_TEX0MTXIDX] = float(at[0]);
            return true;
        }
        if (!Source(step, at, 0, &src, result))
            return false;
        float *tex = v->tex[step.attr - GX_VA_TEX0];
        for (u32 c = 0; c < step.comps; ++c)
            tex[c] = Component(src + c * step.compBytes, step.type, step.scale);
        return true;
    }
}

// What a vertex holds before its attributes are fetched: zeros, and the current matrices.
HostGXVertex StartVertex(u32 posMtx, const u32 *texMtx)
{
    HostGXVertex v;
    std::memset(&v, 0, sizeof(v));
    v.posMtxIdx = float(posMtx);
    // These stand for the whole primitive unless the stream carries a matrix index for each
    // vertex, which FetchStep then writes over them.
    for (int i = 0; i < kHostGXMaxTexCoords; ++i)
        v.texMtxIdx[i] = float(texMtx[i]);
    return v;
}

HostGXVertex StartVertex()
{
    const GXState::Matrices &m = HostGXState().matrices;
    return StartVertex(m.currentPosMtx, m.currentTexMtx);
}

const char *PrimitiveName(GXPrimitive type)
{
    switch (type)
    {
    case GX_POINTS:
        return "points";
    case GX_LINES:
        return "lines";
    case GX_LINESTRIP:
        return "line strip";
    case GX_TRIANGLES:
        return "triangles";
    case GX_TRIANGLESTRIP:
        return "triangle strip";
    case GX_TRIANGLEFAN:
        return "triangle fan";
    case GX_QUADS:
        return "quads";
    }
    return "unknown";
}

// The immediate writes: each value in the console's byte order, into the list being recorded or
// the primitive being sent.
void PutSlow(const u8 *bytes, u32 n)
{
    // Handles what Put does not: writes outside a primitive, refused primitives, recording, and a
    // buffer that must grow.
    Immediate &im = Unit().immediate;
    if (!im.open)
    {
        if (!im.strayReported)
            OSReport("GX: vertex data sent outside GXBegin/GXEnd dropped\n");
        im.strayReported = true;
        return;
    }
    // Dropped without a message because GXBegin has already reported the refusal, and GXEnd counts
    // it.
    if (im.refused)
        return;
    if (im.recording)
        HostGXRecordBytes(bytes, n);
    else
    {
        // Grows to twice the size or to 256 bytes beyond the need, whichever is larger, so growth
        // gets rarer as primitives get bigger. The first 4-byte write to an empty buffer makes it
        // 260 bytes.
        if (im.bytes.size() < size_t(im.written) + n)
            im.bytes.resize(std::max<size_t>(2 * im.bytes.size(), size_t(im.written) + n + 256));
        std::memcpy(im.bytes.data() + im.written, bytes, n);
    }
    im.written += n;
}

// The common case inline: a primitive being sent with room left in its buffer.
inline void Put(const u8 *bytes, u32 n)
{
    Immediate &im = Unit().immediate;
    if (im.open && !im.refused && !im.recording && im.bytes.size() >= size_t(im.written) + n)
    {
        std::memcpy(im.bytes.data() + im.written, bytes, n);
        im.written += n;
        return;
    }
    PutSlow(bytes, n);
}

void Put8(u32 v)
{
    u8 b = u8(v);
    Put(&b, 1);
}

void Put16(u32 v)
{
    // High byte first whatever the host's order, so 0x1234 is sent as 12 34, as BE16 reads it
    // back.
    u8 b[2] = {u8(v >> 8), u8(v)};
    Put(b, 2);
}

void Put32(u32 v)
{
    u8 b[4] = {u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)};
    Put(b, 4);
}

void PutF(float f)
{
    // Sends the bit pattern, not a converted number: 1.0f goes out as 3F 80 00 00.
    u32 bits;
    std::memcpy(&bits, &f, sizeof(bits));
    Put32(bits);
}
} // namespace

GXState::Vertex::Vertex()
{
    // The formats graphics start-up leaves: floats everywhere, 8-bit colours.
    for (auto &fmt : format)
    {
        // Count 1 stands for x, y, z on positions and s, t on texture coordinates. Normals and
        // colours number their counts differently, so they are set again below.
        for (int attr = GX_VA_POS; attr <= GX_VA_TEX7; ++attr)
            fmt[attr] = {1, GX_F32, 0};
        fmt[GX_VA_NRM] = {GX_NRM_XYZ, GX_F32, 0};
        fmt[GX_VA_CLR0] = {GX_CLR_RGBA, GX_RGBA8, 0};
        fmt[GX_VA_CLR1] = {GX_CLR_RGBA, GX_RGBA8, 0};
    }
}

const char *HostGXFetchStatusName(HostGXFetchStatus status)
{
    switch (status)
    {
    case HOSTGX_FETCH_OK:
        return "ok";
    case HOSTGX_FETCH_BAD_FORMAT:
        return "the descriptor or format cannot be fetched";
    case HOSTGX_FETCH_SHORT_DATA:
        return "the vertices do not fit the data";
    case HOSTGX_FETCH_NO_ARRAY:
        return "an indexed attribute has no array of known size";
    case HOSTGX_FETCH_INDEX_PAST_ARRAY:
        return "an index reads past its array";
    }
    return "unknown";
}

// Stores the format without checking that the count and type suit the attribute. A type that
// cannot be fetched shows up later, when a primitive using it is refused as a bad format.
void GXSetVtxAttrFmt(GXVtxFmt vtxfmt, GXAttr attr, GXCompCnt cnt, GXCompType type, u8 frac)
{
    HOST_GX_LOG("GXSetVtxAttrFmt", "%d, %d, %d, %d, %u", int(vtxfmt), int(attr), int(cnt), int(type), frac);
    if (attr == GX_VA_NBT)
        attr = GX_VA_NRM;
    if (vtxfmt >= GX_MAX_VTXFMT || attr < GX_VA_POS || attr > GX_VA_TEX7)
    {
        OSReport("GX: GXSetVtxAttrFmt(%d, %d) refused\n", int(vtxfmt), int(attr));
        return;
    }
    HostGXState().vertex.format[vtxfmt][attr] = {u8(cnt), u8(type), u8(frac & 31)};
}

void GXClearVtxDesc()
{
    HOST_GX_LOG("GXClearVtxDesc", "%s", "");
    // Zero is GX_NONE, so every attribute is switched off, and nothing can be drawn until
    // GXSetVtxDesc enables at least the position.
    std::memset(HostGXState().vertex.desc, 0, sizeof(HostGXState().vertex.desc));
}

void GXSetVtxDesc(GXAttr attr, GXAttrType type)
{
    HOST_GX_LOG("GXSetVtxDesc", "%d, %d", int(attr), int(type));
    // NBT enables the normal's entry. Whether three or nine components follow depends on the count
    // given to GXSetVtxAttrFmt.
    if (attr == GX_VA_NBT)
        attr = GX_VA_NRM;
    if (attr > GX_VA_TEX7 || type > GX_INDEX16)
    {
        OSReport("GX: GXSetVtxDesc(%d, %d) refused\n", int(attr), int(type));
        return;
    }
    HostGXState().vertex.desc[attr] = u8(type);
}

void GXSetArray(GXAttr attr, const void *base, u8 stride)
{
    HOST_GX_LOG("GXSetArray", "%d, %p, %u", int(attr), base, stride);
    int slot = ArraySlot(attr);
    if (slot < 0)
    {
        OSReport("GX: GXSetArray(%d) refused\n", int(attr));
        return;
    }
    // The size goes back to 0 on each call, so HostGXSetArraySize must come after GXSetArray and
    // before the draw. In the other order the size is lost and indexed primitives are refused.
    HostGXState().vertex.arrays[slot] = {static_cast<const u8 *>(base), stride, 0};
}

void HostGXSetArraySize(GXAttr attr, u32 bytes)
{
    HOST_GX_LOG("HostGXSetArraySize", "%d, %u", int(attr), bytes);
    int slot = ArraySlot(attr);
    if (slot >= 0)
        HostGXState().vertex.arrays[slot].size = bytes;
}

void GXInvalidateVtxCache()
{
    HOST_GX_LOG("GXInvalidateVtxCache", "%s", "");
    // Fetches read the arrays afresh for each primitive, so there is nothing to drop here. The
    // call matters only to a list being recorded.
    if (HostGXRecordingList())
        HostGXRecordInvalidateVtxCache();
}

// Returns 0 when the format cannot be fetched under the current descriptor.
u32 HostGXVertexSize(u32 vtxfmt)
{
    const Layout &layout = MakeLayout(vtxfmt);
    return layout.ok ? layout.size : 0;
}

bool HostGXIsPrimitive(u32 opcode)
{
    // The low three bits of a draw opcode hold the vertex format: 0x92 is GX_TRIANGLES (0x90) with
    // format 2. GXBegin tests those bits separately.
    switch (opcode & 0xF8)
    {
    case GX_POINTS:
    case GX_LINES:
    case GX_LINESTRIP:
    case GX_TRIANGLES:
    case GX_TRIANGLESTRIP:
    case GX_TRIANGLEFAN:
    case GX_QUADS:
        return true;
    default:
        return false;
    }
}

namespace
{
// The checks a fetch makes before it converts anything: a format that can be fetched, and data
// that holds count vertices.
bool CheckLayout(const Layout &layout, u32 count, u32 size, HostGXFetchResult *result)
{
    if (!layout.ok)
    {
        result->status = HOSTGX_FETCH_BAD_FORMAT;
        return false;
    }
    // Multiplied in 64 bits, so a huge count cannot wrap round and seem to fit. Data left over
    // after the last vertex is allowed.
    if (u64(count) * layout.size > size)
    {
        result->status = HOSTGX_FETCH_SHORT_DATA;
        // The first vertex that does not fit whole: 50 bytes at 12 a vertex hold four, so vertex 4
        // is named.
        result->vertex = layout.size ? size / layout.size : 0;
        return false;
    }
    return true;
}

// Converts count vertices that fit the data; false (out emptied) at the first that reads outside an array.
bool Convert(const Layout &layout, const HostGXVertex &start, u32 count, const u8 *data, std::vector<HostGXVertex> *out,
             HostGXFetchResult *result)
{
    // Every vertex starts from the same values, so an attribute missing from the layout keeps its
    // zero or its current matrix, not data from an earlier primitive.
    out->assign(count, start);
    const u8 *at = data;
    for (u32 i = 0; i < count; ++i)
    {
        HostGXVertex &v = (*out)[i];
        for (u32 s = 0; s < layout.count; ++s)
        {
            const Step &step = layout.steps[s];
            if (!FetchStep(step, at, &v, result))
            {
                result->vertex = i;
                result->attr = GXAttr(step.attr);
                out->clear();
                return false;
            }
            // Moves by the bytes sent, which for an indexed attribute is the size of its indices,
            // not of the value they pick.
            at += step.bytes;
        }
    }
    return true;
}

// What Convert refuses, found without converting: only indexed attributes can fail, and the
// first failure is the same (vertex, attribute) Convert stops at.
bool Validate(const Layout &layout, u32 count, const u8 *data, HostGXFetchResult *result)
{
    u32 indexed[GX_VA_MAX_ATTR];
    u32 offsets[GX_VA_MAX_ATTR];
    u32 n = 0;
    u32 offset = 0;
    for (u32 s = 0; s < layout.count; ++s)
    {
        const Step &step = layout.steps[s];
        if (step.desc != GX_DIRECT && step.attr >= GX_VA_POS)
        {
            // Remembers where each indexed step begins within a vertex, so the loops below can go
            // from vertex to vertex without walking the direct steps.
            indexed[n] = s;
            offsets[n++] = offset;
        }
        offset += step.bytes;
    }
    if (n == 0 || count == 0)
        return true;
    // Every index in range when each attribute's largest one is: only a refusal needs the walk
    // below, which finds the first one.
    bool inRange = true;
    for (u32 k = 0; k < n && inRange; ++k)
    {
        const Step &step = layout.steps[indexed[k]];
        const GXState::Vertex::Array &array = *step.array;
        // A missing array also goes to the walk, because Source is what fills in the status to
        // report.
        if (!array.base || !array.size)
        {
            inRange = false;
            break;
        }
        const u32 valueBytes = step.indices == 3 ? 3 * step.compBytes : step.comps * step.compBytes;
        for (u32 sub = 0; sub < step.indices && inRange; ++sub)
        {
            u32 largest = 0;
            const u8 *at = data + offsets[k];
            if (step.desc == GX_INDEX8)
                for (u32 i = 0; i < count; ++i, at += layout.size)
                    largest = std::max<u32>(largest, at[sub]);
            else
                for (u32 i = 0; i < count; ++i, at += layout.size)
                    largest = std::max(largest, BE16(at + 2 * sub));
            // The offset only grows with the index, so the largest one stands for all. With
            // 12-byte values, stride 12 and 120 bytes, index 9 ends at exactly 120 and passes,
            // while index 10 would end at 132.
            const u64 offset = u64(largest) * array.stride + (step.indices == 3 ? u64(sub) * valueBytes : 0);
            inRange = offset + valueBytes <= array.size;
        }
    }
    if (inRange)
        return true;
    const u8 *src = nullptr;
    // Vertices outside, steps inside, as in Convert. Swapping the loops would name a different
    // vertex and attribute in the report.
    for (u32 i = 0; i < count; ++i, data += layout.size)
        for (u32 k = 0; k < n; ++k)
        {
            const Step &step = layout.steps[indexed[k]];
            for (u32 sub = 0; sub < step.indices; ++sub)
                if (!Source(step, data + offsets[k], sub, &src, result))
                {
                    result->vertex = i;
                    result->attr = GXAttr(step.attr);
                    return false;
                }
        }
    return true;
}
} // namespace

// Converts without drawing, and leaves the refusal count and the last primitive alone. out is
// empty on failure. present is written only if the layout is usable, which includes the case where
// the data turns out too short.
HostGXFetchResult HostGXFetchVertices(u32 vtxfmt, u32 count, const u8 *data, u32 size, std::vector<HostGXVertex> *out,
                                      HostGXAttribMask *present)
{
    HostGXFetchResult result;
    out->clear();
    const Layout &layout = MakeLayout(vtxfmt);
    if (layout.ok)
        *present = layout.present;
    if (CheckLayout(layout, count, size, &result))
        Convert(layout, StartVertex(), count, data, out, &result);
    return result;
}

// True when this refusal is to be reported in full; first says how many went unreported.
static bool TakeRefusalReport(RefusalReports *reports)
{
    const OSTime now = OSGetTime();
    // If 60 bad primitives come within a second, the first is reported and 59 are counted. That
    // count is printed with the next refusal after the second has passed, so it stays unsaid if
    // none follows.
    if (reports->reported && now - reports->lastReport < OSSecondsToTicks(1))
    {
        ++reports->unreported;
        return false;
    }
    if (reports->unreported != 0)
        OSReport("GX: %u more primitives refused in the last second\n", reports->unreported);
    reports->reported = true;
    reports->lastReport = now;
    reports->unreported = 0;
    return true;
}

namespace
{
// Keeps a validated primitive for HostGXLastPrimitive: its bytes, and the arrays and start values
// its conversion reads.
void Keep(const Layout &layout, u32 count, const u8 *data)
{
    KeptPrimitive &kept = Unit().kept;
    kept.pending = true;
    // Copied piece by piece because the steps past count were never filled in.
    kept.layout.count = layout.count;
    kept.layout.size = layout.size;
    kept.layout.present = layout.present;
    kept.layout.ok = layout.ok;
    for (u32 s = 0; s < layout.count; ++s)
    {
        Step &step = kept.layout.steps[s];
        step = layout.steps[s];
        if (step.array && step.desc != GX_DIRECT)
        {
            // Copies the base, stride and size, so a later GXSetArray does not affect this
            // primitive. The data behind the base is not copied.
            kept.arrays[s] = *step.array;
            step.array = &kept.arrays[s];
        }
    }
    const GXState::Matrices &m = HostGXState().matrices;
    kept.posMtx = m.currentPosMtx;
    std::memcpy(kept.texMtx, m.currentTexMtx, sizeof(kept.texMtx));
    kept.count = count;
    // The caller's bytes may be the immediate buffer, which the next GXBegin starts to overwrite.
    kept.bytes.assign(data, data + u64(count) * layout.size);
}

// The kept primitive, converted now; the arrays it indexes still hold what they held when it was
// drawn, as the console needs them to until the frame is done.
void ConvertKept()
{
    VertexUnit &unit = Unit();
    if (!unit.kept.pending)
        return;
    // Cleared first, so asking again returns the vertices already made instead of converting
    // twice.
    unit.kept.pending = false;
    // The outcome can be ignored: indices, strides and array sizes were all copied after Validate
    // passed, so the same range checks pass again.
    HostGXFetchResult ignored;
    Convert(unit.kept.layout, StartVertex(unit.kept.posMtx, unit.kept.texMtx), unit.kept.count, unit.kept.bytes.data(),
            &unit.fetched, &ignored);
}

void ReportRefusal(VertexUnit &unit, GXPrimitive type, u32 vtxfmt, u32 count, const char *from,
                   const HostGXFetchResult &fetch)
{
    // Counted before the rate limit, so the total includes refusals that were never printed.
    ++unit.refused;
    if (!TakeRefusalReport(&unit.reports))
        return;
    if (fetch.status == HOSTGX_FETCH_INDEX_PAST_ARRAY || fetch.status == HOSTGX_FETCH_NO_ARRAY)
        OSReport("GX: %s of %u vertices (format %u) from %s refused at vertex %u, attribute %d index %u: %s\n",
                 PrimitiveName(type), count, vtxfmt, from, fetch.vertex, int(fetch.attr), fetch.index,
                 HostGXFetchStatusName(fetch.status));
    else
        OSReport("GX: %s of %u vertices (format %u) from %s refused: %s\n", PrimitiveName(type), count, vtxfmt, from,
                 HostGXFetchStatusName(fetch.status));
}
} // namespace

// The way to the back end for both immediate data and ready-made streams. False means refused,
// counted and not drawn. result is filled in either way, but consumed only on success.
bool HostGXDrawPrimitive(GXPrimitive type, u32 vtxfmt, u32 count, const u8 *data, u32 size, u32 *consumed,
                         const char *from, HostGXFetchResult *result)
{
    VertexUnit &unit = Unit();
    HostGXBackend &backend = HostGXGetBackend();
    const Layout &layout = MakeLayout(vtxfmt);
    HostGXFetchResult fetch;
    bool ok = CheckLayout(layout, count, size, &fetch);
    // A back end that takes no vertices gets the primitive validated only; its vertices are made
    // when a test asks for them.
    const bool convert = backend.TakesVertices();
    // A new draw replaces the last primitive even if it is refused, so an older kept one must not
    // be converted afterwards.
    unit.kept.pending = false;
    if (ok && convert)
        ok = Convert(layout, StartVertex(), count, data, &unit.fetched, &fetch);
    else if (ok)
    {
        ok = Validate(layout, count, data, &fetch);
        if (ok && unit.keep)
            Keep(layout, count, data);
        else
            unit.fetched.clear(); // no earlier primitive stands in for this one
    }
    if (!ok)
        unit.fetched.clear();
    if (result)
        *result = fetch;
    if (!ok)
    {
        ReportRefusal(unit, type, vtxfmt, count, from, fetch);
        return false;
    }
    // CheckLayout has shown that the product is no larger than size, so it fits in 32 bits.
    if (consumed)
        *consumed = count * layout.size;
    // An empty primitive succeeds with 0 bytes consumed, and the back end is not called.
    if (count == 0)
        return true;
    // The vertex pointer is null when the back end takes none, though count and the attribute mask
    // are still given. Otherwise it points into unit.fetched and must not be held past this draw.
    HostGXBatch batch{type, convert ? unit.fetched.data() : nullptr, count, layout.present};
    backend.Draw(batch);
    return true;
}

// Includes primitives that GXEnd dropped for a refused GXBegin or a wrong byte total, not only
// those refused while fetching.
u32 HostGXRefusedPrimitives()
{
    return Unit().refused;
}

// Empty if the last primitive was refused, or if the back end takes no vertices and keeping was
// off. The reference is to shared storage that the next draw changes.
const std::vector<HostGXVertex> &HostGXLastPrimitive()
{
    ConvertKept();
    return Unit().fetched;
}

void HostGXKeepPrimitives(bool keep)
{
    Unit().keep = keep;
    if (!keep)
        Unit().kept.pending = false;
}

// Converts now instead of on request. Call it before the arrays the primitive indexes are changed,
// since only their addresses and sizes were kept.
void HostGXKeepLastPrimitive()
{
    ConvertKept();
}

void GXBegin(GXPrimitive type, GXVtxFmt vtxfmt, u16 nverts)
{
    HOST_GX_LOG("GXBegin", "%d, %d, %u", int(type), int(vtxfmt), nverts);
    Immediate &im = Unit().immediate;
    if (im.open)
        OSReport("GX: GXBegin inside a primitive: the open one is dropped\n");
    im.open = true;
    im.strayReported = false;
    // Settled once here and used until GXEnd, so all the bytes of a primitive go to the same
    // place.
    im.recording = HostGXRecordingList();
    // HostGXIsPrimitive ignores the low three bits, so they are tested too: 0x92 would otherwise
    // pass as triangles.
    im.refused = !HostGXIsPrimitive(type) || (type & 7) != 0 || vtxfmt >= GX_MAX_VTXFMT;
    im.type = type;
    im.format = vtxfmt;
    im.count = nverts;
    im.written = 0;
    if (im.refused)
    {
        // The primitive stays open although refused, so the writes that follow are dropped quietly
        // and GXEnd still has something to close.
        OSReport("GX: GXBegin(%d, %d, %u) refused\n", int(type), int(vtxfmt), nverts);
        return;
    }
    if (im.recording)
        HostGXRecordBegin(type, vtxfmt, nverts);
}

void GXEnd()
{
    HOST_GX_LOG("GXEnd", "%s", "");
    Immediate &im = Unit().immediate;
    if (!im.open)
    {
        OSReport("GX: GXEnd without GXBegin\n");
        return;
    }
    im.open = false;
    if (im.refused)
    {
        ++Unit().refused;
        return;
    }
    // Uses the descriptor and format as they stand now, not as at GXBegin. Three vertices of a
    // float x, y, z position and a direct RGBA8 colour must come to 3 * (12 + 4) = 48 bytes. A
    // format that cannot be fetched expects 0, so any bytes sent are a mismatch.
    u32 expected = im.count * HostGXVertexSize(im.format);
    if (im.written != expected)
    {
        OSReport("GX: %s of %u vertices sent %u bytes where format %u takes %u: dropped\n", PrimitiveName(im.type),
                 im.count, im.written, im.format, expected);
        // The recorder already has the bytes of this primitive, so it must be told that they do
        // not add up.
        if (im.recording)
            HostGXRecordMismatch();
        ++Unit().refused;
        return;
    }
    if (!im.recording)
        HostGXDrawPrimitive(im.type, im.format, im.count, im.bytes.data(), im.written, nullptr, "immediate data",
                            nullptr);
}

// None of the write calls checks its type against the descriptor; only the byte total is compared,
// at GXEnd. The caller must send attributes in ascending order and in the widths the format names.
void GXPosition3f32(float x, float y, float z)
{
    HOST_GX_LOG("GXPosition3f32", "%g, %g, %g", double(x), double(y), double(z));
    PutF(x);
    PutF(y);
    PutF(z);
}

void GXPosition3s16(s16 x, s16 y, s16 z)
{
    HOST_GX_LOG("GXPosition3s16", "%d, %d, %d", int(x), int(y), int(z));
    // The cast keeps the bits, so -2 goes out as FF FE, and Component restores the sign when the
    // format says GX_S16.
    Put16(u16(x));
    Put16(u16(y));
    Put16(u16(z));
}

void GXPosition3u16(u16 x, u16 y, u16 z)
{
    HOST_GX_LOG("GXPosition3u16", "%u, %u, %u", unsigned(x), unsigned(y), unsigned(z));
    Put16(x);
    Put16(y);
    Put16(z);
}

void GXPosition3s8(s8 x, s8 y, s8 z)
{
    HOST_GX_LOG("GXPosition3s8", "%d, %d, %d", int(x), int(y), int(z));
    Put8(u8(x));
    Put8(u8(y));
    Put8(u8(z));
}

void GXPosition3u8(u8 x, u8 y, u8 z)
{
    HOST_GX_LOG("GXPosition3u8", "%u, %u, %u", unsigned(x), unsigned(y), unsigned(z));
    Put8(x);
    Put8(y);
    Put8(z);
}

// For formats with GX_POS_XY. Under a three-component format the total would fall short and GXEnd
// would drop the primitive.
void GXPosition2f32(float x, float y)
{
    HOST_GX_LOG("GXPosition2f32", "%g, %g", double(x), double(y));
    PutF(x);
    PutF(y);
}

void GXPosition2s16(s16 x, s16 y)
{
    HOST_GX_LOG("GXPosition2s16", "%d, %d", int(x), int(y));
    Put16(u16(x));
    Put16(u16(y));
}

// Sends an index into the array set for GX_VA_POS, so the descriptor must say GX_INDEX16. The
// 8-bit form goes with GX_INDEX8.
void GXPosition1x16(u16 index)
{
    HOST_GX_LOG("GXPosition1x16", "%u", unsigned(index));
    Put16(index);
}

void GXPosition1x8(u8 index)
{
    HOST_GX_LOG("GXPosition1x8", "%u", unsigned(index));
    Put8(index);
}

void GXNormal3f32(float x, float y, float z)
{
    HOST_GX_LOG("GXNormal3f32", "%g, %g, %g", double(x), double(y), double(z));
    PutF(x);
    PutF(y);
    PutF(z);
}

// Read with 14 fraction bits whatever the format's frac is, so 16384 stands for 1.0 and -16384 for
// -1.0.
void GXNormal3s16(s16 x, s16 y, s16 z)
{
    HOST_GX_LOG("GXNormal3s16", "%d, %d, %d", int(x), int(y), int(z));
    Put16(u16(x));
    Put16(u16(y));
    Put16(u16(z));
}

// Read with 6 fraction bits, so 64 stands for 1.0.
void GXNormal3s8(s8 x, s8 y, s8 z)
{
    HOST_GX_LOG("GXNormal3s8", "%d, %d, %d", int(x), int(y), int(z));
    Put8(u8(x));
    Put8(u8(y));
    Put8(u8(z));
}

// An NBT3 normal needs three of these calls for each vertex: normal, binormal, then tangent.
void GXNormal1x16(u16 index)
{
    HOST_GX_LOG("GXNormal1x16", "%u", unsigned(index));
    Put16(index);
}

void GXNormal1x8(u8 index)
{
    HOST_GX_LOG("GXNormal1x8", "%u", unsigned(index));
    Put8(index);
}

// Sends the same four bytes as GXColor1u32 with red in the top byte: 1, 2, 3, 4 equals 0x01020304.
void GXColor4u8(u8 r, u8 g, u8 b, u8 a)
{
    HOST_GX_LOG("GXColor4u8", "%u, %u, %u, %u", unsigned(r), unsigned(g), unsigned(b), unsigned(a));
    u8 bytes[4] = {r, g, b, a};
    Put(bytes, 4);
}

void GXColor3u8(u8 r, u8 g, u8 b)
{
    HOST_GX_LOG("GXColor3u8", "%u, %u, %u", unsigned(r), unsigned(g), unsigned(b));
    u8 bytes[3] = {r, g, b};
    Put(bytes, 3);
}

void GXColor1u32(u32 rgba)
{
    HOST_GX_LOG("GXColor1u32", "0x%08X", rgba);
    Put32(rgba);
}

// For the two-byte colours, RGB565 and RGBA4. The caller packs the channels and the format decides
// how they are unpacked.
void GXColor1u16(u16 packed)
{
    HOST_GX_LOG("GXColor1u16", "%u", unsigned(packed));
    Put16(packed);
}

void GXColor1x16(u16 index)
{
    HOST_GX_LOG("GXColor1x16", "%u", unsigned(index));
    Put16(index);
}

void GXColor1x8(u8 index)
{
    HOST_GX_LOG("GXColor1x8", "%u", unsigned(index));
    Put8(index);
}

void GXTexCoord2f32(float s, float t)
{
    HOST_GX_LOG("GXTexCoord2f32", "%g, %g", double(s), double(t));
    PutF(s);
    PutF(t);
}

// Scaled by the frac of the format: with frac 8, 256 becomes 1.0 and -128 becomes -0.5.
void GXTexCoord2s16(s16 s, s16 t)
{
    HOST_GX_LOG("GXTexCoord2s16", "%d, %d", int(s), int(t));
    Put16(u16(s));
    Put16(u16(t));
}

void GXTexCoord2u16(u16 s, u16 t)
{
    HOST_GX_LOG("GXTexCoord2u16", "%u, %u", unsigned(s), unsigned(t));
    Put16(s);
    Put16(t);
}

void GXTexCoord2s8(s8 s, s8 t)
{
    HOST_GX_LOG("GXTexCoord2s8", "%d, %d", int(s), int(t));
    Put8(u8(s));
    Put8(u8(t));
}

void GXTexCoord2u8(u8 s, u8 t)
{
    HOST_GX_LOG("GXTexCoord2u8", "%u, %u", unsigned(s), unsigned(t));
    Put8(s);
    Put8(t);
}

// For formats with GX_TEX_S; t keeps the zero from StartVertex.
void GXTexCoord1f32(float s)
{
    HOST_GX_LOG("GXTexCoord1f32", "%g", double(s));
    PutF(s);
}

void GXTexCoord1x16(u16 index)
{
    HOST_GX_LOG("GXTexCoord1x16", "%u", unsigned(index));
    Put16(index);
}

void GXTexCoord1x8(u8 index)
{
    HOST_GX_LOG("GXTexCoord1x8", "%u", unsigned(index));
    Put8(index);
}

// One call for each matrix index the descriptor enables. Matrix indices come before the position
// in a vertex, so these calls must precede it.
void GXMatrixIndex1x8(u8 index)
{
    HOST_GX_LOG("GXMatrixIndex1x8", "%u", unsigned(index));
    Put8(index);
}
