#pragma once
// A player's HUD as game code reaches it (FEngHud in hud/fe_eng_hud.h is the one HUD of the game;
// the tests' HUDs answer only what they need). Main thread only.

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
    // Once per player task, after the player has fed the elements; dT in seconds (not used).
    virtual void Update(IPlayer *, float) {}
    // Ends the HUD; its owner forgets it.
    virtual void Release() {}
    // Every element hidden until the next frame's features show them again.
    virtual void HideAll() {}
    // Fades every HUD feature in (true) or out (false) through the package's scripts.
    virtual void FadeAll(bool) {}
    // The HUD's textures are in memory; until then it shows nothing.
    virtual bool AreResourcesLoaded() const { return true; }
    // Some HUD feature is shown.
    virtual bool IsHudVisible() const { return true; }
    virtual void SetInPursuit(bool) {}
    virtual void SetHasTurbo(bool) {}
    // Lets the HUD take its actions again; called on every HUD when a race starts.
    virtual void JoyEnable() = 0;
    virtual void JoyDisable() {}
    // Redraws the mini-map's race and engage icons.
    virtual void RefreshMiniMapItems() {}
    // The HUD's engage-trigger offer, or null for a HUD without one.
    virtual IMenuZoneTrigger *GetMenuZoneTrigger() { return nullptr; }
    // The component object on which the HUD's element interfaces (hud/hud_elements.h) are found,
    // or null for a HUD without elements.
    virtual UTL::COM::Object *GetCOMObject() const { return nullptr; }
};
