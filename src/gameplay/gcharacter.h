#pragma once
// GCharacter: a gameplay character, a car and its driver that scripts spawn at a point with a
// direction, a speed and a marker to drive to (an opponent, a cop or a scripted traffic car). It
// obtains its vehicle (a stock car of the gameplay manager's pool, a new "PVehicle", or an
// emergency stock car), waits for the model and then for the ground under the spawn point, puts
// the vehicle down and starts its AI. The vehicle is attached to the character through the
// simulation's attachments (owned here), so the character hears when it goes and unspawns. While
// spawning or spawned it is one of the manager's active characters. Main thread only.
#include "base/umath.h"
#include "base/utl_com.h"
#include "gameplay/gruntime_instance.h"
#include "sim/iattachable.h"

#include <cstdint>

class GMarker;
class IVehicle;

class GCharacter : public GRuntimeInstance, public UTL::COM::Object, public IAttachable
{
  public:
    static constexpr GameplayObjType kType = kGameplayObjType_Character;

    enum State : uint8_t
    {
        kCharState_Invalid = 0,
        kCharState_Unspawned = 1,
        kCharState_Spawning_WaitingForModel = 2,
        kCharState_Spawning_WaitingForTrack = 3,
        kCharState_Spawned = 4,
        kCharState_Unspawning_WaitingUntilOffscreen = 5,
    };
    enum Flags : uint8_t
    {
        kCharFlag_UsingStockCar = 1,     // the vehicle belongs to the manager's stock-car pool
        kCharFlag_AttachedToManager = 2, // the character is one of the manager's active characters
    };

    static constexpr float kMphToMps = 0.44703f;
    static constexpr float kMpsToMph = 2.23699f;
    // How long a spawned vehicle stays off screen before the manager may find it useless (s), and
    // how near a human racer keeps it (m).
    static constexpr float kUselessOffscreenTime = 0.5f;
    static constexpr float kUsefulDistance = 100.0f;

    explicit GCharacter(uint32_t collectionKey);
    ~GCharacter() override;

    GameplayObjType GetType() const override { return kType; }
    // bStringHash of "RacerName" (a text label), or 0 when it is missing or empty.
    uint32_t GetName() const;

    // Unspawns first, then spawns at position facing direction (simulation axes), driving to the
    // target marker (none: the AI keeps its own target) at speedMph miles per hour.
    void Spawn(const UMath::Vector3 &position, const UMath::Vector3 &direction, const GMarker *target, float speedMph);
    // Advances the spawn as far as it goes now; true once spawned.
    bool AttemptSpawn();
    void Unspawn();
    // Lets the vehicle go: a stock car back to the pool, any other destroyed.
    void ReleaseVehicle();
    // Waiting for a car, unspawns at once; spawned, unspawns when off screen, else marks it so.
    void UnspawnWhenOffscreen();
    // Spawned, off screen for kUselessOffscreenTime, and neither near nor ahead of a human racer.
    bool IsNoLongerUseful() const;

    bool SpawnPending() const
    {
        return mState == kCharState_Spawning_WaitingForModel || mState == kCharState_Spawning_WaitingForTrack;
    }
    bool IsSpawned() const
    {
        return mState == kCharState_Spawned || mState == kCharState_Unspawning_WaitingUntilOffscreen;
    }
    State GetState() const { return static_cast<State>(mState); }
    bool IsFlagSet(unsigned int mask) const { return (mCharFlags & mask) != 0; }
    IVehicle *GetSpawnedVehicle() const { return mVehicle; }
    float GetSpawnSpeed() const { return mSpawnSpeed; } // m/s
    unsigned int GetCreateAttemptsMade() const { return mCreateAttemptsMade; }

    // IAttachable
    bool Attach(UTL::COM::IUnknown *object) override;
    bool Detach(UTL::COM::IUnknown *object) override;
    bool IsAttached(const UTL::COM::IUnknown *object) const override;
    void OnAttached(IAttachable *other) override;
    void OnDetached(IAttachable *other) override;
    Sim::Attachments *GetAttachments() const override { return mAttachments; }

  private:
    // The car type: "CarTypeLowMem" when not empty, else "CarType" (empty when neither is set).
    const char *GetCarTypeName() const;
    // The steps of AttemptSpawn, one per state.
    void ObtainVehicle();
    void WaitForModel();
    void WaitForTrack();
    void StartVehicle();

    UMath::Vector3 mSpawnPos{};
    UMath::Vector3 mSpawnDir{};
    uint8_t mState = kCharState_Unspawned;
    uint8_t mCharFlags = 0;
    uint16_t mCreateAttemptsMade = 0;
    float mSpawnSpeed = 0.0f; // m/s
    UMath::Vector3 mTargetPos{};
    UMath::Vector3 mTargetDir{};
    bool mHasTarget = false;
    IVehicle *mVehicle = nullptr;
    Sim::Attachments *mAttachments = nullptr;
};
