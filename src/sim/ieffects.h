#pragma once
#include "base/utl_com.h"

// Marks an object that plays effects; it has no operations of its own.
class IEffects : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IEffects(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IEffects() override {}
};
