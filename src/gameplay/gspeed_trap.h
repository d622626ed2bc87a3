#pragma once
// GSpeedTrap: one open-world speed camera of a career bin, a 20-byte record that the gameplay save
// keeps field by field. It is unlocked and activated with its bin and
// completed when the player passes it fast enough. The gameplay manager owns the table of them.
#include <cstdint>

class GRuntimeInstance;

class GSpeedTrap
{
  public:
    // Stores the key and resets the record from the trap's collection.
    void Init(uint32_t speedTrapKey);
    // Flags cleared; camera marker, bin and trigger speed (km/h in the data) from the collection.
    void Reset();

    enum Flags : uint16_t
    {
        kFlag_Unlocked = 1,
        kFlag_Active = 2,
        kFlag_Completed = 4,
        kFlag_KnockedOver = 8,
    };

    void SetFlag(uint16_t flags) { mFlags = static_cast<uint16_t>(mFlags | flags); }
    void ClearFlag(uint16_t flags) { mFlags = static_cast<uint16_t>(mFlags & ~flags); }
    bool IsFlagSet(uint16_t flags) const { return (mFlags & flags) != 0; }
    bool IsFlagClear(uint16_t flags) const { return (mFlags & flags) == 0; }
    void Unlock() { SetFlag(kFlag_Unlocked); }
    void Activate() { SetFlag(kFlag_Active); }

    bool GetIsLocked() const { return IsFlagClear(kFlag_Unlocked); }
    bool GetIsUnlocked() const { return IsFlagSet(kFlag_Unlocked); }
    bool GetIsActive() const { return IsFlagSet(kFlag_Active); }
    bool GetIsCompleted() const { return IsFlagSet(kFlag_Completed); }
    bool GetIsKnockedOver() const { return IsFlagSet(kFlag_KnockedOver); }
    uint32_t GetSpeedTrapKey() const { return mSpeedTrapKey; }
    uint32_t GetCameraMarkerKey() const { return mCameraMarkerKey; }
    unsigned int GetBinNumber() const { return mBinNumber; }
    float GetTriggerSpeed() const { return mRequiredValue; }      // m/s
    float GetRecordedPassSpeed() const { return mRecordedValue; } // m/s
    // A pass at speed (m/s): counts once, and only while the trap is unlocked and active.
    void NotifyTriggered(float speed);
    // "Bounty" of the trap's collection; 0 when it is missing.
    int GetBounty() const;
    // "SpawnPoint" of the trap's collection: where the reputation sheet's jump goes.
    uint32_t GetJumpMarkerKey() const;
    // The runtime instance of the trap's trigger, or null while none is made.
    GRuntimeInstance *GetTrapTrigger() const;

    uint16_t mFlags = 0;
    uint16_t mBinNumber = 0;
    uint32_t mSpeedTrapKey = 0;    // the trap's gameplay collection (its trigger)
    uint32_t mCameraMarkerKey = 0; // the camera's marker collection
    float mRequiredValue = 0.0f;   // m/s
    float mRecordedValue = 0.0f;   // m/s
};
static_assert(sizeof(GSpeedTrap) == 20, "a speed-trap record is 20 bytes in the save");
