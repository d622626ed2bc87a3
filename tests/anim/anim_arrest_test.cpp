/*
 * Checks that a heat level and a number from 0 to 7 pick an arrest scene name, and that the
 * chooser gives track 0 and one of the heat 0 names when there is no player car.
 */
#include "anim/anim_arrest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
TEST(ArrestScene, RowsByHeat)
{
    struct Row
    {
        float heat;
        int r;
        const char *scene;
    } rows[] = {
        {0.0f, 0, "ArrestM01"}, {1.0f, 7, "ArrestF18b"}, {2.9f, 2, "ArrestF23"}, {3.0f, 7, "ArrestF14b"},
        {5.0f, 1, "ArrestM19"}, {-1.0f, 3, "ArrestF07"}, {4.0f, 6, "ArrestF06b"},
    };
    for (const Row &row : rows)
        EXPECT_STREQ(ArrestSceneName(static_cast<int>(row.heat), row.r), row.scene) << row.heat << " " << row.r;
}

TEST(ArrestScene, ChoiceWithoutAPlayerCarUsesTheFirstRow)
{
    char name[32];
    int track = -1;
    ChooseArrestAnimation(&track, name, sizeof(name));
    EXPECT_EQ(track, 0);
    bool found = false;
    for (int r = 0; r < 8; ++r)
        found = found || strcmp(name, ArrestSceneName(0, r)) == 0;
    EXPECT_TRUE(found) << name;
    // Six bytes hold five characters and the terminator, so the name is cut short.
    char small[6];
    ChooseArrestAnimation(&track, small, sizeof(small));
    EXPECT_EQ(strlen(small), 5u);
    EXPECT_EQ(strncmp(small, "Arres", 5), 0);
}
} // namespace
