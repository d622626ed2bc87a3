/*
 * Turns accelerations into short, pulsing rotations of a camera matrix. MaybeCameraShake and
 * ForceCameraShake start a shaker, UpdateCameraShakers moves it along its envelope until the curve
 * runs out, and ApplyCameraShake samples it and rotates the matrix in place. Sampling changes no
 * state, so several views can read one shaker in the same frame.
 */
#include "main/camera_shake.h"

#include "base/bmath.h"
#include "render/ematrix.h"
#include "sim/sim.h"

namespace
{
const sEnvelopePoint kShakeAmplitudePoints[] = {{0.0f, 1.0f}, {0.1f, 0.7f}, {0.3f, 0.5f}, {0.5f, 0.4f}, {1.0f, 0.0f}};

// The render views that shake: the first player's and its mirror, and the second player's.
constexpr int kViewPlayer1 = 1;
constexpr int kViewPlayer2 = 2;
constexpr int kViewPlayer1Mirror = 3;

constexpr float kForcedShakeDuration = 0.6f;
constexpr float kMinShakeAccel = 100.0f;
constexpr float kMaxShakeAccel = 600.0f;

// Wraps to 16 bits, so a negative angle becomes the same turn counted forwards: -1200 gives 64336.
// The step through int matters, as converting a negative float straight to an unsigned type is
// undefined.
unsigned short ShakeAngle(float units)
{
    return static_cast<unsigned short>(static_cast<int>(units) & 0xFFFF);
}
} // namespace

tShaker CameraShakers[2];
const tEnvelope ShakeAmplitudeEnvelope = {kShakeAmplitudePoints, 5};
bVector3 vShakeRotation(-1200.0f, 2000.0f, 0.0f);
// Sideways weights lower the judged strength: 140 along x alone counts as 98, under
// kMinShakeAccel, and starts nothing.
bVector3 vShakeAccelBias(0.7f, 0.7f, 1.0f);

// The last point's time already counts as outside, which is what lets Update end a shake when
// fTime reaches 1.
bool tEnvelope::OutOfRange(float t) const
{
    if (nPoints <= 0)
        return true;
    return t < pPoints[0].time || t >= pPoints[nPoints - 1].time;
}

int tEnvelope::GetIndex(float t) const
{
    if (nPoints <= 0 || t < pPoints[0].time)
        return 0;
    int i = 0;
    while (i + 1 < nPoints && pPoints[i + 1].time <= t)
        ++i;
    return i;
}

float tEnvelope::GetSlope(int i) const
{
    // The last point has no segment after it, so its slope is 0; points sharing one time also get
    // 0 instead of a division by zero.
    if (i < 0 || i > nPoints - 2)
        return 0.0f;
    float dt = pPoints[i + 1].time - pPoints[i].time;
    if (dt == 0.0f)
        return 0.0f;
    return (pPoints[i + 1].value - pPoints[i].value) / dt;
}

float tEnvelope::GetValue(float t) const
{
    if (OutOfRange(t))
        return 0.0f;
    // For the shake envelope at t = 0.2 the index is 1 and the slope (0.5 - 0.7) / 0.2 = -1,
    // giving 0.7 - 0.1 = 0.6.
    int i = GetIndex(t);
    return pPoints[i].value + GetSlope(i) * (t - pPoints[i].time);
}

void tShaker::Reset()
{
    pAmplitude = nullptr;
    vShake = bVector3(0.0f, 0.0f, 0.0f);
    fTime = 0.0f;
    fDuration = 1.0f;
    fFrequency = kDefaultFrequency;
}

void tShaker::StartShaking(const bVector3 *v, float duration, float frequency)
{
    vShake = -*v;
    pAmplitude = &ShakeAmplitudeEnvelope;
    fTime = 0.0f;
    fDuration = duration;
    fFrequency = frequency;
}

void tShaker::Update(float dt)
{
    if (!IsShaking())
        return;
    // A shake without a positive duration is over at once (rather than running on a NaN time).
    if (!(fDuration > 0.0f))
    {
        pAmplitude = nullptr;
        return;
    }
    fTime += dt / fDuration;
    if (pAmplitude->OutOfRange(fTime))
        pAmplitude = nullptr;
}

float tShaker::GetAmplitude() const
{
    return IsShaking() ? pAmplitude->GetValue(fTime) : 0.0f;
}

void tShaker::GetValue(bVector3 *out) const
{
    int n = static_cast<int>(fTime * fFrequency);
    // Even steps shake and odd ones rest. At the default frequency n runs from 0 to 11 over a
    // shake, making six pulses that weaken with the envelope.
    float a = (n % 2 == 0 && IsShaking()) ? pAmplitude->GetValue(fTime) : 0.0f;
    *out = vShake * a;
}

void ResetCameraShakers()
{
    CameraShakers[0].Reset();
    CameraShakers[1].Reset();
}

void UpdateCameraShakers(float dt)
{
    CameraShakers[0].Update(dt);
    CameraShakers[1].Update(dt);
}

void GetShake(int index, bVector3 *out)
{
    CameraShakers[index].GetValue(out);
}

// Replaces a running shake whatever its strength, unlike MaybeCameraShake.
void ForceCameraShake(int index, bVector3 *v)
{
    CameraShakers[index].StartShaking(v, kForcedShakeDuration, tShaker::kDefaultFrequency);
}

void MaybeCameraShake(int index, bVector3 *acceleration)
{
    bVector3 w(acceleration->x * vShakeAccelBias.x, acceleration->y * vShakeAccelBias.y,
               acceleration->z * vShakeAccelBias.z);
    float m = bLength(&w);
    if (m < kMinShakeAccel)
        return;
    // Maps the clamped strength to 0..1: 350 gives t = 0.5, hence an amplitude of 0.25 and a
    // duration of 0.5 s.
    float t = ((m < kMaxShakeAccel ? m : kMaxShakeAccel) - kMinShakeAccel) / (kMaxShakeAccel - kMinShakeAccel);
    float amplitude = 0.1f + 0.3f * t;
    float duration = 0.3f + 0.4f * t;
    tShaker &shaker = CameraShakers[index];
    // A running shake is only replaced once it has decayed below the new one.
    if (amplitude <= shaker.GetAmplitude())
        return;
    bVector3 v;
    bNormalize(&v, &w, amplitude);
    shaker.StartShaking(&v, duration, tShaker::kDefaultFrequency);
}

void ApplyCameraShake(int view, bMatrix4 *cameraMatrix)
{
    if (Sim::GetSpeed() < 1.0f)
        return;
    int index;
    if (view == kViewPlayer1 || view == kViewPlayer1Mirror)
        index = 0;
    else if (view == kViewPlayer2)
        index = 1;
    else
        return;
    bVector3 s;
    CameraShakers[index].GetValue(&s);
    // With w = 0 the shake is transformed as a direction, so the camera's position does not enter
    // into it.
    bVector4 shake(s.x, s.y, s.z, 0.0f);
    bVector4 c;
    eMulVector(&c, cameraMatrix, &shake);
    bMatrix4 r;
    bIdentity(&r);
    // A sum c.y + c.z of 0.1 gives -120 angle units, about two thirds of a degree.
    eRotateX(&r, &r, ShakeAngle(vShakeRotation.x * (c.y + c.z)));
    eRotateY(&r, &r, ShakeAngle(vShakeRotation.y * c.x));
    eRotateZ(&r, &r, ShakeAngle(vShakeRotation.z * (c.x + c.y)));
    eMulMatrix(cameraMatrix, cameraMatrix, &r);
}
