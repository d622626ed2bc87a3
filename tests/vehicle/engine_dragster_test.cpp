#include "vehicle/engine_dragster.h"

#include "main/event_queue.h"
#include "vehicle/racer_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
using racertest::Input;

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
        world.Clear();
        EventManager::RunEvents();
    }

    static std::vector<testsupport::CarDesc> Cars()
    {
        testsupport::CarDesc car = racertest::TestRacer("drag");
        car.Mechanic("BEHAVIOR_MECHANIC_ENGINE", "EngineDragster").Set("transmission", "OPTIMAL_SHIFT", 200.0f);
        return {car};
    }

    racertest::RacerWorld world{Cars()};
};

TEST_F(EngineDragsterTest, AIDragCarOverRevsPastTheRedLineWithoutHeating)
{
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
    Input(car)->controls.fGas = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 240; ++i)
    {
        world.Step(1);
        highest = std::max(highest, engine->GetRPM());
    }
    EXPECT_GT(highest, engine->GetRedline()) << "the limiter holds only on the start line";
    EXPECT_GT(engine->GetOverRev(), 0.0f);
    EXPECT_FLOAT_EQ(engine->GetHeat(), 0.0f);
    EXPECT_FALSE(engine->IsBlown());

    engine->Blow();
    EXPECT_FLOAT_EQ(engine->GetHeat(), 1.0f);
    engine->Repair();
    EXPECT_FLOAT_EQ(engine->GetHeat(), 0.0f);
    EXPECT_FALSE(engine->IsBlown());
}
} // namespace
