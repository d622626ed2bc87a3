#pragma once
// SimSurface: the simulation's handle on a surface (asphalt, grass, metal ...), an attribute
// collection of class "simsurface". It never fails: a key that names no surface gives the "null"
// surface (kNull), and a surface reads what it lacks from its parent surfaces. InitSystem runs
// once the attribute vaults are loaded. Main thread only.
#include "attrib/attrib_classes.h"
#include "base/string_hash.h"

namespace Attrib
{
class Class;
class Collection;
} // namespace Attrib

class SimSurface : public Attrib::Gen::simsurface
{
  public:
    SimSurface() = default;
    // The surface of that key; the "null" surface when there is none.
    explicit SimSurface(const unsigned int &key);
    // A null collection gives the "null" surface.
    explicit SimSurface(const Attrib::Collection *collection);

    // Finds "null", "unknown" and the surface class.
    static void InitSystem();
    // Unbinds kNull and forgets the three items, before the attribute vaults go.
    static void ShutdownSystem();
    // Run every step by the world update; there is nothing to update.
    static void UpdateSystem() {}
    // The surface collection of that key, or "unknown" when there is none, so that collision
    // data naming no surface reads as the unknown surface rather than as no surface.
    static const Attrib::Collection *Lookup(const UCrc32 &key);

    // The surface of the parent collection; kNull for a surface without one and for kNull itself.
    SimSurface GetParentSurface() const;

    static const Attrib::Collection *mNullSpec;
    static const Attrib::Collection *mUnknown;
    static Attrib::Class *mClass;
    static SimSurface kNull;
};
