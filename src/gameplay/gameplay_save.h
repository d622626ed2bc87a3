#pragma once
// The gameplay block of the profile save, which GManager writes with SaveGameplayData and reads
// with LoadGameplayData (16,384 bytes in the profile). Bytes 0-15 hold the MD5 digest of bytes 16
// to the end; the header follows to byte 60, zeros to byte 128, then the sections in a fixed
// order, each starting on a 16-byte boundary of the block: the persistent object-state blocks,
// the 8 script timers, the tracked values, the milestones, the speed traps, the 512 hiding-spot
// flags, the bins' progress, the pending text messages and the two free-roam start markers.
// Every field is a big-endian word (the console's processor order, which saves keep), written
// and read one by one; bools are 32-bit words. The block is outside input: MeasureGameplayBlock
// places every section against the block's end before the manager restores anything.
#include "gameplay/gmilestone.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/milestone_type_info.h"

#include <cstdint>

struct SavedGameplayDataHeader
{
    static constexpr unsigned int kBytes = 60;
    static constexpr unsigned int kDigestBytes = 16;
    static constexpr unsigned int kDataStart = 128; // bytes kBytes to kDataStart are zero
    static constexpr uint32_t kMagic = 0x656D6147;
    static constexpr uint32_t kVersion = 8;

    uint32_t mMagic = kMagic;
    uint32_t mVersion = kVersion;
    uint32_t mNumPersistent = 0;
    uint32_t mNumSavedTimers = 0;
    uint32_t mNumMilestoneTypes = 0;
    uint32_t mNumMilestoneRecords = 0;
    uint32_t mNumSpeedTrapRecords = 0;
    uint32_t mNumUnlockedGates = 0; // always 0; not read
    uint32_t mNumHidingSpotFlags = 0;
    uint32_t mNumBytesBinStats = 0;
    uint32_t mNumPendingSMS = 0;

    // The fields after the digest, at byte kDigestBytes of the block.
    void Write(unsigned char *block) const;
    void Read(const unsigned char *block);
};

// Where a block's sections lie, each an offset from the block's start and its count of records
// (bytes for the hiding spots and the bins' progress).
struct GameplaySaveSections
{
    struct Span
    {
        unsigned int mAt = 0;
        unsigned int mCount = 0;
    };

    static constexpr unsigned int kObjectStateHeaderBytes = 8; // key, size
    static constexpr unsigned int kTimerBytes = 32;
    static constexpr unsigned int kTrackedValueBytes = 16;
    static constexpr unsigned int kMilestoneBytes = 20;
    static constexpr unsigned int kSpeedTrapBytes = 20;
    static constexpr unsigned int kHidingSpotBytes = 64; // the section's room, whatever the flag count
    static constexpr unsigned int kSMSBytes = 4;
    static constexpr unsigned int kMarkerBytes = 4;

    Span mPersistent;
    Span mTimers;
    Span mTrackedValues;
    Span mMilestones;
    Span mSpeedTraps;
    Span mHidingSpots;
    Span mBins;
    Span mPendingSMS;
    unsigned int mStartMarkerAt = 0;
    unsigned int mSafeHouseMarkerAt = 0;
    unsigned int mEnd = 0; // the first byte after the last section
};

// A position in a block of a given size that moves only within it: Take hands out the offset of
// the next bytes, Align moves to the next multiple of 16; each fails, leaving the cursor where it
// was, when the block's end would be passed.
class GameplaySaveCursor
{
  public:
    explicit GameplaySaveCursor(unsigned int size, unsigned int at = SavedGameplayDataHeader::kDataStart)
        : mSize(size), mAt(at)
    {
    }
    bool Take(uint64_t bytes, unsigned int *at);
    bool Align();
    unsigned int At() const { return mAt; }
    unsigned int Left() const { return mSize - mAt; }

  private:
    unsigned int mSize;
    unsigned int mAt;
};

// Places the sections of a block of size bytes whose header reads so; false (with a report naming
// the section and its offset) when one would pass the block's end. Counts are kept as stored: the
// caller reads no more of a section than its table holds.
bool MeasureGameplayBlock(const unsigned char *block, unsigned int size, const SavedGameplayDataHeader &header,
                          GameplaySaveSections &out);

// The digest of bytes kDigestBytes to size - 1, written at byte 0 or compared with it; a block of
// kDigestBytes or fewer has none (nothing is written, the check fails).
void StampGameplayBlock(unsigned char *block, unsigned int size);
bool CheckGameplayBlockDigest(const unsigned char *block, unsigned int size);

// The bytes an object-state block of size data bytes takes in the section: its 8-byte header and
// data, rounded up to 16.
uint64_t SavedObjectStateFootprint(uint32_t size);

// The records of the sections, field by field.
void WriteSavedTrackedValue(unsigned char *out, const MilestoneTypeInfo &record);
MilestoneTypeInfo ReadSavedTrackedValue(const unsigned char *in);
void WriteSavedMilestone(unsigned char *out, const GMilestone &record);
GMilestone ReadSavedMilestone(const unsigned char *in);
void WriteSavedSpeedTrap(unsigned char *out, const GSpeedTrap &record);
GSpeedTrap ReadSavedSpeedTrap(const unsigned char *in);

// Big-endian words and floats of the block.
void PutSaveWord(unsigned char *out, uint32_t value);
uint32_t GetSaveWord(const unsigned char *in);
void PutSaveFloat(unsigned char *out, float value);
float GetSaveFloat(const unsigned char *in);
