#pragma once
// The in-race HUD as the renderer's mirror display asks it.
// TODO: the in-game interface completes this (the HUD's own mirror widget, its fades and the
// screens that hide it); until then the mirror shows in the player-1 view while racing and never
// while the simulation is paused.
#include "main/game_flow.h"
#include "render/eview.h"
#include "ui/fe_manager.h"

class FEngHud
{
  public:
    // Set while the HUD is rebuilt for a race restart; a race start clears it.
    static inline bool bIsRestartingRace = false;

    static bool ShouldRearViewMirrorBeVisible(EVIEW_ID view)
    {
        if (view != EVIEW_PLAYER1 || TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING)
            return false;
        return !FEManager::Get()->ShouldPauseSimulation(true);
    }
};
