// The race database's save data as the profile hands it back: the input is read both as a bin
// progress block (the gameplay save block's section) and as a run of score records (the career
// save's), by the readers and by a race database (with no catalogue: no gameplay data is loaded).
// The walk must read only within the block and hand out only whole stats inside it; the records
// must write back to the very bytes they were read from, at most the profile's 300.
#include "fuzz_check.h"
#include "game_buffer.h"
#include "gameplay/race_database_entry.h"
#include "gameplay/race_saves.h"

#include <cstring>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "race_saves", what);
}

struct Bounds
{
    const unsigned char *begin;
    const unsigned char *end;
    unsigned int taken;
};

void Take(void *context, unsigned int binNumber, const unsigned char *stats)
{
    Bounds *bounds = static_cast<Bounds *>(context);
    Check(binNumber <= 0xFFFFu, "a bin number wider than 16 bits");
    Check(stats >= bounds->begin && stats + GRaceBinProgress::kStatsBytes <= bounds->end, "stats outside the block");
    uint16_t challenges, wins;
    GRaceBinProgress::ReadStats(stats, &challenges, &wins);
    ++bounds->taken;
}

constexpr unsigned int kMaxSavedScores = GRaceDatabase::kMaxSavedScores;
GRaceDatabase *sDatabase = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    sDatabase = new GRaceDatabase;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    fuzz::GameBuffer block(data, size);
    const unsigned char *bytes = block.Data();
    const unsigned int length = static_cast<unsigned int>(block.Size());

    Bounds bounds{bytes, bytes + length, 0};
    const unsigned int read = GRaceBinProgress::Walk(bytes, length, &Take, &bounds);
    Check(read <= length, "the walk read past the block");
    Check(bounds.taken <= length / (GRaceBinProgress::kRecordHeaderBytes + GRaceBinProgress::kStatsBytes),
          "more records than the block holds");

    std::vector<GRaceSaveInfo> records(kMaxSavedScores);
    const unsigned int count = ReadRaceSaveInfos(bytes, length, records.data(), kMaxSavedScores);
    Check(count <= kMaxSavedScores && count * GRaceSaveInfo::kBytes <= length, "more records than given");
    for (unsigned int i = 0; i < count; ++i)
    {
        unsigned char again[GRaceSaveInfo::kBytes];
        records[i].Write(again);
        Check(memcmp(again, bytes + i * GRaceSaveInfo::kBytes, sizeof(again)) == 0, "a record wrote back otherwise");
    }

    Check(sDatabase->DeserializeBins(bytes, length) == read, "the database read the block otherwise");
    sDatabase->LoadBestScores(records.data(), count);
    return 0;
}
