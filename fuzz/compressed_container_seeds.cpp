// Seeds: every codec's container of the test data sets (small ones, so mutations stay quick),
// and COMP containers both tokenised and stored.
#include "seeds.h"
#include "support/lz_writer.h"

namespace compressed_container_seeds
{
using namespace testsupport;

void Add(std::vector<std::vector<uint8_t>> &seeds, const LZBytes &container)
{
    if (!container.empty())
        seeds.emplace_back(container.begin(), container.end());
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    std::vector<LZBytes> data = {LZBytes{},           LZBytes{0x5A}, LZBytes(300, 0), TextLike(2000, 2),
                                 RandomBytes(300, 1), AllValues(4),  Skewed(1500, 6)};
    LZBytes runs = RunsAndNoise(3);
    runs.resize(6000); // the first runs and their lengths about the codecs' limits
    data.push_back(runs);
    for (const LZBytes &d : data)
    {
        // HUFF's tables may exceed the general bound for tiny inputs: give it room.
        Add(seeds, LZEncode(HUFFCompress, d, 1024));
        Add(seeds, LZEncode(JLZCompress, d));
        Add(seeds, LZEncode(RAWCompress, d));
        Add(seeds, CompEncode(d));
    }
    LZBytes text = TextLike(200, 7);
    Add(seeds, CompContainer(text, uint32_t(text.size()), LZ_FLAG_COMP_STORED));
}

fuzz::SeedRegistration reg("compressed_container", &WriteSeeds);
} // namespace compressed_container_seeds
