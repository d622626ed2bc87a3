#pragma once
// The bodies the cameras steer around (the movers lift over them and lean away from them).
// TODO: the camera director completes this (the snap of every camera to its target after a car
// reset); until then the bodies are kept in a list, at most kMaxAvoidables.
class IBody;
class IPlayer;
class IVehicle;

namespace CameraAI
{
constexpr unsigned int kMaxAvoidables = 32;

// Nothing when the body is already listed or the list is full.
void AddAvoidable(IBody *body);
// Nothing when the body is not listed.
void RemoveAvoidable(IBody *body);
bool IsAvoidable(const IBody *body);
// The listed bodies in the order they were added.
unsigned int NumAvoidables();
IBody *GetAvoidable(unsigned int index); // null past the end
// Every director back to its start after a restart.
// TODO: the camera director completes this; until there are directors it does nothing.
void Reset();
// The pursuit-start shot of the chased player's camera director, when moment cameras allow it.
// TODO: the camera director completes this (the shot, gated on moment cameras, in-game scenes,
// pursuit races and game-breaker cameras); until there are directors no shot plays.
void MaybeDoPursuitCam(IVehicle *vehicle);
// The totalled-car shot of the player's camera director at the end of its race.
// TODO: the camera director completes this; until there are directors no shot plays.
void MaybeDoTotaledCam(IPlayer *player);
} // namespace CameraAI
