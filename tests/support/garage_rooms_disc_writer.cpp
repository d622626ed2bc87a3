#include "support/garage_rooms_disc_writer.h"

#include "support/fe_disc_writer.h"

#include <algorithm>
#include <iterator>

namespace testsupport
{
namespace
{
struct GarageRoom
{
    const char *pack; // the texture pack's name, also the file's under "FRONTEND\PLATFORMS"
    const char *file;
    const char *solid; // the part of its solids' and textures' names that is the room's own
    const uint8_t (&floor)[3];
    const uint8_t (&wall)[3];
};

std::vector<uint8_t> GarageRoomBackdropFile(const GarageRoom &room)
{
    GarageBackdropDesc desc;
    desc.pack = room.pack;
    desc.file = room.file;
    // Names apart from every other garage's, so that nothing keyed by a name mixes the rooms.
    const std::string name = room.solid;
    desc.floorSolid = "BACKDROP_" + name + "_FLOOR";
    desc.wallSolid = "BACKDROP_" + name + "_WALLS";
    desc.floorTexture = name + "_FLOOR_TEX";
    desc.wallTexture = name + "_WALL_TEX";
    std::copy(std::begin(room.floor), std::end(room.floor), desc.floor);
    std::copy(std::begin(room.wall), std::end(room.wall), desc.wall);
    return GarageBackdropFile(desc);
}
} // namespace

std::vector<std::pair<std::string, std::vector<uint8_t>>> GarageRoomBackdropFiles()
{
    using namespace garagerooms;
    const GarageRoom rooms[] = {
        {"CAR_LOT", kCarLotFile, "CAR_LOT", kCarLotFloor, kCarLotWall},
        {"CUSTOMIZATION_SHOP", kShopFile, "SHOP", kShopFloor, kShopWall},
        {"CUSTOMIZATION_SHOP_BACKROOM", kBackroomFile, "BACKROOM", kBackroomFloor, kBackroomWall},
    };
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const GarageRoom &room : rooms)
        files.emplace_back(std::string("FRONTEND/PLATFORMS/") + room.pack + ".BIN", GarageRoomBackdropFile(room));
    return files;
}
} // namespace testsupport
