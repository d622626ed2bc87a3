/*
 * Turns race results and bin progress into big-endian bytes and back, one byte at a time, so the
 * stored form depends on neither host byte order nor struct padding. Race results are fixed-size
 * records read back by position. Bin progress is a count followed by records that each state their
 * own stats size, which lets the walker step over stats longer than it knows. The writers do no
 * bounds checks, so the caller provides the room; the bulk readers limit themselves to the length
 * they are given.
 */
#include "gameplay/race_saves.h"

#include "base/bprintf.h"

#include <cstring>

namespace
{
// Keeps only the low 16 bits of the value, which lets PutBig32 pass its whole value for the second
// half: 0x12345678 is stored as 12 34 56 78.
void PutBig16(unsigned char *out, uint32_t value)
{
    out[0] = static_cast<unsigned char>(value >> 8);
    out[1] = static_cast<unsigned char>(value);
}

void PutBig32(unsigned char *out, uint32_t value)
{
    PutBig16(out, value >> 16);
    PutBig16(out + 2, value);
}

uint16_t Big16(const unsigned char *in)
{
    return static_cast<uint16_t>(in[0] << 8 | in[1]);
}

uint32_t Big32(const unsigned char *in)
{
    // The cast comes before the shift because a uint16_t promotes to signed int, where a high half
    // of 0x8000 or more would not fit after shifting by 16.
    return static_cast<uint32_t>(Big16(in)) << 16 | Big16(in + 2);
}

// The one failure path of the bin progress reader: where the block went wrong.
void BinBlockFault(const char *what, unsigned int offset, unsigned int length)
{
    bReleasePrintf("GRaceDatabase: bin progress block: %s at byte %d of %d; the rest is skipped\n", what,
                   static_cast<int>(offset), static_cast<int>(length));
}
} // namespace

void GRaceSaveInfo::Write(unsigned char *out) const
{
    uint32_t scoreBits;
    // The score's bit pattern is copied, not converted, so Read restores exactly the same value.
    memcpy(&scoreBits, &mHighScores, sizeof(scoreBits));
    PutBig32(out, mRaceHash);
    PutBig32(out + 4, mFlags);
    PutBig32(out + 8, scoreBits);
    PutBig16(out + 12, mTopSpeed);
    PutBig16(out + 14, mAverageSpeed);
}

GRaceSaveInfo GRaceSaveInfo::Read(const unsigned char *in)
{
    GRaceSaveInfo info;
    info.mRaceHash = Big32(in);
    info.mFlags = Big32(in + 4);
    const uint32_t scoreBits = Big32(in + 8);
    memcpy(&info.mHighScores, &scoreBits, sizeof(scoreBits));
    info.mTopSpeed = Big16(in + 12);
    info.mAverageSpeed = Big16(in + 14);
    return info;
}

unsigned int ReadRaceSaveInfos(const unsigned char *data, unsigned int size, GRaceSaveInfo *out, unsigned int max)
{
    // The division drops a trailing partial record.
    unsigned int count = size / GRaceSaveInfo::kBytes;
    if (count > max)
        count = max;
    for (unsigned int i = 0; i < count; ++i)
        out[i] = GRaceSaveInfo::Read(data + i * GRaceSaveInfo::kBytes);
    return count;
}

namespace GRaceBinProgress
{
void WriteHeader(unsigned char *out, uint32_t binCount)
{
    PutBig32(out, binCount);
}

unsigned int WriteRecordHeader(unsigned char *out, uint16_t binNumber)
{
    PutBig16(out, binNumber);
    PutBig16(out + 2, kStatsBytes);
    return kRecordHeaderBytes;
}

unsigned int WriteStats(unsigned char *out, uint16_t challengesCompleted, uint16_t racesWon)
{
    PutBig16(out, challengesCompleted);
    PutBig16(out + 2, racesWon);
    return kStatsBytes;
}

unsigned int WriteRecord(unsigned char *out, uint16_t binNumber, uint16_t challengesCompleted, uint16_t racesWon)
{
    const unsigned int header = WriteRecordHeader(out, binNumber);
    return header + WriteStats(out + header, challengesCompleted, racesWon);
}

void ReadStats(const unsigned char *stats, uint16_t *challengesCompleted, uint16_t *racesWon)
{
    *challengesCompleted = Big16(stats);
    *racesWon = Big16(stats + 2);
}

// Hands each record's stats to the callback in stored order and returns the offset where reading
// stopped, or 0 when even the count is missing. Records delivered before a fault stay delivered.
unsigned int Walk(const unsigned char *block, unsigned int length, TakeRecord take, void *context)
{
    if (length < kHeaderBytes)
    {
        BinBlockFault("no room for the bin count", 0, length);
        return 0;
    }
    const uint32_t stored = Big32(block);
    // Based on the smallest acceptable record, so this is an upper limit; longer records are
    // caught by the checks in the loop.
    const uint32_t fits = (length - kHeaderBytes) / (kRecordHeaderBytes + kStatsBytes);
    if (stored > fits)
        BinBlockFault("more bins counted than the block holds", 0, length);
    // An excessive count is cut, not refused: 9 stored with room for 5 tries 5.
    const uint32_t count = stored < fits ? stored : fits;
    unsigned int at = kHeaderBytes;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (length - at < kRecordHeaderBytes)
        {
            BinBlockFault("a record header runs past the end", at, length);
            break;
        }
        const unsigned int binNumber = Big16(block + at);
        const unsigned int recordSize = Big16(block + at + 2);
        if (recordSize < kStatsBytes)
        {
            BinBlockFault("a record is shorter than its stats", at, length);
            break;
        }
        // Subtracting from the length cannot wrap, since the header check above left at least that
        // many bytes.
        if (recordSize > length - at - kRecordHeaderBytes)
        {
            BinBlockFault("a record runs past the end", at, length);
            break;
        }
        take(context, binNumber, block + at + kRecordHeaderBytes);
        // Advances by the stored size, not kStatsBytes, so extra bytes after the known stats are
        // skipped.
        at += kRecordHeaderBytes + recordSize;
    }
    return at;
}
} // namespace GRaceBinProgress
