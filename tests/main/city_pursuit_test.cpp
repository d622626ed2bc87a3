// The police in free roam on the synthesised city, in the program as it runs: the cop cars, the
// player's heat and pursuit sampled every frame, and the pursuit's messages recorded on their
// ports.
#include "main/main_loop.h"
#include "main/main_program.h"

#include "ai/iperpetrator.h"
#include "ai/ivehicle_ai.h"
#include "base/message.h"
#include "base/message_system.h"
#include "gameplay/gmessages.h"
#include "gameplay/iplayer.h"
#include "physics/irigidbody.h"
#include "physics/ivehicle.h"
#include "police/ai_cop_manager.h"
#include "police/ipursuit.h"
#include "sim/isimable.h"
#include "sim/sim.h"
#include "support/city_cops.h"
#include "support/disc_writer.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace city_pursuit_test
{
struct Frame
{
    float time;
    int activeCops;
    float heat;
    bool pursuit;
    int copsInPursuit;
    UMath::Vector3 player;
    float speed; // m/s
    std::vector<UMath::Vector3> cops; // the active cop cars
};
std::vector<Frame> gFrames;
// The pursuit's messages in the order they came: "<port> <message>" with the time.
struct Event
{
    std::string what;
    float time;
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

void Sample(const char *call, float)
{
    if (std::string(call) != "MainLoopBreakpoint")
        return;
    Frame frame{Sim::Exists() ? Sim::GetTime() : 0.0f, 0, 0.0f, false, 0, {}, 0.0f, {}};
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
        if (car->QueryInterface(&ai) && ai->GetPursuit() != nullptr)
        {
            frame.pursuit = true;
            frame.copsInPursuit = ai->GetPursuit()->GetNumCops();
        }
    }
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
    const std::string count = std::to_string(frames);
    std::vector<const char *> argv = {"citydrive", "--disc",   disc.c_str(), "--headless", "--frames", count.c_str(),
                                      "--video",   "none",     "--clock",    "stepped",    "--input",  script.c_str(),
                                      "--config",  "SkipFE=1", "--config",   "SkipFEMaxCops=2",
                                      "--config",  "SkipFETrafficDensity=50"};
    const int argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);
    MainSetCallLog(&Sample);
    testing::internal::CaptureStderr();
    const int status = CitydriveMain(argc, const_cast<char **>(argv.data()));
    const std::string report = testing::internal::GetCapturedStderr();
    MainSetCallLog(nullptr);
    for (Vexil::_h_HHANDLER__ *handler : gHandlers)
        Vexil::Handler::Destroy(handler);
    gHandlers.clear();
    EXPECT_EQ(status, 0) << report;
    EXPECT_EQ(gFrames.size(), size_t(frames));
    return report;
}

constexpr int kSecond = 60; // frames

// Start-up runs once a process: each run is a suite in its own process.
TEST(CityPatrolOwnProcessTest, PatrolCarsArePutOutInFreeRoam)
{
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
                              "720 0 triggers 0 255\n"
                              "1110 0 triggers 255 0\n"
                              "1200 0 triggers 0 0\n";
// The bust's drive: past the patrol as above, then on the avenue it stops, where a chase started
// by the speeding or by the avenue's pursuit start catches it.
const std::string kPastThePatrolToAStop = std::string(kPastThePatrol) + "1800 0 triggers 255 0\n"
                                                                        "1880 0 triggers 0 0\n";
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
    const std::string report =
        RunFreeRoam("citydrive_city_bust", testsupport::CityPursuitEnd::kBust, kPastThePatrolToAStop, 75 * kSecond);
    const size_t start = FirstPursuitFrame();
    ASSERT_LT(start, gFrames.size()) << report;
    bool sped = false;
    for (size_t i = 0; i < start; ++i)
        sped |= gFrames[i].speed >= kSpeeding;
    EXPECT_TRUE(sped) << "the pursuit started before the player sped";
    // A cop is in the chase within its first second: the one that saw the player, or the one sent.
    int copsEarly = 0;
    for (size_t i = start; i < std::min(gFrames.size(), start + kSecond); ++i)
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

} // namespace city_pursuit_test
