#include "gameplay/gmanager.h"

#include "gameplay/gicon.h"
#include "gameplay/gtrigger.h"

// Shows again the pursuit-breaker icons of one section (-1: of every section) when its props are back.
void GManager::RestorePursuitBreakerIcons(int section)
{
    for (unsigned int i = 0; i < mNumIcons; ++i)
    {
        GIcon *icon = mIcons[i];
        if (icon == nullptr || icon->GetType() != GIcon::kType_PursuitBreaker)
            continue;
        if (section == -1 || icon->GetSectionID() == section || icon->GetCombinedSectionID() == section)
            icon->Show();
    }
}

void GManager::RefreshWorldParticleEffects()
{
    for (GObjectIterator<GTrigger> it(GRuntimeInstance::kFlag_Valid); it.IsValid(); it.Advance())
        it.GetInstance()->RefreshParticleEffects();
    for (unsigned int i = 0; i < mNumIcons; ++i)
        if (mIcons[i])
            mIcons[i]->RefreshEffects();
}
