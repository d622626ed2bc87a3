/*
 * Converts gameplay save data between memory and a big-endian byte block, and works out where each
 * section of a block lies before it is read. MeasureGameplayBlock walks one cursor through the
 * sections in their stored order, so each section's place depends on the sizes of those before it,
 * and the first section that passes the end stops the walk. An MD5 over everything after the
 * digest bytes fills the start of the block. The record functions use fixed byte offsets, and each
 * writer must match its reader.
 */
#include "gameplay/gameplay_save.h"

#include "base/bprintf.h"
#include "data/md5.h"

#include <cstring>

namespace
{
// Must stay a power of two, because the rounding below masks with kAlignment - 1.
constexpr unsigned int kAlignment = 16;

// Keeps only the low 16 bits of value; PutSaveWord relies on this when it passes the whole word
// for its lower half.
void PutSaveHalf(unsigned char *out, uint32_t value)
{
    out[0] = static_cast<unsigned char>(value >> 8);
    out[1] = static_cast<unsigned char>(value);
}

uint16_t GetSaveHalf(const unsigned char *in)
{
    return static_cast<uint16_t>(in[0] << 8 | in[1]);
}

// The one failure path of the block's reader: which section passed the end, and where.
bool SectionFault(const char *section, unsigned int offset, unsigned int size)
{
    bReleasePrintf("GManager: gameplay save block: the %s at byte %d pass the end of %d bytes; not loaded\n", section,
                   static_cast<int>(offset), static_cast<int>(size));
    return false;
}

// Takes count records of bytes each as one section.
bool TakeRecords(GameplaySaveCursor &cursor, uint32_t count, unsigned int bytes, GameplaySaveSections::Span &span)
{
    // The count is set even when the take fails, but mAt only on success, so a span means
    // something only after true. The product is made in 64 bits: 0x10000000 records of 16 bytes
    // would wrap to 0 in 32 bits and seem to fit.
    span.mCount = count;
    return cursor.Take(static_cast<uint64_t>(count) * bytes, &span.mAt);
}

// Object states vary in length, so the span holds only the start and the number of records;
// finding a later one means stepping over each earlier one by its footprint. A huge count cannot
// run long, since every pass takes at least a header's bytes or fails.
bool MeasurePersistent(const unsigned char *block, unsigned int size, uint32_t count, GameplaySaveCursor &cursor,
                       GameplaySaveSections::Span &span)
{
    span.mAt = cursor.At();
    span.mCount = count;
    for (uint32_t i = 0; i < count; ++i)
    {
        // The block's size word must be inside before it is read.
        const unsigned int at = cursor.At();
        unsigned int taken;
        if (cursor.Left() < GameplaySaveSections::kObjectStateHeaderBytes ||
            !cursor.Take(SavedObjectStateFootprint(GetSaveWord(block + at + 4)), &taken))
            return SectionFault("object-state blocks", at, size);
    }
    return cursor.Align() || SectionFault("object-state blocks", cursor.At(), size);
}

bool MeasureTables(const SavedGameplayDataHeader &header, unsigned int size, GameplaySaveCursor &cursor,
                   GameplaySaveSections &out)
{
    using S = GameplaySaveSections;
    // No Align follows the timers, unlike the tables after them: tracked values start on the very
    // byte where the timers end. A failed take leaves the cursor in place, so the fault reports
    // the section's start, while a failed Align reports the end of its records.
    if (!TakeRecords(cursor, header.mNumSavedTimers, S::kTimerBytes, out.mTimers))
        return SectionFault("timers", cursor.At(), size);
    if (!TakeRecords(cursor, header.mNumMilestoneTypes, S::kTrackedValueBytes, out.mTrackedValues) || !cursor.Align())
        return SectionFault("tracked values", cursor.At(), size);
    if (!TakeRecords(cursor, header.mNumMilestoneRecords, S::kMilestoneBytes, out.mMilestones) || !cursor.Align())
        return SectionFault("milestones", cursor.At(), size);
    if (!TakeRecords(cursor, header.mNumSpeedTrapRecords, S::kSpeedTrapBytes, out.mSpeedTraps) || !cursor.Align())
        return SectionFault("speed traps", cursor.At(), size);
    return true;
}

bool MeasureTail(const SavedGameplayDataHeader &header, unsigned int size, GameplaySaveCursor &cursor,
                 GameplaySaveSections &out)
{
    using S = GameplaySaveSections;
    // The flags take their whole room whatever their count; the count says how much of it is read.
    const uint64_t flagBytes = (static_cast<uint64_t>(header.mNumHidingSpotFlags) + 7) / 8;
    // Here mCount is in bytes, not flags: 9 flags give (9 + 7) / 8 = 2. A larger header count is
    // cut to the section's room, so a reader going by mCount stays inside it.
    out.mHidingSpots.mCount =
        static_cast<unsigned int>(flagBytes < S::kHidingSpotBytes ? flagBytes : S::kHidingSpotBytes);
    if (!cursor.Take(S::kHidingSpotBytes, &out.mHidingSpots.mAt) || !cursor.Align())
        return SectionFault("hiding spots", cursor.At(), size);
    // The bin section is placed by the header's count, checked here against the block before anything
    // is restored, not by the length the race database reads back (known only while restoring); the
    // save writes that length as the count, so the two agree for every block the game writes.
    if (!TakeRecords(cursor, header.mNumBytesBinStats, 1, out.mBins) || !cursor.Align())
        return SectionFault("bin progress", cursor.At(), size);
    if (!TakeRecords(cursor, header.mNumPendingSMS, S::kSMSBytes, out.mPendingSMS) || !cursor.Align())
        return SectionFault("text messages", cursor.At(), size);
    if (!cursor.Take(S::kMarkerBytes, &out.mStartMarkerAt) || !cursor.Align() ||
        !cursor.Take(S::kMarkerBytes, &out.mSafeHouseMarkerAt))
        return SectionFault("start markers", cursor.At(), size);
    // The second marker is not padded, so mEnd is the byte right after it and need not be a
    // multiple of 16.
    out.mEnd = cursor.At();
    return true;
}
} // namespace

// --- words ---

void PutSaveWord(unsigned char *out, uint32_t value)
{
    // High half first: 0x12345678 is stored as 12 34 56 78, whatever the byte order of the
    // machine.
    PutSaveHalf(out, value >> 16);
    PutSaveHalf(out + 2, value);
}

uint32_t GetSaveWord(const unsigned char *in)
{
    return static_cast<uint32_t>(GetSaveHalf(in)) << 16 | GetSaveHalf(in + 2);
}

void PutSaveFloat(unsigned char *out, float value)
{
    // The float's bit pattern is copied, not its value converted, so it comes back exactly: 1.0f
    // is 0x3F800000, stored as 3F 80 00 00.
    uint32_t bits;
    memcpy(&bits, &value, sizeof(bits));
    PutSaveWord(out, bits);
}

float GetSaveFloat(const unsigned char *in)
{
    const uint32_t bits = GetSaveWord(in);
    float value;
    memcpy(&value, &bits, sizeof(value));
    return value;
}

// --- header ---

void SavedGameplayDataHeader::Write(unsigned char *block) const
{
    // The order of this list is the stored layout, and Read must name the same fields in the same
    // order. The magic lands at byte 16 and the last count at byte 56. The digest bytes are left
    // untouched here.
    const uint32_t fields[] = {mMagic,
                               mVersion,
                               mNumPersistent,
                               mNumSavedTimers,
                               mNumMilestoneTypes,
                               mNumMilestoneRecords,
                               mNumSpeedTrapRecords,
                               mNumUnlockedGates,
                               mNumHidingSpotFlags,
                               mNumBytesBinStats,
                               mNumPendingSMS};
    static_assert(kDigestBytes + sizeof(fields) == kBytes, "the header's words end at byte 60");
    for (unsigned int i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i)
        PutSaveWord(block + kDigestBytes + 4 * i, fields[i]);
}

// Checks neither the block's length nor the values read: the caller must supply at least kBytes
// bytes and judge the magic and version itself.
void SavedGameplayDataHeader::Read(const unsigned char *block)
{
    uint32_t *fields[] = {&mMagic,
                          &mVersion,
                          &mNumPersistent,
                          &mNumSavedTimers,
                          &mNumMilestoneTypes,
                          &mNumMilestoneRecords,
                          &mNumSpeedTrapRecords,
                          &mNumUnlockedGates,
                          &mNumHidingSpotFlags,
                          &mNumBytesBinStats,
                          &mNumPendingSMS};
    for (unsigned int i = 0; i < sizeof(fields) / sizeof(fields[0]); ++i)
        *fields[i] = GetSaveWord(block + kDigestBytes + 4 * i);
}

// --- layout ---

bool GameplaySaveCursor::Take(uint64_t bytes, unsigned int *at)
{
    // The first test keeps mSize - mAt from wrapping below zero. Comparing against what is left,
    // rather than adding to mAt, also means a huge request cannot overflow. On failure neither *at
    // nor the cursor changes.
    if (mAt > mSize || bytes > mSize - mAt)
        return false;
    *at = mAt;
    mAt += static_cast<unsigned int>(bytes);
    return true;
}

bool GameplaySaveCursor::Align()
{
    // Rounds up to the next multiple of 16: 60 becomes 75 masked to 64, and 64 stays 64. The
    // padding must lie inside the block too, or the call fails.
    const uint64_t aligned = (static_cast<uint64_t>(mAt) + kAlignment - 1) & ~static_cast<uint64_t>(kAlignment - 1);
    if (aligned > mSize)
        return false;
    mAt = static_cast<unsigned int>(aligned);
    return true;
}

// The result is 64 bits wide so that a size word near the 32-bit limit gives a large footprint,
// which Take refuses, instead of wrapping to a small one.
uint64_t SavedObjectStateFootprint(uint32_t size)
{
    return (static_cast<uint64_t>(size) + GameplaySaveSections::kObjectStateHeaderBytes + kAlignment - 1) &
           ~static_cast<uint64_t>(kAlignment - 1);
}

bool MeasureGameplayBlock(const unsigned char *block, unsigned int size, const SavedGameplayDataHeader &header,
                          GameplaySaveSections &out)
{
    // Clears results of an earlier call. After a false return, out may be partly filled and must
    // not be used.
    out = GameplaySaveSections();
    if (size < SavedGameplayDataHeader::kDataStart)
        return SectionFault("header", 0, size);
    GameplaySaveCursor cursor(size);
    return MeasurePersistent(block, size, header.mNumPersistent, cursor, out.mPersistent) &&
           MeasureTables(header, size, cursor, out) && MeasureTail(header, size, cursor, out);
}

// --- digest ---

namespace
{
// Null for a block with no byte after the digest.
const uint8_t *BlockDigest(const unsigned char *block, unsigned int size, MD5 &digest)
{
    // Also keeps the subtraction below from wrapping for a block shorter than the digest. The MD5
    // object is the caller's, so it is still alive when the returned bytes are read.
    if (size <= SavedGameplayDataHeader::kDigestBytes)
        return nullptr;
    digest.Update(block + SavedGameplayDataHeader::kDigestBytes,
                  static_cast<int>(size - SavedGameplayDataHeader::kDigestBytes));
    return digest.GetRaw();
}
} // namespace

// Must come last when a block is built: the digest covers the header words and all data, so any
// later change there makes the check fail. A block too short to have data is left as it was,
// without a report.
void StampGameplayBlock(unsigned char *block, unsigned int size)
{
    MD5 digest;
    if (const uint8_t *raw = BlockDigest(block, size, digest))
        memcpy(block, raw, SavedGameplayDataHeader::kDigestBytes);
}

bool CheckGameplayBlockDigest(const unsigned char *block, unsigned int size)
{
    MD5 digest;
    const uint8_t *raw = BlockDigest(block, size, digest);
    // A block with nothing after the digest counts as a mismatch.
    return raw != nullptr && memcmp(block, raw, SavedGameplayDataHeader::kDigestBytes) == 0;
}

// --- records ---

void WriteSavedTrackedValue(unsigned char *out, const MilestoneTypeInfo &record)
{
    // Fills 16 bytes; the caller provides the room, as none of the record functions checks bounds.
    PutSaveWord(out, record.mTypeKey);
    PutSaveFloat(out + 4, record.mLastKnownValue);
    PutSaveFloat(out + 8, record.mBestValue);
    PutSaveWord(out + 12, record.mFlags);
}

MilestoneTypeInfo ReadSavedTrackedValue(const unsigned char *in)
{
    MilestoneTypeInfo record;
    record.mTypeKey = GetSaveWord(in);
    record.mLastKnownValue = GetSaveFloat(in + 4);
    record.mBestValue = GetSaveFloat(in + 8);
    record.mFlags = GetSaveWord(in + 12);
    return record;
}

void WriteSavedMilestone(unsigned char *out, const GMilestone &record)
{
    PutSaveWord(out, record.mTypeKey);
    PutSaveWord(out + 4, record.mChallengeKey);
    // State and flags take one byte each and the bin number two, so together they fill one word
    // and the floats start at byte 12; the record is 20 bytes.
    out[8] = record.mState;
    out[9] = record.mFlags;
    PutSaveHalf(out + 10, record.mBinNumber);
    PutSaveFloat(out + 12, record.mRequiredValue);
    PutSaveFloat(out + 16, record.mRecordedValue);
}

GMilestone ReadSavedMilestone(const unsigned char *in)
{
    GMilestone record;
    record.mTypeKey = GetSaveWord(in);
    record.mChallengeKey = GetSaveWord(in + 4);
    record.mState = in[8];
    record.mFlags = in[9];
    record.mBinNumber = GetSaveHalf(in + 10);
    record.mRequiredValue = GetSaveFloat(in + 12);
    record.mRecordedValue = GetSaveFloat(in + 16);
    return record;
}

void WriteSavedSpeedTrap(unsigned char *out, const GSpeedTrap &record)
{
    // Flags are a half word here, not a byte as in a milestone, and come before the keys. This
    // record is also 20 bytes, but the two layouts are not interchangeable.
    PutSaveHalf(out, record.mFlags);
    PutSaveHalf(out + 2, record.mBinNumber);
    PutSaveWord(out + 4, record.mSpeedTrapKey);
    PutSaveWord(out + 8, record.mCameraMarkerKey);
    PutSaveFloat(out + 12, record.mRequiredValue);
    PutSaveFloat(out + 16, record.mRecordedValue);
}

GSpeedTrap ReadSavedSpeedTrap(const unsigned char *in)
{
    GSpeedTrap record;
    record.mFlags = GetSaveHalf(in);
    record.mBinNumber = GetSaveHalf(in + 2);
    record.mSpeedTrapKey = GetSaveWord(in + 4);
    record.mCameraMarkerKey = GetSaveWord(in + 8);
    record.mRequiredValue = GetSaveFloat(in + 12);
    record.mRecordedValue = GetSaveFloat(in + 16);
    return record;
}
