/*
 * Builds the attribute data and the bare object that physics tests run on. PhysicsAttributes
 * returns a callback that writes the given collections into a vault's schema and description; once
 * that vault is loaded, PhysicsInstance finds a collection by hashed class and collection name,
 * and a TestPhysicsObject can be made from it. The object passes its step and behaviour changes to
 * optional hooks.
 */
#include "support/physics_fixture.h"

#include "attrib/attrib_key.h"
#include "attrib/database.h"

namespace testsupport
{
const std::vector<std::string> &MechanicNames()
{
    static const std::vector<std::string> names = {
        "BEHAVIOR_MECHANIC_AI",         "BEHAVIOR_MECHANIC_RIGIDBODY", "BEHAVIOR_MECHANIC_INPUT",
        "BEHAVIOR_MECHANIC_SUSPENSION", "BEHAVIOR_MECHANIC_ENGINE",    "BEHAVIOR_MECHANIC_DAMAGE",
        "BEHAVIOR_MECHANIC_DRAW",       "BEHAVIOR_MECHANIC_AUDIO",     "BEHAVIOR_MECHANIC_EFFECTS",
        "BEHAVIOR_MECHANIC_RESET",
    };
    return names;
}

ClassDesc &AddBehaviorOrderClass(VaultSchema &schema, const char *className)
{
    ClassDesc &desc = schema.Class(className);
    // Several collections may share a class, so the array is declared only on the first call for
    // it.
    if (desc.Find("BEHAVIOR_ORDER") == nullptr)
        desc.Array("BEHAVIOR_ORDER", "Attrib::StringKey");
    return desc;
}

CollectionDesc &SetBehaviorOrder(CollectionDesc &collection, const std::vector<std::string> &mechanics)
{
    std::vector<AttribValue> keys;
    for (const std::string &name : mechanics)
        keys.push_back(AttribValue::Key(name.c_str()));
    return collection.SetArray("BEHAVIOR_ORDER", keys);
}

SimHarness::Extra PhysicsAttributes(const std::vector<PhysicsCollection> &collections, const SimHarness::Extra &more)
{
    // Both arguments are captured by value, so the callback can run after the caller's temporaries
    // are gone.
    return [collections, more](VaultSchema &schema, VaultDesc &vault)
    {
        std::vector<std::string> exported;
        for (const PhysicsCollection &c : collections)
        {
            AddBehaviorOrderClass(schema, c.className.c_str());
            // Each class is exported once: two "pvehicle" collections give one export and, in the
            // second loop, two collections.
            bool known = false;
            for (const std::string &name : exported)
                known = known || name == c.className;
            if (!known)
            {
                vault.ExportClass(c.className.c_str());
                exported.push_back(c.className);
            }
        }
        for (const PhysicsCollection &c : collections)
        {
            CollectionDesc &desc = vault.Collection(c.className.c_str(), c.name.c_str());
            // An empty order with hasOrder set still writes the array, with no keys; without
            // hasOrder the collection gets no array of its own.
            if (c.hasOrder)
                SetBehaviorOrder(desc, c.order);
        }
        // Runs last, so it can add to or change the classes and collections made above.
        if (more)
            more(schema, vault);
    };
}

Attrib::Instance PhysicsInstance(const char *className, const char *collectionName)
{
    return Attrib::Instance(Attrib::FindCollection(Attrib::StringToKey(className), Attrib::StringToKey(collectionName)),
                            0, nullptr);
}

TestPhysicsObject::TestPhysicsObject(unsigned int extraInterfaces)
    : PhysicsObject(Attrib::Instance(), SIMABLE_INVALID, 0, extraInterfaces)
{
}

TestPhysicsObject::TestPhysicsObject(const Attrib::Instance &attributes, unsigned int worldID, SimableType type)
    : PhysicsObject(attributes, type, worldID, 0)
{
}

void TestPhysicsObject::OnTaskSimulate(float dT)
{
    if (OnStep)
        OnStep(dT);
}

void TestPhysicsObject::OnBehaviorChange(const UCrc32 &mechanic)
{
    // The hook runs before the base class handles the change, so a test sees the state from before
    // that handling.
    if (OnChange)
        OnChange(mechanic);
    PhysicsObject::OnBehaviorChange(mechanic);
}
} // namespace testsupport
