#pragma once
// MenuZoneTrigger: the single-player HUD's engage prompts (mask 0x400000). Entering a gate zone
// or an event's engage trigger pulses the D-pad's up direction with the place's or race type's
// icon until the car leaves; a new text message shows the phone logo with the right direction
// for six seconds, after which the zone's prompt comes back (or nothing). The engage button asks
// it for the event's dialog and the zone's menu, and the scripts for the zone's action, which
// leaves the game for the zone's front-end screen. Main thread only.
#include "hud/hud_element.h"
#include "hud/hud_elements.h"
#include "hud/imenu_zone_trigger.h"

class MenuZoneTrigger : public HudElement, public IMenuZoneTrigger
{
  public:
    static constexpr unsigned long long kMask = 0x400000;
    static constexpr unsigned int kBlinkScript = 0x0280164F; // "BLINK"
    static constexpr float kSponsorSeconds = 6.0f;
    enum ENGAGE_DPAD_ELEMENT_DIRECTION
    {
        ENGAGE_DPAD_ELEMENT_NONE = 0,
        ENGAGE_DPAD_ELEMENT_UP = 1,
        ENGAGE_DPAD_ELEMENT_DOWN = 2,
        ENGAGE_DPAD_ELEMENT_LEFT = 3,
        ENGAGE_DPAD_ELEMENT_RIGHT = 4,
        ENGAGE_DPAD_ELEMENT_NUM = 5,
    };
    // The package objects of the directions, by name hash.
    static unsigned int DirectionHash(int direction);

    MenuZoneTrigger(UTL::COM::Object *owner, const char *package, int player);
    ~MenuZoneTrigger() override;
    MenuZoneTrigger(const MenuZoneTrigger &) = delete;
    MenuZoneTrigger &operator=(const MenuZoneTrigger &) = delete;

    bool ShouldSeeMenuZoneCluster() const override;
    bool IsPlayerInsideTrigger() const override;
    bool IsType(const char *type) const override;
    void EnterTrigger(GRuntimeInstance *activity) override;
    void EnterTrigger(const char *zoneType) override;
    void ExitTrigger() override;
    void RequestSponsorLogo() override { mbSponsorQueued = true; }
    void RequestEventInfoDialog(int port) override;
    void RequestZoneInfoDialog(int port) override;
    void RequestDoAction() override;
    void Update(IPlayer *player) override;

    const char *GetZoneType() const { return mZoneType; }

  private:
    void HideDPadButton();
    void SetZoneType(const char *zoneType);
    void PulseDPadButton(int direction, FEObject *object);

    FEGroup *mEngageMechanic;
    FEImage *mEventIcon;
    FEGroup *mSponsorIcon;
    // A copy in game memory (the zone messages carry it in their 32-bit fields): the name the
    // script passed may go while the car is inside. Null outside a zone.
    char *mZoneType = nullptr;
    GRuntimeInstance *mpRaceActivity = nullptr;
    bool mbSponsorQueued = false;
    bool mbInsideTrigger = false;
    Timer mSponsorTimer;
};
