// What the gameplay manager calls of the gameplay work that is built later: each group has the
// least behaviour its callers need.
#include "gameplay/gmanager.h"

#include "physics/ivehicle.h"
#include "sim/isimable.h"

// TODO: the icon bookkeeping work completes these (the icon table from the vault, spawning per
// track section, visibility); until then there are no icons.
void GManager::AllocateIcons() {}
void GManager::ReleaseIcons() {}
void GManager::FreeAllIcons() {}
void GManager::UnspawnAllIcons() {}
void GManager::RefreshZoneIcons() {}
void GManager::RefreshTrackMarkerIcons() {}
void GManager::RefreshEngageTriggerIcons() {}
void GManager::RefreshSpeedTrapIcons() {}
void GManager::SpawnAllLoadedSectionIcons() {}
void GManager::UpdateIconVisibility() {}
// TODO: the icon bookkeeping work allocates from the icon table; until then every request gets
// the full table's answer, no icon.
GIcon *GManager::AllocIcon(int, const UMath::Vector3 &, float, bool)
{
    return nullptr;
}
void GManager::FreeIcon(GIcon *) {}
void GManager::NotifyCollisionPackLoaded(int, bool) {}

// TODO: the free roam work completes these (bounty spawn markers, queued pursuits, engage
// rules); until then nothing is found or updated.
void GManager::FindBountySpawnPoints() {}
void GManager::UpdatePursuit() {}
void GManager::UpdateTriggerAvailability() {}

// TODO: the free roam work completes this (the player's car placed at the marker, the world
// streamed around it); until then no warp is made.
bool GManager::WarpToMarker(uint32_t, bool)
{
    return false;
}


// TODO: the free roam work completes this with the warp (the car set down at the marker, the
// optional pursuit); until then no warp starts, so none is finished here.
void GManager::NotifyWorldService() {}
