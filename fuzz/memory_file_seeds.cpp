// Seeds: memory-file images with whole and cut-short files.
#include "seeds.h"
#include "support/file_writers.h"

namespace memory_file_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    // The target looks up A.BIN after unregistering and aborts on a hit, so here that check has a
    // real entry to miss.
    seeds.push_back(MemoryFileImageWriter().Add("A.BIN", PatternBytes(40)).Image());
    // The first name is the one the target looks up while the image is registered.
    seeds.push_back(MemoryFileImageWriter()
                        .Add("GLOBAL\\SMALL.BIN", PatternBytes(100), 60)
                        .Add("B.BIN", PatternBytes(7))
                        .Add("EMPTY.BIN", {})
                        .Image());
}

fuzz::SeedRegistration reg("memory_file", &WriteSeeds);
} // namespace memory_file_seeds
