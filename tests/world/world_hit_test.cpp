/*
 * Checks collision queries against one small loaded scene: segment hits, gathered barrier,
 * triangle and object lists, and the contacts of a box. SetUp loads the world and then its pack,
 * and the tests ask mgr. Several queries work in stages: Near() gathers the instances around a
 * point, barrier or triangle lists are built from them, and hit or contact tests run on those
 * lists, while CheckHitWorld and the height query start from the world directly. Contacts go to a
 * Recorder, whose answer decides whether the body is pushed before the next test. The segment and
 * circle helpers need no world.
 */
#include "data/resource_file.h"
#include "physics/collision_geometry.h"
#include "world/wcollision_mgr.h"
#include "world/wgrid.h"
#include "world/world_pos.h"
#include "world/wworld_math.h"
#include "world_fixture.h"

#include <cmath>
#include <memory>
#include <vector>

using namespace testsupport;
using Info = WCollisionMgr::WorldCollisionInfo;

namespace
{
InstanceDesc At(uint16_t article, UMath::Vector3 position)
{
    InstanceDesc inst;
    inst.article = article;
    inst.position = position;
    return inst;
}

// Section 1: ground at the origin with a one-sided wall from y -1 to 3 along z = 5 facing -z;
// three walls around (30, 0, 30), the middle one nearest its centre; a two-sided wall at
// (-30, 0, 30); a ramp turned a quarter about y at (-30, 0, -30).
PackDesc Scenery()
{
    PackDesc pack(1);
    ArticleDesc ground;
    ground.strips = {GroundStrip(-8, -8, 8, 8, 0.0f, 2)};
    // The last argument is the wall's height above its end points: -1 + 4 = 3.
    ground.barriers = {OneSidedWall({-8, -1, 5}, {8, -1, 5}, 4)};
    ground.surfaces = {"asphalt"};
    ArticleDesc three;
    // The order of the walls matters: seen from the centre they are 4, 2 and 4 m away, and the
    // barrier list test expects the two equal ones in this order.
    three.barriers = {OneSidedWall({-3, 0, 4}, {3, 0, 4}, 2), OneSidedWall({2, 0, -3}, {2, 0, 3}, 2),
                      OneSidedWall({-3, 0, -4}, {3, 0, -4}, 2)};
    three.surfaces = {"grass"};
    ArticleDesc twoSided;
    twoSided.barriers = {TwoSidedWall({-3, 0, 0}, {3, 0, 0}, 3)};
    twoSided.surfaces = {"asphalt"};
    ArticleDesc ramp;
    ramp.strips = {RampStrip(-4, -4, 4, 4, 0.0f, 2.0f, 2)};
    ramp.surfaces = {"asphalt"};
    pack.Instance(At(pack.Article(ground), {0, 0, 0}));
    pack.Instance(At(pack.Article(three), {30, 0, 30}));
    pack.Instance(At(pack.Article(twoSided), {-30, 0, 30}));
    InstanceDesc turned = At(pack.Article(ramp), {-30, 0, -30});
    // The article's x runs along world -z and its z along world x, so a query that leaves out the
    // turn reads the ramp at another spot.
    turned.axisX = {0, 0, -1};
    turned.axisZ = {1, 0, 0};
    pack.Instance(turned);
    return pack;
}

class WorldHits : public worldtest::WorldTest
{
  protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        WorldDesc desc(-50, -50, 10, 10, 10);
        for (uint32_t cell = 0; cell < 100; ++cell)
            desc.File(cell, WGrid_kRoadSegment, cell); // a node in every cell, for objects
        PackDesc pack = Scenery();
        // LoadWorld turns the description into bytes, so everything has to be filed before that
        // call.
        desc.FileInstances(pack);
        ASSERT_EQ(LoadWorld(desc), 1);
        ASSERT_EQ(LoadPack(pack), 1);
    }
    // The instances around p, kept while the test runs.
    const WCollisionInstanceCacheList &Near(const UMath::Vector3 &p, float r)
    {
        // Each list has its own allocation, so a reference returned earlier stays valid when the
        // vector grows.
        lists.push_back(std::make_unique<WCollisionInstanceCacheList>());
        mgr.GetInstanceList(*lists.back(), p, r, false);
        return *lists.back();
    }
    WCollisionMgr mgr;
    std::vector<std::unique_ptr<WCollisionInstanceCacheList>> lists;
};

struct HitCase
{
    const char *name;
    UMath::Vector4 a, b;
    int type;               // Info::Type
    UMath::Vector3 point;   // when hit
    UMath::Vector3 normal;  // when hit
};

// The wall at z = 5 spans x -8 to 8 and y -1 to 3. Its exact top and bottom y miss, and a tiny
// overshoot in x is tolerated before the first point but not past the second. A 0.005 m segment is
// tested as 0.01 m long: from 4.992 it ends at 5.002 and hits, from 4.98 it ends at 4.99 and
// misses.
const HitCase kHits[] = {
    {"across the wall", {0, 1.5f, 0, 1}, {0, 1.5f, 10, 1}, Info::kBarrier, {0, 1.5f, 5}, {0, 0, -1}},
    {"from behind, normal toward the start", {0, 1.5f, 10, 1}, {0, 1.5f, 0, 1}, Info::kBarrier, {0, 1.5f, 5},
     {0, 0, 1}},
    {"at the wall's top y", {0, 3, 0, 1}, {0, 3, 10, 1}, Info::kNone, {}, {}},
    {"at the wall's bottom y", {0, -1, 0, 1}, {0, -1, 10, 1}, Info::kNone, {}, {}},
    {"down onto the ground", {0, 2, 0, 1}, {0, -2, 0, 1}, Info::kFace, {0, 0, 0}, {0, 0.9999f, 0}},
    {"ground and wall at one point", {0, 1, 4, 1}, {0, -1, 6, 1}, Info::kBarrier, {0, 0, 5}, {0, 0, -1}},
    {"0.005 m reaching the wall as 0.01", {0, 1.5f, 4.992f, 1}, {0, 1.5f, 4.997f, 1}, Info::kBarrier,
     {0, 1.5f, 5}, {0, 0, -1}},
    {"0.005 m short of it even as 0.01", {0, 1.5f, 4.98f, 1}, {0, 1.5f, 4.985f, 1}, Info::kNone, {}, {}},
    {"within the slack before the first point", {-8.00002f, 1.5f, 4, 1}, {-8.00002f, 1.5f, 6, 1},
     Info::kBarrier, {-8.00002f, 1.5f, 5}, {0, 0, -1}},
    {"past the slack before the first point", {-8.0002f, 1.5f, 4, 1}, {-8.0002f, 1.5f, 6, 1}, Info::kNone, {}, {}},
    {"no slack past the second point", {8.00002f, 1.5f, 4, 1}, {8.00002f, 1.5f, 6, 1}, Info::kNone, {}, {}},
    {"zero length", {0, 1.5f, 5, 1}, {0, 1.5f, 5, 1}, Info::kNone, {}, {}},
};
} // namespace

TEST_F(WorldHits, SegmentHitsOfBarriersAndFaces)
{
    for (const HitCase &c : kHits)
    {
        SCOPED_TRACE(c.name);
        UMath::Vector4 seg[2] = {c.a, c.b};
        Info info;
        // Cleared first, so that the 3 read back must come from this call. It is expected for
        // misses too, as the check stands ahead of the continue.
        mgr.SetPrimitiveMask(0);
        EXPECT_EQ(mgr.CheckHitWorld(seg, info, WCollisionMgr::kHit_Faces | WCollisionMgr::kHit_Barriers),
                  c.type != Info::kNone);
        EXPECT_EQ(mgr.GetPrimitiveMask(), 3u);
        EXPECT_EQ(info.fType, c.type);
        if (c.type == Info::kNone)
            continue;
        EXPECT_NEAR(info.fCollidePt.x, c.point.x, 1e-4f);
        EXPECT_NEAR(info.fCollidePt.y, c.point.y, 1e-4f);
        EXPECT_NEAR(info.fCollidePt.z, c.point.z, 1e-4f);
        EXPECT_NEAR(info.fNormal.x, c.normal.x, 1e-5f);
        EXPECT_NEAR(info.fNormal.y, c.normal.y, 1e-5f);
        EXPECT_NEAR(info.fNormal.z, c.normal.z, 1e-5f);
        if (c.type == Info::kBarrier)
        {
            EXPECT_EQ(info.fBle.fSurfaceRef, worldtest::Surface("asphalt"));
            EXPECT_NE(info.fCInst, nullptr);
        }

        // The same on held lists (a barrier at the face's distance wins there too).
        UMath::Vector3 mid = {(c.a.x + c.b.x) / 2, (c.a.y + c.b.y) / 2, (c.a.z + c.b.z) / 2};
        // Radius 6 around the midpoint covers the longest segments in the table, which reach 5 m
        // to each side.
        const WCollisionInstanceCacheList &instances = Near(mid, 6);
        WCollisionBarrierList barriers;
        mgr.GetBarrierList(barriers, instances, mid, 6);
        Info held;
        // Among the hits this leaves out just the 0.005 m segment, so the lengthening to 0.01 is
        // not asked of the query on held lists.
        if (std::sqrt(VU0_v4distancesquarexyz(c.a, c.b)) >= 0.01f)
        {
            EXPECT_TRUE(mgr.GetWorldNormal(&instances, &barriers, seg, held));
            EXPECT_EQ(held.fType, c.type);
            EXPECT_NEAR(held.fNormal.z, c.normal.z, 1e-5f);
        }
    }
    // Faces alone pass through the wall to the ground beyond it.
    UMath::Vector4 seg[2] = {{0, 1, 4, 1}, {0, -1, 6, 1}};
    // Ground and wall meet this segment at the same point, (0, 0, 5), where the table expects the
    // barrier. Without kHit_Barriers the face has to be the answer.
    Info info;
    EXPECT_TRUE(mgr.CheckHitWorld(seg, info, WCollisionMgr::kHit_Faces));
    EXPECT_EQ(info.fType, Info::kFace);
}

TEST(WWorldMathHits, SegmentsAndCircles)
{
    // Seen from above, the segments cross at x 1, z 0. There the wall's y is 0.5 and the other
    // segment's is 6, so a hit shows that the height gap plays no part.
    UMath::Vector4 wall[2] = {{0, 0, 0, 1}, {4, 2, 0, 1}};
    UMath::Vector4 across[2] = {{1, 5, -1, 1}, {1, 7, 1, 1}}, out;
    ASSERT_TRUE(WWorldMath::SegmentIntersect(across, wall, &out));
    EXPECT_FLOAT_EQ(out.y, 6.0f); // along the first segment
    EXPECT_FLOAT_EQ(out.w, 1.0f);
    UMath::Vector4 parallel[2] = {{0, 0, 1, 1}, {4, 0, 1, 1}};
    EXPECT_FALSE(WWorldMath::SegmentIntersect(parallel, wall, nullptr));

    float t1 = -1, t2 = -1;
    // A segment inside the circle never crosses its edge but still counts as a hit, with both
    // parameters set to 0.
    EXPECT_TRUE(WWorldMath::IntersectCircle(-0.5f, 0, 0.5f, 0, 0, 0, 1, t1, t2)); // both ends inside
    EXPECT_EQ(t1, 0.0f);
    EXPECT_EQ(t2, 0.0f);
    // From x -2 to 2 the unit circle is entered at -1, a quarter of the way along, and left at 1,
    // three quarters along.
    EXPECT_TRUE(WWorldMath::IntersectCircle(-2, 0, 2, 0, 0, 0, 1, t1, t2));
    EXPECT_FLOAT_EQ(t1, 0.25f);
    EXPECT_FLOAT_EQ(t2, 0.75f);
    EXPECT_FALSE(WWorldMath::IntersectCircle(-2, 2, 2, 2, 0, 0, 1, t1, t2));
    EXPECT_FALSE(WWorldMath::IntersectCircle(3, 3, 3, 3, 0, 0, 1, t1, t2)); // a point outside
}

TEST_F(WorldHits, BarrierListsKeepTheYSpanBoundariesAndTheGatheringOrder)
{
    WCollisionBarrierList list;
    // The y span is closed on one side only: a wall whose top equals the sphere's lowest y (5 - 2
    // = 3) is kept, while one whose bottom equals the highest y (-3 + 2 = -1) is dropped.
    mgr.GetBarrierList(list, Near({0, 5, 4}, 2), {0, 5, 4}, 2); // top at p.y - r
    EXPECT_EQ(list.size(), 1u);
    list.clear();
    mgr.GetBarrierList(list, Near({0, -3, 4}, 2), {0, -3, 4}, 2); // bottom at p.y + r
    EXPECT_TRUE(list.empty());
    // The list was just found empty, so it needs no clear. The wall is 5 - 3 = 2 away, and a
    // distance equal to the radius does not count as near.
    mgr.GetBarrierList(list, Near({0, 1, 3}, 2), {0, 1, 3}, 2); // exactly r in front
    EXPECT_TRUE(list.empty());
    // The wall ends at x = 8, so its nearest point is that end, 2 m off and within 2.5.
    mgr.GetBarrierList(list, Near({10, 1, 5}, 2.5f), {10, 1, 5}, 2.5f); // 2 past the wall's end
    ASSERT_EQ(list.size(), 1u);
    EXPECT_FLOAT_EQ(list[0].fDistanceToSq, 4.0f) << "measured from the end point";

    list.clear();
    mgr.GetBarrierList(list, Near({30, 1, 30}, 5), {30, 1, 30}, 5);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_FLOAT_EQ(list[0].fB.x0, 32.0f); // nearest first
    EXPECT_FLOAT_EQ(list[1].fB.z0, 34.0f); // then the two at 4 m in gathering order
    EXPECT_FLOAT_EQ(list[2].fB.z0, 26.0f);
    EXPECT_FLOAT_EQ(list[1].fDistanceToSq, 16.0f);
    EXPECT_EQ(list[0].fSurfaceRef, worldtest::Surface("grass"));
}

TEST_F(WorldHits, ATurnedInstanceListsTheTrianglesItsHeightQueryFinds)
{
    for (UMath::Vector3 p : {UMath::Vector3{-29, 3, -31}, UMath::Vector3{-32.5f, 3, -27}})
    {
        float height;
        ASSERT_TRUE(mgr.GetWorldHeightAtPoint(p, height, nullptr));
        WCollisionTriList tris;
        mgr.GetTriList(Near(p, 0.5f), p, 0.5f, tris);
        int containing = 0;
        for (const WCollisionTriBlock *block : tris)
        {
            for (const WCollisionTri &tri : *block)
            {
                // The list may also hold triangles that are near the point but not under it, so
                // these are filtered out in x and z. One has to remain: none would mean a
                // misplaced triangle, two a repeated one.
                if (!TriContainsXZ(p, tri.fPt0, tri.fPt1, tri.fPt2, 0))
                    continue;
                ++containing;
                UMath::Vector4 n;
                CalcCollisionFaceNormal(tri.fPt0, tri.fPt1, tri.fPt2, n);
                // The listed triangle's plane is evaluated at p, so the list and the height query
                // must agree on where the turned ramp lies in the world.
                EXPECT_NEAR(WWorldMath::GetPlaneY({n.x, n.y, n.z}, tri.fPt0, p), height, 1e-4f);
            }
        }
        EXPECT_EQ(containing, 1);
    }
}

TEST_F(WorldHits, ABoxObjectOverTwoCellsIsListedAndMetOnce)
{
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v3 = {10, 0, -25, 1}; // on the line between two cells
    // In a grid starting at -50 with 10 m cells, x = 10 is the border of columns 5 and 6. The
    // query reaches from 8.5 to 11.5 and so meets both cells, yet the object may be listed only
    // once.
    WCollisionAssets::Get().CreateObject({1, 1, 1}, m, false);
    WCollisionObjectList objects;
    mgr.GetObjectList(objects, {10, 1, -25}, 1.5f);
    ASSERT_EQ(objects.size(), 1u);

    Dynamics::Collision::Geometry box, body(UMath::Matrix4::kIdentity, {10.5f, 0.5f, -25}, {0.5f, 0.5f, 0.5f},
                                            Dynamics::Collision::Geometry::BOX, {0, 0, 0});
    // Start values that the builder has to overwrite: the velocity with zero for this resting
    // object, the surface with the object's own.
    UMath::Vector3 velocity = {1, 1, 1};
    CollisionSurface surface = {9, 9};
    int contacts = 0;
    for (const WCollisionObject *object : objects)
    {
        WCollisionMgr::BuildGeomFromWorldObb(*object, 1.0f / 60, box, velocity, surface);
        contacts += Dynamics::Collision::Geometry::FindIntersection(&body, &box, &body) ? 1 : 0;
    }
    EXPECT_EQ(contacts, 1);
    // The object stores the y of its base and the geometry that of its centre, one half-height of
    // 1 above.
    EXPECT_FLOAT_EQ(box.mPosition.y - objects[0]->fPosRadius.y, 1.0f);
    EXPECT_EQ(velocity.x, 0.0f);
    EXPECT_EQ(surface.fSurface, objects[0]->fSurface.fSurface);
}

namespace
{
// Holds copies, so a contact keeps the values it was reported with even after the body has been
// pushed further.
struct Contact
{
    Info info;
    UMath::Vector3 point;
};

// Keeps every contact; accepts them when told to.
class Recorder : public WCollisionMgr::ICollisionHandler
{
  public:
    explicit Recorder(bool accept) : mAccept(accept) {}
    // The contact is stored before the answer is given, so refused ones are counted too. The tests
    // pass the recorder itself as userdata to see that the pointer arrives unchanged.
    bool OnWCollide(const Info &info, const UMath::Vector3 &point, void *userdata) override
    {
        EXPECT_EQ(userdata, this);
        contacts.push_back({info, point});
        return mAccept;
    }
    std::vector<Contact> contacts;

  private:
    bool mAccept;
};

Dynamics::Collision::Geometry Box(UMath::Vector3 centre, UMath::Vector3 half, float tiltX = 0, float tiltZ = 0)
{
    // Rows: x tilted by tiltX in y, z by tiltZ in y, made orthonormal.
    UMath::Vector3 r0 = {1, tiltX, 0}, r2 = {0, tiltZ, 1}, r1;
    VU0_v3unit(r0, r0);
    // With both tilts set, r0 and r2 are not perpendicular. So y is made from the two and
    // normalised, and z is then remade from x and y; it has unit length already, because those are
    // perpendicular unit vectors.
    VU0_v3crossprod(r2, r0, r1);
    VU0_v3unit(r1, r1);
    VU0_v3crossprod(r0, r1, r2);
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v0 = {r0.x, r0.y, r0.z, 0};
    m.v1 = {r1.x, r1.y, r1.z, 0};
    m.v2 = {r2.x, r2.y, r2.z, 0};
    return Dynamics::Collision::Geometry(m, centre, half, Dynamics::Collision::Geometry::BOX, {0, 0, 0});
}

// Each sign picks a side along one of the box's own axes, and the corner is the centre plus sign
// times half size along all three. (-1, -1, 1) is thus a lower corner of a nearly upright box.
UMath::Vector3 CornerOf(const Dynamics::Collision::Geometry &g, float sx, float sy, float sz)
{
    float s[3] = {sx, sy, sz};
    UMath::Vector3 p = {g.mPosition.x, g.mPosition.y, g.mPosition.z};
    for (int i = 0; i < 3; ++i)
        p = {p.x + g.mNormal[i].x * s[i] * g.mDimension[i], p.y + g.mNormal[i].y * s[i] * g.mDimension[i],
             p.z + g.mNormal[i].z * s[i] * g.mDimension[i]};
    return p;
}
} // namespace

TEST_F(WorldHits, BarrierContactsHonourTheWallsSides)
{
    WCollisionBarrierList oneSided, twoSided;
    mgr.GetBarrierList(oneSided, Near({0, 1, 5}, 3), {0, 1, 5}, 3);
    mgr.GetBarrierList(twoSided, Near({-30, 1, 30}, 3), {-30, 1, 30}, 3);
    ASSERT_EQ(oneSided.size(), 1u);
    ASSERT_EQ(twoSided.size(), 1u);

    struct Case
    {
        const char *name;
        const WCollisionBarrierList *list;
        UMath::Vector3 centre;
        bool frontOnly, contact;
        float pushZ; // direction of the push
    } cases[] = {
        {"one-sided from the front", &oneSided, {0, 1, 4.6f}, false, true, -1},
        {"one-sided from behind", &oneSided, {0, 1, 5.4f}, false, false, 0},
        {"two-sided from behind", &twoSided, {-30, 1, 30.4f}, false, true, 1},
        {"two-sided from behind, front only", &twoSided, {-30, 1, 30.4f}, true, false, 0},
        {"two-sided from the front, front only", &twoSided, {-30, 1, 29.6f}, true, true, -1},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each cube reaches 0.1 m across its wall: 4.6 + 0.5 = 5.1 against the wall at z = 5. The
        // cases differ in the side the centre lies on and in frontOnly.
        Dynamics::Collision::Geometry body = Box(c.centre, {0.5f, 0.5f, 0.5f});
        // Without a handler the contact is reported but the body must stay where it is, since the
        // recorder's call after it expects the full 0.1 m again.
        EXPECT_EQ(mgr.Collide(body, c.list, nullptr, nullptr, c.frontOnly), c.contact);
        Recorder recorder(true);
        EXPECT_EQ(mgr.Collide(body, c.list, &recorder, &recorder, c.frontOnly), c.contact);
        ASSERT_EQ(recorder.contacts.size(), c.contact ? 1u : 0u);
        if (!c.contact)
            continue;
        const Info &info = recorder.contacts[0].info;
        EXPECT_EQ(info.fType, Info::kBarrier);
        EXPECT_NEAR(info.fNormal.w, 0.1f, 1e-4f); // 0.1 m into the wall
        EXPECT_NEAR(info.fCollidePt.w, 0.1f, 1e-4f);
        EXPECT_NEAR(info.fNormal.z, c.pushZ, 1e-5f);
        // The accepted push shifts the centre by the depth, in the first case from 4.6 to 4.5.
        EXPECT_NEAR(body.mPosition.z, c.centre.z + c.pushZ * 0.1f, 1e-4f); // moved out
    }
    Dynamics::Collision::Geometry body = Box({0, 1, 4.6f}, {0.5f, 0.5f, 0.5f});
    WCollisionBarrierList empty;
    // This cube would touch the wall, so the result depends on the list alone: empty and null both
    // mean no contact.
    EXPECT_FALSE(mgr.Collide(body, &empty, nullptr, nullptr, false));
    EXPECT_FALSE(mgr.Collide(body, static_cast<const WCollisionBarrierList *>(nullptr), nullptr, nullptr, false));
}

TEST_F(WorldHits, LaterDiagonalsAreTestedWhereTheAcceptedPushesLeftTheBody)
{
    const WCollisionInstanceCacheList &instances = Near({0, 0, 0}, 3);
    // Lower corners 6, 4, 2 and 8 cm into the ground for the four diagonals in turn.
    Dynamics::Collision::Geometry body = Box({0, 0.45f, 0}, {1, 0.5f, 1}, -0.01f, -0.02f);
    // Taken before the collisions, because accepted contacts move the body. A lower corner's y is
    // about 0.45 - 0.5 - 0.01 * sx - 0.02 * sz, which gives -0.06 for the first and -0.08 for the
    // last.
    UMath::Vector3 lower[4] = {CornerOf(body, -1, -1, 1), CornerOf(body, 1, -1, -1), CornerOf(body, -1, -1, -1),
                               CornerOf(body, 1, -1, 1)};

    // Refusing goes first: it leaves the body in place, so all four corners are met at their
    // original depths and the accepting run starts from the same pose.
    Recorder refusing(false);
    EXPECT_TRUE(mgr.Collide(body, &instances, &refusing, &refusing));
    ASSERT_EQ(refusing.contacts.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const Contact &c = refusing.contacts[i];
        EXPECT_EQ(c.info.fType, Info::kFace);
        EXPECT_NEAR(c.point.y, lower[i].y, 1e-5f);
        EXPECT_NEAR(c.info.fNormal.y, 0.9999f, 1e-5f); // out of the ground
        EXPECT_NEAR(c.info.fNormal.w, -lower[i].y * 0.9999f, 1e-4f);
    }

    // Accepted: the first push lifts the second and third lower corners clear; the fourth is
    // tested displaced by the sum of the pushes before it.
    Recorder accepting(true);
    // The first push of about 0.06 clears the corners that are 0.04 and 0.02 deep and leaves the
    // last one 0.08 - 0.06 = 0.02 deep, hence two contacts.
    EXPECT_TRUE(mgr.Collide(body, &instances, &accepting, &accepting));
    ASSERT_EQ(accepting.contacts.size(), 2u);
    // fNormal.w is the depth along the normal; multiplied by the normal's y it gives the height
    // gained.
    float push = accepting.contacts[0].info.fNormal.w * accepting.contacts[0].info.fNormal.y;
    EXPECT_NEAR(accepting.contacts[1].point.y, lower[3].y + push, 1e-5f);
    EXPECT_NEAR(accepting.contacts[1].point.x, lower[3].x, 1e-5f);
    EXPECT_NEAR(accepting.contacts[1].info.fNormal.w, (-lower[3].y - push) * 0.9999f, 1e-4f);
    EXPECT_FALSE(mgr.Collide(body, static_cast<const WCollisionInstanceCacheList *>(nullptr), nullptr, nullptr));
    WCollisionInstanceCacheList none;
    EXPECT_FALSE(mgr.Collide(body, &none, nullptr, nullptr));
}

// The streamer moves section memory with its packs; the world's tree stays where the region loaded it.
TEST_F(WorldHits, MovedPacksStillAnswerAndTheWorldChunkIsNeverMoved)
{
    const UMath::Vector3 onRamp = {-29, 3, -31};
    float before = 0.0f;
    ASSERT_TRUE(mgr.GetWorldHeightAtPoint(onRamp, before, nullptr));

    UBlock elsewhere(std::vector<uint8_t>(world->Size() + 32, 0));
    // The destination comes first. A refused move must leave no movement offset behind, and both
    // the world and its pack have to stay usable.
    EXPECT_FALSE(MoveChunks(Chunk(elsewhere), Chunk(*world), static_cast<int>(world->Size()), "region"));
    EXPECT_EQ(ChunkMovementOffset, 0);
    ASSERT_TRUE(WWorld::Get()->IsValid());
    ASSERT_NE(WCollisionAssets::GetPack(1), nullptr);

    auto moved = std::make_unique<UBlock>(std::vector<uint8_t>(packs[0]->Size(), 0));
    ASSERT_TRUE(MoveChunks(Chunk(*moved), Chunk(*packs[0]), static_cast<int>(packs[0]->Size()), "section"));
    // The assignment frees the old block, so it has to wait until the move is done. From here on
    // the queries can rely on the new memory only, and tear-down unloads the pack from it.
    packs[0] = std::move(moved);
    const WCollisionPack *pack = WCollisionAssets::GetPack(1);
    ASSERT_NE(pack, nullptr);
    const unsigned char *header = reinterpret_cast<const unsigned char *>(pack->Header());
    // The header must lie inside the new block, which shows that the registered pack was
    // redirected and not just copied.
    EXPECT_GE(header, packs[0]->Data());
    EXPECT_LT(header, packs[0]->Data() + packs[0]->Size());
    float after = 0.0f;
    ASSERT_TRUE(mgr.GetWorldHeightAtPoint(onRamp, after, nullptr));
    EXPECT_FLOAT_EQ(after, before);
    // Two answers of 0 would pass the comparison above, so the ramp's height must also be
    // positive.
    EXPECT_GT(after, 0.0f);
}
