#pragma once
// The mini-map: its chunk, loaded through the chunk-loader registry, and the conversion of
// world-plane points to the track map's normalised coordinates.
// TODO: the in-game interface completes this (the map texture kept from the chunk); until then
// the chunk is accepted and nothing is kept.
#include "base/bvector.h"

#include <cstdint>

struct bChunk;
struct TrackInfo;

constexpr uint32_t BCHUNK_MINI_MAP = 0x0003A100;

// The holder of the minimap's compressed tiles.
// TODO: the minimap work completes this (the tiles kept from their chunks, the nearest ones
// decompressed); until then Init makes the one empty manager.
class ChoppedMiniMapManager
{
  public:
    static void Init()
    {
        if (!gInstance)
            gInstance = new ChoppedMiniMapManager;
    }
    static ChoppedMiniMapManager *Get() { return gInstance; }

  private:
    static inline ChoppedMiniMapManager *gInstance = nullptr;
};

int LoaderMiniMap(bChunk *chunk);
int UnloaderMiniMap(bChunk *chunk);

class Minimap
{
  public:
    // A world-plane point (m) in map coordinates, 0..1 across the track's calibrated map square,
    // y growing downwards. Without track information, or with a map of no width, the point is
    // (0, 0).
    static void ConvertPos(const bVector2 &source, bVector2 &destination, const TrackInfo *track);
};
