#pragma once
#include "base/utl_com.h"

namespace UMath
{
struct Matrix4;
}

// A model that wakes up through a trigger placed where it lies.
class ITriggerableModel : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ITriggerableModel(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ITriggerableModel() override {}

    virtual void PlaceTrigger(const UMath::Matrix4 &transform, bool enable) = 0;
};
