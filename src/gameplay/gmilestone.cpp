/*
 * Moves a milestone record through its states and pays out the award. Reset fills type, bin and
 * goal from the vault, Unlock opens the record, NotifyProgress puts it at stake, and
 * NotifyPursuitOver awards it or puts it back. Unlock and the two notifications test the state
 * first, so a call in an unsuitable state changes nothing. Bounty, localization tag and jump
 * marker are not held in the record but read from the vault at each call.
 */
#include "gameplay/gmilestone.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "base/message.h"
#include "events/event_catalogue.h"
#include "gameplay/gmanager.h"
#include "gameplay/gmessages.h"
#include "gameplay/lua_hooks.h"
#include "gameplay/race_database_entry.h"

namespace
{
const uint32_t kMilestoneNameKey = Attrib::StringToKey("MilestoneName");
const uint32_t kBinIndexKey = Attrib::StringToKey("BinIndex");
const uint32_t kGoalEasyKey = Attrib::StringToKey("GoalEasy");
const uint32_t kBountyKey = Attrib::StringToKey("Bounty");
const uint32_t kSpawnPointKey = Attrib::StringToKey("SpawnPoint");
const uint32_t kLocalizationTagKey = Attrib::StringToKey("LocalizationTag");
const uint32_t kCollectionNameKey = Attrib::StringToKey("CollectionName");

template <typename T>
T Read(const Attrib::Instance &instance, uint32_t key)
{
    return *static_cast<const T *>(Attrib::Gen::ReadAttribute(instance, key, 0, sizeof(T)));
}

// A text of a vault collection, or "" when it is missing or lies outside the gameplay vaults.
const char *Text(const Attrib::Instance &instance, uint32_t key)
{
    const char *text = GManager::Exists() ? GManager::Get()->ReadVaultText(instance, key) : nullptr;
    return text != nullptr ? text : "";
}

void RefreshBin(unsigned int binNumber)
{
    GRaceDatabase *db = GRaceDatabase::mObj;
    if (GRaceBin *bin = db != nullptr ? db->GetBinNumber(static_cast<int>(binNumber)) : nullptr)
        bin->RefreshProgress();
}
} // namespace

void GMilestone::Init(uint32_t challengeKey)
{
    mChallengeKey = challengeKey;
    Reset();
}

void GMilestone::Reset()
{
    const Attrib::Gen::gameplay challenge(mChallengeKey);
    // Set before the flags below, because the manager is asked by this key which direction counts
    // as better.
    mTypeKey = Attrib::StringToKey(Text(challenge, kMilestoneNameKey));
    mState = kState_Locked;
    // Only the low 16 bits fit the record's field: 65537 would be stored as 1.
    mBinNumber = static_cast<uint16_t>(Read<uint32_t>(challenge, kBinIndexKey) & 0xFFFFu);
    mRequiredValue = Read<float>(challenge, kGoalEasyKey);
    mRecordedValue = 0.0f;
    // Flags are only ever added here, never cleared: kept as the game keeps them.
    if (GManager::Exists() && GManager::Get()->GetIsBiggerValueBetter(mTypeKey))
        mFlags = static_cast<uint8_t>(mFlags | kFlag_BiggerIsBetter);
}

void GMilestone::Unlock()
{
    if (mState == kState_Locked)
        mState = kState_Available;
}

bool GMilestone::ValueMeetsGoal(float value) const
{
    // The goal itself counts as met either way. With a goal of 100, the flag accepts 100 and 120
    // but not 99; without it 100 and 80 pass but not 101.
    return (mFlags & kFlag_BiggerIsBetter) != 0 ? value >= mRequiredValue : value <= mRequiredValue;
}

void GMilestone::NotifyProgress(float value)
{
    // Once at stake, later values are ignored, so the event is raised once per attempt.
    if (mState != kState_Available || !ValueMeetsGoal(value))
        return;
    new EReportMilestoneAtStake(this);
    mState = kState_DonePendingEscape;
}

void GMilestone::NotifyPursuitOver(bool escaped)
{
    if (mState != kState_DonePendingEscape)
        return;
    if (!escaped)
    {
        mState = kState_Available;
        return;
    }
    // Takes the tracked value as it stands at the escape, not the one that met the goal: a goal of
    // 5 met at 5 and raised to 7 by then records 7.
    mRecordedValue = (mFlags & kFlag_CompletionFaked) != 0 ? mRequiredValue : GetCurrentValue();
    // The state changes before the message and the bin refresh, so whatever reads the record from
    // here on finds it awarded.
    mState = kState_Awarded;
    MNotifyMilestoneReached(Text(Attrib::Gen::milestonetypes(mTypeKey), kCollectionNameKey), mRecordedValue)
        .Post(UCrc32("Gameplay"));
    RefreshBin(mBinNumber);
    Game_AwardPlayerBounty(static_cast<int>(GetBounty()));
    Game_ChallengeCompleted();
}

float GMilestone::GetCurrentValue() const
{
    return GManager::Exists() ? GManager::Get()->GetValue(mTypeKey) : MilestoneTypeInfo::kNoValue;
}

float GMilestone::GetBounty() const
{
    return static_cast<float>(Read<int32_t>(Attrib::Gen::gameplay(mChallengeKey), kBountyKey));
}

uint32_t GMilestone::GetLocalizationTag() const
{
    return Read<uint32_t>(Attrib::Gen::milestonetypes(mTypeKey), kLocalizationTagKey);
}

uint32_t GMilestone::GetJumpMarkerKey() const
{
    return Read<uint32_t>(Attrib::Gen::gameplay(mChallengeKey), kSpawnPointKey);
}
