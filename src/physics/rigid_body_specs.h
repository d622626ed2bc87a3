#pragma once
// RigidBodySpecs: a rigid body's tuning, a handle on one collection of class "rigidbodyspecs".
// Every attribute is read by key wherever the data keeps it; a missing collection or attribute
// reads as zero (so no gravity, no drag and a sleep threshold of 0). Resolve picks the collection
// the owner's "rigidbodyspecs" reference names, else the class's "default" one. Main thread only.
#include "attrib/attrib_class_schema.h"
#include "attrib/instance.h"
#include "base/umath.h"

#include <cstdint>

// An instance of class "rigidbodyspecs" (the generated class's key), kept apart from the generated
// classes' header so that the rigid body's users do not take that header in.
class RigidBodySpecs : public Attrib::Instance
{
  public:
    static constexpr uint32_t kKey_rigidbodyspecs = Attrib::Gen::Hash32("rigidbodyspecs");
    static constexpr uint32_t ClassKey() { return kKey_rigidbodyspecs; }

    RigidBodySpecs() = default;
    // The owner attributes' "rigidbodyspecs" collection, or "default" when it names none or one
    // that does not exist.
    static const Attrib::Collection *Resolve(const Attrib::Instance &ownerAttributes);

    // Vectors are per body axis (x, y, z).
    const UMath::Vector3 &COLLISION_BOX_PAD() const { return Vector(Key<Attrib::Gen::Hash32("COLLISION_BOX_PAD")>()); }
    const UMath::Vector3 &DRAG() const { return Vector(Key<Attrib::Gen::Hash32("DRAG")>()); }
    const UMath::Vector3 &DRAG_ANGULAR() const { return Vector(Key<Attrib::Gen::Hash32("DRAG_ANGULAR")>()); }
    const UMath::Vector3 &WORLD_MOMENT_SCALE() const
    {
        return Vector(Key<Attrib::Gen::Hash32("WORLD_MOMENT_SCALE")>());
    }
    const UMath::Vector3 &GROUND_MOMENT_SCALE() const
    {
        return Vector(Key<Attrib::Gen::Hash32("GROUND_MOMENT_SCALE")>());
    }
    // w: the mass factor in body collisions.
    const UMath::Vector4 &OBJ_MOMENT_SCALE() const
    {
        return Read<UMath::Vector4>(Key<Attrib::Gen::Hash32("OBJ_MOMENT_SCALE")>());
    }
    const UMath::Vector3 &GROUND_ELASTICITY() const { return Vector(Key<Attrib::Gen::Hash32("GROUND_ELASTICITY")>()); }
    const UMath::Vector3 &WALL_ELASTICITY() const { return Vector(Key<Attrib::Gen::Hash32("WALL_ELASTICITY")>()); }
    const UMath::Vector3 &OBJ_ELASTICITY() const { return Vector(Key<Attrib::Gen::Hash32("OBJ_ELASTICITY")>()); }
    const float &GROUND_FRICTION(unsigned int i) const
    {
        return Read<float>(Key<Attrib::Gen::Hash32("GROUND_FRICTION")>(), i);
    }
    const float &WALL_FRICTION(unsigned int i) const
    {
        return Read<float>(Key<Attrib::Gen::Hash32("WALL_FRICTION")>(), i);
    }
    const float &OBJ_FRICTION(unsigned int i) const
    {
        return Read<float>(Key<Attrib::Gen::Hash32("OBJ_FRICTION")>(), i);
    }
    const UMath::Vector3 &CG() const { return Vector(Key<Attrib::Gen::Hash32("CG")>()); }
    const Attrib::StringKey &BASE_MATERIAL() const
    {
        return Read<Attrib::StringKey>(Key<Attrib::Gen::Hash32("BASE_MATERIAL")>());
    }
    const Attrib::StringKey &DEFAULT_COL_BOX() const
    {
        return Read<Attrib::StringKey>(Key<Attrib::Gen::Hash32("DEFAULT_COL_BOX")>());
    }
    // m/s^2 along +y, signed.
    const float &GRAVITY() const { return Read<float>(Key<Attrib::Gen::Hash32("GRAVITY")>()); }
    const float &NATURAL_ANGULAR_DAMPING() const
    {
        return Read<float>(Key<Attrib::Gen::Hash32("NATURAL_ANGULAR_DAMPING")>());
    }
    const float &SLEEP_VELOCITY() const { return Read<float>(Key<Attrib::Gen::Hash32("SLEEP_VELOCITY")>()); }
    const bool &NO_GROUND_COLLISIONS() const { return Read<bool>(Key<Attrib::Gen::Hash32("NO_GROUND_COLLISIONS")>()); }
    const bool &NO_WORLD_COLLISIONS() const { return Read<bool>(Key<Attrib::Gen::Hash32("NO_WORLD_COLLISIONS")>()); }
    const bool &NO_OBJ_COLLISIONS() const { return Read<bool>(Key<Attrib::Gen::Hash32("NO_OBJ_COLLISIONS")>()); }
    const bool &IMMOBILE_OBJECT_COLLISIONS() const
    {
        return Read<bool>(Key<Attrib::Gen::Hash32("IMMOBILE_OBJECT_COLLISIONS")>());
    }
    const bool &INSTANCE_COLLISIONS_3D() const
    {
        return Read<bool>(Key<Attrib::Gen::Hash32("INSTANCE_COLLISIONS_3D")>());
    }

    // Binds to the collection (none: every read is zero).
    RigidBodySpecs &operator=(const Attrib::Collection *collection)
    {
        Change(collection);
        return *this;
    }

  private:
    template <uint32_t K>
    static constexpr uint32_t Key()
    {
        return K;
    }
    // The value's storage when the data holds at least size bytes of it, else the zero area.
    const void *ReadRaw(uint32_t key, unsigned int index, unsigned int size) const;
    template <typename T>
    const T &Read(uint32_t key, unsigned int index = 0) const
    {
        return *static_cast<const T *>(ReadRaw(key, index, sizeof(T)));
    }
    const UMath::Vector3 &Vector(uint32_t key) const { return Read<UMath::Vector3>(key); }
};
