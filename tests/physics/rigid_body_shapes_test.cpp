/*
 * Checks which collision shapes a rigid body carries, and what it derives from them. Bodies come
 * from the shared fixture with a default shape chosen by their tuning, with shapes added by the
 * test, or with shapes read from a bounds chunk built in memory. The tests read the body's
 * primitive and mesh lists back and rely on their order, in which spheres stand before boxes.
 * Loaded chunks have to outlive the bodies that point into them, so the simulation is shut down
 * before they are unloaded.
 */
#include "base/chunk.h"
#include "physics/bounds_loader.h"
#include "physics/collision_bounds.h"
#include "physics/rigid_body.h"
#include "physics/rigid_body_fixture.h"
#include "sim/sim_surface.h"
#include "support/bounds_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

using rbtest::BodyStart;
using testsupport::BoundsCollectionDesc;
using namespace CollisionGeometry;

namespace
{
// The passes a default sphere takes part in; a default box has the ground pass in addition.
constexpr unsigned int kWorldObjects = RigidBody::kPrim_VsWorld | RigidBody::kPrim_VsObjects;

// A snapshot of the list in its own order. Shapes added later are missing from it, but flag
// changes show through, since it holds pointers to the live primitives. The loop ends at the
// list's end marker, not at null.
std::vector<const RigidBody::Primitive *> Primitives(const RigidBody &body)
{
    std::vector<const RigidBody::Primitive *> list;
    const RigidBody::PrimList &prims = body.GetPrimitives();
    for (const RigidBody::Primitive *p = prims.GetHead(); p != prims.EndOfList(); p = p->GetNext())
        list.push_back(p);
    return list;
}

class RigidBodyShapesTest : public ::testing::Test
{
  protected:
    // The assertion stops the test when the vault did not load; bodies can be made once Init has
    // run.
    void SetUp() override
    {
        ASSERT_TRUE(world.sim.IsLoaded());
        world.sim.Init();
    }
    void TearDown() override
    {
        // This comes first because bodies keep pointers into the bounds chunks; unloading before
        // it would leave them dangling.
        world.sim.Shutdown();
        // Chunks go in the reverse order of loading.
        for (auto it = mChunks.rbegin(); it != mChunks.rend(); ++it)
            UnloaderBounds(reinterpret_cast<bChunk *>(it->get()));
        // An empty list shows that each collection loaded by the test was unlinked again, so
        // nothing carries over to the next test.
        EXPECT_EQ(TheCollections.GetHead(), TheCollections.EndOfList());
    }

    // Uses EXPECT because the ASSERT macros return void and cannot stand in a function with a
    // result. A refused body is reported here and still returned as null.
    RigidBody *Make(const char *owner, const BodyStart &start = BodyStart())
    {
        RigidBody *body = world.Make(owner, start);
        EXPECT_NE(body, nullptr);
        return body;
    }

    // Loads one bounds chunk for the test and gives the named collection's root.
    const Bounds *LoadRoot(const BoundsCollectionDesc &desc)
    {
        testsupport::BoundsWriter writer;
        std::vector<uint8_t> bytes = writer.Add(desc).Chunk();
        // The chunk gets a heap buffer of its own, as the local bytes vanish on return. Growing
        // mChunks moves the owning pointers but not the buffers, so TearDown can unload from the
        // same address that was loaded.
        mChunks.emplace_back(new unsigned char[bytes.size()]);
        std::memcpy(mChunks.back().get(), bytes.data(), bytes.size());
        EXPECT_EQ(LoaderBounds(reinterpret_cast<bChunk *>(mChunks.back().get())), 1);
        // Collections are found by the hash of their name. A failed lookup gives null, which the
        // callers assert against.
        const Collection *collection = Lookup(UCrc32(desc.name.c_str()));
        return collection != nullptr ? collection->GetRoot() : nullptr;
    }

    // Owner "box" uses the plain "default" tuning and so gets a box shape with no padding.
    rbtest::RigidBodyWorld world{
        {
            rbtest::Specs("default"),
            rbtest::Specs("sphere").DefaultColBox("SPHERE"),
            rbtest::Specs("padded").BoxPad({0.1f, 0.2f, 0.3f, 0.0f}),
        },
        {{"box", "default"}, {"sphere", "sphere"}, {"padded", "padded"}},
    };
    std::vector<std::unique_ptr<unsigned char[]>> mChunks; // loaded bounds chunks, unloaded last
};
} // namespace

// With half extents (1, 2, 0.5) the largest, 2, becomes the sphere's dimension on the other axes
// too.
TEST_F(RigidBodyShapesTest, DefaultSphereTakesTheLargestHalfExtentAndSkipsTheGround)
{
    BodyStart start;
    start.dimension = {1.0f, 2.0f, 0.5f};
    RigidBody *body = Make("sphere", start);
    std::vector<const RigidBody::Primitive *> prims = Primitives(*body);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0]->mShape, Dynamics::Collision::Geometry::SPHERE);
    EXPECT_EQ(prims[0]->mDimension.x, 2.0f);
    EXPECT_EQ(prims[0]->mDimension.z, 2.0f);
    // No ground flag here, unlike the default box.
    EXPECT_EQ(prims[0]->mFlags, kWorldObjects | RigidBody::kPrim_Sphere);
    EXPECT_EQ(prims[0]->mName, UCrc32());
    EXPECT_EQ(body->GetPrimitives().mSize, 1u);
    // The reach is the length of the dimension vector (2, 2, 2), sqrt(12) or about 3.46, and not
    // the radius 2.
    EXPECT_FLOAT_EQ(body->GetPrimitives().mRadius, std::sqrt(12.0f));
}

// The pad is added to each half extent: (1, 2, 0.5) plus (0.1, 0.2, 0.3) gives (1.1, 2.2, 0.8).
TEST_F(RigidBodyShapesTest, DefaultBoxIsTheBodyBoxPadded)
{
    BodyStart start;
    start.dimension = {1.0f, 2.0f, 0.5f};
    RigidBody *body = Make("padded", start);
    std::vector<const RigidBody::Primitive *> prims = Primitives(*body);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0]->mShape, Dynamics::Collision::Geometry::BOX);
    EXPECT_FLOAT_EQ(prims[0]->mDimension.x, 1.1f);
    EXPECT_FLOAT_EQ(prims[0]->mDimension.y, 2.2f);
    EXPECT_FLOAT_EQ(prims[0]->mDimension.z, 0.8f);
    EXPECT_EQ(prims[0]->mFlags, kWorldObjects | RigidBody::kPrim_VsGround);
    EXPECT_EQ(prims[0]->mName, UCrc32());
    // The default box is not turned against the body: its quaternion is the identity.
    EXPECT_EQ(prims[0]->mOrientation.w, 1.0f);
    EXPECT_EQ(body->GetMeshes().mSize, 0u);
}

TEST_F(RigidBodyShapesTest, BoundFlagsMapToPrimitiveFlags)
{
    struct Case
    {
        unsigned int bounds;
        bool added;
        Dynamics::Collision::Geometry::Shape shape;
        unsigned int flags;
    };
    // A shape needs both a kind bit and at least one pass bit; with just one of the two nothing is
    // added. The disabled bit carries over, so a shape may be added switched off. When box and
    // sphere bits are both set, the box wins and the sphere flag stays clear.
    const Case cases[] = {
        {kBounds_Box, false, Dynamics::Collision::Geometry::BOX, 0},
        {kBounds_PrimVsWorld, false, Dynamics::Collision::Geometry::BOX, 0},
        {kBounds_Box | kBounds_PrimVsWorld, true, Dynamics::Collision::Geometry::BOX, RigidBody::kPrim_VsWorld},
        {kBounds_Box | kBounds_PrimVsGround | kBounds_Disabled, true, Dynamics::Collision::Geometry::BOX,
         RigidBody::kPrim_VsGround | RigidBody::kPrim_Disabled},
        {kBounds_Sphere | kBounds_PrimVsObjects, true, Dynamics::Collision::Geometry::SPHERE,
         RigidBody::kPrim_VsObjects | RigidBody::kPrim_Sphere},
        {kBounds_Box | kBounds_Sphere | kBounds_PrimVsWorld | kBounds_PrimVsObjects | kBounds_PrimVsGround, true,
         Dynamics::Collision::Geometry::BOX, kWorldObjects | RigidBody::kPrim_VsGround},
    };
    for (const Case &c : cases)
    {
        RigidBody *body = Make("box");
        // Each case has a new body, which already carries its default box, so the count is
        // compared with this value and not with zero.
        const unsigned int before = body->GetPrimitives().mSize;
        const bool added =
            body->AddCollisionPrimitive(UCrc32("part"), {1.0f, 1.0f, 1.0f}, 0.5f, {0.0f, 1.0f, 0.0f}, SimSurface::kNull,
                                        {0.0f, 0.0f, 0.0f, 1.0f}, static_cast<BoundFlags>(c.bounds));
        // The bound flags are printed in hex so that a failure names its case.
        EXPECT_EQ(added, c.added) << std::hex << c.bounds;
        EXPECT_EQ(body->GetPrimitives().mSize, before + (c.added ? 1u : 0u)) << std::hex << c.bounds;
        if (!c.added)
            continue;
        const RigidBody::PrimList &prims = body->GetPrimitives();
        // Spheres are inserted at the head and boxes at the tail, which tells where to look for
        // the new shape.
        const RigidBody::Primitive *added_prim =
            c.shape == Dynamics::Collision::Geometry::SPHERE ? prims.GetHead() : prims.GetTail();
        EXPECT_EQ(added_prim->mShape, c.shape) << std::hex << c.bounds;
        EXPECT_EQ(added_prim->mFlags, c.flags) << std::hex << c.bounds;
        EXPECT_EQ(added_prim->mName, UCrc32("part"));
    }
}

// Each new sphere goes in front of the earlier ones, so "s2" precedes "s1". Boxes keep the order
// of adding, with the default box before "b1".
TEST_F(RigidBodyShapesTest, SpheresPrecedeBoxesAndTheReachGrows)
{
    RigidBody *body = Make("box"); // the default box (1, 1, 1)
    body->AddCollisionSphere(0.5f, {0.0f, 0.0f, 3.0f}, SimSurface::kNull, kWorldObjects, UCrc32("s1"));
    body->AddCollisionBox({0.5f, 0.5f, 0.5f}, {4.0f, 0.0f, 0.0f}, SimSurface::kNull, {0.0f, 0.0f, 0.0f, 1.0f},
                          kWorldObjects, UCrc32("b1"));
    body->AddCollisionSphere(0.25f, {0.0f, 0.0f, 0.0f}, SimSurface::kNull, kWorldObjects, UCrc32("s2"));
    std::vector<const RigidBody::Primitive *> prims = Primitives(*body);
    ASSERT_EQ(prims.size(), 4u);
    EXPECT_EQ(prims[0]->mName, UCrc32("s2"));
    EXPECT_EQ(prims[1]->mName, UCrc32("s1"));
    EXPECT_EQ(prims[2]->mName, UCrc32());
    EXPECT_EQ(prims[3]->mName, UCrc32("b1"));
    EXPECT_EQ(body->GetPrimitives().mSize, 4u);
    // The reach is the largest sum of a shape's half diagonal and its offset. "b1" gives
    // sqrt(0.75) + 4, about 4.87, against sqrt(3), about 1.73, for the default box at the origin.
    EXPECT_FLOAT_EQ(body->GetPrimitives().mRadius, std::sqrt(0.75f) + 4.0f);
}

TEST_F(RigidBodyShapesTest, ShapesSwitchByNameAndTheNullNameSwitchesNothing)
{
    RigidBody *body = Make("box");
    body->AddCollisionSphere(0.5f, {0.0f, 0.0f, 0.0f}, SimSurface::kNull, kWorldObjects, UCrc32("door"));
    const UMath::Vector4 verts[2] = {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}};
    body->AddCollisionMesh(UCrc32("door"), verts, 2, SimSurface::kNull, kBounds_MeshVsGround, true);

    // The default box itself bears the null name, yet it must stay enabled: that name selects no
    // shape.
    body->EnableCollisionGeometries(UCrc32(), false);
    for (const RigidBody::Primitive *p : Primitives(*body))
        EXPECT_TRUE(p->IsEnabled());

    // One name switches primitives and meshes together; both the sphere and the mesh are called
    // "door".
    body->EnableCollisionGeometries(UCrc32("door"), false);
    std::vector<const RigidBody::Primitive *> prims = Primitives(*body);
    EXPECT_FALSE(prims[0]->IsEnabled());
    EXPECT_TRUE(prims[1]->IsEnabled()); // the unnamed default box
    EXPECT_FALSE(body->GetMeshes().GetHead()->IsEnabled());

    body->EnableCollisionGeometries(UCrc32("door"), true);
    // The earlier snapshot still serves, because switching changes a flag and leaves the list
    // alone.
    EXPECT_TRUE(prims[0]->IsEnabled());
    EXPECT_TRUE(body->GetMeshes().GetHead()->IsEnabled());
}

// The last argument says whether the caller's vertices persist. If so, the mesh points straight at
// them; otherwise it allocates its own copy and carries the owning flag.
TEST_F(RigidBodyShapesTest, MeshesBorrowPersistentVerticesAndCopyOthers)
{
    RigidBody *body = Make("box");
    UMath::Vector4 verts[3] = {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 1.0f}};
    EXPECT_TRUE(body->AddCollisionMesh(UCrc32("kept"), verts, 3, SimSurface::kNull, BoundFlags(0), true));
    EXPECT_TRUE(body->AddCollisionMesh(UCrc32("copy"), verts, 2, SimSurface::kNull, BoundFlags(0), false));
    // Changed after both meshes were added, so the copy must still read 0 here while the borrowed
    // array moves with the caller.
    verts[0].x = 9.0f;
    const RigidBody::MeshList &meshes = body->GetMeshes();
    EXPECT_EQ(meshes.mSize, 2u);
    // Borrowed and copied vertices both count: 3 + 2.
    EXPECT_EQ(meshes.mVertCount, 5u);
    const RigidBody::Mesh *kept = meshes.GetHead();
    const RigidBody::Mesh *copy = kept->GetNext();
    EXPECT_EQ(kept->mVerts, verts);
    EXPECT_EQ(kept->mFlags & RigidBody::kMesh_OwnsVertices, 0);
    EXPECT_NE(copy->mVerts, verts);
    EXPECT_EQ(copy->mFlags & RigidBody::kMesh_OwnsVertices, RigidBody::kMesh_OwnsVertices);
    EXPECT_EQ(copy->mNumVertices, 2u);
    EXPECT_EQ(copy->mVerts[0].x, 0.0f);
    EXPECT_EQ(copy->mVerts[1].x, 1.0f);
}

// The centre of gravity is the mean of the shape centres weighted by volume, over shapes that take
// part in body collisions. Here that is (8 * 0 + 16 * 3) / 24 = 2 along x.
TEST_F(RigidBodyShapesTest, MassIsDistributedOverObjectShapesByVolume)
{
    BodyStart start;
    start.dimension = {0.5f, 0.5f, 0.5f};
    RigidBody *body = Make("box"); // the default box at the origin, volume 8
    body->AddCollisionBox({1.0f, 1.0f, 2.0f}, {3.0f, 0.0f, 0.0f}, SimSurface::kNull, {0.0f, 0.0f, 0.0f, 1.0f},
                          RigidBody::kPrim_VsObjects, UCrc32()); // volume 16
    // Lacks the object flag, so its large volume at y = 100 must not pull the centre upwards.
    body->AddCollisionSphere(5.0f, {0.0f, 100.0f, 0.0f}, SimSurface::kNull, RigidBody::kPrim_VsWorld, UCrc32());
    EXPECT_TRUE(body->DistributeMass());
    EXPECT_FLOAT_EQ(body->GetCenterOfGravity().x, 2.0f);
    EXPECT_EQ(body->GetCenterOfGravity().y, 0.0f);

    RigidBody *sphere = Make("sphere", start);
    // A non-zero start makes it visible that DistributeMass really writes the centre.
    sphere->SetCenterOfGravity({1.0f, 1.0f, 1.0f});
    // The null name switches nothing off, so the sphere still counts.
    sphere->EnableCollisionGeometries(UCrc32(), false);
    EXPECT_TRUE(sphere->DistributeMass()); // the default sphere has VsObjects
    EXPECT_EQ(sphere->GetCenterOfGravity().x, 0.0f);

    RigidBody *none = Make("box");
    none->AddCollisionBox({1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, SimSurface::kNull, {0.0f, 0.0f, 0.0f, 1.0f},
                          RigidBody::kPrim_VsWorld, UCrc32());
    // Only the collision passes change flags; here the default box leaves the body collisions.
    const_cast<RigidBody::Primitive *>(none->GetPrimitives().GetHead())->mFlags = RigidBody::kPrim_VsGround;
    none->SetCenterOfGravity({1.0f, 1.0f, 1.0f});
    // With no shape left to carry mass the call returns false, but it has already put the centre
    // back to zero.
    EXPECT_FALSE(none->DistributeMass());
    EXPECT_EQ(none->GetCenterOfGravity().x, 0.0f);
}

// A shape's world geometry combines the body's position, the shape's offset and its turn, and also
// tells how far it moved in the step.
TEST_F(RigidBodyShapesTest, PrimitiveGeometryFollowsTheBodyForOneStep)
{
    BodyStart start;
    start.position = {10.0f, 0.0f, 0.0f};
    RigidBody *body = Make("box", start);
    // sin 45 = cos 45 = sqrt(0.5), so (0, h, 0, h) is a quaternion for 90 degrees about y.
    const float h = std::sqrt(0.5f);
    body->AddCollisionBox({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 2.0f}, SimSurface::kNull, {0.0f, h, 0.0f, h}, kWorldObjects,
                          UCrc32("turned"));
    // The added box is at the end of the list, behind the default one.
    const RigidBody::Primitive *box = Primitives(*body).back();
    body->SetLinearVelocity({6.0f, 0.0f, 0.0f});
    // At 6 per second for 0.5 s the body moves 3, from x = 10 to 13. It does not turn, so the
    // offset of 2 remains along z.
    RigidBody::Update(0.5f);
    Dynamics::Collision::Geometry geometry;
    EXPECT_TRUE(box->SetCollision(body->GetState(), geometry));
    EXPECT_EQ(geometry.GetShape(), Dynamics::Collision::Geometry::BOX);
    EXPECT_FLOAT_EQ(geometry.mPosition.x, 13.0f);
    EXPECT_FLOAT_EQ(geometry.mPosition.z, 2.0f);
    EXPECT_FLOAT_EQ(geometry.mDelta.x, 3.0f); // moved during this step
    // A quarter turn about y: the box's x axis lies along -z of the world.
    EXPECT_NEAR(geometry.mNormal[0].z, -1.0f, 1e-6f);
    EXPECT_NEAR(geometry.mNormal[2].x, 1.0f, 1e-6f);
}

// Shapes come from the whole tree of bounds. The root has no flags and adds nothing, but its
// children are still visited. With two shapes found, the unnamed default box is not created.
TEST_F(RigidBodyShapesTest, BoundsShapesReplaceTheDefaultShape)
{
    BoundsCollectionDesc desc;
    desc.name = "crate";
    testsupport::BoundsNode root = testsupport::BoundsBox("root", {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, 0);
    root.children.push_back(testsupport::BoundsBox("lid", {1.0f, 0.1f, 1.0f}, {0.0f, 1.0f, 0.0f},
                                                   kBounds_Box | kBounds_PrimVsWorld | kBounds_PrimVsObjects));
    root.children.push_back(
        testsupport::BoundsSphere("knob", 0.2f, {0.5f, 0.0f, 0.0f}, kBounds_Sphere | kBounds_PrimVsObjects));
    desc.nodes.push_back(root);
    BodyStart start;
    start.geoms = LoadRoot(desc);
    ASSERT_NE(start.geoms, nullptr);

    RigidBody *body = Make("box", start);
    // The body keeps the node itself, which is why the chunk stays loaded until the simulation has
    // gone.
    EXPECT_EQ(body->GetGeometryNode(), start.geoms);
    std::vector<const RigidBody::Primitive *> prims = Primitives(*body);
    ASSERT_EQ(prims.size(), 2u);
    // "knob" was described second but is a sphere, so it comes first.
    EXPECT_EQ(prims[0]->mName, UCrc32("knob"));
    EXPECT_EQ(prims[1]->mName, UCrc32("lid"));
    EXPECT_NEAR(prims[1]->mOffset.y, 1.0f, 1e-6f);

    // Bounds that add nothing leave the body its default shape.
    BoundsCollectionDesc empty;
    empty.name = "ghost";
    // A box bit without a pass bit adds no primitive, so the body falls back to its default shape.
    empty.nodes.push_back(testsupport::BoundsBox("root", {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, kBounds_Box));
    start.geoms = LoadRoot(empty);
    ASSERT_NE(start.geoms, nullptr);
    RigidBody *ghost = Make("box", start);
    prims = Primitives(*ghost);
    ASSERT_EQ(prims.size(), 1u);
    EXPECT_EQ(prims[0]->mName, UCrc32());
}
