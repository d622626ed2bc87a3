#pragma once
// Car drawing as the display frame calls it: the test cars, the front-end car and their flares,
// and the environment-map cameras placed around the player's car.
class eView;
enum CarType : int;

// Every car of the world, through the vehicle render connections (vehicle_render_conn.cpp).
void DrawTestCars(eView *view, int reflection);
void RenderVehicleFlares(eView *view, int reflection, int flareFlags);

// TODO: the car rendering work completes these; until then no front-end car is drawn or
// refreshed and the cameras stay where they are.
inline void RefreshAllFrontEndCarRenderInfos(CarType) {}
inline void RenderFrontEndCars(eView *, int) {}
inline void RenderFEFlares(eView *, int) {}
inline void UpdateEnvironmentMapCameras() {}
