// The gameplay manager's part of the profile save: the block written from its state, read back
// into it, and the reset to a new profile's state.
#include "gameplay/gmanager.h"

#include "attrib/database.h"
#include "base/bprintf.h"
#include "gameplay/gactivity.h"
#include "gameplay/gameplay_save.h"
#include "gameplay/race_database_entry.h"

#include <cstring>
#include <vector>

namespace
{
using Sections = GameplaySaveSections;

// --- writing: each step false when its section does not fit ---

bool WritePersistent(const std::map<unsigned int, GManager::ObjectStateBlockHeader *> &blocks, unsigned char *block,
                     GameplaySaveCursor &cursor)
{
    // Each block is stored as key, size and payload, one after the other. The size has to be
    // stored because ReadPersistent steps from block to block with it.
    for (const auto &entry : blocks)
    {
        const GManager::ObjectStateBlockHeader *header = entry.second;
        unsigned int at;
        if (!cursor.Take(SavedObjectStateFootprint(header->mSize), &at))
            return false;
        PutSaveWord(block + at, header->mKey);
        PutSaveWord(block + at + 4, header->mSize);
        // The payload lies directly behind the header in memory, so header + 1 is its first byte.
        memcpy(block + at + Sections::kObjectStateHeaderBytes, header + 1, header->mSize);
    }
    return cursor.Align();
}

bool WriteTimers(const GManager &manager, unsigned char *block, GameplaySaveCursor &cursor, uint32_t &count)
{
    // The array holds the full number of timers, while count reports how many were saved and goes
    // into the save header through the reference.
    SavedTimerInfo timers[GManager::kNumTimers];
    count = manager.SaveTimerInfo(timers);
    unsigned int at;
    // Widening before the multiplication keeps a large count from wrapping to a small size that
    // would seem to fit.
    if (!cursor.Take(static_cast<uint64_t>(count) * Sections::kTimerBytes, &at))
        return false;
    for (unsigned int i = 0; i < count; ++i)
        timers[i].Write(block + at + i * Sections::kTimerBytes);
    return true;
}

// A table's records, each written by write, then the padding.
template <class Record>
bool WriteRecords(const std::vector<Record> &records, unsigned int bytes,
                  void (*write)(unsigned char *, const Record &), unsigned char *block, GameplaySaveCursor &cursor)
{
    unsigned int at;
    if (!cursor.Take(static_cast<uint64_t>(records.size()) * bytes, &at))
        return false;
    for (size_t i = 0; i < records.size(); ++i)
        write(block + at + i * bytes, records[i]);
    return cursor.Align();
}

bool WriteTables(const GManager &manager, unsigned char *block, GameplaySaveCursor &cursor,
                 SavedGameplayDataHeader &header)
{
    // Each vector is sized from the table first, then trimmed to the number really copied, so the
    // header counts and the written records agree.
    std::vector<MilestoneTypeInfo> tracked(manager.GetNumMilestoneTypes());
    tracked.resize(manager.SaveMilestoneInfo(tracked.data()));
    std::vector<GMilestone> milestones(manager.GetNumMilestones());
    milestones.resize(manager.SaveMilestones(milestones.data()));
    std::vector<GSpeedTrap> traps(manager.GetNumSpeedTraps());
    traps.resize(manager.SaveSpeedTraps(traps.data()));
    header.mNumMilestoneTypes = static_cast<uint32_t>(tracked.size());
    header.mNumMilestoneRecords = static_cast<uint32_t>(milestones.size());
    header.mNumSpeedTrapRecords = static_cast<uint32_t>(traps.size());
    // This order is the layout of the block. A section that does not fit stops the chain, and the
    // caller then clears the buffer.
    return WriteRecords(tracked, Sections::kTrackedValueBytes, &WriteSavedTrackedValue, block, cursor) &&
           WriteRecords(milestones, Sections::kMilestoneBytes, &WriteSavedMilestone, block, cursor) &&
           WriteRecords(traps, Sections::kSpeedTrapBytes, &WriteSavedSpeedTrap, block, cursor);
}

bool WriteHidingSpots(const GManager &manager, unsigned char *block, GameplaySaveCursor &cursor)
{
    unsigned int at;
    if (!cursor.Take(Sections::kHidingSpotBytes, &at))
        return false;
    for (unsigned int word = 0; word < GManager::kNumHidingSpots / 32; ++word)
    {
        uint32_t bits = 0;
        // Spot 37 lands in word 1, bit 5, because 1 * 32 + 5 is 37. RestoreSaveSections copies the
        // words back whole, so this bit order has to match the one in mHidingSpotFound.
        for (unsigned int bit = 0; bit < 32; ++bit)
            bits |= manager.GetHidingSpotFound(word * 32 + bit) ? 1u << bit : 0u;
        PutSaveWord(block + at + 4 * word, bits);
    }
    return cursor.Align();
}

// No race database, no bins: the section is empty.
bool WriteBins(unsigned char *block, GameplaySaveCursor &cursor, uint32_t &length)
{
    length = 0;
    if (GRaceDatabase::mObj != nullptr)
    {
        // The bins are written straight into the block, limited by the space left, and only then
        // claimed from the cursor, because their length is not known beforehand. A length of 0
        // from an existing database counts as failure.
        length = GRaceDatabase::mObj->SerializeBins(block + cursor.At(), cursor.Left());
        unsigned int at;
        if (length == 0 || !cursor.Take(length, &at))
            return false;
    }
    return cursor.Align();
}

bool WritePendingSMS(const GManager &manager, unsigned char *block, GameplaySaveCursor &cursor, uint32_t &count)
{
    // Sized from the pending list, as SaveSMSInfo is given no capacity.
    std::vector<int> ids(manager.GetPendingSMS().size());
    count = manager.SaveSMSInfo(ids.data());
    unsigned int at;
    if (!cursor.Take(static_cast<uint64_t>(count) * Sections::kSMSBytes, &at))
        return false;
    for (unsigned int i = 0; i < count; ++i)
        PutSaveWord(block + at + i * Sections::kSMSBytes, static_cast<uint32_t>(ids[i]));
    return cursor.Align();
}

bool WriteMarkers(const GManager &manager, unsigned char *block, GameplaySaveCursor &cursor)
{
    unsigned int first;
    unsigned int second;
    // Both places are claimed before either marker is written. Each marker is taken separately
    // with an alignment between them, so the reader keeps a separate offset for each.
    if (!cursor.Take(Sections::kMarkerBytes, &first) || !cursor.Align() ||
        !cursor.Take(Sections::kMarkerBytes, &second))
        return false;
    PutSaveWord(block + first, manager.GetFreeRoamStartMarker());
    PutSaveWord(block + second, manager.GetFreeRoamFromSafeHouseStartMarker());
    return true;
}

// --- reading: the sections were measured, only the tables' capacities are minded here ---

void ReadPersistent(GManager &manager, const unsigned char *block, const Sections::Span &span)
{
    // The position advances by the same footprint WritePersistent claimed, so both sides have to
    // use SavedObjectStateFootprint or every block after the first is misread.
    unsigned int at = span.mAt;
    for (unsigned int i = 0; i < span.mCount; ++i)
    {
        const uint32_t key = GetSaveWord(block + at);
        const uint32_t size = GetSaveWord(block + at + 4);
        // A block the buffer cannot take is skipped; the position stays in step.
        if (unsigned char *data = manager.AllocObjectStateBlock(key, size, true))
            memcpy(data, block + at + Sections::kObjectStateHeaderBytes, size);
        at += static_cast<unsigned int>(SavedObjectStateFootprint(size));
    }
}

void ReadTimers(GManager &manager, const unsigned char *block, const Sections::Span &span)
{
    SavedTimerInfo timers[GManager::kNumTimers];
    // The count comes from the save, so it is limited to what the local array can hold; further
    // timers are ignored.
    const unsigned int count = span.mCount < GManager::kNumTimers ? span.mCount : GManager::kNumTimers;
    for (unsigned int i = 0; i < count; ++i)
        timers[i].Read(block + span.mAt + i * Sections::kTimerBytes);
    manager.LoadTimerInfo(timers, count);
}

template <class Record>
std::vector<Record> ReadRecords(const unsigned char *block, const Sections::Span &span, unsigned int bytes,
                                Record (*read)(const unsigned char *))
{
    std::vector<Record> records;
    records.reserve(span.mCount);
    for (unsigned int i = 0; i < span.mCount; ++i)
        records.push_back(read(block + span.mAt + i * bytes));
    return records;
}

void ReadTables(GManager &manager, const unsigned char *block, const Sections &sections)
{
    // Records are matched by key; those the tables lack are skipped.
    const auto tracked =
        ReadRecords(block, sections.mTrackedValues, Sections::kTrackedValueBytes, &ReadSavedTrackedValue);
    // LoadMilestoneInfo rebuilds the tracked types itself before it applies the records, so an
    // empty section still leaves fresh entries.
    manager.LoadMilestoneInfo(tracked.data(), static_cast<unsigned int>(tracked.size()));
    const auto milestones = ReadRecords(block, sections.mMilestones, Sections::kMilestoneBytes, &ReadSavedMilestone);
    manager.LoadMilestones(milestones.data(), static_cast<unsigned int>(milestones.size()));
    const auto traps = ReadRecords(block, sections.mSpeedTraps, Sections::kSpeedTrapBytes, &ReadSavedSpeedTrap);
    manager.LoadSpeedTraps(traps.data(), static_cast<unsigned int>(traps.size()));
}

void ReadPendingSMS(GManager &manager, const unsigned char *block, const Sections::Span &span)
{
    std::vector<int> ids;
    ids.reserve(span.mCount);
    // The cast reverses the one in WritePendingSMS, so a negative id comes back unchanged.
    for (unsigned int i = 0; i < span.mCount; ++i)
        ids.push_back(static_cast<int>(GetSaveWord(block + span.mAt + i * Sections::kSMSBytes)));
    manager.LoadSMSInfo(ids.data(), static_cast<unsigned int>(ids.size()));
}

// The one report of a refused block; the caller ignores the result and the state stays.
bool RefuseBlock(const char *why)
{
    bReleasePrintf("GManager: gameplay save block refused: %s\n", why);
    return false;
}
} // namespace

void GManager::ResetAllGameplayData()
{
    // Both maps are emptied before the storage is compacted, so no old block is still listed when
    // DefragObjectStateStorage runs.
    mSessionStateBlocks.clear();
    mPersistentStateBlocks.clear();
    DefragObjectStateStorage();
    ResetMilestoneTrackingInfo();
    // The tables are initialised again rather than allocated. When a save is loaded afterwards,
    // records it lacks therefore show the vault's starting state, not that of the previous
    // profile.
    ResetMilestones();
    ResetSpeedTraps();
    memset(mHidingSpotFound, 0, sizeof(mHidingSpotFound));
    ResetTimers();
    mStartFreeRoamFromSafeHouse = false;
    mFreeRoamStartMarker = 0;
    mOverrideFreeRoamStartMarker = 0;
    mFreeRoamFromSafeHouseStartMarker = 0;
    mPendingSMS.clear();
}

bool GManager::SaveGameplayData(unsigned char *buffer, unsigned int size)
{
    // Clearing the whole buffer gives the padding and the unused tail fixed contents, so the same
    // state does not produce different bytes.
    memset(buffer, 0, size);
    // The persistent blocks take the activities' variables as they are now.
    for (GObjectIterator<GActivity> it(GRuntimeInstance::kFlag_Valid); it.IsValid(); it.Advance())
        it.GetInstance()->SerializeVars(false);
    if (size < SavedGameplayDataHeader::kDataStart)
        return false;
    SavedGameplayDataHeader header;
    // The sections go first because writing them fills in the header's counts.
    if (!WriteSaveSections(buffer, size, header))
    {
        // Nothing half-written stays behind, and a zero digest never loads.
        memset(buffer, 0, size);
        bReleasePrintf("GManager: the gameplay state does not fit a save block of %d bytes\n", static_cast<int>(size));
        return false;
    }
    header.Write(buffer);
    // The stamp comes after the last write to the buffer; a byte changed later would make the
    // digest check in LoadGameplayData fail.
    StampGameplayBlock(buffer, size);
    return true;
}

// Writes nothing into the header's place in the block; it only fills the header object, which
// SaveGameplayData writes once every section has fitted.
bool GManager::WriteSaveSections(unsigned char *block, unsigned int size, SavedGameplayDataHeader &header) const
{
    GameplaySaveCursor cursor(size);
    header.mNumPersistent = static_cast<uint32_t>(mPersistentStateBlocks.size());
    header.mNumHidingSpotFlags = kNumHidingSpots;
    return WritePersistent(mPersistentStateBlocks, block, cursor) &&
           WriteTimers(*this, block, cursor, header.mNumSavedTimers) && WriteTables(*this, block, cursor, header) &&
           WriteHidingSpots(*this, block, cursor) && WriteBins(block, cursor, header.mNumBytesBinStats) &&
           WritePendingSMS(*this, block, cursor, header.mNumPendingSMS) && WriteMarkers(*this, block, cursor);
}

bool GManager::LoadGameplayData(const unsigned char *buffer, unsigned int size)
{
    // Every check runs before the reset below, so a refused block leaves the current state as it
    // was. The size comes first, since reading the header needs that many bytes.
    if (size < SavedGameplayDataHeader::kDataStart)
        return RefuseBlock("too small");
    if (!CheckGameplayBlockDigest(buffer, size))
        return RefuseBlock("its digest does not match");
    SavedGameplayDataHeader header;
    header.Read(buffer);
    if (header.mMagic != SavedGameplayDataHeader::kMagic)
        return RefuseBlock("not a gameplay block");
    if (header.mVersion < SavedGameplayDataHeader::kVersion)
        return RefuseBlock("an older version");
    GameplaySaveSections sections;
    // The measured spans are what the Read functions rely on; they do not compare their offsets
    // with the block size again.
    if (!MeasureGameplayBlock(buffer, size, header, sections))
        return false;
    // The reset has to precede the restore: the restore adds state blocks and overwrites matching
    // records, so anything the save does not mention would otherwise remain from the old profile.
    ResetAllGameplayData();
    RestoreSaveSections(buffer, sections);
    return true;
}

void GManager::RestoreSaveSections(const unsigned char *block, const GameplaySaveSections &sections)
{
    ReadPersistent(*this, block, sections.mPersistent);
    ReadTimers(*this, block, sections.mTimers);
    ReadTables(*this, block, sections);
    // The zeroed copy covers a section shorter than the full set: with 4 bytes saved, word 0 is
    // restored and the spots of all later words read as not found.
    unsigned char flags[GameplaySaveSections::kHidingSpotBytes] = {};
    memcpy(flags, block + sections.mHidingSpots.mAt, sections.mHidingSpots.mCount);
    for (unsigned int word = 0; word < kNumHidingSpots / 32; ++word)
        mHidingSpotFound[word] = GetSaveWord(flags + 4 * word);
    // An empty section means the save was made without a race database, so the present bins are
    // left alone.
    if (GRaceDatabase::mObj != nullptr && sections.mBins.mCount != 0)
        GRaceDatabase::mObj->DeserializeBins(block + sections.mBins.mAt, sections.mBins.mCount);
    ReadPendingSMS(*this, block, sections.mPendingSMS);
    // A marker is taken only when it names a gameplay collection; otherwise the reset's 0 stays.
    const uint32_t start = GetSaveWord(block + sections.mStartMarkerAt);
    // Each marker is checked by itself, so an unknown key for one does not discard the other.
    const uint32_t safeHouse = GetSaveWord(block + sections.mSafeHouseMarkerAt);
    if (mGameplayClass != nullptr && mGameplayClass->GetCollection(start) != nullptr)
        mFreeRoamStartMarker = start;
    if (mGameplayClass != nullptr && mGameplayClass->GetCollection(safeHouse) != nullptr)
        mFreeRoamFromSafeHouseStartMarker = safeHouse;
}
