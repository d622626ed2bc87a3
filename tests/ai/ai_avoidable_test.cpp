/*
 * Checks the avoidance grid against a brute-force answer: after an update the neighbour lists must
 * hold exactly the pairs of squares that overlap or touch. A test adds avoidables with a position
 * and a sweep, calls AIAvoidable::UpdateAllAvoidables, which asks them for their current values,
 * and compares GridPairs with AllPairs. The list of all avoidables and the two axis heads are
 * static and shared by the tests, so the teardown destroys the avoidables and expects all three to
 * be empty. The last test lets the sim run the update through AvoidableManager instead.
 */
#include "ai/ai_avoidable.h"
#include "ai/avoidable_manager.h"
#include "base/umath.h"
#include "support/sim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
// An owner reporting whatever the test sets.
class TestAvoidable : public AIAvoidable
{
  public:
    TestAvoidable(float px, float pz, float s) : AIAvoidable(nullptr), x(px), z(pz), sweep(s) {}
    // The position is the centre and the sweep half the side of a square on the x-z plane; y is a
    // constant because overlaps are judged on x and z alone. Returning false keeps the avoidable
    // out of the grid for that update.
    bool OnUpdateAvoidable(UMath::Vector3 &position, float &outSweep) override
    {
        position = {x, 1.0f, z};
        outSweep = sweep;
        return takesPart;
    }
    float x;
    float z;
    float sweep;
    bool takesPart = true;
};

struct Square
{
    float x, z, sweep;
};

using Pair = std::pair<int, int>;

class AvoidanceGrid : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        // Destroying an avoidable must unlink it from the static lists, so the items go before the
        // checks. An entry left behind would carry over into the next test.
        items.clear();
        EXPECT_TRUE(AIAvoidable::mAll.empty());
        EXPECT_EQ(AIAvoidable::Grid::mRootX, nullptr);
        EXPECT_EQ(AIAvoidable::Grid::mRootZ, nullptr);
    }
    TestAvoidable &Add(const Square &s)
    {
        // The vector may move its pointers as it grows, but the avoidables stay where they are, so
        // the returned reference holds until that item is erased.
        items.push_back(std::make_unique<TestAvoidable>(s.x, s.z, s.sweep));
        return *items.back();
    }
    int IndexOf(const AIAvoidable *a) const
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].get() == a)
                return static_cast<int>(i);
        // AllPairs does not yield -1, so a neighbour entry that matches no living item makes the
        // comparison fail.
        return -1;
    }
    // Every neighbour entry as an ordered pair; duplicates would show as a size mismatch.
    std::vector<Pair> GridPairs() const
    {
        std::vector<Pair> pairs;
        for (size_t i = 0; i < items.size(); ++i)
            for (const AIAvoidable *n : items[i]->GetAvoidableNeighbors())
                pairs.push_back({static_cast<int>(i), IndexOf(n)});
        // The order of neighbours is not part of the check. AllPairs needs no sort, because its
        // loops already produce the pairs in ascending order.
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }
    // The all-pairs answer for the squares of the avoidables that take part.
    std::vector<Pair> AllPairs() const
    {
        std::vector<Pair> pairs;
        for (size_t i = 0; i < items.size(); ++i)
            for (size_t j = 0; j < items.size(); ++j)
            {
                const TestAvoidable &a = *items[i];
                const TestAvoidable &b = *items[j];
                if (i == j || !a.takesPart || !b.takesPart)
                    continue;
                // Touching edges count as overlap: with sweep 1 at x 0 and x 2, both facing edges
                // lie at 1 and <= accepts them.
                bool x = a.x - a.sweep <= b.x + b.sweep && b.x - b.sweep <= a.x + a.sweep;
                bool z = a.z - a.sweep <= b.z + b.sweep && b.z - b.sweep <= a.z + a.sweep;
                if (x && z)
                    pairs.push_back({static_cast<int>(i), static_cast<int>(j)});
            }
        return pairs;
    }
    std::vector<std::unique_ptr<TestAvoidable>> items;
};

struct Layout
{
    const char *name;
    std::vector<Square> squares;
};

const Layout kLayouts[] = {
    {"apart", {{0, 0, 1}, {10, 0, 1}, {0, 10, 1}}},
    {"touching x edges", {{0, 0, 1}, {2, 0, 1}}},
    {"touching x edges, added the other way", {{2, 0, 1}, {0, 0, 1}}},
    {"touching z edges", {{0, 0, 1}, {0, 2, 1}}},
    // A row sharing one z band makes x the sweep axis of the second update, where only the
    // equal-coordinate order (a minimum end before a maximum end) keeps the touching pair.
    {"touching x edges in a row", {{0, 0, 1}, {2, 0, 1}, {10, 0, 1}, {20, 0, 1}}},
    {"touching x edges in a row, added the other way", {{2, 0, 1}, {0, 0, 1}, {10, 0, 1}, {20, 0, 1}}},
    {"touching corners", {{0, 0, 1}, {2, 2, 1}, {-2, -2, 1}}},
    // Within the first's x range but enclosing it on z: neither z end lies inside the first.
    {"enclosed on one axis", {{0, 0, 4}, {0.5f, 0, 1}, {0, 0.5f, 1}}},
    {"sweep 0 at one point", {{3, 3, 0}, {3, 3, 0}, {3, 3, 0}}},
    {"sweep 0 beside a square", {{3, 3, 0}, {4, 3, 1}, {6, 3, 0}}},
    {"overlap on x only", {{0, 0, 1}, {0.5f, 5, 1}, {1, 10, 1}}},
    {"chain", {{0, 0, 1.5f}, {2.5f, 0, 1.5f}, {5, 0, 1.5f}, {7.5f, 0, 1.5f}}},
    {"one big, many small", {{0, 0, 50}, {10, 10, 1}, {-40, 30, 2}, {60, 0, 5}, {100, 100, 1}}},
};

// gtest finds this overload by the argument's type and prints the name in failure messages instead
// of the raw bytes.
void PrintTo(const Layout &layout, std::ostream *os)
{
    *os << layout.name;
}

class AvoidanceLayouts : public AvoidanceGrid, public ::testing::WithParamInterface<Layout>
{
};

TEST_P(AvoidanceLayouts, NeighboursEqualTheAllPairsAnswer)
{
    for (const Square &s : GetParam().squares)
        Add(s);
    AIAvoidable::UpdateAllAvoidables(0.1f);
    EXPECT_EQ(GridPairs(), AllPairs());
    // Again from the sorted lists, now that every entry has an interval to count overlaps in.
    AIAvoidable::UpdateAllAvoidables(0.1f);
    EXPECT_EQ(GridPairs(), AllPairs());
}

INSTANTIATE_TEST_SUITE_P(Layouts, AvoidanceLayouts, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<Layout> &info)
                         {
                             std::string name;
                             // gtest accepts only letters, digits and underscores, so the spaces
                             // and commas of the layout names become underscores. The cast is
                             // needed because isalnum is undefined for negative char values.
                             for (const char *c = info.param.name; *c; ++c)
                                 name += (std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
                             return name;
                         });

TEST_F(AvoidanceGrid, MovingSquaresStayExactThroughTheResort)
{
    // The fixed seed repeats the same run with a given standard library. Another library may draw
    // other places, which does not matter because the expected pairs are computed from the items
    // themselves.
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-60.0f, 60.0f);
    std::uniform_real_distribution<float> step(-6.0f, 6.0f);
    std::uniform_int_distribution<int> size(0, 8);
    for (int i = 0; i < 40; ++i)
        Add({place(rng), place(rng), static_cast<float>(size(rng))});
    for (int update = 0; update < 30; ++update)
    {
        AIAvoidable::UpdateAllAvoidables(0.1f);
        // ASSERT ends the test at the first wrong update, before later moves cover up where it
        // went wrong.
        ASSERT_EQ(GridPairs(), AllPairs()) << "update " << update;
        for (auto &a : items)
        {
            a->x += step(rng);
            a->z += step(rng);
            // Some leave the grid for a while and come back at once in a new place.
            a->takesPart = (rng() % 8) != 0;
            // About one in sixteen jumps anywhere along x, so its ends may have to pass many
            // others in the sort, unlike a normal step of at most 6.
            if (rng() % 16 == 0)
                a->x = place(rng);
        }
    }
}

TEST_F(AvoidanceGrid, NoneTakingPartLeavesBothHeadsNull)
{
    AIAvoidable::UpdateAllAvoidables(0.1f); // no avoidables at all
    EXPECT_EQ(AIAvoidable::Grid::mRootX, nullptr);
    // Both squares lie at the same place, so they would be neighbours if they took part.
    Add({0, 0, 1}).takesPart = false;
    Add({0, 0, 1}).takesPart = false;
    AIAvoidable::UpdateAllAvoidables(0.1f);
    EXPECT_EQ(AIAvoidable::Grid::mRootX, nullptr);
    EXPECT_EQ(AIAvoidable::Grid::mRootZ, nullptr);
    EXPECT_TRUE(items[0]->GetAvoidableNeighbors().empty());
}

TEST_F(AvoidanceGrid, ALeavingAvoidableIsGoneFromEveryList)
{
    // All three squares overlap one another, so each starts with two neighbours.
    Add({0, 0, 2});
    TestAvoidable &leaving = Add({1, 0, 2});
    Add({0, 1, 2});
    AIAvoidable::UpdateAllAvoidables(0.1f);
    ASSERT_EQ(leaving.GetAvoidableNeighbors().size(), 2u);

    leaving.takesPart = false;
    // takesPart is read when the update asks for the position, so the change has no effect on the
    // grid before this call.
    AIAvoidable::UpdateAllAvoidables(0.1f);
    EXPECT_FALSE(leaving.IsInGrid());
    EXPECT_TRUE(leaving.GetAvoidableNeighbors().empty());
    EXPECT_EQ(GridPairs(), (std::vector<Pair>{{0, 2}, {2, 0}}));
    // The head of each list is one of the two that stayed.
    ASSERT_NE(AIAvoidable::Grid::mRootX, nullptr);
    EXPECT_NE(&AIAvoidable::Grid::mRootX->GetAxis().GetGrid().GetOwner(), &leaving);
}

TEST_F(AvoidanceGrid, DestroyedBetweenUpdatesLeavesNoDanglingEntry)
{
    Add({0, 0, 2});
    Add({1, 1, 2});
    Add({2, 0, 2});
    AIAvoidable::UpdateAllAvoidables(0.1f);
    ASSERT_EQ(items[0]->GetAvoidableNeighbors().size(), 2u);

    // Kept only to compare addresses; it must not be dereferenced after the erase.
    const AIAvoidable *gone = items[1].get();
    items.erase(items.begin() + 1); // destroyed between updates
    for (const auto &a : items)
    {
        const AvoidableList &n = a->GetAvoidableNeighbors();
        // No update has run since the erase, so the destructor itself must have taken the entry
        // out of the lists of both neighbours.
        EXPECT_EQ(std::count(n.begin(), n.end(), gone), 0);
        EXPECT_EQ(n.size(), 1u);
    }
    EXPECT_EQ(std::count(AIAvoidable::mAll.begin(), AIAvoidable::mAll.end(), gone), 0);
    AIAvoidable::UpdateAllAvoidables(0.1f); // no freed node is left in the axis lists
    EXPECT_EQ(GridPairs(), AllPairs());
}

TEST_F(AvoidanceGrid, AllListsEveryAvoidableInConstructionOrder)
{
    Add({0, 0, 1});
    Add({5, 0, 1});
    Add({9, 0, 1});
    items.erase(items.begin() + 1);
    // After the erase items[1] is the avoidable built third, so the expected order is first, then
    // third.
    std::vector<AIAvoidable *> expected = {items[0].get(), items[1].get()};
    EXPECT_EQ(std::vector<AIAvoidable *>(AIAvoidable::mAll.begin(), AIAvoidable::mAll.end()), expected);
}

// The manager's task runs on every fourth step with the time of four steps.
class AvoidableManagerTest : public AvoidanceGrid
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.IsLoaded());
        sim.Init();
    }
    void TearDown() override
    {
        // The sim is shut down while the avoidables still exist; the base teardown then destroys
        // them and checks the static lists.
        sim.Shutdown();
        AvoidanceGrid::TearDown();
    }
    testsupport::SimHarness sim;
};

TEST_F(AvoidableManagerTest, UpdatesTheGridOnEveryFourthStep)
{
    Add({0, 0, 1});
    Add({1, 0, 1});
    Sim::IActivity *manager = AvoidableManager::Construct(Sim::Param());
    ASSERT_NE(manager, nullptr);
    // Three steps must leave the lists empty. The fourth runs the update, and the squares, 1 apart
    // with sweep 1, become neighbours.
    sim.Step(3);
    EXPECT_TRUE(items[0]->GetAvoidableNeighbors().empty());
    sim.Step(1);
    EXPECT_EQ(items[0]->GetAvoidableNeighbors().size(), 1u);
    // The square now spans 9 to 11 against -1 to 1, yet the old neighbour entry stays for three
    // more steps until the eighth step updates the grid.
    items[1]->x = 10.0f;
    sim.Step(3);
    EXPECT_EQ(items[0]->GetAvoidableNeighbors().size(), 1u);
    sim.Step(1);
    EXPECT_TRUE(items[0]->GetAvoidableNeighbors().empty());
    manager->Release();
    // One more step after Release, to show that the sim runs on once the manager has been let go.
    sim.Step(1);
}
} // namespace
