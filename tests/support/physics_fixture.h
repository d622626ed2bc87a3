#pragma once
// Physics fixtures for tests and benchmarks: attribute collections carrying the BEHAVIOR_ORDER
// array that behaviours take their priority from, written with the vault writer into the vault of
// a running simulation (whose "system" collection names the "Physics" task), and the least
// concrete physics object.
//
//   testsupport::PhysicsHarness sim({{"pvehicle", "car", {"BEHAVIOR_MECHANIC_INPUT",
//                                                         "BEHAVIOR_MECHANIC_RIGIDBODY"}}});
//   sim.Init();
//   auto *car = new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", "car"));
//   car->LoadBehavior(MechanicKey(BEHAVIOR_MECHANIC_INPUT), UCrc32("MyInput"), Sim::Param());
//   sim.Step(1);                                   // the "Physics" task runs car and its behaviours
//   car->Kill();                                   // destroyed by the next step
#include "attrib/instance.h"
#include "physics/physics_object.h"
#include "physics/simable_type.h"
#include "support/sim_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport
{
// The ten mechanic names, in the order of the game's keys (AI, RIGIDBODY, ... RESET).
const std::vector<std::string> &MechanicNames();

// One collection of a physics class; BEHAVIOR_ORDER is written only when hasOrder is set.
struct PhysicsCollection
{
    std::string className;
    std::string name;
    std::vector<std::string> order; // mechanic names
    bool hasOrder = true;
};

// Declares BEHAVIOR_ORDER (an Attrib::StringKey array held in a node) on the class, adding the
// class when the schema does not have it yet.
ClassDesc &AddBehaviorOrderClass(VaultSchema &schema, const char *className);
CollectionDesc &SetBehaviorOrder(CollectionDesc &collection, const std::vector<std::string> &mechanics);
// What a SimHarness adds to its vault for these collections (then more, when given).
SimHarness::Extra PhysicsAttributes(const std::vector<PhysicsCollection> &collections,
                                    const SimHarness::Extra &more = {});
// An instance on a loaded collection; unbound when the collection is missing.
Attrib::Instance PhysicsInstance(const char *className, const char *collectionName);

// A running simulation with the game's task order and subsystems and these collections.
class PhysicsHarness : public SimHarness
{
  public:
    explicit PhysicsHarness(const std::vector<PhysicsCollection> &collections, const Extra &more = {})
        : SimHarness(SimTaskOrder(), SimSubSystemNames(), PhysicsAttributes(collections, more))
    {
    }
};

// The least concrete physics object: no model; OnStep, when set, is its own per-step update and
// OnChange hears its mechanic changes before its behaviours do.
class TestPhysicsObject : public PhysicsObject
{
  public:
    // No attributes, the collector's and simulation's tests' form.
    explicit TestPhysicsObject(unsigned int extraInterfaces);
    explicit TestPhysicsObject(const Attrib::Instance &attributes, unsigned int worldID = 0,
                               SimableType type = SIMABLE_VEHICLE);

    void OnTaskSimulate(float dT) override;
    void OnBehaviorChange(const UCrc32 &mechanic) override;
    IModel *GetModel() override { return nullptr; }
    const IModel *GetModel() const override { return nullptr; }

    std::function<void(float)> OnStep;
    std::function<void(const UCrc32 &)> OnChange;
};
} // namespace testsupport
