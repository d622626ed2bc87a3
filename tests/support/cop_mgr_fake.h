#pragma once
// CopMgrFake: a cop manager that is the current ICopMgr for its life and answers with what the
// test sets: spawning allowed, a cop in the player's pursuit, the lock-out left, racers chased, a
// player's chase running; it records the lock-outs and heat levels it is told.
#include "base/utl_com.h"
#include "police/icop_mgr.h"

#include <vector>

namespace testsupport
{
class CopMgrFake : public UTL::COM::Object, public ICopMgr
{
  public:
    CopMgrFake() : UTL::COM::Object(1), ICopMgr(this) {}
    bool VehicleSpawningEnabled(bool) override { return spawning; }
    void ResetCopsForRestart(bool) override {}
    void SetAllBustedTimersToZero() override {}
    void PursuitIsEvaded(IPursuit *) override {}
    bool IsCopRequestPending() override { return false; }
    bool IsCopSpawnPending() const override { return false; }
    void SpawnCop(UMath::Vector3 &, UMath::Vector3 &, const char *, bool, bool) override {}
    bool PlayerPursuitHasCop() const override { return hasCop; }
    bool CanPursueRacers() override { return canPursueRacers; }
    bool IsPlayerPursuitActive() override { return playerPursuitActive; }
    void LockoutCops(bool lockout) override { lockouts.push_back(lockout); }
    void NoNewPursuitsOrCops() override {}
    void PursueAtHeatLevel(int heat) override { heats.push_back(heat); }
    float GetLockoutTimeRemaining() const override { return lockout; }

    bool spawning = true;
    bool hasCop = false;
    bool canPursueRacers = false;
    bool playerPursuitActive = false;
    float lockout = 0.0f; // s
    std::vector<bool> lockouts;
    std::vector<int> heats;
};
} // namespace testsupport
