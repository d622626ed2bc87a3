// Walks of the manager's speed-trap and icon tables, for the scripts' queries.
#include "gameplay/gmanager.h"

#include "gameplay/gspeed_trap.h"

namespace
{
bool SpeedTrapPasses(const GSpeedTrap &trap, bool onlyActive, unsigned int bin)
{
    return (!onlyActive || trap.GetIsActive()) && (bin == 0 || trap.GetBinNumber() == bin);
}
} // namespace

GSpeedTrap *GManager::GetFirstSpeedTrap(bool onlyActive, unsigned int bin)
{
    for (unsigned int i = 0; i < mNumSpeedTraps; ++i)
    {
        if (SpeedTrapPasses(mSpeedTraps[i], onlyActive, bin))
            return &mSpeedTraps[i];
    }
    return nullptr;
}

GSpeedTrap *GManager::GetNextSpeedTrap(GSpeedTrap *trap, bool onlyActive, unsigned int bin)
{
    // A record outside the table has no next one.
    if (trap == nullptr || trap < mSpeedTraps || trap >= mSpeedTraps + mNumSpeedTraps)
        return nullptr;
    for (unsigned int i = static_cast<unsigned int>(trap - mSpeedTraps) + 1; i < mNumSpeedTraps; ++i)
    {
        if (SpeedTrapPasses(mSpeedTraps[i], onlyActive, bin))
            return &mSpeedTraps[i];
    }
    return nullptr;
}

bool GManager::GetIsIconVisible(const GIcon *icon) const
{
    for (unsigned int i = 0; icon != nullptr && mIcons != nullptr && i < mNumVisibleIcons; ++i)
    {
        if (mIcons[i] == icon)
            return true;
    }
    return false;
}
