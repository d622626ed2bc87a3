#include "gameplay/gspeed_trap.h"

#include "attrib/attrib_classes.h"
#include "attrib/attrib_key.h"
#include "gameplay/gmanager.h"

void GSpeedTrap::NotifyTriggered(float speed)
{
    if (!GetIsUnlocked() || !GetIsActive())
        return;
    ClearFlag(kFlag_Active);
    SetFlag(kFlag_Completed);
    mRecordedValue = speed;
    // TODO: the milestones and speed traps work refreshes the trap's bin progress here.
    if (GManager::Exists())
        GManager::Get()->RefreshSpeedTrapIcons();
}

int GSpeedTrap::GetBounty() const
{
    static const uint32_t kBountyKey = Attrib::StringToKey("Bounty");
    const Attrib::Gen::gameplay trap(mSpeedTrapKey);
    return *static_cast<const int *>(Attrib::Gen::ReadAttribute(trap, kBountyKey, 0, sizeof(int)));
}
