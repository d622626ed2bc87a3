/*
 * Maps a milestone's type key to an icon hash through a fixed table, and a localisation tag to the
 * hash of its header label. Both work on hashes: the first hashes the table's names until one
 * equals the key, the second builds the label's text and hashes that.
 */
#include "attrib/attrib_key.h"
#include "base/bprintf.h"
#include "base/string_hash.h"
#include "profile/fe_database_entry.h"

namespace
{
struct MilestoneIcon
{
    const char *type;
    unsigned int icon;
    unsigned int altIcon;
};

// Both cop-destruction types share the "COPS_TAKENOUT_ICON" texture.
constexpr MilestoneIcon kMilestoneIcons[] = {
    {"pursuit_length", 0x8C76CD0Fu, 0x950FCEBCu},
    {"pursuit_evasion_time", 0x831B7EBEu, 0x831B7EBEu},
    {"bounty_in_pursuit", 0xB4E6456Bu, 0xB4E6456Bu},
    {"cops_destroyed", 0x0FE608E6u, 0x0FE608E6u},
    {"cops_destroyed_in_pursuit", 0x0FE608E6u, 0x0FE608E6u},
    {"cops_damaged", 0x88E8DE9Eu, 0x88E8DE9Eu},
    {"speedtrap_speed", 0x3FFE9EC9u, 0x3FFE9EC9u},
    {"total_infractions", 0x6784A80Eu, 0x6784A80Eu},
    {"tire_spikes_dodged", 0xE621B2EFu, 0xE621B2EFu},
    {"roadblocks_dodged", 0xC43959D2u, 0xC43959D2u},
    {"cost_to_state_in_pursuit", 0x87807869u, 0x87807869u},
};
} // namespace

unsigned int cFrontendDatabase::GetMilestoneIconHash(unsigned int typeKey, bool alt)
{
    // Key 0 and a key that matches no row both end in 0.
    for (const MilestoneIcon &entry : kMilestoneIcons)
        if (typeKey != 0 && Attrib::StringHash32(entry.type) == typeKey)
            return alt ? entry.altIcon : entry.icon;
    return 0;
}

unsigned int cFrontendDatabase::GetMilestoneHeaderHash(unsigned int localizationTag)
{
    char name[256];
    // The tag is padded to two digits: 7 gives BLACKLIST_PURSUIT_MILESTONES_07_SHORT.
    bSNPrintf(name, static_cast<int>(sizeof(name)), "BLACKLIST_PURSUIT_MILESTONES_%02d_SHORT",
              static_cast<int>(localizationTag));
    return bStringHash(name);
}
