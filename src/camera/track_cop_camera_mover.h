#pragma once
// TrackCopCameraMover: the pursuit-start shot. Made once per moment, it swings the camera from
// where it is to a view past the followed car at the nearest pursuing police car, along cubic
// Bezier curves for the eye (0.78 s), the look point and the zoom (1.31 s each), with a focus
// pull. Without a visible pursuer it stays put and asks the director to end the shot. While one
// exists the game mode idles the simulation and the HUD is hidden. Does not own the anchor; its
// destructor gives the camera back its game speed and focus. Main thread only. Render (world)
// space, z up; zoom in degrees.
#include "base/bvector.h"
#include "camera/camera_mover.h"
#include "main/cubic.h"

// A cubic Bezier curve over four control points held as the rows of a matrix the owner keeps.
class Bezier
{
  public:
    Bezier();
    void SetControlPoints(bMatrix4 *points) { pControlPoints = points; }
    // Point 0 at t = 0, point 3 at t = 1; nothing is written without control points.
    void GetPoint(bVector3 *out, float t) const;

    bMatrix4 *pControlPoints; // not owned; null: no curve
    bMatrix4 mBasis;          // the cubic Bernstein basis
};

class TrackCopCameraMover : public CameraMover
{
  public:
    TrackCopCameraMover(int view, CameraAnchor *car, bool focusEffects);
    ~TrackCopCameraMover() override;

    // Plans the curves; run by the constructor.
    void Init();
    void Update(float dt) override;
    CameraAnchor *GetAnchor() override { return CarToFollow; }
    // The followed car's position, or the camera's without a car.
    bVector3 *GetTarget() override;
    bool RenderCarPOV() const override { return bRenderCarPOV; }
    // The nearest police car (within 300 m of the followed car) in pursuit of it that sees it
    // now and has a clear line to it; false when none.
    bool FindPursuitVehiclePosition(bVector3 *out);

    // Curve parameters per second of the eye and of the look point and zoom.
    static constexpr float kEyeRate = 1.275f;
    static constexpr float kLookRate = 0.765f;

    Bezier ZoomSpline;
    bMatrix4 ZoomVerts; // degrees in the first three entries of each row
    float ZoomSplineParam;
    Bezier EyeSpline;
    bMatrix4 EyeVerts;
    float EyeSplineParam;
    Bezier LookSpline;
    bMatrix4 LookVerts;
    float LookSplineParam;
    CameraAnchor *CarToFollow;
    tCubic1D FocalDistCubic; // m of focus offset, pulled to 0
    bool FocusEffects;       // drive the camera's depth of field
    bool bRenderCarPOV;      // draw the followed car

    // Set while a cop-tracking camera exists; the game mode idles the simulation meanwhile.
    static inline bool sIdleSim = false;

  private:
    // The swing around the car toward the side away from the cop at c, when the camera has to
    // cross over and the way round is clear.
    void PlanEye(const bVector3 &c);
    void PlanZoom();
};

inline bool TrackCopCameraMover_IdleSim()
{
    return TrackCopCameraMover::sIdleSim;
}
