/*
 * Defines the abstract control point for cop spawning and pursuits, plus one static switch that
 * works without an instance. The manager hands itself to the singleton base during construction,
 * while the spawning rules and timers belong to the implementing class.
 */
#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

class IPursuit;

namespace UMath
{
struct Vector3;
}

// The cop manager, the one current instance: cop spawning, lockouts and pursuits at a heat level.
class ICopMgr : public UTL::COM::IUnknown, public UTL::Collections::Singleton<ICopMgr>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ICopMgr(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Singleton<ICopMgr>(this)
    {
    }
    ~ICopMgr() override {}

    // When set no cop spawns at all, pursuit reinforcements included.
    static bool mDisableCops;
    // Flips the shared flag and nothing else: cops are not spawned or restored by this call.
    static void EnableCops() { mDisableCops = false; }
    static void DisableCops() { mDisableCops = true; }
    static bool AreCopsEnabled();

    virtual bool VehicleSpawningEnabled(bool isDespawn) = 0;
    virtual void ResetCopsForRestart(bool release) = 0;
    virtual void SetAllBustedTimersToZero() = 0;
    virtual void PursuitIsEvaded(IPursuit *pursuit) = 0;
    virtual bool IsCopRequestPending() = 0;
    virtual bool IsCopSpawnPending() const = 0;
    // The two trailing flags are both plain bools, so swapped arguments still compile; check their
    // order at each call.
    virtual void SpawnCop(UMath::Vector3 &position, UMath::Vector3 &direction, const char *vehicleName, bool inPursuit,
                          bool roadBlock) = 0;
    virtual bool PlayerPursuitHasCop() const = 0;
    virtual bool CanPursueRacers() = 0;
    virtual bool IsPlayerPursuitActive() = 0;
    virtual void LockoutCops(bool lockout) = 0;
    virtual void NoNewPursuitsOrCops() = 0;
    virtual void PursueAtHeatLevel(int heat) = 0;
    virtual float GetLockoutTimeRemaining() const = 0;
};
