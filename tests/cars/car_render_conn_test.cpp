/*
 * Runs a car's render connection through timed updates and checks the steering, body motion,
 * effects and flags that come out. In the CarConn fixture, Start loads a written car pack and
 * vault and builds the connection; a test then sets visibility and body motion and calls Step,
 * whose callback fills the service packet through CarClient before the getters are read. The
 * connection must go before the vault and car data it was built from. CarConnPicture instead opens
 * a car through the factory, draws 120 frames and judges the pixels.
 */
#include "cars/car_render_conn.h"

#include "attrib/attrib_key.h"
#include "base/bmath.h"
#include "base/string_hash.h"
#include "cars/car_info.h"
#include "cars/car_part_names.h"
#include "cars/cars_startup.h"
#include "cars/ride_info.h"
#include "main/game_flow.h"
#include "render/models.h"
#include "render/render_conn.h"
#include "render/texture.h"
#include "base/memory_pool.h"
#include "base/slot_pool.h"
#include "camera/camera.h"
#include "host/gx_png.h"
#include "render/display_frame.h"
#include "render/eview.h"
#include "render/frame_memory.h"
#include "render/mesh_buckets.h"
#include "render/pixel_shading.h"
#include "render/render_maths.h"
#include "render/vertex_shading.h"
#include "sim/sim_object.h"
#include "support/car_writer.h"
#include "support/emitter_writer.h"
#include "support/gx_draw_fixture.h"
#include "support/mesh_writer.h"
#include "support/render_writer.h"
#include "support/sim_client_fake.h"
#include "support/scratch_folder.h"
#include "support/string_pool_hold.h"
#include "support/vault_writer.h"
#include "support/view_fixture.h"
#include "track/world_conn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{
using namespace testsupport;

// World body ID shared by SetUp, which locks the body, and Start, which puts it in the open
// packet. If the two differed, Drive would move a body the connection does not follow.
constexpr unsigned int kCar = 7;
constexpr float kDeg = 0.017453f;
constexpr unsigned int kSpokeCountKey = 0x1B0EA1A9u;

// The render attributes a test gives the car; what it leaves at 0 is not written.
struct Tuning
{
    float maxTireSteer = 0, steerSpeed = 0, roadNoise = 0, shiftSpeed = 0, shiftAngle = 0, wheelWell = 0;
    // Unlike the floats above, these three go into the vault even when they are zero.
    CarBodyMotion roll = {}, squat = {}, dive = {};
    bool damageEffect = false, deathEffect = false;
};

std::vector<uint8_t> EcarVault(const Tuning &t)
{
    VaultSchema schema;
    schema.AddCommonTypes();
    schema.Type("CarBodyMotion", sizeof(CarBodyMotion));
    schema.Class("emittergroup").Field("Dummy", "float");
    ClassDesc &ecar = schema.Class("ecar");
    ecar.Array("TireOffsets", "UMath::Vector4").Field("DamageEffect", "Attrib::RefSpec");
    ecar.Field("DeathEffect", "Attrib::RefSpec");
    for (const char *name : {"BodyRoll", "BodySquat", "BodyDive"})
        ecar.Field(name, "CarBodyMotion");
    for (const char *name : {"MaxTireSteer", "SteerSpeed", "RoadNoise", "ShiftSpeed", "ShiftAngle", "WheelWell"})
        ecar.Field(name, "float");
    VaultDesc db("db");
    db.ExportDatabase().ExportClass("emittergroup").ExportClass("ecar");
    db.Collection("emittergroup", "smoke").Set("Dummy", 1.0f);
    db.Collection("emittergroup", "fire").Set("Dummy", 1.0f);
    CollectionDesc &car = db.Collection("ecar", "racer00");
    // Wheels 1.3 m ahead and behind, 0.8 m to the sides, radius 0.3 m.
    car.SetArray("TireOffsets", {AttribValue::Of(UMath::Vector4{1.3f, 0.8f, 0.3f, 0.3f}),
                                 AttribValue::Of(UMath::Vector4{1.3f, -0.8f, 0.3f, 0.3f}),
                                 AttribValue::Of(UMath::Vector4{-1.3f, -0.8f, 0.3f, 0.3f}),
                                 AttribValue::Of(UMath::Vector4{-1.3f, 0.8f, 0.3f, 0.3f})});
    const struct
    {
        const char *name;
        float value;
    } floats[] = {{"MaxTireSteer", t.maxTireSteer}, {"SteerSpeed", t.steerSpeed}, {"RoadNoise", t.roadNoise},
                  {"ShiftSpeed", t.shiftSpeed},     {"ShiftAngle", t.shiftAngle}, {"WheelWell", t.wheelWell}};
    // A zero is left out, so the attribute is absent from the car's collection and not present
    // with the value 0.
    for (const auto &f : floats)
        if (f.value != 0.0f)
            car.Set(f.name, f.value);
    car.Set("BodyRoll", AttribValue::Of(t.roll)).Set("BodySquat", AttribValue::Of(t.squat));
    car.Set("BodyDive", AttribValue::Of(t.dive));
    if (t.damageEffect)
        car.Set("DamageEffect", AttribValue::Ref("emittergroup", "smoke"));
    if (t.deathEffect)
        car.Set("DeathEffect", AttribValue::Ref("emittergroup", "fire"));
    return BuildVaultPack(schema, {db});
}

// A car simulation that answers every car service request with the test's values.
class CarClient : public Sim::Object
{
  public:
    CarClient() : Sim::Object(0) {}
    // Returning false refuses the request, which the animation test uses to get the car hidden.
    // The cast comes after the type check, so a packet of another kind is not read as a car
    // packet.
    bool OnService(HSIMSERVICE__ *, Sim::Packet *packet) override
    {
        if (!answering || packet == nullptr || packet->Type() != RenderConn::Pkt_Car_Service::SType())
            return false;
        auto &car = *static_cast<RenderConn::Pkt_Car_Service *>(packet);
        // Taken before the callback runs, so a callback that writes mInView cannot change what the
        // test sees as the connection's own report.
        lastInView = car.mInView;
        // Without a callback the request still counts as answered and the packet goes back with
        // the values it came with; Step(dt, nullptr) relies on this.
        if (answer)
            answer(car);
        return true;
    }
    bool answering = true;
    bool lastInView = false;
    // The callback stays here after Step returns, so a later direct OnFetch on an answering client
    // runs it again. One that captures a loop's locals by reference must be replaced before an
    // update that follows their end.
    std::function<void(RenderConn::Pkt_Car_Service &)> answer;
};

// The connection with its steps and its visibility state in reach of the tests.
class Probe : public CarRenderConn
{
  public:
    Probe(Sim::IServiceable *client, const RenderConn::Pkt_Car_Open &open)
        : CarRenderConn(Sim::ConnectionData{client, nullptr, UCrc32()}, CARTYPE_RACER00, open)
    {
    }
    // Seen in the latest render frame, the nearest camera d m away.
    void SetSeen(float d) { mLastRenderFrame = mLastVisibleFrame = 5, mDistanceToView = d; }
    void SetShifting(float s) { mShifting = s; }
    void SetAnimTime(float t) { mAnimTime = t; }
    void AddEngineEffect() { mEngineEffects.AddTail(new Effect(nullptr)); }
    using CarRenderConn::Update;
};

// RACER00 with a body and a five-spoke front wheel, a world server holding the car's body, and
// the car's connection made directly on a client that answers (loaded once a test calls Start).
class CarConn : public testing::Test
{
  protected:
    void SetUp() override
    {
        flowState = TheGameFlowManager.CurrentGameFlowState;
        TheGameFlowManager.CurrentGameFlowState = GAMEFLOW_STATE_RACING;
        eInitTextures();
        eInitModels();
        strings.Open();
        InitCarRender();
        WorldConn::InitServices();
        body = WorldConn::_Server->LockID(kCar);
        bIdentity(&body->matrix);
        // The body stands at height 0 with an identity rotation, so forward is the world's x axis
        // and the wheel-well test can read the lift straight from the matrix's z.
        body->matrix.v3 = bVector4(100, 50, 0, 1);
    }
    void TearDown() override
    {
        // Goes first, while the client, the world body, the vault and the car parts still exist.
        // If the test stopped before the connection was made, this does nothing.
        conn.reset();
        WorldConn::_Server->UnlockID(kCar);
        WorldConn::RestoreServices();
        // The engine effects' groups leave the emitter system their vault's attribute wrappers,
        // which would outlive the vault.
        testsupport::ResetEmitterSystem();
        vault.reset();
        data.reset();
        strings.Close();
        TheGameFlowManager.CurrentGameFlowState = flowState;
    }
    // The order is fixed: the connection needs the car data and the vault loaded, and the render
    // info needs the wheel already in the ride. A second call in one test needs conn, vault and
    // data reset first. An ASSERT_ in here ends Start, not the test that called it.
    void Start(const Tuning &t = Tuning(), int spokes = 5, bool wheel = true)
    {
        CarPartPackDesc pack;
        pack.parts.emplace_back("RACER00", "RACER00_BODY", CARPARTID_BODY);
        CarPartDesc rim("RACER00", "RACER00_RIM", CARPARTID_WHEEL);
        rim.attributes = {CarPartAttribDesc{kSpokeCountKey, static_cast<uint32_t>(spokes), ""}};
        rim.hasAttributeTable = true;
        if (wheel)
            pack.parts.push_back(rim);
        ChunkWriter w;
        WriteCarTypeChunk(w, DefaultCarTypes());
        WriteSlotTypeChunk(w);
        WriteCarPartPack(w, pack);
        data = std::make_unique<CarDataChunks>(w.Bytes());
        ASSERT_TRUE(data->IsVerified());
        vault = std::make_unique<PackLoader>(EcarVault(t));
        ASSERT_NE(vault->Load("db"), nullptr);
        RenderConn::Pkt_Car_Open open(bStringHash("RACER00"), kCar, CarRenderUsage_Player, nullptr, 0, true);
        conn.reset(new Probe(&client, open));
        ASSERT_NE(conn, nullptr);
        RideInfo *ride = conn->GetRideInfo();
        ASSERT_NE(ride, nullptr);
        if (wheel)
            ride->SetPart(CARSLOTID_FRONT_WHEEL,
                          CarPartDB.NewGetFirstCarPart(CARTYPE_RACER00, CARSLOTID_FRONT_WHEEL,
                                                       bStringHash("RACER00_RIM"), -1),
                          false);
        // The render info is handed over to the connection; the fixture keeps no pointer to it and
        // does not delete it.
        conn->OnLoaded(new CarRenderInfo(ride));
        ASSERT_TRUE(conn->CanUpdate());
    }
    // One answered update of dt s with the packet the test fills.
    void Step(float dt, const std::function<void(RenderConn::Pkt_Car_Service &)> &fill)
    {
        // Must be set first: OnFetch asks the client during the call, so a callback set afterwards
        // would miss this update.
        client.answer = fill;
        conn->OnFetch(dt);
    }
    // Changes the world body alone; the connection picks the motion up at the next Step. With the
    // identity matrix accelX acts along the car and accelY across it, so braking at 1 g is accelX
    // = -9.8.
    void Drive(float speed, float accelX, float accelY)
    {
        body->velocity = bVector3(speed, 0, 0);
        body->acceleration = bVector3(accelX, accelY, 0);
    }

    GameFlowState flowState = GAMEFLOW_STATE_NONE;
    SharedStringPoolHold strings;
    std::unique_ptr<CarDataChunks> data;
    std::unique_ptr<PackLoader> vault;
    WorldConn::Server::Body *body = nullptr;
    CarClient client;
    // Declared after the client so that it is destroyed before it, even without the reset in
    // TearDown.
    std::unique_ptr<Probe> conn;
};

TEST_F(CarConn, TheFactoryMakesCarConnectionsForKnownModelsOnly)
{
    Start();
    SimClientFake sim;
    // ID 9 keeps clear of the fixture's own connection under 7. The refused open must leave
    // nothing registered, since the known model is opened under the same ID right after.
    RenderConn::Pkt_Car_Open unknown(bStringHash("NOSUCHCAR"), 9, CarRenderUsage_AIRacer, nullptr, 0, true);
    EXPECT_EQ(sim.Open(unknown), nullptr);
    EXPECT_EQ(VehicleRenderConn::Find(9), nullptr);
    RenderConn::Pkt_Car_Open known(bStringHash("RACER00"), 9, CarRenderUsage_AIRacer, nullptr, 0, true);
    HSIMSERVICE__ *service = sim.Open(known);
    ASSERT_NE(service, nullptr);
    auto *made = dynamic_cast<CarRenderConn *>(VehicleRenderConn::Find(9));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetFlags() & CarRenderConn::CF_ISPLAYER, 0u);
    EXPECT_NE(conn->GetFlags() & CarRenderConn::CF_ISPLAYER, 0u);
    sim.Close(service);
    EXPECT_EQ(VehicleRenderConn::Find(9), nullptr);
}

// The limit is compared with the stored distance: a car 80 m away passes a limit of 80 and fails
// one of 79.99. Until it has been drawn, no distance helps.
TEST_F(CarConn, TheVisibilityTestIsInclusiveAndNeedsTheCarSeen)
{
    Start();
    EXPECT_FALSE(conn->TestVisibility(1e9f)) << "never drawn";
    conn->SetSeen(80.0f);
    EXPECT_TRUE(conn->TestVisibility(80.0f));
    EXPECT_FALSE(conn->TestVisibility(79.99f));
    // The report back to the simulation follows the same frames.
    Step(0.1f, nullptr);
    EXPECT_TRUE(client.lastInView);
}

TEST_F(CarConn, AnimationTimeWrapsAtTenAndAHideResetsIt)
{
    Start();
    // Three updates of 4 s add up to 12, which wraps to 2.
    for (int i = 0; i < 3; ++i)
        Step(4.0f, nullptr);
    EXPECT_NEAR(conn->GetAnimTime(), 2.0f, 1e-5f);
    EXPECT_NEAR(conn->GetRenderInfo()->AnimTime, 2.0f, 1e-5f);
    EXPECT_TRUE(conn->CanRender());

    client.answering = false;
    conn->OnFetch(0.5f);
    EXPECT_NE(conn->GetFlags() & CarRenderConn::CF_HIDDEN, 0u);
    EXPECT_EQ(conn->GetAnimTime(), 0.0f);
    EXPECT_FALSE(conn->CanRender());

    // One answered update brings the car back. Its time runs on from the reset 0, hence exactly
    // 0.5 and not 2.5.
    client.answering = true;
    Step(0.5f, nullptr);
    EXPECT_EQ(conn->GetFlags() & CarRenderConn::CF_HIDDEN, 0u);
    EXPECT_EQ(conn->GetAnimTime(), 0.5f);
    EXPECT_TRUE(conn->CanRender());
}

TEST_F(CarConn, DrawnSteeringFollowsAtSteerSpeedWithinTheLimit)
{
    Tuning t;
    t.steerSpeed = 90.0f; // deg/s: 9 degrees an update of 0.1 s
    t.maxTireSteer = 15.0f;
    Start(t);
    conn->SetSeen(10.0f);
    // The target of 20 degrees lies past the limit of 15. The first update moves 9 degrees, the
    // second would reach 18 and is cut to 15, the third stays there.
    const float expected[] = {9.0f, 15.0f, 15.0f};
    for (float e : expected)
    {
        Step(0.1f, [](RenderConn::Pkt_Car_Service &p) { p.mSteering[0] = p.mSteering[1] = 20.0f * kDeg; });
        EXPECT_NEAR(conn->GetSteering(0), e * kDeg, 1e-4f);
        EXPECT_NEAR(conn->GetSteering(1), e * kDeg, 1e-4f);
    }
    // Out of sight the wheels are drawn straight.
    conn->SetSeen(200.0f);
    // The return is immediate: easing back at 9 degrees an update would still leave 6.
    Step(0.1f, [](RenderConn::Pkt_Car_Service &p) { p.mSteering[0] = 20.0f * kDeg; });
    EXPECT_EQ(conn->GetSteering(0), 0.0f);
}

TEST_F(CarConn, ShiftPitchFallsByGearAndNeedsSpeed)
{
    Tuning t;
    t.shiftSpeed = 1.0f; // slow decay
    t.shiftAngle = 2.0f; // degrees
    Start(t);
    // The pitch loses 5 per cent with each gear above first: five gears up, 2 degrees become 2 *
    // 0.95^5, about 1.55. At 10 m/s or in neutral there is no pitch, and the shift itself is
    // dropped.
    struct Case
    {
        GearID gear;
        float speed;
        float pitch; // degrees
        bool keepsShifting;
    } cases[] = {{G_FIRST, 20.0f, 2.0f, true},
                 {static_cast<GearID>(G_FIRST + 5), 20.0f, 2.0f * std::pow(0.95f, 5.0f), true},
                 {G_FIRST, 10.0f, 0.0f, false},
                 {G_NEUTRAL, 20.0f, 0.0f, false}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(static_cast<int>(c.gear) * 100 + static_cast<int>(c.speed));
        conn->SetSeen(5.0f);
        Drive(c.speed, 0.5f * 9.8f, 0.0f); // half a g: full strength
        // Set anew for each case, because a slow or neutral case clears the shift state and a kept
        // one has decayed a little.
        conn->SetShifting(0.5f);           // the peak of the shift's swing
        Step(0.01f, [&](RenderConn::Pkt_Car_Service &p) { p.mGear = c.gear; });
        EXPECT_NEAR(conn->GetShiftPitchAngle(), c.pitch * kDeg, 1e-5f);
        EXPECT_EQ(conn->GetShifting() != 0.0f, c.keepsShifting);
    }
}

TEST_F(CarConn, ABlownFrontLeftTyreShakesTheBodyOnlyOneWay)
{
    Tuning t;
    t.roadNoise = 1.0f;
    Start(t);
    // The inequalities below also hold for a body that does not shake at all; this flag proves
    // that some pitch or roll was seen.
    bool moved = false;
    for (int n = 0; n < 40; ++n)
    {
        SCOPED_TRACE(n);
        conn->SetSeen(5.0f);
        Drive(10.0f, 0.0f, 0.0f);
        Step(0.037f, [](RenderConn::Pkt_Car_Service &p) {
            p.mGroundState = 0xF;
            p.mBlowOuts = 1;
        });
        const UMath::Vector3 &noise = conn->GetRoadNoise();
        EXPECT_LE(noise.y, 0.0f) << "pitch";
        EXPECT_LE(noise.x, 0.0f) << "roll";
        EXPECT_GE(noise.z, 0.0f) << "lift";
        moved = moved || noise.x < 0.0f || noise.y < 0.0f;
    }
    EXPECT_TRUE(moved);
}

TEST_F(CarConn, SpokeCountSetsTheSpinLimit)
{
    // A five-spoke wheel looks the same every 72 degrees, and the 35 expected is just under half
    // of that; a larger turn between frames would look like one backwards. 0xFB is -5 as a signed
    // byte and gives the same limit. A count of 0 and a missing wheel both fall to 17.
    struct Case
    {
        int spokes;
        bool wheel;
        float degrees;
    } cases[] = {{5, true, 35.0f}, {0xFB, true, 35.0f}, {0, true, 17.0f}, {5, false, 17.0f}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.spokes);
        Start(Tuning(), c.spokes, c.wheel);
        EXPECT_NEAR(conn->GetMaxWheelRenderDeltaAngle(), c.degrees * kDeg, 1e-4f);
        // Start builds a new set on each pass, so the old one goes first, in the order of
        // TearDown: connection, vault, car data.
        conn.reset();
        vault.reset();
        data.reset();
    }
}

TEST_F(CarConn, OnlyAPositiveWheelWellRaisesTheBody)
{
    for (float well : {0.0f, 10.0f})
    {
        SCOPED_TRACE(well);
        Tuning t;
        t.wheelWell = well; // inches: 0.254 m
        Start(t);
        conn->SetSeen(5.0f);
        // Tyres pushed 0.5 m up: their tops (0.3 + 0.5 + 0.3 m) are far above any well.
        Step(0.1f, [](RenderConn::Pkt_Car_Service &p) {
            for (float &c : p.mCompressions)
                c = 0.5f;
        });
        bMatrix4 m;
        conn->GetRenderMatrix(&m);
        if (well == 0.0f)
            EXPECT_FLOAT_EQ(m.v3.z, 0.0f);
        else
        {
            // The well is 10 inches, 0.254 m. With its top there, a tyre of radius 0.3 has its
            // centre at about -0.046 m, and the body must rise past 0.5 m to leave room for that.
            EXPECT_GT(m.v3.z, 0.5f);
            EXPECT_NEAR(conn->GetTireMatrix(0).v3.z + 0.3f, 0.254f, 1e-4f) << "the highest tyre fills the well";
        }
        conn.reset();
        vault.reset();
        data.reset();
    }
}

TEST_F(CarConn, EngineEffectsFollowHealth)
{
    const uint32_t smoke = Attrib::StringToKey("smoke"), fire = Attrib::StringToKey("fire");
    // Health of 0.5 or less gives smoke. At 0 fire takes its place if the car has a death effect,
    // otherwise smoke stays. 0.51 is just too healthy, and key 0 means the effect has no emitter
    // group.
    struct Case
    {
        float health;
        bool death;
        uint32_t key;
    } cases[] = {{0.5f, true, smoke}, {0.0f, true, fire}, {0.0f, false, smoke}, {0.51f, true, 0}, {1.0f, false, 0}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.health);
        Tuning t;
        t.damageEffect = true;
        t.deathEffect = c.death;
        Start(t);
        // The effect has to be in the list before Step, as its key is read from the list's head
        // after the update.
        conn->AddEngineEffect();
        conn->SetSeen(5.0f);
        Step(0.1f, [&](RenderConn::Pkt_Car_Service &p) { p.mHealth = c.health; });
        ASSERT_FALSE(conn->GetEngineEffects().IsEmpty());
        EXPECT_EQ(conn->GetEngineEffects().GetHead()->GetKey(), c.key);
        conn.reset();
        vault.reset();
        data.reset();
    }
}

TEST_F(CarConn, ShiftEventsSetTheShiftStateAndAMissShiftLastsOneUpdate)
{
    Start();
    conn->HandleEvent(VehicleRenderConn::E_UPSHIFT);
    EXPECT_EQ(conn->GetShifting(), 1.0f);
    conn->HandleEvent(VehicleRenderConn::E_DOWNSHIFT);
    EXPECT_EQ(conn->GetShifting(), -1.0f);
    // A perfect shift leaves the shift value alone, so the -1 of the downshift is still there.
    conn->HandleEvent(VehicleRenderConn::E_PERFECT_SHIFT);
    EXPECT_EQ(conn->GetShifting(), -1.0f);
    conn->HandleEvent(VehicleRenderConn::E_MISS_SHIFT);
    EXPECT_NE(conn->GetFlags() & CarRenderConn::CF_MISSSHIFT, 0u);
    // Out of sight the miss waits for an update that runs the effects.
    Step(0.1f, nullptr);
    EXPECT_NE(conn->GetFlags() & CarRenderConn::CF_MISSSHIFT, 0u);
    conn->SetSeen(5.0f);
    Step(0.1f, nullptr);
    EXPECT_EQ(conn->GetFlags() & CarRenderConn::CF_MISSSHIFT, 0u);
}

TEST_F(CarConn, ThePlayersContrailsNeedNitrousOrSpeed)
{
    Start();
    // No engine upgrade levels at all: the stock blow-off valve hisses.
    EXPECT_NE(conn->GetFlags() & CarRenderConn::CF_BLOWOFF, 0u);
    // 44 m/s itself is enough, 43.9 is not. The case without contrails follows one with them,
    // which shows that the state is worked out anew and does not stick.
    struct Case
    {
        bool nos;
        float speed; // m/s
        bool contrails;
    } cases[] = {{true, 0.0f, true}, {false, 43.9f, false}, {false, 44.0f, true}};
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.speed);
        Drive(c.speed, 0.0f, 0.0f);
        Step(0.1f, [&](RenderConn::Pkt_Car_Service &p) { p.mNos = c.nos; });
        EXPECT_EQ(conn->DoesContrails(), c.contrails);
    }
}

TEST_F(CarConn, BrakingAtOneGPitchesTheBodyVisibly)
{
    Tuning t;
    // The third value is so high that the full angle is reached in one 0.1 s update: 2 degrees a g
    // at 1 g give a pitch of 2, and the 1 g turn gives a roll of 3.
    t.dive = {2.0f, 1.0f, 1000.0f};  // 2 degrees a g up to 1 g, fast
    t.squat = {2.0f, 1.0f, 1000.0f};
    t.roll = {3.0f, 1.0f, 1000.0f};
    Start(t);
    conn->SetSeen(5.0f);
    Drive(20.0f, -9.8f, 9.8f); // braking at 1 g in a 1 g turn
    Step(0.1f, [](RenderConn::Pkt_Car_Service &p) { p.mExtraBodyPitch = p.mExtraBodyRoll = 1.0f; });
    EXPECT_NEAR(conn->GetExtraBodyPitch(), 2.0f * kDeg, 1e-4f);
    EXPECT_NEAR(conn->GetExtraBodyRoll(), 3.0f * kDeg, 1e-4f);
    // Below 1 m/s the body settles.
    Drive(0.5f, -9.8f, 9.8f);
    // Accelerations and packet are as before, so the drop from 2 and 3 degrees to exactly 0 comes
    // from the speed alone.
    Step(0.1f, [](RenderConn::Pkt_Car_Service &p) { p.mExtraBodyPitch = p.mExtraBodyRoll = 1.0f; });
    EXPECT_EQ(conn->GetExtraBodyPitch(), 0.0f);
    EXPECT_EQ(conn->GetExtraBodyRoll(), 0.0f);
}


// One car driven by the shared scripted client through the render services for 120 frames and
// drawn headless each frame: a body 30 by 16 and four 20-pixel wheels in EFB pixels (the
// fixture's orthographic projection), the body moving half a pixel a frame along x.
class CarConnPicture : public GXDrawPixels
{
  protected:
    void SetUp() override
    {
        GXDrawPixels::SetUp();
        // The base fixture can skip the test. Returning here leaves ready false, so TearDown
        // touches none of the state set below.
        if (IsSkipped())
            return;
        InitSlotPoolsEx();
        views.Save();
        flowState = TheGameFlowManager.GetState();
        TheGameFlowManager.SetState(GAMEFLOW_STATE_RACING);
        InitCarRender();
        ChunkWriter w;
        WriteCarTypeChunk(w, DefaultCarTypes());
        data = std::make_unique<CarDataChunks>(w.Bytes());
        ASSERT_TRUE(data->IsVerified());
        view = eGetView(EVIEW_PLAYER1);
        view->PlatInfo->WorldViewMatrix = eMathIdentityMatrix;
        // A zero normal with a large positive distance gives every point the same positive result,
        // so no plane cuts the car off.
        for (bVector4 &plane : view->PlatInfo->ClippingPlanes)
            plane = bVector4(0, 0, 0, 100000.0f);
        view->pCamera = &Player1Camera;
        view->H = 100.0f;
        // Frame memory is pointed at a block of the test's own, which the frame loop rewinds each
        // time. The old pointers must be back before TearDown frees the block.
        savedPos = CurrentBufferPos, savedEnd = CurrentBufferEnd;
        frame = static_cast<unsigned char *>(bMalloc(kFrameBytes, 0));
        CurrentBufferPos = frame, CurrentBufferEnd = frame + kFrameBytes;
        savedFrameCounter = eFrameCounter;
        eInitTextures();
        strings.Open();
        TexturePackDesc pack;
        pack.name = "CARPIX";
        pack.filename = "CARPIX.BIN";
        pack.textures = {SolidTexture("BODY_A", 8, 31, 0, 0), SolidTexture("WHEEL_A", 8, 0, 0, 31)};
        textures = std::make_unique<LoadedChunks>(TexturePackChunk(pack));
        vsVtxAttrFmt(0);
        vsReset(0);
        psReset(RESET_OPTION_DEFAULT);
        pTexPrev = nullptr;
        shadows = DrawCarShadow;
        DrawCarShadow = 0;
        WorldConn::InitServices();
        body = WorldConn::_Server->LockID(kCar);
        bIdentity(&body->matrix);
        // Set last, so TearDown undoes the setup only if it ran to its end.
        ready = true;
    }
    void TearDown() override
    {
        if (ready)
        {
            if (service != nullptr)
                sim.Close(service);
            WorldConn::_Server->UnlockID(kCar);
            WorldConn::RestoreServices();
            // The draw queue is emptied before the solids and textures it may still refer to are
            // freed.
            eFlushTextureBucketList();
            DrawCarShadow = shadows;
            solids.clear();
            textures.reset();
            strings.Close();
            CurrentBufferPos = savedPos, CurrentBufferEnd = savedEnd;
            eFrameCounter = savedFrameCounter;
            bFree(frame);
            data.reset();
            TheGameFlowManager.SetState(flowState);
            views.Restore();
            vsReset(0);
            psReset(RESET_OPTION_DEFAULT);
        }
        GXDrawPixels::TearDown();
    }
    // The meshes are held through unique_ptr, so a returned reference stays good when the vector
    // grows at the next call.
    MeshSolid &Square(const char *texture, float x0, float y0, float x1, float y1)
    {
        TextureInfo *info = GetTextureInfo(bStringHash(texture), 0, 0);
        EXPECT_NE(info, nullptr) << texture;
        const MeshSolidDesc d = SquareSolidDesc(info, x0, y0, x1, y1);
        solids.push_back(std::make_unique<MeshSolid>(d));
        return *solids.back();
    }
    // Opens the car through the factory and hands it its drawing as the car loader would.
    CarRenderConn *OpenCar()
    {
        RenderConn::Pkt_Car_Open open(bStringHash("RACER00"), kCar, CarRenderUsage_AIRacer, nullptr, 0, true);
        service = sim.Open(open);
        auto *car = dynamic_cast<CarRenderConn *>(VehicleRenderConn::Find(kCar));
        if (car == nullptr)
            return nullptr;
        RideInfo *ride = car->GetRideInfo();
        // The models below are made for level A alone, so the ride is held to that level at both
        // ends of its range.
        ride->mMinLodLevel = ride->mMaxLodLevel = ride->mMaxTireLodLevel = CARPART_LOD_A;
        for (int slot : {CARSLOTID_BODY, CARSLOTID_FRONT_WHEEL, CARSLOTID_REAR_WHEEL})
            ride->EnablePart(slot);
        auto *info = new CarRenderInfo(ride);
        // Gives a slot an eModel of its own from the car model pool. The front and rear wheels
        // share one solid but not one model, because the car frees its models itself.
        auto model = [&](int slot, MeshSolid &solid)
        {
            eModel *m = ::new (bMalloc(CarPartModelPool)) eModel(); // freed by the car, as its own
            m->Solid = solid.solid;
            info->mCarPartModels[slot][CARPART_LOD_A].SetModel(m);
        };
        model(CARSLOTID_BODY, Square("BODY_A", -15, -8, 15, 8));
        // This square starts at the origin instead of lying around it, so a wheel extends 20 units
        // towards positive x and y.
        MeshSolid &wheel = Square("WHEEL_A", 0, 0, 20, 20);
        model(CARSLOTID_FRONT_WHEEL, wheel);
        model(CARSLOTID_REAR_WHEEL, wheel);
        info->AABBMin = bVector3(-60, -20, 0), info->AABBMax = bVector3(60, 20, 2);
        car->OnLoaded(info);
        return car;
    }
    static bool Drawn(const std::vector<u8> &efb, int x, int y)
    {
        const u8 *p = At(efb, x, y);
        return p[0] > 16 || p[1] > 16 || p[2] > 16;
    }
    // A file that cannot be opened yields an empty string, which is why the test checks for that
    // before it compares.
    static std::string Slurp(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    static constexpr unsigned int kCar = 11;
    static constexpr int kFrameBytes = 65536;
    static constexpr float kStartX = 100.0f, kY = 150.0f, kStep = 0.5f; // EFB pixels
    bool ready = false;
    ViewTableState views;
    GameFlowState flowState = GAMEFLOW_STATE_NONE;
    std::unique_ptr<CarDataChunks> data;
    eView *view = nullptr;
    unsigned char *frame = nullptr, *savedPos = nullptr, *savedEnd = nullptr;
    int savedFrameCounter = 0;
    SharedStringPoolHold strings;
    std::unique_ptr<LoadedChunks> textures;
    std::vector<std::unique_ptr<MeshSolid>> solids;
    int shadows = 1;
    WorldConn::Server::Body *body = nullptr;
    SimClientFake sim;
    HSIMSERVICE__ *service = nullptr;
};

TEST_F(CarConnPicture, AScriptedCarMovesAcrossTheFrames)
{
    CarRenderConn *car = OpenCar();
    ASSERT_NE(car, nullptr);
    bool inView = false;
    float distance = 0.0f;
    // Both captured values are overwritten at each request, so after the loop they hold what the
    // connection reported in frame 120.
    sim.Script(RenderConn::Pkt_Car_Service::SType(), [&](Sim::Packet &p) {
        auto &car = static_cast<RenderConn::Pkt_Car_Service &>(p);
        inView = car.mInView, distance = car.mDistanceToView;
        car.mGroundState = 0xF;
        for (float &speed : car.mWheelSpeed)
            speed = 30.0f;
        car.mGear = G_FIRST;
    });
    // A folder of this process's own: test runs of other builds share the temporary directory.
    const ScratchFolder scratch("car_render_conn_picture");
    const std::string dir = scratch.Path();
    std::string error;
    ASSERT_TRUE(HostPNGCheckDir(dir, &error)) << error;
    std::vector<u8> first, last;
    // The order in the loop matters: body and camera move first, the services read them, then the
    // cleared buffer is drawn and flushed, and after that the pixels can be read.
    for (int f = 1; f <= 120; ++f)
    {
        eFrameCounter = f;
        // Frame 1 stands at 100 and frame 120 at 100 + 119 * 0.5 = 159.5.
        const float x = kStartX + kStep * static_cast<float>(f - 1);
        body->matrix.v3 = bVector4(x, kY, 0, 1);
        // The camera rides 5 units above the car: the same level of detail in every frame.
        *Player1Camera.GetPosition() = bVector3(x, kY, 5.0f);
        // Half a unit a frame at 60 frames a second is 30 units a second, so the velocity agrees
        // with the positions.
        body->velocity = bVector3(30.0f, 0, 0);
        RenderConn::UpdateServices(1.0f / 60.0f);
        CurrentBufferPos = frame; // a fresh frame's memory
        HostGXClearEFB();
        VehicleRenderConn::RenderAll(view, 0);
        eFlushTextureBucketList();
        if (f == 1 || f == 120)
        {
            std::vector<u8> &efb = f == 1 ? first : last;
            efb = ReadEFB();
            ASSERT_TRUE(HostPNGWrite(HostPNGFramePath(dir, static_cast<u32>(f)), kHostEFBWidth, kHostEFBHeight,
                                     efb.data(), &error))
                << error;
        }
    }
    EXPECT_EQ(sim.Requests(RenderConn::Pkt_Car_Service::SType()), 120u);
    EXPECT_TRUE(car->CanRender());
    // Drawn in player view 1 the frame before; no camera mover measured a distance.
    EXPECT_TRUE(inView);
    EXPECT_EQ(distance, 999999.0f);
    // 59.5 pixels along x: the tail's old place is empty, the nose is where nothing was.
    const int y = static_cast<int>(kY) + 4;
    // In frame 1 the body covers columns 85 to 115, in frame 120 columns 144.5 to 174.5. Column 88
    // is therefore drawn first and empty later, column 172 the other way round. Row 154 lies
    // inside the body's 142 to 158.
    EXPECT_TRUE(Drawn(first, 88, y));
    EXPECT_FALSE(Drawn(last, 88, y));
    EXPECT_FALSE(Drawn(first, 172, y));
    EXPECT_TRUE(Drawn(last, 172, y));
    const std::string a = Slurp(HostPNGFramePath(dir, 1)), b = Slurp(HostPNGFramePath(dir, 120));
    EXPECT_FALSE(a.empty());
    EXPECT_NE(a, b);
}
} // namespace
