#pragma once
// The career safehouse's garage on the synthesised disc: "FRONTEND\PLATFORMS\CAREER_SAFEHOUSE.BIN",
// the backdrop the front end loads behind the career's safehouse screens (its career menu, the
// reputation overview, the car select and My Cars), a room of its own colours round the
// turntable: a concrete floor and slate walls, told apart from the main front end's garage
// (orange floor, green walls). Its colours are below, for the program tests that check the frames.
#include <cstdint>
#include <vector>

namespace testsupport
{
namespace safehousedisc
{
constexpr const char *kBackdropFile = "FRONTEND\\PLATFORMS\\CAREER_SAFEHOUSE.BIN";
constexpr uint8_t kFloor[3] = {150, 150, 160};
constexpr uint8_t kWall[3] = {70, 100, 150};
} // namespace safehousedisc

// The safehouse's backdrop file: its textures, then the solids "BACKDROP_SAFEHOUSE_FLOOR" and
// "BACKDROP_SAFEHOUSE_WALLS".
std::vector<uint8_t> SafehouseBackdropFile();
} // namespace testsupport
