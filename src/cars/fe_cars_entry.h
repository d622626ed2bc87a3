#pragma once
// Car drawing as the display frame calls it: the test cars, the front-end car and their flares,
// and the environment-map cameras placed around the player's car.
class eView;
enum CarType : int;

// Every car of the world, through the vehicle render connections (vehicle_render_conn.cpp).
void DrawTestCars(eView *view, int reflection);
void RenderVehicleFlares(eView *view, int reflection, int flareFlags);

// The front-end cars (front_end_car.cpp): type CARTYPE_NONE refreshes every one with render info.
void RefreshAllFrontEndCarRenderInfos(CarType type);
// In a reflection pass each car is drawn once upside down below itself; none in the car lot.
void RenderFrontEndCars(eView *view, int reflection);
// Front-end cars show no flares.
void RenderFEFlares(eView *view, int reflection);
// The environment-map cameras at the camera anchor, else the first local player's body, else the
// first front-end car; left where they were when none gives a position.
void UpdateEnvironmentMapCameras();
// The vehicle and fragment render connections fetch their frame.
void CarRender_Service(float dt);
