#pragma once
// Test connection classes for the sim tests. While a ConnectionLog exists, the classes
// "SimTestConn" and "WorldEffectConn" open connections and the one-shot "World_OneShotEffect"
// handles packets, all logged, in place of the world's own; with none, "SimTestConn" answers
// nothing and the world's classes answer as in the program. The log deletes the connections it
// made (they do not release themselves on close).
#include "base/string_hash.h"
#include "base/umath.h"
#include "sim/sim_service.h"
#include "sim/world_conn_effect.h"

#include <memory>
#include <vector>

namespace simtest
{
class TestConnection : public Sim::Connection
{
  public:
    explicit TestConnection(const Sim::ConnectionData &data);

    int mCloses = 0;
    Sim::ConnStatus mStatus = Sim::CONNSTATUS_CONNECTING;
    UCrc32 mServer;
    UCrc32 mClass;
    // The opening packet's fields when it was a world effect's.
    WorldConn::Pkt_Effect_Open mEffectOpen{nullptr, 0, nullptr, nullptr, 0};

  protected:
    void OnClose() override { ++mCloses; }
    Sim::ConnStatus OnStatusCheck() override { return mStatus; }
};

struct ConnectionLog
{
    ConnectionLog();
    ~ConnectionLog();
    ConnectionLog(const ConnectionLog &) = delete;
    ConnectionLog &operator=(const ConnectionLog &) = delete;

    // Connections not yet closed.
    unsigned int Open() const;
    TestConnection *Last() const { return connections.empty() ? nullptr : connections.back(); }

    std::vector<TestConnection *> connections; // in creation order
    std::vector<WorldConn::Pkt_Effect_Send> sent;
    int sendResult = 1;

  private:
    std::unique_ptr<UTL::COM::Factory<const Sim::ConnectionData &, Sim::Connection, UCrc32>::Prototype>
        worldEffectConn;
    std::unique_ptr<UTL::COM::Factory<Sim::Packet *, int, UCrc32>::Prototype> oneShotEffect;
};

// A packet of the test's own connection class (or of another key).
class TestPacket : public Sim::Packet
{
  public:
    explicit TestPacket(UCrc32 key = UCrc32("SimTestConn")) : mKey(key) {}
    UCrc32 ConnectionClass() override { return mKey; }
    const void *Type() override { return &mKey; }
    unsigned int Size() override { return sizeof(*this); }

    UCrc32 mKey;
    int mFilled = 0;
};

extern ConnectionLog *gConnections;
} // namespace simtest
