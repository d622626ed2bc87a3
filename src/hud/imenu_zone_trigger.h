#pragma once
// The part of a player's HUD that offers an engageable race while the player's car stands in the
// race's engage trigger, and the menu of a gate zone (safe house, car lot, custom shop) while it
// stands in the gate. Main thread only.
class GRuntimeInstance;

class IMenuZoneTrigger
{
  public:
    virtual ~IMenuZoneTrigger() = default;
    // raceActivity: the race's runtime instance.
    virtual void EnterTrigger(GRuntimeInstance *raceActivity) = 0;
    virtual void ExitTrigger() = 0;
    // The gate zone of that type ("safehouse", ...) is entered; ExitTrigger leaves it.
    // TODO: the in-game interface's menu-zone element shows the gate's prompt, answers IsType
    // with the zone entered and opens its menu on RequestDoAction; until then no zone is shown,
    // none is of any type and no menu opens.
    virtual void EnterTrigger(const char *) {}
    virtual bool IsType(const char *) const { return false; }
    virtual void RequestDoAction() {}
    // The player's car stands in an engage or gate trigger; the engage button then asks for the
    // event's and the zone's info dialogs with the HUD's controller port. TODO: the in-game
    // interface's menu-zone element answers them; until then the car stands in no trigger.
    virtual bool IsPlayerInsideTrigger() const { return false; }
    virtual void RequestEventInfoDialog(int) {}
    virtual void RequestZoneInfoDialog(int) {}
    // Shows the phone sponsor's logo with the next text message. TODO: the in-game interface's
    // menu-zone element shows it; until then nothing is shown.
    virtual void RequestSponsorLogo() {}
};
