#pragma once
// The garages of the career's world on the synthesised disc, beside the safehouse's: the car lot
// ("FRONTEND\PLATFORMS\CAR_LOT.BIN") and the customisation shop and its back room
// ("CUSTOMIZATION_SHOP.BIN", "CUSTOMIZATION_SHOP_BACKROOM.BIN"), the backdrops the front end loads
// behind the car lot's car select and the shop's screens. Each is a room of its own colours round
// the turntable, told apart from every other garage; the colours are below, for the program tests
// that check the frames.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
namespace garagerooms
{
constexpr const char *kCarLotFile = "FRONTEND\\PLATFORMS\\CAR_LOT.BIN";
constexpr uint8_t kCarLotFloor[3] = {110, 90, 70}; // worn asphalt
constexpr uint8_t kCarLotWall[3] = {120, 60, 140};
constexpr const char *kShopFile = "FRONTEND\\PLATFORMS\\CUSTOMIZATION_SHOP.BIN";
constexpr uint8_t kShopFloor[3] = {170, 170, 120};
constexpr uint8_t kShopWall[3] = {40, 110, 110};
constexpr const char *kBackroomFile = "FRONTEND\\PLATFORMS\\CUSTOMIZATION_SHOP_BACKROOM.BIN";
constexpr uint8_t kBackroomFloor[3] = {100, 70, 50};
constexpr uint8_t kBackroomWall[3] = {110, 40, 40};
} // namespace garagerooms

// Each room's backdrop file by its path under the disc's root ("FRONTEND/PLATFORMS/<name>.BIN"):
// its textures, then the solids "BACKDROP_<room>_FLOOR" and "BACKDROP_<room>_WALLS".
std::vector<std::pair<std::string, std::vector<uint8_t>>> GarageRoomBackdropFiles();
} // namespace testsupport
