// Seeds: card message tables as the disc holds them, plain and indexed.
#include "seeds.h"
#include "support/locale_writer.h"

namespace memcard_locale_seeds
{
using testsupport::LocaleTableWriter;

// The fuzz target asks for ids from -1 to 599, so the indexed seed's ids all lie within the range
// it tries.
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    LocaleTableWriter plain;
    plain.languages = {{u"No Memory Card is inserted in Slot A.", u"Retry", u"Continue without saving"}};
    std::vector<unsigned char> a = plain.Write();
    seeds.emplace_back(a.begin(), a.end());

    LocaleTableWriter indexed;
    indexed.withIndex = true;
    // The second numbers 0, 1 and 2 run through the three strings below, while the first, 1, 19
    // and 35, leave gaps between them.
    indexed.index = {{1, 0}, {19, 1}, {35, 2}};
    indexed.languages = {{u"Checking the Memory Card...", u"There is not enough space", u"Saving..."}};
    std::vector<unsigned char> b = indexed.Write();
    seeds.emplace_back(b.begin(), b.end());
}

fuzz::SeedRegistration reg("memcard_locale", &WriteSeeds);
} // namespace memcard_locale_seeds
