#pragma once
#include "base/utl_com.h"

// The shift boost of a drag-race gearbox: a factor of 1 or more for a well-timed shift.
class IDragTransmission : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IDragTransmission(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IDragTransmission() override {}

    virtual float GetShiftBoost() const = 0;
};
