// Seeds: bundles with registered and older-table chunks, padding and nesting, plain and as
// ".LZC" containers, each behind its flags byte.
#include "seeds.h"
#include "support/bundle_writer.h"

namespace
{
using namespace testsupport;

std::vector<uint8_t> WithFlags(uint8_t flags, const std::vector<uint8_t> &file)
{
    std::vector<uint8_t> seed{flags};
    seed.insert(seed.end(), file.begin(), file.end());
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
} // namespace
