#pragma once
// VehicleRenderConn: the render side of one simulated vehicle. Every live connection is listed in
// creation order (room for 10); the car pool walks the list to refresh the render data of cars
// whose car data it moved or unloaded. Owns its render info once the car has loaded. Main thread
// only.
// TODO: the vehicle render connections complete this (the simulation connection, loading through
// the car loader, the ride, the collider, skin slots, fetching, drawing and effects); until then a
// connection holds only its car type, load state and render info, and the front-end cars are not
// refreshed with it.
#include "base/utl_listable.h"
#include "cars/car_part_names.h"
#include "cars/car_render_info.h"

class VehicleRenderConn : public UTL::Collections::Listable<VehicleRenderConn, 10>
{
  public:
    enum eState : int
    {
        S_None = 0,    // nothing loaded
        S_Loading = 1, // waiting for the car loader
        S_Loaded = 2,  // render info exists
        S_Updated = 3, // updated at least once since the last hide
    };

    explicit VehicleRenderConn(CarType type)
        : UTL::Collections::Listable<VehicleRenderConn, 10>(this), mCarType(type)
    {
    }
    ~VehicleRenderConn() { delete mRenderInfo; }
    VehicleRenderConn(const VehicleRenderConn &) = delete;
    VehicleRenderConn &operator=(const VehicleRenderConn &) = delete;

    CarType GetCarType() const { return mCarType; }
    unsigned int GetWorldID() const { return mWorldID; }
    void SetWorldID(unsigned int worldID) { mWorldID = worldID; }
    // The first listed connection of the world id, or null.
    static VehicleRenderConn *Find(unsigned int worldID)
    {
        for (VehicleRenderConn *conn : GetList())
            if (conn->mWorldID == worldID)
                return conn;
        return nullptr;
    }
    // The model name hash of the part id at the car's best level; 0 for a negative id, an empty
    // slot or no render info.
    unsigned int FindPart(int id) const { return id >= 0 && mRenderInfo != nullptr ? mRenderInfo->FindCarPart(id) : 0; }
    eState GetState() const { return mState; }
    CarRenderInfo *GetRenderInfo() const { return mRenderInfo; }
    bool CanUpdate() const { return mState > S_Loading; }

    // The car has loaded: the connection takes the render info (owned from here on).
    void OnLoaded(CarRenderInfo *info)
    {
        mState = S_Loaded;
        mRenderInfo = info;
        if (mRenderInfo != nullptr)
            mRenderInfo->Init();
    }
    void SetLoading() { mState = S_Loading; }

    void RefreshRenderInfo()
    {
        if (mRenderInfo != nullptr)
            mRenderInfo->Refresh();
    }

    // Every loaded connection of the type, or of every type for CARTYPE_NONE, after its car data
    // moved or was unloaded; a car still loading has no render data to fix.
    static void RefreshAllRenderInfo(CarType type)
    {
        for (VehicleRenderConn *conn : GetList())
            if ((type == CARTYPE_NONE || conn->mCarType == type) && conn->CanUpdate())
                conn->RefreshRenderInfo();
    }

    // Every frame: hands finished car loads to their connections.
    // TODO: the vehicle render connections complete this (loading through the car loader); until
    // then no connection waits on a load.
    static void UpdateLoading() {}
    // The frame's fetch: every car and helicopter connection asks its client for its state and
    // updates, then every fragment connection.
    // TODO: the vehicle render connections complete this (the car, helicopter and fragment
    // connections with their service packets); until then no connection has a client to ask.
    static void FetchData(float) {}

  private:
    eState mState = S_None;
    const CarType mCarType;
    // TODO: the vehicle render connections complete this (the world reference of the car's body);
    // until then the owner sets the id.
    unsigned int mWorldID = 0;
    CarRenderInfo *mRenderInfo = nullptr;
};
