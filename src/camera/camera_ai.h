#pragma once
// CameraAI: the camera directors of the player views as the rest of the game calls them (see
// camera/camera_director.h for the directors themselves), and the bodies the cameras steer around
// (the movers lift over them and lean away from them), at most kMaxAvoidables, each once, in the
// order added. Init and Shutdown run as the simulation subsystem "CameraAI". Main thread only.
class IBody;
class IPlayer;
class ISimable;
class IVehicle;

namespace CameraAI
{
constexpr unsigned int kMaxAvoidables = 32;

// The empty avoidables list.
void Init();
// Frees the list and deletes every director.
void Shutdown();
// Directors come and go with the local players' views, then each chooses and updates its action.
void Update(float seconds);

// Nothing when the body is already listed; a body a full list cannot take is counted and the
// first one reported.
void AddAvoidable(IBody *body);
// Bodies AddAvoidable could not take since Init.
unsigned int NumDroppedAvoidables();
// Nothing when the body is not listed.
void RemoveAvoidable(IBody *body);
bool IsAvoidable(const IBody *body);
// The listed bodies in the order they were added.
unsigned int NumAvoidables();
IBody *GetAvoidable(unsigned int index); // null past the end
// Every director back to its start after a restart.
void Reset();
// The pursuit-start moment of the chased player's director, when moment cameras allow it.
void MaybeDoPursuitCam(IVehicle *vehicle);
// The wrecked-car moment of the player's director, in the single-player mode only.
void MaybeDoTotaledCam(IPlayer *player);
// The jump camera of the director of the simable's player, when the predicted flight is long.
void MaybeDoJumpCam(ISimable *simable);
// End the moments early on the director whose player drives the object with that world id.
void MaybeKillPursuitCam(unsigned int worldID);
void MaybeKillJumpCam(unsigned int worldID);
} // namespace CameraAI
