#pragma once
#include "base/utl_com.h"

// The catch-up help of a driver (0 none).
class ICheater : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ICheater(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ICheater() override {}

    virtual float GetCatchupCheat() const = 0;
};
