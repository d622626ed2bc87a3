#pragma once
// The part-damage behaviour of police cars as car rendering reaches it: made by the render info
// of a police car, initialised, animated or posed each frame, asked for part matrices and hidden
// parts, deleted with the render info.
// TODO: car damage completes this (VehiclePartDamageBehaviour with its loose hood and trunk and
// police part swaps); until then no car gets a behaviour and the drawing uses the body matrix.

class CarRenderInfo;
class IVehiclePartDamageBehaviour;
struct bMatrix4;

inline IVehiclePartDamageBehaviour *NewVehiclePartDamageBehaviour(CarRenderInfo *)
{
    return nullptr;
}
inline void DeleteVehiclePartDamageBehaviour(IVehiclePartDamageBehaviour *) {}
inline void InitVehiclePartDamageBehaviour(IVehiclePartDamageBehaviour *) {}
// Advances the loose parts (animate) or only places them (pose) on the body matrix.
inline void UpdateVehiclePartDamageBehaviour(IVehiclePartDamageBehaviour *, bMatrix4 *, bool) {}
// The part's matrix; null when the behaviour has none for the slot.
inline bMatrix4 *GetVehiclePartDamageMatrix(IVehiclePartDamageBehaviour *, unsigned int)
{
    return nullptr;
}
inline bool IsVehiclePartDamageHidden(IVehiclePartDamageBehaviour *, unsigned int)
{
    return false;
}
