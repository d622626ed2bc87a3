/*
 * Declares the interface through which a towing vehicle is asked for its trailer, posed, and has
 * its hitch set and read.
 */
#pragma once
#include "base/utl_com.h"

class IVehicle;

// A tractor that can pull a trailer.
class IArticulatedVehicle : public UTL::COM::IUnknown
{
  public:
    // The function's own address serves as the interface's key.
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IArticulatedVehicle(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IArticulatedVehicle() override {}

    virtual IVehicle *GetTrailer() const = 0;
    virtual void SetHitch(bool hitched) = 0;
    virtual void Pose() = 0;
    virtual bool IsHitched() const = 0;
};
