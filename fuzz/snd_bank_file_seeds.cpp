// Seeds: the sample banks of the in-memory target, as files.
#include "seeds.h"

#include <cstring>

namespace
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    for (const fuzz::RegisteredSeeds &r : fuzz::SeedWriters())
        if (strcmp(r.Target, "snd_bank") == 0)
            r.Writer(seeds);
}

fuzz::SeedRegistration reg("snd_bank_file", &WriteSeeds);
} // namespace
