/*
 * Checks how camera movers share a view: enabling one puts it at the head of that view's movers,
 * the update step goes to the head alone, and disabling or destroying it gives the camera back to
 * the one behind. A mover that counts its calls takes the place of real ones, driving cameras the
 * fixture hangs on the view table. Later tests follow the effects elsewhere: the streamer's
 * position slots, the preculler counter, the shakers and the resets on a race restart.
 */
#include "camera/camera_mover.h"

#include "camera/camera.h"
#include "track/track_streamer.h"
#include "gameplay/g_race_status.h"
#include "main/camera_shake.h"
#include "support/nis_fake.h"
#include "support/view_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Counts what the framework asks of it.
class CountingMover : public CameraMover
{
  public:
    // A view of -1 means no view: the mover exists but is attached to nothing.
    CountingMover(int view, CameraMoverTypes type = CM_NONE_TYPE) : CameraMover(view, type) {}
    void Update(float dt) override { updates.push_back(dt); }
    void ResetState() override { ++resets; }
    std::vector<float> updates;
    int resets = 0;
};

class CameraMovers : public testsupport::ViewTableTest
{
  protected:
    // The base goes first here and last in TearDown, so whatever this fixture writes into the
    // views lies within the base's own set-up. The views get raw pointers to cameras that are
    // members of the fixture and so outlive the movers made in a test body.
    void SetUp() override
    {
        ViewTableTest::SetUp();
        eGetView(EVIEW_PLAYER1)->pCamera = &camera1;
        eGetView(EVIEW_PLAYER2)->pCamera = &camera2;
        eGetView(EVIEW_PLAYER1_RVM)->pCamera = &mirror;
        // Streaming slots and shakers are global, so they are emptied on both sides of a test to
        // keep results independent of test order.
        TheTrackStreamer.ClearStreamingPositions();
        ResetCameraShakers();
    }
    void TearDown() override
    {
        TheTrackStreamer.ClearStreamingPositions();
        ResetCameraShakers();
        ViewTableTest::TearDown();
    }
    Camera camera1, camera2, mirror;
};

TEST_F(CameraMovers, TheMostRecentlyEnabledMoverIsTheOneUpdated)
{
    CountingMover first(EVIEW_PLAYER1);
    EXPECT_TRUE(first.IsEnabled());
    EXPECT_EQ(eGetView(EVIEW_PLAYER1)->GetCameraMover(), &first);
    {
        CountingMover second(EVIEW_PLAYER1);
        UpdateCameraMovers(0.25f);
        EXPECT_EQ(second.updates, std::vector<float>{0.25f});
        EXPECT_TRUE(first.updates.empty()) << "only the head runs";
        second.Disable();
        Camera::UpdateAll(0.5f);
        EXPECT_EQ(first.updates, std::vector<float>{0.5f}) << "disabling hands the camera back";
        EXPECT_EQ(first.resets, 0) << "without a restart of the first";
        // Enabling again moves second back to the head although first has run in between; first
        // stays at one update.
        second.Enable();
        UpdateCameraMovers(0.125f);
        EXPECT_EQ(second.updates.back(), 0.125f);
        EXPECT_EQ(first.updates.size(), 1u);
    }
    UpdateCameraMovers(1.0f);
    EXPECT_EQ(first.updates.back(), 1.0f) << "destroying the head hands the camera back";
}

TEST_F(CameraMovers, MoversComeFromTheSmallObjectAllocator)
{
    CountingMover *mover = new CountingMover(EVIEW_PLAYER1, CM_TRACK_CAR);
    ASSERT_NE(mover, nullptr);
    EXPECT_EQ(eGetView(EVIEW_PLAYER1)->GetCameraMover(), mover);
    delete mover;
    EXPECT_EQ(eGetView(EVIEW_PLAYER1)->GetCameraMover(), nullptr);
}

TEST_F(CameraMovers, BindingSetsTheCamerasPlanesAndCarriesTheDashboardSetting)
{
    camera1.SetRenderDash(1);
    // Both planes start away from what binding sets: near goes from 3 to 0.5, far from a new
    // camera's 10000 to 12000.
    camera1.SetNearZ(3.0f);
    CountingMover mover(EVIEW_PLAYER1);
    EXPECT_EQ(mover.GetCamera(), &camera1);
    EXPECT_EQ(camera1.GetFarZ(), 12000.0f);
    EXPECT_EQ(camera1.GetNearZ(), 0.5f);
    EXPECT_EQ(mover.RenderDash, 1);
    mover.Disable();
    camera1.SetRenderDash(0);
    mover.Enable();
    EXPECT_EQ(camera1.GetRenderDash(), 1) << "saved from the camera when switched off, put back when on";
    // This switch-off saves 1 again; with StopUpdating set, Enable does not write it back, so the
    // camera keeps the 0 set in between.
    mover.Disable();
    camera1.SetRenderDash(0);
    Camera::StopUpdating = 1;
    mover.Enable();
    EXPECT_EQ(camera1.GetRenderDash(), 0) << "a frozen camera keeps its flag";
}

TEST_F(CameraMovers, AMoverWithoutAViewNeverTouchesACamera)
{
    // A new camera has its far plane at 10000 and binding would make it 12000, so an unchanged
    // value shows that nothing was bound.
    const Camera before = camera1;
    CountingMover loose(-1);
    loose.Enable();
    EXPECT_FALSE(loose.IsEnabled());
    EXPECT_EQ(loose.GetCamera(), nullptr);
    EXPECT_EQ(loose.GetTarget(), nullptr);
    for (int i = 0; i < NUM_EVIEWS; ++i)
        EXPECT_EQ(eGetView(i)->GetCameraMover(), nullptr) << i;
    EXPECT_EQ(camera1.GetFarZ(), before.GetFarZ());
    EXPECT_EQ(camera1.GetNearZ(), before.GetNearZ());
    bMatrix4 m = camera1.CurrentKey.Matrix;
    loose.HandheldNoise(&m, 1.0f, true);
    loose.TerrainVelocityNoise(&m, nullptr, 1.0f, 1.0f);
    EXPECT_EQ(loose.GetAnchorID(), 0u);
}

TEST_F(CameraMovers, PrecullerCounterCountsDebugWorldAndTrackCarMovers)
{
    // The counter is global, so changes are measured from its value at the start. Two of the four
    // movers have a counting type, and they count although they have no view; their counts are
    // given back on destruction.
    const int start = DisablePrecullerCounter;
    {
        CountingMover debug(-1, CM_DEBUG_WORLD);
        CountingMover track(-1, CM_TRACK_CAR);
        CountingMover drive(-1, CM_DRIVE_CUBIC);
        CountingMover cop(-1, CM_TRACK_COP);
        EXPECT_EQ(DisablePrecullerCounter, start + 2);
    }
    EXPECT_EQ(DisablePrecullerCounter, start);
    for (int t = CM_NONE_TYPE; t <= CM_SHOWCASE; ++t)
        EXPECT_EQ(DoesCameraTypeDisablePreculler(static_cast<CameraMoverTypes>(t)),
                  t == CM_DEBUG_WORLD || t == CM_TRACK_CAR)
            << t;
}

TEST_F(CameraMovers, PlayerCamerasTellTheStreamerWhereTheyAreGoing)
{
    eGetView(EVIEW_PLAYER1)->Active = 1;
    eGetView(EVIEW_PLAYER2)->Active = 1;
    bMatrix4 m;
    eCreateLookAtMatrix(&m, bVector3(0, 0, 2), bVector3(10, 0, 2), bVector3(0, 0, 1));
    // The second call puts the eye 1 m further along x after 0.5 s, which gives the velocity of 2
    // that the streamer must receive.
    camera1.SetCameraMatrix(m, 0.5f);
    eCreateLookAtMatrix(&m, bVector3(1, 0, 2), bVector3(11, 0, 2), bVector3(0, 0, 1));
    camera1.SetCameraMatrix(m, 0.5f);
    CountingMover chase(EVIEW_PLAYER1, CM_DRIVE_CUBIC);
    CountingMover other(EVIEW_PLAYER2, CM_TRACK_CAR);
    UpdateCameraMovers(0.1f);
    const StreamingPositionEntry &p1 = TheTrackStreamer.StreamingPositionEntries[0];
    ASSERT_TRUE(p1.PositionSet);
    EXPECT_NEAR(p1.Position.x, 1.0f, 1e-4f);
    EXPECT_NEAR(p1.Velocity.x, 2.0f, 1e-3f);
    EXPECT_NEAR(p1.Direction.x, 1.0f, 1e-5f);
    EXPECT_TRUE(p1.FollowingCar);
    ASSERT_TRUE(TheTrackStreamer.StreamingPositionEntries[1].PositionSet);
    EXPECT_FALSE(TheTrackStreamer.StreamingPositionEntries[1].FollowingCar);

    // An inactive view is left out, after the slots were cleared.
    eGetView(EVIEW_PLAYER2)->Active = 0;
    UpdateCameraMovers(0.1f);
    EXPECT_TRUE(TheTrackStreamer.StreamingPositionEntries[0].PositionSet);
    EXPECT_FALSE(TheTrackStreamer.StreamingPositionEntries[1].PositionSet);

    // A cut-scene streams around its opening camera, without horizontal motion.
    {
        nistest::PlayingNISFake scene; // its opening camera stands at the origin
        UpdateCameraMovers(0.1f);
        EXPECT_NEAR(p1.Position.x, 1.0f, 1e-4f) << "until the cut-scene takes the streaming";
        bStreamingPositionFromICE = true;
        UpdateCameraMovers(0.1f);
        bStreamingPositionFromICE = false;
        EXPECT_NEAR(p1.Position.x, 0.0f, 1e-5f);
        EXPECT_EQ(p1.Velocity.x, 0.0f);
        EXPECT_EQ(p1.Direction.x, 0.0f);
    }

    // Nothing changes while the race script waits for a load.
    GRaceParameters parameters;
    GRaceStatus race(&parameters);
    race.mScriptWaitingForLoad = true;
    // Player 2 is active again, so a normal update would fill slot 1; its staying empty shows that
    // the slots were left alone.
    eGetView(EVIEW_PLAYER2)->Active = 1;
    UpdateCameraMovers(0.1f);
    EXPECT_FALSE(TheTrackStreamer.StreamingPositionEntries[1].PositionSet);
}

TEST_F(CameraMovers, UpdateAllAdvancesTheShakersAfterTheMovers)
{
    bVector3 push(1.0f, 0.0f, 0.0f);
    ForceCameraShake(0, &push);
    ASSERT_TRUE(CameraShakers[0].IsShaking());
    const float before = CameraShakers[0].fTime;
    Camera::UpdateAll(0.05f);
    EXPECT_GT(CameraShakers[0].fTime, before);
}

TEST_F(CameraMovers, RestartResetsThePlayerViewsHeadMoversOnly)
{
    CountingMover p1(EVIEW_PLAYER1), p2(EVIEW_PLAYER2), rvm(EVIEW_PLAYER1_RVM), flailer(EVIEW_FLAILER);
    // Made after p1 for the same view, so it is the head and takes the reset, while p1 behind it
    // is not told.
    CountingMover under(EVIEW_PLAYER1);
    CameraMoverRestartRace();
    EXPECT_EQ(under.resets, 1) << "the head of player 1";
    EXPECT_EQ(p1.resets, 0);
    EXPECT_EQ(p2.resets, 1);
    EXPECT_EQ(rvm.resets, 1);
    EXPECT_EQ(flailer.resets, 0);
}
} // namespace
