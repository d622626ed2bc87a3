#pragma once
// What the cut-scene events reach of the animation subsystem besides the player: the cop-car door
// animations, a car's cut-scene animation state and the switch that turns animations off. Main
// thread only.
class CAnimScene;
class IVehicle;
class WorldModel;

// Animations are off: no cut-scene plays (a development setting, 0 normally).
extern int AnimCfg_DisableAnimations;

// Opens cop-car door 0 to 3 from start towards end over duration seconds (the player advances it
// each frame, anim/anim_player.h); other slots are ignored. The door stands at start at once; a
// duration of 0 or less leaves it there.
void StartCopDoorAnim(int slot, float start, float duration, float end);

// The vehicle's next cut-scene position is a first one again (nothing for a car no scene drives).
void ResetCarAnimState(IVehicle *vehicle);

// The world model of the scene's entity whose model has the name; null when either is missing.
WorldModel *GetSceneWorldModel(CAnimScene *scene, const char *modelName);
