/*
 * Builds the tables of career bins, races and race scores from the gameplay attribute collections,
 * and keeps the scores and bin progress up to date. Bins and races are built before the score
 * table, whose size is the number of static races. Bins name their races by collection key; the
 * database turns that key into an event hash, and the hash finds the score record. When a race is
 * completed, its record is flagged first and the bins then recount their wins from those flags.
 * Custom races are held apart in a fixed set of slots, and one of them can be the start-up race,
 * whose destruction is put off while it holds that role.
 */
#include "attrib/attrib_classes.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "base/bprintf.h"
#include "base/memory_pool.h"
#include "gameplay/gactivity.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmilestone.h"
#include "gameplay/gspeed_trap.h"
#include "gameplay/gvault.h"
#include "gameplay/race_database_entry.h"
#include "main/region_load.h"
#include "world/road_network.h"
#include "world/wcollision_assets.h"

#include <cstring>
#include <new>

namespace
{
// Keys are hashed once here, so lookups and parent tests compare integers. The strings must match
// the names used in the gameplay data exactly.
const uint32_t kRaceKey = Attrib::StringToKey("race");
const uint32_t kRaceBinKey = Attrib::StringToKey("race_bin");
const uint32_t kGameplayVaultKey = Attrib::StringToKey("gameplayvault");
const uint32_t kTemplateAttribKey = Attrib::StringToKey("Template");
const uint32_t kBinIndexKey = Attrib::StringToKey("BinIndex");
const uint32_t kBaseOpenWorldHeatKey = Attrib::StringToKey("BaseOpenWorldHeat");
const uint32_t kMaxOpenWorldHeatKey = Attrib::StringToKey("MaxOpenWorldHeat");
const uint32_t kScaleOpenWorldHeatKey = Attrib::StringToKey("ScaleOpenWorldHeat");
const uint32_t kBossRacesKey = Attrib::StringToKey("BossRaces");
const uint32_t kWorldRacesKey = Attrib::StringToKey("WorldRaces");
const uint32_t kBaselineUnlocksKey = Attrib::StringToKey("BaselineUnlocks");
const uint32_t kBarriersKey = Attrib::StringToKey("Barriers");
const uint32_t kRequiredBountyKey = Attrib::StringToKey("RequiredBounty");
const uint32_t kRequiredChallengesKey = Attrib::StringToKey("RequiredChallenges");
const uint32_t kRequiredRacesWonKey = Attrib::StringToKey("RequiredRacesWon");

// The score table's block: pool 0, 32-byte aligned.
constexpr int kScoreTableAllocParams = MAIN_MEMORY_POOL | (32 << ALLOC_ALIGNMENT_SHIFT);

// The read is an unchecked cast: the size is passed along but the type is not, so T must be the
// type the attribute is stored as. The result refers to the attribute's own storage, not to a
// copy.
template <typename T>
const T &ReadValue(const Attrib::Instance &record, uint32_t key, unsigned int index = 0)
{
    return *static_cast<const T *>(Attrib::Gen::ReadAttribute(record, key, index, sizeof(T)));
}

bool CollectionIsRaceActivity(const Attrib::Collection *collection)
{
    const Attrib::Instance record(collection, 0, nullptr);
    // Collections with a nonzero Template value are rejected before their ancestry is looked at.
    if (ReadValue<uint32_t>(record, kTemplateAttribKey) != 0)
        return false;
    // The walk starts at the parent, so the "race" collection does not count as a race itself,
    // while descendants at any depth do.
    for (const Attrib::Collection *c = collection->GetParent(); c; c = c->GetParent())
    {
        if (c->GetKey() == kRaceKey)
            return true;
    }
    return false;
}

bool CollectionIsRaceBin(const Attrib::Collection *collection)
{
    // Unlike races, bins must be direct children of "race_bin"; a grandchild is not a bin.
    return collection->GetParent() && collection->GetParent()->GetKey() == kRaceBinKey;
}

template <typename T>
T *AllocArray(unsigned int count, int params, const char *what)
{
    // The block is raw memory with no constructors run, so callers build elements with placement
    // new and must destroy them by hand. A null result means either nothing to allocate or no
    // room; only the second is reported.
    if (count == 0)
        return nullptr;
    void *block = bMalloc(static_cast<int>(count * sizeof(T)), params);
    if (block == nullptr)
        bReleasePrintf("GRaceDatabase: no room for %d %s\n", static_cast<int>(count), what);
    return static_cast<T *>(block);
}

// Milestones and speed traps of the bin that are done.
unsigned int CountCompletedChallenges(int binNumber)
{
    const GManager *manager = GManager::Get();
    unsigned int done = 0;
    for (unsigned int i = 0; manager != nullptr && i < manager->GetNumMilestones(); ++i)
    {
        const GMilestone *m = manager->GetMilestone(i);
        done += static_cast<int>(m->GetBinNumber()) == binNumber && m->GetIsAwarded() ? 1u : 0u;
    }
    for (unsigned int i = 0; manager != nullptr && i < manager->GetNumSpeedTraps(); ++i)
    {
        const GSpeedTrap *t = manager->GetSpeedTrap(i);
        done += static_cast<int>(t->GetBinNumber()) == binNumber && t->GetIsCompleted() ? 1u : 0u;
    }
    return done;
}

// These types are scored by the time for the whole race. Circuit and knockout races are scored by
// time as well, but by best lap, so RecordBestResult handles them separately.
bool IsTimeRace(GRace::Type type)
{
    switch (type)
    {
        case GRace::kRaceType_P2P:
        case GRace::kRaceType_Drag:
        case GRace::kRaceType_Tollbooth:
        case GRace::kRaceType_JumpToSpeedTrap:
        case GRace::kRaceType_JumpToMilestone:
            return true;
        default:
            return false;
    }
}
} // namespace

// The order is the order of play, not numeric order: GetNextDDayRace returns the first entry not
// yet completed, so "16.1.1" comes up only after "16.2.3".
const char *const GRaceDatabase::sDDayRaces[kNumDDayRaces] = {"16.1.0", "16.2.2", "16.2.3", "16.1.1", "16.2.1"};

// --- GRaceBin ---------------------------------------------------------------------------------

GRaceBin::GRaceBin(uint32_t collectionKey) : mBinRecord(collectionKey)
{
    // An invalid record is given a default layout, so the getters below still have attribute
    // storage to read.
    if (!mBinRecord.IsValid())
        mBinRecord.SetDefaultLayout(Attrib::Gen::gameplay::GetLayoutSize());
    // With no manager there is no vault to look up, so the bin is built without marking one as its
    // own.
    if (!GManager::Exists())
        return;
    mChildVault = GManager::Get()->FindVault(GManager::Get()->ReadVaultText(mBinRecord, kGameplayVaultKey));
    if (mChildVault)
        mChildVault->SetRaceBin();
}

int GRaceBin::GetBinNumber() const
{
    return ReadValue<int32_t>(mBinRecord, kBinIndexKey);
}

float GRaceBin::GetBaseOpenWorldHeat() const
{
    return ReadValue<float>(mBinRecord, kBaseOpenWorldHeatKey);
}

float GRaceBin::GetMaxOpenWorldHeat() const
{
    return ReadValue<float>(mBinRecord, kMaxOpenWorldHeatKey);
}

float GRaceBin::GetScaleOpenWorldHeat() const
{
    return ReadValue<float>(mBinRecord, kScaleOpenWorldHeatKey);
}

int GRaceBin::GetRequiredBounty() const
{
    return ReadValue<int32_t>(mBinRecord, kRequiredBountyKey);
}

int GRaceBin::GetRequiredChallenges() const
{
    return ReadValue<int32_t>(mBinRecord, kRequiredChallengesKey);
}

int GRaceBin::GetRequiredRaceWins() const
{
    return ReadValue<int32_t>(mBinRecord, kRequiredRacesWonKey);
}

unsigned int GRaceBin::GetBossRaceCount() const
{
    return mBinRecord.Get(kBossRacesKey).GetLength();
}

unsigned int GRaceBin::GetWorldRaceCount() const
{
    return mBinRecord.Get(kWorldRacesKey).GetLength();
}

unsigned int GRaceBin::GetBaselineUnlockCount() const
{
    return mBinRecord.Get(kBaselineUnlocksKey).GetLength();
}

unsigned int GRaceBin::GetBarrierCount() const
{
    return mBinRecord.Get(kBarriersKey).GetLength();
}

namespace
{
uint32_t HashOfRaceKey(uint32_t collectionKey)
{
    // An unknown key, or no database, gives 0. GetScoreInfo refuses that hash, so such a race
    // simply counts as not won.
    const GRaceParameters *race = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetRaceFromKey(collectionKey) : nullptr;
    return race ? race->GetEventHash() : 0;
}
} // namespace

uint32_t GRaceBin::GetBossRaceHash(unsigned int i) const
{
    return HashOfRaceKey(ReadValue<uint32_t>(mBinRecord, kBossRacesKey, i));
}

uint32_t GRaceBin::GetWorldRaceHash(unsigned int i) const
{
    return HashOfRaceKey(ReadValue<uint32_t>(mBinRecord, kWorldRacesKey, i));
}

uint32_t GRaceBin::GetBaselineUnlock(unsigned int i) const
{
    return ReadValue<uint32_t>(mBinRecord, kBaselineUnlocksKey, i);
}

const char *GRaceBin::RawBarrier(unsigned int i) const
{
    // The text may start with '*', which is a marker and not part of the name. Callers outside
    // should use the two functions below, which split it.
    return GManager::Exists() ? GManager::Get()->ReadVaultText(mBinRecord, kBarriersKey, i) : nullptr;
}

const char *GRaceBin::GetBarrierName(unsigned int i) const
{
    const char *name = RawBarrier(i);
    // For "*GATE" this returns "GATE" and GetBarrierIsFlipped returns true; for "GATE" the name is
    // unchanged and the flag is false. An empty text passes the test unharmed, as its first
    // character is the terminator.
    return name && name[0] == '*' ? name + 1 : name;
}

bool GRaceBin::GetBarrierIsFlipped(unsigned int i) const
{
    const char *name = RawBarrier(i);
    return name && name[0] == '*';
}

void GRaceBin::EnableBarriers() const
{
    // The scenery groups are all switched on before collision and the road network are updated, so
    // those two steps run once for the whole set of barriers.
    for (unsigned int i = 0; i < GetBarrierCount(); ++i)
    {
        if (const char *name = GetBarrierName(i))
            EnableBarrierSceneryGroup(name, GetBarrierIsFlipped(i));
    }
    if (WCollisionAssets::Exists())
        WCollisionAssets::Get().SetExclusionFlags();
    if (WRoadNetwork::Exists())
        WRoadNetwork::Get().ResolveBarriers();
}

void GRaceBin::DisableBarriers() const
{
    // The undo takes no barrier names: it resets the shared scenery, collision and road state as a
    // whole, not just what this bin enabled.
    RedoTopologyAndSceneryGroups();
    if (WRoadNetwork::Exists())
    {
        WRoadNetwork::Get().ResetBarriers();
        WRoadNetwork::Get().ResetRaceSegments();
    }
}

unsigned int GRaceBin::Serialize(unsigned char *buffer) const
{
    // Writes the two counts without the bin number, which SerializeBins puts in front. The
    // buffer's size is not tested here, so the caller must have made room for kStatsBytes.
    GRaceBinProgress::WriteStats(buffer, mStats.mChallengesCompleted, mStats.mRacesWon);
    return GRaceBinProgress::kStatsBytes;
}

unsigned int GRaceBin::Deserialize(const unsigned char *buffer)
{
    GRaceBinProgress::ReadStats(buffer, &mStats.mChallengesCompleted, &mStats.mRacesWon);
    return GRaceBinProgress::kStatsBytes;
}

void GRaceBin::RefreshProgress()
{
    // Counts again from zero instead of adding to the old total, so repeated calls give the same
    // result. Only career completions count; a quick race win leaves the total alone.
    unsigned int won = 0;
    GRaceDatabase *db = GRaceDatabase::mObj;
    for (unsigned int i = 0; db && i < GetWorldRaceCount(); ++i)
    {
        if (db->CheckRaceScoreFlags(GetWorldRaceHash(i), GRaceDatabase::kCompleted_ContextCareer))
            ++won;
    }
    SetRacesWon(won);
    SetCompletedChallenges(CountCompletedChallenges(GetBinNumber()));
}

// --- GRaceDatabase: building ------------------------------------------------------------------

GRaceDatabase::GRaceDatabase()
{
    // The class must be set before the lists are built, since both walk its collections and stay
    // empty without it.
    mGameplayClass = Attrib::Gen::gameplay::GetClass();
    GManager::DiscErrorTurn();
    BuildBinList();
    GManager::DiscErrorTurn();
    BuildRaceList();
    GManager::DiscErrorTurn();
    BuildScoreList();
    GManager::DiscErrorTurn();
}

GRaceDatabase::~GRaceDatabase()
{
    mStartupRace = nullptr;
    // Destroying from the last slot means no other slot has to be moved. DestroyCustomRace lowers
    // the count, which ends the loop.
    while (mRaceCountDynamic > 0)
        DestroyCustomRace(mRaceCustom[mRaceCountDynamic - 1]);
    // Races and bins were made with placement new in raw blocks, so their destructors are called
    // by hand before the blocks are freed. The index records go after the races that were given
    // pointers to them.
    for (unsigned int i = 0; i < mRaceCountStatic; ++i)
        mRaceParameters[i].~GRaceParameters();
    for (unsigned int i = 0; i < mBinCount; ++i)
        mBins[i].~GRaceBin();
    bFree(mRaceParameters);
    bFree(mRaceIndex);
    bFree(mBins);
    bFree(mRaceScoreInfo);
}

void GRaceDatabase::Init()
{
    // A second call changes nothing. The pointer is set only once the constructor has returned, so
    // code that runs during the build can't reach the database through mObj.
    if (mObj == nullptr)
        mObj = new GRaceDatabase;
}

void GRaceDatabase::Shutdown()
{
    delete mObj;
    mObj = nullptr;
}

unsigned int GRaceDatabase::CountCollections(bool (*qualifies)(const Attrib::Collection *)) const
{
    unsigned int count = 0;
    // A zero key ends the walk. The build loops use the same test as the count, so the array has
    // room for all that they accept.
    for (uint32_t key = mGameplayClass->GetFirstCollection(); key; key = mGameplayClass->GetNextCollection(key))
    {
        if (const Attrib::Collection *c = mGameplayClass->GetCollection(key); c && qualifies(c))
            ++count;
    }
    return count;
}

void GRaceDatabase::BuildBinList()
{
    if (mGameplayClass == nullptr)
        return;
    // This is an upper limit, as transient bins are counted but skipped below: with 16 counted and
    // one of them transient, 15 are built. Later loops must therefore run to mBinCount, not to
    // this count.
    const unsigned int count = CountCollections(&CollectionIsRaceBin);
    mBins = AllocArray<GRaceBin>(count, MAIN_MEMORY_POOL, "race bins");
    if (mBins == nullptr)
        return;
    for (uint32_t key = mGameplayClass->GetFirstCollection(); key && mBinCount < count;
         key = mGameplayClass->GetNextCollection(key))
    {
        const Attrib::Collection *c = mGameplayClass->GetCollection(key);
        if (c == nullptr || !CollectionIsRaceBin(c))
            continue;
        // A bin is kept as long as the database: one in a vault that is only measured at start-up
        // (a damaged pack's) would hold that vault's record past the vault.
        if (GManager::Exists())
            if (const GVault *vault = GManager::Get()->FindVaultContaining(key); vault && vault->IsTransient())
                continue;
        new (&mBins[mBinCount++]) GRaceBin(key);
    }
}

void GRaceDatabase::BuildRaceList()
{
    if (mGameplayClass == nullptr)
        return;
    const unsigned int count = CountCollections(&CollectionIsRaceActivity);
    mRaceIndex = AllocArray<GRaceIndexData>(count, GetVirtualMemoryAllocParams(), "race index records");
    mRaceParameters = AllocArray<GRaceParameters>(count, GetVirtualMemoryAllocParams(), "races");
    // Both arrays are needed, because each race is built with a pointer to its index record; if
    // either is missing, no race is built.
    if (mRaceIndex == nullptr || mRaceParameters == nullptr)
        return;
    for (uint32_t key = mGameplayClass->GetFirstCollection(); key && mRaceCountStatic < count;
         key = mGameplayClass->GetNextCollection(key))
    {
        GManager::DiscErrorTurn();
        if (const Attrib::Collection *c = mGameplayClass->GetCollection(key); c && CollectionIsRaceActivity(c))
        {
            // The arrays run in parallel, race i using index record i. The count goes up after the
            // construction, so it covers finished races only.
            new (&mRaceParameters[mRaceCountStatic]) GRaceParameters(key, &mRaceIndex[mRaceCountStatic]);
            ++mRaceCountStatic;
        }
    }
}

void GRaceDatabase::BuildScoreList()
{
    // There is one record for each static race, but record i does not belong to race i: records
    // are claimed by event hash in GetScoreInfo.
    mRaceScoreInfo = AllocArray<GRaceSaveInfo>(mRaceCountStatic, kScoreTableAllocParams, "score records");
    if (mRaceScoreInfo == nullptr)
        mRaceCountStatic = 0;
    ClearRaceScores();
}

// --- Races --------------------------------------------------------------------------------------

GRaceParameters *GRaceDatabase::GetRaceParameters(unsigned int index) const
{
    // One index covers both kinds of race, static ones first. With 3 static and 2 custom races,
    // index 4 becomes custom slot 1, and index 5 becomes 2, which is out of range and gives null.
    if (index < mRaceCountStatic)
        return &mRaceParameters[index];
    index -= mRaceCountStatic;
    return index < mRaceCountDynamic ? mRaceCustom[index] : nullptr;
}

GRaceParameters *GRaceDatabase::GetRaceFromHash(uint32_t eventHash) const
{
    // Static races come first in the index, so if a custom race reports the same hash as a static
    // one, the static one is returned.
    for (unsigned int i = 0; i < GetRaceCount(); ++i)
    {
        GRaceParameters *race = GetRaceParameters(i);
        if (race->GetEventHash() == eventHash)
            return race;
    }
    return nullptr;
}

GRaceParameters *GRaceDatabase::GetRaceFromKey(uint32_t collectionKey) const
{
    for (unsigned int i = 0; i < GetRaceCount(); ++i)
    {
        GRaceParameters *race = GetRaceParameters(i);
        if (race->GetCollectionKey() == collectionKey)
            return race;
    }
    return nullptr;
}

GRaceParameters *GRaceDatabase::GetRaceFromActivity(const GActivity *activity) const
{
    return activity ? GetRaceFromKey(activity->GetCollection()) : nullptr;
}

const char *GRaceDatabase::GetNextDDayRace()
{
    for (const char *eventID : sDDayRaces)
    {
        // Completion in career counts here; having finished the race as a quick race does not move
        // the sequence on.
        if (!CheckRaceScoreFlags(Attrib::StringHash32(eventID), kCompleted_ContextCareer))
            return eventID;
    }
    return nullptr;
}

void GRaceDatabase::UnlockRacesOf(const GRaceParameters &race)
{
    static const uint32_t kUnlockRacesKey = Attrib::StringToKey("UnlockRaces");
    const Attrib::Gen::gameplay *record = race.GetGameplayObj();
    if (record == nullptr)
        return;
    for (unsigned int i = 0; i < record->Get(kUnlockRacesKey).GetLength(); ++i)
    {
        const uint32_t key =
            *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(*record, kUnlockRacesKey, i, sizeof(uint32_t)));
        // The list holds collection keys while scores are kept by event hash, so the race has to
        // be found in between. Zero keys, unknown races and races without an event hash are passed
        // over.
        GRaceParameters *next = key != 0 ? GetRaceFromKey(key) : nullptr;
        GRaceSaveInfo *score = next != nullptr ? GetScoreInfo(next->GetEventHash()) : nullptr;
        if (score == nullptr)
            continue;
        // The career unlock is unconditional, but a race barred from quick race must not get the
        // second flag.
        score->mFlags |= kUnlocked_Career;
        if (!next->GetNeverInQuickRace())
            score->mFlags |= kUnlocked_QuickRace;
    }
}

// --- Bins ---------------------------------------------------------------------------------------

GRaceBin *GRaceDatabase::GetBinNumber(int binNumber) const
{
    // Searches by the bin's own index value, which need not match its place in the array. Returns
    // null if no bin has that number.
    for (unsigned int i = 0; i < mBinCount; ++i)
    {
        if (mBins[i].GetBinNumber() == binNumber)
            return &mBins[i];
    }
    return nullptr;
}

void GRaceDatabase::RefreshBinProgress()
{
    for (unsigned int i = 0; i < mBinCount; ++i)
        mBins[i].RefreshProgress();
}

unsigned int GRaceDatabase::SerializeBins(unsigned char *buffer, unsigned int capacity) const
{
    const unsigned int length = GRaceBinProgress::kHeaderBytes +
                                mBinCount * (GRaceBinProgress::kRecordHeaderBytes + GRaceBinProgress::kStatsBytes);
    // The full length is worked out before anything is written, so a buffer that is too small is
    // left untouched and 0 is returned.
    if (length > capacity)
        return 0;
    GRaceBinProgress::WriteHeader(buffer, mBinCount);
    unsigned int at = GRaceBinProgress::kHeaderBytes;
    for (unsigned int i = 0; i < mBinCount; ++i)
    {
        // The bin number is stored with the counts, so loading matches bins by number and doesn't
        // depend on the order they were built in.
        at += GRaceBinProgress::WriteRecordHeader(buffer + at, static_cast<uint16_t>(mBins[i].GetBinNumber()));
        at += mBins[i].Serialize(buffer + at);
    }
    return at;
}

unsigned int GRaceDatabase::DeserializeBins(const unsigned char *buffer, unsigned int length)
{
    // The lambda captures nothing and gets the database through the context argument. Records for
    // bin numbers that don't exist here are skipped.
    auto take = [](void *context, unsigned int binNumber, const unsigned char *stats)
    {
        if (GRaceBin *bin = static_cast<GRaceDatabase *>(context)->GetBinNumber(static_cast<int>(binNumber)))
            bin->Deserialize(stats);
    };
    return GRaceBinProgress::Walk(buffer, length, take, this);
}

// --- Custom races and the start-up race ---------------------------------------------------------

GRaceCustom *GRaceDatabase::AllocCustomRace(GRaceParameters *race)
{
    if (race == nullptr)
        return nullptr;
    // The slots are full: the caller gets no race rather than one that no slot tracks.
    if (mRaceCountDynamic >= kMaxCustomRaces)
    {
        bReleasePrintf("GRaceDatabase: all %d custom races are in use\n", static_cast<int>(kMaxCustomRaces));
        return nullptr;
    }
    // The copy below is made from the race's data, so that data has to be loaded first. This call
    // can wait.
    race->BlockUntilLoaded();
    GRaceCustom *custom = new GRaceCustom(*race);
    mRaceCustom[mRaceCountDynamic++] = custom;
    return custom;
}

void GRaceDatabase::FreeCustomRace(GRaceCustom *custom)
{
    if (custom == nullptr)
        return;
    // The start-up race is still in use, so its owner's release is only noted on it;
    // ClearStartupRace destroys it later. Any other race goes at once.
    if (custom == mStartupRace)
        custom->SetFreedByOwner(true);
    else
        DestroyCustomRace(custom);
}

void GRaceDatabase::DestroyCustomRace(GRaceCustom *custom)
{
    if (custom == nullptr)
        return;
    // A start-up race destroyed directly must not be left behind to be read or destroyed again.
    if (custom == mStartupRace)
        mStartupRace = nullptr;
    for (unsigned int i = 0; i < mRaceCountDynamic; ++i)
    {
        if (mRaceCustom[i] != custom)
            continue;
        // The last slot fills the gap, which keeps the used slots contiguous. With A, B and C in
        // use, destroying A moves C to slot 0 and empties slot 2, so custom races can change
        // index. For the last slot itself, the move is a self-assignment before it is cleared.
        const unsigned int last = --mRaceCountDynamic;
        mRaceCustom[i] = mRaceCustom[last];
        mRaceCustom[last] = nullptr;
        break;
    }
    delete custom;
}

void GRaceDatabase::SetStartupRace(GRaceCustom *custom, GRace::Context context)
{
    // Setting the same race again only changes its context: clearing it first would destroy it.
    if (custom == nullptr || custom != mStartupRace)
        ClearStartupRace();
    mStartupRace = custom;
    mStartupRaceContext = context;
    // This also runs when the same race is set again, so changing its context to career sets up
    // the time of day then.
    if (custom && context == GRace::kRaceContext_Career)
        custom->SetupTimeOfDay();
}

void GRaceDatabase::ClearStartupRace()
{
    // A race its owner has not released is merely forgotten here and remains the owner's to free.
    // The context goes back to quick race in both cases.
    if (mStartupRace && mStartupRace->GetFreedByOwner())
        DestroyCustomRace(mStartupRace);
    mStartupRace = nullptr;
    mStartupRaceContext = GRace::kRaceContext_QuickRace;
}

// --- Scores -------------------------------------------------------------------------------------

void GRaceDatabase::ClearRaceScores()
{
    if (mRaceScoreInfo == nullptr)
        return;
    // Zeroing marks every record as free, since hash 0 means unclaimed, and wipes the unlock flags
    // too. The initial unlocks must therefore be set again afterwards.
    memset(static_cast<void *>(mRaceScoreInfo), 0, mRaceCountStatic * sizeof(GRaceSaveInfo));
    SetInitialUnlocks();
}

void GRaceDatabase::SetInitialUnlocks()
{
    for (unsigned int i = 0; i < mRaceCountStatic; ++i)
    {
        const GRaceParameters &race = mRaceParameters[i];
        if (race.GetIsDDayRace())
            continue;
        const bool quickRace = race.GetInitiallyUnlockedQuickRace();
        const bool online = race.GetInitiallyUnlockedOnline();
        const bool challenge = race.GetInitiallyUnlockedChallenge();
        const bool boss = race.GetIsBossRace();
        // Skips races with nothing to set, so they don't claim a record. A challenge unlock
        // doesn't count for a boss race, so a boss race with that unlock alone stops here.
        if (!quickRace && !online && (boss || !challenge))
            continue;
        GRaceSaveInfo *record = GetScoreInfo(race.GetEventHash());
        if (record == nullptr)
            continue;
        // A challenge unlock opens quick race as well, except for boss races. A boss race with the
        // online and challenge unlocks gets the online flag alone.
        if (quickRace || (challenge && !boss))
            record->mFlags |= kUnlocked_QuickRace;
        if (online)
            record->mFlags |= kUnlocked_Online;
    }
}

GRaceSaveInfo *GRaceDatabase::GetScoreInfo(uint32_t eventHash)
{
    // Hash 0 marks a free record: a race without an event ID has none, so that writing its
    // result cannot mark a record that another race claims later.
    if (eventHash == 0 || mRaceScoreInfo == nullptr)
        return nullptr;
    // The first free record is remembered but not used until the whole table has been searched, so
    // a hash that already has a record further on doesn't get a second one.
    GRaceSaveInfo *freeRecord = nullptr;
    for (unsigned int i = 0; i < mRaceCountStatic; ++i)
    {
        GRaceSaveInfo &record = mRaceScoreInfo[i];
        if (record.mRaceHash == eventHash)
            return &record;
        if (record.mRaceHash == 0 && freeRecord == nullptr)
            freeRecord = &record;
    }
    // With no match and no free record the result is null, which callers must handle.
    if (freeRecord)
    {
        memset(static_cast<void *>(freeRecord), 0, sizeof(GRaceSaveInfo));
        freeRecord->mRaceHash = eventHash;
    }
    return freeRecord;
}

bool GRaceDatabase::CheckRaceScoreFlags(uint32_t eventHash, uint32_t flags)
{
    // Asking claims a record for a race that has none yet, as the score table always has.
    const GRaceSaveInfo *record = GetScoreInfo(eventHash);
    // One matching flag is enough: a mask of several flags asks whether any of them is set, not
    // all.
    return record && (record->mFlags & flags) != 0;
}

void GRaceDatabase::ResetCareerCompleteFlag(uint32_t eventHash)
{
    if (GRaceSaveInfo *record = GetScoreInfo(eventHash))
        record->mFlags &= ~static_cast<uint32_t>(kCompleted_ContextCareer);
}

void GRaceDatabase::RecordBestResult(GRaceSaveInfo &record, GRace::Type type, const GRacerInfo &racer) const
{
    // A fresh record holds zeros, and no time could beat a best time of 0. Until a completion is
    // flagged, the new result is therefore stored whatever it is: 95 seconds replaces 0, and after
    // completion a 97 fails the test 95 > 97 and is dropped.
    const bool doneBefore = (record.mFlags & kCompleted_ContextAny) != 0;
    GRaceSaveInfo::HighScores &best = record.mHighScores;
    const float points = racer.GetPointTotal();
    if (IsTimeRace(type) || type == GRace::kRaceType_Circuit || type == GRace::kRaceType_Knockout)
    {
        const float time = IsTimeRace(type) ? racer.GetRaceTime() : GRaceStatus::Get()->GetBestLapTime(&racer);
        if (!doneBefore || best.mBestTime > time)
            best.mBestTime = time;
    }
    else if (type == GRace::kRaceType_SpeedTrap)
    {
        // For speed, cash and points higher is better, so the comparison is the reverse of the one
        // for time.
        if (!doneBefore || best.mBestSpeed < points)
            best.mBestSpeed = points;
    }
    else if (type == GRace::kRaceType_CashGrab)
    {
        if (!doneBefore || best.mBestCash < points)
            best.mBestCash = points;
    }
    else if (type == GRace::kRaceType_Checkpoint)
    {
        // A point total is never below 0; the guard keeps the conversion defined.
        const uint32_t whole =
            points > 0.0f ? (points < 4294967040.0f ? static_cast<uint32_t>(points) : 0xFFFFFF00u) : 0;
        // Points are compared as whole numbers, so with 1500 stored a total of 1500.9 is no
        // improvement.
        if (!doneBefore || best.mBestPoints < whole)
            best.mBestPoints = whole;
    }
}

void GRaceDatabase::UpdateRaceScore(bool completed)
{
    GRaceStatus *status = GRaceStatus::Get();
    const GRaceParameters *race = status ? status->GetRaceParameters() : nullptr;
    const GRacerInfo *racer = race ? status->GetWinningPlayerInfo() : nullptr;
    if (racer == nullptr)
        return;
    GRaceSaveInfo *record = GetScoreInfo(race->GetEventHash());
    if (record == nullptr)
        return;
    // Speeds are packed to the record's 16-bit form before comparing, so both sides have the same
    // precision.
    const uint16_t topSpeed = GRacePacking::PackHundredths(racer->GetTopSpeed());
    const uint16_t averageSpeed = GRacePacking::PackHundredths(racer->CalcAverageSpeed());
    if (topSpeed > record->mTopSpeed)
        record->mTopSpeed = topSpeed;
    if (averageSpeed > record->mAverageSpeed)
        record->mAverageSpeed = averageSpeed;
    // This must come before the completion flag is set below, because it reads the flags to tell a
    // first completion from a later one. Speeds and results are recorded for uncompleted races as
    // well.
    RecordBestResult(*record, race->GetRaceType(), *racer);
    if (!completed)
        return;
    record->mFlags |=
        status->GetRaceContext() == GRace::kRaceContext_Career ? kCompleted_ContextCareer : kCompleted_ContextQuickRace;
    // Bins count wins from the flags, so the recount has to follow the change above.
    RefreshBinProgress();
}

void GRaceDatabase::LoadBestScores(const GRaceSaveInfo *records, unsigned int count)
{
    if (mRaceScoreInfo == nullptr)
        return;
    // The initial unlocks are not set again here, so the flags come entirely from the loaded
    // records. The bins' counts are not touched either.
    memset(static_cast<void *>(mRaceScoreInfo), 0, mRaceCountStatic * sizeof(GRaceSaveInfo));
    if (count > kMaxSavedScores)
        count = kMaxSavedScores;
    unsigned int taken = 0;
    for (unsigned int i = 0; i < count && taken < mRaceCountStatic; ++i)
    {
        // Empty records and records of unknown races are dropped and the rest packed to the front:
        // if the second of three is unknown, the first and third land in slots 0 and 1.
        if (records[i].mRaceHash != 0 && GetRaceFromHash(records[i].mRaceHash))
            mRaceScoreInfo[taken++] = records[i];
    }
}

// --- Vault notifications ------------------------------------------------------------------------

void GRaceDatabase::NotifyVaultUnloading(GVault *vault)
{
    for (unsigned int i = 0; i < mRaceCountStatic; ++i)
    {
        if (mRaceParameters[i].GetParentVault() == vault)
            mRaceParameters[i].NotifyParentVaultUnloading();
    }
    // A start-up race from this vault can't outlast it, so it is given up, and destroyed if its
    // owner has already released it. NotifyVaultLoaded does not bring it back; it has to be set
    // again.
    if (mStartupRace && mStartupRace->GetParentVault() == vault)
        ClearStartupRace();
}

void GRaceDatabase::NotifyVaultLoaded(GVault *vault)
{
    for (unsigned int i = 0; i < mRaceCountStatic; ++i)
    {
        if (mRaceParameters[i].GetParentVault() == vault)
            mRaceParameters[i].NotifyParentVaultLoaded();
    }
}

bool IsFreeRoaming()
{
    if (GRaceStatus::Exists() && GRaceStatus::Get()->mPlayMode == GRaceStatus::kPlayMode_Roaming)
        return true;
    // Outside roaming mode, having no start-up race also counts as free roaming, but only if the
    // database exists; before Init this part gives false.
    return GRaceDatabase::mObj != nullptr && GRaceDatabase::mObj->GetStartupRace() == nullptr;
}
