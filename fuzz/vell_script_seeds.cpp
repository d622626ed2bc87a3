// Seeds: the script texts of the tokeniser tests.
#include "seeds.h"

#include <string>

namespace vell_script_seeds
{
// Registers three short script texts as seeds, mixing quoted strings, comments, signed and
// hexadecimal numbers and different line ends.
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    const char *texts[] = {
        "HOTPOSITION: home 1.5 -2 3\nHOTPOSITION: \"car park\" 10 0 0x10\n",
        "BOOBOO: 1 \"two words\" 3 // a comment\r\nmove: a=1,b=2 path//x\n",
        "CMD: \"say \"\"hi\"\"\" +5 40000 70000\nINCLUDESCRIPT: missing.txt\nNEXT:\n",
    };
    for (const char *t : texts)
    {
        std::string s = t;
        // The range stops before the terminating zero, so a seed holds the text bytes only.
        seeds.emplace_back(s.begin(), s.end());
    }
}

fuzz::SeedRegistration reg("vell_script", &WriteSeeds);
} // namespace vell_script_seeds
