#pragma once
// The animation subsystem as the world load, the track unload and the cut-scene activity reach
// it.

class CAnimWorldScene;

// Instantiates the world's animated scenery at world load (toll booth arms start hidden).
void StartWorldAnimations();
// Rewinds the world's animated scenery when the props are restored (toll booth arms shown, held).
void ResetWorldAnimations();
void CloseAllGarageDoors();
// Sets the world animation tree of that name: a time of 0 or more first, then stop (hidden), else
// pause, else play (both shown). Nothing without a world scene or that tree.
void ControlWorldAnim(unsigned int treeHash, float seconds, bool pause, bool stop);

class CAnimScene;

// The animation player: the world animation scene and the cut-scenes, one cut-scene's data
// resident at a time, each playing instance known by a handle (never 0).
// TODO: the cut-scene player completes the scenes (their files read asynchronously through the
// scene directory, entities made from them, their memory); until then a scene's data counts as
// resident as soon as its load starts, and a playing instance is an empty scene clock.
class CAnimPlayer
{
  public:
    static constexpr int kMaxInstances = 4;

    // Makes the world scene when world animations are on, there is none and instances are
    // loaded.
    void InitWorldAnimScene();
    // The world animation scene, null when the world has none.
    CAnimWorldScene *GetWorldAnimScene() const { return mWorldAnimScene; }
    // Deletes the world scene, then de-initialises the world animation directory with the flags.
    void KillWorldAnimScene(bool deInit, bool keepLoadedData);
    // Advances the playing scenes by seconds of simulated time.
    // TODO: the animation player completes this for cut-scene scenes; until then only the world
    // animations advance.
    void UpdateTime(float seconds);

    // Starts loading the scene's data: false when a load runs, the data is resident already, the
    // scene is not in the scene directory, or one of its files is not a plain file name.
    bool Load(unsigned int sceneHash, int cameraTrack, bool isArrest);
    bool IsLoaded(unsigned int sceneHash) const;
    // A playing instance of the resident scene; its handle, 0 on failure.
    int CreateAndPlayAnim(unsigned int sceneHash, int cameraTrack, int type, int flags);
    CAnimScene *FindAnimScene(int handle) const;
    void Stop(int handle, bool deleteInstance);
    // Frees the scene's data; false while a load runs.
    bool Unload(unsigned int sceneHash);

    unsigned int mResidentScene = 0;
    bool mLoading = false;

  private:
    CAnimWorldScene *mWorldAnimScene = nullptr;
    CAnimScene *mInstances[kMaxInstances] = {};
    int mHandles[kMaxInstances] = {};
    int mNextHandle = 1;
};
inline CAnimPlayer TheAnimPlayer;

class eView;
// The running cut-scene's scene effects in the view (only the reflection bit 0x800 of flags is
// passed on).
// TODO: the cut-scene player completes this; until then no cut-scene scene runs and there is
// nothing to draw.
inline void RenderAnimSceneEffects(eView *, int) {}
