// Writes the small start-up disc of the test writers, with the quick race on it, into the folder
// given.
#include "support/disc_writer.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2)
    {
        fprintf(stderr, "usage: citydrive_disc_writer DIR\n");
        return 2;
    }
    std::string error;
    if (!testsupport::WriteQuickRaceStartupDisc(argv[1], &error))
    {
        fprintf(stderr, "citydrive_disc_writer: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
