// Seeds: a plain two-language table and an indexed one.
#include "seeds.h"
#include "support/locale_writer.h"

namespace locale_seeds
{
using testsupport::LocaleTableWriter;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    LocaleTableWriter plain;
    // The languages differ in length, 2 strings against 3, so the string count depends on the
    // language selected.
    plain.languages = {{u"Yes", u"No"}, {u"Oui", u"Non", u"Peut-\u00eatre"}};
    std::vector<unsigned char> a = plain.Write();
    seeds.emplace_back(a.begin(), a.end());

    LocaleTableWriter indexed;
    indexed.withIndex = true;
    // The 7 in the last pair is past the end of every list below, the longest of which has three
    // strings.
    indexed.index = {{5, 0}, {9, 2}, {12, 7}};
    indexed.languages = {{u"zero", u"one", u"two"}, {u"null", u"eins", u"zwei"}, {u""}};
    std::vector<unsigned char> b = indexed.Write();
    seeds.emplace_back(b.begin(), b.end());
}

fuzz::SeedRegistration reg("locale", &WriteSeeds);
} // namespace locale_seeds
