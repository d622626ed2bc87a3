#pragma once
// Scenery culling and drawing as the display frame calls them: one grand cull record per frame
// holding a cull record per view, culled together, then the scenery of a view stuffed into the
// texture buckets.
// TODO: the scenery work completes this (the culling of the loaded sections' scenery against
// every record's view, the draw lists, the pre-culler); until then culling finds nothing and
// stuffing draws nothing.
#include "base/bvector.h"

class eView;

struct SceneryCullInfo
{
    eView *pView = nullptr;
    bMatrix4 ClipMatrix; // the view's world-to-clip matrix
    int ExcludeFlags = 0;
};

class GrandSceneryCullInfo
{
  public:
    static constexpr int kMaxCullInfos = 12;

    void Init() { NumCullInfos = 0; }
    // The next record to fill, null when all are in use.
    SceneryCullInfo *NextCullInfo()
    {
        return NumCullInfos < kMaxCullInfos ? &CullInfos[NumCullInfos++] : nullptr;
    }
    void DoCulling() {}

    SceneryCullInfo CullInfos[kMaxCullInfos];
    int NumCullInfos = 0;
};

inline void StuffScenery(eView *, int) {}
