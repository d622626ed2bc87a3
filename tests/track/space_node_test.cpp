#include "track/space_node.h"

#include "base/slot_pool.h"

#include <gtest/gtest.h>

namespace
{
// Empties the trash list before and after, so no test leaves released nodes behind.
class SpaceNodes : public testing::Test
{
  protected:
    void SetUp() override
    {
        InitSpaceNodes();
        ServiceSpaceNodes();
        before = SpaceNodeSlotPool->NumAllocatedSlots;
    }
    void TearDown() override
    {
        ServiceSpaceNodes();
        EXPECT_EQ(SpaceNodeSlotPool->NumAllocatedSlots, before);
    }
    int before = 0;
};

TEST_F(SpaceNodes, DirtyGrandparentMarksEveryDescendantAndStopsAtMarkedSubtrees)
{
    SpaceNode *grand = CreateSpaceNode(nullptr);
    SpaceNode *parent = CreateSpaceNode(grand);
    SpaceNode *child = CreateSpaceNode(parent);
    SpaceNode *other = CreateSpaceNode(grand);
    for (SpaceNode *n : {grand, parent, child, other})
        n->Update();
    for (SpaceNode *n : {grand, parent, child, other})
        EXPECT_EQ(n->Dirty, 0u);
    grand->SetDirty();
    for (SpaceNode *n : {grand, parent, child, other})
        EXPECT_NE(n->Dirty, 0u);

    // parent is marked but its child is not: a mark from above does not walk parent again.
    grand->Update();
    parent->Dirty = 1;
    child->Dirty = 0;
    grand->Dirty = 0;
    grand->SetDirty();
    EXPECT_EQ(child->Dirty, 0u);
    EXPECT_NE(other->Dirty, 0u);
    for (SpaceNode *n : {child, other, parent, grand})
        DeleteSpaceNode(n);
}

TEST_F(SpaceNodes, WorldValuesComposeLocalWithTheParentsAndARootsEqualItsLocalOnes)
{
    SpaceNode *root = CreateSpaceNode(nullptr);
    SpaceNode *child = CreateSpaceNode(root);
    // The root turns a quarter about z, stands at (10, 0, 0) and moves along +x at 2.
    root->LocalMatrix.v0 = bVector4(0, 1, 0, 0);
    root->LocalMatrix.v1 = bVector4(-1, 0, 0, 0);
    root->LocalMatrix.v3 = bVector4(10, 0, 0, 1);
    root->LocalVelocity = bVector3(2, 0, 0);
    // The child sits 1 along its parent's x and moves along its parent's x at 3.
    child->LocalMatrix.v3 = bVector4(1, 0, 0, 1);
    child->LocalVelocity = bVector3(3, 0, 0);
    child->Update();
    EXPECT_EQ(root->Dirty, 0u);
    EXPECT_EQ(memcmp(&root->WorldMatrix, &root->LocalMatrix, sizeof(bMatrix4)), 0);
    EXPECT_FLOAT_EQ(root->WorldVelocity.x, 2.0f);
    EXPECT_FLOAT_EQ(child->WorldMatrix.v3.x, 10.0f);
    EXPECT_FLOAT_EQ(child->WorldMatrix.v3.y, 1.0f);
    EXPECT_FLOAT_EQ(child->WorldMatrix.v0.y, 1.0f);
    // The parent's velocity plus the child's turned by the parent: (2, 0) + (0, 3).
    EXPECT_FLOAT_EQ(child->WorldVelocity.x, 2.0f);
    EXPECT_FLOAT_EQ(child->WorldVelocity.y, 3.0f);
    EXPECT_FLOAT_EQ(child->WorldVelocity.z, 0.0f);
    DeleteSpaceNode(child);
    DeleteSpaceNode(root);
}

TEST_F(SpaceNodes, ReleasedNodeLivesUntilTheServiceAndNotWhileChildrenHoldIt)
{
    SpaceNode *parent = CreateSpaceNode(nullptr);
    SpaceNode *child = CreateSpaceNode(parent);
    EXPECT_EQ(parent->GetReferenceCount(), 2);
    DeleteSpaceNode(parent); // the child's lock keeps it
    EXPECT_TRUE(SpaceNodeTrashList.IsEmpty());
    EXPECT_EQ(child->GetParent(), parent);
    ServiceSpaceNodes();
    EXPECT_EQ(SpaceNodeSlotPool->NumAllocatedSlots, before + 2);

    DeleteSpaceNode(child); // releases the child, and with it the parent's last lock
    // The parent's last lock goes first, as the child leaves it.
    EXPECT_EQ(SpaceNodeTrashList.GetHead(), parent);
    EXPECT_EQ(parent->GetNext(), child);
    EXPECT_EQ(child->GetParent(), nullptr);
    EXPECT_TRUE(parent->GetChildren().IsEmpty());
    EXPECT_EQ(SpaceNodeSlotPool->NumAllocatedSlots, before + 2);
    ServiceSpaceNodes();
    EXPECT_TRUE(SpaceNodeTrashList.IsEmpty());
    EXPECT_EQ(SpaceNodeSlotPool->NumAllocatedSlots, before);
    DeleteSpaceNode(nullptr);
}

TEST_F(SpaceNodes, ReparentingMovesTheLockAndTheSameParentChangesNothing)
{
    SpaceNode *a = CreateSpaceNode(nullptr);
    SpaceNode *b = CreateSpaceNode(nullptr);
    SpaceNode *child = CreateSpaceNode(a);
    SpaceNode *second = CreateSpaceNode(a);
    child->SetParent(a);
    EXPECT_EQ(a->GetReferenceCount(), 3);
    EXPECT_EQ(a->GetChildren().GetHead(), child);
    child->SetParent(b);
    EXPECT_EQ(a->GetReferenceCount(), 2);
    EXPECT_EQ(b->GetReferenceCount(), 2);
    EXPECT_EQ(a->GetChildren().GetHead(), second);
    EXPECT_EQ(b->GetChildren().GetHead(), child);
    child->SetParent(nullptr);
    EXPECT_EQ(b->GetReferenceCount(), 1);
    for (SpaceNode *n : {child, second, a, b})
        DeleteSpaceNode(n);
    EXPECT_FALSE(SpaceNodeTrashList.IsEmpty());
}

TEST_F(SpaceNodes, AStackNodeReleasedByItsChildLeavesTheTrashListWhenDestroyed)
{
    {
        SpaceNode root;
        SpaceNode *child = CreateSpaceNode(&root);
        EXPECT_EQ(root.GetReferenceCount(), 1);
        DeleteSpaceNode(child);
        EXPECT_EQ(root.GetReferenceCount(), 0);
    }
    ServiceSpaceNodes(); // only the pool child is left to destroy
    EXPECT_TRUE(SpaceNodeTrashList.IsEmpty());
}
} // namespace
