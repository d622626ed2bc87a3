/*
 * Drives physics objects through a small simulation and checks what they run, announce, own and
 * report. A test makes objects on the heap, loads behaviours into them by mechanic and signature,
 * steps the simulation and compares the lines that the behaviours and callbacks wrote to a shared
 * log. The log is cleared just before the stretch under test, so loading does not show up in it.
 * Kill only queues an object; it is destroyed at the start of the next step, or by the shutdown in
 * TearDown, so the tests never delete one themselves.
 */
#include "physics/behavior.h"
#include "physics/physics_object.h"
#include "physics/physics_test_behaviors.h"
#include "sim/sim.h"
#include "sim/sim_attachments.h"
#include "sim/sim_fakes.h"
#include "sim/sim_test_objects.h"
#include "support/physics_fixture.h"
#include "world/world_pos.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using phystest::Log;
using testsupport::PhysicsInstance;
using testsupport::TestPhysicsObject;

namespace
{
// By name: the mechanic globals are built by another file's static constructors.
const UCrc32 kAI("BEHAVIOR_MECHANIC_AI");
const UCrc32 kRigidBody("BEHAVIOR_MECHANIC_RIGIDBODY");
const UCrc32 kInput("BEHAVIOR_MECHANIC_INPUT");
const UCrc32 kEngine("BEHAVIOR_MECHANIC_ENGINE");
const UCrc32 kDamage("BEHAVIOR_MECHANIC_DAMAGE");
const UCrc32 kDraw("BEHAVIOR_MECHANIC_DRAW");
const UCrc32 kEffects("BEHAVIOR_MECHANIC_EFFECTS");
const UCrc32 kReset("BEHAVIOR_MECHANIC_RESET");

// "car" lists AI twice (indices 1 and 3) and leaves EFFECTS and RESET out; "plain" has no
// BEHAVIOR_ORDER and "empty" an empty one.
std::vector<testsupport::PhysicsCollection> Collections()
{
    // The last value tells whether the collection has the order attribute at all, which is what
    // separates "plain" from "empty". In "car" the indices are INPUT 0, AI 1 and 3, DAMAGE 2, DRAW
    // 4 and RIGIDBODY 5, and the length is 6.
    return {
        {"pvehicle",
         "car",
         {"BEHAVIOR_MECHANIC_INPUT", "BEHAVIOR_MECHANIC_AI", "BEHAVIOR_MECHANIC_DAMAGE", "BEHAVIOR_MECHANIC_AI",
          "BEHAVIOR_MECHANIC_DRAW", "BEHAVIOR_MECHANIC_RIGIDBODY"},
         true},
        {"pvehicle", "plain", {}, false},
        {"pvehicle", "empty", {}, true},
    };
}

class PhysicsObjectTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works on a harness
        // that did not load.
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
    }
    void TearDown() override { sim.Shutdown(); }

    // The caller gets a plain pointer but must not delete it: the object ends through Kill or the
    // shutdown. A worldID of 0 lets the object derive its id from its handle.
    TestPhysicsObject *Make(const char *collection = "car", unsigned int worldID = 0)
    {
        auto *object = new TestPhysicsObject(PhysicsInstance("pvehicle", collection), worldID);
        // Writes to the same log as the behaviours, so the object's step can be ordered against
        // theirs. A test that needs more from the step replaces this callback.
        object->OnStep = [this](float) { heard.log.push_back("object step"); };
        return object;
    }

    // Declared before the simulation, which destroys what is left while they still exist.
    phystest::BehaviorLog heard;
    phystest::BodyConnLog bodies;
    testsupport::PhysicsHarness sim{Collections()};
};

// Loads with empty parameters. The result is null when nothing answers to the signature or when
// the object has already been killed.
Behavior *Load(PhysicsObject *object, const UCrc32 &mechanic, const char *signature)
{
    return object->LoadBehavior(mechanic, UCrc32(signature), Sim::Param());
}
} // namespace

TEST_F(PhysicsObjectTest, StepRunsTheObjectThenBehavioursByPriorityThenLoadOrder)
{
    TestPhysicsObject *car = Make();
    struct Row
    {
        UCrc32 mechanic;
        const char *signature;
        int priority;
    };
    // In load order: unlisted mechanics take the array length, a repeated one its first index.
    const Row rows[] = {{kReset, "TestA", 6}, {kDraw, "TestB", 4},   {kEffects, "TestC", 6},
                        {kAI, "TestD", 1},    {kDamage, "TestE", 2}, {kInput, "TestF", 0}};
    for (const Row &row : rows)
    {
        Behavior *behavior = Load(car, row.mechanic, row.signature);
        ASSERT_NE(behavior, nullptr) << row.signature;
        EXPECT_EQ(behavior->GetPriority(), row.priority) << row.signature;
        EXPECT_EQ(car->FindBehavior(row.mechanic), behavior);
    }
    heard.log.clear();
    // By priority the order is TestF 0, TestD 1, TestE 2, TestB 4, then TestA and TestC, which tie
    // at 6 and keep their load order. AI counts with its first index, 1; with 3 it would run after
    // TestE.
    sim.Step(1);
    EXPECT_EQ(heard.log,
              (Log{"object step", "TestF step", "TestD step", "TestE step", "TestB step", "TestA step", "TestC step"}));
}

TEST_F(PhysicsObjectTest, MissingOrEmptyOrderRunsEverythingInLoadOrder)
{
    for (const char *collection : {"plain", "empty"})
    {
        TestPhysicsObject *object = Make(collection);
        Load(object, kInput, "TestA");
        Load(object, kAI, "TestB");
        Load(object, kEngine, "TestC");
        // The rule for unlisted mechanics still holds: the array length is 0 here, so all three
        // tie at 0 and load order alone decides.
        for (Behavior *behavior : object->GetBehaviors())
            EXPECT_EQ(behavior->GetPriority(), 0) << collection;
        heard.log.clear();
        sim.Step(1);
        // Filtered by event because the second pass also logs the destruction of the first pass's
        // object, which was killed but still waiting for a step.
        EXPECT_EQ(heard.Of("step"), (Log{"object", "TestA", "TestB", "TestC"})) << collection;
        object->Kill();
    }
}

TEST_F(PhysicsObjectTest, PausedBehaviourIsSkippedButStillResetAndAnnounced)
{
    TestPhysicsObject *car = Make();
    Load(car, kInput, "TestA");
    Load(car, kDamage, "TestB");
    heard.log.clear();

    car->PauseBehavior(kDamage, true);
    car->PauseBehavior(kDamage, true); // already paused: no second OnPause
    EXPECT_EQ(heard.log, Log{"TestB pause"});
    EXPECT_FALSE(car->IsBehaviorActive(kDamage));
    EXPECT_TRUE(car->IsBehaviorActive(kInput));

    // One log covers a step, a reset and a load; Of then picks the lines of one event and leaves
    // the names. TestB is missing from the steps alone, and TestC hears of its own arrival in
    // DRAW.
    heard.log.clear();
    sim.Step(1);
    car->Reset();
    Load(car, kDraw, "TestC");
    EXPECT_EQ(heard.Of("step"), (Log{"object", "TestA"}));
    EXPECT_EQ(heard.Of("reset"), (Log{"TestA", "TestB"}));
    EXPECT_EQ(heard.Of("change DRAW"), (Log{"TestA", "TestB", "TestC"}));

    heard.log.clear();
    car->PauseBehavior(kDamage, false);
    car->PauseBehavior(kDamage, false);
    car->PauseBehavior(kInput, false); // running: nothing
    EXPECT_EQ(heard.log, Log{"TestB unpause"});
    // The result tells whether the mechanic held a behaviour to reset, not whether that behaviour
    // had been running.
    EXPECT_TRUE(car->ResetBehavior(kDamage));
    EXPECT_FALSE(car->ResetBehavior(kEngine)); // empty mechanic
    EXPECT_FALSE(car->IsBehaviorActive(kEngine));
}

// The object's own announcements: how many, and whether the mechanic was empty at the first.
TEST_F(PhysicsObjectTest, LoadBehaviorAnnouncesEachChange)
{
    struct Case
    {
        const char *name;
        const char *before; // loaded first, or null
        const char *load;   // null: the null signature
        int announcements;
        // True when the first announcement came with the mechanic already empty, which shows that
        // the old behaviour was taken out before the announcement.
        bool emptyAtFirst;
        bool result; // a behaviour is returned
        const char *after;
    };
    // Replacing gives two announcements, one for the release and one for the load. The old
    // behaviour goes even if the new signature is unknown, so that case announces once and leaves
    // the mechanic empty. With nothing to release and nothing loaded there is no announcement.
    const Case cases[] = {
        {"into an empty mechanic", nullptr, "TestA", 1, false, true, "TestA"},
        {"same signature again", "TestA", "TestA", 0, false, true, "TestA"},
        {"another signature", "TestA", "TestB", 2, true, true, "TestB"},
        {"null signature", "TestA", nullptr, 1, true, false, nullptr},
        {"unknown signature", "TestA", "NobodyAnswers", 1, true, false, nullptr},
        {"unknown into empty", nullptr, "NobodyAnswers", 0, false, false, nullptr},
    };
    for (const Case &c : cases)
    {
        TestPhysicsObject *object = Make();
        // Loaded before OnChange is set, so this load is not counted.
        Behavior *before = c.before != nullptr ? Load(object, kEngine, c.before) : nullptr;
        int announcements = 0;
        bool emptyAtFirst = false;
        object->OnChange = [&](const UCrc32 &mechanic)
        {
            EXPECT_EQ(mechanic, kEngine) << c.name;
            if (announcements++ == 0)
                emptyAtFirst = object->FindBehavior(kEngine) == nullptr;
        };
        Behavior *result = object->LoadBehavior(kEngine, c.load != nullptr ? UCrc32(c.load) : UCrc32(), Sim::Param());
        EXPECT_EQ(announcements, c.announcements) << c.name;
        EXPECT_EQ(emptyAtFirst, c.emptyAtFirst) << c.name;
        EXPECT_EQ(result != nullptr, c.result) << c.name;
        EXPECT_EQ(object->FindBehavior(kEngine), result) << c.name;
        if (c.after != nullptr)
        {
            EXPECT_EQ(result->GetSignature(), UCrc32(c.after)) << c.name;
        }
        // Asking for the signature already loaded must hand back the very same behaviour, not a
        // new one of the same kind. The std::string makes this a comparison of text, not of
        // pointers.
        if (c.before != nullptr && c.load != nullptr && std::string(c.before) == c.load)
        {
            EXPECT_EQ(result, before) << c.name;
        }
        // The callback refers to locals of this pass, and the killed object outlives them until a
        // later step or the shutdown.
        object->OnChange = nullptr;
        object->Kill();
    }
}

TEST_F(PhysicsObjectTest, ReleasingAnnouncesInKeyOrderAndDestroysTheBehaviour)
{
    TestPhysicsObject *car = Make();
    Load(car, kDraw, "TestA");
    Load(car, kInput, "TestB");
    Load(car, kAI, "TestC");
    std::vector<unsigned int> announced;
    car->OnChange = [&](const UCrc32 &mechanic) { announced.push_back(mechanic.GetValue()); };
    heard.log.clear();
    car->ReleaseBehaviors();
    // Announcements follow the numeric value of the mechanic's hash, not the order of loading or
    // the priority, so the expected list is sorted here instead of written out.
    std::vector<unsigned int> keys = {kDraw.GetValue(), kInput.GetValue(), kAI.GetValue()};
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(announced, keys);
    EXPECT_EQ(heard.Of("destroyed").size(), 3u);
    EXPECT_TRUE(car->GetBehaviors().empty());
    car->ReleaseBehavior(kInput); // empty now: nothing
    EXPECT_EQ(announced.size(), 3u);
    // The object lives on into TearDown, when the vector that the callback fills is gone.
    car->OnChange = nullptr;
}

TEST_F(PhysicsObjectTest, KilledObjectRunsNothingAndGoesAtTheNextUpdate)
{
    TestPhysicsObject *car = Make();
    Load(car, kInput, "TestA");
    // Replaces the callback from Make with one that also checks that a killed object never gets as
    // far as its own step.
    car->OnStep = [this, car](float)
    {
        heard.log.push_back("object step");
        EXPECT_FALSE(car->IsDirty());
    };
    std::vector<simtest::Run> runs;
    simtest::Recorder killer(runs, "killer");
    killer.Add("AIVehicle"); // runs before "Physics" in every step
    killer.OnRun = [&, car]
    {
        heard.log.push_back("killer tick " + std::to_string(Sim::GetTick()));
        // Ticks count from 1, so this is the second sim.Step: the first shows the object running
        // normally, the third its destruction.
        if (Sim::GetTick() == 2)
        {
            car->Kill();
            car->Kill(); // queued once
            EXPECT_EQ(PhysicsObject::GetGC().DirtyCount(), 1u);
        }
    };
    sim.Step(1);
    EXPECT_EQ(heard.Of("step"), (Log{"object", "TestA"}));
    heard.log.clear();
    sim.Step(1); // killed by an earlier task of this step: its "Physics" task runs nothing
    EXPECT_EQ(heard.log, Log{"killer tick 2"});
    // Between the kill and the destruction the object still exists, but it refuses new behaviours,
    // so the mechanic stays empty.
    EXPECT_EQ(Load(car, kEngine, "TestB"), nullptr);
    EXPECT_EQ(car->FindBehavior(kEngine), nullptr);
    heard.log.clear();
    sim.Step(1); // destroyed before any task runs
    EXPECT_EQ(heard.log, (Log{"TestA destroyed", "killer tick 3"}));
}

TEST_F(PhysicsObjectTest, ObjectsAreDestroyedInKillOrder)
{
    Log destroyed;
    auto *a = new simtest::LoggedPhysics(destroyed, "A");
    auto *b = new simtest::LoggedPhysics(destroyed, "B");
    // Killed in the reverse of the order of creation, so that the two orders cannot be confused.
    // The log is still empty after both calls, because Kill only queues.
    b->Kill();
    a->Kill();
    EXPECT_TRUE(destroyed.empty());
    sim.Step(1);
    EXPECT_EQ(destroyed, (Log{"B", "A"}));
}

TEST_F(PhysicsObjectTest, WorldIdIsTheFlaggedHandleUnlessGiven)
{
    TestPhysicsObject *flagged = Make("car", 0);
    TestPhysicsObject *given = Make("car", 0x1234);
    // The id is an unsigned int, so the pointer-sized handle is cut to that width before the flag
    // is added. A handle of 5 gives 0x01000005, while a given id such as 0x1234 is kept without
    // the flag.
    unsigned int handle = static_cast<unsigned int>(reinterpret_cast<uintptr_t>(flagged->GetInstanceHandle()));
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(flagged->GetWorldID(), handle | 0x01000000u);
    EXPECT_EQ(given->GetWorldID(), 0x1234u);
    EXPECT_EQ(static_cast<IBody *>(given)->GetWorldID(), 0x1234u);
    EXPECT_EQ(ISimable::FindInstance(flagged->GetInstanceHandle()), static_cast<ISimable *>(flagged));
}

TEST_F(PhysicsObjectTest, WithoutARigidBodyTheObjectReadsAsAtRest)
{
    TestPhysicsObject *car = Make();
    UMath::Matrix4 transform{};
    // Filled with sevens so that the zeros found later prove that the getters wrote their outputs
    // and did not just return.
    UMath::Vector3 linear{7.0f, 7.0f, 7.0f}, angular{7.0f, 7.0f, 7.0f}, dimension{7.0f, 7.0f, 7.0f};
    car->GetTransform(transform);
    car->GetLinearVelocity(linear);
    car->GetAngularVelocity(angular);
    car->GetDimension(dimension);
    EXPECT_EQ(car->GetRigidBody(), nullptr);
    EXPECT_EQ(memcmp(&transform, &UMath::Matrix4::kIdentity, sizeof(transform)), 0);
    // GetPosition returns a const reference while the others are locals; the casts give the list a
    // single pointer type.
    for (const UMath::Vector3 *v :
         {&car->GetPosition(), &static_cast<const UMath::Vector3 &>(linear),
          &static_cast<const UMath::Vector3 &>(angular), &static_cast<const UMath::Vector3 &>(dimension)})
        EXPECT_TRUE(v->x == 0.0f && v->y == 0.0f && v->z == 0.0f);
    // With no body the two queries still give opposite answers: not simple, therefore complex.
    EXPECT_FALSE(car->IsRigidBodySimple());
    EXPECT_TRUE(car->IsRigidBodyComplex());
    EXPECT_EQ(car->GetCausality(), nullptr);
    EXPECT_EQ(car->GetCausalityTime(), 0.0f);
    car->SetCausality(nullptr, 1.0f);
    car->ProcessStimulus(0x1234); // no sequencer: nothing
    car->DebugObject();
    EXPECT_EQ(car->GetBodyService(), nullptr);
    EXPECT_EQ(car->GetWPos().GetTolerance(), 0.025f);
}

TEST_F(PhysicsObjectTest, BodyServiceOpensOnceAtTheFirstRigidBody)
{
    TestPhysicsObject *car = Make();
    Load(car, kInput, "TestA");
    // A behaviour in another mechanic does not open the service; it takes a rigid body.
    EXPECT_TRUE(bodies.connections.empty());

    // The downcast relies on the "TestBody" signature creating a TestBody. A null result stays
    // null through the cast, so the assertion below still catches a failed load.
    auto *body = static_cast<phystest::TestBody *>(Load(car, kRigidBody, "TestBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(car->GetRigidBody(), static_cast<IRigidBody *>(body));
    ASSERT_EQ(bodies.connections.size(), 1u);
    phystest::BodyConnection *connection = bodies.connections[0];
    EXPECT_EQ(connection->mServer, UCrc32("WORLD"));
    EXPECT_EQ(connection->mOpen.mID, car->GetWorldID());
    UMath::Vector4 row3 = connection->mOpen.mMatrix.v3;
    EXPECT_TRUE(row3.x == 1.0f && row3.y == 2.0f && row3.z == 3.0f); // the body's position
    // Identity has 0 here, so -1 shows that the opening packet carries the body's rotation as well
    // as its position.
    EXPECT_EQ(connection->mOpen.mMatrix.v0.z, -1.0f);

    // What the object reads from its body.
    UMath::Matrix4 transform;
    UMath::Vector3 v;
    car->GetTransform(transform);
    EXPECT_TRUE(transform.v3.x == 1.0f && transform.v3.y == 2.0f && transform.v3.z == 3.0f && transform.v3.w == 1.0f);
    car->GetAngularVelocity(v);
    EXPECT_EQ(v.y, 0.5f);
    car->GetDimension(v);
    EXPECT_EQ(v.z, 2.5f);
    EXPECT_EQ(car->GetPosition().y, 2.0f);
    body->mSimple = true;
    EXPECT_TRUE(car->IsRigidBodySimple());
    car->DebugObject();
    EXPECT_EQ(body->mDebugged, 1);

    // A replacement body: the same service, now serving the new body.
    auto *second = static_cast<phystest::TestBody *>(Load(car, kRigidBody, "TestBody2"));
    ASSERT_NE(second, nullptr);
    // Set after loading, and Service below returns these values, so the state is read from the
    // current body at the time of the call, not copied when the body is loaded.
    second->mPosition = {-1.0f, -2.0f, -3.0f};
    second->mLinear = {0.0f, 0.0f, 9.0f};
    EXPECT_EQ(bodies.connections.size(), 1u);
    EXPECT_EQ(car->GetRigidBody(), static_cast<IRigidBody *>(second));
    WorldConn::Pkt_Body_Service state;
    EXPECT_TRUE(connection->Service(&state));
    EXPECT_TRUE(state.mMatrix.v3.x == -1.0f && state.mMatrix.v3.y == -2.0f && state.mMatrix.v3.z == -3.0f);
    EXPECT_EQ(state.mVelocity.z, 9.0f);

    // Without a body the open service reads the object at rest; another object's service is not ours.
    car->ReleaseBehavior(kRigidBody);
    EXPECT_EQ(car->GetRigidBody(), nullptr);
    // The call still succeeds without a body; the matrix falls back to identity.
    EXPECT_TRUE(connection->Service(&state));
    EXPECT_EQ(memcmp(&state.mMatrix, &UMath::Matrix4::kIdentity, sizeof(state.mMatrix)), 0);
    EXPECT_FALSE(car->OnService(nullptr, &state));

    car->Kill();
    // The service closes within Kill itself: no step has run since, though the object is destroyed
    // only at the next one.
    EXPECT_EQ(connection->mCloses, 1);
    EXPECT_EQ(car->GetBodyService(), nullptr);
}

namespace
{
// An entity and a player in one object, so that attaching it also makes the car a player's.
// TestEntity is the first base and therefore already built when this is passed to FakeIPlayer.
class PlayerEntity : public simtest::TestEntity, public simtest::FakeIPlayer
{
  public:
    PlayerEntity() : simtest::TestEntity(1), FakeIPlayer(this) {}
};
} // namespace

TEST_F(PhysicsObjectTest, AttachingAnEntityReplacesTheOldOne)
{
    TestPhysicsObject *car = Make();
    Load(car, kInput, "TestA");
    auto *driver = new simtest::TestEntity(0);
    auto *player = new PlayerEntity();
    heard.log.clear();

    car->AttachEntity(driver);
    EXPECT_EQ(car->GetEntity(), static_cast<Sim::IEntity *>(driver));
    EXPECT_EQ(driver->GetSimable(), static_cast<ISimable *>(car));
    EXPECT_FALSE(car->IsPlayer());
    // Returns false and announces nothing, so the log still holds one line.
    EXPECT_FALSE(car->Attach(static_cast<Sim::IEntity *>(driver))); // the same entity again
    EXPECT_EQ(heard.log, Log{"TestA attached"});

    EXPECT_TRUE(car->Attach(static_cast<Sim::IEntity *>(player)));
    EXPECT_EQ(car->GetEntity(), static_cast<Sim::IEntity *>(player));
    EXPECT_EQ(car->GetPlayer(), static_cast<IPlayer *>(player));
    EXPECT_TRUE(car->IsPlayer());
    EXPECT_FALSE(car->IsAttached(static_cast<Sim::IEntity *>(driver)));
    EXPECT_EQ(driver->GetSimable(), nullptr);
    // The log was not cleared, so the first line is the driver's. Replacing him detaches before it
    // attaches; the behaviour never sees two entities at once.
    EXPECT_EQ(heard.log, (Log{"TestA attached", "TestA detached", "TestA attached"}));

    car->AttachEntity(nullptr);
    EXPECT_EQ(car->GetEntity(), nullptr);
    EXPECT_FALSE(car->IsPlayer());
    // The qualified name selects the entity's own link to the object.
    EXPECT_EQ(player->simtest::TestEntity::GetSimable(), nullptr);

    // The entity's side drives the link just as well.
    EXPECT_TRUE(driver->AttachPhysics(car));
    EXPECT_EQ(car->GetEntity(), static_cast<Sim::IEntity *>(driver));
    // Killing the attached entity is enough to clear the car's side, checked after one step;
    // nothing calls Detach.
    driver->Kill();
    sim.Step(1);
    EXPECT_EQ(car->GetEntity(), nullptr);

    // After this the object has no attachment list, and the calls below must answer false instead
    // of making a new one.
    car->DetachAll();
    EXPECT_EQ(car->GetAttachments(), nullptr);
    EXPECT_FALSE(car->Attach(static_cast<Sim::IEntity *>(player)));
    EXPECT_FALSE(car->Detach(static_cast<Sim::IEntity *>(player)));
    EXPECT_FALSE(car->IsAttached(static_cast<Sim::IEntity *>(player)));
    player->Kill();
}

TEST_F(PhysicsObjectTest, OwnerChainsEndAtTheTopOrAtACycle)
{
    TestPhysicsObject *top = Make();
    TestPhysicsObject *middle = Make();
    TestPhysicsObject *leaf = Make();
    TestPhysicsObject *stranger = Make();
    // The chain runs leaf, middle, top. Ownership is followed through all of it, so leaf belongs
    // to top although only middle is its direct owner.
    middle->SetOwnerObject(top);
    leaf->SetOwnerObject(middle);
    EXPECT_EQ(leaf->GetOwner(), static_cast<ISimable *>(middle));
    EXPECT_EQ(leaf->GetOwnerHandle(), middle->GetInstanceHandle());
    EXPECT_TRUE(leaf->IsOwnedBy(top));
    EXPECT_TRUE(leaf->IsOwnedBy(middle));
    EXPECT_FALSE(leaf->IsOwnedBy(leaf)); // the object itself is not on its chain
    EXPECT_FALSE(leaf->IsOwnedBy(stranger));
    EXPECT_FALSE(leaf->IsOwnedBy(nullptr));
    EXPECT_FALSE(top->IsOwnedBy(stranger)); // no owner
    EXPECT_FALSE(leaf->IsOwnedByPlayer());

    auto *player = new PlayerEntity();
    top->AttachEntity(player);
    EXPECT_TRUE(leaf->IsOwnedByPlayer());
    EXPECT_FALSE(top->IsOwnedByPlayer()); // only owners count

    // A cycle of owners ends the walk.
    top->AttachEntity(nullptr);
    top->SetOwnerObject(leaf);
    EXPECT_FALSE(leaf->IsOwnedByPlayer());
    EXPECT_FALSE(leaf->IsOwnedBy(stranger));
    EXPECT_TRUE(leaf->IsOwnedBy(top));
    // So does an object that owns itself, or an owner that is gone.
    stranger->SetOwnerObject(stranger);
    EXPECT_FALSE(stranger->IsOwnedByPlayer());
    // Here the object is its own owner, so the first link already matches; leaf above was not on
    // its own chain.
    EXPECT_TRUE(stranger->IsOwnedBy(stranger));
    top->SetOwnerObject(nullptr);
    middle->Kill();
    sim.Step(1);
    // The owner reads as null once it is destroyed, and leaf loses top as well, since middle was
    // its only way there.
    EXPECT_EQ(leaf->GetOwner(), nullptr);
    EXPECT_FALSE(leaf->IsOwnedBy(top));
    player->Kill();
}
