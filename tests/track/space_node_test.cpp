#include "track/space_node.h"

#include <gtest/gtest.h>

namespace
{
TEST(SpaceNode, WorldMatrixFollowsTheParentsAndADeletedParentLeavesItsChildrenAtTheTop)
{
    SpaceNode *root = CreateSpaceNode(nullptr);
    SpaceNode *child = CreateSpaceNode(root);
    // The root turns a quarter about z and moves; the child sits 1 along its parent's x.
    root->LocalMatrix.v0 = bVector4(0, 1, 0, 0);
    root->LocalMatrix.v1 = bVector4(-1, 0, 0, 0);
    root->LocalMatrix.v3 = bVector4(10, 0, 0, 1);
    child->LocalMatrix.v3 = bVector4(1, 0, 0, 1);
    child->Update();
    EXPECT_FLOAT_EQ(child->WorldMatrix.v3.x, 10.0f);
    EXPECT_FLOAT_EQ(child->WorldMatrix.v3.y, 1.0f);
    EXPECT_FALSE(child->Dirty);
    child->SetParent(nullptr);
    EXPECT_TRUE(child->Dirty);
    child->SetParent(root);
    DeleteSpaceNode(root);
    EXPECT_EQ(child->GetParent(), nullptr);
    child->Update();
    EXPECT_FLOAT_EQ(child->WorldMatrix.v3.x, 1.0f);
    DeleteSpaceNode(child);
    DeleteSpaceNode(nullptr);
}
} // namespace
