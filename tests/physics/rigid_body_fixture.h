/*
 * Turns short descriptions of tunings and owners into vault data, and start states into live
 * bodies. RigidBodyWorld wraps the descriptions in a callback, which its harness receives at
 * construction. After the test has called sim.Init(), a body is made by building an owner from its
 * "pvehicle" collection and loading the behaviour on it with a parameter record. Loading and
 * releasing share one mechanic key, so a body made here can be found again on its owner. The later
 * types give a body an owner whose event sequencer records what it hears, and flatten a state
 * block into comparable bytes.
 */
#pragma once
// Rigid bodies for tests and benchmarks: a running simulation whose vault holds "rigidbodyspecs"
// tunings and "pvehicle" owners referring to them, and bodies created the game's way (a physics
// object loading the "RigidBody" behaviour with an RBComplexParams record).
//
//   rbtest::RigidBodyWorld world({{"still"}, {"fall", -9.8f}}, {{"car", "still"}});
//   world.sim.Init();
//   RigidBody *body = world.Make("car", rbtest::BodyStart{});
//   RigidBody::Update(1.0f / 60.0f);
#include "attrib/instance.h"
#include "base/umath.h"
#include "main/event_queue.h"
#include "main/event_sequencer.h"
#include "physics/behavior.h"
#include "physics/rigid_body.h"
#include "physics/simable_type.h"
#include "support/physics_fixture.h"

#include <string>
#include <vector>

namespace rbtest
{
// One "rigidbodyspecs" collection; attributes left at their zero defaults are not written.
struct Specs
{
    // Setters return *this, so a temporary can be tuned inside a braced list, as in
    // Specs("fall").Gravity(-10.0f), and is then copied into the vector.
    explicit Specs(const char *n) : name(n) {}
    Specs &Gravity(float g)
    {
        gravity = g;
        return *this;
    }
    Specs &Sleep(float velocity)
    {
        sleepVelocity = velocity;
        return *this;
    }
    Specs &Drag(const UMath::Vector4 &linear, const UMath::Vector4 &angular)
    {
        drag = linear;
        dragAngular = angular;
        return *this;
    }
    Specs &CG(const UMath::Vector4 &c)
    {
        cg = c;
        return *this;
    }
    Specs &BoxPad(const UMath::Vector4 &pad)
    {
        boxPad = pad;
        return *this;
    }
    // The text is copied into a std::string, so the key must not be null but need not outlive the
    // call.
    Specs &DefaultColBox(const char *key)
    {
        defaultColBox = key;
        return *this;
    }
    Specs &Immobile()
    {
        immobile = true;
        return *this;
    }
    // Friction arrays (element 0 static, 1 kinetic; one element leaves the kinetic one absent).
    Specs &Friction(const std::vector<float> &ground, const std::vector<float> &wall, const std::vector<float> &obj)
    {
        // A call replaces all three arrays. An empty vector leaves that friction attribute out of
        // the collection, which differs from an array holding 0.
        groundFriction = ground;
        wallFriction = wall;
        objFriction = obj;
        return *this;
    }
    Specs &Elasticity(const UMath::Vector4 &ground, const UMath::Vector4 &wall, const UMath::Vector4 &obj)
    {
        groundElasticity = ground;
        wallElasticity = wall;
        objElasticity = obj;
        return *this;
    }
    // Inertia scales of ground, wall and body contacts (obj's w: the mass factor).
    Specs &MomentScale(const UMath::Vector4 &ground, const UMath::Vector4 &world, const UMath::Vector4 &obj)
    {
        groundMomentScale = ground;
        worldMomentScale = world;
        objMomentScale = obj;
        return *this;
    }
    Specs &Instance3d()
    {
        instance3d = true;
        return *this;
    }

    // The collection name that Owner::specs must repeat for an owner to get this tuning.
    std::string name;
    // Signed acceleration along y: -10 on a body of mass 1 shows up as a force of -10 in y.
    float gravity = 0.0f;
    float sleepVelocity = 0.0f;
    UMath::Vector4 drag = {0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 dragAngular = {0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 cg = {0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 boxPad = {0.0f, 0.0f, 0.0f, 0.0f};
    std::string defaultColBox; // "SPHERE" for a default sphere
    bool immobile = false;
    std::vector<float> groundFriction, wallFriction, objFriction;
    UMath::Vector4 groundElasticity = {0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 wallElasticity = {0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 objElasticity = {0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 groundMomentScale = {0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 worldMomentScale = {0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 objMomentScale = {0.0f, 0.0f, 0.0f, 0.0f};
    bool instance3d = false;
};

// One "simsurface" collection: its factors on ground and on wall and box friction.
struct Surface
{
    std::string name;
    float ground = 1.0f;
    float world = 1.0f;
};

// The surfaces every rigid-body world has: "null" (no face), "unknown", "asphalt" and "ice".
inline const std::vector<Surface> &Surfaces()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    // The numbers are the ground factor, then the world factor: "ice" has 0.5 on ground and 0.25
    // on walls and boxes.
    static const std::vector<Surface> surfaces = {
        {"null", 1.0f, 1.0f}, {"unknown", 1.0f, 1.0f}, {"asphalt", 1.0f, 1.0f}, {"ice", 0.5f, 0.25f}};
    return surfaces;
}

// One "pvehicle" owner collection and the tuning it names (empty: no reference).
struct Owner
{
    // The name that Make looks up as a "pvehicle" instance.
    std::string name;
    // This may name a collection that does not exist. The reference is written all the same, which
    // lets a test exercise the fallback tuning.
    std::string specs;
};

// Returns the filling step as a callback instead of touching a vault itself. Inside it the classes
// are declared and exported before any collection is added to them, and the attribute names given
// to Set must match the declared field names.
inline testsupport::SimHarness::Extra RigidBodyAttributes(const std::vector<Specs> &specs,
                                                          const std::vector<Owner> &owners)
{
    // Both vectors are captured by value, because the lists passed to RigidBodyWorld's constructor
    // are usually temporaries and may be gone when the callback runs.
    return [specs, owners](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
    {
        // The owner class needs its behaviour-order fields as well as the reference to its tuning;
        // SetBehaviorOrder fills the former for each owner below.
        testsupport::AddBehaviorOrderClass(schema, "pvehicle").Field("rigidbodyspecs", "Attrib::RefSpec");
        schema.Class("rigidbodyspecs")
            .Field("GRAVITY", "float")
            .Field("SLEEP_VELOCITY", "float")
            .Field("DRAG", "UMath::Vector4")
            .Field("DRAG_ANGULAR", "UMath::Vector4")
            .Field("CG", "UMath::Vector4")
            .Field("COLLISION_BOX_PAD", "UMath::Vector4")
            .Field("DEFAULT_COL_BOX", "Attrib::StringKey")
            .Field("IMMOBILE_OBJECT_COLLISIONS", "bool")
            .Field("INSTANCE_COLLISIONS_3D", "bool")
            .Array("GROUND_FRICTION", "float")
            .Array("WALL_FRICTION", "float")
            .Array("OBJ_FRICTION", "float")
            .Field("GROUND_ELASTICITY", "UMath::Vector4")
            .Field("WALL_ELASTICITY", "UMath::Vector4")
            .Field("OBJ_ELASTICITY", "UMath::Vector4")
            .Field("GROUND_MOMENT_SCALE", "UMath::Vector4")
            .Field("WORLD_MOMENT_SCALE", "UMath::Vector4")
            .Field("OBJ_MOMENT_SCALE", "UMath::Vector4");
        schema.Class("simsurface").Field("GROUND_FRICTION", "float").Field("WORLD_FRICTION", "float");
        vault.ExportClass("pvehicle");
        vault.ExportClass("rigidbodyspecs");
        vault.ExportClass("simsurface");
        // The surfaces go into every world, whatever tunings the test asks for.
        for (const Surface &surface : Surfaces())
            vault.Collection("simsurface", surface.name.c_str())
                .Set("GROUND_FRICTION", surface.ground)
                .Set("WORLD_FRICTION", surface.world);
        for (const Specs &s : specs)
        {
            // The reference is used within this iteration alone, before the next collection is
            // requested from the vault.
            testsupport::CollectionDesc &c = vault.Collection("rigidbodyspecs", s.name.c_str());
            c.Set("GRAVITY", s.gravity).Set("SLEEP_VELOCITY", s.sleepVelocity);
            c.Set("DRAG", testsupport::AttribValue::Of(s.drag));
            c.Set("DRAG_ANGULAR", testsupport::AttribValue::Of(s.dragAngular));
            c.Set("CG", testsupport::AttribValue::Of(s.cg));
            c.Set("COLLISION_BOX_PAD", testsupport::AttribValue::Of(s.boxPad));
            // An empty key, a false flag or an empty array leaves its attribute absent, whereas
            // the scalars and vectors are written even when they are zero.
            if (!s.defaultColBox.empty())
                c.Set("DEFAULT_COL_BOX", testsupport::AttribValue::Key(s.defaultColBox.c_str()));
            if (s.immobile)
                c.Set("IMMOBILE_OBJECT_COLLISIONS", testsupport::AttribValue::Of(static_cast<uint32_t>(1)));
            if (s.instance3d)
                c.Set("INSTANCE_COLLISIONS_3D", testsupport::AttribValue::Of(static_cast<uint32_t>(1)));
            // Captures c by reference, so it has to be called inside this iteration. {0.9f}
            // becomes an array of one element, while {} writes nothing.
            auto array = [&c](const char *attribute, const std::vector<float> &values)
            {
                std::vector<testsupport::AttribValue> list;
                for (float v : values)
                    list.push_back(testsupport::AttribValue::Of(v));
                if (!list.empty())
                    c.SetArray(attribute, list);
            };
            array("GROUND_FRICTION", s.groundFriction);
            array("WALL_FRICTION", s.wallFriction);
            array("OBJ_FRICTION", s.objFriction);
            c.Set("GROUND_ELASTICITY", testsupport::AttribValue::Of(s.groundElasticity));
            c.Set("WALL_ELASTICITY", testsupport::AttribValue::Of(s.wallElasticity));
            c.Set("OBJ_ELASTICITY", testsupport::AttribValue::Of(s.objElasticity));
            c.Set("GROUND_MOMENT_SCALE", testsupport::AttribValue::Of(s.groundMomentScale));
            c.Set("WORLD_MOMENT_SCALE", testsupport::AttribValue::Of(s.worldMomentScale));
            c.Set("OBJ_MOMENT_SCALE", testsupport::AttribValue::Of(s.objMomentScale));
        }
        for (const Owner &o : owners)
        {
            testsupport::CollectionDesc &c = vault.Collection("pvehicle", o.name.c_str());
            // This is the same string that RigidBodyMechanic() hashes, so the owner's behaviour
            // order names the slot into which MakeOn loads the body.
            testsupport::SetBehaviorOrder(c, {"BEHAVIOR_MECHANIC_RIGIDBODY"});
            // Without a name no reference is set at all; the owner then has no tuning of its own.
            if (!o.specs.empty())
                c.Set("rigidbodyspecs", testsupport::AttribValue::Ref("rigidbodyspecs", o.specs.c_str()));
        }
    };
}

// A body's start state, as RBComplexParams carries it.
struct BodyStart
{
    UMath::Vector3 position = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 velocity = {0.0f, 0.0f, 0.0f};
    UMath::Vector3 angularVelocity = {0.0f, 0.0f, 0.0f};
    // The start rotation; the place of the body comes from position.
    UMath::Matrix4 matrix = UMath::Matrix4::kIdentity;
    float mass = 1.0f;
    // Principal moments of inertia about the body's own axes.
    UMath::Vector3 moment = {1.0f, 1.0f, 1.0f};
    // Half extents: the default (1, 1, 1) is a box of 2 x 2 x 2, volume 8. The body raises a zero
    // component to 0.001.
    UMath::Vector3 dimension = {1.0f, 1.0f, 1.0f};
    // When false the body starts asleep, and the velocities given above are dropped in favour of
    // zero.
    bool active = true;
    // Borrowed. The body keeps this very pointer as its geometry node, so the bounds must stay
    // loaded as long as the body lives.
    const CollisionGeometry::Bounds *geoms = nullptr;
    // Make passes this to the owner it creates. MakeOn ignores it, because its owner already has a
    // type.
    SimableType type = SIMABLE_SMACKABLE;
};

// One shared key for loading and releasing; with two different keys Release would not find the
// body on its owner.
inline const UCrc32 &RigidBodyMechanic()
{
    static const UCrc32 key("BEHAVIOR_MECHANIC_RIGIDBODY");
    return key;
}

// The simulation with the tunings and owners; Make creates bodies on owners, Release destroys one
// at once (the owner goes at the next collection). Bodies left are destroyed with the simulation.
class RigidBodyWorld
{
  public:
    // Hands the attribute callback to the harness but does not start the simulation: the test
    // checks IsLoaded() and calls sim.Init() itself before making bodies.
    RigidBodyWorld(const std::vector<Specs> &specs, const std::vector<Owner> &owners)
        : sim({}, RigidBodyAttributes(specs, owners))
    {
    }

    // Collision records still queued are handed on before the simulation goes.
    ~RigidBodyWorld() { EventManager::RunEvents(); }

    // Null when the behaviour is refused.
    RigidBody *Make(const char *owner, const BodyStart &start, unsigned int collisionMask = 0)
    {
        // The new owner is not deleted here if loading fails, since MakeOn kills it in that case.
        return MakeOn(new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", owner), 0, start.type),
                      start, collisionMask);
    }
    // The body on a new owner of the caller's (killed when the body is refused).
    static RigidBody *MakeOn(PhysicsObject *object, const BodyStart &start, unsigned int collisionMask = 0)
    {
        RBComplexParams params(start.position, start.velocity, start.angularVelocity, start.matrix, start.mass,
                               start.moment, start.dimension, start.active, start.geoms, collisionMask);
        Behavior *behavior = object->LoadBehavior(RigidBodyMechanic(), UCrc32("RigidBody"), params);
        // Null means that the behaviour refused to be built, for instance because all body slots
        // are taken. The owner would otherwise be left in the simulation without a body.
        if (behavior == nullptr)
        {
            object->Kill();
            return nullptr;
        }
        // The downcast relies on the "RigidBody" signature requested above.
        return static_cast<RigidBody *>(behavior);
    }

    // Destroys the body first, while its owner still exists, and then kills the owner. The pointer
    // passed in is dead afterwards.
    static void Release(RigidBody *body)
    {
        // Fetched before the release, because the body cannot be asked once it is gone. The
        // qualified call gives the PhysicsObject, while RigidBody's own GetOwner gives an
        // ISimable.
        PhysicsObject *owner = body->Behavior::GetOwner();
        owner->ReleaseBehavior(RigidBodyMechanic());
        owner->Kill();
    }

    // Public because tests drive Init and Shutdown themselves.
    testsupport::PhysicsHarness sim;
};

// An event sequencer that records the stimuli offered to all its systems.
class StimulusLog : public UTL::COM::Object, public EventSequencer::IEngine
{
  public:
    struct Stimulus
    {
        unsigned int key;
        float time;
        // Stored as passed and not owned; tests compare it and do not follow it.
        EventSequencer::IContext *context;
        EventSequencer::QueueMode mode;
        bool eventsQueued; // events were waiting in the queue when it came
    };

    StimulusLog() : UTL::COM::Object(1), EventSequencer::IEngine(this) {}

    // Notes the call and returns true, as an engine that accepted the stimulus. The queue is
    // sampled at this moment, so a record can tell whether events were already waiting. The
    // overload with a second id returns false and leaves no record.
    bool ProcessStimulus(unsigned int stimulus, float t, EventSequencer::IContext *context,
                         EventSequencer::QueueMode mode) override
    {
        heard.push_back({stimulus, t, context, mode, EventManager::EventsQueued()});
        return true;
    }
    bool ProcessStimulus(unsigned int, unsigned int, float, EventSequencer::IContext *,
                         EventSequencer::QueueMode) override
    {
        return false;
    }
    // Does nothing, so a log on a test's stack is not destroyed through the interface. The
    // remaining overrides answer like an engine without systems: zero counts, null lookups and no
    // action.
    void Release() override {}
    const char *Name() const override { return "log"; }
    void Relocate(unsigned int) override {}
    void Unload() override {}
    EventSequencer::IContext *GetContext() const override { return nullptr; }
    void SetContext(EventSequencer::IContext *) override {}
    unsigned int NumSystems() const override { return 0; }
    unsigned int GetSystemID(unsigned int) const override { return 0; }
    EventSequencer::System *GetSystemByIndex(unsigned int) override { return nullptr; }
    EventSequencer::System *FindSystem(unsigned int) override { return nullptr; }
    bool AnySystemInAction() const override { return false; }
    void SetAllSystemsState(float, unsigned int) override {}
    bool Trigger(float, EventSequencer::IContext *, EventSequencer::QueueMode) override { return false; }
    bool FireEventTag(unsigned int, EventSequencer::IContext *) override { return false; }
    void Flush() override {}
    void Stop(float, bool, EventSequencer::IContext *) override {}
    void Complete(float, bool, EventSequencer::IContext *) override {}
    void Pause(float, EventSequencer::IContext *) override {}
    void Resume(float, EventSequencer::IContext *) override {}
    void Reset(float) override {}
    void SetVerbose(bool) override {}

    // In order of arrival; a test reads the size to see how often the body spoke up.
    std::vector<Stimulus> heard;
};

// An owner with an event sequencer.
class SequencedObject : public testsupport::TestPhysicsObject
{
  public:
    // The log is borrowed and must outlive any use of the owner's sequencer.
    SequencedObject(const Attrib::Instance &attributes, StimulusLog *log)
        : testsupport::TestPhysicsObject(attributes, 0, SIMABLE_SMACKABLE), mLog(log)
    {
    }
    EventSequencer::IEngine *GetEventSequencer() override { return mLog; }

  private:
    StimulusLog *mLog;
};

// The fields of a state block, without its padding, for byte-for-byte comparisons.
inline std::vector<unsigned char> StateBytes(const RigidBody::Volatile &s)
{
    // Fields are appended one after another because a memcmp of the whole block would also compare
    // padding, whose bytes are not defined. A field newly added to the block takes part only once
    // it is appended here too.
    std::vector<unsigned char> bytes;
    auto put = [&bytes](const void *p, size_t n)
    {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
    // Raw bytes are stricter than ==: 0.0f and -0.0f compare as different.
    put(&s.orientation, sizeof(s.orientation));
    put(&s.position, sizeof(s.position));
    put(&s.status, sizeof(s.status));
    put(&s.statusPrev, sizeof(s.statusPrev));
    put(&s.linearVel, sizeof(s.linearVel));
    put(&s.mass, sizeof(s.mass));
    put(&s.angularVel, sizeof(s.angularVel));
    put(&s.oom, sizeof(s.oom));
    put(&s.inertiaTensor, sizeof(s.inertiaTensor));
    put(&s.force, sizeof(s.force));
    put(&s.leversInContact, 1);
    put(&s.state, 1);
    // The index takes part as well, so two blocks that differ in nothing else still give different
    // bytes.
    put(&s.index, 1);
    put(&s.torque, sizeof(s.torque));
    put(&s.radius, sizeof(s.radius));
    put(&s.bodyMatrix, sizeof(s.bodyMatrix));
    return bytes;
}
} // namespace rbtest
