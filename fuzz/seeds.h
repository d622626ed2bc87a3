#pragma once
// Seeds of the fuzz targets. Each fuzz/<target>_seeds.cpp registers a writer that appends valid
// inputs, built with the test writers, to the target's list:
//     static fuzz::SeedRegistration reg("<target>", &WriteSeeds);
// A target that reads the same inputs another way takes that target's seeds:
//     static fuzz::SeedRegistration reg("<target>", "<other target>");
// The seed program (citydrive_fuzz_seeds <dir>) writes them as <dir>/<target>/seed-NNN.
#include <cstdint>
#include <vector>

namespace fuzz
{
using SeedWriter = void (*)(std::vector<std::vector<uint8_t>> &seeds);

struct SeedRegistration
{
    SeedRegistration(const char *target, void (*writer)(std::vector<std::vector<uint8_t>> &));
    SeedRegistration(const char *target, const char *seedsOf);
};

struct RegisteredSeeds
{
    const char *Target;
    SeedWriter Writer;       // null where the seeds are another target's
    const char *SeedsOf;     // that target
};

// Every registration, in the order the static objects ran.
const std::vector<RegisteredSeeds> &SeedWriters();

// Appends the entry's seeds: its own writer's, or those of the target it names.
void WriteSeedsOf(const RegisteredSeeds &entry, std::vector<std::vector<uint8_t>> &seeds);
} // namespace fuzz
