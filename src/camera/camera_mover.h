#pragma once
// CameraMover: the base of every camera move. A mover binds to one render view and its camera;
// each view keeps its movers in CameraMoverList, a stack whose head (the most recently enabled
// mover) is the one updated and drawn, so disabling a mover hands the camera back to the one
// below. The base also offers the camera craft movers call from their Update (shakes, line of
// sight, re-aiming, clearance from walls, road, tunnel ceilings and bodies, the start of the
// smoothing cubics). A mover made with view -1 has no view and no camera and is never listed.
// Owns its world collider. Allocated from the small-object allocator; a failed allocation yields
// null and no mover. Main thread only. Vectors are render (world) space, z up.
#include "base/blist.h"
#include "base/bvector.h"
#include "camera/camera_anchor.h"
#include "world/wcollision_mgr.h"
#include "world/world_pos.h"

#include <cstddef>

class Camera;
class WCollider;
class eView;
struct tCubic1D;
struct tCubic3D;

enum CameraMoverTypes
{
    CM_NONE_TYPE = 0,
    CM_DRIVE_CUBIC = 1,
    CM_DEBUG_WORLD = 2,
    CM_ROAD_EDITOR = 3,
    CM_ORBIT_CAR = 4,
    CM_REAR_VIEW_MIRROR = 5,
    CM_TRACK_CAR = 6,
    CM_TRACK_COP = 7,
    CM_MAX = 8,
    CM_SELECT_CAR = 9,
    CM_STILL = 10,
    CM_ZONE_FREEZE = 11,
    CM_ZONE_PREVIEW = 12,
    CM_AUTO_PILOT = 13,
    CM_ICE = 14,
    CM_ANIMATION_CONTROLLER = 15,
    CM_COP_VIEW = 16,
    CM_ANIMATION_ENTITY = 17,
    CM_SHOWCASE = 18,
};

// Whether a mover of the type switches the renderer's pre-culler off while it exists.
bool DoesCameraTypeDisablePreculler(CameraMoverTypes type);
// The movers alive whose type switches the pre-culler off; the pre-culler runs while it is 0.
extern int DisablePrecullerCounter;

// Shake tuning: frequencies per second, amplitudes in degrees; only z and w turn the camera.
extern bVector4 CameraNoiseHandheldFrequency;
extern bVector4 CameraNoiseHandheldAmplitude;
extern bVector4 CameraNoiseChopperFrequency;
extern bVector4 CameraNoiseChopperAmplitude;
extern bVector4 CameraNoiseSpeedFrequency;
extern bVector4 CameraNoiseSpeedAmplitude;
extern bVector4 CameraNoiseTerrainFrequency;
extern bVector4 CameraNoiseTerrainAmplitude;
// Rows over 0 to 80 m/s, one per 20 m/s: speed amplitude, terrain amplitude, speed frequency,
// terrain frequency.
extern const bVector4 CameraNoiseSpeedData[5];

class CameraMover : public bTNode<CameraMover>, public WCollisionMgr::ICollisionHandler
{
  public:
    // Binds the view (viewID -1: none) and enables itself there.
    CameraMover(int viewID, CameraMoverTypes type);
    ~CameraMover() override;
    CameraMover(const CameraMover &) = delete;
    CameraMover &operator=(const CameraMover &) = delete;

    // From the small-object allocator; null when it has no room, and then no mover is built.
    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *mover, std::size_t size);

    bool OnWCollide(const WCollisionMgr::WorldCollisionInfo &, const UMath::Vector3 &, void *) override { return true; }
    virtual void Update(float) {}
    virtual void Render(eView *) {}
    // The followed car, or null.
    virtual CameraAnchor *GetAnchor() { return nullptr; }
    virtual void SetLookBack(bool) {}
    virtual void SetLookbackSpeed(float) {}
    virtual void SetDisableLag(bool) {}
    virtual void SetPovType(int) {}
    // False for a view from inside the car.
    virtual bool OutsidePOV() const { return true; }
    // Whether the followed car is drawn.
    virtual bool RenderCarPOV() const { return true; }
    virtual float MinDistToWall() { return 0.7f; }
    virtual unsigned short GetLookbackAngle() { return 0; }
    virtual void ResetState() {}
    // Puts the mover at the head of its view's list (it drives the camera from then on).
    virtual void Enable();
    // Takes it out of the list; the mover below drives the camera again.
    virtual void Disable();
    virtual bool IsHoodCamera() { return false; }
    virtual bVector3 *GetTarget();

    bool IsEnabled() const { return Enabled != 0; }
    bool IsDriveCamera() const { return Type == CM_DRIVE_CUBIC; }
    CameraMoverTypes GetType() const { return Type; }
    int GetViewID() const { return ViewID; }
    Camera *GetCamera() const { return pCamera; }
    bVector3 *GetPosition();
    bVector3 *GetDirection();
    float GetDistanceTo(const bVector3 *point);
    // The followed object's world id, 0 without an anchor.
    unsigned int GetAnchorID()
    {
        CameraAnchor *anchor = GetAnchor();
        return anchor ? anchor->mWorldID : 0;
    }

    // Shakes: each sets the camera's noise layers and applies them to m. worldTime takes the
    // simulation clock, else the real-time clock.
    void ChopperNoise(bMatrix4 *m, float intensity, bool worldTime);
    void HandheldNoise(bMatrix4 *m, float intensity, bool worldTime);
    void TerrainVelocityNoise(bMatrix4 *m, CameraAnchor *anchor, float speedScale, float terrainScale);

    // up = world up turned by angle about the unit axis from `from` to `to`.
    static void ComputeBankedUpVector(bVector3 *up, bVector3 *from, bVector3 *to, unsigned short angle);
    // Whether the static world blocks the segment between two points raised by 0.5 m; the first
    // form takes simulation space, the second world space.
    static bool IsSomethingInBetween(const UMath::Vector4 &a, const UMath::Vector4 &b);
    static bool IsSomethingInBetween(const bVector3 *a, const bVector3 *b);
    // Re-aims a camera moved to eye so that the point shift (x/z, y/z of the old camera space)
    // stays where it was on screen.
    static void IsoProjectionMatrix(bMatrix4 *m, bVector3 *eye, bVector3 *look, bVector2 *shift);

    // Wall, road and tunnel clearance of a camera m looking at look; false (m unchanged) when
    // look is behind the camera, else whether the second wall probe hit.
    bool MinGapTopology(bMatrix4 *m, bVector3 *look);
    // Pushes the eye toward look out of the walls: push (w 0) gets the smoothed clearance.
    // False (push unchanged) for a degenerate span; else whether the second probe hit.
    bool EnforceMinGapToWalls(WCollider *collider, bVector3 *look, bVector3 *eye, bVector4 *push);
    // Lifts the camera over the avoidable bodies; false (m unchanged) when target is behind it,
    // else whether any lift was made.
    bool MinGapCars(bMatrix4 *m, bVector3 *target, bVector3 *velocity);
    // The lift that takes eye out of the first avoidable body containing it, 0 when none does.
    static float AdjustHeightAroundCar(const bVector3 *eye, bVector3 *, bVector3 *);
    // The sideways lean away from close, fast or oncoming bodies ahead; a fresh value per call.
    static bVector3 DutchAroundCar(bVector3 *eye, bVector3 *velocity);

    // Smoothing starts from one 1/30-s step of the camera's present motion; xform and
    // velocityOffset may be null.
    void FovCubicInit(tCubic1D *fov);
    void EyeCubicInit(tCubic3D *eye, bMatrix4 *xform, bVector3 *velocityOffset);
    void LookCubicInit(tCubic3D *look, bMatrix4 *xform, bVector3 *velocityOffset);
    void SetEyeLook(tCubic3D *eye, tCubic3D *look, tCubic1D *fov, bMatrix4 *xform, bVector3 *velocityOffset);

    CameraMoverTypes Type;
    int ViewID;
    int Enabled;
    eView *pView;
    Camera *pCamera;
    int RenderDash;
    WCollider *mCollider;
    WWorldPos mWPos;
    float fAccumulatedClearance; // metres, smoothed wall push
    float fAccumulatedAdjust;    // metres, smoothed lift over bodies
    float fSavedAdjust;          // metres, the last unsmoothed lift
    bVector3 vSavedForward;      // row 0 of the matrix of the last lift
};

// The frame's mover step (from Camera::UpdateAll): the head mover of every view, the camera host
// link, and the player cameras' predicted positions for the track streamer.
void UpdateCameraMovers(float dt);
// The head mover's drawing into its view, when the view has movers.
void RenderCameraMovers(eView *view);
// A race restart: the host check re-armed, the directors reset, the player views' head movers
// reset.
void CameraMoverRestartRace();
