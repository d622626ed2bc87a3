#include "main/volume_tree.h"

#include "main/override_stack.h"
#include "main/packed_decimal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
vAABB Box(float x, float extent, std::vector<int16_t> children = {}, int16_t count = -1)
{
    vAABB b;
    memset(&b, 0, sizeof(b));
    b.PositionX = x;
    b.ExtentX = b.ExtentY = b.ExtentZ = extent;
    b.NumChildren = count >= 0 ? count : static_cast<int16_t>(children.size());
    for (size_t i = 0; i < children.size(); ++i)
        b.ChildrenIndicies[i] = children[i];
    return b;
}

vAABBTree Tree(std::vector<vAABB> &nodes)
{
    vAABBTree tree{};
    tree.NodeArray = nodes.data();
    tree.TotalNodes = static_cast<int16_t>(nodes.size());
    return tree;
}
} // namespace

TEST(vAABBTree, FirstContainingLeafInChildOrder)
{
    EXPECT_TRUE(Box(0, 1).Contains(0.99f, 0, 0));
    EXPECT_FALSE(Box(0, 1).Contains(1.0f, 0, 0)); // a point on a face is outside

    // Root 0 with children 1 and 2, both holding x = 1; node 1 is a parent whose only leaf (3)
    // misses the point, so the search goes on to the leaf 2.
    std::vector<vAABB> nodes = {Box(0, 10, {1, 2}), Box(1, 2, {3}), Box(1, 2), Box(-1, 1)};
    vAABBTree tree = Tree(nodes);
    EXPECT_EQ(tree.QueryLeaf(1, 0, 0), &nodes[2]);
    EXPECT_EQ(tree.QueryLeaf(-0.5f, 0, 0), &nodes[3]);
    EXPECT_EQ(tree.QueryLeaf(20, 0, 0), nullptr);

    // A root without children is its own leaf.
    std::vector<vAABB> single = {Box(0, 5)};
    vAABBTree leaf = Tree(single);
    EXPECT_EQ(leaf.QueryLeaf(4, 0, 0), &single[0]);
    vAABBTree empty = Tree(single);
    empty.TotalNodes = 0;
    EXPECT_EQ(empty.QueryLeaf(0, 0, 0), nullptr);
}

TEST(vAABBTree, DamagedTreesAreSearchedSafely)
{
    // A child count beyond the ten slots is clamped; indices outside the array are skipped.
    std::vector<vAABB> nodes = {Box(0, 10, {5, -3, 1, 2}, 300), Box(5, 1), Box(0, 1)};
    vAABBTree tree = Tree(nodes);
    EXPECT_EQ(tree.QueryLeaf(0, 0, 0), &nodes[2]);
    // A lone root claiming 300 children: reading past its ten slots would leave the array.
    std::vector<vAABB> lone(1, Box(0, 10, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 300));
    lone.shrink_to_fit();
    vAABBTree loneTree = Tree(lone);
    EXPECT_EQ(loneTree.QueryLeaf(0, 0, 0), nullptr);

    // A chain deeper than the query allows stops with null instead of recursing on.
    std::vector<vAABB> chain;
    for (int i = 0; i < vAABBTree::kMaxQueryDepth + 2; ++i)
        chain.push_back(Box(0, 10, {static_cast<int16_t>(i + 1)}));
    chain.push_back(Box(0, 10));
    vAABBTree deep = Tree(chain);
    EXPECT_EQ(deep.QueryLeaf(0, 0, 0), nullptr);
    // The same chain within the limit finds its leaf.
    std::vector<vAABB> shallow(chain.end() - vAABBTree::kMaxQueryDepth, chain.end());
    for (size_t i = 0; i + 1 < shallow.size(); ++i)
        shallow[i].ChildrenIndicies[0] = static_cast<int16_t>(i + 1);
    vAABBTree ok = Tree(shallow);
    EXPECT_EQ(ok.QueryLeaf(0, 0, 0), &shallow.back());

    // Children that loop back to the root end once the tree's nodes are used up.
    std::vector<vAABB> loop = {Box(0, 10, {1, 1}), Box(0, 10, {0, 1})};
    vAABBTree cycle = Tree(loop);
    EXPECT_EQ(cycle.QueryLeaf(0, 0, 0), nullptr);
}

namespace
{
int gSetterValue;
void Setter(int, int value)
{
    gSetterValue = value;
}
} // namespace

TEST(Stomper, ClearRestoresFromTheSaveAreaWithinItsBounds)
{
    int32_t wide = 0;
    int16_t narrow = 0;
    StompEntry nested[] = {{eSTOMPER_DATA_INT16, &narrow, {0}}, {eSTOMPER_END, nullptr, {0}}};
    StompEntry list[] = {{eSTOMPER_DATA_INT32, &wide, {0}},
                         {eSTOMPER_FUNCTION_INT, reinterpret_cast<void *>(&Setter), {0}},
                         {eSTOMPER_NESTED, nested, {0}},
                         {eSTOMPER_END, nullptr, {0}}};
    unsigned char stack[12];
    int32_t saved[3] = {77, 55, 33};
    memcpy(stack, saved, sizeof(stack));
    EXPECT_EQ(list[0].ClearAll(stack, stack + sizeof(stack)), stack + 12);
    EXPECT_EQ(wide, 77);
    EXPECT_EQ(gSetterValue, 55);
    EXPECT_EQ(narrow, 33);
    // A save area too small for the list stops the restore.
    EXPECT_EQ(list[0].ClearAll(stack, stack + 8), nullptr);

    InitStomper();
    ASSERT_NE(pStomper, nullptr);
    EXPECT_TRUE(pStomper->bEnabled);
    pStomper->nCurrent = eSTOMPER_BLUE_NIGHT;
    ResetRenderEggs();
    EXPECT_EQ(pStomper->nCurrent, eSTOMPER_NONE);
}

TEST(PackedDecimal, ScalesAndNormalisedRanges)
{
    EXPECT_EQ(RaiseToPower<10>(0), 1);
    EXPECT_EQ(RaiseToPower<10>(4), 10000);
    EXPECT_EQ((FixedPoint<unsigned short, 10, 2>::GetScale()), 100);
    EXPECT_EQ((FloatingPoint<short, 10, 3, 5, 11>::GetNormalizedLower()), 100);
    EXPECT_EQ((FloatingPoint<short, 10, 3, 5, 11>::GetNormalizedUpper()), 1000);
}
