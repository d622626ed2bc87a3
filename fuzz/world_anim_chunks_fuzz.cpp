// World animation chunks as the track's files bring them: the file's chunks are checked once with
// bVerifyChunks and each goes to the four loaders; the world animations are then started (every
// placed tree instantiated over a loaded "ROOT" skeleton and animation bank), advanced, set and
// controlled by name, and the scene is killed and every chunk unloaded again: no tree info,
// instance, entity, tree or controller may remain.
#include "anim/anim_bank.h"
#include "anim/anim_chunk_loaders.h"
#include "anim/jvgl4_alloc.h"
#include "anim/jvgl4_anim_bank.h"
#include "anim/jvgl4_anim_fixture.h"
#include "anim/world_anim.h"
#include "anim/world_anim_entry.h"
#include "anim_library_start.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "support/anim_chunk_writer.h"
#include "track/space_node.h"
#include "track/track_streamer.h"
#include "track/world_service.h"

#include <cstdlib>
#include <new>
#include <vector>

void eInitModels();

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "world_anim_chunks", what);
}

int Load(bChunk *c)
{
    return LoaderWorldAnimEntityData(c) | LoaderWorldAnimTreeMarker(c) | LoaderWorldAnimDirectoryData(c) |
           LoaderWorldAnimInstanceEntry(c);
}

int Unload(bChunk *c)
{
    return UnloaderWorldAnimEntityData(c) | UnloaderWorldAnimTreeMarker(c) | UnloaderWorldAnimDirectoryData(c) |
           UnloaderWorldAnimInstanceEntry(c);
}

// The shared skeleton and the channels the seeds name, kept for the whole process.
struct Loaded
{
    Loaded()
        : root({{{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0}, {{1, 1, 1}, 0, {0, 0, 0, 1}, {0, 0, 1}, 1}}),
          bank(testsupport::ImageChunk(BCHUNK_JVGL_ANIMATIONS,
                                       animtest::BankImage({{"arm_q", 22}, {"arm_s", 22}, {"arm_t", 22}})),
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
    gLoaded = new Loaded;
    for (int section = 0; section < 64; section += 2)
        TheTrackStreamer.CurrentVisibleSectionTable.Set(section);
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
    TheRaceParameters.TrackNumber = size % 3 == 0 ? 2020 : 1005;
    for (bChunk *chunk : chunks)
        Load(chunk);
    StartWorldAnimations();
    CloseAllGarageDoors();
    TheAnimPlayer.UpdateTime(0.25f);
    std::vector<unsigned int> trees;
    for (const WorldAnimInstance *instance : TheWorldAnimInstanceDirectory.GetInstanceList())
        trees.push_back(instance->anim_tree_name_hash);
    for (unsigned int tree : trees)
    {
        ControlWorldAnim(tree, 0.5f, false, false);
        ControlWorldAnim(tree, -1.0f, true, false);
        ControlWorldAnim(tree, 0.0f, false, true);
    }
    ResetWorldAnimations();
    TheAnimPlayer.UpdateTime(1.0f);
    TheAnimPlayer.KillWorldAnimScene(true, false);
    // Released nodes go at the next frame's service, as in the game.
    ServiceSpaceNodes();
    for (size_t i = chunks.size(); i-- > 0;)
        Unload(chunks[i]);
    Check(NumWorldAnimEntities == 0 && NumWorldAnimTrees == 0 && NumWorldAnimCtrls == 0, "scene object left");
    Check(TheWorldAnimInstanceDirectory.GetNumLoadedInstances() == 0, "instance left listed");
    Check(TheWorldAnimInstanceDirectory.GetTreeInfoList().empty(), "tree info left listed");
    TheWorldAnimInstanceDirectory.DeInit(true, false);
    Check(NumWorldAnimTreeInfos == 0 && NumWorldAnimInstanceEntries == 0, "directory object left");
    DisableWorldAnimations = 0;
    return 0;
}
