#pragma once
// GarageCarLoader: loads the car the garage is to show while the one on display stays until the
// new one is complete. One load is pending at most: a new ride releases the pending load first.
// The two cars alternate between composite-skin name variants 1 and 2, so both can be resident
// at once. Holds two car-loader handles; the one global instance is built on first use. Main
// thread only.
#include "cars/ride_info.h"

class GarageCarLoader
{
  public:
    // Clears the four state fields without releasing anything.
    void Init();
    // Releases both cars and clears the state.
    void CleanUp();
    void LoadRideInfo(RideInfo *ride);
    void CancelCarLoad();
    // Once a frame: a finished load replaces the car on display.
    void Update();
    // The screen has taken the new car.
    void Switch() { IsDifferent = false; }
    // Null without a current ride.
    RideInfo *GetCurrentRideInfo() { return IsCurrentRide ? &CurrentRideInfo : nullptr; }
    bool HasNewCar() const { return IsDifferent; }
    bool IsLoading() const { return IsLoadingRide; }
    int GetCurrentCar() const { return CurrentCar; }
    int GetLoadingCar() const { return LoadingCar; }

    RideInfo LoadingRideInfo;
    RideInfo CurrentRideInfo;
    bool IsLoadingRide = false;
    bool IsCurrentRide = false;
    int LoadingCar = 0; // car-loader handles; 0 none
    int CurrentCar = 0;
    bool IsDifferent = false; // a new car is switched in and not yet taken by the screen
    bool UseFirstDummyTexturesForNextLoad = true;
};

GarageCarLoader *GetGarageCarLoader();
