/*
 * Checks the arithmetic that shapes a chase camera: point-of-view values, noise, lifting over
 * cars, leaning, wall and road clearance, and curve smoothing. CameraCraft runs against attribute
 * data built here and no track, while CameraWorld loads a flat ground with one wall for the tests
 * that need geometry. Movers write their results into the camera hung on player 1's view, so both
 * fixtures save the view table before they replace its camera and restore it afterwards. Positions
 * appear in two axis systems: simulation (x, y, z) is world (z, -x, y), with height in y in the
 * first and in z in the second.
 */
#include "camera/camera_ai.h"
#include "camera/camera_mover.h"

#include "base/bmath.h"
#include "camera/camera.h"
#include "main/cubic.h"
#include "physics/vehicle_class.h"
#include "support/ai_fixture.h"
#include "support/view_fixture.h"
#include "track/rain.h"
#include "track/tunnel.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace testsupport;

namespace
{
// The point-of-view and surface attributes the cameras read.
void AddCameraAttributes(VaultSchema &schema, VaultDesc &db)
{
    worldtest::AddSurfaces(schema, db);
    schema.Class("simsurface").Array("CAMERA_NOISE", "float");
    // The two noise entries differ on purpose: the first scales amplitude and the second
    // frequency, so swapping them would fail the terrain checks.
    db.Collection("simsurface", "cobbles").Set("GROUND_FRICTION", 1.0f).SetArray("CAMERA_NOISE", {2.0f, 3.0f});
    ClassDesc &info = schema.Class("camerainfo");
    for (const char *name : {"ANGLE", "LAG", "HEIGHT", "LATOFFSET", "FOV", "STIFFNESS"})
        info.Array(name, "float");
    schema.Class("ecar").Field("CameraInfo_Far", "Attrib::RefSpec").Field("CameraInfo_Hood", "Attrib::RefSpec");
    db.ExportClass("camerainfo").ExportClass("ecar");
    // Each array holds a pair: the first value serves the full-screen view and the second the
    // split-screen view.
    db.Collection("camerainfo", "default")
        .SetArray("LAG", {-9.0f, -8.0f})
        .SetArray("FOV", {60.0f, 50.0f})
        .SetArray("ANGLE", {2.0f, 1.0f});
    db.Collection("camerainfo", "far", "default")
        .SetArray("LAG", {-6.0f, -5.0f})
        .SetArray("HEIGHT", {1.5f, 1.25f})
        .SetArray("FOV", {75.0f, 70.0f})
        .SetArray("ANGLE", {10.5f, 9.0f});
    // Only the far reference is set, which leaves the hood reference empty for the test that
    // expects zeros.
    db.Collection("ecar", "default").Set("CameraInfo_Far", AttribValue::Ref("camerainfo", "far"));
}

class ViewMover : public CameraMover
{
  public:
    explicit ViewMover(int view, bool outside = true) : CameraMover(view, CM_NONE_TYPE), mOutside(outside) {}
    // TerrainVelocityNoise cuts its amplitudes to a quarter when this is false, so the test picks
    // the answer through the constructor.
    bool OutsidePOV() const override { return mOutside; }

  private:
    bool mOutside;
};

class ChopperVehicle : public aitest::TestVehicle
{
  public:
    using aitest::TestVehicle::TestVehicle;
    const UCrc32 &GetVehicleClass() const override { return VehicleClass::CHOPPER; }
};

class CameraCraft : public ::testing::Test, protected ViewTableState
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(vault.IsLoaded());
        // Saved before the camera is swapped, or Restore would put this fixture's camera back into
        // the view.
        Save();
        SimSurface::InitSystem();
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
    }
    void TearDown() override
    {
        // The list is static and outlives a test, so it is emptied here; taking entry 0 until the
        // count is zero works while the list shrinks under the loop.
        while (CameraAI::NumAvoidables() > 0)
            CameraAI::RemoveAvoidable(CameraAI::GetAvoidable(0));
        SimSurface::ShutdownSystem();
        Restore();
    }
    static bMatrix4 LookAt(const bVector3 &eye, const bVector3 &look)
    {
        bMatrix4 m;
        eCreateLookAtMatrix(&m, eye, look, bVector3(0.0f, 0.0f, 1.0f));
        return m;
    }

    // Declared before the camera, so the attribute data exists before the camera is built and is
    // still there when it is destroyed.
    SimHarness vault{SimTaskOrder(), SimSubSystemNames(), &AddCameraAttributes};
    Camera camera;
};

TEST_F(CameraCraft, PointOfViewComesFromTheCarsCameraInfo)
{
    CameraAnchor car(0); // no car type: the ecar default collection
    const POV *far = car.GetPov(POV_OUTSIDE_FAR);
    EXPECT_EQ(far->Type, POV_OUTSIDE_FAR);
    EXPECT_EQ(far->Lag, -6.0f);
    EXPECT_EQ(far->Height, 1.5f);
    EXPECT_EQ(far->Angle, 1911) << "trunc(10.5 x 65536) / 360";
    // 75 degrees in units of 65536 to the full turn: 75 x 65536 / 360 = 13653.3, cut to 13653.
    EXPECT_EQ(far->Fov, 13653);
    const POV *hood = car.GetPov(POV_HOOD);
    EXPECT_EQ(hood->Lag, 0.0f) << "a car without that reference reads zeros";
    // An unknown view number falls back to the far type, but takes its values from the default
    // collection: lag -9 and not the far entry's -6.
    const POV *other = car.GetPov(9);
    EXPECT_EQ(other->Type, POV_OUTSIDE_FAR);
    EXPECT_EQ(other->Lag, -9.0f);
    EXPECT_EQ(other->Fov, 10922);
    EXPECT_EQ(other->Angle, 364);
    car.SetZoom(2.0f);
    CurrentViewMode = EVIEWMODE_TWOH;
    const POV *split = car.GetPov(POV_OUTSIDE_FAR);
    // The second lag of the far entry, -5, divided by the zoom of 2.
    EXPECT_EQ(split->Lag, -2.5f) << "the split-screen entry, lag divided by the zoom";
    EXPECT_EQ(split->Fov, 25486) << "the field of view multiplied by it";
}

struct SpeedRow
{
    const char *name;
    float speed;
    bool nitrous, brake, outside;
    float amplitude, frequency; // the speed layer's scales
    float terrainAmplitude, terrainFrequency;
};

// Nitrous and braking replace the scales of the speed layer only; at 30 m/s both rows keep the
// same terrain scales, 0.65 and 1.15. The inside view quarters the amplitudes, 0.02 to 0.005 and
// 1.0 to 0.25, and leaves the frequencies alone.
TEST_F(CameraCraft, TerrainVelocityNoiseFollowsTheSpeedTable)
{
    const SpeedRow rows[] = {
        {"at rest", 0.0f, false, false, true, 0.0f, 0.6f, 0.0f, 1.0f},
        {"10 m/s: between the first two rows", 10.0f, false, false, true, 0.0025f, 0.85f, 0.25f, 1.05f},
        {"90 m/s: the last row", 90.0f, false, false, true, 0.02f, 1.0f, 1.0f, 1.4f},
        {"nitrous", 30.0f, true, false, true, 0.3f, 2.0f, 0.65f, 1.15f},
        {"braking wins over nitrous", 30.0f, true, true, true, 0.3f, 5.0f, 0.65f, 1.15f},
        {"inside the car a quarter", 90.0f, false, false, false, 0.005f, 1.0f, 0.25f, 1.4f},
    };
    for (const SpeedRow &row : rows)
    {
        // Mover and anchor are made anew for each row, so no flag or speed carries over from the
        // row before.
        ViewMover mover(EVIEW_PLAYER1, row.outside);
        CameraAnchor car(0);
        car.SetSurface(
            SimSurface(Attrib::FindCollection(Attrib::StringToKey("simsurface"), Attrib::StringToKey("cobbles"))));
        car.mVelMag = row.speed;
        car.SetNosEngaged(row.nitrous);
        car.SetBrakeEngaged(row.brake);
        bMatrix4 m = LookAt(bVector3(0, 0, 2), bVector3(10, 0, 2));
        mover.TerrainVelocityNoise(&m, &car, 1.0f, 1.0f);
        // The noise is read back from the camera of the view and not from the matrix that was
        // passed in.
        const CameraParams &key = camera.CurrentKey;
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_FLOAT_EQ(key.NoiseAmplitude1[c], CameraNoiseSpeedAmplitude[c] * row.amplitude) << row.name;
            EXPECT_FLOAT_EQ(key.NoiseFrequency1[c], CameraNoiseSpeedFrequency[c] * row.frequency) << row.name;
            // For the 10 m/s row this is 0.25 x 2 = 0.5 times the channel's amplitude, and below
            // 1.05 x 3 = 3.15 times its frequency.
            EXPECT_FLOAT_EQ(key.NoiseAmplitude2[c], CameraNoiseTerrainAmplitude[c] * row.terrainAmplitude * 2.0f)
                << row.name << ": CAMERA_NOISE[0] of the surface";
            EXPECT_FLOAT_EQ(key.NoiseFrequency2[c], CameraNoiseTerrainFrequency[c] * row.terrainFrequency * 3.0f)
                << row.name << ": CAMERA_NOISE[1]";
        }
    }
}

TEST_F(CameraCraft, ChopperNoiseOnlyWithinFortyMetres)
{
    // The camera and the matrix passed later share the eye (0, 0, 2), so the distances below hold
    // for either.
    camera.SetCameraMatrix(LookAt(bVector3(0, 0, 2), bVector3(10, 0, 2)), 0.0f);
    ViewMover mover(EVIEW_PLAYER1);
    aitest::TestCar near, far;
    near.position = {0.0f, 20.0f, 30.0f}; // world (30, 0, 20): 30 m away on the ground plane
    far.position = {-50.0f, 0.0f, 0.0f};  // world (0, 50, 0)
    ChopperVehicle nearChopper(near), farChopper(far);
    // Only the far helicopter is listed for the first call, so the zero comes from its distance
    // and not from an empty list.
    farChopper.AddToList(VEHICLE_AICOPS);
    bMatrix4 m = LookAt(bVector3(0, 0, 2), bVector3(10, 0, 2));
    mover.ChopperNoise(&m, 1.0f, false);
    EXPECT_EQ(camera.CurrentKey.NoiseAmplitude1.w, 0.0f) << "50 m is out of range";
    nearChopper.AddToList(VEHICLE_AICOPS);
    mover.ChopperNoise(&m, 2.0f, false);
    for (int c = 0; c < 4; ++c)
    {
        // The factor equals 2.0 x (1 - 30 / 40) = 0.5. The 18 m between the eye and the
        // helicopter's height play no part, and the frequency is not scaled.
        EXPECT_FLOAT_EQ(camera.CurrentKey.NoiseAmplitude1[c], CameraNoiseChopperAmplitude[c] * 0.5f) << c;
        EXPECT_FLOAT_EQ(camera.CurrentKey.NoiseFrequency1[c], CameraNoiseChopperFrequency[c]) << c;
    }
    // The list must not keep these two after the test, since both are locals.
    nearChopper.UnList();
    farChopper.UnList();
}

TEST_F(CameraCraft, AFullAvoidablesListCountsTheBodiesItDrops)
{
    // Only the addresses matter to the list.
    static unsigned char craftBodies[CameraAI::kMaxAvoidables + 3];
    // Each index gives a distinct pointer that serves as an identity only; calling through it
    // would be invalid.
    auto body = [](unsigned int i) { return reinterpret_cast<IBody *>(&craftBodies[i]); };
    // The drop counter runs on from test to test, so only the difference is compared.
    const unsigned int before = CameraAI::NumDroppedAvoidables();
    for (unsigned int i = 0; i < CameraAI::kMaxAvoidables + 3; ++i)
        CameraAI::AddAvoidable(body(i));
    CameraAI::AddAvoidable(body(0)); // listed already: not a drop
    EXPECT_EQ(CameraAI::NumAvoidables(), CameraAI::kMaxAvoidables);
    EXPECT_EQ(CameraAI::NumDroppedAvoidables() - before, 3u);
    // The first body past the limit was refused; the list does not push out an older one to make
    // room.
    EXPECT_FALSE(CameraAI::IsAvoidable(body(CameraAI::kMaxAvoidables)));
}

TEST_F(CameraCraft, BodiesLiftTheEyeInsideTheirRoundedBox)
{
    aitest::TestCar car; // half extents (1, 0.7, 2.3) in simulation axes, at the origin
    car.AddBody();
    // AddBody has to come first, because the list takes the body and not the car.
    CameraAI::AddAvoidable(car.Body());
    // World half extents with the margin: 2.3 + 0.85 along x, 1 + 0.85 along y, 0.7 + 0.85 up.
    const bVector3 outline(2.3f + 0.85f, 0.0f, 0.5f);
    EXPECT_EQ(CameraMover::AdjustHeightAroundCar(&outline, nullptr, nullptr), 0.0f) << "e = 1: no lift";
    const bVector3 centre(0.0f, 0.0f, 0.5f);
    // Above the centre the dome is 0.7 + 0.85 = 1.55 high; from an eye at 0.5 that leaves 1.05 to
    // climb. The point at 1.6 below is already over it.
    EXPECT_NEAR(CameraMover::AdjustHeightAroundCar(&centre, nullptr, nullptr), 1.05f, 1e-5f);
    const bVector3 above(0.0f, 0.0f, 1.6f);
    EXPECT_EQ(CameraMover::AdjustHeightAroundCar(&above, nullptr, nullptr), 0.0f) << "over the dome";

    // The lift moves the camera up, halving toward it each call, and keeps the target on screen.
    camera.SetCameraMatrix(LookAt(bVector3(0, 0, 0.5f), bVector3(10, 0, 0.5f)), 0.0f);
    ViewMover mover(EVIEW_PLAYER1);
    bMatrix4 m = LookAt(bVector3(0, 0, 0.5f), bVector3(10, 0, 0.5f));
    bVector3 target(10, 0, 0.5f), still(0, 0, 0);
    EXPECT_TRUE(mover.MinGapCars(&m, &target, &still));
    // One call takes half of the 1.05 wanted, so the eye goes from 0.5 to 0.5 + 0.525 = 1.025.
    EXPECT_NEAR(mover.fAccumulatedAdjust, 0.525f, 1e-5f);
    camera.SetCameraMatrix(m, 0.0f);
    EXPECT_NEAR(camera.GetPosition()->z, 1.025f, 1e-4f);
    bVector3 q;
    eMulVector(&q, &m, &target);
    // In camera space x / z and y / z are the place on screen; zero for both means the target is
    // still in the middle after the lift.
    EXPECT_NEAR(q.x / q.z, 0.0f, 1e-5f);
    EXPECT_NEAR(q.y / q.z, 0.0f, 1e-5f);
}

TEST_F(CameraCraft, DutchLeansFromCloseBodiesAheadOnly)
{
    aitest::TestCar ahead, behind;
    ahead.position = {0.0f, 0.0f, 4.0f};   // world (4, 0, 0)
    behind.position = {0.0f, 0.0f, -4.0f}; // world (-4, 0, 0)
    // The eye moves at 30 m/s toward a car coming at 30 m/s, which gives the closing speed of 60
    // used below.
    ahead.velocity = {0.0f, 0.0f, -30.0f}; // head-on
    ahead.AddBody();
    behind.AddBody();
    CameraAI::AddAvoidable(ahead.Body());
    // The body behind is at the same distance of 4 m, so if it counted, the lean along x would
    // differ from the value for one body.
    CameraAI::AddAvoidable(behind.Body());
    bVector3 eye(0, 0, 0), velocity(30, 0, 0);
    const bVector3 lean = CameraMover::DutchAroundCar(&eye, &velocity);
    // 4.84 / 16 x (clamp((60 - 15) / 85) + 1) along x.
    EXPECT_NEAR(lean.x, 0.3025f * (45.0f / 85.0f + 1.0f), 1e-5f);
    EXPECT_EQ(lean.y, 0.0f);
    const bVector3 again = CameraMover::DutchAroundCar(&eye, &velocity);
    EXPECT_EQ(again.x, lean.x) << "each call starts from zero";
}

TEST_F(CameraCraft, WallClearanceHalvesAwayWhenNothingIsHit)
{
    ViewMover mover(EVIEW_PLAYER1);
    mover.fAccumulatedClearance = 2.0f;
    bVector3 look(10, 0, 2), eye(0, 0, 2);
    // Filled with nines so that the checks can tell a written component, w included, from an
    // untouched one.
    bVector4 push(9, 9, 9, 9);
    // No track is loaded in this fixture, so the collider finds no wall and the clearance left
    // from before fades from 2 to 1 to 0.5.
    EXPECT_FALSE(mover.EnforceMinGapToWalls(mover.mCollider, &look, &eye, &push));
    EXPECT_FLOAT_EQ(mover.fAccumulatedClearance, 1.0f);
    EXPECT_FLOAT_EQ(push.x, 1.0f) << "toward the look point";
    EXPECT_EQ(push.w, 0.0f);
    mover.EnforceMinGapToWalls(mover.mCollider, &look, &eye, &push);
    EXPECT_FLOAT_EQ(push.x, 0.5f);
    // With look and eye at the same point there is no direction to push along.
    bVector3 same = eye;
    push = bVector4(7, 7, 7, 7);
    EXPECT_FALSE(mover.EnforceMinGapToWalls(mover.mCollider, &same, &eye, &push));
    EXPECT_EQ(push.x, 7.0f) << "a degenerate span leaves the push";
}

TEST_F(CameraCraft, AnchorTakesTheForwardAccelerationAndIgnoresTeleports)
{
    CameraAnchor car(0);
    bMatrix4 g;
    bIdentity(&g);
    // Row 0 is the heading, row 1 the side and row 3 the position, which starts at the origin.
    g[0] = bVector4(0.0f, 1.0f, 0.0f, 0.0f); // heading along world y
    g[1] = bVector4(-1.0f, 0.0f, 0.0f, 0.0f);
    car.Update(0.1f, g, bVector3(0, 10, 0), bVector3(0, 0, 0));
    EXPECT_FLOAT_EQ(car.mVelMag, 10.0f);
    EXPECT_NEAR(car.mAccel.y, 100.0f, 1e-3f) << "(10 - 0) / 0.1 along the heading";
    EXPECT_NEAR(car.mAccel.x, 0.0f, 1e-5f);
    g[3] = bVector4(0.0f, 1.0f, 0.0f, 1.0f);
    // The car moved 1 m in 0.1 s, which fits its speed, so the change from 10 to 12 m/s counts: 2
    // / 0.1 = 20.
    car.Update(0.1f, g, bVector3(0, 12, 0), bVector3(0, 0, 0));
    EXPECT_NEAR(car.mAccel.y, 20.0f, 1e-3f);
    EXPECT_EQ(car.mGeomPos.y, 1.0f);
    EXPECT_EQ(car.mGeomRot[3].y, 0.0f) << "the orientation carries no translation";
    g[3] = bVector4(0.0f, 100.0f, 0.0f, 1.0f); // 990 m/s: a teleport
    // The speed rose by 8 m/s and would give 80; the jump in position suppresses it.
    car.Update(0.1f, g, bVector3(0, 20, 0), bVector3(0, 0, 0));
    EXPECT_EQ(car.mAccel.y, 0.0f);
    // A zero step must not reach the division by time.
    car.Update(0.0f, g, bVector3(0, 30, 0), bVector3(0, 0, 0));
    EXPECT_EQ(car.mAccel.y, 0.0f) << "no time, no acceleration";
}

TEST_F(CameraCraft, SmoothingStartsFromThePresentMotion)
{
    ViewMover mover(EVIEW_PLAYER1);
    camera.SetFieldOfView(10000);
    camera.SetCameraMatrix(LookAt(bVector3(0, 0, 2), bVector3(10, 0, 2)), 0.5f);
    camera.SetFieldOfView(9000);
    // The two keys are 0.5 s apart: eye and look moved 1 m, so 2 m/s, and the field of view fell
    // by 1000, so -2000 a second.
    camera.SetCameraMatrix(LookAt(bVector3(1, 0, 2), bVector3(11, 0, 2)), 0.5f);
    tCubic3D eye, look;
    tCubic1D fov;
    // The three durations differ, so a slope scaled by the wrong curve's duration would show.
    eye.SetDuration(0.5f);
    look.SetDuration(0.25f);
    fov.SetDuration(2.0f);
    mover.SetEyeLook(&eye, &look, &fov, nullptr, nullptr);
    // The start value is carried 1/30 s ahead along the present rate: 9000 - 66.7, and for the eye
    // 1 + 0.067.
    EXPECT_FLOAT_EQ(fov.Val, 9000.0f - 2000.0f / 30.0f);
    EXPECT_FLOAT_EQ(fov.dVal, -4000.0f) << "the rate times the curve's duration";
    EXPECT_NEAR(eye.x.Val, 1.0f + 2.0f / 30.0f, 1e-5f);
    // 2 m/s x 0.5 s = 1 for the eye; the look curve has 0.25 s and gets 0.5.
    EXPECT_NEAR(eye.x.dVal, 1.0f, 1e-4f);
    EXPECT_NEAR(look.x.Val, 11.0f + 2.0f / 30.0f, 1e-4f);
    EXPECT_NEAR(look.x.dVal, 0.5f, 1e-4f);
    EXPECT_EQ(eye.x.state, tCubic1D::STATE_RETARGETED);

    bMatrix4 lift;
    eCreateTranslationMatrix(&lift, bVector3(0, 0, 5));
    bVector3 carVelocity(2, 0, 0);
    // The eye's own 2 m/s less the car's 2 m/s leaves no slope, and the transform lifts its height
    // from 2 to 7.
    mover.EyeCubicInit(&eye, &lift, &carVelocity);
    EXPECT_NEAR(eye.z.Val, 7.0f, 1e-5f) << "placed by the transform";
    EXPECT_NEAR(eye.x.dVal, 0.0f, 1e-4f) << "relative to the car's velocity";
}

TEST_F(CameraCraft, BankedUpTurnsWorldUpAboutTheAxis)
{
    bVector3 up, from(0, 0, 0), to(5, 0, 0);
    CameraMover::ComputeBankedUpVector(&up, &from, &to, 0);
    EXPECT_NEAR(up.z, 1.0f, 1e-5f);
    CameraMover::ComputeBankedUpVector(&up, &from, &to, 0x4000);
    // Only the size is checked, so the direction of the turn is left open here.
    EXPECT_NEAR(std::fabs(up.y), 1.0f, 1e-4f) << "a quarter turn about x lays it on its side";
    EXPECT_NEAR(up.z, 0.0f, 1e-4f);
    EXPECT_NEAR(up.x, 0.0f, 1e-5f);
}

// A plane world: ground at height 0 over 100 m, one wall across x = 20 (world) facing the origin.
class CameraWorld : public worldtest::WorldTest, protected ViewTableState
{
  protected:
    void SetUp() override
    {
        // The base fixture goes first, because the world and the pack are loaded through it below.
        WorldTest::SetUp();
        Save();
        eGetView(EVIEW_PLAYER1)->pCamera = &camera;
        eGetView(EVIEW_PLAYER1)->Precipitation = &rain;
        PackDesc pack(1);
        ArticleDesc ground;
        ground.strips = {GroundStrip(-50, -50, 50, 50, 0.0f, 4)};
        // Simulation z is world x: the wall stands at world x = 20 from world y -10 to 10.
        ground.barriers = {TwoSidedWall({-10, 0, 20}, {10, 0, 20}, 10)};
        ground.surfaces = {"asphalt"};
        InstanceDesc inst;
        inst.article = pack.Article(ground);
        pack.Instance(inst);
        WorldDesc desc(-60, -60, 10, 12, 12);
        desc.FileInstances(pack);
        ASSERT_EQ(LoadWorld(desc), 1);
        ASSERT_EQ(LoadPack(pack), 1);
    }
    void TearDown() override
    {
        // The view drops its pointers to this fixture's camera and rain before the world is taken
        // down and the members are destroyed.
        Restore();
        WorldTest::TearDown();
    }
    static bMatrix4 LookAt(const bVector3 &eye, const bVector3 &look)
    {
        bMatrix4 m;
        eCreateLookAtMatrix(&m, eye, look, bVector3(0.0f, 0.0f, 1.0f));
        return m;
    }
    static bVector3 EyeOf(const bMatrix4 &m)
    {
        // The matrix takes world points into camera space, so the eye is the translation row of
        // its inverse.
        bMatrix4 inverse;
        eInvertTransformationMatrix(&inverse, &m);
        return bVector3(inverse[3].x, inverse[3].y, inverse[3].z);
    }
    Camera camera;
    Rain rain{eGetView(EVIEW_PLAYER1), RAIN}; // its tunnel flag is the view's
};

TEST_F(CameraWorld, RoadClearanceOutsideAndTunnelCeilingInside)
{
    ViewMover mover(EVIEW_PLAYER1);
    struct Case
    {
        const char *name;
        bool tunnel;
        float eyeZ;
        float expectedZ;
    };
    const Case cases[] = {
        {"below the road: raised to 0.25 m", false, -1.0f, 0.25f},
        {"high in the open: kept", false, 8.0f, 8.0f},
        {"high in a tunnel: lowered to 4.5 m", true, 8.0f, 4.5f},
        {"low in a tunnel: raised", true, 0.1f, 0.25f},
    };
    for (const Case &c : cases)
    {
        rain.inTunnel = c.tunnel ? 1 : 0;
        // One mover serves the whole table and remembers its clearance; without the reset a row
        // would start with the push of the row before.
        mover.fAccumulatedClearance = 0.0f;
        bVector3 look(5, 0, 1);
        bMatrix4 m = LookAt(bVector3(-5, 0, c.eyeZ), look);
        mover.MinGapTopology(&m, &look);
        EXPECT_NEAR(EyeOf(m).z, c.expectedZ, 1e-3f) << c.name;
        bVector3 q;
        eMulVector(&q, &m, &look);
        EXPECT_NEAR(q.x / q.z, 0.0f, 1e-4f) << c.name << ": the look point stays on screen";
    }
    bVector3 behind(-20, 0, 1);
    bMatrix4 m = LookAt(bVector3(-5, 0, 3), bVector3(5, 0, 1));
    // Kept for a comparison of the raw bytes, so even a rebuilt matrix with rounding differences
    // would fail.
    const bMatrix4 before = m;
    EXPECT_FALSE(mover.MinGapTopology(&m, &behind));
    EXPECT_EQ(std::memcmp(&m, &before, sizeof(m)), 0) << "a look point behind the camera changes nothing";
}

TEST_F(CameraWorld, AWallBetweenEyeAndLookPushesTheEyeIn)
{
    ViewMover mover(EVIEW_PLAYER1);
    bVector3 look(15, 0, 2), eye(25, 0, 2); // the wall at x = 20 stands between
    // The centre is given in simulation axes and is world (20, 0, 2), on the wall; the collider
    // has to cover the wall before it is asked about it.
    mover.mCollider->Refresh(UMath::Vector3{0.0f, 2.0f, 20.0f}, 15.0f, false);
    bVector4 push(0, 0, 0, 0);
    EXPECT_TRUE(mover.EnforceMinGapToWalls(mover.mCollider, &look, &eye, &push));
    EXPECT_LT(push.x, 0.0f) << "toward the look point";
    EXPECT_GT(mover.fAccumulatedClearance, 2.5f) << "half of at least the 5.9 m behind the wall";
    EXPECT_TRUE(CameraMover::IsSomethingInBetween(&look, &eye));
    // From 15 to 10 the line stays on the near side of the wall.
    bVector3 clear(10, 0, 2);
    EXPECT_FALSE(CameraMover::IsSomethingInBetween(&look, &clear));
}
} // namespace
