#pragma once
// The reputation sheet's milestone and bounty sheets as the synthesised disc carries them: the
// safehouse's "SafeHouseMilestones.fng" and "SafeHouseBounty.fng" for the front end's bundle, the
// in-game "InGameMilestones.fng" and "InGameBounty.fng" for the game's. Each is the sheet's title,
// its place in the list, the entries' icons three by three (the highlighted one lit, the
// milestones' medals and the bounty's checks at their corners), the highlighted entry's icon, name
// and goal (the milestones' reward too), the city's map panned to the entry's marker with the
// marker's arrow, the tutorial hint and the bounty and cash lines, over a panel of the sheet's
// colour. Also the career's bounty spawn points (markers on the city's streets, tagged 1 to
// kSpawnPoints), the labels the sheets show and the entries' icon and medal textures.
// SheetListsLayout gives the places in package pixels of the 640 x 480 frame from its top left
// (the screen shows a vertical place at 0.9 of its distance from the frame's middle).
#include "support/quick_race_pack.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{
struct TextureDesc;

struct SheetListsLayout
{
    static constexpr uint8_t kMilestonesPanel[3] = {70, 40, 100};
    static constexpr uint8_t kBountyPanel[3] = {100, 60, 30};
    static constexpr float kPanelW = 560.0f, kPanelH = 360.0f;
    // Text rows by their top left.
    static constexpr float kTextX = 60.0f;
    static constexpr float kTitleY = 64.0f;
    static constexpr float kPlaceX = 400.0f;
    static constexpr float kNameY = 300.0f, kRowStep = 20.0f; // name, reward, goal, bounty, cash
    // The entries' icons by their centres, kIconStep apart.
    static constexpr float kIconsX = 260.0f, kIconsY = 130.0f, kIconStep = 60.0f, kIconSize = 40.0f;
    // The map by its centre, and the highlighted entry's icon.
    static constexpr float kMapX = 510.0f, kMapY = 200.0f, kMapSize = 120.0f;
    static constexpr float kHeaderIconX = 120.0f, kHeaderIconY = 160.0f, kHeaderIconSize = 64.0f;
    // The icons' textures (8-bit red, green, blue): the pursuit milestone's and the bounty's
    // first region.
    static constexpr uint8_t kMilestoneIcon[3] = {230, 120, 30};
    static constexpr uint8_t kBountyIcon[3] = {40, 200, 120};
    static constexpr int kSpawnPoints = 4;
};

// The two sheets' packages, safehouse or in game, in that font and white texture.
std::vector<std::vector<uint8_t>> MilestoneBountySheetPackages(const char *fontName, const char *whiteTexture,
                                                               bool inGame);
// The entries' icons and the medals, for the front end's and the game's texture packs.
std::vector<TextureDesc> MilestoneBountySheetTextures();
std::vector<std::pair<uint32_t, std::string>> MilestoneBountySheetLabels();
// The bounty spawn points under the gameplay manager's collection of them, on the city's streets.
QuickRaceBinExtra CareerBountySpawnPoints();
} // namespace testsupport
