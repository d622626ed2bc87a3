#pragma once
// GMilestone: one pursuit challenge of a career bin, a goal for one tracked value. It becomes
// available with its bin, is met during a pursuit and is awarded only when the player then
// escapes; caught, it is available again. A 20-byte record that the gameplay save keeps field by
// field; the gameplay manager owns the table of them. Main thread only.
#include <cstdint>

class GMilestone
{
  public:
    enum State : uint8_t
    {
        kState_Invalid = 0,
        kState_Locked = 1,
        kState_Available = 2,
        kState_DonePendingEscape = 3,
        kState_Awarded = 4,
    };
    enum Flags : uint8_t
    {
        kFlag_BiggerIsBetter = 1,
        kFlag_CompletionFaked = 2, // awarded with the goal as the recorded value
    };

    // Stores the key and resets the record from the milestone's collection.
    void Init(uint32_t challengeKey);
    // Locked, with type, bin and goal from the collection; nothing recorded.
    void Reset();
    // Locked becomes available; other states stay.
    void Unlock();
    bool ValueMeetsGoal(float value) const;
    // A tracked value of the milestone's type: meeting the goal while available puts it at stake.
    void NotifyProgress(float value);
    // The end of a pursuit: a milestone at stake is awarded when escaped, else available again.
    void NotifyPursuitOver(bool escaped);

    // The manager's tracked value of the type now.
    float GetCurrentValue() const;
    // "Bounty" of the milestone's collection; 0 when it is missing.
    float GetBounty() const;
    // "LocalizationTag" of the milestone type; 0 when that collection is missing.
    uint32_t GetLocalizationTag() const;
    // "SpawnPoint" of the milestone's collection: where the reputation sheet's jump goes.
    uint32_t GetJumpMarkerKey() const;

    bool GetIsLocked() const { return mState == kState_Locked; }
    bool GetIsAvailable() const { return mState == kState_Available; }
    bool GetIsDonePendingEscape() const { return mState == kState_DonePendingEscape; }
    bool GetIsAwarded() const { return mState == kState_Awarded; }
    uint32_t GetTypeKey() const { return mTypeKey; }
    uint32_t GetChallengeKey() const { return mChallengeKey; }
    unsigned int GetBinNumber() const { return mBinNumber; }
    float GetRequiredValue() const { return mRequiredValue; }
    float GetRecordedPassValue() const { return mRecordedValue; }

    uint32_t mTypeKey = 0;      // a "milestonetypes" collection
    uint32_t mChallengeKey = 0; // the milestone's gameplay collection
    uint8_t mState = kState_Invalid;
    uint8_t mFlags = 0; // Flags bits
    uint16_t mBinNumber = 0;
    float mRequiredValue = 0.0f; // the goal, in the type's unit
    float mRecordedValue = 0.0f; // the value recorded when awarded
};
static_assert(sizeof(GMilestone) == 20, "a milestone record is 20 bytes in the save");
