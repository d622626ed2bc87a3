/*
 * Links the marker records of each loaded chunk into one global list and answers searches by name
 * hash and track number. The list nodes are the records themselves, inside the chunk's memory, so
 * the unloader has to unlink them before that memory goes. Both loader and unloader report a
 * change only once the list is complete again.
 */
#include "track/track_marker.h"

#include "base/bmath.h"
#include "base/chunk.h"
#include "gameplay/track_notices.h"
#include "track/track_info.h"

eList32 TrackPositionMarkerList;

namespace
{
// The callers test IsEmpty before they ask for the first marker.
TrackPositionMarker *First()
{
    return static_cast<TrackPositionMarker *>(TrackPositionMarkerList.GetHead());
}

TrackPositionMarker *Next(const TrackPositionMarker *m)
{
    return static_cast<TrackPositionMarker *>(m->Next.Get());
}

// Asked about a chunk's first record only, which stands for the whole chunk because its records
// are linked and removed together.
bool IsListed(const TrackPositionMarker *marker)
{
    if (TrackPositionMarkerList.IsEmpty())
        return false;
    for (TrackPositionMarker *m = First(); !TrackPositionMarkerList.EndOfList(m); m = Next(m))
        if (m == marker)
            return true;
    return false;
}

// The aligned records of a marker chunk; count 0 when it holds none.
TrackPositionMarker *Records(bChunk *chunk, int *count)
{
    *count = chunk->GetAlignedSize(16) / static_cast<int>(sizeof(TrackPositionMarker));
    // A negative count would slip past the unloader's test for 0.
    if (*count < 0)
        *count = 0;
    return reinterpret_cast<TrackPositionMarker *>(chunk->GetAlignedData(16));
}
} // namespace

int GetNumTrackPositionMarkers(int trackNumber, unsigned int nameHash)
{
    int count = 0;
    if (TrackPositionMarkerList.IsEmpty())
        return 0;
    // Track 0 here means no filter, and a marker's own 0 gets no special treatment. With markers
    // of tracks 0, 7 and 7 under one hash, asking for 7 counts 2, while GetTrackPositionMarker
    // finds all three for track 7.
    for (TrackPositionMarker *m = First(); !TrackPositionMarkerList.EndOfList(m); m = Next(m))
        if (m->NameHash == nameHash && (trackNumber == 0 || m->TrackNumber == trackNumber))
            ++count;
    return count;
}

TrackPositionMarker *GetTrackPositionMarker(int trackNumber, unsigned int nameHash, int n)
{
    if (TrackPositionMarkerList.IsEmpty())
        return nullptr;
    // The n-- comes last in the condition, so only matching markers use it up: with n = 1 the
    // first match lowers it to 0 and the second is returned.
    for (TrackPositionMarker *m = First(); !TrackPositionMarkerList.EndOfList(m); m = Next(m))
        if (m->NameHash == nameHash && (m->TrackNumber == 0 || m->TrackNumber == trackNumber) && n-- == 0)
            return m;
    return nullptr;
}

TrackPositionMarker *GetTrackPositionMarker(unsigned int nameHash, int n)
{
    const int track = TrackInfo::LoadedTrackInfo != nullptr ? TrackInfo::LoadedTrackInfo->TrackNumber : 0;
    return GetTrackPositionMarker(track, nameHash, n);
}

void ForEachTrackPositionMarker(bool (*f)(TrackPositionMarker *, unsigned int), unsigned int param)
{
    if (TrackPositionMarkerList.IsEmpty())
        return;
    for (TrackPositionMarker *m = First(); !TrackPositionMarkerList.EndOfList(m);)
    {
        // Read before the call, so f may unlink the marker it is given.
        TrackPositionMarker *next = Next(m);
        if (!f(m, param))
            return;
        m = next;
    }
}

int LoaderTrackPositionMarkers(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_POSITION_MARKERS)
        return 0;
    int count;
    TrackPositionMarker *markers = Records(chunk, &count);
    // Listed already: linking again would loop the list.
    if (count > 0 && IsListed(&markers[0]))
        return 1;
    for (int i = 0; i < count; ++i)
    {
        TrackPositionMarker &m = markers[i];
        bPlatEndianSwap(&m.NameHash);
        bPlatEndianSwap(&m.Param);
        bPlatEndianSwap(&m.Position);
        bPlatEndianSwap(&m.Angle);
        bPlatEndianSwap(&m.TrackNumber);
        TrackPositionMarkerList.AddTail(&m);
    }
    NotifyTrackMarkersChanged();
    return 1;
}

int UnloaderTrackPositionMarkers(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_POSITION_MARKERS)
        return 0;
    int count;
    TrackPositionMarker *markers = Records(chunk, &count);
    // Records that were never linked must not reach Remove, which works through their links.
    if (count == 0 || !IsListed(&markers[0]))
        return 1;
    for (int i = 0; i < count; ++i)
        markers[i].Remove();
    NotifyTrackMarkersChanged();
    return 1;
}
