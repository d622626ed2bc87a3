#pragma once
// The scenery override entries (chunk 0x34108, used in place): one per instance that gameplay or
// a scenery group may show, hide or mirror, ordered by the low byte of the section number with a
// first-index table over them. Applying an entry writes its flags into the loaded instance.
// Also pulls in the section look-ups the breakable props use. Main thread only.
#include "track/scenery.h"

#include <cstdint>

struct SceneryOverrideInfo
{
    static constexpr uint16_t kExcludeHidden = SCENERY_FLAG_HIDDEN;

    int16_t SectionNumber;
    int16_t InstanceNumber;
    uint16_t ExcludeFlags;

    // Applies the entry to its instance when its section is loaded.
    void AssignOverrides();
    void AssignOverrides(ScenerySectionHeader *header);
};
static_assert(sizeof(SceneryOverrideInfo) == 6, "SceneryOverrideInfo is 6 bytes");

constexpr int SCENERY_OVERRIDE_HASH_TABLE_SIZE = 257;

extern SceneryOverrideInfo *SceneryOverrideInfoTable;
extern int NumSceneryOverrideInfos;
// Entry b: the first entry whose section's low byte is b; entry 256: the count.
extern short SceneryOverrideHashTable[SCENERY_OVERRIDE_HASH_TABLE_SIZE];

// The entry of an index, or null.
SceneryOverrideInfo *GetSceneryOverrideInfo(int index);
