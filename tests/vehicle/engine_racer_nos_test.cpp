/*
 * Tests the racer engine's nitrous, its forced induction, and the blown and sabotaged states. A
 * car is landed and given its throttle through real steps, after which most tests call the nitrous
 * or induction update directly with a chosen time step, so amounts can be worked out exactly.
 * DoNos returns the torque factor and moves both the engaged state and the bottle level, which
 * carry over from call to call. Speed is set in two ways, one that resets the engine and one that
 * keeps its state, and the nitrous tests depend on that difference.
 */
#include "vehicle/engine_racer.h"

#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "physics/pvehicle.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace
{
using racertest::Input;

// Turns miles per hour into metres per second: 30 mph becomes about 13.4.
constexpr float kOneMPHInMS = 1.0f / 2.23699f;
constexpr float kStep = 1.0f / 60.0f;

// The bottle lasts 10 s and a boost of 0.5 makes DoNos return 1.5 while it flows. A full refill
// takes 10 s at 20 mph, rising to 30 s at 60 mph.
testsupport::CarDesc NosCar(const std::string &name)
{
    testsupport::CarDesc car = racertest::TestRacer(name);
    car.Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineRacer")
        .Set("nos", "NOS_CAPACITY", 10.0f)
        .Set("nos", "TORQUE_BOOST", 0.5f)
        .Set("nos", "RECHARGE_MIN", 10.0f)
        .Set("nos", "RECHARGE_MAX", 30.0f)
        .Set("nos", "RECHARGE_MIN_SPEED", 20.0f)
        .Set("nos", "RECHARGE_MAX_SPEED", 60.0f);
    return car;
}

// A spool value of zero makes the charger a supercharger and a value above zero makes it a turbo.
// A spool-up time of zero lets it reach its target at once.
testsupport::CarDesc InductedCar(const std::string &name, float spool, float spoolTimeUp)
{
    testsupport::CarDesc car = NosCar(name);
    car.Set("induction", "HIGH_BOOST", 0.4f)
        .Set("induction", "LOW_BOOST", 0.2f)
        .Set("induction", "SPOOL", spool)
        .Set("induction", "PSI", 15.0f)
        .Set("induction", "SPOOL_TIME_UP", spoolTimeUp)
        .Set("induction", "SPOOL_TIME_DOWN", 0.5f);
    return car;
}

int QueuedBlows()
{
    int n = 0;
    // Walks the queue's raw buffer, where events lie end to end and each holds its own size.
    // Nothing is removed, so the count can be taken repeatedly.
    for (unsigned char *at = EventManager::gDeletionPoint; at < EventManager::gCreationPoint;)
    {
        Event *event = reinterpret_cast<Event *>(at);
        if (dynamic_cast<EEngineBlown *>(event) != nullptr)
            ++n;
        at += event->fEventSize;
    }
    return n;
}

class EngineRacerNosTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.IsReady());
        EventManager::Init();
    }
    void TearDown() override
    {
        world.Clear();
        EventManager::RunEvents();
    }

    static std::vector<testsupport::CarDesc> Cars()
    {
        std::vector<testsupport::CarDesc> cars = {NosCar("nos"), NosCar("lingering"),
                                                  InductedCar("turbo", 0.5f, 0.0f),
                                                  InductedCar("super", 0.0f, 0.0f), InductedCar("slow", 0.0f, 1.0f)};
        // Index 1 is the "lingering" car, the only one given a disengage time here, so the order
        // of the list above matters.
        cars[1].Set("nos", "NOS_DISENGAGE", 0.5f);
        return cars;
    }

    // A landed car with the throttle of the last step at gas.
    EngineRacer *Make(const char *name, float gas = 1.0f)
    {
        PVehicle *car = world.Create(name, {0.0f, 1.2f, 0.0f});
        EXPECT_NE(car, nullptr);
        if (car == nullptr)
            return nullptr;
        vehicle = car;
        world.Step(90);
        Input(vehicle)->controls.fGas = gas;
        // The throttle only reaches the engine through a step, so one is run after setting it. The
        // speed helpers act on the car made last, because a later call replaces the vehicle
        // pointer.
        world.Step(1);
        return dynamic_cast<EngineRacer *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
    }

    // Matching a speed resets the engine, so one step takes the throttle back.
    void AtMPH(float mph)
    {
        vehicle->SetSpeed(mph * kOneMPHInMS);
        world.Step(1);
    }

    // Only the body's speed: the engine keeps its state.
    void RollAtMPH(float mph)
    {
        racertest::Body(vehicle)->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, mph * kOneMPHInMS});
        world.Step(1);
    }

    racertest::RacerWorld world{Cars()};
    PVehicle *vehicle = nullptr;
};

TEST_F(EngineRacerNosTest, NitrousStartsAtTenStopsBelowFiveAndNeverInNeutralOrReverse)
{
    EngineRacer *engine = Make("nos");
    ASSERT_NE(engine, nullptr);
    Input(vehicle)->controls.fNOS = true; // the steps between ask for nitrous too
    AtMPH(9.0f);
    EXPECT_FLOAT_EQ(engine->DoNos(nullptr, kStep, true), 1.0f) << "too slow to start";
    EXPECT_FALSE(engine->IsNOSEngaged());
    AtMPH(10.5f);
    EXPECT_FLOAT_EQ(engine->DoNos(nullptr, kStep, true), 1.5f);
    EXPECT_TRUE(engine->IsNOSEngaged());
    // The speed must be changed without resetting the engine here: 6 mph is too slow to start
    // nitrous, so it flows only because the engaged state was kept.
    RollAtMPH(6.0f);
    EXPECT_FLOAT_EQ(engine->DoNos(nullptr, kStep, true), 1.5f) << "keeps flowing once started";
    RollAtMPH(4.0f);
    EXPECT_FLOAT_EQ(engine->DoNos(nullptr, kStep, true), 1.0f);
    EXPECT_FALSE(engine->IsNOSEngaged());

    for (GearID gear : {G_NEUTRAL, G_REVERSE})
    {
        // At 30 mph the speed alone would allow nitrous, so the refusal must come from the gear.
        AtMPH(30.0f);
        ASSERT_TRUE(engine->Shift(gear));
        ASSERT_EQ(engine->GetGear(), gear);
        EXPECT_FLOAT_EQ(engine->DoNos(nullptr, kStep, true), 1.0f) << gear;
    }
    engine->Blow();
    AtMPH(30.0f);
    EXPECT_FLOAT_EQ(engine->DoNos(nullptr, kStep, true), 1.0f) << "a blown engine takes no nitrous";
}

TEST_F(EngineRacerNosTest, NoNitrousWithoutThrottle)
{
    EngineRacer *engine = Make("nos", 0.0f);
    ASSERT_NE(engine, nullptr);
    AtMPH(30.0f);
    EXPECT_FLOAT_EQ(engine->DoNos(nullptr, kStep, true), 1.0f);
}

TEST_F(EngineRacerNosTest, TenSecondBottleAndRemoteDriversNeverEmpty)
{
    EngineRacer *engine = Make("nos");
    ASSERT_NE(engine, nullptr);
    AtMPH(30.0f);
    // 300 steps of 1/60 s are 5 s, which is half of the 10 s bottle.
    for (int i = 0; i < 300; ++i)
        engine->DoNos(nullptr, kStep, true);
    EXPECT_NEAR(engine->GetNOSCapacity(), 0.5f, 1e-3f);
    // After 599 steps in all, about 1/600 of the bottle is left. Two more calls follow instead of
    // one, so a rounding residue is used up as well.
    for (int i = 0; i < 299; ++i)
        engine->DoNos(nullptr, kStep, true);
    EXPECT_GT(engine->GetNOSCapacity(), 0.0f);
    engine->DoNos(nullptr, kStep, true);
    engine->DoNos(nullptr, kStep, true);
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 0.0f);
    EXPECT_FLOAT_EQ(engine->DoNos(nullptr, kStep, true), 1.0f) << "an empty bottle gives no boost";

    engine->ChargeNOS(1.0f);
    vehicle->SetDriverClass(DRIVER_REMOTE);
    // 700 steps are nearly 12 s, more than enough to empty the bottle if a remote driver used it
    // up.
    for (int i = 0; i < 700; ++i)
        engine->DoNos(nullptr, kStep, true);
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 1.0f);
}

TEST_F(EngineRacerNosTest, RechargeTimeMovesLinearlyBetweenTheTwoSpeeds)
{
    EngineRacer *engine = Make("nos");
    ASSERT_NE(engine, nullptr);
    // The speeds cover no refill, the lower end, the middle and, twice, the range beyond 60 mph
    // where the refill time stops growing.
    for (float mph : {15.0f, 21.0f, 40.0f, 65.0f, 90.0f})
    {
        AtMPH(mph);
        // The expected value uses the speed actually reached, since the step inside AtMPH may
        // change it slightly. At 40 mph the refill takes 10 + 20 * 0.5 = 20 s, so one second gives
        // 0.05.
        const float speed = vehicle->GetAbsoluteSpeed() * 2.23699f; // after the step
        // Full-bottle refill time: 10 s at 20 mph to 30 s at 60 mph; none below 20 mph.
        const float refill = 10.0f + 20.0f * std::clamp((speed - 20.0f) / 40.0f, 0.0f, 1.0f);
        const float expected = speed < 20.0f ? 0.0f : 1.0f / refill;
        // Emptying the bottle first makes the level after the call equal to one second of refill.
        engine->ChargeNOS(-1.0f);
        EXPECT_FLOAT_EQ(engine->DoNos(nullptr, 1.0f, false), 1.0f);
        EXPECT_NEAR(engine->GetNOSCapacity(), expected, 1e-5f) << speed;
    }
    engine->ChargeNOS(-1.0f);
    ASSERT_TRUE(engine->Shift(G_NEUTRAL));
    engine->DoNos(nullptr, 1.0f, false);
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 0.0f) << "no recharge in neutral";
}

TEST_F(EngineRacerNosTest, EngagedLevelFallsBeforeTheBottleRefills)
{
    EngineRacer *engine = Make("lingering");
    ASSERT_NE(engine, nullptr);
    AtMPH(40.0f);
    engine->DoNos(nullptr, 1.0f, true);
    const float left = engine->GetNOSCapacity();
    EXPECT_NEAR(left, 0.9f, 1e-5f);
    // The engaged level runs down over 0.5 s, so these two quarter-second calls use it up and add
    // nothing. Only the third call refills, by 1/20 for its one second at 40 mph.
    engine->DoNos(nullptr, 0.25f, false);
    EXPECT_FALSE(engine->IsNOSEngaged());
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), left) << "still disengaging";
    engine->DoNos(nullptr, 0.25f, false);
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), left);
    engine->DoNos(nullptr, 1.0f, false);
    EXPECT_NEAR(engine->GetNOSCapacity(), left + 0.05f, 1e-5f);
}

// Held on an empty bottle at a refilling speed, the nitrous gives nothing back until let go.
TEST_F(EngineRacerNosTest, EmptyBottleRefillsOnlyOnceLetGo)
{
    EngineRacer *engine = Make("nos");
    ASSERT_NE(engine, nullptr);
    AtMPH(40.0f);
    engine->ChargeNOS(-1.0f);
    for (int i = 0; i < 120; ++i)
    {
        EXPECT_FLOAT_EQ(engine->DoNos(nullptr, kStep, true), 1.0f) << "step " << i;
        EXPECT_FALSE(engine->IsNOSEngaged()) << "step " << i;
    }
    EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), 0.0f);
    // The first call without a request may refill straight away, as this car has no disengage time
    // set.
    engine->DoNos(nullptr, 1.0f, false);
    EXPECT_NEAR(engine->GetNOSCapacity(), 1.0f / 20.0f, 1e-3f) << "refills once let go";
}

TEST_F(EngineRacerNosTest, ChargeNOSClampsToTheBottle)
{
    struct Case
    {
        float start;
        float amount;
        float expected;
    };
    const Case cases[] = {{1.0f, 0.5f, 1.0f}, {0.5f, -0.2f, 0.3f}, {0.2f, -0.5f, 0.0f}, {0.0f, 2.0f, 1.0f}};
    EngineRacer *engine = Make("nos");
    ASSERT_NE(engine, nullptr);
    for (const Case &c : cases)
    {
        // Taking away a full bottle gives zero whatever the last case left, so the next call sets
        // the starting level exactly.
        engine->ChargeNOS(-1.0f);
        engine->ChargeNOS(c.start);
        engine->ChargeNOS(c.amount);
        EXPECT_FLOAT_EQ(engine->GetNOSCapacity(), c.expected) << c.start << " + " << c.amount;
    }
}

TEST_F(EngineRacerNosTest, HalfThrottleAsksFullSpoolAndGaugeSlewsAtTwentyPSIASecond)
{
    EngineRacer *engine = Make("super", 0.5f);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->InductionType(), INDUCTION_SUPER_CHARGER);
    engine->DoInduction(nullptr, kStep);
    // The spool request is twice the throttle, capped at 1: half throttle asks for 1, and the
    // quarter throttle used in a later test asks for 0.5.
    EXPECT_FLOAT_EQ(engine->InductionSpool(), 1.0f);
    const float psi = engine->GetInductionPSI();
    engine->DoInduction(nullptr, kStep);
    EXPECT_GT(engine->GetInductionPSI(), psi);
    // One step moves the gauge by 20 / 60, about 0.33 PSI.
    EXPECT_NEAR(engine->GetInductionPSI() - psi, 20.0f * kStep, 1e-5f) << "still well short of the target";
    // Two seconds at that rate could cover 40 PSI, far more than the car's 15, so the gauge has
    // time to settle and would show an overshoot.
    for (int i = 0; i < 120; ++i)
        engine->DoInduction(nullptr, kStep);
    EXPECT_GT(engine->GetInductionPSI(), 0.0f);
    EXPECT_LE(engine->GetInductionPSI(), engine->GetMaxInductionPSI() + 1e-4f) << "settles on the target";
}

// The spooled charger's boost adds to the engine's torque.
TEST_F(EngineRacerNosTest, ASpooledChargerRaisesTheTorque)
{
    EngineRacer *engine = Make("super", 0.0f);
    ASSERT_NE(engine, nullptr);
    ASSERT_FLOAT_EQ(engine->InductionSpool(), 0.0f);
    const float unboosted = engine->GetEngineTorque(4000.0f);
    ASSERT_GT(unboosted, 0.0f);
    Input(vehicle)->controls.fGas = 1.0f;
    // With no spool-up time a single step at full throttle spools the charger fully. Both torques
    // are read at 4000 rpm, so only the boost separates them.
    world.Step(1);
    ASSERT_FLOAT_EQ(engine->InductionSpool(), 1.0f);
    EXPECT_GT(engine->GetEngineTorque(4000.0f), unboosted * 1.01f);
}

TEST_F(EngineRacerNosTest, SpoolRisesAtItsTimeAndTurboWaitsForItsRPM)
{
    EngineRacer *slow = Make("slow", 0.25f);
    ASSERT_NE(slow, nullptr);
    const float before = slow->InductionSpool();
    slow->DoInduction(nullptr, 0.1f);
    EXPECT_NEAR(slow->InductionSpool() - before, 0.1f, 1e-5f) << "up by dT / SPOOL_TIME_UP";
    // Two more seconds would take the spool to 1 if the throttle request did not hold it at half.
    for (int i = 0; i < 20; ++i)
        slow->DoInduction(nullptr, 0.1f);
    EXPECT_FLOAT_EQ(slow->InductionSpool(), 0.5f) << "stops at the quarter-throttle request";

    EngineRacer *turbo = Make("turbo");
    ASSERT_NE(turbo, nullptr);
    EXPECT_EQ(turbo->InductionType(), INDUCTION_TURBO_CHARGER);
    turbo->MatchSpeed(0.0f); // idle, below the spool rpm (3900)
    // The factor 60 / (2 * pi) turns radians per second into rpm; 3900 rpm is about 408 rad/s.
    ASSERT_LT(turbo->GetAngularVelocity() * 9.54929638f, 3900.0f);
    turbo->DoInduction(nullptr, kStep);
    EXPECT_FLOAT_EQ(turbo->InductionSpool(), 0.0f);
}

TEST_F(EngineRacerNosTest, BlowQueuesOneEventAndRepairHeals)
{
    EngineRacer *engine = Make("nos");
    ASSERT_NE(engine, nullptr);
    // Clears what was queued while the car landed, so the count below covers only the two Blow
    // calls.
    EventManager::RunEvents();
    engine->Blow();
    engine->Blow();
    EXPECT_TRUE(engine->IsBlown());
    EXPECT_EQ(QueuedBlows(), 1);
    engine->Sabotage(1.0f);
    EXPECT_FALSE(engine->IsSabotaged()) << "a blown engine is not sabotaged";
    engine->Repair();
    EXPECT_FALSE(engine->IsBlown());
    // The engine is healthy again by now, so it is the zero time that is refused and not the blown
    // state.
    engine->Sabotage(0.0f);
    EXPECT_FALSE(engine->IsSabotaged());
}

TEST_F(EngineRacerNosTest, SabotageSputtersThenBlowsOnce)
{
    EngineRacer *engine = Make("nos", 0.0f);
    ASSERT_NE(engine, nullptr);
    EventManager::RunEvents();
    engine->Sabotage(0.5f);
    ASSERT_TRUE(engine->IsSabotaged());
    engine->Sabotage(5.0f); // refused: the first time holds
    bool moved = false;
    // Idle is 800 rpm, about 84 rad/s, and a swing of more than 1 rad/s from it counts as
    // sputtering.
    const float idle = 800.0f / 9.54929638f;
    // The sabotage lasts 0.5 s, or 30 steps. After 28 the engine must still be whole, and the four
    // steps that follow carry it past the end.
    for (int i = 0; i < 28; ++i)
    {
        world.Step(1);
        moved = moved || std::fabs(engine->GetAngularVelocity() - idle) > 1.0f;
        ASSERT_FALSE(engine->IsBlown()) << i;
    }
    EXPECT_TRUE(moved) << "the engine speed oscillates";
    world.Step(4);
    EXPECT_TRUE(engine->IsBlown());
    EXPECT_FALSE(engine->IsSabotaged());
    // Further steps show that the finished sabotage does not blow the engine a second time.
    world.Step(10);
    EXPECT_EQ(QueuedBlows(), 1);
}
} // namespace
