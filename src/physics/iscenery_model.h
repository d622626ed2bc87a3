#pragma once
#include "base/utl_com.h"

namespace UMath
{
struct Matrix4;
}

// A model of the streamed scenery that can wake up as a simulated prop.
class ISceneryModel : public UTL::COM::IUnknown
{
  public:
    static void *_IHandle() { return reinterpret_cast<void *>(&_IHandle); }

    explicit ISceneryModel(UTL::COM::Object *owner) : UTL::COM::IUnknown(owner, _IHandle()) {}
    ~ISceneryModel() override {}

    virtual bool GetSceneryTransform(UMath::Matrix4 &transform) const = 0;
    virtual void RestoreScene() = 0;
    virtual int GetSpawnerID() const = 0;
    virtual void WakeUp() = 0;
    virtual bool IsExcluded(unsigned int mask) const = 0;
};
