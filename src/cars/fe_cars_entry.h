#pragma once
// Car drawing as the display frame calls it: the test cars, the front-end car and their flares,
// and the environment-map cameras placed around the player's car.
// TODO: the car rendering work completes these; until then no car is drawn and the cameras stay
// where they are.
class eView;

inline void DrawTestCars(eView *, int) {}
inline void RenderFrontEndCars(eView *, int) {}
inline void RenderVehicleFlares(eView *, int, int) {}
inline void RenderFEFlares(eView *, int) {}
inline void UpdateEnvironmentMapCameras() {}
