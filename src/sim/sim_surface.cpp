/*
 * Binds surface keys to attribute collections and puts a fallback in place of a missing one. The
 * fallbacks are static and filled by InitSystem, so a surface constructed before it, or after
 * ShutdownSystem, has no "null" collection to fall back on.
 */
#include "sim/sim_surface.h"

#include "attrib/database.h"

namespace
{
const Attrib::Collection *FindSurface(unsigned int key)
{
    return Attrib::FindCollection(SimSurface::ClassKey(), key);
}

const Attrib::Collection *OrNull(const Attrib::Collection *collection)
{
    return collection != nullptr ? collection : SimSurface::mNullSpec;
}
} // namespace

const Attrib::Collection *SimSurface::mNullSpec = nullptr;
const Attrib::Collection *SimSurface::mUnknown = nullptr;
Attrib::Class *SimSurface::mClass = nullptr;
SimSurface SimSurface::kNull;

SimSurface::SimSurface(const unsigned int &key) : Attrib::Gen::simsurface(OrNull(FindSurface(key))) {}

SimSurface::SimSurface(const Attrib::Collection *collection) : Attrib::Gen::simsurface(OrNull(collection)) {}

void SimSurface::InitSystem()
{
    mNullSpec = FindSurface(Attrib::StringToKey("null"));
    kNull.Change(mNullSpec);
    mUnknown = FindSurface(Attrib::StringToKey("unknown"));
    mClass = GetClass();
}

void SimSurface::ShutdownSystem()
{
    // The cast picks the overload that takes a collection, as a bare nullptr names no particular
    // pointer type.
    kNull.Change(static_cast<const Attrib::Collection *>(nullptr));
    mNullSpec = nullptr;
    mUnknown = nullptr;
    mClass = nullptr;
}

const Attrib::Collection *SimSurface::Lookup(const UCrc32 &key)
{
    const Attrib::Collection *collection = FindSurface(key.GetValue());
    return collection != nullptr ? collection : mUnknown;
}

SimSurface SimSurface::GetParentSurface() const
{
    // Tested first, so that a walk up the parents ends at kNull even if the "null" collection has
    // a parent of its own.
    if (GetConstCollection() == kNull.GetConstCollection())
        return kNull;
    const Attrib::Collection *parent = Attrib::GetCollectionParent(GetConstCollection());
    return parent != nullptr ? SimSurface(parent) : kNull;
}
