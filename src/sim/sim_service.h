#pragma once
// Services: how a simulation object (the client) opens a connection to a presentation layer
// (world, render, sound) that then pulls its state. The packet names the connection class that
// serves it; that class is created through the connection factory and its address is the
// HSIMSERVICE__ handle. The serving layer drives the exchange (Connection::Service each frame);
// the client closes the service before it goes, and the connection releases itself on close, so
// a handle is not used after CloseService. A second, connectionless form sends one packet once
// (SendService). Main thread only.
#include "base/string_hash.h"
#include "base/utl_com.h"
#include "base/utl_listable.h"

struct HSIMSERVICE__;

namespace Sim
{
class IServiceable;

enum ConnStatus
{
    CONNSTATUS_INVALID = -1,
    CONNSTATUS_CONNECTING = 0,
    CONNSTATUS_READY = 1,
    CONNSTATUS_OTHER = 4,
};

// The base of every packet: which connection class serves it, and its size.
class Packet
{
  public:
    // The key of the connection class that serves this packet.
    virtual UCrc32 ConnectionClass() = 0;
    // No packet compresses: both answer false unless a packet class says otherwise.
    virtual bool Compress(Packet *) const { return false; }
    virtual bool Decompress(Packet *) const { return false; }
    // The packet class's static type record.
    virtual const void *Type() = 0;
    virtual unsigned int Size() = 0;
    virtual ~Packet() {}
};

// What a connection is created from.
struct ConnectionData
{
    IServiceable *client;
    Packet *pkt;
    UCrc32 server;
};

class Connection;
} // namespace Sim

namespace UTL
{
namespace COM
{
// The one-shot services: a creator takes the packet and answers an int (0 when nothing handled it).
template <>
class Factory<Sim::Packet *, int, UCrc32>
{
  public:
    typedef int (*Constructor)(Sim::Packet *);

    class Prototype
    {
      public:
        Prototype(const UCrc32 &signature, Constructor constructor)
            : mSignature(signature), mConstructor(constructor), mTail(mHead)
        {
            mHead = this;
        }
        // Leaves the list, as the other factories' prototypes do.
        ~Prototype()
        {
            for (Prototype **link = &mHead; *link != nullptr; link = &(*link)->mTail)
                if (*link == this)
                {
                    *link = mTail;
                    break;
                }
        }
        Prototype(const Prototype &) = delete;
        Prototype &operator=(const Prototype &) = delete;

        static Prototype *GetHead() { return mHead; }
        Prototype *GetNext() const { return mTail; }
        const UCrc32 &GetSignature() const { return mSignature; }
        Constructor GetConstructor() const { return mConstructor; }

      private:
        UCrc32 mSignature;
        Constructor mConstructor;
        Prototype *mTail;
        static inline Prototype *mHead = nullptr;
    };

    static int CreateInstance(const UCrc32 &signature, Sim::Packet *packet)
    {
        for (Prototype *p = Prototype::GetHead(); p != nullptr; p = p->GetNext())
            if (p->GetSignature() == signature)
                return p->GetConstructor()(packet);
        return 0;
    }
};
} // namespace COM
} // namespace UTL

namespace Sim
{
// The base of every connection class; created by the connection factory under the key the
// packet's ConnectionClass gives. Closing is final: after the first Close the connection reports
// CONNSTATUS_INVALID, and the class's OnClose may have destroyed it.
class Connection : public UTL::COM::Factory<const ConnectionData &, Connection, UCrc32>,
                   public UTL::Collections::Countable<Connection>
{
  public:
    explicit Connection(const ConnectionData &data);
    virtual ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    static Connection *FromHandle(HSIMSERVICE__ *service) { return reinterpret_cast<Connection *>(service); }
    HSIMSERVICE__ *GetHandle() { return reinterpret_cast<HSIMSERVICE__ *>(this); }

    ConnStatus DoStatusCheck();
    // The first call marks the connection closed and calls OnClose; later calls do nothing.
    void Close();
    // Asks the client to fill packet; false without a client or when the client did not know us.
    bool Service(Packet *packet);
    bool IsClosed() const { return mClosed; }
    IServiceable *GetClient() const { return mClient; }

  protected:
    virtual void OnClose() = 0;
    virtual ConnStatus OnStatusCheck() = 0;

  private:
    IServiceable *mClient;
    bool mClosed;
};

// Null when no connection class answers the packet. The packet is only read during the call.
HSIMSERVICE__ *OpenService(UCrc32 server, IServiceable *client, Packet *packet);
// Sends packet once through the one-shot creator of its connection class; 0 when there is none.
// server is not used: the packet chooses.
int SendService(UCrc32 server, Packet *packet);
// CONNSTATUS_INVALID for null or a closed connection.
ConnStatus CheckService(HSIMSERVICE__ *service);
// Nothing for null.
void CloseService(HSIMSERVICE__ *service);
} // namespace Sim
