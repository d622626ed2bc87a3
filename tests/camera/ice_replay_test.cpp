/*
 * Tests how a replay shot is picked. A category turns the state of an ICEAnchor into a score and a
 * mirror flag, CameraCutIsGood compares a key's framing with what the view's camera shows now, and
 * ChooseGoodCamera weighs both over loaded groups of tracks. The scoring test needs an anchor
 * alone, while the choice tests share a fixture that puts its own camera on player 1's view. Frame
 * has to run before a cut is judged, because the verdict depends on where that camera stands.
 */
#include "camera/ice_replay.h"

#include "base/string_hash.h"
#include "camera/camera.h"
#include "camera/ice_mover.h"
#include "ice_fixture.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

using namespace icetest;
using testsupport::IceCameraSetChunk;
using testsupport::IceKey;
using testsupport::IceTrackDesc;

namespace
{
TEST(IceReplayScores, EachCategoryScoresItsDrivingAction)
{
    struct Case
    {
        const char *name;
        // slipAngle is a fraction of a full turn, so the rows write their degrees over 360; its
        // sign gives the side of the slide, and the -10 degree row expects a mirrored shot.
        float velMag, topSpeed, rpm, slip, slipAngle;
        bool nos, upsideDown;
        const char *category;
        float score;
        bool mirror;
    };
    const Case cases[] = {
        {"standing burnout", 0.0f, 0.0f, 4000.0f, 20.0f, 0.0f, false, false, "Burnout", 11.9999895f, false},
        {"rolling burnout", 5.0f, 0.0f, 4000.0f, 20.0f, 0.0f, false, false, "Burnout", 1.0f, false},
        {"half top speed", 50.0f, 100.0f, 0.0f, 0.0f, 0.0f, false, false, "Speed", 0.65f, false},
        {"slow", 10.0f, 100.0f, 0.0f, 0.0f, 0.0f, false, false, "Speed", 0.0f, false},
        {"a slide of -10 degrees", 20.0f, 100.0f, 0.0f, 0.0f, -10.0f / 360.0f, false, false, "PowerSlide", 0.225f,
         true},
        {"a slide of 4 degrees", 20.0f, 100.0f, 0.0f, 0.0f, 4.0f / 360.0f, false, false, "PowerSlide", 0.0f, false},
        {"nitrous", 20.0f, 100.0f, 0.0f, 0.0f, 0.0f, true, false, "NOS", 0.6f, false},
        {"upside down", 20.0f, 100.0f, 0.0f, 0.0f, 0.0f, false, true, "Jump", 5.0f, false},
        {"cornering has no curvature", 30.0f, 100.0f, 0.0f, 0.0f, 0.0f, false, false, "Corner", 0.0f, false},
    };
    for (const Case &c : cases)
    {
        ICEAnchor a;
        a.mVelMag = c.velMag;
        a.mTopSpeed = c.topSpeed;
        a.mRPM = c.rpm;
        a.mForwardSlip = c.slip;
        a.mSlipAngle = c.slipAngle;
        a.mIsNosEngaged = c.nos;
        // Set for all rows but it matters to the nitrous one: with 0.4 left, the expected score is
        // 0.6.
        a.mNosPercentageLeft = 0.4f;
        if (c.upsideDown)
            a.mGeomRot[2] = bVector4(0.0f, 0.0f, -1.0f, 0.0f);
        const ICE::ReplayCategory *category = ICE::GetReplayCategory(bStringHash(c.category));
        ASSERT_NE(category, nullptr) << c.category;
        EXPECT_FLOAT_EQ(category->Score(&a), c.score) << c.name;
        EXPECT_EQ(category->Mirror(&a), c.mirror) << c.name;
    }
    EXPECT_EQ(ICE::GetReplayCategoryNumElements(), 6);
    EXPECT_EQ(ICE::GetReplayCategory(bStringHash("Drift")), nullptr);
    // Indices count from 0, so 5 is the last of the six categories.
    EXPECT_STREQ(ICE::GetReplayCategory(ICE::GetReplayCategoryHash(5))->CameraName, "ReplaySlide");
}

class IceReplayChoice : public ::testing::Test, protected IceState, protected testsupport::ViewTableState
{
  protected:
    void SetUp() override
    {
        Save();
        SaveIce();
        // Replaced after Save, so that Restore puts the view's former camera back.
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
    }
    void TearDown() override
    {
        RestoreIce();
        Restore();
    }
    // The camera at eye looking at look with the lens, moving along x.
    void Frame(const ICE::Vector3 &eye, const ICE::Vector3 &look, float lens)
    {
        bMatrix4 m;
        // The camera is set twice, 0.1 s apart and one unit along x, because a single matrix would
        // give it a position but no motion for the cut test to compare.
        const ICE::Vector3 before = {eye.x - 1.0f, eye.y, eye.z};
        CreateLookAtMatrix(&m, before, look, 0);
        camera.SetCameraMatrix(m, 0.1f);
        CreateLookAtMatrix(&m, eye, look, 0);
        camera.SetCameraMatrix(m, 0.1f);
        camera.SetFieldOfView(ConvertLensLengthToFovAngle(lens));
    }

    Camera camera;
    ICEAnchor anchor; // at the origin, heading along x
};

TEST_F(IceReplayChoice, ACutMustChangeTheFraming)
{
    // A shot from behind-left of the car moving forward.
    ICEData key = IceKey(0.0f, V(-10, 5, 2), V(-5, 5, 2), V(0, 0, 0), V(0, 0, 0), eDCE_CAR_SPACE);
    Frame(V(-10, 5, 2), V(0, 0, 0), 35.0f);
    EXPECT_FALSE(ICEReplay::CameraCutIsGood(&key, 0.0f, &anchor)) << "the same framing";
    // Three times the key's opening offset (-10, 5, 2): the direction to the car is unchanged, and
    // the distance alone makes this a cut.
    Frame(V(-30, 15, 6), V(0, 0, 0), 35.0f);
    EXPECT_TRUE(ICEReplay::CameraCutIsGood(&key, 0.0f, &anchor)) << "the car grows on screen, moving on";
    Frame(V(-10, -5, 2), V(0, 0, 0), 35.0f);
    EXPECT_FALSE(ICEReplay::CameraCutIsGood(&key, 0.0f, &anchor)) << "from the other side of the car";
    Frame(V(10, 5, 2), V(0, 0, 0), 35.0f);
    EXPECT_FALSE(ICEReplay::CameraCutIsGood(&key, 0.0f, &anchor)) << "facing the other way";
    // Comes last because the fixture's camera is gone from the view afterwards; TearDown repairs
    // that.
    eGetView(EVIEW_PLAYER1)->pCamera = nullptr;
    EXPECT_FALSE(ICEReplay::CameraCutIsGood(&key, 0.0f, &anchor)) << "no camera";
}

TEST_F(IceReplayChoice, ChoosesAmongScoringCategories)
{
    ICEData same = IceKey(0.0f, V(-10, 5, 2), V(-5, 5, 2), V(0, 0, 0), V(0, 0, 0), eDCE_CAR_SPACE);
    IceTrackDesc burn;
    burn.name = "Burn";
    burn.keys = {same}; // its framing equals the camera's: only a certain score takes it
    IceTrackDesc slide = burn;
    slide.name = "Slide";
    IceTrackDesc untyped = burn;
    untyped.name = "Untyped";
    untyped.keys[0].nType = 0;
    // The type-0 track stands first in its group, so picking Burn shows that it was passed over
    // and not merely reached later.
    Load(IceCameraSetChunk(eDCE_REPLAY, {{bStringHash("Burnout"), {untyped, burn}},
                                        {bStringHash("PowerSlide"), {slide}}}));
    Frame(V(-10, 5, 2), V(0, 0, 0), 35.0f);
    // Read after Load, so that they describe the groups just loaded.
    ICEGroup *groups = TheICEManager.pReplayCameras;
    const int count = TheICEManager.nReplayCameras;

    EXPECT_EQ(ICEReplay::ChooseGoodCamera(&anchor, groups, count), nullptr) << "every score is low";
    EXPECT_EQ(ICEReplay::ChooseGoodCamera(nullptr, groups, count), nullptr);

    anchor.mRPM = 4000.0f;
    anchor.mForwardSlip = 20.0f;
    ICETrack *chosen = ICEReplay::ChooseGoodCamera(&anchor, groups, count);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->Name, "Burn") << "accepted without the cut test; a type-0 opening never";
    EXPECT_FALSE(bMirrorICEData);

    // The burnout inputs go back to zero, leaving the slide as the driving action; the anchor
    // keeps its values from step to step.
    anchor.mRPM = 0.0f;
    anchor.mForwardSlip = 0.0f;
    anchor.mVelMag = 20.0f;
    anchor.mSlipAngle = -10.0f / 360.0f;
    EXPECT_EQ(ICEReplay::ChooseGoodCamera(&anchor, groups, count), nullptr) << "the slide's shot is no cut";
    // Mirroring flips y, so the slide's shot opens at (-10, -5, 2); the camera stands at three
    // times that offset, on the same side of the car.
    Frame(V(-30, -15, 6), V(0, 0, 0), 35.0f); // mirrored, the slide's shot is a cut from here
    chosen = ICEReplay::ChooseGoodCamera(&anchor, groups, count);
    ASSERT_NE(chosen, nullptr);
    EXPECT_STREQ(chosen->Name, "Slide");
    EXPECT_TRUE(bMirrorICEData) << "a slide to the left plays mirrored";
}
} // namespace
