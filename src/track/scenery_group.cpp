/*
 * Turns a loaded chunk into a linked list of scenery groups and switches a group's scenery by name
 * hash. The loader byte-swaps, checks and links the records where they lie, so the list points
 * into chunk memory. Enabling or disabling finds the group, rewrites the flags of its override
 * entries, applies each to its instance, then stores a state byte under the group number. That
 * number is range-checked at load, which is why later table accesses don't test it.
 */
#include "track/scenery_group.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "data/resource_file.h"
#include "track/scenery_lookup.h"

#include <cstring>

unsigned char SceneryGroupEnabledTable[kNumSceneryGroups];
SceneryGroup *SceneryGroupList = nullptr;

namespace
{
bChunkLoader sLoaderSceneryGroups(BCHUNK_SCENERY_GROUPS, LoaderSceneryGroup, UnloaderSceneryGroup);

// Only reports and counts the refusal; the caller decides whether to drop the whole chunk or keep
// the groups already linked.
void Refuse(bChunk *chunk, int offset, const char *reason)
{
    bReleasePrintf("Scenery: chunk 0x%08X refused at offset %d: %s\n", chunk->GetID(), offset, reason);
    NoteChunkRefused();
}

void SwapGroupHeader(SceneryGroup *group)
{
    bPlatEndianSwap(&group->NameHash);
    bPlatEndianSwap(reinterpret_cast<short *>(&group->GroupNumber));
    bPlatEndianSwap(reinterpret_cast<short *>(&group->NumObjects));
}

// The reason a record at offset does not fit the size bytes, or null.
const char *CheckGroup(const SceneryGroup *group, int offset, int size)
{
    // Order matters: the header must fit before its fields are read, and a negative count must be
    // caught before it reaches GetRecordSize. Three objects need (20 + 6 + 3) & ~3 = 28 bytes.
    if (size - offset < SceneryGroup::kHeaderSize)
        return "no room for the group header";
    if (group->NumObjects < 0 || group->GetRecordSize() > size - offset)
        return "more objects than the chunk holds";
    if (group->GroupNumber < 0 || group->GroupNumber >= static_cast<int>(kNumSceneryGroups))
        return "group number past the enabled table";
    return nullptr;
}

// Sets each entry's flags from its old ones and applies it to its instance.
void ApplyToGroup(SceneryGroup *group, uint16_t clear, uint16_t set)
{
    for (int i = 0; i < group->NumObjects; ++i)
        if (SceneryOverrideInfo *info = GetSceneryOverrideInfo(group->OverrideInfoNumbers[i]))
        {
            info->ExcludeFlags = static_cast<uint16_t>((info->ExcludeFlags & ~clear) | set);
            info->AssignOverrides();
        }
}

void Disable(SceneryGroup *group)
{
    // Clears nothing, so the mirrored bit survives hiding. AssignOverrides turns an instance only
    // when that bit changes, so hiding a mirrored group doesn't turn it back.
    ApplyToGroup(group, 0, SCENERY_FLAG_HIDDEN);
    SceneryGroupEnabledTable[group->GroupNumber] = 0;
}
} // namespace

int LoaderSceneryGroup(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SCENERY_GROUPS)
        return 0;
    if (!chunk->VerifyAlignment(4))
    {
        Refuse(chunk, 0, "groups not 4-byte aligned");
        return 1;
    }
    const bool swap = ChunkMovementOffset == 0;
    const int size = chunk->GetSize();
    SceneryGroup *last = nullptr;
    for (int offset = 0; offset < size;)
    {
        SceneryGroup *group = reinterpret_cast<SceneryGroup *>(chunk->GetData() + offset);
        // Must precede the check, which reads the count and group number. The swap is in place, so
        // a second one over the same bytes would undo it.
        if (size - offset >= SceneryGroup::kHeaderSize && swap)
            SwapGroupHeader(group);
        if (const char *reason = CheckGroup(group, offset, size))
        {
            Refuse(chunk, offset, reason);
            break; // the groups before it stay usable
        }
        if (swap)
            for (int i = 0; i < group->NumObjects; ++i)
                bPlatEndianSwap(&group->OverrideInfoNumbers[i]);
        group->Next = nullptr;
        group->Prev = last;
        if (last != nullptr)
            last->Next = group;
        else
        {
            group->Prev = nullptr;
            SceneryGroupList = group;
        }
        last = group;
        offset += group->GetRecordSize();
    }
    return 1;
}

int UnloaderSceneryGroup(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_SCENERY_GROUPS)
        return 0;
    if (SceneryGroupList == reinterpret_cast<SceneryGroup *>(chunk->GetData()))
        SceneryGroupList = nullptr;
    memset(SceneryGroupEnabledTable, 0, sizeof(SceneryGroupEnabledTable));
    SceneryGroupEnabledTable[0] = SCENERY_GROUP_ENABLED;
    return 1;
}

SceneryGroup *FindSceneryGroup(unsigned int hash)
{
    for (SceneryGroup *group = SceneryGroupList; group != nullptr; group = group->Next)
        if (group->NameHash == hash)
            return group;
    return nullptr;
}

void EnableSceneryGroup(unsigned int hash, bool mirror)
{
    SceneryGroup *group = FindSceneryGroup(hash);
    if (group == nullptr)
        return;
    // Both bits are cleared first, so enabling without mirror also turns a mirrored group back. A
    // mirrored drive-through barrier ends with state 1 | 2 | 4 = 7.
    ApplyToGroup(group, SCENERY_FLAG_HIDDEN | SCENERY_FLAG_MIRRORED, mirror ? SCENERY_FLAG_MIRRORED : 0);
    unsigned char state = SCENERY_GROUP_ENABLED;
    if (mirror)
        state |= SCENERY_GROUP_MIRRORED;
    if (group->DriveThroughBarrierFlag)
        state |= SCENERY_GROUP_DRIVE_THROUGH;
    SceneryGroupEnabledTable[group->GroupNumber] = state;
}

void DisableSceneryGroup(unsigned int hash)
{
    if (SceneryGroup *group = FindSceneryGroup(hash))
        Disable(group);
}

void DisableAllSceneryGroups()
{
    // Groups whose byte is already 0 are skipped, leaving their override entries untouched.
    for (SceneryGroup *group = SceneryGroupList; group != nullptr; group = group->Next)
        if (SceneryGroupEnabledTable[group->GroupNumber] != 0)
            Disable(group);
}
