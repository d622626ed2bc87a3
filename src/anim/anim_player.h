#pragma once
// CAnimPlayer (the one instance TheAnimPlayer): loads the data of one cut-scene at a time, makes
// and plays its instances (CAnimScene, known by a 16-bit handle), owns the world animation scene
// and the four cop-car door animations, and starts the animation library with its allocation
// hooks. A scene's files (its directory entry's shared files, then its scene files) are read one
// after another, each started by the previous one's completion, into one 128-byte-aligned block
// sized in advance: up to gAnimCfg_Small_NIS_Size bytes from the main pool, larger ones lent by
// the track streamer and then by the car loader, never more than kAnimMaxNISSize. Unload releases
// every file of the block (their chunks unloaded) and then the block. Main thread only; the
// resource loader calls back on it.
#include "base/blist.h"

class CAnimScene;
class CAnimSceneData;
class CAnimWorldScene;
class ResourceFile;

namespace JVGL4
{
class DynamicLoader;
struct Transform;
} // namespace JVGL4

constexpr int kAnimMaxNISSize = 900000; // bytes, after rounding each file to 16

struct CAnimResourceFileProxy : public bTNode<CAnimResourceFileProxy>
{
    enum MemoryPool
    {
        Main = 0,
        TrackStream = 1,
        CarPool = 2,
    };

    ResourceFile *mResourceFile;
    void *mMemPointer; // where the file was placed in the block
    MemoryPool mMemoryPool;
};

struct AnimSceneLoadInfo;

class CAnimMarker
{
  public:
    static unsigned int mMarkerHash_StartCountdown; // bStringHash("StartCountdown"), set by the player
};

class CAnimSettings
{
  public:
    static int mDebugPrintEnabled; // guards debug output only
    static int IsDebugPrintEnabled() { return mDebugPrintEnabled; }
};

class CAnimPlayer
{
  public:
    CAnimPlayer();
    virtual ~CAnimPlayer();
    CAnimPlayer(const CAnimPlayer &) = delete;
    CAnimPlayer &operator=(const CAnimPlayer &) = delete;

    // 1 when a load was started. 0 (nothing kept) while a load runs or an instance plays from
    // another scene's block, when the data is registered already, without a directory or an entry for the hash,
    // when a listed file is missing, empty or not a plain file name, when the scene needs more
    // than kAnimMaxNISSize bytes, or when no pool can lend the block. cameraTrack and isArrest
    // are the activity's and not used by the load.
    int Load(unsigned int sceneHash, int cameraTrack, bool isArrest);
    // 1 when no load runs and the scene's data is registered.
    int IsLoaded(unsigned int sceneHash) const;
    // After a Load that started: the loader is done and the scene is not there (its files damaged,
    // or one could not be read), said once naming its file. It will not load.
    bool IsLoadGivenUp(unsigned int sceneHash) const;
    // Releases the scene's files and block and lets the track streamer switch zones again; 0
    // (nothing changed) while a load runs or when the scene holds nothing.
    int Unload(unsigned int sceneHash);

    int Init() { return 1; }
    // Handles: 0 when the scene data is not registered.
    int CreateAnimInstance(unsigned int sceneHash, int cameraTrackNumber, int candidateType, int candidateIndex);
    int CreateAnimScene(CAnimSceneData *sceneData, int cameraTrackNumber, int candidateType, int candidateIndex);
    int CreateAndPlayAnim(unsigned int sceneHash, int cameraTrackNumber, int candidateType, int candidateIndex);
    void DestroyAnimScene(int handle);
    void DeleteAnimInstance(int handle) { DestroyAnimScene(handle); }
    CAnimScene *FindAnimScene(int handle) const;
    int CountAnimScenes() const;
    // The scene's Play or Stop result, 0 for an unknown handle; Stop deletes the instance too when
    // asked.
    int Play(int handle);
    int Stop(int handle, bool deleteInstance);

    // Once per rendered frame: the world animations and the cop-car doors. Cut-scene instances
    // are advanced by their activity.
    void UpdateTime(float seconds);

    // Makes the world scene when world animations are on, there is none and instances are
    // loaded.
    void InitWorldAnimScene();
    CAnimWorldScene *GetWorldAnimScene() const { return mWorldAnimScene; }
    // Deletes the world scene, then de-initialises the world animation directory with the flags.
    void KillWorldAnimScene(bool deInit, bool keepLoadedData);

    static int m_audioQueued; // cleared when a scene is found loaded

  private:
    // An instance plays from the held block.
    bool IsBlockInUse() const;

    bTList<CAnimScene> mInstancedAnimSceneList; // creation order
    CAnimWorldScene *mWorldAnimScene = nullptr;
};
inline CAnimPlayer TheAnimPlayer;

// Loader state: one load at a time.
extern int gAnimLoader_InProgress;
extern int gAnimLoader_CurSharedFilePosition;
extern int gAnimLoader_CurSceneFilePosition;
extern void *gAnimLoader_MemPointer; // the block; null while none is held
extern char *gAnimLoader_MovingPointer;
extern CAnimResourceFileProxy::MemoryPool gAnimLoader_UsingMemoryPool;
extern AnimSceneLoadInfo gAnimLoader_Info; // the directory entry of the scene loaded last
extern bTList<CAnimResourceFileProxy> gAnimLoader_ResourceFileList;
extern int gAnimCfg_Small_NIS_Size; // bytes; larger blocks do not come from the main pool

// total + size, rounded up to the next multiple of 16.
int AnimLoader_IncrementAndAlignUp(int total, int size);
void AnimLoader_NextStep();
void AnimLoader_Callback(void *param);

// Cop-car doors 0 to 3: the open amount (0 closed, 1 open) goes to NISCopCarDoorOpenAmount.
extern float gCopCarDoorAnim_CurrentTime[4]; // s
extern float gCopCarDoorAnim_AnimLength[4];  // s, 0: idle
extern float gCopCarDoorAnim_StartPos[4];
extern float gCopCarDoorAnim_Delta[4];
void UpdateCopDoorPositions(float seconds);

// The animation library's start-up and allocation hooks.
class CAnimEngineManager
{
  public:
    static void Init();
};
void *MyJVGLMallocOverride(unsigned int size, const char *label);
void MyJVGLFreeOverride(void *pointer, unsigned int size);

// Loaders and transform arrays for the rest of the animation code, through the library's hooks.
JVGL4::DynamicLoader *AnimBridgeNewDynamicLoader(const char *label, char *image, int size);
void AnimBridgeDeleteDynamicLoader(JVGL4::DynamicLoader *loader);
// count 4x4 matrices; null for a count of 0 or less, too large a count, or no memory.
JVGL4::Transform *AnimBridgeNewTransform(const char *label, int count);
void AnimBridgeDeleteTransform(JVGL4::Transform *transforms);
