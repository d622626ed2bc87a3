// Seeds: bundles with registered and older-table chunks, padding and nesting, plain and as
// ".LZC" containers, each behind its flags byte.
#include "seeds.h"
#include "support/bundle_writer.h"

#include <algorithm>

namespace resource_file_seeds
{
using namespace testsupport;

std::vector<uint8_t> WithFlags(uint8_t flags, const std::vector<uint8_t> &file)
{
    // Sized once: GCC 12 at -O2 misreads an insert after a one-byte start as out of bounds.
    std::vector<uint8_t> seed(file.size() + 1);
    seed[0] = flags;
    std::copy(file.begin(), file.end(), seed.begin() + 1);
    return seed;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    const std::vector<uint8_t> bundle = SampleBundle();
    seeds.push_back(WithFlags(0, bundle));
    seeds.push_back(WithFlags(1, LZCFile(bundle)));
    seeds.push_back(WithFlags(2, IndexedChunks(kBundleOlderId, 20, 9)));
    seeds.push_back(WithFlags(3, LZCFile(IndexedChunks(kBundleStubId, 70, 30))));
    seeds.push_back(WithFlags(0, {}));
}

fuzz::SeedRegistration reg("resource_file", &WriteSeeds);
} // namespace resource_file_seeds
