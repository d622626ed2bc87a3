/*
 * Tests four camera movers through the camera they drive: the rear-view mirror, the showcase view,
 * the car-select orbit and the free debug camera. A test builds a mover on a view whose camera
 * belongs to the fixture, calls Update with a time step, then reads the camera or the mover's own
 * fields. SmallMovers supplies vehicle attributes and a private front-end database, while
 * DebugCamera loads a small world with ground. Both fixtures save the shared view table and
 * globals before a mover can change them and restore them afterwards.
 */
#include "camera/debug_world_camera_mover.h"
#include "camera/rearview_mirror_camera_mover.h"
#include "camera/select_car_camera_mover.h"
#include "camera/showcase_camera_mover.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "input/action_id.h"
#include "input/action_queue.h"
#include "main/timer.h"
#include "profile/fe_database_entry.h"
#include "render/render_maths.h"
#include "sim/sim_fakes.h"
#include "support/ai_fixture.h"
#include "support/view_fixture.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace testsupport;

namespace
{
// Passed to SimHarness as a callback that adds the classes a CameraAnchor reads. The collections
// are named default, and LAG is the one array given values; the remaining camerainfo arrays are
// declared without data.
void AddAnchorAttributes(VaultSchema &schema, VaultDesc &db)
{
    worldtest::AddSurfaces(schema, db);
    ClassDesc &info = schema.Class("camerainfo");
    for (const char *name : {"ANGLE", "LAG", "HEIGHT", "LATOFFSET", "FOV", "STIFFNESS"})
        info.Array(name, "float");
    schema.Class("ecar").Field("CameraInfo_Far", "Attrib::RefSpec");
    db.ExportClass("camerainfo").ExportClass("ecar");
    db.Collection("camerainfo", "default").SetArray("LAG", {-6.0f, -5.0f});
    db.Collection("ecar", "default");
}

// A camera matrix takes world points into camera space, so its translation row is not the eye.
// Inverting it gives the camera's placement in the world, whose row 3 is the eye.
bVector3 EyeOf(const bMatrix4 &m)
{
    bMatrix4 inverse;
    eInvertTransformationMatrix(&inverse, &m);
    return bVector3(inverse[3].x, inverse[3].y, inverse[3].z);
}

class SmallMovers : public ::testing::Test, protected ViewTableState
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(vault.IsLoaded());
        Save();
        SimSurface::InitSystem();
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
        eGetView(EVIEW_PLAYER1_RVM)->pCamera = &mirror;
        savedDatabase = FEDatabase;
        // The mirror test switches an option off in the profile; a database owned by the fixture
        // keeps that change out of other tests.
        FEDatabase = &database;
        CarGuysCamera = 0;
    }
    void TearDown() override
    {
        CarGuysCamera = 0;
        FEDatabase = savedDatabase;
        SimSurface::ShutdownSystem();
        Restore();
    }
    // The car at p heading yaw radians from world x.
    static void Place(CameraAnchor &car, const bVector3 &p, float yaw)
    {
        bMatrix4 g;
        bIdentity(&g);
        const float c = std::cos(yaw), s = std::sin(yaw);
        g[0] = bVector4(c, s, 0.0f, 0.0f);
        g[1] = bVector4(-s, c, 0.0f, 0.0f);
        g[3] = bVector4(p.x, p.y, p.z, 1.0f);
        car.Update(1.0f / 60.0f, g, bVector3(0, 0, 0), bVector3(0, 0, 0));
    }

    SimHarness vault{SimTaskOrder(), SimSubSystemNames(), &AddAnchorAttributes};
    Camera camera, mirror;
    cFrontendDatabase database;
    cFrontendDatabase *savedDatabase = nullptr;
};

TEST_F(SmallMovers, MirrorLooksBackWithItsOwnLensAndPlanes)
{
    CameraAnchor car(0);
    Place(car, bVector3(10.0f, 20.0f, 1.0f), 0.0f);
    RearViewMirrorCameraMover mover(EVIEW_PLAYER1_RVM, &car);
    EXPECT_EQ(mover.GetAnchor(), &car);
    mover.Update(1.0f / 60.0f);
    // Angles are in units of 65536 to a full turn, so 20000 is about 109.9 degrees.
    EXPECT_EQ(mirror.GetFov(), 20000);
    EXPECT_EQ(mirror.GetNearZ(), 0.75f);
    EXPECT_EQ(mirror.GetFarZ(), 192.0f);
    const bVector3 *dir = mirror.GetDirection();
    EXPECT_NEAR(dir->x, -1.0f, 1e-4f) << "looking back along the car";
    const bVector3 *eye = mirror.GetPosition();
    EXPECT_NEAR(eye->x, 10.0f, 1e-3f);
    EXPECT_NEAR(eye->y, 20.0f, 1e-3f);
    EXPECT_NEAR(eye->z, 1.5f, 1e-3f) << "0.5 m above the car's centre";
}

TEST_F(SmallMovers, MirrorLeavesItsCameraUntouchedWithTheRearviewSettingOff)
{
    database.GetUserProfile(0)->GetOptions()->TheGameplaySettings.RearviewOn = false;
    CameraAnchor car(0);
    Place(car, bVector3(10.0f, 20.0f, 1.0f), 0.0f);
    RearViewMirrorCameraMover mover(EVIEW_PLAYER1_RVM, &car);
    CameraParams before;
    // Comparing the raw bytes of the whole key catches a write to any field, without naming the
    // fields here.
    std::memcpy(&before, &mirror.CurrentKey, sizeof before);
    mover.Update(1.0f / 60.0f);
    EXPECT_EQ(std::memcmp(&before, &mirror.CurrentKey, sizeof before), 0);
}

TEST_F(SmallMovers, ShowcaseFramesTheCarFromItsSideAndRaisesALowElevation)
{
    CameraAnchor car(0);
    Place(car, bVector3(0.0f, 0.0f, 0.0f), 0.0f);
    ShowcaseCameraMover left(EVIEW_PLAYER1, &car, false);
    EXPECT_EQ(left.mLatAng, 90.0f);
    // These fields are set after construction, which has already built a matrix from the defaults;
    // Update builds it again from the new values.
    left.mUpAng = 1.0f;
    left.mFOV = 60.0f;
    left.mFd = 7.0f;
    left.mDOF = 2.0f;
    left.Update(1.0f / 60.0f);
    EXPECT_EQ(left.mUpAng, 3.0f) << "an elevation below 3 degrees is built at 3";
    const bVector3 eye = EyeOf(left.mCameraMatrix);
    float s, c;
    // 3 x 65536 / 360 is 546.13, cut to 546, so the height is about 5 x 0.0523 = 0.26 m.
    bSinCos(&s, &c, 546); // trunc(3 x 65536) / 360
    EXPECT_NEAR(eye.x, 2.0f, 1e-3f) << "beside the aim point 2 m ahead";
    // An orbit shortened by the elevation would give 5 x cos 3 = 4.993, which the 0.001 tolerance
    // tells apart from 5.
    EXPECT_NEAR(eye.y, 5.0f, 1e-3f) << "on the left, not shortened by the elevation";
    EXPECT_NEAR(eye.z, 5.0f * s, 1e-3f);
    // 60 x 65536 / 360 is 10922.67, and the fraction is dropped.
    EXPECT_EQ(camera.GetFov(), 10922) << "60 degrees";
    EXPECT_EQ(camera.GetFocalDistance(), 7.0f);
    EXPECT_EQ(camera.GetDepthOfField(), 2.0f);

    // A second Update without a reset is continuous motion, so the flag raised by the first build
    // must be down before ResetState is seen to raise it again.
    left.Update(1.0f / 60.0f);
    EXPECT_FALSE(camera.bClearVelocity);
    left.ResetState();
    EXPECT_TRUE(camera.bClearVelocity) << "a reset is a cut";

    ShowcaseCameraMover right(EVIEW_PLAYER1, &car, true);
    EXPECT_EQ(right.mLatAng, -90.0f);
    // Read before any Update: the constructor alone has to leave a usable matrix.
    EXPECT_NEAR(EyeOf(right.mCameraMatrix).y, -5.0f, 1e-3f);
    EXPECT_EQ(camera.LastDisparateTime, RealTimeFrames);
    EXPECT_TRUE(camera.bClearVelocity) << "making it is a cut";
}

TEST_F(SmallMovers, ShowcaseUsesTheCarsHeadingWithWorldUp)
{
    CameraAnchor car(0);
    // Heading along world y, pitched nose-up: the frame levels it.
    bMatrix4 g;
    bIdentity(&g);
    const float k = std::sqrt(0.5f);
    // Forward points 45 degrees up along y. Following this row as it stands would put the eye at 7
    // x 0.7071 = 4.95 along y; levelled to (0, 1, 0) it reaches 7.
    g[0] = bVector4(0.0f, k, k, 0.0f);
    g[1] = bVector4(-1.0f, 0.0f, 0.0f, 0.0f);
    g[2] = bVector4(0.0f, -k, k, 0.0f);
    g[3] = bVector4(100.0f, 0.0f, 0.0f, 1.0f);
    car.Update(1.0f / 60.0f, g, bVector3(0, 0, 0), bVector3(0, 0, 0));
    ShowcaseCameraMover mover(EVIEW_PLAYER1, &car, false);
    mover.mLatAng = 0.0f; // straight ahead of the aim point
    mover.BuildPhotoCameraMatrix();
    const bVector3 eye = EyeOf(mover.mCameraMatrix);
    EXPECT_NEAR(eye.x, 100.0f, 1e-3f);
    EXPECT_NEAR(eye.y, 7.0f, 1e-3f) << "aim 2 m ahead on the level, then 5 m further";
}

// The result may lie outside 0..360 on purpose, so that moving straight from current to best takes
// the short way: 350 to 370 is 20 degrees, where 350 to 10 would be 340 backwards. At exactly half
// a turn both ways are equal and the goal is returned as given.
TEST(SelectCarCameraMoverAngles, FindBestAngleGoalTakesTheShorterWay)
{
    struct Case
    {
        float current, goal, best;
    };
    const Case cases[] = {{350.0f, 10.0f, 370.0f},
                          {10.0f, 350.0f, -10.0f},
                          {0.0f, 180.0f, 180.0f},
                          {90.0f, 100.0f, 100.0f},
                          {0.0f, -180.0f, -180.0f}};
    for (const Case &c : cases)
        EXPECT_EQ(SelectCarCameraMover::FindBestAngleGoal(c.current, c.goal), c.best) << c.current << " " << c.goal;
}

TEST_F(SmallMovers, OrbitMoveEasesWithASmallOvershootAndEndsHolding)
{
    SelectCarCameraMover mover(EVIEW_PLAYER1);
    // ControlMode is 1 under free control, 0 while a timed move runs, and afterwards the mode
    // passed to SetDesiredOrientation, here 2 for holding.
    EXPECT_EQ(mover.ControlMode, 1);
    // An orbit packs the vertical angle, the horizontal angle and the radius in x, y and z. Here
    // the horizontal angle alone changes, from 0 to 100.
    bVector3 from(100.0f, 0.0f, 5.0f), to(100.0f, 100.0f, 5.0f), look(0.0f, 0.0f, 0.5f);
    mover.SetCurrentOrientation(from, 0.0f, 45.0f, look);
    mover.SetDesiredOrientation(to, 0.0f, 45.0f, look, 1.0f, 10.0f, 2);
    EXPECT_EQ(mover.ControlMode, 0);
    float peak = 0.0f, peakTime = 0.0f;
    // The move lasts 1 s, or about 100 steps; the bound of 200 ends the loop should the mode never
    // change.
    for (int i = 0; i < 200 && mover.ControlMode == 0; ++i)
    {
        mover.Update(0.01f);
        if (mover.GetHAngle() > peak)
        {
            peak = mover.GetHAngle();
            peakTime = mover.GetCurrentAnimationTime();
        }
    }
    EXPECT_NEAR(peak, 103.6f, 0.15f) << "overshoots about 3.6 %";
    EXPECT_NEAR(peakTime, 0.53f, 0.02f);
    EXPECT_EQ(mover.ControlMode, 2);
    // Exact equality is meant: the end of the move has to store the goal itself, not the last
    // eased value.
    EXPECT_EQ(mover.GetHAngle(), 100.0f) << "ends on the goal";
    EXPECT_EQ(camera.GetFov(), 8192);
    // The look point is 0.5 above the origin, so a length of 5 shows that the orbit is centred on
    // the origin and not on that point.
    EXPECT_NEAR(bLength(camera.GetPosition()), 5.0f, 1e-3f) << "the eye is Radius from the origin";
}

TEST_F(SmallMovers, OrbitMoveOfNoTimeFinishesOnItsFirstUpdate)
{
    SelectCarCameraMover mover(EVIEW_PLAYER1);
    bVector3 from(100.0f, 350.0f, 5.0f), to(105.0f, 10.0f, 6.0f), look(0.0f, 0.0f, 0.5f);
    mover.SetCurrentOrientation(from, 0.0f, 45.0f, look);
    mover.SetDesiredOrientation(to, 0.0f, 50.0f, look, 0.0f, 10.0f, 2);
    // The goal is stored unwrapped while the move runs, as 10 + 360. Wrapping waits for the end,
    // when 370 becomes 10; doing it sooner would send the camera the long way round.
    EXPECT_EQ(mover.GoalAnimCameraData.OrbitHAngle, 370.0f) << "the shorter way round";
    mover.Update(1.0f / 60.0f);
    EXPECT_EQ(mover.ControlMode, 2);
    EXPECT_NEAR(mover.GetHAngle(), 10.0f, 1e-4f) << "brought back into 0..360";
    EXPECT_EQ(mover.GetZoom(), 6.0f);
}

TEST_F(SmallMovers, SpeedSettersAreIgnoredDuringAMoveAndEaseOutOfHolding)
{
    SelectCarCameraMover mover(EVIEW_PLAYER1);
    bVector3 orbit(100.0f, 0.0f, 5.0f), look(1.0f, 0.0f, 0.5f);
    // The lens starts at 30 degrees so that the later ease to 45 can be seen.
    mover.SetDesiredOrientation(orbit, 0.0f, 30.0f, look, 1.0f, 10.0f, 2);
    mover.SetHRotateSpeed(2.0f);
    mover.SetVRotateSpeed(2.0f);
    mover.SetZoomSpeed(2.0f);
    EXPECT_EQ(mover.ControlMode, 0);
    EXPECT_EQ(mover.OrbitHSpeed, 0.0f);
    EXPECT_EQ(mover.OrbitVSpeed, 0.0f);
    EXPECT_EQ(mover.RadiusSpeed, 0.0f);
    // Two seconds outlast the 1 s move, which takes the mover into holding.
    mover.Update(2.0f);
    ASSERT_EQ(mover.ControlMode, 2);
    // From holding, a speed setter is accepted and returns the mover to free control, with a 0.555
    // s ease that brings the lens and look point to their free-control values.
    mover.SetHRotateSpeed(1.0f);
    EXPECT_EQ(mover.ControlMode, 1);
    EXPECT_EQ(mover.OrbitHSpeed, 1.0f);
    EXPECT_EQ(mover.TotalAnimationTime, 0.555f);
    EXPECT_EQ(mover.GoalAnimCameraData.FOV, 45.0f);
    // One second covers the whole ease, and the rotation runs at the same time: 1 x 60 steps of
    // 1/60 s = 60 degrees.
    mover.Update(1.0f);
    EXPECT_EQ(mover.CurrentCameraData.FOV, 45.0f) << "the lens eased to the free-control one";
    EXPECT_EQ(mover.CurrentCameraData.LookAt.z, 0.75f);
    EXPECT_NEAR(mover.GetHAngle(), 60.0f, 1e-3f) << "1 degree per 1/60 s for 1 s";
}

TEST_F(SmallMovers, FreeControlStaysWithinItsLimitsUnlessCarGuysCamera)
{
    struct Case
    {
        int carGuys;
        float vSpeed, zoomSpeed;
        float vAngle, radius;
    };
    // At speed 5 the vertical angle would move 5 x 60 = 300 degrees in the second. From 100 that
    // is stopped at 110 going up and at 94.5 going down, while the CarGuysCamera row lets it reach
    // 400.
    const Case cases[] = {
        {0, 5.0f, 5.0f, 110.0f, 6.65f}, {0, -5.0f, -5.0f, 94.5f, 4.65f}, {1, 5.0f, 8.0f, 400.0f, 65.0f}};
    for (const Case &c : cases)
    {
        // Set before the mover is built, and reset to 0 by TearDown.
        CarGuysCamera = c.carGuys;
        SelectCarCameraMover mover(EVIEW_PLAYER1);
        bVector3 orbit(100.0f, 0.0f, 5.0f), look(0.0f, 0.0f, 0.0f);
        mover.SetCurrentOrientation(orbit, 0.0f, 45.0f, look);
        mover.SetVRotateSpeed(c.vSpeed);
        mover.SetZoomSpeed(c.zoomSpeed);
        mover.Update(1.0f);
        EXPECT_NEAR(mover.GetVAngle(), c.vAngle, 1e-3f) << c.carGuys;
        EXPECT_NEAR(mover.GetZoom(), c.radius, 1e-3f) << c.carGuys;
    }
}

// A local player with a settable vehicle. Joining PLAYER_LOCAL is what lets the drop-car action
// find it; simable stays null until the test points it at a car.
class DebugPlayer final : public UTL::COM::Object, public simtest::FakeIPlayer
{
  public:
    DebugPlayer() : UTL::COM::Object(1), simtest::FakeIPlayer(this) { AddToList(PLAYER_LOCAL); }
    ISimable *GetSimable() const override { return simable; }
    ISimable *simable = nullptr;
};

// A plane world with the ground at height 0 over 100 m; the debug camera's class-wide state is put
// back after each test.
class DebugCamera : public worldtest::WorldTest, protected ViewTableState
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        Save();
        // Eye and Look are static, and building a mover overwrites them, so they are saved first.
        savedEye = DebugWorldCameraMover::Eye;
        savedLook = DebugWorldCameraMover::Look;
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
        PackDesc pack(1);
        ArticleDesc ground;
        ground.strips = {GroundStrip(-50, -50, 50, 50, 0.0f, 4)};
        ground.surfaces = {"asphalt"};
        InstanceDesc inst;
        inst.article = pack.Article(ground);
        // The instance goes into the pack before the world description files the pack's instances,
        // and the world is loaded before the pack.
        pack.Instance(inst);
        WorldDesc desc(-60, -60, 10, 12, 12);
        desc.FileInstances(pack);
        ASSERT_EQ(LoadWorld(desc), 1);
        ASSERT_EQ(LoadPack(pack), 1);
    }
    void TearDown() override
    {
        DebugWorldCameraMover::Eye = savedEye;
        DebugWorldCameraMover::Look = savedLook;
        DebugWorldCameraMover::TurboOn = 0;
        DebugWorldCameraMover::SuperTurboOn = 0;
        DebugCameraNearPlane = 0.5f;
        JumpToPosition = bVector3(0.0f, 0.0f, 0.0f);
        gDebugCameraSetEye = 0;
        gDebugCameraTweakableEye = UMath::Vector3{0.0f, 0.0f, 0.0f};
        Restore();
        // The base class goes last, the reverse of SetUp, so the world outlives the camera state
        // that was used with it.
        WorldTest::TearDown();
    }
    static void Press(DebugWorldCameraMover &mover, ActionID id, float value)
    {
        // ASSERT_TRUE returns from this helper only: a refused action fails the test, but the
        // caller carries on.
        ASSERT_TRUE(mover.GetActionQueue()->ReceiveAction({id, JOYSTICK_PORT1, value}));
    }

    Camera camera;
    bVector3 savedEye, savedLook;
};

TEST_F(DebugCamera, PitchNeverPassesStraightUpOrDown)
{
    struct Case
    {
        ActionID action;
        float dt;
        int pitch; // after the turn
    };
    // 20000 angle units per second at full stick, from level.
    const Case cases[] = {{DEBUGACTION_LOOK_DOWN, 0.5f, 10000}, {DEBUGACTION_LOOK_DOWN, 0.82f, 16374},
                          {DEBUGACTION_LOOK_DOWN, 1.0f, 16374}, {DEBUGACTION_LOOK_DOWN, 2.0f, 49162},
                          {DEBUGACTION_LOOK_UP, 0.8f, 49536},   {DEBUGACTION_LOOK_UP, 0.9f, 49162}};
    for (const Case &c : cases)
    {
        const bVector3 eye(0.0f, 0.0f, 10.0f), look(20.0f, 0.0f, 10.0f);
        DebugWorldCameraMover mover(EVIEW_PLAYER1, &eye, &look, JOYSTICK_PORT1);
        Press(mover, c.action, 1.0f);
        mover.Update(c.dt);
        float s, co;
        bSinCos(&s, &co, static_cast<unsigned short>(c.pitch));
        const bVector3 d = DebugWorldCameraMover::Look - DebugWorldCameraMover::Eye;
        // Exact comparison works because the expected value comes from the same sine routine; 20
        // is the starting distance from eye to look, which a turn must keep.
        EXPECT_EQ(d.x, co * 20.0f) << c.dt;
        EXPECT_EQ(d.z, s * 20.0f) << c.dt;
        EXPECT_GT(d.x, 0.0f) << "never turned over backwards";
    }
}

TEST_F(DebugCamera, StillStickKeepsTheLookAndTheStickIsShaped)
{
    const bVector3 eye(1.0f, 2.0f, 30.0f), look(10.0f, -4.0f, 25.0f);
    DebugWorldCameraMover mover(EVIEW_PLAYER1, &eye, &look, JOYSTICK_PORT1);
    EXPECT_EQ(camera.GetNearZ(), 0.5f) << "the debug camera's near plane";
    mover.Update(1.0f / 60.0f);
    EXPECT_EQ(DebugWorldCameraMover::Eye.x, 1.0f);
    EXPECT_EQ(DebugWorldCameraMover::Look.x, 10.0f);
    EXPECT_EQ(DebugWorldCameraMover::Look.y, -4.0f);
    EXPECT_EQ(DebugWorldCameraMover::Look.z, 25.0f);
    EXPECT_EQ(camera.GetFov(), 13020);
    EXPECT_NEAR(camera.GetPosition()->z, 30.0f, 1e-4f);

    Press(mover, DEBUGACTION_MOVE_UP, 0.45f);
    // Called by itself so that HeightInc can be read before the eye moves; the later heights still
    // start from 30.
    mover.JoyHandler();
    EXPECT_NEAR(mover.HeightInc, 0.9f, 1e-5f) << "0.45 on the stick is 0.09 of the rate";
    Press(mover, DEBUGACTION_TURBO, 1.0f);
    Press(mover, DEBUGACTION_MOVE_UP, 1.0f);
    mover.Update(0.5f);
    // The climb rate is 10 per second, times 3.06 under turbo: 30 + 15.3 = 45.3.
    EXPECT_NEAR(DebugWorldCameraMover::Eye.z, 30.0f + 10.0f * 3.06f * 0.5f, 1e-3f);
    Press(mover, DEBUGACTION_SUPER_TURBO, 1.0f);
    // MOVE_UP is not sent again, so its full value still holds from the previous update. The
    // factor is 7.16 and not a product with turbo's, giving 45.3 + 35.8 = 81.1.
    mover.Update(0.5f);
    EXPECT_NEAR(DebugWorldCameraMover::Eye.z, 45.3f + 10.0f * 7.16f * 0.5f, 1e-3f) << "super turbo wins";
}

TEST_F(DebugCamera, EyeAndLookOutliveTheMoverAndTheNearPlaneIsGivenBack)
{
    // Set before the mover exists, because its constructor applies the value to the camera.
    DebugCameraNearPlane = 0.1f;
    {
        const bVector3 eye(0.0f, 0.0f, 10.0f), look(20.0f, 0.0f, 10.0f);
        DebugWorldCameraMover mover(EVIEW_PLAYER1, &eye, &look, JOYSTICK_PORT1);
        EXPECT_EQ(DisablePrecullerCounter, 1);
        EXPECT_EQ(camera.GetNearZ(), 0.1f);
        Press(mover, DEBUGACTION_MOVE_FORWARD, 1.0f);
        mover.Update(1.0f / 60.0f); // places the camera looking along x
        mover.Update(1.0f);
    }
    EXPECT_EQ(DisablePrecullerCounter, 0);
    EXPECT_EQ(camera.GetNearZ(), 0.5f) << "the plane the framework gave it";
    // The first step moves along the camera's old view (straight down), the second along x.
    EXPECT_NEAR(DebugWorldCameraMover::Eye.x, 20.0f, 1e-3f);
    // The speed is 20 per second, so the first step of 1/60 s lowers the eye by a third of a
    // metre.
    EXPECT_NEAR(DebugWorldCameraMover::Eye.z, 10.0f - 20.0f / 60.0f, 1e-3f);
    // Look travels with the eye, keeping its 20 m lead.
    EXPECT_NEAR(DebugWorldCameraMover::Look.x, 40.0f, 1e-3f);
}

TEST_F(DebugCamera, TweakerRequestsMoveTheCameraOnce)
{
    const bVector3 eye(0.0f, 0.0f, 10.0f), look(20.0f, 0.0f, 10.0f);
    DebugWorldCameraMover mover(EVIEW_PLAYER1, &eye, &look, JOYSTICK_PORT1);
    // The old view runs level along x, so the look point lands 3 above (0, 50, 0) and the eye 10
    // behind it at x = -10.
    JumpToPosition = bVector3(0.0f, 50.0f, 0.0f);
    mover.Update(1.0f / 60.0f);
    EXPECT_EQ(JumpToPosition.y, 0.0f) << "the request is cleared";
    EXPECT_NEAR(DebugWorldCameraMover::Look.y, 50.0f, 1e-4f);
    EXPECT_NEAR(DebugWorldCameraMover::Look.z, 3.0f, 1e-4f) << "3 m above the point";
    EXPECT_NEAR(DebugWorldCameraMover::Eye.x, -10.0f, 1e-4f) << "10 m back along the old view";
    EXPECT_NEAR(DebugWorldCameraMover::Eye.z, 3.0f, 1e-4f);

    gDebugCameraTweakableEye = UMath::Vector3{1.0f, 2.0f, 3.0f};
    gDebugCameraSetEye = 1;
    mover.Update(1.0f / 60.0f);
    EXPECT_EQ(gDebugCameraSetEye, 0);
    // World x is simulation z, world y is minus simulation x and world z is simulation y, so (1,
    // 2, 3) becomes (3, -1, 2).
    EXPECT_EQ(DebugWorldCameraMover::Eye.x, 3.0f) << "from simulation axes";
    EXPECT_EQ(DebugWorldCameraMover::Eye.y, -1.0f);
    EXPECT_EQ(DebugWorldCameraMover::Eye.z, 2.0f);
}

TEST_F(DebugCamera, DropCarPutsThePlayersCarThreeMetresAboveTheGround)
{
    aitest::TestCar car;
    DebugPlayer player;
    player.simable = &car;
    const bVector3 eye(5.0f, 8.0f, 40.0f), look(25.0f, 8.0f, 30.0f);
    DebugWorldCameraMover mover(EVIEW_PLAYER1, &eye, &look, JOYSTICK_PORT1);
    // Places the camera at the given eye before the action arrives.
    mover.Update(1.0f / 60.0f);
    Press(mover, DEBUGACTION_DROPCAR, 1.0f);
    mover.Update(1.0f / 60.0f);
    // The car goes below the eye, not where the sloping view meets the ground: world (5, 8, 3)
    // reads (-8, 3, 5) in simulation axes.
    EXPECT_NEAR(car.position.x, -8.0f, 1e-4f);
    EXPECT_NEAR(car.position.y, 3.0f, 1e-4f);
    EXPECT_NEAR(car.position.z, 5.0f, 1e-4f);
}
} // namespace
