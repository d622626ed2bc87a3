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

// Icons stand in world-data axes: the simulation's (x, y, z) is the world's (z, -x, y).
void GManager::HidePursuitBreakerIcon(const UMath::Vector3 &pos, float radius)
{
    const UMath::Vector3 world = {pos.z, -pos.x, pos.y};
    for (unsigned int i = 0; i < mNumIcons; ++i)
    {
        GIcon *icon = mIcons[i];
        if (icon == nullptr || icon->GetType() != GIcon::kType_PursuitBreaker)
            continue;
        const UMath::Vector3 &at = icon->GetPosition();
        const float dx = at.x - world.x, dy = at.y - world.y, dz = at.z - world.z;
        if (dx * dx + dy * dy + dz * dz <= radius * radius)
            icon->Hide();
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
