#pragma once
// What the cut-scene events reach of the animation subsystem besides the player: the cop-car door
// animations, a car's cut-scene animation state and the switch that turns animations off. Main thread only.
class CAnimScene;
class IVehicle;
class WorldModel;

// Animations are off: no cut-scene plays (a development setting, 0 normally).
extern int AnimCfg_DisableAnimations;

// A running cop-car door animation: from mStart to mEnd (0 closed, 1 open) over mLength seconds.
struct CopDoorAnim
{
    float mStart = 0.0f;
    float mLength = 0.0f;
    float mEnd = 0.0f;
    bool mActive = false;
};
extern CopDoorAnim gCopDoorAnims[4];

// Opens cop-car door 0 to 3 from position towards endPosition over length seconds; other doors
// are ignored. The door stands at position at once.
// TODO: the cut-scene player advances the door to its end over the length; until then the door
// stays where the animation starts.
void StartCopDoorAnim(int door, float position, float length, float endPosition);

// Clears the vehicle's cut-scene animation state.
// TODO: the cut-scene player keeps per-car animation state (its last pose and blend); until then
// there is none to clear, and only the requests are counted.
void ResetCarAnimState(IVehicle *vehicle);
extern int gNumCarAnimStateResets;

// The world model of the scene's entity whose model has the name; null when either is missing.
WorldModel *GetSceneWorldModel(CAnimScene *scene, const char *modelName);
