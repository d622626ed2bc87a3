/*
 * Declares the smackable class in a vault schema and turns a description into one collection of
 * it. The class must be in the schema before a pack is built from such collections, and the
 * attribute names in both functions have to match.
 */
#include "support/smackable_vault.h"

#include "support/physics_fixture.h"

#include <cstdint>

namespace testsupport
{
ClassDesc &AddSmackableClass(VaultSchema &schema)
{
    // Another class may already have declared the vector type in the same schema, so it is added
    // only when missing; its 12 bytes are three floats.
    if (!schema.HasType("UMath::Vector3"))
        schema.Type("UMath::Vector3", 12);
    return AddBehaviorOrderClass(schema, "smackable")
        .Field("MASS", "float")
        .Field("MOMENT", "UMath::Vector3")
        .Field("SimplePhysics", "bool")
        .Field("AUTO_SIMPLIFY", "float")
        .Field("CAN_SIMPLIFY", "int")
        .Array("DROPOUT", "float")
        .Field("ALLOW_OFF_WORLD", "bool")
        .Field("ExplosionEffect", "float")
        .Field("DETACH_FORCE", "float")
        .Array("BEHAVIORS", "Attrib::StringKey")
        .Field("EventSequencer", "Attrib::StringKey")
        .Field("rigidbodyspecs", "Attrib::RefSpec");
}

CollectionDesc &AddSmackableCollection(VaultDesc &vault, const SmackableDesc &desc)
{
    CollectionDesc &c = vault.Collection("smackable", desc.name.c_str());
    SetBehaviorOrder(c, desc.order);
    c.Set("MASS", desc.mass);
    c.Set("MOMENT", AttribValue::Of(desc.moment));
    // The flag is stored as a 32-bit word, 1 or 0. Scalars are set even at their defaults: a
    // description with only a name still gets MASS 10.
    c.Set("SimplePhysics", AttribValue::Of(static_cast<uint32_t>(desc.simplePhysics ? 1 : 0)));
    c.Set("AUTO_SIMPLIFY", desc.autoSimplify);
    c.Set("CAN_SIMPLIFY", desc.canSimplify);
    if (!desc.dropout.empty())
    {
        std::vector<AttribValue> values;
        // The pairs stay flat: {0.5, 3, 1, 6} becomes four float elements, not two.
        for (float v : desc.dropout)
            values.push_back(AttribValue::Of(v));
        c.SetArray("DROPOUT", values);
    }
    c.Set("ALLOW_OFF_WORLD", AttribValue::Of(static_cast<uint32_t>(desc.allowOffWorld ? 1 : 0)));
    c.Set("ExplosionEffect", desc.explosionEffect);
    c.Set("DETACH_FORCE", desc.detachForce);
    if (!desc.behaviors.empty())
    {
        std::vector<AttribValue> keys;
        for (const std::string &name : desc.behaviors)
            keys.push_back(AttribValue::Key(name.c_str()));
        c.SetArray("BEHAVIORS", keys);
    }
    if (!desc.eventSequencer.empty())
        c.Set("EventSequencer", AttribValue::Key(desc.eventSequencer.c_str()));
    if (!desc.rigidbodyspecs.empty())
        c.Set("rigidbodyspecs", AttribValue::Ref("rigidbodyspecs", desc.rigidbodyspecs.c_str()));
    return c;
}
} // namespace testsupport
