#pragma once
// Cars on flat ground for the simple, trailer and wheel-query tests. SimpleWorld is a running
// simulation with the cars, their bounds and car information, the road surfaces "null",
// "unknown", "asphalt" (every grip 1) and "gravel" (Gravel()'s grips), and the scenery: flat
// "asphalt" over x and z -40..40 at y 0, a 10 % slope beyond it (x -10..10, z 40..120, rising
// from y 0 at z 40) and a wall 2 m high across x = kWallX (z -10..10) facing -x. Cars are made with TestCar: RIGIDBODY
// "RigidBody", INPUT "RacerTestInput" and ENGINE "RacerTestDrive" (racer_fixture.h) and the suspension named; they are
// created as traffic-class vehicles, so that every mechanic comes from the car's record. The event
// queue runs (the collisions reach their listeners through it) and is drained after every step.
//
//   simpletest::SimpleWorld world({simpletest::TestCar(testsupport::SimpleCar("simple"), "SuspensionSimple")});
//   PVehicle *car = world.Settled("simple");
//   auto *simple = simpletest::Mechanic<SuspensionSimple>(car);
#include "physics/pvehicle.h"
#include "physics/rigid_body_world_fixture.h"
#include "physics/vehicle_fixture.h"
#include "support/car_writer.h"

#include <memory>
#include <vector>

namespace simpletest
{
constexpr float kSlopeGrade = 0.1f;
constexpr float kWallX = 35.0f;

// The grips of the "gravel" surface.
const testsupport::SimSurfaceDesc &Gravel();

// The car's record with only RIGIDBODY, INPUT, ENGINE and this SUSPENSION.
testsupport::CarDesc TestCar(testsupport::CarDesc car, const char *suspension);

// The suspension behaviour of the vehicle as class T, or null.
template <typename T>
T *Mechanic(const PVehicle *vehicle)
{
    return dynamic_cast<T *>(vehicle->FindBehavior(MechanicKey(BEHAVIOR_MECHANIC_SUSPENSION)));
}

class SimpleWorld
{
  public:
    explicit SimpleWorld(const std::vector<testsupport::CarDesc> &cars);
    ~SimpleWorld();
    SimpleWorld(const SimpleWorld &) = delete;
    SimpleWorld &operator=(const SimpleWorld &) = delete;

    bool IsReady() const { return mVehicles.IsReady() && mScenery->IsLoaded(); }
    // A traffic-class vehicle at position facing forward; null when refused.
    PVehicle *Create(const char *car, const UMath::Vector3 &position, const UMath::Vector3 &forward = kForward);
    // Created with its wheels at the ride height over the ground at (x, z) (dropped 0.3 m onto the
    // slope) and settled for a second.
    PVehicle *Settled(const char *car, float x = 0.0f, float z = 0.0f, const UMath::Vector3 &forward = kForward);
    static constexpr UMath::Vector3 kForward = {0.0f, 0.0f, 1.0f};
    // Each step is followed by the event drain, which hands the step's collisions to the listeners.
    void Step(int steps = 1);

  private:
    vehtest::VehicleWorld mVehicles;
    std::unique_ptr<rbtest::LoadedWorld> mScenery;
};
} // namespace simpletest
