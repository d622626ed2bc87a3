#pragma once
// PursuitFake: an IPursuit that answers every question with the neutral value (no cops, no time,
// nothing in sight, no target, road block or level, the follow formation, the initial chase) and
// ignores whatever it is told. Test pursuits derive from it beside their owner object and override
// only what they set or count (AttachablePursuitFake, below, for a pursuit cars attach to):
//
//   class Pursuit : public UTL::COM::Object, public testsupport::PursuitFake
//   {
//     public:
//       Pursuit() : UTL::COM::Object(1), testsupport::PursuitFake(this) {}
//       bool IsPerpInSight() const override { return inSight; }
//       bool inSight = false;
//   };
#include "base/string_hash.h"
#include "base/umath.h"
#include "police/ipursuit.h"
#include "sim/iattachable.h"

namespace testsupport
{
class PursuitFake : public IPursuit
{
  public:
    // The owner is handed on to IPursuit, so a deriving class should list its UTL::COM::Object
    // base first; bases are constructed in declaration order, and the owner then exists when it is
    // passed here.
    explicit PursuitFake(UTL::COM::Object *owner) : IPursuit(owner) {}

    bool IsTarget(AITarget *) const override { return false; }
    AITarget *GetTarget() const override { return nullptr; }
    int GetNumCops() const override { return 0; }
    int GetNumHeliSpawns() const override { return 0; }
    int GetNumCopsFullyEngaged() const override { return 0; }
    // The zero times are plain values, not signals: a caller that treats zero as "time is up" will
    // act at once, so a test of such code should override the timer it reads.
    float GetPursuitDuration() const override { return 0.0f; }
    float GetEvadeLevel() const override { return 0.0f; }
    float GetCoolDownTimeRemaining() const override { return 0.0f; }
    float GetCoolDownTimeRequired() const override { return 0.0f; }
    bool IsPerpInSight() const override { return false; }
    bool IsPursuitBailed() const override { return false; }
    bool IsCollapseActive() const override { return false; }
    bool AttemptingToReAquire() const override { return false; }
    // Returns a reference, so the vector has to be a member and not a temporary. It is the world
    // origin, which a caller cannot tell from a real position.
    const UMath::Vector3 &GetLastKnownLocation() const override { return mNowhere; }
    IRoadBlock *GetRoadBlock() const override { return nullptr; }
    IVehicle *GetNearestCopInRoadblock(float *) override { return nullptr; }
    GroundSupportRequest *RequestGroundSupport() override { return nullptr; }
    void ClearGroundSupportRequest() override {}
    bool IsSupportVehicle(IVehicle *) override { return false; }
    const char *CopRequest() override { return nullptr; }
    bool PendingRoadBlockRequest() const override { return false; }
    bool IsFinisherActive() const override { return false; }
    float TimeToFinisherAttempt() const override { return 0.0f; }
    // Zero here does not mean an arrest: IsPerpBusted stays false on its own, so a test that wants
    // a bust must override that too.
    float TimeUntilBusted() const override { return 0.0f; }
    bool PursuitMeterCanShowBusted() const override { return false; }
    FormationType GetFormationType() const override { return FOLLOW; }
    void EndCurrentFormation() override {}
    bool ShouldEnd() const override { return false; }
    bool IsPerpBusted() const override { return false; }
    // Vehicles are not counted: after three calls GetNumCops still returns 0. A test that adds
    // cops and reads the count must override both.
    void AddVehicle(IVehicle *) override {}
    void RemoveVehicle(IVehicle *) override {}
    void AddRoadBlock(IRoadBlock *) override {}
    int RequestRoadBlock() override { return 0; }
    bool IsHeliInPursuit() const override { return false; }
    bool IsPlayerPursuit() const override { return false; }
    bool ContingentHasActiveCops() const override { return false; }
    int GetNumCopsDamaged() const override { return 0; }
    int GetNumCopsDestroyed() const override { return 0; }
    // Leaves GetNumCopsDestroyed at 0, as the notifications further down leave their own counters.
    void IncNumCopsDestroyed(IVehicle *) override {}
    int GetTotalNumCopsInvolved() const override { return 0; }
    int GetNumRoadblocksDodged() const override { return 0; }
    int GetNumRoadblocksDeployed() const override { return 0; }
    int GetValueOfPropertyDamaged() const override { return 0; }
    int GetNumPropertyDamaged() const override { return 0; }
    int GetNumTrafficCarsHit() const override { return 0; }
    int GetNumSpikeStripsDodged() const override { return 0; }
    int GetNumSpikeStripsDeployed() const override { return 0; }
    int GetNumHeliSpikeStripDeployed() const override { return 0; }
    int GetNumCopCarsDeployed() const override { return 0; }
    int GetNumSupportVehiclesDeployed() const override { return 0; }
    int GetNumCopsInWave() const override { return 0; }
    int GetNumCopsRemainingInWave() const override { return 0; }
    // The multiplier is 0, not 1, so a bonus of 500 scaled by it becomes 0.
    float GetCopDestroyedBonusMultiplier() const override { return 0.0f; }
    int GetMostRecentCopDestroyedRepPoints() const override { return 0; }
    UCrc32 GetMostRecentCopDestroyedType() const override { return UCrc32(); }
    int CalcTotalCostToState() const override { return 0; }
    void AddVehicleToContingent(IVehicle *) override {}
    void NotifyRoadblockDodged() override {}
    void NotifyRoadblockDeployed() override {}
    void NotifyCopDamaged(IVehicle *) override {}
    void NotifyPropertyDamaged(int) override {}
    void NotifyTrafficCarHit() override {}
    void NotifySpikeStripsDodged(int) override {}
    void NotifySpikeStripDeployed() override {}
    void NotifyHeliSpikeStripDeployed(int) override {}
    void NotifyCopCarDeployed() override {}
    void NotifySupportVehicleDeployed() override {}
    // Does not make IsPursuitBailed or ShouldEnd true, so the pursuit still looks active after a
    // bail.
    void BailPursuit() override {}
    ePursuitStatus GetPursuitStatus() const override { return PS_INITIAL_CHASE; }
    float GetTimeToBackupSpawned() const override { return 0.0f; }
    bool SkidHitEnabled() const override { return false; }
    float GetBackupETA() const override { return 0.0f; }
    bool GetIsAJerk() const override { return false; }
    float GetMinDistanceToTarget() const override { return 0.0f; }
    void SpikesHit(IVehicleAI *) override {}
    void EndPursuitEnteringSafehouse() override {}
    bool GetEnterSafehouseOnDone() const override { return false; }
    void LockInPursuitAttribs() override {}
    void SetBustedTimerToZero() override {}
    // Null means there is no level record; a test of code that reads level attributes must supply
    // one.
    const Attrib::Gen::pursuitlevels *GetPursuitLevelAttrib() const override { return nullptr; }

  private:
    // Held per object, so the reference from GetLastKnownLocation is valid only as long as the
    // fake lives.
    UMath::Vector3 mNowhere{0.0f, 0.0f, 0.0f};
};

// A PursuitFake that is its own owner and an attachable that keeps nothing: what the cop and traffic
// AIs attach themselves to. An attach is refused unless the test says otherwise.
class AttachablePursuitFake : public UTL::COM::Object, public IAttachable, public PursuitFake
{
  public:
    // Object is the first base, so it is already constructed when IAttachable and PursuitFake
    // receive this object as their owner.
    AttachablePursuitFake() : UTL::COM::Object(2), IAttachable(this), PursuitFake(this) {}

    // The same flag answers Attach and Detach, and no link is stored: even with attaches set to
    // true, IsAttached stays false and GetAttachments stays null.
    bool Attach(UTL::COM::IUnknown *) override { return attaches; }
    bool Detach(UTL::COM::IUnknown *) override { return attaches; }
    bool IsAttached(const UTL::COM::IUnknown *) const override { return false; }
    void OnAttached(IAttachable *) override {}
    void OnDetached(IAttachable *) override {}
    Sim::Attachments *GetAttachments() const override { return nullptr; }

    // Public, so a test can change it between calls; the next Attach or Detach returns the new
    // value.
    bool attaches = false;
};
} // namespace testsupport
