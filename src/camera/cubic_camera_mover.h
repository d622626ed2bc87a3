#pragma once
// CubicCameraMover: the chase camera (bumper, hood and the five outside views). Each frame it
// builds the desired eye, look point, forward, up and field of view from the point of view and
// the speed-blended tuning, lets five cubic followers chase them, adds the motion effects
// (acceleration lag, impact kick, gear-change nod, dip under trailers), shakes, keeps clear of
// walls and cars and writes the camera matrix. Owns its followers and its acceleration average.
// Main thread only, from the frame's camera update. Camera space: x forward from the car, z up.
#include "camera/camera_mover.h"
#include "main/timer.h"

template <typename T>
class tAverage;

// The tuning of one point of view at one speed; durations in seconds.
struct CubicPovData
{
    float fEyeDuration;
    float fLookDuration;
    float fFovDuration;
    float fUpDuration;
    bVector3 vUpAccel;
    bVector3 vUpAccelMin;
    bVector3 vUpAccelMax;
    bVector3 vEyeAccel;
    bVector3 vEyeAccelMin;
    bVector3 vEyeAccelMax;
    bVector3 vLookAccel;
    bVector3 vLookAccelMin;
    bVector3 vLookAccelMax;
    bVector3 vForwardDuration;
};

// Every float of the record: a t + b (1 - t).
void Blend(CubicPovData *out, const CubicPovData *a, const CubicPovData *b, float t);

bool OutsidePovType(int type);
bool RenderCarPovType(int type, bool lookBack);

// The tuning tables of the points of view, two entries over the speed ratio 0..1 each.
const CubicPovData *GetCubicPovTable(int povType);
// Where a burnout event films the car from, and the pitch (angle units).
extern bVector3 SmokeShowEyeOffset;
extern unsigned short SmokeShowLookAngle;
extern unsigned short NOSFovWidening;
// Debug settings: run the cameras (and size the world's skid pool) as for a drift race or a burnout.
extern bool g_tweakIsDriftRace;
extern bool g_tweakIsBurnout;

class CubicCameraMover : public CameraMover
{
  public:
    CubicCameraMover(int view, CameraAnchor *anchor, int povType, bool blend, bool disableLag, bool lookBack,
                     bool perfectFocus);
    ~CubicCameraMover() override;

    void Update(float dt) override;
    CameraAnchor *GetAnchor() override { return pCar; }
    void SetLookBack(bool b) override { bLookBack = b; }
    void SetDisableLag(bool b) override { bAccelLag = !b; }
    void SetPovType(int type) override;
    bool OutsidePOV() const override { return OutsidePovType(nPovTypeUsed); }
    bool RenderCarPOV() const override { return RenderCarPovType(nPovTypeUsed, bLookBack); }
    float MinDistToWall() override { return 0.7f; }
    unsigned short GetLookbackAngle() override { return bLookBack ? 0x8000 : 0; }
    void ResetState() override;
    bool IsHoodCamera() override { return nPovTypeUsed == POV_HOOD && !bLookBack; }

    // Ignored for a second after a blended construction.
    void SetSnapNext();

    CameraAnchor *pCar;
    tCubic1D *pFov;
    tCubic3D *pEye;
    tCubic3D *pLook;
    tCubic3D *pForward;
    tCubic3D *pUp;
    int nPovType;
    int nPovTypeUsed;
    bool bAccelLag;
    bool bLookBack;
    bool bSnapNext;
    bool bPerfectFocus;
    bool bFirstTime;
    bool bLookedBack; // the look-back of the frame last drawn
    Timer tLastGrounded;
    Timer tLastUnderVehicle;
    Timer tLastGearChange;
    float fIgnoreSetSnapNextTimer; // seconds
    bVector3 vSavedEye;
    bVector2 vCameraImpcat;      // impact kick strength, horizontal and vertical
    bVector2 vCameraImpcatTimer; // 1 down to 0
    tAverage<bVector3> *pAvgAccel;

  private:
    CubicPovData Tuning() const;
    void SetDesired(bMatrix4 *matrix, const POV &pov, CubicPovData &tuning, bool snap);
    void SetForward(const POV &pov, bool snap);
    void MakeSpace(bMatrix4 *matrix);
    void CameraAccelCurve(bVector3 *out) const;
    void CameraSpeedHug(bVector3 *offset) const;
    bool IsUnderVehicle() const;
    void SnapFollowers();
    void MarkCut();
    void ApplyImpacts(bVector3 *eye, bVector3 *look, float dt);
    void ApplyOutsideEffects(bVector3 *eye);
    void SetFieldOfViewFromFollower();
};
