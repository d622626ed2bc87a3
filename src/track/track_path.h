#pragma once
// The track's path data (chunk 0x80034147 with its zones, chunk 0x3414D with its barriers), used
// in place and held by TheTrackPathManager: zones of fifteen types with a per-type point cache of
// up to 8 zones around the last point asked, and the line barriers that scenery groups switch on.
// A bad chunk is refused with the chunk and offset named and nothing of it is kept. The manager
// owns nothing. Main thread only.
#include "base/bvector.h"
#include "track/path_zone.h"

#include <cstdint>

struct bChunk;

constexpr uint32_t BCHUNK_TRACK_PATH = 0x80034147;
constexpr uint32_t BCHUNK_TRACK_PATH_ZONES = 0x0003414A;
constexpr uint32_t BCHUNK_TRACK_PATH_BARRIERS = 0x0003414D;

// End points in the track's 2-D coordinates: (x, y) = world (z, -x).
struct TrackPathBarrier
{
    bVector2 Points[2];
    uint8_t Enabled;
    uint8_t Pad;
    uint8_t PlayerBarrier; // a drive-through barrier: only the player is stopped
    uint8_t LeftHanded;
    unsigned int GroupHash; // bStringHash of the scenery group that switches it
};
static_assert(sizeof(TrackPathBarrier) == 24, "TrackPathBarrier is 24 bytes");

constexpr int TRACK_PATH_MAX_CACHED_ZONES = 8;

class TrackPathManager
{
  public:
    struct ZoneInfo
    {
        int NumZones;
        TrackPathZone *pFirstZone;
        TrackPathZone *pLastZone; // the end of the type's last zone
        bVector2 CachedBBoxMin;   // the cache covers the last point rebuilt for, +-64
        bVector2 CachedBBoxMax;
        int NumCachedZones; // zones overlapping the box; the cache holds the first 8
        int NumCacheHits;
        int NumCacheRebuilds;
        int NumUncachedSearches;
        TrackPathZone *CachedZones[TRACK_PATH_MAX_CACHED_ZONES];
    };

    TrackPathManager() { Clear(); }

    // The next zone of the type after `after` (or the first) that contains the point; every zone
    // of the type in turn when the point is null.
    TrackPathZone *FindZone(const bVector2 *point, eTrackPathZoneType type, TrackPathZone *after);
    void ResetZoneVisitInfos();
    // Forgets zones, barriers, the zone table and MostCachedZones.
    void Clear();

    void DisableAllBarriers();
    void EnableBarriers(const char *groupName);
    int GetNumBarriers() const { return NumBarriers; }
    const TrackPathBarrier *GetBarrier(int i) const { return &pBarriers[i]; }

    // The steps of loading (also for records built in memory): false, with nothing kept, for
    // zones that do not hold (swapped already).
    bool SetZones(TrackPathZone *zones, int sizeofZones);
    void SetBarriers(TrackPathBarrier *barriers, int count)
    {
        pBarriers = barriers;
        NumBarriers = barriers != nullptr && count > 0 ? count : 0;
    }

    int Loader(bChunk *chunk);
    int Unloader(bChunk *chunk);

    int NumZones = 0;
    int SizeofZones = 0; // bytes
    TrackPathZone *pZones = nullptr;
    ZoneInfo ZoneInfoTable[NUM_TRACK_PATH_ZONES];
    int MostCachedZones = 0;
    int NumBarriers = 0;
    TrackPathBarrier *pBarriers = nullptr;

  private:
    void ClearZones();
    void RebuildCache(ZoneInfo &info, const bVector2 *point);
    TrackPathZone *FindCachedZone(ZoneInfo &info, const bVector2 *point, TrackPathZone *after);
    TrackPathZone *WalkZones(ZoneInfo &info, const bVector2 *point, eTrackPathZoneType type, TrackPathZone *after);
};
inline TrackPathManager TheTrackPathManager;

// Whether the 2-D segments a1-a2 and b1-b2 cross; touching ends count, parallel ones never do.
bool DoLinesIntersect(const bVector2 &a1, const bVector2 &a2, const bVector2 &b1, const bVector2 &b2);

int LoaderTrackPath(bChunk *chunk);
int UnloaderTrackPath(bChunk *chunk);

// Hooks of the live world-editing tool; there is no tool to connect to.
void TrackPathInitRemoteQuarnelConnection();
