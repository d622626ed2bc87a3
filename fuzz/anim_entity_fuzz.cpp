// Cut-scene entity records as a scene takes them: the record is converted by its type (a record
// shorter than its type's is refused), made into its entity and initialised under a root node
// with the shared skeleton, a 48-bone rig and two animations loaded; an entity that took its
// record is stepped, set in time and asked for its effects, then deleted. No controller may stay
// allocated.
#include "anim/anim_bank.h"
#include "anim/anim_chunk_loaders.h"
#include "anim/anim_ctrl.h"
#include "anim/anim_entity.h"
#include "anim/anim_startup.h"
#include "anim/jvgl4_alloc.h"
#include "anim/jvgl4_anim_bank.h"
#include "anim/jvgl4_anim_fixture.h"
#include "anim_library_start.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/slot_pool.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "render/eview.h"
#include "support/anim_chunk_writer.h"
#include "track/face_pixelation.h"
#include "track/space_node.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{

// The loaded world of every run: kept for the whole process.
struct Loaded
{
    std::vector<animtest::BoneSpec> Bones(int n)
    {
        std::vector<animtest::BoneSpec> bones;
        bones.push_back({{1, 1, 1}, -1, {0, 0, 0, 1}, {0, 0, 0}, 0});
        for (int i = 1; i < n; ++i)
            bones.push_back({{1, 1, 1}, 0, {0, 0, 0, 1}, {0.1f * i, 0.2f, 0.5f}, i});
        return bones;
    }
    void Add(CAnimSkeleton &s, const char *name, const animtest::SkeletonRecord &record)
    {
        s.m_pName = name;
        s.m_pSkeleton = const_cast<JVGL4Anim::Skeleton *>(record.Get());
        g_loadedSkeletonList.AddTail(&s);
    }
    Loaded()
        : root(Bones(2)), rig(Bones(48)),
          bank(testsupport::ImageChunk(BCHUNK_JVGL_ANIMATIONS, animtest::BankImage({{"skel", 22}, {"walk", 22}})), 0)
    {
        Add(rootSkeleton, "ROOT", root);
        Add(rigSkeleton, "FACE_RIG", rig);
        LoaderJVGLAnimations(bank.As<bChunk>());
    }
    animtest::SkeletonRecord root, rig;
    CAnimSkeleton rootSkeleton, rigSkeleton;
    testsupport::ChunkBuffer bank;
};
Loaded *gLoaded = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    fuzz::StartAnimLibrary();
    InitAnimCtrls();
    gLoaded = new Loaded;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    fuzz::GameBuffer file(data, size);
    if (!CAnimEntityFactory::EndianSwapEntityData(file.Data(), static_cast<int>(size)))
        return 0;
    uint32_t type;
    memcpy(&type, file.Data(), 4);
    IAnimEntity *entity = CAnimEntityFactory::CreateAnimEntity(type);
    if (entity != nullptr)
    {
        SpaceNode root;
        if (entity->Init(file.Data(), &root))
        {
            entity->UpdateTimeStep(1.0f / 30.0f);
            entity->SetTime(0.5f);
            eView view;
            FacePixelation pixelation(&view);
            view.facePixelation = &pixelation;
            entity->RenderEffects(&view, 0);
        }
        delete entity;
    }
    // Released nodes go at the next frame's service, as in the game; without it they pile up.
    ServiceSpaceNodes();
    fuzz::Check(AnimCtrlSlotPool->CountAllocatedSlots() == 0, "anim_entity", "controller left allocated");
    return 0;
}
