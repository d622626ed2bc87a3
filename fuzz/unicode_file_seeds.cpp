// Seeds: little- and big-endian files, with and without a final line end, and the disc's credits.
#include "seeds.h"
#include "support/credits_writer.h"
#include "support/unicode_text_writer.h"

namespace unicode_file_seeds
{
using testsupport::UnicodeTextFile;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    for (bool bigEndian : {false, true})
    {
        seeds.push_back(UnicodeTextFile(u"Credits\r\n\r\nDirector of the city\r\nA. N. Other\r\n", bigEndian, true));
        seeds.push_back(UnicodeTextFile(u"Zw\u00f6lf St\u00e4dte und   mehr\nEnde", bigEndian, true));
    }
    seeds.push_back(UnicodeTextFile(u"no mark\rat all", false, false));
    // The credits file of the disc.
    seeds.push_back(testsupport::CreditsFile());
}

fuzz::SeedRegistration reg("unicode_file", &WriteSeeds);
} // namespace unicode_file_seeds
