// Seeds: streamed chunk data of the stream tests' kinds, ended by the target's end chunk (0xE0D).
#include "seeds.h"
#include "support/file_writers.h"

namespace tern_stream_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    StreamChunkWriter small;
    small.Chunk(0x101, 4).Chunk(0x200, 13).Chunk(0x102, 20).Chunk(0x300, 0).Chunk(0xE0D, 0).Chunk(0x400, 40);
    seeds.push_back(small.Bytes());

    StreamChunkWriter ring;
    for (int i = 0; i < 30; ++i)
        ring.Chunk(static_cast<uint32_t>(i & 3), 500, static_cast<uint8_t>(i));
    ring.Chunk(0xE0D, 0);
    seeds.push_back(ring.Bytes());

    StreamChunkWriter noEnd;
    noEnd.Chunk(2, 3000).Chunk(3, 3000).Chunk(4, 100);
    seeds.push_back(noEnd.Bytes());
}

fuzz::SeedRegistration reg("tern_stream", &WriteSeeds);
} // namespace tern_stream_seeds
