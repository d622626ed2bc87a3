// Seeds: the data sets of the codec tests, cut to a kilobyte.
#include "seeds.h"
#include "support/lz_writer.h"

namespace compressed_roundtrip_seeds
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    for (const testsupport::LZDataSet &set : testsupport::LZDataSets())
    {
        size_t size = set.Data.size() < 1024 ? set.Data.size() : 1024;
        seeds.emplace_back(set.Data.begin(), set.Data.begin() + std::ptrdiff_t(size));
    }
}

fuzz::SeedRegistration reg("compressed_roundtrip", &WriteSeeds);
} // namespace compressed_roundtrip_seeds
