/*
 * Registers the three settable behaviours under their names and builds a car description that
 * selects them.
 */
#include "physics/body_fixture.h"

namespace bodytest
{
namespace
{
// Each instance has the plain function signature a Prototype takes, and never refuses its params.
template <typename T>
Behavior *Make(const BehaviorParams &params)
{
    return new T(params);
}

Behavior::Prototype gSuspension(UCrc32("BTSuspension"), &Make<BTSuspension>);
Behavior::Prototype gInput(UCrc32("BTInput"), &Make<BTInput>);
Behavior::Prototype gDraw(UCrc32("BTDraw"), &Make<BTDraw>);
} // namespace

testsupport::CarDesc BodyCar(const std::string &name, const char *rigidBody, float mass)
{
    testsupport::CarDesc car = vehtest::TestCar(name);
    // These strings must match the names registered above; the compiler cannot check them.
    car.Mechanic("BEHAVIOR_MECHANIC_RIGIDBODY", rigidBody)
        .Mechanic("BEHAVIOR_MECHANIC_SUSPENSION", "BTSuspension")
        .Mechanic("BEHAVIOR_MECHANIC_INPUT", "BTInput")
        .Mechanic("BEHAVIOR_MECHANIC_DRAW", "BTDraw")
        .Set("pvehicle", "MASS", mass)
        .Set("rigidbodyspecs", "GRAVITY", 0.0f);
    return car;
}
} // namespace bodytest
