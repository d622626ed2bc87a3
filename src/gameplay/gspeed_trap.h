#pragma once
// GSpeedTrap: one open-world speed camera of a career bin, a 20-byte record that the gameplay save
// keeps as it lies in memory (processor byte order). It is unlocked and activated with its bin and
// completed when the player passes it fast enough. The gameplay manager owns the table of them.
// TODO: the milestones and speed traps work completes this (NotifyTriggered, the trap trigger,
// bounty and jump marker); until then a record is made, reset, unlocked and activated.
#include <cstdint>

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

    uint16_t mFlags = 0;
    uint16_t mBinNumber = 0;
    uint32_t mSpeedTrapKey = 0;    // the trap's gameplay collection (its trigger)
    uint32_t mCameraMarkerKey = 0; // the camera's marker collection
    float mRequiredValue = 0.0f;   // m/s
    float mRecordedValue = 0.0f;   // m/s
};
static_assert(sizeof(GSpeedTrap) == 20, "a speed-trap record is 20 bytes in the save");
