#include "gameplay/race_parameters.h"
#include "profile/fe_database_entry.h"
#include "support/hud_disc_writer.h"
#include "support/quick_race_menu_disc.h"
#include "support/render_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace testsupport
{
namespace
{
bool Holds(const std::vector<TextureDesc> &textures, uint32_t hash)
{
    return std::any_of(textures.begin(), textures.end(), [hash](const TextureDesc &t) { return t.nameHash == hash; });
}

// Every race type the sheets give an icon finds its texture both in the front end's icons (the
// safehouse's race sheet, the track select) and in the HUD's pack (the race sheet over the street,
// the engage-event dialog): a toll booth's as much as a sprint's.
TEST(RaceIconTextures, EveryTypeWithAnIconIsOnBothSheets)
{
    const std::vector<TextureDesc> frontEnd = QuickRaceMenuIconTextures(), inGame = HudRaceTexturePack().textures;
    for (int type = GRace::kRaceType_P2P; type <= GRace::kRaceType_JumpToMilestone; ++type)
    {
        const uint32_t hash = cFrontendDatabase::GetRaceIconHash(type);
        if (hash == 0)
            continue;
        EXPECT_TRUE(Holds(frontEnd, hash)) << "race type " << type << " in the front end";
        EXPECT_TRUE(Holds(inGame, hash)) << "race type " << type << " over the street";
    }
}
} // namespace
} // namespace testsupport
