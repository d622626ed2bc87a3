#pragma once
// The world map's route target: the icon the player has chosen to be guided to, marked with its
// GPS flag while it is the target.
// TODO: the in-game interface completes the world map (its screen, the icons it takes from
// GManager::GatherVisibleIcons, the player's choice of target); until then only the target is
// kept. Main thread only.
class GIcon;

class WorldMap
{
  public:
    // Marks the icon as the target, the previous one no longer; null clears the target.
    static void SetGPSing(GIcon *icon);
    // Unmarks the target and forgets it.
    static void ClearGPSing();
    static GIcon *GetGPSingIcon() { return mGPSingIcon; }

  private:
    static inline GIcon *mGPSingIcon = nullptr;
};
