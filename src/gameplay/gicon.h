#pragma once
// GIcon: a place of interest in the open world (race start, menu gate, hiding spot, pursuit
// breaker, speed trap, area unlock, checkpoint). It finds the drivable track section under it and,
// while spawned, owns a world model and an emitter group placed at its position and turned about
// the vertical axis. Made and freed by the gameplay manager (at most 200). Positions are in
// world-data axes (z up). Main thread only.
#include "base/umath.h"

#include <cstdint>

class EmitterGroup;
class WorldModel;

class GIcon
{
  public:
    enum Type : uint16_t
    {
        kType_Invalid = 0,
        kType_RaceSprint = 1,
        kType_RaceCircuit = 2,
        kType_RaceDrag = 3,
        kType_RaceKnockout = 4,
        kType_RaceTollbooth = 5,
        kType_RaceSpeedtrap = 6,
        kType_RaceRival = 7,
        kType_GateSafehouse = 8,
        kType_GateCarLot = 9,
        kType_GateCustomShop = 10,
        kType_HidingSpot = 11,
        kType_PursuitBreaker = 12,
        kType_SpeedTrap = 13,
        kType_SpeedTrapInRace = 14,
        kType_AreaUnlock = 15,
        kType_Checkpoint = 16,
        kType_Count = 17,
    };
    enum Flags : uint16_t
    {
        kFlag_ShowInWorld = 0x01,
        kFlag_ShowOnMap = 0x02,
        kFlag_Spawned = 0x04,
        kFlag_Enabled = 0x08,
        kFlag_Disposable = 0x10,
        kFlag_SnappedToGround = 0x20,
        kFlag_ShowOnSpawn = 0x40,
        kFlag_GPSing = 0x80,
    };
    struct EffectInfo
    {
        Type mType;
        uint32_t mModelHash;    // name hash of the world model; 0 for none
        uint32_t mParticleHash; // collection key of the emitter group; 0 for none
    };
    static const EffectInfo kEffectInfo[kType_Count];

    // rotation: degrees about the vertical axis.
    GIcon(Type type, const UMath::Vector3 &position, float rotation);
    ~GIcon();
    GIcon(const GIcon &) = delete;
    GIcon &operator=(const GIcon &) = delete;

    void FindSection();
    void Spawn();
    void Unspawn();
    void SnapToGround();
    void SetPosition();
    void Enable();
    void Disable();
    void RefreshEffects();
    void NotifyEmitterGroupDelete(EmitterGroup *group);

    void SetFlag(uint16_t mask) { mFlags = static_cast<uint16_t>(mFlags | mask); }
    void ClearFlag(uint16_t mask) { mFlags = static_cast<uint16_t>(mFlags & ~mask); }
    bool IsFlagSet(uint16_t mask) const { return (mFlags & mask) != 0; }
    bool IsFlagClear(uint16_t mask) const { return (mFlags & mask) == 0; }
    void Show() { SetFlag(kFlag_ShowInWorld); }
    void Hide() { ClearFlag(kFlag_ShowInWorld); }
    // Hidden now; shown again by the next Spawn.
    void HideUntilRespawn()
    {
        Hide();
        SetFlag(kFlag_ShowOnSpawn);
    }
    void ShowOnMap() { SetFlag(kFlag_ShowOnMap); }
    void HideOnMap() { ClearFlag(kFlag_ShowOnMap); }
    void SetGPSing() { SetFlag(kFlag_GPSing); }
    void ClearGPSing() { ClearFlag(kFlag_GPSing); }
    void MarkDisposable() { SetFlag(kFlag_Disposable); }

    Type GetType() const { return static_cast<Type>(mType); }
    uint16_t GetFlags() const { return mFlags; }
    int GetSectionID() const { return mSectionID; }
    int GetCombinedSectionID() const { return mCombSectionID; }
    bool GetVisibleInWorld() const { return IsFlagSet(kFlag_ShowInWorld); }
    bool GetVisibleOnMap() const { return IsFlagSet(kFlag_ShowOnMap); }
    bool GetIsDisposable() const { return IsFlagSet(kFlag_Disposable); }
    bool GetIsSnapped() const { return IsFlagSet(kFlag_SnappedToGround); }
    bool GetIsGPSing() const { return IsFlagSet(kFlag_GPSing); }
    bool GetIsEnabled() const { return IsFlagSet(kFlag_Enabled); }
    bool GetIsSpawned() const { return IsFlagSet(kFlag_Spawned); }
    const UMath::Vector3 &GetPosition() const { return mPosition; }
    void GetPosition2D(float &x, float &y) const
    {
        x = mPosition.x;
        y = mPosition.y;
    }
    uint16_t GetRotation() const { return mRotation; }
    WorldModel *GetModel() const { return mModel; }
    EmitterGroup *GetEmitter() const { return mEmitter; }

    // Icons spawned now.
    static int sNumSpawned;

  private:
    void CreateGeometry(uint32_t modelHash);
    void ReleaseGeometry();
    void CreateParticleEffect(uint32_t key);
    void ReleaseParticleEffect();

    uint16_t mType;
    uint16_t mFlags = 0;
    int16_t mSectionID = -1;
    int16_t mCombSectionID = -1;
    WorldModel *mModel = nullptr;
    EmitterGroup *mEmitter = nullptr;
    UMath::Vector3 mPosition;
    uint16_t mRotation; // 65536 to a full turn
};
