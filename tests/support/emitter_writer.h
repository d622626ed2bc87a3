#pragma once
// The particle-effect attribute classes for vault packs built in tests: "emittergroup" and
// "emitterdata" with every field the emitter system reads, all held in nodes (read by key), and
// their record types. An emitter's colour key is packed red in the top byte, alpha in the bottom.
//
//   testsupport::VaultSchema schema;
//   testsupport::AddEmitterClasses(schema);
//   db.Collection("emitterdata", "smoke").Set("NumParticles", 10.0f).Set("Life", 2.0f);
//   db.Collection("emittergroup", "fx").SetArray("Emitters", {testsupport::AttribValue::Ref("emitterdata", "smoke")});
#include "attrib/attrib_class_schema.h"
#include "render/emitter_system.h"
#include "support/vault_writer.h"

#include <initializer_list>
#include <vector>

namespace testsupport
{
inline void AddEmitterClasses(VaultSchema &schema)
{
    schema.AddCommonTypes();
    schema.Type("ParticleAnimationInfo", 4).Type("ParticleTextureRecord", 8).Type("EmitterIntensityRange", 8);
    schema.Class("emittergroup")
        .Array("Emitters", "Attrib::RefSpec")
        .Array("IntensityRanges", "EmitterIntensityRange")
        .Field("CollectionName", "const char*")
        .Field("FarClip", "float");
    ClassDesc &d = schema.Class("emitterdata");
    for (const char *v : {"VelocityStart", "VelocityDelta", "AccelStart", "AccelDelta", "RelativeAngle", "Size",
                          "KeyPositions", "VolumeExtent", "VolumeCenter"})
        d.Field(v, "UMath::Vector4");
    d.Field("TextureAnimation", "ParticleAnimationInfo").Field("Texture", "ParticleTextureRecord");
    for (const char *f :
         {"InitialAngleRange", "Drag", "Life", "LifeVariance", "NumParticles", "NumParticlesVariance", "OnCycle",
          "OnCycleVariance", "OffCycle", "OffCycleVariance", "StartDelay", "FarClip", "RotationVariance",
          "MotionInherit", "MotionInheritVariance", "Speed", "SpeedVariance", "SpreadAngle", "Gravity"})
        d.Field(f, "float");
    for (const char *c : {"Color1", "Color2", "Color3", "Color4"})
        d.Field(c, "unsigned int");
    for (const char *i : {"AxisConstraint", "RandomRotationDirection", "MotionLive", "SpreadAsDisc"})
        d.Field(i, "int");
    for (const char *b : {"StartDelayRandomVariance", "NoKillAtAlpha", "IsOneShot", "EliminateUnnecessaryRandomness"})
        d.Field(b, "bool");
    d.Field("AlphaToKillAt", "char");
}

inline AttribValue Vec4(float x, float y, float z, float w)
{
    return AttribValue::Of(UMath::Vector4{x, y, z, w});
}

inline AttribValue ParticleTexture(unsigned int nameHash, unsigned int index)
{
    return AttribValue::Of(ParticleTextureRecord{nameHash, index});
}

inline AttribValue IntensityRange(float min, float max)
{
    return AttribValue::Of(EmitterIntensityRange{min, max});
}

// A vault of effect groups with one short-lived emitter each ("puff"), for tests that only need
// the groups to exist: the emitter system makes a group by its collection key.
inline std::vector<uint8_t> SimpleEffectVault(const char *vaultName, std::initializer_list<const char *> groups,
                                              bool exportDatabase = true)
{
    VaultSchema schema;
    schema.AddCommonTypes();
    schema.Class("emittergroup").Array("Emitters", "Attrib::RefSpec").Field("FarClip", "float");
    schema.Class("emitterdata").Field("Life", "float");
    VaultDesc db(vaultName);
    if (exportDatabase)
        db.ExportDatabase();
    db.ExportClass("emittergroup").ExportClass("emitterdata");
    db.Collection("emitterdata", "puff").Set("Life", 1.0f);
    for (const char *group : groups)
        db.Collection("emittergroup", group)
            .Set("FarClip", 50.0f)
            .SetArray("Emitters", {AttribValue::Ref("emitterdata", "puff")});
    return BuildVaultPack(schema, {db});
}

// Every group destroyed and every cached definition freed, so the next test starts from none.
inline void ResetEmitterSystem()
{
    gEmitterSystem.DestroyAllGroups();
    for (auto &e : gEmitterSystem.mEmitterDataMap)
        delete e.second;
    for (auto &e : gEmitterSystem.mEmitterGroupMap)
        delete e.second;
    gEmitterSystem.mEmitterDataMap.clear();
    gEmitterSystem.mEmitterGroupMap.clear();
}
} // namespace testsupport
