/*
 * Defines the abstract view of one road block, tying its cops and props to the pursuit it serves.
 * Vehicles and props are added one at a time, the pursuit is linked by pointer, and the block
 * keeps its own damage and dodge record for others to read.
 */
#pragma once
#include "base/utl_com.h"
#include "base/utl_limits.h"
#include "base/utl_listable.h"

class IPlaceableScenery;
class IPursuit;
class IVehicle;
// An opaque handle type: it is used here only through a pointer, so its contents are not needed.
struct HSIMABLE__;

namespace UMath
{
struct Vector3;
}

// A road block: its cops and props, the pursuit it serves and where it stands; at most 8 at once.
class IRoadBlock : public UTL::COM::IUnknown, public UTL::Collections::Listable<IRoadBlock, UTL::Limits::kRoadBlocks>
{
  public:
    // The road block's cop vehicles and placed props; the road-block activity defines them.
    class VehicleList;
    // Incomplete at this point, so code can pass the returned list reference along but needs the
    // class definition to walk it.
    class SmackableList;

    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IRoadBlock(UTL::COM::Object *owner)
        : UTL::COM::IUnknown(owner, _IHandle()), UTL::Collections::Listable<IRoadBlock, UTL::Limits::kRoadBlocks>(this)
    {
    }
    ~IRoadBlock() override {}

    virtual void AddVehicle(IVehicle *vehicle) = 0;
    virtual void AddSmackable(IPlaceableScenery *smackable, bool isSpikeStrip) = 0;
    virtual void RemoveVehicle(IVehicle *vehicle) = 0;
    virtual void ReleaseAllSmackables() = 0;
    virtual int GetNumCops() const = 0;
    virtual void SetPursuit(IPursuit *pursuit) = 0;
    virtual IPursuit *GetPursuit() const = 0;
    virtual void SetDodged(bool dodged) = 0;
    virtual bool GetDodged() const = 0;
    virtual int GetNumCopsDamaged() const = 0;
    virtual int GetNumCopsDestroyed() const = 0;
    virtual void IncNumCopsDamaged() = 0;
    virtual void IncNumCopsDestroyed() = 0;
    virtual const UMath::Vector3 &GetRoadBlockCentre() const = 0;
    virtual const UMath::Vector3 &GetRoadBlockDir() const = 0;
    // Centre and direction are set together, so one cannot be updated while the other stays stale.
    virtual void SetRoadBlockCentre(const UMath::Vector3 &centre, const UMath::Vector3 &direction) = 0;
    // Besides the returned distance, the call writes distanceXZ and can hand back a vehicle
    // through nearest.
    virtual float GetMinDistanceToTarget(float dT, float &distanceXZ, IVehicle **nearest) = 0;
    virtual int GetNumSpikeStrips() const = 0;
    virtual bool IsPerpCheating() const = 0;
    virtual const VehicleList &GetVehicles() const = 0;
    virtual const SmackableList &GetSmackables() const = 0;
    virtual IVehicle *IsComprisedOf(HSIMABLE__ *object) = 0;
};
