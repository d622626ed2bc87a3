/*
 * Picks one pursuit-level record by walking the player vehicles and then the racers, and answers
 * questions about cop cars from that record. The two name functions repeat the walk on each call
 * and keep nothing between calls, so their answers can change as soon as a chase starts or ends.
 */
#include "police/pursuit_levels.h"

#include "ai/ai_goal.h"
#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_classes.h"
#include "base/sim_random.h"
#include "base/string_hash.h"
#include "physics/ivehicle.h"
#include "sim/sim.h"

namespace
{
// A record without a name reads as the empty name.
const char *CopTypeName(const CopCountRecord &record)
{
    const char *name = record.CopType.GetString();
    return name != nullptr ? name : "";
}

// Helicopters are fielded by their own rules, never drawn as a car.
bool IsHeli(const CopCountRecord &record)
{
    return UCrc32(CopTypeName(record)) == heliHash1;
}

// Step 2 of the walk: true when the vehicle is chased and the walk is done.
bool Consider(IVehicle *vehicle, const Attrib::Gen::pursuitlevels *&result)
{
    IPerpetrator *perp = nullptr;
    IVehicleAI *ai = nullptr;
    if (!vehicle->QueryInterface(&perp) || !vehicle->QueryInterface(&ai))
        return false;
    const bool chased = ai->GetPursuit() != nullptr;
    // The first perpetrator found fills result as the fallback, and a later one replaces it only
    // when chased. With A unchased and B chased, result holds A, then B, and the walk stops.
    if (result == nullptr || chased)
        result = perp->GetPursuitLevelAttrib();
    return chased;
}
} // namespace

const Attrib::Gen::pursuitlevels *GetGlobalPursuitLevelAttrib()
{
    const Attrib::Gen::pursuitlevels *result = nullptr;
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_PLAYERS))
        if (Consider(vehicle, result))
            return result;
    for (IVehicle *vehicle : IVehicle::GetList(VEHICLE_RACERS))
    {
        const DriverClass driver = vehicle->GetDriverClass();
        if (driver != DRIVER_HUMAN && driver != DRIVER_REMOTE && Consider(vehicle, result))
            return result;
    }
    return result;
}

bool IsValidPursuitCarName(const char *name)
{
    const Attrib::Gen::pursuitlevels *levels = GetGlobalPursuitLevelAttrib();
    if (levels == nullptr || name == nullptr)
        return false;
    // Names are compared by hash. The helicopter's record counts as a match here, although the
    // random draw skips it.
    const unsigned int key = stringhash32(name);
    const unsigned int records = levels->Num_cops();
    for (unsigned int i = 0; i < records; ++i)
        if (stringhash32(CopTypeName(levels->cops(i))) == key)
            return true;
    return false;
}

const char *GetRandomValidCopCar()
{
    const Attrib::Gen::pursuitlevels *levels = GetGlobalPursuitLevelAttrib();
    if (levels == nullptr)
        return nullptr;
    const unsigned int records = levels->Num_cops();
    long long total = 0;
    for (unsigned int i = 0; i < records; ++i)
        if (!IsHeli(levels->cops(i)))
            total += levels->cops(i).Count;
    // Weighted draw in 64 bits: a 16-bit random number scales total down to a position among the
    // cars. With counts 2 and 3 and a random 32768, pick is 5 * 32768 >> 16 = 2; the first car
    // brings it to 0, the second to -3, so the second is returned.
    long long pick = (total * Sim::GetRandom().SimRandom_Generate()) >> 16;
    for (unsigned int i = 0; i < records; ++i)
    {
        const CopCountRecord &record = levels->cops(i);
        if (IsHeli(record))
            continue;
        pick -= record.Count;
        if (pick < 0)
            return CopTypeName(record);
    }
    // Reached, for example, when the counts are all 0: pick starts at 0 and never drops below it.
    return nullptr;
}
