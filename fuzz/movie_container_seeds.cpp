// Seeds: writer-made movies: MAD movies through the three frame kinds (with and without "SC"
// chunks between the frames), and a VP6 movie of a head, key and inter frames.
#include "seeds.h"
#include "support/movie_writer.h"
#include "support/vp6_writer.h"

namespace movie_container_seeds
{
using namespace testsupport;

std::vector<uint8_t> MadFrame(const char tag[4], int dc)
{
    MadBitstreamWriter b;
    // A 32 x 32 picture is 2 x 2 macroblocks of 16 x 16, so this count must change with the size
    // given to MadPayload.
    for (int mb = 0; mb < 4; ++mb)
    {
        // Just the tag's last letter counts: "MADe" and "MADm" frames get the same kinds of
        // macroblock.
        if (tag[3] == 'k')
            for (int j = 0; j < 6; ++j)
                b.Block(dc + j, {{0, 1}, {1, -1}, {0, 5, true}});
        else if (mb == 0)
        {
            const int d[6] = {1, 0, -1, 2, 0, 3};
            b.CopyAll(-1, 2, d);
        }
        else if (mb == 1)
        {
            // 0x11 has bits 0 and 4 set, the two blocks the loop writes as deltas; mask and loop
            // must change together.
            b.MaskHead(0x11, 3, -3);
            for (int j = 0; j < 6; ++j)
                (j == 0 || j == 4) ? b.Delta(j) : b.Block(dc);
        }
        else
        {
            b.IntraInInter();
            for (int j = 0; j < 6; ++j)
                b.Block(-dc);
        }
    }
    return MadPayload(32, 32, 2184500, 2, b.Finish());
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    const char *tags[] = {"MADk", "MADe", "MADm", "MADe", "MADk", "MADm"};
    for (bool sound : {false, true})
    {
        MovieFileWriter m;
        for (int i = 0; i < 6; ++i)
        {
            m.Chunk(tags[i], MadFrame(tags[i], i * 7));
            if (sound)
            {
                StreamFileWriter s;
                // The header goes into the first sound chunk alone; the later five carry just
                // their 100 samples.
                if (i == 0)
                    s.PcmHeader(1, 22050, 2000);
                s.Data({std::vector<int16_t>(100, int16_t(i))});
                m.Sound(s);
            }
        }
        seeds.push_back(m.Data());
    }
    MovieFileWriter v;
    v.Head(32, 32, 30, 1);
    Vp6FrameSpec spec;
    // Two macroblocks of 16 pixels each way match the 32 x 32 given to Head.
    spec.mbCols = spec.mbRows = 2;
    // Inter frames are predicted from earlier pictures, so a key frame comes first, and each flag
    // agrees with its payload.
    v.Vp6Frame(true, Vp6KeyFrame(spec));
    v.Vp6Frame(false, Vp6InterFrame(spec));
    v.Vp6Frame(false, Vp6InterFrame(spec));
    v.Vp6Frame(true, Vp6KeyFrame(spec));
    seeds.push_back(v.Data());
}

fuzz::SeedRegistration reg("movie_container", &WriteSeeds);
} // namespace movie_container_seeds
