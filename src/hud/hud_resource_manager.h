#pragma once
// The HUD packages by HUD type.
// TODO: the in-game interface completes this (loading and unloading the HUD packages' resources);
// until then it names the package of each type.
#include "gameplay/iplayer.h"

class HudResourceManager
{
  public:
    static const char *GetHudFengName(ePlayerHudType type)
    {
        switch (type)
        {
        case PHT_DRAG:
            return "HUD_Drag.fng";
        case PHT_SPLIT1:
            return "HUD_Player1.fng";
        case PHT_SPLIT2:
            return "HUD_Player2.fng";
        case PHT_DRAG_SPLIT1:
            return "HUD_Drag_Player1.fng";
        case PHT_DRAG_SPLIT2:
            return "HUD_Drag_Player2.fng";
        default:
            return "HUD_SingleRace.fng";
        }
    }
};
