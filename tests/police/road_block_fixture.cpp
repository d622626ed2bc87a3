/*
 * Sets up and takes down the world that the road-block tests run in. Start saves the globals it
 * changes, then makes the scenario, props, message handlers, cop manager, chased car and pursuit
 * in that order, since the later ones lean on the earlier. What the road blocks send lands in
 * gHeard, and the block itself comes back through the pursuit's roadBlock pointer. TearDown works
 * on whatever Start got made, so it also serves a Start that an assertion cut short.
 */
#include "police/road_block_fixture.h"

#include "ai/iperpetrator.h"
#include "attrib/attrib_key.h"
#include "base/message.h"
#include "base/message_system.h"
#include "gameplay/gmessages.h"
#include "main/event_queue.h"
#include "physics/irigidbody.h"
#include "physics/pvehicle.h"
#include "police/icop_mgr.h"
#include "police/iroad_block.h"
#include "sim/isimable.h"
#include "support/road_block_props.h"

namespace roadblocktest
{
// Global because the handlers below are plain functions with no fixture to write into.
Heard gHeard;

namespace
{
const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};

void OnDodged(const MReqRoadBlock &message)
{
    gHeard.dodged.push_back(message.GetData());
}
void OnPosition(const MReqRoadBlock &message)
{
    gHeard.positions.push_back(message.GetData());
}

} // namespace

RoadBlockPursuit::RoadBlockPursuit() : Sim::Activity(1), testsupport::PursuitFake(this), mTarget(nullptr) {}

// Forgets the block when it detaches, so Block() gives null afterwards and not a pointer to
// something gone. ComparePtr is used because the two pointers are of different interface types.
void RoadBlockPursuit::OnDetached(IAttachable *other)
{
    if (roadBlock != nullptr && UTL::COM::ComparePtr(other, roadBlock))
        roadBlock = nullptr;
}

void RoadBlockPursuit::AddRoadBlock(IRoadBlock *block)
{
    roadBlock = block;
    Attach(block);
}

testsupport::PursuitLevelsDesc RoadBlockLevel(float spikeChance)
{
    testsupport::PursuitLevelsDesc level;
    level.name = kLevel;
    level.cops = {{kCopCar, 4, 1}};
    level.roadblockspikechance = spikeChance;
    return level;
}

void RoadBlockTest::Start(testsupport::ScenarioMap map, float spikeChance, float perpAt)
{
    Vexil::System::Init(); // the post office lives for the program once made
    // A test may start twice, so messages from the run before are dropped here.
    gHeard = Heard();
    mSavedDisable = ICopMgr::mDisableCops;
    mSavedView = eViews[EVIEW_PLAYER1];
    eViews[EVIEW_PLAYER1].pCamera = &mCamera;
    eViews[EVIEW_PLAYER1].Active = 1;
    ICopMgr::mDisableCops = false;
    testsupport::PursuitFixture f = testsupport::StandardPursuitFixture();
    f.levels.push_back(RoadBlockLevel(spikeChance));
    const std::vector<testsupport::CarDesc> cars = {
        testsupport::ScenarioCar(kPerpCar).Mechanic("BEHAVIOR_MECHANIC_DAMAGE", "DamageRacer"),
        testsupport::ScenarioCar(kCopCar)};
    scenario = std::make_unique<testsupport::AIScenario>(std::move(map), cars,
                                                         testsupport::PursuitExtra(f, &testsupport::AddRoadBlockProps));
    ASSERT_TRUE(scenario->IsReady());
    // Found by its key, which works because the level was put into the fixture data before the
    // scenario was made.
    level = std::make_unique<Attrib::Gen::pursuitlevels>(Attrib::StringToKey(kLevel));
    ASSERT_TRUE(level->IsValid());

    mBounds = std::make_unique<testsupport::RoadBlockPropBounds>();
    ASSERT_TRUE(mBounds->IsLoaded());

    mHandlers.push_back(Vexil::Handler(&OnDodged)._AddToPort(UCrc32("Dodged")));
    mHandlers.push_back(Vexil::Handler(&OnPosition)._AddToPort(UCrc32("Position")));

    ASSERT_NE(Sim::IActivity::CreateInstance(UCrc32("AICopManager"), Sim::Param()), nullptr);
    manager = TheOneCopManager;
    ASSERT_NE(manager, nullptr);
    manager->LockoutCops(false);

    perp = scenario->AddVehicle("AIVehicleEmpty", {0.0f, 0.0f, perpAt}, kNorth, DRIVER_HUMAN, kPerpCar);
    ASSERT_GE(perp, 0);
    ASSERT_NE(
        scenario->Vehicle(perp)->LoadBehavior(UCrc32("ROADBLOCKTESTPERP"), UCrc32("PursuitTestPerp"), Sim::Param()),
        nullptr);
    ASSERT_NE(Perpetrator(), nullptr);
    // The perpetrator gets a plain pointer; the fixture keeps ownership of the level.
    Perpetrator()->level = level.get();

    pursuit = new RoadBlockPursuit();
    pursuit->Chase(scenario->Vehicle(perp));
    AITarget::TrackAll();
    FollowPerp();
}

void RoadBlockTest::FollowPerp()
{
    const UMath::Vector3 &p = Perp()->GetSimable()->GetPosition();
    // Render axes are (z, -x, y).
    mCamera.CurrentKey.Position = bVector3(p.z - 8.0f, -p.x, p.y + 2.0f);
    mCamera.CurrentKey.Direction = bVector3(1.0f, 0.0f, 0.0f);
}

void RoadBlockTest::TearDown()
{
    // Handlers go first, so messages sent while the rest is taken down are not recorded.
    for (Vexil::_h_HHANDLER__ *handler : mHandlers)
        Vexil::Handler::Destroy(handler);
    mHandlers.clear();
    if (manager != nullptr)
    {
        manager->ResetCopsForRestart(false);
        manager->Release();
    }
    manager = nullptr;
    // Released before the scenario, while the chased car its target follows still exists.
    if (pursuit != nullptr)
        pursuit->Release();
    pursuit = nullptr;
    scenario.reset();
    mBounds.reset();
    EventManager::Init();
    ICopMgr::mDisableCops = mSavedDisable;
    // Also takes pCamera off mCamera, which dies with the fixture.
    eViews[EVIEW_PLAYER1] = mSavedView;
}

void RoadBlockTest::PlacePerp(const UMath::Vector3 &at)
{
    IRigidBody *body = scenario->Vehicle(perp)->GetRigidBody();
    body->SetPosition(at);
    body->SetLinearVelocity({0.0f, 0.0f, 0.0f});
    // Tests often query the block without a Step in between, so the target is refreshed here;
    // otherwise it could still hold the old position.
    AITarget::TrackAll();
    FollowPerp();
}

IVehicle *RoadBlockTest::Perp() const
{
    return scenario->Vehicle(perp);
}

pursuittest::TestPerp *RoadBlockTest::Perpetrator() const
{
    return dynamic_cast<pursuittest::TestPerp *>(scenario->Vehicle(perp)->Find<IPerpetrator>());
}

std::vector<IVehicle *> RoadBlockTest::ActiveCops() const
{
    std::vector<IVehicle *> active;
    // The manager also lists inactive cars made for its cache, hence the filter.
    for (IVehicle *v : manager->GetVehicles())
        if (v->IsActive())
            active.push_back(v);
    return active;
}
} // namespace roadblocktest
