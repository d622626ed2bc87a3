/*
 * Plays authored tracks through a mover and checks what arrives at the view's camera. Play loads a
 * track and makes it the playback track; a mover built after that reads the clock, finds the
 * current key and drives the camera on each Update. Set the clock before each update, since the
 * step passed in does not advance it. The tests cover tangents and cuts, blending from the live
 * camera, lens and letterbox values, the end of a track, the anchor's acceleration and repeatable
 * playback.
 */
#include "camera/ice_mover.h"

#include "base/string_hash.h"
#include "camera/camera.h"
#include "ice_fixture.h"
#include "main/event_queue.h"
#include "support/view_fixture.h"
#include "track/screen_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace icetest;
using testsupport::IceCameraSetChunk;
using testsupport::IceKey;
using testsupport::IceTrackDesc;

namespace ice_mover_test
{
// One frame at 60 frames per second, in seconds.
constexpr float kStep = 1.0f / 60.0f;

class IceMoverTest : public ::testing::Test, protected IceState, protected testsupport::ViewTableState
{
  protected:
    void SetUp() override
    {
        Save();
        SaveIce();
        EventManager::Init();
        // The flush flag is a global that neither of the two base classes is seen to save, so the
        // fixture keeps its value itself.
        mFlush = FACflush;
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
        TheICEManager.bUseRealTime = true; // the simulation is idle in tests
        SetClock(0.0f);
    }
    void TearDown() override
    {
        FACflush = mFlush;
        EventManager::Reset();
        RestoreIce();
        Restore();
    }
    // Plays the track as the "Cinematics" generic track named "T", started now.
    ICETrack *Play(IceTrackDesc track)
    {
        track.name = "T";
        // Sub-chunks of one handle append to one group, so a track left from an earlier call would
        // stay ahead of the new one under the same name "T".
        if (mPlaying != nullptr)
            Unload(mPlaying);
        mPlaying = Load(IceCameraSetChunk(eDCE_GENERIC, {{bStringHash("Cinematics"), {track}}}));
        TheICEManager.SetGenericCameraToPlay("Cinematics", "T");
        EXPECT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
        // The constness is dropped so that a test can alter keys in place. The pointer leads into
        // the chunk and ends with the next Play.
        return const_cast<ICETrack *>(TheICEManager.GetPlaybackTrack());
    }
    // The camera looking along x from eye, moving at velocity (per second).
    void PlaceCamera(const ICE::Vector3 &eye, const ICE::Vector3 &velocity)
    {
        bMatrix4 m;
        // Velocity comes from two placements half a second apart. For eye x = 1 and velocity 2 the
        // first is at x = 0, and one unit in 0.5 s is 2 per second. The old velocity is cleared
        // first so that earlier motion does not mix in.
        const ICE::Vector3 before = {eye.x - velocity.x * 0.5f, eye.y - velocity.y * 0.5f, eye.z - velocity.z * 0.5f};
        CreateLookAtMatrix(&m, before, V(before.x + 100.0f, before.y, before.z), 0);
        camera.ClearVelocity();
        camera.SetCameraMatrix(m, 0.5f);
        CreateLookAtMatrix(&m, eye, V(eye.x + 100.0f, eye.y, eye.z), 0);
        camera.SetCameraMatrix(m, 0.5f);
    }

    Camera camera;
    ICEAnchor anchor;
    int mFlush = 0;
    bChunk *mPlaying = nullptr;
};

IceTrackDesc OneKey(float length, const ICEData &key)
{
    IceTrackDesc t;
    t.length = length;
    t.keys.push_back(key);
    return t;
}

TEST_F(IceMoverTest, SharedEndsKeepTheMoveAndBlendTangentsBySpan)
{
    IceTrackDesc t;
    t.length = 2.0f;
    // Key a ends at (10, 0, 2), where b begins, so the two form one move. Key b ends at y = 10
    // while c starts at (50, 50, 2), which makes a cut.
    ICEData a = IceKey(0.0f, V(0, 0, 2), V(10, 0, 2), V(100, 0, 0), V(100, 0, 0));
    ICEData b = IceKey(0.25f, V(10, 0, 2), V(10, 10, 2), V(100, 0, 0), V(100, 0, 0));
    ICEData c = IceKey(0.75f, V(50, 50, 2), V(60, 50, 2), V(100, 0, 0), V(100, 0, 0)); // a cut
    for (ICEData *k : {&a, &b, &c})
        k->fTangentLength[0] = k->fTangentLength[1] = 1.0f;
    t.keys = {a, b, c};
    ICETrack *track = Play(t);

    ICE::Vector3 eye, look;
    float roll, lens;
    TheICEManager.GetSlope(&eye, &look, &roll, &lens, track->GetKey(0), 1, track);
    // Key a spans 0.25 and b spans 0.5, so w = 1/3 * 1/2 = 1/6. The slope at the join is five
    // sixths of a's move along x and one sixth of b's along y, about (8.33, 1.67).
    const float w = 0.25f / (0.25f + 0.5f) * (0.25f / 0.5f); // span weights of a and b
    EXPECT_FLOAT_EQ(eye.x, 10.0f * (1.0f - w));
    EXPECT_FLOAT_EQ(eye.y, 10.0f * w);
    TheICEManager.GetSlope(&eye, &look, &roll, &lens, track->GetKey(2), 0, track);
    EXPECT_FLOAT_EQ(eye.x, 10.0f) << "at a cut the key's own delta";
    EXPECT_FLOAT_EQ(eye.y, 0.0f);
    track->GetKey(0)->nType = 0;
    TheICEManager.GetSlope(&eye, &look, &roll, &lens, track->GetKey(0), 1, track);
    EXPECT_EQ(eye.x, 0.0f) << "type 0 takes no tangents";
    // The type is put back because the mover below plays this same key.
    track->GetKey(0)->nType = 1;

    ICEMover mover(EVIEW_PLAYER1, &anchor);
    EXPECT_EQ(FACflush, 1) << "the first hard key flushes";
    // The flag is only ever raised by the mover, so it is cleared here to make the next flush, or
    // its absence, visible.
    FACflush = 0;
    SetClock(0.6f); // p 0.3: key b
    mover.Update(kStep);
    EXPECT_EQ(mover.GetKey(), track->GetKey(1));
    EXPECT_EQ(FACflush, 0) << "shared ends: one continuous move";
    // 1.6 of 2 seconds is parameter 0.8, past c's start at 0.75. The ends of b and c do not meet,
    // so the camera must flush.
    SetClock(1.6f); // key c
    mover.Update(kStep);
    EXPECT_EQ(FACflush, 1);
}

TEST_F(IceMoverTest, ASmoothKeyBlendsFromTheLiveCamera)
{
    ICEData key = IceKey(0.0f, V(50, 0, 5), V(60, 0, 5), V(100, 0, 0), V(100, 0, 0));
    key.bSmooth = 1;
    Play(OneKey(4.0f, key));
    PlaceCamera(V(1, 0, 5), V(2, 0, 0));
    // The blend starts from where the camera will be a thirtieth of a second on, not from where it
    // is: x = 1 + 2/30, about 1.067.
    const bVector3 live = *camera.GetPosition() + *camera.GetVelocityPosition() * (1.0f / 30.0f);
    {
        ICEMover mover(EVIEW_PLAYER1, &anchor); // p 0: nearer the key's start
        ICE::Vector3 e0, e1;
        mover.GetEye(&e0, 0.0f);
        mover.GetEye(&e1, 1.0f);
        EXPECT_FLOAT_EQ(e0.x, live.x);
        EXPECT_FLOAT_EQ(e0.y, live.y);
        EXPECT_FLOAT_EQ(e0.z, live.z);
        EXPECT_FLOAT_EQ(e1.x, 60.0f) << "it ends where authored";
    }
    // 3.6 of 4 seconds is 0.9. From there the blend turns round: the authored start is kept and
    // the key's end is replaced by the live position.
    SetClock(3.6f); // p 0.9: nearer the end
    // Placing the camera again with the same values keeps the position computed in live valid for
    // the second mover.
    PlaceCamera(V(1, 0, 5), V(2, 0, 0));
    ICEMover late(EVIEW_PLAYER1, &anchor);
    ICE::Vector3 e0, e1;
    late.GetEye(&e0, 0.0f);
    late.GetEye(&e1, 1.0f);
    EXPECT_FLOAT_EQ(e0.x, 50.0f);
    EXPECT_FLOAT_EQ(e1.x, live.x) << "the key ends on the live camera";
}

TEST_F(IceMoverTest, PresentationBytesReachTheCamera)
{
    struct Case
    {
        const char *name;
        uint8_t simSpeed, aperture, letterbox;
        float multiplier, letterboxHeight;
        bool depthOfField;
    };
    // Speed is a percentage held at 100. The letterbox byte is divided by 800, so 100 gives 0.125
    // and 40 gives 0.05. Of the aperture bytes, 12 yields depth of field while 37 and 200 yield
    // none.
    const Case cases[] = {
        {"half speed, no depth of field", 50, 37, 0, 0.5f, 0.0f, false},
        {"over 100 % is full speed", 200, 200, 100, 1.0f, 0.125f, false},
        {"an f-stop gives a focus band", 100, 12, 40, 1.0f, 0.05f, true},
    };
    for (const Case &c : cases)
    {
        ICEData key = IceKey(0.0f, V(0, 0, 5), V(0, 0, 5), V(100, 0, 0), V(100, 0, 0));
        // Both ends of the key get the same value, so the result does not depend on where in the
        // track the update falls.
        key.fSimSpeed[0] = key.fSimSpeed[1] = c.simSpeed;
        key.fAperture[0] = key.fAperture[1] = c.aperture;
        key.fLetterbox[0] = key.fLetterbox[1] = c.letterbox;
        key.fFocalDistance[0] = key.fFocalDistance[1] = 10.0f;
        Play(OneKey(4.0f, key));
        // Starting from a value other than zero makes the cases without depth of field prove that
        // the mover clears it.
        camera.SetDepthOfField(7.0f);
        {
            // The mover lives in an inner block because the checks after it concern what its
            // destructor puts back.
            ICEMover mover(EVIEW_PLAYER1, &anchor);
            mover.Update(kStep);
            EXPECT_FLOAT_EQ(camera.GetSimTimeMultiplier(), c.multiplier) << c.name;
            EXPECT_FLOAT_EQ(camera.GetLetterBox(), c.letterboxHeight) << c.name;
            EXPECT_EQ(camera.GetDepthOfField() > 0.0f, c.depthOfField) << c.name;
            EXPECT_EQ(camera.GetFocalDistance() > 0.0f, c.depthOfField) << c.name;
            EXPECT_EQ(camera.GetFieldOfView(), ConvertLensLengthToFovAngle(35.0f)) << c.name;
        }
        EXPECT_EQ(camera.GetSimTimeMultiplier(), 1.0f) << c.name << ": restored when the mover goes";
        EXPECT_EQ(camera.GetLetterBox(), 0.0f) << c.name;
        EXPECT_EQ(camera.GetDepthOfField(), 0.0f) << c.name;
    }
    EXPECT_FLOAT_EQ(ConvertApertureNumberToFStop(6.0f), 2.0f);
    EXPECT_FLOAT_EQ(ConvertApertureNumberToFStop(99.0f), 64.0f);
}

TEST_F(IceMoverTest, TheEndOfTheTrackClearsTheGenericRequest)
{
    Play(OneKey(2.0f, IceKey(0.0f, V(0, 0, 5), V(0, 0, 5), V(100, 0, 0), V(100, 0, 0))));
    ICEMover mover(EVIEW_PLAYER1, &anchor);
    // 1.99 of 2 seconds is parameter 0.995 and the request still stands. It is cleared when the
    // parameter reaches 1, not one frame later.
    SetClock(1.99f);
    mover.Update(kStep);
    EXPECT_EQ(TheICEManager.GetGenericGroupHash(), bStringHash("Cinematics"));
    SetClock(2.0f); // p exactly 1
    mover.Update(kStep);
    EXPECT_EQ(TheICEManager.GetGenericGroupHash(), bStringHash(""));
    EXPECT_STREQ(TheICEManager.GetGenericTrackName(), "");
}

TEST(IceAnchor, ATeleportGivesNoAcceleration)
{
    ICEAnchor a;
    EXPECT_TRUE(a.mIsTouchingGround);
    bMatrix4 m;
    bIdentity(&m);
    // The first update supplies the position and velocity that the next one is measured against.
    a.Update(kStep, m, V(10, 0, 0), V(0, 0, 0));
    m[3] = bVector4(0.25f, 0.0f, 0.0f, 1.0f); // 15 units per second
    a.Update(kStep, m, V(11, 0, 0), V(0, 0, 0));
    EXPECT_NEAR(a.mAccel.x, 60.0f, 0.01f) << "1 m/s more in a sixtieth of a second, along forward";
    m[3] = bVector4(6.25f, 0.0f, 0.0f, 1.0f); // 360 units per second
    // The position jumps 6 units in one step, far more than a speed of 20 explains. Without the
    // teleport rule the change from 11 to 20 would read as 9 * 60 = 540.
    a.Update(kStep, m, V(20, 0, 0), V(0, 0, 0));
    EXPECT_EQ(a.mAccel.x, 0.0f);
    EXPECT_EQ(a.mAccel.y, 0.0f);
    // A zero step must not be divided by, yet the velocity is still taken over, as the magnitude
    // of 30 shows.
    a.Update(0.0f, m, V(30, 0, 0), V(0, 0, 0));
    EXPECT_EQ(a.mAccel.x, 0.0f) << "no time, no acceleration";
    EXPECT_FLOAT_EQ(a.mVelMag, 30.0f);
}

// The same track on the same scripted car gives the same camera, bit for bit.
TEST_F(IceMoverTest, ATrackPlayedTwiceGivesTheSameCameraKeys)
{
    // The end of a is the start of b, so the run crosses a join without a cut. Lag, noise, roll,
    // lens and cubic motion are all switched on, since each could carry state from one frame or
    // run into the next.
    ICEData a = IceKey(0.0f, V(-8, 2, 2), V(-6, -3, 1.5f), V(0, 0, 1), V(2, 0, 1), eDCE_CAR_SPACE);
    ICEData b = IceKey(0.5f, V(-6, -3, 1.5f), V(10, 0, 3), V(2, 0, 1), V(0, 0, 0), eDCE_CAR_SPACE);
    for (ICEData *k : {&a, &b})
    {
        k->bCubicEye = k->bCubicLook = 1;
        k->bCarSpaceLag = 1;
        k->fTangentLength[0] = k->fTangentLength[1] = 0.8f;
        k->fNoiseAmplitude[0] = 0.5f;
        k->fNoiseFrequency[1] = 2.0f;
        k->fDutch[1] = 0.02f;
        k->fLens[1] = 50.0f;
    }
    IceTrackDesc t;
    t.length = 3.0f;
    t.keys = {a, b};
    Play(t);
    auto run = [&]() {
        std::vector<CameraParams> keys;
        Camera fresh;
        // The camera belongs to the fixture and keeps the last run's velocity and keys, so it is
        // reset. The anchor and mover are built anew for the same reason.
        camera = fresh;
        ICEAnchor car;
        ICEMover mover(EVIEW_PLAYER1, &car);
        // 180 frames cover the 3 s track, and the last one is at 179/60, about 2.98 s, just before
        // the end would clear the request.
        for (int frame = 0; frame < 180; ++frame)
        {
            const float time = static_cast<float>(frame) * kStep;
            bMatrix4 m;
            bIdentity(&m);
            // The car weaves: its heading swings by up to 0.3 radians while it drives forward,
            // with the first two matrix rows turned to match.
            const float heading = 0.3f * std::sin(time);
            m[0] = bVector4(std::cos(heading), std::sin(heading), 0.0f, 0.0f);
            m[1] = bVector4(-std::sin(heading), std::cos(heading), 0.0f, 0.0f);
            m[3] = bVector4(20.0f * time, 3.0f * std::sin(2.0f * time), 0.0f, 1.0f);
            car.Update(kStep, m, V(20.0f + time, 0, 0), V(0, 0, 0));
            SetClock(time);
            mover.Update(kStep);
            keys.push_back(camera.CurrentKey);
        }
        return keys;
    };
    const std::vector<CameraParams> first = run();
    TheICEManager.SetGenericCameraToPlay("Cinematics", "T");
    // The clock goes back before the track is chosen, because the choice stores the current clock
    // as Start. In the other order Start would be about 2.98 and the second run would begin with
    // negative parameters.
    SetClock(0.0f);
    ASSERT_TRUE(TheICEManager.ChooseCameraPlaybackTrack());
    const std::vector<CameraParams> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i)
        ASSERT_EQ(memcmp(&first[i], &second[i], sizeof(CameraParams)), 0) << "frame " << i;
    // Two runs of a camera that never moved would also be equal, so frames 10 and 170 have to
    // differ.
    EXPECT_NE(memcmp(&first[10].Matrix, &first[170].Matrix, sizeof(bMatrix4)), 0) << "the camera moved";
}
} // namespace ice_mover_test
