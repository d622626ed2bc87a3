/*
 * Ties chunk ids to the functions that load and unload them, through global bChunkLoader objects
 * built during static initialisation. The visible sections have no such object here; their two
 * plain functions pass the chunk to TheVisibleSectionManager and hand back its result.
 */
#include "track/track_chunk_loaders.h"

#include "base/chunk.h"
#include "track/track_info.h"
#include "track/track_marker.h"
#include "track/track_obb.h"
#include "track/track_path.h"
#include "track/visible_section.h"

// The track data's loaders; the streamer's own (0x34110 to 0x34113) are with it.
bChunkLoader gLoaderTrackOBB(BCHUNK_TRACK_OBB, LoaderTrackOBB, UnloaderTrackOBB);
bChunkLoader gLoaderTrackPositionMarkers(BCHUNK_TRACK_POSITION_MARKERS, LoaderTrackPositionMarkers,
                                         UnloaderTrackPositionMarkers);
bChunkLoader gLoaderTrackInfo(BCHUNK_TRACK_INFO, TrackInfo::LoaderTrackInfo, TrackInfo::UnloaderTrackInfo);
bChunkLoader gLoaderTrackPath(BCHUNK_TRACK_PATH, LoaderTrackPath, UnloaderTrackPath);
// The barriers' id goes to the same two functions as the path's own.
bChunkLoader gLoaderTrackPathBarriers(BCHUNK_TRACK_PATH_BARRIERS, LoaderTrackPath, UnloaderTrackPath);

int LoaderVisibleSections(bChunk *chunk)
{
    return TheVisibleSectionManager.Loader(chunk);
}

int UnloaderVisibleSections(bChunk *chunk)
{
    return TheVisibleSectionManager.Unloader(chunk);
}
