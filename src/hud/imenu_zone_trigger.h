#pragma once
// The part of a player's HUD that offers an engageable race while the player's car stands in the
// race's engage trigger. Main thread only.
class GRuntimeInstance;

class IMenuZoneTrigger
{
  public:
    virtual ~IMenuZoneTrigger() = default;
    // raceActivity: the race's runtime instance.
    virtual void EnterTrigger(GRuntimeInstance *raceActivity) = 0;
    virtual void ExitTrigger() = 0;
    // Shows the phone sponsor's logo with the next text message. TODO: the in-game interface's
    // menu-zone element shows it; until then nothing is shown.
    virtual void RequestSponsorLogo() {}
};
