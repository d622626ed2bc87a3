// Seeds: directories of small archives, with names stored once and twice.
#include "seeds.h"
#include "support/file_writers.h"

namespace big_file_directory_seeds
{
using namespace testsupport;

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    BigFileArchiveWriter one;
    one.Add("GLOBAL\\GLOBALB.BUN", PatternBytes(100), 0);
    seeds.push_back(one.Directory());

    BigFileArchiveWriter many;
    many.Add("A.BIN", PatternBytes(3000), 0)
        .Add("TRACKS\\B.BIN", PatternBytes(10), 1)
        .Add("DUP.BIN", PatternBytes(5), 0);
    // Together with the add above, DUP.BIN goes in three times, with 0, 2 and 1 as its last
    // argument, not in rising order. The entries then share one name hash, and the lookup has to
    // choose among them by sector.
    many.Add("DUP.BIN", PatternBytes(5), 2).Add("DUP.BIN", PatternBytes(5), 1).Add("Z.BIN", PatternBytes(9000), 3);
    seeds.push_back(many.Directory());
}

fuzz::SeedRegistration reg("big_file_directory", &WriteSeeds);
} // namespace big_file_directory_seeds
