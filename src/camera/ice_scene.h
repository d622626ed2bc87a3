#pragma once
// ICEScene: a scene as the cinematic camera follows it: which NIS camera track of which scene
// plays, whether the scene drives the view, its clock (seconds) and the matrices that place its
// camera tracks in the world. Cut-scene scenes and world moments implement it. Main thread only.
struct bMatrix4;

class ICEScene
{
  public:
    virtual ~ICEScene() {}
    virtual unsigned int GetSceneHash() const = 0;
    virtual int GetCameraTrackNumber() const = 0;
    virtual bool IsControllingCamera() const = 0;
    virtual bool IsCameraFixingElevation() const = 0;
    virtual void SetTime(float seconds) = 0;
    virtual void Pause() = 0;
    virtual void UnPause() = 0;
    virtual bool IsPlaying() const = 0;
    virtual float GetTimeStart() const = 0;
    virtual float GetTimeTotalLength() const = 0;
    virtual float GetTimeElapsed() const = 0;
    virtual const bMatrix4 *GetSceneRotationMatrix() const = 0;
    virtual const bMatrix4 *GetSceneTransformMatrix() const = 0;
};
