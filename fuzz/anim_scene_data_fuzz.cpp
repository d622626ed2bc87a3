// Cut-scene data chunks as a scene's file brings them: the file's first chunk goes to the scene
// data loader as it lies (the loader checks its own sub-chunks), every scene data it registered
// is made into a scene over a loaded "ROOT" skeleton and bank, played, stepped, set in time and
// stopped, and the chunk is unloaded again: no scene data, scene or controller may remain.
#include "anim/anim_bank.h"
#include "anim/anim_chunk_loaders.h"
#include "anim/anim_ctrl.h"
#include "anim/anim_player.h"
#include "anim/anim_scene.h"
#include "anim/anim_scene_data.h"
#include "anim/anim_startup.h"
#include "anim/jvgl4_anim_fixture.h"
#include "anim_library_start.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/slot_pool.h"
#include "base/string_hash.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "support/anim_chunk_writer.h"
#include "track/space_node.h"

#include <cstdlib>
#include <vector>

void eInitModels();

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "anim_scene_data", what);
}

// The shared skeleton and the car channels the seeds name, kept for the whole process.
struct Loaded
{
    Loaded()
        : root({{{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0}, {{1, 1, 1}, 0, {0, 0, 0, 1}, {0, 0, 1}, 1}}),
          bank(testsupport::ImageChunk(BCHUNK_JVGL_ANIMATIONS,
                                       animtest::BankImage({{"FuzzZPM_Car1_t", 22}, {"walk", 22}})),
               0)
    {
        skeleton.m_pName = "ROOT";
        skeleton.m_NameHash = bStringHash("ROOT");
        skeleton.m_pSkeleton = const_cast<JVGL4Anim::Skeleton *>(root.Get());
        g_loadedSkeletonList.AddTail(&skeleton);
        LoaderJVGLAnimations(bank.As<bChunk>());
    }
    animtest::SkeletonRecord root;
    CAnimSkeleton skeleton;
    testsupport::ChunkBuffer bank;
};
Loaded *gLoaded = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    fuzz::StartAnimLibrary();
    eInitModels();
    InitAnimCtrls();
    gLoaded = new Loaded;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < sizeof(bChunk) || size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    bChunk *chunk = reinterpret_cast<bChunk *>(file.Data());
    // The resource loader hands on only chunks that lie inside their file.
    if (chunk->GetSize() < 0 || static_cast<size_t>(chunk->GetSize()) > size - sizeof(bChunk))
        return 0;
    const int ctrls = AnimCtrlSlotPool->CountAllocatedSlots();
    LoaderAnimSceneData(chunk);
    std::vector<int> handles;
    for (CAnimSceneData *s = g_loadedAnimSceneDataList.GetHead(); !g_loadedAnimSceneDataList.EndOfList(s);
         s = s->GetNext())
        handles.push_back(TheAnimPlayer.CreateAnimScene(s, 0, static_cast<int>(size % 5), 0));
    for (int handle : handles)
    {
        CAnimScene *scene = TheAnimPlayer.FindAnimScene(handle);
        Check(scene != nullptr, "scene not found by its handle");
        char name[4];
        scene->GetSceneName(name, sizeof(name));
        TheAnimPlayer.Play(handle);
        scene->UpdateTime(0.5f);
        scene->AnimatedCars_Update(0.5f);
        scene->SetTime(1.0f);
        scene->UpdateTime(0.25f);
        scene->Pause();
        scene->UpdateTime(0.25f);
        scene->JumpToEnd();
        TheAnimPlayer.Stop(handle, true);
    }
    ServiceSpaceNodes();
    Check(TheAnimPlayer.CountAnimScenes() == 0, "scene left");
    Check(AnimCtrlSlotPool->CountAllocatedSlots() == ctrls, "controller left");
    UnloaderAnimSceneData(chunk);
    Check(g_loadedAnimSceneDataList.IsEmpty(), "scene data left registered");
    return 0;
}
