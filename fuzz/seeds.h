#pragma once
// Seeds of the fuzz targets. Each fuzz/<target>_seeds.cpp registers a writer that appends valid
// inputs, built with the test writers, to the target's list:
//     static fuzz::SeedRegistration reg("<target>", &WriteSeeds);
// The seed program (citydrive_fuzz_seeds <dir>) writes them as <dir>/<target>/seed-NNN.
#include <cstdint>
#include <vector>

namespace fuzz
{
using SeedWriter = void (*)(std::vector<std::vector<uint8_t>> &seeds);

struct SeedRegistration
{
    SeedRegistration(const char *target, void (*writer)(std::vector<std::vector<uint8_t>> &));
};

struct RegisteredSeeds
{
    const char *Target;
    SeedWriter Writer;
};

// Every registration, in the order the static objects ran.
const std::vector<RegisteredSeeds> &SeedWriters();
} // namespace fuzz
