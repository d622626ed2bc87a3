#pragma once
// A player's HUD as the game flow reaches it.
// TODO: the in-game interface completes this (the HUD screens, their widgets and input); until
// then it is the interface alone.

class IHud
{
  public:
    virtual ~IHud() = default;
    // Lets the HUD take its actions again; called on every HUD when a race starts.
    virtual void JoyEnable() = 0;
};
