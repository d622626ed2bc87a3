/*
 * Keeps the state behind cut-scene playback: the four cop-door animations, the scene currently
 * marked resident and the table of playing scene instances. Load looks the scene up in the
 * directory, checks its file names and marks it resident; CreateAndPlayAnim then needs that mark
 * before it makes an instance. Callers hold a non-zero handle, which FindAnimScene and Stop match
 * against the table.
 */
#include "anim/nis_anim.h"

#include "anim/anim_directory.h"
#include "anim/anim_entity.h"
#include "anim/anim_scene.h"
#include "anim/world_anim_entry.h"
#include "base/plain_file_name.h"

int AnimCfg_DisableAnimations = 0;
CopDoorAnim gCopDoorAnims[4];
int gNumCarAnimStateResets = 0;

namespace
{
// The scene's load record in the directory, or null.
const AnimSceneLoadInfo *FindSceneLoadInfo(unsigned int sceneHash)
{
    const AnimDirectory *dir = TheAnimDirectory;
    if (dir == nullptr || sceneHash == 0)
        return nullptr;
    // The stored count is held to the table's capacity, so a larger one cannot lead the loop past
    // the array.
    const unsigned int count =
        dir->mAnimSceneCount < AnimDirectory::kMaxScenes ? dir->mAnimSceneCount : AnimDirectory::kMaxScenes;
    for (unsigned int i = 0; i < count; ++i)
        if (dir->mAnimSceneLoadInfo[i].mAnimSceneHash == sceneHash)
            return &dir->mAnimSceneLoadInfo[i];
    return nullptr;
}

// Every file of the run is listed in the directory's file table and is a plain file name.
bool FilesArePlain(const AnimDirectory &dir, unsigned int start, unsigned int count)
{
    const unsigned int files =
        dir.mAnimFileCount < AnimDirectory::kMaxFiles ? dir.mAnimFileCount : AnimDirectory::kMaxFiles;
    if (start + count > files)
        return false;
    for (unsigned int i = start; i < start + count; ++i)
    {
        // A table name may fill all kFileNameLength characters without a terminator; the extra
        // zeroed element ends the string.
        char name[AnimDirectory::kFileNameLength + 1] = {};
        for (int c = 0; c < AnimDirectory::kFileNameLength; ++c)
            name[c] = dir.mAnimFileNameTable[i][c];
        if (!IsPlainFileName(name))
            return false;
    }
    return true;
}
} // namespace

void StartCopDoorAnim(int door, float position, float length, float endPosition)
{
    // The cast turns a negative door into a large number, so one comparison refuses both ends: -1
    // becomes 4294967295.
    if (static_cast<unsigned int>(door) > 3u)
        return;
    CopDoorAnim &anim = gCopDoorAnims[door];
    anim.mStart = position;
    anim.mLength = length;
    anim.mEnd = endPosition;
    anim.mActive = true;
}

void ResetCarAnimState(IVehicle *vehicle)
{
    if (vehicle != nullptr)
        ++gNumCarAnimStateResets;
}

WorldModel *GetSceneWorldModel(CAnimScene *scene, const char *modelName)
{
    IAnimEntity *entity = scene != nullptr ? scene->GetAnimEntityWithModelName(modelName) : nullptr;
    return entity != nullptr ? entity->GetWorldModel() : nullptr;
}

bool CAnimPlayer::Load(unsigned int sceneHash, int cameraTrack, bool isArrest)
{
    (void)cameraTrack;
    (void)isArrest;
    // False also covers a scene that is already resident, so it does not by itself mean the scene
    // is unavailable; IsLoaded tells the two apart.
    if (mLoading || (sceneHash != 0 && mResidentScene == sceneHash))
        return false;
    const AnimSceneLoadInfo *info = FindSceneLoadInfo(sceneHash);
    // The null test on info must come first: a record was found only if TheAnimDirectory exists,
    // so the later tests may dereference it. Both file runs, shared and scene, have to pass before
    // the resident scene is replaced.
    if (info == nullptr || !FilesArePlain(*TheAnimDirectory, info->mSharedFileStartIndex, info->mSharedFileCount) ||
        !FilesArePlain(*TheAnimDirectory, info->mSceneFileStartIndex, info->mSceneFileCount))
        return false;
    mResidentScene = sceneHash;
    return true;
}

bool CAnimPlayer::IsLoaded(unsigned int sceneHash) const
{
    return !mLoading && sceneHash != 0 && mResidentScene == sceneHash;
}

int CAnimPlayer::CreateAndPlayAnim(unsigned int sceneHash, int cameraTrack, int type, int flags)
{
    (void)flags;
    if (!IsLoaded(sceneHash))
        return 0;
    // The first free slot is taken. With all kMaxInstances in use the result is 0, the same as for
    // a scene that is not loaded.
    for (int i = 0; i < kMaxInstances; ++i)
    {
        if (mInstances[i] != nullptr)
            continue;
        // The cut-scene kinds number their scenes as the scene types do, a moment aside.
        const eNisSceneType sceneType = type == 1 ? NIS_SCENE_ARREST : type == 2 ? NIS_SCENE_END : NIS_SCENE_INTRO;
        mInstances[i] = new CAnimScene(sceneHash, cameraTrack, sceneType, 0.0f);
        mHandles[i] = mNextHandle++;
        return mHandles[i];
    }
    return 0;
}

CAnimScene *CAnimPlayer::FindAnimScene(int handle) const
{
    // Stop sets a deleted slot's handle to 0, so a handle of 0 must never match.
    for (int i = 0; i < kMaxInstances; ++i)
        if (handle != 0 && mHandles[i] == handle)
            return mInstances[i];
    return nullptr;
}

void CAnimPlayer::Stop(int handle, bool deleteInstance)
{
    for (int i = 0; i < kMaxInstances; ++i)
    {
        if (handle == 0 || mHandles[i] != handle)
            continue;
        // Without deleteInstance the scene is paused but keeps its slot and handle, so it still
        // counts against kMaxInstances until a deleting Stop.
        if (deleteInstance)
        {
            delete mInstances[i];
            mInstances[i] = nullptr;
            mHandles[i] = 0;
        }
        else
            mInstances[i]->Pause();
    }
}

bool CAnimPlayer::Unload(unsigned int sceneHash)
{
    if (mLoading)
        return false;
    // Drops the resident mark and leaves playing instances alone. A scene that was not resident
    // still gives true.
    if (sceneHash != 0 && mResidentScene == sceneHash)
        mResidentScene = 0;
    return true;
}
