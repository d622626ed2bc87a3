#pragma once
// CDActionIce ("CDActionIce"): the camera action that plays authored cinematic tracks (a
// cut-scene's camera, a requested generic track, replay tracks). Its creation has the cinematic
// manager choose the track (no track, no action, unless replays are forced); its ICEMover plays it.
// Every frame it fills the ICEAnchor from the player's car (placement, motion, engine, nitrous and
// wheel slip). With authoring on, the camera debug button hands the view back to the action that
// ran before. Owns its mover, anchor, attachment list and input queue; from FastMem through the
// action base. Main thread only.
#include "camera/camera_director.h"
#include "input/action_queue.h"
#include "sim/iattachable.h"
#include "track/world_conn.h"

class ICEAnchor;
class ICEMover;
struct ICETrack;
class IVehicle;

// Development switch (0 normally): the cinematic camera authoring mode.
extern int Tweak_EnableICEAuthoring;

class CDActionIce : public CameraAI::Action, public IAttachable
{
  public:
    static CameraAI::Action *Construct(CameraAI::Director *director);
    ~CDActionIce() override;

    void Update(float dt) override;
    void Reset() override {}
    Attrib::StringKey GetName() const override;
    Attrib::StringKey GetNext() const override { return mDone ? mPrev : Attrib::StringKey(); }
    CameraMover *GetMover() override;
    void SetSpecial(float) override {}

    bool Attach(UTL::COM::IUnknown *object) override;
    bool Detach(UTL::COM::IUnknown *object) override;
    bool IsAttached(const UTL::COM::IUnknown *object) const override;
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *other) override;
    Sim::Attachments *GetAttachments() const override { return mAttachments; }

    ICEAnchor *GetAnchor() const { return mAnchor; }
    ActionQueue &GetActionQueue() { return mActionQ; }

  private:
    CDActionIce(CameraAI::Director *director, IPlayer *player);
    void AquireCar();
    void ReleaseCar(bool detach);
    // The car's matrix with its translation at the body's whole centre of gravity.
    bool CarGeometry(bMatrix4 *m) const;
    void UpdateCarState();

    ActionQueue mActionQ;
    Attrib::StringKey mPrev;
    ICEAnchor *mAnchor; // owned
    ICEMover *mMover;   // owned
    WorldConn::Reference mTarget;
    IPlayer *mPlayer;
    Sim::Attachments *mAttachments; // owned
    IVehicle *mVehicle;
    ICETrack *mTrack; // not used by the action
    bool mDone;
};
