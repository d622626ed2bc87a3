#pragma once
// DebugWorldCameraMover: the free-flying development camera, driven from one controller through
// the "debug" action map: it climbs, travels, strafes and turns at rates set from the stick (shaped
// by gDebugCameraInputGraph), with two turbo speeds, and can drop the first local player's car
// under itself. Its eye and look point are class-wide, so a new debug camera resumes where the
// last one stopped; it takes the camera's near plane while it lives and gives it back after. Owns
// its action queue. Main thread only. Render (world) space, z up.
#include "base/bvector.h"
#include "camera/camera_mover.h"
#include "input/io_module.h"
#include "main/table.h"

class ActionQueue;

// Stick value (0..1) to rate scale.
extern const tGraph<float> gDebugCameraInputGraph;
// World space; a non-zero y jumps the camera there once (then cleared).
extern bVector3 JumpToPosition;
// Requests from the tweaker to place the eye or look at the points below (simulation space).
extern int gDebugCameraSetEye;
extern int gDebugCameraSetLook;
extern UMath::Vector3 gDebugCameraTweakableEye;
extern UMath::Vector3 gDebugCameraTweakableLook;
// Metres.
extern float DebugCameraNearPlane;

class DebugWorldCameraMover : public CameraMover
{
  public:
    DebugWorldCameraMover(int view, const bVector3 *eye, const bVector3 *look, JoystickPort port);
    ~DebugWorldCameraMover() override;

    // Reads every queued action into the rates (or drops the car).
    void JoyHandler();
    void Update(float dt) override;

    ActionQueue *GetActionQueue() const { return mActionQ; }

    float HeightInc;        // m/s up
    float ForwardInc;       // m/s level travel
    float ForwardAnalogInc; // m/s along the view
    float StrafeInc;        // m/s sideways
    short TurnHInc;         // 16-bit angle per second, yaw
    short TurnVInc;         // 16-bit angle per second, pitch
    float RoadNetworkXInc;  // not used by this mover
    float RoadNetworkYInc;
    JoystickPort JoyPort;
    float PrevNearZ; // metres, the camera's near plane before this mover
    ActionQueue *mActionQ;

    static bVector3 Eye;
    static bVector3 Look;
    static float TurboSpeed;
    static float SuperTurboSpeed;
    static int TurboOn;
    static int SuperTurboOn;

  private:
    void DropCar();
    float TurboFactor() const;
};
