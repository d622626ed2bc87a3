/*
 * Keeps one float per name, keyed by the name's hash; a name not yet tracked reads as 0 and counts
 * from 0.
 */
#include "gameplay/gmanager.h"

#include "base/string_hash.h"

void GManager::TrackValue(const char *name, float value)
{
    mTrackedValues[bStringHash(name)] = value;
}

void GManager::IncValue(const char *name)
{
    mTrackedValues[bStringHash(name)] += 1.0f;
}

float GManager::GetValue(const char *name) const
{
    const auto found = mTrackedValues.find(bStringHash(name));
    return found != mTrackedValues.end() ? found->second : 0.0f;
}
