#pragma once
// The two state managers that find their own attachments in the world each frame.
// CSTATEMGR_DriveBy hands its six drive-by states to the things a player's car rushes past: the
// smashable props near a fast car (standing ones by their own woosh type, knocked-over ones as the
// camera flies by), the roadside sound triggers just ahead of the car (trees and lamp posts), and
// whatever the cars, tunnels and overpasses report through GetFreeState. A repeat of a drive-by
// still playing is refused; with every state busy the first-created one of equal or lower rank is
// taken over. CSTATEMGR_Enviro owns the fixed sound sources of the world (the fountains) and gives
// one of its five world-object states to each source within 70 m of the nearest player car.
// ISndAttachable is such a source: at most 15 live, each listed while it lives. Main thread only.
#include "audio/sound_framework.h"
#include "base/bvector.h"
#include "base/utl_listable.h"
#include "base/utl_vector.h"

class IModel;

enum WORLDOBJECT_TYPES : int
{
    WORLDOBJECT_FOUNTAIN = 4,
};

// A fixed sound source of the world, listed from construction to destruction.
class ISndAttachable : public AudioMemBase, public UTL::Collections::Listable<ISndAttachable, 15>
{
  public:
    ISndAttachable() : UTL::Collections::Listable<ISndAttachable, 15>(this) {}
    ~ISndAttachable() override = default;
    ISndAttachable(const ISndAttachable &) = delete;
    ISndAttachable &operator=(const ISndAttachable &) = delete;

    // Render axes.
    virtual bVector3 *GetPosition() = 0;
    virtual WORLDOBJECT_TYPES GetType() = 0;
};

class WorldObject : public ISndAttachable
{
  public:
    WorldObject(float x, float y, float z, WORLDOBJECT_TYPES type) : m_3DPosition(x, y, z), Types(type) {}

    bVector3 *GetPosition() override { return &m_3DPosition; }
    WORLDOBJECT_TYPES GetType() override { return Types; }

    bVector3 m_3DPosition; // render axes
    WORLDOBJECT_TYPES Types;
};

class CSTATEMGR_DriveBy : public CSTATEMGR_Base
{
  public:
    static constexpr int kNumStates = 6;
    static constexpr float CAMERA_WOOSH_OFFSET = 2.0f;    // m ahead of the camera a camera-by is heard
    static constexpr float kPropSearchSpeed = 10.0f;      // m/s a car needs before props are searched
    static constexpr float kPropSearchRadius = 20.0f;     // m
    static constexpr unsigned int kMaxPropTriggers = 128; // per player and frame
    static constexpr float kRoadsideSpeed = 5.0f;         // m/s
    static constexpr float kRoadsideLookAhead = 0.15f;    // s
    static constexpr unsigned int kRoadsideEventID = 0x10007;
    static constexpr unsigned int kTreeNameHash = 0x001D5D4F; // bStringHash of the tree triggers
    static constexpr float kUprightUp = 0.8f;                 // up-axis height of a standing prop
    static constexpr float kUprightMinSpeed = 3.0f;           // m/s
    static constexpr float kUprightRadius = 12.0f;            // m, horizontal
    static constexpr float kCameraByRadius = 4.0f;            // m
    static constexpr float kSameObjectDistance = 0.5f;        // m between two reports of one object
    static constexpr int kFrameCycle = 4;

    void EnterWorld(eSndGameMode mode) override;
    // pAttachment is the drive-by's stDriveByInfo; the state to attach it to, or null.
    CSTATE_Base *GetFreeState(void *pAttachment) override;
    void UpdateParams(float dt) override;

    // Whether this frame of the 4-frame cycle is the one the woosh checks run on.
    bool ShouldPerformWooshCheck() const { return WooshCheckFrameCntr == 0; }
    // A smashable prop as player passes it: a drive-by of its own type while it stands, a
    // camera-by once it has been knocked over.
    void TestSmackableForWoosh(IModel *model, int player);

    int WooshCheckFrameCntr = kFrameCycle;

  private:
    void UpdateSmackables(int player);
    void UpdateRoadside(int player);
    void StartDriveBy(const stDriveByInfo &info);
};

class CSTATEMGR_Enviro : public CSTATEMGR_Base
{
  public:
    static constexpr int kNumStates = 5;
    static constexpr int kMaxObjects = 15;
    static constexpr float kAttachRadius = 70.0f; // m from the nearest player car

    CSTATEMGR_Enviro();
    // Deletes the world objects it made.
    ~CSTATEMGR_Enviro() override;

    // The new object, or null when the list is full.
    WorldObject *AddWorldObject(float x, float y, float z, WORLDOBJECT_TYPES type);
    void EnterWorld(eSndGameMode mode) override;
    void UpdateParams(float dt) override;

    UTL::FixedVector<WorldObject *, kMaxObjects, 16> m_WorldObjects;

  private:
    void RegisterWorldObjects();
    void ClearWorldObjects();
};
