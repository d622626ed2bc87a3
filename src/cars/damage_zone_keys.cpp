/*
 * Turns damage levels and body zones into event-sequencer keys. Both stimulus tables are hashed
 * together on the first in-range request and only indexed afterwards; the zone names have their
 * own table, built on the first GetSystemName call.
 */
#include "cars/damage_zone_keys.h"

#include "base/string_hash.h"

namespace
{
constexpr unsigned int kLevels = 7;

struct StimulusKeys
{
    StimulusKeys()
    {
        const char *const impacts[kLevels] = {"IMPACT_1", "IMPACT_2", "IMPACT_3", "IMPACT_4",
                                              "IMPACT_5", "IMPACT_6", "IMPACT_7"};
        const char *const damages[kLevels] = {"DAMAGE_1", "DAMAGE_2", "DAMAGE_3", "DAMAGE_4",
                                              "DAMAGE_5", "DAMAGE_6", "DAMAGE_7"};
        for (unsigned int i = 0; i < kLevels; ++i)
        {
            impact[i] = stringhash32(impacts[i]);
            damage[i] = stringhash32(damages[i]);
        }
    }
    unsigned int impact[kLevels];
    unsigned int damage[kLevels];
};

const StimulusKeys &Keys()
{
    // Built on the first call, so the tables do not depend on the order in which static objects
    // are initialised.
    static const StimulusKeys keys;
    return keys;
}
} // namespace

namespace DamageZone
{
unsigned int GetImpactStimulus(unsigned int level)
{
    return level < kLevels ? Keys().impact[level] : 0;
}

unsigned int GetDamageStimulus(unsigned int level)
{
    return level < kLevels ? Keys().damage[level] : 0;
}

const Attrib::StringKey &GetSystemName(ID zone)
{
    // The zone value is the index, so the names must stay in enumerator order.
    static const Attrib::StringKey names[DZ_MAX] = {
        Attrib::StringKey("DZ_FRONT"),  Attrib::StringKey("DZ_REAR"),   Attrib::StringKey("DZ_LEFT"),
        Attrib::StringKey("DZ_RIGHT"),  Attrib::StringKey("DZ_LFRONT"), Attrib::StringKey("DZ_RFRONT"),
        Attrib::StringKey("DZ_LREAR"),  Attrib::StringKey("DZ_RREAR"),  Attrib::StringKey("DZ_TOP"),
        Attrib::StringKey("DZ_BOTTOM"),
    };
    static const Attrib::StringKey none;
    // As unsigned, a negative zone becomes a huge index, so one upper check covers both ends.
    const unsigned int i = static_cast<unsigned int>(zone);
    return i < DZ_MAX ? names[i] : none;
}
} // namespace DamageZone
