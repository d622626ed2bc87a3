#pragma once
// What the cut-scene events reach of the animation subsystem besides the player: the cop-car door
// animations, a car's cut-scene animation state, the world animation scene's trees and the
// switch that turns animations off. Main thread only.
class CAnimScene;
class IVehicle;
class WorldModel;

// Animations are off: no cut-scene plays (a development setting, 0 normally).
extern int AnimCfg_DisableAnimations;

// A running cop-car door animation: from mStart to mEnd (0 closed, 1 open) over mLength seconds.
struct CopDoorAnim
{
    float mStart = 0.0f;
    float mLength = 0.0f;
    float mEnd = 0.0f;
    bool mActive = false;
};
extern CopDoorAnim gCopDoorAnims[4];

// Opens cop-car door 0 to 3 from position towards endPosition over length seconds; other doors
// are ignored. The door stands at position at once.
// TODO: the cut-scene player advances the door to its end over the length; until then the door
// stays where the animation starts.
void StartCopDoorAnim(int door, float position, float length, float endPosition);

// Clears the vehicle's cut-scene animation state.
// TODO: the cut-scene player keeps per-car animation state (its last pose and blend); until then
// there is none to clear, and only the requests are counted.
void ResetCarAnimState(IVehicle *vehicle);
extern int gNumCarAnimStateResets;

// The world model of the scene's entity whose model has the name; null when either is missing.
WorldModel *GetSceneWorldModel(CAnimScene *scene, const char *modelName);

// A tree of world animation entities that play together.
// TODO: the world animation work sets the time and play state of every entity of the tree;
// until then the tree keeps them itself.
class CWorldAnimEntityTree
{
  public:
    enum ePlayState
    {
        STOPPED = 0,
        PAUSED = 1,
        PLAYING = 2,
    };
    void SetTime(float seconds) { mTime = seconds; }
    void Stop() { mState = STOPPED; }
    void Pause() { mState = PAUSED; }
    void Play() { mState = PLAYING; }

    unsigned int mNameHash = 0;
    float mTime = 0.0f;
    ePlayState mState = STOPPED;
};

// The world's animation scene: its trees by name hash.
// TODO: the world animation work loads the trees from the world's data; until then they are
// the ones added.
class CAnimWorldScene
{
  public:
    static constexpr int kMaxTrees = 16;
    CWorldAnimEntityTree *GetAnimTreeFromHash(unsigned int nameHash);
    bool AddTree(unsigned int nameHash);

  private:
    CWorldAnimEntityTree mTrees[kMaxTrees];
    int mNumTrees = 0;
};
