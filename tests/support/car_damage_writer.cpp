/*
 * Turns plain descriptions of damage zones, surfaces and effects into attribute collections, and
 * builds a matching event-sequence block. The descriptions are gathered by chained calls, then
 * copied into a function that declares classes and fields, exports the classes and writes the
 * collections, in that order. The sequence block is independent of the vault and shares only the
 * zone names with it: their hashes identify its systems. Its systems share one state, whose
 * response table leads from a stimulus to an action and on to an event carrying that stimulus.
 */
#include "support/car_damage_writer.h"

#include "attrib/attrib_class_schema.h"
#include "attrib/attrib_key.h"
#include "attrib/refspec.h"
#include "base/string_hash.h"
#include "support/car_writer.h"
#include "support/event_seq_writer.h"
#include "support/vault_once.h"

#include <algorithm>
#include <cstring>

namespace testsupport
{
namespace
{
// Every stimulus the zone systems answer.
std::vector<uint32_t> DamageStimuli()
{
    // Five fixed keys come first, then IMPACT and DAMAGE hashes in turn, 19 in all: index 5 is
    // IMPACT_1, 6 is DAMAGE_1 and 7 is IMPACT_2. DamageSequenceBlock uses these indexes to number
    // its actions.
    std::vector<uint32_t> keys = {0x1ea131b8u, 0x1e3a3751u, 0xe8d20c6bu, 0xb13e6c7eu, 0x98c52567u};
    for (int i = 1; i <= 7; ++i)
    {
        keys.push_back(stringhash32(("IMPACT_" + std::to_string(i)).c_str()));
        keys.push_back(stringhash32(("DAMAGE_" + std::to_string(i)).c_str()));
    }
    return keys;
}
} // namespace

const std::vector<std::string> &DamageZoneNames()
{
    static const std::vector<std::string> names = {"DZ_FRONT",  "DZ_REAR",  "DZ_LEFT",  "DZ_RIGHT", "DZ_LFRONT",
                                                   "DZ_RFRONT", "DZ_LREAR", "DZ_RREAR", "DZ_TOP",   "DZ_BOTTOM"};
    return names;
}

const std::vector<std::string> &EffectTableNames()
{
    static const std::vector<std::string> names = {"OnHitWorld",     "OnScrapeWorld",  "OnHitObject",
                                                   "OnScrapeObject", "OnHitGround",    "OnScrapeGround",
                                                   "OnBottomOut",    "OnBottomScrape", "OnDetached"};
    return names;
}

DamageSpecsDesc &DamageSpecsDesc::Zone(const char *zone, float visualScale, float hitPointScale)
{
    // A second call for the same zone replaces both of its scales.
    mZones[zone] = {visualScale, hitPointScale};
    return *this;
}

DamageSpecsDesc &DamageSpecsDesc::Set(const char *attribute, float value)
{
    mScalars[attribute] = value;
    return *this;
}

EffectsDesc &EffectsDesc::Surface(const char *name, const char *parent)
{
    // Call order is kept and becomes the order in which the collections are written, which is why
    // a parent has to be described before its child.
    surfaces.emplace_back(name, parent);
    return *this;
}

EffectsDesc &EffectsDesc::Effect(const char *name)
{
    effects.emplace_back(name);
    return *this;
}

std::vector<AttribValue> EffectTableValues(const std::vector<EffectLinkDesc> &links)
{
    std::vector<AttribValue> values;
    for (const EffectLinkDesc &link : links)
    {
        // Each element is eight words, matching the 32 bytes of EffectLinkageRecord: a class key,
        // a collection key and a zero for the surface, the same three for the effect, then the two
        // speeds.
        uint32_t words[8] = {Attrib::StringToKey("simsurface"),
                             Attrib::StringToKey(link.surface.c_str()),
                             0,
                             Attrib::StringToKey("effects"),
                             Attrib::StringToKey(link.effect.c_str()),
                             0,
                             0,
                             0};
        // The speeds are stored as float bit patterns; a plain assignment to the uint32_t words
        // would convert 5.0f to the integer 5.
        memcpy(&words[6], &link.minSpeed, 4);
        memcpy(&words[7], &link.maxSpeed, 4);
        values.push_back(AttribValue::Bytes(words, sizeof(words)));
    }
    return values;
}

SimHarness::Extra DamageAttributes(const std::vector<DamageSpecsDesc> &specs, const EffectsDesc &effects,
                                   const std::map<std::string, int> &props)
{
    // Everything is captured by value, so the descriptions may be temporaries that end before the
    // function is run.
    return [specs, effects, props](VaultSchema &schema, VaultDesc &vault)
    {
        // Types, fields and exports are each declared only if absent, since the car writer or
        // another Extra may already have put them in the same schema and vault.
        if (!schema.HasType("DamageScaleRecord"))
            schema.Type("DamageScaleRecord", 8);
        if (!schema.HasType("EffectLinkageRecord"))
            schema.Type("EffectLinkageRecord", 32);
        ClassDesc &d = schema.Class("damagespecs");
        for (const std::string &zone : DamageZoneNames())
            DeclareOnce(d, zone.c_str(), "DamageScaleRecord");
        for (const char *name : {"SHOCK_TIME", "HP_THRESHOLD", "SUPPRESS_DIST", "SHOCK_FORCE", "FORCE", "HIT_POINTS"})
            DeclareOnce(d, name, "float");
        ClassDesc &v = schema.Class("pvehicle");
        for (const std::string &table : EffectTableNames())
            DeclareOnce(v, table.c_str(), "EffectLinkageRecord", true);
        ClassDesc &s = schema.Class("simsurface");
        DeclareOnce(s, "STICK", "float");
        ClassDesc &e = schema.Class("effects");
        DeclareOnce(e, "NAME", "int");

        ExportOnce(vault, "damagespecs");
        ExportOnce(vault, "simsurface");
        ExportOnce(vault, "effects");
        for (const DamageSpecsDesc &desc : specs)
        {
            CollectionDesc &c = vault.Collection("damagespecs", desc.Name().c_str());
            for (const auto &[zone, scale] : desc.Zones())
                c.Set(zone.c_str(), AttribValue::Of(DamageScaleRecord{scale.first, scale.second}));
            for (const auto &[name, value] : desc.Scalars())
                c.Set(name.c_str(), value);
        }
        // An empty parent becomes a null pointer, not an empty name, to mean that the surface has
        // none.
        for (const auto &[name, parent] : effects.surfaces)
            vault.Collection("simsurface", name.c_str(), parent.empty() ? nullptr : parent.c_str());
        // NAME gets the effect's position counted from 1, so the first two effects described hold
        // 1 and 2 and a test can tell them apart.
        int n = 0;
        for (const std::string &name : effects.effects)
            vault.Collection("effects", name.c_str()).Set("NAME", ++n);
        // Without props the smackable class is neither declared nor exported, so this return has
        // to stay ahead of those lines.
        if (props.empty())
            return;
        DeclareOnce(schema.Class("smackable"), "NO_CAR_EFFECT", "int");
        ExportOnce(vault, "smackable");
        for (const auto &[name, noCarEffect] : props)
            vault.Collection("smackable", name.c_str()).Set("NO_CAR_EFFECT", noCarEffect);
    };
}

unsigned int DamageMarkEventId()
{
    return stringhash32("EDamageTestMark");
}

std::vector<uint8_t> DamageSequenceBlock(const char *engineName)
{
    const uint32_t idle = stringhash32("idle"), start = stringhash32("start");
    const uint32_t mark = DamageMarkEventId();
    const std::vector<uint32_t> stimuli = DamageStimuli();
    std::vector<uint32_t> systems;
    for (const std::string &zone : DamageZoneNames())
        systems.push_back(Attrib::StringKey(zone.c_str()).GetHash32());
    // Ids are written in ascending hash order, not in the order of DamageZoneNames. Nothing else
    // here depends on their position, because each system refers to the same state.
    std::sort(systems.begin(), systems.end());

    UDataWriter w(UTag("Dmgs"));
    // The length counts the terminating zero, so the stored name can be read as a C string.
    const size_t length = strlen(engineName) + 1;
    w.Data(0, UIndexedTag("nm", 0), UPayload().Bytes(engineName, length), static_cast<uint32_t>(length), true);
    // The payload is the name's tag, the system count, the ids, then one state tag per system:
    // with ten zones, 2 + 10 + 10 = 22 words. The id and tag lists must stay equally long.
    UPayload engine = SeqWords({UIndexedTag("nm", 0), static_cast<uint32_t>(systems.size())});
    for (uint32_t id : systems)
        engine.Word(id);
    for (size_t i = 0; i < systems.size(); ++i)
        engine.Word(UIndexedTag("eS", 0));
    w.Data(0, UIndexedTag("eE", 0), engine, 1, true);
    w.Data(0, UIndexedTag("eS", 0), SeqWords({idle, idle, 1, idle, UIndexedTag("eT", 0)}), 1, true);
    std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> responses;
    // Stimulus k gets its own action and start list, both tagged with index k, because the
    // stimulus is a constant inside the list. The response recorded here ties the two to the key.
    for (size_t k = 0; k < stimuli.size(); ++k)
    {
        const uint16_t index = static_cast<uint16_t>(k);
        responses.push_back({stimuli[k], {idle, UIndexedTag("eA", index)}});
        w.Data(0, UIndexedTag("eA", index),
               SeqWords({stringhash32("hit"), 1, 0, SeqFloat(0.0f), start, UIndexedTag("el", index)}), 1, true);
        // The last two words are the event's data, the mark id and the stimulus, by which a test
        // sees what was answered.
        w.Data(0, UIndexedTag("el", index), SeqWords({1, 0, 0, 0, mark, 8, 16, 0, mark, stimuli[k]}), 1, true);
    }
    // The table is written after the loop, once responses holds an entry for each stimulus.
    w.Data(0, UIndexedTag("eT", 0), SeqState(0, responses), 1, true);
    return w.Build();
}
} // namespace testsupport
