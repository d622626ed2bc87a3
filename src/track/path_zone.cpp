#include "track/path_zone.h"

#include "base/bmath.h"
#include "track/track_path.h"

bool TrackPathZone::IsPointInside(const bVector2 *point) const
{
    return bBoundingBoxIsInside(&BBoxMin, &BBoxMax, point, 0.0f) && bIsPointInPoly(point, Points, NumPoints);
}

TrackPathZone *TrackPathManager::FindZone(const bVector2 *point, eTrackPathZoneType type, TrackPathZone *after)
{
    char *const end = reinterpret_cast<char *>(pZones) + SizeofZones;
    char *p = reinterpret_cast<char *>(pZones);
    if (after != nullptr)
        p = reinterpret_cast<char *>(after) + after->MemoryImageSize;
    while (p != nullptr && p + TrackPathZone::kHeaderSize <= end)
    {
        TrackPathZone *zone = reinterpret_cast<TrackPathZone *>(p);
        if (zone->MemoryImageSize < TrackPathZone::kHeaderSize || p + zone->MemoryImageSize > end)
            break;
        if (zone->Type == type && (point == nullptr || zone->IsPointInside(point)))
            return zone;
        p += zone->MemoryImageSize;
    }
    return nullptr;
}
