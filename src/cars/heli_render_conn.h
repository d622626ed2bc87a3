#pragma once
// HeliRenderConn ("HeliRenderConn"): the render connection of one simulated helicopter, made
// from a RenderConn::Pkt_Heli_Open when the helicopter's draw behaviour opens its render service.
// It loads the helicopter through the car loader (usage CarRenderUsage_AIHeli) with the vehicle
// connection's machinery, asks the helicopter once per update for its Pkt_Heli_Service (its
// shadow scale) and draws it at its body matrix less the model offset. Each render frame it
// records whether a player or mirror view drew it and how near the closest camera was, and tells
// the simulation in the next fetch. A frame the simulation does not answer hides it. From the
// small-object allocator (the base's); main thread only.
#include "cars/vehicle_render_conn.h"

namespace RenderConn
{
class Pkt_Heli_Open;
class Pkt_Heli_Service;
} // namespace RenderConn

class HeliRenderConn : public VehicleRenderConn
{
  public:
    // Null for a packet that is not a Pkt_Heli_Open, a model that names no car type or a type
    // above the last, or a full list of vehicle connections.
    static Sim::Connection *Construct(const Sim::ConnectionData &data);

    HeliRenderConn(const Sim::ConnectionData &data, CarType type, const RenderConn::Pkt_Heli_Open &open);
    ~HeliRenderConn() override;

    void OnFetch(float dt) override;
    void OnRender(eView *view, int reflection) override;

    const bMatrix4 &GetGeomMatrix() const { return mGeomMatrix; }
    unsigned int GetLastRenderFrame() const { return mLastRenderFrame; }
    unsigned int GetLastVisibleFrame() const { return mLastVisibleFrame; }
    float GetDistanceToView() const { return mDistanceToView; } // m
    float GetShadowScale() const { return mShadowScale; }

  protected:
    // One answered service packet, dt s.
    void Update(const RenderConn::Pkt_Heli_Service &packet, float dt);
    // A player or mirror view drew it in its latest render frame.
    bool WasSeen() const { return mLastVisibleFrame >= mLastRenderFrame && mLastRenderFrame != 0; }

    bMatrix4 mMatrices[4];              // wheel and brake matrices for the drawing; identity
    bMatrix4 mGeomMatrix;               // where the model is drawn, world space
    unsigned int mLastRenderFrame = 0;  // eFrameCounter of the latest frame OnRender ran in
    unsigned int mLastVisibleFrame = 0; // eFrameCounter of the latest player or mirror draw
    float mDistanceToView = 0.0f;       // m, nearest camera of the latest render frame
    float mShadowScale = 1.0f;          // ground shadow scale, from the simulation
};
