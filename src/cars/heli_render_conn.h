#pragma once
// HeliRenderConn ("HeliRenderConn"): the render side's connection of the simulated helicopter,
// made from a RenderConn::Pkt_Heli_Open when the helicopter's draw behaviour opens its render
// service. It keeps what the opening packet names and reports ready, so that a helicopter with a
// draw behaviour counts as renderable. Connections come from the small-object allocator. Main
// thread only.
// TODO: the helicopter render connection completes this (loading the helicopter through the car
// loader, the frame's exchange of Pkt_Heli_Service, drawing, the rotor and the shadow); until then
// no connection asks its helicopter for service.
#include "sim/sim_service.h"

#include <cstddef>
#include <cstdint>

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
