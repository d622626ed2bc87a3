#pragma once
// The animation subsystem as the world load, the track unload and the cut-scene activity reach
// it, and the animation player TheAnimPlayer.
#include "anim/anim_player.h"

class CAnimWorldScene;

// Instantiates the world's animated scenery at world load (toll booth arms start hidden).
void StartWorldAnimations();
// Rewinds the world's animated scenery when the props are restored (toll booth arms shown, held).
void ResetWorldAnimations();
void CloseAllGarageDoors();
// Sets the world animation tree of that name: a time of 0 or more first, then stop (hidden), else
// pause, else play (both shown). Nothing without a world scene or that tree.
void ControlWorldAnim(unsigned int treeHash, float seconds, bool pause, bool stop);

class eView;
// The running cut-scene's scene effects in the view (only the reflection bit 0x800 of flags is
// passed on).
void RenderAnimSceneEffects(eView *view, int flags);
