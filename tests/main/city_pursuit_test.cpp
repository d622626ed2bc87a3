// The police in free roam on the synthesised city, in the program as it runs: the cop cars, the
// player's heat and pursuit sampled every frame, and the pursuit's messages recorded on their
// ports.
#include "main/main_loop.h"

#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "attrib/attrib_key.h"
#include "attrib/instance.h"
#include "base/message.h"
#include "base/message_system.h"
#include "base/umath.h"
#include "gameplay/ginfraction_manager.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "physics/iplaceable_scenery.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "police/ai_cop_manager.h"
#include "police/ai_road_block.h"
#include "police/ipursuit.h"
#include "police/ipursuit_ai.h"
#include "police/iroad_block.h"
#include "sim/imodel.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "support/city_cops.h"
#include "support/city_writer.h"
#include "support/disc_writer.h"
#include "support/free_roam_run.h"
#include "support/own_process.h"
#include "support/road_block_props.h"
#include "support/scratch_folder.h"
#include "vehicle/ispikeable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace city_pursuit_test
{
// A cop of the player's pursuit: where it is and the place its formation gives it.
struct PursuitCop
{
    UMath::Vector3 position;
    bool inFormation;
    UMath::Vector3 offset; // in the player's frame: z ahead
    float timeSinceSeen;   // s
    const IVehicle *vehicle;
};
// A prop of the pursuit's road block.
struct Prop
{
    UMath::Vector3 position;
    bool spikes;
};
struct RoadBlock
{
    UMath::Vector3 centre;
    UMath::Vector3 direction;
    int cops = 0;
    int spikeStrips = 0;
    std::vector<Prop> props;
};
struct Frame
{
    float time = 0.0f;
    int activeCops = 0;
    float heat = 0.0f;
    bool pursuit = false;
    int copsInPursuit = 0;
    UMath::Vector3 player{};
    float speed = 0.0f;               // m/s
    std::vector<UMath::Vector3> cops; // the active cop cars
    // The player's pursuit, while there is one.
    int status = -1;
    int formation = 0;
    int trafficHits = 0;
    float duration = 0.0f; // s
    std::vector<PursuitCop> pursuitCops;
    float lastTrafficHit = -1.0f; // s, the player's
    bool hitAndRun = false;
    bool roadBlockPending = false;
    std::vector<RoadBlock> roadBlock; // the pursuit's, while it has one
    int tyresDamaged = 0;             // the player's tyres not intact
};
std::vector<Frame> gFrames;
// The pursuit's messages in the order they came: "<port> <message>" with the time.
struct Event
{
    std::string what;
    float time = 0.0f;
};
std::vector<Event> gEvents;
std::vector<Vexil::_h_HHANDLER__ *> gHandlers;

void Record(const std::string &what)
{
    gEvents.push_back({what, Sim::Exists() ? Sim::GetTime() : 0.0f});
}

void OnBusted(const MPerpBusted &message)
{
    Record(std::string(message.GetPort() == UCrc32("NIS") ? "NIS" : "Gameplay") + " MPerpBusted");
}

void OnEscaped(const MPerpEscaped &)
{
    Record("Gameplay MPerpEscaped");
}

void OnLength(const MNotifyPursuitLength &message)
{
    Record("Gameplay MNotifyPursuitLength " + std::to_string(static_cast<int>(message.GetPursuitLength())));
}

void ListenOnce()
{
    if (!gHandlers.empty())
        return;
    gHandlers.push_back(Vexil::Handler(&OnBusted)._AddToPort(UCrc32("Gameplay")));
    gHandlers.push_back(Vexil::Handler(&OnBusted)._AddToPort(UCrc32("NIS")));
    gHandlers.push_back(Vexil::Handler(&OnEscaped)._AddToPort(UCrc32("Gameplay")));
    gHandlers.push_back(Vexil::Handler(&OnLength)._AddToPort(UCrc32("Gameplay")));
}

// What the escape run puts in the player's way: a patrol just behind the player's car once it is
// well up the avenue, and a traffic car just ahead of it once the chase has begun.
struct Staging
{
    bool wanted = false;
    float patrolAtZ = 0.0f;     // m: the player's z at which the patrol is put behind it
    float patrolBehind = 0.0f;  // m
    float trafficAhead = 0.0f;  // m, at the chase's first frame with a cop within trafficWithin
    float trafficWithin = 0.0f; // m
    bool patrolDone = false;
    bool trafficDone = false;
    // The road-block run: the player's heat before the chase, where the player is put back once
    // the chase has rolled for its road block, and the run-up to the block's spike strip.
    float heat = 0.0f;
    float backToZ = 0.0f;    // m, on the avenue facing north
    float stripRunUp = 0.0f; // m short of the strip along the road, 0 for none
    float stripSpeed = 0.0f; // m/s
    bool heatDone = false;
    bool backDone = false;
    bool stripDone = false;
};
Staging gStaging;

// An active car of the list, in no pursuit, facing north where given; false when none is.
bool PutCarOnAvenue(const std::vector<IVehicle *> &cars, float x, float z)
{
    for (IVehicle *car : cars)
    {
        IVehicleAI *ai = car->GetAIVehiclePtr();
        if (car->IsActive() && ai != nullptr && ai->GetPursuit() == nullptr)
            return ai->ResetVehicleToRoadPos({x, 0.5f, z}, {0.0f, 0.0f, 1.0f});
    }
    return false;
}

float NearestCop(const UMath::Vector3 &player)
{
    float nearest = 1e9f;
    for (IVehicle *cop : TheOneCopManager->GetVehicles())
        if (cop->IsActive())
            nearest = std::min(nearest, std::sqrt(VU0_v3distancesquarexz(cop->GetPosition(), player)));
    return nearest;
}

const UMath::Vector3 kNorth = {0.0f, 0.0f, 1.0f};

IVehicle *PlayerVehicle()
{
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *car = player != nullptr ? player->GetSimable() : nullptr;
    IVehicle *vehicle = nullptr;
    return car != nullptr && car->QueryInterface(&vehicle) ? vehicle : nullptr;
}

// The player's car `runUp` m short of the first spike strip of the road block, in line with it.
bool PutPlayerBeforeStrip(const RoadBlock &block, float runUp, float speed)
{
    IVehicle *vehicle = PlayerVehicle();
    for (const Prop &prop : block.props)
    {
        if (!prop.spikes || vehicle == nullptr)
            continue;
        const UMath::Vector3 &d = block.direction;
        const UMath::Vector3 at = {prop.position.x - d.x * runUp, prop.position.y + 0.5f,
                                   prop.position.z - d.z * runUp};
        if (!vehicle->SetVehicleOnGround(at, d))
            return false;
        vehicle->SetSpeed(speed);
        return true;
    }
    return false;
}

void StageRoadBlock(IPerpetrator *perp, const IPursuit *pursuit, const Frame &frame)
{
    if (!gStaging.heatDone && perp != nullptr && pursuit == nullptr)
    {
        perp->SetHeat(gStaging.heat);
        gStaging.heatDone = true;
    }
    if (!gStaging.backDone && frame.roadBlockPending)
        if (IVehicle *vehicle = PlayerVehicle())
            gStaging.backDone = vehicle->SetVehicleOnGround({0.0f, 0.5f, gStaging.backToZ}, kNorth);
    if (!gStaging.stripDone && gStaging.stripRunUp > 0.0f && !frame.roadBlock.empty())
        gStaging.stripDone = PutPlayerBeforeStrip(frame.roadBlock[0], gStaging.stripRunUp, gStaging.stripSpeed);
}

void Stage(const UMath::Vector3 &player, const IPursuit *pursuit)
{
    if (!gStaging.wanted || TheOneCopManager == nullptr)
        return;
    if (!gStaging.patrolDone && player.z >= gStaging.patrolAtZ)
        gStaging.patrolDone =
            PutCarOnAvenue(TheOneCopManager->GetVehicles(), player.x, player.z - gStaging.patrolBehind);
    // Once the chase has run a tick, so it has measured how near its cops are.
    if (gStaging.patrolDone && !gStaging.trafficDone && pursuit != nullptr && pursuit->GetPursuitDuration() > 0.0f &&
        NearestCop(player) < gStaging.trafficWithin)
    {
        const auto &traffic = IVehicle::GetList(VEHICLE_AITRAFFIC);
        gStaging.trafficDone = PutCarOnAvenue(std::vector<IVehicle *>(traffic.begin(), traffic.end()), player.x,
                                              player.z + gStaging.trafficAhead);
    }
}

void SampleRoadBlock(IRoadBlock &roadBlock, Frame &frame)
{
    RoadBlock block;
    block.centre = roadBlock.GetRoadBlockCentre();
    block.direction = roadBlock.GetRoadBlockDir();
    block.cops = roadBlock.GetNumCops();
    block.spikeStrips = roadBlock.GetNumSpikeStrips();
    const unsigned int spikeStrip = Attrib::StringToKey("spikestrip");
    for (IPlaceableScenery *prop : roadBlock.GetSmackables())
    {
        IModel *model = nullptr;
        if (!prop->QueryInterface(&model))
            continue;
        UMath::Matrix4 transform;
        model->GetTransform(transform);
        block.props.push_back(
            {{transform.v3.x, transform.v3.y, transform.v3.z}, model->GetAttributes().GetCollection() == spikeStrip});
    }
    frame.roadBlock.push_back(block);
}

void SamplePursuit(IPursuit &pursuit, Frame &frame)
{
    frame.roadBlockPending = pursuit.PendingRoadBlockRequest();
    if (IRoadBlock *roadBlock = pursuit.GetRoadBlock())
        SampleRoadBlock(*roadBlock, frame);
    frame.status = pursuit.GetPursuitStatus();
    frame.formation = pursuit.GetFormationType();
    frame.trafficHits = pursuit.GetNumTrafficCarsHit();
    frame.duration = pursuit.GetPursuitDuration();
    if (TheOneCopManager != nullptr)
        for (IVehicle *cop : TheOneCopManager->GetVehicles())
        {
            IPursuitAI *pursuitAI = nullptr;
            IVehicleAI *ai = cop->GetAIVehiclePtr();
            if (cop->IsActive() && ai != nullptr && ai->GetPursuit() == &pursuit && cop->QueryInterface(&pursuitAI))
                frame.pursuitCops.push_back({cop->GetPosition(), pursuitAI->GetInFormation(),
                                             pursuitAI->GetPursuitOffset(), pursuitAI->GetTimeSinceTargetSeen(), cop});
        }
}

void Sample(const char *call, float)
{
    if (std::string(call) != "MainLoopBreakpoint")
        return;
    Frame frame{};
    frame.time = Sim::Exists() ? Sim::GetTime() : 0.0f;
    if (TheOneCopManager != nullptr)
    {
        ListenOnce();
        frame.activeCops = TheOneCopManager->GetNumActiveCopCars();
        for (IVehicle *cop : TheOneCopManager->GetVehicles())
            if (cop->IsActive())
                frame.cops.push_back(cop->GetPosition());
    }
    const IPlayer *player = IPlayer::First(PLAYER_LOCAL);
    ISimable *car = player != nullptr ? player->GetSimable() : nullptr;
    IPerpetrator *perp = nullptr;
    IVehicleAI *ai = nullptr;
    if (car != nullptr)
    {
        frame.player = car->GetPosition();
        if (const IRigidBody *body = car->GetRigidBody())
            frame.speed = body->GetSpeed();
        if (car->QueryInterface(&perp))
            frame.heat = perp->GetHeat();
        if (perp != nullptr)
            frame.lastTrafficHit = perp->GetLastTrafficHitTime();
        ISpikeable *tyres = nullptr;
        if (car->QueryInterface(&tyres))
            for (unsigned int wheel = 0; wheel < 4; ++wheel)
                frame.tyresDamaged += tyres->GetTireDamage(wheel) != TIRE_DAMAGE_NONE ? 1 : 0;
        if (car->QueryInterface(&ai) && ai->GetPursuit() != nullptr)
        {
            frame.pursuit = true;
            frame.copsInPursuit = ai->GetPursuit()->GetNumCops();
            SamplePursuit(*ai->GetPursuit(), frame);
        }
    }
    Stage(frame.player, ai != nullptr ? ai->GetPursuit() : nullptr);
    if (gStaging.wanted && gStaging.heat > 0.0f)
        StageRoadBlock(perp, ai != nullptr ? ai->GetPursuit() : nullptr, frame);
    frame.hitAndRun = GInfractionManager::Exists() &&
                      GInfractionManager::Get()->DidInfractionOccur(GInfractionManager::kInfraction_HitAndRun);
    gFrames.push_back(frame);
}

// Runs free roam with two cops and traffic at half density for `frames` frames on the disc of
// `end`, driven by the pad script `pads`; the closing report comes back.
std::string RunFreeRoam(const char *name, testsupport::CityPursuitEnd end, const std::string &pads, int frames)
{
    gFrames.clear();
    gEvents.clear();
    testsupport::ScratchFolder folder(name);
    std::string error;
    const std::string disc = folder.Path() + "/disc";
    EXPECT_TRUE(testsupport::WriteQuickRaceStartupDisc(disc, &error, end)) << error;
    const std::string script = folder.Path() + "/pads.txt";
    std::ofstream(script) << pads;
    const testsupport::FreeRoamRun run = testsupport::RunFreeRoamInProcess(disc, script, frames, &Sample);
    for (Vexil::_h_HHANDLER__ *handler : gHandlers)
        Vexil::Handler::Destroy(handler);
    gHandlers.clear();
    EXPECT_EQ(run.status, 0) << run.report;
    EXPECT_EQ(gFrames.size(), size_t(frames));
    return run.report;
}

constexpr int kSecond = 60; // frames
// The frames the region's load takes longer with the disc's sound banks, which the drives below
// wait out before their first move.
constexpr int kSoundLoadFrames = 125;

// Start-up runs once a process: each run is a suite in its own process.
TEST(CityPatrolOwnProcessTest, PatrolCarsArePutOutInFreeRoam)
{
    SKIP_IN_A_SHARED_PROCESS();
    const std::string report =
        RunFreeRoam("citydrive_city_patrol", testsupport::CityPursuitEnd::kBust, "0 0 plug pad\n", 20 * kSecond);
    int most = 0;
    for (const Frame &f : gFrames)
        most = std::max(most, f.activeCops);
    EXPECT_EQ(most, 2) << report;
    EXPECT_NE(report.find("citydrive: player 1 heat 1.00, 0 cops in pursuit, last pursuit none"), std::string::npos)
        << report;
}
// The drive of both ends: the player waits at the crossing at the origin, then goes flat out up
// the avenue past a patrol at the next crossing, brakes and rolls on into its sight.
const char kPastThePatrol[] = "0 0 plug pad\n"
                              "845 0 triggers 0 255\n"
                              "1235 0 triggers 255 0\n"
                              "1325 0 triggers 0 0\n";
// The bust's drive, the disc's pursuit pad script: past the patrol as above, then on the avenue it
// stops, where a chase started by the speeding or by the avenue's pursuit start catches it.
const std::vector<uint8_t> kPursuitPads = testsupport::PursuitPadScript();
const std::string kPastThePatrolToAStop(kPursuitPads.begin(), kPursuitPads.end());
constexpr float kSpeeding = 65.0f * 0.447027266f; // m/s, what a patrol chases

size_t FirstPursuitFrame()
{
    for (size_t i = 0; i < gFrames.size(); ++i)
        if (gFrames[i].pursuit)
            return i;
    return gFrames.size();
}

const Event *FindEvent(const std::string &what)
{
    for (const Event &e : gEvents)
        if (e.what == what)
            return &e;
    return nullptr;
}

// The bust: the player stops by the cop and is arrested; the arrest is told to gameplay and,
// once its HUD time has passed, to the cut-scene listener, and the chase is over.
TEST(CityBustOwnProcessTest, StoppedBySpeedingPlayerIsBustedAndThePursuitEnds)
{
    SKIP_IN_A_SHARED_PROCESS();
    const std::string report = RunFreeRoam("citydrive_city_bust", testsupport::CityPursuitEnd::kBust,
                                           kPastThePatrolToAStop, 75 * kSecond + kSoundLoadFrames);
    const size_t start = FirstPursuitFrame();
    ASSERT_LT(start, gFrames.size()) << report;
    bool sped = false;
    for (size_t i = 0; i < start; ++i)
        sped |= gFrames[i].speed >= kSpeeding;
    EXPECT_TRUE(sped) << "the pursuit started before the player sped";
    // A cop is in the chase within its first two seconds of game time (the world may hold frames
    // back meanwhile): the one that saw the player, or the one sent, a patrol taken once it has
    // been out of view long enough.
    int copsEarly = 0;
    for (size_t i = start; i < gFrames.size() && gFrames[i].time < gFrames[start].time + 2.0f; ++i)
        copsEarly = std::max(copsEarly, gFrames[i].copsInPursuit);
    EXPECT_GE(copsEarly, 1);

    const Event *busted = FindEvent("Gameplay MPerpBusted");
    const Event *arrest = FindEvent("NIS MPerpBusted");
    ASSERT_NE(busted, nullptr) << report;
    ASSERT_NE(arrest, nullptr) << report;
    EXPECT_GT(busted->time, gFrames[start].time + 5.0f) << "a bust takes 5 s by the cop";
    EXPECT_NEAR(arrest->time - busted->time, 3.0f, 0.1f);
    EXPECT_NE(FindEvent("Gameplay MNotifyPursuitLength 1"), nullptr);
    EXPECT_EQ(FindEvent("Gameplay MPerpEscaped"), nullptr);

    // Heat rose with the chase's length until the bust.
    float heatAtBust = 0.0f;
    for (const Frame &f : gFrames)
        if (f.pursuit && f.time <= busted->time)
            heatAtBust = f.heat;
    EXPECT_GT(heatAtBust, gFrames[start].heat + 0.1f);
    EXPECT_FALSE(gFrames.back().pursuit);
    EXPECT_NE(report.find(", last pursuit busted\n"), std::string::npos) << report;
}

// The escape's drive: from the crossing at the origin flat out up the avenue, braking to a stop at
// its north end, far beyond a slow cop's sight.
const char kUpTheAvenue[] = "0 0 plug pad\n"
                            "720 0 triggers 0 255\n"
                            "1700 0 triggers 255 0\n"
                            "1900 0 triggers 0 0\n";

size_t FirstFrame(size_t from, bool (*is)(const Frame &))
{
    for (size_t i = from; i < gFrames.size(); ++i)
        if (is(gFrames[i]))
            return i;
    return gFrames.size();
}

// The escape: a patrol just behind the speeding player sees it and gives chase from its place in
// the formation behind; the player rams a traffic car under its eyes, then outruns the slow cop up
// the avenue. Unseen for the evade time, the player escapes: the pursuit told its length each whole
// second, the escape was posted, and no pursuit is left.
TEST(CityEscapeOwnProcessTest, PlayerOutrunsTheSlowCopAndEscapesOnceUnseenForTheEvadeTime)
{
    SKIP_IN_A_SHARED_PROCESS();
    gStaging = {true, 68.0f, 5.0f, 4.0f, 16.0f, false, false};
    const std::string report =
        RunFreeRoam("citydrive_city_escape", testsupport::CityPursuitEnd::kEscape, kUpTheAvenue, 40 * kSecond);
    gStaging = {};
    const size_t start = FirstPursuitFrame();
    ASSERT_LT(start, gFrames.size()) << report;
    EXPECT_GE(gFrames[start - 1].speed, kSpeeding) << "the patrol chased a speeding player";

    // The cop saw the player and took its slot in the stagger-follow behind it, never one ahead, so
    // it never cut in front of the faster car. (Another patrol that joins from a crossing ahead of
    // the player may take a slot ahead: it is in front already.)
    const size_t joined = FirstFrame(start, [](const Frame &f) { return !f.pursuitCops.empty(); });
    ASSERT_LT(joined, gFrames.size()) << report;
    const IVehicle *chaser = gFrames[joined].pursuitCops.front().vehicle;
    bool seen = false, behind = false;
    for (size_t i = start; i < gFrames.size() && gFrames[i].pursuit; ++i)
        for (const PursuitCop &cop : gFrames[i].pursuitCops)
        {
            seen |= cop.timeSinceSeen <= 0.0f;
            if (!cop.inFormation || cop.vehicle != chaser)
                continue;
            EXPECT_EQ(gFrames[i].formation, STAGGER_FOLLOW);
            EXPECT_LT(cop.offset.z, 0.0f) << "a slot ahead at " << gFrames[i].time << " s";
            behind |= cop.offset.z == -13.0f && cop.position.z < gFrames[i].player.z;
        }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(behind);

    // The traffic car rammed within 25 m of the chasing cop: a hit of the pursuit, a hit and run
    // on the record, and heat rising on from there.
    const size_t hit = FirstFrame(start, [](const Frame &f) { return f.trafficHits > 0; });
    ASSERT_LT(hit, gFrames.size()) << report;
    EXPECT_FALSE(gFrames[hit - 1].hitAndRun);
    EXPECT_TRUE(gFrames[hit].hitAndRun);
    EXPECT_GT(gFrames[hit].lastTrafficHit, gFrames[start].time - 0.1f);
    float nearest = 1e9f;
    for (const PursuitCop &cop : gFrames[hit].pursuitCops)
        nearest = std::min(nearest, std::sqrt(VU0_v3distancesquarexz(cop.position, gFrames[hit].player)));
    EXPECT_LT(nearest, 25.0f);

    const Event *escaped = FindEvent("Gameplay MPerpEscaped");
    ASSERT_NE(escaped, nullptr) << report;
    EXPECT_EQ(FindEvent("Gameplay MPerpBusted"), nullptr);
    // Unseen for the evade time, the last part of it cooling down with the heat standing still.
    float lastSeen = 0.0f, coolDown = 0.0f;
    const Frame *last = nullptr;
    for (const Frame &f : gFrames)
    {
        if (!f.pursuit)
            continue;
        last = &f;
        for (const PursuitCop &cop : f.pursuitCops)
            if (cop.timeSinceSeen <= 0.0f)
                lastSeen = f.time;
        if (f.status == PS_COOL_DOWN && coolDown == 0.0f)
            coolDown = f.time;
    }
    ASSERT_NE(last, nullptr);
    EXPECT_GE(escaped->time - lastSeen, testsupport::kCityEscapeEvadeTime - 0.1f);
    EXPECT_GT(coolDown, lastSeen + 7.0f);
    EXPECT_LT(coolDown, escaped->time);
    EXPECT_GT(last->heat, gFrames[hit].heat + 0.1f);
    for (const Frame &f : gFrames)
        if (f.pursuit && f.time >= coolDown)
        {
            EXPECT_EQ(f.heat, last->heat);
        }
    // Its length, each whole second, up to the length it escaped at.
    const int length = static_cast<int>(last->duration);
    EXPECT_GE(length, 10);
    for (int second = 1; second <= length; ++second)
        EXPECT_NE(FindEvent("Gameplay MNotifyPursuitLength " + std::to_string(second)), nullptr) << second;
    EXPECT_EQ(FindEvent("Gameplay MNotifyPursuitLength " + std::to_string(length + 1)), nullptr);

    EXPECT_FALSE(gFrames.back().pursuit);
    EXPECT_NE(report.find(", 0 cops in pursuit, last pursuit escaped\n"), std::string::npos) << report;
}

// The search: the player outruns the slow cop up the avenue as in the escape above. Unseen, the
// chase cools down, and until the escape its cop cruises the streets at the search speed looking for
// the player instead of parking where it lost it.
TEST(CitySearchOwnProcessTest, CopsDriveTheStreetsWhileTheChaseCoolsDown)
{
    SKIP_IN_A_SHARED_PROCESS();
    gStaging = {true, 68.0f, 5.0f, 4.0f, 16.0f, false, false};
    const std::string report =
        RunFreeRoam("citydrive_city_search", testsupport::CityPursuitEnd::kEscape, kUpTheAvenue, 40 * kSecond);
    gStaging = {};
    const size_t coolDown = FirstFrame(0, [](const Frame &f) { return f.status == PS_COOL_DOWN; });
    ASSERT_LT(coolDown, gFrames.size()) << report;
    ASSERT_FALSE(gFrames[coolDown].pursuitCops.empty()) << report;
    // Each cop's way from where it was when the cool-down began, up to the escape.
    float farthest = 0.0f;
    size_t i = coolDown;
    for (; i < gFrames.size() && gFrames[i].status == PS_COOL_DOWN; ++i)
        for (const PursuitCop &start : gFrames[coolDown].pursuitCops)
            for (const PursuitCop &cop : gFrames[i].pursuitCops)
                if (cop.vehicle == start.vehicle)
                    farthest = std::max(farthest, std::sqrt(VU0_v3distancesquarexz(cop.position, start.position)));
    ASSERT_LT(i, gFrames.size()) << "the chase never escaped";
    // About 3 s of it: at the search speed a cop covers more than 30 m; one that parked, about 1.
    EXPECT_GT(farthest, 20.0f) << report;
}

// The road block: at heat 2 the chase of the speeding player rolls for a road block at once; the
// player is put back in B3, where the ground 250 m up the avenue is streamed, and the block the
// next roll brings is laid there across the northbound lanes: on their 9 m the one layout with
// spikes that fits is a cop car and a strip. Run at the strip, the player's car has its tyres
// punctured.
TEST(CityRoadBlockOwnProcessTest, AtHeatTwoABlockIsLaidAheadAndItsStripPuncturesThePlayersTyres)
{
    SKIP_IN_A_SHARED_PROCESS();
    gStaging = {true, 68.0f, 5.0f, 0.0f, 0.0f, false, false, 2.0f, 70.0f, 25.0f, 15.0f};
    const std::string report = RunFreeRoam("citydrive_city_road_block", testsupport::CityPursuitEnd::kRoadBlock,
                                           kPastThePatrol, 35 * kSecond + kSoundLoadFrames);
    gStaging = {};
    const size_t start = FirstPursuitFrame();
    ASSERT_LT(start, gFrames.size()) << report;
    EXPECT_GE(gFrames[start].heat, 2.0f);
    const size_t rolled = FirstFrame(start, [](const Frame &f) { return f.roadBlockPending; });
    const size_t laid = FirstFrame(start, [](const Frame &f) { return !f.roadBlock.empty(); });
    ASSERT_LT(laid, gFrames.size()) << report;
    const Frame &at = gFrames[laid];
    EXPECT_TRUE(at.pursuit);
    EXPECT_GE(at.heat, 2.0f);
    // Rolled for at the chase's first opportunity, laid at the next, 8 to 12 s on.
    EXPECT_LT(gFrames[rolled].time - gFrames[start].time, 0.5f);
    EXPECT_GE(at.time - gFrames[rolled].time, 8.0f);
    EXPECT_LE(at.time - gFrames[rolled].time, 12.5f);

    // On the avenue 250 m ahead of the player along it, half the layout's 8 m in from the band's
    // near edge, the layout stretched across by the most allowed (10 / 8 held to 1.14).
    const RoadBlock &block = at.roadBlock[0];
    EXPECT_NEAR(block.direction.z, 1.0f, 1e-3f);
    EXPECT_NEAR(block.centre.z - at.player.z, 250.0f, 1.0f);
    EXPECT_NEAR(block.centre.x, -0.5f, 0.05f);
    EXPECT_EQ(block.cops, 1);
    EXPECT_EQ(block.spikeStrips, 1);
    ASSERT_EQ(block.props.size(), size_t(1));
    const Prop &strip = block.props[0];
    EXPECT_TRUE(strip.spikes);
    EXPECT_NEAR(strip.position.x - block.centre.x, 2.0f * 1.14f, 0.02f);
    EXPECT_NEAR(strip.position.z - block.centre.z, -0.35f, 0.02f);
    // Standing on the road, within the street.
    EXPECT_NEAR(strip.position.y, testsupport::kSpikeBeltHalf.y, 0.02f);
    EXPECT_LT(std::fabs(strip.position.x - testsupport::CityLayout::CentreX(2)), testsupport::CityLayout::kStreetHalf);

    // Intact up to the strip; over it, front and rear tyres punctured, and they stay so.
    const size_t punctured = FirstFrame(start, [](const Frame &f) { return f.tyresDamaged > 0; });
    ASSERT_LT(punctured, gFrames.size()) << report;
    EXPECT_GT(punctured, laid);
    EXPECT_NEAR(gFrames[punctured].player.z, strip.position.z, 2.5f);
    EXPECT_EQ(gFrames.back().tyresDamaged, 4);
}

// At heat 3 the road-block data lays no spikes: on the 9 m band the plain layout of 8.5 m, two
// cop cars and a sawhorse, half its width in from the band's near edge and its offsets stretched
// by 10 / 8.5 held to 1.14.
TEST(CityPlainRoadBlockOwnProcessTest, AtHeatThreeTheBlockIsCopCarsAndASawhorseOnTheRoad)
{
    SKIP_IN_A_SHARED_PROCESS();
    gStaging = {true, 68.0f, 5.0f, 0.0f, 0.0f, false, false, 3.0f, 70.0f, 0.0f, 0.0f};
    const std::string report = RunFreeRoam("citydrive_city_plain_road_block", testsupport::CityPursuitEnd::kRoadBlock,
                                           kPastThePatrol, 33 * kSecond + kSoundLoadFrames);
    gStaging = {};
    const size_t laid = FirstFrame(0, [](const Frame &f) { return !f.roadBlock.empty(); });
    ASSERT_LT(laid, gFrames.size()) << report;
    const Frame &at = gFrames[laid];
    EXPECT_GE(at.heat, 3.0f);
    const RoadBlock &block = at.roadBlock[0];
    EXPECT_NEAR(block.centre.z - at.player.z, 250.0f, 1.0f);
    EXPECT_NEAR(block.centre.x, -0.25f, 0.05f);
    EXPECT_EQ(block.cops, 2);
    EXPECT_EQ(block.spikeStrips, 0);
    ASSERT_EQ(block.props.size(), size_t(1));
    const Prop &sawhorse = block.props[0];
    EXPECT_FALSE(sawhorse.spikes);
    EXPECT_NEAR(sawhorse.position.x - block.centre.x, -4.8f * 1.14f, 0.02f);
    EXPECT_NEAR(sawhorse.position.z - block.centre.z, -0.8f, 0.02f);
    EXPECT_NEAR(sawhorse.position.y, testsupport::kSawhorseHalf.y, 0.02f);
    EXPECT_LT(std::fabs(sawhorse.position.x - testsupport::CityLayout::CentreX(2)),
              testsupport::CityLayout::kStreetHalf);
}

} // namespace city_pursuit_test
