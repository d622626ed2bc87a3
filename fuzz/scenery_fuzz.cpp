// Scenery chunks as the resource loader hands them on: the file's chunks are checked once with
// bVerifyChunks, then the override entries, groups, hierarchies, lighting and sections go to the
// loaders the registry has for their ids. Every group is shown mirrored and hidden again, player
// view 1 culls the loaded sections from a few camera positions and stuffs nothing (no back end
// drawing is needed to walk the trees), and everything is unloaded: no section, group or model
// may stay behind.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/slot_pool.h"
#include "camera/camera.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/lights.h"
#include "render/models.h"
#include "track/scenery.h"
#include "track/scenery_group.h"
#include "track/scenery_lookup.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "scenery", what);
}

bool IsSceneryChunk(uint32_t id)
{
    return id == BCHUNK_SCENERY_OVERRIDE_INFOS || id == BCHUNK_SCENERY_GROUPS || id == BCHUNK_SCENERY_SECTION ||
           id == BCHUNK_SCENERY_HEIRARCHIES || id == BCHUNK_SCENERY_LIGHTING;
}

void CullFrom(GrandSceneryCullInfo &grand, eView *view, const bVector3 &at)
{
    Player1Camera.CurrentKey.Position = at;
    Player1Camera.CurrentKey.Direction = bVector3(1.0f, 0.0f, 0.0f);
    grand.Init();
    SceneryCullInfo *info = grand.AddCullInfo();
    info->pView = view;
    info->ExcludeFlags = 0x4000;
    grand.DoCulling();
    for (const SceneryDrawInfo *d = info->pFirstDrawInfo; d < info->pCurrentDrawInfo; ++d)
        Check(d->GetModel() != nullptr && d->SceneryInst != nullptr, "a draw record without model or instance");
    ActivePoolIndex = 0;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    eInitModels();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    const int models = eModelSlotPool->CountAllocatedSlots();
    for (bChunk *chunk : chunks)
        if (IsSceneryChunk(chunk->GetID()))
            bChunkLoader::FindLoader(chunk->GetID())->GetLoaderFunction()(chunk);
    for (SceneryGroup *g = SceneryGroupList; g != nullptr; g = g->Next)
    {
        EnableSceneryGroup(g->NameHash, true);
        EnableSceneryGroup(g->NameHash, false);
    }
    DisableAllSceneryGroups();

    static std::vector<unsigned char> frame(256 * 1024);
    CurrentBufferPos = frame.data();
    CurrentBufferEnd = frame.data() + frame.size();
    eView *view = eGetView(EVIEW_PLAYER1);
    eView saved = *view;
    view->pCamera = &Player1Camera;
    view->H = 1000.0f;
    auto grand = std::make_unique<GrandSceneryCullInfo>();
    for (const bVector3 &at : {bVector3(0, 0, 0), bVector3(40, 70, 0), bVector3(-3000, 500, 10)})
        CullFrom(*grand, view, at);
    *view = saved;
    CurrentBufferPos = CurrentBufferEnd = nullptr;

    for (size_t i = chunks.size(); i-- > 0;)
        if (IsSceneryChunk(chunks[i]->GetID()))
            bChunkLoader::FindLoader(chunks[i]->GetID())->GetUnloaderFunction()(chunks[i]);
    Check(ScenerySectionHeaderList == nullptr, "a section left listed");
    Check(SceneryGroupList == nullptr, "a group left listed");
    Check(SceneryOverrideInfoTable == nullptr, "override entries left installed");
    Check(eModelSlotPool->CountAllocatedSlots() == models, "models left allocated");
    return 0;
}
