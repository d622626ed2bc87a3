#pragma once
// The animation subsystem as the world load and the track unload reach it.
// TODO: the animation subsystem completes these (the world animations, the garage doors, the
// animation player's scenes); until then there is nothing to animate.

inline void StartWorldAnimations() {}
// Rewinds the world's animated scenery at a race restart.
inline void ResetWorldAnimations() {}
inline void CloseAllGarageDoors() {}

class CAnimPlayer
{
  public:
    void KillWorldAnimScene(bool, bool) {}
    // Advances the playing scenes by seconds of simulated time.
    // TODO: the animation player completes this; until then no scene plays.
    void UpdateTime(float) {}
};
inline CAnimPlayer TheAnimPlayer;

class eView;
// The running cut-scene's scene effects in the view (only the reflection bit 0x800 of flags is
// passed on).
// TODO: the cut-scene player completes this; until then no cut-scene scene runs and there is
// nothing to draw.
inline void RenderAnimSceneEffects(eView *, int) {}
