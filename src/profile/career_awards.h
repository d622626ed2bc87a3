#pragma once
// What the career's progress events award through the profile: an upgrade unlocked, a reward
// marker, and the "new" marks of the unlockable entities cleared on entering a bin.
// TODO: the profile work completes these (the unlock table with its 57 entities and both kinds,
// the reward-marker inventory, rival cars and cash); until then each call is only recorded, so
// that the events' choices can be seen. Main thread only.
#include <cstdint>

namespace Attrib
{
namespace Gen
{
class gameplay;
}
} // namespace Attrib

// Unlocks the upgrade that the collection's award attributes name.
void AwardUnlockUpgrade(const Attrib::Gen::gameplay &collection);
// Clears the "new" marks of every unlockable entity.
void ClearAllNewStatus();

// The reward-marker manager: a marker award goes into the inventory at once (immediate) or is
// kept for the player to choose later.
class FEMarkerManager
{
  public:
    void AwardMarker(const Attrib::Gen::gameplay &collection, bool immediate);

    // The recorded awards.
    uint32_t mLastMarkerKey = 0;
    bool mLastImmediate = false;
    int mNumMarkersAwarded = 0;
};

extern FEMarkerManager TheFEMarkerManager;

// The recorded unlocks.
struct CareerAwardLog
{
    uint32_t mLastUpgradeKey = 0;
    int mNumUpgradesAwarded = 0;
    int mNumNewStatusClears = 0;
};
extern CareerAwardLog TheCareerAwardLog;
