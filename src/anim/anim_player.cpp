#include "anim/anim_player.h"

#include "anim/anim_directory.h"
#include "anim/anim_locator.h"
#include "anim/anim_scene.h"
#include "anim/anim_scene_data.h"
#include "anim/jvgl4_alloc.h"
#include "anim/jvgl4_anim_bank.h"
#include "anim/jvgl4_dynamic_loader.h"
#include "anim/jvgl4_memory_pool.h"
#include "anim/jvgl4_skeleton.h"
#include "anim/krz_anim_engine.h"
#include "anim/nis_anim.h"
#include "anim/world_anim.h"
#include "base/memory_pool.h"
#include "base/plain_file_name.h"
#include "base/string_hash.h"
#include "cars/car_loader.h"
#include "cars/car_loader_entry.h"
#include "cars/car_render_info.h"
#include "core/debug.h"
#include "data/bfile.h"
#include "data/disc_report.h"
#include "data/resource_file.h"
#include "track/track_streamer.h"

#include <climits>
#include <cstring>

int CAnimPlayer::m_audioQueued = 0;
unsigned int CAnimMarker::mMarkerHash_StartCountdown = 0;
int CAnimSettings::mDebugPrintEnabled = 0;

int gAnimLoader_InProgress = 0;
int gAnimLoader_CurSharedFilePosition = 0;
int gAnimLoader_CurSceneFilePosition = 0;
void *gAnimLoader_MemPointer = nullptr;
char *gAnimLoader_MovingPointer = nullptr;
CAnimResourceFileProxy::MemoryPool gAnimLoader_UsingMemoryPool = CAnimResourceFileProxy::Main;
AnimSceneLoadInfo gAnimLoader_Info = {};
bTList<CAnimResourceFileProxy> gAnimLoader_ResourceFileList;
int gAnimCfg_Small_NIS_Size = 20000;

float gCopCarDoorAnim_CurrentTime[4];
float gCopCarDoorAnim_AnimLength[4];
float gCopCarDoorAnim_StartPos[4];
float gCopCarDoorAnim_Delta[4];

int AnimCfg_DisableAnimations = 0;

namespace
{
constexpr int kBlockAlignmentFlags = 0x2000; // 128-byte alignment
constexpr const char *kEvaluatorPoolLabel = "JVGL4Anim Memory Pool";
int gAnimLoader_BlockSize = 0; // bytes

char *gAnimLoader_BlockEnd()
{
    return static_cast<char *>(gAnimLoader_MemPointer) + gAnimLoader_BlockSize;
}

// Adds the run's files to total; false when one lies past the file table, is not a plain file
// name, or is missing or empty on the disc.
bool AddRunSizes(int start, int count, int &total)
{
    const unsigned int files = TheAnimDirectory->mAnimFileCount < AnimDirectory::kMaxFiles
                                   ? TheAnimDirectory->mAnimFileCount
                                   : AnimDirectory::kMaxFiles;
    if (static_cast<unsigned int>(start + count) > files)
        return false;
    for (int i = start; i < start + count; ++i)
    {
        char name[AnimDirectory::kFileNameLength + 1];
        GetAnimFileName(static_cast<unsigned int>(i), name);
        const int size = IsPlainFileName(name) ? bFileSize(name) : -1;
        // A scene file on the disc that cannot be used is said; the scene is then left out.
        if (size == 0)
            DiscReportFileLeftOut(name, "the file is empty");
        else if (size > kAnimMaxNISSize)
            DiscReportFileLeftOut(name, "too large for a cut-scene");
        if (size <= 0 || size > kAnimMaxNISSize || total > kAnimMaxNISSize)
            return false;
        total = AnimLoader_IncrementAndAlignUp(total, size);
    }
    return true;
}

// The scene's bytes, each file rounded to 16; -1 when a file cannot be loaded.
int AnimLoader_SizeNeeded(const AnimSceneLoadInfo &info)
{
    int total = 0;
    if (!AddRunSizes(info.mSharedFileStartIndex, info.mSharedFileCount, total) ||
        !AddRunSizes(info.mSceneFileStartIndex, info.mSceneFileCount, total))
        return -1;
    return total;
}

// bMalloc stops the program when it fails, so a pool is only asked when it has the room.
void *MallocIfRoom(int size, int flags)
{
    return bLargestMalloc(flags) >= size ? bMalloc(size, flags) : nullptr;
}

// The block for a scene of size bytes, or null; pool says where it came from.
void *AllocateSceneBlock(int size, CAnimResourceFileProxy::MemoryPool &pool)
{
    if (size <= gAnimCfg_Small_NIS_Size)
    {
        pool = CAnimResourceFileProxy::Main;
        return MallocIfRoom(size, kBlockAlignmentFlags);
    }
    TheTrackStreamer.BlockUntilLoadingComplete();
    TheTrackStreamer.MakeSpaceInPool(size, true);
    if (void *block = TheTrackStreamer.AllocateUserMemory(size, "NISMemory", 0))
    {
        pool = CAnimResourceFileProxy::TrackStream;
        return block;
    }
    if (CarLoaderMemoryPoolNumber < 0)
        return nullptr;
    TheCarLoader.MakeSpaceInPool(size);
    pool = CAnimResourceFileProxy::CarPool;
    return MallocIfRoom(size, CarLoaderMemoryPoolNumber | kBlockAlignmentFlags);
}

void FreeSceneBlock(void *block, CAnimResourceFileProxy::MemoryPool pool)
{
    if (block == nullptr)
        return;
    if (pool == CAnimResourceFileProxy::TrackStream)
        TheTrackStreamer.FreeUserMemory(block);
    else
        bFree(block);
}

// Every file of the block goes, its chunks unloaded, before the block itself.
void ReleaseSceneFiles()
{
    while (!gAnimLoader_ResourceFileList.IsEmpty())
    {
        CAnimResourceFileProxy *proxy = gAnimLoader_ResourceFileList.RemoveHead();
        UnloadResourceFile(proxy->mResourceFile);
        delete proxy;
    }
    FreeSceneBlock(gAnimLoader_MemPointer, gAnimLoader_UsingMemoryPool);
    gAnimLoader_MemPointer = nullptr;
    gAnimLoader_MovingPointer = nullptr;
    gAnimLoader_BlockSize = 0;
}

void AnimLoader_Init()
{
    gAnimLoader_InProgress = 1;
    gAnimLoader_CurSharedFilePosition = 0;
    gAnimLoader_CurSceneFilePosition = 0;
    gAnimLoader_MovingPointer = static_cast<char *>(gAnimLoader_MemPointer);
}

// False when the file cannot be started: no record free, or it no longer fits the block.
bool AnimLoader_LoadResourceFile(const char *name)
{
    const int size = bFileSize(name);
    if (size <= 0 || size > gAnimLoader_BlockEnd() - gAnimLoader_MovingPointer)
    {
        PRINT_string(PRINT_ALERT, "AnimLoader: %s no longer fits its cut-scene block\n", name);
        return false;
    }
    ResourceFile *file = CreateResourceFile(name, RESOURCE_FILE_NIS, 0, 0, size);
    if (file == nullptr)
        return false;
    file->pFirstChunk = reinterpret_cast<bChunk *>(gAnimLoader_MovingPointer);
    // The block is freed once, by the player.
    file->mEnableFreeMemory = false;
    file->SetAllocationParams(0, name);
    CAnimResourceFileProxy *proxy = new CAnimResourceFileProxy;
    proxy->mResourceFile = file;
    proxy->mMemPointer = gAnimLoader_MovingPointer;
    proxy->mMemoryPool = gAnimLoader_UsingMemoryPool;
    gAnimLoader_ResourceFileList.AddTail(proxy);
    gAnimLoader_MovingPointer += AnimLoader_IncrementAndAlignUp(0, size);
    file->BeginLoading(AnimLoader_Callback, nullptr);
    return true;
}

// The next file to start, by its directory index; -1 when every file has been started.
int AnimLoader_NextFile()
{
    if (gAnimLoader_CurSharedFilePosition < gAnimLoader_Info.mSharedFileCount)
        return gAnimLoader_Info.mSharedFileStartIndex + gAnimLoader_CurSharedFilePosition++;
    if (gAnimLoader_CurSceneFilePosition < gAnimLoader_Info.mSceneFileCount)
        return gAnimLoader_Info.mSceneFileStartIndex + gAnimLoader_CurSceneFilePosition++;
    return -1;
}
} // namespace

int AnimLoader_IncrementAndAlignUp(int total, int size)
{
    total += size;
    return (total + 15) & ~15;
}

void AnimLoader_NextStep()
{
    if (!gAnimLoader_InProgress)
        return;
    const int index = TheAnimDirectory != nullptr ? AnimLoader_NextFile() : -1;
    if (index < 0)
    {
        gAnimLoader_InProgress = 0;
        return;
    }
    char name[AnimDirectory::kFileNameLength + 1];
    GetAnimFileName(static_cast<unsigned int>(index), name);
    if (!AnimLoader_LoadResourceFile(name))
    {
        // A scene that cannot be read whole is not kept in part.
        gAnimLoader_InProgress = 0;
        ReleaseSceneFiles();
    }
}

void AnimLoader_Callback(void *)
{
    AnimLoader_NextStep();
}

// --- CAnimPlayer ---

CAnimPlayer::CAnimPlayer()
{
    CAnimMarker::mMarkerHash_StartCountdown = bStringHash("StartCountdown");
}

CAnimPlayer::~CAnimPlayer()
{
    // At program exit only the world scene's own memory is handed back here.
    if (mWorldAnimScene != nullptr)
        KillWorldAnimScene(true, false);
    while (!mInstancedAnimSceneList.IsEmpty())
        DestroyAnimScene(static_cast<CAnimScene *>(mInstancedAnimSceneList.bList::GetHead())->GetHandle());
}

bool CAnimPlayer::IsBlockInUse() const
{
    const char *block = static_cast<const char *>(gAnimLoader_MemPointer);
    for (bNode *n = mInstancedAnimSceneList.bList::GetHead(); !mInstancedAnimSceneList.bList::EndOfList(n);
         n = n->GetNext())
    {
        const char *chunk = reinterpret_cast<const char *>(
            static_cast<CAnimScene *>(static_cast<bTNode<CAnimScene> *>(n))->GetAnimSceneData()->mChunk);
        if (block != nullptr && chunk >= block && chunk < block + gAnimLoader_BlockSize)
            return true;
    }
    return false;
}

int CAnimPlayer::Load(unsigned int sceneHash, int, bool)
{
    if (gAnimLoader_InProgress || CAnimSceneData::FindAnimSceneData(sceneHash) != nullptr ||
        TheAnimDirectory == nullptr)
        return 0;
    const AnimSceneLoadInfo *info = FindAnimSceneLoadInfo(sceneHash);
    if (info == nullptr)
        return 0;
    // Every file is sized before anything is allocated: a missing or empty one refuses the scene.
    const int size = AnimLoader_SizeNeeded(*info);
    if (size <= 0 || size > kAnimMaxNISSize)
        return 0;
    // One block at a time: one left by a scene that was never unloaded (its owner went while it
    // loaded) goes now, unless an instance still plays from it.
    if (gAnimLoader_MemPointer != nullptr)
    {
        if (IsBlockInUse())
            return 0;
        ReleaseSceneFiles();
    }
    CAnimResourceFileProxy::MemoryPool pool = CAnimResourceFileProxy::Main;
    void *block = AllocateSceneBlock(size, pool);
    if (block == nullptr)
        return 0;
    gAnimLoader_Info = *info;
    gAnimLoader_MemPointer = block;
    gAnimLoader_BlockSize = size;
    gAnimLoader_UsingMemoryPool = pool;
    AnimLoader_Init();
    AnimLoader_NextStep();
    // A first file that could not be started has released the block again.
    return gAnimLoader_MemPointer != nullptr ? 1 : 0;
}

int CAnimPlayer::IsLoaded(unsigned int sceneHash) const
{
    if (gAnimLoader_InProgress || CAnimSceneData::FindAnimSceneData(sceneHash) == nullptr)
        return 0;
    m_audioQueued = 0;
    return 1;
}

bool CAnimPlayer::IsLoadGivenUp(unsigned int sceneHash) const
{
    if (gAnimLoader_InProgress || CAnimSceneData::FindAnimSceneData(sceneHash) != nullptr)
        return false;
    // The scene's files were read (or one of them could not be) and none of it was found in them.
    const AnimSceneLoadInfo *info = FindAnimSceneLoadInfo(sceneHash);
    if (info != nullptr && TheAnimDirectory != nullptr && info->mSceneFileCount > 0)
    {
        char name[AnimDirectory::kFileNameLength + 1];
        GetAnimFileName(static_cast<unsigned int>(info->mSceneFileStartIndex), name);
        DiscReportFileLeftOut(name, "the cut-scene is not in it");
    }
    return true;
}

int CAnimPlayer::Unload(unsigned int sceneHash)
{
    if (gAnimLoader_InProgress)
        return 0;
    // The block also goes when its files were read but registered no data of the scene.
    const bool holdsScene = CAnimSceneData::FindAnimSceneData(sceneHash) != nullptr ||
                            (gAnimLoader_MemPointer != nullptr && gAnimLoader_Info.mAnimSceneHash == sceneHash);
    if (!holdsScene || gAnimLoader_ResourceFileList.IsEmpty())
        return 0;
    TheTrackStreamer.ZoneSwitchingDisabled = false;
    ReleaseSceneFiles();
    return 1;
}

int CAnimPlayer::CreateAnimInstance(unsigned int sceneHash, int cameraTrackNumber, int candidateType,
                                    int candidateIndex)
{
    CAnimSceneData *data = CAnimSceneData::FindAnimSceneData(sceneHash);
    if (data == nullptr)
        return 0;
    return CreateAnimScene(data, cameraTrackNumber, candidateType, candidateIndex);
}

int CAnimPlayer::CreateAnimScene(CAnimSceneData *sceneData, int cameraTrackNumber, int candidateType,
                                 int candidateIndex)
{
    CAnimScene *scene = new CAnimScene(sceneData, cameraTrackNumber, candidateType, candidateIndex);
    scene->Init();
    mInstancedAnimSceneList.AddTail(scene);
    return scene->GetHandle();
}

int CAnimPlayer::CreateAndPlayAnim(unsigned int sceneHash, int cameraTrackNumber, int candidateType, int candidateIndex)
{
    const int handle = CreateAnimInstance(sceneHash, cameraTrackNumber, candidateType, candidateIndex);
    if (handle != 0)
        Play(handle);
    return handle;
}

CAnimScene *CAnimPlayer::FindAnimScene(int handle) const
{
    // Scenes are polymorphic: their list node is not at their start, so the walk casts nodes.
    for (bNode *n = mInstancedAnimSceneList.bList::GetHead(); !mInstancedAnimSceneList.bList::EndOfList(n);
         n = n->GetNext())
    {
        CAnimScene *scene = static_cast<CAnimScene *>(static_cast<bTNode<CAnimScene> *>(n));
        if (scene->GetHandle() == handle)
            return scene;
    }
    return nullptr;
}

int CAnimPlayer::CountAnimScenes() const
{
    int count = 0;
    for (bNode *n = mInstancedAnimSceneList.bList::GetHead(); !mInstancedAnimSceneList.bList::EndOfList(n);
         n = n->GetNext())
        ++count;
    return count;
}

void CAnimPlayer::DestroyAnimScene(int handle)
{
    CAnimScene *scene = FindAnimScene(handle);
    if (scene == nullptr || !scene->Purge())
        return;
    mInstancedAnimSceneList.bList::Remove(static_cast<bTNode<CAnimScene> *>(scene));
    delete scene;
}

int CAnimPlayer::Play(int handle)
{
    CAnimScene *scene = FindAnimScene(handle);
    return scene != nullptr && scene->Play() ? 1 : 0;
}

int CAnimPlayer::Stop(int handle, bool deleteInstance)
{
    CAnimScene *scene = FindAnimScene(handle);
    const int result = scene != nullptr && scene->Stop() ? 1 : 0;
    if (result != 0 && deleteInstance)
        DestroyAnimScene(handle);
    return result;
}

void CAnimPlayer::UpdateTime(float seconds)
{
    if (mWorldAnimScene != nullptr)
        mWorldAnimScene->UpdateTime(seconds);
    UpdateCopDoorPositions(seconds);
}

void CAnimPlayer::InitWorldAnimScene()
{
    if (WorldAnimationsDisabled() || mWorldAnimScene != nullptr ||
        TheWorldAnimInstanceDirectory.GetNumInstanceEntries() <= 0)
        return;
    mWorldAnimScene = new CAnimWorldScene;
}

void CAnimPlayer::KillWorldAnimScene(bool deInit, bool keepLoadedData)
{
    if (WorldAnimationsDisabled() && mWorldAnimScene == nullptr)
        return;
    if (mWorldAnimScene != nullptr)
    {
        mWorldAnimScene->ClearAllAnimations();
        delete mWorldAnimScene;
        mWorldAnimScene = nullptr;
    }
    TheWorldAnimInstanceDirectory.DeInit(deInit, keepLoadedData);
}

// --- Cop-car doors ---

void StartCopDoorAnim(int slot, float start, float duration, float end)
{
    if (static_cast<unsigned int>(slot) > 3u)
        return;
    gCopCarDoorAnim_CurrentTime[slot] = 0.0f;
    if (duration <= 0.0f)
        gCopCarDoorAnim_AnimLength[slot] = 0.0f;
    else
    {
        gCopCarDoorAnim_AnimLength[slot] = duration;
        gCopCarDoorAnim_Delta[slot] = end - start;
        gCopCarDoorAnim_StartPos[slot] = start;
    }
    NISCopCarDoorOpenAmount[slot] = start;
}

void UpdateCopDoorPositions(float seconds)
{
    for (int i = 0; i < 4; ++i)
    {
        const float length = gCopCarDoorAnim_AnimLength[i];
        if (length == 0.0f)
            continue;
        const float t = gCopCarDoorAnim_CurrentTime[i] += seconds;
        if (t <= 0.0f)
            NISCopCarDoorOpenAmount[i] = gCopCarDoorAnim_StartPos[i];
        else if (t >= length)
        {
            NISCopCarDoorOpenAmount[i] = gCopCarDoorAnim_StartPos[i] + gCopCarDoorAnim_Delta[i];
            gCopCarDoorAnim_AnimLength[i] = 0.0f;
        }
        else
            NISCopCarDoorOpenAmount[i] = gCopCarDoorAnim_StartPos[i] + t / length * gCopCarDoorAnim_Delta[i];
    }
}

// --- The library and its memory ---

void InitKRZAnimEngine()
{
    CAnimEngineManager::Init();
    TheAnimPlayer.Init();
}

void CAnimEngineManager::Init()
{
    JVGL4Internal::SetMallocOverride(&MyJVGLMallocOverride);
    JVGL4Internal::SetFreeOverride(&MyJVGLFreeOverride);
    // Started once for the run: a second start would lose the first evaluator pool.
    if (JVGL4Anim::MemoryPoolManager::gDefaultMemoryManager == nullptr)
        JVGL4Anim::Initializer::InitInternal(JVGL4Anim::kAnimPoolSize, false);
}

void *MyJVGLMallocOverride(unsigned int size, const char *label)
{
    if (size > static_cast<unsigned int>(INT_MAX))
        return nullptr;
    const bool evaluatorPool = label != nullptr && strcmp(label, kEvaluatorPoolLabel) == 0;
    // The library takes a null result as a failure; bMalloc itself would stop the program.
    return MallocIfRoom(static_cast<int>(size), evaluatorPool ? GetVirtualMemoryAllocParams() : 0);
}

void MyJVGLFreeOverride(void *pointer, unsigned int)
{
    if (pointer != nullptr)
        bFree(pointer);
}

JVGL4::DynamicLoader *AnimBridgeNewDynamicLoader(const char *label, char *image, int size)
{
    if (image == nullptr || size <= 0)
        return nullptr;
    JVGL4::DynamicLoader::LoadError error;
    JVGL4::DynamicLoader *loader = JVGL4::DynamicLoader::Load(image, static_cast<unsigned int>(size), nullptr, &error);
    if (loader == nullptr)
        PRINT_string(PRINT_ALERT, "%s: image refused at offset %u: %s\n", label != nullptr ? label : "AnimBridge",
                     error.offset, error.what != nullptr ? error.what : "out of memory");
    return loader;
}

void AnimBridgeDeleteDynamicLoader(JVGL4::DynamicLoader *loader)
{
    delete loader;
}

namespace
{
constexpr int kTransformHeader = 8; // bytes before the array: its count
constexpr int kMaxTransforms = (INT_MAX - kTransformHeader) / static_cast<int>(sizeof(JVGL4::Transform));
} // namespace

JVGL4::Transform *AnimBridgeNewTransform(const char *, int count)
{
    if (count <= 0 || count > kMaxTransforms)
        return nullptr;
    const unsigned int size = static_cast<unsigned int>(count) * sizeof(JVGL4::Transform) + kTransformHeader;
    char *block = static_cast<char *>(JVGL4Internal::JVGL4Malloc(size, nullptr));
    if (block == nullptr)
        return nullptr;
    memcpy(block, &count, sizeof(count));
    return reinterpret_cast<JVGL4::Transform *>(block + kTransformHeader);
}

void AnimBridgeDeleteTransform(JVGL4::Transform *transforms)
{
    if (transforms == nullptr)
        return;
    char *block = reinterpret_cast<char *>(transforms) - kTransformHeader;
    int count;
    memcpy(&count, block, sizeof(count));
    JVGL4Internal::JVGL4Free(block, static_cast<unsigned int>(count) * sizeof(JVGL4::Transform) + kTransformHeader);
}
