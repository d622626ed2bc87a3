#pragma once
#include "base/utl_com.h"

// The sound behaviour of a vehicle: whether its sound is ready to play.
class IAudible : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IAudible(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IAudible() override {}

    virtual bool IsAudible() const = 0;
};
