#pragma once
// CAnimScene: a playing cut-scene instance of the animation player, as the cut-scene activity
// and the cameras see it: its scene and camera track, its clock (seconds), its play state and
// its kind.
// TODO: the animation scene work completes this (the scene's characters, props and cars posed
// from its channels, its camera track's length, its matrices); until then a scene is a clock
// whose length its loader sets, with no entities and no cars to pose. Main thread only.
#include "base/bvector.h"
#include "camera/ice_scene.h"

class IAnimEntity;

enum eNisSceneType
{
    NIS_SCENE_INTRO = 0,
    NIS_SCENE_END = 1,
    NIS_SCENE_ARREST = 2,
    NIS_SCENE_GENERIC = 3,
    NIS_SCENE_LOCATION_SPECIFIC = 4,
};

class CAnimScene : public ICEScene
{
  public:
    CAnimScene() = default;
    CAnimScene(unsigned int sceneHash, int cameraTrack, eNisSceneType type, float length)
        : mSceneHash(sceneHash), mCameraTrack(cameraTrack), mSceneType(type), mTotalLength(length)
    {
    }

    unsigned int GetSceneHash() const override { return mSceneHash; }
    int GetCameraTrackNumber() const override { return mCameraTrack; }
    bool IsControllingCamera() const override { return mControllingCamera; }
    void SetControllingCamera(bool controlling) { mControllingCamera = controlling; }
    bool IsCameraFixingElevation() const override { return false; }
    void SetTime(float seconds) override { mTimeElapsed = seconds; }
    void Pause() override { mPaused = true; }
    void UnPause() override { mPaused = false; }
    void Play()
    {
        mPaused = false;
        mPlaying = true;
    }
    bool IsPlaying() const override { return mPlaying && !mPaused; }
    bool IsPaused() const { return mPaused; }
    float GetTimeStart() const override { return 0.0f; }
    float GetTimeTotalLength() const override { return mTotalLength; }
    void SetTimeTotalLength(float seconds) { mTotalLength = seconds; }
    float GetTimeElapsed() const override { return mTimeElapsed; }
    const bMatrix4 *GetSceneRotationMatrix() const override { return &mRotation; }
    const bMatrix4 *GetSceneTransformMatrix() const override { return &mTransform; }
    eNisSceneType GetSceneType() const { return mSceneType; }
    void UpdateTime(float dt) { mTimeElapsed += dt; }
    // Poses the scene's cars at the scene's time.
    // TODO: the animation scene work poses the cars from their channels; until then the calls are
    // only counted.
    void AnimatedCars_Update(float dt)
    {
        (void)dt;
        ++mNumCarUpdates;
    }
    // Moves the clock just past the end, so the scene ends at its next update.
    void JumpToEnd() { mTimeElapsed = mTotalLength + 0.001f; }
    // The entity whose world model has the name, or null.
    // TODO: the animation scene work makes the scene's entities; until then it has none.
    IAnimEntity *GetAnimEntityWithModelName(const char *name) const
    {
        (void)name;
        return nullptr;
    }

    int mNumCarUpdates = 0;

  private:
    unsigned int mSceneHash = 0;
    int mCameraTrack = 0;
    eNisSceneType mSceneType = NIS_SCENE_INTRO;
    float mTotalLength = 0.0f;
    float mTimeElapsed = 0.0f;
    bool mControllingCamera = false;
    bool mPaused = false;
    bool mPlaying = false;
    bMatrix4 mRotation{};
    bMatrix4 mTransform{};
};
