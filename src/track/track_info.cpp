/*
 * Takes a chunk of track records into use where it lies: the loader swaps each record's fields in
 * place, then publishes the table and its count for GetTrackInfo to search. Nothing is copied, so
 * record pointers last only as long as the chunk, and the unloader clears the shared pointers that
 * lead into it.
 */
#include "track/track_info.h"

#include "base/bmath.h"
#include "base/chunk.h"
#include "core/debug.h"

#include <cstddef>

// The records are overlaid on the raw chunk data, so a field that moves would silently read its
// neighbour's bytes; these offsets stop the build instead.
static_assert(offsetof(TrackInfo, LocationNumber) == 104 && offsetof(TrackInfo, TrackNumber) == 138 &&
                  offsetof(TrackInfo, SunInfoNameHash) == 144 && offsetof(TrackInfo, TrackMapZoomFactor) == 192 &&
                  offsetof(TrackInfo, OverrideStartingRouteForAI) == 204 && offsetof(TrackInfo, MaxTrafficCars) == 228 &&
                  offsetof(TrackInfo, TrafficMinInitialDistanceFromStartLine) == 240 &&
                  offsetof(TrackInfo, TrafficOncomingFraction) == 256 && offsetof(TrackInfo, TrackMapStartZoomed) == 284,
              "TrackInfo keeps the chunk's layout");

namespace
{
// Takes any pointer so that the int-sized enum fields can go through the int swap.
void SwapInt(void *p)
{
    bPlatEndianSwap(static_cast<int *>(p));
}
} // namespace

// Works in place on freshly read data; where the swap reverses bytes, a second pass would turn
// them back.
void TrackInfo::EndianSwap()
{
    SwapInt(&LocationNumber);
    SwapInt(&LocationName);
    SwapInt(&DriftType);
    bPlatEndianSwap(&TrackNumber);
    bPlatEndianSwap(&SameAsTrackNumber);
    bPlatEndianSwap(&SunInfoNameHash);
    bPlatEndianSwap(&UsageFlags);
    bPlatEndianSwap(&TimeToBeatForwards_ms);
    bPlatEndianSwap(&TimeToBeatReverse_ms);
    bPlatEndianSwap(&ScoreToBeatForwards_DriftOnly);
    bPlatEndianSwap(&ScoreToBeatReverse_DriftOnly);
    bPlatEndianSwap(&TrackMapCalibrationUpperLeft);
    bPlatEndianSwap(&TrackMapCalibrationMapWidthMetres);
    bPlatEndianSwap(&TrackMapCalibrationRotation);
    bPlatEndianSwap(&TrackMapStartLineAngle);
    bPlatEndianSwap(&TrackMapFinishLineAngle);
    SwapInt(&ForwardDifficulty);
    SwapInt(&ReverseDifficulty);
    for (auto &route : OverrideStartingRouteForAI)
        for (short &s : route)
            bPlatEndianSwap(&s);
    bPlatEndianSwap(&NumSecondsBeforeShortcutsAllowed);
    bPlatEndianSwap(&nDriftSecondsMin);
    bPlatEndianSwap(&nDriftSecondsMax);
    for (int i = 0; i < 2; ++i)
    {
        bPlatEndianSwap(&TrafficMinInitialDistanceFromStartLine[i]);
        bPlatEndianSwap(&TrafficMinInitialDistanceBetweenCars[i]);
    }
}

TrackInfo *TrackInfo::GetTrackInfo(int trackNumber)
{
    for (int i = 0; i < NumTrackInfo; ++i)
        if (TrackInfoTable[i].TrackNumber == trackNumber)
            return &TrackInfoTable[i];
    return nullptr;
}

int TrackInfo::LoaderTrackInfo(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_INFO)
        return 0;
    if (!chunk->VerifyAlignment(4))
    {
        // The chunk still counts as handled (1), but a table loaded earlier stays in use.
        PRINT_string(PRINT_ALERT, "TrackInfo: chunk 0x%08X refused at offset 0: data not 4-byte aligned\n",
                     chunk->GetID());
        return 1;
    }
    TrackInfo *table = reinterpret_cast<TrackInfo *>(chunk->GetData());
    // The division drops a partial record at the end: 600 bytes give 2 records of 288, and the
    // last 24 bytes are ignored.
    const int count = chunk->GetSize() / static_cast<int>(sizeof(TrackInfo));
    for (int i = 0; i < count; ++i)
        table[i].EndianSwap();
    TrackInfoTable = table;
    NumTrackInfo = count;
    return 1;
}

int TrackInfo::UnloaderTrackInfo(bChunk *chunk)
{
    if (chunk->GetID() != BCHUNK_TRACK_INFO)
        return 0;
    // Compared by address, so unloading a chunk whose table has since been replaced leaves the
    // newer table alone.
    if (TrackInfoTable == reinterpret_cast<TrackInfo *>(chunk->GetData()))
    {
        // The game flow's record goes with the table.
        if (LoadedTrackInfo >= TrackInfoTable && LoadedTrackInfo < TrackInfoTable + NumTrackInfo)
            LoadedTrackInfo = nullptr;
        // Cleared only now, because the range test above needs both the table and its count.
        TrackInfoTable = nullptr;
        NumTrackInfo = 0;
    }
    return 1;
}
