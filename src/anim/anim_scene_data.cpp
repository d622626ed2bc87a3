/*
 * Turns a loaded container chunk into CAnimSceneData records on g_loadedAnimSceneDataList and
 * removes them when the chunk goes. LoaderAnimSceneData first checks the whole container, then
 * walks it again, starting a scene at each header and adding the entity records that follow.
 * Headers and records are used in place, so the chunk's memory has to outlive the scene data.
 */
#include "anim/anim_scene_data.h"

#include "anim/anim_chunk_loaders.h"
#include "anim/anim_entity.h"
#include "base/bmath.h"
#include "base/chunk.h"
#include "core/debug.h"

#include <cstring>

bTList<CAnimSceneData> g_loadedAnimSceneDataList;

namespace
{
constexpr int kHeaderAlignment = 4;
constexpr int kEntityAlignment = 16;

// The one failure path of the loader: which container, where and why.
void SceneDataError(bChunk *container, const void *at, const char *why)
{
    const long offset = static_cast<const char *>(at) - container->GetData();
    PRINT_string(PRINT_ALERT, "LoaderAnimSceneData: chunk 0x%08x refused at data offset %ld: %s\n",
                 static_cast<unsigned int>(container->GetID()), offset, why);
}

// Every sub-chunk lies inside the container and the container is tiled exactly; every header is
// long enough and lies where its words can be read in place. False with a report otherwise.
bool CheckSubChunks(bChunk *container)
{
    if (container->GetSize() < 0)
    {
        SceneDataError(container, container->GetData(), "negative size");
        return false;
    }
    char *at = container->GetData();
    char *const end = at + container->GetSize();
    while (at < end)
    {
        bChunk *sub = reinterpret_cast<bChunk *>(at);
        // The chunk header must fit before GetSize may be read, hence the order of the tests. The
        // size is compared with the bytes left: with 40 left, 40 passes and 41 is refused.
        if (end - at < static_cast<long>(sizeof(bChunk)) || sub->GetSize() < 0 || sub->GetSize() > end - sub->GetData())
        {
            SceneDataError(container, at, "a sub-chunk runs past the container");
            return false;
        }
        if (sub->GetID() == BCHUNK_ANIM_SCENE_HEADER)
        {
            if (sub->GetSize() < static_cast<int>(sizeof(NisScene)))
            {
                SceneDataError(container, at, "a scene header is shorter than its 64 bytes");
                return false;
            }
            if (!sub->VerifyAlignment(kHeaderAlignment))
            {
                SceneDataError(container, at, "a scene header is not word-aligned");
                return false;
            }
        }
        at = reinterpret_cast<char *>(sub->GetNext());
    }
    return true;
}

void EndianSwapHeaderData(NisScene *scene)
{
    bEndianSwap32(&scene->mSceneNameHash);
    for (int32_t *word : {&scene->SceneType, &scene->HaveLayout, &scene->HaveCarAnimation, &scene->NumberOfCars,
                          &scene->StartFrame, &scene->VanishFrame})
        bEndianSwap32(word);
}

void AddEntityRecord(bChunk *container, CAnimSceneData *scene, bChunk *sub)
{
    if (scene == nullptr)
        return; // records before any header belong to no scene
    const int size = sub->GetAlignedSize(kEntityAlignment);
    void *record = sub->GetAlignedData(kEntityAlignment);
    // The size test covers the four-byte read of the type below, and the swap has to precede that
    // read. A bad record is dropped while the rest still load.
    if (size < 4 || !CAnimEntityFactory::EndianSwapEntityData(record, size))
    {
        SceneDataError(container, sub, "an entity record is shorter than its type's record; skipped");
        return;
    }
    int type;
    memcpy(&type, record, sizeof(type));
    scene->mAnimEntityDataList.push_back(CAnimEntityData{type, record, size});
}
} // namespace

// With two loaded scenes of the same hash, the one loaded first is found.
CAnimSceneData *CAnimSceneData::FindAnimSceneData(unsigned int sceneHash)
{
    for (CAnimSceneData *s = g_loadedAnimSceneDataList.GetHead(); !g_loadedAnimSceneDataList.EndOfList(s);
         s = s->GetNext())
        if (s->mNisScene->mSceneNameHash == sceneHash)
            return s;
    return nullptr;
}

CAnimSceneData *CreateAnimSceneData(bChunk *container, bChunk *header)
{
    NisScene *scene = reinterpret_cast<NisScene *>(header->GetData());
    EndianSwapHeaderData(scene);
    // The bytes after the 64-byte header are the description: a sub-chunk of 80 bytes leaves 16,
    // one of 64 leaves none. CheckSubChunks has already refused anything shorter.
    const char *description = header->GetData() + sizeof(NisScene);
    CAnimSceneData *data =
        new CAnimSceneData(container, scene, description, header->GetSize() - static_cast<int>(sizeof(NisScene)));
    g_loadedAnimSceneDataList.AddTail(data);
    return data;
}

// Returns 0 for a chunk of another kind and 1 for its own, even when refused. The check runs
// before anything is swapped or listed, so a refused container adds no scenes.
int LoaderAnimSceneData(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_ANIM_SCENE_DATA)
        return 0;
    if (!CheckSubChunks(chunk))
        return 1;
    CAnimSceneData *latest = nullptr;
    char *const end = chunk->GetData() + chunk->GetSize();
    for (char *at = chunk->GetData(); at < end;)
    {
        bChunk *sub = reinterpret_cast<bChunk *>(at);
        // Entities join the nearest header before them: header A, two entities, header B, one
        // entity gives A two and B one. Other sub-chunk types are passed over.
        if (sub->GetID() == BCHUNK_ANIM_SCENE_HEADER)
            latest = CreateAnimSceneData(chunk, sub);
        else if (sub->GetID() == BCHUNK_ANIM_SCENE_ENTITY)
            AddEntityRecord(chunk, latest, sub);
        at = reinterpret_cast<char *>(sub->GetNext());
    }
    return 1;
}

// CAnimScene keeps a bare pointer to its data and reads it even in Purge, so scenes must be purged
// before their container is unloaded.
int UnloaderAnimSceneData(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_ANIM_SCENE_DATA)
        return 0;
    // Every scene data of the container goes: each points into the memory being unloaded.
    for (CAnimSceneData *s = g_loadedAnimSceneDataList.GetHead(); !g_loadedAnimSceneDataList.EndOfList(s);)
    {
        CAnimSceneData *next = s->GetNext();
        if (s->mChunk == chunk)
        {
            g_loadedAnimSceneDataList.Remove(s);
            delete s;
        }
        s = next;
    }
    return 1;
}
