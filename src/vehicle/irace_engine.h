/*
 * Declares an abstract interface whose constructor passes its owner and the address of its own
 * _IHandle function, which serves as the interface handle, to the COM base.
 */
#pragma once
#include "base/utl_com.h"

// The perfect-launch window of a racing engine.
class IRaceEngine : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit IRaceEngine(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~IRaceEngine() override {}

    virtual float GetPerfectLaunchRange(float &range) = 0;
};
