// Seeds: a block of every kind of description, an empty block and one of functions only.
#include "seeds.h"
#include "support/plexo_writer.h"

namespace plexo_block_seeds
{
using testsupport::PlexoBlockWriter;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    PlexoBlockWriter full;
    full.systemCrc = 0x4683;
    full.functions = {{"HORN", 0x11}, {"SIREN", 0x0362}};
    full.classes = {{"SIREN", 0x0362}, {"ENGINE", 0x22}};
    full.globals = {{"SIREN", 0x0362, 5}, {"GEAR", 0x7FFF, -1}};
    seeds.push_back(full.Write());

    seeds.push_back(PlexoBlockWriter().Write());

    PlexoBlockWriter functions;
    functions.systemCrc = 1;
    functions.functions = {{"A", 1}, {"", 2}, {"A", 1}};
    seeds.push_back(functions.Write());
}

fuzz::SeedRegistration reg("plexo_block", &WriteSeeds);
} // namespace plexo_block_seeds
