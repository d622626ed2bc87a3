#pragma once
// A player's HUD as the game flow reaches it.
// TODO: the in-game interface completes this (the HUD screens, their widgets and input); until
// then it is the interface alone.

class IMenuZoneTrigger;
class IPlayer;
namespace UTL
{
namespace COM
{
class Object;
}
} // namespace UTL

class IHud
{
  public:
    virtual ~IHud() = default;
    // Lets the HUD take its actions again; called on every HUD when a race starts.
    virtual void JoyEnable() = 0;
    // The HUD's engage-trigger offer, or null. TODO: the in-game interface gives its HUDs one; until
    // then none has it.
    virtual IMenuZoneTrigger *GetMenuZoneTrigger() { return nullptr; }
    // The HUD's packages and textures are in memory. TODO: the in-game interface answers from its
    // resource manager; until then a HUD has nothing to load.
    virtual bool AreResourcesLoaded() const { return true; }
    // Some HUD feature is shown. TODO: the in-game interface answers from its current features;
    // until then a HUD is visible.
    virtual bool IsHudVisible() const { return true; }
    // The component object on which the HUD's element interfaces (hud/hud_elements.h) are found,
    // or null for a HUD without elements.
    virtual UTL::COM::Object *GetCOMObject() const { return nullptr; }
    // Once per player task, after the player has fed the elements; dT in seconds.
    virtual void Update(IPlayer *, float) {}
    // Ends the HUD; its owner forgets it.
    virtual void Release() {}
    virtual void SetInPursuit(bool) {}
    // Redraws the mini-map's race and engage icons. TODO: the in-game interface redraws them; until
    // then a HUD has no mini-map.
    virtual void RefreshMiniMapItems() {}
    virtual void SetHasTurbo(bool) {}
    // Fades every HUD feature out (false) or back in (true). TODO: the in-game interface fades its
    // widgets; until then a HUD has nothing to fade.
    virtual void FadeAll(bool) {}
};
