#pragma once
// Quick splines: Catmull-Rom (Overhauser) splines over 4-component control points whose w is the
// point's parameter (distance) along the spline, loaded in place from chunk 0x8003B000 and kept
// in LoadedSplineList until their chunk unloads. The control-point buffer holds one extra entry
// before the first point and two after the last, filled by FixupEndpoints for the three kinds of
// end. The basis matrices are built once and never freed. Main thread only.
#include "base/blist.h"
#include "base/bptr32.h"
#include "base/bvector.h"

#include <cstdint>

struct bChunk;

enum QuickSplineEndPointType
{
    QUICKSPLINE_LOOP = 0,
    QUICKSPLINE_LINE = 1,
    QUICKSPLINE_EXTRAPOLATED = 2,
};

enum QuickSplineBasisType
{
    QUICKSPLINE_OVERHAUSER = 0,
};

constexpr uint32_t BCHUNK_QUICK_SPLINES = 0x8003B000;

// Laid out as in the chunk (little-endian on disc).
struct QuickSpline
{
    // Binds the control-point buffer (its entry 1 is point 0) and the basis matrices.
    void MemoryImageLoad(bVector4 *buffer);
    // Fills the extra end entries for the end-point type; nothing without points.
    void FixupEndpoints();
    // True when the polyline through the buffer doubles back somewhere.
    bool HasKink();

    // The point at param (w of a control point), clamped to the first and last points, or
    // wrapped by Length for a loop; out.w = param. The derivatives are per unit of param.
    void GetPoint(float param, bVector4 *out);
    void GetTangent(float param, bVector4 *out);
    void GetSecondDerivative(float param, bVector4 *out);

    uint32_t nHash; // name key
    uint32_t EndPointType;
    uint32_t BasisType;
    float MaxParam;
    float MinParam;
    float Length;
    unsigned char ControlPointsDirty;
    unsigned char BufferWasAllocated;
    unsigned char MinControlPoints;
    unsigned char Pad;
    uint16_t MaxControlPoints;
    uint16_t NumControlPoints;
    bPtr32<bVector4> pControlPointBuffer;
    bPtr32<bVector4> pControlPoints; // pControlPointBuffer + 1, so entry -1 exists
    bPtr32<bMatrix4> pBasisMatricies;

  private:
    void Evaluate(int matrix, float param, bVector4 *out);
};
static_assert(sizeof(QuickSpline) == 44, "QuickSpline is 44 bytes");

// Position, first and second derivative bases over [1, t, t^2, t^3], stored transposed.
extern bMatrix4 OverhauserBasisMatricies[3];
void InitBasisMatricies();

extern bPList<QuickSpline> LoadedSplineList;

// How a quick-spline chunk was found wrong.
enum QuickSplineChunkError
{
    QUICKSPLINE_CHUNK_OK = 0,
    QUICKSPLINE_CHUNK_BAD_SUBCHUNK,      // a sub-chunk header or size runs past the chunk
    QUICKSPLINE_CHUNK_BAD_HEADER,        // the spline header does not fit in its sub-chunk
    QUICKSPLINE_CHUNK_BAD_BUFFER_OFFSET, // the control points would overlap the header or lie outside
    QUICKSPLINE_CHUNK_BAD_COUNTS,        // more points than the buffer holds
};

// Checks a quick-spline chunk's payload (its sub-chunks) before anything is bound: every
// sub-chunk lies inside the payload, its header and a buffer of MaxControlPoints + 3 points
// (NumControlPoints at most MaxControlPoints) lie inside the sub-chunk, the buffer after the
// header. On failure errorOffset gets the byte offset of the offending sub-chunk in data.
QuickSplineChunkError QuickSplineCheckChunkData(const void *data, int size, int *errorOffset);
// Checks, converts and binds every spline of the payload and lists it; binds nothing and
// returns the error when the check fails.
QuickSplineChunkError QuickSplineLoadChunkData(void *data, int size);
// Unlists every spline of the payload.
void QuickSplineUnloadChunkData(void *data, int size);

// The chunk-loader pair for BCHUNK_QUICK_SPLINES (registered in the chunk-loader registry).
int LoaderQuickSpline(bChunk *chunk);
int UnloaderQuickSpline(bChunk *chunk);
// Removes the listed spline with the same nHash.
void UnloadSpline(QuickSpline *spline);
