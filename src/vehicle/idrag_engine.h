#pragma once
#include "base/utl_com.h"

// The over-rev and heat of a drag-race engine (heat 0 cold to 1 hot).
class IDragEngine : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IDragEngine(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IDragEngine() override {}

    virtual float GetOverRev() const = 0;
    virtual float GetHeat() const = 0;
};
