/*
 * Tests the animation that spins certain props, found by the hash of their solid. Update advances
 * the angles in gSimpleSolidHashList by the world time since the last call, at 50 degrees a
 * second; Reset brings that last time up to now; Animate applies an entry's angle to a placed
 * model. The tests set WorldTimer by hand and work on the global list, so the fixture saves both
 * and puts them back.
 */
#include "track/simple_model_anim.h"

#include "base/memory_pool.h"
#include "base/string_hash.h"
#include "main/timer.h"
#include "render/ematrix.h"
#include "render/models.h"
#include "render/render_maths.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class SimpleModelAnimTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Saved before Init, which writes to the same list. The angles and times are then zeroed
        // so that no test starts from the turn of an earlier one.
        std::memcpy(saved, gSimpleSolidHashList, sizeof(saved));
        savedTimer = WorldTimer;
        SimpleModelAnim::Init();
        for (SimpleModelAnimInfo &info : gSimpleSolidHashList)
            info.mRotationAngle = info.mLastAnimTime = 0.0f;
        WorldTimer.SetPackedTime(0);
    }
    void TearDown() override
    {
        std::memcpy(gSimpleSolidHashList, saved, sizeof(saved));
        WorldTimer = savedTimer;
        if (solid)
            bFree(solid);
    }
    static void At(float seconds) { WorldTimer.SetTime(seconds); }

    // A solid in game memory (models hold 32-bit pointers to it) with a pivot matrix of junk.
    eSolid *MakeSolid(const char *name)
    {
        // Kept in the member so that TearDown can free it. A second call in one test would lose
        // the first solid.
        solid = static_cast<eSolid *>(bMalloc(sizeof(eSolid), 0));
        std::memset(static_cast<void *>(solid), 0, sizeof(eSolid));
        solid->NameHash = bStringHash(name);
        // The 7s let a test tell a pivot that Animate rewrote from one it left alone.
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                solid->PivotMatrix[i][j] = 7.0f;
        return solid;
    }

    SimpleModelAnimInfo saved[kNumSimpleModelAnims];
    Timer savedTimer;
    eSolid *solid = nullptr;
};

TEST_F(SimpleModelAnimTest, InitHashesTheTwoPropSolids)
{
    EXPECT_EQ(gSimpleSolidHashList[0].mHash, bStringHash("XO_WINDMILL_BLADE_1B_JG_00"));
    EXPECT_EQ(gSimpleSolidHashList[0].mRotationType, SIMPLEMODELANIM_ROTATEY);
    EXPECT_EQ(gSimpleSolidHashList[1].mHash, bStringHash("XB_DONUTSIGNB_1B_BK_00"));
    EXPECT_EQ(gSimpleSolidHashList[1].mRotationType, SIMPLEMODELANIM_ROTATEZ);
}

TEST_F(SimpleModelAnimTest, AngleAfterOneSecondIsFiftyDegrees)
{
    At(1.0f);
    SimpleModelAnim::Update();
    EXPECT_FLOAT_EQ(gSimpleSolidHashList[0].mRotationAngle, 50.0f);
    EXPECT_FLOAT_EQ(gSimpleSolidHashList[1].mRotationAngle, 50.0f);
    EXPECT_FLOAT_EQ(gSimpleSolidHashList[0].mLastAnimTime, 1.0f);
}

TEST_F(SimpleModelAnimTest, ResetMakesTheFirstUpdateAddNothingAfterAPause)
{
    At(2.0f);
    SimpleModelAnim::Update();
    At(600.0f); // a long pause (a load) before the reset
    // Without the reset the next update would add 598 seconds of turning. With it the angle stays
    // at 2 * 50 = 100, and the second after that adds 50.
    SimpleModelAnim::Reset();
    SimpleModelAnim::Update();
    EXPECT_FLOAT_EQ(gSimpleSolidHashList[0].mRotationAngle, 100.0f);
    At(601.0f);
    SimpleModelAnim::Update();
    EXPECT_FLOAT_EQ(gSimpleSolidHashList[0].mRotationAngle, 150.0f);
}

TEST_F(SimpleModelAnimTest, WrapTakesOffOneTurnEvenAfterALongFrame)
{
    At(7.0f); // 350 degrees
    SimpleModelAnim::Update();
    EXPECT_FLOAT_EQ(gSimpleSolidHashList[0].mRotationAngle, 350.0f);
    At(8.0f); // 400 -> 40
    SimpleModelAnim::Update();
    EXPECT_FLOAT_EQ(gSimpleSolidHashList[0].mRotationAngle, 40.0f);
    At(16.0f); // 8 s more: 40 + 400 = 440, one turn off leaves 80
    SimpleModelAnim::Update();
    EXPECT_FLOAT_EQ(gSimpleSolidHashList[0].mRotationAngle, 80.0f);
    // An update takes off 360 at most once, so code that reads the angle can't count on it being
    // below a full turn.
    At(32.0f); // 16 s: 80 + 800 = 880, only 360 off
    SimpleModelAnim::Update();
    EXPECT_FLOAT_EQ(gSimpleSolidHashList[0].mRotationAngle, 520.0f);
}

TEST_F(SimpleModelAnimTest, AnimateTurnsTheWindmillAboutItsOwnOrigin)
{
    eMathInit();
    eModel model;
    model.Solid = MakeSolid("XO_WINDMILL_BLADE_1B_JG_00");
    gSimpleSolidHashList[0].mRotationAngle = 90.0f;
    bMatrix4 placed = eMathIdentityMatrix;
    // Three different offsets show about which point the turn is made: a turn about the world's
    // origin would move the model.
    placed[3][0] = 10.0f;
    placed[3][1] = 20.0f;
    placed[3][2] = 30.0f;
    SimpleModelAnim::Animate(&model, solid, &placed);

    bMatrix4 turn;
    // 0x4000 is a quarter of the 0x10000 units in a full turn, matching the 90 degrees set above.
    eRotateY(&turn, &eMathIdentityMatrix, 0x4000);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(solid->PivotMatrix[i][j], turn[i][j], 1e-6f) << i << "," << j;
    // The translation stays; the axes are turned a quarter about y.
    EXPECT_FLOAT_EQ(placed[3][0], 10.0f);
    EXPECT_FLOAT_EQ(placed[3][1], 20.0f);
    EXPECT_FLOAT_EQ(placed[3][2], 30.0f);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(placed[i][j], turn[i][j], 1e-6f);
}

TEST_F(SimpleModelAnimTest, AnimateLeavesOtherSolidsAlone)
{
    eModel model;
    model.Solid = MakeSolid("XO_SOME_OTHER_PROP");
    gSimpleSolidHashList[0].mRotationAngle = 90.0f;
    bMatrix4 placed = eMathIdentityMatrix;
    // A solid whose hash is not in the list must leave both the matrix and the pivot untouched,
    // even while an entry has an angle to apply. The copy allows a check of every byte.
    const bMatrix4 before = placed;
    SimpleModelAnim::Animate(&model, solid, &placed);
    EXPECT_EQ(std::memcmp(&placed, &before, sizeof(placed)), 0);
    EXPECT_FLOAT_EQ(solid->PivotMatrix[0][0], 7.0f);
}
} // namespace
