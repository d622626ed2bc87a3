/*
 * Exercises the connection that ties a simulated car to its drawn model: listing, load states,
 * placement, rain, emitter effects, flares and skin slots. Connections live in a fixture's conns
 * vector, where dropping an entry closes the connection. VehicleConnTest hands render info over
 * directly, so SetLoading, OnLoaded and Update make a car drawable without the car loader;
 * FlarePass adds a private frame buffer to that. VehicleConnLoading starts loads through the
 * loader and lets UpdateLoading finish them. The code under test keeps its state in globals, so
 * the fixtures save and restore what the tests change.
 */
#include "cars/vehicle_render_conn.h"

#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/string_hash.h"
#include "camera/camera_anchor.h"
#include "camera/camera_mover.h"
#include "host/gx_backend.h"
#include "cars/car_info.h"
#include "cars/cars_startup.h"
#include "physics/bounds_loader.h"
#include "profile/fe_customization_record.h"
#include "render/emitter_system.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/models.h"
#include "render/texture.h"
#include "support/bounds_writer.h"
#include "support/car_loader_fixture.h"
#include "support/car_writer.h"
#include "support/emitter_writer.h"
#include "support/report_log.h"
#include "support/string_pool_hold.h"
#include "support/udata_writer.h"
#include "support/vehicle_render_conn_fake.h"
#include "support/view_fixture.h"
#include "track/rain.h"
#include "track/world_conn.h"
#include "world/wcollider.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

namespace
{
using testsupport::VehicleRenderConnFake;

// RACER00 skinned in the car attributes; an "exhaust" emitter group of one steady emitter.
void Attributes(testsupport::VaultSchema &schema, testsupport::VaultDesc &db)
{
    testsupport::AddSkinnedCarType(schema, db, "RACER00");
    testsupport::AddEmitterClasses(schema);
    db.ExportClass("emittergroup").ExportClass("emitterdata");
    db.Collection("emitterdata", "smoke")
        .Set("NumParticles", 2.0f)
        .Set("Life", 1.0f)
        .Set("OnCycle", 1.0f)
        .Set("KeyPositions", testsupport::Vec4(0, 1, 2, 3));
    // Both groups refer to the same emitter, so a test can change an effect's key from one valid
    // group to another without needing a second set of emitter data.
    for (const char *group : {"exhaust", "flames"})
        db.Collection("emittergroup", group)
            .SetArray("Emitters", {testsupport::AttribValue::Ref("emitterdata", "smoke")})
            .Set("FarClip", 1000.0f);
}

// A mover of player view 1 that follows an anchor of the given world id.
class AnchoredMover : public CameraMover
{
  public:
    // Constructing a mover is enough to make it the current one of player view 1. The tests just
    // declare one as a local and never install it by hand.
    AnchoredMover(unsigned int worldID, bool drawsCar) : CameraMover(EVIEW_PLAYER1, CM_NONE_TYPE), mAnchor(0), mDraws(drawsCar)
    {
        // The anchor's world id is what ties the camera to a car: it counts as that car's camera
        // when the id equals the connection's own.
        mAnchor.mWorldID = worldID;
    }
    CameraAnchor *GetAnchor() override { return &mAnchor; }
    // False stands for a camera that sits inside its car and doesn't draw it; the flare pass then
    // leaves that car out.
    bool RenderCarPOV() const override { return mDraws; }

  private:
    CameraAnchor mAnchor;
    bool mDraws;
};

// The car database, the car render pool, a world server, the views and cameras (player 1's camera at
// the origin looking along x), the attributes above and the emitter system; the skin slots and the
// settings are put back after each test.
class VehicleConnTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The view table is saved before the camera pointers below are replaced, so that TearDown
        // can put back what was there.
        views.Save();
        eViews[EVIEW_PLAYER1].pCamera = &Player1Camera;
        eViews[EVIEW_PLAYER2].pCamera = &Player2Camera;
        // The environment map view borrows player 1's camera: the flare tests need a view that
        // isn't a player view but still has a camera.
        eViews[EVIEW_ENVMAP0F].pCamera = &Player1Camera;
        CurrentViewMode = EVIEWMODE_ONE;
        for (Camera *c : {&Player1Camera, &Player2Camera})
        {
            *c->GetPosition() = bVector3(0, 0, 0);
            *c->GetDirection() = bVector3(1, 0, 0);
        }
        eInitTextures();
        eInitModels();
        strings.Open();
        InitCarRender();
        testsupport::ChunkWriter w;
        testsupport::WriteCarTypeChunk(w, testsupport::DefaultCarTypes());
        testsupport::WriteSlotTypeChunk(w);
        data = std::make_unique<testsupport::CarDataChunks>(w.Bytes());
        ASSERT_TRUE(data->IsVerified());
        vault = std::make_unique<testsupport::CarVault>(std::vector<testsupport::CarDesc>{}, &Attributes);
        ASSERT_TRUE(vault->IsLoaded());
        EmitterSystem::Init();
        // Tests compare NumGroups with absolute counts such as 0 and 1, so groups left by an
        // earlier test must go first.
        gEmitterSystem.DestroyAllGroups();
        gEmitterSystem.UpdateInterestPoints();
        // Creates the server whose mBodies the tests read and move; SetWorldID on a connection
        // locks a body there, so this has to come before the first Make.
        WorldConn::InitServices();
        savedSlots = VehicleRenderConn::mOpenSkinSlots;
        savedVinyls = UsePrecompositeVinyls;
        savedFlareDiv = FlareDiv;
        ride.Init(CARTYPE_RACER00, CarRenderUsage_AIRacer, 0, 0);
    }
    void TearDown() override
    {
        // Connections go first, because closing one releases its lock on a world body and the
        // server has to be there still.
        conns.clear();
        WorldConn::RestoreServices();
        gEmitterSystem.DestroyAllGroups();
        gEmitterSystem.ReleaseAttribWrappers();
        // Set only when a test called LoadBounds. The unloader is given the block's own memory, so
        // it has to run before reset frees that block.
        if (bounds)
            UnloaderBounds(reinterpret_cast<bChunk *>(bounds->Data()));
        bounds.reset();
        vault.reset();
        data.reset();
        strings.Close();
        views.Restore();
        VehicleRenderConn::mOpenSkinSlots = savedSlots;
        UsePrecompositeVinyls = savedVinyls;
        FlareDiv = savedFlareDiv;
    }

    // The returned pointer is borrowed: conns owns the connection. Growth of the vector moves only
    // the unique_ptrs, so earlier pointers stay good until their entry is erased or reset.
    VehicleRenderConnFake *Make(unsigned int worldID, CarType type = CARTYPE_RACER00)
    {
        conns.push_back(std::make_unique<VehicleRenderConnFake>(type));
        conns.back()->SetWorldID(worldID);
        return conns.back().get();
    }
    // Loaded with render info of the fixture's ride and updated once: drawable.
    VehicleRenderConnFake *Drawable(unsigned int worldID)
    {
        VehicleRenderConnFake *c = Make(worldID);
        c->SetLoading();
        // The connection takes over the render info. Every info made this way points at the one
        // ride of the fixture, which is why tests must not expect separate rides per car here.
        c->OnLoaded(new CarRenderInfo(&ride));
        // A zero time step is enough: the first update after loading is what turns S_Loaded into
        // S_Updated, and only then can the car be drawn.
        c->Update(0.0f);
        return c;
    }
    // A body exists only while some connection holds its id, so at() throws for an id that no open
    // connection uses.
    static WorldConn::Server::Body *Body(unsigned int worldID) { return WorldConn::_Server->mBodies.at(worldID); }
    // Replaces the whole matrix, so a rotation set earlier is lost. The body's translation is the
    // row v3, with w at 1.
    static void Place(unsigned int worldID, const bVector3 &position)
    {
        bIdentity(&Body(worldID)->matrix);
        Body(worldID)->matrix.v3 = bVector4(position.x, position.y, position.z, 1);
    }
    // RACER00's collision geometry: a root with the pivot (simulation axes, m) and radius.
    void LoadBounds(const UMath::Vector3 &pivot, float radius)
    {
        testsupport::BoundsWriter bw;
        testsupport::BoundsNode root = testsupport::BoundsBox("ROOT", {1, 1, 1}, {0, 0, 0}, 0);
        root.pivot = pivot;
        root.radius = radius;
        bw.Add({"RACER00", {root}, {}});
        bounds = std::make_unique<testsupport::UBlock>(bw.Chunk());
        // A failed ASSERT leaves just this helper, not the calling test, which would then go on
        // without the geometry.
        ASSERT_EQ(LoaderBounds(reinterpret_cast<bChunk *>(bounds->Data())), 1);
    }

    testsupport::ViewTableState views;
    testsupport::SharedStringPoolHold strings;
    std::unique_ptr<testsupport::CarDataChunks> data;
    std::unique_ptr<testsupport::CarVault> vault;
    std::unique_ptr<testsupport::UBlock> bounds;
    RideInfo ride;
    // Declared after ride, so that even without TearDown the connections would be destroyed before
    // the ride their render infos point to.
    std::vector<std::unique_ptr<VehicleRenderConnFake>> conns;
    uint32_t savedSlots = 0;
    int savedVinyls = 0;
    int savedFlareDiv = 0;
};

// The rows fit 1 shifted left by slot - 1, with the count taken modulo 64 and counts from 32 to 63
// giving 0, as the PowerPC slw instruction does. Slot 5 shifts by 4 and gives 0x10. Slot 0 gives
// count 63 and so 0, slot 33 gives 32 and so 0, while slot 65 gives 64, which wraps to 0 and
// yields 1. A plain C++ shift by such counts would be undefined.
TEST(VehicleRenderConnSkin, SlotMasksAreOneBitPerSlotFromOne)
{
    const struct
    {
        int slot;
        unsigned int mask;
    } rows[] = {{0, 0}, {1, 1}, {5, 0x10}, {12, 0x800}, {32, 0x80000000u}, {33, 0}, {-1, 0}, {65, 1}};
    for (const auto &r : rows)
        EXPECT_EQ(VehicleRenderConn::SkinSlotToMask(r.slot), r.mask) << "slot " << r.slot;
}

// The limit is asked for, not enforced by the constructor here: nine connections leave room, the
// tenth fills the list, and from then on ListHasRoom answers false.
TEST_F(VehicleConnTest, TheListHoldsTenAndRefusesTheEleventh)
{
    for (unsigned int i = 1; i <= 9; ++i)
        Make(i);
    EXPECT_TRUE(VehicleRenderConn::ListHasRoom());
    Make(10);
    // The log must exist before the call below, since asking on a full list is itself what writes
    // the report.
    testsupport::ReportLog log;
    EXPECT_FALSE(VehicleRenderConn::ListHasRoom());
    EXPECT_NE(log.Text().find("another refused"), std::string::npos) << log.Text();
    EXPECT_EQ(VehicleRenderConn::Count(), 10u);
    conns.erase(conns.begin());
    EXPECT_TRUE(VehicleRenderConn::ListHasRoom()) << "a closed connection makes room";
}

// Two connections may carry the same world id. They share one body with a reference count of 2,
// and Find returns the older one until it is closed.
TEST_F(VehicleConnTest, FindGivesTheFirstConnectionOfTheIdAndNullForAnUnknownOne)
{
    VehicleRenderConnFake *first = Make(7);
    VehicleRenderConnFake *second = Make(7);
    Make(8);
    EXPECT_EQ(VehicleRenderConn::Find(99), nullptr);
    EXPECT_EQ(VehicleRenderConn::Find(7), first);
    conns.erase(conns.begin());
    EXPECT_EQ(VehicleRenderConn::Find(7), second) << "the others keep their order";
    // Two holders less the erased one leaves 1; a count of 2 would mean the closed connection
    // leaked its reference.
    EXPECT_EQ(WorldConn::_Server->mBodies.at(7)->refcount, 1) << "the closed one let its body go";
}

// A refused Load must return before it touches any member. The ids passed in, 3 and 5, differ from
// the ones held, 0 and 4, so an early assignment would show.
TEST_F(VehicleConnTest, LoadRefusesWithoutACarTypeOrWithRenderInfoAndChangesNothing)
{
    VehicleRenderConnFake *none = Make(0, CARTYPE_NONE);
    EXPECT_FALSE(none->Load(3, CarRenderUsage_AIRacer, false, nullptr));
    EXPECT_EQ(none->GetState(), VehicleRenderConn::S_None);
    EXPECT_EQ(none->GetRideInfo(), nullptr);
    EXPECT_EQ(none->GetWorldID(), 0u);

    // Render info is what blocks the second case. A connection that is still loading has none yet
    // and accepts another Load.
    VehicleRenderConnFake *loaded = Drawable(4);
    CarRenderInfo *info = loaded->GetRenderInfo();
    EXPECT_FALSE(loaded->Load(5, CarRenderUsage_AIRacer, false, nullptr));
    EXPECT_EQ(loaded->GetRenderInfo(), info);
    EXPECT_EQ(loaded->GetWorldID(), 4u);
    EXPECT_EQ(loaded->GetState(), VehicleRenderConn::S_Updated);
}

// Walks one connection through S_None, loading, S_Loaded and S_Updated. The status turns to ready
// at S_Loaded, one step before CanRender does, so ready doesn't mean drawable.
TEST_F(VehicleConnTest, StatesRunFromLoadingToDrawableAndAHideWaitsForTheNextUpdate)
{
    VehicleRenderConnFake *c = Make(3);
    EXPECT_EQ(c->OnStatusCheck(), Sim::CONNSTATUS_CONNECTING);
    EXPECT_FALSE(c->Update(0.1f));
    c->SetLoading();
    EXPECT_EQ(c->OnStatusCheck(), Sim::CONNSTATUS_CONNECTING);
    c->HandleEvent(VehicleRenderConn::E_UPSHIFT);
    EXPECT_TRUE(c->events.empty()) << "no events before the car is ready";

    c->OnLoaded(new CarRenderInfo(&ride));
    EXPECT_EQ(c->GetState(), VehicleRenderConn::S_Loaded);
    EXPECT_EQ(c->OnStatusCheck(), Sim::CONNSTATUS_READY);
    ASSERT_NE(c->GetCollider(), nullptr);
    // The render info gets a pointer to the collider, but the connection is the one that creates
    // it.
    EXPECT_EQ(c->GetRenderInfo()->mWCollider, c->GetCollider());
    EXPECT_FALSE(c->CanRender());
    // Events pass from S_Loaded on, without waiting for the first update; the upshift sent earlier
    // was dropped, not queued, so just this one is recorded.
    c->HandleEvent(VehicleRenderConn::E_PERFECT_SHIFT);
    EXPECT_EQ(c->events, std::vector<VehicleRenderConn::EventID>{VehicleRenderConn::E_PERFECT_SHIFT});

    EXPECT_TRUE(c->Update(0.1f));
    EXPECT_TRUE(c->CanRender());
    // Remembered before the second OnLoaded: a fresh render info must be attached to the existing
    // collider instead of causing a second one.
    WCollider *collider = c->GetCollider();
    c->OnLoaded(new CarRenderInfo(&ride));
    EXPECT_EQ(c->GetCollider(), collider) << "the collider is made on the first load only";

    c->Unload();
    EXPECT_EQ(c->GetState(), VehicleRenderConn::S_None);
    EXPECT_EQ(c->GetRenderInfo(), nullptr);
    EXPECT_FALSE(c->GetWorldRef().IsLocked());
    EXPECT_EQ(WorldConn::_Server->mBodies.count(3), 0u) << "the body went with its only lock";
}

// OnLoaded picks the model offset: from the collision root's pivot if geometry of that car type is
// loaded, otherwise from the render info. GetRenderMatrix then subtracts it from the body's
// position in the body's own axes.
TEST_F(VehicleConnTest, TheModelSitsOnTheBodyByTheCollisionRootsPivotElseTheRenderInfosOffset)
{
    VehicleRenderConnFake *plain = Drawable(3);
    CarRenderInfo *info = plain->GetRenderInfo();
    // Changing the old info must have no effect, because the next line replaces it. From there on
    // the current info has to be fetched again through GetRenderInfo.
    info->ModelOffset = bVector3(0.25f, 0.5f, 0.75f);
    plain->OnLoaded(new CarRenderInfo(&ride)); // again: no geometry, the new info's own offset
    // With w at 0 the offset is a direction: the body matrix turns it but adds no translation, and
    // the result's v3.w stays 1.
    EXPECT_EQ(plain->GetModelOffset().w, 0.0f);
    EXPECT_EQ(plain->GetModelOffset().x, plain->GetRenderInfo()->ModelOffset.x);

    LoadBounds({0.1f, 0.2f, 0.3f}, 2.5f); // simulation axes: (x, y up, z forward)
    VehicleRenderConnFake *c = Drawable(4);
    const bVector4 &o = c->GetModelOffset();
    EXPECT_NEAR(o.x, 0.3f, 1e-4f) << "render x is simulation z";
    EXPECT_NEAR(o.y, -0.1f, 1e-4f) << "render y is minus simulation x";
    EXPECT_NEAR(o.z, 0.2f, 1e-4f) << "render z is simulation y";
    EXPECT_FLOAT_EQ(c->GetRenderInfo()->GetRadius(), 2.5f);

    // A quarter turn about z: the offset is taken off along the turned axes.
    bMatrix4 &body = Body(4)->matrix;
    bIdentity(&body);
    body.v0 = bVector4(0, 1, 0, 0);
    body.v1 = bVector4(-1, 0, 0, 0);
    body.v3 = bVector4(10, 20, 30, 1);
    bMatrix4 m;
    c->GetRenderMatrix(&m);
    // The offset is (0.3, -0.1, 0.2). Along the turned axes that is 0.3 * (0, 1, 0) - 0.1 * (-1,
    // 0, 0), or (0.1, 0.3) in the plane, so the model lands at (9.9, 19.7, 29.8). Subtracting
    // without the turn would give (9.7, 20.1, 29.8).
    EXPECT_NEAR(m.v3.x, 10.0f - (-o.y), 1e-4f);
    EXPECT_NEAR(m.v3.y, 20.0f - o.x, 1e-4f);
    EXPECT_NEAR(m.v3.z, 30.0f - o.z, 1e-4f);
    // The rotation rows are passed through as they are; the offset changes nothing but the
    // position.
    EXPECT_EQ(m.v0.y, 1.0f);
    EXPECT_EQ(m.v3.w, 1.0f);
}

// Callers may ask for a part at any time, so both guards have to hold: no render info yet, and a
// negative slot id, which would otherwise index in front of the part model table.
TEST_F(VehicleConnTest, PartAccessIgnoresNegativeIdsAndNeedsRenderInfo)
{
    VehicleRenderConnFake *c = Make(3);
    EXPECT_EQ(c->FindPart(CARSLOTID_BODY), 0u);
    c->HidePart(CARSLOTID_BODY); // no render info: nothing
    c->SetLoading();
    c->OnLoaded(new CarRenderInfo(&ride));
    EXPECT_EQ(c->FindPart(-1), 0u);
    c->HidePart(-1);
    c->HidePart(CARSLOTID_HOOD);
    CarRenderInfo *info = c->GetRenderInfo();
    EXPECT_TRUE(info->mCarPartModels[CARSLOTID_HOOD][info->mMinLodLevel].IsHidden());
    c->ShowPart(CARSLOTID_HOOD);
    EXPECT_FALSE(info->mCarPartModels[CARSLOTID_HOOD][info->mMinLodLevel].IsHidden());
}

// An answer to the fetch may close another connection. The walk has to read its next entry after
// the call; one that had fetched it beforehand would go on into the destroyed b.
TEST_F(VehicleConnTest, FetchReachesEveryListedConnectionInOrderAndSkipsOneClosedMeanwhile)
{
    std::vector<int> order;
    VehicleRenderConnFake *a = Make(1);
    VehicleRenderConnFake *b = Make(2);
    Make(3);
    // reset leaves an empty entry in conns, where erase would shift the third connection down and
    // make conns[2] below wrong. After this call b points to a destroyed object.
    a->onFetch = [&] { order.push_back(1); conns[1].reset(); }; // closes b while answering
    conns[2]->onFetch = [&] { order.push_back(3); };
    (void)b;
    VehicleRenderConn::FetchData(0.25f);
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
    EXPECT_FLOAT_EQ(conns[2]->fetched, 0.25f);
    // The 1 is the reflection argument, which has to reach every connection's own render call
    // unchanged.
    VehicleRenderConn::RenderAll(eGetView(EVIEW_PLAYER1), 1);
    EXPECT_EQ(conns[0]->renders, 1);
    EXPECT_EQ(conns[2]->lastReflection, 1);
}

// One case of the rain check. The two flags are negative: 1 means no rain in that place, so
// raining is expected when the flag that applies is 0.
struct RainRow
{
    float distance; // m from player 1's camera
    bool ownCar;    // the camera follows this car
    int noRain, noRainAhead;
    float intensity;
    bool raining;
};

// The car's distance picks the flag: below 10 m the camera's own, beyond that and below 60 m the
// one ahead. The camera's own car uses the camera's flag at 30 m too. Zero intensity means dry
// whatever the flags say.
TEST_F(VehicleConnTest, RainFollowsTheCamerasRainStateNearItAndTheStateAheadFurtherOut)
{
    // Cases come in pairs with the flags swapped, 1 and 0 against 0 and 1, so a check that read
    // the wrong flag would fail both rows of a pair.
    const RainRow rows[] = {
        {60.0f, false, 0, 0, 1.0f, false},  // exactly 60 m: too far
        {59.9f, false, 1, 0, 1.0f, true},   // beyond 10 m: the state ahead
        {59.9f, false, 0, 1, 1.0f, false},  //
        {9.9f, false, 1, 0, 1.0f, false},   // near: the camera's own, even for another car
        {9.9f, false, 0, 1, 1.0f, true},    //
        {30.0f, true, 1, 0, 1.0f, false},   // the camera's own car: the camera's state
        {30.0f, true, 0, 1, 1.0f, true},    //
        {5.0f, false, 0, 0, 0.0f, false},   // no rain at all
    };
    Rain rain(eGetView(EVIEW_PLAYER1), RAIN);
    eGetView(EVIEW_PLAYER1)->Precipitation = &rain;
    VehicleRenderConnFake *c = Make(5);
    EXPECT_FALSE(c->CheckForRain()) << "no camera mover";
    for (const RainRow &r : rows)
    {
        // A new mover for each row, gone at the end of it: id 5 is the tested car, id 6 stands for
        // a camera that follows some other car.
        AnchoredMover mover(r.ownCar ? 5u : 6u, true);
        // The camera is at the origin, so x alone is the distance.
        Place(5, bVector3(r.distance, 0, 0));
        rain.intensity = r.intensity;
        rain.NoRain = r.noRain;
        rain.NoRainAhead = r.noRainAhead;
        EXPECT_EQ(c->CheckForRain(), r.raining) << r.distance << " m, own car " << r.ownCar;
    }
}

// Without an argument both player views are asked; with a view, that one alone. The mover belongs
// to view 1, so the same car is an anchor in general but not for view 2.
TEST_F(VehicleConnTest, ViewAnchorIsTheCarThatPlayerViewOneOrTwoFollows)
{
    VehicleRenderConnFake *followed = Make(5);
    VehicleRenderConnFake *other = Make(6);
    EXPECT_FALSE(followed->IsViewAnchor());
    AnchoredMover mover(5, true);
    EXPECT_TRUE(followed->IsViewAnchor());
    EXPECT_TRUE(followed->IsViewAnchor(eGetView(EVIEW_PLAYER1)));
    EXPECT_FALSE(followed->IsViewAnchor(eGetView(EVIEW_PLAYER2)));
    EXPECT_FALSE(other->IsViewAnchor());
}

// The effect stores the last key it was given and acts when that key changes: the same key keeps
// the group, key 0 deletes it, another key makes a new one. This order of steps goes through each
// change, including a group that is deleted behind the effect's back.
TEST_F(VehicleConnTest, AnEffectKeepsOneGroupPerKeyAndKeyZeroReleasesIt)
{
    const unsigned int exhaust = Attrib::StringToKey("exhaust"), flames = Attrib::StringToKey("flames");
    bMatrix4 local;
    bIdentity(&local);
    local.v3 = bVector4(-2, 0, 0.3f, 1);
    bMatrix4 world;
    bIdentity(&world);
    world.v3 = bVector4(100, 0, 0, 1);
    const bVector3 velocity(5, 0, 0);
    auto effect = std::make_unique<VehicleRenderConn::Effect>(&local);

    // The arguments after the key are the time step and the intensity; the velocity is optional,
    // as the calls below show.
    effect->Update(&world, exhaust, 0.1f, 0.5f, &velocity);
    EmitterGroup *group = effect->GetEmitterGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(effect->GetKey(), exhaust);
    EXPECT_TRUE(group->IsFlagSet(CAR_EFFECT) && group->IsFlagSet(TRACKED_EFFECT));
    EXPECT_FALSE(group->IsFlagSet(FORCED_ALL_TO_ONESHOT));
    EXPECT_FLOAT_EQ(group->GetIntensity(), 0.5f);
    // The local offset of -2 is added to the car's 100.
    EXPECT_FLOAT_EQ(group->GetLocalWorld()->v3.x, 98.0f) << "car space, then the car's world matrix";
    EXPECT_FLOAT_EQ(group->GetLocalWorld()->v3.z, 0.3f);
    effect->Update(&world, exhaust, 0.1f, 1.0f);
    EXPECT_EQ(effect->GetEmitterGroup(), group) << "the same key keeps its group";
    // Stopping disables the group but doesn't delete it, so the pointer taken above can still be
    // read.
    effect->Stop();
    EXPECT_FALSE(group->IsEnabled());

    effect->Update(&world, 0, 0.1f, 1.0f);
    EXPECT_EQ(effect->GetEmitterGroup(), nullptr);
    EXPECT_EQ(gEmitterSystem.NumGroups(), 0u) << "key 0 deleted the group";
    effect->Update(&world, flames, 0.1f, 1.0f);
    ASSERT_NE(effect->GetEmitterGroup(), nullptr);
    EXPECT_TRUE(effect->GetEmitterGroup()->IsEnabled());
    EXPECT_EQ(gEmitterSystem.NumGroups(), 1u);

    // Clearing the pointer isn't enough here: the stored key must fall back to 0 as well, or the
    // next update with flames would count as unchanged and make no group.
    gEmitterSystem.DestroyAllGroups(); // the system deletes it first: the effect hears of it
    EXPECT_EQ(effect->GetEmitterGroup(), nullptr);
    EXPECT_EQ(effect->GetKey(), 0u);
    effect->Update(&world, flames, 0.1f, 1.0f);
    EXPECT_NE(effect->GetEmitterGroup(), nullptr) << "made again after the deletion";

    const unsigned int missing = Attrib::StringToKey("no_such_group");
    // The flames group is released even though the new key has nothing to replace it, which is why
    // the count below is 0.
    effect->Update(&world, missing, 0.1f, 1.0f);
    EXPECT_EQ(effect->GetEmitterGroup(), nullptr);
    EXPECT_EQ(effect->GetKey(), missing) << "not tried again until the key changes";
    EXPECT_EQ(gEmitterSystem.NumGroups(), 0u);
    effect.reset();
}

// Fire differs from Update in ownership: the burst belongs to the emitter system, which advances
// it by itself, and the effect can fire again without touching it. Null matrices for both the
// effect and the car are accepted.
TEST_F(VehicleConnTest, AFiredEffectIsAOneShotTheEmitterSystemKeeps)
{
    const unsigned int exhaust = Attrib::StringToKey("exhaust");
    VehicleRenderConn::Effect effect(nullptr);
    effect.Fire(nullptr, exhaust, 0.75f);
    EXPECT_EQ(effect.GetEmitterGroup(), nullptr) << "the effect keeps nothing of a burst";
    ASSERT_EQ(gEmitterSystem.NumGroups(), 1u);
    // The effect gives out no pointer to its burst, so the test takes it from the system's list,
    // where it is the only group.
    EmitterGroup *burst = gEmitterSystem.Groups().GetHead();
    EXPECT_TRUE(burst->IsAutoUpdate());
    EXPECT_TRUE(burst->IsFlagSet(FORCED_ALL_TO_ONESHOT) && burst->IsFlagSet(CAR_EFFECT));
    EXPECT_FLOAT_EQ(burst->GetIntensity(), 0.75f);
    effect.Fire(nullptr, Attrib::StringToKey("no_such_group"), 1.0f);
    EXPECT_EQ(gEmitterSystem.NumGroups(), 1u);
}

// A scratch frame buffer: what the flare pass takes from it is the frame memory it used.
class FlarePass : public VehicleConnTest
{
  protected:
    void SetUp() override
    {
        // The base fixture goes first, so that the engine start-up there uses the ordinary frame
        // buffer and only the flare passes write to the scratch one.
        VehicleConnTest::SetUp();
        savedPos = CurrentBufferPos, savedEnd = CurrentBufferEnd;
        CurrentBufferPos = frame.data(), CurrentBufferEnd = frame.data() + frame.size();
        previous = HostGXSetBackend(&HostGXNullBackend()); // reflections draw the headlight beam
    }
    void TearDown() override
    {
        // Undone in the reverse order, with the global frame pointers put back before the base
        // fixture takes the cars and views down.
        HostGXSetBackend(previous);
        CurrentBufferPos = savedPos, CurrentBufferEnd = savedEnd;
        VehicleConnTest::TearDown();
    }
    long Taken() const { return CurrentBufferPos - frame.data(); }
    // Rewinds the frame memory first, so each result is the use of that pass alone and passes can
    // be compared with each other.
    long Pass(EVIEW_ID view, int reflection = 0)
    {
        CurrentBufferPos = frame.data();
        VehicleRenderConn::RenderFlares(eGetView(view), reflection, 0);
        return Taken();
    }

    // Ample room: with 64-byte matrices and 16-byte vectors the largest trail pass below takes 64
    // + 24 * 80 = 1984 of the 65536 bytes.
    alignas(16) std::array<unsigned char, 1 << 16> frame{};
    unsigned char *savedPos = nullptr, *savedEnd = nullptr;
    HostGXBackend *previous = nullptr;
};

// Each RenderFlaresOnCar call takes one matrix of frame memory; each trail copy a vector more.
constexpr long kFlareCall = sizeof(bMatrix4), kTrailCopy = sizeof(bVector4) + sizeof(bMatrix4);

// The ring in the render info holds the last three positions and matrices, and matrixIndex is the
// entry written last, -1 while there is none. Both player views write to the same ring.
TEST_F(FlarePass, TheRingRemembersPlayerViewsOnlyAndWrapsAfterThree)
{
    VehicleRenderConnFake *c = Drawable(5);
    CarRenderInfo *info = c->GetRenderInfo();
    VehicleRenderConnFake *hidden = Make(6);
    hidden->SetLoading();
    hidden->OnLoaded(new CarRenderInfo(&ride)); // loaded but never updated: not drawn

    // One car's worth of memory also proves that the second, never updated car took nothing.
    EXPECT_EQ(Pass(EVIEW_ENVMAP0F), kFlareCall);
    Pass(EVIEW_PLAYER1, 1);
    EXPECT_EQ(info->matrixIndex, -1) << "environment maps and reflections leave the ring alone";
    EXPECT_EQ(hidden->GetRenderInfo()->matrixIndex, -1);

    std::vector<int> indices;
    for (int frameNo = 0; frameNo < 4; ++frameNo)
    {
        Place(5, bVector3(static_cast<float>(frameNo), 0, 0));
        Pass(frameNo % 2 == 0 ? EVIEW_PLAYER1 : EVIEW_PLAYER2);
        indices.push_back(info->matrixIndex);
    }
    // The fourth pass wraps to entry 0 and overwrites x = 0 with x = 3, so the entries then hold
    // 3, 1 and 2.
    EXPECT_EQ(indices, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(info->LastFewPositions[0].x, 3.0f);
    EXPECT_EQ(info->LastFewPositions[2].x, 2.0f);
    EXPECT_EQ(info->LastFewMatrices[1].v3.x, 1.0f);
}

// A trail needs nitrous, enough speed, a pass that isn't a reflection and at least one remembered
// position. Each condition is taken away in turn, and the memory used shows whether copies were
// drawn.
TEST_F(FlarePass, NitrousTrailsItsBrakeLightsAlongTheRingWhenMoving)
{
    VehicleRenderConnFake *c = Drawable(5);
    CarRenderInfo *info = c->GetRenderInfo();
    info->NOSstate = 1;
    Body(5)->velocity = bVector3(3, 0, 0);
    EXPECT_EQ(Pass(EVIEW_ENVMAP0F), kFlareCall) << "nothing remembered yet: no trail";

    // This pass writes its own ring entry before the trail is drawn, and one entry is enough for
    // the full three steps of copies.
    EXPECT_EQ(Pass(EVIEW_PLAYER1), kFlareCall + 3 * 8 * kTrailCopy);
    FlareDiv = 2;
    EXPECT_EQ(Pass(EVIEW_ENVMAP0F), kFlareCall + 3 * 2 * kTrailCopy) << "any view once remembered";
    // Measured against the same pass without nitrous rather than against kFlareCall, so the check
    // doesn't depend on what else a reflection takes.
    const long reflected = Pass(EVIEW_PLAYER1, 1);
    info->NOSstate = 0;
    EXPECT_EQ(Pass(EVIEW_PLAYER1, 1), reflected) << "not in reflections";
    info->NOSstate = 1;
    // The speed is the length of the vector: the root of 0.0225 + 0.01 is about 0.18.
    Body(5)->velocity = bVector3(0.15f, 0.1f, 0);
    EXPECT_EQ(Pass(EVIEW_PLAYER1), kFlareCall) << "0.18 m/s is too slow";
    info->NOSstate = 0;
    Body(5)->velocity = bVector3(30, 0, 0);
    EXPECT_EQ(Pass(EVIEW_PLAYER1), kFlareCall);

    // Out of frame memory part way: copies are skipped, the pass still ends.
    info->NOSstate = 1;
    CurrentBufferPos = frame.data();
    // Room for the car's matrix, one full copy and 8 bytes. The second copy fails at its 16-byte
    // vector, so the total stops at 64 + 80 = 144 bytes with no half-made copy.
    CurrentBufferEnd = frame.data() + kFlareCall + kTrailCopy + 8;
    FrameMallocFailed = 0;
    VehicleRenderConn::RenderFlares(eGetView(EVIEW_PLAYER1), 0, 0);
    EXPECT_EQ(Taken(), kFlareCall + kTrailCopy);
    EXPECT_EQ(FrameMallocFailed, 1);
    // These counters are global and the fixture doesn't save them, so the provoked failure is
    // cleared here for later tests.
    FrameMallocFailed = 0;
    FrameMallocFailAmount = 0;
}

// Both movers follow car 5 and differ only in RenderCarPOV. The second is declared while the first
// still exists, so the result also shows that the newest mover decides.
TEST_F(FlarePass, ACameraInsideItsOwnCarSkipsThatCarsFlares)
{
    Drawable(5);
    AnchoredMover inside(5, false);
    EXPECT_EQ(Pass(EVIEW_PLAYER1), 0);
    AnchoredMover outside(5, true); // now the head of the list
    EXPECT_EQ(Pass(EVIEW_PLAYER1), kFlareCall);
}

// Loading through the car loader, with RACER00 skinned.
class VehicleConnLoading : public testsupport::CarLoaderTest
{
  protected:
    void SetUp() override
    {
        // What is made once and kept (the car render pools, the small-object allocator's block for
        // connections) is made first, so that it does not split the track pool's room.
        eInitModels();
        InitCarRender();
        std::make_unique<VehicleRenderConnFake>(CARTYPE_NONE).reset();
        testsupport::CarLoaderTest::SetUp();
        vault = std::make_unique<testsupport::CarVault>(std::vector<testsupport::CarDesc>{}, &Attributes);
        ASSERT_TRUE(vault->IsLoaded());
        // A precondition of the slot tests: a car type without skin attributes gets slot 0, and
        // every expectation about slots would fail for the wrong reason.
        ASSERT_TRUE(CarInfo_IsSkinned(CARTYPE_RACER00));
        CarTypeInfoArray[CARTYPE_RACER00].Skinnable = 1; // the record lets a composited skin be named
        WorldConn::InitServices();
        savedSlots = VehicleRenderConn::mOpenSkinSlots;
        savedVinyls = UsePrecompositeVinyls;
    }
    void TearDown() override
    {
        // Closing the connections gives their loads back to the car loader, so it has to happen
        // before the base fixture is taken down.
        conns.clear();
        WorldConn::RestoreServices();
        vault.reset();
        VehicleRenderConn::mOpenSkinSlots = savedSlots;
        UsePrecompositeVinyls = savedVinyls;
        testsupport::CarLoaderTest::TearDown();
    }
    // Returns with the load started but not finished. It uses EXPECT because ASSERT needs a
    // function that returns void.
    VehicleRenderConnFake *Loading(unsigned int worldID, CarType type = CARTYPE_RACER00)
    {
        conns.push_back(std::make_unique<VehicleRenderConnFake>(type));
        EXPECT_TRUE(conns.back()->Load(worldID, CarRenderUsage_AIRacer, false, nullptr));
        return conns.back().get();
    }

    std::unique_ptr<testsupport::CarVault> vault;
    std::vector<std::unique_ptr<VehicleRenderConnFake>> conns;
    uint32_t savedSlots = 0;
    int savedVinyls = 0;
};

// In mOpenSkinSlots a set bit is a free slot, with bit 0 for slot 1. Composited skins share slots
// 1 to 4, and the lowest free one is taken: after a gives back slot 1, the next cars get 1, 3 and
// 4, and the one after that gets 0, meaning no slot. Running out isn't an error, as the load still
// succeeds.
TEST_F(VehicleConnLoading, SkinnedCarsTakeTheLowestFreeSlotAndAFifthGetsNone)
{
    VehicleRenderConnFake *a = Loading(1);
    VehicleRenderConnFake *b = Loading(2);
    EXPECT_EQ(a->GetSkinSlot(), 1);
    EXPECT_EQ(b->GetSkinSlot(), 2);
    EXPECT_EQ(a->GetRideInfo()->GetCompositeSkinNameHash(), bStringHash("DUMMY_SKIN1"));
    EXPECT_EQ(a->GetRideInfo()->SkinType, SKIN_COMPOSITE);
    a->Unload();
    EXPECT_EQ(a->GetSkinSlot(), 0);
    EXPECT_EQ(Loading(3)->GetSkinSlot(), 1) << "the slot given back is taken again";
    EXPECT_EQ(Loading(4)->GetSkinSlot(), 3);
    EXPECT_EQ(Loading(5)->GetSkinSlot(), 4);
    VehicleRenderConnFake *fifth = Loading(6);
    EXPECT_EQ(fifth->GetSkinSlot(), 0) << "four skinned cars hold every slot";
    EXPECT_FALSE(fifth->GetRideInfo()->IsUsingCompositeSkin()) << "the stock skin";
    // Twelve free slots are 0xFFF; taking the lowest four clears 0xF.
    EXPECT_EQ(VehicleRenderConn::mOpenSkinSlots, 0xFF0u);
    EXPECT_EQ(Loading(7, CARTYPE_RACER02)->GetSkinSlot(), 0) << "not a skinned type";

    conns.clear();
    EXPECT_EQ(VehicleRenderConn::mOpenSkinSlots, 0xFFFu) << "closing gives every slot back";
    UsePrecompositeVinyls = 1;
    VehicleRenderConnFake *pre = Loading(8);
    // Slots 1 to 4 are free again at this point, yet precomposited skins begin after them.
    EXPECT_EQ(pre->GetSkinSlot(), 5);
    EXPECT_EQ(pre->GetRideInfo()->SkinType, SKIN_PRECOMPOSITE);
}

// The loader doesn't call the connection. UpdateLoading asks for each load's progress, so calling
// it too early changes nothing and a finished load goes unnoticed until the next call.
TEST_F(VehicleConnLoading, AFinishedLoadReachesItsConnectionThroughUpdateLoading)
{
    VehicleRenderConnFake *c = Loading(9, CARTYPE_RACER02);
    EXPECT_EQ(c->GetState(), VehicleRenderConn::S_Loading);
    EXPECT_GT(c->GetRideInfo()->GetCarLoaderHandle(), 0);
    EXPECT_EQ(c->GetRideInfo()->InstanceIndex, 0);
    EXPECT_NE(c->GetRideInfo()->GetPart(CARSLOTID_BODY), nullptr) << "stock parts";
    VehicleRenderConn::UpdateLoading();
    EXPECT_EQ(c->GetState(), VehicleRenderConn::S_Loading) << "waits for the loader";
    ASSERT_TRUE(LoadAll());
    VehicleRenderConn::UpdateLoading();
    EXPECT_EQ(c->GetState(), VehicleRenderConn::S_Loaded);
    ASSERT_NE(c->GetRenderInfo(), nullptr);
    EXPECT_EQ(c->GetRenderInfo()->pRideInfo, c->GetRideInfo());
    EXPECT_EQ(c->OnStatusCheck(), Sim::CONNSTATUS_READY);
    // Copied along with the user count before Unload, because the ride info that holds the handle
    // is gone afterwards.
    const int handle = c->GetRideInfo()->GetCarLoaderHandle();
    ASSERT_NE(TheCarLoader.FindLoadedRideInfo(handle), nullptr);
    const int users = TheCarLoader.FindLoadedRideInfo(handle)->NumInstances;
    c->Unload();
    EXPECT_EQ(c->GetRideInfo(), nullptr);
    // Looked up again because the loader may drop the record with its last user; both outcomes
    // count as given back.
    LoadedRideInfo *record = TheCarLoader.FindLoadedRideInfo(handle);
    EXPECT_TRUE(record == nullptr || record->NumInstances == users - 1) << "the handle went back";
}
} // namespace

namespace
{
// Installed parts are laid over the stock ones slot by slot, so one index that names no part
// leaves its slot at stock and doesn't spoil the rest. Loading isn't used here because it passes
// no record.
TEST_F(VehicleConnLoading, ACustomizationInstallsItsPartsOverTheStockOnes)
{
    FECustomizationRecord record;
    record.Default();
    record.InstalledPartIndices[CARSLOTID_FRONT_WHEEL] = static_cast<int16_t>(CarPartDB.GetPartIndex(Part("WHEEL_5")));
    record.InstalledPartIndices[CARSLOTID_BODY] = 30000; // no such part: the stock body stays
    conns.push_back(std::make_unique<VehicleRenderConnFake>(CARTYPE_RACER02));
    VehicleRenderConnFake *c = conns.back().get();
    ASSERT_TRUE(c->Load(4, CarRenderUsage_AIRacer, false, &record));
    EXPECT_EQ(c->GetRideInfo()->GetPart(CARSLOTID_FRONT_WHEEL), Part("WHEEL_5"));
    EXPECT_TRUE(c->GetRideInfo()->IsPartEnabled(CARSLOTID_FRONT_WHEEL));
    EXPECT_EQ(c->GetRideInfo()->GetPart(CARSLOTID_BODY), Part("RACER02_BODY"));
}

// The first load must be released before the second takes its resources. In the other order the
// second would find slot 1 occupied and get slot 2, and the mask would end as 0xFFD instead of
// 0xFFE.
TEST_F(VehicleConnLoading, LoadingAgainWhileLoadingGivesTheFirstLoadBack)
{
    VehicleRenderConnFake *c = Loading(1);
    const int first = c->GetRideInfo()->GetCarLoaderHandle();
    ASSERT_TRUE(c->Load(2, CarRenderUsage_AIRacer, false, nullptr));
    EXPECT_EQ(c->GetSkinSlot(), 1) << "the first load's slot was given back and taken again";
    EXPECT_EQ(VehicleRenderConn::mOpenSkinSlots, 0xFFEu);
    EXPECT_NE(c->GetRideInfo()->GetCarLoaderHandle(), first);
    LoadedRideInfo *old = TheCarLoader.FindLoadedRideInfo(first);
    EXPECT_TRUE(old == nullptr || old->NumInstances == 0) << "the first handle was unloaded";
    EXPECT_EQ(c->GetWorldID(), 2u);
    EXPECT_EQ(WorldConn::_Server->mBodies.count(1), 0u) << "the first body's lock went";
}
} // namespace
