// Seeds: texts with matching, mismatched and hostile conversions.
#include "seeds.h"

#include <string>

namespace checked_format_seeds
{
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    for (const std::string text : {"Controller %d unplugged", "%d of %s", "%$d", "%5.1f%%", "%s%s", "%n", "%*d",
                                   "%I64d", "%v3", "100%", "plain text"})
        seeds.emplace_back(text.begin(), text.end());
}

fuzz::SeedRegistration reg("checked_format", &WriteSeeds);
} // namespace checked_format_seeds
