/*
 * Builds the public scene table from a constant list of names and selectors, hashing the names at
 * run time, and searches it by hash from the front. The first lookup fills the table if nothing
 * has done so; building it again writes the same contents.
 */
#include "audio/nis_scene_names.h"

#include "base/string_hash.h"

// Zero hashes and null names until GenerateNISAnimHashMap has run, so code that indexes it
// directly depends on that call or on an earlier lookup.
NISHashMapEntry uNIS_STRINGHASHMAP[kNumNISHashMapEntries];

namespace
{
// One source row. Selectors repeat, as with GarageEnter and GarageExit at 0x2000, so a value alone
// does not identify a scene. Row order matters: it becomes the table index that the header's
// start, blacklist and end ranges divide.
struct NameValue
{
    const char *name;
    unsigned int value;
};

// clang-format off
constexpr NameValue kScenes[kNumNISHashMapEntries] = {
    {"GenericStart", 0x40000},
    {"IntroNis01", 1 << 0}, {"IntroNis02", 1 << 1}, {"IntroNis03", 1 << 2}, {"IntroNis04", 1 << 3},
    {"IntroNis05", 1 << 4}, {"IntroNis06", 1 << 5}, {"IntroNis07", 1 << 6}, {"IntroNis08", 1 << 7},
    {"IntroNis09", 1 << 8}, {"IntroNis10", 1 << 9},
    {"Flythrough", 0x1000}, {"IntroNisDD", 0x4000}, {"IntroNisDDEnd", 0x80000}, {"IntroNisToll01", 0x20000},
    {"GarageEnter", 0x2000}, {"GarageExit", 0x2000}, {"OPMRivalIntro", 0x8000},
    {"IntroNisBL01", 1 << 0}, {"IntroNisBL02", 1 << 1}, {"IntroNisBL03", 1 << 2}, {"IntroNisBL04", 1 << 3},
    {"IntroNisBL05", 1 << 4}, {"IntroNisBL06", 1 << 5}, {"IntroNisBL06End", 1 << 5}, {"IntroNisBL07", 1 << 6},
    {"IntroNisBL07End", 1 << 6}, {"IntroNisBL08", 1 << 7}, {"IntroNisBL09", 1 << 8}, {"IntroNisBL10", 1 << 9},
    {"IntroNisBL11", 1 << 10}, {"IntroNisBL12", 1 << 11}, {"IntroNisBL13", 1 << 12}, {"IntroNisBL14", 1 << 13},
    {"IntroNisBL15", 1 << 14}, {"IntroNisBL16", 1 << 15},
    {"ArrestF02", 0x80}, {"ArrestF06", 0x100}, {"ArrestF07", 0x200}, {"ArrestF14", 0x400}, {"ArrestF18", 0x4000},
    {"ArrestF23", 0x800}, {"ArrestM01", 0x1}, {"ArrestM04", 0x2}, {"ArrestM06", 0x4}, {"ArrestM07", 0x8000},
    {"ArrestM14", 0x8}, {"ArrestM16", 0x10}, {"ArrestM19", 0x20}, {"ArrestM23", 0x40},
    {"ArrestF02b", 0x80}, {"ArrestF06b", 0x100}, {"ArrestF07b", 0x200}, {"ArrestF14b", 0x400}, {"ArrestF18b", 0x4000},
    {"ArrestF23b", 0x800}, {"ArrestM01b", 0x1}, {"ArrestM04b", 0x2}, {"ArrestM06b", 0x4}, {"ArrestM07b", 0x8000},
    {"ArrestM14b", 0x8}, {"ArrestM16b", 0x10}, {"ArrestM19b", 0x20}, {"ArrestM23b", 0x40},
    {"EndingNis01", 0x20000}, {"EndingNis02", 0x40000}, {"EndingNis03", 0x80000}, {"EndingNis04", 0x100000},
};
// clang-format on

bool gGenerated = false;
} // namespace

// Keeps the row order of kScenes. The names point at string literals, so they stay valid for the
// whole run.
void GenerateNISAnimHashMap()
{
    for (int i = 0; i < kNumNISHashMapEntries; ++i)
        uNIS_STRINGHASHMAP[i] = {bStringHash(kScenes[i].name), kScenes[i].value, kScenes[i].name};
    gGenerated = true;
}

int GetPlexoEventIndex(unsigned int hash)
{
    // Built on demand: before the first stream object's InitSFX an empty table would match a
    // zero hash against every entry.
    if (!gGenerated)
        GenerateNISAnimHashMap();
    // Should two names ever share a hash, the earlier row wins.
    for (int i = 0; i < kNumNISHashMapEntries; ++i)
        if (uNIS_STRINGHASHMAP[i].hash == hash)
            return i;
    return -1;
}
