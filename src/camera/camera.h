#pragma once
// Camera: the passive record of where one render view looks from. Its view's head mover hands it
// a world-to-camera matrix each frame (SetCameraMatrix), from which it derives the eye, the unit
// view direction and the target point, and it keeps three keys: the current one (read by the
// renderer, sound and simulation), the previous one and the per-second rate of change of every
// parameter. It also carries the presentation values movers set (clip planes, field of view,
// letterbox, focus, two shake layers, the simulation-time multiplier). Owns nothing; each view's
// camera lives as long as the view. Main thread only; the camera host tool writes MarzipoResponse
// over the debug link, hence its volatile fields.
// Axes: render (world) space, z up; camera space x right, y down, z forward.
#include "base/bvector.h"
#include "base/umath.h"

#include <cstdint>

struct CameraParams
{
    bMatrix4 Matrix;          // world to camera, row vectors, translation in row 3
    bVector3 Position;        // the eye, world space
    bVector3 Direction;       // unit viewing direction, world space
    bVector3 Target;          // Position + Direction x TargetDistance
    bVector4 NoiseFrequency1; // first shake layer: per second, per component
    bVector4 NoiseAmplitude1; // degrees; only z (about x) and w (about y) turn the camera
    bVector4 NoiseFrequency2; // second shake layer
    bVector4 NoiseAmplitude2;
    float TargetDistance; // metres along Direction
    float FocalDistance;  // metres
    float DepthOfField;
    float NearZ;                // metres
    float FarZ;                 // metres
    unsigned short FieldOfView; // horizontal, 65536 to a turn; in VelocityKey a signed 16-bit rate
    float LB_height;            // letterbox bar height; bars show while above 0
    float SimTimeMultiplier;    // below 1 slows the game (read from the first player's camera)
    unsigned short DummyAngle;  // never read
};

// What the camera host tool writes back: 80 bytes, console byte order.
struct MarzipoResponsePacket
{
    volatile int32_t UseMatrix; // non-zero: the host drives the camera
    volatile int32_t Pad1;
    volatile int32_t Pad2;
    volatile int32_t Pad3;
    volatile float CamMatrix[4][4]; // world to camera, translation in centimetres
};
static_assert(sizeof(MarzipoResponsePacket) == 80, "MarzipoResponsePacket is 80 bytes");

// The field of view for which shake amplitudes are authored (60 degrees).
extern unsigned short aBaselineFovNoise;
// Non-zero switches the camera host link off.
extern int DisableCommunication;

class Camera
{
  public:
    // The defaults, then the default matrix twice: looking straight down from (0, 0, 1100) with
    // equal keys and zero velocity.
    Camera();

    // The only way the matrix changes. dt in seconds; dt <= 0 updates position, direction and
    // target but keeps the velocities. Nothing at all while StopUpdating is set.
    void SetCameraMatrix(const bMatrix4 &matrix, float dt);
    // Rotates matrix by the current shake layers at time (seconds), amplitudes times scale.
    void ApplyNoise(bMatrix4 *matrix, float time, float scale);
    // A shake angle scaled to the current field of view, so a shake looks on screen as at 60 degrees.
    unsigned short FovRelativeAngle(unsigned short angle);
    // Sends the current matrix to the camera host tool; nothing unless the host link is enabled.
    void CommunicateWithMarzipo(const char *name);
    // The frame's camera step: the head mover of every view, then the camera shakers.
    static void UpdateAll(float dt);

    bMatrix4 *GetCameraMatrix() { return &CurrentKey.Matrix; }
    bMatrix4 *GetWorldToCameraMatrix() { return &CurrentKey.Matrix; }
    bVector3 *GetPosition() { return &CurrentKey.Position; }
    bVector3 *GetDirection() { return &CurrentKey.Direction; }
    bVector3 *GetTarget() { return &CurrentKey.Target; }
    unsigned short GetFov() const { return CurrentKey.FieldOfView; }
    unsigned short GetFieldOfView() const { return CurrentKey.FieldOfView; }
    float GetFocalDistance() const { return CurrentKey.FocalDistance; }
    float GetDepthOfField() const { return CurrentKey.DepthOfField; }
    float GetNearZ() const { return CurrentKey.NearZ; }
    float GetFarZ() const { return CurrentKey.FarZ; }
    float GetLetterBox() const { return CurrentKey.LB_height; }
    float GetSimTimeMultiplier() const { return CurrentKey.SimTimeMultiplier; }
    int GetRenderDash() const { return RenderDash; }
    int GetLastDisparateTime() const { return LastDisparateTime; }
    bVector3 *GetPreviousPosition() { return &PreviousKey.Position; }
    bVector3 *GetPreviousDirection() { return &PreviousKey.Direction; }
    bVector3 *GetPreviousTarget() { return &PreviousKey.Target; }
    unsigned short GetPreviousFov() const { return PreviousKey.FieldOfView; }
    bVector3 *GetVelocityPosition() { return &VelocityKey.Position; }
    bVector3 *GetVelocityDirection() { return &VelocityKey.Direction; }
    bVector3 *GetVelocityTarget() { return &VelocityKey.Target; }
    // Angle units per second, signed.
    short GetVelocityFov() const { return static_cast<short>(VelocityKey.FieldOfView); }
    // The eye in simulation axes (y up).
    UMath::Vector3 GetPositionSimSpace() const;

    void SetTargetDistance(float metres) { CurrentKey.TargetDistance = metres; }
    void SetFocalDistance(float metres) { CurrentKey.FocalDistance = metres; }
    void SetDepthOfField(float amount) { CurrentKey.DepthOfField = amount; }
    void SetFieldOfView(unsigned short fov) { CurrentKey.FieldOfView = fov; }
    void SetNearZ(float metres) { CurrentKey.NearZ = metres; }
    void SetFarZ(float metres) { CurrentKey.FarZ = metres; }
    void SetLetterBox(float height) { CurrentKey.LB_height = height; }
    void SetSimTimeMultiplier(float multiplier) { CurrentKey.SimTimeMultiplier = multiplier; }
    void SetNoiseFrequency1(const bVector4 &v) { CurrentKey.NoiseFrequency1 = v; }
    void SetNoiseFrequency2(const bVector4 &v) { CurrentKey.NoiseFrequency2 = v; }
    void SetNoiseAmplitude1(const bVector4 &v) { CurrentKey.NoiseAmplitude1 = v; }
    void SetNoiseAmplitude2(const bVector4 &v) { CurrentKey.NoiseAmplitude2 = v; }
    void SetRenderDash(int renderDash) { RenderDash = renderDash; }
    // The next SetCameraMatrix starts from rest (a cut).
    void ClearVelocity() { bClearVelocity = true; }

    // Non-zero freezes every camera.
    static int StopUpdating;
    // Written by the camera host tool; read only while the host link is enabled.
    static MarzipoResponsePacket MarzipoResponse;
    // The development switch of the camera host link; off unless a developer turns it on.
    static bool HostLinkEnabled;

    CameraParams CurrentKey;
    CameraParams PreviousKey; // the current key as the call before the latest one left it
    CameraParams VelocityKey; // per-second rates; its Matrix and DummyAngle are never written
    bool bClearVelocity;
    float ElapsedTime;     // seconds, the dt of the latest SetCameraMatrix
    int LastUpdateTime;    // never read
    int LastDisparateTime; // RealTimeFrames at the last cut
    int RenderDash;        // the view's dashboard setting

  private:
    CameraParams LastKey; // the current key as the latest SetCameraMatrix left it

    // The host's matrix, when the link is on and the host asked to drive the camera with a
    // matrix of finite values (translation from centimetres to metres).
    bool TakeHostMatrix(bMatrix4 *out) const;
    void DeriveViewFromMatrix();
    void SetVelocities();
};

// The shake generator: six octaves of value noise in wrapping 32-bit integer arithmetic.
float NoiseBase(int n);           // in (-1, 1]
float NoiseInterpolated(float x); // linear between the integers around x
float Noise(float x);             // sum of 0.5^k NoiseInterpolated(2^k x), k = 0..5
