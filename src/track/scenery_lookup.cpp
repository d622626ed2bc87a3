#include "track/scenery_lookup.h"

namespace
{
SceneryOverrideInfo *sOverrideInfos = nullptr;
int sNumOverrideInfos = 0;
} // namespace

// TODO: the scenery streaming work applies the entry's exclude flags to its scenery instance here.
void SceneryOverrideInfo::AssignOverrides() {}

SceneryOverrideInfo *GetSceneryOverrideInfo(int index)
{
    if (sOverrideInfos == nullptr || index < 0 || index >= sNumOverrideInfos)
        return nullptr;
    return &sOverrideInfos[index];
}

void SetSceneryOverrideInfos(SceneryOverrideInfo *infos, int count)
{
    sOverrideInfos = infos;
    sNumOverrideInfos = infos != nullptr && count > 0 ? count : 0;
}

// TODO: the scenery streaming work answers the loaded sections' headers here.
ScenerySectionHeader *GetScenerySectionHeader(int)
{
    return nullptr;
}

// TODO: the scenery streaming work looks the hierarchy up in the loaded scenery here.
const ModelHeirarchy *FindSceneryHeirarchyByName(uint32_t)
{
    return nullptr;
}
