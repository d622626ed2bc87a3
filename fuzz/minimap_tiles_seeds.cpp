// Seeds: a stored and a compressed tile, a map file's first four tiles back to back, and the
// city's street tiles about the quick race's start as the disc writes them.
#include "seeds.h"
#include "support/hud_disc_writer.h"
#include "support/minimap_tile_writer.h"

namespace minimap_tiles_seeds
{
using namespace testsupport;

MiniMapTileSpec Tile(int chop, bool compressed)
{
    MiniMapTileSpec tile;
    tile.texture = MiniMapChopTexture("MINI_MAP", chop);
    tile.compressed = compressed;
    tile.size = 16;
    tile.rgb[0] = static_cast<uint8_t>(40 * chop);
    return tile;
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(MiniMapTileChunk(Tile(0, false)));
    seeds.push_back(MiniMapTileChunk(Tile(0, true)));
    std::vector<uint8_t> file;
    for (int chop = 0; chop < 4; ++chop)
    {
        const std::vector<uint8_t> chunk = MiniMapTileChunk(Tile(chop, chop % 2 == 0));
        file.insert(file.end(), chunk.begin(), chunk.end());
    }
    seeds.push_back(file);
    std::vector<uint8_t> streets;
    for (int chop : {41, 42, 49, 50})
    {
        MiniMapTileSpec tile;
        tile.texture = MiniMapChopTexture("MINI_MAP", chop);
        tile.compressed = chop != 49;
        tile.picture = CityMiniMapTile(chop);
        const std::vector<uint8_t> chunk = MiniMapTileChunk(tile);
        streets.insert(streets.end(), chunk.begin(), chunk.end());
    }
    seeds.push_back(streets);
}

fuzz::SeedRegistration reg("minimap_tiles", &WriteSeeds);
} // namespace minimap_tiles_seeds
