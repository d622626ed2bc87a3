#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

class IVehicle;

enum eVehicleCacheResult
{
    VCR_WANT = 0,     // keep the vehicle
    VCR_DONTCARE = 1, // it may be removed
};

// An owner of vehicles that is asked before a vehicle of the cache is removed, and told when it is;
// at most 18 at once.
class IVehicleCache : public UTL::COM::IUnknown,
                      public UTL::Collections::Listable<IVehicleCache, UTL::Limits::kVehicleCaches>
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IVehicleCache(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Listable<IVehicleCache, UTL::Limits::kVehicleCaches>(
                                                     this)
    {
    }
    ~IVehicleCache() override {}

    virtual const char *GetCacheName() const = 0;
    virtual eVehicleCacheResult OnQueryVehicleCache(const IVehicle *vehicle, const IVehicleCache *requester) const = 0;
    virtual void OnRemovedVehicleCache(IVehicle *vehicle) = 0;
};
