#pragma once
// ICEMover (CM_ICE): the camera mover that plays the current key of the cinematic manager's
// playback track. Per key it builds Hermite segments for eye, look-at point, roll and field of
// view (tangents continue across keys that share their ends; a smooth key blends from the live
// camera) and for near plane, noise, focus, aperture, letterbox and simulation speed; each frame
// it evaluates them at the key's local parameter, places the points in the key's space (car,
// world, hybrid, scene), adds acceleration lag and noise or an authored shake, keeps clear of the
// world and cars when asked, and writes matrix, field of view, near plane, letterbox, simulation
// speed and depth of field into its camera. ICEAnchor is the followed car as it sees it, filled by
// the cinematic action. Owns its twelve segments. Main thread only. Render axes, z up; seconds.
#include "base/bvector.h"
#include "camera/camera_mover.h"
#include "camera/ice_data.h"

class ICEAnchor
{
  public:
    // Zeroes everything; on the ground, identity orientation.
    ICEAnchor();
    // matrix: the car's placement (translation in row 3). mAccel is the change of speed along
    // the car's forward axis; zero after a jump of 300 units per second or more, or without time.
    // The last vector is not read.
    void Update(float dt, const ICE::Matrix4 &matrix, const ICE::Vector3 &velocity, const ICE::Vector3 &);

    const ICE::Vector3 &GetForward() const { return *reinterpret_cast<const ICE::Vector3 *>(&mGeomRot[0]); }
    const ICE::Vector3 &GetLeft() const { return *reinterpret_cast<const ICE::Vector3 *>(&mGeomRot[1]); }
    const ICE::Vector3 &GetUp() const { return *reinterpret_cast<const ICE::Vector3 *>(&mGeomRot[2]); }

    ICE::Vector3 mGeomPos;
    ICE::Matrix4 mGeomRot; // rows forward, left, up; zero translation
    ICE::Vector3 mVelocity;
    ICE::Vector3 mAccel;
    float mVelMag;   // m/s
    float mTopSpeed; // m/s
    float mRPM;
    bool mNumWheels; // whether the car reports wheels
    float mForwardSlip;
    float mSlipAngle; // turns
    bool mIsTouchingGround;
    bool mIsNosEngaged;
    float mNosPercentageLeft; // 0..1
};

// Lens and aperture conventions: 15.96 mm is the half-width of the image plane.
unsigned short ConvertLensLengthToFovAngle(float lens);
float ConvertFovAngleToLensLength(unsigned short fov);
float ConvertLensDeltaToFovDelta(float lens, float delta);
float ConvertApertureNumberToFStop(float n);
void CreateLookAtMatrix(ICE::Matrix4 *out, const ICE::Vector3 &eye, const ICE::Vector3 &look, unsigned short roll);

// Acceleration lag tuning: scale and per-axis limits of the offset taken off eye and look.
extern ICE::Vector3 vIceAccelLagScale;
extern ICE::Vector3 vIceAccelLagMin;
extern ICE::Vector3 vIceAccelLagMax;

class ICEMover : public CameraMover
{
  public:
    ICEMover(int view, ICEAnchor *anchor);
    ~ICEMover() override;

    void Update(float dt) override;
    // Loads the segments for the manager's current key; without force only when the key changed.
    void SetDesired(bool, bool force);
    void GetEye(ICE::Vector3 *out, float t) const;
    void GetLook(ICE::Vector3 *out, float t) const;
    float GetDutch(float t) const;
    unsigned short GetFOV(float t) const;

    const ICEData *GetKey() const { return pICEData; }
    ICEAnchor *GetICEAnchor() const { return pCar; }
    bool ViolatesTopology() const { return bViolatesTopology; }

  private:
    // The live camera in a key's space: M the inverse frame (null for world space), v the car's
    // velocity for car space.
    void EyeCubicInit(ICE::Cubic3D *temp, const ICE::Matrix4 *M, const ICE::Vector3 *v);
    void LookCubicInit(ICE::Cubic3D *temp, const ICE::Matrix4 *M, const ICE::Vector3 *v);
    void DutchCubicInit(ICE::Cubic1D *temp);
    void FovCubicInit(ICE::Cubic1D *temp);
    void BlendWithLiveCamera();
    void LoadLensSegments(const ICEData *key);
    void CarFrame(ICE::Matrix4 *frame, bool generic, float p);
    ICE::Vector3 Place(const ICE::Vector3 &point, int space, const ICE::Matrix4 &car, const ICE::Matrix4 &scene) const;
    void ApplyNoiseOrShake(ICE::Matrix4 *view, float p, float t, const ICETrack *track);
    void ApplyDepthOfField(float t);

    ICEAnchor *pCar;
    ICE::Cubic3D *pEye;
    ICE::Cubic3D *pLook;
    ICE::Cubic1D *pDutch;
    ICE::Cubic1D *pFov;
    ICE::Cubic1D *pNearClip;
    ICE::Cubic1D *pNoiseAmplitude;
    ICE::Cubic1D *pNoiseFrequency;
    ICE::Cubic1D *pFocalDistance;
    ICE::Cubic1D *pAperture;
    ICE::Cubic1D *pLetterbox;
    ICE::Cubic1D *pSimSpeed;
    ICE::Cubic3D *pAccelOffset;
    float fParameter0;
    float fParameter1;
    int nSpaceEye;
    int nSpaceLook;
    const ICEData *pICEData;
    bool bViolatesTopology;
    ICE::Matrix4 mHybridToWorld; // the car's frame at the last cut
    ICE::Vector3 vSmoothCarPos;
    ICE::Vector3 vSmoothCarFwd;
};
