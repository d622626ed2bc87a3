#pragma once
#include "base/utl_com.h"

// Told by the arrest cut-scene which arrest level to show.
class INISLISTENER : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit INISLISTENER(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~INISLISTENER() override {}

    virtual int ArrestLevel() = 0;
};
