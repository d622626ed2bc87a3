// Seeds: a short sweep of few cycles and segments, one with no silence before it and a single
// frequency segment, and a longer sweep at another rate.
#include "seeds.h"
#include "support/engine_cycle_writer.h"

namespace mandolo_data_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(WriteEngineCycleFile(MakeEngineSweep({.lowHz = 60.0f, .highHz = 120.0f, .cycles = 12, .segments = 3,
                                                          .marginCycles = 1})));
    seeds.push_back(WriteEngineCycleFile(MakeEngineSweep(
        {.lowHz = 200.0f, .highHz = 400.0f, .cycles = 20, .segments = 1, .marginCycles = 0, .leadSamples = 0})));
    seeds.push_back(WriteEngineCycleFile(
        MakeEngineSweep({.sampleRate = 32000, .lowHz = 80.0f, .highHz = 300.0f, .cycles = 60, .segments = 8})));
}

fuzz::SeedRegistration reg("mandolo_data", &WriteSeeds);
} // namespace mandolo_data_seeds
