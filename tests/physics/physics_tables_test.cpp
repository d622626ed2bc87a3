/*
 * Checks the constant tables and start-up registrations that the physics code looks things up in.
 * One test asks which AI behaviour a driver and vehicle class give, one compares keys with the
 * hashes of their names, one compares places in linked lists, and one samples two curves. The
 * tests only read global tables and lists and create no game objects, so none depends on another
 * having run. Positions turns a registered name into its distance from the list head, which the
 * order test then compares.
 */
#include "base/chunk.h"
#include "physics/behavior.h"
#include "physics/physics_tables.h"
#include "physics/smokeable_spawner.h"
#include "physics/vehicle_class.h"
#include "sim/isimable.h"
#include "sim/sim_subsystem.h"
#include "support/physics_fixture.h"
#include "vehicle/vehicle_system.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

TEST(PhysicsTables, AIBehaviourByDriverAndVehicleClass)
{
    struct Case
    {
        int driver;
        UCrc32 vehicleClass;
        const char *signature;
    };
    // The vehicle class matters for a cop: a CHOPPER gives the helicopter AI, while CAR and an
    // empty class both give the cop car AI. A racer in a CHOPPER still gets the racecar AI, so the
    // helicopter row must not match on vehicle class alone.
    const Case cases[] = {
        {DRIVER_COP, VehicleClass::CHOPPER, "AIVehicleHelicopter"},
        {DRIVER_COP, VehicleClass::CAR, "AIVehicleCopCar"},
        {DRIVER_COP, UCrc32(), "AIVehicleCopCar"},
        {DRIVER_RACER, VehicleClass::CHOPPER, "AIVehicleRacecar"},
        {DRIVER_TRAFFIC, VehicleClass::CAR, "AIVehicleTraffic"},
        {DRIVER_HUMAN, VehicleClass::CAR, "AIVehicleHuman"},
        {DRIVER_REMOTE, VehicleClass::CAR, "AIVehicleHuman"},
        {DRIVER_NIS, VehicleClass::CAR, "AIVehicleEmpty"},
        {DRIVER_NONE, VehicleClass::CAR, "AIVehicleEmpty"},
        {7, VehicleClass::CAR, "AIVehicleEmpty"}, // a driver class no row names
    };
    for (const Case &c : cases)
        EXPECT_EQ(FindAIBehavior(static_cast<DriverClass>(c.driver), c.vehicleClass), UCrc32(c.signature))
            << c.signature << " for driver " << c.driver;
}

// Each key is the hash of its own name, and no two collide.
TEST(PhysicsTables, KeysAreTheirOwnNames)
{
    // The pointers stand in the same order as MechanicNames(), because the loop below pairs the
    // two by index. A new mechanic has to go in at the same place in both.
    const Attrib::StringKey *mechanics[] = {
        &BEHAVIOR_MECHANIC_AI,         &BEHAVIOR_MECHANIC_RIGIDBODY, &BEHAVIOR_MECHANIC_INPUT,
        &BEHAVIOR_MECHANIC_SUSPENSION, &BEHAVIOR_MECHANIC_ENGINE,    &BEHAVIOR_MECHANIC_DAMAGE,
        &BEHAVIOR_MECHANIC_DRAW,       &BEHAVIOR_MECHANIC_AUDIO,     &BEHAVIOR_MECHANIC_EFFECTS,
        &BEHAVIOR_MECHANIC_RESET,
    };
    const std::vector<std::string> &names = testsupport::MechanicNames();
    // This has to be fatal: the loop runs to names.size() and would read past the ten pointers if
    // the name list grew.
    ASSERT_EQ(names.size(), 10u);
    for (unsigned int i = 0; i < names.size(); ++i)
    {
        EXPECT_EQ(mechanics[i]->GetHash32(), Attrib::StringHash32(names[i].c_str())) << names[i];
        EXPECT_EQ(mechanics[i]->GetHash64(), Attrib::StringHash64(names[i].c_str())) << names[i];
        EXPECT_STREQ(mechanics[i]->GetString(), names[i].c_str());
    }
    const std::pair<const UCrc32 *, const char *> classes[] = {
        {&VehicleClass::CAR, "CAR"},         {&VehicleClass::SUBMARINE, "SUBMARINE"},
        {&VehicleClass::CHOPPER, "CHOPPER"}, {&VehicleClass::BIKE, "BIKE"},
        {&VehicleClass::BOAT, "BOAT"},       {&VehicleClass::SNOWMOBILE, "SNOWMOBILE"},
        {&VehicleClass::HOVER, "HOVER"},     {&VehicleClass::PLANE, "PLANE"},
        {&VehicleClass::TANK, "TANK"},       {&VehicleClass::TRAILER, "TRAILER"},
        {&VehicleClass::TRAIN, "TRAIN"},     {&VehicleClass::TRANSPORT, "TRANSPORT"},
        {&VehicleClass::RC, "RC"},           {&VehicleClass::TRACTOR, "TRACTOR"},
    };
    // Equal hash values collapse into one set entry, so a single collision among the 14 classes
    // would leave 13 or fewer.
    std::set<unsigned int> distinct;
    for (const auto &c : classes)
    {
        EXPECT_EQ(*c.first, UCrc32(c.second)) << c.second;
        distinct.insert(c.first->GetValue());
    }
    EXPECT_EQ(distinct.size(), 14u);
}

// The prototypes of one list, from the head: the registered names in the order asked, last first.
template <typename Prototype>
std::vector<unsigned int> Positions(const std::vector<const char *> &names)
{
    std::vector<unsigned int> positions;
    for (const char *name : names)
    {
        unsigned int index = 0;
        const Prototype *p = Prototype::GetHead();
        // The null test comes first, so an unregistered name ends the walk at the end of the list
        // instead of reading through null.
        while (p != nullptr && !(p->GetSignature() == UCrc32(name)))
        {
            p = p->GetNext();
            ++index;
        }
        // A missing name is recorded as ~0u, the largest unsigned value, so the result keeps one
        // entry for each name asked.
        positions.push_back(p != nullptr ? index : ~0u);
    }
    return positions;
}

TEST(PhysicsTables, RegistrationsAreMadeInOrder)
{
    // Pushed at the head in registration order: a later registration sits nearer the head.
    std::vector<unsigned int> simables = Positions<ISimable::Prototype>({"Explosion", "PVehicle", "Smackable"});
    // Absent names must be ruled out first. If "Explosion" were missing, its ~0u would be greater
    // than the other positions and the first comparison below would pass.
    for (unsigned int position : simables)
        ASSERT_NE(position, ~0u);
    EXPECT_GT(simables[0], simables[1]);
    EXPECT_GT(simables[1], simables[2]);

    std::vector<unsigned int> systems;
    for (const char *name : {"RigidBody", "VehicleSystem", "SceneryModel"})
    {
        const Sim::SubSystem *init = Sim::SubSystem::FindInit(UCrc32(name).GetValue());
        const Sim::SubSystem *restore = Sim::SubSystem::FindRestore(UCrc32(name).GetValue());
        ASSERT_NE(init, nullptr) << name;
        // The same entry has to answer for both lookups, so that one registration covers both init
        // and restore.
        EXPECT_EQ(init, restore) << name;
        EXPECT_STREQ(init->mName, name);
        unsigned int index = 0;
        // The walk has no null check. It relies on init, found just above, being a member of this
        // list.
        for (const Sim::SubSystem *s = Sim::SubSystem::mHead; s != init; s = s->mNext)
            ++index;
        systems.push_back(index);
    }
    EXPECT_GT(systems[0], systems[1]);
    EXPECT_GT(systems[1], systems[2]);
    EXPECT_EQ(Sim::SubSystem::FindInit(UCrc32("VehicleSystem").GetValue())->mInit, &VehicleSystem::Init);

    bChunkLoader *loader = bChunkLoader::FindLoader(0x34027);
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetLoaderFunction(), &SmokeableSpawnerPack::Loader);
    EXPECT_EQ(loader->GetUnloaderFunction(), &SmokeableSpawnerPack::Unloader);
}

TEST(PhysicsTables, TrailerCorneringAndClutchPlay)
{
    // Angles are given as fractions of a full turn, so 5 degrees is 5/360, about 0.0139.
    const float kDegree = 1.0f / 360.0f;
    struct Case
    {
        float x;
        float expected;
    };
    // Inputs outside the curve take the value at its end: -1 gives 0 like 0 does, and a whole turn
    // gives 1.65 like 12 degrees does. The force peaks among these samples at 10 degrees and then
    // falls.
    const Case cornering[] = {{-1.0f, 0.0f},
                              {0.0f, 0.0f},
                              {2.0f * kDegree, 0.4f},
                              {5.0f * kDegree, 1.0f},
                              {10.0f * kDegree, 1.75f},
                              {12.0f * kDegree, 1.65f},
                              {1.0f, 1.65f}};
    for (const Case &c : cornering)
        EXPECT_NEAR(TrailerCorneringForce.GetValue(c.x), c.expected, 1e-5f) << c.x;
    // The value at -0.175 is half the one at -0.3, although -0.175 is more than half way there, so
    // the curve is not one straight line from -0.3 to 0.
    const Case clutch[] = {{-20.0f, 1.0f},  {-10.0f, 1.0f},     {-5.5f, 0.9425f},
                           {-0.3f, 0.875f}, {-0.175f, 0.4375f}, {0.0f, 0.0f}};
    for (const Case &c : clutch)
        EXPECT_NEAR(ClutchPlayTable.GetValue(c.x), c.expected, 1e-5f) << c.x;
}
