#pragma once
// The "smackable" attribute class for tests: its declaration in a vault schema (every attribute a
// prop reads, plus BEHAVIOR_ORDER) and one collection per description, written with the vault
// writer. Attributes left at their defaults are not written, so they read as zero.
//
//   schema: testsupport::AddSmackableClass(schema);  vault.ExportClass("smackable");
//   testsupport::SmackableDesc crate;  crate.name = "crate";  crate.mass = 20.0f;
//   testsupport::AddSmackableCollection(vault, crate);
#include "base/umath.h"
#include "support/vault_writer.h"

#include <string>
#include <vector>

namespace testsupport
{
struct SmackableDesc
{
    std::string name;
    float mass = 10.0f;                         // MASS, kg
    UMath::Vector3 moment = {0.0f, 0.0f, 0.0f}; // MOMENT
    bool simplePhysics = false;
    float autoSimplify = 0.0f;  // AUTO_SIMPLIFY, s
    int canSimplify = 0;        // CAN_SIMPLIFY
    std::vector<float> dropout; // DROPOUT {s, m/s}; empty: absent
    bool allowOffWorld = true;  // ALLOW_OFF_WORLD
    float explosionEffect = 0.0f;
    float detachForce = 0.0f;           // DETACH_FORCE, N
    std::vector<std::string> behaviors; // BEHAVIORS
    std::string eventSequencer;         // EventSequencer; empty: absent
    std::string rigidbodyspecs;         // collection of "rigidbodyspecs"; empty: no reference
    std::vector<std::string> order = {"BEHAVIOR_MECHANIC_RIGIDBODY", "BEHAVIOR_MECHANIC_EFFECTS"};
};

ClassDesc &AddSmackableClass(VaultSchema &schema);
CollectionDesc &AddSmackableCollection(VaultDesc &vault, const SmackableDesc &desc);
} // namespace testsupport
