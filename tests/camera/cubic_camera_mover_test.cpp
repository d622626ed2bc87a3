/*
 * Drives CubicCameraMover, the chase camera, and compares its followers and the resulting Camera
 * with values worked out by hand. A test places a CameraAnchor, builds a mover on it and calls
 * Update: the anchor's speed, heading and flags set the desired values of the eye, look, forward
 * and field of view followers, and the camera receives the outcome. Many checks call Update(0.0f),
 * which applies an effect without letting the followers move on. The fixture loads a small world
 * and points player 1's view at its own camera, so it must be set up before a mover is made. The
 * last test replays a scripted drive and requires identical output.
 */
#include "camera/cubic_camera_mover.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "main/cubic.h"
#include "support/view_fixture.h"
#include "track/loading_track_entry.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using namespace testsupport;

namespace
{
// The outside-far view of every car: 6 m behind, 1.5 m up, 75 degrees, pitched 10.5 degrees.
void AddChaseAttributes(VaultSchema &schema, VaultDesc &db)
{
    worldtest::AddSurfaces(schema, db);
    ClassDesc &info = schema.Class("camerainfo");
    // All six attributes are declared as float arrays. The far view fills four of them with two
    // elements each and leaves LATOFFSET and STIFFNESS without a value of its own.
    for (const char *name : {"ANGLE", "LAG", "HEIGHT", "LATOFFSET", "FOV", "STIFFNESS"})
        info.Array(name, "float");
    schema.Class("ecar").Field("CameraInfo_Far", "Attrib::RefSpec");
    db.ExportClass("camerainfo").ExportClass("ecar");
    db.Collection("camerainfo", "default").SetArray("LAG", {-6.0f, -5.0f});
    db.Collection("camerainfo", "far", "default")
        .SetArray("LAG", {-6.0f, -5.0f})
        .SetArray("HEIGHT", {1.5f, 1.25f})
        .SetArray("FOV", {75.0f, 70.0f})
        .SetArray("ANGLE", {10.5f, 9.0f});
    // Ties the car class to the view: the reference is by class and collection name, so it has to
    // match the "far" collection defined above.
    db.Collection("ecar", "default").Set("CameraInfo_Far", AttribValue::Ref("camerainfo", "far"));
}

// A plane world (ground at height 0) with one wall across world x = 200, the chase camera on
// player 1's view, and a car heading along world x.
class ChaseCamera : public ::testing::Test, protected ViewTableState
{
  protected:
    // The order matters: surfaces and the world object exist before chunks are loaded, and the
    // world description goes in ahead of the pack it lists. Each loader must answer 1, otherwise
    // the test stops here and does not run on a half-built world.
    void SetUp() override
    {
        ASSERT_TRUE(vault.IsLoaded());
        Save();
        SimSurface::InitSystem();
        WWorld::Init();
        PackDesc pack(1);
        ArticleDesc ground;
        ground.strips = {GroundStrip(-300, -300, 300, 300, 0.0f, 6)};
        // Article coordinates are simulation space, where z is world x, so a wall from (-20, 0,
        // 200) to (20, 0, 200) crosses the car's path at world x = 200.
        ground.barriers = {TwoSidedWall({-20, 0, 200}, {20, 0, 200}, 10)};
        ground.surfaces = {"asphalt"};
        InstanceDesc inst;
        inst.article = pack.Article(ground);
        pack.Instance(inst);
        WorldDesc desc(-320, -320, 40, 16, 16);
        desc.FileInstances(pack);
        // Both blocks are kept as members because TearDown hands the very same memory to the
        // unloaders.
        world = std::make_unique<UBlock>(desc.Chunk());
        ASSERT_EQ(Load(0x3B800, *world), 1);
        packBlock = std::make_unique<UBlock>(pack.Chunk());
        ASSERT_EQ(Load(0x3B801, *packBlock), 1);
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
        TheRaceParameters.bBurnoutFlag = false;
    }
    // Undoes SetUp from the inside out: the view is restored, then the pack is unloaded, the world
    // closed and its description unloaded, with the surfaces shut down last. The burnout flag is
    // global and is cleared here because one test turns it on.
    void TearDown() override
    {
        TheRaceParameters.bBurnoutFlag = false;
        Restore();
        bChunkLoader::FindLoader(0x3B801)->GetUnloaderFunction()(reinterpret_cast<bChunk *>(packBlock->Data()));
        WWorld::Get()->Close();
        bChunkLoader::FindLoader(0x3B800)->GetUnloaderFunction()(reinterpret_cast<bChunk *>(world->Data()));
        if (WCollisionAssets::Exists())
            WCollisionAssets::Shutdown();
        SimSurface::ShutdownSystem();
    }
    // Passes the block to whichever loader is registered for the chunk id and returns that
    // loader's own result.
    static int Load(uint32_t id, UBlock &block)
    {
        return bChunkLoader::FindLoader(id)->GetLoaderFunction()(reinterpret_cast<bChunk *>(block.Data()));
    }
    // The car at (x, y) heading along world x (or yaw turns from it), moving at speed along its heading.
    static void Place(CameraAnchor &car, float dt, const bVector3 &p, float heading, float speed)
    {
        // Row 0 is the forward axis and row 1 the one a quarter turn to its left: a heading of 0
        // gives (1, 0, 0) and (0, 1, 0), a quarter turn gives (0, 1, 0) and (-1, 0, 0). The
        // velocity is built from the same sine and cosine, so a negative speed means reversing
        // with an unchanged heading.
        bMatrix4 g;
        bIdentity(&g);
        const float c = std::cos(heading), s = std::sin(heading);
        g[0] = bVector4(c, s, 0.0f, 0.0f);
        g[1] = bVector4(-s, c, 0.0f, 0.0f);
        g[3] = bVector4(p.x, p.y, p.z, 1.0f);
        car.Update(dt, g, bVector3(c * speed, s * speed, 0.0f), bVector3(0, 0, 0));
    }

    SimHarness vault{SimTaskOrder(), SimSubSystemNames(), &AddChaseAttributes};
    std::unique_ptr<UBlock> world, packBlock;
    Camera camera;
};

TEST_F(ChaseCamera, TuningBlendsBySpeedRatio)
{
    const CubicPovData *far = GetCubicPovTable(POV_OUTSIDE_FAR);
    struct Case
    {
        float speed;
        float eyeDuration;
    };
    // The blend ratio is speed / 71, held at 1 above that. At 35.5 m/s it is 0.5, which gives
    // (1.25 + 0.75) / 2 = 1.0 s; 120 m/s gives the same 0.75 s as 71.
    const Case cases[] = {{0.0f, far[0].fEyeDuration},
                          {35.5f, (far[0].fEyeDuration + far[1].fEyeDuration) * 0.5f},
                          {71.0f, far[1].fEyeDuration},
                          {120.0f, far[1].fEyeDuration}};
    for (const Case &c : cases)
    {
        // A new anchor and mover for each row keep the followers from carrying over anything from
        // the previous speed.
        CameraAnchor car(0);
        Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, c.speed);
        CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
        mover.Update(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(mover.pEye->x.duration, c.eyeDuration) << c.speed;
    }
    // The rows above compare the mover with the table itself, so these two lines pin the table's
    // actual numbers.
    EXPECT_EQ(far[0].fEyeDuration, 1.25f);
    EXPECT_EQ(far[1].fEyeDuration, 0.75f);
}

TEST_F(ChaseCamera, ReversingCarKeepsTheForwardFollowerOnItsHeading)
{
    CameraAnchor car(0);
    Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, -15.0f); // moving backwards along -x
    car.SetTouchingGround(true);
    CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
    mover.Update(1.0f / 60.0f);
    // The velocity is (-15, 0, 0), so a target taken from the direction of travel would come out
    // as -1 and swing the camera round to the front of the car.
    EXPECT_NEAR(mover.pForward->x.ValDesired, 1.0f, 1e-5f);
    EXPECT_NEAR(mover.pForward->y.ValDesired, 0.0f, 1e-5f);
}

TEST_F(ChaseCamera, AirborneForTwoSecondsFlattensTheForwardTarget)
{
    CameraAnchor car(0);
    bMatrix4 g;
    bIdentity(&g);
    // (0.8, 0, 0.6) has length 1, and the velocity (16, 0, 12) is 20 m/s along that same
    // direction. Heading and motion therefore agree, and a flattened target can only come from the
    // time in the air.
    g[0] = bVector4(0.8f, 0.0f, 0.6f, 0.0f); // nose up
    g[2] = bVector4(-0.6f, 0.0f, 0.8f, 0.0f);
    g[3] = bVector4(0.0f, 0.0f, 5.0f, 1.0f);
    car.Update(0.0f, g, bVector3(16.0f, 0.0f, 12.0f), bVector3(0, 0, 0));
    CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
    // Timers count 4000 ticks a second, so 8001 ticks are 2.00025 s. Moving the time stamp back
    // replaces two seconds of updates.
    mover.tLastGrounded = WorldTimer - Timer(8001); // just over 2 s in the air
    mover.Update(1.0f / 60.0f);
    EXPECT_EQ(mover.pForward->z.ValDesired, 0.0f);
    EXPECT_GT(mover.pForward->x.ValDesired, 0.5f);
    car.SetTouchingGround(true);
    mover.Update(1.0f / 60.0f);
    EXPECT_GT(mover.pForward->z.ValDesired, 0.1f) << "on the ground the heading's pitch counts";
    EXPECT_EQ(camera.GetFieldOfView() & 1, 0) << "the field of view is an even angle";
    // A full turn is 65536 units: 75 / 360 x 65536 = 13653.3. The tolerance of 4 leaves room for
    // rounding to an even value.
    EXPECT_NEAR(camera.GetFieldOfView(), 13653, 4);
}

TEST_F(ChaseCamera, LookBackSwapsSidesAndBurnoutFilmsFromTheSmokeShow)
{
    CameraAnchor car(0);
    Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, 0.0f);
    CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
    mover.Update(1.0f / 60.0f);
    EXPECT_LT(camera.GetPosition()->x, -4.0f) << "behind the car";
    EXPECT_EQ(mover.GetLookbackAngle(), 0);
    mover.SetLookBack(true);
    // Makes the following update place the camera at its new target at once; otherwise one frame
    // might show it still on its way to the other side.
    mover.ResetState();
    mover.Update(1.0f / 60.0f);
    // 0x8000 is half of the 65536 units of a full turn, that is 180 degrees.
    EXPECT_EQ(mover.GetLookbackAngle(), 0x8000);
    EXPECT_GT(camera.GetPosition()->x, 4.0f) << "looking back the eye is ahead of the car";
    mover.SetLookBack(false);

    TheRaceParameters.bBurnoutFlag = true;
    // The snap puts the camera on the burnout position without a glide. The targets checked next
    // are relative to the car: 10 m behind it and 5 m up.
    mover.SetSnapNext();
    mover.Update(1.0f / 60.0f);
    EXPECT_FLOAT_EQ(mover.pEye->x.ValDesired, -10.0f);
    EXPECT_FLOAT_EQ(mover.pEye->y.ValDesired, 0.0f);
    EXPECT_FLOAT_EQ(mover.pEye->z.ValDesired, 5.0f);
    // 3003 of the 32768 units in a half turn are about 0.288 rad. Over the 10 m to the car the
    // view drops 10 x tan(0.288), about 2.96 m, so the look target lies near 2.04 m.
    EXPECT_NEAR(mover.pLook->z.ValDesired, 5.0f - 10.0f * std::tan(3003.0f * 3.14159265f / 32768.0f), 0.02f);
}

// Turning the look-back on or off, or a snap, jumps the camera in one frame (here 12 m at rest): a
// cut, whose frame carries no speed, where a held look-back follows the car at the car's speed.
TEST_F(ChaseCamera, LookBackTurnsAndSnapsAreCutsWithoutSpeed)
{
    CameraAnchor car(0);
    Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, 0.0f);
    CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
    // Half a second of updates lets the followers settle, so that the movement measured below
    // comes from the step itself.
    for (int i = 0; i < 30; ++i)
        mover.Update(1.0f / 60.0f);
    struct Step
    {
        const char *what;
        bool lookBack;
        int pov;
        bool cut;
    };
    // The steps build on each other: the same mover and car go through the whole list, and a held
    // or released look-back makes sense only after the row before it.
    const Step steps[] = {{"look-back turned on", true, POV_OUTSIDE_FAR, true},
                          {"look-back held", true, POV_OUTSIDE_FAR, false},
                          {"look-back let go", false, POV_OUTSIDE_FAR, true},
                          {"driving on", false, POV_OUTSIDE_FAR, false},
                          {"to the bumper (a snap)", false, POV_BUMPER, true}};
    float x = 0.0f;
    for (const Step &step : steps)
    {
        x += 0.5f; // 30 m/s along the heading
        Place(car, 1.0f / 60.0f, bVector3(x, 0, 0.5f), 0.0f, 30.0f);
        // A copy, because GetPosition() points into the camera and the update below changes what
        // is there.
        const bVector3 before = *camera.GetPosition();
        mover.SetLookBack(step.lookBack);
        mover.SetPovType(step.pov);
        // Set one frame back so the two outcomes can be told apart: a cut stamps the current frame
        // number, while an ordinary frame leaves this older value alone.
        camera.LastDisparateTime = RealTimeFrames - 1;
        mover.Update(1.0f / 60.0f);
        const float moved = bDistBetween(&before, camera.GetPosition());
        const float speed = bLength(camera.GetVelocityPosition());
        if (step.cut)
        {
            EXPECT_GT(moved, 2.0f) << step.what;
            EXPECT_EQ(speed, 0.0f) << step.what;
            EXPECT_EQ(camera.GetLastDisparateTime(), RealTimeFrames) << step.what;
        }
        else
        {
            // The camera's own velocity has to equal the distance it covered divided by the frame
            // time. A cut covers more than 2 m as well but must report 0, since the jump is not
            // motion.
            EXPECT_NEAR(speed, moved * 60.0f, 0.01f) << step.what;
            EXPECT_GT(speed, 1.0f) << step.what;
            EXPECT_EQ(camera.GetLastDisparateTime(), RealTimeFrames - 1) << step.what;
        }
    }
}

TEST_F(ChaseCamera, SnapRequestsAreIgnoredForASecondAfterABlend)
{
    CameraAnchor car(0);
    Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, 0.0f);
    CubicCameraMover first(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
    first.ResetState(); // a cut: the camera starts from rest, and settles in a few frames
    for (int i = 0; i < 10; ++i)
        first.Update(1.0f / 60.0f);
    CubicCameraMover blended(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, true, false, false, true);
    // The accepted blend starts a countdown of one second, during which SetSnapNext() leaves
    // bSnapNext false; a snap in that time would break off the glide.
    EXPECT_FLOAT_EQ(blended.fIgnoreSetSnapNextTimer, 1.0f);
    blended.SetSnapNext();
    EXPECT_FALSE(blended.bSnapNext);
    // 61 frames come to 1.017 s. One frame more than a second is used so that rounding in the
    // repeated subtraction of 1/60 cannot leave a remainder on the timer.
    for (int i = 0; i < 61; ++i)
        blended.Update(1.0f / 60.0f);
    blended.SetSnapNext();
    EXPECT_TRUE(blended.bSnapNext);

    // Without a blend the new camera jumps to its targets.
    CubicCameraMover cut(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
    EXPECT_EQ(cut.fIgnoreSetSnapNextTimer, 0.0f);
    EXPECT_EQ(cut.pEye->x.Val, cut.pEye->x.ValDesired);
}

TEST_F(ChaseCamera, GearChangeNodsTheEyeLessTheFasterTheCar)
{
    struct Case
    {
        float speed;
        int ticksInto; // of the nod, 4000 a second
        float curve;
        bool starts; // a gear change starts a nod only above 10 m/s
    };
    // At 0.4 s the curve lies between 0.13 (0.375 s) and -0.08 (0.5625 s); at 0.1875 s it is 0.2.
    const float at04 = 0.13f + (0.4f - 0.375f) / 0.1875f * (-0.08f - 0.13f);
    // 1600 ticks are 0.4 s and 750 ticks are 0.1875 s. At 100 m/s a nod starts but its size factor
    // is 0, and at exactly 10 m/s none starts; as the time stamp is set by hand further down, the
    // curve is still measured in that last row.
    const Case cases[] = {{12.0f, 1600, at04, true},
                          {12.0f, 750, 0.2f, true},
                          {50.0f, 750, 0.2f, true},
                          {100.0f, 1600, at04, true},
                          {10.0f, 1600, at04, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.speed << " m/s, " << c.ticksInto << " ticks");
        CameraAnchor car(0);
        Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, c.speed);
        CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, true, false, true);
        mover.Update(1.0f / 60.0f);
        // Read after the first update and before the gear change, so any difference later can only
        // come from the nod being started.
        const Timer before = mover.tLastGearChange;
        car.SetGearChanging(true);
        mover.Update(1.0f / 60.0f); // starts the nod
        EXPECT_EQ(mover.tLastGearChange != before, c.starts);
        // Cleared before the time stamp is moved back, so the measuring update does not see a gear
        // change in progress and start the nod again.
        car.SetGearChanging(false);
        mover.tLastGearChange = WorldTimer - Timer(c.ticksInto);
        bVector3 desired;
        mover.pEye->GetVal(&desired);
        mover.Update(0.0f);
        // The size is curve x eye distance x 0.2 x (1 - speed / 100). With the eye 6 m back at 12
        // m/s and 0.4 s the curve is 0.102, and the nod 0.102 x 6 x 0.2 x 0.88, about 0.11 m
        // towards the car.
        const float nod = c.curve * std::fabs(desired.x) * 0.2f * (1.0f - std::fmin(c.speed * 0.01f, 1.0f));
        EXPECT_NEAR(camera.GetPosition()->x - (car.mGeomPos.x + desired.x), nod, 0.01f);
    }
}

// A hard knock (a sample of 26.4 m/s^2 from 28 of acceleration) kicks the eye along the view;
// a vertical one of 26.4 is worth (26.4 - 24) / 6.
TEST_F(ChaseCamera, HardKnocksKickTheEyeByTheImpactCurve)
{
    struct Case
    {
        float accelX, accelZ;
        float kickX, kickY;
    };
    // The rows come in pairs, one on either side of the threshold: an acceleration of 28 kicks and
    // one of 26 does not. The vertical value follows from the sample, (26.4 - 24) / 6 = 0.4.
    const Case cases[] = {{28.0f, 0.0f, 0.8f, 0.0f}, {26.0f, 0.0f, 0.0f, 0.0f}, {0.0f, 28.0f, 0.0f, 0.4f},
                          {0.0f, 26.0f, 0.0f, 0.0f}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.accelX << ", " << c.accelZ);
        CameraAnchor car(0);
        Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, 20.0f);
        car.mCollisionDamping = 0.8f;
        car.mAccel = bVector3(c.accelX, 0.0f, c.accelZ);
        CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
        // No time passes, so the kick is read at its full starting value, before its timer has run
        // down at all.
        mover.Update(0.0f);
        EXPECT_NEAR(mover.vCameraImpcat.x, c.kickX, 1e-5f);
        EXPECT_NEAR(mover.vCameraImpcat.y, c.kickY, 1e-4f);
    }

    // A quarter into the kick the curve is 0.99: the eye comes 0.99 x 0.8 x 0.25 of its distance nearer.
    CameraAnchor car(0);
    Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, 20.0f);
    CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, true, false, true);
    mover.Update(1.0f / 60.0f);
    mover.vCameraImpcat.x = 0.8f;
    // 0.75 s remaining out of one second puts the kick a quarter of the way in. Writing both
    // fields directly avoids having to stage a knock and wait.
    mover.vCameraImpcatTimer.x = 0.75f;
    bVector3 eye;
    mover.pEye->GetVal(&eye);
    mover.Update(0.0f);
    // k is 0.198, so an eye 6 m behind the car would be seen at 6 x 0.802, about 4.81 m.
    const float k = 0.99f * 0.8f * 0.25f;
    EXPECT_NEAR(camera.GetPosition()->x - car.mGeomPos.x, eye.x * (1.0f - k), 0.01f);
    // The step equals what is left on the timer, which reaches 0 in this update and must clear the
    // kick along with it.
    mover.Update(0.75f);
    EXPECT_EQ(mover.vCameraImpcat.x, 0.0f) << "the kick ends with its timer";
}

TEST_F(ChaseCamera, PassingUnderATrailerDipsTheEye)
{
    // f = clamp(1.2 - 1.25 t, 0, 1.2), folded above 1; the eye drops 0.9 f.
    struct Case
    {
        int ticksSince;
        float dip;
    };
    // 640 ticks are 0.16 s: 1.2 - 0.2 = 1, the full dip of 0.9 m. 1920 ticks are 0.48 s: 1.2 - 0.6
    // = 0.6, a dip of 0.54 m. 4000 ticks are 1 s: 1.2 - 1.25 is negative and is clamped to 0.
    const Case cases[] = {{640, 0.9f}, {1920, 0.9f * 0.6f}, {4000, 0.0f}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.ticksSince);
        CameraAnchor car(0);
        Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, 0.0f);
        CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, true, false, true);
        mover.Update(1.0f / 60.0f);
        mover.tLastUnderVehicle = WorldTimer - Timer(c.ticksSince);
        bVector3 eye;
        mover.pEye->GetVal(&eye);
        mover.Update(0.0f);
        // The eye follower holds its place during the zero-length update, so the camera's height
        // differs from the follower's by the dip alone.
        EXPECT_NEAR(camera.GetPosition()->z - (car.mGeomPos.z + eye.z), -c.dip, 0.01f);
    }
}

TEST_F(ChaseCamera, NitrousWidensTheOutsideViewAndFocusFollowsTheCar)
{
    CameraAnchor car(0);
    Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, 20.0f);
    CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, false);
    mover.Update(0.0f);
    const float fov = mover.pFov->ValDesired;
    car.SetNosEngaged(true);
    mover.Update(0.0f);
    // 1638 units of a 65536-unit turn are just under 9 degrees. Speed and time are the same in
    // both updates, which leaves the nitrous flag as the only cause.
    EXPECT_EQ(mover.pFov->ValDesired - fov, 1638.0f);
    EXPECT_EQ(camera.GetFocalDistance(), 15.0f);
    EXPECT_EQ(camera.GetDepthOfField(), 65.0f);

    // Differs from the first mover only in the last constructor argument: true here switches the
    // focus effect off. Both use the same camera, so the zeros also show that the earlier 15 and
    // 65 are overwritten and not just left alone.
    CubicCameraMover sharp(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
    sharp.Update(0.0f);
    EXPECT_EQ(camera.GetFocalDistance(), 0.0f);
    EXPECT_EQ(camera.GetDepthOfField(), 0.0f);
}

TEST_F(ChaseCamera, ABlendGlidesOnlyFromANearCameraNotFacingBack)
{
    struct Case
    {
        const char *what;
        bVector3 to;
        float heading;
        bool glides;
    };
    // Two rows test distance and two test direction, each with one case inside the limit and one
    // beyond it: 20 m against 60 m, a quarter turn against a half turn.
    const Case cases[] = {{"20 m on", bVector3(20, 0, 0.5f), 0.0f, true},
                          {"60 m on", bVector3(60, 0, 0.5f), 0.0f, false},
                          {"turned a quarter", bVector3(0, 0, 0.5f), 1.5707963f, true},
                          {"turned round", bVector3(0, 0, 0.5f), 3.14159265f, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh camera for each row, so the place and motion left by the previous row do not
        // decide whether this one glides.
        camera = Camera();
        CameraAnchor car(0);
        Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, 0.0f);
        CubicCameraMover first(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
        first.ResetState();
        for (int i = 0; i < 10; ++i)
            first.Update(1.0f / 60.0f);
        // The car moves only after the first mover has settled, and that mover is not updated
        // again. The camera therefore stays at the old spot, and the new mover has to judge the
        // gap between there and its own target.
        Place(car, 0.0f, c.to, c.heading, 0.0f);
        CubicCameraMover blended(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, true, false, false, true);
        EXPECT_EQ(blended.fIgnoreSetSnapNextTimer, c.glides ? 1.0f : 0.0f);
    }
}

TEST_F(ChaseCamera, TheForwardFollowerSlowsWithDriftAndKnocksAndFollowsTheSlideFrom13MetresASecond)
{
    const CubicPovData *far = GetCubicPovTable(POV_OUTSIDE_FAR);
    struct Case
    {
        float speed;
        float weight; // of the velocity's direction against the heading
    };
    // The weight rises in a straight line from 8 to 13 m/s: (10.5 - 8) / 5 = 0.5.
    for (const Case &c : {Case{8.0f, 0.0f}, Case{10.5f, 0.5f}, Case{13.0f, 1.0f}})
    {
        SCOPED_TRACE(c.speed);
        CameraAnchor car(0);
        bMatrix4 g;
        bIdentity(&g);
        g[3] = bVector4(0.0f, 0.0f, 0.5f, 1.0f);
        // The same share on both axes gives a velocity of length c.speed, 45 degrees off the
        // heading, which itself stays on world x.
        const float s = c.speed * 0.70710678f; // sliding 45 degrees off the heading
        car.Update(0.0f, g, bVector3(s, s, 0.0f), bVector3(0, 0, 0));
        car.SetTouchingGround(true);
        car.mDrift = 0.3f;
        car.mCollisionDamping = 0.2f;
        CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
        mover.Update(0.0f);
        const float tuned = far[0].vForwardDuration.x +
                            (far[1].vForwardDuration.x - far[0].vForwardDuration.x) * c.speed / 71.0f;
        // Drift and collision damping are added to the speed-blended duration as they are, so 0.3
        // and 0.2 make the follower half a second slower.
        EXPECT_NEAR(mover.pForward->x.duration, tuned + 0.3f + 0.2f, 1e-4f);
        // The heading has no y part, so y shows the velocity's share directly: 0.707 x 0.5 = 0.354
        // at 10.5 m/s, nothing at 8 and the whole 0.707 at 13.
        EXPECT_NEAR(mover.pForward->y.ValDesired, 0.70710678f * c.weight, 1e-4f);
    }
}

// A car on a scripted path: 30 m/s straight, a turn, a jump, a hit on the wall.
std::vector<float> DriveScript(CameraAnchor &car, CubicCameraMover &mover, Camera &camera,
                               void (*place)(CameraAnchor &, float, const bVector3 &, float, float))
{
    // Gathers four floats a frame, position x, y, z and the field of view, so frame n starts at
    // index 4n and the 360 frames give 1440 values. The placing function comes in as a pointer
    // because Place is a protected member of the fixture, out of reach for a free function.
    std::vector<float> keys;
    const float dt = 1.0f / 60.0f;
    bVector3 p(0, 0, 0.5f);
    float heading = 0.0f;
    for (int frame = 0; frame < 360; ++frame)
    {
        const float speed = 30.0f;
        // 60 frames of 0.01 rad add up to 0.6 rad, about 34 degrees, and the heading is kept
        // afterwards.
        if (frame >= 120 && frame < 180)
            heading += 0.01f; // a turn
        p.x += std::cos(heading) * speed * dt;
        p.y += std::sin(heading) * speed * dt;
        // Half a sine wave over 40 frames: the car leaves the road height of 0.5 m at frame 200
        // and peaks at 3.5 m at frame 220. The ground contact flag below uses the same frame range
        // and must change along with it.
        p.z = frame >= 200 && frame < 240 ? 0.5f + 3.0f * std::sin((frame - 200) * 3.14159265f / 40.0f) : 0.5f;
        car.SetTouchingGround(!(frame >= 200 && frame < 240));
        car.mCollisionDamping = frame == 300 ? 0.8f : 0.0f;
        // The hit is staged by one frame of 2 m/s and a damping of 0.8; the position keeps
        // advancing 0.5 m a frame. The whole path is 180 m long, so the car does not reach the
        // wall at 200 m. The anchor has to be placed before the mover reads it.
        place(car, dt, p, heading, frame == 300 ? 2.0f : speed); // the wall hit
        mover.Update(dt);
        for (int i = 0; i < 3; ++i)
            keys.push_back(camera.CurrentKey.Position[i]);
        keys.push_back(static_cast<float>(camera.CurrentKey.FieldOfView));
    }
    return keys;
}

TEST_F(ChaseCamera, ScriptedDriveRepeatsBitForBitAndStaysBehind)
{
    std::vector<float> runs[2];
    for (std::vector<float> &run : runs)
    {
        // Camera, anchor and mover are all made anew, so the second run starts from the same state
        // as the first and any difference comes from the update code.
        camera = Camera();
        CameraAnchor car(0);
        Place(car, 0.0f, bVector3(0, 0, 0.5f), 0.0f, 30.0f);
        CubicCameraMover mover(EVIEW_PLAYER1, &car, POV_OUTSIDE_FAR, false, false, false, true);
        run = DriveScript(car, mover, camera, &Place);
        if (&run == &runs[0])
        {
            // Steady straight running at frame 110: behind the car within the hugged lag.
            const float *k = &run[110 * 4];
            // The car moves before its frame is recorded, so frame 110 comes after 111 steps of
            // 0.5 m, at x = 55.5.
            const float carX = 111.0f * 0.5f;
            EXPECT_LT(k[0], carX) << "behind";
            // Allows 6 x 1.2 + 2 = 9.2 m behind the car, more than the tuned 6 m because the
            // followers trail a moving target.
            EXPECT_GT(k[0], carX - 6.0f * 1.2f - 2.0f) << "within the tuning's distance";
            EXPECT_GT(k[2], 0.25f) << "above the road";
        }
    }
    // Stops the test on unequal lengths, because the comparison below reads runs[0].size() floats
    // from both buffers.
    ASSERT_EQ(runs[0].size(), runs[1].size());
    // Compares bit patterns, so even a difference in the last digit fails. Two identical NaNs
    // would pass, which is why the values are also checked to be finite.
    EXPECT_EQ(std::memcmp(runs[0].data(), runs[1].data(), runs[0].size() * sizeof(float)), 0);
    for (float v : runs[0])
        ASSERT_TRUE(std::isfinite(v));
}
} // namespace
