#pragma once
// CDActionDrive ("CDActionDrive"): the director's default action, the player's chase camera. It
// finds the view's local player and car, fills its CameraAnchor from the car every frame (collision
// shakes, drift, nitrous, braking, gear changes, a close road block, slow motion after a moment,
// the game-breaker zoom), sets the chase camera's point of view from the player's setting and the
// look-back and pull-back buttons, and is a centre traffic spawns around. Owns the chase camera
// and the rear-view mirror movers, the anchor and its attachment list. From FastMem through the
// action base. Main thread only; collision callbacks come from the simulation step on that thread.
#include "camera/camera_director.h"
#include "camera/itraffic_center.h"
#include "sim/iattachable.h"
#include "sim/icollision_listener.h"
#include "track/world_conn.h"

class CameraAnchor;
class IVehicle;
class MJumpCut;
namespace Vexil
{
struct _h_HHANDLER__;
}

// The time the slow-motion amount takes to fall from 1 to 0 (s).
extern float kCinematicMomementSeconds;

class CDActionDrive : public CameraAI::Action,
                      public IAttachable,
                      public Sim::Collision::IListener,
                      public ITrafficCenter
{
  public:
    // Null unless the view's first local player has settings, a simulation object and a world id.
    static CameraAI::Action *Construct(CameraAI::Director *director);

    CDActionDrive(CameraAI::Director *director, IPlayer *player);
    ~CDActionDrive() override;

    void Update(float dt) override;
    void Reset() override;
    Attrib::StringKey GetName() const override;
    Attrib::StringKey GetNext() const override { return Attrib::StringKey(); }
    CameraMover *GetMover() override { return mMover; }
    // seconds > 0: the slow motion rises to full in a quarter of them.
    void SetSpecial(float seconds) override;

    bool Attach(UTL::COM::IUnknown *object) override;
    bool Detach(UTL::COM::IUnknown *object) override;
    bool IsAttached(const UTL::COM::IUnknown *object) const override;
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *other) override;
    Sim::Attachments *GetAttachments() const override { return mAttachments; }

    void OnCollision(const Sim::Collision::Info &info) override;
    // The car body's transform and velocity (simulation space); false without a car.
    bool GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity) override;
    void MessageJumpCut(const MJumpCut &message);

    CameraAnchor *GetAnchor() const { return mAnchor; }
    CameraMover *GetRearViewMirrorMover() const { return mRearViewMirrorMover; }
    float GetDampCollisionTime() const { return mDampCollisionTime; }      // s
    float GetGroundCollisionTime() const { return mGroundCollisionTime; }  // s
    float GetObjectCollisionTime() const { return mObjectCollisionTime; }  // s
    float GetCinematicMomement() const { return mCinematicMomementTimer; } // 0..1
    float GetGameBreakerScale() const { return mGameBreakerScale; }        // 0..1
    float GetPulseTimer() const { return mPulseTimer; }                    // s

  private:
    void AquireCar();
    // Detaches the car and forgets it.
    void DropCar();
    void ForgetCar();
    // Whether the camera keeps its last picture (a timed race ran out, or the racer's camera is
    // detached).
    bool IsFrozen() const;
    void UpdateRoadBlock();
    void UpdateButtons();
    void UpdatePulse(float dt);
    void UpdateSlowMotion(float dt);
    void RestoreSimSpeed();
    void UpdateGameBreaker(float dt);
    void UpdatePov();
    void UpdateAnchor(float dt);
    void UpdateShakes(float dt);

    CameraMover *mMover;               // the chase camera, owned; null when it could not be made
    CameraMover *mRearViewMirrorMover; // owned; null when it could not be made
    CameraAnchor *mAnchor;             // owned
    WorldConn::Reference mTarget;
    IPlayer *mPlayer;
    Sim::Attachments *mAttachments; // owned
    IVehicle *mVehicle;
    float mGameBreakerScale; // 0..1
    EVIEW_ID mViewID;
    float mDampCollisionTime;      // s, wall
    float mGroundCollisionTime;    // s
    float mObjectCollisionTime;    // s
    float mMaxCollisionTime;       // s
    float mPulseTimer;             // s
    float mCinematicMomementTimer; // 0..1, the slow-motion amount
    bool mCinematicMomementTimerInc;
    bool mSlowedSim = false; // this action has slowed the camera's simulation speed
    int mGear;
    Vexil::_h_HHANDLER__ *mMsgJumpCut;
};
