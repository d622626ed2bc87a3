#pragma once
// The animation subsystem as the world load and the track unload reach it.

class CAnimWorldScene;

// Instantiates the world's animated scenery at world load (toll booth arms start hidden).
void StartWorldAnimations();
// Rewinds the world's animated scenery when the props are restored (toll booth arms shown, held).
void ResetWorldAnimations();
void CloseAllGarageDoors();

class CAnimPlayer
{
  public:
    // Makes the world scene when world animations are on, there is none and instances are
    // loaded.
    void InitWorldAnimScene();
    CAnimWorldScene *GetWorldAnimScene() const { return mWorldAnimScene; }
    // Deletes the world scene, then de-initialises the world animation directory with the flags.
    void KillWorldAnimScene(bool deInit, bool keepLoadedData);
    // Advances the playing scenes by seconds of simulated time.
    // TODO: the animation player completes this for cut-scene scenes; until then only the world
    // animations advance.
    void UpdateTime(float seconds);

  private:
    CAnimWorldScene *mWorldAnimScene = nullptr;
};
inline CAnimPlayer TheAnimPlayer;

class eView;
// The running cut-scene's scene effects in the view (only the reflection bit 0x800 of flags is
// passed on).
// TODO: the cut-scene player completes this; until then no cut-scene scene runs and there is
// nothing to draw.
inline void RenderAnimSceneEffects(eView *, int) {}
