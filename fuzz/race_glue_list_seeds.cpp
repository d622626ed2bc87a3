// Seeds: glue lists as races write them: a few values, one value, more values than a table holds,
// and tokens with extra signs and points.
#include "seeds.h"

#include <string>

namespace race_glue_list_seeds
{
std::vector<uint8_t> Text(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(Text("0.2 0.4 0.6"));
    seeds.push_back(Text("0.5"));
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += std::to_string(i * 19) + ", ";
    seeds.push_back(Text(many));
    seeds.push_back(Text("1-2 1.2.3 -.5 --"));
}

fuzz::SeedRegistration reg("race_glue_list", &WriteSeeds);
} // namespace race_glue_list_seeds
