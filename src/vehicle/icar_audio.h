#pragma once
#include "base/utl_com.h"

// The engine speed that a car's sound plays (rpm).
class ICarAudio : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ICarAudio(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ICarAudio() override {}

    virtual float GetRPM() const = 0;
};
