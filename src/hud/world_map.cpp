#include "hud/world_map.h"

#include "gameplay/gicon.h"

void WorldMap::SetGPSing(GIcon *icon)
{
    ClearGPSing();
    if (icon == nullptr)
        return;
    icon->SetGPSing();
    mGPSingIcon = icon;
}

void WorldMap::ClearGPSing()
{
    if (mGPSingIcon != nullptr)
        mGPSingIcon->ClearGPSing();
    mGPSingIcon = nullptr;
}
