#pragma once
// CarRenderConn ("CarRenderConn") and HeliRenderConn ("HeliRenderConn"): the render side's
// connections of a simulated car and of the helicopter, made from a RenderConn::Pkt_Car_Open or
// Pkt_Heli_Open when the vehicle's draw behaviour opens its render service. They keep what the
// opening packet names and report ready, so that a vehicle with a draw behaviour counts as
// renderable. Connections come from the small-object allocator. Main thread only.
// TODO: the vehicle render connections complete these (loading the car through the car loader,
// the frame's exchange of Pkt_Car_Service and Pkt_Heli_Service, drawing, lights, the shadow);
// until then no connection asks its vehicle for service, so a vehicle never reports being in
// view.
#include "cars/ride_info.h"
#include "sim/sim_service.h"

#include <cstddef>
#include <cstdint>

class CarRenderConn : public Sim::Connection
{
  public:
    // Null unless the packet is a Pkt_Car_Open.
    static Sim::Connection *Construct(const Sim::ConnectionData &data);
    ~CarRenderConn() override {}

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *conn, std::size_t size);

    uint32_t GetModelHash() const { return mModelHash; }
    unsigned int GetWorldID() const { return mWorldID; }
    CarRenderUsage GetUsage() const { return mUsage; }

  protected:
    void OnClose() override { delete this; }
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }

  private:
    CarRenderConn(const Sim::ConnectionData &data, uint32_t modelHash, unsigned int worldID, CarRenderUsage usage)
        : Sim::Connection(data), mModelHash(modelHash), mWorldID(worldID), mUsage(usage)
    {
    }

    uint32_t mModelHash;
    unsigned int mWorldID;
    CarRenderUsage mUsage;
};

class HeliRenderConn : public Sim::Connection
{
  public:
    // Null unless the packet is a Pkt_Heli_Open.
    static Sim::Connection *Construct(const Sim::ConnectionData &data);
    ~HeliRenderConn() override {}

    static void *operator new(std::size_t size) noexcept;
    static void operator delete(void *conn, std::size_t size);

    uint32_t GetModelHash() const { return mModelHash; }
    unsigned int GetWorldID() const { return mWorldID; }

  protected:
    void OnClose() override { delete this; }
    Sim::ConnStatus OnStatusCheck() override { return Sim::CONNSTATUS_READY; }

  private:
    HeliRenderConn(const Sim::ConnectionData &data, uint32_t modelHash, unsigned int worldID)
        : Sim::Connection(data), mModelHash(modelHash), mWorldID(worldID)
    {
    }

    uint32_t mModelHash;
    unsigned int mWorldID;
};
