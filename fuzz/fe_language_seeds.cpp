// Seeds: a table of English texts, one with one- and two-byte codes through its histogram, and an
// empty table.
#include "seeds.h"
#include "support/language_writer.h"

namespace fe_language_seeds
{
using testsupport::LanguageChunkWriter;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(LanguageChunkWriter()
                        .Add(0x9BB9CCC3u, "MISSING")
                        .Add(0x8569AB44u, "MPH")
                        .Add(0x8569A25Fu, "KM/H")
                        .Add(0x12345678u, "Press START")
                        .Data());
    LanguageChunkWriter wide(std::vector<uint16_t>(400, 0));
    wide.Entry(0xC1, 0x00E9).Entry(0xC5, 3).Entry(389, 0x4E2D).Add(1, "caf\xC1").Add(2, "\xC5\x85\xC5\x05\xE0");
    seeds.push_back(wide.Data());
    seeds.push_back(LanguageChunkWriter().Data());
}

fuzz::SeedRegistration reg("fe_language", &WriteSeeds);
} // namespace fe_language_seeds
