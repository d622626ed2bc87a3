// Seeds: writer-made MAD chunks of a 32 x 32 picture, one of each kind, with flat and coded
// blocks, escapes and the three inter macroblock modes.
#include "seeds.h"
#include "support/movie_writer.h"

namespace mad_frame_seeds
{
using namespace testsupport;

std::vector<uint8_t> Chunk(const char tag[4], bool inter)
{
    MadBitstreamWriter b;
    for (int mb = 0; mb < 4; ++mb)
    {
        if (!inter)
        {
            for (int j = 0; j < 6; ++j)
                b.Block(j * 9 - 20, {{0, 2}, {2, 1}, {7, -300, true}});
            continue;
        }
        if (mb == 0)
        {
            const int d[6] = {0, 1, 2, -3, 4, -5};
            b.CopyAll(-16, 16, d);
        }
        else if (mb == 1)
        {
            b.MaskHead(0x2A, -1, -1);
            for (int j = 0; j < 6; ++j)
                (0x2A & (1 << j)) ? b.Delta(-j) : b.Block(j, {{1, 1}});
        }
        else
        {
            b.IntraInInter();
            for (int j = 0; j < 6; ++j)
                b.Block(mb);
        }
    }
    MovieFileWriter w;
    w.Chunk(tag, MadPayload(32, 32, 2184500, 5, b.Finish()));
    return w.Data();
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(Chunk("MADk", false));
    seeds.push_back(Chunk("MADm", true));
    seeds.push_back(Chunk("MADe", true));
}

fuzz::SeedRegistration reg("mad_frame", &WriteSeeds);
} // namespace mad_frame_seeds
