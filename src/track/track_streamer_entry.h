#pragma once
// The track streamer's operations that the loading chains call on TheTrackStreamer, kept apart
// from its class until the track-streaming subsystem takes them in as its members.
// TODO: the track-streaming subsystem completes these (the streaming pool, the region's stream
// file and sections, the loading bar, the permanent file); until then the pool size and region
// are remembered and nothing streams, so no loading bar shows and the permanent file is loaded.
#include <cstring>

struct TrackStreamerLoadState
{
    int PoolBytes = 0;
    char RegionFile[64] = {};
    bool SplitScreen = false;
    bool CompressedTexturesInPool = false;
    bool PermFileLoading = false;
    bool LoadingBar = false;
};
inline TrackStreamerLoadState TheTrackStreamerLoadState;

inline void TrackStreamerInitMemoryPool(int bytes)
{
    TheTrackStreamerLoadState.PoolBytes = bytes;
}
inline void TrackStreamerAllowCompressedTexturesInPool(bool allow)
{
    TheTrackStreamerLoadState.CompressedTexturesInPool = allow;
}
inline void TrackStreamerInitRegion(const char *streamFileName, bool splitScreen)
{
    char *out = TheTrackStreamerLoadState.RegionFile;
    const size_t n = strnlen(streamFileName, sizeof(TheTrackStreamerLoadState.RegionFile) - 1);
    memcpy(out, streamFileName, n);
    out[n] = 0;
    TheTrackStreamerLoadState.SplitScreen = splitScreen;
}
// True while a loading bar must show.
inline bool TrackStreamerCheckLoadingBar()
{
    return TheTrackStreamerLoadState.LoadingBar;
}
inline void TrackStreamerHibernateStreamingSections() {}
inline void TrackStreamerUnloadEverything()
{
    TheTrackStreamerLoadState.RegionFile[0] = 0;
}
inline void TrackStreamerMakeSpaceInPool(int, bool) {}
inline void TrackStreamerServiceNonGameState() {}
