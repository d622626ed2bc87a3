// Writes a memory card holding the rap sheet's career in progress (tests/support/career_card_writer.h)
// into the card folder given, by running the game on the disc given: slot A's image, made when
// missing, gets the profile's save. --bin N puts the career in bin N (13 unless given).
#include "support/career_card_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char **argv)
{
    const char *const usage = "usage: citydrive_career_card_writer DISC CARD [--bin N]\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
    {
        fputs(usage, stdout);
        return 0;
    }
    long bin = 13;
    if (argc == 5 && std::string(argv[3]) == "--bin")
    {
        char *end = nullptr;
        bin = std::strtol(argv[4], &end, 10);
        // The career's bins run from the opening bin 16 down to the last rival's 1.
        if (end == argv[4] || *end != '\0' || bin < 1 || bin > 16)
        {
            fprintf(stderr, "citydrive_career_card_writer: --bin %s: a bin from 1 to 16\n", argv[4]);
            return 2;
        }
    }
    else if (argc != 3 || argv[1][0] == '-' || argv[2][0] == '-')
    {
        fputs(usage, stderr);
        return 2;
    }
    std::string error;
    if (!testsupport::WriteCareerCard(argv[1], argv[2], testsupport::RapSheetCareer(uint8_t(bin)), &error))
    {
        fprintf(stderr, "citydrive_career_card_writer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
