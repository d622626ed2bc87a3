#pragma once
// Scenery groups (chunk 0x34109, used in place): named sets of override entries (doors, barriers,
// event scenery) that gameplay shows, hides or mirrors together, and which groups are enabled:
// one byte per group number (1 enabled, 2 with the mirror option, 4 drive-through barrier). The
// world queries skip instances of groups that are off; group 0 is always present. Main thread
// only.
#include "base/bptr32.h"

#include <cstdint>

struct bChunk;

static constexpr unsigned int kNumSceneryGroups = 4096;
extern unsigned char SceneryGroupEnabledTable[kNumSceneryGroups];

constexpr unsigned char SCENERY_GROUP_ENABLED = 1;
constexpr unsigned char SCENERY_GROUP_MIRRORED = 2;
constexpr unsigned char SCENERY_GROUP_DRIVE_THROUGH = 4;

// 20 + 2 x NumObjects bytes, rounded up to 4.
struct SceneryGroup
{
    bPtr32<SceneryGroup> Next; // list links, written at load
    bPtr32<SceneryGroup> Prev;
    uint32_t NameHash; // bStringHash of the group name
    int16_t GroupNumber;
    int16_t NumObjects;
    signed char BarrierFlag;
    signed char DriveThroughBarrierFlag;
    int16_t Pad2;
    int16_t OverrideInfoNumbers[1]; // NumObjects indices into the override table

    static constexpr int kHeaderSize = 20;
    int GetRecordSize() const { return (kHeaderSize + 2 * NumObjects + 3) & ~3; }
};
static_assert(sizeof(SceneryGroup) == 24, "SceneryGroup is a 20-byte header plus its indices");

extern SceneryGroup *SceneryGroupList;

int LoaderSceneryGroup(bChunk *chunk);
int UnloaderSceneryGroup(bChunk *chunk);

// The group of that name hash, or null.
SceneryGroup *FindSceneryGroup(unsigned int hash);
// Shows the group's instances (mirrored when asked); a hash of no group changes nothing.
void EnableSceneryGroup(unsigned int hash, bool mirror);
void DisableSceneryGroup(unsigned int hash);
void DisableAllSceneryGroups();
