#pragma once
// CAnimScene: one playing instance of a loaded cut-scene (its CAnimSceneData). The animation
// player makes it; Init places the scene (at the cut-scene origin for kinds 0, 2 and 3), takes
// the cars that take part (up to 8 racers and 8 cops of the cut-scene activity, driven through
// car animation controllers from AnimCtrlSlotPool), creates the scene's characters and props
// under its root space node and binds the scene to the game; Purge gives all of it back. Its
// clock runs one update behind: an update advances the entities and the elapsed time by the step
// of the previous update. It is also the ICEScene the cinematic cameras follow. The car states
// are shared by all scenes (one scene drives cars at a time). Main thread only.
#include "base/blist.h"
#include "base/bvector.h"
#include "camera/ice_scene.h"

#include <vector>

class CAnimCtrl;
class CAnimSceneData;
class IAnimEntity;
class IVehicle;
class SpaceNode;
class eView;

// The header's scene kind as the cut-scene activity names it.
enum eNisSceneType
{
    NIS_SCENE_INTRO = 0,
    NIS_SCENE_END = 1,
    NIS_SCENE_ARREST = 2,
    NIS_SCENE_GENERIC = 3,
    NIS_SCENE_LOCATION_SPECIFIC = 4,
};

enum eAnimProperty
{
    eAnimProp_ControlRaceCountdown = 0,
    eAnimProp_ControlRaceCars = 1, // the scene drives the race cars
    eAnimProp_UnBindRaceCars = 2,  // the cars are released when the scene's time passes its end
    eAnimProp_MaxAnimProperty = 3,
};

class CAnimProperty : public bTNode<CAnimProperty>
{
  public:
    CAnimProperty(eAnimProperty type, bool enabled) : mType(type), mEnabled(enabled ? 1 : 0) {}

    eAnimProperty mType;
    int mEnabled;
};

enum NIS_CAR_IDS
{
    NIS_PLAYER_CAR1 = 0,
    NIS_PLAYER_CAR8 = 7,
    NIS_COP_CAR1 = 8,
    NIS_COP_CAR8 = 15,
    NIS_MAX_CARS = 16,
};

struct CarAnimationState
{
    CAnimCtrl *AnimCtrl;
    IVehicle *mIVehicle;
    int HaveLastCarPosition; // positions given to the car so far
    int CarIndex;            // -1: not in use
};

extern CarAnimationState gCarAnimationStates[NIS_MAX_CARS];
extern const char Car_Name[NIS_MAX_CARS][16];
// Non-zero: a car whose animations are missing lists the loaded banks (a development setting).
extern int AnimCfg_DebugOutput;
// Ground clearance of a car the scene places, metres above the ground under it.
constexpr float kNISCarGroundLift = 5.0f;

class CAnimScene : public ICEScene, public bTNode<CAnimScene>
{
  public:
    enum ePlayStatus
    {
        Stopped = 0,
        Paused = 1,
        Playing = 2,
    };

    // candidateType: the CAnimChooser::eType kind the activity plays the scene as.
    CAnimScene(CAnimSceneData *sceneData, int cameraTrackNumber, int candidateType, int candidateIndex);
    ~CAnimScene() override;
    CAnimScene(const CAnimScene &) = delete;
    CAnimScene &operator=(const CAnimScene &) = delete;

    // ICEScene, in its slot order.
    unsigned int GetSceneHash() const override;
    int GetCameraTrackNumber() const override { return mCameraTrackNumber; }
    bool IsControllingCamera() const override { return mControllingCamera; }
    bool IsCameraFixingElevation() const override { return true; }
    void SetTime(float seconds) override;
    void Pause() override { ChangePlayStatus(Paused); }
    void UnPause() override { ChangePlayStatus(Playing); }
    bool IsPlaying() const override { return mPlayStatus == Playing; }
    float GetTimeStart() const override { return mTimeStart; }
    float GetTimeTotalLength() const override { return mTimeTotalLength; }
    float GetTimeElapsed() const override { return mTimeElapsed; }
    const bMatrix4 *GetSceneRotationMatrix() const override { return &mSceneRotationMatrix; }
    const bMatrix4 *GetSceneTransformMatrix() const override { return &mSceneTransformMatrix; }

    // Always true.
    bool Init();
    bool Purge();

    // 1 to 65535 after 65535 the counter wraps to 1.
    static int GenerateHandle();
    int GetHandle() const { return mHandle; }
    unsigned int GetAnimID() const { return GetSceneHash(); }
    eNisSceneType GetSceneType() const;
    // The text between the first two underscores of the scene's first scene file name, cut to
    // fit size bytes with its terminator; "" when there is no such text. Debug display only.
    void GetSceneName(char *buffer, int size) const;
    CAnimSceneData *GetAnimSceneData() const { return mAnimSceneData; }
    ePlayStatus GetPlayStatus() const { return mPlayStatus; }
    bool IsBoundToGame() const { return mIsBoundToGame; }

    bool Play();
    bool Stop();
    bool IsPaused() const { return mPlayStatus == Paused; }
    void ResetTime() { SetTime(mTimeStart); }
    void JumpToEnd() { SetTime(mTimeTotalLength); }
    void UpdateTime(float seconds);

    bool SetPropertyEnabled(eAnimProperty property, bool enabled);
    bool IsPropertyEnabled(eAnimProperty property) const;
    CAnimProperty *AddProperty(eAnimProperty property, bool enabled);
    CAnimProperty *FindProperty(eAnimProperty property) const;

    bool BindToGame();
    bool UnBindToGame();

    void AnimatedCars_Update(float seconds);
    void AnimatedCars_SetTime(float seconds);
    void AnimatedCars_ResetToBeginning();
    void AnimatedCars_ClearLastPose();
    void AnimatedCars_Bind();
    void AnimatedCars_UnBind();
    void AnimatedCars_SetMainAndWheels(int state, CAnimCtrl *ctrl, float seconds);
    void CreateCarAnimationControllers();
    void ClearCarAnimationControllers();
    void SetCarAnimationPositions();
    void ClearCarAnimStates();
    void InitCarAnimStatesFromStartingPositions();
    void InitCarAnimStatesFromNIS();

    void CreateAnimEntities();
    void ClearAnimEntities();
    // The newest entity whose world model's model has the name, or null.
    IAnimEntity *GetAnimEntityWithModelName(const char *name) const;
    void RenderEffects(eView *view, int flag);
    int CountAnimEntities() const { return static_cast<int>(mInstancedAnimEntityList.size()); }
    SpaceNode *GetSpaceNode() const { return mSpaceNode; }

  private:
    void ChangePlayStatus(ePlayStatus status);
    // The state's car takes part: index and vehicle, deactivated when asked.
    void TakeCar(int state, const char *name, bool deactivate);
    // An arrest or a location scene gives back at once the cars of the world it took but cannot
    // animate.
    void ReturnUnanimatedCars();

    int mHandle;
    CAnimSceneData *mAnimSceneData;
    // Newest last; every pass runs from the newest back to the first.
    std::vector<IAnimEntity *> mInstancedAnimEntityList;
    ePlayStatus mPlayStatus = Stopped;
    float mTimeElapsed = 0.0f;     // s
    float mTimeDelta = 0.0f;       // s, the step the next update applies
    float mTimeStart = 0.0f;       // s
    float mTimeTotalLength = 0.0f; // s, the end time
    bTList<CAnimProperty> mAnimPropertyList;
    bool mIsBoundToGame = false;
    int mCameraTrackNumber;
    bool mControllingCamera = false;
    bMatrix4 mSceneRotationMatrix;
    bMatrix4 mSceneTranslationMatrix;
    bMatrix4 mSceneTransformMatrix; // rotation, then translation
    SpaceNode *mSpaceNode = nullptr;
    int mAnimCandidateType;
    int mAnimCandidateIndex; // not used by the scene
};
