/*
 * Checks, binds and evaluates splines that stay in their chunk's memory. The whole payload is
 * checked before loading changes a byte of it; each header and buffer is then converted in place,
 * bound by MemoryImageLoad and listed. Evaluate finds the segment that holds a parameter and
 * blends four neighbouring points, so the extra entries around the real points matter near the
 * ends. ControlPointsDirty makes HasKink and Evaluate refill those entries first. LoadedSplineList
 * refers to chunk memory, so the unloader must run while that memory is still in place.
 */
#include "main/quick_spline.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"

#include <cstring>

bMatrix4 OverhauserBasisMatricies[3];
bPList<QuickSpline> LoadedSplineList;

namespace
{
bool gBasisMatriciesBuilt = false;

bChunkLoader gQuickSplineLoader(BCHUNK_QUICK_SPLINES, LoaderQuickSpline, UnloaderQuickSpline);

constexpr int kSubChunkHeaderSize = 8;
constexpr int kHeaderStart = 16;      // the spline header: first 16-byte boundary at or after p + 16
constexpr int kBufferOffsetWord = 12; // the word at p + 12 places the control points
constexpr int kBufferBias = 24;       // at the first 16-byte boundary at or after p + a + 24
constexpr int kExtraPoints = 3;       // entries -1, N and N + 1

// Indexed by QuickSplineChunkError, so the order must follow that enum.
const char *const kErrorNames[] = {"ok", "sub-chunk runs past the chunk", "spline header outside its sub-chunk",
                                   "control points misplaced", "control-point counts exceed the buffer"};

uint32_t ReadWord(const unsigned char *p)
{
    // Copied out because p need not be aligned, and so that the swap leaves the payload itself
    // unchanged; the checks can run before loading.
    uint32_t v;
    std::memcpy(&v, p, 4);
    bPlatEndianSwap(&v);
    return v;
}

uint16_t ReadHalf(const unsigned char *p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    bPlatEndianSwap(&v);
    return v;
}

// Byte offset from base of the first 16-byte boundary at or after base + offset.
long long AlignedOffset(const unsigned char *base, long long offset)
{
    // Rounds the address, not the offset, so the result depends on where the payload lies: with
    // base 8 past a boundary, offset 16 gives 24, not 16.
    uintptr_t address = reinterpret_cast<uintptr_t>(base) + static_cast<uintptr_t>(offset);
    uintptr_t aligned = (address + 15) & ~uintptr_t(15);
    return offset + static_cast<long long>(aligned - address);
}

// Where one sub-chunk's pieces lie, as offsets into the payload.
struct SubChunkLayout
{
    uint32_t id;
    long long end;    // one past the sub-chunk's data
    // This and buffer are set only for a sub-chunk with a nonzero id.
    long long header; // the QuickSpline
    long long buffer; // the control-point buffer
};

// Lays out and checks the sub-chunk at offset p of a payload of size bytes.
QuickSplineChunkError LayOut(const unsigned char *data, long long size, long long p, SubChunkLayout &out)
{
    if (p + kSubChunkHeaderSize > size)
        return QUICKSPLINE_CHUNK_BAD_SUBCHUNK;
    out.id = ReadWord(data + p);
    int32_t subSize = static_cast<int32_t>(ReadWord(data + p + 4));
    // The sum is done in long long and cannot wrap. Since end is then at least p + 8, the loops
    // that step from sub-chunk to sub-chunk always advance.
    if (subSize < 0 || p + kSubChunkHeaderSize + subSize > size)
        return QUICKSPLINE_CHUNK_BAD_SUBCHUNK;
    out.end = p + kSubChunkHeaderSize + subSize;
    if (out.id == 0)
        return QUICKSPLINE_CHUNK_OK; // padding
    out.header = AlignedOffset(data, p + kHeaderStart);
    // Passing this also proves that the word at p + 12, read next, lies inside the sub-chunk.
    if (out.header + static_cast<long long>(sizeof(QuickSpline)) > out.end)
        return QUICKSPLINE_CHUNK_BAD_HEADER;
    long long a = ReadWord(data + p + kBufferOffsetWord);
    if (p + a + kBufferBias > out.end)
        return QUICKSPLINE_CHUNK_BAD_BUFFER_OFFSET;
    out.buffer = AlignedOffset(data, p + a + kBufferBias);
    // With an aligned payload and p = 0 the header fills bytes 16 to 59. An a of 20 gives 44,
    // rounded to 48, and is refused; an a of 40 gives 64 and passes.
    if (out.buffer < out.header + static_cast<long long>(sizeof(QuickSpline)))
        return QUICKSPLINE_CHUNK_BAD_BUFFER_OFFSET;
    const unsigned char *h = data + out.header;
    uint16_t maxPoints = ReadHalf(h + offsetof(QuickSpline, MaxControlPoints));
    uint16_t numPoints = ReadHalf(h + offsetof(QuickSpline, NumControlPoints));
    // Sized by the capacity, not the points in use: a maximum of 5 needs 8 entries, because
    // loading converts them all.
    long long bufferBytes =
        (static_cast<long long>(maxPoints) + kExtraPoints) * static_cast<long long>(sizeof(bVector4));
    if (numPoints > maxPoints || out.buffer + bufferBytes > out.end)
        return QUICKSPLINE_CHUNK_BAD_COUNTS;
    return QUICKSPLINE_CHUNK_OK;
}

void ConvertHeader(QuickSpline *s)
{
    bPlatEndianSwap(&s->nHash);
    bPlatEndianSwap(&s->EndPointType);
    bPlatEndianSwap(&s->BasisType);
    bPlatEndianSwap(&s->MaxParam);
    bPlatEndianSwap(&s->MinParam);
    bPlatEndianSwap(&s->Length);
    bPlatEndianSwap(&s->MaxControlPoints);
    bPlatEndianSwap(&s->NumControlPoints);
}

void Copy4(bVector4 &out, const bVector4 &in)
{
    out = in;
}
} // namespace

void InitBasisMatricies()
{
    if (gBasisMatriciesBuilt)
        return;
    // Rows for 1, t, t^2, t^3; columns weigh the points P[i - 1] .. P[i + 2].
    static const bMatrix4 kFilled[3] = {
        {{0.0f, 1.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.5f, 0.0f}, {1.0f, -2.5f, 2.0f, -0.5f}, {-0.5f, 1.5f, -1.5f, 0.5f}},
        {{-0.5f, 0.0f, 0.5f, 0.0f}, {2.0f, -5.0f, 4.0f, -1.0f}, {-1.5f, 4.5f, -4.5f, 1.5f}, {0.0f, 0.0f, 0.0f, 0.0f}},
        {{2.0f, -5.0f, 4.0f, -1.0f}, {-3.0f, 9.0f, -9.0f, 3.0f}, {0.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    // Transposing puts the four power coefficients of one point into one row, which is how
    // Evaluate reads them.
    for (int i = 0; i < 3; ++i)
        bTransposeMatrix(&OverhauserBasisMatricies[i], &kFilled[i]);
    gBasisMatriciesBuilt = true;
}

void QuickSpline::MemoryImageLoad(bVector4 *buffer)
{
    pControlPointBuffer = buffer;
    pControlPoints = buffer + 1;
    // With the flag clear, the end entries are used as the chunk stored them until something marks
    // the spline dirty.
    ControlPointsDirty = 0;
    InitBasisMatricies();
    pBasisMatricies = BasisType == QUICKSPLINE_OVERHAUSER ? OverhauserBasisMatricies : nullptr;
}

void QuickSpline::FixupEndpoints()
{
    const int n = NumControlPoints;
    if (n == 0)
        return;
    bVector4 *p = pControlPoints;
    const float length = Length;
    switch (EndPointType)
    {
        case QUICKSPLINE_LINE:
            // Repeating the end point halves the slope there: at t = 0 the tangent weights give
            // 0.5 * (p[1] - p[0]), where the extrapolated kind gives the full p[1] - p[0].
            Copy4(p[-1], p[0]);
            Copy4(p[n], p[n - 1]);
            if (length != 0.0f)
            {
                p[-1].w = -p[1].w;
                p[n].w = 2.0f * length - p[n - 1].w;
            }
            break;
        case QUICKSPLINE_EXTRAPOLATED:
            p[-1] = p[0] - (p[1] - p[0]);
            p[n] = p[n - 1] + (p[n - 1] - p[n - 2]);
            break;
        case QUICKSPLINE_LOOP:
            Copy4(p[-1], p[n - 1]);
            Copy4(p[n], p[0]);
            // Must follow the copy into p[n]: with a single point, p[1] is that same entry.
            Copy4(p[n + 1], p[1]);
            if (length != 0.0f)
            {
                // Shifts the copies by one lap so w keeps rising across the seam. For w = 0, 10,
                // 25 and Length 40 the entries become -15, 40 and 50, and the closing segment runs
                // from 25 to 40.
                p[-1].w = p[n - 1].w - length;
                p[n].w = p[0].w + length;
                p[n + 1].w = p[1].w + length;
            }
            break;
        default:
            break;
    }
}

bool QuickSpline::HasKink()
{
    if (ControlPointsDirty)
    {
        FixupEndpoints();
        ControlPointsDirty = 0;
    }
    const bVector4 *b = pControlPointBuffer;
    const int n = NumControlPoints + kExtraPoints;
    for (int i = 2; i < n; ++i)
    {
        // Compares successive steps in x, y and z, leaving w out. A turn of more than 90 degrees
        // gives a negative product; a right angle or a repeated point gives 0 and is no kink.
        float dot = 0.0f;
        for (int k = 0; k < 3; ++k)
            dot += (b[i - 1][k] - b[i - 2][k]) * (b[i][k] - b[i - 1][k]);
        if (dot < 0.0f)
            return true;
    }
    return false;
}

void QuickSpline::Evaluate(int matrix, float param, bVector4 *out)
{
    if (ControlPointsDirty)
    {
        FixupEndpoints();
        ControlPointsDirty = 0;
    }
    const int n = NumControlPoints;
    const bVector4 *p = pControlPoints;
    *out = bVector4(0.0f, 0.0f, 0.0f, matrix == 0 ? param : 0.0f);
    if (n == 0)
        return;
    if (n == 1)
    {
        if (matrix == 0)
            *out = bVector4(p[0].x, p[0].y, p[0].z, param);
        return;
    }
    const bool loop = EndPointType == QUICKSPLINE_LOOP;
    // A loop has one more segment, from the last point back to the first, which reads p[n] and p[n
    // + 1].
    const int segments = loop ? n : n - 1;
    // Wraps relative to the first point's w: starting at 0 with Length 40, param 50 becomes 10.
    // The clamps below still apply to the result.
    if (loop && Length > 0.0f)
        param = p[0].w + bFMod(param - p[0].w, Length);
    if (param < p[0].w)
        param = p[0].w;
    if (param > p[segments].w)
        param = p[segments].w;
    int i = 0;
    // Relies on w not falling from point to point. For w = 0, 10, 25, param 10 starts segment 1 at
    // t = 0, while param 25 stays in segment 1 with t = 1 because the search stops at the last
    // segment.
    while (i < segments - 1 && p[i + 1].w <= param)
        ++i;
    const float dw = p[i + 1].w - p[i].w;
    // Two points with equal w would divide by zero; t = 0 then gives the segment's first point.
    const float t = dw > 0.0f ? (param - p[i].w) / dw : 0.0f;
    const bVector4 powers(1.0f, t, t * t, t * t * t);
    // A spline of another BasisType has no matrices bound and falls back to the same table, which
    // MemoryImageLoad has had filled.
    const bMatrix4 &basis = (pBasisMatricies ? pBasisMatricies.Get() : OverhauserBasisMatricies)[matrix];
    float scale = 1.0f;
    // The basis differentiates by t, so the chain rule brings in 1 / dw for each order: with dw =
    // 15, 1/15 for the tangent and 1/225 for the second derivative.
    if (dw > 0.0f)
        scale = matrix == 0 ? 1.0f : (matrix == 1 ? 1.0f / dw : 1.0f / (dw * dw));
    bVector4 r(0.0f, 0.0f, 0.0f, 0.0f);
    for (int j = 0; j < 4; ++j)
    {
        // The stored matrices are transposed: row j weighs point i - 1 + j.
        float w =
            (basis[j].x * powers.x + basis[j].y * powers.y + basis[j].z * powers.z + basis[j].w * powers.w) * scale;
        const bVector4 &q = p[i - 1 + j];
        r.x += w * q.x;
        r.y += w * q.y;
        r.z += w * q.z;
    }
    // Keeps the param the caller passed, before wrapping or clamping, for a position, and 0 for a
    // derivative.
    r.w = out->w;
    *out = r;
}

void QuickSpline::GetPoint(float param, bVector4 *out)
{
    Evaluate(0, param, out);
}
void QuickSpline::GetTangent(float param, bVector4 *out)
{
    Evaluate(1, param, out);
}
void QuickSpline::GetSecondDerivative(float param, bVector4 *out)
{
    Evaluate(2, param, out);
}

QuickSplineChunkError QuickSplineCheckChunkData(const void *data, int size, int *errorOffset)
{
    const unsigned char *bytes = static_cast<const unsigned char *>(data);
    // An empty payload passes, and errorOffset is written only on failure.
    for (long long p = 0; p < size;)
    {
        SubChunkLayout layout;
        QuickSplineChunkError error = LayOut(bytes, size, p, layout);
        if (error != QUICKSPLINE_CHUNK_OK)
        {
            if (errorOffset)
                *errorOffset = static_cast<int>(p);
            return error;
        }
        p = layout.end;
    }
    return QUICKSPLINE_CHUNK_OK;
}

QuickSplineChunkError QuickSplineLoadChunkData(void *data, int size)
{
    // Checking everything first makes loading all or nothing and lets the loop below ignore
    // LayOut's result.
    QuickSplineChunkError error = QuickSplineCheckChunkData(data, size, nullptr);
    if (error != QUICKSPLINE_CHUNK_OK)
        return error;
    unsigned char *bytes = static_cast<unsigned char *>(data);
    for (long long p = 0; p < size;)
    {
        SubChunkLayout layout;
        LayOut(bytes, size, p, layout);
        p = layout.end;
        if (layout.id == 0)
            continue;
        QuickSpline *spline = reinterpret_cast<QuickSpline *>(bytes + layout.header);
        bVector4 *buffer = reinterpret_cast<bVector4 *>(bytes + layout.buffer);
        // Must come before the loop, whose limit reads the converted MaxControlPoints.
        ConvertHeader(spline);
        for (int i = 0; i < spline->MaxControlPoints + kExtraPoints; ++i)
            bPlatEndianSwap(&buffer[i]);
        spline->MemoryImageLoad(buffer);
        LoadedSplineList.AddTail(spline);
        spline->HasKink(); // a diagnostic; its answer is not used
    }
    return QUICKSPLINE_CHUNK_OK;
}

void QuickSplineUnloadChunkData(void *data, int size)
{
    // A chunk that failed the check bound nothing, so it has nothing to unlist.
    if (QuickSplineCheckChunkData(data, size, nullptr) != QUICKSPLINE_CHUNK_OK)
        return;
    unsigned char *bytes = static_cast<unsigned char *>(data);
    for (long long p = 0; p < size;)
    {
        SubChunkLayout layout;
        LayOut(bytes, size, p, layout);
        p = layout.end;
        if (layout.id != 0)
            UnloadSpline(reinterpret_cast<QuickSpline *>(bytes + layout.header));
    }
}

void UnloadSpline(QuickSpline *spline)
{
    for (bPNode *n = LoadedSplineList.GetHead(); !LoadedSplineList.EndOfList(n); n = n->GetNext())
    {
        // Matches by hash, not by address, and removes just the first match from the head; an
        // unlisted hash changes nothing.
        if (static_cast<QuickSpline *>(n->GetObject())->nHash == spline->nHash)
        {
            LoadedSplineList.Remove(static_cast<QuickSpline *>(n->GetObject()));
            return;
        }
    }
}

int LoaderQuickSpline(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_QUICK_SPLINES)
        return 0;
    int offset = 0;
    // Checked here as well as in QuickSplineLoadChunkData, because only this call yields the
    // offset for the message.
    QuickSplineChunkError error = QuickSplineCheckChunkData(chunk->GetData(), chunk->GetSize(), &offset);
    if (error != QUICKSPLINE_CHUNK_OK)
    {
        // Handled: a bad chunk loads no spline rather than stopping the game.
        bReleasePrintf("LoaderQuickSpline: %s at sub-chunk offset %d\n", kErrorNames[error], offset);
        // 1 means the chunk was recognised, even when refused; 0 is kept for other chunk ids.
        return 1;
    }
    QuickSplineLoadChunkData(chunk->GetData(), chunk->GetSize());
    return 1;
}

int UnloaderQuickSpline(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_QUICK_SPLINES)
        return 0;
    QuickSplineUnloadChunkData(chunk->GetData(), chunk->GetSize());
    return 1;
}
