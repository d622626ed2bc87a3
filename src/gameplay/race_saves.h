#pragma once
// The race database's saved records: the score record (GRaceSaveInfo, 16 bytes, one per catalogued
// race, kept in the career save) and the race bins' progress block (kept in the gameplay save
// block). Both are written and read field by field, most significant byte first (the console's
// processor order, which the saves keep), never by copying host structs. Save data is outside
// input: the readers check every count and size against the bytes given, report a bad block on
// the debug channel and read it only as far as it is sound. No allocation; main thread only.
#include <cstdint>

// One race's progress: unlock and completion flags and best results.
struct GRaceSaveInfo
{
    static constexpr unsigned int kBytes = 16;

    uint32_t mRaceHash; // the race's event hash; 0 marks a free record
    uint32_t mFlags;    // GRaceDatabase::ScoreFlags
    // The best result; the race type decides which one a record holds.
    union HighScores
    {
        float mBestTime;      // s
        float mBestCash;      // cash
        uint32_t mBestPoints; // points
        float mBestSpeed;     // point total of a speed-trap race
    } mHighScores;
    uint16_t mTopSpeed;     // highest top speed, hundredths of m/s
    uint16_t mAverageSpeed; // highest average speed, hundredths of m/s

    // Writes kBytes bytes.
    void Write(unsigned char *out) const;
    // Reads kBytes bytes.
    static GRaceSaveInfo Read(const unsigned char *in);
};
static_assert(sizeof(GRaceSaveInfo) == GRaceSaveInfo::kBytes, "a score record is 16 bytes");

// Reads up to max records from size bytes of consecutive records; returns how many it read.
unsigned int ReadRaceSaveInfos(const unsigned char *data, unsigned int size, GRaceSaveInfo *out, unsigned int max);

// The bin progress block: a 32-bit bin count, then per bin a 16-bit bin number, a 16-bit record
// size and the record (its first 4 bytes: challenges completed, races won, 16 bits each).
namespace GRaceBinProgress
{
constexpr unsigned int kHeaderBytes = 4;
constexpr unsigned int kRecordHeaderBytes = 4;
constexpr unsigned int kStatsBytes = 4;

void WriteHeader(unsigned char *out, uint32_t binCount);
// Each returns the bytes it wrote.
unsigned int WriteRecordHeader(unsigned char *out, uint16_t binNumber);
unsigned int WriteStats(unsigned char *out, uint16_t challengesCompleted, uint16_t racesWon);
unsigned int WriteRecord(unsigned char *out, uint16_t binNumber, uint16_t challengesCompleted, uint16_t racesWon);
void ReadStats(const unsigned char *stats, uint16_t *challengesCompleted, uint16_t *racesWon);

// Hands take(context, bin number, the record's first kStatsBytes bytes) each sound record of a
// block of length bytes, and returns the bytes read, never more than length. The stored count is
// capped by what length can hold; a record size below kStatsBytes or a record running past the
// end stops the walk with a report.
using TakeRecord = void (*)(void *context, unsigned int binNumber, const unsigned char *stats);
unsigned int Walk(const unsigned char *block, unsigned int length, TakeRecord take, void *context);
} // namespace GRaceBinProgress
