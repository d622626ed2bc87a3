#pragma once
// Rigid bodies in a loaded world, for tests and benchmarks: the world chunk and one collision pack
// fed to the chunk loaders (undone in the destructor), the standard scenery of a ground patch with
// a ramp and two walls, and a listener that keeps every collision record of the bodies it hears.
//
//   rbtest::RigidBodyWorld world(...);
//   world.sim.Init();
//   rbtest::LoadedWorld scenery(rbtest::GroundPatch());   // after the vault, before the bodies
//   rbtest::RecordLog log;
//   log.Listen(body);
//   RigidBody::Update(1.0f / 60.0f);
//   log.Drain();                                          // the step's ECollision events run
#include "base/chunk.h"
#include "main/event_queue.h"
#include "physics/rigid_body.h"
#include "sim/icollision_listener.h"
#include "sim/sim_collision.h"
#include "support/udata_writer.h"
#include "support/world_writer.h"
#include "track/scenery_group.h"
#include "track/track_obb.h"
#include "world/wcollision_assets.h"
#include "world/wgrid.h"
#include "world/wworld.h"

#include <cstring>
#include <memory>
#include <vector>

namespace rbtest
{
// The world chunk and its pack, loaded while this lives.
class LoadedWorld
{
  public:
    LoadedWorld(const testsupport::WorldDesc &world, const testsupport::PackDesc &pack)
    {
        WWorld::Init();
        mWorld = std::make_unique<testsupport::UBlock>(world.Chunk());
        mPack = std::make_unique<testsupport::UBlock>(pack.Chunk());
        mWorldTaken = Loader(0x3B800, false)(Chunk(*mWorld)) == 1;
        mPackTaken = mWorldTaken && Loader(0x3B801, false)(Chunk(*mPack)) == 1;
    }
    ~LoadedWorld()
    {
        if (mPackTaken)
            Loader(0x3B801, true)(Chunk(*mPack));
        if (mWorldTaken)
        {
            WWorld::Get()->Close();
            Loader(0x3B800, true)(Chunk(*mWorld));
        }
        if (WCollisionAssets::Exists())
            WCollisionAssets::Shutdown();
        std::memset(SceneryGroupEnabledTable, 0, sizeof(SceneryGroupEnabledTable));
        SetTrackOBBs(nullptr, 0);
    }
    LoadedWorld(const LoadedWorld &) = delete;
    LoadedWorld &operator=(const LoadedWorld &) = delete;

    bool IsLoaded() const { return mWorldTaken && mPackTaken; }

  private:
    static bChunkLoader::Function Loader(uint32_t id, bool unload)
    {
        bChunkLoader *loader = bChunkLoader::FindLoader(id);
        return unload ? loader->GetUnloaderFunction() : loader->GetLoaderFunction();
    }
    static bChunk *Chunk(testsupport::UBlock &block) { return reinterpret_cast<bChunk *>(block.Data()); }

    std::unique_ptr<testsupport::UBlock> mWorld, mPack;
    bool mWorldTaken = false, mPackTaken = false;
};

// The standard scenery (section 1, 10 m cells over 100 m x 100 m, every cell with a node so that
// box objects can be filed): flat ground of "asphalt" at y 0 over x and z -20..20; an "ice" ramp
// over x -18..-10, z -4..4, falling from 3 m at x -18 to the ground at x -10; a two-sided wall
// along x 12 (z -10..10) and a one-sided wall along z -12 (x -10..10) facing the patch (+z), both
// 3 m high. With a deck: a flat "asphalt" deck at y 2.5 over x 22..30, z -4..4 as well, beyond the
// ground.
struct Scenery
{
    testsupport::WorldDesc world{-50.0f, -50.0f, 10.0f, 10, 10};
    testsupport::PackDesc pack{1};
};

inline Scenery GroundPatch(bool withDeck = false)
{
    using namespace testsupport;
    Scenery scenery;
    ArticleDesc ground;
    ground.strips = {GroundStrip(-20, -20, 20, 20, 0.0f, 8)};
    ground.barriers = {TwoSidedWall({12, 0, -10}, {12, 0, 10}, 3), OneSidedWall({10, 0, -12}, {-10, 0, -12}, 3)};
    ground.surfaces = {"asphalt"};
    ArticleDesc ramp;
    ramp.strips = {RampStrip(-4, -4, 4, 4, 3.0f, 0.0f, 4)};
    ramp.surfaces = {"ice"};
    InstanceDesc at;
    at.article = scenery.pack.Article(ground);
    scenery.pack.Instance(at);
    at.article = scenery.pack.Article(ramp);
    at.position = {-14.0f, 0.0f, 0.0f};
    scenery.pack.Instance(at);
    if (withDeck)
    {
        ArticleDesc deck;
        deck.strips = {GroundStrip(22, -4, 30, 4, 2.5f, 2)};
        deck.surfaces = {"asphalt"};
        at.article = scenery.pack.Article(deck);
        at.position = {0.0f, 0.0f, 0.0f};
        scenery.pack.Instance(at);
    }
    for (uint32_t cell = 0; cell < 100; ++cell)
        scenery.world.File(cell, WGrid_kRoadSegment, cell);
    scenery.world.FileInstances(scenery.pack);
    return scenery;
}

// Keeps the collision records of the bodies it listens to, in the order the dispatch hands them on.
class RecordLog : public Sim::Collision::IListener
{
  public:
    ~RecordLog() { Sim::Collision::RemoveListener(this); }
    void OnCollision(const Sim::Collision::Info &info) override { records.push_back(info); }
    void Listen(RigidBody *body)
    {
        Sim::Collision::AddListener(this, body->Behavior::GetOwner()->GetInstanceHandle(), "log");
    }
    // Runs the queued events, so that their records reach the listeners.
    static void Drain() { EventManager::RunEvents(); }
    // Only records of this type.
    std::vector<Sim::Collision::Info> OfType(Sim::Collision::Info::CollisionType type) const
    {
        std::vector<Sim::Collision::Info> out;
        for (const Sim::Collision::Info &info : records)
            if (info.Type() == type)
                out.push_back(info);
        return out;
    }

    std::vector<Sim::Collision::Info> records;
};
} // namespace rbtest
