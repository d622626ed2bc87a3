// The synthesised disc's cars driven as the player drives them: full gas with the wheel centred on
// a flat, straight road.
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "support/ai_scenario.h"
#include "support/city_cars.h"
#include "vehicle/iinput.h"
#include "vehicle/isuspension.h"
#include "vehicle/itransmission.h"
#include "vehicle/suspension_simple.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using namespace testsupport;

// A disc car's handling on the scenario car's mechanics (no drawing or sound).
CarDesc DiscCar(const char *name)
{
    CarDesc car = ScenarioCar(name);
    SetCityCarHandling(car, *FindCityCarSpec(name));
    SetCityCarContacts(car);
    return car;
}

struct FullGasRun
{
    float maxAbsX = 0.0f;       // m off the line at x = 0
    float minForwardZ = 1.0f;   // the heading's cosine to the road
    float maxRearSlip = 0.0f;   // m/s in first gear, once rolling past 2 m/s
    float finalSpeed = 0.0f;    // m/s
    float distance = 0.0f;      // m along the road
};

// Ten seconds of full gas from a standstill, the wheel centred, up the wide road's centre line.
FullGasRun DriveFullGas(const char *name)
{
    AIScenario scenario(WideRoadMap(), {DiscCar(name)});
    EXPECT_TRUE(scenario.IsReady());
    const int car = scenario.AddVehicle("AIVehicleHuman", {0.0f, 0.5f, 20.0f}, {0.0f, 0.0f, 1.0f}, DRIVER_HUMAN,
                                        name);
    PVehicle *vehicle = scenario.Vehicle(car);
    EXPECT_NE(vehicle, nullptr);
    FullGasRun run;
    if (vehicle == nullptr)
        return run;
    IInput *input = vehicle->Find<IInput>();
    ISuspension *suspension = vehicle->Find<ISuspension>();
    const IRigidBody *body = vehicle->Find<IRigidBody>();
    const ITransmission *gearbox = vehicle->Find<ITransmission>();
    EXPECT_TRUE(input != nullptr && suspension != nullptr && body != nullptr && gearbox != nullptr);
    if (input == nullptr || suspension == nullptr || body == nullptr || gearbox == nullptr)
        return run;
    scenario.Step(30); // settled on its springs
    const float startZ = vehicle->GetPosition().z;
    for (int step = 0; step < 600; ++step)
    {
        input->SetControlSteering(0.0f);
        input->SetControlGas(1.0f);
        scenario.Step(1);
        const UMath::Vector3 &at = vehicle->GetPosition();
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        run.maxAbsX = std::max(run.maxAbsX, std::fabs(at.x));
        run.minForwardZ = std::min(run.minForwardZ, forward.z);
        if (body->GetSpeed() > 2.0f && gearbox->GetGear() == G_FIRST)
            for (unsigned int wheel = 2; wheel < 4; ++wheel)
                run.maxRearSlip = std::max(run.maxRearSlip, std::fabs(suspension->GetWheelSlip(wheel)));
    }
    run.finalSpeed = body->GetSpeed();
    run.distance = vehicle->GetPosition().z - startZ;
    return run;
}

// The player's car is rear-driven: its rear tyres hold first gear's full torque, so the launch
// neither spins them (a burnout's fish-tails would turn the car) nor does the car pull aside as it
// runs up through the gears.
TEST(CityCarFullGas, ThePlayersCarKeepsItsLineWithoutSpinningTheRearTyres)
{
    const FullGasRun run = DriveFullGas(kCityPlayerCar);
    EXPECT_LT(run.maxAbsX, 0.5f);
    EXPECT_GT(run.minForwardZ, 0.9998f); // within about 1.1 degrees
    EXPECT_LT(run.maxRearSlip, 0.5f);     // the burnout starts above this, in first gear
    EXPECT_GT(run.finalSpeed, 40.0f);
    EXPECT_GT(run.distance, 250.0f);
}

struct FullBrakeRun
{
    float maxNoseDown = 0.0f; // the forward vector's largest drop below level
    float finalSpeed = 0.0f;  // m/s
    float finalUpY = 0.0f;
    unsigned int wheelsOnGround = 0;
};

// A disc car on the AI's simple handling at 30 m/s up the wide road, braking in full for three
// seconds.
FullBrakeRun BrakeInFull(const char *name)
{
    AIScenario scenario(WideRoadMap(), {DiscCar(name).Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "SuspensionSimple")});
    EXPECT_TRUE(scenario.IsReady());
    const int car = scenario.AddVehicle("AIVehicleHuman", {0.0f, 0.5f, 20.0f}, {0.0f, 0.0f, 1.0f}, DRIVER_HUMAN,
                                        name);
    PVehicle *vehicle = scenario.Vehicle(car);
    FullBrakeRun run;
    EXPECT_NE(vehicle, nullptr);
    if (vehicle == nullptr)
        return run;
    IInput *input = vehicle->Find<IInput>();
    IRigidBody *body = vehicle->Find<IRigidBody>();
    auto *simple = dynamic_cast<SuspensionSimple *>(vehicle->Find<ISuspension>());
    EXPECT_TRUE(input != nullptr && body != nullptr && simple != nullptr);
    if (input == nullptr || body == nullptr || simple == nullptr)
        return run;
    scenario.Step(30); // settled on its springs
    body->SetLinearVelocity(UMath::Vector3{0.0f, 0.0f, 30.0f});
    simple->MatchSpeed(30.0f);
    for (int step = 0; step < 180; ++step)
    {
        input->SetControlGas(0.0f);
        input->SetControlBrake(1.0f);
        scenario.Step(1);
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        run.maxNoseDown = std::max(run.maxNoseDown, -forward.y);
    }
    UMath::Vector3 up;
    body->GetUpVector(up);
    run.finalSpeed = body->GetSpeed();
    run.finalUpY = up.y;
    run.wheelsOnGround = simple->GetNumWheelsOnGround();
    return run;
}

// Full braking from 30 m/s takes the simple handling's tyres to several times the car's weight:
// the nose dives until the front of the body meets the road, and the road turns it back there
// rather than only lifting it, so the car stops on its wheels instead of pivoting over its nose.
TEST(CityCarFullBrake, EveryCarStopsOnItsWheelsWithoutNosingOver)
{
    std::vector<const char *> names{kCityPlayerCar};
    names.insert(names.end(), std::begin(kCityRivalCars), std::end(kCityRivalCars));
    for (const char *name : names)
    {
        SCOPED_TRACE(name);
        const FullBrakeRun run = BrakeInFull(name);
        EXPECT_LT(run.maxNoseDown, 0.2f); // within about 11.5 degrees
        EXPECT_LT(run.finalSpeed, 0.5f);
        EXPECT_GT(run.finalUpY, 0.99f);
        EXPECT_EQ(run.wheelsOnGround, 4u);
    }
}

struct WallPushRun
{
    float minHeading = 0.0f;   // degrees, 0 up the road (north), negative towards the west wall
    float finalHeading = 0.0f; // degrees
    float finalX = 0.0f;       // m
    float finalUpY = 0.0f;
};

// The player's car set off at 45 degrees, its nose a metre from the chase route's west wall, and
// driven on with the gas down and the wheel centred for three seconds.
WallPushRun PushIntoTheWall()
{
    AIScenario scenario(ChaseRouteMap(), {DiscCar(kCityPlayerCar)});
    EXPECT_TRUE(scenario.IsReady());
    const float d = std::sqrt(0.5f);
    const int car = scenario.AddVehicle("AIVehicleHuman", {-6.0f, 0.5f, 60.0f}, {-d, 0.0f, d}, DRIVER_HUMAN,
                                        kCityPlayerCar);
    PVehicle *vehicle = scenario.Vehicle(car);
    WallPushRun run;
    EXPECT_NE(vehicle, nullptr);
    if (vehicle == nullptr)
        return run;
    IInput *input = vehicle->Find<IInput>();
    const IRigidBody *body = vehicle->Find<IRigidBody>();
    EXPECT_TRUE(input != nullptr && body != nullptr);
    if (input == nullptr || body == nullptr)
        return run;
    scenario.Step(30);
    run.minHeading = 0.0f;
    for (int step = 0; step < 180; ++step)
    {
        input->SetControlSteering(0.0f);
        input->SetControlGas(1.0f);
        scenario.Step(1);
        UMath::Vector3 forward;
        body->GetForwardVector(forward);
        run.finalHeading = std::atan2(forward.x, forward.z) * 57.29578f;
        run.minHeading = std::min(run.minHeading, run.finalHeading);
    }
    UMath::Vector3 up;
    body->GetUpVector(up);
    run.finalX = vehicle->GetPosition().x;
    run.finalUpY = up.y;
    return run;
}

// Held nose first against a wall with the gas down and the wheel straight, the car is turned
// where the wall pushes its nose: it swings round along the wall and drives on beside it, on its
// wheels, rather than its tail swinging round a nose that the wall only pushes back through the
// middle of the car, which turns it past square into the wall.
TEST(CityCarAtAWall, ThePlayersCarPushedIntoAWallTurnsAlongItNotIntoIt)
{
    const WallPushRun run = PushIntoTheWall();
    EXPECT_GT(run.minHeading, -50.0f); // never turned further into the wall than it came
    EXPECT_GT(run.finalHeading, -10.0f);
    EXPECT_LT(run.finalHeading, 10.0f);
    EXPECT_LT(run.finalX, -6.0f); // beside the west wall (x = -9)
    EXPECT_GT(run.finalUpY, 0.99f);
}
} // namespace
