/*
 * Makes the traffic manager reachable both by interface query and as a singleton, with one call to
 * flush its traffic.
 */
#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

// The traffic manager, the one current instance.
class ITrafficMgr : public UTL::COM::IUnknown, public UTL::Collections::Singleton<ITrafficMgr>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    // Both bases are set up here, so constructing an implementation also hands this to the
    // singleton base.
    explicit ITrafficMgr(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Singleton<ITrafficMgr>(this)
    {
    }
    ~ITrafficMgr() override {}

    virtual void FlushAllTraffic(bool release) = 0;
};
