#pragma once
// The car's light flares and light-state textures as car rendering reaches them.
// TODO: car lights complete this (the flares from the body's light markers, the head, brake and
// reverse light textures by light state); until then a car has no flares and its light textures
// keep their names.

class CarRenderInfo;

inline void CreateCarLightFlares(CarRenderInfo *) {}
inline void FreeCarLightFlares(CarRenderInfo *) {}
inline void UpdateLightStateTextures(CarRenderInfo *) {}
