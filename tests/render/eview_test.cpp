/*
 * Checks what a view answers about itself and what other systems draw from the view table. The
 * size and bias queries run on a private view with a known camera and H, so expected pixel sizes
 * can be worked out by hand. The mover, scenery and simulation tests use the shared table instead:
 * movers are attached to player views, and the current view mode, the drawing of movers and the
 * simulation's cameras all follow from what is attached. Those tests detach their local movers
 * before they end.
 */
#include "render/eview.h"

#include "camera/camera_movers_entry.h"
#include "gameplay/g_race_status.h"
#include "sim/sim_system.h"
#include "support/sim_fixture.h"
#include "support/view_fixture.h"
#include "track/scenery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A view looking along +x from the origin with H = 123.
class ViewQueries : public testsupport::ViewTableTest
{
  protected:
    void SetUp() override
    {
        // The base fixture prepares the view table first; this class then adds its own camera and
        // view, which are not part of the table.
        testsupport::ViewTableTest::SetUp();
        Aim(camera, bVector3(0, 0, 0), bVector3(1, 0, 0), 1.0f, 100.0f, 0x4000);
        view.pCamera = &camera;
        view.H = 123.0f;
    }
    Camera camera;
    eView view;
};

TEST_F(ViewQueries, TableViewsAreNumberedWithTheirPlatformRecords)
{
    for (int i = 0; i < NUM_EVIEWS; ++i)
    {
        EXPECT_EQ(eViews[i].ID, i);
        EXPECT_EQ(eViews[i].PlatInfo, &ViewPlatInfoTable[i]);
    }
    // This view is not from the table, so its values show what a newly constructed eView holds.
    EXPECT_EQ(view.FovBias, 1.0f);
    EXPECT_EQ(view.PixelMinSize, 4);
    EXPECT_EQ(view.GetCameraMover(), nullptr);
}

// The size is radius x H / distance, limited to 2 x H. The limit is reached at half the radius,
// where 2 x 123 / 1 = 246, and it also covers distance 0, where the quotient has no value. At
// distance 8 the result is 30.75, cut to 30.
TEST_F(ViewQueries, PixelSizeOfRadiusAndDistance)
{
    EXPECT_EQ(view.GetPixelSize(2.0f, 1.0f), 246) << "2 x H within half the radius";
    EXPECT_EQ(view.GetPixelSize(2.0f, 8.0f), 30) << "H / 4 truncated";
    EXPECT_EQ(view.GetPixelSize(2.0f, 0.0f), 246);
}

// The distance used is the depth of the centre along the view direction less the radius. For the
// sphere ahead that is 20 - 4 = 16, so 4 x 123 / 16 = 30.75 gives 30. A sphere counts as behind
// only when its nearest point has negative depth.
TEST_F(ViewQueries, PixelSizeOfASphereAboutTheCamera)
{
    const bVector3 behind(-10.0f, 0.0f, 0.0f);
    EXPECT_EQ(view.GetPixelSize(&behind, 5.0f), 0) << "wholly behind";
    EXPECT_EQ(view.GetPixelSize(&behind, 11.0f), 246) << "reaches past the camera";
    EXPECT_EQ(view.GetPixelSize(&behind, 10.0f), 246) << "touches the camera's plane: not wholly behind";
    const bVector3 ahead(20.0f, 0.0f, 0.0f);
    EXPECT_EQ(view.GetPixelSize(&ahead, 4.0f), int(4.0f * 123.0f / 16.0f));
}

TEST_F(ViewQueries, PixelSizeOfABoxIsHNearIt)
{
    const bVector3 min(-1.0f, -1.0f, -1.0f), max(1.0f, 1.0f, 1.0f);
    EXPECT_EQ(view.GetPixelSize(&min, &max), 123) << "inside the box: H, not 2 x H";
    const bVector3 farMin(99.0f, -1.0f, -1.0f), farMax(101.0f, 1.0f, 1.0f);
    // The box is measured by the sphere around it: half extents of 1 give a radius of sqrt 3 and a
    // nearest distance of about 98.27, so the size is 2.17, cut to 2.
    const float radius = std::sqrt(3.0f);
    EXPECT_EQ(view.GetPixelSize(&farMin, &farMax), int(radius * 123.0f / (100.0f - radius)));
    const bVector3 backMin(-101.0f, -1.0f, -1.0f), backMax(-99.0f, 1.0f, 1.0f);
    EXPECT_EQ(view.GetPixelSize(&backMin, &backMax), 0);
    // Centre 5 behind, radius 5: its sphere touches the camera's plane.
    const bVector3 edgeMin(-8.0f, -4.0f, 0.0f), edgeMax(-2.0f, 4.0f, 0.0f);
    EXPECT_EQ(view.GetPixelSize(&edgeMin, &edgeMax), 123);
}

// Position and axes grow by the same factor about the eye, so the object is drawn in the same
// place and size but at a greater depth. Its origin is 10 from the camera at x = 1, hence 1 + 2 x
// 10 = 21.
TEST_F(ViewQueries, BiasForZSortingScalesAboutTheCamera)
{
    Aim(camera, bVector3(1, 2, 3), bVector3(5, 2, 3), 1.0f, 100.0f, 0x4000);
    bMatrix4 m;
    eCreateAxisRotationMatrix(&m, bVector3(0, 0, 1), 0x1000);
    m[3][0] = 11.0f;
    m[3][1] = 2.0f;
    m[3][2] = 3.0f;
    bMatrix4 same = m;
    view.BiasMatrixForZSorting(&same, 1.0f);
    // A byte comparison, because a bias of 1 must leave the matrix exactly as it was, without
    // rounding.
    EXPECT_EQ(std::memcmp(&same, &m, sizeof(m)), 0);
    bMatrix4 biased = m;
    view.BiasMatrixForZSorting(&biased, 2.0f);
    EXPECT_FLOAT_EQ(biased[3][0], 21.0f) << "twice as far from the camera";
    EXPECT_FLOAT_EQ(biased[0][0], 2.0f * m[0][0]);
    EXPECT_FLOAT_EQ(biased[2][2], 2.0f);
    // Without a camera there is no point to scale about, so the matrix is left alone.
    view.pCamera = nullptr;
    bMatrix4 untouched = m;
    view.BiasMatrixForZSorting(&untouched, 2.0f);
    EXPECT_EQ(std::memcmp(&untouched, &m, sizeof(m)), 0);
}

// Counts its drawing calls.
class DrawnMover : public CameraMover
{
  public:
    DrawnMover() : CameraMover(-1, CM_NONE_TYPE) {}
    void Render(eView *view) override { drawnIn.push_back(view); }
    std::vector<eView *> drawnIn;
};

// A view keeps its movers in a list whose head is the current one. Removing the head brings back
// the mover attached before it, and the view mode falls to none once player 1 has no mover left.
TEST_F(ViewQueries, MoversAttachAtTheHeadAndDetach)
{
    DrawnMover first, second;
    eView *p1 = eGetView(EVIEW_PLAYER1);
    p1->AttachCameraMover(&first);
    p1->AttachCameraMover(&second);
    EXPECT_EQ(p1->GetCameraMover(), &second);
    RenderCameraMovers(p1);
    RenderCameraMovers(eGetView(EVIEW_PLAYER2)); // no mover: nothing drawn
    EXPECT_EQ(second.drawnIn, std::vector<eView *>{p1}) << "only the current mover draws";
    EXPECT_TRUE(first.drawnIn.empty());
    p1->UnattachCameraMover(&second);
    EXPECT_EQ(p1->GetCameraMover(), &first);
    EXPECT_EQ(eGetCurrentViewMode(), EVIEWMODE_ONE);
    p1->UnattachCameraMover(&first);
    EXPECT_EQ(p1->GetCameraMover(), nullptr);
    EXPECT_EQ(eGetCurrentViewMode(), EVIEWMODE_NONE);
}

TEST_F(ViewQueries, SceneryExclusionFlags)
{
    struct Case
    {
        EVIEW_ID view;
        int mode;
        bool racing;
        int flags;
        int expected;
    };
    // The caller's flags are kept and more are added. Bit 0x10 is in each row, 0x1 in the two
    // split-screen rows, 0x4 in the two racing rows, 0x20 in the RVM row and 0x140 in the
    // environment map rows. Player 2 racing in a split screen thus gets 0x10 + 0x4 + 0x2 + 0x1 =
    // 0x17.
    const Case cases[] = {
        {EVIEW_PLAYER1_RVM, EVIEWMODE_ONE_RVM, false, 0, 0x30},
        {EVIEW_PLAYER1, EVIEWMODE_ONE, false, 0, 0x12},
        {EVIEW_PLAYER2, EVIEWMODE_TWOH, true, 0, 0x17},
        {EVIEW_PLAYER1_SPECULAR, EVIEWMODE_TWOV, false, 0, 0x11},
        {EVIEW_ENVMAP0B, EVIEWMODE_ONE, false, 0x1100, 0x1100 | 0x100 | 0x40 | 0x10 | 0x2},
        {EVIEW_ENVMAP0F, EVIEWMODE_ONE, true, 0x800, 0x800 | 0x100 | 0x40 | 0x10 | 0x4},
        {EVIEW_FLAILER, EVIEWMODE_NONE, false, 0x4000, 0x4010},
    };
    GRaceParameters parameters;
    for (const Case &c : cases)
    {
        CurrentViewMode = c.mode;
        // The race status is not passed to the call below; its existence is enough. Being built
        // inside the loop, it is gone again before the check that needs none.
        GRaceStatus race(&parameters);
        race.mPlayMode = c.racing ? GRaceStatus::kPlayMode_Racing : GRaceStatus::kPlayMode_Roaming;
        SceneryCullInfo info;
        SetupSceneryCullInfo(eGetView(c.view), info, c.flags);
        EXPECT_EQ(info.ExcludeFlags, c.expected) << "view " << c.view;
        EXPECT_EQ(info.pView, eGetView(c.view));
    }
    // Without a race status the racing bit stays clear.
    SceneryCullInfo info;
    SetupSceneryCullInfo(eGetView(EVIEW_PLAYER1_RVM), info, 0);
    EXPECT_EQ(info.ExcludeFlags, 0x30);
}

// A mover without a view of its own, given a camera and an anchor.
class AnchoredMover : public CameraMover
{
  public:
    AnchoredMover(Camera *camera, CameraAnchor *anchor) : CameraMover(-1, CM_NONE_TYPE), mAnchor(anchor)
    {
        pCamera = camera;
    }
    CameraAnchor *GetAnchor() override { return mAnchor; }

  private:
    CameraAnchor *mAnchor;
};

// The simulation takes each player view's first mover: its camera's eye in simulation axes
// (x = -y, y = z, z = x) and its anchor's world id; without a player-2 mover, camera 2 is camera 1.
TEST_F(ViewQueries, SimulationFetchesThePlayerViewsMovers)
{
    testsupport::SimHarness sim;
    ASSERT_TRUE(sim.IsLoaded());
    sim.Init();
    SimSystem *system = Sim::Internal::mSystem;
    ASSERT_NE(system, nullptr);
    Camera first, second;
    Aim(first, bVector3(1, 2, 3), bVector3(5, 2, 3), 1.0f, 100.0f, 0x4000);
    Aim(second, bVector3(-4, 5, 6), bVector3(0, 5, 6), 1.0f, 100.0f, 0x4000);
    CameraAnchor anchor(0);
    anchor.mWorldID = 77;
    AnchoredMover mover1(&first, &anchor), mover2(&second, nullptr);
    eGetView(EVIEW_PLAYER1)->AttachCameraMover(&mover1);
    // The simulation copies the cameras when told to, so the fetch must follow the attaching and
    // is repeated after player 2's mover is added.
    system->FetchCameras();
    for (int i = 0; i < 2; ++i)
    {
        const UMath::Vector4 &c = system->GetCamera(i);
        EXPECT_NEAR(c.x, -2.0f, 1e-5f) << i;
        EXPECT_NEAR(c.y, 3.0f, 1e-5f) << i;
        EXPECT_NEAR(c.z, 1.0f, 1e-5f) << i;
        EXPECT_EQ(c.w, 1.0f) << i;
    }
    // The fallback for player 2 covers the camera position alone: camera 2 equals camera 1, but
    // its target stays 0 rather than 77.
    EXPECT_EQ(system->GetCameraTarget(0), 77u);
    EXPECT_EQ(system->GetCameraTarget(1), 0u);
    eGetView(EVIEW_PLAYER2)->AttachCameraMover(&mover2);
    system->FetchCameras();
    // The eye at (-4, 5, 6) becomes (-5, 6, -4), so x and z both tell this camera from the first
    // one.
    EXPECT_NEAR(system->GetCamera(1).x, -5.0f, 1e-5f);
    EXPECT_NEAR(system->GetCamera(1).z, -4.0f, 1e-5f);
    EXPECT_EQ(system->GetCameraTarget(1), 0u) << "no anchor";
    // The movers are local variables and the view table outlives them, so they are unlinked here.
    eGetView(EVIEW_PLAYER1)->UnattachCameraMover(&mover1);
    eGetView(EVIEW_PLAYER2)->UnattachCameraMover(&mover2);
    sim.Shutdown();
}
} // namespace
