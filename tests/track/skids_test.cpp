/*
 * Drives skid makers with hand-placed points on flat ground and reads back what they leave: the
 * set a maker holds, the global list of sets, and the clans that group sets by ground cell. The
 * fixture builds the pools before a test and closes them after it, because the lists are global.
 * The order of the Skid calls matters, since a new point is judged against the length and heading
 * of the mark so far. Positions are chosen so that lengths, angles and cells can be worked out by
 * hand.
 */
#include "track/skids.h"

#include "base/bmath.h"
#include "base/slot_pool.h"
#include "main/timer.h"
#include "track/clans.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
// The skid pool (of the size a test asks) and the clans, with every mark gone at tear-down.
class SkidMarks : public testing::Test
{
  protected:
    void SetUp() override { Init(kNumSkidSets); }
    void TearDown() override
    {
        // Skids close before clans, as a set points at the clan it belongs to.
        CloseSkids();
        CloseClans();
        WorldTime = savedTime;
    }
    static void Init(int sets)
    {
        // Closing first lets a test call this again with another pool size after SetUp has run.
        CloseSkids();
        InitClans();
        InitSkids(sets);
    }
    static int CountSets()
    {
        int n = 0;
        for (SkidSet *s = SkidSetList.GetHead(); !SkidSetList.EndOfList(s); s = s->GetNext())
            ++n;
        return n;
    }
    static int CountClans()
    {
        int n = 0;
        for (Clan *c = ClanList.GetHead(); !ClanList.EndOfList(c); c = c->GetNext())
            ++n;
        return n;
    }
    // A point with a half-width of 0.25 across y.
    static void Skid(SkidMaker &maker, float x, float y, float intensity = 1.0f, int terrain = 1)
    {
        bVector3 p(x, y, 0.0f);
        bVector3 w(0.0f, 0.25f, 0.0f);
        maker.MakeSkid(nullptr, &p, &w, terrain, intensity);
    }
    static bVector3 Point(const SkidSet *set, int segment)
    {
        bVector3 p;
        set->SkidSegments[segment].GetPoints(&p, nullptr);
        return p;
    }

    // Read when the fixture is constructed, so it holds the clock from before a test changes
    // WorldTime.
    int savedTime = WorldTime;
};

TEST_F(SkidMarks, CrossSectionsPackTheHalfWidthInSixtyFourthsAndHoldItBelowTheByteLimit)
{
    struct Case
    {
        float in, out;
    } cases[] = {
        {1.0f, 1.0f},             // 64
        {0.999f, 63.0f / 64.0f},  // truncated
        {-0.5f, -0.5f},           //
        {2.0f, 127.0f / 64.0f},   // would wrap to -128
        {-3.0f, -127.0f / 64.0f}, //
        {1e30f, 127.0f / 64.0f},  // beyond every integer
    };
    for (const Case &c : cases)
    {
        SkidSegment s{};
        // z takes the negated width, so each row tests both signs. 2.0 times 64 is 128, one above
        // the largest signed byte, and is held at 127, or 1.984375; -3.0 stops at -127 and not
        // -128, which keeps the limit the same both ways.
        bVector3 p(1, 2, 3), w(c.in, 0.0f, -c.in), point, delta, left, right;
        s.SetPoints(&p, &w);
        s.GetPoints(&point, &delta);
        EXPECT_FLOAT_EQ(delta.x, c.out) << c.in;
        EXPECT_FLOAT_EQ(delta.z, -c.out) << c.in;
        EXPECT_FLOAT_EQ(point.z, 3.0f);
        s.GetEndPoints(&left, &right);
        EXPECT_FLOAT_EQ(left.x, 1.0f + c.out) << c.in;
        EXPECT_FLOAT_EQ(right.x, 1.0f - c.out) << c.in;
    }
}

TEST_F(SkidMarks, ANinthCrossSectionStartsANewSetAtTheEighthsPoint)
{
    SkidMaker maker;
    for (int i = 0; i < 8; ++i)
        Skid(maker, 4.0f * static_cast<float>(i), 0.0f, 0.5f); // more than 3 apart: always added
    SkidSet *first = maker.pSkidSet;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->NumSkidSegments, 8);
    EXPECT_EQ(first->SkidSegments[7].Intensity, 127);
    // The set is full at eight, so this point goes to a new one. That set opens with a copy of the
    // section at x = 28, so the two meet without a gap, and the copy keeps 127 although this call
    // passes an intensity of 1.
    Skid(maker, 32.0f, 0.0f);
    SkidSet *second = maker.pSkidSet;
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(first->pSkidMaker, nullptr);
    EXPECT_EQ(first->NumSkidSegments, 8);
    ASSERT_EQ(second->NumSkidSegments, 2);
    EXPECT_FLOAT_EQ(Point(second, 0).x, 28.0f);
    EXPECT_EQ(second->SkidSegments[0].Intensity, 127) << "the eighth section's intensity carries on";
    EXPECT_FLOAT_EQ(Point(second, 1).x, 32.0f);
    EXPECT_EQ(CountSets(), 2);
    EXPECT_EQ(SkidSetList.GetHead(), second);
}

TEST_F(SkidMarks, ANewTerrainContinuesTheMarkInANewSet)
{
    SkidMaker maker;
    Skid(maker, 0.0f, 0.0f, 1.0f, 1);
    Skid(maker, 4.0f, 0.0f, 1.0f, 1);
    SkidSet *first = maker.pSkidSet;
    // Only the terrain differs; the set is far from full. The old set keeps its two sections, and
    // the new one starts with a copy of the last, at x = 4, before it takes x = 8.
    Skid(maker, 8.0f, 0.0f, 1.0f, 2);
    ASSERT_NE(maker.pSkidSet, first);
    EXPECT_EQ(maker.pSkidSet->TheTerrainType, 2);
    EXPECT_FLOAT_EQ(Point(maker.pSkidSet, 0).x, 4.0f);
    EXPECT_FLOAT_EQ(Point(maker.pSkidSet, 1).x, 8.0f);
    EXPECT_EQ(first->NumSkidSegments, 2);
}

TEST_F(SkidMarks, ATurnSharperThanTheLimitEndsTheMark)
{
    struct Case
    {
        float degrees;
        bool ends;
    } cases[] = {{40.0f, true}, {30.0f, false}};
    for (const Case &c : cases)
    {
        SkidMaker maker;
        Skid(maker, 0.0f, 0.0f);
        Skid(maker, 4.0f, 0.0f);
        Skid(maker, 8.0f, 0.0f);
        SkidSet *set = maker.pSkidSet;
        const float r = c.degrees * 3.14159265f / 180.0f;
        // The mark runs along +x, so a point 4 units on at this angle turns it by just that many
        // degrees; 30 gives about (11.46, 2). The two cases put the limit between 30 and 40
        // degrees.
        Skid(maker, 8.0f + 4.0f * std::cos(r), 4.0f * std::sin(r));
        if (c.ends)
        {
            EXPECT_EQ(maker.pSkidSet, nullptr) << c.degrees;
            EXPECT_EQ(set->NumSkidSegments, 3) << "the point is not taken";
            Skid(maker, 12.0f, 4.0f);
            ASSERT_NE(maker.pSkidSet, nullptr);
            EXPECT_EQ(maker.pSkidSet->NumSkidSegments, 1) << "a new mark, with a gap";
        }
        else
        {
            EXPECT_EQ(maker.pSkidSet, set) << c.degrees;
            EXPECT_EQ(set->NumSkidSegments, 4);
        }
        maker.MakeNoSkid();
    }
}

TEST_F(SkidMarks, ShortOrStraightRunsMoveTheLastCrossSectionUpToThreeUnits)
{
    SkidMaker maker;
    Skid(maker, 0.0f, 0.0f);
    Skid(maker, 0.1f, 0.0f);
    SkidSet *set = maker.pSkidSet;
    Skid(maker, 0.2f, 0.05f); // 0.11 on, about 27 degrees off, 0.21 in all: short
    EXPECT_EQ(set->NumSkidSegments, 2);
    EXPECT_FLOAT_EQ(Point(set, 1).x, 0.2f);
    // The length is the sum of the steps, 0.1 + 0.1118 = 0.2118, not the direct distance from the
    // first section, about 0.2062. The tight tolerance tells them apart.
    EXPECT_NEAR(set->LastSegmentLength, 0.1f + std::sqrt(0.1f * 0.1f + 0.05f * 0.05f), 1e-6f);

    SkidMaker straight;
    Skid(straight, 100.0f, 0.0f);
    Skid(straight, 101.0f, 0.0f);
    Skid(straight, 102.0f, 0.001f); // within the straight bend, 2 units in all
    Skid(straight, 102.9f, 0.0f);   // 2.9 units: still moved
    EXPECT_EQ(straight.pSkidSet->NumSkidSegments, 2);
    EXPECT_FLOAT_EQ(Point(straight.pSkidSet, 1).x, 102.9f);
    // The last section stands at 102.9 with 2.9 units behind it; 1.1 more makes 4, so a third
    // section is added and the second stays put.
    Skid(straight, 104.0f, 0.0f); // beyond 3 units: added
    EXPECT_EQ(straight.pSkidSet->NumSkidSegments, 3);

    SkidMaker bending;
    Skid(bending, 200.0f, 0.0f);
    Skid(bending, 201.0f, 0.0f);
    // Under 3 units in all, but too bent to count as straight and too long to count as short,
    // while the bend stays below the limit that ends a mark.
    Skid(bending, 202.0f, 0.35f); // about 19 degrees, 2 units: a section of its own
    EXPECT_EQ(bending.pSkidSet->NumSkidSegments, 3);
}

TEST_F(SkidMarks, BoxesGrowWithTheMarkAndItsClan)
{
    SkidMaker maker;
    Skid(maker, 10.0f, 10.0f);
    Skid(maker, 14.0f, 10.0f);
    const SkidSet *set = maker.pSkidSet;
    EXPECT_FLOAT_EQ(set->BBoxMin.x, 10.0f);
    // The second point is 4 units on, so it pushes the box to 14 + 4 = 18 in x and 10 - 4 = 6 in
    // y. Its lower x, 14 - 4, is 10 again, which is why that minimum equals the first point.
    EXPECT_FLOAT_EQ(set->BBoxMax.x, 18.0f) << "the new point with a margin of its segment's length";
    EXPECT_FLOAT_EQ(set->BBoxMin.y, 6.0f);
    EXPECT_FLOAT_EQ(set->BBoxCentre.x, 14.0f);
    EXPECT_FLOAT_EQ(set->pClan->BBoxMax.x, 18.0f);
    EXPECT_FLOAT_EQ(set->pClan->BBoxMin.y, 6.0f);
}

TEST_F(SkidMarks, AFullPoolDropsTheLeastRecentlyUsedSet)
{
    Init(3);
    SkidMaker makers[4];
    for (int i = 0; i < 3; ++i)
        Skid(makers[i], 0.0f, 4.0f * static_cast<float>(i));
    SkidSet *oldest = SkidSetList.GetTail();
    EXPECT_EQ(oldest, makers[0].pSkidSet);
    Skid(makers[3], 0.0f, 20.0f);
    EXPECT_EQ(CountSets(), 3);
    EXPECT_EQ(makers[0].pSkidSet, nullptr) << "the maker of the dropped set lost it";
    ASSERT_NE(makers[3].pSkidSet, nullptr);
    EXPECT_EQ(SkidSetList.GetHead(), makers[3].pSkidSet);
}

TEST_F(SkidMarks, DeletingAllSkidsLeavesNoMakerWithASet)
{
    SkidMaker a, b;
    Skid(a, 0.0f, 0.0f);
    // 100 lies in another 64-unit cell than 0, so the sets belong to two clans.
    Skid(b, 100.0f, 0.0f);
    DeleteAllSkids();
    EXPECT_EQ(CountSets(), 0);
    EXPECT_EQ(a.pSkidSet, nullptr);
    EXPECT_EQ(b.pSkidSet, nullptr);
    for (Clan *c = ClanList.GetHead(); !ClanList.EndOfList(c); c = c->GetNext())
        EXPECT_TRUE(c->SkidSetList.IsEmpty());
}

TEST_F(SkidMarks, WithoutThePoolNoMarkIsMade)
{
    CloseSkids();
    SkidMaker maker;
    Skid(maker, 0.0f, 0.0f);
    EXPECT_EQ(maker.pSkidSet, nullptr);
    EXPECT_EQ(CountSets(), 0);
}

TEST(ClanCells, CellsAre64UnitsAndNegativeCoordinatesRoundDown)
{
    // The low 16 bits hold the x cell and the high 16 the y cell, negative cells in two's
    // complement: (130, 200) is cell (2, 3), or 0x00030002, and x = -64.1 is cell -2, or 0xFFFE.
    // Truncating towards zero would join the cells on either side of 0.
    struct Case
    {
        float x, y;
        unsigned int hash;
    } cases[] = {
        {0.0f, 0.0f, 0x00000000u},  {63.9f, 0.0f, 0x00000000u},  {64.0f, 0.0f, 0x00000001u},
        {-0.1f, 0.0f, 0x0000FFFFu}, {-64.0f, 0.0f, 0x0000FFFFu}, {-64.1f, 0.0f, 0x0000FFFEu},
        {0.0f, 64.0f, 0x00010000u}, {0.0f, -0.1f, 0xFFFF0000u},  {130.0f, 200.0f, 0x00030002u},
        {1e30f, 0.0f, 0x000001FFu}, // held at the integer range
    };
    for (const Case &c : cases)
    {
        bVector3 p(c.x, c.y, 5.0f);
        EXPECT_EQ(GetClanHash(&p), c.hash) << c.x << ", " << c.y;
    }
}

TEST_F(SkidMarks, PointsEitherSideOfACellEdgeFallInDifferentClans)
{
    bVector3 a(63.9f, 1.0f, 0.0f), b(64.0f, 1.0f, 0.0f), c(-0.1f, 1.0f, 0.0f), d(0.0f, 1.0f, 0.0f);
    // GetClan makes a clan for a cell that has none and otherwise returns the existing one. The x
    // cells here are 0, 1, -1 and 0, so four points give three clans.
    Clan *ca = GetClan(&a);
    EXPECT_NE(ca, GetClan(&b));
    EXPECT_NE(GetClan(&c), GetClan(&d));
    EXPECT_EQ(GetClan(&d), ca);
    EXPECT_EQ(CountClans(), 3);
}

TEST_F(SkidMarks, TheFortyFirstCellEvictsTheLeastRecentlyUsedClanWithItsMarks)
{
    // Held by pointer because a set keeps the address of its maker; growing the vector would move
    // makers stored by value.
    std::vector<std::unique_ptr<SkidMaker>> makers;
    for (int i = 0; i < kNumClans; ++i)
    {
        makers.push_back(std::make_unique<SkidMaker>());
        WorldTime = i;
        Skid(*makers.back(), 64.0f * static_cast<float>(i) + 1.0f, 1.0f);
    }
    ASSERT_EQ(CountClans(), kNumClans);
    Clan *first = makers[0]->pSkidSet->pClan;
    Clan *second = makers[1]->pSkidSet->pClan;
    bVector3 again(2.0f, 2.0f, 0.0f);
    // Touching the first clan moves it to the head and leaves the second at the tail, so the order
    // of last use, not of creation, decides which clan goes.
    WorldTime = 100;
    EXPECT_EQ(GetClan(&again), first) << "found again: touched";
    EXPECT_EQ(first->LastUpdateTime, 100);
    EXPECT_EQ(ClanList.GetHead(), first);
    EXPECT_EQ(ClanList.GetTail(), second);

    SkidMaker newcomer;
    // One cell beyond the last, with the clans all in use. The count of sets stays the same: one
    // goes with the evicted clan and one is added.
    Skid(newcomer, 64.0f * kNumClans + 1.0f, 1.0f);
    EXPECT_EQ(CountClans(), kNumClans);
    EXPECT_EQ(makers[1]->pSkidSet, nullptr) << "the evicted clan's mark is gone";
    EXPECT_NE(makers[0]->pSkidSet, nullptr);
    EXPECT_EQ(CountSets(), kNumClans);
    bVector3 secondCell(65.0f, 1.0f, 0.0f);
    EXPECT_EQ(GetClanHash(&secondCell), 1u);
    for (Clan *c = ClanList.GetHead(); !ClanList.EndOfList(c); c = c->GetNext())
        EXPECT_NE(c->Hash, 1u);
}
} // namespace
