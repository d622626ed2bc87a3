#pragma once
// Builds quick-spline chunks (0x8003B000) for tests and fuzz seeds, laid out as the data tools
// write them: one sub-chunk per spline, the spline header at its first 16-byte boundary and the
// control-point buffer (one entry before the points, two after) at the next, offsets relative to
// a buffer that starts on a 16-byte boundary.
#include "main/quick_spline.h"
#include "support/chunk_writer.h"

#include <cstdint>
#include <vector>

namespace testsupport
{
constexpr uint32_t kSplineSubChunk = 0x0003B001;

struct SplineDesc
{
    uint32_t hash;
    uint32_t endPointType;
    float length;
    std::vector<bVector4> points;
    uint16_t maxPoints = 0;      // 0: as many as points
    uint16_t numPoints = 0xFFFF; // 0xFFFF: the number of points
};

inline size_t Align16(size_t n)
{
    return (n + 15) & ~size_t(15);
}

inline void Pad(testsupport::ChunkWriter &w, size_t to)
{
    while (w.Size() < to)
        w.Byte(0);
}

inline std::vector<uint8_t> SplineChunk(const std::vector<SplineDesc> &splines)
{
    testsupport::ChunkWriter w;
    w.Begin(BCHUNK_QUICK_SPLINES);
    for (const SplineDesc &s : splines)
    {
        size_t p = w.Size();
        uint16_t maxPoints = s.maxPoints ? s.maxPoints : static_cast<uint16_t>(s.points.size());
        uint16_t numPoints = s.numPoints != 0xFFFF ? s.numPoints : static_cast<uint16_t>(s.points.size());
        w.Begin(kSplineSubChunk);
        w.Word(0);
        w.Word(0); // patched: a, which places the control points
        Pad(w, Align16(p + 16));
        w.Word(s.hash).Word(s.endPointType).Word(0 /* Overhauser */).Float(0).Float(0).Float(s.length);
        w.Byte(0).Byte(0).Byte(0).Byte(0).Half(maxPoints).Half(numPoints);
        w.Word(0xDEADBEE0).Word(0xDEADBEF0).Word(0xDEADBF00); // stale pointers: never used
        size_t buffer = Align16(w.Size());
        w.Patch(p + 12, static_cast<uint32_t>(buffer - p - 24));
        Pad(w, buffer);
        std::vector<bVector4> entries(maxPoints + 3, bVector4(0, 0, 0, 0));
        for (size_t i = 0; i < s.points.size() && i + 1 < entries.size(); ++i)
            entries[i + 1] = s.points[i];
        for (const bVector4 &e : entries)
            w.Float(e.x).Float(e.y).Float(e.z).Float(e.w);
        w.End();
    }
    w.End();
    return w.Bytes();
}

} // namespace testsupport
