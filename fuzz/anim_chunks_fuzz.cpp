// Animation bank, skeleton and cut-scene directory chunks as the resource loader hands them on:
// the file's chunks are checked once with bVerifyChunks and each goes to its loader, then the
// registries are looked up (animations and skeletons by name, a skeleton found posed as a car
// controller poses it, scene moment types and their markers) and every chunk is unloaded again:
// no bank, skeleton, pool or directory may remain.
// The input is also handed, unverified, to the directory loader as one container's data: the
// loader checks its sub-chunks itself.
#include "anim/anim_bank.h"
#include "anim/anim_chunk_loaders.h"
#include "anim/anim_ctrl.h"
#include "anim/anim_directory.h"
#include "anim/jvgl4_alloc.h"
#include "anim/jvgl4_anim_bank.h"
#include "anim/jvgl4_skeleton.h"
#include "anim_library_start.h"
#include "base/bprintf.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "fuzz_check.h"
#include "game_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "anim_chunks", what);
}

int Load(bChunk *chunk)
{
    return LoaderJVGLAnimations(chunk) | LoaderJVGLSkeletons(chunk) | LoaderAnimDirectoryData(chunk);
}

int Unload(bChunk *chunk)
{
    return UnloaderJVGLAnimations(chunk) | UnloaderJVGLSkeletons(chunk) | UnloaderAnimDirectoryData(chunk);
}

// The still pose of every bone, then one global matrix each.
void Pose(CAnimSkeleton *skeleton)
{
    CAnimPart part;
    if (skeleton == nullptr || !part.Init(skeleton))
        return;
    static_cast<const JVGL4Anim::Skeleton *>(skeleton->m_pSkeleton)
        ->PoseSQTToGlobal(part.m_pSQTs, part.m_pGlobalMatrices, nullptr);
}

void LookUp()
{
    const char *names[] = {"idle", "run", "ROOT", "Cop", ""};
    for (const char *name : names)
    {
        CAnimBank *bank = nullptr;
        int index = -1;
        if (GetAnimFromBankByNamehash(bStringHash(name), bank, index))
            Check(index >= 0 && index < bank->m_pAnimBank->NumAnims(), "animation index outside its bank");
        Pose(GetSkeletonFromList(bStringHash(name)));
    }
    if (TheAnimDirectory != nullptr)
        Check(TheAnimDirectory->mAnimSceneCount <= 256 && TheAnimDirectory->mAnimFileCount <= 256,
              "directory taken with counts past its tables");
    if (TheAnimCandidateData != nullptr)
    {
        const CAnimCandidateData &c = *TheAnimCandidateData;
        Check(c.mMomentAnimCount <= 64 && c.mSpecialCarListCount <= 55, "candidates taken with counts past its tables");
        for (unsigned int i = 0; i < c.mMomentAnimCount; ++i)
            c.GetClosestMarker(c.mMomentAnim[i].mSceneHash, bVector3(0, 0, 0), nullptr, nullptr, 0);
    }
}

void CheckEmpty()
{
    Check(g_loadedAnimBankList.IsEmpty() && g_loadedSkeletonList.IsEmpty(), "record left listed");
    Check(AnimBankSlotPool() == nullptr && AnimSkeletonSlotPool() == nullptr, "slot pool left behind");
    Check(TheAnimDirectory == nullptr && TheAnimCandidateData == nullptr, "directory left taken");
}

void AsContainer(const uint8_t *data, size_t size)
{
    std::vector<uint8_t> bytes(8 + size);
    const uint32_t header[2] = {BCHUNK_ANIM_DIRECTORY_DATA, static_cast<uint32_t>(size)};
    memcpy(bytes.data(), header, 8);
    if (size > 0)
        memcpy(bytes.data() + 8, data, size);
    fuzz::GameBuffer file(bytes.data(), bytes.size());
    bChunk *chunk = reinterpret_cast<bChunk *>(file.Data());
    Check(LoaderAnimDirectoryData(chunk) == 1, "directory container not handled");
    LookUp();
    Check(UnloaderAnimDirectoryData(chunk) == 1, "directory container not unloaded");
    CheckEmpty();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    fuzz::StartAnimLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    {
        fuzz::GameBuffer file(data, size);
        std::vector<bChunk *> chunks;
        if (fuzz::VerifiedChunks(file, chunks))
        {
            for (bChunk *chunk : chunks)
                Load(chunk);
            LookUp();
            for (size_t i = chunks.size(); i-- > 0;)
                Unload(chunks[i]);
            CheckEmpty();
        }
    }
    AsContainer(data, size);
    return 0;
}
