#pragma once
// FEngHud: a player's in-race HUD, built by the local player for its HUD type from the type's
// package; a component object carrying IHud (and, once built, the element interfaces of
// hud/hud_elements.h). Owned by the player, which ends it with Release. Main thread only.
// TODO: the in-game interface completes this (the package's element widgets, their drawing and
// fades, the HUD's own mirror widget and the screens that hide it); until then the HUD keeps its
// type, package, player and settings index and carries only the countdown element, and the mirror
// shows in the player-1 view while racing and never while the simulation is paused.
#include "base/utl_com.h"
#include "gameplay/iplayer.h"
#include "hud/hud_elements.h"
#include "hud/ihud.h"
#include "main/game_flow.h"
#include "render/eview.h"
#include "ui/fe_manager.h"

class FEngHud : public UTL::COM::Object, public IHud, public ICountdown
{
  public:
    // Set while the HUD is rebuilt for a race restart; a race start clears it.
    static inline bool bIsRestartingRace = false;
    FEngHud(ePlayerHudType type, const char *packageName, IPlayer *player, int settingsIndex);
    ~FEngHud() override;
    FEngHud(const FEngHud &) = delete;
    FEngHud &operator=(const FEngHud &) = delete;

    static bool ShouldRearViewMirrorBeVisible(EVIEW_ID view)
    {
        if (view != EVIEW_PLAYER1 || TheGameFlowManager.GetState() != GAMEFLOW_STATE_RACING)
            return false;
        return !FEManager::Get()->ShouldPauseSimulation(true);
    }

    void JoyEnable() override {}
    UTL::COM::Object *GetCOMObject() const override { return const_cast<FEngHud *>(this); }
    void Release() override;

    ePlayerHudType GetHudType() const { return mType; }
    const char *GetPackageName() const { return mPackageName; }
    IPlayer *GetPlayer() const { return mPlayer; }
    int GetSettingsIndex() const { return mSettingsIndex; }

    // ICountdown. TODO: the in-game interface completes this (the countdown widget's 3-2-1 run,
    // whose end posts MCountdownDone on "Gameplay"); until then the HUD counts the starts it is asked for.
    void BeginCountdown() override { ++mCountdownsBegun; }
    // TODO: the in-game interface completes this (the countdown widget's time left); until then
    // no countdown is shown, so no second is left before the start.
    float GetSecondsBeforeRaceStart() const override { return 0.0f; }
    int GetCountdownsBegun() const { return mCountdownsBegun; }

  private:
    ePlayerHudType mType;
    const char *mPackageName; // a constant package name, not owned
    IPlayer *mPlayer;
    int mSettingsIndex;
    int mCountdownsBegun = 0;
};
