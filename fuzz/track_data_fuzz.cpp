// The track data's chunks as the resource loader hands them on: the file's chunks are checked once
// with bVerifyChunks, each goes to the loader the registry has for its id (track boxes, markers,
// track info, the track path with its zones, barriers), the queries run (zones over a lattice for
// every type and in turn, the side next to points, barriers by group, markers by track), and every
// chunk is unloaded again: nothing may stay published.
#include "base/bprintf.h"
#include "base/chunk.h"
#include "fuzz_check.h"
#include "game_buffer.h"
#include "track/track_info.h"
#include "track/track_marker.h"
#include "track/track_obb.h"
#include "track/track_path.h"

#include <cstdlib>
#include <vector>

namespace
{
void Check(bool condition, const char *what)
{
    fuzz::Check(condition, "track_data", what);
}

bool IsTrackData(uint32_t id)
{
    return id == BCHUNK_TRACK_OBB || id == BCHUNK_TRACK_POSITION_MARKERS || id == BCHUNK_TRACK_INFO ||
           id == BCHUNK_TRACK_PATH || id == BCHUNK_TRACK_PATH_BARRIERS;
}

void QueryZones(TrackPathManager &m)
{
    for (int type = 0; type < NUM_TRACK_PATH_ZONES; ++type)
    {
        const eTrackPathZoneType t = static_cast<eTrackPathZoneType>(type);
        int n = 0;
        for (TrackPathZone *z = m.FindZone(nullptr, t, nullptr); z != nullptr && n < 4096;
             z = m.FindZone(nullptr, t, z), ++n)
        {
            bVector2 p(z->BBoxMin.x + 1.0f, z->BBoxMin.y + 1.0f), a, b;
            z->GetSegmentNextTo(&p, &a, &b);
        }
        for (float x = -100.0f; x <= 100.0f; x += 12.5f)
            for (float y = -100.0f; y <= 100.0f; y += 12.5f)
            {
                const bVector2 p(x, y);
                int k = 0;
                for (TrackPathZone *z = m.FindZone(&p, t, nullptr); z != nullptr && k < 4096; z = m.FindZone(&p, t, z))
                    ++k;
            }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    EnableReleasePrintf = getenv("CITYDRIVE_FUZZ_VERBOSE") != nullptr;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1u << 20)
        return 0;
    fuzz::GameBuffer file(data, size);
    std::vector<bChunk *> chunks;
    if (!fuzz::VerifiedChunks(file, chunks))
        return 0;
    for (bChunk *chunk : chunks)
        if (IsTrackData(chunk->GetID()))
            bChunkLoader::FindLoader(chunk->GetID())->GetLoaderFunction()(chunk);
    TrackPathManager &m = TheTrackPathManager;
    QueryZones(m);
    m.EnableBarriers("BARRIERS_RACE1");
    m.ResetZoneVisitInfos();
    for (int track = 0; track < 4; ++track)
    {
        GetNumTrackPositionMarkers(track, 1);
        GetTrackPositionMarker(track, 1, 1);
        TrackInfo::GetTrackInfo(track);
    }
    for (int i = 0; i < GetNumTrackOBBs(); ++i)
        Check(GetTrackOBB(i) != nullptr, "box missing");
    for (size_t i = chunks.size(); i-- > 0;)
        if (IsTrackData(chunks[i]->GetID()))
            bChunkLoader::FindLoader(chunks[i]->GetID())->GetUnloaderFunction()(chunks[i]);
    Check(m.NumZones == 0 && m.pZones == nullptr && m.GetNumBarriers() == 0, "path left published");
    Check(TrackPositionMarkerList.IsEmpty(), "marker left listed");
    Check(TrackInfo::NumTrackInfo == 0 && GetNumTrackOBBs() == 0, "table left published");
    return 0;
}
