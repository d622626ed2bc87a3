/*
 * Checks and byte-swaps the track's path chunks in place, then answers which zones hold a point
 * and switches barriers by scenery group. Loader walks the sub-chunks, LoadZones checks the sizes
 * before it swaps anything, and SetZones builds the per-type ranges that FindZone searches.
 * FindZone answers from a small cache of zones near the last point and walks the records when the
 * cache is incomplete or cannot resume the search. The records stay in the chunk's memory, so the
 * pointers kept here hold only until Unloader drops them.
 */
#include "track/track_path.h"

#include "base/bmath.h"
#include "base/chunk.h"
#include "base/string_hash.h"
#include "core/debug.h"
#include "data/resource_file.h"
#include "gameplay/track_notices.h"
#include "track/loading_track_entry.h"
#include "track/scenery_group.h"

namespace
{
// A rebuild at (100, 200) covers x from 36 to 164 and y from 136 to 264.
constexpr float kZoneCacheHalfSize = 64.0f;

void Refuse(bChunk *chunk, int offset, const char *reason)
{
    PRINT_string(PRINT_ALERT, "TrackPath: chunk 0x%08X refused at offset %d: %s\n", chunk->GetID(), offset, reason);
    NoteChunkRefused();
}

// Zones differ in length, so they are reached by byte offset and not by array index.
TrackPathZone *ZoneAt(TrackPathZone *zones, int offset)
{
    return reinterpret_cast<TrackPathZone *>(reinterpret_cast<char *>(zones) + offset);
}

// A zone of size 0 would never advance, so the size must have passed FindBadZone or SetZones
// first.
TrackPathZone *NextZone(TrackPathZone *zone)
{
    return ZoneAt(zone, zone->MemoryImageSize);
}

// The compares are inclusive: a zone that only touches the cache box still counts as overlapping.
bool BoxesOverlap(const bVector2 &min0, const bVector2 &max0, const bVector2 &min1, const bVector2 &max1)
{
    return min0.x <= max1.x && max0.x >= min1.x && min0.y <= max1.y && max0.y >= min1.y;
}

// The offset of the first zone that does not hold, or -1. Sizes are read as they would be
// after swapping.
int FindBadZone(TrackPathZone *zones, int size)
{
    for (int at = 0; at < size;)
    {
        // The header has to fit before its type, count and size may be read.
        if (size - at < TrackPathZone::kHeaderSize)
            return at;
        TrackPathZone *z = ZoneAt(zones, at);
        int type = z->Type;
        short points = z->NumPoints;
        short bytes = z->MemoryImageSize;
        // Only copies are swapped here, which leaves a refused chunk's bytes as they were.
        bPlatEndianSwap(&type);
        bPlatEndianSwap(&points);
        bPlatEndianSwap(&bytes);
        // Each point takes 8 bytes, so 4 points need the header plus 32. The minimum size also
        // makes the walk advance, and the multiple of 4 keeps the next header aligned.
        if (type < 0 || type >= NUM_TRACK_PATH_ZONES || points < 0 || bytes < TrackPathZone::kHeaderSize + 8 * points ||
            bytes > size - at || bytes % 4 != 0)
            return at;
        at += bytes;
    }
    return -1;
}

// A group that is not found counts as not drive-through.
bool IsDriveThroughGroup(unsigned int hash)
{
    const SceneryGroup *group = FindSceneryGroup(hash);
    return group != nullptr && group->DriveThroughBarrierFlag != 0;
}
} // namespace

// Barriers are left alone, because SetZones runs this for new zones and barriers come from a chunk
// of their own.
void TrackPathManager::ClearZones()
{
    NumZones = 0;
    SizeofZones = 0;
    pZones = nullptr;
    MostCachedZones = 0;
    for (ZoneInfo &info : ZoneInfoTable)
    {
        info = ZoneInfo{};
        // An empty box: the first point asked builds the cache.
        info.CachedBBoxMin = bVector2(1.0f, 1.0f);
        info.CachedBBoxMax = bVector2(-1.0f, -1.0f);
    }
}

void TrackPathManager::Clear()
{
    ClearZones();
    SetBarriers(nullptr, 0);
}

// Takes records already in native byte order. The whole run is checked before any pointer is
// stored, so a false result leaves the manager without zones and not half filled.
bool TrackPathManager::SetZones(TrackPathZone *zones, int sizeofZones)
{
    ClearZones();
    // A null pointer or a size of 0 means no zones and succeeds; a real pointer with a negative
    // size fails.
    if (zones == nullptr || sizeofZones <= 0)
        return zones == nullptr || sizeofZones == 0;
    for (int at = 0; at < sizeofZones;)
    {
        TrackPathZone *z = ZoneAt(zones, at);
        if (sizeofZones - at < TrackPathZone::kHeaderSize || z->Type < 0 || z->Type >= NUM_TRACK_PATH_ZONES ||
            z->NumPoints < 0 || z->MemoryImageSize < TrackPathZone::kHeaderSize + 8 * z->NumPoints ||
            z->MemoryImageSize > sizeofZones - at || z->MemoryImageSize % 4 != 0)
            return false;
        at += z->MemoryImageSize;
    }
    pZones = zones;
    SizeofZones = sizeofZones;
    // The check above proved that the sizes add up to exactly sizeofZones, so the walk can stop on
    // equality.
    for (TrackPathZone *z = zones; z != ZoneAt(zones, sizeofZones); z = NextZone(z))
    {
        ZoneInfo &info = ZoneInfoTable[z->Type];
        if (info.pFirstZone == nullptr)
            info.pFirstZone = z;
        // Zones of other types may lie between a type's first and last, which is why searches of
        // this range still compare the type.
        info.pLastZone = NextZone(z);
        ++info.NumZones;
        ++NumZones;
    }
    return true;
}

// The count goes on past the array's end: with 10 overlapping zones 8 are stored and the count is
// 10, which tells FindZone not to rely on the cache.
void TrackPathManager::RebuildCache(ZoneInfo &info, const bVector2 *point)
{
    ++info.NumCacheRebuilds;
    info.CachedBBoxMin = bVector2(point->x - kZoneCacheHalfSize, point->y - kZoneCacheHalfSize);
    info.CachedBBoxMax = bVector2(point->x + kZoneCacheHalfSize, point->y + kZoneCacheHalfSize);
    info.NumCachedZones = 0;
    // A type without zones keeps its new box and a count of 0, so nearby points are answered from
    // the cache with null.
    if (info.pFirstZone == nullptr)
        return;
    const eTrackPathZoneType type = info.pFirstZone->Type;
    for (TrackPathZone *z = info.pFirstZone; z < info.pLastZone; z = NextZone(z))
    {
        if (z->Type != type || !BoxesOverlap(z->BBoxMin, z->BBoxMax, info.CachedBBoxMin, info.CachedBBoxMax))
            continue;
        if (info.NumCachedZones < TRACK_PATH_MAX_CACHED_ZONES)
        {
            // The slot is noted in the zone itself, so a search continued from that zone can start
            // at the next slot.
            z->CachedIndex = static_cast<signed char>(info.NumCachedZones);
            info.CachedZones[info.NumCachedZones] = z;
        }
        ++info.NumCachedZones;
    }
    if (info.NumCachedZones > MostCachedZones)
        MostCachedZones = info.NumCachedZones;
}

// Valid only while the count fits the array and `after`, if given, sits in its noted slot;
// FindZone checks both. The box test spares most zones the polygon test.
TrackPathZone *TrackPathManager::FindCachedZone(ZoneInfo &info, const bVector2 *point, TrackPathZone *after)
{
    const int first = after != nullptr ? after->CachedIndex + 1 : 0;
    for (int i = first; i < info.NumCachedZones; ++i)
    {
        TrackPathZone *z = info.CachedZones[i];
        if (bBoundingBoxIsInside(&z->BBoxMin, &z->BBoxMax, point, 0.0f) &&
            bIsPointInPoly(point, z->Points, z->NumPoints))
            return z;
    }
    return nullptr;
}

// When `after` is the type's last zone, the walk starts at pLastZone and ends at once with null.
TrackPathZone *TrackPathManager::WalkZones(ZoneInfo &info, const bVector2 *point, eTrackPathZoneType type,
                                           TrackPathZone *after)
{
    ++info.NumUncachedSearches;
    for (TrackPathZone *z = after != nullptr ? NextZone(after) : info.pFirstZone; z != nullptr && z < info.pLastZone;
         z = NextZone(z))
        if (z->Type == type && (point == nullptr || z->IsPointInside(point)))
            return z;
    return nullptr;
}

// To visit every zone that holds a point, pass each result back as `after` until null comes back.
// A null point bypasses the cache, which covers only one box and not the whole type.
TrackPathZone *TrackPathManager::FindZone(const bVector2 *point, eTrackPathZoneType type, TrackPathZone *after)
{
    if (type < 0 || type >= NUM_TRACK_PATH_ZONES)
        return nullptr;
    ZoneInfo &info = ZoneInfoTable[type];
    if (point != nullptr)
    {
        if (bBoundingBoxIsInside(&info.CachedBBoxMin, &info.CachedBBoxMax, point, 0.0f))
            ++info.NumCacheHits;
        else
            RebuildCache(info, point);
        // A zone found before the cache was rebuilt holds a stale index: walk on from it instead.
        const bool afterCached =
            after == nullptr ||
            (after->CachedIndex >= 0 && after->CachedIndex < info.NumCachedZones &&
             after->CachedIndex < TRACK_PATH_MAX_CACHED_ZONES && info.CachedZones[after->CachedIndex] == after);
        if (info.NumCachedZones <= TRACK_PATH_MAX_CACHED_ZONES && afterCached)
            return FindCachedZone(info, point, after);
    }
    return WalkZones(info, point, type, after);
}

void TrackPathManager::ResetZoneVisitInfos()
{
    for (TrackPathZone *z = pZones; z != nullptr && z != ZoneAt(pZones, SizeofZones); z = NextZone(z))
        z->VisitInfo = 0;
}

void TrackPathManager::DisableAllBarriers()
{
    for (int i = 0; i < NumBarriers; ++i)
        pBarriers[i].Enabled = 0;
}

// Barriers of other groups keep their state. PlayerBarrier is worked out again at each call from
// the group's current flag.
void TrackPathManager::EnableBarriers(const char *groupName)
{
    const unsigned int hash = bStringHash(groupName);
    for (int i = 0; i < NumBarriers; ++i)
    {
        TrackPathBarrier &b = pBarriers[i];
        if (b.GroupHash != hash)
            continue;
        b.Enabled = 1;
        b.PlayerBarrier = IsDriveThroughGroup(hash) ? 1 : 0;
    }
}

void TrackPathManager::LoadZones(bChunk *chunk)
{
    TrackPathZone *zones = reinterpret_cast<TrackPathZone *>(chunk->GetData());
    // The whole chunk is checked before the first swap; misaligned data is reported as bad at
    // offset 0.
    const int bad = chunk->VerifyAlignment(4) ? FindBadZone(zones, chunk->GetSize()) : 0;
    if (bad >= 0)
    {
        Refuse(chunk, bad, "zone type, point count or size past the chunk");
        return;
    }
    for (TrackPathZone *z = zones; z != ZoneAt(zones, chunk->GetSize()); z = NextZone(z))
    {
        // The header goes first, since the point loop and NextZone read the count and size in
        // native order.
        z->EndianSwap();
        for (int i = 0; i < z->NumPoints; ++i)
            bPlatEndianSwap(&z->Points[i]);
    }
    SetZones(zones, chunk->GetSize());
}

void TrackPathManager::LoadBarriers(bChunk *chunk)
{
    if (!chunk->VerifyAlignment(4))
    {
        Refuse(chunk, 0, "data not 4-byte aligned");
        return;
    }
    TrackPathBarrier *barriers = reinterpret_cast<TrackPathBarrier *>(chunk->GetData());
    // Bytes short of a full record are ignored: 50 bytes give 2 barriers.
    const int count = chunk->GetSize() / static_cast<int>(sizeof(TrackPathBarrier));
    for (int i = 0; i < count; ++i)
    {
        bPlatEndianSwap(&barriers[i].Points[0]);
        bPlatEndianSwap(&barriers[i].Points[1]);
        bPlatEndianSwap(&barriers[i].GroupHash);
    }
    SetBarriers(barriers, count);
}

// Returns 1 for the chunks it knows, refused or not, and 0 for others.
int TrackPathManager::Loader(bChunk *chunk)
{
    if (chunk->GetID() == BCHUNK_TRACK_PATH_BARRIERS)
    {
        LoadBarriers(chunk);
        return 1;
    }
    if (chunk->GetID() != BCHUNK_TRACK_PATH)
        return 0;
    char *const end = chunk->GetData() + chunk->GetSize();
    for (bChunk *sub = chunk->GetFirstChunk(); end - reinterpret_cast<char *>(sub) >= 8; sub = sub->GetNext())
    {
        // GetNext depends on this size, so a bad one ends the walk; zones taken from earlier
        // sub-chunks stay.
        if (sub->GetSize() < 0 || sub->GetSize() > end - sub->GetData())
        {
            Refuse(chunk, static_cast<int>(reinterpret_cast<char *>(sub) - chunk->GetData()), "sub-chunk runs past it");
            break;
        }
        if (sub->GetID() == BCHUNK_TRACK_PATH_ZONES)
            LoadZones(sub);
    }
    NotifyGameZonesChanged();
    return 1;
}

int TrackPathManager::Unloader(bChunk *chunk)
{
    if (chunk->GetID() == BCHUNK_TRACK_PATH)
    {
        // This drops the barriers as well, so a later unload of their own chunk finds nothing left
        // to drop.
        Clear();
        NotifyGameZonesChanged();
        return 1;
    }
    if (chunk->GetID() == BCHUNK_TRACK_PATH_BARRIERS)
    {
        SetBarriers(nullptr, 0);
        return 1;
    }
    return 0;
}

// Solves a1 + t*r = b1 + u*s. For (0,0)-(4,0) and (1,-1)-(1,1), den is 8, t is 0.25 and u is 0.5,
// so they cross at (1,0).
bool DoLinesIntersect(const bVector2 &a1, const bVector2 &a2, const bVector2 &b1, const bVector2 &b2)
{
    const bVector2 r(a2.x - a1.x, a2.y - a1.y);
    const bVector2 s(b2.x - b1.x, b2.y - b1.y);
    const float den = r.x * s.y - r.y * s.x;
    // A segment of zero length also gives 0 here, as do overlapping segments on one line.
    if (den == 0.0f)
        return false;
    const float t = ((a1.y - b1.y) * s.x - (a1.x - b1.x) * s.y) / den;
    const float u = ((a1.y - b1.y) * r.x - (a1.x - b1.x) * r.y) / den;
    return t >= 0.0f && t <= 1.0f && u >= 0.0f && u <= 1.0f;
}

int LoaderTrackPath(bChunk *chunk)
{
    return TheTrackPathManager.Loader(chunk);
}

int UnloaderTrackPath(bChunk *chunk)
{
    return TheTrackPathManager.Unloader(chunk);
}

void TrackPathInitRemoteQuarnelConnection() {}
