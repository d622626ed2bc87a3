#include "track/scenery_lookup.h"

SceneryOverrideInfo *SceneryOverrideInfoTable = nullptr;
int NumSceneryOverrideInfos = 0;
short SceneryOverrideHashTable[SCENERY_OVERRIDE_HASH_TABLE_SIZE];

namespace
{
constexpr float kRotationScale = 8192.0f;

// R x diag(-1, 1, 1) with row vectors: the first element of every row negated, stored back as
// shorts truncated toward zero. -32768 (no rotation holds it) becomes 32767 rather than leaving
// the range of a short.
void MirrorRotation(SceneryInstance *instance)
{
    for (int row = 0; row < 3; ++row)
    {
        float x = -(instance->Rotation[3 * row] / kRotationScale) * kRotationScale;
        instance->Rotation[3 * row] = static_cast<int16_t>(x < 32767.0f ? x : 32767.0f);
    }
}
} // namespace

SceneryOverrideInfo *GetSceneryOverrideInfo(int index)
{
    if (SceneryOverrideInfoTable == nullptr || index < 0 || index >= NumSceneryOverrideInfos)
        return nullptr;
    return &SceneryOverrideInfoTable[index];
}

void SceneryOverrideInfo::AssignOverrides()
{
    if (ScenerySectionHeader *header = GetScenerySectionHeader(SectionNumber))
        AssignOverrides(header);
}

void SceneryOverrideInfo::AssignOverrides(ScenerySectionHeader *header)
{
    if (InstanceNumber < 0 || InstanceNumber >= header->NumSceneryInstances)
        return;
    SceneryInstance *instance = &header->pSceneryInstance[InstanceNumber];
    if ((instance->ExcludeFlags & SCENERY_FLAG_MIRRORABLE) != 0 &&
        ((instance->ExcludeFlags ^ ExcludeFlags) & SCENERY_FLAG_MIRRORED) != 0)
        MirrorRotation(instance);
    instance->ExcludeFlags = (instance->ExcludeFlags & 0xFFFF0000u) | ExcludeFlags;
}
