#pragma once
// The heat level that spawning and patrols follow, and the cop cars it allows: the level of the
// first chased perpetrator (players first), else of the first perpetrator found.
namespace Attrib
{
namespace Gen
{
class pursuitlevels;
}
} // namespace Attrib

// Null when no perpetrator exists.
const Attrib::Gen::pursuitlevels *GetGlobalPursuitLevelAttrib();
// Whether a car of this name may join a chase at the global level.
bool IsValidPursuitCarName(const char *name);
// A random cop car of the global level (never the helicopter), or null.
const char *GetRandomValidCopCar();
