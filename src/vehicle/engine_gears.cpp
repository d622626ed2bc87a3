/*
 * Reads gearbox and engine data for the engine classes, guarding against arrays of unexpected
 * length. Binding caps the gear count and, for an over-long array, counts the engines using it;
 * releasing undoes that count. The other functions keep no state: they work out ratios, shift
 * points, shift times, braking torque and the displayed rpm from their arguments.
 */
#include "vehicle/engine_gears.h"
#include "base/bprintf.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace
{
// Over-long gear arrays in use, with the number of engines bound to each: a collection is
// reported when its first engine binds it, and forgotten when its last engine goes.
std::vector<std::pair<const Attrib::Collection *, int>> &OverlongGearSets()
{
    static std::vector<std::pair<const Attrib::Collection *, int>> sets;
    return sets;
}
constexpr float kSmoothRPMDecel[2] = {2.5f, 15.0f}; // thousand rpm/s per unit inertia: normal, fast
} // namespace

// Twelve ratios give 10 with held set. Each call that sets held needs one matching release, or the
// entry stays and a later binding goes unreported.
int Engine_BindGearCount(const Attrib::Gen::transmission &t, bool &held, const char *who)
{
    const unsigned int n = t.Num_GEAR_RATIO();
    held = n > static_cast<unsigned int>(G_MAX);
    if (!held)
        return static_cast<int>(n);
    const Attrib::Collection *c = t.GetConstCollection();
    auto &sets = OverlongGearSets();
    auto it = std::find_if(sets.begin(), sets.end(), [c](const auto &entry) { return entry.first == c; });
    if (it != sets.end())
        ++it->second;
    else
    {
        sets.emplace_back(c, 1);
        bReleasePrintf("%s: transmission 0x%08x has %u gear ratios; the gears past %d are ignored\n", who,
                       t.GetCollection(), n, G_MAX);
    }
    return G_MAX;
}

void Engine_ReleaseGearCount(const Attrib::Gen::transmission &t)
{
    // The collection pointer is the key, so the record must still refer to the collection it was
    // bound with. An unlisted one is ignored.
    const Attrib::Collection *c = t.GetConstCollection();
    auto &sets = OverlongGearSets();
    auto it = std::find_if(sets.begin(), sets.end(), [c](const auto &entry) { return entry.first == c; });
    if (it != sets.end() && --it->second <= 0)
        sets.erase(it);
}

float Engine_GearRatio(const Attrib::Gen::transmission &t, int numGears, int gear)
{
    if (gear < 0 || gear >= numGears)
        return 0.0f;
    return t.GEAR_RATIO(static_cast<unsigned int>(gear));
}

float Engine_ShiftPoint(const float (&up)[G_MAX], const float (&down)[G_MAX], GearID from, GearID to)
{
    // Only from indexes the tables, so it alone needs the upper bound.
    if (from <= G_REVERSE || to <= G_NEUTRAL || from == to || from >= G_MAX)
        return 0.0f;
    return to > from ? up[from] : down[from];
}

float Engine_ShiftTime(const Attrib::Gen::transmission &t, int numGears, int gear, int next)
{
    // SHIFT_SPEED 0.1 and a ratio of 2 give 0.2 s up, 0.05 s down.
    const float time = t.SHIFT_SPEED() * Engine_GearRatio(t, numGears, next);
    return next > gear ? time : time * 0.25f;
}

float Engine_BrakingTorque(const Attrib::Gen::engine &engine, float engineTorque, float rpm)
{
    const unsigned int n = engine.Num_ENGINE_BRAKING();
    float loadPct = engine.ENGINE_BRAKING(0);
    if (n > 1)
    {
        const float idle = engine.IDLE();
        const float span = engine.MAX_RPM() - idle;
        rpm = std::clamp(rpm, idle, std::max(idle, engine.RED_LINE()));
        const float position = span > 1e-6f ? static_cast<float>(n - 1) * (rpm - idle) / span : 0.0f;
        const unsigned int index = std::min(static_cast<unsigned int>(position), n - 1);
        const float step = position - static_cast<float>(index);
        const unsigned int next = std::min(index + 1, n - 1);
        const float a = engine.ENGINE_BRAKING(index);
        loadPct = std::clamp(a + (engine.ENGINE_BRAKING(next) - a) * step, 0.0f, 1.0f);
    }
    return -engineTorque * loadPct;
}

float Engine_SmoothRPM(bool isShifting, GearID gear, float dT, float oldRPM, float newRPM, float engineInertia)
{
    const bool fastShifting = (isShifting && gear > G_FIRST) || gear == G_NEUTRAL;
    const float maxDecel = -kSmoothRPMDecel[fastShifting ? 1 : 0] * 1000.0f / engineInertia;
    // Only the fall is limited, and more gently for a heavier engine. At inertia 1 and dT 0.1 a
    // normal drop from 6000 to 3000 is held to 5750, then blended to 5862.5.
    if (dT > 0.0f)
        newRPM = std::max(newRPM, oldRPM + maxDecel * dT);
    return newRPM * 0.55f + oldRPM * 0.45f;
}
