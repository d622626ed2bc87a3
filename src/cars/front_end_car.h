#pragma once
// FrontEndRenderingCar: a car shown by a front-end screen (the garage). It keeps its own copy of
// the ride and owns the render info built from it and an optional override model (from
// eModelSlotPool). Every car is on FrontEndRenderingCarList from construction to destruction;
// the owning screen writes its placement each frame. Main thread only.
#include "base/blist.h"
#include "base/bvector.h"
#include "cars/ride_info.h"

class CarRenderInfo;
class eModel;
class eView;

class FrontEndRenderingCar : public bTNode<FrontEndRenderingCar>
{
  public:
    FrontEndRenderingCar(RideInfo *ride_info, int view_id);
    ~FrontEndRenderingCar();
    FrontEndRenderingCar(const FrontEndRenderingCar &) = delete;
    FrontEndRenderingCar &operator=(const FrontEndRenderingCar &) = delete;

    // A new ride to show; a null ride leaves the car without render info (not drawn).
    void ReInit(RideInfo *ride_info);
    // Wheel index's offset (car space, w 1) raised by its axle's front-end compression.
    bool LookupWheelPosition(unsigned int index, bVector4 *position);
    bool LookupWheelRadius(unsigned int index, float &radius); // m

    void SetPosition(const bVector3 *position) { Position = *position; }
    void SetBodyMatrix(const bMatrix4 *matrix) { BodyMatrix = *matrix; }
    void SetTireMatrices(const bMatrix4 *matrices)
    {
        for (int i = 0; i < 4; ++i)
            TireMatrices[i] = matrices[i];
    }
    void SetBrakeMatrices(const bMatrix4 *matrices)
    {
        for (int i = 0; i < 4; ++i)
            BrakeMatrices[i] = matrices[i];
    }
    void SetTireMatrix(int wheel, const bMatrix4 *matrix) { TireMatrices[wheel] = *matrix; }
    void SetBrakeMatrix(int wheel, const bMatrix4 *matrix) { BrakeMatrices[wheel] = *matrix; }
    void SetOverrideModel(eModel *model) { OverrideModel = model; }
    RideInfo *GetRideInfo() { return &mRideInfo; }
    CarRenderInfo *GetRenderInfo() const { return RenderInfo; }
    CarType GetCarType() const { return mRideInfo.Type; }

    RideInfo mRideInfo;
    CarRenderInfo *RenderInfo = nullptr;
    int ViewID = 0;    // the drawing does not filter on it
    bVector3 Position; // render axes
    bMatrix4 BodyMatrix;
    bMatrix4 TireMatrices[4];  // FL, FR, RR, RL
    bMatrix4 BrakeMatrices[4]; // FL, FR, RR, RL
    eModel *OverrideModel = nullptr;
    int Visible = 1;
    int nPasses = 1;
    int Reflection = 0;
    int LightsOn = 0, CopLightsOn = 0; // no drawing step reads them
};

extern bTList<FrontEndRenderingCar> FrontEndRenderingCarList;
extern bVector3 EnvMapEyeOffset; // (0, 0, 0.95)
extern bVector3 EnvMapCamOffset; // (0, 0, 0.6)
extern bVector3 feposoff;        // (0, 0, -0.35), where a reflected car is drawn
