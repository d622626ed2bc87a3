/*
 * Defines the abstract view of one pursuit that the formations, road blocks and cop AI work
 * against. Callers ask it for the target, the timers and the tallies, and report events back
 * through the Notify and Add methods. The formation code relies on two of its answers: the target,
 * from which it reaches the chased car's body and tuning, and the time to the finisher, which sets
 * how far the slots have closed in. All state lives in the implementing class.
 */
#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

class AITarget;
class GroundSupportRequest;
class IRoadBlock;
class IVehicle;
class IVehicleAI;
class UCrc32;

namespace Attrib
{
namespace Gen
{
// Declared only by name, so including this header does not pull in the generated attribute
// classes.
class pursuitlevels;
}
} // namespace Attrib

namespace UMath
{
struct Vector3;
}

enum ePursuitStatus
{
    PS_INITIAL_CHASE = 0,
    PS_BACKUP_REQUESTED = 1,
    PS_COOL_DOWN = 2,
    PS_BUSTED = 3,
    PS_EVADED = 4,
};

// Values start at 1, so a zero-filled variable matches none of these formations.
enum FormationType
{
    PIT = 1,
    BOX_IN = 2,
    ROLLING_BLOCK = 3,
    FOLLOW = 4,
    HELI_PURSUIT = 5,
    HERD = 6,
    STAGGER_FOLLOW = 7,
};

// A pursuit of one target: its cops, road blocks, formations, cool-down and the tallies the
// end-of-pursuit screen shows; at most 8 at once.
class IPursuit : public UTL::COM::IUnknown, public UTL::Collections::Listable<IPursuit, UTL::Limits::kPursuits>
{
  public:
    // The function's own address serves as the interface key: it differs for each interface class
    // and needs no central list of ids.
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    // The same object is handed to two bases, the COM base under this interface's key and the
    // bounded list of pursuits. Creating more pursuits than kPursuits would exceed what that list
    // is sized for.
    explicit IPursuit(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Listable<IPursuit, UTL::Limits::kPursuits>(this)
    {
    }
    ~IPursuit() override {}

    virtual bool IsTarget(AITarget *target) const = 0;
    // The formation helpers test this for null before using it, and new callers should do the
    // same.
    virtual AITarget *GetTarget() const = 0;
    virtual int GetNumCops() const = 0;
    virtual int GetNumHeliSpawns() const = 0;
    virtual int GetNumCopsFullyEngaged() const = 0;
    virtual float GetPursuitDuration() const = 0;
    virtual float GetEvadeLevel() const = 0;
    virtual float GetCoolDownTimeRemaining() const = 0;
    virtual float GetCoolDownTimeRequired() const = 0;
    virtual bool IsPerpInSight() const = 0;
    virtual bool IsPursuitBailed() const = 0;
    virtual bool IsCollapseActive() const = 0;
    virtual bool AttemptingToReAquire() const = 0;
    // Returns a reference, so the implementation needs storage that outlives the call; copy the
    // value to keep it past the pursuit's life.
    virtual const UMath::Vector3 &GetLastKnownLocation() const = 0;
    virtual IRoadBlock *GetRoadBlock() const = 0;
    // The distance comes back through the pointer, beside the returned vehicle.
    virtual IVehicle *GetNearestCopInRoadblock(float *distance) = 0;
    // The request is a member of the pursuit, so the pointer is borrowed: do not delete it or keep
    // it after the pursuit is gone.
    virtual GroundSupportRequest *RequestGroundSupport() = 0;
    virtual void ClearGroundSupportRequest() = 0;
    virtual bool IsSupportVehicle(IVehicle *vehicle) = 0;
    virtual const char *CopRequest() = 0;
    virtual bool PendingRoadBlockRequest() const = 0;
    virtual bool IsFinisherActive() const = 0;
    // Seconds left, which ScaleSlots divides by the formation's GetTimeToFinisher. With 4 s to the
    // finisher, an answer of 4 leaves the slots at full distance and 0 puts them at their closest.
    virtual float TimeToFinisherAttempt() const = 0;
    virtual float TimeUntilBusted() const = 0;
    virtual bool PursuitMeterCanShowBusted() const = 0;
    virtual FormationType GetFormationType() const = 0;
    virtual void EndCurrentFormation() = 0;
    virtual bool ShouldEnd() const = 0;
    virtual bool IsPerpBusted() const = 0;
    virtual void AddVehicle(IVehicle *vehicle) = 0;
    virtual void RemoveVehicle(IVehicle *vehicle) = 0;
    virtual void AddRoadBlock(IRoadBlock *roadBlock) = 0;
    virtual int RequestRoadBlock() = 0;
    virtual bool IsHeliInPursuit() const = 0;
    virtual bool IsPlayerPursuit() const = 0;
    virtual bool ContingentHasActiveCops() const = 0;
    virtual int GetNumCopsDamaged() const = 0;
    virtual int GetNumCopsDestroyed() const = 0;
    virtual void IncNumCopsDestroyed(IVehicle *vehicle) = 0;
    virtual int GetTotalNumCopsInvolved() const = 0;
    virtual int GetNumRoadblocksDodged() const = 0;
    virtual int GetNumRoadblocksDeployed() const = 0;
    virtual int GetValueOfPropertyDamaged() const = 0;
    virtual int GetNumPropertyDamaged() const = 0;
    virtual int GetNumTrafficCarsHit() const = 0;
    virtual int GetNumSpikeStripsDodged() const = 0;
    virtual int GetNumSpikeStripsDeployed() const = 0;
    virtual int GetNumHeliSpikeStripDeployed() const = 0;
    virtual int GetNumCopCarsDeployed() const = 0;
    virtual int GetNumSupportVehiclesDeployed() const = 0;
    virtual int GetNumCopsInWave() const = 0;
    virtual int GetNumCopsRemainingInWave() const = 0;
    virtual float GetCopDestroyedBonusMultiplier() const = 0;
    virtual int GetMostRecentCopDestroyedRepPoints() const = 0;
    // UCrc32 is only forward-declared here, so a caller must include its definition to receive the
    // value.
    virtual UCrc32 GetMostRecentCopDestroyedType() const = 0;
    virtual int CalcTotalCostToState() const = 0;
    virtual void AddVehicleToContingent(IVehicle *vehicle) = 0;
    virtual void NotifyRoadblockDodged() = 0;
    virtual void NotifyRoadblockDeployed() = 0;
    virtual void NotifyCopDamaged(IVehicle *cop) = 0;
    virtual void NotifyPropertyDamaged(int value) = 0;
    virtual void NotifyTrafficCarHit() = 0;
    // Takes a count, so one call can report several strips, unlike NotifySpikeStripDeployed, which
    // has no argument.
    virtual void NotifySpikeStripsDodged(int count) = 0;
    virtual void NotifySpikeStripDeployed() = 0;
    virtual void NotifyHeliSpikeStripDeployed(int count) = 0;
    virtual void NotifyCopCarDeployed() = 0;
    virtual void NotifySupportVehicleDeployed() = 0;
    virtual void BailPursuit() = 0;
    virtual ePursuitStatus GetPursuitStatus() const = 0;
    virtual float GetTimeToBackupSpawned() const = 0;
    virtual bool SkidHitEnabled() const = 0;
    virtual float GetBackupETA() const = 0;
    virtual bool GetIsAJerk() const = 0;
    virtual float GetMinDistanceToTarget() const = 0;
    virtual void SpikesHit(IVehicleAI *ai) = 0;
    virtual void EndPursuitEnteringSafehouse() = 0;
    virtual bool GetEnterSafehouseOnDone() const = 0;
    virtual void LockInPursuitAttribs() = 0;
    virtual void SetBustedTimerToZero() = 0;
    // Read-only access for callers. The box-in and rolling-block formations do not use this one:
    // they take their tuning from the target's IPerpetrator.
    virtual const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const = 0;
};
