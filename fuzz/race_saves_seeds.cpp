// Seeds: a bin progress block written by its writer for three bins, and a run of score records.
#include "seeds.h"

#include "gameplay/race_saves.h"

namespace race_saves_seeds
{
// Each seed meets both readers, since the target reads every input as a bin block and as score
// records.
void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    std::vector<uint8_t> block(GRaceBinProgress::kHeaderBytes + 3 * 8);
    GRaceBinProgress::WriteHeader(block.data(), 3);
    unsigned int at = GRaceBinProgress::kHeaderBytes;
    // The returned length places the next record; bin 2, for example, is written with the values 4
    // and 2.
    for (uint16_t bin = 1; bin <= 3; ++bin)
        at += GRaceBinProgress::WriteRecord(block.data() + at, bin, static_cast<uint16_t>(bin * 2), bin);
    seeds.push_back(block);

    std::vector<uint8_t> scores(4 * GRaceSaveInfo::kBytes);
    for (uint32_t i = 0; i < 4; ++i)
    {
        GRaceSaveInfo info{};
        info.mRaceHash = 0x1000u + i;
        // Bit 2 stays set while the low two bits count up, giving flags 4, 5, 6 and 7.
        info.mFlags = 4u | (i & 3u);
        info.mHighScores.mBestTime = 60.25f + static_cast<float>(i);
        info.mTopSpeed = static_cast<uint16_t>(4000 + i);
        info.mAverageSpeed = static_cast<uint16_t>(2000 + i);
        // Records lie back to back from offset 0, as the target compares them.
        info.Write(scores.data() + i * GRaceSaveInfo::kBytes);
    }
    seeds.push_back(scores);
}

fuzz::SeedRegistration reg("race_saves", &WriteSeeds);
} // namespace race_saves_seeds
