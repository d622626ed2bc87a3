#include "support/pursuit_writer.h"

#include <cstdint>

namespace testsupport
{
namespace
{
constexpr uint16_t kPursuitLevelsLayoutSize = 200; // the class's layout block in the game's data
constexpr unsigned int kRefSpecSize = 12;           // class key, collection key, cache

void SetTable(CollectionDesc &c, const char *attribute, const char *className, const std::vector<std::string> &names)
{
    if (names.empty())
        return;
    std::vector<AttribValue> refs;
    for (const std::string &name : names)
    {
        const uint8_t none[kRefSpecSize] = {};
        refs.push_back(name.empty() ? AttribValue::Bytes(none, sizeof(none)) : AttribValue::Ref(className, name.c_str()));
    }
    c.SetArray(attribute, refs);
}

// Only what the description sets is written: the rest reads as zero.
template <typename T>
void SetIf(CollectionDesc &c, const char *attribute, const std::optional<T> &value)
{
    if (value)
        c.Set(attribute, *value);
}

std::vector<std::string> Numbered(const char *prefix)
{
    std::vector<std::string> names;
    for (int level = 1; level <= 3; ++level)
        names.push_back(prefix + std::to_string(level));
    return names;
}
} // namespace

PursuitFixture StandardPursuitFixture()
{
    PursuitFixture f;
    f.escalation.heattable = Numbered("heat");
    f.escalation.racetable = Numbered("race");
    f.escalation.supporttable = Numbered("support");
    f.escalation.supportracetable = Numbered("racesupport");
    f.levels.push_back({"default"});
    for (const std::vector<std::string> *table : {&f.escalation.heattable, &f.escalation.racetable})
        for (const std::string &name : *table)
            f.levels.push_back({name});
    f.support.push_back({"default"});
    for (const std::vector<std::string> *table : {&f.escalation.supporttable, &f.escalation.supportracetable})
        for (const std::string &name : *table)
            f.support.push_back({name});
    return f;
}

void AddPursuitClasses(VaultSchema &schema, VaultDesc &vault)
{
    schema.Class("pursuitescalation")
        .Array("heattable", "Attrib::RefSpec")
        .Array("racetable", "Attrib::RefSpec")
        .Array("supporttable", "Attrib::RefSpec")
        .Array("supportracetable", "Attrib::RefSpec");
    ClassDesc &levels = schema.Class("pursuitlevels").LayoutSize(kPursuitLevelsLayoutSize);
    for (const char *name : {"frontLOSdistance", "rearLOSdistance", "SirenInitVariation", "SirenInitMinPeriod",
                             "SirenScreamPeriod", "SirenMaxScreamTime", "SirenWailPeriod", "SirenMaxYelpTime"})
        levels.Field(name, "float");
    schema.Class("pursuitsupport");
    vault.ExportClass("pursuitescalation").ExportClass("pursuitlevels").ExportClass("pursuitsupport");
}

CollectionDesc &AddPursuitEscalation(VaultDesc &vault, const PursuitEscalationDesc &desc)
{
    CollectionDesc &c = vault.Collection("pursuitescalation", desc.name.c_str());
    SetTable(c, "heattable", "pursuitlevels", desc.heattable);
    SetTable(c, "racetable", "pursuitlevels", desc.racetable);
    SetTable(c, "supporttable", "pursuitsupport", desc.supporttable);
    SetTable(c, "supportracetable", "pursuitsupport", desc.supportracetable);
    return c;
}

CollectionDesc &AddPursuitLevels(VaultDesc &vault, const PursuitLevelsDesc &desc)
{
    CollectionDesc &c = vault.Collection("pursuitlevels", desc.name.c_str());
    SetIf(c, "frontLOSdistance", desc.frontLOSdistance);
    SetIf(c, "rearLOSdistance", desc.rearLOSdistance);
    SetIf(c, "SirenInitVariation", desc.SirenInitVariation);
    SetIf(c, "SirenInitMinPeriod", desc.SirenInitMinPeriod);
    SetIf(c, "SirenScreamPeriod", desc.SirenScreamPeriod);
    SetIf(c, "SirenMaxScreamTime", desc.SirenMaxScreamTime);
    SetIf(c, "SirenWailPeriod", desc.SirenWailPeriod);
    SetIf(c, "SirenMaxYelpTime", desc.SirenMaxYelpTime);
    return c;
}

CollectionDesc &AddPursuitSupport(VaultDesc &vault, const PursuitSupportDesc &desc)
{
    return vault.Collection("pursuitsupport", desc.name.c_str());
}

void AddPursuitFixture(VaultSchema &schema, VaultDesc &vault, const PursuitFixture &fixture)
{
    AddPursuitClasses(schema, vault);
    for (const PursuitLevelsDesc &levels : fixture.levels)
        AddPursuitLevels(vault, levels);
    for (const PursuitSupportDesc &support : fixture.support)
        AddPursuitSupport(vault, support);
    AddPursuitEscalation(vault, fixture.escalation);
}

SimHarness::Extra PursuitExtra(const PursuitFixture &fixture, const SimHarness::Extra &more)
{
    return [fixture, more](VaultSchema &schema, VaultDesc &vault) {
        AddPursuitFixture(schema, vault, fixture);
        if (more)
            more(schema, vault);
    };
}
} // namespace testsupport
