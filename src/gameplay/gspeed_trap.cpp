/*
 * Loads one speed trap's record from its gameplay collection and completes it on the first pass
 * that counts. Init has to store the key first, because Reset and the getters look the collection
 * or the trigger up by it. A counted pass flows from the record to the career bin, which refreshes
 * its progress, and then to the manager's icons.
 */
#include "gameplay/gspeed_trap.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "gameplay/gmanager.h"
#include "gameplay/race_database_entry.h"

namespace
{
const uint32_t kCameraModelMarkerKey = Attrib::StringToKey("CameraModelMarker");
const uint32_t kBinIndexKey = Attrib::StringToKey("BinIndex");
const uint32_t kThreshholdSpeedKey = Attrib::StringToKey("ThreshholdSpeed");
const uint32_t kBountyKey = Attrib::StringToKey("Bounty");
const uint32_t kSpawnPointKey = Attrib::StringToKey("SpawnPoint");
constexpr float kKmhToMetresPerSecond = 0.27778f;

template <typename T>
T Read(const Attrib::Instance &instance, uint32_t key)
{
    return *static_cast<const T *>(Attrib::Gen::ReadAttribute(instance, key, 0, sizeof(T)));
}
} // namespace

void GSpeedTrap::Init(uint32_t speedTrapKey)
{
    mSpeedTrapKey = speedTrapKey;
    Reset();
}

void GSpeedTrap::Reset()
{
    const Attrib::Gen::gameplay trap(mSpeedTrapKey);
    // This drops Unlocked as well as Completed, so a reset trap ignores passes until it is
    // unlocked and activated again.
    mFlags = 0;
    mCameraMarkerKey = Read<uint32_t>(trap, kCameraModelMarkerKey);
    mBinNumber = static_cast<uint16_t>(Read<uint32_t>(trap, kBinIndexKey) & 0xFFFFu);
    mRecordedValue = 0.0f;
    // The data holds km/h and the record m/s: a threshold of 180 becomes 180 * 0.27778, about 50.
    mRequiredValue = Read<float>(trap, kThreshholdSpeedKey) * kKmhToMetresPerSecond;
}

void GSpeedTrap::NotifyTriggered(float speed)
{
    if (!GetIsUnlocked() || !GetIsActive())
        return;
    // Clearing Active makes a second pass stop at the test above. Flags and speed change before
    // the two refreshes, so anything those read here is already the completed state.
    ClearFlag(kFlag_Active);
    SetFlag(kFlag_Completed);
    mRecordedValue = speed;
    if (GRaceBin *bin = GRaceDatabase::mObj ? GRaceDatabase::mObj->GetBinNumber(mBinNumber) : nullptr)
        bin->RefreshProgress();
    if (GManager::Exists())
        GManager::Get()->RefreshSpeedTrapIcons();
}

int GSpeedTrap::GetBounty() const
{
    return Read<int>(Attrib::Gen::gameplay(mSpeedTrapKey), kBountyKey);
}

uint32_t GSpeedTrap::GetJumpMarkerKey() const
{
    return Read<uint32_t>(Attrib::Gen::gameplay(mSpeedTrapKey), kSpawnPointKey);
}

GRuntimeInstance *GSpeedTrap::GetTrapTrigger() const
{
    return GManager::Exists() ? GManager::Get()->FindInstance(mSpeedTrapKey) : nullptr;
}
