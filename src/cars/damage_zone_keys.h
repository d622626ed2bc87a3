#pragma once
// DamageZone: the ten zones of a car body that damage is kept for, the packed per-zone visual
// damage levels, and the event-sequencer keys the car's rendering answers: a system per zone
// (named after the zone's enumerator text) and the impact and damage stimuli of levels 1 to 7.
// What each level shows on the car is in cars/car_damage.h. Keys are computed once, on first use.
#include "attrib/attrib_key.h"

#include <cstdint>

namespace DamageZone
{
enum ID
{
    DZ_FRONT = 0,
    DZ_REAR = 1,
    DZ_LEFT = 2,
    DZ_RIGHT = 3,
    DZ_LFRONT = 4,
    DZ_RFRONT = 5,
    DZ_LREAR = 6,
    DZ_RREAR = 7,
    DZ_TOP = 8,
    DZ_BOTTOM = 9,
    DZ_MAX = 10,
};

// Highest level a zone can hold (3 bits).
constexpr unsigned int kMaxLevel = 7;

// Visual damage level per zone: zone z in bits 3z to 3z+2.
struct Info
{
    uint32_t Value = 0;

    unsigned int Get(ID zone) const { return (Value >> (3u * static_cast<unsigned int>(zone))) & kMaxLevel; }
    void Set(ID zone, unsigned int level)
    {
        const unsigned int shift = 3u * static_cast<unsigned int>(zone);
        Value = (Value & ~(kMaxLevel << shift)) | ((level & kMaxLevel) << shift);
    }
    void Clear() { Value = 0; }
};

// The stimulus of IMPACT_1 .. IMPACT_7 for level 0 .. 6; 0 past the range.
unsigned int GetImpactStimulus(unsigned int level);
// The stimulus of DAMAGE_1 .. DAMAGE_7 for level 0 .. 6; 0 past the range.
unsigned int GetDamageStimulus(unsigned int level);
// The sequencer system name of the zone ("DZ_FRONT" ... "DZ_BOTTOM"); an empty key past the range.
const Attrib::StringKey &GetSystemName(ID zone);
} // namespace DamageZone
