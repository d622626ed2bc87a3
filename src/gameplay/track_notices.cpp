/*
 * Passes track-data changes on to the gameplay manager; without a manager nothing happens.
 */
#include "gameplay/track_notices.h"

#include "gameplay/gmanager.h"

void NotifyGameZonesChanged()
{
    if (GManager::Exists())
        GManager::Get()->RefreshZoneIcons();
}

void NotifyTrackMarkersChanged()
{
    if (GManager::Exists())
        GManager::Get()->RefreshTrackMarkerIcons();
}
