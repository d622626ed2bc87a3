#pragma once
// The part of a player's HUD that offers an engageable race while the player's car stands in the
// race's engage trigger, and the menu of a gate zone (safe house, car lot, custom shop) while it
// stands in the gate; it also shows the phone logo of a new text message. The single-player HUD's
// MenuZoneTrigger (hud/menu_zone_trigger.h) is the one that shows anything; the defaults here
// are an offer that shows nothing, for HUDs without one. Main thread only.
class GRuntimeInstance;

class IMenuZoneTrigger
{
  public:
    virtual ~IMenuZoneTrigger() = default;
    // The prompts are the open world's: true while roaming.
    virtual bool ShouldSeeMenuZoneCluster() const { return false; }
    // The car stands in an engage or gate trigger (the event icon blinks).
    virtual bool IsPlayerInsideTrigger() const { return false; }
    // The gate zone entered is of that type ("safehouse", "carlot", "customshop").
    virtual bool IsType(const char *) const { return false; }
    // raceActivity: the race's runtime instance.
    virtual void EnterTrigger(GRuntimeInstance *raceActivity) = 0;
    // The gate zone of that type is entered; ExitTrigger leaves it.
    virtual void EnterTrigger(const char *) {}
    virtual void ExitTrigger() = 0;
    // Shows the phone sponsor's logo for a new text message.
    virtual void RequestSponsorLogo() {}
    // The engage button's requests, with the HUD's controller port: the race's event dialog and
    // the gate zone's menu.
    virtual void RequestEventInfoDialog(int) {}
    virtual void RequestZoneInfoDialog(int) {}
    // The gate zone's action: leaves the game for the zone's front-end screen.
    virtual void RequestDoAction() {}
};
