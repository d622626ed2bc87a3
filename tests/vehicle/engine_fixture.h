#pragma once
// Helpers of the engine tests: a local player to attach to a test car (so that the engines treat it
// as a player's car), and a count of the queued events of one class.
#include "main/event_queue.h"
#include "profile/player_settings.h"
#include "sim/sim_fakes.h"
#include "sim/sim_test_objects.h"

#include <vector>

namespace enginetest
{
// A local player outside the game breaker, whose nitrous may recharge.
class TestPlayer : public simtest::TestEntity, public simtest::FakeIPlayer
{
  public:
    TestPlayer() : simtest::TestEntity(1), FakeIPlayer(this) {}
    PlayerSettings *GetSettings() const override { return const_cast<PlayerSettings *>(&settings); }
    ISteeringWheel *GetSteeringDevice() override { return nullptr; }
    bool InGameBreaker() const override { return gameBreaker; }
    bool CanRechargeNOS() const override { return true; }
    void ChargeGameBreaker(float) override {}

    PlayerSettings settings;
    bool gameBreaker = false;
};

// The queued events of class T, oldest first.
template <typename T>
std::vector<const T *> Queued()
{
    std::vector<const T *> found;
    for (unsigned char *at = EventManager::gDeletionPoint; at < EventManager::gCreationPoint;)
    {
        const Event *event = reinterpret_cast<const Event *>(at);
        if (const T *match = dynamic_cast<const T *>(event))
            found.push_back(match);
        at += event->fEventSize;
    }
    return found;
}
} // namespace enginetest
