/*
 * Declares an abstract interface with one request, which takes a GearID from the transmission
 * header and answers with a bool that callers can test.
 */
#pragma once
#include "base/utl_com.h"
#include "vehicle/itransmission.h"

// The shift request of an automatic gearbox.
class ISportShifter : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ISportShifter(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ISportShifter() override {}

    virtual bool SportShift(GearID gear) = 0;
};
