/*
 * Moves a car through two handles: LoadRideInfo fills LoadingCar, Update promotes it to CurrentCar
 * once the car loader reports it loaded, and IsDifferent stays set until the screen calls Switch.
 * The three free functions at the end forward to the single instance, which is created if needed.
 */
#include "menus/garage_car_loader.h"

#include "cars/car_loader_entry.h"
#include "menus/loading_tips_entry.h"

namespace
{
GarageCarLoader *TheGarageCarLoader = nullptr;

void Release(int &handle)
{
    if (handle != 0)
        TheCarLoader.Unload(handle);
    // Zeroing the handle makes a second release do nothing.
    handle = 0;
}
} // namespace

GarageCarLoader *GetGarageCarLoader()
{
    if (TheGarageCarLoader == nullptr)
        TheGarageCarLoader = new GarageCarLoader;
    return TheGarageCarLoader;
}

void GarageCarLoader::Init()
{
    IsLoadingRide = false;
    IsCurrentRide = false;
    LoadingCar = 0;
    CurrentCar = 0;
    IsDifferent = false;
}

void GarageCarLoader::CleanUp()
{
    Release(LoadingCar);
    Release(CurrentCar);
    Init();
}

void GarageCarLoader::LoadRideInfo(RideInfo *ride)
{
    if (ride == nullptr)
        return;
    if (IsLoadingRide)
        Release(LoadingCar);
    // The new car's composited textures never share names with the car on display.
    ride->SetCompositeNameHash(UseFirstDummyTexturesForNextLoad ? 1 : 2);
    LoadingCar = TheCarLoader.Load(ride);
    TheCarLoader.BeginLoading(nullptr, 0);
    IsLoadingRide = true;
    LoadingRideInfo = *ride;
    IsDifferent = false;
}

void GarageCarLoader::CancelCarLoad()
{
    if (IsLoadingRide)
        Release(LoadingCar);
    IsLoadingRide = false;
}

void GarageCarLoader::Update()
{
    if (!IsLoadingRide || !TheCarLoader.IsLoaded(LoadingCar))
        return;
    Release(CurrentCar);
    CurrentCar = LoadingCar;
    CurrentRideInfo = LoadingRideInfo;
    IsCurrentRide = true;
    IsDifferent = true;
    LoadingCar = 0;
    IsLoadingRide = false;
    // Flips only when a load completes, so a cancelled or replaced load reuses its variant and the
    // next load avoids the one now on display.
    UseFirstDummyTexturesForNextLoad = !UseFirstDummyTexturesForNextLoad;
}

void InitGarageCarLoaders()
{
    GetGarageCarLoader()->Init();
}

void CleanUpGarageCarLoaders()
{
    GetGarageCarLoader()->CleanUp();
}

void UpdateGarageCarLoaders()
{
    GetGarageCarLoader()->Update();
}
