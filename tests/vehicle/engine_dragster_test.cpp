/*
 * Tests the drag engine's shift rating, torque boost, over-revving and heat. One car runs the
 * engine as it stands with no player attached; the other runs a probe subclass that can set gear
 * and engine speed directly, so a shift can be rated at an exact rpm without driving up to it.
 * Rated shifts follow a fixed order: hold a state, rate it, shift, then read the status, boost and
 * queued events. The heat tests first drive a human player's car past the red line through real
 * steps, then measure torque and cooling from there.
 */
#include "vehicle/engine_dragster.h"

#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "physics/ivehicle.h"
#include "vehicle/engine_fixture.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using racertest::Input;

// The drag engine with its gearbox state within a test's reach.
class DragProbe : public EngineDragster
{
  public:
    explicit DragProbe(const BehaviorParams &params) : EngineDragster(params) {}
    static Behavior *Construct(const BehaviorParams &params) { return new DragProbe(params); }

    // The gear and engine speed as the last step left them, with automatic shifting held off.
    void Hold(GearID gear, float rpm)
    {
        // Writes the engine's state without stepping. Clearing the shift timer also drops a change
        // still running from an earlier Shift, which lets the table test go from case to case at
        // once.
        mGear = gear;
        mRPM = rpm;
        mGearShiftTimer = 0.0f;
        mSportShifting = 1000.0f;
    }
    // The potential the step would store at the held speed.
    ShiftPotential Rate()
    {
        // The result has to be stored as well as returned, because Shift judges the change by the
        // stored potential and no step runs in between to refresh it.
        mShiftPotential = UpdateShiftPotential(static_cast<GearID>(mGear), mRPM);
        return mShiftPotential;
    }
    float PerfectPoint(GearID gear) const
    {
        // The perfect point lies one window below the shift-up speed. With a next-gear ratio of
        // 1.5 and OPTIMAL_SHIFT at 200, the window is 300 rpm. It reads the ratio of gear + 1, so
        // the gear passed must have one above it.
        return mShiftUpRPM[gear] - GearRatio(gear + 1) * mTranyInfo.OPTIMAL_SHIFT();
    }
    float Window(GearID gear) const { return GearRatio(gear + 1) * mTranyInfo.OPTIMAL_SHIFT(); }
    // The qualified call skips the drag engine's override and gives the torque before shift boost
    // and heat loss, as the baseline for both.
    float RacerTorque(float rpm) const { return EngineRacer::GetEngineTorque(rpm); }
};
// Registers the probe under the name that the "probe" car gives for its engine mechanic. Being a
// namespace-scope object, it does so before any test runs.
Behavior::Prototype gDragProbe(UCrc32("DragTestEngine"), &DragProbe::Construct);

class EngineDragsterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(world.IsReady());
        EventManager::Init();
    }
    void TearDown() override
    {
        // The player is detached before the cars are cleared and killed only afterwards, so no car
        // is left holding a dead player. Both pointers stay null in tests that do not use
        // PlayerProbe.
        if (car != nullptr)
            car->AttachEntity(nullptr);
        world.Clear();
        if (player != nullptr)
            player->Kill();
        // Empties the queue so that events of this test are not counted by the next.
        EventManager::Init();
    }

    static std::vector<testsupport::CarDesc> Cars()
    {
        testsupport::CarDesc car = racertest::TestRacer("drag");
        car.Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineDragster").Set("transmission", "OPTIMAL_SHIFT", 200.0f);
        testsupport::CarDesc probe = racertest::TestRacer("probe");
        probe.Mechanic("BEHAVIOR_MECHANIC_ENGINE", "DragTestEngine")
            .Set("transmission", "OPTIMAL_SHIFT", 200.0f)
            .Set("transmission", "SHIFT_SPEED", 0.2f);
        return {car, probe};
    }

    // A settled probe car driven by a local player.
    DragProbe *PlayerProbe()
    {
        car = world.Create("probe", {0.0f, 1.2f, 0.0f});
        // ASSERT_NE cannot be used here because it returns void, so the failure is recorded and
        // null is returned for the caller to assert on.
        EXPECT_NE(car, nullptr);
        if (car == nullptr)
            return nullptr;
        player = new enginetest::TestPlayer();
        car->AttachEntity(player);
        world.Step(60);
        // Drops the events queued while the car settled, since the tests count shift and blow
        // events from zero.
        EventManager::Init();
        return dynamic_cast<DragProbe *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
    }

    // A settled probe car of a human driver, held in neutral with full gas until it first
    // over-revs; null when it does not.
    DragProbe *OverRevvingHumanProbe()
    {
        if (PlayerProbe() == nullptr)
            return nullptr;
        // A human driver keeps the test's controls and no driver behaviour.
        car->SetDriverClass(DRIVER_HUMAN);
        // The overrides take effect at the commit, and the engine is looked up only after it, so
        // the pointer from PlayerProbe is not relied on.
        car->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_INPUT), UCrc32("RacerTestInput"));
        car->SetBehaviorOverride(MechanicKey(BEHAVIOR_MECHANIC_AI), UCrc32("NoDriverInTheseTests"));
        car->CommitBehaviorOverrides();
        auto *engine = dynamic_cast<DragProbe *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
        if (engine == nullptr || Input(car) == nullptr || car->GetDriverClass() != DRIVER_HUMAN)
            return nullptr;
        engine->Hold(G_NEUTRAL, engine->GetMinRPM());
        Input(car)->controls.fGas = 1.0f;
        // Stops after 240 steps, or 4 s, so an engine that does not over-rev fails the test
        // instead of hanging it.
        for (int steps = 0; engine->GetOverRev() <= 0.0f && steps < 240; ++steps)
            world.Step(1);
        return engine->GetOverRev() > 0.0f ? engine : nullptr;
    }

    racertest::RacerWorld world{Cars()};
    PVehicle *car = nullptr;
    enginetest::TestPlayer *player = nullptr;
};

TEST_F(EngineDragsterTest, AIDragCarOverRevsPastTheRedLineWithoutHeating)
{
    // This local hides the fixture's member, which stays null; with no player attached, TearDown
    // has nothing to detach.
    PVehicle *car = world.Create("drag", {0.0f, 1.2f, 0.0f});
    ASSERT_NE(car, nullptr);
    auto *engine = dynamic_cast<EngineDragster *>(car->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_ENGINE)));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(car->Find<IDragEngine>(), static_cast<IDragEngine *>(engine));
    EXPECT_EQ(car->Find<IDragTransmission>(), static_cast<IDragTransmission *>(engine));
    EXPECT_FALSE(engine->UseRevLimiter()) << "not staging";
    EXPECT_FALSE(engine->SportShift(G_SECOND));
    EXPECT_FALSE(engine->Shift(G_REVERSE));
    EXPECT_FLOAT_EQ(engine->GetShiftBoost(), 1.0f);
    EXPECT_FLOAT_EQ(engine->CalcPotentialShiftBonus(9000.0f, G_FIRST, G_SECOND), 0.0f) << "no player, no rating";

    world.Step(90);
    ASSERT_TRUE(engine->Shift(G_NEUTRAL));
    // Held by the brake, the spinning wheels let the engine run up past the red line.
    Input(car)->controls.fGas = 1.0f;
    Input(car)->controls.fBrake = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 240; ++i)
    {
        world.Step(1);
        // The peak is kept rather than the final value, as the engine speed may have dropped again
        // by the last step.
        highest = std::max(highest, engine->GetRPM());
    }
    EXPECT_GT(highest, engine->GetRedline()) << "the limiter holds only on the start line";
    EXPECT_GT(engine->GetOverRev(), 0.0f);
    EXPECT_FLOAT_EQ(engine->GetHeat(), 0.0f);
    EXPECT_FALSE(engine->IsBlown());

    // Blowing sets the heat to full directly, without any over-revving, and a repair clears both
    // the heat and the blown state.
    engine->Blow();
    EXPECT_FLOAT_EQ(engine->GetHeat(), 1.0f);
    engine->Repair();
    EXPECT_FLOAT_EQ(engine->GetHeat(), 0.0f);
    EXPECT_FALSE(engine->IsBlown());
}

TEST_F(EngineDragsterTest, PerfectShiftBoostsTorqueByThreeQuartersFadingOverThreeSeconds)
{
    DragProbe *engine = PlayerProbe();
    ASSERT_NE(engine, nullptr);
    // No step may run between Hold and Shift, or the engine would move off the perfect point and
    // store a new rating.
    engine->Hold(G_SECOND, engine->PerfectPoint(G_SECOND));
    ASSERT_EQ(engine->Rate(), SHIFT_POTENTIAL_PERFECT);
    EXPECT_FLOAT_EQ(engine->GetPotentialBonus(), 1.0f);
    ASSERT_TRUE(engine->Shift(G_THIRD));
    EXPECT_EQ(engine->GetShiftStatus(), SHIFT_STATUS_PERFECT);
    const auto perfect = enginetest::Queued<EPerfectShift>();
    ASSERT_EQ(perfect.size(), 1u);
    EXPECT_FLOAT_EQ(perfect[0]->fBonus, 1.0f);
    const auto shifts = enginetest::Queued<EPlayerShift>();
    ASSERT_EQ(shifts.size(), 1u);
    EXPECT_EQ(shifts[0]->fStatus, static_cast<unsigned int>(SHIFT_STATUS_PERFECT));
    ASSERT_TRUE(engine->IsGearChanging());
    EXPECT_FLOAT_EQ(engine->GetShiftBoost(), 1.0f) << "no boost while the gear changes";

    int steps = 0;
    // The boost has to stay at 1 through the whole change, so it is checked after each step that
    // leaves the change unfinished. The step limit keeps the loop from running on if the change
    // does not end.
    while (engine->IsGearChanging() && steps < 120)
    {
        world.Step(1);
        ++steps;
        if (engine->IsGearChanging())
        {
            ASSERT_FLOAT_EQ(engine->GetShiftBoost(), 1.0f);
        }
    }
    ASSERT_FALSE(engine->IsGearChanging());
    // The step that ends the change already runs the boost down by one step.
    EXPECT_NEAR(engine->GetShiftBoost(), 1.0f + 0.75f * (3.0f - 1.0f / 60.0f) / 3.0f, 1e-4f);
    EXPECT_NEAR(engine->GetEngineTorque(3000.0f), engine->RacerTorque(3000.0f) * engine->GetShiftBoost(), 1e-2f);
    // With the step already counted, 90 of the 180 boost steps have passed, so half is left: 1 +
    // 0.75 * 0.5 = 1.375.
    world.Step(89);
    EXPECT_NEAR(engine->GetShiftBoost(), 1.375f, 1e-3f);
    // Now 179 steps have passed and a single one remains, worth 0.75 / 180, or about 0.004.
    world.Step(89);
    EXPECT_NEAR(engine->GetShiftBoost(), 1.0f + 0.75f / 180.0f, 1e-4f);
    world.Step(2); // the 3 s of steps leave a rounding residue of a step
    EXPECT_FLOAT_EQ(engine->GetShiftBoost(), 1.0f);
    EXPECT_FLOAT_EQ(engine->GetEngineTorque(3000.0f), engine->RacerTorque(3000.0f));
}

TEST_F(EngineDragsterTest, UpshiftsAreRatedByTheirWindowAndDownshiftsAreNot)
{
    DragProbe *engine = PlayerProbe();
    ASSERT_NE(engine, nullptr);
    const float perfect = engine->PerfectPoint(G_SECOND);
    const float w = engine->Window(G_SECOND);
    // One row gives the held state, then the expected potential, status, event counts and bonus.
    // The good-window rows sit at 0.45 and 0.55 of the window, either side of its lower edge at
    // 0.5, so rounding cannot decide them.
    struct Case
    {
        const char *name;
        GearID from, to;
        float rpm;
        ShiftPotential potential;
        ShiftStatus status;
        int perfects, misses;
        float bonus;
    };
    const float redline = engine->GetRedline();
    const Case cases[] = {
        {"at the red line", G_SECOND, G_THIRD, redline, SHIFT_POTENTIAL_MISS, SHIFT_STATUS_MISSED, 0, 1, -1.0f},
        // The bonus falls from 1 at the perfect point to 0.5 at the red line.
        {"half way to the red line", G_SECOND, G_THIRD, 0.5f * (perfect + redline), SHIFT_POTENTIAL_PERFECT,
         SHIFT_STATUS_PERFECT, 1, 0, 0.75f},
        // The good window is the half window below the perfect point.
        {"good window", G_SECOND, G_THIRD, perfect - 0.25f * w, SHIFT_POTENTIAL_GOOD, SHIFT_STATUS_GOOD, 0, 0, 0.0f},
        {"good window's low end", G_SECOND, G_THIRD, perfect - 0.45f * w, SHIFT_POTENTIAL_GOOD, SHIFT_STATUS_GOOD, 0, 0,
         0.0f},
        {"just below the good window", G_SECOND, G_THIRD, perfect - 0.55f * w, SHIFT_POTENTIAL_NONE,
         SHIFT_STATUS_NORMAL, 0, 0, 0.0f},
        {"below the good window", G_SECOND, G_THIRD, perfect - 2.0f * w, SHIFT_POTENTIAL_NONE, SHIFT_STATUS_NORMAL, 0,
         0, 0.0f},
        {"downshift", G_THIRD, G_SECOND, engine->PerfectPoint(G_THIRD), SHIFT_POTENTIAL_PERFECT, SHIFT_STATUS_NORMAL, 0,
         0, 1.0f},
        {"neutral into first", G_NEUTRAL, G_FIRST, 5000.0f, SHIFT_POTENTIAL_NONE, SHIFT_STATUS_NORMAL, 0, 0, 0.0f},
    };
    for (const Case &c : cases)
    {
        EventManager::Init();
        // Rate must come before Shift in each case, otherwise Shift would judge by the potential
        // left over from the previous row. The downshift row shows that even a perfect rating
        // counts as a normal shift when going down.
        engine->Hold(c.from, c.rpm);
        EXPECT_EQ(engine->Rate(), c.potential) << c.name;
        // Out of neutral nothing is rated: the bonus is left as the last step cleared it.
        if (c.from != G_NEUTRAL)
        {
            EXPECT_NEAR(engine->GetPotentialBonus(), c.bonus, 1e-5f) << c.name;
        }
        ASSERT_TRUE(engine->Shift(c.to)) << c.name;
        EXPECT_EQ(engine->GetShiftStatus(), c.status) << c.name;
        // This holds for the perfect rows too, because the boost waits until the gear change is
        // over.
        EXPECT_FLOAT_EQ(engine->GetShiftBoost(), 1.0f) << c.name;
        const auto perfects = enginetest::Queued<EPerfectShift>();
        ASSERT_EQ(static_cast<int>(perfects.size()), c.perfects) << c.name;
        if (c.perfects > 0)
        {
            EXPECT_NEAR(perfects[0]->fBonus, c.bonus, 1e-5f) << c.name;
        }
        const auto misses = enginetest::Queued<EMissShift>();
        ASSERT_EQ(static_cast<int>(misses.size()), c.misses) << c.name;
        if (c.misses > 0)
        {
            EXPECT_FLOAT_EQ(misses[0]->fBonus, -1.0f) << c.name;
        }
        // A player shift is announced once for each row, whether or not the shift earned a rating.
        EXPECT_EQ(enginetest::Queued<EPlayerShift>().size(), 1u) << c.name;
    }
}

TEST_F(EngineDragsterTest, HumanDriverHeldPastTheRedLineBlowsAfterAboutTwoSeconds)
{
    DragProbe *engine = OverRevvingHumanProbe();
    ASSERT_NE(engine, nullptr);
    ASSERT_GT(engine->GetOverRev(), 0.0f);
    int overRevving = 0;
    bool checkedPenalty = false;
    while (!engine->IsBlown() && overRevving < 240)
    {
        world.Step(1);
        ++overRevving;
        ASSERT_GT(engine->GetOverRev(), 0.0f);
        // Checked only once, at the first step that reaches 60 %. The gear is swapped just for the
        // torque readings and put back before the next step, so the over-revving goes on
        // undisturbed.
        if (!checkedPenalty && engine->GetHeat() >= 0.6f)
        {
            // Above first gear the engine keeps a quarter of its torque from 60 % heat on.
            const GearID held = engine->GetGear();
            engine->Hold(G_SECOND, engine->GetRPM());
            EXPECT_NEAR(engine->GetEngineTorque(4000.0f), 0.25f * engine->RacerTorque(4000.0f), 1e-2f);
            engine->Hold(G_FIRST, engine->GetRPM());
            EXPECT_FLOAT_EQ(engine->GetEngineTorque(4000.0f), engine->RacerTorque(4000.0f));
            engine->Hold(held, engine->GetRPM());
            checkedPenalty = true;
        }
    }
    EXPECT_TRUE(checkedPenalty);
    ASSERT_TRUE(engine->IsBlown());
    // 1 / 0.45 s of over-revving from cold; the step that first over-revs already counts.
    EXPECT_NEAR(static_cast<float>(overRevving + 1) / 60.0f, 1.0f / 0.45f, 2.0f / 60.0f);
    EXPECT_FLOAT_EQ(engine->GetHeat(), 1.0f);
    EXPECT_EQ(enginetest::Queued<EEngineBlown>().size(), 1u);
}

// Below 60 % the heat costs torque in proportion (three quarters at 60 %); off the red line it
// falls by a tenth a second; it does not build on the start line nor in the speed breaker.
TEST_F(EngineDragsterTest, HeatCostsTorqueInProportionAndFallsOffTheRedLine)
{
    DragProbe *engine = OverRevvingHumanProbe();
    ASSERT_NE(engine, nullptr);
    // Heat grows by 0.45 / 60 = 0.0075 a step, so the loop ends just above 0.3, well inside the
    // proportional range.
    while (engine->GetHeat() < 0.3f && !engine->IsBlown())
        world.Step(1);
    const float heat = engine->GetHeat();
    ASSERT_LT(heat, 0.6f);
    const GearID held = engine->GetGear();
    engine->Hold(G_SECOND, engine->GetRPM());
    // At a heat of 0.3 the factor is 1 - 0.75 * 0.5 = 0.625.
    EXPECT_NEAR(engine->GetEngineTorque(4000.0f), (1.0f - 0.75f * heat / 0.6f) * engine->RacerTorque(4000.0f), 1e-2f);
    engine->Hold(held, engine->GetRPM());

    Input(car)->controls.fGas = 0.0f;
    for (int steps = 0; engine->GetOverRev() > 0.0f && steps < 240; ++steps)
    {
        // Resetting the speed before each step brings the over-rev down without waiting for the
        // engine to slow by itself.
        engine->Hold(G_NEUTRAL, engine->GetMinRPM());
        world.Step(1);
    }
    ASSERT_EQ(engine->GetOverRev(), 0.0f);
    const float cooled = engine->GetHeat();
    // Leaves room for the next second of cooling, which takes 0.1, so a floor at zero cannot
    // distort the result.
    ASSERT_GT(cooled, 0.1f);
    engine->ComputeEngineHeat(1.0f);
    EXPECT_NEAR(engine->GetHeat(), cooled - 0.1f, 1e-5f);

    // Each of the two calls below passes a full second that would normally cool the engine by
    // another 0.1. The final check expects the heat to be unchanged by both.
    player->gameBreaker = true;
    engine->ComputeEngineHeat(1.0f);
    player->gameBreaker = false;
    car->SetStaging(true);
    engine->ComputeEngineHeat(1.0f);
    EXPECT_TRUE(engine->UseRevLimiter()) << "the limiter holds on the start line";
    // On the start line the box takes neutral and first only.
    engine->Hold(G_NEUTRAL, engine->GetMinRPM());
    EXPECT_FALSE(engine->Shift(G_SECOND));
    EXPECT_TRUE(engine->Shift(G_FIRST));
    car->SetStaging(false);
    EXPECT_NEAR(engine->GetHeat(), cooled - 0.1f, 1e-5f) << "held in the speed breaker and on the start line";
}
} // namespace
