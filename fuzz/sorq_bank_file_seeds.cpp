// Seeds: the module banks of the in-memory target, as files.
#include "seeds.h"

#include <cstring>

namespace
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    for (const fuzz::RegisteredSeeds &r : fuzz::SeedWriters())
        if (strcmp(r.Target, "sorq_bank") == 0)
            r.Writer(seeds);
}

fuzz::SeedRegistration reg("sorq_bank_file", &WriteSeeds);
} // namespace
