// Writes a memory card holding the rap sheet's career in progress (tests/support/career_card_writer.h)
// into the card folder given, by running the game on the disc given: slot A's image, made when
// missing, gets the profile's save. --bin N puts the career in bin N (13 unless given); --cash N
// gives it N in cash instead of the rap sheet's own; --cars N keeps its first N cars (both unless
// given), the pursuits of a car left out driven in the first; --rival open opens the bin's rival race
// (bin 1: the last rival's), as the free roam does once the bin's races, milestone and bounty are met,
// and --rival won marks it won as well. --marker PART (again for more) adds a back-room reward
// marker for that part ("bodykit", "rims", "vinyls", ...), as a rival's award names it. --won EVENT
// (again for more) marks an event the career has opened won ("15.1.2").
#include "support/career_card_writer.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// A whole number from lo to hi, or false.
bool ParseNumber(const char *text, long lo, long hi, long &value)
{
    char *end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= lo && value <= hi;
}
} // namespace

int main(int argc, char **argv)
{
    const char *const usage =
        "usage: citydrive_career_card_writer DISC CARD [--bin N] [--cash N] [--cars N] [--rival open|won]\n"
        "       [--marker PART]... [--won EVENT]...\n";
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))
    {
        fputs(usage, stdout);
        return 0;
    }
    if (argc < 3 || argv[1][0] == '-' || argv[2][0] == '-')
    {
        fputs(usage, stderr);
        return 2;
    }
    long bin = 13;
    long cash = -1;
    long cars = 0;
    auto rival = testsupport::CareerCard::kRivalClosed;
    std::vector<std::string> markers;
    std::vector<std::string> won;
    for (int i = 3; i < argc; i += 2)
    {
        const std::string option = argv[i];
        if (i + 1 >= argc || (option != "--bin" && option != "--cash" && option != "--cars" && option != "--rival" &&
                              option != "--marker" && option != "--won"))
        {
            fputs(usage, stderr);
            return 2;
        }
        // The career's bins run from the opening bin 16 down to the last rival's 1.
        if (option == "--bin" && !ParseNumber(argv[i + 1], 1, 16, bin))
        {
            fprintf(stderr, "citydrive_career_card_writer: --bin %s: a bin from 1 to 16\n", argv[i + 1]);
            return 2;
        }
        if (option == "--cash" && !ParseNumber(argv[i + 1], 0, 99999999, cash))
        {
            fprintf(stderr, "citydrive_career_card_writer: --cash %s: an amount from 0 to 99999999\n", argv[i + 1]);
            return 2;
        }
        if (option == "--rival")
        {
            const std::string value = argv[i + 1];
            if (value != "open" && value != "won")
            {
                fprintf(stderr, "citydrive_career_card_writer: --rival %s: open or won\n", argv[i + 1]);
                return 2;
            }
            rival = value == "won" ? testsupport::CareerCard::kRivalWon : testsupport::CareerCard::kRivalOpen;
        }
        if (option == "--marker")
            markers.push_back(argv[i + 1]);
        if (option == "--won")
            won.push_back(argv[i + 1]);
        if (option == "--cars" && !ParseNumber(argv[i + 1], 1, 2, cars))
        {
            fprintf(stderr, "citydrive_career_card_writer: --cars %s: 1 or 2 cars\n", argv[i + 1]);
            return 2;
        }
    }
    testsupport::CareerCard card = testsupport::RapSheetCareer(uint8_t(bin));
    card.rivalRace = rival;
    card.backRoomMarkers = markers;
    card.eventsWon = won;
    if (cash >= 0)
        card.cash = static_cast<unsigned int>(cash);
    if (cars > 0 && size_t(cars) < card.cars.size())
    {
        // The rap sheet keeps every pursuit: those of the cars left out go to the driven car.
        card.cars.resize(size_t(cars));
        for (testsupport::CareerCardPursuit &pursuit : card.pursuits)
            if (size_t(pursuit.car) >= card.cars.size())
                pursuit.car = 0;
    }
    std::string error;
    if (!testsupport::WriteCareerCard(argv[1], argv[2], card, &error))
    {
        fprintf(stderr, "citydrive_career_card_writer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
