#pragma once
// TrackCarCameraMover: the roadside shot of a moment camera. Made once per moment, it picks a
// fixed spot beside the road ahead of the followed car (through a road navigator, or beside the
// car's predicted path), and from there follows the car in slow motion with a zoom that keeps the
// car's size on screen and a focus pull that settles on the car. Does not own the anchor; its
// destructor gives the camera back its game speed and focus. Main thread only. Render (world)
// space, z up, unless a declaration says simulation space (y up).
#include "base/bvector.h"
#include "camera/camera_mover.h"
#include "main/cubic.h"

namespace UMath
{
struct Vector3;
}

// Tuning of the car-tracking camera per CameraType (0 plain, 1 chase with a cop close, 2 road
// block); the fourth entries are for the spots beside the car's path.
extern const float Tweak_JumpCamPositionSpeedMult[4]; // s of travel predicted
extern const float TrackCarEyeOffsetZ[4];             // m of eye height above the ground
extern const float TrackCarIsoZoomDistance[3];        // m kept on screen by the zoom
extern const float TrackCarLookOffsetX[3];            // m, look-at offset in the car's frame
extern const float TrackCarLookOffsetY[3];
extern const float TrackCarLookOffsetZ[3];

// The slow motion asked while a roadside shot runs.
constexpr float kTrackCarSimTimeMultiplier = 0.2f;
// Leads are cut so that the predicted travel is at most this far, m.
constexpr float kTrackCarMaxLeadDistance = 150.0f;

// Whether an active AI police vehicle is within 30 m of the car.
bool IsAnyCopNear(CameraAnchor *car);
// Whether the local player rendering to the view is being chased by the police.
bool IsBeingPursued(int view);
// Simulation space: raises p to the ground under it (searched from 4 m above) and then by the eye
// height of the type (type 3 takes the found ground height as it is); nothing outside a race.
void FixWorldHeight(UMath::Vector3 *p, int type);
inline float CrossXY(const bVector3 &a, const bVector3 &b)
{
    return a.x * b.y - a.y * b.x;
}

// The focus pull both tracking cameras share: the focus starts 26 to 44 m off (either way) and
// settles on the car within 0.42 s.
void StartTrackFocusPull(tCubic1D *focalDist);
// One frame of it for a car distance metres from the eye; writes the camera's focus only with
// focusEffects.
void UpdateTrackFocusPull(Camera *camera, tCubic1D *focalDist, float distance, bool focusEffects, float dt);
// What both tracking cameras leave behind: game speed 1, no focus effects, a cut.
void RestoreTrackedCamera(Camera *camera);

class TrackCarCameraMover : public CameraMover
{
  public:
    TrackCarCameraMover(int view, CameraAnchor *car, bool focusEffects);
    ~TrackCarCameraMover() override;

    // Chooses the spot; run by the constructor.
    void Init();
    void Update(float dt) override;
    CameraAnchor *GetAnchor() override { return CarToFollow; }
    // The followed car's position, or the camera's without a car.
    bVector3 *GetTarget() override;

    // The lead (s) for a car at speed (m/s): cut so that the travel stays within 150 m.
    static float LeadTime(float lead, float speed);

    bVector3 Eye;  // the chosen spot
    bVector3 Look; // where the camera looks this frame
    CameraAnchor *CarToFollow;
    tCubic1D FocalDistCubic; // m of focus offset, pulled to 0
    bool FocusEffects;       // drive the camera's depth of field
    int CameraType;          // 0 plain, 1 chase with a cop close, 2 road block

    // The spot used last time, shared by every roadside shot, so that two in a row differ.
    static bVector3 PreviousEye;

  private:
    // The road-block flag is taken (cleared) here.
    int ChooseCameraType();
    bVector3 ChooseSpot();
    // Whether the spot can see the car (or, except at a road block, the point just ahead of it).
    bool IsSpotVisible(const bVector3 &spot, const bVector3 &nearPoint) const;
    // The road spots A and B beside the road lead seconds ahead; false without a road.
    bool FindRoadSpots(const bVector3 &nearPoint, float lead, bVector3 *a, bVector3 *b) const;
    // The fallback without a scoring spot: above the camera, or the camera itself.
    bVector3 FallbackSpot() const;
};
