#pragma once
// The short camera actions that show the local player's car from outside the chase camera:
// CDActionTrackCar (the roadside shot of the jump, road-block and wreck moments),
// CDActionTrackCop (the pursuing police at a pursuit start) and CDActionShowcase (a still shot
// beside the car, on a side chosen from the race standings; only made when a caller names it).
// Each owns its mover, the followed car's anchor and its attachment list; the shot is chosen when
// the mover is made, after which the action only refreshes the anchor from the car every frame.
// They never redirect the director: its moment timers end them. The tracking actions are traffic
// centres while they live. Made by the director's factory from FastMem. Main thread only.
#include "camera/camera_director.h"
#include "camera/itraffic_center.h"
#include "sim/iattachable.h"
#include "track/world_conn.h"

class CameraAnchor;
class IVehicle;

// What the three share: finding the view's player, following its car and refreshing the anchor.
class CDActionFollowCar : public CameraAI::Action, public IAttachable
{
  public:
    // The local player of the director's view when it can be followed (settings, a simulation
    // object with a world id), else null.
    static IPlayer *FindFollowablePlayer(CameraAI::Director *director);

    ~CDActionFollowCar() override;

    void Update(float dt) override;
    void Reset() override {}
    Attrib::StringKey GetNext() const override { return Attrib::StringKey(); }
    CameraMover *GetMover() override { return mMover; }
    void SetSpecial(float) override {}

    bool Attach(UTL::COM::IUnknown *object) override;
    bool Detach(UTL::COM::IUnknown *object) override;
    bool IsAttached(const UTL::COM::IUnknown *object) const override;
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *other) override;
    Sim::Attachments *GetAttachments() const override { return mAttachments; }

    CameraAnchor *GetAnchor() const { return mAnchor; }
    IVehicle *GetVehicle() const { return mVehicle; }
    IPlayer *GetPlayer() const { return mPlayer; }

  protected:
    // trackTopSpeed: the anchor takes the speedometer maximum of the car's transmission.
    CDActionFollowCar(CameraAI::Director *director, IPlayer *player, bool trackTopSpeed);
    // The car's transform and velocity for the traffic centre; false without a car body.
    bool GetCarBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity) const;
    // The mover is made; it is reset once and owned from then on.
    void SetMover(CameraMover *mover);

    CameraMover *mMover;   // owned
    CameraAnchor *mAnchor; // owned
    WorldConn::Reference mTarget;
    IPlayer *mPlayer;
    Sim::Attachments *mAttachments; // owned
    IVehicle *mVehicle;
    EVIEW_ID mViewID;

  private:
    void AquireCar();
    void OnCarDetached();
    void ReleaseCar();
    // The car's placement with its translation at the body's centre of gravity; the sideways
    // part of the offset is dropped unless wholeOffset.
    bool CarGeometry(bMatrix4 *m, bool wholeOffset) const;
    void UpdateAnchor(float dt, bool wholeOffset);

    bool mTrackTopSpeed;
};

class CDActionTrackCar : public CDActionFollowCar, public ITrafficCenter
{
  public:
    static CameraAI::Action *Construct(CameraAI::Director *director);
    Attrib::StringKey GetName() const override;
    bool GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity) override
    {
        return GetCarBasis(basis, velocity);
    }

  private:
    CDActionTrackCar(CameraAI::Director *director, IPlayer *player);
};

class CDActionTrackCop : public CDActionFollowCar, public ITrafficCenter
{
  public:
    static CameraAI::Action *Construct(CameraAI::Director *director);
    Attrib::StringKey GetName() const override;
    bool GetTrafficBasis(UMath::Matrix4 &basis, UMath::Vector3 &velocity) override
    {
        return GetCarBasis(basis, velocity);
    }

  private:
    CDActionTrackCop(CameraAI::Director *director, IPlayer *player);
};

class CDActionShowcase : public CDActionFollowCar
{
  public:
    static CameraAI::Action *Construct(CameraAI::Director *director);
    Attrib::StringKey GetName() const override;
    // The side of the showcase shot: true when the race standings put the other racer on the
    // side that would be blocked.
    static bool IsRightSide();

  private:
    CDActionShowcase(CameraAI::Director *director, IPlayer *player);
};
