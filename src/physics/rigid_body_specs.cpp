/*
 * Chooses the attribute collection that tunes a rigid body and reads single values from it by key.
 * The typed accessors all end in ReadRaw.
 */
#include "physics/rigid_body_specs.h"

#include "attrib/attrib_classes.h"
#include "attrib/database.h"
#include "attrib/refspec.h"

static_assert(RigidBodySpecs::ClassKey() == Attrib::Gen::rigidbodyspecs::ClassKey(), "the generated class's key");

const Attrib::Collection *RigidBodySpecs::Resolve(const Attrib::Instance &ownerAttributes)
{
    const Attrib::RefSpec &ref = ownerAttributes.Get(kKey_rigidbodyspecs).Get<Attrib::RefSpec>();
    // A collection key of 0 means the owner names nothing, so no lookup is tried.
    const Attrib::Collection *collection = ref.GetCollectionKey() != 0 ? ref.GetCollection() : nullptr;
    if (collection == nullptr)
        collection = Attrib::FindCollection(ClassKey(), Attrib::Gen::Hash32("default"));
    return collection;
}

const void *RigidBodySpecs::ReadRaw(uint32_t key, unsigned int index, unsigned int size) const
{
    return Attrib::Gen::ReadAttribute(*this, key, index, size);
}
