#pragma once
#include "base/utl_com.h"

struct HSIMSERVICE__;

namespace Sim
{
class Packet;
}

namespace Sim
{

// Carried by every simulation object: receives the packets of the services it is connected to.
class IServiceable : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IServiceable(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IServiceable() override {}

    virtual bool OnService(HSIMSERVICE__ *service, Sim::Packet *packet) = 0;
};

} // namespace Sim
