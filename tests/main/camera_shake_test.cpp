#include "base/bmath.h"
#include "base/string_hash.h"
#include "main/camera_shake.h"
#include "render/ematrix.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// Shakes apply only while a simulation runs at full speed.
struct RunningSim
{
    RunningSim() { Sim::Init(UCrc32("CameraShakeTest"), Sim::USER_SINGLE); }
    ~RunningSim() { Sim::Shutdown(); }
};

bMatrix4 Identity()
{
    bMatrix4 m;
    bIdentity(&m);
    return m;
}

// The rotation about X of a shaken identity camera, in angle units (read back to within 2).
int ShakeAboutX(int view)
{
    bMatrix4 m = Identity();
    ApplyCameraShake(view, &m);
    return static_cast<short>(bATan(m.v1.y, m.v1.z));
}
} // namespace

TEST(Envelope, PiecewiseLinearAndOutOfRange)
{
    const sEnvelopePoint points[] = {{0.0f, 1.0f}, {0.1f, 0.7f}};
    const tEnvelope e = {points, 2};
    EXPECT_NEAR(e.GetValue(0.05f), 0.85f, 1e-6f);
    EXPECT_EQ(e.GetValue(0.1f), 0.0f); // the last time is out of range
    EXPECT_EQ(e.GetValue(-0.01f), 0.0f);
    EXPECT_TRUE(e.OutOfRange(0.1f));
    EXPECT_FALSE(e.OutOfRange(0.0f));
    EXPECT_EQ(e.GetIndex(-1.0f), 0);
    EXPECT_EQ(e.GetIndex(0.5f), 1);
    EXPECT_EQ(e.GetSlope(-1), 0.0f);
    EXPECT_EQ(e.GetSlope(1), 0.0f);
    EXPECT_NEAR(e.GetSlope(0), -3.0f, 1e-5f);

    EXPECT_NEAR(ShakeAmplitudeEnvelope.GetValue(0.2f), 0.6f, 1e-6f);
    EXPECT_NEAR(ShakeAmplitudeEnvelope.GetValue(0.75f), 0.2f, 1e-6f);
    const tEnvelope none = {nullptr, 0};
    EXPECT_EQ(none.GetValue(0.0f), 0.0f);
}

TEST(CameraShake, ForcedShakePulsesAndFades)
{
    RunningSim sim;
    ResetCameraShakers();
    EXPECT_EQ(ShakeAboutX(1), 0);
    bVector3 v(0, 10, 0);
    ForceCameraShake(0, &v);
    // -1200 x (-10) at full amplitude, about X alone; the mirror shakes with the first player.
    bMatrix4 expected = Identity();
    eRotateX(&expected, &expected, 12000);
    for (int view : {1, 3})
    {
        bMatrix4 m = Identity();
        ApplyCameraShake(view, &m);
        EXPECT_EQ(std::memcmp(&m, &expected, sizeof(m)), 0) << view;
    }
    EXPECT_EQ(ShakeAboutX(2), 0); // the second player's shaker is idle
    EXPECT_EQ(ShakeAboutX(0), 0);

    std::vector<int> angles;
    for (int frame = 0; frame < 40 && CameraShakers[0].IsShaking(); ++frame)
    {
        UpdateCameraShakers(1.0f / 60.0f);
        angles.push_back(ShakeAboutX(1));
    }
    EXPECT_FALSE(CameraShakers[0].IsShaking());
    EXPECT_GE(angles.size(), 35u); // 0.6 s at 60 frames a second
    int pulses = 0;
    int off = 0;
    for (size_t i = 0; i < angles.size(); ++i)
    {
        EXPECT_GE(angles[i], 0);
        EXPECT_LE(angles[i], 12002);
        if (angles[i] == 0)
            ++off;
        if (i > 0 && angles[i] > 0 && angles[i - 1] == 0)
            ++pulses;
    }
    EXPECT_GE(pulses, 4);
    EXPECT_GE(off, 10);
    // The strength falls with the envelope: the first pulse is stronger than the last.
    int first = 0;
    int last = 0;
    for (int a : angles)
    {
        if (a > 0 && first == 0)
            first = a;
        if (a > 0)
            last = a;
    }
    EXPECT_GT(first, last);
    bVector3 s;
    GetShake(0, &s);
    EXPECT_EQ(s.y, 0.0f);
}

TEST(CameraShake, ShakeFollowsTheCameraAxes)
{
    RunningSim sim;
    ResetCameraShakers();
    bVector3 v(-1, 0, 0);
    ForceCameraShake(1, &v);
    // A camera turned a quarter about Z sees the world x shake as its y.
    bMatrix4 m = Identity();
    eRotateZ(&m, &m, 0x4000);
    bMatrix4 before = m;
    ApplyCameraShake(2, &m);
    EXPECT_NE(std::memcmp(&m, &before, sizeof(m)), 0);
    bVector4 shake(1, 0, 0, 0), c;
    eMulVector(&c, &before, &shake);
    EXPECT_NEAR(c.y, 1.0f, 1e-5f);
}

TEST(CameraShake, AccelerationStartsOnlyStrongerShakes)
{
    ResetCameraShakers();
    bVector3 weak(0, 100, 0); // weighted 70: below 100
    MaybeCameraShake(0, &weak);
    EXPECT_FALSE(CameraShakers[0].IsShaking());

    bVector3 hard(0, 500, 0); // weighted 350
    MaybeCameraShake(0, &hard);
    ASSERT_TRUE(CameraShakers[0].IsShaking());
    EXPECT_NEAR(CameraShakers[0].vShake.y, -0.25f, 1e-5f);
    EXPECT_NEAR(CameraShakers[0].fDuration, 0.5f, 1e-6f);

    bVector3 medium(0, 0, 200); // weighted 200: amplitude 0.16
    UpdateCameraShakers(0.1f);  // envelope 0.6
    MaybeCameraShake(0, &medium);
    EXPECT_NEAR(CameraShakers[0].fDuration, 0.5f, 1e-6f);
    EXPECT_NEAR(CameraShakers[0].vShake.y, -0.25f, 1e-5f);
    UpdateCameraShakers(0.32f); // time 0.84: envelope 0.128
    MaybeCameraShake(0, &medium);
    EXPECT_NEAR(CameraShakers[0].fDuration, 0.3f + 0.4f * 0.2f, 1e-6f);
    EXPECT_NEAR(CameraShakers[0].vShake.z, -0.16f, 1e-5f);
    EXPECT_EQ(CameraShakers[0].fTime, 0.0f);

    bVector3 huge(0, 0, 5000); // capped at 600
    ResetCameraShakers();
    MaybeCameraShake(1, &huge);
    EXPECT_NEAR(CameraShakers[1].vShake.z, -0.4f, 1e-5f);
    EXPECT_NEAR(CameraShakers[1].fDuration, 0.7f, 1e-6f);

    // Sideways weighs as much as up and down.
    ResetCameraShakers();
    bVector3 side(500, 0, 0); // weighted 350
    MaybeCameraShake(0, &side);
    EXPECT_NEAR(CameraShakers[0].vShake.x, -0.25f, 1e-5f);

    // One only as strong as the running shake leaves that running.
    ResetCameraShakers();
    bVector3 forced(0, 1, 0);
    ForceCameraShake(0, &forced);
    UpdateCameraShakers(0.3f); // halfway through 0.6 s: envelope 0.4
    ASSERT_EQ(CameraShakers[0].GetAmplitude(), 0.4f);
    MaybeCameraShake(0, &huge); // amplitude 0.4
    EXPECT_EQ(CameraShakers[0].fTime, 0.5f);
    EXPECT_NEAR(CameraShakers[0].vShake.y, -1.0f, 1e-6f);
    ResetCameraShakers();
}

TEST(CameraShake, ZeroDurationShakeEndsAtOnce)
{
    tShaker s;
    s.Reset();
    EXPECT_EQ(s.fDuration, 1.0f);
    EXPECT_FLOAT_EQ(s.fFrequency, 11.74265f);
    bVector3 v(1, 1, 1);
    s.StartShaking(&v, 0.0f, 11.74265f);
    s.Update(0.0f);
    EXPECT_FALSE(s.IsShaking());
    bVector3 out;
    s.GetValue(&out);
    EXPECT_EQ(out.x, 0.0f);
    EXPECT_EQ(s.GetAmplitude(), 0.0f);
}
