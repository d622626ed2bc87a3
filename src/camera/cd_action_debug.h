#pragma once
// The development camera actions, run only when asked for by name: CDActionDebug
// ("CDActionDebug"), a free camera steered from the second controller that starts where the
// previous camera was, and CDActionDebugWatchCar ("CDActionDebugWatchCar"), a chase camera on any
// car of the vehicle lists chosen by development switches. Both hand the view back to the action
// that ran before and are traffic centres while they live. Each owns its mover (the watcher also
// its anchor); from FastMem through the action base. Main thread only.
#include "base/utl_com.h"
#include "base/utl_listable.h"
#include "camera/camera_director.h"
#include "camera/itraffic_center.h"
#include "input/action_queue.h"
#include "track/world_conn.h"

class CameraAnchor;
class ISimable;
struct HSIMABLE__;

// Development switches, 0 at start and written by no other part of the program.
extern int CameraDebugWatchCar; // keep the car watcher running
extern int mToggleCar;          // index of the car to watch; negative: no choice
extern int mToggleCarList;      // the vehicle list to pick from, 0 to 9

// A watched car, for development tools that look for it; at most two at once.
class IDebugWatchCar : public UTL::COM::IUnknown, public UTL::Collections::Listable<IDebugWatchCar, 2>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IDebugWatchCar(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Listable<IDebugWatchCar, 2>(this)
    {
    }
    ~IDebugWatchCar() override {}

    virtual ISimable *GetSimable() = 0;
};

class CDActionDebug : public CameraAI::Action, public ITrafficCenter
{
  public:
    static CameraAI::Action *Construct(CameraAI::Director *director);
    ~CDActionDebug() override;

    void Update(float dt) override;
    void Reset() override {}
    Attrib::StringKey GetName() const override;
    Attrib::StringKey GetNext() const override { return mDone ? mPrev : Attrib::StringKey(); }
    CameraMover *GetMover() override { return mMover; }
    void SetSpecial(float) override {}
    // The free camera's placement and velocity, simulation axes; always true.
    bool GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity) override;

    ActionQueue &GetActionQueue() { return mActionQ; }

  private:
    explicit CDActionDebug(CameraAI::Director *director);

    ActionQueue mActionQ;
    CameraMover *mMover; // a DebugWorldCameraMover, owned
    Attrib::StringKey mPrev;
    bool mDone;
};

class CDActionDebugWatchCar : public CameraAI::Action, public IDebugWatchCar, public ITrafficCenter
{
  public:
    // Only when the director runs an action.
    static CameraAI::Action *Construct(CameraAI::Director *director);
    ~CDActionDebugWatchCar() override;

    void Update(float dt) override;
    void Reset() override {}
    Attrib::StringKey GetName() const override;
    Attrib::StringKey GetNext() const override
    {
        return CameraDebugWatchCar != 0 ? Attrib::StringKey() : mPrev;
    }
    CameraMover *GetMover() override { return mMover; }
    void SetSpecial(float) override {}
    // The watched car's placement and velocity, simulation axes; false without one.
    bool GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity) override;
    ISimable *GetSimable() override;

    CameraAnchor *GetAnchor() const { return mAnchor; }

  private:
    CDActionDebugWatchCar(CameraAI::Director *director, CameraAI::Action *previous);
    void AquireTarget();
    void ReleaseTarget();

    CameraMover *mMover;   // a CubicCameraMover, owned
    CameraAnchor *mAnchor; // owned
    WorldConn::Reference mTarget;
    Attrib::StringKey mPrev;
    HSIMABLE__ *mhSimable; // the watched car's handle; null when none
};
