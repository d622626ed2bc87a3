// The effect, explosion, fragment and smackable events at a model's named points: where effects
// play and which way they point, where explosions start, how fragments break off and when a prop
// wakes as a smackable.
#include "attrib/attrib_key.h"
#include "base/string_hash.h"
#include "events/body_events.h"
#include "events/event_catalogue.h"
#include "main/event_queue.h"
#include "physics/bounds_loader.h"
#include "physics/collision_bounds.h"
#include "physics/explosion.h"
#include "physics/smackable.h"
#include "physics/world_conn_body.h"
#include "sim/sim_connections.h"
#include "sim/sim_fakes.h"
#include "support/bounds_writer.h"
#include "support/model_fake.h"
#include "support/udata_writer.h"
#include "support/vault_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
using testsupport::ModelFake;

// Absorbs rounding from the 0.7071068 quaternion and the matrix products, yet stays far below the
// smallest length told apart here, 0.25.
constexpr float kTolerance = 1e-3f;

void ExpectNear(const UMath::Vector3 &v, float x, float y, float z, const char *what)
{
    EXPECT_NEAR(v.x, x, kTolerance) << what;
    EXPECT_NEAR(v.y, y, kTolerance) << what;
    EXPECT_NEAR(v.z, z, kTolerance) << what;
}

// Rows of a quarter turn about z: x becomes y, y becomes -x.
UMath::Matrix4 TiltedAt(float x, float y, float z)
{
    // A point p maps to p.x * v0 + p.y * v1 + p.z * v2 + v3. With the translation (10, 0, 0), the
    // point (0, 2, 0) becomes 2 * (-1, 0, 0) + (10, 0, 0) = (8, 0, 0). Row v2 keeps its identity
    // value, so z directions pass through unchanged.
    UMath::Matrix4 m = UMath::Matrix4::kIdentity;
    m.v0 = {0.0f, 1.0f, 0.0f, 0.0f};
    m.v1 = {-1.0f, 0.0f, 0.0f, 0.0f};
    m.v3 = {x, y, z, 1.0f};
    return m;
}

// What the simulation-object factory was asked to make, and the objects it gives.
struct ExplosionMade
{
    UMath::Vector3 fPosition;
    HMODEL__ *fSource;
    bool fEffectSource, fDamage;
    unsigned int fTargets;
};
// The factories call plain functions that have no fixture to write to, so the records live at file
// level and SetUp must empty them before each test.
std::vector<ExplosionMade> gExplosions;
struct SmackableMade
{
    UMath::Matrix4 matrix;
    bool virgin;
    IModel *scenery;
    bool simple;
};
std::vector<SmackableMade> gSmackables;
// What MakeSmackable hands back. Null plays a factory that refuses; FragmentTest points it at its
// own body after the base SetUp has reset it.
ISimable *gSmackableResult = nullptr;
std::vector<WorldConn::Pkt_Body_Send> gPlaced;

ISimable *MakeExplosion(Sim::Param param)
{
    // The cast below is unchecked, so the type has to be compared first; a parameter block of
    // another type gives null and leaves no record.
    if (param.mType != ExplosionParams::TypeName())
        return nullptr;
    const auto &p = *static_cast<const ExplosionParams *>(param.mData);
    // The values are copied, so the record does not depend on how long the parameter block lives.
    // Only fSource stays a handle, kept to be compared.
    gExplosions.push_back({p.fPosition, p.fSource, p.fEffectSource, p.fDamage, p.fTargets});
    // No object is needed: the tests look at the request alone.
    return nullptr;
}
ISimable *MakeSmackable(Sim::Param param)
{
    if (param.mType != SmackableParams::TypeName())
        return nullptr;
    const auto &p = *static_cast<const SmackableParams *>(param.mData);
    gSmackables.push_back({p.fMatrix, p.fVirginSpawn, p.fScenery, p.fSimplePhysics});
    return gSmackableResult;
}
int PlaceBody(Sim::Packet *packet)
{
    // The cast rests on this function being registered under the name "World_UpdateBody" only. The
    // packet is copied because the tests read it after the events have run.
    gPlaced.push_back(*static_cast<WorldConn::Pkt_Body_Send *>(packet));
    return 1;
}

// A body that may be jointed: counts the joint's requests for its bounds (none given, so no joint
// is built) and keeps the velocities it is given.
class Jointable : public UTL::COM::Object,
                  public simtest::FakeISimable,
                  public simtest::FakeIRigidBody,
                  public CollisionGeometry::IBoundable
{
  public:
    // The 3 equals the number of interface bases that are given this object; a further interface
    // would need the count raised with it.
    explicit Jointable(bool player = false)
        : UTL::COM::Object(3), FakeISimable(this), FakeIRigidBody(this), IBoundable(this), mPlayer(player)
    {
    }
    bool IsPlayer() const override { return mPlayer; }
    // The object is its own rigid body, so velocities set through the interface end up in linear
    // and angular, where the tests read them.
    IRigidBody *GetRigidBody() override { return this; }
    const IRigidBody *GetRigidBody() const override { return this; }
    void SetLinearVelocity(const UMath::Vector3 &v) override { linear = v; }
    void SetAngularVelocity(const UMath::Vector3 &v) override { angular = v; }
    const CollisionGeometry::Bounds *GetGeometryNode() const override
    {
        ++jointRequests;
        return nullptr;
    }
    bool AddCollisionPrimitive(UCrc32, const UMath::Vector3 &, float, const UMath::Vector3 &, const SimSurface &,
                               const UMath::Vector4 &, CollisionGeometry::BoundFlags) override
    {
        return false;
    }
    bool AddCollisionMesh(UCrc32, const UMath::Vector4 *, unsigned int, const SimSurface &,
                          CollisionGeometry::BoundFlags, bool) override
    {
        return false;
    }
    // Mutable because the bounds getter that counts is const.
    mutable int jointRequests = 0;
    UMath::Vector3 linear{}, angular{};

  private:
    bool mPlayer;
};

class ObjectEffectEventsTest : public ::testing::Test
{
  protected:
    using Factory = UTL::COM::Factory<Sim::Param, ISimable, UCrc32>;
    using SendFactory = UTL::COM::Factory<Sim::Packet *, int, UCrc32>;

    // The vault must be loaded before the "sparks" lookup, and the bounds before the geometry
    // lookups. A failed ASSERT leaves SetUp early but TearDown still runs, so TearDown must cope
    // with members that were never filled.
    void SetUp() override
    {
        EventManager::Init();
        gExplosions.clear();
        gSmackables.clear();
        gPlaced.clear();
        gSmackableResult = nullptr;

        testsupport::VaultSchema schema;
        schema.AddCommonTypes();
        schema.Class("effects").Field("NAME", "int");
        testsupport::VaultDesc db("db");
        db.ExportDatabase().ExportClass("effects");
        db.Collection("effects", "sparks").Set("NAME", 1);
        mVault = std::make_unique<testsupport::PackLoader>(testsupport::BuildVaultPack(schema, {db}));
        ASSERT_NE(mVault->Load("db"), nullptr);
        // Kept as the reference pointer: tests compare it with the effect that was played or sent,
        // which proves that the name was resolved to this very collection.
        mSparks = Attrib::FindCollection(stringhash32("effects"), Attrib::StringToKey("sparks"));
        ASSERT_NE(mSparks, nullptr);

        // The crate's nozzle stands 2 m up its y axis and points along its z axis (a quarter turn
        // about x); the lid's own bounds place it 1 m along x of its parent.
        testsupport::BoundsNode root = testsupport::BoundsBox("ROOT", {1, 1, 1}, {0, 0, 0}, 0);
        testsupport::BoundsNode nozzle = testsupport::BoundsBox("NOZZLE", {0.1f, 0.1f, 0.1f}, {0, 2, 0}, 0);
        // Components are x, y, z, w. Sine and cosine of 45 degrees make a 90 degree turn, which
        // carries the y direction onto z. It is set before the node is added to the root, as
        // push_back stores a copy.
        nozzle.orientation = {0.7071068f, 0.0f, 0.0f, 0.7071068f};
        root.children.push_back(nozzle);
        testsupport::BoundsNode lid = testsupport::BoundsBox("LIDROOT", {1, 0.1f, 1}, {1, 0, 0}, 0);
        testsupport::BoundsWriter writer;
        writer.Add({"crate", {root}, {}}).Add({"lid", {lid}, {}});
        // The fixture owns the chunk's memory, because TearDown passes the same chunk to
        // UnloaderBounds.
        mBounds = std::make_unique<testsupport::UBlock>(writer.Chunk());
        ASSERT_EQ(LoaderBounds(BoundsChunk()), 1);
        crate.geometry = CollisionGeometry::Lookup(UCrc32("crate"))->GetRoot();
        lidModel.geometry = CollisionGeometry::Lookup(UCrc32("lid"))->GetRoot();
    }
    void TearDown() override
    {
        // Events a test left queued run here, while the bounds and the vault they may need are
        // still loaded.
        EventManager::RunEvents();
        // Null when SetUp stopped at one of the vault assertions; BoundsChunk would then
        // dereference a null pointer.
        if (mBounds != nullptr)
            UnloaderBounds(BoundsChunk());
        mVault.reset();
    }
    bChunk *BoundsChunk() { return reinterpret_cast<bChunk *>(mBounds->Data()); }

    // An effect of "sparks" on the crate.
    void Play(UCrc32 point, float intensity, UCrc32 id, bool tracking, bool allowHidden = false)
    {
        // The pointer is not kept: construction hands the event to the EventManager, and the
        // effect shows up once RunEvents has run.
        new EPlayObjectEffect("sparks", point, intensity, id, tracking ? 1u : 0u, allowHidden ? 1u : 0u, crate.Handle(),
                              UMath::Vector4{});
        EventManager::RunEvents();
    }

    // As fixture members these are built anew for each test, and requests under the three names
    // then reach the recording functions above.
    Factory::Prototype explosions{UCrc32("Explosion"), &MakeExplosion};
    Factory::Prototype smackables{UCrc32("Smackable"), &MakeSmackable};
    SendFactory::Prototype bodies{UCrc32("World_UpdateBody"), &PlaceBody};
    ModelFake crate, lidModel;
    const Attrib::Collection *mSparks = nullptr;

  private:
    std::unique_ptr<testsupport::PackLoader> mVault;
    std::unique_ptr<testsupport::UBlock> mBounds;
};
} // namespace

TEST_F(ObjectEffectEventsTest, IntensityIsClampedIntoTheDirectionsLength)
{
    // Each pair is the intensity given and the length expected: 2.5 is cut to 1, -1 is raised to
    // 0, and 0.25 lies in range and stays.
    const float cases[][2] = {{2.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}};
    for (const auto &c : cases)
    {
        // Without this the second case would find two entries, and index 0 would still be the
        // first case's.
        crate.played.clear();
        Play(UCrc32(), c[0], UCrc32("fx"), false);
        ASSERT_EQ(crate.played.size(), 1u) << c[0];
        ExpectNear(crate.played[0].direction, 0.0f, c[1], 0.0f, "direction");
    }
}

TEST_F(ObjectEffectEventsTest, APointlessEffectOnATiltedModelPointsUpTheWorld)
{
    crate.transform = TiltedAt(5.0f, 6.0f, 7.0f);
    // Must exist before Play to catch the packet. An effect with a default id goes out over the
    // connection, while one with the id "fx" is played on the model and lands in crate.played.
    simtest::ConnectionLog sent;
    Play(UCrc32(), 1.0f, UCrc32(), false);
    ASSERT_EQ(sent.sent.size(), 1u);
    ExpectNear(sent.sent[0].mPosition, 5.0f, 6.0f, 7.0f, "one-shot position");
    // The crate's own y axis points along -x here, so (0, 1, 0) shows that the world's up was used
    // and not the model's.
    ExpectNear(sent.sent[0].mMagnitude, 0.0f, 1.0f, 0.0f, "one-shot direction");
    EXPECT_EQ(sent.sent[0].mEffectGroup, mSparks);

    // A tracked effect is kept in the model's frame: turned back by the model it points up again.
    Play(UCrc32(), 1.0f, UCrc32("fx"), true);
    ASSERT_EQ(crate.played.size(), 1u);
    const ModelFake::Played &p = crate.played[0];
    EXPECT_TRUE(p.tracking);
    UMath::Vector3 position, direction;
    // The position takes the whole transform, the direction only its rotation; adding the
    // translation (5, 6, 7) would spoil it. The stored direction is the crate's x axis, (1, 0, 0),
    // which row v0 turns into (0, 1, 0).
    VU0_MATRIX4_vect3mult(p.position, crate.transform, position);
    VU0_MATRIX3x4_vect3mult(p.direction, crate.transform, direction);
    ExpectNear(position, 5.0f, 6.0f, 7.0f, "tracked position");
    ExpectNear(direction, 0.0f, 1.0f, 0.0f, "tracked direction");
}

TEST_F(ObjectEffectEventsTest, ANamedPointPlacesAndAimsTheEffect)
{
    crate.transform = TiltedAt(10.0f, 0.0f, 0.0f);
    Play(UCrc32("NOZZLE"), 0.5f, UCrc32("fx"), false);
    ASSERT_EQ(crate.played.size(), 1u);
    // The pivot (0, 2, 0) of the tilted crate lies along -x; its z aim stays z.
    ExpectNear(crate.played[0].position, 8.0f, 0.0f, 0.0f, "position");
    // The nozzle's quarter turn takes up (0, 1, 0) to z, the crate's turn about z leaves that
    // alone, and the intensity 0.5 becomes the length.
    ExpectNear(crate.played[0].direction, 0.0f, 0.0f, 0.5f, "direction");
    EXPECT_EQ(crate.played[0].effect, mSparks);
}

TEST_F(ObjectEffectEventsTest, NothingPlaysWithoutTheEffectThePointOrAVisibleModel)
{
    Play(UCrc32("SPOUT"), 1.0f, UCrc32("fx"), false); // no such point: not even at the model
    // No collection is called "smoke", and the next event has no name at all; both must be dropped
    // without stopping the drain.
    new EPlayObjectEffect("smoke", UCrc32(), 1.0f, UCrc32("fx"), 0u, 0u, crate.Handle(), UMath::Vector4{});
    new EPlayObjectEffect(nullptr, UCrc32(), 1.0f, UCrc32("fx"), 0u, 0u, crate.Handle(), UMath::Vector4{});
    EventManager::RunEvents();
    crate.hidden = true;
    Play(UCrc32(), 1.0f, UCrc32("fx"), false);
    EXPECT_TRUE(crate.played.empty());
    // Nothing has been played so far, so the single entry can only come from this call, where
    // hiding is the same as before and just the last flag differs.
    Play(UCrc32(), 1.0f, UCrc32("fx"), false, true);
    EXPECT_EQ(crate.played.size(), 1u) << "a hidden model may be allowed";
}

TEST_F(ObjectEffectEventsTest, AnExplosionStartsAtTheNamedPointWithItsTargets)
{
    crate.At(10.0f, 0.0f, 0.0f);
    // Lifetime is the growth in radius over the speed: (10 - 0) / 100 = 0.1 s here. The fourth
    // event takes (10 - 0) / 0.25 = 40 s and the fifth grows by 10 - 10 = 0; neither starts, nor
    // does the one at the unknown point "SPOUT".
    new ESpawnExplosion(UCrc32("NOZZLE"), 100.0f, 10.0f, 0.0f, 1u, 0u, 1u, 0u, 1u, crate.Handle());
    new ESpawnExplosion(UCrc32(), 100.0f, 10.0f, 0.0f, 0u, 1u, 0u, 0u, 0u, crate.Handle());
    new ESpawnExplosion(UCrc32("SPOUT"), 100.0f, 10.0f, 0.0f, 0u, 0u, 0u, 0u, 0u, crate.Handle());
    new ESpawnExplosion(UCrc32(), 0.25f, 10.0f, 0.0f, 0u, 0u, 0u, 0u, 0u, crate.Handle());   // 40 s
    new ESpawnExplosion(UCrc32(), 100.0f, 10.0f, 10.0f, 0u, 0u, 0u, 0u, 0u, crate.Handle()); // no growth
    EventManager::RunEvents();
    // Two of the five requests remain, in the order they were queued: the nozzle's first, then the
    // model's.
    ASSERT_EQ(gExplosions.size(), 2u);
    const ExplosionMade &atNozzle = gExplosions[0];
    ExpectNear(atNozzle.fPosition, 10.0f, 2.0f, 0.0f, "at the nozzle");
    EXPECT_EQ(atNozzle.fTargets, 6u);
    EXPECT_TRUE(atNozzle.fEffectSource);
    EXPECT_FALSE(atNozzle.fDamage);
    EXPECT_EQ(atNozzle.fSource, crate.GetInstanceHandle());
    ExpectNear(gExplosions[1].fPosition, 10.0f, 0.0f, 0.0f, "at the model");
    EXPECT_EQ(gExplosions[1].fTargets, 3u);
    EXPECT_TRUE(gExplosions[1].fDamage);
}

namespace
{
class FragmentTest : public ObjectEffectEventsTest
{
  protected:
    void SetUp() override
    {
        ObjectEffectEventsTest::SetUp();
        crate.visibleParts.insert(UCrc32("LID").GetValue());
        crate.spawn = &lidModel;
        // Reset first, because only rows v0 and v2 are rewritten. Together they take x to -z and z
        // to x.
        crate.transform = UMath::Matrix4::kIdentity;
        crate.transform.v0 = {0.0f, 0.0f, -1.0f, 0.0f}; // a quarter turn about y
        crate.transform.v2 = {1.0f, 0.0f, 0.0f, 0.0f};
        crate.At(10.0f, 0.0f, 0.0f);
        lidModel.worldID = 77;
        // Has to follow the base SetUp, which sets the result to null.
        gSmackableResult = &fragment;
    }

    // The lid breaks off: (physics, allow dupes, hide part, hide parent), joint "HINGE", half the
    // velocity inherited.
    void Break(bool physics, bool dupes = false, bool hidePart = false, bool hideParent = false, float inherit = 0.5f)
    {
        // The event takes the hide-parent flag before the hide-part flag, the reverse of this
        // helper, and a flag that switches physics off, hence the inverted test. The last two
        // vectors are the linear and angular velocity: (2, 0, 0) and (0, 4, 0) at the default
        // share 0.5 give (1, 0, 0) and (0, 2, 0).
        new ESpawnFragment(UCrc32("LID"), UCrc32("lid"), UCrc32(), UCrc32("HINGE"), dupes ? 1u : 0u, inherit,
                           hideParent ? 1u : 0u, hidePart ? 1u : 0u, 0u, physics ? 0u : 1u, 0u, crate.Handle(),
                           UMath::Vector4{2.0f, 0.0f, 0.0f, 0.0f}, UMath::Vector4{0.0f, 4.0f, 0.0f, 0.0f});
        EventManager::RunEvents();
    }

    Jointable fragment;
};
} // namespace

TEST_F(FragmentTest, AFragmentIsPlacedInItsParentAndInheritsItsMotion)
{
    Jointable owner;
    crate.simable = &owner;
    Break(true, false, true, true);
    ASSERT_EQ(gSmackables.size(), 1u);
    const SmackableMade &made = gSmackables[0];
    // The lid's place (1, 0, 0) in the turned crate: along -z from the crate's origin.
    ExpectNear({made.matrix.v3.x, made.matrix.v3.y, made.matrix.v3.z}, 10.0f, 0.0f, -1.0f, "placed");
    ExpectNear({made.matrix.v0.x, made.matrix.v0.y, made.matrix.v0.z}, 0.0f, 0.0f, -1.0f, "turned");
    EXPECT_EQ(made.scenery, &lidModel);
    EXPECT_FALSE(made.virgin);
    ExpectNear(fragment.linear, 1.0f, 0.0f, 0.0f, "linear");
    ExpectNear(fragment.angular, 0.0f, 2.0f, 0.0f, "angular");
    // The counts are summed because a body that returns no bounds can end the attempt before the
    // other is asked, and the test does not fix which comes first.
    EXPECT_GT(fragment.jointRequests + owner.jointRequests, 0) << "a joint was asked for";
    char lid[16];
    std::snprintf(lid, sizeof(lid), "%08X", UCrc32("LID").GetValue());
    // The order is part of the check: the child is spawned before the part and then the whole
    // parent are hidden.
    EXPECT_EQ(crate.log, (std::vector<std::string>{std::string("SpawnModel ") + lid, std::string("HidePart ") + lid,
                                                   "HideModel"}));
}

TEST_F(FragmentTest, AFragmentThatInheritsNothingKeepsItsOwnMotion)
{
    // Starting from motion that is not zero tells "left alone" from "overwritten with zero times
    // the parent's velocity".
    fragment.linear = {3.0f, 0.0f, 0.0f};
    fragment.angular = {0.0f, 0.0f, 1.0f};
    Break(true, false, false, false, 0.0f);
    ASSERT_EQ(gSmackables.size(), 1u);
    ExpectNear(fragment.linear, 3.0f, 0.0f, 0.0f, "linear");
    ExpectNear(fragment.angular, 0.0f, 0.0f, 1.0f, "angular");
}

TEST_F(FragmentTest, ASecondFragmentOfAPartNeedsDupesAllowed)
{
    Break(true);
    // Nothing is cleared after the first break, so the lid already spawned still counts and this
    // one is refused.
    Break(true);
    EXPECT_EQ(gSmackables.size(), 1u);
    Break(true, true);
    EXPECT_EQ(gSmackables.size(), 2u);
}

TEST_F(FragmentTest, APlayersFragmentIsMadeButNeverJointed)
{
    Jointable player(true);
    crate.simable = &player;
    Break(true);
    ASSERT_EQ(gSmackables.size(), 1u);
    // Without the player flag the same break asks for bounds at least once, so zero requests means
    // the joint was never tried.
    EXPECT_EQ(fragment.jointRequests + player.jointRequests, 0);
}

TEST_F(FragmentTest, WithoutPhysicsTheBodyIsPlacedOnceAndAFailedSmackableIsReleasedFirst)
{
    Break(false, false, true);
    ASSERT_EQ(gPlaced.size(), 1u);
    // The packet carries the lid's own world ID, not the crate's.
    EXPECT_EQ(gPlaced[0].mID, 77u);
    EXPECT_NEAR(gPlaced[0].mMatrix.v3.z, -1.0f, kTolerance);
    EXPECT_TRUE(gSmackables.empty());

    // The factory refuses: the child goes before any part is hidden.
    crate.children.clear();
    // With the children cleared, the next break is not refused as a duplicate; with the log
    // cleared, the count below covers that break alone.
    crate.log.clear();
    gSmackableResult = nullptr;
    Break(true, false, true);
    EXPECT_EQ(lidModel.log, std::vector<std::string>{"ReleaseModel"});
    // Hiding the part was requested, yet no HidePart entry follows the spawn, so the crate keeps
    // its lid when the fragment fails.
    EXPECT_EQ(crate.log.size(), 1u) << "only the spawn";
}

TEST_F(ObjectEffectEventsTest, ASmackableSetOffByItselfSpawnsNothing)
{
    ModelFake prop;
    prop.worldID = 5;
    class Toucher : public UTL::COM::Object, public simtest::FakeISimable
    {
      public:
        explicit Toucher(unsigned int id) : UTL::COM::Object(1), FakeISimable(this), mID(id) {}
        unsigned int GetWorldID() const override { return mID; }
        unsigned int Handle() const
        {
            return static_cast<unsigned int>(reinterpret_cast<uintptr_t>(GetInstanceHandle()));
        }

      private:
        unsigned int mID;
    };
    // The first shares world ID 5 with the prop and so counts as the prop itself; the second has
    // 6.
    Toucher itself(5), car(6);
    const UMath::Vector4 upright = {0.0f, 0.0f, 0.0f, 1.0f};
    new ESpawnSmackable(UMath::Vector3{1, 2, 3}, prop.Handle(), upright, true, nullptr, itself.Handle());
    EventManager::RunEvents();
    EXPECT_TRUE(gSmackables.empty());
    // Only the toucher differs from the first request, so the matching ID must be what stopped
    // that one.
    new ESpawnSmackable(UMath::Vector3{1, 2, 3}, prop.Handle(), upright, true, nullptr, car.Handle());
    EventManager::RunEvents();
    ASSERT_EQ(gSmackables.size(), 1u);
    EXPECT_EQ(gSmackables[0].scenery, &prop);
    EXPECT_TRUE(gSmackables[0].virgin);
    // Compared exactly: the identity rotation leaves the position as given, and 2 has an exact
    // float value.
    EXPECT_EQ(gSmackables[0].matrix.v3.y, 2.0f);
}
