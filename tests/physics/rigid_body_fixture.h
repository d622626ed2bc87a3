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
    explicit Specs(const char *n) : name(n) {}
    Specs &Gravity(float g)
    {
        gravity = g;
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

    std::string name;
    float gravity = 0.0f;
    float sleepVelocity = 0.0f;
    UMath::Vector4 drag = {0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 dragAngular = {0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 cg = {0.0f, 0.0f, 0.0f, 0.0f};
    UMath::Vector4 boxPad = {0.0f, 0.0f, 0.0f, 0.0f};
    std::string defaultColBox; // "SPHERE" for a default sphere
    bool immobile = false;
};

// One "pvehicle" owner collection and the tuning it names (empty: no reference).
struct Owner
{
    std::string name;
    std::string specs;
};

inline testsupport::SimHarness::Extra RigidBodyAttributes(const std::vector<Specs> &specs,
                                                          const std::vector<Owner> &owners)
{
    return [specs, owners](testsupport::VaultSchema &schema, testsupport::VaultDesc &vault)
    {
        testsupport::AddBehaviorOrderClass(schema, "pvehicle").Field("rigidbodyspecs", "Attrib::RefSpec");
        schema.Class("rigidbodyspecs")
            .Field("GRAVITY", "float")
            .Field("SLEEP_VELOCITY", "float")
            .Field("DRAG", "UMath::Vector4")
            .Field("DRAG_ANGULAR", "UMath::Vector4")
            .Field("CG", "UMath::Vector4")
            .Field("COLLISION_BOX_PAD", "UMath::Vector4")
            .Field("DEFAULT_COL_BOX", "Attrib::StringKey")
            .Field("IMMOBILE_OBJECT_COLLISIONS", "bool");
        vault.ExportClass("pvehicle");
        vault.ExportClass("rigidbodyspecs");
        for (const Specs &s : specs)
        {
            testsupport::CollectionDesc &c = vault.Collection("rigidbodyspecs", s.name.c_str());
            c.Set("GRAVITY", s.gravity).Set("SLEEP_VELOCITY", s.sleepVelocity);
            c.Set("DRAG", testsupport::AttribValue::Of(s.drag));
            c.Set("DRAG_ANGULAR", testsupport::AttribValue::Of(s.dragAngular));
            c.Set("CG", testsupport::AttribValue::Of(s.cg));
            c.Set("COLLISION_BOX_PAD", testsupport::AttribValue::Of(s.boxPad));
            if (!s.defaultColBox.empty())
                c.Set("DEFAULT_COL_BOX", testsupport::AttribValue::Key(s.defaultColBox.c_str()));
            if (s.immobile)
                c.Set("IMMOBILE_OBJECT_COLLISIONS", testsupport::AttribValue::Of(static_cast<uint32_t>(1)));
        }
        for (const Owner &o : owners)
        {
            testsupport::CollectionDesc &c = vault.Collection("pvehicle", o.name.c_str());
            testsupport::SetBehaviorOrder(c, {"BEHAVIOR_MECHANIC_RIGIDBODY"});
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
    UMath::Matrix4 matrix = UMath::Matrix4::kIdentity;
    float mass = 1.0f;
    UMath::Vector3 moment = {1.0f, 1.0f, 1.0f};
    UMath::Vector3 dimension = {1.0f, 1.0f, 1.0f};
    bool active = true;
    const CollisionGeometry::Bounds *geoms = nullptr;
    SimableType type = SIMABLE_SMACKABLE;
};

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
    RigidBodyWorld(const std::vector<Specs> &specs, const std::vector<Owner> &owners)
        : sim({}, RigidBodyAttributes(specs, owners))
    {
    }

    // Null when the behaviour is refused.
    RigidBody *Make(const char *owner, const BodyStart &start, unsigned int collisionMask = 0)
    {
        auto *object =
            new testsupport::TestPhysicsObject(testsupport::PhysicsInstance("pvehicle", owner), 0, start.type);
        RBComplexParams params(start.position, start.velocity, start.angularVelocity, start.matrix, start.mass,
                               start.moment, start.dimension, start.active, start.geoms, collisionMask);
        Behavior *behavior = object->LoadBehavior(RigidBodyMechanic(), UCrc32("RigidBody"), params);
        if (behavior == nullptr)
        {
            object->Kill();
            return nullptr;
        }
        return static_cast<RigidBody *>(behavior);
    }

    static void Release(RigidBody *body)
    {
        PhysicsObject *owner = body->Behavior::GetOwner();
        owner->ReleaseBehavior(RigidBodyMechanic());
        owner->Kill();
    }

    testsupport::PhysicsHarness sim;
};

// The fields of a state block, without its padding, for byte-for-byte comparisons.
inline std::vector<unsigned char> StateBytes(const RigidBody::Volatile &s)
{
    std::vector<unsigned char> bytes;
    auto put = [&bytes](const void *p, size_t n)
    {
        const unsigned char *b = static_cast<const unsigned char *>(p);
        bytes.insert(bytes.end(), b, b + n);
    };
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
    put(&s.index, 1);
    put(&s.torque, sizeof(s.torque));
    put(&s.radius, sizeof(s.radius));
    put(&s.bodyMatrix, sizeof(s.bodyMatrix));
    return bytes;
}
} // namespace rbtest
