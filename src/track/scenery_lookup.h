#pragma once
// The streamed scenery's lookups that the breakable props use: the override entries that show and
// hide a section's static scenery instances, the sections' scenery headers and the scenery
// hierarchies by name. Main thread only.
// TODO: the scenery streaming work completes this (the override table and the section headers of
// the loaded track, applying an entry's exclude flags to its scenery instance, and the hierarchy
// table); until then the override table is the one installed with SetSceneryOverrideInfos, an
// entry's flags take effect only through its own field, and there are no section headers or
// hierarchies.
#include <cstdint>

struct ModelHeirarchy;

struct SceneryOverrideInfo
{
    static constexpr uint16_t kExcludeHidden = 0x10;

    int16_t SectionNumber;
    int16_t InstanceNumber;
    uint16_t ExcludeFlags;
    uint16_t Pad;

    void AssignOverrides();
};
static_assert(sizeof(SceneryOverrideInfo) == 8, "SceneryOverrideInfo is 8 bytes");

struct SceneryInfo
{
    uint32_t NameHash[4];
    const ModelHeirarchy *mHeirarchy;
};

struct SceneryInstance
{
    int SceneryInfoNumber;
};

struct ScenerySectionHeader
{
    SceneryInfo *pSceneryInfo;
    int NumSceneryInfo;
    SceneryInstance *pSceneryInstance;
    int NumSceneryInstances;
};

// The entry of an index, or null.
SceneryOverrideInfo *GetSceneryOverrideInfo(int index);
// Installs the loaded track's override table (null for none).
void SetSceneryOverrideInfos(SceneryOverrideInfo *infos, int count);
ScenerySectionHeader *GetScenerySectionHeader(int section);
const ModelHeirarchy *FindSceneryHeirarchyByName(uint32_t nameHash);
