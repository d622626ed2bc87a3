// Seeds: a sequence chunk alone, a sequence container whose sequence follows a chunk of odd size,
// a quick-spline chunk of every end type, and a file of all of them behind padding.
#include "seeds.h"
#include "support/chunk_writer.h"
#include "support/event_seq_writer.h"
#include "support/quick_spline_writer.h"

namespace chunk_loaders_seeds
{
using namespace testsupport;

const uint32_t kEvent = 0x45564E54u;

std::vector<uint8_t> Splines()
{
    std::vector<bVector4> points = {{0, 0, 0, 0}, {4, 1, 0, 4}, {10, 0, 2, 10}, {12, 3, 1, 14}};
    return SplineChunk({{0x1234, QUICKSPLINE_LINE, 14.0f, points},
                        {0x5678, QUICKSPLINE_LOOP, 20.0f, points, 6},
                        {0x9ABC, QUICKSPLINE_EXTRAPOLATED, 0.0f, {points[0], points[1]}},
                        {0xDEF0, QUICKSPLINE_LINE, 0.0f, {points[2]}}});
}

// Padding that brings the next chunk's header to a 16-byte boundary.
void PadToHeader(ChunkWriter &w)
{
    size_t pad = (16 - (w.Size() + 8) % 16) % 16;
    w.Word(0).Word(static_cast<uint32_t>(pad));
    for (size_t i = 0; i < pad; ++i)
        w.Byte(0);
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    const std::vector<uint8_t> block = EventSequenceBlock("SeedEngine", kEvent);
    {
        ChunkWriter w;
        WriteSequenceChunk(w, block);
        seeds.push_back(w.Bytes());
    }
    {
        ChunkWriter w;
        w.Begin(0x8003B810).Data(0x1234, {1, 2, 3});
        WriteSequenceChunk(w, block);
        WriteSequenceChunk(w, EventSequenceBlock("SecondEngine", kEvent));
        w.End();
        seeds.push_back(w.Bytes());
    }
    seeds.push_back(Splines());
    {
        ChunkWriter w;
        w.Data(0x7777, {9});
        WriteSequenceChunk(w, block);
        PadToHeader(w);
        const std::vector<uint8_t> splines = Splines();
        w.Bytes(splines.data(), splines.size());
        seeds.push_back(w.Bytes());
    }
}

fuzz::SeedRegistration reg("chunk_loaders", &WriteSeeds);
} // namespace chunk_loaders_seeds
