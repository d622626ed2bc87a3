/*
 * Checks the arithmetic of a camera fed one view matrix per step: SetCameraMatrix takes eye,
 * direction and target from it, keeps the key of the step before and turns the difference into
 * per-second velocities. Around that path lie the cases that bend it: steps of zero or less, a
 * cleared velocity, a frozen camera and a matrix sent by a host. The rest covers the noise that
 * shakes the view and its scaling with the field of view. The switches are shared by all cameras,
 * so the fixture saves and restores them around each test.
 */
#include "camera/camera.h"

#include "base/bmath.h"
#include "render/render_maths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Saves and restores the cameras' class-wide switches.
class CameraKeys : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        eMathInit();
        mStop = Camera::StopUpdating;
        mLink = Camera::HostLinkEnabled;
        mDisable = DisableCommunication;
        // The packet is copied whole because the host test overwrites its flag and matrix; the
        // cast is needed since memcpy takes plain pointers.
        std::memcpy(&mResponse, const_cast<MarzipoResponsePacket *>(&Camera::MarzipoResponse), sizeof(mResponse));
    }
    void TearDown() override
    {
        Camera::StopUpdating = mStop;
        Camera::HostLinkEnabled = mLink;
        DisableCommunication = mDisable;
        std::memcpy(const_cast<MarzipoResponsePacket *>(&Camera::MarzipoResponse), &mResponse, sizeof(mResponse));
    }

    static bMatrix4 LookAt(const bVector3 &eye, const bVector3 &look)
    {
        bMatrix4 m;
        eCreateLookAtMatrix(&m, eye, look, bVector3(0.0f, 0.0f, 1.0f));
        return m;
    }
    static void ExpectNear(const bVector3 &a, const bVector3 &b, float eps, const char *what)
    {
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(a[i], b[i], eps) << what << " component " << i;
    }
    static void ExpectZeroVelocity(const Camera &c)
    {
        const CameraParams &v = c.VelocityKey;
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(v.Position[i], 0.0f);
            EXPECT_EQ(v.Direction[i], 0.0f);
            EXPECT_EQ(v.Target[i], 0.0f);
        }
        EXPECT_EQ(v.FieldOfView, 0);
        EXPECT_EQ(v.TargetDistance, 0.0f);
        EXPECT_EQ(v.NearZ, 0.0f);
    }

    int mStop = 0;
    bool mLink = false;
    int mDisable = 0;
    MarzipoResponsePacket mResponse;
};

TEST_F(CameraKeys, DefaultCameraLooksStraightDownFrom1100)
{
    Camera c;
    ExpectNear(c.CurrentKey.Position, bVector3(0, 0, 1100), 1e-3f, "eye");
    ExpectNear(c.CurrentKey.Direction, bVector3(0, 0, -1), 1e-6f, "direction");
    ExpectNear(c.CurrentKey.Target, bVector3(0, 0, 1090), 1e-3f, "target 10 m below");
    EXPECT_EQ(std::memcmp(&c.CurrentKey, &c.PreviousKey, sizeof(CameraParams)), 0);
    ExpectZeroVelocity(c);
    EXPECT_EQ(c.ElapsedTime, 1.0f);
    EXPECT_EQ(c.CurrentKey.FieldOfView, 14075);
    EXPECT_EQ(c.CurrentKey.NearZ, 0.5f);
    EXPECT_EQ(c.CurrentKey.FarZ, 10000.0f);
    EXPECT_EQ(c.CurrentKey.SimTimeMultiplier, 1.0f);
    EXPECT_EQ(c.CurrentKey.NoiseFrequency1.w, 1.0f);
    EXPECT_EQ(c.CurrentKey.NoiseAmplitude2.z, 0.0f);
    // Spelled as a subtraction because 2147483648 does not fit an int, so the lowest int cannot be
    // written as one negated int literal.
    EXPECT_EQ(c.LastUpdateTime, -2147483647 - 1);
}

TEST_F(CameraKeys, VelocitiesArePerSecondAndVanishForARepeatedMatrix)
{
    Camera c;
    const float dt = 1.0f / 60.0f;
    c.SetCameraMatrix(LookAt(bVector3(0, 0, 2), bVector3(10, 0, 2)), dt);
    c.SetCameraMatrix(LookAt(bVector3(0.5f, 0, 2), bVector3(10.5f, 0, 2)), dt);
    ExpectNear(*c.GetVelocityPosition(), bVector3(30, 0, 0), 1e-2f, "0.5 m in a 60th of a second");
    ExpectNear(c.CurrentKey.Target, bVector3(10.5f, 0, 2), 1e-4f, "target along the view");
    c.SetCameraMatrix(LookAt(bVector3(0.5f, 0, 2), bVector3(10.5f, 0, 2)), dt);
    ExpectZeroVelocity(c);
    EXPECT_EQ(c.ElapsedTime, dt);
}

TEST_F(CameraKeys, ZeroStepMovesTheEyeButKeepsTheVelocities)
{
    Camera c;
    c.SetCameraMatrix(LookAt(bVector3(0, 0, 2), bVector3(10, 0, 2)), 0.5f);
    c.SetCameraMatrix(LookAt(bVector3(1, 0, 2), bVector3(11, 0, 2)), 0.5f);
    const bVector3 velocity = *c.GetVelocityPosition();
    ExpectNear(velocity, bVector3(2, 0, 0), 1e-4f, "1 m in half a second");
    // A rate over a step of zero is undefined, so only eye and direction follow the matrix and the
    // last velocity of 2 stays.
    c.SetCameraMatrix(LookAt(bVector3(5, 5, 2), bVector3(5, 15, 2)), 0.0f);
    ExpectNear(c.CurrentKey.Position, bVector3(5, 5, 2), 1e-4f, "eye");
    ExpectNear(c.CurrentKey.Direction, bVector3(0, 1, 0), 1e-5f, "direction");
    EXPECT_EQ(std::memcmp(c.GetVelocityPosition(), &velocity, sizeof(float) * 3), 0);
    c.SetCameraMatrix(LookAt(bVector3(5, 6, 2), bVector3(5, 16, 2)), -1.0f);
    EXPECT_EQ(std::memcmp(c.GetVelocityPosition(), &velocity, sizeof(float) * 3), 0) << "negative steps too";
}

TEST_F(CameraKeys, ClearVelocityMakesTheNextCallStartFromRest)
{
    Camera c;
    c.SetCameraMatrix(LookAt(bVector3(0, 0, 2), bVector3(10, 0, 2)), 0.1f);
    c.ClearVelocity();
    c.SetFieldOfView(9000);
    // Without the clear, a jump of 40 m in 0.1 s would read as 400 m/s. The call instead makes
    // both keys equal, sets the elapsed time to 1 as in a new camera and lowers the flag, so the
    // clear lasts for one call.
    c.SetCameraMatrix(LookAt(bVector3(40, 0, 2), bVector3(50, 0, 2)), 0.1f);
    ExpectZeroVelocity(c);
    EXPECT_EQ(c.ElapsedTime, 1.0f);
    EXPECT_FALSE(c.bClearVelocity);
    EXPECT_EQ(std::memcmp(&c.PreviousKey, &c.CurrentKey, sizeof(CameraParams)), 0);
}

TEST_F(CameraKeys, FieldOfViewRateIsSigned)
{
    Camera c;
    const bMatrix4 m = LookAt(bVector3(0, 0, 2), bVector3(10, 0, 2));
    c.SetFieldOfView(10000);
    c.SetCameraMatrix(m, 0.5f);
    // The rate is worked out in SetCameraMatrix, so the angle is set before it: (9000 - 10000) /
    // 0.5 = -2000, then (9001 - 9000) / 0.5 = 2.
    c.SetFieldOfView(9000);
    c.SetCameraMatrix(m, 0.5f);
    EXPECT_EQ(c.GetVelocityFov(), -2000);
    c.SetFieldOfView(9001);
    c.SetCameraMatrix(m, 0.5f);
    EXPECT_EQ(c.GetVelocityFov(), 2);
    // Across the wrap the difference is the short way round.
    c.SetFieldOfView(65000);
    c.SetCameraMatrix(m, 1.0f);
    // 100 - 65000 = -64900, and adding the full turn of 65536 gives 636 in one second.
    c.SetFieldOfView(100);
    c.SetCameraMatrix(m, 1.0f);
    EXPECT_EQ(c.GetVelocityFov(), 636);
}

TEST_F(CameraKeys, StopUpdatingFreezesBothKeys)
{
    Camera c;
    c.SetCameraMatrix(LookAt(bVector3(0, 0, 2), bVector3(10, 0, 2)), 0.1f);
    const CameraParams current = c.CurrentKey;
    const CameraParams previous = c.PreviousKey;
    Camera::StopUpdating = 1;
    c.SetCameraMatrix(LookAt(bVector3(30, 30, 2), bVector3(40, 0, 2)), 0.1f);
    EXPECT_EQ(std::memcmp(&c.CurrentKey, &current, sizeof(CameraParams)), 0);
    EXPECT_EQ(std::memcmp(&c.PreviousKey, &previous, sizeof(CameraParams)), 0);
}

// The integer formula worked by hand: m = (n << 13) ^ n; v = (m (m m 15731 + 789221) +
// 1376312589) & 0x7FFFFFFF in 32-bit wrap-around; 1 - v / 2^30.
TEST_F(CameraKeys, NoiseBaseFollowsTheIntegerFormulaBitForBit)
{
    struct Case
    {
        int n;
        float expected;
    };
    // For n = 0 the formula leaves v = 1376312589, and 1 - 1376312589 / 2^30 is about -0.2818, the
    // first entry. The lowest int differs from 0 only in the top bit, which the mask drops, so
    // both share a value; -1 and 2147483647 pair up the same way. Hex literals keep the expected
    // floats exact for the bytewise compare.
    const Case cases[] = {
        {0, -0x1.208ddp-2f},       {1, -0x1.cf9cbp-3f},          {2, 0x1.2cae18p-2f},
        {-1, 0x1.ccdd5ap-1f},      {57, 0x1.a27f18p-3f},         {1000, 0x1.e986b4p-1f},
        {-123456, 0x1.080832p-1f}, {2147483647, 0x1.ccdd5ap-1f}, {-2147483647 - 1, -0x1.208ddp-2f},
    };
    for (const Case &c : cases)
    {
        const float got = NoiseBase(c.n);
        EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof(float)), 0) << c.n << ": " << got;
    }
    // Between the integers the value is interpolated linearly; the octaves sum with halving weights.
    EXPECT_EQ(NoiseInterpolated(2.0f), NoiseBase(2));
    EXPECT_FLOAT_EQ(NoiseInterpolated(1.25f), NoiseBase(1) * 0.75f + NoiseBase(2) * 0.25f);
    // The lower neighbour of -0.5 is -1, so the split must round down and not towards zero.
    EXPECT_FLOAT_EQ(NoiseInterpolated(-0.5f), (NoiseBase(-1) + NoiseBase(0)) * 0.5f);
    float octaves = 0.0f;
    // The inputs are 3, 6, 12 up to 96 with weights 1, 1/2, 1/4 down to 1/32; they are whole
    // numbers, so no interpolation enters the sum.
    for (int k = 0; k < 6; ++k)
        octaves += std::ldexp(1.0f, -k) * NoiseBase(3 << k);
    EXPECT_FLOAT_EQ(Noise(3.0f), octaves);
}

TEST_F(CameraKeys, NoiseTurnsOnlyByItsZAndWLayers)
{
    Camera c;
    const bMatrix4 m = LookAt(bVector3(3, 4, 5), bVector3(20, 9, 1));
    bMatrix4 shaken = m;
    c.ApplyNoise(&shaken, 1.7f, 1.0f);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(shaken[r][k], m[r][k]) << "no amplitude: identity at " << r << "," << k;

    c.SetNoiseFrequency1(bVector4(3, 5, 1, 1));
    c.SetNoiseAmplitude1(bVector4(40, 40, 0, 0));
    c.SetNoiseAmplitude2(bVector4(25, 25, 0, 0));
    shaken = m;
    c.ApplyNoise(&shaken, 0.37f, 2.0f);
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(shaken[r][k], m[r][k]) << "x and y never turn the camera";

    c.SetNoiseAmplitude1(bVector4(0, 0, 3, 2));
    shaken = m;
    c.ApplyNoise(&shaken, 0.37f, 1.0f);
    EXPECT_NE(std::memcmp(&shaken, &m, sizeof(m)), 0) << "z and w do";
    Camera before, after;
    // Two fresh cameras serve to read the eye back out of each matrix; the zero step keeps
    // velocities out of it.
    before.SetCameraMatrix(m, 0.0f);
    after.SetCameraMatrix(shaken, 0.0f);
    ExpectNear(after.CurrentKey.Position, before.CurrentKey.Position, 1e-3f, "a shake turns, never moves");
}

TEST_F(CameraKeys, ShakeAnglesFollowTheFieldOfView)
{
    Camera c;
    c.SetFieldOfView(aBaselineFovNoise);
    // Angles are compared as signed shorts, so 65535 counts as -1 and 64536 as -1000, and a small
    // error around zero stays small.
    for (unsigned short a : {0, 1, 91, 182, 1000, 3000, 65535, 64536})
        EXPECT_NEAR(static_cast<short>(c.FovRelativeAngle(a)), static_cast<short>(a), 8) << a;
    c.SetFieldOfView(5461); // 30 degrees
    // sin 15 / sin 30 is about 0.518, so 2000 shrinks to about 1035, between the two bounds.
    const short narrow = static_cast<short>(c.FovRelativeAngle(2000));
    EXPECT_GT(narrow, 0);
    EXPECT_LT(narrow, 1100) << "sin 15 / sin 30 of the angle";
    EXPECT_GT(narrow, 1000);
}

TEST_F(CameraKeys, HostMatrixDrivesTheCameraOnlyBehindTheSwitchAndWhenFinite)
{
    // The host writes in console byte order, the translation in centimetres.
    auto writeHost = [](const bMatrix4 &m, float translationScale)
    {
        // Writes the four bytes in reverse, so on a little-endian machine the int 1 lands as 00 00
        // 00 01.
        auto put = [](volatile void *at, const void *value)
        {
            const unsigned char *in = static_cast<const unsigned char *>(value);
            volatile unsigned char *out = static_cast<volatile unsigned char *>(at);
            for (int i = 0; i < 4; ++i)
                out[i] = in[3 - i];
        };
        const int use = 1;
        put(&Camera::MarzipoResponse.UseMatrix, &use);
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k)
            {
                // Only the first three entries of the last row are translation and take the
                // factor, so 2 m goes out as 200; the rotation and the corner stay unscaled.
                float v = m[r][k] * (r == 3 && k < 3 ? translationScale : 1.0f);
                put(&Camera::MarzipoResponse.CamMatrix[r][k], &v);
            }
    };
    const bMatrix4 mover = LookAt(bVector3(0, 0, 2), bVector3(10, 0, 2));
    const bMatrix4 host = LookAt(bVector3(7, 8, 9), bVector3(7, 20, 9));
    writeHost(host, 100.0f);
    Camera c;
    // The packet already asks for its matrix to be used, so only the switch holds it back.
    c.SetCameraMatrix(mover, 0.1f);
    ExpectNear(c.CurrentKey.Position, bVector3(0, 0, 2), 1e-4f, "the link is off by default");

    Camera::HostLinkEnabled = true;
    c.SetCameraMatrix(mover, 0.1f);
    ExpectNear(c.CurrentKey.Position, bVector3(7, 8, 9), 1e-3f, "the host's matrix, in metres");
    DisableCommunication = 1;
    c.SetCameraMatrix(mover, 0.1f);
    ExpectNear(c.CurrentKey.Position, bVector3(0, 0, 2), 1e-4f, "switched off");
    // Communication is back on, so the refusal below can come only from the matrix.
    DisableCommunication = 0;

    bMatrix4 bad = host;
    // One bad element in a rotation row is enough to refuse the whole matrix and fall back to the
    // mover's.
    bad[1][2] = std::numeric_limits<float>::quiet_NaN();
    writeHost(bad, 100.0f);
    c.SetCameraMatrix(mover, 0.1f);
    ExpectNear(c.CurrentKey.Position, bVector3(0, 0, 2), 1e-4f, "a matrix that is not finite is refused");
    bad[1][2] = std::numeric_limits<float>::infinity();
    writeHost(bad, 100.0f);
    c.SetCameraMatrix(mover, 0.1f);
    EXPECT_TRUE(std::isfinite(c.CurrentKey.Position.x));
}
} // namespace
