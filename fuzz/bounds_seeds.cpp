// Seeds: a prop tree with primitives, a grandchild and two point clouds; a frame and a door whose
// joint records carry a conical constraint and its post; an empty collection beside a duplicate
// name; a cloud past the ground-contact room; and two bounds chunks in one file.
#include "base/string_hash.h"
#include "physics/collision_bounds.h"
#include "seeds.h"
#include "support/bounds_writer.h"

namespace bounds_seeds
{
using namespace testsupport;
using namespace CollisionGeometry;

constexpr uint16_t kPrim = kBounds_PrimVsWorld | kBounds_PrimVsObjects | kBounds_PrimVsGround;

BoundsCollectionDesc Prop(const char *name)
{
    BoundsCollectionDesc c;
    c.name = name;
    BoundsNode root = BoundsBox("root", {1.0f, 0.5f, 2.0f}, {0, 0, 0}, kPrim | kBounds_Box);
    BoundsNode lid = BoundsBox("lid", {0.25f, 0.125f, 0.5f}, {0.5f, -0.25f, 1.0f}, kPrim | kBounds_Box);
    // A quarter turn about y: 0.7071 is both the sine and the cosine of 45 degrees, half the
    // angle, with w last as in the identity {0, 0, 0, 1}.
    lid.orientation = {0.0f, 0.70710677f, 0.0f, 0.70710677f};
    lid.children.push_back(BoundsSphere("knob", 0.1f, {0, 0.2f, 0}, kBounds_PrimVsObjects | kBounds_Sphere));
    BoundsNode feet = BoundsBox("feet", {0, 0, 0}, {0, -0.5f, 0}, kBounds_MeshVsGround | kBounds_Internal);
    // Index into c.clouds, filled below: 1 picks the second cloud, the one with three vertices.
    feet.cloud = 1;
    // The list copies lid and feet, so the knob, the orientation and the cloud index must be set
    // before this line.
    root.children = {BoundsSphere("ball", 0.3f, {0, 1.0f, 0}, kPrim | kBounds_Sphere), lid, feet};
    c.nodes.push_back(root);
    c.clouds = {{{0, 0, 0, 1}}, {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 0, 1, 1}}};
    return c;
}

// The two collections meet by name only: the target's Join takes a female record among one root's
// children, looks up its name under the other root, then matches their children by name too. So
// "hinge" and "swing" must be spelt alike on both sides, and both hinges must be direct children
// of their roots.
void DoorAndFrame(BoundsWriter &w)
{
    BoundsCollectionDesc frame;
    frame.name = "frame";
    BoundsNode root = BoundsBox("root", {1, 1, 0.1f}, {0, 0, 0}, kPrim | kBounds_Box);
    BoundsNode hinge = BoundsJoint("hinge", kBounds_Joint_Female, {0.5f, 1.0f, 0.0f});
    BoundsNode swing = BoundsJoint("swing", kBounds_Constraint_Conical, {0, 0, 0});
    swing.half = {0.1f, 0.05f, 0.0f};
    hinge.children = {swing};
    root.children = {hinge};
    frame.nodes.push_back(root);
    w.Add(frame);

    BoundsCollectionDesc door;
    door.name = "door";
    BoundsNode droot = BoundsBox("root", {0.5f, 1, 0.05f}, {0, 0, 0}, kPrim | kBounds_Box);
    BoundsNode male = BoundsJoint("hinge", kBounds_Joint_Male, {-0.5f, 0.25f, 0.0f});
    BoundsNode post = BoundsJoint("swing", kBounds_Male_Post, {0, 0, 0});
    post.half = {0.0f, 0.25f, 0.0f};
    male.children = {post};
    droot.children = {male};
    door.nodes.push_back(droot);
    w.Add(door);
}

void WriteSeeds(std::vector<std::vector<uint8_t>> &seeds)
{
    seeds.push_back(BoundsWriter().Add(Prop("crate")).Chunk());
    {
        BoundsWriter w;
        DoorAndFrame(w);
        seeds.push_back(w.Chunk());
    }
    {
        BoundsCollectionDesc empty;
        empty.name = "nothing";
        // Two crates put the same name hash in one file twice; the target only asks that a lookup
        // by that name finds something.
        seeds.push_back(BoundsWriter().Add(empty).Add(Prop("crate")).Add(Prop("crate")).Chunk());
    }
    {
        BoundsCollectionDesc rubble;
        rubble.name = "rubble";
        BoundsNode root = BoundsBox("root", {1, 1, 1}, {0, 0, 0}, kBounds_MeshVsGround);
        root.cloud = 0;
        root.children.push_back(BoundsBox("heap", {1, 1, 1}, {0.5f, 0, 0}, kBounds_MeshVsGround));
        // The child uses its parent's cloud, so one vertex list is reached from two records.
        root.children[0].cloud = 0;
        rubble.nodes.push_back(root);
        std::vector<UMath::Vector4> verts;
        for (int i = 0; i < 20; ++i)
            verts.push_back({static_cast<float>(i), 0.0f, 0.0f, 1.0f});
        rubble.clouds.push_back(verts);
        seeds.push_back(BoundsWriter().Add(rubble).Chunk());
    }
    {
        std::vector<uint8_t> file = BoundsWriter().Add(Prop("crate")).Chunk();
        BoundsWriter second;
        DoorAndFrame(second);
        // Chunk is given the offset at which its bytes will lie, so the size is read before the
        // insert below. The target steps from one chunk's end straight to the next header, so the
        // bytes are appended directly.
        std::vector<uint8_t> more = second.Chunk(file.size());
        file.insert(file.end(), more.begin(), more.end());
        seeds.push_back(file);
    }
}

fuzz::SeedRegistration reg("bounds", &WriteSeeds);
} // namespace bounds_seeds
