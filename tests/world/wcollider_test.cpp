/*
 * Drives colliders through Create, Refresh, Validate and Destroy and checks the region and the
 * lists they hold. The fixture loads a grid and then one pack with a ground strip and a wall, and
 * a collider's first Refresh gathers from these. Later requests either reuse that region or
 * rebuild it, while moving an object nearby or unloading the pack invalidates it. Colliders
 * recorded in made are destroyed before the world is torn down. The last test needs no world and
 * runs on a bare triangle list.
 */
#include "world/wcollider.h"
#include "world/wgrid.h"
#include "world_fixture.h"

using namespace testsupport;

namespace
{
// A ground patch of 16 m with a wall along its north edge, at the origin of section 1.
PackDesc GroundAndWall()
{
    PackDesc pack(1);
    ArticleDesc a;
    a.strips = {GroundStrip(-8, -8, 8, 8, 0.0f, 2)};
    // The last two values are the surface index, here asphalt, and the flags. Zero flags let an
    // exclusion of 1 keep the wall until a test sets that bit.
    a.barriers = {{{-8, 0, 8}, {8, 3, 8}, 0, 0}};
    a.surfaces = {"asphalt"};
    InstanceDesc inst;
    inst.article = pack.Article(a);
    pack.Instance(inst);
    return pack;
}

class Colliders : public worldtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        WorldDesc desc(-50, -50, 10, 10, 10);
        for (uint32_t cell = 0; cell < 100; ++cell)
            desc.File(cell, WGrid_kRoadSegment, cell); // a node in every cell, for objects
        pack = GroundAndWall();
        desc.FileInstances(pack);
        // The world has to load before the pack, since without one there is no WCollisionAssets to
        // take it.
        ASSERT_EQ(LoadWorld(desc), 1);
        ASSERT_EQ(LoadPack(pack), 1);
    }
    void TearDown() override
    {
        for (WCollider *c : made)
            WCollider::Destroy(c);
        WorldTest::TearDown();
    }
    // World id 0 is never shared, so every call gives a new collider, and made holds its one
    // reference for TearDown to release.
    WCollider *Make(uint32_t mask = WCollider::kCheck_All, uint32_t exclusion = 0)
    {
        made.push_back(WCollider::Create(0, WCollider::kColliderShape_Sphere, mask, exclusion));
        return made.back();
    }

    PackDesc pack{1};
    std::vector<WCollider *> made;
};
} // namespace

TEST_F(Colliders, AWorldIdSharesOneColliderUntilItsLastReference)
{
    WCollider *a = WCollider::Create(7, WCollider::kColliderShape_Sphere, WCollider::kCheck_Faces, 0);
    WCollider *b = WCollider::Create(7, WCollider::kColliderShape_Cylinder, WCollider::kCheck_All, 64);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2u);
    EXPECT_EQ(a->GetTypeMask(), static_cast<uint32_t>(WCollider::kCheck_Faces)); // the first creation's
    WCollider *unshared = WCollider::Create(0, WCollider::kColliderShape_Sphere, WCollider::kCheck_Faces, 0);
    EXPECT_NE(unshared, WCollider::Create(0, WCollider::kColliderShape_Sphere, WCollider::kCheck_Faces, 0));
    made.push_back(unshared);
    // The collider created inside the expectation has no variable, so it is fetched as the newest
    // entry of the list; otherwise nothing would destroy it.
    made.push_back(WCollider::GetList().back());
    EXPECT_EQ(WCollider::Get(0), nullptr);
    // a and b stay out of made because both references are dropped here: 2 to 1 keeps the collider
    // findable, 1 to 0 removes it.
    WCollider::Destroy(a);
    EXPECT_EQ(WCollider::Get(7), a);
    WCollider::Destroy(b);
    EXPECT_EQ(WCollider::Get(7), nullptr);
}

TEST_F(Colliders, RegionsGrowWithTheRequestAndAheadOfTheMove)
{
    WCollider *c = Make();
    c->Refresh({0, 1, 0}, 2.0f, false);
    EXPECT_FLOAT_EQ(c->GetRadius(), 2.2f);
    c->Refresh({0.1f, 1, 0}, 1.0f, false); // inside: the region stands
    EXPECT_FLOAT_EQ(c->GetRadius(), 2.2f);
    EXPECT_FLOAT_EQ(c->GetPosition().x, 0.0f);
    c->Refresh({0, 1, 0}, 3.0f, false); // larger than the region: never inside
    EXPECT_FLOAT_EQ(c->GetRadius(), 3.3f);

    WCollider *p = Make();
    p->Refresh({0, 1, 0}, 30.0f, true); // no region yet
    EXPECT_FLOAT_EQ(p->GetRadius(), 33.0f);
    // The slack is 33 - 30 = 3 m, so 1 m stays inside. The position is still remembered, which is
    // why the next move counts as 3 m and not 4.
    p->Refresh({1, 1, 0}, 30.0f, true); // still inside: the region stands
    EXPECT_FLOAT_EQ(p->GetRadius(), 33.0f);
    p->Refresh({4, 1, 0}, 30.0f, true); // out, 3 m on: 30 + 2.5 * 3 + 0.1, at most 25
    EXPECT_FLOAT_EQ(p->GetRadius(), 25.0f);
    EXPECT_FLOAT_EQ(p->GetPosition().x, 11.5f); // pushed 2.5 * 3 m ahead
    p->Refresh({10, 1, 0}, 30.0f, true);        // a move of 6 m: no prediction
    EXPECT_FLOAT_EQ(p->GetRadius(), 33.0f);
    EXPECT_FLOAT_EQ(p->GetPosition().x, 10.0f);

    WCollider *edge = Make();
    edge->Refresh({0, 1, 0}, 10.0f, false); // a region of 11: 1 of slack for a request of 10
    edge->Refresh({1, 1, 0}, 10.0f, false); // exactly the slack away: outside
    EXPECT_FLOAT_EQ(edge->GetPosition().x, 1.0f);

    WCollider *small = Make();
    small->Refresh({0, 1, 0}, 2.0f, true);
    small->Refresh({3, 1, 0}, 2.0f, true); // 3 m on: 2 + 2.5 * 3 + 0.1
    EXPECT_FLOAT_EQ(small->GetRadius(), 9.6f);
    EXPECT_FLOAT_EQ(small->GetPosition().x, 10.5f);
    // The region's centre is 12.5 m away with 9.6 - 2 = 7.6 of slack, so it is rebuilt; the
    // prediction uses the 5 m between requests, not those 12.5.
    small->Refresh({-2, 1, 0}, 2.0f, true); // out, 5 m back from the last request: still predicted
    EXPECT_FLOAT_EQ(small->GetRadius(), 2.0f + 2.5f * 5.0f + 0.1f);
}

TEST_F(Colliders, ARequestInsideTheRegionGathersOnlyObjectsAroundItsCentre)
{
    WCollider *c = Make(WCollider::kCheck_Barriers | WCollider::kCheck_Objects, 1);
    c->Refresh({0, 1, 6}, 5.0f, false);
    ASSERT_EQ(c->GetBarrierList().size(), 1u);
    EXPECT_EQ(c->GetBarrierList()[0].fSurfaceRef, worldtest::Surface("asphalt"));
    EXPECT_TRUE(c->GetObbList().empty());

    // Changes that a fresh gathering would see: a barrier now excluded, a box near the centre.
    const WCollisionArticle *article = WCollisionAssets::Get().Instance(0x10000)->fCollisionArticle;
    const_cast<WCollisionBarrier *>(article->GetBarrier(0))->fSurface.fFlags = 1;
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    // 5 m from the region's centre, within its 5.5, but 9 m from the request at -4 that follows.
    m.v3 = {5, 1, 6, 1};
    WCollisionAssets::Get().CreateObject({1, 1, 1}, m, false);

    // 4 m off centre plus a radius of 1 is 5, less than 5.5, so this counts as inside.
    c->Refresh({-4, 1, 6}, 1.0f, false);
    EXPECT_EQ(c->GetBarrierList().size(), 1u); // static lists stand
    ASSERT_EQ(c->GetObbList().size(), 1u);     // found around the region's centre, not the request
    EXPECT_EQ(c->GetObbList()[0], WCollisionAssets::Get().Object(0x8000));
    c->Refresh({-4, 1, 6}, 8.0f, false); // outside: everything again
    EXPECT_TRUE(c->GetBarrierList().empty());
}

TEST_F(Colliders, MovingAnObjectClearsExactlyTheCollidersAroundItsNewPlace)
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3 = {-35, 1, -35, 1};
    WCollisionAssets::Get().CreateObject({1, 1, 1}, m, true);
    WCollider *oldPlace = Make(), *newPlace = Make(), *far = Make();
    oldPlace->Refresh({-35, 1, -35}, 3.0f, false);
    newPlace->Refresh({35, 1, 35}, 3.0f, false);
    far->Refresh({35, 1, -35}, 3.0f, false);
    ASSERT_EQ(oldPlace->GetObbList().size(), 1u);
    // The object follows m, so this write and UpdateElems together move it, to 3 m from newPlace's
    // centre.
    m.v3 = {35, 1, 32, 1};
    WGridManagedDynamicElem::UpdateElems();
    EXPECT_TRUE(oldPlace->Validate());
    EXPECT_FALSE(newPlace->Validate());
    EXPECT_TRUE(far->Validate());
    // The same request would count as inside a valid region; having been invalidated, the collider
    // gathers again.
    newPlace->Refresh({35, 1, 35}, 3.0f, false);
    EXPECT_EQ(newPlace->GetObbList().size(), 1u);
}

TEST_F(Colliders, UnloadingAPackOrTheWorldLeavesNothingListed)
{
    WCollider *c = Make();
    c->Refresh({0, 1, 0}, 9.0f, false);
    ASSERT_EQ(c->GetInstanceList().size(), 1u);
    EXPECT_EQ(c->GetTriList().size_total(), 4u);
    EXPECT_EQ(c->GetBarrierList().size(), 1u);
    UnloadPack(0);
    EXPECT_FALSE(c->Validate());
    EXPECT_TRUE(c->IsEmpty());
    EXPECT_EQ(c->GetTriList().size_total(), 0u);
    // The grid was built with the instance filed in it, so gathering has to cope with an id whose
    // pack is gone.
    c->Refresh({0, 1, 0}, 9.0f, false);
    EXPECT_TRUE(c->IsEmpty());

    WWorld::Get()->Close();
    c->Refresh({0, 1, 0}, 9.0f, false);
    EXPECT_TRUE(c->IsEmpty());
    EXPECT_TRUE(c->GetObbList().empty());
    EXPECT_FALSE(c->Validate());
}

// size() counts blocks and size_total() counts triangles; 22 in two blocks means a block holds at
// least 11 and at most 21.
TEST(ColliderTriList, TwentyTwoTrianglesUseTwoBlocks)
{
    WCollisionTriList list;
    for (int i = 0; i < 22; ++i)
        list.add_tri(WCollisionTri{});
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list.size_total(), 22u);
    list.clear_all();
    EXPECT_EQ(list.mCurrBlock, nullptr);
}
