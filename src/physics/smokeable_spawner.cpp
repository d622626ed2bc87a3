/*
 * Brings packs of prop spawners in and out with their track chunks and remembers which props were
 * gone. Loader validates the chunk, fixes byte order, clears the run-time words and lets each
 * spawner show its scenery instance and build a SceneryModel. Unloading saves the hidden instances
 * as bits in TheSmokeableSections, and the next load of that section passes them back as the
 * broken flag. Spawners are used in place in chunk memory, so while ChunkMovementOffset is nonzero
 * the models are kept and only told the new address.
 */
#include "physics/smokeable_spawner.h"

#include "attrib/database.h"
#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "data/resource_file.h"
#include "gameplay/g_race_status.h"
#include "gameplay/gmanager.h"
#include "physics/scenery_model.h"
#include "sim/sim.h"
#include "track/scenery_lookup.h"

#include <cstddef>

SmokeableSectionQ TheSmokeableSections;

namespace
{
// Zero means not looked up yet; FindAttributes then calls Init itself.
uint32_t sTheSmackableClass = 0;

bool RaceRunning()
{
    return GRaceStatus::Exists() && GRaceStatus::Get()->mActivelyRacing;
}

void Swap32(void *word)
{
    bPlatEndianSwap(static_cast<int *>(word));
}
} // namespace

bool SmokeableBits::Any() const
{
    for (uint32_t word : mWords)
        if (word != 0)
            return true;
    return false;
}

void SmokeableSectionQ::ResetPropTimers()
{
    Size = 0;
    // With Head at -1 the first AddHead computes (-1 + 1) % MaxSize and fills slot 0, where Tail
    // already stands.
    Head = -1;
    Tail = 0;
}

int SmokeableSectionQ::IndexOf(int section) const
{
    // Walks from newest to oldest. Adding MaxSize - 1 steps back without going negative: slot 0
    // leads to MaxSize - 1. An empty ring never reads Head.
    for (int n = 0, i = Head; n < Size; ++n, i = (i + MaxSize - 1) % MaxSize)
        if (Elements[i].SectionID == section)
            return i;
    return -1;
}

SmokeableSection *SmokeableSectionQ::AddHead(const SmokeableSection &entry)
{
    if (Size == MaxSize)
    {
        Tail = (Tail + 1) % MaxSize; // drops the oldest
        --Size;
    }
    // In a full ring this is the slot Tail has just given up, so the new entry overwrites the
    // oldest.
    Head = (Head + 1) % MaxSize;
    Elements[Head] = entry;
    ++Size;
    return &Elements[Head];
}

// The result points into the ring; a later AddHead or FindOrAdd can put another section in that
// slot, so it must not be kept across one.
SmokeableSection *SmokeableSectionQ::Find(int section)
{
    int i = IndexOf(section);
    return i < 0 ? nullptr : &Elements[i];
}

// A found entry is moved to the head with the entries between it and the head shifted back one
// place, so that no other section's memory is lost (copying it to the head and dropping the oldest
// entry would forget an unrelated section).
SmokeableSection *SmokeableSectionQ::FindOrAdd(int section)
{
    int i = IndexOf(section);
    if (i < 0)
    {
        SmokeableSection entry;
        entry.SectionID = section;
        return AddHead(entry);
    }
    // Copied out because the first shift overwrites its slot. With A, B, C in slots 0 to 2 and
    // Head at 2, finding A leaves B, C, A.
    SmokeableSection found = Elements[i];
    while (i != Head)
    {
        int next = (i + 1) % MaxSize;
        Elements[i] = Elements[next];
        i = next;
    }
    Elements[Head] = found;
    return &Elements[Head];
}

void SmokeableSpawner::Init()
{
    sTheSmackableClass = Attrib::StringToKey("smackable");
}

const Attrib::Collection *SmokeableSpawner::FindAttributes(UCrc32 key)
{
    if (sTheSmackableClass == 0)
        Init();
    return Attrib::FindCollection(sTheSmackableClass, key.GetValue());
}

void SmokeableSpawner::EndianSwap()
{
    for (int i = 0; i < 4; ++i)
    {
        Swap32(&mOrientation[i]);
        Swap32(&mPosition[i]);
    }
    // Treats the members from mModel to mExcludeFlags as one run of 32-bit words, so their order
    // and sizes must stay as they are. A second swap would undo the first; the pack's
    // EndianSwapped flag prevents that.
    for (uint32_t *word = reinterpret_cast<uint32_t *>(&mModel); word <= &mExcludeFlags; ++word)
        Swap32(word);
}

void SmokeableSpawner::OnLoad(unsigned int excludeMask, bool broken)
{
    // One shared bit is enough to leave the spawner out. mSimModel is not written here, so
    // OnUnload relies on ClearRunTimeWords having nulled it.
    if (excludeMask & mExcludeFlags)
    {
        HideInstance();
        return;
    }
    ShowInstance();
    const Attrib::Collection *attributes = FindAttributes(UCrc32(mAttributes));
    mSimModel = attributes != nullptr ? SceneryModel::Construct(this, attributes, broken) : nullptr;
    // No attributes and no model end alike: the instance is hidden, not left standing as scenery
    // without a model.
    if (mSimModel == nullptr)
        HideInstance();
}

void SmokeableSpawner::OnUnload()
{
    SceneryModel *model = mSimModel;
    // Forgotten before the delete, so code that runs during the model's destruction finds no model
    // here.
    mSimModel = nullptr;
    delete model;
}

void SmokeableSpawner::OnMoved()
{
    if (mSimModel != nullptr)
        mSimModel->OnMoved(this);
}

const ModelHeirarchy *SmokeableSpawner::GetRenderHeirarchy() const
{
    const SceneryOverrideInfo *info = GetSceneryOverrideInfo(static_cast<int>(mSceneryOverrideInfoNumber));
    const ScenerySectionHeader *header = info != nullptr ? GetScenerySectionHeader(info->SectionNumber) : nullptr;
    if (header == nullptr || info->InstanceNumber < 0 || info->InstanceNumber >= header->NumSceneryInstances)
        return nullptr;
    int n = header->pSceneryInstance[info->InstanceNumber].SceneryInfoNumber;
    return n >= 0 && n < header->NumSceneryInfo ? header->pSceneryInfo[n].mHeirarchy : nullptr;
}

uint32_t SmokeableSpawner::GetRenderMesh() const
{
    const SceneryOverrideInfo *info = GetSceneryOverrideInfo(static_cast<int>(mSceneryOverrideInfoNumber));
    const ScenerySectionHeader *header = info != nullptr ? GetScenerySectionHeader(info->SectionNumber) : nullptr;
    if (header == nullptr || info->InstanceNumber < 0 || info->InstanceNumber >= header->NumSceneryInstances)
        return kFallbackRenderMesh;
    int n = header->pSceneryInstance[info->InstanceNumber].SceneryInfoNumber;
    if (n < 0 || n >= header->NumSceneryInfo)
        return kFallbackRenderMesh;
    // The first nonzero hash wins: 0, 5, 7 gives 5.
    for (uint32_t hash : header->pSceneryInfo[n].NameHash)
        if (hash != 0)
            return hash;
    return kFallbackRenderMesh;
}

void SmokeableSpawner::ShowInstance()
{
    SceneryOverrideInfo *info = GetSceneryOverrideInfo(static_cast<int>(mSceneryOverrideInfoNumber));
    if (info == nullptr)
        return;
    // Only the hidden bit changes; other reasons for exclusion stay set.
    info->ExcludeFlags &= static_cast<uint16_t>(~SceneryOverrideInfo::kExcludeHidden);
    info->AssignOverrides();
}

void SmokeableSpawner::HideInstance()
{
    SceneryOverrideInfo *info = GetSceneryOverrideInfo(static_cast<int>(mSceneryOverrideInfoNumber));
    if (info == nullptr)
        return;
    info->ExcludeFlags |= SceneryOverrideInfo::kExcludeHidden;
    info->AssignOverrides();
}

bool SmokeableSpawner::IsInstanceVisible() const
{
    const SceneryOverrideInfo *info = GetSceneryOverrideInfo(static_cast<int>(mSceneryOverrideInfoNumber));
    // A missing override record counts as not visible, so OnUnload remembers such a prop as
    // broken.
    return info != nullptr && (info->ExcludeFlags & SceneryOverrideInfo::kExcludeHidden) == 0;
}

SmokeableSpawnerPack *SmokeableSpawnerPack::FromChunk(bChunk *chunk, bool report)
{
    const char *fault = nullptr;
    int size = chunk->GetSize();
    // Padding before the 16-byte aligned header; it uses up chunk bytes, so both size checks allow
    // for it.
    int skip = static_cast<int>(chunk->GetAlignedData(16) - chunk->GetData());
    SmokeableSpawnerPack *pack = reinterpret_cast<SmokeableSpawnerPack *>(chunk->GetAlignedData(16));
    if (size < skip + static_cast<int>(sizeof(SmokeableSpawnerPack)))
        fault = "header past the chunk's end";
    else
    {
        // The count is swapped in a local copy, which leaves the pack untouched if it is refused.
        int16_t count = pack->NumSmokeableSpawners;
        if (!pack->EndianSwapped)
            bPlatEndianSwap(&count);
        if (count < 0)
            fault = "negative spawner count";
        else if (static_cast<long>(count) * 64 > size - skip - static_cast<long>(sizeof(SmokeableSpawnerPack)))
            fault = "spawners past the chunk's end";
    }
    if (fault == nullptr)
        return pack;
    if (report)
        bReleasePrintf("SmokeableSpawnerPack: chunk 0x%x of %d bytes refused: %s\n", chunk->GetID(), size, fault);
    return nullptr;
}

int SmokeableSpawnerPack::Loader(bChunk *chunk)
{
    // Returns 0 only for a chunk that is not ours; a refused pack still counts as handled.
    if (chunk == nullptr || chunk->GetID() != kChunkID)
        return 0;
    SmokeableSpawnerPack *pack = FromChunk(chunk, true);
    if (pack == nullptr)
        return 1;
    // A moved pack is already loaded, and clearing its run-time words would lose the live models.
    if (ChunkMovementOffset != 0)
    {
        pack->OnMoved();
        return 1;
    }
    pack->EndianSwap();
    // The run-time words hold whatever the file had: clear them before anything reads or deletes
    // them, also for spawners left out in this mode and for packs loaded without a simulation.
    pack->ClearRunTimeWords();
    if (Sim::Exists())
    {
        unsigned int mask = 0;
        if (Sim::GetUserMode() == Sim::USER_SPLIT_SCREEN)
            mask |= SmokeableSpawner::kExcludeSplitScreen;
        if (GRaceStatus::Exists() && GRaceStatus::Get()->mPlayMode == GRaceStatus::kPlayMode_Racing)
            mask |= SmokeableSpawner::kExcludeRacing;
        pack->OnLoad(mask);
    }
    return 1;
}

int SmokeableSpawnerPack::Unloader(bChunk *chunk)
{
    if (chunk == nullptr || chunk->GetID() != kChunkID)
        return 0;
    // Loader has the refusal printed, so it is not reported again here.
    SmokeableSpawnerPack *pack = FromChunk(chunk, false);
    if (pack != nullptr && ChunkMovementOffset == 0 && Sim::Exists())
        pack->OnUnload();
    return 1;
}

void SmokeableSpawnerPack::EndianSwap()
{
    if (EndianSwapped)
        return;
    bPlatEndianSwap(&ScenerySectionNumber);
    bPlatEndianSwap(&FirstSmokeableSpawnerID);
    // Must be swapped before the loop uses it as its bound.
    bPlatEndianSwap(&NumSmokeableSpawners);
    for (int i = 0; i < NumSmokeableSpawners; ++i)
        Spawners()[i].EndianSwap();
    EndianSwapped = 1;
}

void SmokeableSpawnerPack::OnLoad(unsigned int excludeMask)
{
    SmokeableSection *record = TheSmokeableSections.Find(ScenerySectionNumber);
    // LastLoadTime is stamped in OnUnload, so this measures time since the section left. Memory
    // older than kPropMemoryTime is dropped and the props return whole, except while a race is
    // running.
    if (record != nullptr && !RaceRunning() && record->LastLoadTime + kPropMemoryTime < Sim::GetTime())
    {
        record->Rebuilds.Clear();
        record = nullptr;
    }
    if ((record == nullptr || !record->Rebuilds.Any()) && GManager::Exists())
        GManager::Get()->RestorePursuitBreakerIcons(ScenerySectionNumber);
    for (int i = 0; i < NumSmokeableSpawners; ++i)
    {
        // Spawners with an index of kBits or more have no bit and always load unbroken.
        bool broken = record != nullptr && i < static_cast<int>(SmokeableBits::kBits) &&
                      record->Rebuilds.Test(static_cast<unsigned int>(i));
        Spawners()[i].OnLoad(excludeMask, broken);
    }
}

void SmokeableSpawnerPack::OnUnload()
{
    SmokeableSection *record = TheSmokeableSections.FindOrAdd(ScenerySectionNumber);
    record->LastLoadTime = Sim::GetTime();
    for (int i = 0; i < NumSmokeableSpawners; ++i)
    {
        // Sets the bit for an instance hidden for whatever reason and clears it for a visible one,
        // so old bits do not linger. Read before the spawner's model is deleted.
        if (i < static_cast<int>(SmokeableBits::kBits))
            record->Rebuilds.Set(static_cast<unsigned int>(i), !Spawners()[i].IsInstanceVisible());
        Spawners()[i].OnUnload();
    }
}

void SmokeableSpawnerPack::ClearRunTimeWords()
{
    for (int i = 0; i < NumSmokeableSpawners; ++i)
    {
        Spawners()[i].mSimModel = nullptr;
        Spawners()[i].pad = 0;
    }
}

void SmokeableSpawnerPack::OnMoved()
{
    // The mSimModel pointers moved along with the pack; each model needs its spawner's new
    // address.
    for (int i = 0; i < NumSmokeableSpawners; ++i)
        Spawners()[i].OnMoved();
}
