#pragma once
// FEngHud: a local player's in-race HUD. It pushes the HUD package of its type (no control,
// priority 102), builds the type's elements in it, each publishing its interface on this
// component object, and once a frame works out which features the game situation allows (a 64-bit
// set; an element shows when the set meets its mask), toggles the elements whose bits changed,
// updates the switched-on ones and reads the HUD's own pad actions ("FEngHud" queue, one action a
// frame). It enters TheHuds while it lives and loads (or, split-screen player 2, shares) the HUD
// resources. Built by the local player's SetHud, ended by Release. Main thread only.
#include "base/utl_com.h"
#include "gameplay/iplayer.h"
#include "hud/ihud.h"
#include "render/eview.h"

class ActionQueue;
class HudElement;

class FEngHud : public UTL::COM::Object, public IHud
{
  public:
    // The feature word that is always on (countdown, radar, menu zone, busted meter, message,
    // shift updater, ...) and its high word (infractions).
    static constexpr unsigned long long kAlwaysOn = 0x31E80400ull | (3ull << 32);
    // Set while the HUD is rebuilt for a race restart; a race start clears it.
    static inline bool bIsRestartingRace = false;

    FEngHud(ePlayerHudType type, const char *packageName, IPlayer *player, int settingsIndex);
    ~FEngHud() override;
    FEngHud(const FEngHud &) = delete;
    FEngHud &operator=(const FEngHud &) = delete;

    // The renderer asks before it draws the mirror: only the bumper and hood cameras of the
    // single-player HUD, while it shows, unpaused and not looking back.
    static bool ShouldRearViewMirrorBeVisible(EVIEW_ID view);
    // The tachometer scale of a car: 7000, 8000, 9000 or 10000 (the first above maxRpm).
    static float ChooseMaxRpmTextureNumber(float maxRpm);

    // ---- IHud ----
    void Update(IPlayer *player, float dT) override;
    void Release() override;
    void HideAll() override { SetHudFeatures(0); }
    void FadeAll(bool fade) override;
    bool AreResourcesLoaded() const override;
    bool IsHudVisible() const override { return CurrentHudFeatures != 0; }
    void SetInPursuit(bool inPursuit) override { mInPursuit = inPursuit; }
    void SetHasTurbo(bool hasTurbo) override { mHasTurbo = hasTurbo; }
    void JoyEnable() override;
    void JoyDisable() override;
    void RefreshMiniMapItems() override;
    IMenuZoneTrigger *GetMenuZoneTrigger() override;
    UTL::COM::Object *GetCOMObject() const override { return const_cast<FEngHud *>(this); }

    // The features the player's situation allows now; 0 hides everything.
    unsigned long long DetermineHudFeatures(IPlayer *player) const;
    // Toggles, in order, each element whose trigger bits changed, then stores the set.
    void SetHudFeatures(unsigned long long features);
    // Acts on at most one HUD action of the queue and drops the rest.
    void JoyHandle(IPlayer *player);
    void SetWideScreenMode();

    ePlayerHudType GetHudType() const { return mPlayerHudType; }
    const char *GetPackageName() const { return pPackageName; }
    IPlayer *GetPlayer() const { return pPlayer; }
    int GetSettingsIndex() const { return PlayerNumber; }
    unsigned long long GetCurrentHudFeatures() const { return CurrentHudFeatures; }
    ActionQueue *GetActionQueue() const { return mActionQ; }

  private:
    void BuildElements();
    void UpdateElements(IPlayer *player);
    void EnterList();
    void LeaveList();

    unsigned long long CurrentHudFeatures = 0;
    ePlayerHudType mPlayerHudType;
    const char *pPackageName; // a constant package name, not owned
    IPlayer *pPlayer;
    int PlayerNumber;
    ActionQueue *mActionQ;
    bool mInPursuit = false;
    bool mHasTurbo = false;
    bool mCurrentWidescreenSetting = false;
    // One per feature, null until built (pAutoSaveIcon and pOnlineSupport never are).
    HudElement *pSpeedometer = nullptr, *pTachometer = nullptr, *pTachometerDrag = nullptr,
               *pShiftUpdater = nullptr, *pCostToState = nullptr, *pReputation = nullptr, *pHeatMeter = nullptr,
               *pTurboMeter = nullptr, *pEngineTemp = nullptr, *pNitrous = nullptr, *pSpeedBreakerMeter = nullptr,
               *pRaceOverMessage = nullptr, *pGenericMessage = nullptr, *pAutoSaveIcon = nullptr,
               *pRaceInformation = nullptr, *pLeaderBoard = nullptr, *pPursuitBoard = nullptr,
               *pMilestoneBoard = nullptr, *pBustedMeter = nullptr, *pTimeExtension = nullptr,
               *pWrongWIndi = nullptr, *pOnlineSupport = nullptr, *p321Go = nullptr, *pRadarDetector = nullptr,
               *pMinimap = nullptr, *pGetAwayMeter = nullptr, *pMenuZoneTrigger = nullptr,
               *pInfractions = nullptr;
};
