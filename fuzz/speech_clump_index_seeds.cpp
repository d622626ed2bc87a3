// Seeds: an index of two banks of type 1 with an empty item, and one of three bank types.
#include "seeds.h"
#include "support/speech_data_writer.h"

namespace speech_clump_index_seeds
{
using testsupport::ClumpBank;
using testsupport::ClumpIndexWriter;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    ClumpIndexWriter two;
    two.banks = {ClumpBank{1, 0, std::vector<uint8_t>(48, 0x11), 0}, ClumpBank{1, 1, {}, 0},
                 ClumpBank{1, 2, std::vector<uint8_t>(32, 0x22), 0x800}};
    seeds.push_back(two.Write());

    ClumpIndexWriter types;
    types.banks = {ClumpBank{0, 0, std::vector<uint8_t>(16, 1), 0}, ClumpBank{1, 0, std::vector<uint8_t>(24, 2), 0x100},
                   ClumpBank{2, 0, std::vector<uint8_t>(8, 3), 0x200}};
    seeds.push_back(types.Write());
}

fuzz::SeedRegistration reg("speech_clump_index", &WriteSeeds);
} // namespace speech_clump_index_seeds
