// The HUD resources: the load chain's phases and its end with packs missing from the disc, the
// drag HUD without a minimap, the minimap names, refused event IDs, the red-line table, the custom
// pack's name and the shared split-screen resources.
#include "hud_fixture.h"

#include "cars/car_part_names.h"

#include <cstring>
#include <string>

namespace
{
using namespace hudtest;

TEST_F(HudTest, TheChainRunsItsThreePhasesAndEndsWithoutThePacks)
{
    TheHudResourceManager.LoadRequiredResources(PHT_STANDARD, testsupport::HudLayout::kPackage);
    EXPECT_EQ(TheHudResourceManager.GetState(), HRM_LOADING_IN_PROGRESS);
    // Loading starts the chain and returns. The phase stays 0 until the loads are serviced.
    EXPECT_EQ(HudResourceManager::mPhase, 0);
    std::vector<int> phases;
    // The limit of 16 keeps a chain that never finishes from hanging the test. The checks after
    // the loop then report it.
    for (int i = 0; i < 16 && TheHudResourceManager.GetState() != HRM_LOADED; ++i)
    {
        ServiceResourceLoading();
        // Notes the phase only when it differs from the last one, so the list doesn't depend on
        // how many calls a phase takes. Phase 1 never appears because it is over within a single
        // call.
        if (phases.empty() || phases.back() != HudResourceManager::mPhase)
            phases.push_back(HudResourceManager::mPhase);
    }
    EXPECT_EQ(phases, (std::vector<int>{2, 3})) << "the pack (and no minimap at once), then the custom textures";
    EXPECT_EQ(TheHudResourceManager.GetState(), HRM_LOADED);
    EXPECT_STREQ(HudResourceManager::mCustHudTexPackName, "GLOBAL\\HUDS_Custom_00.bin");
    EXPECT_TRUE(TheHudResourceManager.AreResourcesLoaded(PHT_STANDARD));
    EXPECT_FALSE(TheHudResourceManager.AreResourcesLoaded(PHT_SPLIT2));
    TheHudResourceManager.UnloadRequiredResources(PHT_STANDARD);
    EXPECT_EQ(TheHudResourceManager.GetState(), HRM_NOT_LOADED);
    // Unloading clears the pack's name as well, so that no stale name is left for the next load.
    EXPECT_STREQ(HudResourceManager::mCustHudTexPackName, "");

    TheHudResourceManager.LoadRequiredResources(PHT_SPLIT1, "HUD_Player1.fng");
    for (int i = 0; i < 16 && TheHudResourceManager.GetState() != HRM_LOADED; ++i)
        ServiceResourceLoading();
    EXPECT_TRUE(TheHudResourceManager.AreResourcesLoaded(PHT_SPLIT2)) << "player 2 shares player 1's";
    // The sharing stays within one kind of split screen: the drag pair has its own resources.
    EXPECT_FALSE(TheHudResourceManager.AreResourcesLoaded(PHT_DRAG_SPLIT2));
    EXPECT_STREQ(HudResourceManager::mCustHudTexPackName, "") << "only the single-player HUD has a custom look";
    TheHudResourceManager.UnloadRequiredResources(PHT_SPLIT1);
}

TEST_F(HudTest, AnUnloadCutsTheChainShort)
{
    TheHudResourceManager.LoadRequiredResources(PHT_STANDARD, testsupport::HudLayout::kPackage);
    TheHudResourceManager.UnloadRequiredResources(PHT_STANDARD);
    // The requests made before the unload still complete here. Each completion has to notice that
    // its load was given up.
    for (int i = 0; i < 8; ++i)
        ServiceResourceLoading();
    EXPECT_EQ(TheHudResourceManager.GetState(), HRM_NOT_LOADED) << "late completions load nothing";
    EXPECT_FALSE(TheHudResourceManager.AreResourcesLoaded(PHT_STANDARD));
}

TEST_F(HudTest, ALoadCutShortLeavesNothingToFinishTheNextOne)
{
    TheHudResourceManager.LoadRequiredResources(PHT_STANDARD, testsupport::HudLayout::kPackage);
    // One call gets the chain past its first phase but not to the end, so a request of the first
    // load is still open when the second begins.
    ServiceResourceLoading();
    ASSERT_EQ(TheHudResourceManager.GetState(), HRM_LOADING_IN_PROGRESS) << "cut short in the middle";
    TheHudResourceManager.UnloadRequiredResources(PHT_STANDARD);
    TheHudResourceManager.LoadRequiredResources(PHT_STANDARD, testsupport::HudLayout::kPackage);
    std::vector<int> phases;
    for (int i = 0; i < 16 && TheHudResourceManager.GetState() != HRM_LOADED; ++i)
    {
        ServiceResourceLoading();
        // Here the phase is noted after every call, so {2, 3} also means that the second load took
        // exactly two. A completion left over from the first would change the list.
        phases.push_back(HudResourceManager::mPhase);
    }
    EXPECT_EQ(phases, (std::vector<int>{2, 3})) << "the second load runs its own chain";
    EXPECT_EQ(TheHudResourceManager.GetState(), HRM_LOADED);
    EXPECT_EQ(HudResourceManager::mCustomizeHUDTexTextureResources[CHT_TACH_FILL], FEngHashString("TACH_FILL_%2.2d", 0))
        << "the custom look is applied";
    TheHudResourceManager.UnloadRequiredResources(PHT_STANDARD);
}

TEST_F(HudTest, MinimapNamesFollowTheBinAndTheRace)
{
    char name[32], file[64];
    EXPECT_FALSE(HudResourceManager::ChooseMinimapTextureName(PHT_DRAG, name, 32, file, 64)) << "no minimap";
    // A career without a race under way, so the name comes from the career bin alone.
    Race(GRace::kRaceType_None, false, GRace::kRaceContext_Career);
    const struct
    {
        // Bin 13 has the first map, 12 down to 9 the second and 8 the full one. 12, 9 and 8 are
        // the edges of those ranges.
        int bin;
        const char *name;
    } bins[] = {{13, "MINI_MAP_UNLOCK_1"}, {12, "MINI_MAP_UNLOCK_2"}, {10, "MINI_MAP_UNLOCK_2"},
                {9, "MINI_MAP_UNLOCK_2"},  {8, "MINI_MAP"}};
    for (const auto &b : bins)
    {
        database.CurrentUserProfiles[0].TheCareerSettings.SetCurrentBin(static_cast<uint8_t>(b.bin));
        // The result says whether the file was found. The names are filled in even when it is not,
        // so they can be checked without the disc.
        EXPECT_FALSE(HudResourceManager::ChooseMinimapTextureName(PHT_STANDARD, name, 32, file, 64))
            << "not on the test disc";
        EXPECT_STREQ(name, b.name) << b.bin;
        EXPECT_EQ(std::string(file), std::string("TRACKS\\L2RA\\") + b.name + ".BIN");
    }
}

TEST(HudMinimapEvent, EventIdsThatLeaveTheFolderAreRefused)
{
    char name[32] = "unchanged";
    EXPECT_TRUE(HudResourceManager::MiniMapNameForEvent("qr.1.0", name, sizeof(name)));
    EXPECT_STREQ(name, "MINI_MAP_qr.1.0");
    // "MINI_MAP_" is 9 characters, so 31 - 9 = 22 more fill the 32-byte buffer together with the
    // terminator. This is the longest ID that is accepted.
    const std::string fits(31 - std::strlen("MINI_MAP_"), 'F');
    EXPECT_TRUE(HudResourceManager::MiniMapNameForEvent(fits.c_str(), name, sizeof(name)));
    EXPECT_EQ(std::string(name), "MINI_MAP_" + fits);
    const std::string tooLong = fits + "G"; // cut, it would name another map
    // Separators, a parent folder and a drive colon would change the path the name becomes part
    // of. Single dots are fine, as "qr.1.0" above shows.
    for (const char *id : {"..\\x", "a/b", "a\\b", "..", "c:x", tooLong.c_str()})
    {
        // Put back before each ID, to show that a refusal writes nothing to the caller's buffer.
        std::strcpy(name, "unchanged");
        EXPECT_FALSE(HudResourceManager::MiniMapNameForEvent(id, name, sizeof(name))) << id;
        EXPECT_STREQ(name, "unchanged") << id;
    }
}

TEST(HudRedline, TheRedLineRotationComesFromTheScaleAndTheRedLine)
{
    const struct
    {
        // The angle depends on both the scale and the red line: 5000 and 7500 on the 8000 scale
        // give 110 and 165 degrees on the standard dial. A red line of 0 still gives an angle.
        float scale, redline, drag, standard;
    } rows[] = {{8000, 7100, 34.0f, 152.0f},  {8000, 7500, 40.0f, 165.0f},  {8000, 5000, 17.25f, 110.0f},
                {7000, 6500, 39.25f, 164.5f}, {7000, 5499, 19.25f, 113.5f}, {9000, 8000, 37.0f, 154.0f},
                {10000, 9499, 37.0f, 156.0f}, {10000, 0, 22.75f, 123.0f}};
    for (const auto &row : rows)
    {
        EXPECT_FLOAT_EQ(HudResourceManager::RedlineAngle(row.scale, row.redline, true), row.drag) << row.redline;
        EXPECT_FLOAT_EQ(HudResourceManager::RedlineAngle(row.scale, row.redline, false), row.standard) << row.redline;
    }
    EXPECT_EQ(FEngHud::ChooseMaxRpmTextureNumber(7600.0f), 8000.0f) << "MAX_RPM 7600 reads on the 8000 scale";
}

TEST(HudCustomPack, OnlyTheSinglePlayerHudHasACustomLook)
{
    // Starts with a text in it, so that the empty name after a refusal must have been written by
    // the call.
    char name[32] = "x";
    EXPECT_TRUE(HudResourceManager::GetCustomHudTexPackFilename(PHT_STANDARD, name));
    EXPECT_STREQ(name, "GLOBAL\\HUDS_Custom_00.bin") << "without a custom part: look 0";
    for (ePlayerHudType type : {PHT_DRAG, PHT_SPLIT1, PHT_DRAG_SPLIT2})
    {
        EXPECT_FALSE(HudResourceManager::GetCustomHudTexPackFilename(type, name)) << type;
        EXPECT_STREQ(name, "");
    }
    EXPECT_EQ(HudResourceManager::GetCustomHudColour(PHT_STANDARD, CARSLOTID_HUD_NEEDLE_COLOUR), 0u) << "no part";
}
} // namespace
