/*
 * Checks what a vehicle's draw mechanic tells the render side, both in the packet that opens its
 * service and in the packet filled at each exchange. Tests create cars by name in a small world,
 * then find the connection a car opened by its world ID. They change damage, engine, suspension or
 * visibility, run a packet through that connection and compare its fields. Packets that start with
 * values of their own show which fields the car writes and which it leaves alone. The static
 * helpers are tested without a world.
 */
#include "vehicle/draw_car.h"

#include "base/string_hash.h"
#include "cars/car_part_names.h"
#include "physics/articulation.h"
#include "physics/idynamics_entity.h"
#include "physics/irbvehicle.h"
#include "physics/pvehicle.h"
#include "physics/rb_vehicle.h"
#include "physics/vehicle_fixture.h"
#include "render/display_frame.h"
#include "sim/isimable.h"
#include "sim/sim_effect.h"
#include "vehicle/draw_fixture.h"
#include "vehicle/isuspension.h"
#include "vehicle/suspension_spline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace draw_car_test
{

namespace
{
// Turns a wheel steer measured in turns into radians, and bounds the expected steering to half a
// turn either way.
constexpr float kPi = 3.14159265f;

class DrawCarTest : public ::testing::Test
{
  protected:
    // A fatal failure here makes googletest skip the test body but still run TearDown, so no test
    // works on a world that isn't ready.
    void SetUp() override
    {
        draw = std::make_unique<drawtest::DrawWorld>();
        ASSERT_TRUE(draw->world.IsReady());
    }

    void TearDown() override
    {
        // Cleared while the rest of DrawWorld still stands, since the reset destroys the world
        // member along with everything else.
        draw->world.Clear();
        draw.reset();
    }

    // Uses EXPECT because fatal assertions can't be used in a function that returns a value. A
    // failed creation therefore still returns null, and callers must check it before using the
    // car.
    PVehicle *Create(const char *name, const UMath::Vector3 &position = {0.0f, 0.6f, 0.0f})
    {
        PVehicle *car = draw->Create(name, position);
        EXPECT_NE(car, nullptr) << name;
        return car;
    }

    // T defaults to DrawCar, which covers the ordinary cars; the helicopter tests have to name
    // DrawHeli themselves.
    template <typename T = DrawCar>
    static T *DrawOf(const PVehicle *car)
    {
        return vehtest::BehaviorAs<T>(car, BEHAVIOR_MECHANIC_DRAW);
    }

    // Reaches the behaviour in one mechanic slot so that a test can set its fields directly. T has
    // to be the class that the car's description names for that slot.
    template <typename T>
    static T *Mechanic(const PVehicle *car, const Attrib::StringKey &mechanic)
    {
        return vehtest::BehaviorAs<T>(car, mechanic);
    }

    // Null when the car opened no service or has already closed it.
    static drawtest::RenderConnFake *Conn(const PVehicle *car)
    {
        return drawtest::RenderConnFake::Find(car->GetWorldID());
    }

    // Held by pointer so that the world is built in SetUp and destroyed in TearDown, not with the
    // fixture object.
    std::unique_ptr<drawtest::DrawWorld> draw;
};

// A car part name of this id, or null when the table has none.
UCrc32 PartNamed(int id)
{
    // Callers recognise a missing name by a hash value of zero, which is what they expect of a
    // default UCrc32.
    const char *name = GetCarPartNameFromID(id);
    return name != nullptr ? UCrc32(name) : UCrc32();
}
} // namespace

// The suspension counts rear-left before rear-right, while the slots go round the car. Wheels 0
// and 1 keep their numbers; wheel 2 (rear-left) goes to slot 3 and wheel 3 to slot 2.
TEST(DrawCar, WheelSlotsRunClockwiseFromFrontLeft)
{
    EXPECT_EQ(DrawCar::WheelSlot(0), 0u);
    EXPECT_EQ(DrawCar::WheelSlot(1), 1u);
    EXPECT_EQ(DrawCar::WheelSlot(2), 3u);
    EXPECT_EQ(DrawCar::WheelSlot(3), 2u);
}

// Only human and remote drivers have a usage of their own. A race car with a cop, traffic or no
// driver still counts as an AI racer.
TEST(DrawCar, RaceCarUsageFollowsTheDriver)
{
    EXPECT_EQ(DrawRaceCar::UsageFor(DRIVER_HUMAN), CarRenderUsage_Player);
    EXPECT_EQ(DrawRaceCar::UsageFor(DRIVER_REMOTE), CarRenderUsage_RemotePlayer);
    for (DriverClass other : {DRIVER_TRAFFIC, DRIVER_COP, DRIVER_RACER, DRIVER_NONE, DRIVER_NIS})
        EXPECT_EQ(DrawRaceCar::UsageFor(other), CarRenderUsage_AIRacer) << other;
}

TEST(DrawCar, EngineFractionsAreClampedAndNeedARange)
{
    struct Case
    {
        float value, min, max, expected;
    };
    // 3000 in 1000 to 7000 gives 2000 / 6000, one third. The last three ranges are empty, tiny and
    // reversed, and must give 0. For the tiny and reversed ones a plain clamped division would
    // give 1, so the zero shows that the range itself is rejected.
    for (const Case &c : {Case{3000.0f, 1000.0f, 7000.0f, 1.0f / 3.0f}, Case{9000.0f, 1000.0f, 7000.0f, 1.0f},
                          Case{500.0f, 1000.0f, 7000.0f, 0.0f}, Case{1000.0f, 1000.0f, 1000.0f, 0.0f},
                          Case{1.0f, 0.0f, 0.000001f, 0.0f}, Case{1.0f, 7000.0f, 1000.0f, 0.0f}})
        EXPECT_FLOAT_EQ(DrawPerformanceCar::RangeFraction(c.value, c.min, c.max), c.expected)
            << c.value << " " << c.min << " " << c.max;
}

TEST(DrawHeli, WashFadesFromFiveToThirtyMetres)
{
    struct Case
    {
        float altitude, strength;
    };
    // Between 5 and 30 metres the strength falls in a straight line: at 20 it is (30 - 20) / 25 =
    // 0.4. Below 5, even at a negative altitude, it stays at 1.
    for (const Case &c : {Case{-2.0f, 1.0f}, Case{5.0f, 1.0f}, Case{20.0f, 0.4f}, Case{30.0f, 0.0f}, Case{45.0f, 0.0f}})
        EXPECT_NEAR(DrawHeli::WashStrength(c.altitude), c.strength, 1e-6f) << c.altitude;
}

// The fake connection keeps a copy of the open packet, so what the car sent while being created
// can still be read here. The car's name is also its model name, hence the hash of c.car.
TEST_F(DrawCarTest, CarsOpenTheirRenderServiceWithTheirUsage)
{
    struct Case
    {
        const char *car;
        CarRenderUsage usage;
    };
    for (const Case &c : {Case{"traffic", CarRenderUsage_AITraffic}, Case{"cop", CarRenderUsage_AICop},
                          Case{"racer", CarRenderUsage_AIRacer}, Case{"nis", carRenderUsage_NISCar}})
    {
        PVehicle *car = Create(c.car);
        ASSERT_NE(car, nullptr);
        drawtest::RenderConnFake *conn = Conn(car);
        ASSERT_NE(conn, nullptr) << c.car;
        ASSERT_TRUE(conn->car.has_value());
        EXPECT_EQ(conn->car->mUsage, c.usage) << c.car;
        EXPECT_EQ(conn->car->mModelHash, bStringHash(c.car));
        EXPECT_EQ(conn->car->mPhysicsKey, car->GetAttributes().GetCollection());
        EXPECT_EQ(conn->car->mSpoolLoad, car->IsSpooled());
        EXPECT_EQ(conn->car->mCustomizations, car->GetCustomizations());
        EXPECT_TRUE(car->Find<IRenderable>()->IsRenderable());
        // Read before the delete, because the lookup afterwards needs the ID of a car that no
        // longer exists.
        const unsigned int worldID = car->GetWorldID();
        delete car;
        EXPECT_EQ(drawtest::RenderConnFake::Find(worldID), nullptr) << "closed with the car";
    }
}

// With no suspension the draw mechanic opens no service, so there is nothing to find by world ID
// and the car goes on reporting that it is loading.
TEST_F(DrawCarTest, CarWithoutSuspensionNeverBecomesRenderable)
{
    PVehicle *car = Create("bare");
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(DrawOf(car)->GetRenderService(), nullptr);
    EXPECT_EQ(Conn(car), nullptr);
    EXPECT_FALSE(car->Find<IRenderable>()->IsRenderable());
    EXPECT_TRUE(car->IsLoading());
}

// Hides are counted for each part. The first show leaves the count at 0, two hides make it 2, one
// show leaves 1 and the part stays hidden, and the last show brings it back to 0. Had the early
// show taken the count to -1, the part would already be visible at the first check.
TEST_F(DrawCarTest, PartStaysHiddenUntilEveryHideIsShown)
{
    PVehicle *car = Create("traffic");
    ASSERT_NE(car, nullptr);
    IModel *model = car->GetModel();
    const UCrc32 part = PartNamed(5);
    ASSERT_NE(part.GetValue(), 0u);
    model->ShowPart(part); // never hidden: nothing to take away
    EXPECT_TRUE(model->IsPartVisible(part));
    model->HidePart(part);
    model->HidePart(part);
    model->ShowPart(part);
    EXPECT_FALSE(model->IsPartVisible(part));
    EXPECT_EQ(DrawOf(car)->GetHideCount(part), 1);
    // The bit index in mPartState is the part's ID, and a set bit means hidden.
    drawtest::CarExchange hidden = drawtest::Exchange(Conn(car));
    ASSERT_TRUE(hidden.answered);
    EXPECT_TRUE(hidden.packet.mPartState.Test(5));
    model->ShowPart(part);
    EXPECT_TRUE(model->IsPartVisible(part));
    drawtest::CarExchange shown = drawtest::Exchange(Conn(car));
    EXPECT_FALSE(shown.packet.mPartState.Test(5));
}

TEST_F(DrawCarTest, PartNamesOutsideTheHideableIdsSetNoBit)
{
    PVehicle *car = Create("traffic");
    ASSERT_NE(car, nullptr);
    IModel *model = car->GetModel();
    // ID 0 has a name but no bit in the packet. Hiding it is still remembered by name, which is
    // why IsPartVisible is false for it below while every bit stays clear.
    const UCrc32 first = PartNamed(0);
    const UCrc32 beyond = PartNamed(76);
    model->HidePart(first);
    model->HidePart(UCrc32("NO_SUCH_PART"));
    // The table may have no name for ID 76, and then there is nothing to hide.
    if (beyond.GetValue() != 0)
        model->HidePart(beyond);
    drawtest::CarExchange exchange = drawtest::Exchange(Conn(car));
    ASSERT_TRUE(exchange.answered);
    // Goes through every bit, so a name that landed on a wrong bit would be caught as well.
    for (unsigned int bit = 0; bit < RenderConn::Pkt_Car_Service::kNumPartBits; ++bit)
        EXPECT_FALSE(exchange.packet.mPartState.Test(bit)) << bit;
    EXPECT_FALSE(model->IsPartVisible(first));

    // The repair forgets every hidden part.
    model->ReleaseChildModels();
    EXPECT_TRUE(model->IsPartVisible(first));
}

TEST_F(DrawCarTest, HiddenCarAnswersNoExchange)
{
    PVehicle *car = Create("traffic");
    ASSERT_NE(car, nullptr);
    // Puts the car in view first, so that the later false from InView must come from hiding it.
    drawtest::CarExchange seen = drawtest::Exchange(Conn(car), true, 30.0f);
    ASSERT_TRUE(seen.answered);
    const IRenderable *renderable = car->Find<IRenderable>();
    EXPECT_TRUE(renderable->InView());
    EXPECT_EQ(renderable->DistanceToView(), 30.0f);

    car->GetModel()->HideModel();
    EXPECT_FALSE(car->IsActive());
    EXPECT_TRUE(car->GetModel()->IsHidden());
    // Activating the car must not undo the hide; only showing the model does.
    car->Activate();
    EXPECT_TRUE(car->GetModel()->IsHidden()) << "hidden until the model is shown again";
    // Again asks with the car in view, yet the refused exchange must leave InView false.
    drawtest::CarExchange unseen = drawtest::Exchange(Conn(car), true, 30.0f);
    EXPECT_FALSE(unseen.answered);
    EXPECT_FALSE(renderable->InView());
}

TEST_F(DrawCarTest, PacketCarriesLightsDamageAndBodyMotion)
{
    PVehicle *car = Create("traffic");
    ASSERT_NE(car, nullptr);
    drawtest::TestDamage *damage = Mechanic<drawtest::TestDamage>(car, BEHAVIOR_MECHANIC_DAMAGE);
    ASSERT_NE(damage, nullptr);
    damage->health = 0.25f;
    damage->zones.Set(DamageZone::DZ_FRONT, 3);
    damage->broken = VehicleFX::LIGHT_RBRAKE;
    // Left head lamp, left signal and right brake are switched on, but the brake is broken. The
    // packet must then show the left head lamp, drop the brake, clear the render side's right head
    // lamp and keep its right front signal.
    car->GlareOn(
        static_cast<VehicleFX::ID>(VehicleFX::LIGHT_LHEAD | VehicleFX::LIGHT_LSIGNAL | VehicleFX::LIGHT_RBRAKE));
    // Built by hand instead of through Exchange, so that mLights can hold a value before the car
    // fills the packet.
    RenderConn::Pkt_Car_Service packet(true, 5.0f);
    packet.mLights = VehicleFX::LIGHT_RHEAD | VehicleFX::LIGHT_RFSIGNAL; // the render side's own
    ASSERT_TRUE(Conn(car)->Service(&packet));
    // Only single lamps are reported: the signals keep what the render side had.
    EXPECT_EQ(packet.mLights, static_cast<uint32_t>(VehicleFX::LIGHT_LHEAD | VehicleFX::LIGHT_RFSIGNAL));
    EXPECT_EQ(packet.mBrokenLights, static_cast<uint32_t>(VehicleFX::LIGHT_RBRAKE));
    EXPECT_EQ(packet.mHealth, 0.25f);
    EXPECT_EQ(packet.mDamageInfo.Get(DamageZone::DZ_FRONT), 3u);
    // 0.7 is the RENDER_MOTION that the traffic car's description sets on its chassis.
    EXPECT_FLOAT_EQ(packet.mExtraBodyRoll, 0.7f);
    EXPECT_FLOAT_EQ(packet.mExtraBodyPitch, 0.7f);
    EXPECT_FALSE(packet.mFlashing);
}

TEST_F(DrawCarTest, JoinedCarsShowNoExtraBodyMotion)
{
    PVehicle *tractor = Create("traffic", {0.0f, 0.6f, 6.0f});
    PVehicle *trailer = Create("traffic", {0.0f, 0.6f, 0.0f});
    ASSERT_TRUE(tractor != nullptr && trailer != nullptr);
    // A static_cast of null stays null, so the assertion after both casts also covers a failed
    // Find.
    Dynamics::IEntity *front = static_cast<Dynamics::IEntity *>(tractor->Find<IDynamicsEntity>());
    Dynamics::IEntity *back = static_cast<Dynamics::IEntity *>(trailer->Find<IDynamicsEntity>());
    ASSERT_TRUE(front != nullptr && back != nullptr);
    // The joint points meet: the tractor at z = 6 with -3 and the trailer at z = 0 with +3 both
    // give z = 3.
    Dynamics::Articulation::Create(front, {0.0f, 0.0f, -3.0f}, back, {0.0f, 0.0f, 3.0f},
                                   Dynamics::Articulation::JF_NONE);
    for (PVehicle *car : {tractor, trailer})
    {
        RenderConn::Pkt_Car_Service packet(true, 5.0f);
        // Starts above zero to show that a joined car writes the 0 itself instead of leaving the
        // field alone.
        packet.mExtraBodyRoll = 0.5f;
        ASSERT_TRUE(Conn(car)->Service(&packet));
        EXPECT_EQ(packet.mExtraBodyRoll, 0.0f);
        EXPECT_EQ(packet.mExtraBodyPitch, 0.0f);
    }
    // Releasing the joint from the trailer's end must bring the extra motion back.
    Dynamics::Articulation::Release(back);
    EXPECT_FLOAT_EQ(drawtest::Exchange(Conn(trailer)).packet.mExtraBodyRoll, 0.7f);
}

// Needs the "flash" car, whose rigid body is an RBVehicle, because the invulnerability state is
// set through IRBVehicle.
TEST_F(DrawCarTest, CarFlashesOnlyWhileInvulnerableFromAReset)
{
    PVehicle *car = Create("flash");
    ASSERT_NE(car, nullptr);
    IRBVehicle *body = car->Find<IRBVehicle>();
    ASSERT_NE(body, nullptr);
    struct Case
    {
        eInvulnerablitiy state;
        bool flashing;
    };
    for (const Case &c : {Case{INVULNERABLE_FROM_MANUAL_RESET, true}, Case{INVULNERABLE_FROM_RESET, true},
                          Case{INVULNERABLE_FROM_CONTROL_SWITCH, false}, Case{INVULNERABLE_FROM_PHYSICS_SWITCH, false},
                          Case{INVULNERABLE_NONE, false}})
    {
        body->SetInvulnerability(c.state, 5.0f);
        // Makes sure the state was accepted; otherwise a false mFlashing could simply mean that it
        // was never set.
        ASSERT_EQ(body->GetInvulnerability(), c.state);
        drawtest::CarExchange exchange = drawtest::Exchange(Conn(car));
        ASSERT_TRUE(exchange.answered);
        EXPECT_EQ(exchange.packet.mFlashing, c.flashing) << c.state;
    }
}

TEST_F(DrawCarTest, WheelsFillTheirSlots)
{
    PVehicle *car = Create("traffic");
    ASSERT_NE(car, nullptr);
    drawtest::TestDamage *damage = Mechanic<drawtest::TestDamage>(car, BEHAVIOR_MECHANIC_DAMAGE);
    ASSERT_NE(damage, nullptr);
    // One blown and one merely punctured tyre: only the blown one may set a bit in mBlowOuts.
    // Wheel 2 maps to slot 3, so the expected mask is 1 << 3, where an unmapped index would give 1
    // << 2.
    damage->tires[2] = TIRE_DAMAGE_BLOWN;
    damage->tires[1] = TIRE_DAMAGE_PUNCTURED;
    racertest::Input(car)->controls.fSteering = 0.5f;
    // Gives the suspension time to take up the steering and carry the car, so that the values
    // compared below come from a moving simulation.
    draw->world.Step(30);
    const ISuspension *suspension = car->Find<ISuspension>();
    ASSERT_NE(suspension, nullptr);
    RenderConn::Pkt_Car_Service packet(true, 5.0f);
    packet.mGroundState = 0xF0; // bits beyond the wheels stay the render side's
    ASSERT_TRUE(Conn(car)->Service(&packet));
    int onGround = 0xF0;
    for (unsigned int i = 0; i < 4; ++i)
    {
        const unsigned int slot = DrawCar::WheelSlot(i);
        const float radius = suspension->GetWheelRadius(i);
        // The packet has the compression measured from the ride height, with the wheel radius
        // added, not the suspension's raw figure.
        EXPECT_FLOAT_EQ(packet.mCompressions[slot],
                        suspension->GetCompression(i) - suspension->GetRideHeight(i) + radius)
            << i;
        EXPECT_FLOAT_EQ(packet.mWheelSpeed[slot], suspension->GetWheelAngularVelocity(static_cast<int>(i)) * radius);
        // Slip counts only beyond what the tyre tolerates and never goes below zero, while skid is
        // passed on as a plain magnitude. A wheel in the air must report no skid and leaves its
        // ground bit clear.
        if (suspension->IsWheelOnGround(i))
        {
            onGround |= 1 << slot;
            const float slip = std::fabs(suspension->GetWheelSlip(i)) - suspension->GetToleratedSlip(i);
            EXPECT_FLOAT_EQ(packet.mTireSlip[slot], slip > 0.0f ? slip : 0.0f);
            EXPECT_FLOAT_EQ(packet.mTireSkid[slot], std::fabs(suspension->GetWheelSkid(i)));
        }
        else
            EXPECT_EQ(packet.mTireSkid[slot], 0.0f);
    }
    EXPECT_EQ(packet.mGroundState, onGround);
    EXPECT_NE(onGround & 0xF, 0) << "the car stands on the ground";
    // Only the front wheels are compared, and for them the wheel number and the slot are the same,
    // so i needs no mapping.
    for (unsigned int i = 0; i < 2; ++i)
    {
        // The steer is in turns and changes sign on the way to the packet: 0.1 turns becomes about
        // -0.628 radians.
        const float angle = suspension->GetWheelSteer(i) * 2.0f * kPi;
        EXPECT_FLOAT_EQ(packet.mSteering[i], -std::fmax(-kPi, std::fmin(kPi, angle)));
    }
    // Guards the comparison above, which would also pass if the wheels had never turned.
    EXPECT_NE(packet.mSteering[0], 0.0f);
    EXPECT_EQ(packet.mBlowOuts, 1 << 3) << "suspension wheel 2 is the rear-left slot";
}

TEST_F(DrawCarTest, CutSceneCarHandsOnItsAnimation)
{
    PVehicle *car = Create("nis");
    ASSERT_NE(car, nullptr);
    SuspensionSpline *spline = Mechanic<SuspensionSpline>(car, BEHAVIOR_MECHANIC_SUSPENSION);
    ASSERT_NE(spline, nullptr);
    spline->SetAnimPitch(0.3f, 2.0f);
    spline->SetAnimRoll(-0.2f, 2.0f);
    spline->SetAnimShake(0.1f, 4.0f, 0.5f, 2.0f);
    // Half a second of animation in steps of 1/60, so that the pitch has left zero and the
    // comparison with the spline means something.
    for (int i = 0; i < 30; ++i)
        spline->NISCarTweaks(1.0f / 60.0f);
    drawtest::CarExchange exchange = drawtest::Exchange(Conn(car));
    ASSERT_TRUE(exchange.answered);
    EXPECT_NE(exchange.packet.mAnimatedCarPitch, 0.0f);
    EXPECT_EQ(exchange.packet.mAnimatedCarPitch, spline->GetAnimPitch());
    EXPECT_EQ(exchange.packet.mAnimatedCarRoll, spline->GetAnimRoll());
    EXPECT_EQ(exchange.packet.mAnimatedCarShake, spline->GetAnimShake());

    // Racers have no cut-scene path: the render side's values stay.
    PVehicle *racer = Create("racer", {5.0f, 0.6f, 0.0f});
    ASSERT_NE(racer, nullptr);
    RenderConn::Pkt_Car_Service packet(true, 5.0f);
    packet.mAnimatedCarPitch = 0.125f;
    ASSERT_TRUE(Conn(racer)->Service(&packet));
    EXPECT_EQ(packet.mAnimatedCarPitch, 0.125f);
}

TEST_F(DrawCarTest, ForwardGearOutsideStagingKeepsTheRenderSidesEngineValues)
{
    PVehicle *car = Create("racer");
    ASSERT_NE(car, nullptr);
    drawtest::TestEngine *engine = Mechanic<drawtest::TestEngine>(car, BEHAVIOR_MECHANIC_ENGINE);
    ASSERT_NE(engine, nullptr);
    engine->gear = G_THIRD;
    engine->shift = SHIFT_STATUS_PERFECT;
    engine->nos = true;
    RenderConn::Pkt_Car_Service packet(true, 5.0f);
    // Close to the 1/3 and 0.5 expected under staging but not equal to them, so the same packet
    // shows both that the values are kept and that they are later overwritten.
    packet.mEngineSpeed = 0.3f;
    packet.mEnginePower = 0.4f;
    ASSERT_TRUE(Conn(car)->Service(&packet));
    EXPECT_EQ(packet.mGear, G_THIRD);
    EXPECT_EQ(packet.mShift, SHIFT_STATUS_PERFECT);
    EXPECT_TRUE(packet.mNos);
    EXPECT_EQ(packet.mEngineSpeed, 0.3f);
    EXPECT_EQ(packet.mEnginePower, 0.4f);

    car->SetStaging(true);
    ASSERT_TRUE(Conn(car)->Service(&packet));
    EXPECT_FLOAT_EQ(packet.mEngineSpeed, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(packet.mEnginePower, 0.5f);
    car->SetStaging(false);

    // Neutral and reverse report engine values without staging. The new rpm moves the speed from
    // 1/3 to 0.5, so the packet follows the engine's current state.
    for (GearID gear : {G_NEUTRAL, G_REVERSE})
    {
        engine->gear = gear;
        engine->rpm = 4000.0f;
        RenderConn::Pkt_Car_Service idle(true, 5.0f);
        ASSERT_TRUE(Conn(car)->Service(&idle));
        EXPECT_FLOAT_EQ(idle.mEngineSpeed, 0.5f) << gear;
        EXPECT_FLOAT_EQ(idle.mEnginePower, 0.5f) << gear;
    }
}

TEST_F(DrawCarTest, OnlyRaceCarsReportABlownEngine)
{
    PVehicle *racer = Create("racer");
    PVehicle *cop = Create("cop", {5.0f, 0.6f, 0.0f});
    ASSERT_TRUE(racer != nullptr && cop != nullptr);
    // Both cars run the same fake engine, so a difference in the packets can only come from their
    // draw classes.
    for (PVehicle *car : {racer, cop})
        Mechanic<drawtest::TestEngine>(car, BEHAVIOR_MECHANIC_ENGINE)->blown = true;
    EXPECT_TRUE(drawtest::Exchange(Conn(racer)).packet.mEngineBlown);
    EXPECT_FALSE(drawtest::Exchange(Conn(cop)).packet.mEngineBlown);
}

// A helicopter opens its own kind of service: the fake stores the open packet in heli, and the
// exchange needs a Pkt_Heli_Service, so the Exchange helper for cars doesn't fit.
TEST_F(DrawCarTest, HelicopterHandsOnItsShadowAndDust)
{
    PVehicle *heli = Create("heli", {0.0f, 20.0f, 0.0f});
    ASSERT_NE(heli, nullptr);
    drawtest::RenderConnFake *conn = Conn(heli);
    ASSERT_NE(conn, nullptr);
    ASSERT_TRUE(conn->heli.has_value());
    EXPECT_EQ(conn->heli->mModelHash, bStringHash("heli"));
    EXPECT_EQ(conn->heli->mSpoolLoad, heli->IsSpooled());
    EXPECT_TRUE(heli->Find<IRenderable>()->IsRenderable());
    RenderConn::Pkt_Heli_Service packet(true, 80.0f);
    ASSERT_TRUE(conn->Service(&packet));
    EXPECT_EQ(packet.mShadowScale, 0.75f);
    EXPECT_EQ(packet.mDustStorm, 0.25f);
    EXPECT_TRUE(heli->Find<IRenderable>()->InView());
    EXPECT_EQ(heli->Find<IRenderable>()->DistanceToView(), 80.0f);
    EXPECT_TRUE(heli->GetModel()->IsPartVisible(UCrc32("ANY")));
}

TEST_F(DrawCarTest, RotorWashFollowsTheGroundBelowAndPausesHigh)
{
    PVehicle *low = Create("heli", {0.0f, 20.0f, 0.0f});
    // 35 metres is beyond the 30 where the wash has faded out, so this one must be paused.
    PVehicle *high = Create("heli", {10.0f, 35.0f, 0.0f});
    ASSERT_TRUE(low != nullptr && high != nullptr);
    ASSERT_NE(DrawOf<DrawHeli>(low)->GetWashTask(), nullptr);
    // The wash runs once a rendered frame.
    const int savedFrame = eFrameCounter;
    for (int i = 0; i < 2; ++i)
    {
        // Advanced before each step so that each step counts as a new rendered frame.
        ++eFrameCounter;
        draw->world.Step(1);
    }
    // The counter is global. It is restored before the next assertion, because a fatal failure
    // returns at once and would leave it changed for later tests.
    eFrameCounter = savedFrame;
    const Sim::Effect &wash = DrawOf<DrawHeli>(low)->GetWash();
    ASSERT_TRUE(low->GetWPos().OnValidFace());
    // Height equals altitude here because the ground lies at y = 0, where the wash is expected
    // too.
    const float altitude = low->GetPosition().y;
    EXPECT_FALSE(wash.IsPaused());
    EXPECT_NEAR(wash.GetPosition().y, 0.0f, 1e-4f);
    EXPECT_NEAR(wash.GetPosition().x, low->GetPosition().x, 1e-4f);
    // Compared with the altitude after the steps, since the helicopter may have drifted. The next
    // check pins the result near 0.4; its tolerance of 0.01 allows a drift of about 0.25 metres.
    EXPECT_NEAR(wash.GetMagnitude().y, DrawHeli::WashStrength(altitude), 1e-3f);
    EXPECT_NEAR(wash.GetMagnitude().y, 0.4f, 0.01f);
    EXPECT_NE(wash.GetEffect(), nullptr) << "played with \"heliwash\"";
    EXPECT_TRUE(DrawOf<DrawHeli>(high)->GetWash().IsPaused());
}

} // namespace draw_car_test
