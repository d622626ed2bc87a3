// The manager's career records: the tracked values of the milestone types, the milestone and
// speed-trap tables, and the pursuit hooks that feed them.
#include "gameplay/gmanager.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "attrib/collection.h"
#include "attrib/database.h"
#include "base/bprintf.h"
#include "base/message.h"
#include "events/event_catalogue.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmessages.h"
#include "gameplay/gmilestone.h"
#include "gameplay/gspeed_trap.h"

namespace
{
// Builds the milestone and speed-trap tables from the vault's collection trees and keeps a last
// and a best value for each tracked type. A tracked value flows through TrackValue, which keeps
// the best one, posts a progress message and, in roaming play, hands the value to the milestones
// of the same type. Both tables share the same gather, walk and index helpers, so they differ
// mainly in their filters and keys. The tracking info has to be reset from the vault before values
// are tracked, because values of unknown types are dropped. Pursuit start clears the flagged types
// and pursuit end passes its outcome to the milestones.
const uint32_t kChildrenKey = Attrib::StringToKey("Children");
const uint32_t kMilestonesRootKey = 0x1D975142u;    // "milestones"
const uint32_t kMilestoneTemplateKey = 0xA3D34781u; // "milestone"
const uint32_t kSpeedTrapsRootKey = 0x49511906u;    // "speedtraps"
const uint32_t kSpeedTrapTemplateKey = 0xB05871D3u; // "speedtrap"
const uint32_t kMilestoneTypeKey = Attrib::StringToKey("MilestoneType");
const uint32_t kResetWhenPursuitStartsKey = Attrib::StringToKey("ResetWhenPursuitStarts");
// "MilestoneType" values; only a time to beat is smaller-is-better.
constexpr int kMilestoneType_TimeToBeat = 2;
// The vault's trees are a few levels deep; a deeper one is a loop in the data.
constexpr int kMaxGatherDepth = 32;

// Depth-first: a matching collection is pushed before its children, and its children are walked
// whether or not it matched. The resulting order matters, because table slot i is filled from key
// i.
void GatherKeys(const Attrib::Gen::gameplay &root, std::vector<uint32_t> &out, uint32_t templateKey, int depth)
{
    // The first call passes depth 0, so levels 0 to 32 are gathered and a call at 33 turns back,
    // which ends a cycle in the data.
    if (depth > kMaxGatherDepth)
    {
        bReleasePrintf("GManager: gameplay children of 0x%08X nest deeper than %d, not followed\n",
                       root.GetCollection(), kMaxGatherDepth);
        return;
    }
    // The search starts at the parent, so a collection counts when the template is an ancestor at
    // any distance, and the template does not match through its own key. The break keeps a
    // collection from being pushed twice in one visit.
    for (const Attrib::Collection *c = root.GetParentCollection(); c; c = c->GetParent())
    {
        if (c->GetKey() == templateKey)
        {
            out.push_back(root.GetCollection());
            break;
        }
    }
    const unsigned int count = root.Get(kChildrenKey).GetLength();
    for (unsigned int i = 0; i < count; ++i)
    {
        const uint32_t child = *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(root, kChildrenKey, i, 4));
        GatherKeys(Attrib::Gen::gameplay(child), out, templateKey, depth + 1);
    }
}

std::vector<uint32_t> GatherTable(uint32_t rootKey, uint32_t templateKey)
{
    std::vector<uint32_t> keys;
    GManager::GatherInstanceKeys(Attrib::Gen::gameplay(rootKey), keys, templateKey);
    return keys;
}

// Bin 0 stands for every bin. A milestone that is done but still waits for the escape passes as
// available, which lets NotifyPursuitEnded reach it.
bool MilestonePasses(const GMilestone &m, bool onlyAvailable, unsigned int bin)
{
    return (!onlyAvailable || m.GetIsAvailable() || m.GetIsDonePendingEscape()) && (bin == 0 || m.GetBinNumber() == bin);
}

bool SpeedTrapPasses(const GSpeedTrap &trap, bool onlyActive, unsigned int bin)
{
    return (!onlyActive || trap.GetIsActive()) && (bin == 0 || trap.GetBinNumber() == bin);
}

// The walk both tables share: the first record after index from that passes.
template <typename T, typename Filter>
T *NextInTable(T *table, unsigned int count, unsigned int from, Filter passes)
{
    for (unsigned int i = from; i < count; ++i)
    {
        if (passes(table[i]))
            return &table[i];
    }
    return nullptr;
}

// Index after record in table, or count when record is not one of its records.
template <typename T>
unsigned int IndexAfter(const T *table, unsigned int count, const T *record)
{
    // For a table of 5, the record at index 2 gives 3 and the last one gives 5, which equals count
    // and ends the walk. A null or foreign pointer also gives count, so the walk stops instead of
    // starting over.
    if (record == nullptr || record < table || record >= table + count)
        return count;
    return static_cast<unsigned int>(record - table) + 1;
}

// Without a race status this is false, so values are still tracked but no milestone hears of them.
bool Roaming()
{
    const GRaceStatus *race = GRaceStatus::Get();
    return race != nullptr && race->GetPlayMode() == GRaceStatus::kPlayMode_Roaming;
}
} // namespace

// --- Tracked values ---------------------------------------------------------------------------

void GManager::ResetMilestoneTrackingInfo()
{
    mMilestoneTypeInfo.clear();
    // The class is looked up once and kept. If the database does not exist yet, the map stays
    // empty and a later call tries again.
    if (mMilestoneClass == nullptr && Attrib::Database::sThis != nullptr)
        mMilestoneClass = Attrib::Database::sThis->GetClass(Attrib::StringToKey("milestonetypes"));
    if (mMilestoneClass == nullptr)
        return;
    for (uint32_t key = mMilestoneClass->GetFirstCollection(); key != 0; key = mMilestoneClass->GetNextCollection(key))
    {
        const Attrib::Gen::milestonetypes type(key);
        const int kind = *static_cast<const int32_t *>(Attrib::Gen::ReadAttribute(type, kMilestoneTypeKey, 0, 4));
        const uint32_t reset =
            *static_cast<const uint32_t *>(Attrib::Gen::ReadAttribute(type, kResetWhenPursuitStartsKey, 0, 4));
        // The map was cleared above, so this creates the entry. Only the key and flags are set
        // here; the values stay as a new MilestoneTypeInfo has them.
        MilestoneTypeInfo &info = mMilestoneTypeInfo[key];
        info.mTypeKey = key;
        // A type of kind 2 with a nonzero reset gets only the reset flag; another kind with a zero
        // reset gets only the bigger-is-better flag.
        info.mFlags = (kind != kMilestoneType_TimeToBeat ? MilestoneTypeInfo::kFlag_BiggerIsBetter : 0u) |
                      (reset != 0 ? MilestoneTypeInfo::kFlag_ResetOnPursuit : 0u);
    }
}

void GManager::TrackValue(const char *name, float value)
{
    const uint32_t key = Attrib::StringToKey(name);
    auto found = mMilestoneTypeInfo.find(key);
    // A name the vault defines no type for has nothing to record into.
    if (found == mMilestoneTypeInfo.end())
        return;
    MilestoneTypeInfo &info = found->second;
    info.mLastKnownValue = value;
    // The first value after a reset is an improvement in either direction. With a best time of 40,
    // a 35 replaces it, while a 42 changes only the last known value and returns below.
    const bool improved = info.mBestValue == MilestoneTypeInfo::kNoValue ||
                          (info.GetIsBiggerBetter() ? value > info.mBestValue : value < info.mBestValue);
    if (!improved)
        return;
    info.mBestValue = value;
    MNotifyMilestoneProgress(name, value).Post(UCrc32("Gameplay"));
    if (!Roaming())
        return;
    // The walk goes by position in the table, so a milestone that stops being available inside
    // NotifyProgress does not disturb the step to the next one.
    for (GMilestone *m = GetFirstMilestone(true, 0); m != nullptr; m = GetNextMilestone(m, true, 0))
    {
        if (m->GetTypeKey() == key)
            m->NotifyProgress(value);
    }
}

void GManager::IncValue(const char *name)
{
    // Counts from the last known value, not the best. An unset value becomes 1, since adding to
    // the kNoValue marker would give a meaningless count; the next call makes it 2.
    const float last = GetValue(name);
    TrackValue(name, last == MilestoneTypeInfo::kNoValue ? 1.0f : last + 1.0f);
}

float GManager::GetValue(const char *name) const
{
    return GetValue(Attrib::StringToKey(name));
}

float GManager::GetValue(uint32_t typeKey) const
{
    auto found = mMilestoneTypeInfo.find(typeKey);
    return found == mMilestoneTypeInfo.end() ? MilestoneTypeInfo::kNoValue : found->second.mLastKnownValue;
}

float GManager::GetBestValue(uint32_t typeKey) const
{
    auto found = mMilestoneTypeInfo.find(typeKey);
    return found == mMilestoneTypeInfo.end() ? MilestoneTypeInfo::kNoValue : found->second.mBestValue;
}

bool GManager::GetIsBiggerValueBetter(uint32_t typeKey) const
{
    auto found = mMilestoneTypeInfo.find(typeKey);
    return found != mMilestoneTypeInfo.end() && found->second.GetIsBiggerBetter();
}

// There is no capacity argument, so out needs room for every tracked type; the return value is how
// many were written.
unsigned int GManager::SaveMilestoneInfo(MilestoneTypeInfo *out) const
{
    unsigned int n = 0;
    for (const auto &entry : mMilestoneTypeInfo)
        out[n++] = entry.second;
    return n;
}

void GManager::LoadMilestoneInfo(const MilestoneTypeInfo *saved, unsigned int count)
{
    // The reset rebuilds the entries from the vault, so the flags come from there and only the two
    // values come from the save. Types missing from the save keep their fresh values.
    ResetMilestoneTrackingInfo();
    for (unsigned int i = 0; i < count; ++i)
    {
        auto found = mMilestoneTypeInfo.find(saved[i].mTypeKey);
        if (found == mMilestoneTypeInfo.end())
            continue;
        found->second.mBestValue = saved[i].mBestValue;
        found->second.mLastKnownValue = saved[i].mLastKnownValue;
    }
}

void GManager::NotifyPursuitStarted()
{
    // Clearing the best value too makes the first value of the new pursuit count as an
    // improvement. Types without the flag carry their values across pursuits.
    for (auto &entry : mMilestoneTypeInfo)
    {
        if ((entry.second.mFlags & MilestoneTypeInfo::kFlag_ResetOnPursuit) != 0)
        {
            entry.second.mLastKnownValue = MilestoneTypeInfo::kNoValue;
            entry.second.mBestValue = MilestoneTypeInfo::kNoValue;
        }
    }
}

void GManager::NotifyPursuitEnded(bool evaded)
{
    for (GMilestone *m = GetFirstMilestone(true, 0); m != nullptr; m = GetNextMilestone(m, true, 0))
        m->NotifyPursuitOver(evaded);
    if (evaded && Roaming())
        new EAutoSave();
}

// --- Milestones -------------------------------------------------------------------------------

void GManager::GatherInstanceKeys(const Attrib::Gen::gameplay &root, std::vector<uint32_t> &out, uint32_t templateKey)
{
    GatherKeys(root, out, templateKey, 0);
}

void GManager::AllocateMilestones()
{
    // Releasing first lets this be called again without leaking the old table. With no keys the
    // pointer stays null and the count 0, which the walks treat as an empty table.
    ReleaseMilestones();
    const std::vector<uint32_t> keys = GatherTable(kMilestonesRootKey, kMilestoneTemplateKey);
    if (keys.empty())
        return;
    mMilestones = new GMilestone[keys.size()];
    mNumMilestones = static_cast<unsigned int>(keys.size());
    for (unsigned int i = 0; i < mNumMilestones; ++i)
        mMilestones[i].Init(keys[i]);
}

// Pointers handed out by the find and walk methods dangle after this. Pointer and count are
// cleared together, since the walks rely on the count to stay inside the array.
void GManager::ReleaseMilestones()
{
    delete[] mMilestones;
    mMilestones = nullptr;
    mNumMilestones = 0;
}

// Records are initialised again in place, so pointers into the table stay valid, unlike with a new
// allocation.
void GManager::ResetMilestones()
{
    if (mNumMilestones == 0)
        return;
    const std::vector<uint32_t> keys = GatherTable(kMilestonesRootKey, kMilestoneTemplateKey);
    // The table keeps its size; a vault that now gathers fewer leaves the rest as they were.
    for (unsigned int i = 0; i < mNumMilestones && i < keys.size(); ++i)
        mMilestones[i].Init(keys[i]);
}

// The index is not checked; it has to be below mNumMilestones.
GMilestone *GManager::GetMilestone(unsigned int i) const
{
    return &mMilestones[i];
}

GMilestone *GManager::FindMilestone(uint32_t challengeKey) const
{
    return NextInTable(mMilestones, mNumMilestones, 0,
                       [challengeKey](const GMilestone &m) { return m.GetChallengeKey() == challengeKey; });
}

GMilestone *GManager::GetFirstMilestone(bool onlyAvailable, unsigned int bin)
{
    return NextInTable(mMilestones, mNumMilestones, 0,
                       [=](const GMilestone &m) { return MilestonePasses(m, onlyAvailable, bin); });
}

// Pass the same filter arguments as to GetFirstMilestone, because the walk keeps no state beyond
// the milestone itself.
GMilestone *GManager::GetNextMilestone(GMilestone *milestone, bool onlyAvailable, unsigned int bin)
{
    return NextInTable(mMilestones, mNumMilestones, IndexAfter(mMilestones, mNumMilestones, milestone),
                       [=](const GMilestone &m) { return MilestonePasses(m, onlyAvailable, bin); });
}

// The bin is compared exactly here, so 0 does not mean every bin as it does in the walks.
void GManager::EnableBinMilestones(unsigned int bin)
{
    for (unsigned int i = 0; i < mNumMilestones; ++i)
    {
        if (mMilestones[i].GetBinNumber() == bin)
            mMilestones[i].Unlock();
    }
}

unsigned int GManager::SaveMilestones(GMilestone *out) const
{
    for (unsigned int i = 0; i < mNumMilestones; ++i)
        out[i] = mMilestones[i];
    return mNumMilestones;
}

void GManager::LoadMilestones(const GMilestone *saved, unsigned int count)
{
    // Matching by challenge key rather than position lets a save survive a changed table order. A
    // match overwrites the whole record; milestones the save does not mention keep their present
    // state.
    for (unsigned int i = 0; i < count; ++i)
    {
        if (GMilestone *m = FindMilestone(saved[i].mChallengeKey))
            *m = saved[i];
    }
}

// --- Speed traps ------------------------------------------------------------------------------

void GManager::AllocateSpeedTraps()
{
    ReleaseSpeedTraps();
    const std::vector<uint32_t> keys = GatherTable(kSpeedTrapsRootKey, kSpeedTrapTemplateKey);
    if (keys.empty())
        return;
    // Slot i takes key i, the pairing ResetSpeedTraps repeats when it gathers the keys again.
    mSpeedTraps = new GSpeedTrap[keys.size()];
    mNumSpeedTraps = static_cast<unsigned int>(keys.size());
    for (unsigned int i = 0; i < mNumSpeedTraps; ++i)
        mSpeedTraps[i].Init(keys[i]);
}

void GManager::ReleaseSpeedTraps()
{
    delete[] mSpeedTraps;
    mSpeedTraps = nullptr;
    mNumSpeedTraps = 0;
}

void GManager::ResetSpeedTraps()
{
    if (mNumSpeedTraps == 0)
        return;
    const std::vector<uint32_t> keys = GatherTable(kSpeedTrapsRootKey, kSpeedTrapTemplateKey);
    for (unsigned int i = 0; i < mNumSpeedTraps && i < keys.size(); ++i)
        mSpeedTraps[i].Init(keys[i]);
}

GSpeedTrap *GManager::GetSpeedTrap(unsigned int i) const
{
    return &mSpeedTraps[i];
}

GSpeedTrap *GManager::FindSpeedTrap(uint32_t speedTrapKey) const
{
    return NextInTable(mSpeedTraps, mNumSpeedTraps, 0,
                       [speedTrapKey](const GSpeedTrap &t) { return t.GetSpeedTrapKey() == speedTrapKey; });
}

// Traps of the bin are unlocked and also activated, so they pass the onlyActive filter of the
// walks; milestones are only unlocked.
void GManager::EnableBinSpeedTraps(unsigned int bin)
{
    for (unsigned int i = 0; i < mNumSpeedTraps; ++i)
    {
        if (mSpeedTraps[i].GetBinNumber() == bin)
        {
            mSpeedTraps[i].Unlock();
            mSpeedTraps[i].Activate();
        }
    }
}

GSpeedTrap *GManager::GetFirstSpeedTrap(bool onlyActive, unsigned int bin)
{
    return NextInTable(mSpeedTraps, mNumSpeedTraps, 0,
                       [=](const GSpeedTrap &t) { return SpeedTrapPasses(t, onlyActive, bin); });
}

GSpeedTrap *GManager::GetNextSpeedTrap(GSpeedTrap *trap, bool onlyActive, unsigned int bin)
{
    return NextInTable(mSpeedTraps, mNumSpeedTraps, IndexAfter(mSpeedTraps, mNumSpeedTraps, trap),
                       [=](const GSpeedTrap &t) { return SpeedTrapPasses(t, onlyActive, bin); });
}

// The caller provides room for mNumSpeedTraps records.
unsigned int GManager::SaveSpeedTraps(GSpeedTrap *out) const
{
    for (unsigned int i = 0; i < mNumSpeedTraps; ++i)
        out[i] = mSpeedTraps[i];
    return mNumSpeedTraps;
}

void GManager::LoadSpeedTraps(const GSpeedTrap *saved, unsigned int count)
{
    // As with milestones, a saved trap whose key is not in the table is dropped.
    for (unsigned int i = 0; i < count; ++i)
    {
        if (GSpeedTrap *t = FindSpeedTrap(saved[i].mSpeedTrapKey))
            *t = saved[i];
    }
}
