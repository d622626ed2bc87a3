// The walks of the icon table that scripts ask.
#include "gameplay/gmanager.h"


bool GManager::GetIsIconVisible(const GIcon *icon) const
{
    for (unsigned int i = 0; icon != nullptr && mIcons != nullptr && i < mNumVisibleIcons; ++i)
    {
        if (mIcons[i] == icon)
            return true;
    }
    return false;
}
