/*
 * Turns the world-to-camera matrix handed over for a view into an eye, a view direction, a target
 * and per-second rates of change. SetCameraMatrix drives it: it makes the last stored key the
 * previous one, takes the host's matrix or the caller's, derives the view and divides the
 * differences by the elapsed time. Setters may change the current key between calls, and the next
 * call turns those changes into rates.
 */
#include "camera/camera.h"

#include "base/bmath.h"
#include "base/bprintf.h"
#include "camera/camera_axes.h"
#include "camera/camera_mover.h"
#include "main/camera_shake.h"
#include "main/timer.h"

#include <cmath>
#include <cstring>

int Camera::StopUpdating = 0;
MarzipoResponsePacket Camera::MarzipoResponse = {};
bool Camera::HostLinkEnabled = false;
unsigned short aBaselineFovNoise = 10922;
int DisableCommunication = 0;

namespace
{
constexpr unsigned short kDefaultFieldOfView = 14075;
constexpr int kNeverUpdated = -2147483647 - 1;
constexpr int kMarzipoCallId = 1;
constexpr int kMarzipoNameBytes = 24;
// What the host writes back to: a slot number, never an address (the host is outside the
// program, and an address would not fit the packet's 32-bit field on this host).
constexpr uint32_t kMarzipoResponseToken = 1;

CameraParams DefaultKey()
{
    CameraParams key;
    // Whatever is not set below stays zero, the noise amplitudes among them.
    std::memset(&key, 0, sizeof(key));
    key.NoiseFrequency1 = bVector4(1.0f, 1.0f, 1.0f, 1.0f);
    key.NoiseFrequency2 = bVector4(1.0f, 1.0f, 1.0f, 1.0f);
    key.TargetDistance = 10.0f;
    key.NearZ = 0.5f;
    key.FarZ = 10000.0f;
    key.FieldOfView = kDefaultFieldOfView;
    key.SimTimeMultiplier = 1.0f;
    return key;
}

bMatrix4 DefaultMatrix()
{
    bMatrix4 m;
    m[0] = bVector4(1.0f, 0.0f, 0.0f, 0.0f);
    m[1] = bVector4(0.0f, -1.0f, 0.0f, 0.0f);
    m[2] = bVector4(0.0f, 0.0f, -1.0f, 100.0f);
    m[3] = bVector4(0.0f, 0.0f, 1200.0f, 1.0f);
    return m;
}

bVector4 Rate(const bVector4 &current, const bVector4 &previous, float r)
{
    return (current - previous) * r;
}

void PutBigEndian32(unsigned char *out, uint32_t v)
{
    out[0] = static_cast<unsigned char>(v >> 24);
    out[1] = static_cast<unsigned char>(v >> 16);
    out[2] = static_cast<unsigned char>(v >> 8);
    out[3] = static_cast<unsigned char>(v);
}

void PutBigEndianFloat(unsigned char *out, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    PutBigEndian32(out, bits);
}

// Reads the bytes in memory order, first byte highest, so it works on a host of either byte order.
// On a little-endian one the bytes 3F 80 00 00 load as 0x0000803F and come out as 0x3F800000, the
// bits of 1.0f.
uint32_t BigEndian32(int32_t v)
{
    unsigned char b[4];
    std::memcpy(b, &v, sizeof(b));
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
}

float BigEndianFloat(float f)
{
    int32_t raw;
    std::memcpy(&raw, &f, sizeof(raw));
    uint32_t bits = BigEndian32(raw);
    float out;
    std::memcpy(&out, &bits, sizeof(out));
    return out;
}
} // namespace

Camera::Camera()
    : CurrentKey(DefaultKey()), PreviousKey(DefaultKey()), VelocityKey(DefaultKey()), bClearVelocity(false),
      ElapsedTime(1.0f), LastUpdateTime(kNeverUpdated), LastDisparateTime(RealTimeFrames), RenderDash(0),
      LastKey(DefaultKey())
{
    const bMatrix4 m = DefaultMatrix();
    // The first call measures the jump from the default key to this pose; the second finds equal
    // keys, which brings the rates to zero.
    SetCameraMatrix(m, 1.0f);
    SetCameraMatrix(m, 1.0f);
}

void Camera::UpdateAll(float dt)
{
    UpdateCameraMovers(dt);
    UpdateCameraShakers(dt);
}

// Leaves out untouched unless it returns true, so a refused host matrix never lands half-written
// in the current key. One non-finite element rejects all sixteen.
bool Camera::TakeHostMatrix(bMatrix4 *out) const
{
    if (!HostLinkEnabled || DisableCommunication != 0 || BigEndian32(MarzipoResponse.UseMatrix) == 0)
        return false;
    // A copy first: the host may write while we read, and a matrix that is not finite would
    // poison every key derived from it.
    bMatrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
        {
            m[r][c] = BigEndianFloat(MarzipoResponse.CamMatrix[r][c]);
            if (!std::isfinite(m[r][c]))
                return false;
        }
    m[3].x *= 0.01f;
    m[3].y *= 0.01f;
    m[3].z *= 0.01f;
    m[3].w = 1.0f;
    *out = m;
    return true;
}

// With the default matrix, Position z is -(1200 x -1 + 100) = 1100, the axis is (0, 0, -1) and, at
// a distance of 10, Target z is 1090. Target is built from the other two, so it comes last.
void Camera::DeriveViewFromMatrix()
{
    const bMatrix4 &m = CurrentKey.Matrix;
    // T = transpose(m) without the translation column; the eye is -(row 3 as a point through T),
    // the view axis T's row 2.
    for (int j = 0; j < 3; ++j)
        CurrentKey.Position[j] = -(m[3][0] * m[j][0] + m[3][1] * m[j][1] + m[3][2] * m[j][2] + m[j][3]);
    bVector3 axis(m[0][2], m[1][2], m[2][2]);
    bNormalize(&CurrentKey.Direction, &axis);
    CurrentKey.Target = CurrentKey.Position + CurrentKey.Direction * CurrentKey.TargetDistance;
}

void Camera::SetVelocities()
{
    const float r = 1.0f / ElapsedTime;
    const CameraParams &c = CurrentKey;
    const CameraParams &p = PreviousKey;
    CameraParams &v = VelocityKey;
    v.Position = (c.Position - p.Position) * r;
    v.Direction = (c.Direction - p.Direction) * r;
    v.Target = (c.Target - p.Target) * r;
    v.NoiseFrequency1 = Rate(c.NoiseFrequency1, p.NoiseFrequency1, r);
    v.NoiseAmplitude1 = Rate(c.NoiseAmplitude1, p.NoiseAmplitude1, r);
    v.NoiseFrequency2 = Rate(c.NoiseFrequency2, p.NoiseFrequency2, r);
    v.NoiseAmplitude2 = Rate(c.NoiseAmplitude2, p.NoiseAmplitude2, r);
    v.TargetDistance = (c.TargetDistance - p.TargetDistance) * r;
    v.FocalDistance = (c.FocalDistance - p.FocalDistance) * r;
    v.DepthOfField = (c.DepthOfField - p.DepthOfField) * r;
    v.NearZ = (c.NearZ - p.NearZ) * r;
    v.FarZ = (c.FarZ - p.FarZ) * r;
    v.LB_height = (c.LB_height - p.LB_height) * r;
    v.SimTimeMultiplier = (c.SimTimeMultiplier - p.SimTimeMultiplier) * r;
    // The 16-bit cast takes the short way round a turn: from 65530 to 10 the step is 16, not
    // -65520. Over half a second that gives a rate of 32.
    const short fovStep = static_cast<short>(c.FieldOfView - p.FieldOfView);
    v.FieldOfView = static_cast<unsigned short>(static_cast<short>(TruncateToInt(fovStep * r)));
}

void Camera::SetCameraMatrix(const bMatrix4 &matrix, float dt)
{
    // A frozen camera keeps a pending cut: the flag is read further down, so the first call after
    // the freeze still honours it.
    if (StopUpdating != 0)
        return;
    // The key as the latest call left it: a value a mover set since then (the field of view, the
    // focus) counts as change, where a copy of the current key would hide it and leave its rate 0.
    PreviousKey = LastKey;
    ElapsedTime = dt;
    if (!TakeHostMatrix(&CurrentKey.Matrix))
        CurrentKey.Matrix = matrix;
    DeriveViewFromMatrix();
    if (bClearVelocity)
    {
        // A cut compares the key with itself over one second, so the rates become zero even when
        // dt was zero or less.
        bClearVelocity = false;
        PreviousKey = CurrentKey;
        ElapsedTime = 1.0f;
    }
    // Stored before the early return, so a change made in a call without elapsed time becomes the
    // next baseline and does not show up later as a burst of speed.
    LastKey = CurrentKey;
    if (ElapsedTime <= 0.0f)
        return;
    SetVelocities();
}

UMath::Vector3 Camera::GetPositionSimSpace() const
{
    return WorldToSimSpace(CurrentKey.Position);
}

void Camera::CommunicateWithMarzipo(const char *name)
{
    if (!HostLinkEnabled || DisableCommunication != 0)
        return;
    unsigned char packet[96] = {};
    PutBigEndian32(packet + 0, kMarzipoResponseToken);
    bMatrix4 m = CurrentKey.Matrix;
    m[3].x *= 100.0f;
    m[3].y *= 100.0f;
    m[3].z *= 100.0f;
    m[3].w = 1.0f;
    // Sixteen floats fill bytes 8 to 71, the last starting at 68; the name follows at 72.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            PutBigEndianFloat(packet + 8 + (r * 4 + c) * 4, m[r][c]);
    // Copies at most 23 bytes into a zeroed packet, so the 24-byte name field ends in a zero even
    // when the name is cut short.
    if (name != nullptr)
        std::memcpy(packet + 72, name, strnlen(name, kMarzipoNameBytes - 1));
    bTaborCallASync("MZ2Server", kMarzipoCallId, packet, static_cast<int>(sizeof(packet)));
}
