#pragma once
// The race hooks' own steps that scripts do not call (gameplay/lua_hooks_race.cpp): adding a
// player racer, choosing the AI racers' cars, placing them on the grid and resetting a racer's
// race statistics for a restart. The bound hooks are declared in gameplay/lua_hooks.h. Main
// thread only.
#include "base/umath.h"

#include <cstdint>
#include <vector>

class GRacerInfo;
class IVehicle;
class WRoadNav;
namespace Physics
{
namespace Info
{
struct Performance;
}
} // namespace Physics

// Adds the player's car as a racer and links its record to the car's suspect side.
void Game_AddPlayer(IVehicle *player_vehicle);
// The keys of at most limit random stock cars whose performance range reaches perf plus the
// margin; false (candidates empty) when none qualifies.
bool Game_FindPerformanceCandidates(std::vector<uint32_t> &candidates, unsigned int limit,
                                    const Physics::Info::Performance &perf);
// The most different cars the random opponents of one race drive.
unsigned int Game_MaxUniqueOpponents();
// The two local racers side by side on the start's lanes.
void Game_SetSplitGrid();
// The next grid place: the navigator walked one spacing further back, the car side metres (m) to
// the right of the road line (negative: to the left), facing the race's way.
void Game_NextGridPlace(WRoadNav &nav, float side, UMath::Vector3 &position, UMath::Vector3 &direction);
// The racer's results cleared for a restart of the race; its car, character, name, index and saved
// start stay.
void Game_ResetRacerStats(GRacerInfo &racer);

// The grid's spacing along the road and to either side, and the margin above the wanted
// performance that a random opponent's car may reach.
constexpr float kGridSpacing = 7.0f;    // m
constexpr float kGridSideOffset = 1.5f; // m
constexpr float kOpponentPerfMargin = 0.2f;
