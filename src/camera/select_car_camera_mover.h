#pragma once
// SelectCarCameraMover: the garage screens' orbit camera. Its eye moves on a sphere of Radius
// about the world origin (OrbitHAngle around z, OrbitVAngle from straight down) while it looks at
// LookAt. It either glides to an orientation the screen asks for in a timed, slightly springy
// move (ControlMode 0, then 2 holding still), or turns and zooms at the speeds the screen sets
// from the controller (ControlMode 1), within fixed limits. Owns nothing. Main thread only.
// Render (world) space, z up; angles in degrees, distances in metres.
#include "base/bvector.h"
#include "camera/camera_mover.h"

// Non-zero switches the free-control limits off.
extern int CarGuysCamera;

struct SelectCarCameraData
{
    float OrbitVAngle = 0.0f; // degrees
    float OrbitHAngle = 0.0f; // degrees
    float Radius = 0.0f;      // metres
    float RollAngle = 0.0f;   // degrees
    float FOV = 0.0f;         // degrees
    bVector3 LookAt;          // world space
};

class SelectCarCameraMover : public CameraMover
{
  public:
    explicit SelectCarCameraMover(int view);

    void Update(float dt) override;
    void CreateCameraMatrix(bMatrix4 *out, SelectCarCameraData *data);
    // Speeds in degrees (metres x 8 for the zoom) per 1/60 s; ignored while a move runs.
    void SetVRotateSpeed(float speed);
    void SetHRotateSpeed(float speed);
    void SetZoomSpeed(float speed);
    // orbit: (OrbitVAngle, OrbitHAngle, Radius).
    void SetCurrentOrientation(bVector3 &orbit, float roll, float fov, bVector3 &lookAt);
    // Starts a move of time seconds the shorter way round to the orientation.
    void SetDesiredOrientation(bVector3 &orbit, float roll, float fov, bVector3 &lookAt, float time, float damping,
                               int periods);
    // Whichever of goal, goal + 360 and goal - 360 is nearest current; ties keep goal.
    static float FindBestAngleGoal(float current, float goal);

    float GetVAngle() const { return CurrentCameraData.OrbitVAngle; }
    float GetHAngle() const { return CurrentCameraData.OrbitHAngle; }
    float GetZoom() const { return CurrentCameraData.Radius; }
    float GetCurrentAnimationTime() const { return CurrentAnimationTime; }
    float GetTotalAnimationTime() const { return TotalAnimationTime; }

    int ControlMode;    // 0 a move, 1 free control, 2 holding still
    int DramaticMode;   // carried for the screens
    int LookingAtParts; // carried for the screens
    SelectCarCameraData CurrentCameraData;
    SelectCarCameraData StartAnimCameraData;
    SelectCarCameraData GoalAnimCameraData;
    float RadiusSpeed;
    float OrbitVSpeed; // degrees per 1/60 s
    float OrbitHSpeed; // degrees per 1/60 s
    float Damping;
    int Periods;
    float CurrentAnimationTime; // seconds
    float TotalAnimationTime;   // seconds

  private:
    void SetSpeed(float *field, float speed);
    float Ease() const;
};
